// The Qt window manager: windows made once per slot by their makers, the canvas's hit test, "Collect
// Windows", disabling around modal native dialogs, nested modal Qt dialogs, minimising, shutdown; and
// the HUD label's place over the main window.
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include "QtWindowFixture.h"
#include "UI/Qt/NativeWindowHelpers.h"
#include "UI/Qt/QHUDText.h"
#include "UI/Qt/QtWindowMgr.h"

using namespace qtwindow_fixture;

namespace {

// A manager of the test's own whose slot 0 makes test windows at the given default geometry.
struct ManagerWithWindows {
    // Geometry i goes to slot i, so slots past the end of the vector keep no maker. The makers
    // hold this, so the struct has to stay where it was built.
    explicit ManagerWithWindows(std::vector<QRect> geometries = {}) {
        for (size_t i = 0; i < geometries.size(); ++i) {
            // The rectangle is copied into the maker because the vector is gone once the
            // constructor returns, while the maker runs later, when the slot's window is first
            // asked for.
            manager.setWindowMaker(static_cast<int>(i), [this, g = geometries[i]] {
                auto* window = new TestToolWindow;
                window->fallback = g;
                ++made;
                return window;
            });
        }
    }
    // Only for a slot that was given a geometry: window() returns null for one without a maker,
    // and the result is used unchecked.
    TestToolWindow* open(int slot) {
        auto* window = static_cast<TestToolWindow*>(manager.window(slot));
        window->open();
        return window;
    }

    TpQWindowMgr manager;
    int made = 0;
};

TEST(QtWindowMgr, EachSlotMakesItsWindowOnceAndShutdownDeletesThem) {
    MainFrame frame(0, 0, 500, 400);
    ManagerWithWindows m({QRect(10, 10, 50, 50), QRect(20, 20, 50, 50), QRect(30, 30, 50, 50)});
    // existingWindow() looks without making, so it has to be asked before colorEditorWindow(),
    // which runs the maker.
    EXPECT_EQ(m.manager.existingWindow(TpQWindowMgr::kColorEditorSlot), nullptr) << "nothing made before asked";
    TpQWindow* editor = m.manager.colorEditorWindow();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isVisible()) << "made hidden";
    EXPECT_EQ(m.manager.colorEditorWindow(), editor);
    EXPECT_EQ(m.manager.window(TpQWindowMgr::kColorEditorSlot), editor);
    EXPECT_EQ(m.made, 1);
    EXPECT_EQ(m.manager.brushEditorDialog(), nullptr) << "a slot without a maker stays empty";
    // The indices just outside the range on either side give null and run no maker.
    EXPECT_EQ(m.manager.window(-1), nullptr);
    EXPECT_EQ(m.manager.window(TpQWindowMgr::kSlotCount), nullptr);

    // A QPointer turns null when its object is deleted, which is how the test tells deletion from
    // mere hiding. The three cover a window that was shown, one made but never shown, and the HUD.
    QPointer<TpQWindow> opened = m.open(TpQWindowMgr::kBrushPaletteSlot);
    QPointer<TpQWindow> hidden = editor;
    QPointer<TpQHUDText> hud = m.manager.hudText();
    EXPECT_EQ(m.manager.hudText(), hud.data());
    m.manager.closeAllWindows();
    EXPECT_TRUE(opened.isNull());
    EXPECT_TRUE(hidden.isNull());
    EXPECT_TRUE(hud.isNull());
    EXPECT_EQ(m.manager.brushPalette(), nullptr) << "no window is made again after shutdown";
    // The editor and the palette make two; a third would mean that the brushPalette() call after
    // shutdown had run its maker again.
    EXPECT_EQ(m.made, 2);
}

