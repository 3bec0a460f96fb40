/*
 * Decides which language the interface uses, finds its resource library and sets Qt's locale to
 * match. The stored choice and the system language meet in currentLanguage, on which the tag, the
 * start-up loading and the Qt locale are all based. At start-up applyLanguage tries that language
 * and then walks the fallback chain, with tryLanguage deciding at each step whether a library is
 * loaded, freed or absent. Loading, storage and the folder's place are left to the application's
 * subclass; the system's locale data comes from the native layer.
 */
#include "Platform/LocaleManager.h"

#include <QLocale>
#include <QtGlobal>

#include <algorithm>
#include <iterator>

#include "Base/File.h"
#include "Base/Filename.h"
#include "Base/StringList.h"
#include "Base/Tree.h"
#include "native/Locale.h"

omLocaleManager* omLocaleManager::current = nullptr;
void (*omLocaleManager::applicationInstaller)() = nullptr;

namespace {

// Sublanguage 1 above primary language 9: (1 << 10) | 9 is 0x0409.
constexpr std::uint16_t kEnglishUnitedStates = 0x0409;
constexpr std::uint16_t kPrimaryEnglish = 9;

// Qt's language and script for a primary language; Chinese takes its traditional script for
// sublanguage 1 (Taiwan).
struct QtLanguage {
    std::uint16_t primary;
    QLocale::Language language;
    QLocale::Script script;
    QLocale::Script sublanguage1Script;
};
// Searched by primary language alone, so each may have one row only. A language without a row gets
// English and Latin script in applyQtLocale.
constexpr QtLanguage kQtLanguages[] = {
    {4, QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::TraditionalHanScript},
    {7, QLocale::German, QLocale::LatinScript, QLocale::LatinScript},
    {9, QLocale::English, QLocale::LatinScript, QLocale::LatinScript},
    {10, QLocale::Spanish, QLocale::LatinScript, QLocale::LatinScript},
    {12, QLocale::French, QLocale::LatinScript, QLocale::LatinScript},
    {16, QLocale::Italian, QLocale::LatinScript, QLocale::LatinScript},
    {17, QLocale::Japanese, QLocale::JapaneseScript, QLocale::JapaneseScript},
    {18, QLocale::Korean, QLocale::KoreanScript, QLocale::KoreanScript},
    {22, QLocale::Portuguese, QLocale::LatinScript, QLocale::LatinScript},
    {25, QLocale::Russian, QLocale::CyrillicScript, QLocale::CyrillicScript},
};

// A library file name: "Res", four characters, ".rcc", letter case ignored.
bool isLibraryName(const omString::IString& name) {
    // 3 + 4 + 4 characters make 11. The four in the middle are not checked here; libraryLanguageId
    // returns 0 when they do not start with a hexadecimal digit, and availableLanguages skips that
    // file.
    return name.length() == 11 && name.substr(0, 3).compareNoCase(u"res") == 0 &&
           name.substr(7).compareNoCase(u".rcc") == 0;
}

// The hexadecimal number after "Res"; reading stops at the first other character.
std::uint16_t libraryLanguageId(const omString::IString& name) {
    unsigned id = 0;
    // "Res0407.rcc" runs through 0, 4, 0x40 and 0x407, then stops at the dot. The bound on id ends
    // the loop before a long run of digits could overflow it.
    for (unsigned i = 3; i < static_cast<unsigned>(name.length()) && id <= 0xFFFF; ++i) {
        const char16_t c = name[i];
        const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                          : c >= u'a' && c <= u'f' ? c - u'a' + 10
                          : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                   : -1;
        if (digit < 0) {
            break;
        }
        id = id * 16 + static_cast<unsigned>(digit);
    }
    return id <= 0xFFFF ? static_cast<std::uint16_t>(id) : 0;
}

}  // namespace

omLocaleManager::~omLocaleManager() = default;

omString::IString omLocaleManager::localeInfo(std::uint16_t languageId, std::uint32_t type) {
    // The first call only asks for the size, the second fills a buffer of that size. Both counts
    // include the closing zero, which is why the string is built from written - 1 characters.
    const int size = native::GetLocaleInfo(languageId, type, nullptr, 0);
    if (size <= 0) {
        return omString::IString();
    }
    std::u16string buffer(static_cast<std::size_t>(size), u'\0');
    const int written = native::GetLocaleInfo(languageId, type, buffer.data(), size);
    if (written <= 0) {
        return omString::IString();
    }
    return omString::IString(buffer.data(), static_cast<unsigned>(written - 1));
}

