// The main frame: creation at the saved place, closing, drops, the wheel and the application messages.
#include "App/Windows/PindleWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "App/Windows/FrameController.h"
#include "App/Windows/HotkeyRouting.h"
#include "App/Windows/WinEventFilter.h"
#include "App/Windows/WindowMessages.h"
#include "Base/ProductInfo.h"
#include "Platform/ResourceManager.h"
#include "Platform/WinHTTPRequest.h"
#include "native/GlobalMemory.h"
#include "native/Resources.h"
#include "native/Input.h"
#include "native/Messages.h"

using namespace native;
namespace msg = TpWindowMessage;

namespace {

// The constructor points this at the newest frame, and the destructor clears it only if it still
// names the object being destroyed, so destroying an older frame leaves a newer one registered. It
// is null while no frame is registered, which readers have to allow for.
TpWin32PindleWindow* g_frame = nullptr;
// Any of these pointers may be null, so each is tested before it is called. setHooks() replaces
// the whole set: a pointer left out of the new set is dropped, not kept from the old one.
TpWin32PindleWindow::Hooks g_pindleWindowHooks;

constexpr unsigned kFrameIcon = 201;
constexpr char16_t kNormalPositionKey[] = u"Pindle Window Normal Position";

// Only regular files (through links) are handed on: a directory, a FIFO or a device would block or
// make no sense as a document.
bool isRegularFile(const omString::IString& path) {
    const QString name = QString::fromStdU16String(std::u16string(path.c_str(), static_cast<std::size_t>(path.length())));
    struct stat st {};
    // A failing stat(), as for a dangling link or a missing file, counts as not regular, so the
    // name is dropped without an error.
    return ::stat(name.toLocal8Bit().constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A modal window over the frame takes the keyboard: the release of a held key goes to it and never
// reaches the key routing, so the hold ends as the frame is blocked, as it does when deactivated.
class HoldEndsWhenBlocked final : public QObject {
public:
    // The host widget becomes the QObject parent, so Qt deletes the filter together with the
    // widget and nobody else may own it.
    HoldEndsWhenBlocked(HWND frame, QWidget* host) : QObject(host), m_frame(frame) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A destroyed frame's host lingers, hidden, until its deferred deletion.
        if (event->type() == QEvent::WindowBlocked && hostWidget(m_frame) == watched) {
            if (TpHotkeyRouting* hotkeys = TpHotkeyRouting::current()) {
                hotkeys->releaseHeldKey();
            }
        }
        // False lets the event go on to the widget; the filter only observes.
        return false;
    }

private:
    HWND m_frame;
};

}  // namespace

// The key doubles as the fallback text: with no resource manager even after instance() has run,
// the caller gets the key itself back.
omString::IString localizedText(const char16_t* key) {
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    omResourceManager* resources = omResourceManager::current;
    const omString::IString k(key);
    return resources != nullptr ? resources->localizedString(k, k) : k;
}

TpWin32PindleWindow::TpWin32PindleWindow(TpFrameController* controller)
    : m_controller(controller),
      m_normalPosition(omUserPreference::registerRect(kNormalPositionKey, omPreferenceRect{0, 0, 0, 0})) {
    // Registers a raw pointer to this object, so the destructor has to remove it again before the
    // object is gone.
    omPreferenceResetEventHandler::addHandler(this);
    g_frame = this;
}

TpWin32PindleWindow::~TpWin32PindleWindow() {
    omPreferenceResetEventHandler::removeHandler(this);
    for (const auto& [id, sub] : m_hiddenSubMenus) {
        // A hidden submenu is no longer attached to the bar, so destroying the bar would not free
        // it. One that is still shown goes with the bar and must not be destroyed here as well.
        if (sub != nullptr && m_hidden[id]) {
            DestroyMenu(sub);
        }
    }
    // Cleared before the window is destroyed, so that code reached by the messages DestroyWindow()
    // sends finds no current frame instead of a half-destroyed one.
    if (g_frame == this) {
        g_frame = nullptr;
    }
    if (IsWindow(handle())) {
        DestroyWindow(handle());
    }
    // A window destroys the menu attached to it, so the bar usually no longer exists here.
    // IsMenu() leaves the case of a bar whose window was never created.
    if (m_bar != nullptr && IsMenu(m_bar)) {
        DestroyMenu(m_bar);
    }
}

TpWin32PindleWindow* TpWin32PindleWindow::current() { return g_frame; }

TpFrameController* TpWin32PindleWindow::currentController() {
    return g_frame != nullptr ? g_frame->m_controller : nullptr;
}

void TpWin32PindleWindow::setHooks(const Hooks& hooks) { g_pindleWindowHooks = hooks; }

const char16_t* TpWin32PindleWindow::windowClassName() {
    // The static keeps the string alive for the rest of the program, so the returned pointer stays
    // valid.
    static const std::u16string name =
        QString::fromLatin1(omProduct::kReverseDomainId).toStdU16String() + u".TpWin32PindleWindowQuillsteadPro8";
    return name.c_str();
}

bool TpWin32PindleWindow::create() {
    const HICON icon = LoadIconW(GetModuleHandle(nullptr), MAKEINTRESOURCE(kFrameIcon));
    if (!registerWindowClass(windowClassName(), icon, LoadCursorW(nullptr, IDC_ARROW), CS_HREDRAW | CS_VREDRAW)) {
        return false;
    }
    m_bar = buildMenus();
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
    // GetKeyState() is negative while the key is down: holding Ctrl at start skips the saved place
    // and leaves the position and size to the system.
    if (GetKeyState(VK_CONTROL) >= 0) {
        RECT saved{m_normalPosition.left, m_normalPosition.top, m_normalPosition.right, m_normalPosition.bottom};
        // The registered default of four zeros fails this test, so a first start keeps
        // CW_USEDEFAULT. A saved 100, 50, 1300, 850 that the monitor fit leaves alone gives x 100,
        // y 50, width 1200 and height 800.
        if (saved.right > saved.left && saved.bottom > saved.top) {
            fitRectToMonitor(saved);
            x = saved.left;
            y = saved.top;
            width = saved.right - saved.left;
            height = saved.bottom - saved.top;
        }
    }
    if (!createAt(windowClassName(), kProductTitle, m_bar, WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, 0, nullptr, x, y, width,
                  height)) {
        return false;
    }
    if (!loadAccelerators(kAcceleratorResource)) {
        DestroyWindow(handle());
        return false;
    }
    DragAcceptFiles(handle(), true);
    SendMessage(handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    // The window system tells the application, not a window, when it comes to the front or leaves it.
    const HWND frame = handle();
    // The host widget is the connection's context, so the connection ends when the widget is
    // deleted. The lambda captures the window handle and not this object, so it holds no pointer
    // to the frame.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, hostWidget(frame),
                     [frame](Qt::ApplicationState state) {
                         const bool active = state == Qt::ApplicationActive;
                         SendMessage(frame, WM_ACTIVATEAPP, active ? 1 : 0, active ? 1 : 0);
                     });
    // Qt tells both the frame's window and its widget; the widget's event is the one watched.
    QWidget* host = hostWidget(frame);
    host->installEventFilter(new HoldEndsWhenBlocked(frame, host));
    // The frame stands for the toolkit's main window: wheel messages addressed to it go to the panel
    // under the cursor.
    TpWinEventFilter::setPlaceholderMainWindow(handle());
    return true;
}

// ---- closing -------------------------------------------------------------------------------------
int TpWin32PindleWindow::onClose() {
    // The document is closed first, because it can refuse: then 0 is returned with the window and
    // the saved place untouched.
    if (m_controller == nullptr || !m_controller->closeDocument(true)) {
        return 0;
    }
    // Maximised, minimised or full screen, the restored rectangle is what the next start takes.
    WINDOWPLACEMENT placement;
    if (GetWindowPlacement(handle(), &placement)) {
        const RECT& normal = placement.rcNormalPosition;
        // An empty rectangle is not stored, so the last usable place survives; create() applies
        // the same test when it reads it.
        if (normal.right > normal.left && normal.bottom > normal.top) {
            m_normalPosition = omPreferenceRect{normal.left, normal.top, normal.right, normal.bottom};
        }
    }
    DestroyWindow(handle());
    return 1;
}

void TpWin32PindleWindow::onDestroy() {
    PostQuitMessage(0);
    // Ends the Qt loops that run now (a modal dialog's with the application's). With none running there
    // is nothing to end, and Qt would refuse every later loop on this thread until its own exec() ran.
    if (QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(0);
    }
}

void TpWin32PindleWindow::resetPreferences(int flags) {
    // The flags are a bit mask: 0x0C contains 0x08 and resets the window place, 0x07 does not.
    if (flags & 0x08) {
        omUserPreference::resetByName(kNormalPositionKey);
    }
}

void TpWin32PindleWindow::postResetPreferences(int) {}

// ---- input and activation ------------------------------------------------------------------------
void TpWin32PindleWindow::onDropFiles(HDROP drop) {
    std::vector<omString::IString> names;
    // The index 0xFFFFFFFF asks for the number of dropped files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // With a null buffer the call returns the length without the terminator, hence the extra
        // character. For "a.png" that is 5, the buffer holds 6, and resizing to the 5 characters
        // copied cuts the terminator off again.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::u16string name(length + 1, u'\0');
        const UINT got = DragQueryFileW(drop, i, name.data(), length + 1);
        name.resize(got);
        // A null inside the name would end it early when it is passed on as a C string, and the
        // shortened path could name another file.
        if (!name.empty() && name.find(u'\0') == std::u16string::npos) {
            omString::IString path(name.c_str());
            if (isRegularFile(path)) {
                names.push_back(path);
            }
        }
    }
    // Frees the drop's memory, so every name has to be read before this. It runs even if no file
    // was accepted.
    DragFinish(drop);
    if (!names.empty() && m_controller != nullptr) {
        SetForegroundWindow(handle());
        m_controller->openDroppedFiles(names);
    }
}

