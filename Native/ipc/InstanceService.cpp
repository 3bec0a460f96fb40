// The single-instance service over a local socket in the user's 0700 folder, and the start-up lock.
#include <QByteArray>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "native/Constants.h"
#include "native/LastError.h"
#include "native/SingleInstance.h"

namespace native {

namespace {

constexpr std::size_t kHeaderBytes = 4;

// Written in the machine's own byte order, which is enough because both ends of a local socket run
// on the same machine.
void putU32(QByteArray& out, std::uint32_t v) {
    char b[4];
    std::memcpy(b, &v, 4);
    out.append(b, 4);
}

// The count is in UTF-16 units, not bytes: "ab" is written as 2 followed by four bytes.
void putText(QByteArray& out, const std::u16string& text) {
    putU32(out, static_cast<std::uint32_t>(text.size()));
    out.append(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(text.size() * 2));
}

// The same limits as in Reader, so the sender refuses a request that the server would answer by
// dropping the connection.
bool validRequest(const InstanceRequest& r) {
    return r.topic.size() <= kInstanceTextLimit && r.item.size() <= kInstanceTextLimit && r.data.size() <= kInstanceDataLimit;
}

// The record after its length field: kind, format, topic, item, data.
QByteArray instanceServiceEncode(const InstanceRequest& r) {
    QByteArray body;
    putU32(body, r.kind);
    putU32(body, r.format);
    putText(body, r.topic);
    putText(body, r.item);
    putU32(body, static_cast<std::uint32_t>(r.data.size()));
    body.append(reinterpret_cast<const char*>(r.data.data()), static_cast<qsizetype>(r.data.size()));
    QByteArray out;
    // The length covers the body alone. A request with empty texts and no data has five numbers,
    // so the length is 20 and the record takes 24 bytes.
    putU32(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

// Walks over a received body without owning it, so the byte array must outlive the reader. Each
// read compares the bytes left with what it needs before it moves on.
class Reader {
public:
    Reader(const char* p, std::size_t n) : m_p(p), m_n(n) {}
    bool u32(std::uint32_t& v) {
        if (m_n < 4) {
            return false;
        }
        std::memcpy(&v, m_p, 4);
        m_p += 4;
        m_n -= 4;
        return true;
    }
    bool text(std::u16string& t) {
        std::uint32_t units = 0;
        // The limit is tested before the count is doubled, so a huge count from the peer reaches
        // neither the multiplication nor the resize.
        if (!u32(units) || units > kInstanceTextLimit || m_n < units * 2u) {
            return false;
        }
        t.resize(units);
        std::memcpy(t.data(), m_p, units * 2u);
        m_p += units * 2u;
        m_n -= units * 2u;
        return true;
    }
    bool bytes(std::vector<unsigned char>& d) {
        std::uint32_t n = 0;
        if (!u32(n) || n > kInstanceDataLimit || m_n != n) {
            return false;  // the data ends the record exactly
        }
        d.assign(m_p, m_p + n);
        m_n = 0;
        return true;
    }

private:
    const char* m_p;
    std::size_t m_n;
};

bool instanceServiceDecode(const QByteArray& body, InstanceRequest& r) {
    Reader in(body.constData(), static_cast<std::size_t>(body.size()));
    // The && chain reads the fields in the order they were written and stops at the first failure.
    // The request may then be half filled and must not be used.
    return in.u32(r.kind) && in.u32(r.format) && in.text(r.topic) && in.text(r.item) && in.bytes(r.data);
}

// The socket's address: its path in the 0700 folder. A path longer than a socket address holds (a deep
// runtime folder) reaches the same folder through a descriptor of it kept open for the process, so the
// folder's protection still applies.
QString socketPath(const std::string& folder) {
    const std::string full = folder + "/instance";
    // Strictly less, which leaves room for the terminating zero: with the 108 bytes of Linux, 107
    // characters still fit.
    if (full.size() < sizeof(sockaddr_un{}.sun_path)) {
        return QString::fromStdString(full);
    }
    static std::mutex lock;
    // One descriptor per folder is opened once and reused, so repeated calls do not use up
    // descriptors. It stays open because the returned path is valid only as long as it is.
    static std::map<std::string, int> descriptors;
    std::lock_guard<std::mutex> hold(lock);
    auto found = descriptors.find(folder);
    if (found == descriptors.end()) {
        const int fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            return QString::fromStdString(full);
        }
        found = descriptors.emplace(folder, fd).first;
    }
    return QStringLiteral("/proc/self/fd/%1/instance").arg(found->second);
}

bool peerUid(QLocalSocket* socket, uid_t* uid) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // The kernel supplies these credentials, so the peer cannot choose them through what it sends.
    if (getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return false;
    }
    *uid = credentials.uid;
    return true;
}

}  // namespace

std::string instanceFolder(const std::string& serviceId) {
    // The id becomes part of a single folder name, so a slash or a dot name, which could lead
    // elsewhere, is refused.
    const bool plainId = !serviceId.empty() && serviceId.find('/') == std::string::npos && serviceId != "." &&
                         serviceId != "..";
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!plainId || runtime.isEmpty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return {};
    }
    const std::string folder = runtime.toStdString() + "/" + serviceId + "-" + std::to_string(getuid());
    // An existing folder is no error here, but it has to pass the checks below like a new one: a
    // real directory, owned by this user, with no access for group or others. Mode 0750 is
    // refused.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        SetLastError(ERROR_ACCESS_DENIED);
        return {};
    }
    struct stat info{};
    // Not followed: a link planted in place of the folder is refused like a foreign folder.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 0077) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return {};
    }
    return folder;
}

