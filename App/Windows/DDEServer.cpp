// The single-instance server over the user's service, and the second start's client.
#include "App/Windows/DDEServer.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Base/ProductInfo.h"
#include "native/Constants.h"
#include "native/GlobalMemory.h"
#include "native/Input.h"
#include "native/Messages.h"
#include "native/Windows.h"

using namespace native;

namespace {

omBaseDDEServer* g_registered = nullptr;

void refuse(const char* what, const std::string& reason) {
    std::fprintf(stderr, "Single instance: %s refused: %s\n", what, reason.c_str());
}

std::uint32_t readU32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t readU16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The canvas limits that every reader of outside images holds to.
constexpr std::int64_t kMaxSide = 30000;
constexpr std::int64_t kMaxArea = 100000000;

}  // namespace

// ---- base ----------------------------------------------------------------------------------------
omBaseDDEServer::omBaseDDEServer() = default;

omBaseDDEServer::~omBaseDDEServer() { uninitialise(); }

bool omBaseDDEServer::initialise(const std::string& serviceId) {
    if (g_registered != nullptr) {
        return g_registered == this;
    }
    auto server = std::make_unique<InstanceServer>();
    if (!server->listen(serviceId, [this](const InstanceRequest& r) { return handle(r); })) {
        return false;
    }
    m_server = std::move(server);
    g_registered = this;
    return true;
}

void omBaseDDEServer::uninitialise() {
    if (m_server != nullptr) {
        m_server->close();
        m_server.reset();
    }
    if (g_registered == this) {
        g_registered = nullptr;
    }
}

void omBaseDDEServer::setPeerUid(uid_t uid) {
    if (m_server != nullptr) {
        m_server->setPeerUid(uid);
    }
}

DWORD omBaseDDEServer::handle(const InstanceRequest& r) {
    if (g_registered != this) {
        return kNotProcessed;
    }
    if (r.kind == kActivate) {
        return onActivate();
    }
    if (!onConnect(r.topic)) {
        refuse("request", "no such topic");
        return kNotProcessed;
    }
    switch (r.kind) {
    case kConnect: return kAck;
    case kExecute: return onExecute(r.topic, r.data);
    case kPoke: return onPoke(r.format, r.topic, r.item, r.data);
    default: return kNotProcessed;
    }
}

// ---- the program's server ------------------------------------------------------------------------
TpDDEServer::TpDDEServer(HWND target) : m_target(target) {}

void TpDDEServer::setTargetWindow(HWND target) {
    hold(true);
    m_target = target;
    hold(false);
}

bool TpDDEServer::hold(bool on) {
    if (on) {
        ++m_holdCount;
    } else if (m_holdCount >= 1 && --m_holdCount == 0) {
        deliverPending();
    }
    return m_holdCount > 0;
}

bool TpDDEServer::canHold(UINT message) const {
    return m_pendingMessage == 0 && (message == kSnapshotMessage || message == kOpenMessage);
}

bool TpDDEServer::postOrHold(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_holdCount < 1 && m_target != nullptr) {
        return PostMessage(m_target, message, wParam, lParam);
    }
    if (!canHold(message)) {
        return false;
    }
    m_pendingMessage = message;
    m_pendingWParam = wParam;
    m_pendingLParam = lParam;
    return true;
}

void TpDDEServer::deliverPending() {
    if (m_pendingMessage != 0 && m_target != nullptr) {
        if (!PostMessage(m_target, m_pendingMessage, m_pendingWParam, m_pendingLParam)) {
            // Nobody will free what the message carried.
            if (m_pendingMessage == kOpenMessage) {
                std::free(reinterpret_cast<void*>(m_pendingLParam));
            } else {
                GlobalFree(reinterpret_cast<HGLOBAL>(m_pendingLParam));
            }
        }
        m_pendingMessage = 0;
    }
}

bool TpDDEServer::isBusy() { return IsWindow(m_target) && !IsWindowEnabled(m_target); }

bool TpDDEServer::busyFor(UINT message) { return m_holdCount <= 0 ? isBusy() : !canHold(message); }

bool TpDDEServer::onConnect(const std::u16string& topic) { return topic == u"System" || topic == u"Snapshot"; }

DWORD TpDDEServer::onActivate() {
    if (!IsWindow(m_target)) {
        return kNotProcessed;
    }
    if (IsIconic(m_target)) {
        ShowWindow(m_target, SW_RESTORE);
    }
    SetForegroundWindow(m_target);
    return kAck;
}

