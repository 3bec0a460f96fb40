/*
 * Carries text, numbers and blobs between the library's objects and a caller's prepared statement.
 * The database's textEncoding code steers text both ways: 1 takes SQLite's UTF-8 calls, 2 and 3
 * its UTF-16 calls, and other codes bind nothing and read as empty. sqlBindString scans a text for
 * number syntax first and falls back to sqlBindText unless the text needs the blob form. The
 * caller's statement is not stepped or reset here, so reads need a current row and binds a
 * statement that is not in the middle of a run.
 */
#include "Brushes/Database/Sql/SqlHelpers.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Image/Memory/KVMemoryImg.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"

// The adapter owns just the terminator buffer that utf16 may make. The string itself is borrowed
// and must outlive the adapter.
SqlText::~SqlText() {
    if (m_owned > 0) {
        std::free(m_buffer);
    }
}

const char16_t* SqlText::utf16() {
    if (m_text != nullptr) {
        return m_text->c_str();
    }
    // The buffer is made on first need and kept, so repeated calls give the same pointer until
    // reset.
    if (m_buffer == nullptr) {
        m_buffer = static_cast<char16_t*>(std::calloc(1, sizeof(char16_t)));
        m_owned = 1;
    }
    return m_buffer;
}

void SqlText::reset(const omString::IString* text) {
    if (m_owned > 0) {
        std::free(m_buffer);
    }
    // Pointer and flag are cleared together, or the destructor would free the same buffer again.
    m_buffer = nullptr;
    m_owned = 0;
    m_text = text;
}