omString::IString omLocaleManager::displayName(std::uint16_t languageId) {
    if (languageId == 0) {
        return omString::IString();
    }
    omString::IString name = localeInfo(languageId, native::LOCALE_SLANGUAGE);
    if (name.isEmpty()) {
        const omString::IString language = localeInfo(languageId, native::LOCALE_SENGLANGUAGE);
        const omString::IString country = localeInfo(languageId, native::LOCALE_SENGCOUNTRY);
        if (!language.isEmpty() && !country.isEmpty()) {
            name = language + u" (" + country + u")";
        }
    }
    // Keeps English (United States) from ever being nameless, even when the system returns
    // nothing. The end of the fallback chain depends on it: an empty name would make languageEntry
    // return identifier 0, which tryLanguage refuses.
    if (name.isEmpty() && languageId == kEnglishUnitedStates) {
        name = u"English (United States)";
    }
    return name;
}

omLocaleManager::Language omLocaleManager::languageEntry(std::uint16_t languageId) {
    const omString::IString name = displayName(languageId);
    return name.isEmpty() ? Language() : Language{name, languageId};
}

omLocaleManager::Language omLocaleManager::systemLanguage() {
    const std::uint16_t id = native::GetUserDefaultUILanguage();
    return Language{displayName(id), id};
}

omLocaleManager::Language omLocaleManager::currentLanguage() {
    const std::uint16_t stored = storedLanguage();
    if (stored != 0) {
        omString::IString name = displayName(stored);
        // A stored identifier the system cannot name is passed over, not erased; the system
        // language is used in its place.
        if (!name.isEmpty()) {
            return Language{name, stored};
        }
    }
    return systemLanguage();
}

omString::IString omLocaleManager::languageTag() {
    const std::uint16_t id = currentLanguage().languageId;
    // Each code with room for at most 8 characters.
    char16_t language[9] = {}, country[9] = {};
    native::GetLocaleInfo(id, native::LOCALE_SISO639LANGNAME, language, 9);
    native::GetLocaleInfo(id, native::LOCALE_SISO3166CTRYNAME, country, 9);
    omString::IString tag(language);
    if (!tag.isEmpty() && country[0] != u'\0') {
        tag += u'-';
        tag += country;
    }
    return tag;
}

omString::IString omLocaleManager::crtLocaleName(std::uint16_t languageId) {
    return localeInfo(languageId, native::LOCALE_SENGLANGUAGE) + u"_" +
           localeInfo(languageId, native::LOCALE_SENGCOUNTRY);
}

omString::IString omLocaleManager::libraryPath(const Language& language) {
    omString::IString name;
    name.sprintf(u"Res%04X.rcc", static_cast<unsigned>(language.languageId));
    const omString::IString folder = languagesFolder();
    const omString::IString path = omOS::joinPath(folder, name);
    // The exact spelling is tried first, and the folder is listed only when that fails. For 0x0407
    // a file named "res0407.RCC" is then found. When nothing matches, the path returned names no
    // existing file, so callers must test it as tryLanguage does.
    if (!omOS::exists(path)) {
        // File names are case-sensitive here: take a library spelled in another case.
        omString::IStringList entries;
        omOS::File listing(folder);
        if (!listing.list(entries, false).code()) {
            for (int i = 0; i < entries.size(); ++i) {
                if (entries[i].compareNoCase(name) == 0) {
                    return omOS::joinPath(folder, entries[i]);
                }
            }
        }
    }
    return path;
}

int omLocaleManager::listLanguageLibraries(omListOf<omString::IString>& names) {
    names.clear();
    const omString::IString folder = languagesFolder();
    omString::IStringList entries;
    omOS::File listing(folder);
    if (listing.list(entries, false).code()) {
        return 0;
    }
    for (int i = 0; i < entries.size(); ++i) {
        // The status is queried only for names that fit, and a folder with a fitting name is not
        // counted.
        omOS::FileStatus status;
        if (isLibraryName(entries[i]) &&
            !omOS::getFileStatus(omOS::joinPath(folder, entries[i]), status).code() && status.isFile) {
            names.append(entries[i]);
        }
    }
    return names.size();
}

