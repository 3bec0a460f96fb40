/*
 * Checks how ordered language tags become a Windows language identifier, and what the locale query
 * returns for such identifiers, including its rules on buffer size.
 */
#include "native/Locale.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace native;

// An identifier keeps the primary language in its low ten bits and the country variant above them:
// 0x0C0C is language 0x0C with variant 3. Zero means that no tag matched.
TEST(Locale, LanguageTagsMapToIdentifiers) {
    struct Case {
        std::vector<std::string> tags;
        LANGID id;
    };
    const Case cases[] = {
        {{"fr-CA", "fr-Latn-CA"}, 0x0C0C},
        {{"en-GB", "en-Latn-GB", "en", "en-Latn-US", "en-US"}, 0x0809},
        {{"en_US"}, 0x0409},
        {{"de"}, 0x0407},                       // a bare language is its likely country
        {{"de-LU"}, 0x0407},                    // an unknown country: the language's main variant
        {{"sw-KE", "de-LU", "fr-CA"}, 0x0C0C},  // any exact match before a language-only one
        {{"zh-Hant-TW"}, 0x0404},
        {{"zh-Hant"}, 0x0404},
        {{"zh-Hans-CN"}, 0x0804},
        {{"zh-HK"}, 0x0C04},
        {{"pt"}, 0x0416},
        {{"pt-PT"}, 0x0816},
        {{"nl-NL"}, 0x0413},
        {{"sw-KE"}, 0},
        {{"C"}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(languageIdForTags(c.tags), c.id) << (c.tags.empty() ? "" : c.tags.front());
    }
}

// Asks for the size first, then fetches the text. The size includes the closing zero, so "fr"
// needs 3, and the zero is removed before comparing. The "?" filling would expose a terminator
// that was never written.
std::u16string info(LCID locale, LCTYPE type) {
    const int size = GetLocaleInfo(locale, type, nullptr, 0);
    if (size <= 0) {
        return u"(none)";
    }
    std::u16string buffer(static_cast<std::size_t>(size), u'?');
    EXPECT_EQ(GetLocaleInfo(locale, type, buffer.data(), size), size);
    EXPECT_EQ(buffer.back(), u'\0');
    buffer.pop_back();
    return buffer;
}

TEST(Locale, InformationOfTheKnownLanguages) {
    EXPECT_EQ(info(0x0C0C, LOCALE_SENGLANGUAGE), u"French");
    EXPECT_EQ(info(0x0C0C, LOCALE_SENGCOUNTRY), u"Canada");
    EXPECT_EQ(info(0x0C0C, LOCALE_SISO639LANGNAME), u"fr");
    EXPECT_EQ(info(0x0C0C, LOCALE_SISO3166CTRYNAME), u"CA");
    EXPECT_EQ(info(0x0407, LOCALE_SLANGUAGE), u"Deutsch");
    EXPECT_EQ(info(0x0804, LOCALE_SISO3166CTRYNAME), u"CN");
    EXPECT_EQ(info(0x0007, LOCALE_SLANGUAGE), u"(none)");  // a primary language alone is no locale
    // The low 16 bits are the valid 0x0407, so this shows that the higher bits are not ignored.
    EXPECT_EQ(info(0x10407, LOCALE_SLANGUAGE), u"(none)");
    EXPECT_EQ(info(0x0407, 0x7777), u"(none)");

    char16_t small[2] = {u'x', u'x'};
    EXPECT_EQ(GetLocaleInfo(0x0407, LOCALE_SISO639LANGNAME, small, 2), 0);  // "de" needs 3
    char16_t exact[3] = {};
    EXPECT_EQ(GetLocaleInfo(0x0407, LOCALE_SISO639LANGNAME, exact, 3), 3);
    EXPECT_EQ(std::u16string(exact), u"de");
}

}  // namespace
