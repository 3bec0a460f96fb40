#include "Brushes/Database/Sql/SqlHelpers.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Image/Memory/KVMemoryImg.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"

SqlText::~SqlText() {
    if (m_owned > 0) {
        std::free(m_buffer);
    }
}

const char16_t* SqlText::utf16() {
    if (m_text != nullptr) {
        return m_text->c_str();
    }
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
    m_buffer = nullptr;
    m_owned = 0;
    m_text = text;
}

int sqlBindString(sqlite3_stmt* statement, int index, const omString::IString* text, BrushPresetDatabase* db) {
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
        SqlText adapter(text);
        return sqlite3_bind_text16(statement, index, adapter.utf16(), -1, SQLITE_TRANSIENT);
    }
    default:
        return SQLITE_OK;
    }
}

void sqlColumnString(int column, omString::IString& out, sqlite3_stmt* statement, BrushPresetDatabase* db) {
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
        if (const void* text = sqlite3_column_text16(statement, column)) {
            out = static_cast<const char16_t*>(text);
        }
        break;
    default:
        break;
    }
}

std::int32_t sqlColumnInt(int column, std::int32_t& out, sqlite3_stmt* statement, BrushPresetDatabase*) {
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
    holder = block;
}

void sqlColumnStdString(int column, std::string& out, sqlite3_stmt* statement) {
    const unsigned char* text = sqlite3_column_text(statement, column);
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
        const char16_t u = source[i];
        destination[i] = static_cast<char16_t>(((u & 0xFF) << 8) | ((u >> 8) & 0xFF));
    }
}
