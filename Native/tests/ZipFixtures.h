#pragma once
// Archives written straight with minizip, members named and typed as the test wants them: hostile
// names, links, duplicates. Shared by the tests of the layers above that extract archives.

#include <sys/stat.h>

#include <string>
#include <vector>

#include <zip.h>

namespace testing_support {

struct ZipMember {
    std::string name;
    std::string data;
    bool isLink = false;  // a Unix symbolic link whose target is data
};

// Writes members into a new archive at path; false when minizip fails.
inline bool writeZip(const std::string& path, const std::vector<ZipMember>& members) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        return false;
    }
    bool ok = true;
    for (const ZipMember& member : members) {
        zip_fileinfo info{};
        const unsigned mode = member.isLink ? (S_IFLNK | 0777) : (S_IFREG | 0644);
        info.external_fa = static_cast<uLong>(mode) << 16;
        ok = ok && zipOpenNewFileInZip4_64(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                           Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                           Z_DEFAULT_STRATEGY, nullptr, 0, (3 << 8) | 20, 0x800, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, member.data.data(), static_cast<unsigned>(member.data.size())) ==
                       ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace testing_support
