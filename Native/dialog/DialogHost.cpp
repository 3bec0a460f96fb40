// Dialog windows: creation from a template, the dialog's window procedure around the caller's
// dialog procedure, modal runs and EndDialog.
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <memory>
#include <unordered_map>

#include "Native/dialog/Controls.h"
#include "Native/window/HostWidget.h"
#include "Native/window/WindowRecord.h"
#include "native/Constants.h"
#include "native/Dialogs.h"
#include "native/LastError.h"
#include "native/Messages.h"
#include "native/Monitors.h"

namespace native {

namespace {

struct DialogState {
    DLGPROC procedure = nullptr;
    LPARAM initParam = 0;
    QFont font;
    int baseX = 4, baseY = 8;  // pixels of 4 horizontal and 8 vertical dialog units
    int defaultId = IDOK;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
};

// Main thread only, as every window with a host.
std::unordered_map<HWND, std::shared_ptr<DialogState>>& dialogs() {
    static auto* map = new std::unordered_map<HWND, std::shared_ptr<DialogState>>;
    return *map;
}

std::shared_ptr<DialogState> stateOf(HWND window) {
    auto it = dialogs().find(window);
    return it == dialogs().end() ? nullptr : it->second;
}

// The base units of a font: the average width of the Latin letters and the line height, as dialog
// units are defined.
void measure(DialogState& state, const DialogTemplate& t) {
    state.font = QFont(QString::fromStdU16String(t.fontFace), t.pointSize);
    const QFontMetrics metrics(state.font);
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    state.baseX = std::max(1, (letters / 26 + 1) / 2);
    state.baseY = std::max(1, metrics.height());
}

int unitsX(const DialogState& s, int units) {
    return (units * s.baseX + 2) / 4;
}
int unitsY(const DialogState& s, int units) {
    return (units * s.baseY + 4) / 8;
}

// The messages whose answer is the dialog procedure's own, not DWLP_MSGRESULT.
bool answersDirectly(UINT message) {
    return message == WM_INITDIALOG || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
}

LRESULT defaultDialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        SendMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
            dialogKey(window, static_cast<UINT>(wParam));
        }
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

struct CreateParams {
    const DialogTemplate* dialogTemplate;
    std::shared_ptr<DialogState> state;
};

HWND createDialog(HINSTANCE instance, const DialogTemplate* t, HWND parent, DLGPROC procedure, LPARAM initParam,
                  bool modal) {
    if (t == nullptr || procedure == nullptr || (parent != nullptr && ownWindow(parent) == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool child = (t->style & WS_CHILD) != 0;
    if (child && parent == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    watchDisplayDpi();  // dialogs follow the display's scale
    auto state = std::make_shared<DialogState>();
    state->procedure = procedure;
    state->initParam = initParam;
    state->modal = modal;
    measure(*state, *t);
    const int width = unitsX(*state, t->cx);
    const int height = unitsY(*state, t->cy);
    int x = 0, y = 0;
    if (!child) {
        // Centred on the owner, or on the primary screen without one.
        QRect area;
        if (QWidget* ownerHost = parent != nullptr ? hostWidget(parent) : nullptr) {
            area = QRect(ownerHost->mapToGlobal(QPoint(0, 0)), ownerHost->size());
        } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
            area = screen->availableGeometry();
        }
        x = area.x() + (area.width() - width) / 2;
        y = area.y() + (area.height() - height) / 2;
    }
    CreateParams params{t, state};
    const DWORD style = (t->style & ~WS_VISIBLE) | (child ? WS_CHILD : 0);
    const HWND dialog = CreateWindowExW(0, kDialogClass, t->caption.c_str(), style, x, y, width, height, parent,
                                        nullptr, instance, &params);
    if (dialog == nullptr) {
        return nullptr;
    }
    hostWidget(dialog)->setFont(state->font);
    HWND firstTabStop = nullptr;
    for (const DialogItemTemplate& item : t->items) {
        if ((item.style & 0xF) == BS_DEFPUSHBUTTON && item.className == u"Button") {
            state->defaultId = item.id;
        }
        const HWND control = CreateWindowExW(
            0, item.className.c_str(), item.text.c_str(), WS_CHILD | WS_VISIBLE | item.style, unitsX(*state, item.x),
            unitsY(*state, item.y), unitsX(*state, item.cx), unitsY(*state, item.cy), dialog,
            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)), instance, nullptr);
        if (control == nullptr) {
            DestroyWindow(dialog);
            return nullptr;
        }
        if (firstTabStop == nullptr && (item.style & WS_TABSTOP) != 0) {
            firstTabStop = control;
        }
        // A drop-down list is as tall as its field; the template's height is the list's.
        if (item.className == u"ComboBox") {
            if (QWidget* combo = controlWidget(control)) {
                const int fieldHeight = combo->sizeHint().height();
                MoveWindow(control, unitsX(*state, item.x), unitsY(*state, item.y), unitsX(*state, item.cx),
                           std::min(unitsY(*state, item.cy), fieldHeight), false);
            }
        }
    }
    // WM_INITDIALOG before the dialog shows; a non-zero answer gives the first tab stop the focus.
    if (callProcedure(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), initParam) != 0 &&
        firstTabStop != nullptr && IsWindow(firstTabStop)) {
        if (QWidget* widget = controlWidget(firstTabStop)) {
            widget->setFocus(Qt::OtherFocusReason);
        }
    }
    return IsWindow(dialog) ? dialog : nullptr;
}

bool runEnded(void* context) {
    auto* state = static_cast<DialogState*>(context);
    return state->ended;
}

}  // namespace

bool isDialogWindow(HWND window) {
    return stateOf(window) != nullptr;
}

