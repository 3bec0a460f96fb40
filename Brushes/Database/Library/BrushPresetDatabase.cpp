// The brush library file: module start-up, file names, opening with its integrity, encoding and
// version checks, attaching the user library, and closing.

#include "Brushes/Database/Library/BrushPresetDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>

#include "Brushes/Database/Sql/SqlStatement.h"

namespace {

// A function-local static is built on first use, so the SQLite log handler can store a text
// however early it is called.
std::mutex& errorMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hold errorMutex() for as long as the returned reference is in use, as lastError and setLastError
// do.
omString::IString& errorText() {
    static omString::IString text;
    return text;
}

// Null until initializeModule and again after releaseModule; meanwhile newId hands out empty ids.
BrushPresetDatabase::IdGenerator s_idGenerator = nullptr;

// How long a statement waits for another connection's lock on the library before it gives up: long
// enough for another program's read, short enough for the user's turn it holds up.
constexpr int kBusyWaitMilliseconds = 1000;

// The connection refuses side effects from the schema of a file it did not write (triggers, views).
void harden(sqlite3* connection) {
    sqlite3_db_config(connection, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(connection, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

// Compares primary result codes. The connections opened here do not turn on extended codes, so
// every special case of corruption arrives as SQLITE_CORRUPT. A busy or unreadable file is not
// damage and must not be listed here, since damage lets open() move the file away.
bool isDamageCode(int code) {
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

std::string utf8Path(const omString::IString& path) {
    return path.asUTF8();
}

// A library file whose making was cut short: empty, or a header without a version and without tables.
// Opening it read-write finishes it as a new library.
bool isUnfinishedLibrary(const std::string& file, const struct stat& info) {
    if (info.st_size == 0) {
        return true;
    }
    // Opened read-only, so looking at a file cannot create or finish it.
    sqlite3* connection = nullptr;
    bool unfinished = false;
    if (sqlite3_open_v2(file.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        harden(connection);
        sqlite3_stmt* version = nullptr;
        sqlite3_stmt* tables = nullptr;
        // Both counts must be zero: a file with user_version 0 that already has a table holds data
        // and is not unfinished. A failing step ends the chain with false, so a file that cannot
        // be read is not taken for an empty one either.
        unfinished = sqlite3_prepare_v2(connection, "pragma user_version", -1, &version, nullptr) == SQLITE_OK &&
                     sqlite3_step(version) == SQLITE_ROW && sqlite3_column_int(version, 0) == 0 &&
                     sqlite3_prepare_v2(connection, "SELECT count(*) FROM sqlite_master", -1, &tables, nullptr) ==
                         SQLITE_OK &&
                     sqlite3_step(tables) == SQLITE_ROW && sqlite3_column_int(tables, 0) == 0;
        // The chain above may stop before the second statement is prepared; finalizing a null
        // statement does nothing.
        sqlite3_finalize(version);
        sqlite3_finalize(tables);
    }
    sqlite3_close_v2(connection);
    return unfinished;
}

}  // namespace

// userLibraryFileName(-1) and userLibraryFileName(103) both give "UserBrushes_v103.sqlite3"; 100
// gives the name of the older library that attachUserLibrary copies from.
omString::IString userLibraryFileName(int version) {
    omString::IString name;
    name.sprintf(u"UserBrushes_v%d.sqlite3", version == -1 ? BrushPresetDatabase::kCurrentVersion : version);
    return name;
}

// ---- module ------------------------------------------------------------------------------------------

void BrushPresetDatabase::initializeModule(IdGenerator generator, const char* temporaryFolder) {
    s_idGenerator = generator;
    // SQLite accepts this setting only before it is initialized, so it has to stay ahead of
    // sqlite3_initialize.
    sqlite3_config(SQLITE_CONFIG_LOG, &BrushPresetDatabase::logSqliteMessage, nullptr);
    sqlite3_initialize();
    if (temporaryFolder != nullptr) {
        // The engine's folder text is ours to free: the old one goes before it is replaced.
        char* previous = sqlite3_temp_directory;
        // The text must come from SQLite's own allocator, because here and in releaseModule it is
        // given back with sqlite3_free.
        sqlite3_temp_directory = sqlite3_mprintf("%s", temporaryFolder);
        sqlite3_free(previous);
    }
}

void BrushPresetDatabase::releaseModule() {
    s_idGenerator = nullptr;
    sqlite3_free(sqlite3_temp_directory);
    // Cleared after the free, so a later initializeModule does not free the same text a second
    // time.
    sqlite3_temp_directory = nullptr;
}

// SQLite calls this for its own log messages, so the last error can change without any call to
// setLastError in this class. Read lastError() soon after the failure it should explain.
void BrushPresetDatabase::logSqliteMessage(void*, int, const char* message) {
    if (message != nullptr) {
        setLastError(omString::IString(message, omString::kUTF8Encoding));
    }
}

omString::IString& BrushPresetDatabase::newId(omString::IString& out) {
    if (s_idGenerator == nullptr) {
        out = omString::IString();
        return out;
    }
    return s_idGenerator(out);
}

// Returns the text by value, made while the lock is held; a reference would be read after the lock
// is gone.
omString::IString BrushPresetDatabase::lastError() {
    std::lock_guard<std::mutex> hold(errorMutex());
    return errorText();
}

void BrushPresetDatabase::setLastError(const omString::IString& text) {
    std::lock_guard<std::mutex> hold(errorMutex());
    errorText() = text;
}

// Both slash kinds count as separators. "abc" and "abc//" become "abc/", while "abc/" has one
// trailing separator and comes back unchanged. A lone "/" is the root folder and is kept, but "//"
// gives an empty text, as does an empty folder.
omString::IString BrushPresetDatabase::normalizeFolder(const omString::IString& folder) {
    auto isSeparator = [](char16_t u) { return u == u'/' || u == u'\\'; };
    const int length = folder.length();
    int trailing = 0;
    while (trailing < length && isSeparator(folder.charAt(static_cast<unsigned>(length - 1 - trailing)))) {
        ++trailing;
    }
    if (length == 0 || (trailing == length && trailing >= 2)) {
        return omString::IString();
    }
    if (trailing == 1) {
        return folder;
    }
    omString::IString result = folder.substr(0, static_cast<unsigned>(length - trailing));
    result.append(u'/');
    return result;
}

int BrushPresetDatabase::findUserLibraryVersion(const omString::IString& folder) {
    const omString::IString base = normalizeFolder(folder);
    // The newest version is tried first, so a folder holding both files answers 103. An unfinished
    // file is passed over, and an older library beside it is still found.
    for (int version : {103, 100}) {
        omString::IString path(base);
        path.append(userLibraryFileName(version));
        struct stat info {};
        if (::stat(path.asUTF8(), &info) == 0 && S_ISREG(info.st_mode) && !isUnfinishedLibrary(path.asUTF8(), info)) {
            return version;
        }
    }
    return -1;
}

// The target name appears only through the final rename, so a start that is killed midway leaves a
// scratch file and not a half-filled library. Returning false from fill discards everything
// written so far.
bool BrushPresetDatabase::createUserLibrary(const omString::IString& folder,
                                            const std::function<bool(BrushPresetDatabase& user)>& fill) {
    omString::IString path = normalizeFolder(folder);
    path.append(userLibraryFileName(-1));
    const std::string target = utf8Path(path);
    const std::filesystem::path parent = std::filesystem::path(target).parent_path();
    std::error_code error;
    // Scratch files of starts killed before the rename belong to nobody.
    for (const auto& entry : std::filesystem::directory_iterator(parent, error)) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 is a prefix test: it matches "UserBrushes_v103.sqlite3.new-"
        // followed by anything, but neither the library itself nor the ".copy-" files of
        // attachUserLibrary.
        if (name.rfind(std::filesystem::path(target).filename().string() + ".new-", 0) == 0) {
            std::error_code ignored;
            std::filesystem::remove(entry.path(), ignored);
        }
    }
    // mkstemp overwrites the six X characters in this string, so from then on scratch holds the
    // real file name. It lies beside the target because a rename cannot cross file systems.
    std::string scratch = target + ".new-XXXXXX";
    const int descriptor = ::mkstemp(scratch.data());
    if (descriptor < 0) {
        return false;
    }
    ::close(descriptor);
    bool made = false;
    {
        // An empty file opens as a new library.
        BrushPresetDatabase user;
        // The empty second argument opens the file read-write and without a user library. Without
        // a fill function the new, empty library already counts as made.
        made = user.open(omString::IString(scratch.c_str(), omString::kUTF8Encoding), omString::IString()) &&
               (!fill || fill(user));
        // The connection is closed before the file gets its final name, so the rename moves a
        // finished file that nothing here is still writing.
        user.close();
    }
    if (made) {
        std::filesystem::rename(scratch, target, error);
        // A failed rename counts as a failed creation, so the scratch file is removed below and
        // the caller gets false.
        made = !error;
    }
    if (!made) {
        std::filesystem::remove(scratch, error);
        std::filesystem::remove(scratch + "-journal", error);
    }
    return made;
}

// ---- library object --------------------------------------------------------------------------------

BrushPresetDatabase::BrushPresetDatabase() {
    // Every library object installs the same static services object, so repeating this is
    // harmless.
    installBrushDatabaseServices();
    bindTables();
}

BrushPresetDatabase::~BrushPresetDatabase() {
    close();
}

// Ties each table object to its SQL table name and this library; the two flags mark default copies
// and custom brushes, as in brushTable(). It runs in the constructor and again at the end of
// close(), which empties m_tableList.
void BrushPresetDatabase::bindTables() {
    m_brushes.attach(u"Brush", this, false, false);
    m_brushFactoryDefaults.attach(u"BrushFactoryDefaults", this, true, false);
    m_customBrushes.attach(u"CustomBrush", this, false, true);
    m_customBrushDefaults.attach(u"CustomBrushDefaults", this, true, true);
    m_map.attach(u"Brush_BrushSet_Map", this, false, false);
    // The membership tables also need the name of the brush table they refer to: the normal one
    // goes with Brush, the default one with BrushFactoryDefaults.
    m_map.setBrushTableName(u"Brush");
    m_mapFactoryDefaults.attach(u"Brush_BrushSet_MapFactoryDefaults", this, true, false);
    m_mapFactoryDefaults.setBrushTableName(u"BrushFactoryDefaults");
    m_favorites.attach(u"BrushFavorites", this, false, false);
    m_favoritesFactoryDefaults.attach(u"BrushFavoritesFactoryDefaults", this, true, false);
    m_sets.attach(u"BrushSet", this, false, false);
    m_setFactoryDefaults.attach(u"BrushSetFactoryDefaults", this, true, false);
    m_icons.attach(u"Icons", this, false, false);
    m_textures.attach(u"Textures", this, false, false);
    m_config.attach(u"Configurations", this, false, false);
    // The list points at members of this object, which is one reason the class cannot be copied. A
    // new table member has to be added here too, or openOnce and close will not clear its cache.
    m_tableList = {&m_brushFactoryDefaults, &m_brushes,   &m_customBrushDefaults, &m_customBrushes,
                   &m_setFactoryDefaults,   &m_sets,      &m_map,                 &m_mapFactoryDefaults,
                   &m_favoritesFactoryDefaults, &m_favorites, &m_icons,            &m_textures,
                   &m_config};
}

BrushPresetTable& BrushPresetDatabase::brushTable(bool factory, bool custom) {
    if (custom) {
        return factory ? m_customBrushDefaults : m_customBrushes;
    }
    return factory ? m_brushFactoryDefaults : m_brushes;
}

// Answers from memory and not from the file: a table created or dropped after openOnce filled the
// set has to be reported through addTableName or removeTableName.
bool BrushPresetDatabase::hasTable(const omString::IString& name) const {
    return m_tableNames.count(name) != 0;
}

void BrushPresetDatabase::addTableName(const omString::IString& name) {
    m_tableNames.insert(name);
}

void BrushPresetDatabase::removeTableName(const omString::IString& name) {
    m_tableNames.erase(name);
}

// Opens the file and, for an attached user library found damaged, moves it aside and tries once
// more with a new one. m_parentLibrary must be set before the call, as attachUserLibrary does,
// since it tells a user library from a file opened on its own.
bool BrushPresetDatabase::open(const omString::IString& path, const omString::IString& userFolder) {
    bool damaged = false;
    if (openOnce(path, userFolder, damaged)) {
        return true;
    }
    // Only a damaged user library is replaced, and only after the old file is set aside whole; a
    // factory library, an import source or a file the user chose is never touched.
    if (!damaged || m_parentLibrary == nullptr || !userFolder.isEmpty()) {
        return false;
    }
    // The stamp takes 24 characters and its terminator, which fits the 32 bytes. It is in UTC, so
    // names do not shift with the time zone.
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm parts {};
    gmtime_r(&now, &parts);
    std::strftime(stamp, sizeof stamp, ".damaged-%Y%m%d-%H%M%S", &parts);
    const std::filesystem::path original(utf8Path(path));
    std::filesystem::path aside = original;
    aside += stamp;
    // Two files set aside within the same second would share a name, and a rename would replace
    // the first; the later ones get "-1", "-2" and so on after the stamp.
    for (int n = 1; std::filesystem::exists(aside); ++n) {
        aside = original;
        aside += std::string(stamp) + "-" + std::to_string(n);
    }
    std::error_code error;
    std::filesystem::rename(original, aside, error);
    if (error) {
        omString::IString text;
        text.sprintf(u"The brush library %S is damaged and could not be set aside.", path.c_str());
        setLastError(text);
        return false;
    }
    // A journal belongs to the damaged file; left here it would be played into the new library.
    for (const char* sidecar : {"-journal", "-wal", "-shm"}) {
        std::filesystem::path from = original;
        from += sidecar;
        std::filesystem::path to = aside;
        to += sidecar;
        if (std::filesystem::exists(from, error)) {
            std::filesystem::rename(from, to, error);
        }
    }
    // The path is free now, so openOnce takes its new-file branch. A second failure is final.
    if (!openOnce(path, userFolder, damaged)) {
        return false;
    }
    // The call succeeds, yet the last error is set: this is how a caller can tell the user that a
    // fresh library replaced the damaged one.
    omString::IString text;
    text.sprintf(u"The brush library %S was damaged; it was kept as %s and a new library was made.", path.c_str(),
                 aside.filename().c_str());
    setLastError(text);
    return true;
}

// Does one attempt: reset the state, open, check integrity, read encoding, table names and
// version, then attach the user library. damaged is set only where the content itself proved bad,
// so a locked or unreadable file leaves it false and open() does not move it.
bool BrushPresetDatabase::openOnce(const omString::IString& path, const omString::IString& userFolder, bool& damaged) {
    damaged = false;
    // The object may have been open on another file, so everything learned from that file is
    // dropped first. close() is not used here because it would also clear m_parentLibrary, which
    // open() still needs.
    if (m_connection != nullptr) {
        sqlite3_close_v2(m_connection);
        m_connection = nullptr;
    }
    m_userLibrary.reset();
    m_currentSet.reset();
    m_tableNames.clear();
    for (BrushPresetTableBase* table : m_tableList) {
        table->clearCache();
    }
    m_composer.reset();
    m_textEncoding = 1;
    m_userVersion = -1;
    if (path.isEmpty()) {
        return false;
    }
    const std::string file = utf8Path(path);
    struct stat info {};
    // A file of zero bytes counts as not existing, which is what lets createUserLibrary open the
    // empty file from mkstemp as a new library.
    const bool existed = ::stat(file.c_str(), &info) == 0 && info.st_size > 0;
    if (existed && ::access(file.c_str(), R_OK) != 0) {
        omString::IString text;
        text.sprintf(u"The brush library %S cannot be read.", path.c_str());
        setLastError(text);
        return false;
    }
    m_userFolder = normalizeFolder(userFolder);
    // Giving a user folder marks this as the factory library: it is opened read-only and changes
    // go to the attached user library. Without one the file itself is written, and created if
    // missing.
    const bool readWrite = userFolder.isEmpty();
    const int flags = readWrite ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(file.c_str(), &m_connection, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, and it must still be
        // closed.
        sqlite3_close_v2(m_connection);
        m_connection = nullptr;
        return false;
    }
    harden(m_connection);
    // Another process reading the file (a backup, a second look at the library) holds a shared lock for a
    // moment; without a wait a save that meets it fails at once and the user is told the brush was lost.
    sqlite3_busy_timeout(m_connection, kBusyWaitMilliseconds);
    // Each failure from here on leaves through this, so a failed open ends without a connection or
    // table names and with version -1.
    auto fail = [this]() {
        sqlite3_close_v2(m_connection);
        m_connection = nullptr;
        m_tableNames.clear();
        m_textEncoding = 1;
        m_userVersion = -1;
        return false;
    };
    // A new file takes its encoding before anything reads its (still empty) header. SQLite records the
    // encoding in the header only with the first schema change, so a scratch table is made and dropped.
    // The version goes in with it: a kill can leave no header without a version.
    if (!existed) {
        std::string making = "pragma encoding=\"UTF-16le\"; BEGIN; CREATE TABLE [EncodingProbe] (x);"
                             " DROP TABLE [EncodingProbe]; PRAGMA user_version = " +
                             std::to_string(kCurrentVersion) + "; COMMIT;";
        // If a statement of the batch fails, the transaction may still be open, hence the rollback
        // before the connection is closed.
        if (sqlite3_exec(m_connection, making.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_exec(m_connection, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail();
        }
    }

    {
        bool passed = false;
        SqlStatement check(m_connection, u"PRAGMA integrity_check;");
        if (!check.ok()) {
            // For a file that is no database at all, the failure can already show when the
            // statement is prepared, so the error code is examined here as well.
            damaged = isDamageCode(sqlite3_errcode(m_connection));
        } else {
            int answer;
            bool answeredRows = false;
            // A sound file answers with the single row "ok"; otherwise each row describes a
            // problem.
            while ((answer = check.step()) == SQLITE_ROW) {
                answeredRows = true;
                const unsigned char* text = sqlite3_column_text(check, 0);
                if (text != nullptr && std::string(reinterpret_cast<const char*>(text)) == "ok") {
                    passed = true;
                    break;
                }
            }
            if (!passed) {
                // Any row other than "ok" proves damage. With no rows the final code decides:
                // SQLITE_CORRUPT is damage, while SQLITE_BUSY after the one-second wait only means
                // the check could not be done.
                damaged = answeredRows || isDamageCode(answer);
            }
        }
        if (!passed) {
            omString::IString text;
            text.sprintf(damaged ? u"The brush library %S is damaged (integrity check failed)."
                                 : u"The brush library %S could not be checked.",
                         path.c_str());
            setLastError(text);
            return fail();
        }
    }
    {
        SqlStatement schema(m_connection, u"pragma schema_version");
        if (!schema.ok() || schema.step() != SQLITE_ROW) {
            return fail();
        }
    }
    if (existed) {
        SqlStatement encoding(m_connection, u"pragma encoding");
        if (!encoding.ok() || encoding.step() != SQLITE_ROW) {
            return fail();
        }
        if (const unsigned char* text = sqlite3_column_text(encoding, 0)) {
            const std::string name(reinterpret_cast<const char*>(text));
            // The numbers equal SQLite's own constants SQLITE_UTF8, SQLITE_UTF16LE and
            // SQLITE_UTF16BE.
            if (name == "UTF-8") {
                m_textEncoding = 1;
            } else if (name == "UTF-16le") {
                m_textEncoding = 2;
            } else if (name == "UTF-16be") {
                m_textEncoding = 3;
            } else {
                return fail();
            }
        }
    }
    {
        SqlStatement tables(m_connection, u"SELECT * FROM sqlite_master where type = 'table'");
        while (tables.ok() && tables.step() == SQLITE_ROW) {
            omString::IString name;
            // Column 1 of sqlite_master is the table's name; column 0 is its type.
            sqlColumnString(1, name, tables, this);
            if (!name.isEmpty()) {
                m_tableNames.insert(name);
            }
        }
    }
    if (!existed) {
        m_userVersion = kCurrentVersion;
        if (!writeUserVersion()) {
            return fail();
        }
    } else {
        SqlStatement version(m_connection, u"pragma user_version");
        if (!version.ok() || version.step() != SQLITE_ROW) {
            return fail();
        }
        int value = sqlite3_column_int(version, 0);
        // A file whose making was cut short before its version was written: nothing in it to lose.
        if (value == 0 && readWrite && m_tableNames.empty()) {
            m_userVersion = kCurrentVersion;
            if (!writeUserVersion()) {
                return fail();
            }
            value = kCurrentVersion;
        }
        // 7 and 8 are accepted although their layout is old: they are converted after loading, not
        // here. Other versions are refused before any table is read.
        if (value != 7 && value != 8 && value != 100 && value != 103) {
            omString::IString text;
            text.sprintf(u"BrushPreset database version (%d) is not supported!", value);
            setLastError(text);
            return fail();
        }
        m_userVersion = value;
    }
    // Set rows the composer cannot read would lose the user's sets without a word, and writes to a
    // table without its columns would all fail: such a user library is damaged like a broken file.
    if (m_parentLibrary != nullptr && existed && m_userVersion > 99 && !setRowsReadable()) {
        // Sending this through damaged makes open() set the file aside whole, so the user's rows
        // stay on disk in the renamed file. Versions 7 and 8 are exempt because their sets have
        // another layout.
        damaged = true;
        omString::IString text;
        text.sprintf(u"The brush library %S is damaged (its brush sets cannot be read).", path.c_str());
        setLastError(text);
        return fail();
    }
    // Only a library opened read-write is upgraded in the file; a factory library of version 100
    // is read as it stands.
    if (readWrite && existed && m_userVersion == 100) {
        upgradeFrom100();
    }
    attachUserLibrary();
    m_config.load(0);
    // Without a user folder, or when attaching failed, m_userLibrary is null and the composer
    // stays in its reset state.
    if (m_userLibrary) {
        m_composer.attach(this, m_userLibrary.get());
    }
    return true;
}

// Tells whether the BrushSet table has the expected columns and integer values where they are
// needed. A library without the table passes, as there are no set rows to lose.
bool BrushPresetDatabase::setRowsReadable() {
    const omString::IString table(u"BrushSet");
    if (m_tableNames.count(table) == 0) {
        return true;
    }
    // The rows are read by position: the columns must be the table's own, in their order.
    static const char* const kColumns[] = {"id", "name", "uuid", "state", "tier", "index", "personalizedName", "op"};
    std::size_t column = 0;
    {
        SqlStatement columns(m_connection, sqlText(u"PRAGMA table_info([", table, u"])"));
        // Column 1 of table_info is the column name, compared without letter case as SQLite does.
        // The walk stops after the eight known names, so extra columns at the end are accepted,
        // while a missing, renamed or moved one is not.
        while (columns.ok() && columns.step() == SQLITE_ROW && column < std::size(kColumns)) {
            const unsigned char* name = sqlite3_column_text(columns, 1);
            if (name == nullptr || sqlite3_stricmp(reinterpret_cast<const char*>(name), kColumns[column]) != 0) {
                return false;
            }
            ++column;
        }
    }
    // Fewer than eight matches means the table is too short or could not be described at all.
    if (column != std::size(kColumns)) {
        return false;
    }
    // SQLite keeps text or null in a column of any declared type unless a constraint forbids it,
    // so the stored type of each value is tested. One row whose op is null is enough to fail the
    // table.
    SqlStatement odd(m_connection, sqlText(u"SELECT count(*) FROM [", table,
                                           u"] WHERE typeof([op]) <> 'integer' OR typeof([tier]) <> 'integer'"));
    return odd.ok() && odd.step() == SQLITE_ROW && sqlite3_column_int(odd, 0) == 0;
}

bool BrushPresetDatabase::writeUserVersion() {
    omString::IString text;
    text.sprintf(u"pragma user_version = %d", kCurrentVersion);
    SqlStatement statement(m_connection, text);
    if (!statement.ok() || !statement.run()) {
        return false;
    }
    // Memory follows only after the file was written. Inside a transaction the value in the file
    // is still undone by a rollback, so upgradeFrom100 restores this member itself.
    m_userVersion = kCurrentVersion;
    return true;
}

// Adds the columns of version 103 in one transaction, so the file is either fully at 103 or still
// at 100. For any other version there is nothing to do, and it reports success.
bool BrushPresetDatabase::upgradeFrom100() {
    if (m_userVersion != 100) {
        return true;
    }
    if (beginTransaction() != SQLITE_OK) {
        return false;
    }
    // The tables are upgraded in turn and the first failure skips the rest. The factory defaults
    // table may be absent from a user library, so it is upgraded only where it exists.
    bool ok = m_brushes.upgrade(100, 103) && m_customBrushes.upgrade(100, 103) &&
              m_customBrushDefaults.upgrade(100, 103) && m_textures.upgrade(100, 103) &&
              (!m_brushFactoryDefaults.exists() || m_brushFactoryDefaults.upgrade(100, 103));
    const int kept = m_userVersion;
    ok = ok && writeUserVersion();
    // The commit is tried only if every step worked. A failed commit, for example on a locked
    // file, is rolled back too, so that no transaction stays open on the connection.
    if (!ok || commitTransaction() != SQLITE_OK) {
        rollbackTransaction();
        m_userVersion = kept;
        return false;
    }
    return true;
}

// Opens the current user library of m_userFolder, starting it from a copy of the version 100 file
// when there is no usable current one. Returns true with nothing attached if no folder was given.
bool BrushPresetDatabase::attachUserLibrary() {
    m_currentSet.reset();
    m_userLibrary.reset();
    if (m_userFolder.isEmpty()) {
        return true;
    }
    m_userLibrary = std::make_unique<BrushPresetDatabase>();
    // Set before open(), which replaces a damaged file only when it sees a parent.
    m_userLibrary->m_parentLibrary = this;
    omString::IString path(m_userFolder);
    path.append(userLibraryFileName(-1));
    omString::IString older(m_userFolder);
    older.append(userLibraryFileName(100));
    const std::filesystem::path target(utf8Path(path));
    const std::filesystem::path source(utf8Path(older));
    std::error_code error;
    // A target whose making a kill cut short holds nothing: the older library still takes its place.
    struct stat made {};
    // When stat fails the unfinished check is skipped, so made is read only after it was filled.
    const bool targetMissing = ::stat(target.c_str(), &made) != 0 || isUnfinishedLibrary(target.string(), made);
    if (targetMissing && std::filesystem::exists(source, error)) {
        // Copied beside the target and renamed into place only when the whole copy was written.
        std::string scratch = target.string() + ".copy-XXXXXX";
        const int descriptor = ::mkstemp(scratch.data());
        if (descriptor >= 0) {
            ::close(descriptor);
            // Overwriting is needed because mkstemp has already created the scratch file. The copy
            // still carries version 100 under the 103 name; open() below sees that and upgrades
            // it, while the older file stays unchanged.
            std::filesystem::copy_file(source, scratch, std::filesystem::copy_options::overwrite_existing, error);
            if (!error) {
                std::filesystem::rename(scratch, target, error);
            }
            if (error) {
                std::filesystem::remove(scratch, error);
            }
        }
    }
    // If the copy failed the target is still missing or unfinished, and this open makes an empty
    // library in its place.
    if (!m_userLibrary->open(path, omString::IString())) {
        m_userLibrary.reset();
        return false;
    }
    return true;
}

// Returns the object to its freshly constructed state, so it can be opened again. The destructor
// calls it too, and calling it twice does no harm.
void BrushPresetDatabase::close() {
    if (m_connection != nullptr) {
        sqlite3_close_v2(m_connection);
        m_connection = nullptr;
    }
    // The caches have to be cleared before m_tableList is emptied, since the list is the way to
    // reach the tables.
    for (BrushPresetTableBase* table : m_tableList) {
        table->clearCache();
    }
    m_conversion.clearMaps();
    m_tableList.clear();
    m_tableNames.clear();
    m_currentSet.reset();
    m_userFolder = omString::IString();
    // The composer was given a pointer to the user library, so it lets go before that library is
    // destroyed below.
    m_composer.reset();
    m_textEncoding = 1;
    m_userVersion = -1;
    m_userLibrary.reset();
    // An attached library that is closed loses its parent; opening it again later would not
    // replace a damaged file.
    m_parentLibrary = nullptr;
    bindTables();
}

// ---- transactions ------------------------------------------------------------------------------------

int BrushPresetDatabase::runTransactionStatement(const char* text) {
    // Begin, commit and rollback all pass through here, so the three reach the same connection:
    // with a user library attached, that one and not the read-only factory file. Attaching or
    // detaching between begin and commit would split the pair.
    if (m_userLibrary) {
        return m_userLibrary->runTransactionStatement(text);
    }
    if (m_connection == nullptr) {
        // The code tells callers that no file is open, without SQLite being called on a null
        // connection.
        return SQLITE_MISUSE;
    }
    char* message = nullptr;
    const int result = sqlite3_exec(m_connection, text, nullptr, nullptr, &message);
    if (result != SQLITE_OK && message != nullptr) {
        setLastError(omString::IString(message, omString::kUTF8Encoding));
    }
    // The message belongs to the caller of sqlite3_exec; freeing null is allowed, so success needs
    // no separate path.
    sqlite3_free(message);
    return result;
}

// SQLite refuses a second begin on the same connection, so a method called while its caller holds
// a transaction must not start its own.
int BrushPresetDatabase::beginTransaction() {
    return runTransactionStatement("begin transaction");
}

int BrushPresetDatabase::commitTransaction() {
    return runTransactionStatement("commit transaction");
}

int BrushPresetDatabase::rollbackTransaction() {
    return runTransactionStatement("rollback transaction");
}
