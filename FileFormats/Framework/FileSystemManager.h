#pragma once
// The few questions about folders and files that the formats and the document windows ask: a
// folder's files, the documents and pictures folders, the temporary folder, the read-only test, the
// natural order of file names and the next free numbered name. One instance per process.

#include <vector>

#include "Base/String.h"

class omFileSystemManager {
public:
    virtual ~omFileSystemManager() = default;

    // Empties the list, then fills it with the full paths of the folder's regular, non-hidden files in
    // directory order; false when the folder cannot be read.
    virtual bool listFiles(const omString::IString& folder, std::vector<omString::IString>& list) = 0;
    virtual omString::IString documentsFolder() = 0;
    // The pictures folder, else the documents folder.
    virtual omString::IString picturesFolder() = 0;
    virtual omString::IString temporaryFolder() = 0;
    // Called after a save; does nothing.
    virtual bool fileWritten(const omString::IString& fileName) { return (void)fileName, false; }
    // The file exists and cannot be written.
    virtual bool isReadOnly(const omString::IString& fileName) = 0;

    // Natural order of the last components (digit runs as numbers, other characters without regard to
    // case), then of the folders without regard to case.
    static int compareNames(const omString::IString& a, const omString::IString& b);
    static void sortByName(std::vector<omString::IString>& list);
    // The name with its trailing number raised by one ("Image000.tif" gives "Image001.tif"; a name
    // without digits gets a 1), and with extension in place of its own when given; while checkExisting
    // is set and the folder holds a file of that name, the number goes on rising. Empty for an empty
    // name.
    omString::IString nextNumberedFileName(const omString::IString& folder, const omString::IString& name,
                                           const omString::IString& extension, bool checkExisting);

    // The process-wide manager, made on first use.
    static omFileSystemManager* instance();
};

// The manager over the POSIX file system and Qt's standard folders.
class omWinFileSystemManager : public omFileSystemManager {
public:
    bool listFiles(const omString::IString& folder, std::vector<omString::IString>& list) override;
    omString::IString documentsFolder() override;
    omString::IString picturesFolder() override;
    omString::IString temporaryFolder() override;
    bool isReadOnly(const omString::IString& fileName) override;
};

omString::IString defaultImageFolder();
bool notifyFileWritten(const omString::IString& fileName);
omString::IString nextNumberedFileName(const omString::IString& folder, const omString::IString& name,
                                       const omString::IString& extension, bool checkExisting);
