#pragma once
// The base of the program's native dialogs: created from templates found through the resource
// manager, bound to their window handles through a process-wide registry, with the dialog messages
// handed to virtual operations by one shared dialog procedure, modal and modeless runs, the other
// windows disabled while modal dialogs run, and operations on the dialog's items.

#include <map>
#include <vector>

#include "Base/String.h"
#include "native/Dialogs.h"
#include "native/Types.h"

namespace native::Gdiplus {
class Bitmap;
}

class TpWin32Dialog {
public:
    TpWin32Dialog();
    virtual ~TpWin32Dialog();
    TpWin32Dialog(const TpWin32Dialog&) = delete;
    TpWin32Dialog& operator=(const TpWin32Dialog&) = delete;

    // Virtual operations, in slot order; the defaults do nothing, or hand a child dialog's
    // notifications to its parent dialog.
    virtual native::INT_PTR runModal(int templateId, native::HWND parent);
    virtual bool resizeBy(int dx, int dy, bool repaint);
    virtual native::INT_PTR onClose();
    virtual native::INT_PTR onCommand(int code, int id);
    virtual void onDestroy();
    virtual native::INT_PTR onHScroll(int request, int position, native::HWND scrollBar);
    virtual native::INT_PTR onInitDialog();
    virtual void onMove(int x, int y);
    virtual int onNotify(native::NMHDR* header, native::LRESULT* result);
    virtual native::INT_PTR onTimer(native::UINT_PTR id);
    virtual native::INT_PTR onVScroll(int request, int position, native::HWND scrollBar);
    virtual native::INT_PTR onDrawItem(native::DRAWITEMSTRUCT* item);
    virtual native::HBRUSH onCtlColor(native::DeviceContext* dc, native::HWND control, int kind);
    virtual void onGetMinMaxInfo(native::MINMAXINFO* info);
    virtual void onSize(int width, int height);
    virtual native::INT_PTR onEraseBackground(native::DeviceContext* dc);
    virtual void onDpiChanged();
    virtual native::INT_PTR onLButtonUp();
    virtual bool onAppMessage(native::UINT message, native::WPARAM wParam, native::LPARAM lParam);
    virtual bool onAppMessage800A(native::UINT wParam, native::UINT lParam);

    // Creation and lookup. False when the dialog has a window already, the template is missing or
    // (createChild) there is no parent dialog.
    bool createModeless(int templateId, native::HWND parent);
    bool createChild(TpWin32Dialog* parentDialog, int templateId);
    static TpWin32Dialog* fromHandle(native::HWND window);
    TpWin32Dialog* parentDialog() const;
    // Nested: only the outermost disable and the last enable act; an enable at 0 acts too.
    static void disableAllWindows(bool disable);
    // The registered modeless dialogs in registry order, for the key routing of the message filter,
    // which offers keys to the active ones (the dialog procedure follows WM_ACTIVATE).
    struct ModelessEntry {
        native::HWND window = nullptr;
        bool active = false;
    };
    static std::vector<ModelessEntry> modelessDialogs();
    static std::vector<native::HWND> modelessDialogWindows();
    // The dialog procedure every dialog of this base runs on.
    static native::INT_PTR dialogProcedure(native::HWND window, native::UINT message, native::WPARAM wParam,
                                           native::LPARAM lParam);

    native::HWND windowHandle() const { return m_window; }
    bool isModeless() const { return m_modeless; }
    bool isChildOfDialog() const { return m_childOfDialog; }

    // Items.
    bool enableItem(int id, bool enable);
    bool hideItem(int id, bool hide);
    bool isItemChecked(int id);
    native::UINT itemCheckState(int id);
    bool setItemChecked(int id, bool checked);
    bool checkRadioButton(int first, int last, int select);
    int checkedRadioId(int first, int last);
    native::HWND getItem(int id);
    int getItemInt(int id);
    native::UINT getItemUInt(int id);
    bool setItemInt(int id, int value);
    omString::IString getItemText(int id, int maxChars);
    bool setItemText(int id, const omString::IString& text);
    bool setTitle(const omString::IString& title);
    // The number at the start of the item's text, in the user's numeric conventions; *out 0 and
    // false for an empty item.
    bool getItemFloat(int id, float* out);
    bool setItemFloat(int id, float value, int precision);
    native::LRESULT trackbarPosition(int id);
    void trackbarRange(int id, int* min, int* max);
    void setTrackbarPosition(int id, int position);
    void setTrackbarRange(int id, int min, int max);
    void clearTrackbarTicks(int id, bool redraw);
    native::LRESULT setTrackbarTick(int id, int position);
    native::LRESULT setTrackbarLineSize(int id, int size);
    void setEvenTrackbarTicks(int id, int count);
    bool itemPosition(native::HWND item, native::POINT* out);
    bool itemRect(native::HWND item, native::RECT* out);
    bool setItemPosition(native::HWND item, int x, int y, bool redraw);
    bool moveItem(native::HWND item, const native::RECT& rect, bool redraw);
    void moveItemsBy(int count, const int* ids, int dx, int dy, bool redraw);
    bool windowRect(native::RECT* out);
    native::HWND parentWindow();
    bool sizeClientAndCentre(int width, int height);
    bool isTitleBarOnScreen(const native::RECT* proposed);
    void drawImageFitted(const native::DRAWITEMSTRUCT* item, native::Gdiplus::Bitmap* image);

    // Tooltips and balloon tips.
    bool addToolTip(const native::RECT& area, native::UINT_PTR toolId, const char16_t* text,
                    native::HWND target = nullptr);
    void removeToolTip(native::UINT_PTR toolId, native::HWND target = nullptr);
    bool setItemToolTip(int id, const omString::IString& text);
    native::HWND toolTipWindow() const { return m_toolTip; }
    static bool showBalloonTip(native::HWND dialog, int id, const char16_t* title, const char16_t* text,
                               int icon);
    static bool hideBalloonTip(native::HWND dialog, int id);

private:
    bool create(int templateId, native::HWND parent);

    native::HWND m_window = nullptr;
    bool m_modeless = false;
    bool m_childOfDialog = false;
    native::HWND m_toolTip = nullptr;
    bool m_active = false;  // the dialog is the active window (modeless key routing)
    bool m_runningModal = false;           // inside runModal, before the window exists
    native::HWND m_modalWindow = nullptr;  // the window this run put on the modal stack
};
