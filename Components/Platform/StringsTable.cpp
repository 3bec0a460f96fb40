#include "Platform/StringsTable.h"

#include <cstring>
#include <string>

#include "Base/CharClass.h"

namespace {

enum class ParseState {
    betweenEntries,
    commentOpening,
    comment,
    key,
    keyEscape,
    afterKey,
    afterEquals,
    value,
    valueEscape,
    afterValue,
};

// What an escaped character stands for; 0 when the escape writes nothing.
char16_t escaped(char16_t c) {
    switch (c) {
        case u'"':
        case u'\\':
            return c;
        case u'n':
            return u'\n';
        case u'r':
            return u'\r';
        case u't':
            return u'\t';
        default:
            return 0;
    }
}

omString::IString toIString(const std::u16string& units) {
    return omString::IString(units.data(), static_cast<unsigned>(units.size()));
}

}  // namespace

int omParseStringsTable(const omString::IString& text, omStringTable& table) {
    table.clear();
    ParseState state = ParseState::betweenEntries;
    std::u16string key, value;
    bool afterAsterisk = false;  // in a comment: the previous character was '*'

    const unsigned length = static_cast<unsigned>(text.length());
    for (unsigned i = 0; i < length; ++i) {
        const char16_t c = text[i];
        bool error = false;
        switch (state) {
            case ParseState::betweenEntries:
                if (c == u'"') {
                    state = ParseState::key;
                } else if (c == u'/') {
                    state = ParseState::commentOpening;
                } else if (!omString::isSpace(c)) {
                    error = true;
                }
                break;
            case ParseState::commentOpening:
                if (c == u'*') {
                    state = ParseState::comment;
                    afterAsterisk = false;  // the opening asterisk does not close "/*/"
                } else {
                    error = true;
                }
                break;
            case ParseState::comment:
                if (afterAsterisk && c == u'/') {
                    state = ParseState::betweenEntries;
                }
                afterAsterisk = c == u'*';
                break;
            case ParseState::key:
            case ParseState::value: {
                std::u16string& target = state == ParseState::key ? key : value;
                if (c == u'"') {
                    state = state == ParseState::key ? ParseState::afterKey : ParseState::afterValue;
                } else if (c == u'\\') {
                    state = state == ParseState::key ? ParseState::keyEscape : ParseState::valueEscape;
                } else {
                    target += c;
                }
                break;
            }
            case ParseState::keyEscape:
            case ParseState::valueEscape: {
                const bool inKey = state == ParseState::keyEscape;
                if (const char16_t e = escaped(c)) {
                    (inKey ? key : value) += e;
                }
                state = inKey ? ParseState::key : ParseState::value;
                break;
            }
            case ParseState::afterKey:
                if (c == u'=') {
                    state = ParseState::afterEquals;
                } else if (!omString::isSpace(c)) {
                    error = true;
                }
                break;
            case ParseState::afterEquals:
                if (c == u'"') {
                    state = ParseState::value;
                } else if (!omString::isSpace(c)) {
                    error = true;
                }
                break;
            case ParseState::afterValue:
                if (c == u';') {
                    table[toIString(key)] = toIString(value);
                    key.clear();
                    value.clear();
                    state = ParseState::betweenEntries;
                } else if (!omString::isSpace(c)) {
                    error = true;
                }
                break;
        }
        if (error) {
            table.clear();
            return -1;
        }
    }
    if (state != ParseState::betweenEntries) {
        table.clear();
        return -1;
    }
    return table.size();
}

omString::IString omDecodeTextResource(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (!bytes || size == 0) {
        return omString::IString();
    }
    if (size >= 4 && ((bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0 && bytes[3] == 0) ||
                      (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF))) {
        return omString::IString();  // UTF-32 is not read
    }
    if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        const bool littleEndian = bytes[0] == 0xFF;
        const std::size_t count = (size - 2) / 2;
        std::u16string units;
        units.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char first = bytes[2 + 2 * i], second = bytes[3 + 2 * i];
            const char16_t u = littleEndian ? char16_t(first | second << 8) : char16_t(first << 8 | second);
            if (u == 0) {
                break;
            }
            units += u;
        }
        return toIString(units);
    }
    std::size_t start = 0;
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        start = 3;
    }
    const auto* text = reinterpret_cast<const char*>(bytes + start);
    const void* nul = std::memchr(text, 0, size - start);
    const std::size_t n = nul ? static_cast<const char*>(nul) - text : size - start;
    return omString::IString(omString::CString(text, static_cast<unsigned>(n)), omString::kUTF8Encoding);
}
