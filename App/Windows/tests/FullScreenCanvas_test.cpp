// Going full screen fits the canvas shown through the window's layer-stack view to the new size.
// The paint manager before any Qt header: its members are named like a keyword of Qt's.
#include "PaintManager/Manager/PaintManager.h"

#include <gtest/gtest.h>

#include "../../../Canvas/Render/tests/RenderTestHost.h"
#include "App/Windows/CanvasResize.h"
#include "App/Windows/Win32Window.h"
#include "native/Windows.h"

namespace {

using namespace native;

// The callbacks installed below capture nothing and reach their state through these globals. A
// test can thus swap the view between steps without installing them again.
std::vector<std::string> g_calls;
TpWinLayerStackView* g_view = nullptr;

const char16_t* frameClass() {
    // The static makes the registration happen once per process, however many tests ask for the
    // name.
    static const bool registered = TpWin32Window::registerWindowClass(u"qs.test.FullScreenCanvas", nullptr, nullptr, 0);
    EXPECT_TRUE(registered);
    return u"qs.test.FullScreenCanvas";
}

class FullScreenCanvas : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_view = host.view;
        TpCanvasResize::install({[] { return g_view; }, [] { g_calls.push_back("markCanvasResized"); },
                                 [] { g_calls.push_back("refresh"); }});
        ASSERT_TRUE(window.createAt(frameClass(), u"f", nullptr, WS_OVERLAPPEDWINDOW, 0, nullptr, 0, 0, 200, 100));
        // Ties the view to this window; the switch is meant to rebuild the canvas of a view shown
        // through the window being resized.
        host.view->viewerParms().window = window.handle();
    }
    void TearDown() override {
        // The callbacks are removed before the window is destroyed, so that messages sent during
        // destruction cannot reach them.
        TpCanvasResize::install({});
        DestroyWindow(window.handle());
    }

    RenderTestHost host;
    TpWin32Window window;
};

TEST_F(FullScreenCanvas, EachSwitchRebuildsTheCanvasOfTheCurrentStack) {
    ASSERT_TRUE(window.setFullScreen(true));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"markCanvasResized", "refresh"}));
    EXPECT_NE(host.view->displayImage(), nullptr) << "the display image is made again, not dropped";

    g_calls.clear();
    // Asking for the state already in force still reports success but must not trigger a rebuild;
    // the cleared list proves it.
    EXPECT_TRUE(window.setFullScreen(true));
    EXPECT_TRUE(g_calls.empty()) << "no switch, no rebuild";
    EXPECT_TRUE(window.setFullScreen(false));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"markCanvasResized", "refresh"}));
}

// In both cases the window switches successfully and only the canvas work is left out.
TEST_F(FullScreenCanvas, AStackShownThroughAnotherHostIsLeftAlone) {
    struct Case {
        const char* what;
        bool otherStackCurrent;
        bool viewKnown;
    };
    const Case cases[] = {{"the current stack is not the view's", true, true}, {"no canvas view", false, false}};
    for (const Case& c : cases) {
        g_calls.clear();
        // The value -1 means no extra stack was made, and both checks below rely on it.
        const int32_t other = c.otherStackCurrent ? host.pm.CreateLayerStack(nullptr) : -1;
        if (other >= 0) {
            host.pm.SetCurrentLayerStack(other);
        }
        g_view = c.viewKnown ? host.view : nullptr;
        EXPECT_TRUE(window.setFullScreen(true)) << c.what;
        EXPECT_TRUE(window.setFullScreen(false)) << c.what;
        EXPECT_TRUE(g_calls.empty()) << c.what;
        if (other >= 0) {
            // Puts the host's own stack back, so that in the next case the missing view is the
            // only reason for skipping the rebuild.
            host.pm.SetCurrentLayerStack(host.slot);
        }
    }
}

}  // namespace
