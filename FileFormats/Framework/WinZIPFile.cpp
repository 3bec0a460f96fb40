/*
 * Checks the length of paths and member names before passing them as UTF-8 to the native ZIP
 * layer. Writing runs in a fixed order, create, then the add calls, then close, with m_writer
 * carrying the open state between them. Extraction leaves m_writer alone and works from
 * archivePath.
 */
#include "FileFormats/Framework/WinZIPFile.h"

#include <sys/stat.h>

#include <new>

namespace {

constexpr int kMaxPath = 260;

bool fits(const omString::IString& text) {
    // A text of 259 passes and one of 260 fails, measured before the conversion to UTF-8.
    return !text.isEmpty() && text.length() < kMaxPath;
}

bool isFile(const omString::IString& path) {
    struct stat status;
    return stat(path.asUTF8(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

omWinZIPFile::~omWinZIPFile() {
    // The result of this close is dropped; a caller that must know whether the archive was
    // finished calls close itself.
    if (m_writer.isOpen()) {
        m_writer.close();
    }
}

bool omWinZIPFile::create() {
    return !m_writer.isOpen() && fits(archivePath()) && m_writer.create(archivePath().asUTF8());
}

bool omWinZIPFile::addFile(const omString::IString& source, const omString::IString& name) {
    if (!m_writer.isOpen() || !fits(source) || !fits(name) || !isFile(source)) {
        return false;
    }
    return m_writer.addFile(source.asUTF8(), name.asUTF8());
}

bool omWinZIPFile::addFileByName(const omString::IString& source) {
    const int slash = source.rfind(u'/');
    // "a/b.txt" is stored as "b.txt"; "a/" leaves an empty name, which addFile refuses.
    return addFile(source, slash < 0 ? source : source.substr(unsigned(slash + 1)));
}

bool omWinZIPFile::close() {
    return m_writer.isOpen() && m_writer.close();
}

bool omWinZIPFile::extractAll(const omString::IString& folder) {
    return fits(archivePath()) && fits(folder) && native::extractAll(archivePath().asUTF8(), folder.asUTF8());
}

bool omWinZIPFile::extractFile(const omString::IString& name, const omString::IString& folder) {
    return fits(archivePath()) && fits(folder) && fits(name) &&
           native::extractFile(archivePath().asUTF8(), name.asUTF8(), folder.asUTF8(), true);
}

void installZIPFiles() {
    installZIPFileMaker([](const omString::IString& path) -> omZIPFile* { return new (std::nothrow) omWinZIPFile(path); });
}
