#include "Toolkit/Win32/WinFactory.h"

#include <new>

#include "Toolkit/Platform/Cursor.h"
#include "Toolkit/Win32/WinCursor.h"
#include "Toolkit/Win32/WinEditBox.h"
#include "Toolkit/Win32/WinFakeMainWindow.h"
#include "Toolkit/Win32/WinPanelWindow.h"
#include "Toolkit/Win32/WinTimer.h"
#include "Toolkit/Windows/FakeMainWindow.h"
#include "Toolkit/Windows/PanelWindow.h"
#include "native/Windows.h"

namespace omUI {

namespace {

// Installed with the program's static objects; here, beside instance, so that every user of the
// library links it in.
WinFactory g_factory;

}  // namespace

WinFactory::WinFactory() = default;

WinFactory::~WinFactory() {
    delete m_fakeMainWindow;
    m_fakeMainWindow = nullptr;
}

WinFactory* WinFactory::instance() {
    return dynamic_cast<WinFactory*>(Factory::instance());
}

void WinFactory::setMainWindow(Window* window) {
    fakeMainWindow()->setWindow(window);
}

Window* WinFactory::mainWindow() {
    return m_fakeMainWindow != nullptr ? m_fakeMainWindow->window() : nullptr;
}

Cursor* WinFactory::namedCursor(std::int32_t kind) {
    if (kind != Cursor::kDont) {
        return Factory::namedCursor(kind);
    }
    return cursorFromFile(omString::IString(u"dont.cur"), omLinear::Point2d(0, 0));
}

ToolkitPanelWindowImpl* WinFactory::createPanelWindowImpl(PanelWindow* window) {
    return new (std::nothrow) WinPanelWindow(window);
}

ToolkitTimerImpl* WinFactory::createTimerImpl(Timer* timer) {
    return new (std::nothrow) WinTimer(timer);
}

ToolkitCursorImpl* WinFactory::createCursorImpl(Cursor* cursor) {
    return new (std::nothrow) WinCursor(cursor);
}

ToolkitEditBoxImpl* WinFactory::createEditBoxImpl(EditBox* editBox) {
    return new (std::nothrow) WinEditBox(editBox);
}

WinFakeMainWindow* WinFactory::fakeMainWindow() {
    if (m_fakeMainWindow == nullptr) {
        m_fakeMainWindow = new WinFakeMainWindow;
    }
    return m_fakeMainWindow;
}

void WinFactory::attachMainFrame(native::HWND mainFrame) {
    if (!native::IsWindow(mainFrame)) {
        return;
    }
    // The program installs its own proxy before the application starts; a bare one stands in otherwise.
    if (mainWindow() == nullptr) {
        om::RefPtr<FakeMainWindow> window(new FakeMainWindow);
        setMainWindow(window.get());
    }
    fakeMainWindow()->attach(mainFrame);
}

void WinFactory::releaseFakeMainWindow() {
    clearCursorCache();
    delete m_fakeMainWindow;
    m_fakeMainWindow = nullptr;
}

}  // namespace omUI