void TpWin32PindleWindow::onMouseWheel(LPARAM position, WPARAM keysAndDelta) {
    const int lines = QApplication::wheelScrollLines();
    // More than 120 lines per notch makes the step 0, which the division below could not take; 200
    // lines, for example, gives 120 / 200 = 0.
    if (lines <= 0 || 120 / lines == 0 || m_controller == nullptr) {
        return;
    }
    const int step = 120 / lines;
    // The high word is a signed amount. Without the 16-bit cast, a notch towards the user, 0xFF88,
    // would read as 65416 instead of -120.
    int delta = static_cast<std::int16_t>(HIWORD(keysAndDelta));
    if (std::abs(delta) >= step) {
        delta /= step;
    }
    m_controller->wheelAt(GET_X_LPARAM(position), GET_Y_LPARAM(position), lines * delta);
}

void TpWin32PindleWindow::onMinimized() {
    if (TpHotkeyRouting* hotkeys = TpHotkeyRouting::current()) {
        hotkeys->releaseHeldKey();
    }
}

void TpWin32PindleWindow::onAppActivate() {
    if (handle() != nullptr) {
        BringWindowToTop(handle());
    }
    if (g_pindleWindowHooks.applicationActivated != nullptr) {
        g_pindleWindowHooks.applicationActivated(true);
    }
}

