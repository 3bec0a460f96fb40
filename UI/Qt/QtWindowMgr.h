#pragma once
// TpQWindowMgr: the process-wide owner of the Qt tool windows. Each window lives in a slot of its own,
// made hidden on its first request by the maker its subsystem registered for the slot, kept until
// shutdown and deleted by closeAllWindows. The manager also owns the on-canvas HUD label, tells the
// windows about the main window's moves and minimising, answers the canvas's hit test, moves windows
// back into the main window, disables them while a modal native dialog runs, and marks the time during
// which a Qt dialog runs modally (the native event filter then hands every message to Qt). Main thread.

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

#include "Base/CallbackList.h"

class QDialog;
class TpQHUDText;
class TpQWindow;
class TpQWindowMgr;

namespace omUI {
class Window;
}

// Follows the toolkit main window's frame changes for the manager.
class TpQMainWindowEventsListener {
public:
    explicit TpQMainWindowEventsListener(TpQWindowMgr* manager);
    // Connects to the toolkit factory's main window unless already connected to it; nothing before
    // the main window exists.
    void follow();

    CallbackList trackingCallbacks;

private:
    void onMainWindowFrameChanged(omUI::Window* mainWindow);

    TpQWindowMgr* m_manager;
    omUI::Window* m_followed = nullptr;
};

class TpQWindowMgr {
public:
    // The window slots; 3, 5, 6 and 7 stay empty.
    enum Slot : int {
        kBrushPaletteSlot = 0,
        kBrushLibrarySlot = 1,
        kColorEditorSlot = 2,
        kBrushEditorSlot = 4,
        kCustomColorsSlot = 8,
    };
    static constexpr int kSlotCount = 9;
    // Makes a slot's window, hidden and without a parent; its subsystem registers it.
    using WindowMaker = std::function<TpQWindow*()>;

    // The program's manager, made on the first request; a test may make its own.
    static TpQWindowMgr* instance();
    TpQWindowMgr();
    virtual ~TpQWindowMgr();
    TpQWindowMgr(const TpQWindowMgr&) = delete;
    TpQWindowMgr& operator=(const TpQWindowMgr&) = delete;

    // Replaces the slot's maker; an empty one leaves the slot unfilled. A window already made stays.
    void setWindowMaker(int slot, WindowMaker maker);

    // The slot's window, made on the first request and kept until shutdown; null when the slot has no
    // maker, or after closeAllWindows.
    TpQWindow* window(int slot);
    TpQWindow* brushPalette() { return window(kBrushPaletteSlot); }
    TpQWindow* brushLibrary() { return window(kBrushLibrarySlot); }
    TpQWindow* colorEditorWindow() { return window(kColorEditorSlot); }
    TpQWindow* brushEditorDialog() { return window(kBrushEditorSlot); }
    TpQWindow* customColorsWindow() { return window(kCustomColorsSlot); }
    // The slot's window when it has been made; never makes one.
    QWidget* existingWindow(int slot) const;
    // The HUD label, made on the first request.
    TpQHUDText* hudText();

    // Closes (when opened once) and deletes every tool window and the HUD; the slots are gone after.
    void closeAllWindows();
    // "Collect Windows": every visible window is moved inside the main window's frame, aligned to its
    // right or bottom edge when it is larger.
    void keepWindowsInMainWindow();
    // Enables or disables the non-modal tool windows, around a modal native dialog.
    void setWindowsEnabled(bool enabled);
    // A visible tool window's geometry (its last row and column included) holds the screen point.
    bool isPointOverWindow(int x, int y) const;
    void onMainWindowMinimized(bool minimized);
    void onMainWindowMoved(omUI::Window* mainWindow);

    // Runs the dialog's exec() as the running modal dialog; the dialog that ran before is running again
    // after it returns, so nested runs keep the outer one marked.
    int runModalDialog(QDialog* dialog);
    bool isModalDialogRunning() const { return m_modalDialog != nullptr; }

private:
    TpQMainWindowEventsListener m_listener;
    std::vector<QPointer<QWidget>> m_windows;
    std::array<WindowMaker, kSlotCount> m_makers;
    QPointer<QWidget> m_hud;
    QDialog* m_modalDialog = nullptr;
};
