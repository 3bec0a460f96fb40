/*
 * Holds the tool windows and the HUD label in QPointers, which turn null by themselves when a
 * widget is deleted elsewhere, so the loops test each held pointer before using it. window() and
 * hudText() create on demand, and both first let the listener look for the main window, because
 * the manager may be built before that window exists. Frame changes then travel from the listener
 * to onMainWindowMoved. closeAllWindows empties the slot vector itself, and the checks against its
 * size turn later window requests into null.
 */
#include "UI/Qt/QtWindowMgr.h"

#include <QCoreApplication>
#include <QDialog>

#include <algorithm>

#include "Toolkit/Platform/Factory.h"
#include "Toolkit/Windows/Window.h"
#include "UI/Qt/NativeWindowHelpers.h"
#include "UI/Qt/QHUDText.h"
#include "UI/Qt/QtWindow.h"

TpQMainWindowEventsListener::TpQMainWindowEventsListener(TpQWindowMgr* manager) : m_manager(manager) {
    follow();
}

void TpQMainWindowEventsListener::follow() {
    omUI::Factory* factory = omUI::Factory::instance();
    omUI::Window* main = factory != nullptr ? factory->mainWindow() : nullptr;
    // Returning early for the main window already followed makes follow() cheap enough to call on
    // every request and keeps it from connecting twice.
    if (main == nullptr || main == m_followed) {
        return;
    }
    // Connections to an earlier main window are dropped before the new one is made, so that the
    // manager hears from one main window at a time.
    trackingCallbacks.clear();
    omRTB::connect(main->frameChanged, this, &TpQMainWindowEventsListener::onMainWindowFrameChanged);
    m_followed = main;
}

void TpQMainWindowEventsListener::onMainWindowFrameChanged(omUI::Window* mainWindow) {
    m_manager->onMainWindowMoved(mainWindow);
}

TpQWindowMgr* TpQWindowMgr::instance() {
    static TpQWindowMgr manager;
    return &manager;
}

// The listener is the first member declared, so it is built before the slots and makers exist. Its
// constructor may store the manager pointer and connect, but must not call back into the manager.
TpQWindowMgr::TpQWindowMgr() : m_listener(this), m_windows(kSlotCount) {}

TpQWindowMgr::~TpQWindowMgr() {
    // Widgets outlive no application: after the application has gone at exit they are left to the
    // process's end.
    if (QCoreApplication::instance() != nullptr) {
        closeAllWindows();
    }
}

void TpQWindowMgr::setWindowMaker(int slot, WindowMaker maker) {
    if (slot >= 0 && slot < kSlotCount) {
        m_makers[static_cast<size_t>(slot)] = std::move(maker);
    }
}

TpQWindow* TpQWindowMgr::window(int slot) {
    // Compares with the vector's present size, not kSlotCount: after closeAllWindows the vector is
    // empty and even slot 0 is out of range.
    if (slot < 0 || static_cast<size_t>(slot) >= m_windows.size()) {
        return nullptr;
    }
    m_listener.follow();
    QPointer<QWidget>& held = m_windows[static_cast<size_t>(slot)];
    if (auto* existing = qobject_cast<TpQWindow*>(held.data())) {
        return existing;
    }
    const WindowMaker& make = m_makers[static_cast<size_t>(slot)];
    if (!make) {
        return nullptr;
    }
    TpQWindow* made = make();
    // When the maker gives null the slot stays empty, and the next request calls the maker again.
    held = made;
    return made;
}

QWidget* TpQWindowMgr::existingWindow(int slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= m_windows.size()) {
        return nullptr;
    }
    return m_windows[static_cast<size_t>(slot)].data();
}

TpQHUDText* TpQWindowMgr::hudText() {
    m_listener.follow();
    if (auto* hud = qobject_cast<TpQHUDText*>(m_hud.data())) {
        return hud;
    }
    auto* hud = new TpQHUDText;
    m_hud = hud;
    return hud;
}

void TpQWindowMgr::closeAllWindows() {
    for (QPointer<QWidget>& held : m_windows) {
        if (auto* window = qobject_cast<TpQWindow*>(held.data())) {
            // A window that was made but never initialised is deleted without a close().
            if (window->isInitialized()) {
                window->close();
            }
            delete window;
        }
    }
    m_windows.clear();
    if (auto* hud = qobject_cast<TpQWidget*>(m_hud.data())) {
        hud->close();
        delete hud;
        m_hud = nullptr;
    }
}

void TpQWindowMgr::keepWindowsInMainWindow() {
    omUI::Factory* factory = omUI::Factory::instance();
    omUI::Window* mainWindow = factory != nullptr ? factory->mainWindow() : nullptr;
    if (mainWindow == nullptr) {
        return;
    }
    const QRect main = qtRectFromToolkit(mainWindow->pixelFrame());
    const int left = main.x();
    const int top = main.y();
    const int right = main.x() + main.width();
    const int bottom = main.y() + main.height();
    for (const QPointer<QWidget>& held : m_windows) {
        QWidget* w = held.data();
        if (w == nullptr || !w->isVisible()) {
            continue;
        }
        const QPoint before = w->pos();
        // The left and top limits come first, the right and bottom ones last, so the latter win.
        // With a main window from x 100 to 900, a window 300 wide at 850 moves to 600; one 1000
        // wide at 50 goes to 100 first, then to -100, where its right edge meets 900.
        int x = std::max(before.x(), left);
        int y = std::max(before.y(), top);
        if (right - w->width() < x) {
            x = right - w->width();
        }
        if (bottom - w->height() < y) {
            y = bottom - w->height();
        }
        if (QPoint(x, y) != before) {
            w->setGeometry(x, y, w->rect().width(), w->rect().height());
        }
    }
}

void TpQWindowMgr::setWindowsEnabled(bool enabled) {
    for (const QPointer<QWidget>& held : m_windows) {
        auto* window = qobject_cast<TpQWindow*>(held.data());
        // Windows with a modality of their own keep their enabled state.
        if (window != nullptr && window->windowModality() == Qt::NonModal) {
            setNativeWindowEnabled(window, enabled);
        }
    }
}

bool TpQWindowMgr::isPointOverWindow(int x, int y) const {
    return std::any_of(m_windows.begin(), m_windows.end(), [x, y](const QPointer<QWidget>& held) {
        auto* window = qobject_cast<TpQWindow*>(held.data());
        return window != nullptr && window->isVisible() && window->geometry().contains(x, y);
    });
}

void TpQWindowMgr::onMainWindowMinimized(bool minimized) {
    for (const QPointer<QWidget>& held : m_windows) {
        if (auto* widget = qobject_cast<TpQWidget*>(held.data())) {
            widget->mainWindowMinimized(minimized);
        }
    }
    if (auto* hud = qobject_cast<TpQWidget*>(m_hud.data())) {
        hud->mainWindowMinimized(minimized);
    }
}

void TpQWindowMgr::onMainWindowMoved(omUI::Window* mainWindow) {
    // Just the HUD is told of a move, and only once it has been made.
    if (auto* hud = qobject_cast<TpQWidget*>(m_hud.data())) {
        hud->mainWindowMoved(mainWindow);
    }
}

int TpQWindowMgr::runModalDialog(QDialog* dialog) {
    if (dialog == nullptr) {
        return QDialog::Rejected;
    }
    // The outer dialog is kept on this call's stack. If A runs B, the mark goes from A to B and
    // back to A, and becomes null when A's own run returns.
    QDialog* outer = m_modalDialog;
    m_modalDialog = dialog;
    const int result = dialog->exec();
    m_modalDialog = outer;
    return result;
}
