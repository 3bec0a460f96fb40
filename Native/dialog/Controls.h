#pragma once
// The built-in dialog and control classes, internal to the layer.

#include <QPointer>
#include <QWidget>

#include "native/Dialogs.h"
#include "native/Types.h"
#include "native/Windows.h"

namespace native {

// Registers "#32770" (dialogs) and the control classes; called once, before the first class lookup.
void registerBuiltInClasses();

// The class procedures.
LRESULT dialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT editProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT staticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT comboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT trackbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT progressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT tooltipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr char16_t kDialogClass[] = u"#32770";

// Puts the widget into the control's host, filling its client area, and remembers it; showText
// puts a text set with SetWindowText into the widget.
void adoptControlWidget(HWND control, QWidget* widget, void (*showText)(HWND control));
// The widget of a control window, or null.
QWidget* controlWidget(HWND control);
template <class T>
T* controlAs(HWND control) {
    return qobject_cast<T*>(controlWidget(control));
}
// What every control class does with the messages it leaves: Return and Escape go to the dialog,
// WM_DESTROY forgets the widget, the rest to DefWindowProc.
LRESULT controlDefault(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
// Sends WM_COMMAND (id, code) with the control to its parent.
void notifyParent(HWND control, UINT code);
// The text of the window record, and setting it without calling the control back.
QString windowText(HWND window);
void storeWindowText(HWND window, const QString& text);
DWORD windowStyle(HWND window);

// Asks the dialog for the control's colours (message WM_CTLCOLORSTATIC or WM_CTLCOLOREDIT) and
// puts the brush's colour and the text colour set on the DC into the widget's palette.
void applyControlColors(HWND control, UINT message);

// The font behind a font handle; false for a handle that is no live font.
bool fontOf(HFONT handle, QFont* out);

// The dialog a window belongs to (itself when it is one), or null; and the key handling of dialogs:
// Return presses the default button (or the button that has it), Escape sends IDCANCEL. True when
// the key was one of them and a dialog took it.
HWND dialogOf(HWND window);
bool dialogKey(HWND from, UINT virtualKey);

}  // namespace native
