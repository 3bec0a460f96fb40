// "Edit": one-line and multi-line text fields, with balloon tips.
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTimer>

#include <unordered_map>

#include "Native/dialog/Controls.h"
#include "Native/window/WindowRecord.h"
#include "native/Input.h"
#include "native/Constants.h"
#include "native/Dialogs.h"
#include "native/Messages.h"

namespace native {

namespace {

// A balloon stays up this long unless the text changes or the program hides it first.
constexpr int kBalloonMs = 10000;

std::unordered_map<HWND, QPointer<QLabel>>& balloons() {
    static auto* map = new std::unordered_map<HWND, QPointer<QLabel>>;
    return *map;
}

void hideBalloon(HWND window) {
    auto it = balloons().find(window);
    if (it == balloons().end()) {
        return;
    }
    delete it->second.data();
    balloons().erase(it);
}

QString widgetText(QWidget* widget) {
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        return line->text();
    }
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        return text->toPlainText();
    }
    return QString();
}

void showEditText(HWND window) {
    QWidget* widget = controlWidget(window);
    const QString text = windowText(window);
    if (widgetText(widget) == text) {
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        // Multi-line edits break lines at "\r\n", as the program writes them.
        plain->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
}

// A class that superclasses "Edit" (or a window that subclasses one) runs its own procedure before
// the field's: it sees the keys as messages, and a WM_CHAR it does not hand on is not typed.
bool ownProcedure(HWND window) {
    Window* record = ownWindow(window);
    return record != nullptr && record->procedure != editProc;
}

bool g_charTyped = false;  // main thread: editProc took the WM_CHAR being sent

UINT keyMessageParts(QKeyEvent* key, LPARAM* lParam) {
    std::uint64_t bits = 1 | ((static_cast<std::uint64_t>(key->nativeScanCode()) & 0xFF) << 16);
    if (key->type() == QEvent::KeyRelease) {
        bits |= (std::uint64_t{1} << 30) | (std::uint64_t{1} << 31);
    } else if (key->isAutoRepeat()) {
        bits |= std::uint64_t{1} << 30;
    }
    *lParam = static_cast<LPARAM>(bits);
    return virtualKeyFromQtKey(key->key());
}

// A field outlives its window until its deferred deletion, and the window's handle may meanwhile name
// another window: only the widget the handle still shows speaks for it (its signals are blocked then).
bool stillFieldOf(HWND window, QObject* watched) {
    return controlWidget(window) == watched;
}

class KeyWatch final : public QObject {
public:
    KeyWatch(HWND window, QObject* parent) : QObject(parent), m_window(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
            !stillFieldOf(m_window, watched) || !ownProcedure(m_window)) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        LPARAM lParam = 0;
        const UINT vk = keyMessageParts(key, &lParam);
        if (event->type() == QEvent::KeyRelease) {
            // After the field has handled the key's press.
            if (vk != 0) {
                callProcedure(m_window, WM_KEYUP, vk, lParam);
            }
            return false;
        }
        if (vk != 0) {
            callProcedure(m_window, WM_KEYDOWN, vk, lParam);
        }
        const QString text = key->text();
        if (text.isEmpty() || (text.at(0).unicode() < 0x20 && text.at(0).unicode() != 8)) {
            return false;
        }
        g_charTyped = false;
        callProcedure(m_window, WM_CHAR, text.at(0).unicode(), lParam);
        return !g_charTyped;  // refused: the field never sees it
    }

private:
    HWND m_window;
};

// The focus changes of the field become EN_SETFOCUS and EN_KILLFOCUS.
class FocusWatch final : public QObject {
public:
    FocusWatch(HWND window, QObject* parent) : QObject(parent), m_window(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!stillFieldOf(m_window, watched)) {
            return false;
        }
        if (event->type() == QEvent::Show) {
            // Read-only fields ask as labels do.
            const bool readOnly = (windowStyle(m_window) & ES_READONLY) != 0;
            applyControlColors(m_window, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
        } else if (event->type() == QEvent::FocusIn) {
            // A field with its own procedure hears of the focus as a window does.
            if (ownProcedure(m_window) && GetFocus() != m_window) {
                SetFocus(m_window);
            }
            notifyParent(m_window, EN_SETFOCUS);
        } else if (event->type() == QEvent::FocusOut) {
            notifyParent(m_window, EN_KILLFOCUS);
        }
        return false;
    }

private:
    HWND m_window;
};

void changed(HWND window, const QString& text) {
    storeWindowText(window, text);
    hideBalloon(window);
    notifyParent(window, EN_CHANGE);
}

