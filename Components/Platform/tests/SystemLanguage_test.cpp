// The start-up language chain for the system interface language this program runs under: ctest runs
// it once per language, with LANGUAGE set for Qt and QS_SYSTEM_LANGUAGE naming the identifier the
// layer must map it to.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/Base/tests/ScratchFolder.h"
#include "FakeLocaleManager.h"
#include "native/Locale.h"
#include "Base/tests/TestText.h"

namespace {

std::uint16_t expectedSystemLanguage() {
    const char* value = std::getenv("QS_SYSTEM_LANGUAGE");
    return value ? static_cast<std::uint16_t>(std::strtoul(value, nullptr, 16)) : 0;
}

TEST(SystemLanguage, IsMappedFromQtsInterfaceLanguages) {
    ASSERT_NE(expectedSystemLanguage(), 0) << "QS_SYSTEM_LANGUAGE is not set";
    EXPECT_EQ(native::GetUserDefaultUILanguage(), expectedSystemLanguage());
}

struct StartUp {
    std::uint16_t system;
    std::uint16_t stored;
    std::vector<const char*> libraries;  // in the languages folder
    const char* loaded;                  // the library in force afterwards; null for none
};

TEST(SystemLanguage, StartUpWalksTheFallbackChain) {
    const StartUp cases[] = {
        // French (Canada), then French (France), then English (United States).
        {0x0C0C, 0, {}, nullptr},
        {0x0C0C, 0, {"Res040C.rcc"}, "Res040C.rcc"},
        {0x0C0C, 0, {"Res0C0C.rcc", "Res040C.rcc"}, "Res0C0C.rcc"},
        {0x0C0C, 0, {"Res0409.rcc"}, "Res0409.rcc"},
        {0x0C0C, 0x0407, {"Res040C.rcc"}, "Res040C.rcc"},  // the stored German is missing
        // English (United Kingdom), then English (United States).
        {0x0809, 0, {}, nullptr},
        {0x0809, 0, {"Res0809.rcc", "Res0409.rcc"}, "Res0809.rcc"},
        {0x0809, 0, {"Res040C.rcc"}, nullptr},
        // English (United States) with a stored German whose library is missing stays English.
        {0x0409, 0x0407, {}, nullptr},
        {0x0409, 0x0407, {"Res0407.rcc"}, "Res0407.rcc"},
    };
    int ran = 0;
    for (const StartUp& c : cases) {
        if (c.system != expectedSystemLanguage()) {
            continue;
        }
        ++ran;
        ScratchFolder languages;
        for (const char* name : c.libraries) {
            languages.write(name, ScratchFolder::readFile(std::string(QS_TEST_PACKAGES) + "/Res040C.rcc"));
        }
        omWinResourceManager resources;
        FakeLocaleManager locale(resources, languages.text(""));
        locale.stored = c.stored;
        SCOPED_TRACE(testing::Message() << std::hex << c.stored << " " << c.libraries.size());
        EXPECT_TRUE(locale.applyLanguage());
        if (c.loaded) {
            ASSERT_NE(resources.languageLibrary(), nullptr);
            EXPECT_EQ(locale.loaded.back(), units(languages.text(c.loaded)));
        } else {
            EXPECT_EQ(resources.languageLibrary(), nullptr);
        }

        // Choosing the system's own language stores "follow the system".
        locale.chooseLanguage(locale.languageEntry(c.system));
        EXPECT_EQ(locale.stored, 0);
    }
    EXPECT_GT(ran, 0);
}

}  // namespace
