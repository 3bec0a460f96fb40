#pragma once
// The files of a document save: a private folder per save inside the per-user data folder that holds the
// file the format writes, the checks of the target before anything is written, and the replacement of the
// target that leaves either the old or the new file whole. A save killed at any moment leaves only its
// private folder (and, across file systems, one journalled temporary beside the target); the next start
// removes what no running save holds.
//
// Main thread or the save task's worker; one save at a time per folder.

#include <string>

namespace docfiles {

// Why a save target cannot take a new file; Ok when it can.
enum class TargetProblem { Ok, IsFolder, ReadOnlyFile, FolderMissing, FolderNotWritable };

// A file the user may not write: no write bit for anyone (as the desktop shows it, for root too), or no
// write access for this user. False for a missing file.
bool isReadOnlyFile(const std::string& path);

// Checks the target: an existing folder, a file the user may not write, or a folder that is missing or
// not writable refuse the save before anything is written.
TargetProblem checkTarget(const std::string& target);

// One save's private folder "<data>/saving/XXXXXX", locked while the object lives. The file the format
// writes is scratchPath(): the target's file name inside it.
class SaveScratch {
public:
    SaveScratch(const std::string& dataFolder, const std::string& target);
    ~SaveScratch();
    SaveScratch(const SaveScratch&) = delete;
    SaveScratch& operator=(const SaveScratch&) = delete;

    bool isOpen() const { return m_lock >= 0; }
    const std::string& scratchPath() const { return m_scratch; }
    // Puts the written file in the target's place: a rename on the same file system, otherwise a copy to a
    // journalled temporary beside the target that is synced and renamed. A link is followed, so the file it
    // names is replaced. The new file takes the old one's permission bits. False (the target untouched) on
    // any failure.
    bool replaceTarget();
    // The backup: the target copied to target + ".bak" through a temporary beside it; failures are ignored
    // by the caller.
    bool copyToBackup();

private:
    bool journal(const std::string& temporary);
    bool copyInto(const std::string& source, const std::string& destination, unsigned mode);

    std::string m_folder;
    std::string m_scratch;
    std::string m_target;
    int m_lock = -1;
};

// Removes every save folder under "<data>/saving" that no live save holds, with the temporaries their
// journals name; answers how many folders went.
int removeLeftovers(const std::string& dataFolder);

}  // namespace docfiles
