// What the built-in controls share: their widgets, notifications, texts and default handling.
#include <QApplication>
#include <QHBoxLayout>
#include <QPalette>

#include <unordered_map>

#include "Native/dialog/Controls.h"
#include "Native/gdi/GdiObjects.h"
#include "Native/window/HostWidget.h"
#include "Native/window/WindowRecord.h"
#include "native/Constants.h"
#include "native/Messages.h"

namespace native {

namespace {

// Main thread only, as every window with a host.
std::unordered_map<HWND, QPointer<QWidget>>& widgets() {
    static auto* map = new std::unordered_map<HWND, QPointer<QWidget>>;
    return *map;
}

// The font handle each control was given last.
std::unordered_map<HWND, HFONT>& controlFonts() {
    static auto* map = new std::unordered_map<HWND, HFONT>;
    return *map;
}

void registerClass(const char16_t* name, WNDPROC procedure) {
    WNDCLASSEXW windowClass;
    windowClass.lpszClassName = name;
    windowClass.lpfnWndProc = procedure;
    RegisterClassExW(&windowClass);
}

}  // namespace

struct BrushObject {
    QColor color;
    QImage pattern;  // a pattern brush: its picture, drawn from the control's origin
    bool owned = false;
};

HBRUSH CreatePatternBrushFromPixels(const void* pixels, int width, int height, int stride) {
    if (pixels == nullptr || width <= 0 || height <= 0 || stride < width * 4) {
        return nullptr;
    }
    const QImage view(static_cast<const uchar*>(pixels), width, height, stride, QImage::Format_ARGB32_Premultiplied);
    auto* brush = new BrushObject{QColor(Qt::transparent), view.copy(), true};
    return brush;
}

bool DeleteBrush(HBRUSH brush) {
    if (brush == nullptr || !brush->owned) {
        return false;
    }
    delete brush;
    return true;
}

void refreshControlColors(HWND control) {
    const bool readOnly = (windowStyle(control) & ES_READONLY) != 0;
    applyControlColors(control, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    if (QWidget* widget = controlWidget(control)) {
        widget->update();
    }
}

HBRUSH GetSysColorBrush(int index) {
    static BrushObject window{QApplication::palette().color(QPalette::Base), QImage(), false};
    static BrushObject face{QApplication::palette().color(QPalette::Window), QImage(), false};
    switch (index) {
        case COLOR_WINDOW:
            return &window;
        case COLOR_BTNFACE:
            return &face;
        default:
            return nullptr;
    }
}

void applyControlColors(HWND control, UINT message) {
    QWidget* widget = controlWidget(control);
    const HWND parent = GetParent(control);
    if (widget == nullptr || parent == nullptr) {
        return;
    }
    HDC dc = GetDC(control);
    auto* brush = reinterpret_cast<HBRUSH>(
        SendMessage(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    QPalette palette = widget->palette();
    if (brush != nullptr && !brush->pattern.isNull()) {
        palette.setBrush(QPalette::Base, QBrush(brush->pattern));
        palette.setBrush(QPalette::Window, QBrush(brush->pattern));
    } else if (brush != nullptr) {
        palette.setColor(QPalette::Base, brush->color);
        palette.setColor(QPalette::Window, brush->color);
    }
    if (dc->textColorSet) {
        const COLORREF c = dc->textColor;
        palette.setColor(QPalette::Text, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    }
    ReleaseDC(control, dc);
    widget->setPalette(palette);
}

void registerBuiltInClasses() {
    registerClass(kDialogClass, dialogWindowProc);
    registerClass(u"Button", buttonProc);
    registerClass(u"Edit", editProc);
    registerClass(u"Static", staticProc);
    registerClass(u"ComboBox", comboProc);
    registerClass(u"msctls_trackbar32", trackbarProc);
    registerClass(u"msctls_progress32", progressProc);
    registerClass(u"tooltips_class32", tooltipProc);
}

void adoptControlWidget(HWND control, QWidget* widget, void (*showText)(HWND control)) {
    QWidget* host = hostWidget(control);
    Window* record = ownWindow(control);
    if (host == nullptr || record == nullptr) {
        delete widget;
        return;
    }
    record->textChanged = showText;
    // Unlike canvases, controls show their dialog's background where their widget paints nothing.
    host->setAttribute(Qt::WA_OpaquePaintEvent, false);
    host->setAttribute(Qt::WA_NoSystemBackground, false);
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The template's size holds, whatever the widget would like.
    widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(widget);
    layout->activate();  // the widget has its size at once, before any event is handled
    // The control's widget takes the focus for it.
    host->setFocusProxy(widget);
    widgets()[control] = widget;
}

QWidget* controlWidget(HWND control) {
    auto it = widgets().find(control);
    return it == widgets().end() ? nullptr : it->second.data();
}

LRESULT controlDefault(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
            if ((wParam == VK_RETURN || wParam == VK_ESCAPE) &&
                dialogKey(control, static_cast<UINT>(wParam))) {
                return 0;
            }
            break;
        case WM_SETFONT: {
            QFont font;
            QWidget* widget = controlWidget(control);
            if (widget != nullptr && fontOf(reinterpret_cast<HFONT>(wParam), &font)) {
                widget->setFont(font);
                controlFonts()[control] = reinterpret_cast<HFONT>(wParam);
                if (LOWORD(static_cast<std::uintptr_t>(lParam)) != 0) {
                    widget->update();
                }
            }
            return 0;
        }
        case WM_GETFONT: {
            auto it = controlFonts().find(control);
            return it == controlFonts().end() ? 0 : reinterpret_cast<LRESULT>(it->second);
        }
        case WM_NCDESTROY:
            // The widget lives until its host's deferred deletion, and its handle may name another window by
            // then: what it reports (signals caught with the handle) must not reach that window.
            if (QWidget* widget = controlWidget(control)) {
                widget->blockSignals(true);
            }
            widgets().erase(control);
            controlFonts().erase(control);
            break;
        default:
            break;
    }
    return DefWindowProcW(control, message, wParam, lParam);
}

void notifyParent(HWND control, UINT code) {
    const HWND parent = GetParent(control);
    if (parent == nullptr) {
        return;
    }
    const auto id = static_cast<unsigned>(GetWindowLongPtrW(control, GWLP_ID));
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(id & 0xFFFF, code), reinterpret_cast<LPARAM>(control));
}

QString windowText(HWND window) {
    Window* record = ownWindow(window);
    return record != nullptr ? QString::fromStdU16String(record->text) : QString();
}

void storeWindowText(HWND window, const QString& text) {
    if (Window* record = ownWindow(window)) {
        record->text = text.toStdU16String();
    }
}

DWORD windowStyle(HWND window) {
    return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
}

}  // namespace native
