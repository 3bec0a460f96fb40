#pragma once
// A prepared statement that is finalized on every path. Statement texts are UTF-16; the only
// names formatted into them are the library's own table and column constants, every value is a
// bound parameter.

#include <sqlite3.h>

#include "Base/String.h"
#include "Brushes/Database/Sql/SqlHelpers.h"

class SqlStatement {
public:
    SqlStatement(sqlite3* connection, const omString::IString& text) { prepare(connection, text); }
    SqlStatement(sqlite3* connection, const char16_t* text) { prepare(connection, omString::IString(text)); }
    ~SqlStatement() { sqlite3_finalize(m_statement); }
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool ok() const { return m_statement != nullptr; }
    sqlite3_stmt* get() const { return m_statement; }
    operator sqlite3_stmt*() const { return m_statement; }
    int step() { return m_statement != nullptr ? sqlite3_step(m_statement) : SQLITE_MISUSE; }
    // One step of a data-changing statement: done is the only success.
    bool run() { return step() == SQLITE_DONE; }
    void reset() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

private:
    void prepare(sqlite3* connection, const omString::IString& text) {
        if (connection == nullptr || sqlite3_prepare16_v2(connection, text.c_str(), -1, &m_statement,
                                                          nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
        }
    }

    sqlite3_stmt* m_statement = nullptr;
};

// "prefix" + name + "suffix" as one statement text; name is always one of the library's constants.
inline omString::IString sqlText(const char16_t* prefix, const omString::IString& name,
                                 const char16_t* suffix = u"") {
    omString::IString text(prefix);
    text.append(name);
    text.append(suffix);
    return text;
}

// A savepoint around the statements of one multi-statement write, inside or outside the caller's
// transaction: the write lands whole or not at all. Rolled back unless released.
class SqlSavepoint {
public:
    explicit SqlSavepoint(sqlite3* connection) : m_connection(connection) {
        m_outermost = connection != nullptr && sqlite3_get_autocommit(connection) != 0;
        m_active = connection != nullptr &&
                   sqlite3_exec(connection, "SAVEPOINT brush_library_write", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~SqlSavepoint() {
        if (m_active) {
            undo();
        }
    }
    SqlSavepoint(const SqlSavepoint&) = delete;
    SqlSavepoint& operator=(const SqlSavepoint&) = delete;

    bool ok() const { return m_active; }
    // A RELEASE that fails leaves the savepoint (and, when it began the transaction, the whole
    // transaction) open; it is undone here so that no later write nests in it and is lost with it.
    bool release() {
        if (!m_active) {
            return false;
        }
        m_active = false;
        if (sqlite3_exec(m_connection, "RELEASE brush_library_write", nullptr, nullptr, nullptr) == SQLITE_OK) {
            return true;
        }
        undo();
        return false;
    }

private:
    void undo() {
        m_active = false;
        sqlite3_exec(m_connection, "ROLLBACK TO brush_library_write", nullptr, nullptr, nullptr);
        const bool released =
            sqlite3_exec(m_connection, "RELEASE brush_library_write", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (m_outermost && (!released || sqlite3_get_autocommit(m_connection) == 0)) {
            sqlite3_exec(m_connection, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }

    sqlite3* m_connection;
    bool m_active = false;
    bool m_outermost = false;
};
