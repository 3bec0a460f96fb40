#include "UI/Qt/NativeWindowHelpers.h"

#include <QDebug>
#include <QWidget>
#include <QWindow>

#include "Platform/ShellFolders.h"
#include "Toolkit/Win32/ScreenGeometry.h"
#include "Toolkit/Win32/WinFakeMainWindow.h"
#include "native/Windows.h"

native::HWND nativeWindowHandle(QWidget* widget) {
    if (widget == nullptr) {
        return nullptr;
    }
    widget->winId();
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (native::HWND handle = native::handleForWidget(w)) {
            return handle;
        }
    }
    return nullptr;
}

native::HWND mainWindowHandle() {
    omUI::WinFakeMainWindow* fake = omUI::WinFakeMainWindow::instance();
    return fake != nullptr ? fake->nativeHandle() : nullptr;
}

void makeToolWindow(QWidget* widget) {
    if (widget == nullptr) {
        return;
    }
    widget->setAttribute(Qt::WA_NativeWindow);
    widget->setAttribute(Qt::WA_NoSystemBackground);
    widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    attachToMainWindow(widget);
}

void attachToMainWindow(QWidget* widget) {
    if (widget == nullptr) {
        return;
    }
    widget->setAttribute(Qt::WA_NativeWindow);
    // Its handle from now on, so that the layer follows the window's screen and DPI.
    nativeWindowHandle(widget);
    // The frame's own QWindow, not a foreign wrapper of its handle: one per process, owned by the frame.
    const native::HWND main = mainWindowHandle();
    QWindow* transient = nullptr;
    if (QWidget* frame = native::widgetForHandle(main)) {
        frame->winId();
        transient = frame->windowHandle();
    }
    if (QWindow* own = widget->windowHandle(); own != nullptr && transient != own) {
        own->setTransientParent(transient);
    }
    // The pointer's visual feedback has no switch on this platform.
    qDebug() << "pointer feedback left as it is for" << widget->metaObject()->className();
    registerPenAndTouch(widget);
}

void registerPenAndTouch(QWidget* widget) {
    if (widget == nullptr || !omWinIsTabletPC()) {
        return;
    }
    // Press-and-hold, tap and barrel feedback and flicks have no counterpart here; touch reaches Qt as is.
    qDebug() << "pen and touch registration is not needed for" << widget->metaObject()->className();
}

void setNativeWindowEnabled(QWidget* widget, bool enabled) {
    native::EnableWindow(widget != nullptr ? nativeWindowHandle(widget) : nullptr, enabled);
}

omUI::Rectangle toolkitRectFromQt(const QRect& rect) {
    omUI::Rectangle out(rect.x(), rect.y(), rect.width(), rect.height());
    omUI::flipScreenRect(out);
    return out;
}

QRect qtRectFromToolkit(const omUI::Rectangle& rect) {
    omUI::Rectangle flipped = rect;
    omUI::flipScreenRect(flipped);
    return QRect(static_cast<int>(flipped.x()), static_cast<int>(flipped.y()), static_cast<int>(flipped.width()),
                 static_cast<int>(flipped.height()));
}
