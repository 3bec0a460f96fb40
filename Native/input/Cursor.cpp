// Cursors: the application-wide wait cursor, system cursors and the cursor of the window under the
// pointer.
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>

#include <array>

#include "Native/input/Cursors.h"
#include "Native/window/HostWidget.h"
#include "Native/window/WindowRecord.h"
#include "native/Cursor.h"
#include "native/Input.h"
#include "native/Messages.h"

namespace native {

struct CursorObject {
    Qt::CursorShape shape;
};

namespace {

// The shape this layer has put on Qt's override-cursor stack; at most one entry is ours.
CursorShape g_current = CursorShape::none;

// The system cursors by id (1 to 10), never freed.
std::array<CursorObject, 10> g_system{{{Qt::ArrowCursor},
                                       {Qt::IBeamCursor},
                                       {Qt::WaitCursor},
                                       {Qt::CrossCursor},
                                       {Qt::SizeAllCursor},
                                       {Qt::SizeVerCursor},
                                       {Qt::SizeHorCursor},
                                       {Qt::PointingHandCursor},
                                       {Qt::ForbiddenCursor},
                                       {Qt::BusyCursor}}};

HCURSOR g_cursor = &g_system[0];
HWND g_hot = nullptr;  // the window under the pointer as its last mouse event said

void show(HWND window, HCURSOR cursor) {
    if (HostWidget* host = hostOf(window)) {
        host->setCursor(cursor != nullptr ? QCursor(cursor->shape) : QCursor(Qt::BlankCursor));
    }
}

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

bool isCursor(HCURSOR cursor) {
    return cursor >= &g_system.front() && cursor <= &g_system.back();
}

HCURSOR LoadCursorW(HINSTANCE instance, const char16_t* id) {
    const auto n = reinterpret_cast<std::uintptr_t>(id);
    if (instance != nullptr || n < 1 || n > g_system.size()) {
        return nullptr;
    }
    return &g_system[n - 1];
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = g_cursor;
    g_cursor = cursor;
    const HWND capture = GetCapture();
    show(capture != nullptr ? capture : g_hot, cursor);
    return previous;
}

HCURSOR GetCursor() {
    return g_cursor;
}

bool GetCursorPos(POINT* point) {
    if (point == nullptr || !canSetCursor()) {
        return false;
    }
    const QPoint p = QCursor::pos();
    *point = POINT{p.x(), p.y()};
    return true;
}

bool SetCursorPos(int x, int y) {
    if (!canSetCursor()) {
        return false;
    }
    QCursor::setPos(x, y);
    return true;
}

void applyCursor(HWND window, HCURSOR cursor) {
    g_cursor = cursor;
    show(window, cursor);
}

void noteWindowUnderPointer(HWND window) {
    g_hot = window;
}

}  // namespace native
