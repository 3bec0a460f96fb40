// Keys of Qt's own widgets through the message filter.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include "Native/input/KeyState.h"
#include "Native/message/ThreadQueue.h"
#include "Native/window/HostWidget.h"
#include "native/Constants.h"
#include "native/Input.h"
#include "native/Messages.h"

namespace native {

namespace {

// Sits on the application object and shows the key events of ordinary Qt widgets to the current
// message filter as key messages. They are passed straight to the filter and not queued.
class KeyForwarder final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || dynamic_cast<HostWidget*>(widget) != nullptr) {
            return false;  // hosts queue their keys as messages
        }
        // Qt offers a key that a widget ignores to its parents in turn; the filter sees it once, for
        // the widget that got it first.
        if (m_last == event && m_lastReceiver != nullptr && widget->isAncestorOf(m_lastReceiver)) {
            return false;
        }
        m_last = event;
        m_lastReceiver = widget;
        const MessageFilter filter = currentMessageFilter();
        auto* key = static_cast<QKeyEvent*>(event);
        const UINT vk = virtualKeyOf(*key);
        if (filter == nullptr || vk == 0) {
            return false;
        }
        const KeyEventPlan plan = planKeyEvent(*key, vk);
        if (!plan.post) {
            return false;
        }
        HWND window = nullptr;
        // The message names the nearest enclosing host's window; a widget outside any host gives a
        // null window.
        for (QWidget* w = widget; w != nullptr && window == nullptr; w = w->parentWidget()) {
            if (auto* host = dynamic_cast<HostWidget*>(w)) {
                window = host->window();
            }
        }
        const bool release = event->type() == QEvent::KeyRelease;
        // The plan can ask for an up ahead of this event's own message. Its result is dropped,
        // since only the real key decides what Qt does.
        if (plan.releaseFirst) {
            MSG up{window, WM_KEYUP, vk, LPARAM{1} | KF_REPEAT_BIT | KF_UP_BIT, tickCount()};
            filter(up);
        }
        LPARAM lParam = 1;
        if (release || plan.repeat) {
            lParam |= KF_REPEAT_BIT;
        }
        if (release) {
            lParam |= KF_UP_BIT;
        }
        MSG msg{window, release ? WM_KEYUP : WM_KEYDOWN, vk, lParam, tickCount()};
        // True from the filter stops the event, so the widget does not see the key.
        return filter(msg);
    }

private:
    // Only compared, never dereferenced, as the event is gone after delivery. A new event can have
    // the same address, so the receiver is compared too.
    const QEvent* m_last = nullptr;
    QPointer<QWidget> m_lastReceiver;
};

KeyForwarder* g_forwarder = nullptr;

}  // namespace

// Repeating a setting changes nothing. Clearing the pointer after the delete lets forwarding be
// switched on again.
void setQtKeyForwarding(bool on) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;
    }
    if (on && g_forwarder == nullptr) {
        g_forwarder = new KeyForwarder;
        g_forwarder->setParent(app);
        app->installEventFilter(g_forwarder);
    } else if (!on && g_forwarder != nullptr) {
        app->removeEventFilter(g_forwarder);
        delete g_forwarder;
        g_forwarder = nullptr;
    }
}

}  // namespace native
