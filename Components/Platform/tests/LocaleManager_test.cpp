// Under the tests' environment (LC_ALL=de_DE.UTF-8) the system's interface language is German
// (Germany), 0x0407.
#include "Platform/LocaleManager.h"

#include <QLocale>
#include <QString>

#include <clocale>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Components/Base/tests/ScratchFolder.h"
#include "FakeLocaleManager.h"
#include "Platform/CLocaleScope.h"
#include "Platform/LocaleLanguageManager.h"
#include "native/Locale.h"
#include "Base/tests/TestText.h"

namespace {

using omString::IString;

// The low ten bits of an identifier are the primary language and the bits above them the
// sublanguage: 0x040C and 0x0C0C are both primary 0x0C (French), with sublanguages 1 and 3.
constexpr std::uint16_t kGerman = 0x0407, kEnglish = 0x0409, kFrench = 0x040C, kFrenchCanada = 0x0C0C;

// A languages folder holding copies of the built test libraries under the given names.
class LanguagesFolder : public ScratchFolder {
public:
    // File name and content are independent: without a second argument even "Res0407.rcc" holds
    // the French package. That is enough where a test looks at names alone; one that reads
    // translated strings has to pass the matching package.
    void library(const std::string& name, const char* package = "Res040C.rcc") const {
        write(name, readFile(std::string(QS_TEST_PACKAGES) + "/" + package));
    }
};

class LocaleManagerTest : public testing::Test {
protected:
    // Declaration order matters: the locale manager is built from the resource manager and the
    // folder's path, so both must be constructed before it and destroyed after it.
    LanguagesFolder languages;
    omWinResourceManager resources;
    FakeLocaleManager locale{resources, languages.text("")};
};

TEST_F(LocaleManagerTest, TheTestSystemSpeaksGerman) {
    EXPECT_EQ(native::GetUserDefaultUILanguage(), kGerman);
    const omLocaleManager::Language system = locale.systemLanguage();
    EXPECT_EQ(system.languageId, kGerman);
    EXPECT_EQ(units(system.name), u"Deutsch");
}

TEST_F(LocaleManagerTest, NamesOfLanguages) {
    // Identifier 0 yields an empty name here, not the name of the system's language.
    EXPECT_EQ(units(locale.displayName(0)), u"");
    EXPECT_EQ(units(locale.displayName(kEnglish)), u"American English");
    EXPECT_EQ(units(locale.displayName(kFrenchCanada)), u"fran\u00E7ais canadien");
    EXPECT_EQ(units(locale.displayName(0x7F7F)), u"");  // a language the system does not know
    EXPECT_EQ(locale.languageEntry(0x7F7F).languageId, 0);
    EXPECT_EQ(units(locale.crtLocaleName(kFrenchCanada)), u"French_Canada");
    EXPECT_EQ(units(locale.localeInfo(0x0404, native::LOCALE_SISO3166CTRYNAME)), u"TW");
    EXPECT_EQ(units(locale.localeInfo(0x0404, 12345)), u"");
}

TEST_F(LocaleManagerTest, WithoutALanguagesFolderOnlyEnglishIsOffered) {
    // The fixture's own folder exists but is empty, so the path is pointed at a subfolder that was
    // not created. Listing then has to return 0 for a missing folder.
    locale.folder = languages.text("Languages");  // not there
    omListOf<omString::IString> names;
    EXPECT_EQ(locale.listLanguageLibraries(names), 0);
    omListOf<omLocaleManager::Language> offered;
    ASSERT_EQ(locale.availableLanguages(offered), 1);
    EXPECT_EQ(offered.first().languageId, kEnglish);
    EXPECT_EQ(units(offered.first().name), u"American English");

    // Neither German (the system's) nor its main variant exists: English, without a library.
    EXPECT_TRUE(locale.applyLanguage());
    EXPECT_TRUE(locale.loaded.empty());
    EXPECT_EQ(resources.languageLibrary(), nullptr);
}

TEST_F(LocaleManagerTest, AvailableLanguagesAreDeduplicatedAndSorted) {
    // Five distinct names plus "res040c.RCC", a second spelling of the French one, count as
    // libraries, which makes six. The wrong extension and the names with five or two digits
    // instead of four are left out.
    for (const char* name : {"Res040C.rcc", "Res0407.rcc", "Res0409.rcc", "Res0000.rcc", "res040c.RCC",
                             "Res7F7F.rcc", "Res040C.txt", "Res12345.rcc", "Res04.rcc"}) {
        languages.library(name);
    }
    languages.folder("Res0410.rcc");  // a folder, not a library

    omListOf<omString::IString> names;
    EXPECT_EQ(locale.listLanguageLibraries(names), 6);
    omListOf<omLocaleManager::Language> offered;
    // Six libraries shrink to three languages: 0x0000 and 0x7F7F have no known name, and the two
    // spellings of 040C merge. Res0409.rcc adds no second entry for English, which is offered even
    // without a library.
    ASSERT_EQ(locale.availableLanguages(offered), 3);
    std::vector<std::pair<std::u16string, std::uint16_t>> got;
    for (const omLocaleManager::Language& language : offered) {
        got.emplace_back(units(language.name), language.languageId);
    }
    // The order follows the displayed names, not the identifiers, which would put German (0x0407)
    // first.
    const std::vector<std::pair<std::u16string, std::uint16_t>> expected = {
        {u"American English", kEnglish}, {u"Deutsch", kGerman}, {u"fran\u00E7ais", kFrench}};
    EXPECT_EQ(got, expected);
}

TEST_F(LocaleManagerTest, TheStoredChoiceAndTheSystemLanguage) {
    // A stored language the system does not know behaves as no choice.
    locale.stored = 0x7F7F;
    EXPECT_EQ(locale.currentLanguage().languageId, kGerman);
    locale.stored = kFrenchCanada;
    EXPECT_EQ(locale.currentLanguage().languageId, kFrenchCanada);
    EXPECT_EQ(units(locale.languageTag()), u"fr-CA");
    locale.stored = 0;
    EXPECT_EQ(units(locale.languageTag()), u"de-DE");

    // Choosing the system's own language means following the system.
    struct Choice {
        omLocaleManager::Language picked;
        std::uint16_t stored;
    };
    // Picking the system's language (0x0407) or the empty entry stores 0, the value for no choice;
    // French and English store their own identifiers.
    const Choice choices[] = {
        {{u"fran\u00E7ais", kFrench}, kFrench},
        {locale.systemLanguage(), 0},
        {{u"", 0}, 0},
        {locale.languageEntry(kEnglish), kEnglish},
    };
    for (const Choice& c : choices) {
        // A value that no choice expects, so that an expected 0 proves chooseLanguage wrote it and
        // is not left from the round before.
        locale.stored = 0x1234;
        locale.chooseLanguage(c.picked);
        EXPECT_EQ(locale.stored, c.stored) << c.picked.languageId;
    }
    // One save per choice, also for the two that store 0.
    EXPECT_EQ(locale.saves, 4);
}

TEST_F(LocaleManagerTest, TriesTheChosenLanguageThenFallsBack) {
    languages.library("Res0407.rcc", "Res0407.rcc");
    languages.write("Res0410.rcc", "not a resource file");
    languages.library("res040c.rcc");  // another letter case than "Res040C.rcc"

    locale.stored = kGerman;
    EXPECT_TRUE(locale.applyLanguage());
    ASSERT_EQ(locale.loaded.size(), 1u);
    EXPECT_EQ(locale.loaded.back(), units(languages.text("Res0407.rcc")));
    // Read through the fixture's resource manager, which shows that applyLanguage loaded the
    // library into that shared object.
    EXPECT_EQ(units(resources.localizedString(u"Select_Invert")), u"Umkehren");

    // French is found in its other spelling.
    locale.stored = kFrench;
    // The path carries the name as it is spelled on disk, which matters on a file system that
    // distinguishes letter case.
    EXPECT_EQ(units(locale.libraryPath(locale.currentLanguage())), units(languages.text("res040c.rcc")));
    EXPECT_TRUE(locale.applyLanguage());
    EXPECT_EQ(units(resources.localizedString(u"Select_Invert")), u"Inverser");

    // A library that does not load moves on along the chain: German, the system's, is there.
    locale.stored = 0x0410;
    // The French library was loaded until now. The failed attempt leaves no library at all, so
    // strings cannot keep coming from the earlier language.
    EXPECT_FALSE(locale.tryLanguage(locale.currentLanguage()));
    EXPECT_EQ(resources.languageLibrary(), nullptr);
    EXPECT_TRUE(locale.applyLanguage());
    EXPECT_EQ(locale.loaded.back(), units(languages.text("Res0407.rcc")));

    // English needs no library; an empty entry is never tried.
    EXPECT_TRUE(locale.tryLanguage(locale.languageEntry(kEnglish)));
    EXPECT_EQ(resources.languageLibrary(), nullptr);
    EXPECT_FALSE(locale.tryLanguage(omLocaleManager::Language()));
    EXPECT_FALSE(locale.tryLanguage(locale.languageEntry(0x0411)));  // Japanese: no library
}

// Collects Qt's warnings while alive and restores the default locale afterwards.
class QtMessages {
public:
    // The list is static and outlives an instance, so it is cleared here. m_locale, being
    // default-constructed, captures the default locale before the test changes it.
    QtMessages() : m_previous(qInstallMessageHandler(&collect)) { messages().clear(); }
    ~QtMessages() {
        qInstallMessageHandler(m_previous);
        QLocale::setDefault(m_locale);
    }
    // Qt's message handler is a plain function pointer without a context argument, so the
    // collected texts must be reachable without an object.
    static std::vector<std::string>& messages() {
        static std::vector<std::string> collected;
        return collected;
    }

private:
    static void collect(QtMsgType, const QMessageLogContext&, const QString& text) {
        messages().push_back(text.toStdString());
    }
    QtMessageHandler m_previous;
    QLocale m_locale;
};

TEST_F(LocaleManagerTest, QtDefaultLocaleFollowsThePrimaryLanguage) {
    struct Case {
        std::uint16_t id;
        QLocale::Language language;
        QLocale::Script script;
    };
    // For 0x0C04 the primary language is 0x04 and the sublanguage 0x0C04 >> 10 = 3, hence
    // simplified; 0x0404 has sublanguage 1.
    const Case cases[] = {
        {0x0404, QLocale::Chinese, QLocale::TraditionalHanScript},
        {0x0804, QLocale::Chinese, QLocale::SimplifiedHanScript},
        {0x0C04, QLocale::Chinese, QLocale::SimplifiedHanScript},  // only sublanguage 1 is traditional
        {0x0C07, QLocale::German, QLocale::LatinScript},
        {0x0809, QLocale::English, QLocale::LatinScript},
        {0x080A, QLocale::Spanish, QLocale::LatinScript},
        {0x0C0C, QLocale::French, QLocale::LatinScript},
        {0x0410, QLocale::Italian, QLocale::LatinScript},
        {0x0411, QLocale::Japanese, QLocale::JapaneseScript},
        {0x0412, QLocale::Korean, QLocale::KoreanScript},
        {0x0816, QLocale::Portuguese, QLocale::LatinScript},
        {0x0419, QLocale::Russian, QLocale::CyrillicScript},
    };
    QtMessages messages;
    for (const Case& c : cases) {
        locale.stored = c.id;
        locale.applyQtLocale();
        EXPECT_EQ(QLocale().language(), c.language) << std::hex << c.id;
        EXPECT_EQ(QLocale().script(), c.script) << std::hex << c.id;
    }
    EXPECT_TRUE(QtMessages::messages().empty());

    locale.stored = 0x0413;  // Dutch
    locale.applyQtLocale();
    // The loop ended with Russian as the default, so English here was set by the call and is not a
    // leftover.
    EXPECT_EQ(QLocale().language(), QLocale::English);
    // 0x0413 & 0x3FF is 0x13, which the message prints in decimal as 19. Comparing the whole list
    // also proves that there was a single warning.
    EXPECT_EQ(QtMessages::messages(), std::vector<std::string>{"unsupported primary language code 19"});
}

// Gives a fixed tag.
class FixedTag : public omLocaleLanguageManager {
public:
    explicit FixedTag(const char16_t* tag) : m_tag(tag) {}
    // Supplies the tag directly, so the mapping to short codes can be tested without a stored
    // language or the process-wide manager.
    omString::IString& getLocaleTag(omString::IString& out) override { return out = m_tag; }

private:
    omString::IString m_tag;
};

TEST(omGetLocaleTag, FullAndShortForms) {
    struct Case {
        const char16_t* tag;
        const char* full;
        const char* shortCode;
    };
    // The short code is looked up by the whole tag, not cut from its front: "fr-CA", "pt-AO" and
    // the differently cased "ja-jp" all end as "en", while "zh-HK" shares "zh-tw" with Taiwan.
    const Case cases[] = {
        {u"ja-JP", "ja-JP", "ja"},
        {u"fr-FR", "fr-FR", "fr"},
        {u"de-DE", "de-DE", "de"},
        {u"zh-CN", "zh-CN", "zh-cn"},
        {u"zh-HK", "zh-HK", "zh-tw"},
        {u"zh-TW", "zh-TW", "zh-tw"},
        {u"es-ES", "es-ES", "es"},
        {u"it-IT", "it-IT", "it"},
        {u"ko-KR", "ko-KR", "ko"},
        {u"ru-RU", "ru-RU", "ru"},
        {u"pt-BR", "pt-BR", "pt"},
        {u"pt-PT", "pt-PT", "pt"},
        {u"en-GB", "en-GB", "en"},
        {u"pt-AO", "pt-AO", "en"},
        {u"ja-jp", "ja-jp", "en"},
        {u"fr-CA", "fr-CA", "en"},
        {u"", "", "en"},
    };
    for (const Case& c : cases) {
        FixedTag manager(c.tag);
        EXPECT_STREQ(omGetLocaleTag(false, &manager).c_str(), c.full);
        EXPECT_STREQ(omGetLocaleTag(true, &manager).c_str(), c.shortCode) << c.full;
    }
}

TEST_F(LocaleManagerTest, TheProcessWideTagFollowsTheApplicationsLocaleManager) {
    // Both pointers are process-wide and are put back at the end. The checks in between are
    // EXPECT, not ASSERT: an early return would leave the current pointer aimed at this fixture's
    // destroyed member.
    omLocaleManager* const previous = omLocaleManager::current;
    void (*const previousInstaller)() = omLocaleManager::applicationInstaller;

    // No application: the program's own language.
    omLocaleManager::current = nullptr;
    omLocaleManager::applicationInstaller = nullptr;
    EXPECT_STREQ(omGetLocaleTag(false).c_str(), "en-US");
    EXPECT_STREQ(omGetLanguageCode().c_str(), "en");

    // The application's locale manager is installed on first need and asked at every call.
    static FakeLocaleManager* installed;
    installed = &locale;
    omLocaleManager::applicationInstaller = [] { omLocaleManager::current = installed; };
    struct Case {
        std::uint16_t id;
        const char* full;
        const char* shortCode;
        const char* language;
    };
    // The language code differs from the short tag for Chinese: 0x0C04 gives "zh-tw" as short tag
    // but "zh" as language. Identifier 0 follows the German system.
    const Case cases[] = {
        {0x0411, "ja-JP", "ja", "ja"},    {0x0C04, "zh-HK", "zh-tw", "zh"}, {0x0404, "zh-TW", "zh-tw", "zh"},
        {0x0804, "zh-CN", "zh-cn", "zh"}, {0x0416, "pt-BR", "pt", "pt"},    {0x0809, "en-GB", "en", "en"},
        {0, "de-DE", "de", "de"},
    };
    for (const Case& c : cases) {
        locale.stored = c.id;
        EXPECT_STREQ(omGetLocaleTag(false).c_str(), c.full);
        EXPECT_STREQ(omGetLocaleTag(true).c_str(), c.shortCode);
        EXPECT_STREQ(omGetLanguageCode().c_str(), c.language);
    }
    EXPECT_EQ(omLocaleManager::current, &locale);

    omLocaleManager::current = previous;
    omLocaleManager::applicationInstaller = previousInstaller;
}

// The decimal separator comes from the calling thread's LC_NUMERIC, so the text reveals which
// locale is in force.
std::string formatted(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

TEST(omCLocaleScope, PutsOneCategoryOfThisThreadIntoC) {
    // Copied into a string because a later setlocale call may overwrite the buffer it returns.
    const std::string global = std::setlocale(LC_ALL, nullptr);
    // uselocale affects just the calling thread, so the German locale stays in this one. The
    // lambda returns void, as ASSERT_NE requires, and a failure there leaves the lambda but not
    // the test.
    std::thread([] {
        locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
        ASSERT_NE(german, nullptr);
        const locale_t before = uselocale(german);
        EXPECT_EQ(formatted(1.5), "1,5");
        {
            omCLocaleScope scope(LC_NUMERIC);
            EXPECT_EQ(formatted(1.5), "1.5");
            {
                // Nested in the LC_NUMERIC scope: an unknown category must neither undo the outer
                // "C" setting nor disturb its restoration afterwards.
                omCLocaleScope unknown(-12345);  // changes nothing
                EXPECT_EQ(formatted(2.5), "2.5");
            }
        }
        EXPECT_EQ(formatted(1.5), "1,5");
        // The earlier locale has to be back in use before the German one is freed, since freeing a
        // locale still in use is undefined.
        uselocale(before);
        freelocale(german);
    }).join();
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), global);
}

}  // namespace
