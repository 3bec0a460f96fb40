#pragma once
// ZIP archives over the platform layer's minizip archives: written beside the target and renamed
// into place by close, extracted only through the platform's safe extraction. Paths and member names
// of 260 characters or more are refused.

#include "Platform/ZIPFile.h"
#include "native/Zip.h"

class omWinZIPFile : public omZIPFile {
public:
    using omZIPFile::omZIPFile;
    ~omWinZIPFile() override;

    bool create() override;
    bool addFile(const omString::IString& source, const omString::IString& name) override;
    bool addFileByName(const omString::IString& source) override;
    bool addNamedFile(const omString::IString& source) override { return addFileByName(source); }
    bool close() override;
    bool extractAll(const omString::IString& folder) override;
    bool extractFile(const omString::IString& name, const omString::IString& folder) override;

private:
    native::ZipWriter m_writer;
};

// Installs omWinZIPFile as the maker behind createZIPFile.
void installZIPFiles();