struct InstanceServer::State {
    QLocalServer server;
    InstanceHandler handler;
    // Connections from any other user id are dropped; the default is the user running the server.
    uid_t peerUid = getuid();
};

InstanceServer::InstanceServer() : m_state(std::make_unique<State>()) {}

InstanceServer::~InstanceServer() {
    close();
}

bool InstanceServer::isListening() const {
    return m_state->server.isListening();
}

void InstanceServer::setPeerUid(uid_t uid) {
    m_state->peerUid = uid;
}

void InstanceServer::close() {
    m_state->server.close();
}

bool InstanceServer::listen(const std::string& serviceId, InstanceHandler handler) {
    const std::string folder = instanceFolder(serviceId);
    if (folder.empty() || !handler) {
        return false;
    }
    const QString path = socketPath(folder);
    m_state->handler = std::move(handler);
    // Bound in place, without Qt's access options: those bind elsewhere and rename over the path,
    // which would replace a running instance's socket. The 0700 folder and the peer check keep
    // other users out.
    m_state->server.setSocketOptions(QLocalServer::NoOptions);
    if (!m_state->server.listen(path)) {
        // A socket that no server answers was left by a crash; one that answers is the running instance.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(200)) {
            return false;
        }
        // Reached only when nothing answered within 200 ms. The leftover socket file would make
        // every bind fail, so it is removed and listening is tried once more.
        QLocalServer::removeServer(path);
        if (!m_state->server.listen(path)) {
            return false;
        }
    }
    // The handlers capture the State and not the InstanceServer. The server object that sends the
    // signal is a member of State, so the connection cannot outlive what it captured.
    State* state = m_state.get();
    QObject::connect(&state->server, &QLocalServer::newConnection, &state->server, [state] {
        while (QLocalSocket* socket = state->server.nextPendingConnection()) {
            uid_t uid = 0;
            if (!peerUid(socket, &uid) || uid != state->peerUid) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [state, socket] {
                // Complete records are answered in order; a malformed or oversized one ends the peer.
                for (;;) {
                    if (socket->bytesAvailable() < static_cast<qint64>(kHeaderBytes)) {
                        return;
                    }
                    std::uint32_t length = 0;
                    // Peeking leaves the length in the buffer. If the rest of the record has not
                    // arrived, the next readyRead starts again at the header and no position has
                    // to be remembered.
                    socket->peek(reinterpret_cast<char*>(&length), 4);
                    // Two texts at two bytes per unit take up to four times the text limit, and
                    // the five numbers take 20 bytes, which the 64 covers. Checking now keeps the
                    // server from waiting for an oversized record.
                    if (length > kInstanceDataLimit + 4 * kInstanceTextLimit + 64) {
                        socket->abort();
                        return;
                    }
                    if (socket->bytesAvailable() < static_cast<qint64>(kHeaderBytes + length)) {
                        return;
                    }
                    socket->read(4);
                    const QByteArray body = socket->read(length);
                    InstanceRequest request;
                    if (!instanceServiceDecode(body, request)) {
                        socket->abort();
                        return;
                    }
                    // Runs inside the socket's signal, so a slow handler holds up the other peers
                    // too. Answers carry no id; the sender matches them by order.
                    const DWORD result = state->handler(request);
                    socket->write(reinterpret_cast<const char*>(&result), 4);
                    socket->flush();
                }
            });
        }
    });
    return true;
}

