#pragma once
// The one bridge between the brush library's table classes and SQLite: text in and out in the
// library's own encoding, typed column reads, and images in blob columns as PNG.
//
// Parameters are numbered from 1 and columns from 0, as SQLite counts them. Text is always bound
// transiently, so the caller's string may change as soon as a bind returns.

#include <cstdint>
#include <string>

#include "Base/Data.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"

struct sqlite3_stmt;
class BrushPresetDatabase;
class ilImage;
class ilKVMemoryImg;

// A stack adapter over one UTF-16 string: the NUL-terminated text SQLite's UTF-16 calls take.
class SqlText {
public:
    explicit SqlText(const omString::IString* text) : m_text(text) {}
    ~SqlText();
    SqlText(const SqlText&) = delete;
    SqlText& operator=(const SqlText&) = delete;

    // The string's own text, or null when no string is held.
    const char16_t* data() const { return m_text != nullptr ? m_text->c_str() : nullptr; }
    // As data, but never null: without a string, a buffer holding only the terminator.
    const char16_t* utf16();
    // Frees an owned buffer and points the adapter at another string.
    void reset(const omString::IString* text);

private:
    std::int32_t m_owned = 0;
    char16_t* m_buffer = nullptr;
    const omString::IString* m_text;
};

// Binds the string as text in the database's encoding (1 UTF-8, 2 and 3 UTF-16); a missing string
// binds the empty text. Answers SQLite's result code; 1 without a database, 0 (and nothing bound)
// for an unknown encoding code.
// A text that a column of numeric affinity (the STRING columns) would store as a number that reads
// back differently ("007", "1e3") is bound as a blob of its characters instead, which the column
// keeps and SQLite reads back as the same text.
int sqlBindString(sqlite3_stmt* statement, int index, const omString::IString* text, BrushPresetDatabase* db);
// Always as text: for columns declared TEXT, which keep every text.
int sqlBindText(sqlite3_stmt* statement, int index, const omString::IString* text, BrushPresetDatabase* db);
inline int sqlBindText(sqlite3_stmt* statement, int index, const omString::IString& text, BrushPresetDatabase* db) {
    return sqlBindText(statement, index, &text, db);
}
inline int sqlBindString(sqlite3_stmt* statement, int index, const omString::IString& text,
                         BrushPresetDatabase* db) {
    return sqlBindString(statement, index, &text, db);
}

// The column's text; NULL, no database or an unknown encoding give the empty string.
void sqlColumnString(int column, omString::IString& out, sqlite3_stmt* statement, BrushPresetDatabase* db);
std::int32_t sqlColumnInt(int column, std::int32_t& out, sqlite3_stmt* statement, BrushPresetDatabase* db);
std::int64_t sqlColumnInt64(int column, std::int64_t& out, sqlite3_stmt* statement);
// True exactly for a stored 1.
bool sqlColumnBool(int column, bool& out, sqlite3_stmt* statement, BrushPresetDatabase* db);
float sqlColumnFloat(int column, float& out, sqlite3_stmt* statement, BrushPresetDatabase* db);
// Rounded to the nearest float, then widened back: stored files were written that way.
double sqlColumnDouble(int column, double& out, sqlite3_stmt* statement);
// A new block with a copy of the blob; a NULL or empty blob leaves the holder exactly as it was.
void sqlColumnData(int column, om::RefPtr<omData>& holder, sqlite3_stmt* statement, BrushPresetDatabase* db);
void sqlColumnStdString(int column, std::string& out, sqlite3_stmt* statement);
void sqlColumnStdWString(int column, std::u16string& out, sqlite3_stmt* statement, BrushPresetDatabase* db);
// Exchanges the two bytes of each of count UTF-16 units; nothing when either pointer is null.
void swapUtf16Bytes(const char16_t* source, char16_t* destination, std::size_t count);

// Encodes an 8-bit image of 1 channel (grey) or 4 channels (RGBA) as PNG, rows in memory order
// (reversed first with flip). Three channels are widened to RGBA; any other layout is refused.
// The holder changes only on success.
bool imageToPNGData(ilImage* image, om::RefPtr<omData>& holder, bool flip);
// Decodes a PNG block of colour type grey, RGB or RGBA (any bit depth, read as 8 bits) into a new
// 8-bit image of 1 or 4 channels; RGB gets alpha 255. Palette and grey-with-alpha PNGs, damaged data
// and pictures beyond the size limits are refused. The holder changes only on success.
bool omDataToImage(const omData* data, om::RefPtr<ilKVMemoryImg>& holder);

// Largest side and pixel count a PNG in the library may have.
inline constexpr std::int32_t kMaxLibraryImageSide = 16384;
inline constexpr std::int64_t kMaxLibraryImagePixels = std::int64_t{1} << 26;