bool TpDDEServer::parseOpenCommand(const std::u16string& command, std::u16string& path, std::string& reason) {
    static const std::u16string prefix = u"[open(";
    if (command.size() < prefix.size()) {
        reason = "not an open command";
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = command[i];
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
        if (c != prefix[i]) {
            reason = "not an open command";
            return false;
        }
    }
    const std::size_t open = command.find(u'"');
    if (open == std::u16string::npos) {
        reason = "the path has no opening quote";
        return false;
    }
    const std::size_t close = command.find(u'"', open + 1);
    if (close == std::u16string::npos) {
        reason = "the path has no closing quote";
        return false;
    }
    path = command.substr(open + 1, close - open - 1);
    if (path.empty()) {
        reason = "the path is empty";
        return false;
    }
    if (path.find(u'\0') != std::u16string::npos) {
        reason = "the path holds a NUL";
        return false;
    }
    if (path.size() > kPathUnits) {
        reason = "the path is longer than 260 units";
        return false;
    }
    // Only ")]" may follow, possibly with the terminating NUL the client sends.
    std::u16string rest = command.substr(close + 1);
    while (!rest.empty() && rest.back() == u'\0') {
        rest.pop_back();
    }
    if (rest != u")]") {
        reason = "text after the path's closing quote (a quote inside the path?)";
        return false;
    }
    return true;
}

DWORD TpDDEServer::onExecute(const std::u16string& topic, const std::vector<unsigned char>& data) {
    if (topic != u"System") {
        refuse("execute", "not on the topic \"System\"");
        return omBaseDDEServer::onExecute(topic, data);
    }
    if (busyFor(kOpenMessage)) {
        return kBusy;
    }
    if (data.size() % 2 != 0) {
        refuse("execute", "the command is not UTF-16 text");
        return kNotProcessed;
    }
    std::u16string command(data.size() / 2, u'\0');
    std::memcpy(command.data(), data.data(), data.size());
    std::u16string path;
    std::string reason;
    if (!parseOpenCommand(command, path, reason)) {
        refuse("execute", reason);
        return kNotProcessed;
    }
    auto* buffer = static_cast<char16_t*>(std::calloc(kPathUnits + 1, sizeof(char16_t)));
    if (buffer == nullptr) {
        return kNotProcessed;
    }
    std::memcpy(buffer, path.data(), path.size() * sizeof(char16_t));
    if (postOrHold(kOpenMessage, 0, reinterpret_cast<LPARAM>(buffer))) {
        return kAck;
    }
    std::free(buffer);
    refuse("execute", "another request is still held");
    return kNotProcessed;
}

bool TpDDEServer::isAcceptablePackedDib(const std::vector<unsigned char>& bytes, std::string& reason) {
    if (bytes.size() < 40) {
        reason = "shorter than a bitmap header";
        return false;
    }
    const unsigned char* p = bytes.data();
    const std::uint32_t headerSize = readU32(p);
    const std::int64_t width = static_cast<std::int32_t>(readU32(p + 4));
    const std::int64_t height = static_cast<std::int32_t>(readU32(p + 8));
    const unsigned planes = readU16(p + 12);
    const unsigned bitCount = readU16(p + 14);
    const std::uint32_t compression = readU32(p + 16);
    const std::uint32_t colorsUsed = readU32(p + 32);
    if (headerSize != 40 && headerSize != 108 && headerSize != 124) {
        reason = "unknown header size";
        return false;
    }
    if (planes != 1) {
        reason = "planes is not 1";
        return false;
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
        reason = "unsupported bit count";
        return false;
    }
    if (compression != 0 && !(compression == 3 && (bitCount == 16 || bitCount == 32))) {
        reason = "unsupported compression";
        return false;
    }
    const std::int64_t rows = height < 0 ? -height : height;
    if (width < 1 || rows < 1 || width > kMaxSide || rows > kMaxSide || width * rows > kMaxArea) {
        reason = "size outside the canvas limits";
        return false;
    }
    const std::int64_t maxColors = bitCount <= 8 ? (std::int64_t{1} << bitCount) : 0;
    if (colorsUsed > static_cast<std::uint64_t>(bitCount <= 8 ? maxColors : 256)) {
        reason = "colour table too large";
        return false;
    }
    const std::int64_t colors = bitCount <= 8 ? (colorsUsed != 0 ? colorsUsed : maxColors) : colorsUsed;
    const std::int64_t masks = (headerSize == 40 && compression == 3) ? 12 : 0;
    const std::int64_t stride = ((width * bitCount + 31) / 32) * 4;
    const std::int64_t needed = headerSize + masks + colors * 4 + stride * rows;
    if (needed > static_cast<std::int64_t>(bytes.size())) {
        reason = "truncated pixel data";
        return false;
    }
    return true;
}

