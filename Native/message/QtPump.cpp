#include "Native/message/QtPump.h"

#include <QCoreApplication>
#include <QThread>

#include "Native/message/ThreadQueue.h"
#include "native/Constants.h"
#include "native/Messages.h"

namespace native {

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
    handleSentMessages(m_state);
    if (nativeLoopInnermost(m_state)) {
        return true;  // that loop takes the posted messages itself
    }
    MSG msg;
    while (waiting-- > 0 && takeMessage(m_state, msg, 0, 0)) {
        if (msg.message == WM_QUIT && msg.hwnd == nullptr) {
            // Ends Qt's event loops (a modal box's with the application's) as it ends a native loop.
            // With no Qt loop running there is nothing to end (and Qt would refuse every later loop).
            if (QThread::currentThread()->loopLevel() > 0) {
                QCoreApplication::exit(static_cast<int>(msg.wParam));
            }
            // A native loop outside the Qt loop that took it must end too.
            if (!m_state.nativeLoops.empty()) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            continue;
        }
        deliverMessage(msg);
    }
    return true;
}

}  // namespace native
