#include "Base/File.h"

#include "Base/FileTransport.h"
#include "Base/Filename.h"
#include "Base/TypedArray.h"
#include "Base/Utility/Initializer.h"

namespace omOS {

namespace {

bool failed(const omUtil::Error& e) {
    return e.details() && e.code() != 0;
}

constexpr const char16_t* kFileErrorMessages[kFileErrorCount] = {
    u"",
    u"Not Implemented",
    u"File Exists",
    u"End Of File",
    u"An I/O problem has occurred",
    u"No write permission",
    u"No read permission",
    u"No Overwrite permission",
    u"File is not open",
    u"File is open",
    u"Resource is not a directory",
    u"Resource is not a file",
    u"The path is too long",
    u"The directory is not empty",
    u"ErrSyscall",
    u"The URL is invalid",
    u"Permission Denied",
    u"Authentication Failed",
    u"File does not exist",
    u"Cannot become the parent of a root directory",
};

// The check of the operations that need a closed file: 1 without a transport, 9 when it is open.
omUtil::Error refuseOpen(const FileTransport* transport) {
    if (!transport) {
        return makeFileError(kNotImplemented);
    }
    return transport->isOpen() ? makeFileError(kFileOpen) : omUtil::Error();
}

}  // namespace

omUtil::Error makeFileError(int code) {
    if (code == kNoError) {
        return {};
    }
    if (code < 0 || code >= kFileErrorCount) {
        code = kIOError;
    }
    return omUtil::Error(code, omString::IString(kFileErrorMessages[code]));
}

IOStream::~IOStream() = default;

// ---- File ----

File::File(const omString::IString& path) : m_transport(FileFactory::instance().createTransport(path)) {}

File::File(std::unique_ptr<FileTransport> transport) : m_transport(std::move(transport)) {}

File::~File() = default;

omUtil::Error File::open(int mode) {
    if (omUtil::Error refused = refuseOpen(m_transport.get()); refused.details()) {
        return refused;
    }
    return m_transport->open(mode);
}

omUtil::Error File::openTemporary(int mode) {
    if (omUtil::Error refused = refuseOpen(m_transport.get()); refused.details()) {
        return refused;
    }
    return m_transport->openTemporary(mode);
}

omUtil::Error File::close() {
    if (!m_transport) {
        return makeFileError(kNotImplemented);
    }
    if (!m_transport->isOpen()) {
        return makeFileError(kFileNotOpen);
    }
    return m_transport->close();
}

omUtil::Error File::read(void* buffer, std::size_t length, std::size_t* count) {
    if (!m_transport) {
        return makeFileError(kNotImplemented);
    }
    return m_transport->read(buffer, length, count);
}

omUtil::Error File::write(const void* data, std::size_t length, std::size_t* count) {
    if (!m_transport) {
        return makeFileError(kNotImplemented);
    }
    return m_transport->write(data, length, count);
}

bool File::isOpen() const {
    return m_transport && m_transport->isOpen();
}

bool File::isDirectory() const {
    return m_transport && m_transport->isDirectory();
}

omString::IString File::path() const {
    return m_transport ? m_transport->path() : omString::IString();
}

omString::IString File::directoryPart() const {
    return m_transport ? m_transport->directoryPart() : omString::IString();
}

omString::IString File::namePart() const {
    return m_transport ? m_transport->namePart() : omString::IString();
}

char16_t File::separator() const {
    return m_transport ? m_transport->separator() : pathSeparator;
}

omString::IString File::kindName() const {
    return m_transport ? m_transport->kindName() : omString::IString();
}

omUtil::Error File::list(omString::IStringList& names, bool fullPaths) {
    if (!m_transport) {
        return makeFileError(kNotImplemented);
    }
    if (!m_transport->isDirectory()) {
        return makeFileError(kNotADirectory);
    }
    names.clear();
    return m_transport->list(names, fullPaths);
}

omUtil::Error File::copyTo(File& other) {
    if (!other.m_transport) {
        return makeFileError(kNotImplemented);
    }
    if (omUtil::Error refused = refuseOpen(m_transport.get()); refused.details()) {
        return refused;
    }
    return m_transport->copyTo(*other.m_transport);
}

omUtil::Error File::moveTo(File& other) {
    if (!other.m_transport) {
        return makeFileError(kNotImplemented);
    }
    if (omUtil::Error refused = refuseOpen(m_transport.get()); refused.details()) {
        return refused;
    }
    return m_transport->moveTo(*other.m_transport);
}

omUtil::Error File::remove(int flags) {
    if (omUtil::Error refused = refuseOpen(m_transport.get()); refused.details()) {
        return refused;
    }
    if (!(flags & removeNonRecursive) && m_transport->isDirectory()) {
        return m_transport->removeRecursively();
    }
    return m_transport->remove();
}

omUtil::Error File::makeDirectory() {
    if (omUtil::Error refused = refuseOpen(m_transport.get()); refused.details()) {
        return refused;
    }
    return m_transport->makeDirectory();
}

omUtil::Error File::makeDirectories() {
    if (omUtil::Error refused = refuseOpen(m_transport.get()); refused.details()) {
        return refused;
    }
    return m_transport->makeDirectories();
}

omUtil::Error File::makeTemporaryDirectory() {
    if (omUtil::Error refused = refuseOpen(m_transport.get()); refused.details()) {
        return refused;
    }
    return m_transport->makeTemporaryDirectory();
}

omUtil::Error File::status(FileStatus& status, bool withOwner) {
    status.reset();
    if (!m_transport) {
        return makeFileError(kNotImplemented);
    }
    omUtil::Error result = m_transport->status(status);
    if (!failed(result) && withOwner) {
        result = m_transport->ownerAndGroup(status);
    }
    return result;
}

// ---- the file factory ----

FileFactory::~FileFactory() = default;

namespace {

class FileFactoryImpl final : public FileFactory {
public:
    std::unique_ptr<File> createFile(const omString::IString& path) override {
        std::unique_ptr<FileTransport> transport = createTransport(path);
        if (!transport) {
            return nullptr;
        }
        return std::make_unique<File>(std::move(transport));
    }

