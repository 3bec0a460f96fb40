/*
 * Exports the preference folder as a zip archive and brings such an archive back in two phases.
 * The first phase unpacks the archive into a staging folder outside the preference folder;
 * applyPendingImport later finds that folder, asks the user, and swaps it in by renaming
 * directories. The staging folder on disk is what links the phases, so a half-finished one must
 * never be left there. Export builds its archive under a temporary name and moves it into place
 * once it is complete. The file dialogs and the current date are reached through replaceable
 * function pointers shared by the whole process.
 */
#include "XML/PreferencesBackup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QString>

#include "Base/File.h"
#include "Base/FileOperations.h"
#include "Platform/ResourceManager.h"
#include "Platform/SandboxService.h"
#include "Platform/ShellFolders.h"
#include "Platform/ZIPFile.h"
#include "XML/MessageDialogServices.h"
#include "XML/Preferences.h"

using omString::IString;

namespace {

Q_LOGGING_CATEGORY(lcImportExport, "preferences.importexport")

// The user's text for an English text.
QString localized(const char16_t* english) {
    // instance() is called to bring the resource manager into being; if there is still none, the
    // English text itself is shown.
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    const IString key(english);
    return omStringToQString(
        omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key);
}

IString qtSaveFileName(QWidget* parent, const IString& title, const IString& proposed,
                       const IString& filter) {
    // A file dialog needs a QApplication; with none, or just a QCoreApplication, the empty answer
    // reads as a cancelled dialog.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return IString();
    }
    return qStringToIString(QFileDialog::getSaveFileName(
        parent, omStringToQString(title), omStringToQString(proposed), omStringToQString(filter)));
}

IString qtOpenFileName(QWidget* parent, const IString& title, const IString& folder, const IString& filter) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return IString();
    }
    return qStringToIString(QFileDialog::getOpenFileName(
        parent, omStringToQString(title), omStringToQString(folder), omStringToQString(filter)));
}

// Callers use both pointers without a test, so neither may ever be null; setFileDialogs keeps that
// rule.
TpPreferencesBackup::FileDialogs g_dialogs = {qtSaveFileName, qtOpenFileName};
QDate (*g_today)() = &QDate::currentDate;

bool succeeded(const omUtil::Error& error) {
    // An error object without details stands for success, so it must be tested through this
    // helper.
    return error.details() == nullptr;
}

bool removeRecursively(const QString& path) {
    return succeeded(omOS::File(qStringToIString(path)).remove(omOS::File::removeRecursive));
}

bool renameFolder(const QString& from, const QString& to) {
    // Moves a whole tree in one step without copying, which works only within one file system. It
    // fails when the new name is a folder with content, so applyImport clears the backup name
    // first.
    return std::rename(from.toUtf8().constData(), to.toUtf8().constData()) == 0;
}

bool existsAsEntry(const QString& path) {
    const QFileInfo info(path);
    // exists() follows a link and answers false when its target is gone. The second test catches
    // such a dangling link, which would still occupy the name and make renaming a folder onto it
    // fail.
    return info.exists() || info.isSymLink();
}

// Files the running program may hold open: the brush library and its two log files.
bool mayBeLocked(const QString& absolutePath) {
    // Compares the end of the whole path, case included, so any file name that merely ends this
    // way is also copied first. That costs a copy but does no harm to the archive.
    return absolutePath.endsWith(QLatin1String("sqlite3")) ||
           absolutePath.endsWith(QLatin1String("stderr.txt")) ||
           absolutePath.endsWith(QLatin1String("stdout.txt"));
}

// Copies source into a new file of the process's private temporary folder; the copy's path, or
// empty text after a warning.
QString copyToPrivateTemporary(const QString& source) {
    const omOS::Filename copy = omOS::makeTempFilename(u"tmp");
    if (copy.isEmpty()) {
        qCWarning(lcImportExport) << "failed to name a temporary file for" << source;
        return QString();
    }
    const omUtil::Error copied = omOS::copyFile(omOS::Filename(qStringToIString(source)), copy, false);
    if (!succeeded(copied)) {
        qCWarning(lcImportExport) << "failed to copy file" << source << "to temporary file"
                                  << omStringToQString(copy.path()) << copied.message();
        return QString();
    }
    // The caller owns the copy and has to delete it.
    return omStringToQString(copy.path());
}

