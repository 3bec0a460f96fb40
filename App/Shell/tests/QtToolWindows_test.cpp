// The Qt tool windows as the modeless-dialog manager reaches them: windows remembered as open come back
// through their controllers, and the point test takes the toolkit's bottom-up coordinates.
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include "App/Shell/QtToolWindows.h"
#include "UI/Qt/NativeWindowHelpers.h"
#include "UI/Qt/QtWindow.h"
#include "UI/Qt/QtWindowController.h"
#include "UI/Qt/QtWindowMgr.h"

namespace {

class PlainToolWindow : public TpQWindow {
public:
    // The point test relies on this fixed rectangle being the geometry the window has once opened.
    QRect savedGeometry() override { return QRect(100, 120, 150, 200); }
    void saveGeometry() override {}
    QRect defaultGeometry() override { return QRect(); }
    void resetSavedGeometry() override {}
};

// Records which entry point was called and does nothing else, so a window with this controller is
// not shown by it.
struct CallsController : TpQWindowController {
    TpQWindow* controlled = nullptr;
    std::vector<const char*> calls;
    TpQWindow* window() override { return controlled; }
    void openWindow() override { calls.push_back("open"); }
    void showWindow() override { calls.push_back("show"); }
};

// Slots of the program's manager filled for one test and emptied after it.
struct Slots {
    Slots() {
        for (int slot : {TpQWindowMgr::kColorEditorSlot, TpQWindowMgr::kBrushLibrarySlot, TpQWindowMgr::kCustomColorsSlot}) {
            // The lambda captures this, so the Slots object must stay at one address and outlive
            // the maker's registration.
            TpQWindowMgr::instance()->setWindowMaker(slot, [this, slot] {
                auto* window = new PlainToolWindow;
                // The custom colors window is left without a controller so that the path where a
                // window opens itself is covered too.
                if (slot != TpQWindowMgr::kCustomColorsSlot) {
                    window->setController(&controllers[slot]);
                }
                made.push_back(window);
                return window;
            });
        }
    }
    ~Slots() {
        // Makers go first, since they point into this object. The windows are deleted in the
        // destructor body, while the controllers they refer to still exist; members are destroyed
        // only afterwards.
        for (int slot = 0; slot < TpQWindowMgr::kSlotCount; ++slot) {
            TpQWindowMgr::instance()->setWindowMaker(slot, nullptr);
        }
        for (TpQWindow* window : made) {
            delete window;
        }
    }
    CallsController controllers[TpQWindowMgr::kSlotCount];
    std::vector<TpQWindow*> made;
};

TEST(QtToolWindows, RememberedWindowsComeBackThroughTheirControllers) {
    using Manager = TpAppModelessDialogManager;
    Slots filled;
    reopenQtToolWindow(Manager::kColorEditorVisible);
    reopenQtToolWindow(Manager::kBrushLibraryVisible);
    reopenQtToolWindow(Manager::kLayersEditorVisible);  // no Qt window: nothing made
    reopenQtToolWindow(Manager::kBrushPaletteVisible);  // no maker: nothing made
    // The two controllers are reached differently: the color editor through showWindow(), the
    // brush library through openWindow(). Comparing whole lists also rules out a second call.
    EXPECT_EQ(filled.controllers[TpQWindowMgr::kColorEditorSlot].calls, std::vector<const char*>{"show"});
    EXPECT_EQ(filled.controllers[TpQWindowMgr::kBrushLibrarySlot].calls, std::vector<const char*>{"open"});
    ASSERT_EQ(filled.made.size(), 2u);

    reopenQtToolWindow(Manager::kCustomColorsVisible);
    // Fatal, because the checks below read back(), which must be the window just made.
    ASSERT_EQ(filled.made.size(), 3u);
    EXPECT_TRUE(filled.made.back()->isVisible()) << "a window without a controller opens itself";
    EXPECT_TRUE(filled.made.back()->isInitialized());
}

TEST(QtToolWindows, ThePointTestTakesToolkitCoordinates) {
    Slots filled;
    TpQWindowMgr::instance()->customColorsWindow()->open();
    const QRect geometry(100, 120, 150, 200);
    // The sample points are computed from this rectangle, so they mean nothing if the window sits
    // elsewhere.
    ASSERT_EQ(TpQWindowMgr::instance()->customColorsWindow()->geometry(), geometry);
    // QRect's bottomRight() is the last point inside: 100 + 150 - 1 = 249 and 120 + 200 - 1 = 319.
    // The points are therefore (100, 120) and (249, 319), both inside, and (249, 320), one row
    // below the window. A flip that is off by one row fails at one of these edges.
    for (const QPoint qt : {geometry.topLeft(), geometry.bottomRight(), geometry.bottomRight() + QPoint(0, 1)}) {
        const omUI::Rectangle toolkit = toolkitRectFromQt(QRect(qt, QSize(0, 0)));
        EXPECT_EQ(isPointOverQtToolWindow(int(toolkit.x()), int(toolkit.y())), geometry.contains(qt))
            << qt.x() << ", " << qt.y();
    }
}

}  // namespace
