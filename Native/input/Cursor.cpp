#include <QCursor>
#include <QGuiApplication>

#include "native/Cursor.h"

namespace native {

namespace {

// The shape this layer has put on Qt's override-cursor stack; at most one entry is ours.
CursorShape g_current = CursorShape::none;

}  // namespace

bool canSetCursor() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

CursorShape setApplicationCursor(CursorShape shape) {
    if (!canSetCursor()) {
        return CursorShape::none;
    }
    const CursorShape previous = g_current;
    if (shape == CursorShape::none) {
        if (g_current != CursorShape::none) {
            QGuiApplication::restoreOverrideCursor();
        }
    } else if (g_current == CursorShape::none) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        // Something may have changed the cursor meanwhile: set it again.
        QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    }
    g_current = shape;
    return previous;
}

}  // namespace native
