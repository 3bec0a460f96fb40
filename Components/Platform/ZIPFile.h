#pragma once
// ZIP archives: create an archive and add files to it, or extract one member or every member into a
// folder. omWinZIPFile (FileFormats/Framework/WinZIPFile.h) implements it.
//
// The file formats install the maker of their archive objects at start-up; until then (and in every
// program without the file formats) no archive object can be made. Header-only, here below the settings
// layer and the brushes that reach archives without linking the file formats.

#include "Base/String.h"

class omZIPFile {
public:
    explicit omZIPFile(const omString::IString& archivePath) : m_archivePath(archivePath) {}
    omZIPFile(const omZIPFile&) = delete;
    omZIPFile& operator=(const omZIPFile&) = delete;
    // Finishes and closes an archive still open for writing.
    virtual ~omZIPFile() = default;

    // Creates a new, empty archive at the path for writing; false when one is open already or it
    // cannot be created.
    virtual bool create() = 0;
    // Adds an existing file under the name; false when no archive is open, the source is missing or
    // adding fails.
    virtual bool addFile(const omString::IString& source, const omString::IString& name) = 0;
    // Adds the file under its own file name (the last path component).
    virtual bool addFileByName(const omString::IString& source) = 0;
    // The same as addFileByName.
    virtual bool addNamedFile(const omString::IString& source) = 0;
    // Finishes and closes the archive; false when none is open or finishing failed.
    virtual bool close() = 0;
    // Extracts every member into the folder under its name, through the safe extraction of archives
    // (no member leaves the folder, no links, bounded counts and sizes); false at the first failure.
    virtual bool extractAll(const omString::IString& folder) = 0;
    // Extracts the member of that name, found without regard to letter case, into the folder, through
    // the same safe extraction.
    virtual bool extractFile(const omString::IString& name, const omString::IString& folder) = 0;

    const omString::IString& archivePath() const { return m_archivePath; }

private:
    omString::IString m_archivePath;
};

// A new archive object for the path, owned by the caller; null while no maker is installed.
inline omZIPFile* (*g_createZIPFile)(const omString::IString& archivePath) = nullptr;

inline omZIPFile* createZIPFile(const omString::IString& archivePath) {
    return g_createZIPFile != nullptr ? g_createZIPFile(archivePath) : nullptr;
}

// Installed by the file formats at start-up (null removes it).
inline void installZIPFileMaker(omZIPFile* (*maker)(const omString::IString& archivePath)) {
    g_createZIPFile = maker;
}
