// Property sheets: a dialog with a tab bar, the pages as child dialogs under it, OK and Cancel.
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Native/dialog/Controls.h"
#include "native/Constants.h"
#include "native/Dialogs.h"
#include "native/Messages.h"

namespace native {

namespace {

// Dialog units around the pages: the tab bar above, the button row below.
constexpr int kTabUnits = 14;
constexpr int kButtonRowUnits = 22;

// One page of a sheet. definition points into the caller's array, which must stay alive while the
// sheet runs; pageTemplate is a copy, so its style can be changed without touching the caller's.
// window stays null until the page is first activated.
struct Page {
    const PROPSHEETPAGEW* definition = nullptr;
    DialogTemplate pageTemplate;
    HWND window = nullptr;
};

// State of one running sheet. It is a local of PropertySheetW and reaches sheetProcedure through
// the WM_INITDIALOG parameter, so pointers to it hold only during that call. current is -1 until
// the first page is activated, and pageTop is the height of the tab bar in pixels.
struct Sheet {
    const PROPSHEETHEADERW* header = nullptr;
    std::vector<Page> pages;
    int current = -1;
    HWND window = nullptr;
    QTabBar* tabs = nullptr;
    int pageTop = 0;
};

// Leads from a sheet's window to its state for the messages after WM_INITDIALOG. The entry is
// added there and erased in WM_NCDESTROY.
std::unordered_map<HWND, Sheet*>& sheets() {
    static auto* map = new std::unordered_map<HWND, Sheet*>;
    return *map;
}

// Returns the page's answer to a WM_NOTIFY. A page without a window counts as answering 0, which
// switchTo, finishOk and finishCancel take as consent.
LRESULT notify(Sheet& sheet, HWND page, UINT code, LPARAM lParam = 0) {
    if (page == nullptr) {
        return 0;
    }
    PSHNOTIFY note;
    note.hdr.hwndFrom = sheet.window;
    note.hdr.code = code;
    note.lParam = lParam;
    return SendMessage(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
}

// Creates the page's window on first use and returns the same one afterwards. If creation fails
// the result is null, and the next call tries again.
HWND ensurePage(Sheet& sheet, int index) {
    Page& page = sheet.pages[static_cast<std::size_t>(index)];
    if (page.window == nullptr) {
        page.window = CreateDialogIndirectParamW(sheet.header->hInstance, &page.pageTemplate, sheet.window,
                                                 page.definition->pfnDlgProc, page.definition->lParam);
        if (page.window != nullptr) {
            RECT r;
            GetWindowRect(page.window, &r);
            // Only the size is taken from the rectangle, because its corner is in screen
            // coordinates while the page is placed relative to the sheet.
            MoveWindow(page.window, 0, sheet.pageTop, r.right - r.left, r.bottom - r.top, false);
        }
    }
    return page.window;
}

// Doesn't ask the old page whether it may be left; switchTo does that first. An index out of range
// changes nothing.
void activate(Sheet& sheet, int index) {
    if (index < 0 || index >= static_cast<int>(sheet.pages.size())) {
        return;
    }
    if (sheet.current >= 0) {
        ShowWindow(sheet.pages[static_cast<std::size_t>(sheet.current)].window, SW_HIDE);
    }
    sheet.current = index;
    const HWND page = ensurePage(sheet, index);
    ShowWindow(page, SW_SHOW);
    if (sheet.tabs != nullptr) {
        // Moving the tab emits currentChanged, which leads to switchTo; the blocker keeps a change
        // made by code from coming back as a user's choice.
        const QSignalBlocker quiet(sheet.tabs);
        sheet.tabs->setCurrentIndex(index);
    }
    notify(sheet, page, PSN_SETACTIVE);
}

HWND currentPage(const Sheet& sheet) {
    return sheet.current >= 0 ? sheet.pages[static_cast<std::size_t>(sheet.current)].window : nullptr;
}

// The user chose another tab: the page shown may refuse to be left.
void switchTo(Sheet& sheet, int index) {
    if (index == sheet.current) {
        return;
    }
    // After a click the tab bar has already moved when this runs, so a refusal has to put it back
    // on the page still shown.
    if (notify(sheet, currentPage(sheet), PSN_KILLACTIVE) != 0) {
        const QSignalBlocker quiet(sheet.tabs);
        sheet.tabs->setCurrentIndex(sheet.current);
        return;
    }
    activate(sheet, index);
}

// The current page may refuse first, then the pages that have a window get PSN_APPLY in order. Any
// non-zero answer keeps the sheet open, and pages never visited are not asked.
void finishOk(Sheet& sheet) {
    if (notify(sheet, currentPage(sheet), PSN_KILLACTIVE) != 0) {
        return;
    }
    for (const Page& page : sheet.pages) {
        if (page.window != nullptr && notify(sheet, page.window, PSN_APPLY) != 0) {
            return;
        }
    }
    EndDialog(sheet.window, 1);
}

// closeBox becomes the lParam of PSN_RESET: 1 for WM_CLOSE, 0 for the Cancel button. The current
// page can veto both ways out.
void finishCancel(Sheet& sheet, bool closeBox) {
    if (notify(sheet, currentPage(sheet), PSN_QUERYCANCEL) != 0) {
        return;
    }
    for (const Page& page : sheet.pages) {
        notify(sheet, page.window, PSN_RESET, closeBox ? 1 : 0);
    }
    EndDialog(sheet.window, 0);
}

INT_PTR sheetProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* sheet = reinterpret_cast<Sheet*>(lParam);
        sheet->window = window;
        sheets()[window] = sheet;
        auto* tabs = new QTabBar(hostWidget(window));
        for (const Page& page : sheet->pages) {
            tabs->addTab(QString::fromStdU16String(page.pageTemplate.caption));
        }
        RECT top{0, 0, 0, kTabUnits};
        MapDialogRect(window, &top);
        RECT client;
        GetClientRect(window, &client);
        tabs->setGeometry(0, 0, client.right, top.bottom);
        tabs->show();
        sheet->tabs = tabs;
        sheet->pageTop = top.bottom;
        // Connected after the tabs are added, because the first added tab becomes current and
        // would emit the signal before a start page is chosen. The handler captures the window and
        // looks the sheet up, so a signal after WM_NCDESTROY finds nothing.
        QObject::connect(tabs, &QTabBar::currentChanged, tabs, [window](int index) {
            if (Sheet* s = sheets().count(window) != 0 ? sheets()[window] : nullptr) {
                switchTo(*s, index);
            }
        });
        if ((sheet->header->dwFlags & PSH_USECALLBACK) != 0 && sheet->header->pfnCallback != nullptr) {
            sheet->header->pfnCallback(window, PSCB_INITIALIZED, 0);
        }
        // Needs tabs and pageTop, so it comes after both are set. The start page is clamped to the
        // last one: with 3 pages, a start of 7 opens index 2. PropertySheetW refuses zero pages,
        // so nPages - 1 can't wrap.
        activate(*sheet, static_cast<int>(std::min<UINT>(sheet->header->nStartPage, sheet->header->nPages - 1)));
        return 0;
    }
    auto it = sheets().find(window);
    if (it == sheets().end()) {
        return 0;
    }
    Sheet& sheet = *it->second;
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            finishOk(sheet);
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            finishCancel(sheet, false);
            return 1;
        }
        return 0;
    case WM_CLOSE:
        finishCancel(sheet, true);
        return 1;
    case PSM_HWNDTOINDEX: {
        auto found = std::find_if(sheet.pages.begin(), sheet.pages.end(),
                                  [wParam](const Page& p) { return p.window == reinterpret_cast<HWND>(wParam); });
        // The return value of a dialog procedure says only whether the message was handled, so the
        // index travels in DWLP_MSGRESULT.
        SetWindowLongPtrW(window, DWLP_MSGRESULT, found == sheet.pages.end() ? -1 : found - sheet.pages.begin());
        return 1;
    }
    case PSM_SETCURSEL:
        switchTo(sheet, static_cast<int>(wParam));
        return 1;
    case WM_NCDESTROY:
        sheets().erase(window);
        return 0;
    default:
        return 0;
    }
}

}  // namespace