TEST(QtWindowMgr, APointIsOverAVisibleWindowUpToItsLastRowAndColumn) {
    MainFrame frame(0, 0, 500, 400);
    ManagerWithWindows m({QRect(100, 120, 150, 200), QRect(300, 50, 40, 40)});
    m.open(0);
    // Opened first and then hidden, so the window exists with a real geometry around (310, 60) and
    // only its visibility can rule that point out.
    m.open(1)->hide();
    // The shown window starts at (100, 120) and is 150 by 200, so it covers x 100 to 249 and y 120
    // to 319. Column 250 and row 320 are the first ones outside.
    const struct {
        QPoint point;
        bool over;
    } cases[] = {
        {{100, 120}, true},  {{249, 319}, true},  {{249, 120}, true},  {{100, 319}, true},
        {{250, 200}, false}, {{150, 320}, false}, {{99, 200}, false},  {{150, 119}, false},
        {{310, 60}, false},  // the hidden window
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m.manager.isPointOverWindow(c.point.x(), c.point.y()), c.over)
            << c.point.x() << ", " << c.point.y();
    }
}

TEST(QtWindowMgr, CollectingWindowsMovesOnlyThoseThatLeaveTheMainWindow) {
    MainFrame frame(50, 40, 500, 400);  // right edge 550, bottom 440
    // A window past the right or bottom edge is pushed back by its own size: 550 - 150 gives x
    // 400, and 440 - 100 gives y 340. For the oversized window the right and bottom edges win over
    // the left and top, so 550 - 600 gives -50 and 440 - 500 gives -60.
    const struct {
        const char* name;
        QRect before;
        QRect after;
    } cases[] = {
        {"inside", QRect(100, 100, 150, 200), QRect(100, 100, 150, 200)},
        {"over the right edge", QRect(480, 100, 150, 200), QRect(400, 100, 150, 200)},
        {"over the top left corner", QRect(10, 5, 100, 100), QRect(50, 40, 100, 100)},
        {"over the bottom", QRect(100, 400, 100, 100), QRect(100, 340, 100, 100)},
        {"larger than the main window", QRect(60, 60, 600, 500), QRect(-50, -60, 600, 500)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManagerWithWindows m({c.before});
        TestToolWindow* window = m.open(0);
        // First placement holds the height to 90 % of the screen, so the 500 pixel case gets
        // through this check only on a screen at least 556 pixels high.
        ASSERT_EQ(window->geometry(), c.before);
        // Taken after open(), so that only saves caused by collecting the windows can make a
        // difference.
        const int saves = window->saves;
        m.manager.keepWindowsInMainWindow();
        EXPECT_EQ(window->geometry(), c.after);
        if (c.before == c.after) {
            EXPECT_EQ(window->saves, saves) << "a window left where it is is not touched";
        }
    }
}

TEST(QtWindowMgr, ModalNativeDialogsDisableOnlyTheNonModalWindows) {
    MainFrame frame(0, 0, 500, 400);
    ManagerWithWindows m({QRect(10, 10, 50, 50), QRect(100, 10, 50, 50)});
    TestToolWindow* plain = m.open(0);
    // Made through window() and not open(), because Qt applies a change of modality only when the
    // window is next shown; it has to be set while the window is still hidden.
    auto* modal = static_cast<TestToolWindow*>(m.manager.window(1));
    modal->setWindowModality(Qt::ApplicationModal);
    modal->open();
    const native::HWND plainHandle = nativeWindowHandle(plain);
    const native::HWND modalHandle = nativeWindowHandle(modal);

    m.manager.setWindowsEnabled(false);
    EXPECT_FALSE(native::IsWindowEnabled(plainHandle));
    EXPECT_TRUE(native::IsWindowEnabled(modalHandle)) << "a window modal to the application stays usable";
    m.manager.setWindowsEnabled(true);
    EXPECT_TRUE(native::IsWindowEnabled(plainHandle));
    EXPECT_TRUE(native::IsWindowEnabled(modalHandle));
}

TEST(QtWindowMgr, ANestedModalDialogLeavesTheOuterOneRunning) {
    TpQWindowMgr manager;
    QDialog outer;
    QDialog inner;
    std::vector<bool> seen;
    // Queued before the dialog runs, since runModalDialog() blocks. The timer fires inside the
    // outer dialog's event loop, and the one for the inner dialog fires in the loop nested within
    // it.
    QTimer::singleShot(0, &outer, [&] {
        seen.push_back(manager.isModalDialogRunning());
        QTimer::singleShot(0, &inner, [&] {
            seen.push_back(manager.isModalDialogRunning());
            inner.accept();
        });
        EXPECT_EQ(manager.runModalDialog(&inner), QDialog::Accepted);
        // The inner dialog has ended here while the outer still runs. A plain flag cleared at the
        // end of each dialog would read false at this point.
        seen.push_back(manager.isModalDialogRunning());
        outer.reject();
    });
    EXPECT_FALSE(manager.isModalDialogRunning());
    EXPECT_EQ(manager.runModalDialog(&outer), QDialog::Rejected);
    EXPECT_FALSE(manager.isModalDialogRunning());
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true})) << "outer, inner, outer again";
}

