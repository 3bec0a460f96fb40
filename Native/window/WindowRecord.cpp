#include "Native/window/WindowRecord.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "Native/message/ThreadQueue.h"
#include "native/Constants.h"
#include "native/LastError.h"
#include "native/Messages.h"

namespace native {

namespace {

// Every live window by its handle, so that a stale or foreign handle is never dereferenced. Never
// destroyed: threads may still end while the process exits.
struct Windows {
    std::mutex mutex;
    std::unordered_map<HWND, std::unique_ptr<Window>> live;
};

Windows& windows() {
    static Windows* instance = new Windows;
    return *instance;
}

}  // namespace

HWND CreateMessageWindow(WNDPROC procedure) {
    if (procedure == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    auto record = std::make_unique<Window>(GetCurrentThreadId(), procedure);
    HWND handle = record.get();
    Windows& w = windows();
    std::lock_guard lock(w.mutex);
    w.live.emplace(handle, std::move(record));
    return handle;
}

bool DestroyWindow(HWND window) {
    ThreadState& self = currentThread();
    std::unique_ptr<Window> record;
    {
        Windows& w = windows();
        std::lock_guard lock(w.mutex);
        auto it = w.live.find(window);
        if (it != w.live.end() && it->second->thread == self.id) {
            record = std::move(it->second);
            w.live.erase(it);
            // A later window may get the same address: nothing queued for this one may reach it.
            self.queue->removeWindowMessages(window);
        }
    }
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}

bool IsWindow(HWND window) {
    Windows& w = windows();
    std::lock_guard lock(w.mutex);
    return w.live.count(window) != 0;
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Posted under the lock, so that DestroyWindow, which clears the queue under it too, sees
    // every message for the window that it must drop.
    Windows& w = windows();
    std::lock_guard lock(w.mutex);
    auto it = w.live.find(window);
    if (it == w.live.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    std::shared_ptr<MessageQueue> queue = findQueue(it->second->thread);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return false;
    }
    queue->post(MSG{window, message, wParam, lParam, tickCount()});
    return true;
}

LRESULT dispatchToWindow(const MSG& msg) {
    const DWORD self = GetCurrentThreadId();
    WNDPROC procedure = nullptr;
    {
        Windows& w = windows();
        std::lock_guard lock(w.mutex);
        auto it = w.live.find(msg.hwnd);
        if (it == w.live.end() || it->second->thread != self) {
            return 0;
        }
        procedure = it->second->procedure;
    }
    // Outside the lock: the procedure may create, destroy or post to windows.
    return procedure(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

void destroyWindowsOfThread(DWORD thread) {
    Windows& w = windows();
    std::lock_guard lock(w.mutex);
    for (auto it = w.live.begin(); it != w.live.end();) {
        it = it->second->thread == thread ? w.live.erase(it) : std::next(it);
    }
}

}  // namespace native
