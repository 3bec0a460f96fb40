/*
 * Numbers become text, and text numbers, inside a NumericScope, which gives the calling thread a
 * numeric locale and puts the old one back when it ends. format chooses by kind: byte sizes go to
 * formatByteSize, the others are printed with fixed decimals, trimmed on request and given their
 * sign. Each step that depends on the locale, reading the separator included, has to run while the
 * scope is alive.
 */
#include "XML/NumberFormat.h"

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <string>

using omString::IString;

namespace {

// Puts the calling thread into a numeric locale for one scope. LC_CTYPE stays what it was, so
// separators come out as UTF-8 text in a UTF-8 program.
class NumericScope {
public:
    explicit NumericScope(bool user) {
        // uselocale(0) only queries. The copy is needed because newlocale may modify or free its
        // base, which must not happen to the locale the thread is using.
        locale_t base = duplocale(uselocale(static_cast<locale_t>(0)));
        if (base != static_cast<locale_t>(0)) {
            m_locale = newlocale(LC_NUMERIC_MASK, user ? "" : "C", base);
            // A failed newlocale leaves base untouched, so it can serve the second attempt; a
            // successful one takes it over. Hence base is freed here only when both attempts fail,
            // and the thread then keeps its current locale.
            if (m_locale == static_cast<locale_t>(0)) {
                m_locale = newlocale(LC_NUMERIC_MASK, "C", base);
            }
            if (m_locale == static_cast<locale_t>(0)) {
                freelocale(base);
            }
        }
        if (m_locale != static_cast<locale_t>(0)) {
            m_previous = uselocale(m_locale);
        }
    }
    ~NumericScope() {
        if (m_locale != static_cast<locale_t>(0)) {
            // The old locale goes back first, since a locale still in use by a thread must not be
            // freed.
            uselocale(m_previous);
            freelocale(m_locale);
        }
    }
    NumericScope(const NumericScope&) = delete;
    NumericScope& operator=(const NumericScope&) = delete;

    // The decimal separator in force, as text.
    IString decimalPoint() const {
        const char* point = nl_langinfo(RADIXCHAR);
        return IString(point && *point ? point : ".", omString::kUTF8Encoding);
    }

private:
    locale_t m_locale = static_cast<locale_t>(0);
    locale_t m_previous = static_cast<locale_t>(0);
};

// Removes up to decimals trailing '0' units, and the separator when every decimal went.
void trimTrailingZeros(IString& text, std::int32_t decimals, const IString& separator) {
    // Without decimals there is no separator, and the zeros of "100" belong to the number itself.
    if (decimals <= 0 || text.length() <= decimals) {
        return;
    }
    std::int32_t removed = 0;
    // The limit protects the whole part: "10.00" with two decimals loses two zeros and then the
    // separator, giving "10", not "1".
    while (removed < decimals && text.length() > 0 && text.charAt(text.length() - 1) == u'0') {
        text.erase(text.length() - 1, 1);
        ++removed;
    }
    if (removed == decimals) {
        const int at = text.length() - separator.length();
        if (at >= 0 && text.substr(at) == separator) {
            text.erase(at, separator.length());
        }
    }
}

}  // namespace

IString omNumberFormat::formatFixed(double value, std::int32_t decimals, bool userLocale) {
    NumericScope scope(userLocale);
    IString text;
    text.sprintf(u"%.*f", static_cast<int>(decimals), value);
    return text;
}

IString omNumberFormat::format(const omNumberFormat& record, double value, bool userLocale) {
    // Byte sizes leave here before any user locale is set, so userLocale has no effect on them.
    if (record.kind == kByteSize) {
        return formatByteSize(value);
    }
    IString text;
    {
        NumericScope scope(userLocale);
        text.sprintf(u"%.*f", static_cast<int>(record.decimals), value);
        if (record.trimZeros) {
            trimTrailingZeros(text, record.decimals, scope.decimalPoint());
        }
    }
    if (record.kind == kPercent) {
        text.append(u'%');
    } else if (record.kind == kDegrees) {
        text.append(u'\u00b0');
    }
    return text;
}

bool omNumberFormat::parseLeading(const IString& text, double* out, bool userLocale) {
    // Numbers are ASCII in every locale the program formats for; any other unit ends the number.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.length()));
    for (int i = 0; i < text.length(); ++i) {
        const char16_t unit = text.charAt(i);
        bytes.push_back(unit < 0x80 && unit != 0 ? static_cast<char>(unit) : '\x01');
    }
    NumericScope scope(userLocale);
    char* end = nullptr;
    const double value = std::strtod(bytes.c_str(), &end);
    // An unmoved end pointer means that no number was found, which tells "abc" from a genuine "0".
    const bool read = end != bytes.c_str();
    *out = read ? value : 0.0;
    return read;
}

IString omNumberFormat::formatByteSize(double value) {
    const double rounded = std::floor(value + 0.5);
    // The negated test also catches NaN, for which every comparison is false. The upper bound lies
    // just under the 64-bit limit, so the cast below cannot overflow.
    if (!(rounded >= 0.0) || rounded >= 9.2e18) {
        return IString();
    }
    const std::int64_t bytes = static_cast<std::int64_t>(rounded);
    IString text;
    if (bytes < 1024) {
        text.sprintf(u"%d bytes", static_cast<int>(bytes));
        return text;
    }
    static const char16_t* const kUnits[] = {u"KB", u"MB", u"GB", u"TB", u"PB", u"EB"};
    int unit = 0;
    double amount = static_cast<double>(bytes) / 1024.0;
    // Moving on at 1000 rather than 1024 keeps the whole part within three digits: 1,024,000 bytes
    // are 1000 KB, become 0.9765625 MB and are cut to "0.97 MB". The unit bound keeps the index
    // inside kUnits.
    while (amount >= 1000.0 && unit < 5) {
        amount /= 1024.0;
        ++unit;
    }
    // Three significant digits, cut rather than rounded, so a size never shows larger than it is.
    const int decimals = amount < 10.0 ? 2 : amount < 100.0 ? 1 : 0;
    const double scale = decimals == 2 ? 100.0 : decimals == 1 ? 10.0 : 1.0;
    // The tiny addition keeps a product that floating-point error left just below a whole number
    // from losing a unit in its last digit.
    const double cut = std::floor(amount * scale + 1e-9) / scale;
    NumericScope scope(false);
    text.sprintf(u"%.*f %S", decimals, cut, kUnits[unit]);
    return text;
}
