#pragma once
// Mouse events sent straight to a window's host widget, at screen positions, as Qt delivers them.

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace qt_mouse {

inline void send(QWidget* host, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(host->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(host, &event);
}

// The pointer rests at from, the left button goes down there, moves to to and comes up.
inline void drag(QWidget* host, QPoint from, QPoint to) {
    send(host, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    send(host, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(host, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(host, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

}  // namespace qt_mouse