INT_PTR PropertySheetW(const PROPSHEETHEADERW* header) {
    if (header == nullptr || header->nPages == 0 || header->ppsp == nullptr) {
        return -1;
    }
    Sheet sheet;
    sheet.header = header;
    int width = 0, height = 0;
    for (UINT i = 0; i < header->nPages; ++i) {
        const PROPSHEETPAGEW& definition = header->ppsp[i];
        if (definition.pResource == nullptr || definition.pfnDlgProc == nullptr) {
            return -1;
        }
        Page page;
        page.definition = &definition;
        page.pageTemplate = *definition.pResource;
        // A page lies inside the sheet and shows when it is chosen.
        page.pageTemplate.style = (page.pageTemplate.style & ~(WS_POPUP | WS_CAPTION | WS_VISIBLE)) | WS_CHILD;
        width = std::max(width, page.pageTemplate.cx);
        height = std::max(height, page.pageTemplate.cy);
        sheet.pages.push_back(std::move(page));
    }
    DialogTemplate frame;
    frame.caption = header->pszCaption != nullptr ? header->pszCaption : u"";
    // The minimum leaves room for both buttons: at 120 units OK starts at 10 and Cancel at 65,
    // ending at 115.
    frame.cx = std::max(width, 120);
    frame.cy = height + kTabUnits + kButtonRowUnits;
    frame.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // With a tallest page of 100 units, cy is 100 + 14 + 22 = 136 and buttonY is 118, four units
    // below the page area, which ends at 114.
    const int buttonY = frame.cy - kButtonRowUnits + 4;
    frame.items.push_back({IDOK, u"Button", u"OK", frame.cx - 110, buttonY, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP});
    frame.items.push_back({IDCANCEL, u"Button", u"Cancel", frame.cx - 55, buttonY, 50, 14, WS_TABSTOP});
    // The call is modal and returns after EndDialog, which is why it can be given the addresses of
    // the locals frame and sheet. The result is 1 after OK and 0 after Cancel.
    return DialogBoxIndirectParamW(header->hInstance, &frame, header->hwndParent, sheetProcedure,
                                   reinterpret_cast<LPARAM>(&sheet));
}

}  // namespace native