HWND dialogOf(HWND window) {
    for (HWND w = window; w != nullptr; w = GetParent(w)) {
        if (isDialogWindow(w)) {
            return w;
        }
        Window* record = ownWindow(w);
        if (record == nullptr || record->parent == nullptr) {
            return nullptr;  // owners are not ancestors
        }
    }
    return nullptr;
}

bool dialogKey(HWND from, UINT virtualKey) {
    const HWND dialog = dialogOf(from);
    std::shared_ptr<DialogState> state = stateOf(dialog);
    if (state == nullptr) {
        return false;
    }
    // Return on a push button presses that button.
    const bool pushButton = from != dialog && controlAs<QPushButton>(from) != nullptr;
    const int id = virtualKey == VK_ESCAPE ? IDCANCEL
                   : pushButton           ? static_cast<int>(GetWindowLongPtrW(from, GWLP_ID))
                                          : state->defaultId;
    const HWND button = GetDlgItem(dialog, id);
    if (button != nullptr && !IsWindowEnabled(button)) {
        return true;  // a disabled default button takes Return and does nothing
    }
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id) & 0xFFFF, BN_CLICKED),
                reinterpret_cast<LPARAM>(button));
    return true;
}

LRESULT dialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        const auto* params = static_cast<const CreateParams*>(create->lpCreateParams);
        if (params == nullptr) {
            return -1;  // "#32770" windows come from the dialog functions only
        }
        dialogs()[window] = params->state;
        if (Window* record = ownWindow(window)) {
            record->dialog = true;
        }
        return 0;
    }
    std::shared_ptr<DialogState> state = stateOf(window);  // kept alive across the procedure
    if (state == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    const INT_PTR answer = state->procedure(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        dialogs().erase(window);
        return 0;
    }
    if (answersDirectly(message)) {
        return answer;
    }
    if (answer != 0) {
        Window* record = ownWindow(window);
        return record != nullptr ? record->msgResult : 0;
    }
    return defaultDialogMessage(window, message, wParam, lParam);
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND parent,
                                DLGPROC procedure, LPARAM initParam) {
    const HWND dialog = createDialog(instance, dialogTemplate, parent, procedure, initParam, false);
    if (dialog != nullptr && (dialogTemplate->style & WS_VISIBLE) != 0) {
        ShowWindow(dialog, SW_SHOW);
    }
    return dialog;
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure, LPARAM initParam) {
    DialogTemplate t;
    if (!loadDialogTemplate(instance, templateName, &t)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return CreateDialogIndirectParamW(instance, &t, parent, procedure, initParam);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND parent,
                                DLGPROC procedure, LPARAM initParam) {
    if (dialogTemplate != nullptr && (dialogTemplate->style & WS_CHILD) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    const HWND dialog = createDialog(instance, dialogTemplate, parent, procedure, initParam, true);
    std::shared_ptr<DialogState> state = stateOf(dialog);
    if (state == nullptr) {
        return -1;
    }
    // The owner is disabled for the run, as the dialog is shown.
    const bool ownerWasEnabled = parent != nullptr && IsWindowEnabled(parent);
    if (ownerWasEnabled) {
        EnableWindow(parent, false);
    }
    if (!state->ended) {
        ShowWindow(dialog, SW_SHOW);
        if (QWidget* host = hostWidget(dialog)) {
            host->activateWindow();
        }
        NativeLoopScope scope;
        if (!runNestedLoop(runEnded, state.get())) {
            state->result = 0;  // WM_QUIT, posted again for the loop outside
        }
    }
    if (ownerWasEnabled && IsWindow(parent)) {
        EnableWindow(parent, true);
    }
    if (IsWindow(dialog)) {
        DestroyWindow(dialog);
    }
    return state->result;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure, LPARAM initParam) {
    DialogTemplate t;
    if (!loadDialogTemplate(instance, templateName, &t)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return -1;
    }
    return DialogBoxIndirectParamW(instance, &t, parent, procedure, initParam);
}

bool EndDialog(HWND dialog, INT_PTR result) {
    std::shared_ptr<DialogState> state = stateOf(dialog);
    if (state == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    ShowWindow(dialog, SW_HIDE);
    if (state->modal && !state->ended) {
        state->ended = true;
        state->result = result;
        // The run looks at its end after each message; this one wakes it when EndDialog came from a
        // Qt event rather than from a queued message.
        PostMessage(dialog, WM_NULL, 0, 0);
    }
    return true;
}

bool MapDialogRect(HWND dialog, RECT* rect) {
    std::shared_ptr<DialogState> state = stateOf(dialog);
    if (state == nullptr || rect == nullptr) {
        return false;
    }
    rect->left = unitsX(*state, rect->left);
    rect->right = unitsX(*state, rect->right);
    rect->top = unitsY(*state, rect->top);
    rect->bottom = unitsY(*state, rect->bottom);
    return true;
}

bool IsDialogMessageW(HWND dialog, MSG* msg) {
    if (msg == nullptr || stateOf(dialog) == nullptr || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) {
        return false;
    }
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        // A multi-line edit keeps its Return; every other control gives it to the dialog.
        const bool ownReturn = msg->wParam == VK_RETURN && msg->hwnd != dialog &&
                               (windowStyle(msg->hwnd) & ES_MULTILINE) != 0 && controlWidget(msg->hwnd) != nullptr &&
                               controlWidget(msg->hwnd)->inherits("QPlainTextEdit");
        if (!ownReturn) {
            dialogKey(msg->hwnd, static_cast<UINT>(msg->wParam));
            return true;
        }
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return true;
}

}  // namespace native
