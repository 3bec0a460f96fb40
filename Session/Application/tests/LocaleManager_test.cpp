/*
 * Checks which translation files are installed for a list of languages, and how the chosen
 * language is stored, written to disk and reset. Each translation case uses a local QObject as the
 * parent of its translators, so they are destroyed and uninstalled with it and cannot affect the
 * next case. The files come from the embedded :/i18n/ folder unless a test passes a folder of its
 * own.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QStandardPaths>

#include "Session/Application/LocaleManager.h"
#include "XML/MessageDialogServices.h"
#include "XML/Preferences.h"
#include "XML/UserPreferences.h"

namespace {

// Sorted bare names make the comparison independent of the folder and of the order of
// installation.
QStringList fileNames(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths) {
        names << QFileInfo(path).fileName();
    }
    names.sort();
    return names;
}

TEST(Translations, TheSystemLanguagesPickTheEmbeddedFiles) {
    struct Case {
        QStringList languages;
        QStringList expected;
    };
    // A hyphen in a language tag matches an underscore in a file name, as "zh-TW" finds
    // quillstead.zh_TW.qm. A language without files installs nothing; there is no fallback to
    // English.
    const Case cases[] = {
        {{"fr-FR", "fr"}, {"qtbase_fr.qm", "quillstead.fr.qm"}},
        // "en_US" matches nothing; "en" both.
        {{"en-US", "en"}, {"qtbase_en.qm", "quillstead.en.qm"}},
        {{"zh-TW"}, {"qtbase_zh_TW.qm", "quillstead.zh_TW.qm"}},
        {{"pt-BR"}, {"qtbase_pt_BR.qm", "quillstead.pt_BR.qm"}},
        {{"nl-NL", "nl"}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languages.join(',').toStdString());
        QObject parent;
        const QStringList installed = installTranslations(&parent, c.languages);
        EXPECT_EQ(fileNames(installed), c.expected);
        // One child per installed file: a translator that did not load must not stay behind under
        // the parent.
        EXPECT_EQ(parent.children().size(), c.expected.size());
        for (const QString& path : installed) {
            EXPECT_TRUE(path.startsWith(QStringLiteral(":/i18n/"))) << path.toStdString();
        }
    }
}

TEST(Translations, InstalledQtTranslationsTranslateQtTexts) {
    QObject parent;
    installTranslations(&parent, {QStringLiteral("de")});
    // One of Qt's own dialog button texts.
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

TEST(Translations, AFileThatDoesNotLoadIsSkipped) {
    const QString folder = QDir::temp().filePath(QStringLiteral("qs-i18n-test"));
    // QFile::copy does not overwrite, so files left by an interrupted run would spoil the setup.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile bad(QDir(folder).filePath(QStringLiteral("qtbase_fr.qm")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a translation");
    bad.close();
    // A good file beside the bad one shows that a failed load does not end the search.
    QFile::copy(QStringLiteral(":/i18n/quillstead.fr.qm"), QDir(folder).filePath(QStringLiteral("quillstead.fr.qm")));
    QObject parent;
    const QStringList installed = installTranslations(&parent, {QStringLiteral("fr")}, folder);
    EXPECT_EQ(fileNames(installed), QStringList{QStringLiteral("quillstead.fr.qm")});
    EXPECT_EQ(parent.children().size(), 1);
    QDir(folder).removeRecursively();
}

TEST(LocaleManager, TheChosenLanguageIsStoredAndSavedAtOnceAndResetToNoChoice) {
    TpLocaleManager::install();
    omLocaleManager* manager = omLocaleManager::current;
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->setStoredLanguage(0x040C));
    EXPECT_EQ(manager->storedLanguage(), 0x040C);
    // Reading the preference directly pins the key under which the choice is kept.
    EXPECT_EQ(omUserPreference::lookupUInt(u"Language ID"), 0x040Cu);
    // Written at once: the user preference file holds the choice before the program ends.
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') +
                      omStringToQString(TpPreferences::preferenceFolder().path()));
    bool found = false;
    // Searches every file in the folder for the key, so the test does not depend on the preference
    // file's name.
    for (const QString& name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("Language ID")) {
            found = true;
        }
    }
    EXPECT_TRUE(found);
    // Only the high bits beyond a language id are dropped.
    omUserPreference::lookupUInt(u"Language ID") = 0x10407u;
    EXPECT_EQ(manager->storedLanguage(), 0x0407);
    // A reset of the brush settings must leave the language alone; the reset of the preferences
    // below brings it back to 0, which stands for no choice.
    omPreferenceResetEventHandler::broadcastReset(TpPreferences::kResetBrushSettings, false);
    EXPECT_EQ(manager->storedLanguage(), 0x0407);
    omPreferenceResetEventHandler::broadcastReset(TpPreferences::kResetPreferences, false);
    EXPECT_EQ(manager->storedLanguage(), 0);
    EXPECT_EQ(omStringToQString(manager->languagesFolder()), QCoreApplication::applicationDirPath() + QStringLiteral("/Languages"));
}

}  // namespace
