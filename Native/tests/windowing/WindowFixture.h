#pragma once
// A window class for tests whose procedure records every message and can be given a handler per
// message, and a loop runner. Main thread only.

#include <QCoreApplication>
#include <QWidget>

#include <chrono>
#include <thread>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../EventLoop.h"
#include "native/Constants.h"
#include "native/Messages.h"
#include "native/Windows.h"

namespace window_fixture {

using namespace native;

struct Call {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

using Handler = std::function<LRESULT(HWND, WPARAM, LPARAM)>;

struct Log {
    std::vector<Call> calls;
    std::map<UINT, Handler> handlers;

    void clear() {
        calls.clear();
        handlers.clear();
    }
    // The calls of one message, in order.
    std::vector<Call> of(UINT message) const {
        std::vector<Call> out;
        for (const Call& c : calls) {
            if (c.message == message) {
                out.push_back(c);
            }
        }
        return out;
    }
    // The message numbers in order, leaving out those in skip.
    std::vector<std::pair<HWND, UINT>> sequence(std::initializer_list<UINT> keep) const {
        std::vector<std::pair<HWND, UINT>> out;
        for (const Call& c : calls) {
            for (UINT k : keep) {
                if (c.message == k) {
                    out.emplace_back(c.window, c.message);
                }
            }
        }
        return out;
    }
};

inline Log& log() {
    static Log instance;
    return instance;
}

inline LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    log().calls.push_back({window, message, wParam, lParam});
    if (auto it = log().handlers.find(message); it != log().handlers.end()) {
        return it->second(window, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Registers the test class once; its cursor is the I-beam so that WM_SETCURSOR can be told apart.
inline const char16_t* testClass(UINT style = CS_DBLCLKS) {
    static const char16_t* const name = [style] {
        WNDCLASSEXW c;
        c.style = style;
        c.lpfnWndProc = &recordingProcedure;
        c.lpszClassName = u"qs.test.Window";
        RegisterClassExW(&c);
        return u"qs.test.Window";
    }();
    return name;
}

inline HWND createTop(int width = 300, int height = 200, DWORD style = WS_OVERLAPPEDWINDOW, HWND owner = nullptr) {
    return CreateWindowExW(0, testClass(), u"test", style, 10, 10, width, height, owner, nullptr, nullptr, nullptr);
}

inline HWND createChild(HWND parent, int id, int x, int y, int width, int height) {
    return CreateWindowExW(0, testClass(), u"child", WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

// Destroys the window when the test ends.
class Scoped {
public:
    explicit Scoped(HWND w) : m_window(w) {}
    ~Scoped() {
        if (IsWindow(m_window)) {
            DestroyWindow(m_window);
        }
    }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    HWND get() const { return m_window; }
    operator HWND() const { return m_window; }

private:
    HWND m_window;
};

// Runs Qt's events until the condition holds, looking again every millisecond (a condition that
// another thread makes true wakes no event loop).
inline bool pollUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return done();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs the loop until no posted message waits (and a little longer for Qt's own events).
inline void drain() {
    testing_support::runFor(5);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        deliverMessage(msg);
    }
}

}  // namespace window_fixture