void createEdit(HWND window) {
    const DWORD style = windowStyle(window);
    QWidget* widget = nullptr;
    if ((style & ES_MULTILINE) != 0) {
        auto* plain = new QPlainTextEdit;
        plain->setReadOnly((style & ES_READONLY) != 0);
        plain->setLineWrapMode((style & ES_AUTOHSCROLL) != 0 ? QPlainTextEdit::NoWrap
                                                             : QPlainTextEdit::WidgetWidth);
        QObject::connect(plain, &QPlainTextEdit::textChanged, plain,
                         [window, plain] { changed(window, plain->toPlainText()); });
        widget = plain;
    } else {
        auto* line = new QLineEdit;
        line->setReadOnly((style & ES_READONLY) != 0);
        line->setFrame((style & WS_BORDER) != 0);
        line->setAlignment((style & ES_RIGHT) != 0    ? Qt::AlignRight
                           : (style & ES_CENTER) != 0 ? Qt::AlignHCenter
                                                      : Qt::AlignLeft);
        if ((style & ES_PASSWORD) != 0) {
            line->setEchoMode(QLineEdit::Password);
        }
        if ((style & ES_NUMBER) != 0) {
            line->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), line));
        }
        QObject::connect(line, &QLineEdit::textChanged, line,
                         [window](const QString& text) { changed(window, text); });
        line->installEventFilter(new KeyWatch(window, line));
        widget = line;
    }
    widget->installEventFilter(new FocusWatch(window, widget));
    adoptControlWidget(window, widget, showEditText);
    showEditText(window);
}

LRESULT showBalloon(HWND window, const EDITBALLOONTIP* tip) {
    QWidget* widget = controlWidget(window);
    if (widget == nullptr || tip == nullptr || tip->cbStruct != sizeof(EDITBALLOONTIP)) {
        return 0;
    }
    hideBalloon(window);
    const QString title = QString::fromUtf16(tip->pszTitle != nullptr ? tip->pszTitle : u"");
    const QString text = QString::fromUtf16(tip->pszText != nullptr ? tip->pszText : u"");
    auto* label = new QLabel(widget, Qt::ToolTip | Qt::FramelessWindowHint);
    label->setTextFormat(Qt::PlainText);
    label->setText(title.isEmpty() ? text : title + QLatin1Char('\n') + text);
    label->setAccessibleName(title);
    label->setWordWrap(true);
    label->setMaximumWidth(300);
    label->setMargin(6);
    label->adjustSize();
    label->move(widget->mapToGlobal(QPoint(0, widget->height())));
    label->show();
    QTimer::singleShot(kBalloonMs, label, [window, label] {
        if (balloons()[window] == label) {
            hideBalloon(window);
        }
    });
    balloons()[window] = label;
    return 1;
}

}  // namespace

std::u16string balloonTipText(HWND edit) {
    auto it = balloons().find(edit);
    if (it == balloons().end() || it->second.isNull()) {
        return std::u16string();
    }
    return it->second->text().toStdU16String();
}

LRESULT editProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            createEdit(window);
            return 0;
        case EM_SHOWBALLOONTIP:
            return showBalloon(window, reinterpret_cast<const EDITBALLOONTIP*>(lParam));
        case EM_HIDEBALLOONTIP:
            hideBalloon(window);
            return 1;
        case EM_SETREADONLY:
            if (auto* line = controlAs<QLineEdit>(window)) {
                line->setReadOnly(wParam != 0);
            } else if (auto* plain = controlAs<QPlainTextEdit>(window)) {
                plain->setReadOnly(wParam != 0);
            }
            return 1;
        case EM_SETSEL:
            if (auto* line = controlAs<QLineEdit>(window)) {
                const int length = static_cast<int>(line->text().size());
                int start = static_cast<int>(static_cast<LPARAM>(wParam));
                int end = static_cast<int>(lParam);
                if (start < 0) {
                    line->deselect();
                    return 0;
                }
                if (end < 0 || end > length) {
                    end = length;
                }
                start = std::min(start, length);
                line->setSelection(std::min(start, end), std::abs(end - start));
            }
            return 0;
        case EM_GETSEL:
            if (auto* line = controlAs<QLineEdit>(window)) {
                const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
                const int end = line->hasSelectedText() ? line->selectionEnd() : start;
                return MAKELPARAM(start, end);
            }
            return 0;
        case WM_KEYDOWN:
            // A multi-line field keeps Return for itself.
            if (wParam == VK_RETURN && (windowStyle(window) & ES_MULTILINE) != 0) {
                return 0;
            }
            break;
        case WM_CHAR:
            // The field types the character itself once the key reaches it.
            g_charTyped = true;
            return 0;
        case WM_NCDESTROY:
            hideBalloon(window);
            break;
        default:
            break;
    }
    return controlDefault(window, message, wParam, lParam);
}

}  // namespace native
