#pragma once
// Backup of the whole preference folder (every preference file, the user brush library and the log
// files) into one ZIP archive, and its restoration. A restore never overwrites the files of a running
// program: the archive is extracted into a separate import folder, and the next start offers to swap
// that folder in for the preference folder, keeping the old one as "<preference folder>.bak".
//
// Import states: none; staged (the import folder exists, waiting for the next start); applied (the
// import folder became the preference folder); rejected (the import folder deleted). A failed staging
// leaves nothing staged, and a failed swap puts the old preference folder back.
//
// Diagnostics go to the Qt logging category "preferences.importexport"; the user sees only the
// dialogs named below, with texts looked up in the resource manager. Main thread only.

#include "Base/String.h"

class QDate;
class QWidget;
class omZIPFile;

class TpPreferencesBackup {
public:
    // The file dialogs the backup asks with: Qt's own unless others are installed (tests,
    // automation). Each answers the chosen path, or empty text for a cancelled dialog.
    struct FileDialogs {
        omString::IString (*saveFileName)(QWidget* parent, const omString::IString& title,
                                          const omString::IString& proposed, const omString::IString& filter);
        omString::IString (*openFileName)(QWidget* parent, const omString::IString& title,
                                          const omString::IString& folder, const omString::IString& filter);
    };
    // Null entries bring Qt's dialogs back.
    static void setFileDialogs(const FileDialogs& dialogs);
    // The day the proposed archive is named after: today, unless a test sets another (null: today).
    static void setToday(QDate (*today)());

    // parent owns the dialogs (the preferences dialog, or null at start-up); lastFolder is the folder
    // last used for an archive, which a successful export or import updates.
    TpPreferencesBackup(QWidget* parent, const omString::IString& lastFolder)
        : parent(parent), lastFolder(lastFolder) {}

    // Asks for the target (proposing "QSP_Pref_BAK_<dd_MM_yyyy>.zip" in lastFolder) and writes the
    // archive there. True when the user cancelled or the archive was written.
    bool exportPreferences();
    // Asks for an archive and stages it; on success asks whether to restart now. True when the
    // program must restart to apply the import; answering No rejects the staged import.
    bool importPreferences();
    // At start-up, before the preference files are read: offers a staged import, then applies or
    // rejects it. False only when applying failed (the old preferences then stay in place).
    bool applyPendingImport();

    // The archive of every file of the preference folder, named by its path relative to it. The
    // target is replaced only by a complete archive: a file that cannot be read or added makes the
    // whole export fail.
    bool writeArchive(const omString::IString& path);
    // Extracts the archive into a fresh import folder; on any failure the import folder is removed.
    bool stageImport(const omString::IString& file);
    // Swaps importFolder in for the preference folder, keeping the old one as the backup folder;
    // when the swap fails half way the old folder is renamed back.
    bool applyImport(const omString::IString& importFolder);
    // Deletes the import folder.
    void rejectImport();

    // Adds the files below folder to the archive under their paths relative to root, leaving out a
    // folder "Shared" directly inside root, ".DS_Store" files, hidden entries and links. Files the
    // running program may hold open (the brush library, the log files) are added through copies in
    // the process's private temporary folder, deleted again at once. False when any file could not
    // be read, copied or added.
    static bool addFolderToArchive(omZIPFile& zip, const omString::IString& root,
                                   const omString::IString& folder);

    // The preference folder (below the application-data folder, which is made when missing); empty
    // when it does not exist.
    static omString::IString preferenceFolderPath();
    // Qt's writable local application-data location followed by "/PreferencesImport", made when
    // create is true; empty when it cannot be made or would lie inside the preference folder.
    static omString::IString importFolderPath(bool create);
    // The preference folder followed by ".bak"; empty without a preference folder.
    static omString::IString backupFolderPath();

    QWidget* parent;
    omString::IString lastFolder;
};