TEST(QtHUDText, TheLabelSitsNearTheTopUnlessTheToolPaneIsInTheLowerHalf) {
    MainFrame frame(30, 20, 600, 400);
    // Declared before the manager so that it is destroyed after it: the pane stays installed for
    // as long as the HUD exists.
    FakeToolPane pane;
    TpQWindowMgr manager;
    TpQHUDText* hud = manager.hudText();
    // The frame spans y 20 to 420, so its middle is 220. The pane's top edge decides: at 221 the
    // label goes to the bottom, at 220 it stays at the top, although that pane's centre lies at
    // 235.
    const struct {
        const char* name;
        bool paneVisible;
        QRect paneFrame;
        bool atBottom;
    } cases[] = {
        {"no tool pane", false, QRect(), false},
        {"tool pane hidden in the lower half", false, QRect(40, 380, 500, 30), false},
        {"tool pane at the top", true, QRect(40, 30, 500, 30), false},
        {"tool pane at the bottom", true, QRect(40, 380, 500, 30), true},
        {"tool pane just below the middle", true, QRect(40, 221, 500, 30), true},
        {"tool pane at the middle", true, QRect(40, 220, 500, 30), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pane.visible = c.paneVisible;
        pane.screenFrame = c.paneFrame;
        hud->setHUDText(omString::IString(u"Zoom: 100%  Angle: 0\u00B0"));
        hud->showHUD();
        EXPECT_EQ(hud->geometry(), QRect(30, 20, 600, 400)) << "the HUD covers the main window";
        const QLabel& label = hud->label();
        EXPECT_TRUE(label.isVisible());
        // Label positions are relative to the HUD window, which has the frame's size. The bottom
        // place puts the label's top edge at 400 - 60 = 340.
        EXPECT_EQ(label.x(), (600 - label.sizeHint().width()) / 2);
        EXPECT_EQ(label.y(), c.atBottom ? 400 - 60 : 60);
        EXPECT_EQ(label.text(), QString::fromUtf16(u"Zoom: 100%  Angle: 0\u00B0"));
    }

    // Hiding only shrinks the window to one pixel, so showHUD() has to set the whole geometry
    // again. The frame is moved in between to prove that it is read afresh.
    hud->hideHUD();
    EXPECT_FALSE(hud->label().isVisible());
    EXPECT_TRUE(hud->isVisible()) << "the window itself stays shown";
    EXPECT_EQ(hud->size(), QSize(1, 1));
    frame.moveTo(10, 15);
    hud->showHUD();
    EXPECT_EQ(hud->geometry(), QRect(10, 15, 600, 400)) << "shown again over the main window where it now is";
    EXPECT_TRUE(hud->label().isVisible());
    // The attribute lets mouse events through among Qt's own widgets; the window flag asks the
    // window system to pass input to whatever lies below.
    EXPECT_TRUE(hud->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(hud->windowFlags().testFlag(Qt::WindowTransparentForInput));

    manager.onMainWindowMinimized(true);
    EXPECT_FALSE(hud->isVisible());
    manager.onMainWindowMinimized(false);
    EXPECT_FALSE(hud->isVisible()) << "restoring the main window leaves the HUD hidden";
}

}  // namespace
