#pragma once
// TpWin32PindleWindow: the program's one top-level native window, the main frame with the menu bar,
// whose client area the canvas window fills. The window controller creates it, owns it and is its
// only client. The frame builds its menus from the menu resource and adapts them to the environment
// and the open document, greys and checks items when a menu opens, runs menu commands through the
// command handlers, shows the current hotkeys in the item texts, and takes the application messages
// that the single-instance server, the gesture thread, the web client and threaded tasks send it.
// Main thread only.

#include <map>
#include <vector>

#include "App/Windows/Win32Window.h"
#include "Base/String.h"
#include "XML/UserPreferences.h"

class TpFrameController;

inline constexpr char16_t kProductTitle[] = u"Quillstead Pro";

// The text of a key in the "Localizable" table; the key itself when it has no entry.
omString::IString localizedText(const char16_t* key);

class TpWin32PindleWindow : public TpWin32Window, public omPreferenceResetEventHandler {
public:
    // Menu command numbers the frame itself names.
    enum MenuId : int {
        kHelp = 33016,
        kAbout = 33018,
        kOpenRecovery = 33025,
        kWhatsNew = 33029,
        kFirstRecentFile = 33074,
        kBlog = 33183,
        kAskQuestions = 33186,
        kOnline = 33118,
        kArea = 33176,
        kCheckForUpdates = 33182,
        kFreeExtras = 33259,
        kAnimationTimeline = 33208,
        kSaveCopyAs = 33022,
        kExportCurrentFrame = 33247,
        kExportFlipbook = 33249,
        kUndo = 33008,
        kRedo = 33009,
        kCut = 33010,
        kCopy = 33011,
        kPaste = 33012,
        kClear = 33013,
        kSelectAll = 33014,
        kMirrorLayer = 33141,
        kFlipLayer = 33140,
    };
    static constexpr unsigned kMenuResource = 1001;
    static constexpr char16_t kAcceleratorResource[] = u"IDR_PINDLE_MENU_ACCEL";

    explicit TpWin32PindleWindow(TpFrameController* controller);
    ~TpWin32PindleWindow() override;

    // Registers the class, builds the menus, creates the frame at its saved place and loads its
    // accelerators. False when any of that fails.
    bool create();
    static const char16_t* windowClassName();
    // The frame that exists now (there is at most one), and its controller.
    static TpWin32PindleWindow* current();
    static TpFrameController* currentController();
    TpFrameController* controller() const { return m_controller; }

    // ---- menus ---------------------------------------------------------------------------------
    omString::IString menuTextForCommand(int commandId);
    void updateMenuHotkeyLabel(int commandId, int key);
    void enableMenuBar(bool enabled);
    void refreshDocumentMenus();
    native::HMENU menuBar() const { return m_bar; }
    native::HMENU fileMenu() const { return m_file; }
    native::HMENU windowMenu() const { return m_window; }
    native::HMENU helpMenu() const { return m_help; }
    native::HMENU editMenu() const { return m_edit; }
    native::HMENU imageMenu() const { return m_image; }
    native::HMENU viewMenu() const { return m_view; }
    native::HMENU actionMenu() const { return m_action; }
    native::HMENU debugMenu() const { return m_debug; }
    // Runs the menu item whose text shows this key (a virtual key with Qt modifier bits) as its
    // shortcut, as an accelerator would: the states are refreshed first and a greyed item takes the
    // key without running. False when no item shows the key.
    bool runMenuShortcut(native::UINT virtualKey, int modifiers);

    // ---- overrides -------------------------------------------------------------------------------
    void onMinimized() override;
    void onMouseWheel(native::LPARAM position, native::WPARAM keysAndDelta) override;
    void onDisplayChange() override;
    void onDpiChanged() override;
    int onClose() override;
    void onCommand(int id, int code) override;
    void onDestroy() override;
    void onDropFiles(native::HDROP drop) override;
    void onInitMenu(native::HMENU menu) override;
    void onAppActivate() override;
    void onAppDeactivate() override;
    void onEnable(bool enabled) override;
    native::LRESULT onAppMessage(native::UINT message, native::WPARAM wParam, native::LPARAM lParam) override;

    void resetPreferences(int flags) override;
    void postResetPreferences(int flags) override;

    // What the frame reaches above it: the touch-gesture recognisers, the view controller's gesture
    // steps and the threaded tasks' main-thread step, installed by their owners.
    struct Hooks {
        void (*suspendAll)() = nullptr;
        void (*resumeAll)() = nullptr;
        void (*beginGesture)() = nullptr;
        void (*applyGesture)(const void* transform) = nullptr;
        void (*endGesture)() = nullptr;
        void (*fitToView)() = nullptr;
        void (*processTaskMessage)(native::WPARAM task) = nullptr;
        // The application gained (true) or lost (false) activation.
        void (*applicationActivated)(bool active) = nullptr;
    };
    static void setHooks(const Hooks& hooks);

private:
    native::HMENU buildMenus();
    void addDebugMenuItems();
    void adjustHelpMenu();
    void refreshFileMenu(bool atBuild);
    void refreshWindowMenu(bool atBuild);
    void updateAllMenuHotkeyLabels();
    void hideMenuItem(native::HMENU menu, int id);
    void showMenuItem(native::HMENU menu, int position, int id);
    native::HMENU findMenuOfCommand(int menuCommandId);
    void updateRecentFiles();
    bool runEditControlCommand(int id);
    bool editControlItemStates();
    bool runMenuShortcutIn(native::HMENU menu, native::UINT virtualKey, int modifiers, bool ignoreShift);

    TpFrameController* m_controller;
    omPreferenceRect& m_normalPosition;
    native::HMENU m_bar = nullptr;
    native::HMENU m_file = nullptr;
    native::HMENU m_edit = nullptr;
    native::HMENU m_image = nullptr;
    native::HMENU m_view = nullptr;
    native::HMENU m_action = nullptr;
    native::HMENU m_help = nullptr;
    native::HMENU m_window = nullptr;
    native::HMENU m_debug = nullptr;
    native::HMENU m_adjust = nullptr;
    bool m_exportItemsAbsent = false;
    bool m_menusOpenedOnce = false;
    std::map<int, native::HMENU> m_hiddenSubMenus;
    std::map<int, bool> m_hidden;
    std::map<int, omString::IString> m_hiddenTexts;
};
