// Window records: creation, destruction, window longs, relations, the default procedure, posting.
#include "Native/window/WindowRecord.h"

#include <QApplication>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "Native/input/PointerEvents.h"
#include "Native/menu/MenuModel.h"
#include "Native/message/ThreadQueue.h"
#include "Native/window/HostWidget.h"
#include "Native/window/Icons.h"
#include "native/Constants.h"
#include "native/LastError.h"
#include "native/Messages.h"
#include "native/Pointer.h"

namespace native {

namespace {

// Every live window by its handle, so that a stale or foreign handle is never dereferenced. Never
// destroyed: threads may still end while the process exits.
struct Windows {
    // Guards both containers below. It is not recursive, so code that holds it must not call
    // findWindow, topLevelWindows, callProcedure or anything else that locks it again.
    std::mutex mutex;
    std::unordered_map<HWND, std::unique_ptr<Window>> live;
    std::vector<HWND> topLevel;  // hosted top-level windows in creation order (main thread)
};

Windows& windows() {
    static Windows* instance = new Windows;
    return *instance;
}

HWND insert(std::unique_ptr<Window> record) {
    // Taken before the move empties the pointer. The map owns a pointer, not the record itself, so
    // the address stays the same when the map rehashes.
    HWND handle = record.get();
    Windows& w = windows();
    std::lock_guard lock(w.mutex);
    w.live.emplace(handle, std::move(record));
    return handle;
}

// False when there is no application object, when it is not a QApplication, or when the caller
// runs on another thread than the application's.
bool onGuiThread() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app != nullptr && app->thread() == QThread::currentThread();
}

std::u16string copyText(const char16_t* text) {
    return text != nullptr ? std::u16string(text) : std::u16string();
}

void removeChild(HWND parent, HWND child) {
    if (Window* p = findWindow(parent)) {
        p->children.erase(std::remove(p->children.begin(), p->children.end(), child), p->children.end());
    }
}

// Sends WM_DESTROY to a window before its children, the reverse of finishDestroy. The record is
// looked up again after the handler, which can run arbitrary code.
void sendDestroyDown(HWND window) {
    Window* record = findWindow(window);
    if (record == nullptr) {
        return;
    }
    if (record->lifecycle) {
        callProcedure(window, WM_DESTROY, 0, 0);
    }
    // Children a WM_DESTROY handler destroyed itself are out of the list already.
    if ((record = findWindow(window)) == nullptr) {
        return;
    }
    for (HWND child : std::vector<HWND>(record->children)) {
        sendDestroyDown(child);
    }
}

// Removes the window and its descendants, children first, each after its WM_NCDESTROY.
void finishDestroy(HWND window) {
    Window* record = findWindow(window);
    if (record == nullptr) {
        return;
    }
    // Iterates over a copy because each child's finishDestroy erases that child from this very
    // list through removeChild.
    for (HWND child : std::vector<HWND>(record->children)) {
        finishDestroy(child);
    }
    if (record->lifecycle) {
        callProcedure(window, WM_NCDESTROY, 0, 0);
    }
    if (record->parent != nullptr) {
        removeChild(record->parent, window);
    }
    forgetWindowState(window);
    // Null for a message-only window, and also once Qt has deleted the widget, since the record
    // holds only a QPointer.
    if (HostWidget* host = record->host.data()) {
        host->detach();
        host->hide();
        host->deleteLater();  // DestroyWindow may run inside one of the host's own events
    }
    // Declared before the lock, so it is destroyed after the lock is released. Until then the
    // record keeps its memory, and no new window can be given this address while the queue is
    // still being cleared.
    std::unique_ptr<Window> owned;
    Windows& w = windows();
    std::lock_guard lock(w.mutex);
    auto it = w.live.find(window);
    if (it != w.live.end()) {
        owned = std::move(it->second);
        w.live.erase(it);
    }
    w.topLevel.erase(std::remove(w.topLevel.begin(), w.topLevel.end(), window), w.topLevel.end());
    // A later window may get the same address: nothing queued or sent for this one may reach it.
    if (!owned) {
        return;
    }
    // The queue may already be gone, in which case there is nothing left to clear.
    if (std::shared_ptr<MessageQueue> queue = findQueue(owned->thread)) {
        queue->removeWindowMessages(window);
        queue->abortSent(window);
    }
}

}  // namespace

