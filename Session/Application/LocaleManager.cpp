/*
 * Backs the platform's language interface with one stored preference word and puts Qt translators
 * in place for the system's languages. The constructor binds a reference to the registered
 * preference value, so reading, storing and resetting the language all act on the same word.
 * Library loading and freeing pass through to the current resource manager. The translation
 * functions at the end share no state with the class.
 */
#include "Session/Application/LocaleManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTranslator>

#include "Platform/WinResourceManager.h"
#include "XML/MessageDialogServices.h"
#include "XML/Preferences.h"

TpLocaleManager::TpLocaleManager() : m_languageId(omUserPreference::registerUInt(u"Language ID", 0, 0)) {
    omPreferenceResetEventHandler::addHandler(this);
}

TpLocaleManager::~TpLocaleManager() { omPreferenceResetEventHandler::removeHandler(this); }

bool TpLocaleManager::loadLanguageLibrary(const omString::IString& path) {
    omWinResourceManager* resources = omWinResourceManager::current();
    return resources != nullptr && resources->loadLanguageLibrary(path);
}

// The preference is 32 bits wide, the language id 16: a stored 0x00010409 is read as 0x0409.
std::uint16_t TpLocaleManager::storedLanguage() { return static_cast<std::uint16_t>(m_languageId & 0xFFFFu); }

bool TpLocaleManager::setStoredLanguage(std::uint16_t languageId) {
    m_languageId = languageId;
    TpPreferences::saveUserPreferences();
    return true;
}

omString::IString TpLocaleManager::languagesFolder() {
    // With no Qt application object there is no program folder to ask for; the empty folder then
    // makes the result relative to the working directory.
    const QString folder = QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath()
                                                                  : QString();
    return qStringToIString(QDir(folder).filePath(QStringLiteral("Languages")));
}

void TpLocaleManager::freeLanguageLibrary() {
    if (omWinResourceManager* resources = omWinResourceManager::current()) {
        resources->freeLanguageLibrary();
    }
}

void TpLocaleManager::resetPreferences(int flags) {
    if ((flags & TpPreferences::kResetPreferences) != 0) {
        m_languageId = 0;
    }
}

void TpLocaleManager::install() {
    // Later calls reuse this object and only point the current manager back at it, so the reset
    // handler is registered once.
    static TpLocaleManager manager;
    omLocaleManager::current = &manager;
}

QStringList installTranslations(QObject* parent, const QStringList& languages, const QString& folder) {
    QStringList filters;
    for (const QString& language : languages) {
        // The leading star lets any file prefix through: "pt-BR" gives "*pt_BR.qm", which matches
        // "qt_pt_BR.qm".
        filters << QStringLiteral("*%1.qm").arg(QString(language).replace(QLatin1Char('-'), QLatin1Char('_')));
    }
    QStringList installed;
    // An empty filter list would match every entry of the folder and install all languages at
    // once.
    if (filters.isEmpty()) {
        return installed;
    }
    const QString localeName = QLocale::system().name();
    const QDir dir(folder);
    for (const QString& name : dir.entryList(filters, QDir::NoFilter, QDir::Unsorted)) {
        const QString path = dir.absoluteFilePath(name);
        auto* translator = new QTranslator(parent);
        if (translator->load(path)) {
            // Qt asks the translator installed last first, so with two files translating the same
            // text the later one in the folder's order wins.
            QCoreApplication::installTranslator(translator);
            installed << path;
            qWarning() << "loading translation file" << path << "for" << localeName;
        } else {
            delete translator;
            qWarning() << "could not load translation file" << path << "for" << localeName;
        }
    }
    return installed;
}

// The system locale, not Qt's default one: start-up makes the default follow the language library in force,
// which falls back to English when the system's language has none.
QStringList installTranslations(QObject* parent) { return installTranslations(parent, QLocale::system().uiLanguages()); }
