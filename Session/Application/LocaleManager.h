#pragma once
// The program's side of the interface language: where the language libraries live, which language the
// user chose ("Language ID", 0 for no choice), and loading and freeing a library through the resource
// manager; and the Qt translations of the Qt windows and of Qt itself, chosen by the system's languages.

#include <QString>
#include <QStringList>

#include "Platform/LocaleManager.h"
#include "XML/UserPreferences.h"

class QObject;

class TpLocaleManager : public omLocaleManager, public omPreferenceResetEventHandler {
public:
    TpLocaleManager();
    ~TpLocaleManager() override;

    bool loadLanguageLibrary(const omString::IString& path) override;
    // The low 16 bits of "Language ID".
    std::uint16_t storedLanguage() override;
    // Stores the id and writes the user preferences at once.
    bool setStoredLanguage(std::uint16_t languageId) override;
    // "Languages" beside the program.
    omString::IString languagesFolder() override;
    void freeLanguageLibrary() override;

    // Bit 8 returns the language to no choice.
    void resetPreferences(int flags) override;

    // Makes the process-wide manager on first use and makes it the current one.
    static void install();

private:
    std::uint32_t& m_languageId;
};

// The embedded folder of the Qt translation files.
inline constexpr const char* kTranslationFolder = ":/i18n";

// Installs, as children of parent, a translator for every file of the folder whose name ends in
// "<language>.qm" for one of the languages ("pt-BR" matches "pt_BR"), in the folder's order; the paths
// of the files installed.
QStringList installTranslations(QObject* parent, const QStringList& languages,
                                const QString& folder = QString::fromLatin1(kTranslationFolder));
// The system's interface languages, most preferred first.
QStringList installTranslations(QObject* parent);