// A new empty file in target's folder, made exclusively so that no other file or link can take its
// name; its path, or empty text.
IString reserveFileBeside(const omOS::Filename& target) {
    // Only a name that is already taken is worth another try, up to eight times; any other error,
    // such as a folder without write permission, would just repeat.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const IString name = omOS::makeTempFilenameIn(target.directory(), u"bak", u"zip").path();
        if (name.isEmpty()) {
            break;
        }
        // O_CREAT with O_EXCL fails if the name exists in any form, a link included, so the file
        // is certain to be new. Mode 0600 keeps it to the owner.
        const int fd = open(name.asUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // The empty file stays behind to hold the name; the archive is later opened by path.
            close(fd);
            return name;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return IString();
}

// Whether the tree below folder holds a symbolic link; an archive must not stage one.
bool containsLinks(const QString& folder) {
    // Hidden and System widen the listing to dot files and to links whose target is missing, which
    // Qt leaves out by default. Linked folders are reported but not entered.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isSymLink()) {
            return true;
        }
    }
    return false;
}

}  // namespace

void TpPreferencesBackup::setToday(QDate (*today)()) {
    // Null brings back the real clock, so g_today can be called without a test.
    g_today = today != nullptr ? today : &QDate::currentDate;
}

void TpPreferencesBackup::setFileDialogs(const FileDialogs& dialogs) {
    // Each pointer falls back on its own, so a caller may replace one dialog and leave the other
    // null to get the Qt one.
    g_dialogs.saveFileName = dialogs.saveFileName != nullptr ? dialogs.saveFileName : qtSaveFileName;
    g_dialogs.openFileName = dialogs.openFileName != nullptr ? dialogs.openFileName : qtOpenFileName;
}

// --- Folders -------------------------------------------------------------------------------------

IString TpPreferencesBackup::preferenceFolderPath() {
    IString root;
    if (!omWinGetSpecialFolderPath(CSIDL_APPDATA, IString(), root, true)) {
        qCWarning(lcImportExport) << "could not enter preferences folder" << omStringToQString(root);
        return IString();
    }
    QDir folder(omStringToQString(root));
    const QString sub = omStringToQString(TpPreferences::preferenceFolder().path());
    // cd succeeds only for a folder that exists, so an empty result also means that no preference
    // folder has been made yet.
    if (!folder.cd(sub)) {
        qCWarning(lcImportExport) << "could not enter preferences folder" << folder.absoluteFilePath(sub);
        return IString();
    }
    return qStringToIString(folder.absolutePath());
}

IString TpPreferencesBackup::importFolderPath(bool create) {
    const QString location = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (location.isEmpty()) {
        return IString();
    }
    // The cleaned path has no doubled or trailing slash, which the text comparison below relies
    // on.
    const QString folder = QDir::cleanPath(location + QLatin1String("/PreferencesImport"));
    // Inside the preference folder an import would be archived with it and could never be swapped in.
    const QString preferences = omStringToQString(preferenceFolderPath());
    // The slash added to the prefix keeps neighbours apart: with preferences in "/a/prefs",
    // "/a/prefs/x" is refused but "/a/prefsImport" is not.
    if (!preferences.isEmpty() &&
        (folder == preferences || folder.startsWith(preferences + QLatin1Char('/')))) {
        qCWarning(lcImportExport) << "import folder" << folder << "lies inside the preferences folder";
        return IString();
    }
    // Without create the path is returned whether or not the folder exists, and the caller has to
    // check.
    if (create && !QDir().mkpath(folder)) {
        return IString();
    }
    return qStringToIString(folder);
}

IString TpPreferencesBackup::backupFolderPath() {
    const IString preferences = preferenceFolderPath();
    // Must follow the same rule as applyImport, which puts the old preferences there: "/a/1.0"
    // gives "/a/1.0.bak", a sibling in the same parent folder.
    return preferences.isEmpty() ? IString() : IString(preferences).append(u".bak");
}

// --- Export --------------------------------------------------------------------------------------

