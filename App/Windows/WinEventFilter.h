#pragma once
// TpWinEventFilter: every message the main thread takes from its queue passes here before it is
// dispatched. When a window's DPI changes, its Qt widgets get the scale-change event (a Qt tool
// window first stops its updates and rescales its docking proxy). The filter lets keys through to Qt's text fields and to QML windows that capture
// input, passes everything on while a modal Qt dialog runs, and otherwise hands the message to the
// first taker among recorded-input playback, the accelerator tables (never for Delete), the hotkey
// handler and the modeless dialogs. It keeps owned windows attached to their owner, retargets the
// wheel of the placeholder main window to the child under the cursor, and turns an exception
// thrown while routing into a prompt to save the document. Main thread only.

#include <QEvent>

#include <unordered_map>

#include "native/Types.h"

class QWidget;
class QWindow;

class TpWinEventFilter {
public:
    // Input-capture modes of the QML windows.
    enum InputCapture { kCaptureNone = 0, kCaptureFull = 1, kCaptureSlider = 2 };

    TpWinEventFilter();
    ~TpWinEventFilter();
    TpWinEventFilter(const TpWinEventFilter&) = delete;
    TpWinEventFilter& operator=(const TpWinEventFilter&) = delete;

    // Installs the filter as the native layer's message filter (with Qt's widget keys forwarded).
    void install();
    void uninstall();
    static TpWinEventFilter* instance();

    // True consumes the message; the message may be retargeted in place.
    bool nativeEventFilter(native::MSG& message);
    bool routeKeysAndShortcuts(native::MSG& message);
    bool routeDialogMessage(native::MSG& message);

    static int virtualKeyToQtKey(native::UINT virtualKey);
    static int currentKeyboardModifiers();

    // Commands whose key may repeat while held.
    static bool commandAllowsRepeat(int commandId);

    // The owner given to a window when it was created, kept for windows that lose it.
    native::HWND recordedOwner(native::HWND window) const;
    // The same for Qt's own top-level windows while the filter is installed: the transient parent a
    // window had when its surface was made, given back when it is shown without one.
    QWindow* recordedTransientParent(QWindow* window) const;

    // ---- the state the filter reads from the application -----------------------------------
    static void setInputCaptureMode(int mode) { s_inputCapture = mode; }
    static int inputCaptureMode() { return s_inputCapture; }
    // The toolkit's placeholder main window, whose wheel goes to the child under the cursor.
    static void setPlaceholderMainWindow(native::HWND window) { s_placeholder = window; }
    // Shown when routing threw; the default shows the crash message and offers Save As.
    using CrashPrompt = void (*)();
    static void setCrashPrompt(CrashPrompt prompt) { s_crashPrompt = prompt; }

    // ---- Alt held alone -------------------------------------------------------------------------
    static constexpr int kAltHoldMs = 20;
    bool isAltHoldPending() const { return m_altHoldPending; }
    // The 20 ms timer ran out: when Alt went down alone and is still down, its hold command begins.
    void altHoldExpired();

private:
    bool route(native::MSG& message);
    void cancelAltHold();
    void endHoldOnRelease(const native::MSG& message);

    std::unordered_map<native::HWND, native::HWND> m_owners;
    bool m_altHoldPending = false;
    class AltTimer;
    AltTimer* m_altTimer;
    class QtWindowOwners;
    QtWindowOwners* m_qtOwners = nullptr;

    static inline int s_inputCapture = kCaptureNone;
    static inline native::HWND s_placeholder = nullptr;
    static inline CrashPrompt s_crashPrompt = nullptr;
    // The crash prompt (unless a recording plays), for routing and for window procedures that threw.
    static void promptAfterException();
    static void procedureThrew(native::UINT message, const char* what);
};
