// Handles of Qt's own top-level widgets: lookups both ways, owner as transient parent, input refused
// while disabled with the look kept, DPI changes delivered, the handle gone with its widget.
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

#include "WindowFixture.h"
#include "native/Monitors.h"

using namespace window_fixture;

namespace {

struct Clicks : QWidget {
    int presses = 0;
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

std::vector<UINT> g_seen;
bool recordDpi(MSG& message) {
    if (message.message == WM_DPICHANGED) {
        g_seen.push_back(LOWORD(message.wParam));
    }
    return false;
}

TEST(NativeQtWidgetHandles, LookupsOwnerEnableAndLifetime) {
    EXPECT_EQ(handleForWidget(nullptr), nullptr);
    auto top = std::make_unique<Clicks>();
    top->setGeometry(40, 50, 200, 100);
    EXPECT_EQ(handleForWidget(top.get()), nullptr) << "no native window yet";
    top->winId();
    const HWND handle = handleForWidget(top.get());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handleForWidget(top.get()), handle) << "one handle per widget";
    EXPECT_TRUE(IsWindow(handle));
    EXPECT_EQ(widgetForHandle(handle), top.get());
    EXPECT_EQ(qwindowForHandle(handle), top->windowHandle());
    auto* child = new QWidget(top.get());
    EXPECT_EQ(handleForWidget(child), nullptr) << "a child is no window of its own";
    EXPECT_EQ(widgetForHandle(nullptr), nullptr);
    EXPECT_EQ(qwindowForHandle(nullptr), nullptr);

    RECT rect{};
    ASSERT_TRUE(GetWindowRect(handle, &rect));
    EXPECT_EQ(rect.right - rect.left, top->frameGeometry().width());

    // The owner is the transient parent, both ways, with a layer window or another Qt window.
    Scoped frame(createTop(300, 200));
    EXPECT_EQ(GetWindowLongPtrW(handle, GWLP_HWNDPARENT), 0);
    SetWindowLongPtrW(handle, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(frame.get()));
    EXPECT_EQ(top->windowHandle()->transientParent(), qwindowForHandle(frame));
    EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrW(handle, GWLP_HWNDPARENT)), frame.get());
    auto other = std::make_unique<QWidget>();
    other->winId();
    const HWND otherHandle = handleForWidget(other.get());
    SetWindowLongPtrW(otherHandle, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(handle));
    EXPECT_EQ(other->windowHandle()->transientParent(), top->windowHandle());
    EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrW(otherHandle, GWLP_HWNDPARENT)), handle);

    // Disabled: the widget keeps its enabled look, input does not reach it; enabled again it does.
    top->show();
    const QPointF at(10, 10);
    auto press = [&] {
        QMouseEvent event(QEvent::MouseButtonPress, at, top->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(top.get(), &event);
    };
    EXPECT_FALSE(EnableWindow(handle, false));
    EXPECT_FALSE(IsWindowEnabled(handle));
    EXPECT_TRUE(top->isEnabled());
    press();
    EXPECT_EQ(top->presses, 0);
    EXPECT_TRUE(EnableWindow(handle, true));
    press();
    EXPECT_EQ(top->presses, 1);
    EXPECT_FALSE(EnableWindow(nullptr, false)) << "a null handle does nothing";

    // A change of the display's scale reaches the Qt window through the message filter.
    g_seen.clear();
    const MessageFilter previous = setMessageFilter(&recordDpi);
    setDisplayDpiOverride(144);
    setDisplayDpiOverride(0);
    setMessageFilter(previous);
    EXPECT_GE(std::count(g_seen.begin(), g_seen.end(), 144u), 1);

    // The handle goes with its widget, and a disabled widget leaves no block behind.
    EnableWindow(handle, false);
    top.reset();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(widgetForHandle(handle), nullptr);
    EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrW(otherHandle, GWLP_HWNDPARENT)), nullptr);
}

}  // namespace
