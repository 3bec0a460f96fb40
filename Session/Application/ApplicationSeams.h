#pragma once
// What the application object drives that higher folders own: the document window controller, the
// floating panels, and the steps of start and shutdown that reach the tools, marking menus, auto-save
// and touch devices. Each owner fills its part when the program starts; an empty step does nothing and
// an empty question answers no, so a program without that owner still starts and stops in order.

#include <cstdint>
#include <functional>
#include <memory>

#include "Base/CallbackList.h"
#include "Base/String.h"

// The document window controller as the application object sees it.
class TpMainWindowController {
public:
    virtual ~TpMainWindowController() = default;

    // Creates the main frame and its canvas; false when that is not possible.
    virtual bool createWindows() = 0;
    // Opens a document path; the controller's own answer.
    virtual bool openPath(const omString::IString& path) = 0;
    // Restores the auto-saved documents at the location; true when something was restored.
    virtual bool restoreDocuments(const omString::IString& location, int32_t kind) {
        (void)location, (void)kind;
        return false;
    }
    // Makes the cursor shape follow the state again (after the panels came back).
    virtual void refreshCursor() {}
    // The canvas view controller's stroke-begin and stroke-end lists and the controller's spare list;
    // null while there is no view controller.
    virtual CallbackList* canvasPressedList() { return nullptr; }
    virtual CallbackList* canvasReleasedList() { return nullptr; }
    virtual CallbackList* spareList() { return nullptr; }
    // The native handle of the main frame window, or null.
    virtual void* mainWindowHandle() { return nullptr; }
    // Greys the main frame's menu bar while a Qt message box runs, and gives it back.
    virtual void enableMenuBar(bool enabled) { (void)enabled; }
    // The main frame's menu item of the command shows this key (0: none) as its shortcut.
    virtual void updateMenuHotkeyLabel(int32_t commandId, int32_t key) { (void)commandId, (void)key; }

    // TpPindleDocument*: each document once it is shown, and each document before it closes; then the
    // main window's end, before the controller lets go of its last document.
    CallbackList newDocumentCallbacks;
    CallbackList documentClosedCallbacks;
    CallbackList mainWindowClosedCallbacks;
};

// The floating panels that hiding while drawing takes away and gives back.
enum class TpPanel : int {
    BrushPalette,
    BrushLibrary,
    BrushEditor,
    BrushResizePad,
    ColorPuck,
    ColorEditor,
    LayerPane,
    Lagoon,
    ToolPane,
    ToolOptions,
    Timeline,
    CustomColors,
};

class TpPanelControl {
public:
    virtual ~TpPanelControl() = default;
    // For the lagoon: true while it is not hidden.
    virtual bool isVisible(TpPanel panel) = 0;
    // The resize pad and the colour puck go through their visibility toggles.
    virtual void setVisible(TpPanel panel, bool visible) = 0;
    // The shown state stored for the next start of the resize pad, the colour puck and the lagoon.
    virtual void storeShown(TpPanel panel, bool shown) { (void)panel, (void)shown; }
};

// The steps of start and shutdown that belong to other folders, in the order they run.
struct TpApplicationSteps {
    // ---- start ----
    std::function<void()> refreshHotkeyTexts;
    std::function<void()> registerBrushCommands;
    std::function<void()> createMarkingMenus;
    std::function<void()> deleteMarkingMenus;
    std::function<std::unique_ptr<TpMainWindowController>()> createWindowController;
    std::function<void()> initializeToolManager;
    std::function<void()> startAutoSave;
    // The previous run ended uncleanly and auto-save is on.
    std::function<bool()> previousRunUnclean;
    // The restorable auto-save; false when there is none.
    std::function<bool(omString::IString& location, int32_t& kind)> restorableAutoSave;
    // The restore question; empty: the program's Yes/No message box.
    std::function<bool(const omString::IString& text)> askRestore;
    std::function<void()> writeUncleanShutdownFlag;
    std::function<void()> finishPendingToolOperations;
    // Submits and performs File New for a still image; empty: the command manager's recorder request.
    std::function<void()> fileNew;
    std::function<void()> initializeColorPuck;
    std::function<void()> initializeBrushResizePad;
    std::function<void()> showStoredPanels;
    std::function<void(bool hideOnDraw)> setToolPaneAutoHide;
    std::function<void()> applyPixelPreview;
    std::function<void()> startMultiTouch;

    // ---- commands the command manager hands the application ----
    std::function<bool()> canSendMail;
    std::function<void()> sendMail;
    std::function<void()> pageSetup;
    std::function<void()> print;
    // The clipboard holds an image Paste can use; the copied images' recorded places are forgotten.
    std::function<bool()> clipboardHasImage;
    std::function<void()> clearCopiedImagePlacements;
    // "Open previous recovery" has something to open.
    std::function<bool()> hasRestorableDocuments;
    // "Collect Windows": the Qt tool windows are moved inside the main window.
    std::function<void()> keepWindowsInMainWindow;
    // The brush editor's refusal while it captures a texture (4: opening the preferences, 0: another brush).
    std::function<void(int32_t kind)> showCaptureModeMessage;
    // Edit > "Stylus Responsiveness...", and its window following the current brush.
    std::function<void()> showStylusResponsiveness;
    std::function<void()> refreshStylusResponsiveness;
    // The debug menu's paint-core information window.
    std::function<void()> showDovezUdodInfo;

    // ---- shutdown ----
    std::function<void()> stopMultiTouch;
    std::function<void()> closeToolWindows;
    std::function<void()> completePaintOperation;
    std::function<void()> removeMailFolder;
    std::function<void()> releasePaintManager;
    std::function<void()> removeUncleanShutdownFlag;

    // The OpenGL driver check; empty: the OpenGL canvas is not usable.
    std::function<bool()> openGLDriverCheck;
};