// An empty result means that no answer was obtained; a DWORD is whatever the handler returned,
// including its own error codes. The calls block, so no event loop is needed.
std::optional<DWORD> sendInstanceRequest(const std::string& serviceId, const InstanceRequest& request,
                                         int timeoutMs, int answerTimeoutMs) {
    const std::string folder = instanceFolder(serviceId);
    if (folder.empty() || !validRequest(request)) {
        return std::nullopt;
    }
    QLocalSocket socket;
    socket.connectToServer(socketPath(folder));
    if (!socket.waitForConnected(timeoutMs)) {
        return std::nullopt;
    }
    socket.write(instanceServiceEncode(request));
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return std::nullopt;
    }
    // The clock for the answer starts after the request is written, and a negative answer timeout
    // reuses timeoutMs. Connecting and writing have their own waits, so the whole call can last
    // longer than either value.
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(answerTimeoutMs < 0 ? timeoutMs : answerTimeoutMs);
    while (socket.bytesAvailable() < 4) {
        // Each pass waits only for what is left, so an answer arriving in pieces cannot extend the
        // deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || socket.state() != QLocalSocket::ConnectedState ||
            !socket.waitForReadyRead(static_cast<int>(left.count()))) {
            // The server may answer and disconnect at once, so a complete answer counts even when
            // the connection is gone or the time is up.
            if (socket.bytesAvailable() >= 4) {
                break;
            }
            return std::nullopt;
        }
    }
    DWORD result = 0;
    socket.read(reinterpret_cast<char*>(&result), 4);
    return result;
}

StartupLock::~StartupLock() {
    release();
}

bool StartupLock::acquire(const std::string& serviceId, int timeoutMs) {
    // A lock already held is kept and reported as success, without looking at the service id.
    if (m_fd >= 0) {
        return true;
    }
    const std::string folder = instanceFolder(serviceId);
    if (folder.empty()) {
        return false;
    }
    const std::string path = folder + "/startup.lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // flock has no timeout, so it is tried without blocking every 10 ms. The lock belongs to
        // the open file, and the kernel drops it when the process ends, even by a crash.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            break;
        }
        // Tested after an attempt, so a timeout of 0 still tries once.
        if (std::chrono::steady_clock::now() >= end) {
            SetLastError(ERROR_TIMEOUT);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(fd);
    return false;
}

// The lock file stays in place: if it were deleted, one process could hold the old file while
// another locks a new one of the same name. Setting m_fd to -1 makes a second release, such as the
// destructor's, do nothing.
void StartupLock::release() {
    if (m_fd >= 0) {
        flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

}  // namespace native