void TpWin32PindleWindow::onAppDeactivate() {
    // The key's release will go to another application, so the hold is ended here, before the hook
    // hears of the deactivation.
    if (TpHotkeyRouting* hotkeys = TpHotkeyRouting::current()) {
        hotkeys->releaseHeldKey();
    }
    if (g_pindleWindowHooks.applicationActivated != nullptr) {
        g_pindleWindowHooks.applicationActivated(false);
    }
}

void TpWin32PindleWindow::onEnable(bool enabled) {
    void (*step)() = enabled ? g_pindleWindowHooks.resumeAll : g_pindleWindowHooks.suspendAll;
    if (step != nullptr) {
        step();
    }
}

void TpWin32PindleWindow::onDisplayChange() {
    if (m_controller != nullptr) {
        m_controller->flushTabletQueue();
    }
}

void TpWin32PindleWindow::onDpiChanged() {
    if (m_controller != nullptr) {
        m_controller->displayScaleUpdated();
    }
}

// ---- application messages ------------------------------------------------------------------------
LRESULT TpWin32PindleWindow::onAppMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that carry memory hand it over: the snapshot block and the path buffer are freed
    // here even when there is no controller to use them. The gesture transform is only borrowed.
    switch (message) {
    case msg::kSnapshotImage: {
        auto block = reinterpret_cast<HGLOBAL>(lParam);
        std::vector<unsigned char> bytes;
        if (const void* data = GlobalLock(block)) {
            const auto* begin = static_cast<const unsigned char*>(data);
            // The bytes are copied while the block is locked, since the block is freed before they
            // are used. GlobalSize() may exceed the size asked for at allocation, so extra bytes
            // can follow the data. If the lock fails, the vector stays empty and nothing is
            // inserted.
            bytes.assign(begin, begin + GlobalSize(block));
            GlobalUnlock(block);
        }
        GlobalFree(block);
        if (m_controller != nullptr && wParam == 8 && !bytes.empty()) {
            m_controller->showMainWindow();
            SetForegroundWindow(handle());
            m_controller->insertSnapshot(bytes);
        }
        return 0;
    }
    case msg::kOpenDocument: {
        if (lParam == 0) {
            return 0;
        }
        // The sender must allocate this null-terminated buffer with malloc() or a relative,
        // because free() releases it.
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        const omString::IString path(buffer);
        std::free(buffer);
        if (m_controller != nullptr) {
            m_controller->showMainWindow();
            m_controller->openPath(path);
        }
        return 0;
    }
    case msg::kGestureBegin:
        // The button state changes before the hook runs, here and at the gesture's end, so a hook
        // that reads it sees the new value. It changes even when no hook is set.
        setPrimaryButtonDown(true);
        if (g_pindleWindowHooks.beginGesture != nullptr) {
            g_pindleWindowHooks.beginGesture();
        }
        return 0;
    case msg::kGestureTransform:
        if (lParam != 0 && g_pindleWindowHooks.applyGesture != nullptr) {
            // The pointer is passed on unchecked beyond null and is not freed, so the sender has
            // to keep the data alive until the hook returns.
            g_pindleWindowHooks.applyGesture(reinterpret_cast<const void*>(lParam));
        }
        return 0;
    case msg::kGestureEnd:
        setPrimaryButtonDown(false);
        if (g_pindleWindowHooks.endGesture != nullptr) {
            g_pindleWindowHooks.endGesture();
        }
        return 0;
    case msg::kGestureDoubleTap:
        if (g_pindleWindowHooks.fitToView != nullptr) {
            g_pindleWindowHooks.fitToView();
        }
        return 0;
    case msg::kWebResponse:
        omWinHTTPRequest::deliverResponse(reinterpret_cast<omWinHTTPRequest*>(wParam));
        return 0;
    case msg::kTaskMessage:
        if (g_pindleWindowHooks.processTaskMessage != nullptr) {
            g_pindleWindowHooks.processTaskMessage(wParam);
        }
        return 0;
    default:
        // Messages not handled above go to the base class, whose result is returned.
        return TpWin32Window::onAppMessage(message, wParam, lParam);
    }
}
