#pragma once
// The single-instance server and its client. A second start of the program hands its document path
// to the instance already running, and a snapshot tool pokes a captured image into it, through the
// user's single-instance service: topic "System" with the execute command [open("path")], topic
// "Snapshot" with a poke of the item "Image" in the packed-bitmap format. Requests are never carried
// out where they arrive: they become application messages posted to the main frame, held back while
// start-up still runs. Requests come from outside the program and are checked before anything
// is posted; what does not pass is refused with a line on the standard error.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "native/SingleInstance.h"
#include "native/Types.h"

class omBaseDDEServer {
public:
    // DDE result flags.
    static constexpr native::DWORD kAck = 0x8000;
    static constexpr native::DWORD kBusy = 0x4000;
    static constexpr native::DWORD kNotProcessed = 0;
    // Request kinds on the service.
    static constexpr native::UINT kConnect = 1;
    static constexpr native::UINT kExecute = 2;
    static constexpr native::UINT kPoke = 3;
    // Restores and raises the running frame (the client's "find the window").
    static constexpr native::UINT kActivate = 4;

    omBaseDDEServer();
    virtual ~omBaseDDEServer();
    omBaseDDEServer(const omBaseDDEServer&) = delete;
    omBaseDDEServer& operator=(const omBaseDDEServer&) = delete;

    // Serves the user's service for the id; at most one server per process. True when this one
    // serves it.
    bool initialise(const std::string& serviceId);
    void uninitialise();
    bool isInitialised() const { return m_server != nullptr; }
    // For tests: the user id a peer must have.
    void setPeerUid(uid_t uid);

    virtual bool isBusy() { return false; }
    virtual bool onConnect(const std::u16string& topic) { return (void)topic, false; }
    virtual native::DWORD onExecute(const std::u16string& topic, const std::vector<unsigned char>& data) {
        return (void)topic, (void)data, kNotProcessed;
    }
    virtual native::DWORD onPoke(native::UINT format, const std::u16string& topic, const std::u16string& item,
                                 const std::vector<unsigned char>& data) {
        return (void)format, (void)topic, (void)item, (void)data, kNotProcessed;
    }
    virtual native::DWORD onActivate() { return kNotProcessed; }

    // The request's answer: connection test first, then the request itself.
    native::DWORD handle(const native::InstanceRequest& request);

private:
    std::unique_ptr<native::InstanceServer> m_server;
};

class TpDDEServer : public omBaseDDEServer {
public:
    static constexpr native::UINT kSnapshotMessage = 0x8008;
    static constexpr native::UINT kOpenMessage = 0x8009;
    static constexpr native::UINT kPathUnits = 260;  // the longest path handed on, in UTF-16 units
    static constexpr native::UINT kDibFormat = 8;

    explicit TpDDEServer(native::HWND target = nullptr);

    void setTargetWindow(native::HWND target);
    bool hold(bool on);
    bool postOrHold(native::UINT message, native::WPARAM wParam, native::LPARAM lParam);
    bool canHold(native::UINT message) const;
    void deliverPending();

    bool isBusy() override;
    bool onConnect(const std::u16string& topic) override;
    native::DWORD onExecute(const std::u16string& topic, const std::vector<unsigned char>& data) override;
    native::DWORD onPoke(native::UINT format, const std::u16string& topic, const std::u16string& item,
                         const std::vector<unsigned char>& data) override;
    native::DWORD onActivate() override;

    // The path of an execute command [open("path")] (prefix in any case; what follows the closing
    // quote is ignored); false, with the reason, for a command that is not one or a path that cannot
    // be handed on whole (no closing quote, a NUL, longer than kPathUnits).
    static bool parseOpenCommand(const std::u16string& command, std::u16string& path, std::string& reason);
    // The bitmap bytes a snapshot poke carries pass when they are a packed device-independent bitmap
    // the program can read, inside the canvas limits.
    static bool isAcceptablePackedDib(const std::vector<unsigned char>& bytes, std::string& reason);

private:
    bool busyFor(native::UINT message);

    native::HWND m_target;
    int m_holdCount = 0;
    native::UINT m_pendingMessage = 0;
    native::WPARAM m_pendingWParam = 0;
    native::LPARAM m_pendingLParam = 0;
};

// What a second start's hand-over to the user's running instance came to.
enum class TpHandOver {
    NoInstance,  // none answered, or Ctrl is held (a new instance was asked for): this start goes on
    Taken,       // the running instance was raised and took the path (when there was one)
    Refused,     // the running instance answered but did not take the path; the reason is on stderr
};
// The second start: hands the path to the user's running instance and raises it.
TpHandOver forwardToRunningInstance(const std::string& serviceId, const std::u16string& documentPath);

// The program's one server, for start-up: made and serving the product's service, pointed at the main
// frame once it exists (a request that came earlier is delivered then), deleted at shutdown.
std::string instanceServiceId();
void createInstanceServer();
void setInstanceServerTarget(native::HWND frame);
void deleteInstanceServer();