    std::unique_ptr<FileTransport> createTransport(const omString::IString& path) override {
        for (int32_t i = 0; i < m_factories.count; ++i) {
            auto* factory = *static_cast<FileTransportFactory**>(m_factories.element(i));
            if (std::unique_ptr<FileTransport> transport = factory->create(path)) {
                return transport;
            }
        }
        return m_local.create(path);
    }

    void registerTransportFactory(FileTransportFactory* factory) override {
        m_factories.appendPointer(factory);
    }

private:
    omTypedArray m_factories{&omPointerElementType};  // not owned
    LocalFileTransportFactory m_local;
};

// Registers during static initialisation; nothing runs it, and the factory is made on first use.
class FileFactoryInitializer final : public omUtil::Initializer {
public:
    omUtil::Error initialize() override {
        FileFactory::instance();
        return {};
    }
};

FileFactoryInitializer fileFactoryInitializer;

}  // namespace

FileFactory& FileFactory::instance() {
    static FileFactoryImpl factory;
    return factory;
}

// ---- path-level conveniences ----

omUtil::Error getFileStatus(const Filename& filename, FileStatus& status) {
    return getFileStatus(filename.path(), status);
}

omUtil::Error getFileStatus(const omString::IString& path, FileStatus& status) {
    File file(path);
    if (!file.hasTransport()) {
        status.reset();
        return makeFileError(kNotImplemented);
    }
    return file.status(status, false);
}

bool exists(const Filename& filename) {
    return exists(filename.path());
}

bool exists(const omString::IString& path) {
    FileStatus status;
    return !failed(getFileStatus(path, status)) && status.exists;
}

bool exists(const char* path) {
    return exists(omString::IString(path, omString::kLocaleEncoding));
}

bool exists(const omString::CString& path) {
    FileStatus status;
    getFileStatus(Filename(path, char(pathSeparator)), status);
    return status.exists;
}

bool isWritable(const Filename& filename) {
    return isWritable(filename.path());
}

bool isWritable(const omString::IString& path) {
    FileStatus status;
    return !failed(getFileStatus(path, status)) && status.writable;
}

bool isWritable(const char* path) {
    return isWritable(omString::IString(path, omString::kLocaleEncoding));
}

bool copyFileContents(const omString::IString& source, const omString::IString& target) {
    std::unique_ptr<File> from = FileFactory::instance().createFile(source);
    std::unique_ptr<File> to = FileFactory::instance().createFile(target);
    if (!from || !to) {
        return true;
    }
    return failed(from->copyTo(*to));
}

bool copyFileContents(const char* source, const char* target) {
    return copyFileContents(omString::IString(source, omString::kLocaleEncoding),
                            omString::IString(target, omString::kLocaleEncoding));
}

std::int64_t readFileHead(const omString::IString& path, void* buffer, std::int64_t count) {
    if (!buffer || count < 0) {
        return -1;
    }
    if (count == 0) {
        return 0;
    }
    File file(path);
    if (failed(file.open(File::modeRead))) {
        return -1;
    }
    std::size_t got = 0;
    const omUtil::Error read = file.read(buffer, std::size_t(count), &got);
    file.close();
    return failed(read) ? -1 : count;
}

std::int64_t readFileHead(const char* path, void* buffer, std::int64_t count) {
    return readFileHead(omString::IString(path, omString::kLocaleEncoding), buffer, count);
}

}  // namespace omOS

// Referenced by the linker options of qs_base, so that every program linking the library keeps this
// file and with it the file factory's registration.
extern "C" {
extern const int qsFileFactoryRegistration;
const int qsFileFactoryRegistration = 1;
}
