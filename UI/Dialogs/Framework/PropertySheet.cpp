/*
 * Runs a modal property sheet and turns its window messages into calls on the object that runs it.
 * run builds the pages from dialog templates, blocks in PropertySheetW and reports how the sheet
 * ended; meanwhile pageProcedure serves the pages and hands notifications to onNotify, which
 * spreads them over the virtual operations. The callbacks get no pointer to the object and find it
 * through one global, set only while run is active. The page helpers at the end work on a page's
 * window alone.
 */
#include "UI/Dialogs/Framework/PropertySheet.h"

#include <vector>

#include "Platform/WinResourceManager.h"
#include "XML/NumberFormat.h"
#include "native/Constants.h"
#include "native/Windows.h"

using namespace native;
using omString::IString;

namespace {

TpWin32PropertySheet* g_propertySheetCurrent = nullptr;

}  // namespace

void TpWin32PropertySheet::adjustHeader(PROPSHEETHEADERW*) {}
int TpWin32PropertySheet::onApply(HWND, NMHDR*, LRESULT*) {
    return 0;
}
void TpWin32PropertySheet::onHelp(HWND, NMHDR*, LRESULT*) {}
int TpWin32PropertySheet::onKillActive(HWND, NMHDR*, LRESULT*) {
    return 0;
}
int TpWin32PropertySheet::onQueryCancel(HWND, NMHDR*, LRESULT*) {
    return 0;
}
void TpWin32PropertySheet::onReset(HWND, bool, LRESULT*) {}
int TpWin32PropertySheet::onSetActive(HWND, NMHDR*, LRESULT*) {
    return 0;
}
INT_PTR TpWin32PropertySheet::onPageCommand(HWND, WPARAM, LPARAM) {
    return 0;
}
INT_PTR TpWin32PropertySheet::onInitPage(HWND) {
    return 0;
}

// The return value tells pageProcedure whether *result is an answer for the sheet. Reset and help
// are passed on but return false, so whatever their handlers put in *result is dropped. An
// override should call this one for the codes it does not handle, or the single operations and
// m_cancelled stop working.
bool TpWin32PropertySheet::onNotify(HWND page, NMHDR* header, LRESULT* result) {
    switch (header->code) {
        case PSN_SETACTIVE:
            *result = onSetActive(page, header, result);
            return true;
        case PSN_KILLACTIVE:
            *result = onKillActive(page, header, result);
            return true;
        case PSN_APPLY:
            *result = onApply(page, header, result);
            return true;
        case PSN_RESET:
            onReset(page, reinterpret_cast<const PSHNOTIFY*>(header)->lParam == 0, result);
            return false;
        case PSN_HELP:
            onHelp(page, header, result);
            return false;
        case PSN_QUERYCANCEL:
            *result = onQueryCancel(page, header, result);
            // A nonzero answer keeps the sheet open, so only an accepted query marks the run as
            // cancelled; a later query overwrites an earlier one.
            m_cancelled = *result == 0;
            return true;
        default:
            return false;
    }
}

int TpWin32PropertySheet::run(HWND parent, int a, int b) {
    // A second sheet opened from a page of the first is turned away before any state changes,
    // since the callbacks can serve just one object.
    if (g_propertySheetCurrent != nullptr) {
        return -1;
    }
    g_propertySheetCurrent = this;
    m_centred = false;
    m_cancelled = false;  // each run answers for itself
    m_sheet = nullptr;
    m_pageCount = pageCount(parent, a, b);
    if (m_pageCount <= 0) {
        g_propertySheetCurrent = nullptr;
        return -1;
    }
    // Each page's template, language library first; a missing one leaves the page without a template
    // and the sheet does not run.
    std::vector<DialogTemplate> templates(static_cast<std::size_t>(m_pageCount));
    // Both vectors get their full size up front and must not grow afterwards: the pages point into
    // templates, and the header points into pages until PropertySheetW returns.
    std::vector<PROPSHEETPAGEW> pages(static_cast<std::size_t>(m_pageCount));
    omWinResourceManager* resources = omWinResourceManager::current();
    for (int i = 0; i < m_pageCount; ++i) {
        PROPSHEETPAGEW& page = pages[static_cast<std::size_t>(i)];
        page.dwFlags = PSP_DLGINDIRECT;
        page.pfnDlgProc = pageProcedure;
        const omWinResourceData data =
            resources != nullptr ? resources->loadDialogTemplate(pageTemplate(i)) : omWinResourceData{};
        if (data && parseDialogTemplate(data.data, data.size, &templates[static_cast<std::size_t>(i)])) {
            page.pResource = &templates[static_cast<std::size_t>(i)];
        }
    }
    PROPSHEETHEADERW header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_USECALLBACK | PSH_NOCONTEXTHELP;
    header.hwndParent = parent;
    header.pszCaption = caption();
    header.nPages = static_cast<UINT>(m_pageCount);
    header.nStartPage = static_cast<UINT>(startPage);
    header.ppsp = pages.data();
    header.pfnCallback = sheetCallback;
    adjustHeader(&header);
    const INT_PTR ran = PropertySheetW(&header);
    g_propertySheetCurrent = nullptr;
    m_sheet = nullptr;
    if (ran < 0) {
        return -1;
    }
    return m_cancelled ? 2 : 1;
}

