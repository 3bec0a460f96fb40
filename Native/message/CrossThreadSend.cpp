// SendMessage: a direct call on the window's thread, a wait for that thread from any other.
#include <atomic>
#include <cstdio>
#include <exception>

#include "Native/message/ThreadQueue.h"
#include "Native/window/WindowRecord.h"
#include "native/Constants.h"
#include "native/LastError.h"
#include "native/Messages.h"
#include "native/Windows.h"

namespace native {

namespace {

std::atomic<bool> g_shuttingDown{false};

}  // namespace

bool isShuttingDown() {
    return g_shuttingDown.load();
}

void beginShutdown() {
    g_shuttingDown.store(true);
    for (auto& queue : allQueues()) {
        queue->abortSent(nullptr);
    }
}

void cancelShutdown() {
    g_shuttingDown.store(false);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const DWORD self = GetCurrentThreadId();
    DWORD owner = 0;
    if (!windowThread(window, &owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (owner == self) {
        return callProcedure(window, message, wParam, lParam);
    }
    std::shared_ptr<MessageQueue> queue = findQueue(owner);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return 0;
    }
    auto sent = std::make_shared<SentMessage>(MSG{window, message, wParam, lParam, tickCount()});
    if (!queue->send(sent)) {
        return 0;
    }
    // The window may have gone between the look-up and the queueing; its destruction cleared the
    // queue before this send landed, so look again.
    if (!IsWindow(window)) {
        queue->abortSent(window);
    }
    ThreadState* mine = existingThread();
    if (mine == nullptr) {
        // A thread the layer has never seen owns no window: nobody can be waiting for it.
        return sent->wait();
    }
    // While it waits, the sender serves what other threads send to its own windows: two threads
    // sending to each other would otherwise wait for ever.
    std::shared_ptr<SentMessage> outer = mine->queue->setWaitingSend(sent);
    for (;;) {
        handleSentMessages(*mine);
        std::unique_lock lock(sent->mutex);
        sent->ended.wait(
            lock, [&] { return sent->state != SentMessage::State::waiting || mine->queue->hasSent(); });
        if (sent->state != SentMessage::State::waiting) {
            break;
        }
    }
    mine->queue->setWaitingSend(std::move(outer));
    return sent->result;
}

int handleSentMessages(ThreadState& state) {
    int handled = 0;
    while (std::shared_ptr<SentMessage> sent = state.queue->takeSent()) {
        ++handled;
        DWORD owner = 0;
        if (!windowThread(sent->msg.hwnd, &owner) || owner != state.id) {
            sent->finish(SentMessage::State::aborted, 0);
            continue;
        }
        try {
            const MSG& m = sent->msg;
            sent->finish(SentMessage::State::done, callProcedure(m.hwnd, m.message, m.wParam, m.lParam));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "native: exception while handling sent message 0x%04x: %s\n",
                         sent->msg.message, e.what());
            sent->finish(SentMessage::State::aborted, 0);
        } catch (...) {
            sent->finish(SentMessage::State::aborted, 0);
        }
    }
    return handled;
}

}  // namespace native
