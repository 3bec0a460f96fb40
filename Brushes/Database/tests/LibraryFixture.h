#pragma once
// Shared pieces of the brush library tests: a private folder under TMPDIR, raw SQL on a file, library
// files of each version made with plain SQLite statements, a counted test preset, and PNG blocks of any
// colour type built chunk by chunk.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QtCore/QByteArray>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Base/Data.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Sql/SqlStatement.h"

namespace brushtest {

inline omString::IString u16(const std::string& text) {
    return omString::IString(text.c_str(), omString::kUTF8Encoding);
}

inline std::string u8(const omString::IString& text) {
    return text.asUTF8();
}

// A folder of its own below TMPDIR, removed with the object.
class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/brushdb-XXXXXX";
        char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        m_path = pattern;
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Writes past the given size fail (as on a full disk) while the object lives, instead of signalling.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limited = m_previous;
        limited.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        ::signal(SIGXFSZ, m_previousHandler);
    }
    bool active() const { return m_active; }

private:
    rlimit m_previous {};
    void (*m_previousHandler)(int) = nullptr;
    bool m_active = false;
};

// Runs statements on a file with a connection of its own.
inline void execSql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(result, SQLITE_OK) << (message != nullptr ? message : "") << " in " << sql;
    sqlite3_free(message);
    sqlite3_close(db);
}

// The text of the first column of every row of a query.
inline std::vector<std::string> querySql(const std::string& file, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            rows.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "<null>");
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

inline std::string queryOne(const std::string& file, const std::string& sql) {
    auto rows = querySql(file, sql);
    return rows.empty() ? "<none>" : rows.front();
}

// A library file of the given user version with the given tables (text encoding of the caller's
// choice), the way older versions of the program left them.
inline void makeLibraryFile(const std::string& file, int version, const std::string& tables,
                            const char* encoding = "UTF-16le") {
    execSql(file, std::string("PRAGMA encoding=\"") + encoding + "\";" + tables +
                      "PRAGMA user_version=" + std::to_string(version) + ";");
}

// A brush table of the current layout, as the library creates it.
inline std::string brushTableSql(const char* name = "Brush") {
    BrushPresetTable layout;
    return std::string("CREATE TABLE [") + name + "] (" + layout.columnDefinitions().asUTF8() + ");";
}

// A preset outside any library with its id and one parameter.
inline om::RefPtr<BrushPreset> preset(const std::string& id, float angle = 1.0f) {
    om::RefPtr<BrushPreset> made(new BrushPreset());
    made->setId(u16(id));
    made->setAngle(angle);
    return made;
}

// ---- PNG blocks of any kind ------------------------------------------------------------------------------

inline std::uint32_t crc32(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

inline void putChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& body) {
    auto put32 = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) {
            png.push_back(static_cast<std::uint8_t>(v >> s));
        }
    };
    put32(static_cast<std::uint32_t>(body.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    put32(crc32(png.data() + start, png.size() - start));
}

// rows: the raw samples of each row (without the filter byte); palette: RGB triples for colour type 3.
inline om::RefPtr<omData> makePng(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType,
                                  const std::vector<std::vector<std::uint8_t>>& rows,
                                  const std::vector<std::uint8_t>& palette = {}) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    for (std::uint32_t v : {width, height}) {
        for (int s = 24; s >= 0; s -= 8) {
            header.push_back(static_cast<std::uint8_t>(v >> s));
        }
    }
    header.insert(header.end(), {static_cast<std::uint8_t>(bitDepth), static_cast<std::uint8_t>(colourType), 0, 0, 0});
    putChunk(png, "IHDR", header);
    if (!palette.empty()) {
        putChunk(png, "PLTE", palette);
    }
    QByteArray raw;
    for (const auto& row : rows) {
        raw.append('\0');
        raw.append(reinterpret_cast<const char*>(row.data()), static_cast<qsizetype>(row.size()));
    }
    const QByteArray packed = qCompress(raw).mid(4);  // qCompress prefixes the length to the zlib stream
    putChunk(png, "IDAT", std::vector<std::uint8_t>(packed.begin(), packed.end()));
    putChunk(png, "IEND", {});
    om::RefPtr<omData> block(new omData());
    block->append(png.data(), png.size());
    return block;
}

}  // namespace brushtest
