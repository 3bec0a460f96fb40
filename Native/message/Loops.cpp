// Taking messages outside the pump: PeekMessage, GetMessage, nested native loops, WM_QUIT.
#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <exception>

#include "Native/message/ThreadQueue.h"
#include "native/Constants.h"
#include "native/Messages.h"
#include "native/Windows.h"

namespace native {

NativeLoopScope::NativeLoopScope() {
    currentThread().nativeLoops.push_back(QThread::currentThread()->loopLevel());
}

NativeLoopScope::~NativeLoopScope() {
    ThreadState& state = currentThread();
    state.nativeLoops.pop_back();
    // Messages that came while the loop ran and that it left wait for the pump now.
    state.queue->rewake();
}

void deliverMessage(MSG& msg) {
    // Exceptions must not unwind through Qt's event loop; the message is reported and the loop goes on.
    try {
        if (auto filter = currentMessageFilter(); filter != nullptr && filter(msg)) {
            return;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "native: exception while dispatching message 0x%04x: %s\n", msg.message,
                     e.what());
    } catch (...) {
        std::fprintf(stderr, "native: exception while dispatching message 0x%04x\n", msg.message);
    }
}

bool PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
    ThreadState& state = currentThread();
    handleSentMessages(state);
    MSG taken;
    if (!takeMessage(state, taken, window, first, last, (remove & PM_REMOVE) != 0)) {
        return false;
    }
    if (msg != nullptr) {
        *msg = taken;
    }
    return true;
}

int GetMessage(MSG* msg, HWND window, UINT first, UINT last) {
    ThreadState& state = currentThread();
    NativeLoopScope scope;
    MSG taken;
    for (;;) {
        handleSentMessages(state);
        if (takeMessage(state, taken, window, first, last, true)) {
            break;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // A handler of this message may open a Qt modal loop: the messages behind it then go to the pump.
    state.queue->rewake();
    if (msg != nullptr) {
        *msg = taken;
    }
    return taken.message == WM_QUIT && taken.hwnd == nullptr ? 0 : 1;
}

bool WaitMessage() {
    ThreadState& state = currentThread();
    NativeLoopScope scope;
    while (state.queue->count(0, 0) == 0) {
        handleSentMessages(state);
        if (state.queue->count(0, 0) != 0) {
            break;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool TranslateMessage(const MSG* msg) {
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) {
        return false;
    }
    // Key-downs carry their text in the upper half of lParam (see native/Input.h).
    const auto text = static_cast<std::uint64_t>(msg->lParam) >> 32;
    const auto first = static_cast<char16_t>(text & 0xFFFF);
    const auto second = static_cast<char16_t>(text >> 16);
    if (first == 0 || msg->message == WM_SYSKEYDOWN) {
        return false;
    }
    const LPARAM flags = msg->lParam & 0xFFFFFFFF;
    PostMessage(msg->hwnd, WM_CHAR, first, flags);
    if (second != 0) {
        PostMessage(msg->hwnd, WM_CHAR, second, flags);
    }
    return true;
}

void PostQuitMessage(int exitCode) {
    currentThread().queue->post(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0, tickCount()});
}

bool runNestedLoop(bool (*done)(void* context), void* context) {
    NativeLoopScope scope;
    MSG msg;
    while (!done(context)) {
        if (GetMessage(&msg, nullptr, 0, 0) == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        deliverMessage(msg);
    }
    return true;
}

}  // namespace native