int TpWin32PropertySheet::sheetCallback(HWND sheet, UINT message, LPARAM) {
    if (message == PSCB_INITIALIZED && g_propertySheetCurrent != nullptr) {
        g_propertySheetCurrent->m_sheet = sheet;
    }
    return 0;
}

void TpWin32PropertySheet::centreOnParent() {
    RECT sheet, parent;
    const HWND parentWindow = GetParent(m_sheet);
    if (!GetWindowRect(m_sheet, &sheet) || !GetWindowRect(parentWindow, &parent)) {
        return;
    }
    // Lines up the two midpoints: a parent from 100 to 900 has its middle at 500, so a sheet 400
    // wide starts at 500 - 200 = 300. When either rectangle cannot be read, the sheet stays where
    // it is.
    const int x = (parent.left + parent.right) / 2 - (sheet.right - sheet.left) / 2;
    const int y = (parent.top + parent.bottom) / 2 - (sheet.bottom - sheet.top) / 2;
    SetWindowPos(m_sheet, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

INT_PTR TpWin32PropertySheet::pageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    TpWin32PropertySheet* sheet = g_propertySheetCurrent;
    if (sheet == nullptr) {
        return 0;
    }
    switch (message) {
        case WM_NOTIFY: {
            LRESULT result = 0;
            if (sheet->onNotify(page, reinterpret_cast<NMHDR*>(lParam), &result)) {
                // A dialog procedure's return value only says that the message was handled; the
                // answer itself travels through DWLP_MSGRESULT.
                SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
                return 1;
            }
            return 0;
        }
        case WM_INITDIALOG:
            // Pages are created when first shown, so this message can come several times in a run;
            // m_centred keeps a later page from pulling back a sheet the user has moved.
            if (sheet->m_sheet != nullptr && !sheet->m_centred) {
                sheet->centreOnParent();
                sheet->m_centred = true;
            }
            return sheet->onInitPage(page);
        case WM_COMMAND:
            return sheet->onPageCommand(page, wParam, lParam);
        default:
            return 0;
    }
}

LRESULT TpWin32PropertySheet::pageIndex(HWND page) {
    return SendMessage(m_sheet, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(page), 0);
}

int TpWin32PropertySheet::checkedRadioIndex(HWND page, int first, int last) {
    for (int id = first; id <= last; ++id) {
        if (IsDlgButtonChecked(page, id) == BST_CHECKED) {
            return id;
        }
    }
    return -1;
}

bool TpWin32PropertySheet::isPageItemChecked(HWND page, int id) {
    return IsDlgButtonChecked(page, id) == BST_CHECKED;
}

bool TpWin32PropertySheet::getPageItemInt(HWND page, int id, int* out) {
    bool ok = false;
    const UINT value = GetDlgItemInt(page, id, &ok, true);
    // When the field holds no valid number, *out keeps its old value, so a caller can preset a
    // default.
    if (ok) {
        *out = static_cast<int>(value);
    }
    return ok;
}

bool TpWin32PropertySheet::getPageItemUInt(HWND page, int id, int* out) {
    bool ok = false;
    const UINT value = GetDlgItemInt(page, id, &ok, false);
    if (ok) {
        *out = static_cast<int>(value);
    }
    return ok;
}

bool TpWin32PropertySheet::getPageItemFloat(HWND page, int id, float* out) {
    char16_t buffer[65];
    // Room for 64 characters and the terminator; longer text is cut. An empty field returns before
    // *out is touched, while text that fails to parse still overwrites it.
    const UINT length = GetDlgItemTextW(page, id, buffer, 65);
    if (length == 0) {
        return false;
    }
    // The user's numeric conventions, for this thread only.
    double value = 0.0;
    const bool read = omNumberFormat::parseLeading(IString(buffer, length), &value, true);
    *out = static_cast<float>(value);
    return read;
}

bool TpWin32PropertySheet::setPageItemNumber(HWND page, int id, float value, int decimals, bool trimZeros) {
    omNumberFormat format;
    format.kind = omNumberFormat::kPlain;
    format.decimals = decimals;
    format.trimZeros = trimZeros;
    return SetDlgItemTextW(page, id, omNumberFormat::format(format, value, true).c_str());
}
