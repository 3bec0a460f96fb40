/*
 * Decides whether the network can be reached, taking the system's word unless a proxy is in use
 * and otherwise sending one HTTP request on a background thread. The caller polls g_running every
 * 100 ms and reads g_result once it clears. The two threads share only atomics; g_thread is
 * touched by the caller's side alone. A finished thread is joined when the next test starts or in
 * shutDownInternetTest.
 */
#include "Toolkit/Win32/InternetConnection.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "native/Http.h"

namespace omUI {

namespace {

// A fixed public site that answers quickly; a setting.
std::string& testAddress() {
    static auto* address = new std::string("https://www.debian.org/");
    return *address;
}

// Shared with the test thread: the result is written before running is cleared.
std::atomic<bool> g_running{false};
std::atomic<bool> g_result{false};
std::atomic<bool> g_stop{false};
// Never destroyed at exit: a thread object still joinable there would end the process.
std::thread* g_thread = nullptr;
ConnectedStateFunction g_connectedState = nullptr;

constexpr long kConnectTimeoutMs = 10000;
constexpr long kRequestTimeoutMs = 20000;

void internetTestThreadBody(std::string address) {
    native::HttpSession session("Quillstead", &g_stop);
    native::HttpRequest request;
    request.url = std::move(address);
    request.followRedirects = true;
    // Nothing cached on the way may answer for the network.
    request.headers = {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};
    request.connectTimeoutMs = kConnectTimeoutMs;
    request.timeoutMs = kRequestTimeoutMs;
    // The content is not kept.
    request.receive = [](const char*, std::size_t) { return true; };
    const native::HttpReply reply = session.perform(request);
    // A completed exchange counts as success; the reply's status is not looked at.
    g_result.store(reply.completed, std::memory_order_release);
    g_running.store(false, std::memory_order_release);
}

void joinFinished() {
    if (g_thread && !g_running.load(std::memory_order_acquire)) {
        if (g_thread->joinable()) {
            g_thread->join();
        }
        delete g_thread;
        g_thread = nullptr;
    }
}

}  // namespace

void setInternetTestAddress(const std::string& address) {
    testAddress() = address;
}

const std::string& internetTestAddress() {
    return testAddress();
}

void setConnectedStateForTesting(ConnectedStateFunction function) {
    g_connectedState = function;
}

bool isInternetConnected(double timeoutSeconds) {
    unsigned long flags = 0;
    const bool connected = g_connectedState != nullptr ? g_connectedState(&flags)
                                                       : native::InternetGetConnectedState(&flags, 0);
    if (!connected) {
        return false;
    }
    if ((flags & native::INTERNET_CONNECTION_PROXY) == 0 || testAddress().empty()) {
        return true;
    }
    return testInternetByRequest(timeoutSeconds, true);
}

bool testInternetByRequest(double timeoutSeconds, bool waitForAnswer) {
    if (g_thread && g_running.load(std::memory_order_acquire)) {
        return waitForAnswer ? g_result.load(std::memory_order_acquire) : true;
    }
    joinFinished();
    // Set before the thread starts; set afterwards, it could overwrite the clear from a thread
    // that was already done. std::thread copies the address, so a later setInternetTestAddress
    // does not affect a running request.
    g_running.store(true, std::memory_order_release);
    try {
        g_thread = new std::thread(internetTestThreadBody, testAddress());
    } catch (...) {
        // Cleared so that the loop below does not wait out its time for a thread that never
        // started.
        g_running.store(false, std::memory_order_release);
        g_thread = nullptr;
    }
    // A timeout of 2.5 gives 26 steps and 0 still gives one. The sleep precedes the check, so even
    // a quick answer takes about 100 ms.
    const int steps = static_cast<int>(timeoutSeconds * 10) + 1;
    for (int step = 0; step < steps; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!g_running.load(std::memory_order_acquire)) {
            return g_result.load(std::memory_order_acquire);
        }
    }
    if (waitForAnswer) {
        // The thread is left running and stores its own result when it finishes, replacing this
        // false.
        g_result.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

bool isInternetTestRunning() {
    return g_thread != nullptr && g_running.load(std::memory_order_acquire);
}

void shutDownInternetTest() {
    if (!g_thread) {
        return;
    }
    // The HTTP session was given the address of this flag. It is cleared only after the join, so
    // that a later test does not start out stopped.
    g_stop.store(true, std::memory_order_release);
    if (g_thread->joinable()) {
        g_thread->join();
    }
    delete g_thread;
    g_thread = nullptr;
    g_stop.store(false, std::memory_order_release);
}

}  // namespace omUI
