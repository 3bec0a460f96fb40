#include "Native/message/QtPump.h"

#include <cstdio>
#include <exception>

#include "Native/message/ThreadQueue.h"
#include "native/Messages.h"

namespace native {

namespace {

// Exceptions must not unwind through Qt's event loop; the message is reported and the pump goes on.
void deliver(MSG& msg) {
    try {
        if (auto filter = currentMessageFilter(); filter != nullptr && filter(msg)) {
            return;
        }
        DispatchMessage(&msg);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "native: exception while dispatching message 0x%04x: %s\n", msg.message,
                     e.what());
    } catch (...) {
        std::fprintf(stderr, "native: exception while dispatching message 0x%04x\n", msg.message);
    }
}

}  // namespace

QEvent::Type QtPump::wakeEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool QtPump::event(QEvent* event) {
    if (event->type() != wakeEventType()) {
        return QObject::event(event);
    }
    // Only the messages waiting now: what handlers post meanwhile comes with the next wake-up, so
    // Qt's own events are delivered in between.
    std::size_t waiting = m_state.queue->beginDrain();
    MSG msg;
    while (waiting-- > 0 && takeMessage(m_state, msg, 0, 0)) {
        deliver(msg);
    }
    return true;
}

}  // namespace native
