// Cursors: the application-wide wait cursor, system cursors and the cursor of the window under the
// pointer.
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>

#include <array>
#include <set>

#include "Native/input/Cursors.h"
#include "Native/window/HostWidget.h"
#include "Native/window/WindowRecord.h"
#include "native/Cursor.h"
#include "native/Input.h"
#include "native/Messages.h"

namespace native {

struct CursorObject {
    Qt::CursorShape shape;
    QCursor* picture = nullptr;  // Qt::BitmapCursor: a made cursor, owned
};

namespace {

// The shape this layer has put on Qt's override-cursor stack; at most one entry is ours.
CursorShape g_current = CursorShape::none;

// The system cursors by id (1 to 10), never freed.
std::array<CursorObject, 10> g_system{{{Qt::ArrowCursor, nullptr},
                                       {Qt::IBeamCursor, nullptr},
                                       {Qt::WaitCursor, nullptr},
                                       {Qt::CrossCursor, nullptr},
                                       {Qt::SizeAllCursor, nullptr},
                                       {Qt::SizeVerCursor, nullptr},
                                       {Qt::SizeHorCursor, nullptr},
                                       {Qt::PointingHandCursor, nullptr},
                                       {Qt::ForbiddenCursor, nullptr},
                                       {Qt::BusyCursor, nullptr}}};

HCURSOR g_cursor = &g_system[0];

// The made cursors, alive until DestroyCursor (main thread only).
std::set<HCURSOR>& madeCursors() {
    static auto* set = new std::set<HCURSOR>;
    return *set;
}
HWND g_hot = nullptr;  // the window under the pointer as its last mouse event said

void show(HWND window, HCURSOR cursor) {
    if (HostWidget* host = hostOf(window)) {
        if (cursor == nullptr) {
            host->setCursor(QCursor(Qt::BlankCursor));
        } else {
            host->setCursor(cursor->shape == Qt::BitmapCursor ? *cursor->picture : QCursor(cursor->shape));
        }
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
    return (cursor >= &g_system.front() && cursor <= &g_system.back()) || madeCursors().count(cursor) != 0;
}

HCURSOR CreateCursorFromPixels(const void* pixels, int width, int height, int stride, int hotX, int hotY) {
    if (pixels == nullptr || width <= 0 || height <= 0 || stride < width * 4 || !canSetCursor()) {
        return nullptr;
    }
    const QImage view(static_cast<const uchar*>(pixels), width, height, stride, QImage::Format_ARGB32_Premultiplied);
    auto* cursor = new CursorObject{Qt::BitmapCursor, new QCursor(QPixmap::fromImage(view.copy()), hotX, hotY)};
    madeCursors().insert(cursor);
    return cursor;
}

HCURSOR LoadCursorFromFileW(const char16_t* path) {
    if (path == nullptr || !canSetCursor()) {
        return nullptr;
    }
    QFile file(QString::fromUtf16(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    return CreateCursorFromCurBytes(bytes.constData(), static_cast<DWORD>(bytes.size()));
}

HCURSOR CreateCursorFromCurBytes(const void* data, DWORD size) {
    if (data == nullptr || !canSetCursor()) {
        return nullptr;
    }
    const QByteArray bytes(static_cast<const char*>(data), static_cast<qsizetype>(size));
    // The directory: reserved 0, type 2 (cursor), a count, then entries whose hot spot is at 4 and 6.
    const auto word = [&](int at) {
        return static_cast<int>(static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    if (bytes.size() < 22 || word(0) != 0 || word(2) != 2 || word(4) < 1) {
        return nullptr;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "cur");
    QImage image = reader.read();
    if (image.isNull()) {
        return nullptr;
    }
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return CreateCursorFromPixels(image.constBits(), image.width(), image.height(),
                                  static_cast<int>(image.bytesPerLine()), word(10), word(12));
}

bool DestroyCursor(HCURSOR cursor) {
    if (madeCursors().erase(cursor) == 0) {
        return false;
    }
    if (g_cursor == cursor) {
        SetCursor(&g_system[0]);
    }
    delete cursor->picture;
    delete cursor;
    return true;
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