namespace {

bool isSpace(char16_t c) {
    // The range from tab to carriage return is codes 9 to 13, which with the space is the set
    // SQLite skips around a number.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// True when a column of numeric affinity (the library's STRING columns) would store the text as a
// number: an integer or real literal, optionally signed, with an exponent and surrounding white space.
bool readsAsNumber(const char16_t* text, int length) {
    int i = 0;
    while (i < length && isSpace(text[i])) {
        ++i;
    }
    if (i < length && (text[i] == u'+' || text[i] == u'-')) {
        ++i;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, while ".", "-" and the
    // empty text fail.
    bool digits = false;
    while (i < length && isDigit(text[i])) {
        ++i;
        digits = true;
    }
    if (i < length && text[i] == u'.') {
        ++i;
        while (i < length && isDigit(text[i])) {
            ++i;
            digits = true;
        }
    }
    if (!digits) {
        return false;
    }
    // The exponent is consumed only when a digit follows. For "1e" or "1e+" i stays on the e, so
    // the length test at the end answers false.
    if (i < length && (text[i] == u'e' || text[i] == u'E')) {
        int j = i + 1;
        if (j < length && (text[j] == u'+' || text[j] == u'-')) {
            ++j;
        }
        if (j < length && isDigit(text[j])) {
            while (j < length && isDigit(text[j])) {
                ++j;
            }
            i = j;
        }
    }
    while (i < length && isSpace(text[i])) {
        ++i;
    }
    // Anything left over makes it plain text: "12a" stops at 2 of 3.
    return i == length;
}

// The encoding the file stores text in: a new library is UTF-16 while its encoding code still says
// UTF-8, and a blob is read back in the file's own encoding. 1 UTF-8, 2 UTF-16le, 3 UTF-16be.
int storedEncoding(sqlite3* connection) {
    sqlite3_stmt* pragma = nullptr;
    int encoding = 0;
    if (sqlite3_prepare_v2(connection, "PRAGMA encoding", -1, &pragma, nullptr) == SQLITE_OK &&
        sqlite3_step(pragma) == SQLITE_ROW) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(pragma, 0));
        const std::string text = name != nullptr ? name : "";
        encoding = text == "UTF-8" ? 1 : text == "UTF-16le" ? 2 : text == "UTF-16be" ? 3 : 0;
    }
    sqlite3_finalize(pragma);
    return encoding;
}

// Whether the number such a text becomes reads back as the same text ("7", "1.5"). Those stay
// numbers, as earlier versions stored them, so that comparisons with their rows still match.
bool readsBackTheSame(sqlite3* connection, const omString::IString& text) {
    sqlite3_stmt* query = nullptr;
    bool same = false;
    const std::string utf8 = text.asUTF8();
    // The inner cast makes the number and the outer one writes it out again: "007" gives "7" and
    // differs, "1.5" gives "1.5" and matches. If the query fails, same stays false and the text is
    // treated as one that would change.
    if (sqlite3_prepare_v2(connection, "SELECT CAST(CAST(?1 AS NUMERIC) AS TEXT) = ?1", -1, &query, nullptr) ==
            SQLITE_OK &&
        sqlite3_bind_text(query, 1, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW) {
        same = sqlite3_column_int(query, 0) == 1;
    }
    sqlite3_finalize(query);
    return same;
}

// Any other such text ("007", "1e3", " 12 ") is bound as a blob of its characters in the file's
// encoding: the column keeps it as it is, and SQLite reads it back as that text.
bool bindUnconverted(sqlite3_stmt* statement, int index, const omString::IString& text, int& result) {
    sqlite3* connection = sqlite3_db_handle(statement);
    const int encoding = storedEncoding(connection);
    // False leaves result untouched and tells sqlBindString to bind the text the normal way.
    if (encoding == 0 || readsBackTheSame(connection, text)) {
        return false;
    }
    std::string bytes;
    if (encoding == 1) {
        bytes = text.asUTF8();
    } else {
        const int length = text.length();
        bytes.reserve(static_cast<std::size_t>(length) * 2);
        for (int i = 0; i < length; ++i) {
            // Each unit is split by shifting, so the byte order follows the file and not the
            // machine. The character "0" (0x0030) is written as 30 00 for encoding 2 and as 00 30
            // for 3.
            const char16_t c = text.charAt(static_cast<unsigned>(i));
            const char low = static_cast<char>(c & 0xFF);
            const char high = static_cast<char>((c >> 8) & 0xFF);
            bytes.push_back(encoding == 2 ? low : high);
            bytes.push_back(encoding == 2 ? high : low);
        }
    }
    // SQLite must take its own copy, since bytes ends with this function. True is returned even if
    // the bind fails; the caller learns of that through result.
    result = sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return true;
}

}  // namespace

int sqlBindString(sqlite3_stmt* statement, int index, const omString::IString* text, BrushPresetDatabase* db) {
    if (db == nullptr) {
        return SQLITE_ERROR;
    }
    int result = SQLITE_OK;
    // Without this test a number-like text would be bound as a blob even under a code for which
    // sqlBindText binds nothing.
    const bool known = db->textEncoding() >= 1 && db->textEncoding() <= 3;
    // The scan of the characters comes first, so the extra queries in bindUnconverted run only for
    // texts that look like numbers.
    if (known && text != nullptr && readsAsNumber(text->c_str(), text->length()) &&
        bindUnconverted(statement, index, *text, result)) {
        return result;
    }
    return sqlBindText(statement, index, text, db);
}

int sqlBindText(sqlite3_stmt* statement, int index, const omString::IString* text, BrushPresetDatabase* db) {
    if (db == nullptr) {
        return SQLITE_ERROR;
    }
    switch (db->textEncoding()) {
    case 1: {
        const char* utf8 = text != nullptr ? text->asUTF8() : "";
        return sqlite3_bind_text(statement, index, utf8, -1, SQLITE_TRANSIENT);
    }
    case 2:
    case 3: {
        // The adapter turns a missing string into an empty text; a null pointer handed to SQLite
        // would bind NULL instead.
        SqlText adapter(text);
        return sqlite3_bind_text16(statement, index, adapter.utf16(), -1, SQLITE_TRANSIENT);
    }
    default:
        // The parameter keeps what it held before, which is NULL in a fresh statement.
        return SQLITE_OK;
    }
}

void sqlColumnString(int column, omString::IString& out, sqlite3_stmt* statement, BrushPresetDatabase* db) {
    // Cleared first, so a string reused across rows cannot keep the text of an earlier one.
    out = omString::IString();
    if (db == nullptr) {
        return;
    }
    switch (db->textEncoding()) {
    case 1:
        if (const unsigned char* text = sqlite3_column_text(statement, column)) {
            out.assign(reinterpret_cast<const char*>(text), omString::kUTF8Encoding);
        }
        break;
    case 2:
    case 3:
        // SQLite returns UTF-16 in the machine's byte order for both codes, so no swap is needed.
        // A blob written by bindUnconverted also arrives here as text, because SQLite reads its
        // bytes in the file's encoding.
        if (const void* text = sqlite3_column_text16(statement, column)) {
            out = static_cast<const char16_t*>(text);
        }
        break;
    default:
        break;
    }
}

std::int32_t sqlColumnInt(int column, std::int32_t& out, sqlite3_stmt* statement, BrushPresetDatabase*) {
    // A NULL column reads as 0.
    out = sqlite3_column_int(statement, column);
    return out;
}

std::int64_t sqlColumnInt64(int column, std::int64_t& out, sqlite3_stmt* statement) {
    out = sqlite3_column_int64(statement, column);
    return out;
}

bool sqlColumnBool(int column, bool& out, sqlite3_stmt* statement, BrushPresetDatabase*) {
    out = sqlite3_column_int(statement, column) == 1;
    return out;
}

float sqlColumnFloat(int column, float& out, sqlite3_stmt* statement, BrushPresetDatabase*) {
    out = static_cast<float>(sqlite3_column_double(statement, column));
    return out;
}

double sqlColumnDouble(int column, double& out, sqlite3_stmt* statement) {
    // A stored 0.1 comes out as about 0.100000001490116, the nearest float.
    out = static_cast<double>(static_cast<float>(sqlite3_column_double(statement, column)));
    return out;
}

void sqlColumnData(int column, om::RefPtr<omData>& holder, sqlite3_stmt* statement, BrushPresetDatabase*) {
    const int count = sqlite3_column_bytes(statement, column);
    const void* bytes = sqlite3_column_blob(statement, column);
    if (count <= 0 || bytes == nullptr) {
        return;
    }
    om::RefPtr<omData> block(new omData());
    std::uint8_t* target = block->allocate(static_cast<std::uint64_t>(count));
    if (target == nullptr) {
        return;
    }
    std::memcpy(target, bytes, static_cast<std::size_t>(count));
    // Assigned last, so a failed allocation also leaves the holder's old block in place.
    holder = block;
}

void sqlColumnStdString(int column, std::string& out, sqlite3_stmt* statement) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    // NULL has to be caught here, because a std::string may not be assigned from a null pointer.
    out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

void sqlColumnStdWString(int column, std::u16string& out, sqlite3_stmt* statement, BrushPresetDatabase* db) {
    omString::IString text;
    sqlColumnString(column, text, statement, db);
    out.assign(text.c_str(), static_cast<std::size_t>(text.length()));
}

void swapUtf16Bytes(const char16_t* source, char16_t* destination, std::size_t count) {
    if (source == nullptr || destination == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // The unit is read before it is written, so source and destination may be the same buffer.
        // 0x0041 becomes 0x4100, and a second pass restores it.
        const char16_t u = source[i];
        destination[i] = static_cast<char16_t>(((u & 0xFF) << 8) | ((u >> 8) & 0xFF));
    }
}
