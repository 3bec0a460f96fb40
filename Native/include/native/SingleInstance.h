#pragma once
// The single-instance service and the start-up lock: a second start of the program finds the user's
// running instance, hands it requests and ends.
//
// Both live in the user's folder "<runtime dir>/<service id>-<uid>", created with mode 0700 and used
// only while it belongs to the user with no access for others. The service is a local socket there;
// a server drops every peer whose user id differs from its own. Requests are records of a kind, two
// texts, a format and bytes, answered with one 32-bit result; what they mean is the caller's.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "native/Types.h"

namespace native {

struct InstanceRequest {
    UINT kind = 0;
    std::u16string topic;
    std::u16string item;
    UINT format = 0;
    std::vector<unsigned char> data;
};
// Called on the server's thread for each request; its result goes back to the sender.
using InstanceHandler = std::function<DWORD(const InstanceRequest&)>;

// Limits of one request: longer texts or data are refused by both sides.
inline constexpr std::size_t kInstanceTextLimit = 4096;            // UTF-16 units per text
inline constexpr std::size_t kInstanceDataLimit = 512u << 20;      // bytes

// The user's folder for the service, made when missing; empty, with ERROR_ACCESS_DENIED, when it is
// not a folder of the user's own with mode 0700 (or cannot be made).
std::string instanceFolder(const std::string& serviceId);

class InstanceServer {
public:
    InstanceServer();
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    // Serves the id on the calling thread's event loop. False when another server of the user
    // answers already or the folder is unsafe; a socket left by a crash (nothing answers) is removed.
    bool listen(const std::string& serviceId, InstanceHandler handler);
    void close();
    bool isListening() const;
    // The user id a peer must have; the server's own by default.
    void setPeerUid(uid_t uid);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Sends one request to the user's server for the id and waits for the result; nothing when no
// server answers within the time (none runs, it refused the peer, or it is stuck). timeoutMs bounds the
// connection and the write; answerTimeoutMs (timeoutMs when negative) the wait for the result, which a
// server that accepted the connection but is busy may take long to give.
std::optional<DWORD> sendInstanceRequest(const std::string& serviceId, const InstanceRequest& request,
                                         int timeoutMs, int answerTimeoutMs = -1);

// The start-up lock: one process at a time gets through start-up. acquire waits at most timeoutMs.
class StartupLock {
public:
    StartupLock() = default;
    ~StartupLock();
    StartupLock(const StartupLock&) = delete;
    StartupLock& operator=(const StartupLock&) = delete;

    bool acquire(const std::string& serviceId, int timeoutMs);
    void release();
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace native