// The lock covers the lookup alone. What keeps the returned record alive afterwards is that its
// own thread is the one that destroys it.
Window* findWindow(HWND window) {
    Windows& w = windows();
    std::lock_guard lock(w.mutex);
    auto it = w.live.find(window);
    return it == w.live.end() ? nullptr : it->second.get();
}

// Copies the thread out under the lock, so a caller on another thread never has to touch the
// record. On failure the output is left as it was.
bool windowThread(HWND window, DWORD* thread) {
    Windows& w = windows();
    std::lock_guard lock(w.mutex);
    auto it = w.live.find(window);
    if (it == w.live.end()) {
        return false;
    }
    *thread = it->second->thread;
    return true;
}

// The gate for the functions that work on a window's fields: a dead handle and a live window of
// another thread are refused alike, with the same error. This is what keeps the fields confined to
// one thread without a lock.
Window* ownWindow(HWND window) {
    Window* record = findWindow(window);
    if (record == nullptr || record->thread != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return record;
}

// Returns a copy, so callers can create or destroy windows while they walk it. Handles in it may
// therefore be dead by the time they are reached and need a fresh lookup.
std::vector<HWND> topLevelWindows() {
    Windows& w = windows();
    std::lock_guard lock(w.mutex);
    return w.topLevel;
}

HWND CreateMessageWindow(WNDPROC procedure) {
    if (procedure == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The lifecycle flag stays false, so this window gets neither WM_DESTROY nor WM_NCDESTROY. It
    // has no host and is not listed in topLevel.
    return insert(std::make_unique<Window>(GetCurrentThreadId(), procedure));
}

// Works in a fixed order: check the arguments, register the record, build and place the host, send
// WM_CREATE, then send the size and show the window. From WM_CREATE on, handlers run that may
// destroy the window, so its existence is checked again after them.
HWND CreateWindowExW(DWORD exStyle, const char16_t* className, const char16_t* title, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    WNDCLASSEXW windowClass;
    if (!GetClassInfoExW(instance, className, &windowClass)) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // HWND_MESSAGE is a marker and not a window, so it is sorted out before any lookup. WS_CHILD
    // has no effect together with it.
    const bool messageOnly = parent == HWND_MESSAGE;
    const bool child = !messageOnly && (style & WS_CHILD) != 0;
    Window* parentRecord = nullptr;
    if (!messageOnly && parent != nullptr) {
        parentRecord = ownWindow(parent);
        // The parent or owner must belong to the calling thread. One that is being destroyed is
        // refused because its subtree has already been marked, and a window added now would miss
        // that.
        if (parentRecord == nullptr || parentRecord->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    } else if (child) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // a child needs a parent
        return nullptr;
    }
    if (!messageOnly && !onGuiThread()) {
        // Tells a process without a QApplication apart from a call made on the wrong thread.
        SetLastError(qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ? ERROR_NO_GUI
                                                                                         : ERROR_WRONG_THREAD);
        return nullptr;
    }

    auto owned = std::make_unique<Window>(GetCurrentThreadId(), windowClass.lpfnWndProc);
    Window& record = *owned;
    record.lifecycle = true;
    record.className = windowClass.lpszClassName;
    record.classCursor = windowClass.hCursor;
    record.classStyle = windowClass.style;
    // Visibility is not stored here; GetWindowLongPtrW reads it from the host when asked.
    record.style = style & ~WS_VISIBLE;
    record.exStyle = exStyle;
    record.text = copyText(title);
    record.enabled = (style & WS_DISABLED) == 0;
    if (child) {
        record.parent = parent;
        // The menu argument has two meanings: the numeric id of a child window, or the menu bar of
        // a top-level one, which is bound further down.
        record.id = reinterpret_cast<LONG_PTR>(menu);
    } else if (!messageOnly) {
        record.owner = parent;
    }
    // The record reference stays good after this move, since only ownership passes to the
    // registry. Registering first means the handle already resolves while the host is being built.
    const HWND handle = insert(std::move(owned));

    if (!messageOnly) {
        QWidget* parentHost = child ? parentRecord->host.data() : nullptr;
        auto* host = new HostWidget(handle, parentHost);
        record.host = host;
        host->setWindowTitle(QString::fromStdU16String(record.text));
        if (!child) {
            Qt::WindowFlags flags = Qt::Window;
            // The frameless flag also matters to hitTestFrame, which offers its own sizing band
            // only to windows that have it.
            if ((style & WS_POPUP) != 0) {
                flags |= Qt::FramelessWindowHint;
            }
            if (record.owner != nullptr || (exStyle & WS_EX_TOOLWINDOW) != 0) {
                flags |= Qt::Tool;
            }
            host->setWindowFlags(flags);
            if ((exStyle & WS_EX_LAYERED) != 0) {
                // What a layered window presents keeps its alpha.
                host->setAttribute(Qt::WA_TranslucentBackground);
            }
            if (Window* ownerRecord = findWindow(record.owner); ownerRecord != nullptr && ownerRecord->host) {
                // winId forces Qt to create the native window. Before that windowHandle can be
                // null, and the transient parent link needs a QWindow on both sides.
                host->winId();
                ownerRecord->host->winId();
                host->windowHandle()->setTransientParent(ownerRecord->host->windowHandle());
            }
            Windows& w = windows();
            std::lock_guard lock(w.mutex);
            w.topLevel.push_back(handle);
        } else {
            parentRecord->children.push_back(handle);
        }
        host->setEnabled(record.enabled);
        // A default x replaces y as well, whatever y was, and a default width likewise replaces
        // the height. The replaced values are also the ones WM_CREATE reports.
        if (x == CW_USEDEFAULT) {
            x = y = child ? 0 : 40;
        }
        if (width == CW_USEDEFAULT) {
            width = 640;
            height = 480;
        }
        // A child's position counts from its parent's client area, while Qt counts from the parent
        // widget's corner. With a client origin of (2, 20), a child asked for at (10, 10) is
        // placed at (12, 30).
        const QPoint origin = child && parentRecord->host ? parentRecord->host->clientOrigin() : QPoint();
        if (child) {
            host->setGeometry(x + origin.x(), y + origin.y(), std::max(width, 0), std::max(height, 0));
        } else {
            // A top-level window is placed by its frame, as SetWindowPos places it.
            host->move(x, y);
            host->resize(std::max(width, 0), std::max(height, 0));
        }
        if (!child && menu != nullptr) {
            record.menu = menu;
            bindMenuBar(handle, menu);
        }
        host->layoutChrome();
    }

    CREATESTRUCTW create;
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cx = width;
    create.cy = height;
    create.x = x;
    create.y = y;
    // Handlers get the style as the caller passed it, WS_VISIBLE included, although the record has
    // dropped that bit and the window is not shown yet.
    create.style = static_cast<LONG>(style);
    create.lpszName = title;
    create.lpszClass = record.className.c_str();
    create.dwExStyle = exStyle;
    // A result of -1 vetoes the creation. A handler that throws counts as having returned 0, so
    // creation goes on.
    if (callProcedure(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    // The record reference dangles if the handler destroyed the window, so nothing may use it
    // before this check.
    if (!IsWindow(handle)) {
        return nullptr;  // WM_CREATE destroyed it
    }
    record.created = true;
    if (!messageOnly) {
        sendSizeIfChanged(record, handle);
        if ((exStyle & WS_EX_ACCEPTFILES) != 0) {
            DragAcceptFiles(handle, true);
        }
        // WM_SIZE has run the procedure again, so the window may be gone by now. ShowWindow can
        // have the same effect, hence the last check on return.
        if ((style & WS_VISIBLE) != 0 && IsWindow(handle)) {
            ShowWindow(handle, (style & WS_MAXIMIZE) != 0 ? SW_SHOWMAXIMIZED : SW_SHOW);
        }
    }
    return IsWindow(handle) ? handle : nullptr;
}

// Runs in phases: mark the whole subtree, hide the host, send WM_DESTROY downwards, destroy the
// owned windows, then remove the records from the leaves up. Only the window's own thread gets
// past the first check.
bool DestroyWindow(HWND window) {
    Window* record = ownWindow(window);
    if (record == nullptr) {
        return false;
    }
    // A nested call from a handler reports success and leaves the work to the outer call.
    if (record->destroying) {
        return true;
    }
    // Marked first, so that handlers of the messages below cannot start a second destruction.
    std::vector<HWND> subtree{window};
    // Breadth-first over a list that grows as it is read. An index is used because the insertion
    // can reallocate the vector and invalidate iterators.
    for (std::size_t i = 0; i < subtree.size(); ++i) {
        if (Window* r = findWindow(subtree[i])) {
            r->destroying = true;
            subtree.insert(subtree.end(), r->children.begin(), r->children.end());
        }
    }
    if (record->host) {
        record->host->hide();
    }
    sendDestroyDown(window);
    // Owned windows go with their owner.
    for (HWND other : topLevelWindows()) {
        // Looked up afresh, since destroying an earlier window may have taken this one along. Each
        // owned window is completely gone before its owner gets WM_NCDESTROY.
        if (Window* r = findWindow(other); r != nullptr && r->owner == window) {
            DestroyWindow(other);
        }
    }
    finishDestroy(window);
    return true;
}

bool IsWindow(HWND window) {
    return findWindow(window) != nullptr;
}

namespace {

// Atomic because a procedure can throw on one thread while another thread installs a handler.
std::atomic<ProcedureExceptionHandler> g_procedureExceptionHandler{nullptr};

// The text is null when the thrown object is not a std::exception.
void reportProcedureException(UINT message, const char* what) {
    if (ProcedureExceptionHandler handler = g_procedureExceptionHandler.load()) {
        handler(message, what);
        return;
    }
    std::fprintf(stderr, "native: exception in the procedure for message 0x%04x: %s\n", message,
                 what != nullptr ? what : "unknown");
}

}  // namespace

ProcedureExceptionHandler setProcedureExceptionHandler(ProcedureExceptionHandler handler) {
    // Hands back the previous handler so that the caller can restore it; null brings back the
    // report on stderr.
    return g_procedureExceptionHandler.exchange(handler);
}

LRESULT callProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer is copied under the lock because SetWindowLongPtrW replaces it under the same
    // lock. A replacement made during the call takes effect from the next message.
    WNDPROC procedure = nullptr;
    {
        Windows& w = windows();
        std::lock_guard lock(w.mutex);
        auto it = w.live.find(window);
        if (it == w.live.end()) {
            return 0;
        }
        procedure = it->second->procedure;
    }
    // Outside the lock: the procedure may create, destroy or post to windows.
    try {
        // An exception from the procedure stops here and becomes a result of 0, so a sequence such
        // as DestroyWindow still runs to its end when a handler throws.
        return procedure(window, message, wParam, lParam);
    } catch (const std::exception& e) {
        reportProcedureException(message, e.what());
    } catch (...) {
        reportProcedureException(message, nullptr);
    }
    return 0;
}

LRESULT dispatchToWindow(const MSG& msg) {
    DWORD owner = 0;
    // The window may have died, or belong to another thread; either way the message is dropped
    // with a result of 0.
    if (!windowThread(msg.hwnd, &owner) || owner != GetCurrentThreadId()) {
        return 0;
    }
    return callProcedure(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

void destroyWindowsOfThread(DWORD thread, bool sendMessages) {
    std::vector<HWND> roots;
    {
        Windows& w = windows();
        std::lock_guard lock(w.mutex);
        for (auto& [handle, record] : w.live) {
            // Children are left out because destroying their root takes them along. The roots are
            // collected first since DestroyWindow takes the lock itself and erases from this map.
            if (record->thread == thread && record->parent == nullptr) {
                roots.push_back(handle);
            }
        }
    }
    if (sendMessages) {
        for (HWND root : roots) {
            // A root owned by an earlier one may be gone already; the call then just returns
            // false.
            DestroyWindow(root);
        }
        return;
    }
    Windows& w = windows();
    std::lock_guard lock(w.mutex);
    for (auto it = w.live.begin(); it != w.live.end();) {
        // No procedure is called on this path, so the lock can be held throughout. The erase
        // returns the next valid iterator.
        it = it->second->thread == thread ? w.live.erase(it) : std::next(it);
    }
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Posted under the lock, so that DestroyWindow, which clears the queue after it took the window
    // out under it, sees every message for the window that it must drop.
    Windows& w = windows();
    std::lock_guard lock(w.mutex);
    auto it = w.live.find(window);
    if (it == w.live.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    std::shared_ptr<MessageQueue> queue = findQueue(it->second->thread);
    // The record can outlast its thread's queue, which is reported as a thread error and not as a
    // bad handle.
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return false;
    }
    queue->post(MSG{window, message, wParam, lParam, tickCount()});
    return true;
}

unsigned hitTestFrame(const Window& record, int x, int y) {
    HostWidget* host = record.host.data();
    if (host == nullptr) {
        return HTNOWHERE;
    }
    // The point is in screen coordinates, so a child's rectangle is mapped to the screen first,
    // while a top-level window counts with its frame.
    const QRect frame = host->isWindow() ? host->frameGeometry() : QRect(host->mapToGlobal(QPoint(0, 0)), host->size());
    if (!frame.contains(x, y)) {
        return HTNOWHERE;
    }
    // Only a frameless top-level window has no sizing border of a window manager; it sizes from a band
    // along its own edges.
    if (record.parent != nullptr || (record.style & WS_THICKFRAME) == 0 || !host->isWindow() ||
        (host->windowFlags() & Qt::FramelessWindowHint) == 0 || host->isMaximized() || host->isFullScreen()) {
        return HTCLIENT;
    }
    // QRect's right and bottom are the last pixels inside, so both bands are equally wide. If
    // kSizingBorder were 8, a frame from 100 to 299 would size at 100 to 107 on the left and at
    // 292 to 299 on the right.
    const bool left = x < frame.left() + kSizingBorder;
    const bool right = x > frame.right() - kSizingBorder;
    const bool top = y < frame.top() + kSizingBorder;
    const bool bottom = y > frame.bottom() - kSizingBorder;
    // Corners are decided before plain edges. In a window so small that the bands overlap, top
    // wins over bottom and left over right.
    if (top) {
        return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    }
    if (bottom) {
        return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    }
    return left ? HTLEFT : right ? HTRIGHT : HTCLIENT;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* record = ownWindow(window);
    if (record == nullptr) {
        return 0;
    }
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SETCURSOR:
        // The low word of lParam is the hit-test code. A result of 1 tells the sender that the
        // cursor has been set.
        if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT && record->classCursor != nullptr) {
            applyCursor(window, record->classCursor);
            return 1;
        }
        return 0;
    case WM_GETICON:
        // The bound keeps wParam inside the two-entry icon array; being unsigned, it cannot be
        // negative.
        return wParam <= ICON_BIG ? reinterpret_cast<LRESULT>(record->icons[wParam]) : 0;
    case WM_SETICON: {
        if (wParam > ICON_BIG) {
            return 0;
        }
        // The replaced icon goes back to the caller, as nothing here frees it.
        const HICON previous = record->icons[wParam];
        record->icons[wParam] = reinterpret_cast<HICON>(lParam);
        if (record->host && record->parent == nullptr) {
            // The title bar shows the big icon, the small one while there is no big one.
            const HICON shown = record->icons[ICON_BIG] != nullptr ? record->icons[ICON_BIG] : record->icons[ICON_SMALL];
            record->host->setWindowIcon(iconOf(shown));
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_MOUSEWHEEL:
        // A parent that also leaves the wheel to this procedure passes it on in turn, so it climbs
        // until a window handles it or the top is reached.
        return record->parent != nullptr ? SendMessage(record->parent, message, wParam, lParam) : 0;
    case WM_NCHITTEST:
        // The macros sign-extend the coordinates, which are negative on a monitor left of or above
        // the primary one.
        return static_cast<LRESULT>(hitTestFrame(*record, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    case WM_POINTERDOWN:
    case WM_POINTERUPDATE:
    case WM_POINTERUP:
        return promotePointerToMouse(window, message, wParam);
    default:
        return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Bypasses the registry and the exception handling of callProcedure, so a throw travels up to
    // whoever made the outer call.
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    Window* record = ownWindow(window);
    if (record == nullptr) {
        return 0;
    }
    switch (index) {
    case GWL_STYLE: {
        // Visible and disabled are added from the live state, so the result reflects later
        // showing, hiding and enabling.
        DWORD style = record->style;
        if (record->host && record->host->isVisible()) {
            style |= WS_VISIBLE;
        }
        if (!record->enabled) {
            style |= WS_DISABLED;
        }
        return static_cast<LONG_PTR>(style);
    }
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(record->exStyle);
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(record->procedure);
    case GWLP_USERDATA:
        return record->userData;
    case GWLP_ID:
        return record->id;
    case GWLP_HWNDPARENT:
        // For a Qt widget the answer comes from Qt's transient parent and not from the record's
        // owner. It is null while the widget has no QWindow.
        if (record->qtWidget) {
            QWindow* own = record->qtWidget->windowHandle();
            return reinterpret_cast<LONG_PTR>(own != nullptr ? handleForQWindow(own->transientParent()) : nullptr);
        }
        return reinterpret_cast<LONG_PTR>(record->parent != nullptr ? record->parent : record->owner);
    case DWLP_MSGRESULT:
    case DWLP_USER:
        if (record->dialog) {
            return index == DWLP_MSGRESULT ? record->msgResult : record->dialogUser;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    Window* record = ownWindow(window);
    if (record == nullptr) {
        return 0;
    }
    // Read before the change, since the old value is the result. For GWLP_WNDPROC it is what a
    // subclassing procedure keeps to pass on to CallWindowProcW.
    const LONG_PTR previous = GetWindowLongPtrW(window, index);
    switch (index) {
    case GWL_STYLE:
        // These two bits are dropped because the host and the enabled flag hold that state;
        // writing them here neither shows nor disables the window.
        record->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_DISABLED);
        if (record->host) {
            record->host->layoutChrome();
        }
        break;
    case GWL_EXSTYLE:
        record->exStyle = static_cast<DWORD>(value);
        break;
    case GWLP_WNDPROC: {
        // Null is refused because callProcedure calls the stored pointer without testing it.
        if (value == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        Windows& w = windows();
        std::lock_guard lock(w.mutex);
        record->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    }
    case GWLP_USERDATA:
        record->userData = value;
        break;
    case GWLP_ID:
        record->id = value;
        break;
    case GWLP_HWNDPARENT: {
        const HWND owner = reinterpret_cast<HWND>(value);
        // Only a window without a parent can have an owner, and the owner must belong to this
        // thread. A null owner is accepted and clears the link.
        if (record->parent != nullptr || (owner != nullptr && ownWindow(owner) == nullptr)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        record->owner = owner;
        Window* ownerRecord = findWindow(owner);
        if (record->host) {
            record->host->winId();
            // Stays null when there is no owner or it has no host, and setting it then removes an
            // earlier transient parent.
            QWindow* transient = nullptr;
            if (ownerRecord != nullptr && ownerRecord->host) {
                ownerRecord->host->winId();
                transient = ownerRecord->host->windowHandle();
            }
            record->host->windowHandle()->setTransientParent(transient);
        } else if (record->qtWidget) {
            // Without a QWindow yet, only the record's owner changes.
            if (QWindow* own = record->qtWidget->windowHandle()) {
                if (ownerRecord != nullptr && ownerRecord->host) {
                    ownerRecord->host->winId();
                }
                own->setTransientParent(qwindowForHandle(owner));
            }
        }
        break;
    }
    case DWLP_MSGRESULT:
    case DWLP_USER:
        if (!record->dialog) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        (index == DWLP_MSGRESULT ? record->msgResult : record->dialogUser) = value;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return previous;
}

namespace {

int copyOut(const std::u16string& text, char16_t* buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    // The size includes the terminator: "Hello" into a buffer of 4 gives "Hel" and a result of 3.
    const int n = std::min(static_cast<int>(text.size()), size - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

}  // namespace

int GetClassNameW(HWND window, char16_t* buffer, int size) {
    Window* record = ownWindow(window);
    return record != nullptr ? copyOut(record->className, buffer, size) : 0;
}

bool SetWindowTextW(HWND window, const char16_t* text) {
    Window* record = ownWindow(window);
    if (record == nullptr) {
        return false;
    }
    record->text = copyText(text);
    if (record->host) {
        record->host->setWindowTitle(QString::fromStdU16String(record->text));
    }
    // Called last, when the record already holds the new text for the callback to read.
    if (record->textChanged != nullptr) {
        record->textChanged(window);
    }
    return true;
}

int GetWindowTextW(HWND window, char16_t* buffer, int size) {
    Window* record = ownWindow(window);
    // Answers from the record's text; the window is not sent a message.
    return record != nullptr ? copyOut(record->text, buffer, size) : 0;
}

HWND GetParent(HWND window) {
    Window* record = ownWindow(window);
    if (record == nullptr) {
        return nullptr;
    }
    // Falls back to the owner for a top-level window, so a result here does not prove that the
    // window is a child.
    return record->parent != nullptr ? record->parent : record->owner;
}

HWND GetWindow(HWND window, UINT relation) {
    Window* record = ownWindow(window);
    if (record == nullptr) {
        return nullptr;
    }
    switch (relation) {
    case GW_CHILD:
        return record->children.empty() ? nullptr : record->children.front();
    case GW_OWNER:
        return record->owner;
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        // The parent is still registered while a child is, because finishDestroy removes children
        // first. Siblings stand in creation order, so next means created later.
        const std::vector<HWND> siblings =
            record->parent != nullptr ? findWindow(record->parent)->children : topLevelWindows();
        auto it = std::find(siblings.begin(), siblings.end(), window);
        // Reached by windows that are not in the list, such as message-only ones.
        if (it == siblings.end()) {
            return nullptr;
        }
        if (relation == GW_HWNDNEXT) {
            return std::next(it) == siblings.end() ? nullptr : *std::next(it);
        }
        return it == siblings.begin() ? nullptr : *std::prev(it);
    }
    default:
        return nullptr;
    }
}

// Climbs parent links only, never owners, and a window is not its own child. With C inside B
// inside A, asking for A and C compares B first, then finds A.
bool IsChild(HWND parent, HWND window) {
    for (Window* record = ownWindow(window); record != nullptr && record->parent != nullptr;
         record = findWindow(record->parent)) {
        if (record->parent == parent) {
            return true;
        }
    }
    return false;
}

HWND FindWindowW(const char16_t* className, const char16_t* title) {
    for (HWND window : topLevelWindows()) {
        Window* record = findWindow(window);
        // A null argument matches anything, and text must match exactly, including case. The
        // oldest matching hosted top-level window wins.
        if (record != nullptr && (className == nullptr || record->className == className) &&
            (title == nullptr || record->text == title)) {
            return window;
        }
    }
    return nullptr;
}

}  // namespace native
