#pragma once
// A modal property sheet whose pages are dialog templates found through the resource manager. A
// derived class names the pages, their templates and the caption, and gets the page notifications.
// One sheet runs at a time.

#include "Base/String.h"
#include "native/Dialogs.h"
#include "native/Types.h"

class TpWin32PropertySheet {
public:
    TpWin32PropertySheet() = default;
    virtual ~TpWin32PropertySheet() = default;
    TpWin32PropertySheet(const TpWin32PropertySheet&) = delete;
    TpWin32PropertySheet& operator=(const TpWin32PropertySheet&) = delete;

    // Virtual operations, in slot order.
    virtual int pageCount(native::HWND parent, int a, int b) = 0;
    virtual const char16_t* caption() = 0;
    virtual native::LPCWSTR pageTemplate(int index) = 0;
    virtual void adjustHeader(native::PROPSHEETHEADERW* header);
    virtual int onApply(native::HWND page, native::NMHDR* header, native::LRESULT* result);
    virtual void onHelp(native::HWND page, native::NMHDR* header, native::LRESULT* result);
    virtual int onKillActive(native::HWND page, native::NMHDR* header, native::LRESULT* result);
    virtual int onQueryCancel(native::HWND page, native::NMHDR* header, native::LRESULT* result);
    virtual void onReset(native::HWND page, bool cancelButton, native::LRESULT* result);
    virtual int onSetActive(native::HWND page, native::NMHDR* header, native::LRESULT* result);
    virtual native::INT_PTR onPageCommand(native::HWND page, native::WPARAM wParam, native::LPARAM lParam);
    virtual native::INT_PTR onInitPage(native::HWND page);
    virtual bool onNotify(native::HWND page, native::NMHDR* header, native::LRESULT* result);

    // 1 when the sheet ended without cancelling, 2 when it was cancelled, -1 when it did not run.
    int run(native::HWND parent, int a, int b);
    native::LRESULT pageIndex(native::HWND page);
    native::HWND sheetWindow() const { return m_sheet; }
    int startPage = 0;

    // Page helpers.
    static int checkedRadioIndex(native::HWND page, int first, int last);
    static bool isPageItemChecked(native::HWND page, int id);
    static bool getPageItemInt(native::HWND page, int id, int* out);
    static bool getPageItemUInt(native::HWND page, int id, int* out);
    static bool getPageItemFloat(native::HWND page, int id, float* out);
    static bool setPageItemNumber(native::HWND page, int id, float value, int decimals, bool trimZeros);

private:
    static int sheetCallback(native::HWND sheet, native::UINT message, native::LPARAM lParam);
    static native::INT_PTR pageProcedure(native::HWND page, native::UINT message, native::WPARAM wParam,
                                         native::LPARAM lParam);
    void centreOnParent();

    native::HWND m_sheet = nullptr;
    bool m_centred = false;
    int m_pageCount = 0;
    bool m_cancelled = false;
};
