#pragma once
// The user-interface language: which one is in force, which are installed, and the Qt locale that
// follows it.
//
// The program's interface is English in its own resources and is translated by one resource library
// per language, "Res" + the language identifier in four upper-case hexadecimal digits + ".rcc"
// (German, 1031, is "Res0407.rcc"), in the languages folder beside the program. The language in
// force is the user's choice, else the system's interface language, else a fallback chain that ends
// in English (United States); it is decided once per run, at start-up.
//
// Language identifiers are 16 bits: the low 10 the primary language, the high 6 the sublanguage;
// 1033 (0x0409) is English (United States), 0 no language. Main thread only.

#include <cstdint>

#include "Base/List.h"
#include "Base/String.h"

class omLocaleManager {
public:
    struct Language {
        omString::IString name;        // display name
        std::uint16_t languageId = 0;  // 0 when the entry is empty
    };

    // Supplied by the application's implementation.
    // Mounts a language library into the resource manager; true when it loaded.
    virtual bool loadLanguageLibrary(const omString::IString& path) = 0;
    // The stored choice; 0 means follow the system.
    virtual std::uint16_t storedLanguage() = 0;
    // Stores and saves the choice; true when stored.
    virtual bool setStoredLanguage(std::uint16_t languageId) = 0;
    // The folder of the language libraries.
    virtual omString::IString languagesFolder() = 0;
    virtual void freeLanguageLibrary() = 0;
    virtual ~omLocaleManager();

    // The language's display name: its name in itself, else its English name and country
    // ("French (Canada)"), else for 1033 "English (United States)"; empty for 0 and for languages
    // the system does not know.
    omString::IString displayName(std::uint16_t languageId);
    // The system's locale information of that type (native/Locale.h) for the language; empty when
    // there is none.
    omString::IString localeInfo(std::uint16_t languageId, std::uint32_t type);
    // The display name and the identifier; an empty entry when the name is empty.
    Language languageEntry(std::uint16_t languageId);
    // The system's interface language; its identifier stays even when it has no name.
    Language systemLanguage();
    // The stored language when it is set and has a name, else the system's.
    Language currentLanguage();
    // The current language as "language-COUNTRY" ("en-US"); only the language code when no country
    // is known, empty when no language code is.
    omString::IString languageTag();
    // English language name "_" English country name ("French_Canada").
    omString::IString crtLocaleName(std::uint16_t languageId);
    // The languages folder joined with the library's file name, in the spelling found there when
    // only the letter case differs.
    omString::IString libraryPath(const Language& language);
    // Empties names and appends the file names in the languages folder that match "Res????.rcc"
    // without regard to letter case, in the order found; the count (0 without a folder).
    int listLanguageLibraries(omListOf<omString::IString>& names);
    // Empties languages and fills it with English (United States), always offered, and each library's
    // language that has a display name, each once, sorted by name; the count.
    int availableLanguages(omListOf<Language>& languages);
    // Loads the language's library when it exists; English needs none (the library is freed). False
    // for an empty entry and a missing library of any other language.
    bool tryLanguage(const Language& language);
    // The system language, then its main variant (sublanguage 1), then English (United States):
    // true at the first that loads.
    bool loadFallbackLanguage();
    // Start-up: the current language, else the fallback chain.
    bool applyLanguage();
    // Sets Qt's default locale to the current language's primary language.
    void applyQtLocale();
    // Stores the language picked in the preferences, or 0 when it is the system's own (follow the
    // system); takes effect at the next start.
    void chooseLanguage(const Language& language);

    // The process-wide locale manager, installed by the application.
    static omLocaleManager* current;
    // Installs the application's locale manager into `current`; set by the application at start-up
    // so that the layers below can have it installed on first need.
    static void (*applicationInstaller)();
};