bool TpPreferencesBackup::exportPreferences() {
    // Both texts go into one arg call, which fills the two places in a single pass, so a folder
    // name that itself contains "%2" is left as it is.
    const QString proposed =
        QStringLiteral("%1/QSP_Pref_BAK_%2.zip")
            .arg(omStringToQString(lastFolder), g_today().toString(QStringLiteral("dd_MM_yyyy")));
    const IString path =
        g_dialogs.saveFileName(nullptr, qStringToIString(localized(u"Export Preferences")),
                               qStringToIString(proposed), qStringToIString(localized(u"Zip Files (*.zip)")));
    // Cancelling is not a failure, so the caller gets true and has no error to report.
    if (path.isEmpty()) {
        return true;
    }
    if (TpSandboxService::current == nullptr) {
        TpWinSandboxService::install();
    }
    TpSandboxService* sandbox = TpSandboxService::current;
    // writeArchive also creates a working file beside its target. In a sandbox it therefore works
    // on the container's path, and the finished archive is then copied to the place the user
    // chose.
    if (sandbox->isSandboxed()) {
        const IString mapped = sandbox->containerPath(path);
        if (!writeArchive(mapped)) {
            return false;
        }
        omOS::File staged(mapped);
        omOS::File target(path);
        const bool copied = succeeded(staged.copyTo(target));
        // The staged archive is given up only once its copy has succeeded.
        if (copied) {
            staged.remove();
        }
        return copied;
    }
    if (!writeArchive(path)) {
        return false;
    }
    // The next export proposes this folder, and the next import dialog opens in it.
    lastFolder = qStringToIString(QFileInfo(omStringToQString(path)).absolutePath());
    return true;
}

bool TpPreferencesBackup::writeArchive(const IString& path) {
    qCDebug(lcImportExport) << "export to" << omStringToQString(path);
    // The archive is built under a reserved name beside the target and takes the target's place only
    // when it is complete.
    const omOS::Filename target(path);
    // Being in the target's own folder, the working file can be moved into place without crossing
    // to another file system, and an existing archive stays untouched until then.
    const IString building = reserveFileBeside(target);
    std::unique_ptr<omZIPFile> zip(building.isEmpty() ? nullptr : createZIPFile(building));
    if (!zip) {
        qCWarning(lcImportExport) << "could not create omZIPFile instance";
        if (!building.isEmpty()) {
            omOS::deleteFile(omOS::Filename(building));
        }
        return false;
    }
    // The zip object has to go before its file is deleted. The lambda always answers false, so
    // each failing step below can return it directly.
    const auto abandon = [&] {
        zip.reset();
        omOS::deleteFile(omOS::Filename(building));
        return false;
    };
    if (!zip->create()) {
        qCWarning(lcImportExport) << "could not create zip file";
        return abandon();
    }
    const IString root = preferenceFolderPath();
    if (root.isEmpty()) {
        qCWarning(lcImportExport)
            << "preferences folder"
            << QDir(omStringToQString(TpPreferences::preferenceFolder().path())).absolutePath()
            << "does not exist";
        return abandon();
    }
    // The root is passed twice: once as the fixed base for entry names and once as the folder
    // where the walk begins.
    const bool complete = addFolderToArchive(*zip, root, root);
    // close() stands first so that it runs even for an incomplete archive; its own failure
    // discards the archive as well.
    if (!zip->close() || !complete) {
        qCWarning(lcImportExport) << "incomplete archive not written to" << omStringToQString(path);
        return abandon();
    }
    // Lets go of the file before it is moved.
    zip.reset();
    if (!succeeded(omOS::moveFile(omOS::Filename(building), target))) {
        qCWarning(lcImportExport) << "could not put the archive in place of" << omStringToQString(path);
        omOS::deleteFile(omOS::Filename(building));
        return false;
    }
    return true;
}

