#include "Base/StringList.h"

#include <algorithm>

#include "Base/CharClass.h"
#include "Base/Utility/Error.h"

namespace omString {

CStringList splitString(const CString& text, char separator, bool skipEmpty, bool keepSeparators) {
    const unsigned char wanted = static_cast<unsigned char>(separator);
    return detail::splitAt(
        text, [wanted](unsigned char value, int) { return value == wanted; }, skipEmpty, keepSeparators);
}

IStringList splitString(const IString& text, char16_t separator, bool skipEmpty, bool keepSeparators) {
    return detail::splitAt(
        text, [separator](char16_t value, int) { return value == separator; }, skipEmpty, keepSeparators);
}

CStringList splitLines(const CString& text) {
    CStringList lines;
    const unsigned length = static_cast<unsigned>(text.length());
    unsigned lineStart = 0;
    for (unsigned i = 0; i < length; ++i) {
        if (isNewline(text[i])) {
            detail::appendMoved(lines, CString(text.c_str() + lineStart, i - lineStart));
            lineStart = i + 1;
        }
    }
    detail::appendMoved(lines, CString(text.c_str() + lineStart, length - lineStart));
    return lines;
}

int countLines(const CString& text) {
    const char* bytes = text.c_str();
    return 1 +
           static_cast<int>(std::count_if(bytes, bytes + text.length(), [](char c) { return isNewline(c); }));
}

namespace {

template <class S>
S join(const omArrayOf<S>& list) {
    unsigned total = 0;
    for (const S& part : list) {
        total += static_cast<unsigned>(part.length());
    }
    S joined;
    joined.reserve(total);
    for (const S& part : list) {
        joined.append(part);
    }
    return joined;
}

}  // namespace

CString joinStrings(const CStringList& list) {
    return join(list);
}

IString joinStrings(const IStringList& list) {
    return join(list);
}

void sortStrings(CString* first, CString* last) {
    std::sort(first, last, [](const CString& a, const CString& b) { return a.compare(b) < 0; });
}

CStringList sortedUnique(const CStringList& list) {
    CStringList sorted(list);
    sortStrings(sorted.begin(), sorted.end());
    CString* end = std::unique(sorted.begin(), sorted.end(),
                               [](const CString& a, const CString& b) { return a.compare(b) == 0; });
    sorted.eraseRange(static_cast<int32_t>(end - sorted.begin()), sorted.size());
    return sorted;
}

namespace {

constexpr char kQuote = '"';
constexpr char kBackslash = '\\';

// Error codes are 1-based positions; the indices here are 0-based.
int position(unsigned index) {
    return static_cast<int>(index) + 1;
}

}  // namespace

omUtil::Error tokenizeQuoted(const CString& text, CStringList& out) {
    out.clear();
    const unsigned length = static_cast<unsigned>(text.length());
    unsigned i = 0;
    for (;;) {
        while (i < length && isSpace(text.charAt(i))) {
            ++i;
        }
        if (i == length) {
            return omUtil::Error();
        }
        CString token;
        if (text[i] == kQuote) {
            const unsigned open = i;
            for (i = open + 1;; ++i) {
                if (i == length) {
                    return omUtil::Error(position(open), "Unmatched double quote");
                }
                if (text[i] == kQuote) {
                    break;
                }
                token.append(text[i]);
            }
            // i is the closing quote.
            if (i + 1 < length && !isSpace(text.charAt(i + 1))) {
                return omUtil::Error(position(i + 1), "Unexpected character after double quote: '%c'",
                                     text[i + 1]);
            }
            ++i;
        } else {
            for (; i < length && !isSpace(text.charAt(i)); ++i) {
                if (text[i] == kQuote) {
                    // An unquoted token never starts with a quote, so there is a character before it.
                    return omUtil::Error(position(i - 1), "Unexpected character before a double quote: '%c'",
                                         text[i - 1]);
                }
                token.append(text[i]);
            }
        }
        detail::appendMoved(out, std::move(token));
    }
}

omUtil::Error tokenizeEscaped(const CString& text, CStringList& out) {
    out.clear();
    const unsigned length = static_cast<unsigned>(text.length());
    unsigned i = 0;
    for (;;) {
        while (i < length && isSpace(text.charAt(i))) {
            ++i;
        }
        if (i == length) {
            return omUtil::Error();
        }
        CString token;
        bool quoted = false;
        unsigned openQuote = 0;
        for (; i < length; ++i) {
            const char c = text[i];
            if (!quoted && isSpace(text.charAt(i))) {
                break;
            }
            if (c == kQuote) {
                quoted = !quoted;
                if (quoted) {
                    openQuote = i;
                }
            } else if (c == kBackslash) {
                if (i + 1 == length) {
                    return omUtil::Error(position(i), "Single backslash character");
                }
                const char escaped = text[++i];
                if (escaped != kBackslash && escaped != kQuote) {
                    return omUtil::Error(position(i), "Illegal escape of character '%c'", escaped);
                }
                token.append(escaped);
            } else {
                token.append(c);
            }
        }
        if (quoted) {
            return omUtil::Error(position(openQuote), "Unmatched double quote");
        }
        detail::appendMoved(out, std::move(token));
    }
}

namespace {

template <class IsSpecial>
IString escaped(const IString& text, IsSpecial isSpecial) {
    IString result;
    result.reserve(static_cast<unsigned>(text.length()));
    for (int i = 0; i < text.length(); ++i) {
        const char16_t u = text.charAt(static_cast<unsigned>(i));
        if (isSpecial(u)) {
            result.append(u'\\');
        }
        result.append(u);
    }
    return result;
}

}  // namespace

IString escapeBackslashes(const IString& text) {
    return escaped(text, [](char16_t u) { return u == u'\\'; });
}

IString escapeBracesAndBackslashes(const IString& text) {
    return escaped(text, [](char16_t u) { return u == u'\\' || u == u'{' || u == u'}'; });
}

}  // namespace omString
