#pragma once
// Dialogs from templates, their items, and the built-in control classes.
//
// A template is one XML file per dialog (resource type "DIALOG"): the caption, size in dialog units,
// font, style, and the controls with their id, class, text, place and style. A dialog is a window of
// the layer whose procedure calls the caller's dialog procedure; each control is a child window of a
// built-in class ("Button", "Edit", "Static", "ComboBox", "msctls_trackbar32", "msctls_progress32")
// that holds one Qt widget. Controls tell the dialog what the user did with WM_COMMAND (BN_CLICKED,
// EN_CHANGE, EN_SETFOCUS, EN_KILLFOCUS, CBN_SELCHANGE), WM_HSCROLL / WM_VSCROLL (trackbars) and
// WM_DRAWITEM (owner-drawn buttons, from their paint). "tooltips_class32" is the tooltip popup.
//
// The dialog procedure answers non-zero for a message it handled; for WM_NOTIFY and the other
// messages whose answer matters the answer is what it put into DWLP_MSGRESULT. Unhandled, WM_CLOSE
// becomes WM_COMMAND IDCANCEL. Return in a control (not a multi-line edit) presses the default push
// button (IDOK without one), Escape sends IDCANCEL.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "native/Constants.h"
#include "native/Resources.h"
#include "native/Types.h"

namespace native {

using INT_PTR = std::intptr_t;
using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
struct DeviceContext;

// One control of a template; x, y, cx, cy in dialog units. An id of -1 names a control nobody asks
// for (labels, group boxes).
struct DialogItemTemplate {
    int id = -1;
    std::u16string className;
    std::u16string text;
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
};

struct DialogTemplate {
    std::u16string caption;
    int cx = 0, cy = 0;
    std::u16string fontFace = u"MS Shell Dlg";
    int pointSize = 8;
    DWORD style = 0;  // WS_CHILD makes a child dialog inside its parent
    std::vector<DialogItemTemplate> items;
};

// Reads a template file. False, leaving out unchanged, for anything that is not a well-formed
// template: unknown elements or style words, missing or negative sizes, sizes above 4096 units, more
// than 1024 controls, ids outside -1..65535.
bool parseDialogTemplate(const void* bytes, std::size_t size, DialogTemplate* out);
// The template of that name in the module (null: the program module) parsed; false when missing or
// malformed.
bool loadDialogTemplate(HMODULE module, LPCWSTR name, DialogTemplate* out);

// Creates the dialog and its controls hidden, sends WM_INITDIALOG with lParam initParam, then shows
// it (unless it is a child dialog without WS_VISIBLE). A top-level dialog is owned by parent. Null
// when the procedure is null, the parent is dead, or creation fails.
HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND parent,
                                DLGPROC procedure, LPARAM initParam);
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure,
                        LPARAM initParam);
// Runs the dialog modally: the owner is disabled, the calling thread's messages are delivered in a
// nested loop until EndDialog, the owner is enabled again and the dialog destroyed. The EndDialog
// result; -1 when the dialog could not be made (a missing template included). WM_QUIT ends the run
// with 0 and is posted again for the loop outside.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND parent,
                                DLGPROC procedure, LPARAM initParam);
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure,
                        LPARAM initParam);
// Ends a modal run with result once the current message is handled (the dialog is hidden at once); a
// modeless dialog is only hidden. False for a window that is no dialog.
bool EndDialog(HWND dialog, INT_PTR result);
// Whether the window is a dialog of the layer.
bool isDialogWindow(HWND window);

// Items.
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
bool SetDlgItemTextW(HWND dialog, int id, const char16_t* text);
// Copies at most size - 1 units and a terminator; the units copied, 0 for a missing item.
UINT GetDlgItemTextW(HWND dialog, int id, char16_t* buffer, int size);
bool SetDlgItemInt(HWND dialog, int id, UINT value, bool isSigned);
// The item's text as a decimal number (leading blanks skipped; a sign when isSigned); 0 with *ok false
// when the text is no number or out of range.
UINT GetDlgItemInt(HWND dialog, int id, bool* ok, bool isSigned);
bool CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks the button check and clears the other buttons first..last.
bool CheckRadioButton(HWND dialog, int first, int last, int check);
// Dialog units to pixels of the dialog's font: x · average character width / 4, y · height / 8.
bool MapDialogRect(HWND dialog, RECT* rect);
// A message for the dialog or one of its controls taken from a queue: Return and Escape become the
// dialog's commands, anything else is dispatched. True when the message was for the dialog.
bool IsDialogMessageW(HWND dialog, MSG* msg);

// The records of the control messages.
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODA_DRAWENTIRE = 1;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_FOCUS = 0x0010;
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    DeviceContext* hDC = nullptr;  // draws on the control, valid during the message
    RECT rcItem;
    UINT_PTR itemData = 0;
};

struct EDITBALLOONTIP {
    DWORD cbStruct = sizeof(EDITBALLOONTIP);
    const char16_t* pszTitle = nullptr;
    const char16_t* pszText = nullptr;
    int ttiIcon = 0;  // TTI_*
};