int omLocaleManager::availableLanguages(omListOf<Language>& languages) {
    languages.clear();
    omSetOf<std::uint16_t> seen;
    languages.append(languageEntry(kEnglishUnitedStates));
    // English is marked as seen up front, so a "Res0409.rcc" in the folder does not list it twice.
    // The set also merges files that differ only in letter case, such as "Res0407.rcc" and
    // "res0407.rcc".
    seen.insert(kEnglishUnitedStates);

    omListOf<omString::IString> libraries;
    listLanguageLibraries(libraries);
    for (const omString::IString& library : libraries) {
        const std::uint16_t id = libraryLanguageId(library);
        if (id == 0 || seen.contains(id)) {
            continue;
        }
        seen.insert(id);
        const omString::IString name = displayName(id);
        if (!name.isEmpty()) {
            languages.append(Language{name, id});
        }
    }
    // The order follows the display names, so English, though appended first, need not stay at the
    // top.
    languages.sort([](const Language& a, const Language& b) { return a.name.collateNoCase(b.name) < 0; });
    return languages.size();
}

bool omLocaleManager::tryLanguage(const Language& language) {
    if (language.languageId == 0) {
        return false;
    }
    const omString::IString path = libraryPath(language);
    // An existing library decides the result alone: if it fails to load, the answer is false, for
    // English too. Only English without a library reaches the branch that frees the loaded one and
    // succeeds.
    if (omOS::exists(path)) {
        return loadLanguageLibrary(path);
    }
    if (language.languageId == kEnglishUnitedStates) {
        freeLanguageLibrary();  // English is the program's own
        return true;
    }
    return false;
}

bool omLocaleManager::loadFallbackLanguage() {
    std::uint16_t id = systemLanguage().languageId;
    if (tryLanguage(languageEntry(id))) {
        return true;
    }
    // From French (Canada), 0x0C0C, the chain goes to 0x040C and then to 0x0409. From 0x0809 it
    // goes straight to 0x0409, the main variant of English. The loop must end, since each turn
    // moves to sublanguage 1 or to English (United States), and a failure there returns false.
    for (;;) {
        if ((id & 0xFC00) == 0x0400) {
            if ((id & 0x3FF) == kPrimaryEnglish) {
                return false;
            }
            id = kEnglishUnitedStates;
        } else {
            // Keeps the low 10 bits and sets the sublanguage to 1: 0x0C0C & 0x3FF is 0x000C, and
            // with 0x0400 it becomes 0x040C.
            id = static_cast<std::uint16_t>((id & 0x3FF) | 0x0400);
        }
        if (tryLanguage(languageEntry(id))) {
            return true;
        }
    }
}

bool omLocaleManager::applyLanguage() {
    return tryLanguage(currentLanguage()) || loadFallbackLanguage();
}

void omLocaleManager::applyQtLocale() {
    const std::uint16_t id = currentLanguage().languageId;
    // The low 10 bits choose the row and the high 6 the script: 0x0404 gives primary 4 and
    // sublanguage 1, hence Chinese in traditional script.
    const std::uint16_t primary = id & 0x3FF;
    QLocale::Language language = QLocale::English;
    QLocale::Script script = QLocale::LatinScript;
    const auto* entry = std::find_if(std::begin(kQtLanguages), std::end(kQtLanguages),
                                     [primary](const QtLanguage& l) { return l.primary == primary; });
    if (entry != std::end(kQtLanguages)) {
        language = entry->language;
        script = (id >> 10) == 1 ? entry->sublanguage1Script : entry->script;
    } else {
        qWarning("unsupported primary language code %d", static_cast<int>(primary));
    }
    // Only language and script are passed on; the country in the identifier is not.
    QLocale::setDefault(QLocale(language, script, QLocale::AnyTerritory));
}

void omLocaleManager::chooseLanguage(const Language& language) {
    const std::uint16_t id = language.languageId;
    // With a German system (0x0407), picking German stores 0, so a later change of the system
    // language is followed. Picking French stores 0x040C, which then holds whatever the system
    // uses.
    setStoredLanguage(id != 0 && id != systemLanguage().languageId ? id : 0);
}