// Walks one folder and calls itself for each subfolder, with root unchanged. An entry that fails
// is logged and the walk goes on, so the log names every problem, but the result is then false and
// writeArchive discards the archive.
bool TpPreferencesBackup::addFolderToArchive(omZIPFile& zip, const IString& root, const IString& folder) {
    const QDir rootFolder(omStringToQString(root));
    const QDir current(omStringToQString(folder));
    // Both paths are cleaned so that different spellings of the same folder compare equal.
    const bool atRoot = QDir::cleanPath(rootFolder.absolutePath()) == QDir::cleanPath(current.absolutePath());
    bool complete = true;
    const QFileInfoList entries =
        current.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        // "Shared" is left out only directly below the root; a folder "Brushes/Shared" is
        // archived.
        if ((atRoot && entry.isDir() && entry.fileName() == QLatin1String("Shared")) ||
            entry.fileName() == QLatin1String(".DS_Store")) {
            qCDebug(lcImportExport) << "skipping ignored file" << path;
            continue;
        }
        // Has to come before the isDir test, which follows links and would lead the walk out of
        // the folder or round in a circle. A skipped link does not make the archive incomplete,
        // and stageImport refuses archives that hold one.
        if (entry.isSymLink()) {
            qCDebug(lcImportExport) << "skipping link" << path;
            continue;
        }
        if (entry.isDir()) {
            // An unreadable folder would list as empty and vanish from the archive unnoticed, so
            // it is reported as a failure.
            if (!QDir(path).isReadable()) {
                qCWarning(lcImportExport) << "could not enter directory" << path;
                complete = false;
                continue;
            }
            // The call stands left of && so that it still runs when an earlier entry has already
            // failed.
            complete = addFolderToArchive(zip, root, qStringToIString(path)) && complete;
            continue;
        }
        // With root "/a/p", the file "/a/p/b/c.xml" is stored as "b/c.xml". Unpacking thus
        // rebuilds the layout of the preference folder itself, which lets applyImport rename the
        // result straight into its place.
        const QString name = rootFolder.relativeFilePath(path);
        qCDebug(lcImportExport) << "adding" << path << "to zip as" << name;
        if (mayBeLocked(path)) {
            qCDebug(lcImportExport) << "working around file lock by copying" << path << "to a temp file";
            const QString copy = copyToPrivateTemporary(path);
            if (copy.isEmpty()) {
                complete = false;
                continue;
            }
            // Stored under the original's relative name, not that of the temporary copy.
            if (!zip.addFile(qStringToIString(copy), qStringToIString(name))) {
                qCWarning(lcImportExport) << "could not add file to zip" << copy;
                complete = false;
            }
            // Deleted whether or not it was added; this counts on addFile having read the content
            // by the time it returns.
            omOS::deleteFile(omOS::Filename(qStringToIString(copy)));
            continue;
        }
        if (!zip.addFile(qStringToIString(path), qStringToIString(name))) {
            qCWarning(lcImportExport) << "could not add file to zip" << path;
            complete = false;
        }
    }
    return complete;
}

// --- Import --------------------------------------------------------------------------------------

bool TpPreferencesBackup::importPreferences() {
    const IString file =
        g_dialogs.openFileName(parent, qStringToIString(localized(u"Import Preferences")), lastFolder,
                               qStringToIString(localized(u"Zip Files (*.zip)")));
    // Unlike in the export, cancelling gives false here, because true tells the caller that the
    // user agreed to a restart.
    if (file.isEmpty()) {
        return false;
    }
    if (stageImport(file)) {
        if (MessageDialogServices::question(
                parent, localized(u"Import Succeeded"),
                localized(
                    u"Importing the backup file succeeded. Quillstead needs to restart in order to apply "
                    u"your imported preferences. Do you want to restart now? If you select No, your old "
                    u"preferences will be kept."))) {
            return true;
        }
        // Without this the staged folder would remain, and the next start would offer the import
        // the user has just declined.
        rejectImport();
        return false;
    }
    MessageDialogServices::information(
        parent, localized(u"Import Failed"),
        localized(u"Importing the backup file failed. Please close all other applications and try again."));
    return false;
}

bool TpPreferencesBackup::applyPendingImport() {
    // Asked without create, since an empty folder made here would pass for a staged import.
    const QString folder = omStringToQString(importFolderPath(false));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        qCDebug(lcImportExport) << "nothing to import from" << folder;
        return true;
    }
    if (!MessageDialogServices::installed()) {
        // Nobody can answer: the import stays staged for a start that can ask.
        qCDebug(lcImportExport) << "no dialog to offer the import from" << folder;
        return true;
    }
    if (MessageDialogServices::question(
            nullptr, localized(u"Import Preferences"),
            localized(u"Quillstead has detected imported preferences to apply. Do you want to "
                      u"continue? Aborting now keeps your old preferences intact."))) {
        // When applying fails, the staged folder is not removed, so a later start can offer it
        // again. This is the one case that answers false; nothing to import, no dialogs and a
        // refusal all give true.
        if (!applyImport(qStringToIString(folder))) {
            MessageDialogServices::information(nullptr, localized(u"Import Failed"),
                                       localized(u"Applying the imported backup file failed."));
            return false;
        }
        return true;
    }
    rejectImport();
    return true;
}