struct TOOLINFOW {
    UINT cbSize = sizeof(TOOLINFOW);
    UINT uFlags = 0;
    HWND hwnd = nullptr;  // the window the tool lies on
    UINT_PTR uId = 0;
    RECT rect;  // in the window's client coordinates
    HINSTANCE hinst = nullptr;
    const char16_t* lpszText = nullptr;
    LPARAM lParam = 0;
    void* lpReserved = nullptr;
};

// What WM_GETMINMAXINFO's lParam points at.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// Brushes answered to WM_CTLCOLOR*: edits ask their dialog with WM_CTLCOLORSTATIC (read-only) or
// WM_CTLCOLOREDIT when they show, with a DC whose text colour the answer may set, and take the
// brush's colour as their background.
struct BrushObject;
using HBRUSH = BrushObject*;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_BTNFACE = 15;
// A pattern brush of a picture (premultiplied BGRA, rows top-down) that a control draws as its
// background from its own origin; freed with DeleteBrush (false for any other brush).
HBRUSH CreatePatternBrushFromPixels(const void* pixels, int width, int height, int stride);
bool DeleteBrush(HBRUSH brush);
// Asks the control's parent for its colours again (WM_CTLCOLOREDIT, or WM_CTLCOLORSTATIC when read-only)
// and repaints it.
void refreshControlColors(HWND control);
// The system's brush of that colour (the palette's); never deleted.
HBRUSH GetSysColorBrush(int index);

// Fonts for WM_SETFONT: a face, a height in pixels (negative: the character height, as given) and
// a weight (400 normal, 700 bold).
struct LOGFONTW {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfWeight = 400;
    unsigned char lfItalic = 0;
    char16_t lfFaceName[32] = {};
};
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
struct FontObject;
using HFONT = FontObject*;
HFONT CreateFontIndirectW(const LOGFONTW* font);
// The font of dialogs and controls that set none (the stock GUI font).
bool GetDefaultGuiFont(LOGFONTW* out);
// False for a font that is no live font; a control still showing it keeps its look.
bool DeleteFont(HFONT font);

// Property sheets: pages of dialog templates under a tab bar, with OK and Cancel, run modally.
// Each page's dialog procedure gets WM_NOTIFY with a PSHNOTIFY: PSN_SETACTIVE when it shows,
// PSN_KILLACTIVE when it is left (a non-zero DWLP_MSGRESULT keeps it), PSN_APPLY to every created
// page on OK (non-zero keeps the sheet open), PSN_QUERYCANCEL to the current page on Cancel or the
// close box (non-zero keeps it open) and then PSN_RESET to every created page (lParam 1 for the close
// box). Pages are created when first shown.
inline constexpr UINT PSN_SETACTIVE = static_cast<UINT>(-200);
inline constexpr UINT PSN_KILLACTIVE = static_cast<UINT>(-201);
inline constexpr UINT PSN_APPLY = static_cast<UINT>(-202);
inline constexpr UINT PSN_RESET = static_cast<UINT>(-203);
inline constexpr UINT PSN_HELP = static_cast<UINT>(-205);
inline constexpr UINT PSN_QUERYCANCEL = static_cast<UINT>(-209);
inline constexpr UINT PSM_SETCURSEL = WM_USER + 101;
inline constexpr UINT PSM_HWNDTOINDEX = WM_USER + 129;
inline constexpr UINT PSCB_INITIALIZED = 1;
inline constexpr DWORD PSP_DLGINDIRECT = 0x0001;
inline constexpr DWORD PSH_PROPSHEETPAGE = 0x0008;
inline constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
inline constexpr DWORD PSH_USECALLBACK = 0x0100;
inline constexpr DWORD PSH_NOCONTEXTHELP = 0x2000000;

struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam = 0;
};

struct PROPSHEETPAGEW {
    DWORD dwSize = sizeof(PROPSHEETPAGEW);
    DWORD dwFlags = 0;
    HINSTANCE hInstance = nullptr;
    const DialogTemplate* pResource = nullptr;  // PSP_DLGINDIRECT
    DLGPROC pfnDlgProc = nullptr;
    LPARAM lParam = 0;  // WM_INITDIALOG's lParam
};

using PFNPROPSHEETCALLBACK = int (*)(HWND sheet, UINT message, LPARAM lParam);

struct PROPSHEETHEADERW {
    DWORD dwSize = sizeof(PROPSHEETHEADERW);
    DWORD dwFlags = 0;
    HWND hwndParent = nullptr;
    HINSTANCE hInstance = nullptr;
    const char16_t* pszCaption = nullptr;
    UINT nPages = 0;
    UINT nStartPage = 0;
    const PROPSHEETPAGEW* ppsp = nullptr;
    PFNPROPSHEETCALLBACK pfnCallback = nullptr;  // PSH_USECALLBACK
};

// 1 after OK, 0 after Cancel, -1 when the sheet could not be made (no pages, a page without a
// template or procedure).
INT_PTR PropertySheetW(const PROPSHEETHEADERW* header);

// Test and automation support: the text of the balloon tip shown on an edit (empty when none) and
// the text of the tip a tooltip window shows now (empty when hidden).
std::u16string balloonTipText(HWND edit);
std::u16string shownToolTipText(HWND tooltip);

}  // namespace native