DWORD TpDDEServer::onPoke(UINT format, const std::u16string& topic, const std::u16string& item,
                          const std::vector<unsigned char>& data) {
    if (topic != u"Snapshot") {
        refuse("poke", "not on the topic \"Snapshot\"");
        return omBaseDDEServer::onPoke(format, topic, item, data);
    }
    if (busyFor(kSnapshotMessage)) {
        return kBusy;
    }
    if (item != u"Image" || format != kDibFormat) {
        refuse("poke", "not an image in the packed-bitmap format");
        return kNotProcessed;
    }
    std::string reason;
    if (!isAcceptablePackedDib(data, reason)) {
        refuse("poke", reason);
        return kNotProcessed;
    }
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, data.size());
    void* target = copy != nullptr ? GlobalLock(copy) : nullptr;
    if (target == nullptr) {
        GlobalFree(copy);
        return kNotProcessed;
    }
    std::memcpy(target, data.data(), data.size());
    GlobalUnlock(copy);
    if (postOrHold(kSnapshotMessage, kDibFormat, reinterpret_cast<LPARAM>(copy))) {
        return kAck;
    }
    GlobalFree(copy);
    refuse("poke", "another request is still held");
    return kNotProcessed;
}

// ---- the second start ----------------------------------------------------------------------------
TpHandOver forwardToRunningInstance(const std::string& serviceId, const std::u16string& documentPath) {
    if (GetAsyncKeyState(VK_CONTROL) < 0) {
        return TpHandOver::NoInstance;
    }
    InstanceRequest activate;
    activate.kind = omBaseDDEServer::kActivate;
    // A running program that took the connection answers once its event loop gets to it: on a loaded
    // machine that may take seconds, and giving up then would start a second program on the same folders.
    constexpr int kConnectMs = 1000, kAnswerMs = 30000;
    const std::optional<DWORD> found = sendInstanceRequest(serviceId, activate, kConnectMs, kAnswerMs);
    if (!found.has_value()) {
        return TpHandOver::NoInstance;
    }
    if (documentPath.empty()) {
        return TpHandOver::Taken;
    }
    const std::u16string command = u"[open(\"" + documentPath + u"\")]";
    InstanceRequest execute;
    execute.kind = omBaseDDEServer::kExecute;
    execute.topic = u"System";
    const auto* bytes = reinterpret_cast<const unsigned char*>(command.c_str());
    execute.data.assign(bytes, bytes + (command.size() + 1) * sizeof(char16_t));
    const std::optional<DWORD> answer = sendInstanceRequest(serviceId, execute, kConnectMs, kAnswerMs);
    if (answer.has_value() && *answer == omBaseDDEServer::kAck) {
        return TpHandOver::Taken;
    }
    // The program already runs on these folders, so no second one starts; the path is not dropped silently.
    const char* why = !answer.has_value()                 ? "did not answer in time"
                      : *answer == omBaseDDEServer::kBusy ? "is busy (a dialog may be open)"
                                                          : "refused it";
    const QByteArray path = QString::fromStdU16String(documentPath).toUtf8();
    std::fprintf(stderr, "Quillstead is already running, but it did not open \"%s\": the running program %s.\n",
                 path.constData(), why);
    return TpHandOver::Refused;
}

// ---- the program's server --------------------------------------------------------------------------
namespace {

std::unique_ptr<TpDDEServer>& programServer() {
    static std::unique_ptr<TpDDEServer> server;
    return server;
}

}  // namespace

std::string instanceServiceId() { return omProduct::kReverseDomainId; }

void createInstanceServer() {
    if (programServer() == nullptr) {
        programServer() = std::make_unique<TpDDEServer>();
        if (!programServer()->initialise(instanceServiceId())) {
            std::fprintf(stderr, "Single instance: not reachable by a second start\n");
        }
    }
}

void setInstanceServerTarget(HWND frame) {
    if (programServer() != nullptr) {
        programServer()->setTargetWindow(frame);
    }
}

void deleteInstanceServer() { programServer().reset(); }