bool TpPreferencesBackup::stageImport(const IString& file) {
    qCDebug(lcImportExport) << "import from" << omStringToQString(file);
    // Opened before the staging folder is touched, so a file that gives no zip object leaves an
    // earlier staged import as it was.
    std::unique_ptr<omZIPFile> zip(createZIPFile(file));
    if (!zip) {
        qCWarning(lcImportExport) << "could not create omZIPFile instance";
        return false;
    }
    // Creating the folder first means the removal below has something to remove even when nothing
    // was staged before.
    const QString folder = omStringToQString(importFolderPath(true));
    if (folder.isEmpty()) {
        qCWarning(lcImportExport) << "could not create import folder" << folder;
        return false;
    }
    qCDebug(lcImportExport) << "removing previous import dir" << folder;
    // Emptied first so that files of an earlier import cannot mix with the new ones.
    if (!removeRecursively(folder)) {
        qCWarning(lcImportExport) << "could not remove old import folder" << folder;
        return false;
    }
    if (!QDir().mkpath(folder)) {
        qCWarning(lcImportExport) << "could not create import folder" << folder;
        return false;
    }
    qCDebug(lcImportExport) << "extract" << omStringToQString(file) << "to" << folder;
    if (!zip->extractAll(qStringToIString(folder))) {
        qCWarning(lcImportExport) << "could not unzip" << omStringToQString(file) << "to import folder"
                                  << folder;
        // applyPendingImport takes any folder found here for a finished import, so a partly
        // unpacked one must go.
        removeRecursively(folder);
        return false;
    }
    // Checked on the unpacked tree, and one link anywhere in it is enough to drop the whole
    // import.
    if (containsLinks(folder)) {
        qCWarning(lcImportExport) << "links in" << omStringToQString(file) << "refused";
        removeRecursively(folder);
        return false;
    }
    lastFolder = qStringToIString(QFileInfo(omStringToQString(file)).absolutePath());
    return true;
}

// Swaps the folders in a fixed order: the old backup goes, the preferences become the backup, the
// import becomes the preferences. Each step frees the name that the next one needs, and the
// current preferences are renamed, never deleted.
bool TpPreferencesBackup::applyImport(const IString& importFolder) {
    const QString preferences = omStringToQString(preferenceFolderPath());
    const QString import = omStringToQString(importFolder);
    qCDebug(lcImportExport) << "attempting to import from" << import << "to" << preferences;
    if (preferences.isEmpty()) {
        return false;
    }
    const QString backup = preferences + QLatin1String(".bak");
    if (existsAsEntry(backup)) {
        qCDebug(lcImportExport) << "removing user profile backup directory" << backup;
        if (!removeRecursively(backup)) {
            qCWarning(lcImportExport) << "could not remove user profile backup directory" << backup;
            return false;
        }
    }
    qCDebug(lcImportExport) << "renaming old user profile directory" << preferences << "to" << backup;
    // If this fails the current preferences are still in place and the import is still staged.
    if (!renameFolder(preferences, backup)) {
        qCDebug(lcImportExport) << "could not rename current user profile directory";
        return false;
    }
    qCDebug(lcImportExport) << "renaming import directory" << import << "to" << preferences;
    // Between the two renames there is no preference folder at all, so a failure here has to be
    // undone at once.
    if (!renameFolder(import, preferences)) {
        qCDebug(lcImportExport) << "could not rename imported user profile directory";
        // Put the old preferences back rather than start without any.
        if (!renameFolder(backup, preferences)) {
            qCWarning(lcImportExport) << "could not restore user profile directory" << backup;
        }
        return false;
    }
    // The backup is kept after a successful import; the next import replaces it.
    return true;
}

void TpPreferencesBackup::rejectImport() {
    // The path alone is wanted, so nothing is created just to be removed again.
    const QString folder = omStringToQString(importFolderPath(false));
    if (folder.isEmpty()) {
        return;
    }
    qCDebug(lcImportExport) << "removing rejected import folder" << folder;
    // A failure is only logged, as the callers go on with the old preferences either way.
    if (!removeRecursively(folder)) {
        qCWarning(lcImportExport) << "failed to remove rejected import folder" << folder;
    }
}
