// The simple canvas window: mouse messages through the real window paint its own stack with the
// drawing or eraser brush, entering and leaving swap the current stack, brush and paint parameters,
// and the cursor follows drawing, the preference and ink input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "PaintManagerAccess.h"

#include <QCoreApplication>

#include "App/Windows/SimplePindleWindow.h"
#include "Base/PlatformHooks.h"
#include "BrushRendering/PaintParams.h"
#include "BrushRendering/StrokeSettings.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Canvas/Input/InkInput.h"
#include "Canvas/Render/LayerStackViewHooks.h"
#include "Image/Memory/KVMemoryImg.h"
#include "XML/UserPreferences.h"
#include "native/Input.h"
#include "native/Messages.h"

namespace {

using namespace native;

// What the hooks saw: the brush tool's commands and presets, and cursor loads by name.
struct HookLog {
    // An arbitrary id for the tool's current command. Entering must save this value, and leaving
    // must pass the same one to brushForCommand.
    int32_t command = 42;
    om::RefPtr<BrushPreset> commandPreset;
    std::vector<int32_t> lookedUp;
    // Raw pointers that hold no reference. Tests compare them by identity to tell the window's own
    // clone from commandPreset.
    std::vector<BrushPreset*> applied;
    // Reading a name through operator[] adds it with a count of 0, so a test can check for 0 loads
    // without looking the name up first.
    std::map<std::u16string, int> loads;
};
// The hook lambdas capture nothing, so they reach the running test's log through this pointer. It
// has to be set whenever a hook can run: SetUp sets it before installing them, and TearDown clears
// it after they are replaced.
HookLog* g_log = nullptr;

void installHooks() {
    TpSimpleCanvasBrushHooks h;
    h.currentBrushCommand = [] { return g_log->command; };
    h.brushForCommand = [](int32_t command) {
        g_log->lookedUp.push_back(command);
        // Any command but the logged one gets a null preset, so a wrongly saved command would show
        // up as a missing brush after leaving.
        return command == g_log->command ? g_log->commandPreset : om::RefPtr<BrushPreset>();
    };
    // As the brush tool does: the preset's paint and stroke settings become the paint manager's.
    h.applyPreset = [](BrushPreset* preset) {
        g_log->applied.push_back(preset);
        PaintManager& pm = PaintManager::Instance();
        // Both settings are edited as local copies and then handed back, so applyToPaint starts
        // from what the paint manager holds now and the preset's changes land on top.
        PaintParams params = pm.GetPaintParams();
        StrokeSettings stroke = pm.GetStrokeSettings();
        preset->applyToPaint(params, stroke);
        pm.SetStrokeSettings(stroke);
        pm.SetPaintParams(params, true);
    };
    h.loadCursor = [](const char16_t* name) -> HCURSOR {
        ++g_log->loads[name];
        const std::u16string n = name;
        // Each cursor name maps to a different system cursor, so comparing GetCursor() with a
        // system id tells which name the window chose. Names other than the two tested, "dont.cur"
        // among them, give IDC_APPSTARTING.
        return LoadCursorW(nullptr, n == u"brush.cur" ? IDC_HAND : n == u"empty.cur" ? IDC_IBEAM : IDC_APPSTARTING);
    };
    TpSimpleCanvasBrushHooks::install(h);
}

class SimplePindleWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log = &log;
        log.commandPreset = new BrushPreset();
        // Radii 6 and 9 differ from the 3 and 5 set in the paint parameters below. After a leave,
        // a test can thus tell restored parameters from those this preset brings along.
        log.commandPreset->setRadius(6.0f, 9.0f);
        installHooks();
        // The table is copied before the layer stack entries are filled in, so TearDown can put
        // back exactly what was there.
        saved = platformHooks;
        fillLayerStackViewHookEntries(platformHooks);
        // A function static registers the class name once per process, although SetUp runs again
        // for each test.
        static const bool registered =
            TpWin32Window::registerWindowClass(u"qs.test.SimpleCanvasParent", nullptr, nullptr, 0);
        ASSERT_TRUE(registered);
        ASSERT_TRUE(parent.createAt(u"qs.test.SimpleCanvasParent", u"parent", nullptr, WS_OVERLAPPEDWINDOW, 0,
                                    nullptr, 0, 0, 400, 300));
        // The document's stack becomes current before the window exists, so it is the stack that
        // the window has to leave alone on creation and give back on leaving.
        documentStack = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(documentStack);
        PaintParams p = pm.GetPaintParams();
        // None of the values checked later matches the drawing brush: red is 0.2 against 0, the
        // radii are 3 to 5 against 1.1 to 1.4, and the flow is 0.7 to 0.9 against 0.05 to 0.4.
        // Both the swap and the restore are therefore visible.
        p.color = PaintColor{0.2f, 0.4f, 0.6f, 1.0f};
        p.minimumRadius = 3.0f;
        p.maximumRadius = 5.0f;
        p.minimumFlow = 0.7f;
        p.maximumFlow = 0.9f;
        pm.SetPaintParams(p, true);
        // Set anew for each test, since the preference outlives the fixture and other tests change
        // it. It comes before creation because the window picks a cursor while it is being
        // created.
        cursorPreference() = 2;
        window.reset(TpWin32SimplePindleWindow::createSimplePindleWindow(10, 10, 120, 90, parent.handle()));
        ASSERT_TRUE(IsWindow(window->handle()));
        // The sizes come from the client area, not from the 120 by 90 asked for, because layer()
        // and the row flips must match what the window really has.
        RECT r;
        GetClientRect(window->handle(), &r);
        width = r.right;
        height = r.bottom;
    }
    void TearDown() override {
        // The window goes first: destroying it while it is entered applies a preset and restores
        // the stack, which needs the hooks, the log and the layer stacks still in place.
        window.reset();
        if (IsWindow(parent.handle())) {
            DestroyWindow(parent.handle());
        }
        // The paint manager is a singleton, so stacks left in its slots would carry over into the
        // next test.
        for (int32_t s = 0; s < pm.GetSlotCount(); ++s) {
            pm.DeleteLayerStack(s);
        }
        platformHooks = saved;
        // An empty hook set replaces the lambdas before g_log becomes null, so none of them can
        // run with a null log.
        TpSimpleCanvasBrushHooks::install(TpSimpleCanvasBrushHooks{});
        g_log = nullptr;
    }

    // Returns a reference to the stored value, so tests change the preference by plain assignment.
    static int32_t& cursorPreference() { return omUserPreference::registerInt(u"Show Brush Cursor", 2, 0); }

    // Top-down client positions, as the mouse messages carry them. The offscreen pointer is never over
    // the window, so mouse tracking posts a leave at once: it stays queued until leave().
    void send(UINT message, WPARAM keys, int x, int y) {
        SendMessage(window->handle(), message, keys, MAKELPARAM(x, y));
    }
    void enter() { send(WM_MOUSEMOVE, 0, 5, 5); }
    // The leave is handled inside SendMessage; processEvents then delivers the one that mouse
    // tracking queued. Left in the queue, it could arrive after a later enter() and undo it. The
    // second leave must have no effect, which the single lookup of command 42 confirms.
    void leave() {
        send(WM_MOUSELEAVE, 0, 0, 0);
        QCoreApplication::processEvents();
    }
    // Moves go in steps of 2 pixels and the first repeats the press position. For example,
    // drag(40, 20, 80) sends 31 moves, at 20, 22 and so on to 80, and then the release at 80.
    void drag(int y, int x0, int x1) {
        send(WM_LBUTTONDOWN, MK_LBUTTON, x0, y);
        for (int x = x0; x <= x1; x += 2) {
            send(WM_MOUSEMOVE, MK_LBUTTON, x, y);
        }
        send(WM_LBUTTONUP, 0, x1, y);
    }

    // The window's layer at scale 1; rows count from the bottom.
    om::RefPtr<ilImage> layer() {
        // One plane of four interleaved unsigned bytes per pixel, the layout that alphaAt's index
        // arithmetic relies on.
        om::RefPtr<ilImage> out(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
        window->copyCanvasTo(out.get());
        return out;
    }
    // Expects a memory image from layer() and a position inside it. Alpha is the fourth byte of a
    // pixel: in an image 120 wide, (60, 20) reads byte (20 * 120 + 60) * 4 + 3 = 9843. The image
    // is validated before its pixels are read.
    static int alphaAt(ilImage* image, int x, int y) {
        auto* memory = dynamic_cast<ilMemoryImg*>(image);
        memory->validate();
        return static_cast<const uint8_t*>(memory->pixelData)[(size_t(y) * size_t(image->size.x) + size_t(x)) * 4 + 3];
    }
    static int paintedCount(ilImage* image) {
        int n = 0;
        for (int y = 0; y < image->size.y; ++y) {
            for (int x = 0; x < image->size.x; ++x) {
                n += alphaAt(image, x, y) > 0 ? 1 : 0;
            }
        }
        return n;
    }

    PaintManager& pm = PaintManager::Instance();
    HookLog log;
    TpWin32Window parent;
    std::unique_ptr<TpWin32SimplePindleWindow> window;
    int32_t documentStack = -1;
    int width = 0;
    int height = 0;

private:
    PlatformHookTable saved;
};

TEST_F(SimplePindleWindowTest, CreatedDisabledWithoutInkAndShowingTheForbiddenCursor) {
    EXPECT_FALSE(window->drawingEnabled());
    EXPECT_FALSE(window->inkInputOn()) << "there is no ink collector here";
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), documentStack);
    EXPECT_NE(window->layerStack(), documentStack);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_APPSTARTING));
    EXPECT_EQ(window->forbiddenCursor(), GetCursor());
    EXPECT_EQ(log.loads[u"dont.cur"], 1);

    // Pen input while disabled draws nothing, on neither stack.
    enter();
    // Nothing was enabled, so the whole press, move and release sequence has to pass without
    // opening a stroke.
    drag(40, 20, 80);
    EXPECT_FALSE(pm.IsBrushStrokeInProgress());
    EXPECT_FALSE(pm.IsStrokeActive());
    EXPECT_EQ(paintedCount(layer().get()), 0);
    EXPECT_EQ(GetCursor(), window->forbiddenCursor());
    leave();
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), documentStack);
}

TEST_F(SimplePindleWindowTest, OverTheWindowItsStackAndDrawingBrushAreCurrentAndLeavingRestoresThePrevious) {
    window->setDrawingEnabled(true);
    enter();
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), window->layerStack());
    EXPECT_EQ(window->savedBrushCommand(), 42);
    ASSERT_NE(window->brushPreset(), nullptr);
    EXPECT_NE(window->brushPreset(), TpWin32SimplePindleWindow::drawingBrushRecord()) << "a clone, not the record";
    EXPECT_FALSE(window->brushPreset()->isEraser());
    ASSERT_EQ(log.applied.size(), 1u);
    EXPECT_EQ(log.applied[0], window->brushPreset());
    const PaintParams& p = pm.GetPaintParams();
    EXPECT_FLOAT_EQ(p.color.red, 0.0f);
    EXPECT_FLOAT_EQ(p.color.alpha, 1.0f);
    EXPECT_FLOAT_EQ(p.minimumRadius, 1.1f);
    EXPECT_FLOAT_EQ(p.maximumRadius, 1.4f);
    EXPECT_FLOAT_EQ(p.minimumFlow, 0.05f);
    EXPECT_FLOAT_EQ(p.maximumFlow, 0.4f);
    EXPECT_EQ(GetFocus(), window->handle());

    // A drag paints a line on the window's layer at the pointer's row (counted from the bottom).
    const int row = 30;
    drag(row, 20, 90);
    EXPECT_FALSE(pm.IsBrushStrokeInProgress());
    EXPECT_FALSE(pm.IsStrokeActive());
    om::RefPtr<ilImage> painted = layer();
    // Mouse rows count from the top and layer rows from the bottom. With a client height of 90,
    // mouse row 30 is layer row 59.
    const int y = height - 1 - row;
    EXPECT_GT(alphaAt(painted.get(), 50, y), 0);
    EXPECT_GT(alphaAt(painted.get(), 70, y), 0);
    // The brush radius is at most 1.4, so 15 rows away must stay blank; paint there would mean a
    // wrong brush or a wrong row.
    EXPECT_EQ(alphaAt(painted.get(), 50, y + 15), 0);
    EXPECT_EQ(alphaAt(painted.get(), 5, y), 0) << "left of the drag";
    EXPECT_EQ(pm.GetLayerStack(documentStack)->LayerCount(false), 0) << "the document's stack is not touched";

    leave();
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), documentStack);
    ASSERT_EQ(log.lookedUp, std::vector<int32_t>{42});
    ASSERT_EQ(log.applied.size(), 2u);
    EXPECT_EQ(log.applied[1], log.commandPreset.get()) << "the saved command's brush goes back to the brush tool";
    const PaintParams& back = pm.GetPaintParams();
    EXPECT_FLOAT_EQ(back.color.red, 0.2f);
    EXPECT_FLOAT_EQ(back.color.blue, 0.6f);
    // The command's preset has a minimum radius of 6, so 3 here means the saved parameters have
    // the last word over the preset applied on leaving.
    EXPECT_FLOAT_EQ(back.minimumRadius, 3.0f);
    EXPECT_FLOAT_EQ(back.maximumFlow, 0.9f);
}

TEST_F(SimplePindleWindowTest, TheEraserEndSwitchesToTheEraserBrushAtOnceAndErases) {
    window->setDrawingEnabled(true);
    enter();
    const int row = 45;
    drag(row, 20, 100);
    const int y = height - 1 - row;
    ASSERT_GT(alphaAt(layer().get(), 60, y), 0);

    window->onEraserBegin();
    EXPECT_TRUE(window->eraser());
    ASSERT_NE(window->brushPreset(), nullptr);
    EXPECT_TRUE(window->brushPreset()->isEraser());
    EXPECT_EQ(log.applied.back(), window->brushPreset());
    EXPECT_FLOAT_EQ(pm.GetPaintParams().color.alpha, 0.0f);
    EXPECT_FLOAT_EQ(pm.GetPaintParams().minimumRadius, 1.1f) << "radius and flow stay those of the drawing brush";
    // Flow tops out at 0.4, so one pass need not clear the line. Repeated passes over three
    // neighbouring rows cover its width, and the check below accepts a faint rest instead of
    // demanding zero.
    for (int pass = 0; pass < 4; ++pass) {
        drag(row, 40, 80);
        drag(row - 1, 40, 80);
        drag(row + 1, 40, 80);
    }
    om::RefPtr<ilImage> erased = layer();
    EXPECT_LT(alphaAt(erased.get(), 60, y), 40);
    EXPECT_GT(alphaAt(erased.get(), 25, y), 0) << "outside the erased part the line stays";

    // Leaving and coming back while the eraser end is still down keeps the eraser brush.
    leave();
    enter();
    EXPECT_TRUE(window->brushPreset()->isEraser());
    window->onEraserEnd();
    EXPECT_FALSE(window->eraser());
    EXPECT_FALSE(window->brushPreset()->isEraser());
    EXPECT_FLOAT_EQ(pm.GetPaintParams().color.alpha, 1.0f);
    leave();
    EXPECT_FLOAT_EQ(pm.GetPaintParams().color.red, 0.2f);
}

TEST_F(SimplePindleWindowTest, CursorByDrawingPreferenceAndInkInput) {
    struct Case {
        bool drawing;
        int32_t preference;
        bool ink;
        const char16_t* expected;  // a system id of the fake loader's
    };
    // With drawing off, the forbidden cursor wins whatever the rest says. With drawing on,
    // preference 0 gives the empty cursor and 1 the brush cursor; 2 gives the brush cursor without
    // ink and the empty one with ink.
    const Case cases[] = {
        {false, 1, false, IDC_APPSTARTING}, {false, 2, true, IDC_APPSTARTING}, {true, 0, false, IDC_IBEAM},
        {true, 1, false, IDC_HAND},         {true, 1, true, IDC_HAND},         {true, 2, false, IDC_HAND},
        {true, 2, true, IDC_IBEAM},
    };
    for (const Case& c : cases) {
        // The old window is gone before the next is created, so every case starts with no cursors
        // loaded and ink input off.
        window.reset();
        cursorPreference() = c.preference;
        window.reset(TpWin32SimplePindleWindow::createSimplePindleWindow(10, 10, 120, 90, parent.handle()));
        if (c.ink) {
            window->inkInput()->enableWith(std::make_unique<omInkCapture>());
            window->setUpTabletInput();
            ASSERT_TRUE(window->inkInputOn());
        }
        window->setDrawingEnabled(c.drawing);
        window->updateCursor();
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, c.expected))
            << "drawing " << c.drawing << " preference " << c.preference << " ink " << c.ink;
    }
    // Each cursor is loaded once per window: this one has its forbidden and empty cursors already.
    log.loads.clear();
    window->updateCursor();
    window->setDrawingEnabled(false);
    window->updateCursor();
    window->setDrawingEnabled(true);
    cursorPreference() = 1;
    window->updateCursor();
    window->updateCursor();
    EXPECT_EQ(log.loads[u"empty.cur"], 0);
    EXPECT_EQ(log.loads[u"dont.cur"], 0);
    EXPECT_EQ(log.loads[u"brush.cur"], 1);
}

TEST_F(SimplePindleWindowTest, WithoutACursorLoaderSystemCursorsStandInAndTheEmptyOneShowsNoPointer) {
    TpSimpleCanvasBrushHooks h = TpSimpleCanvasBrushHooks::current();
    h.loadCursor = nullptr;
    TpSimpleCanvasBrushHooks::install(h);
    // A new window is needed because the fixture's has already loaded its forbidden cursor through
    // the fake loader.
    window.reset(TpWin32SimplePindleWindow::createSimplePindleWindow(10, 10, 120, 90, parent.handle()));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_NO));
    window->setDrawingEnabled(true);
    cursorPreference() = 1;
    window->updateCursor();
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_CROSS));
    cursorPreference() = 0;
    window->updateCursor();
    EXPECT_EQ(GetCursor(), nullptr);
}

TEST_F(SimplePindleWindowTest, HostileSamplesNeitherCrashNorLeaveAStrokeOpen) {
    window->setDrawingEnabled(true);
    enter();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Pen events passed directly use layer coordinates, with rows counted from the bottom, so y is
    // used unflipped in alphaAt, unlike the rows given to drag().
    window->onPenDown(TpPenEvent(10.0f, 10.0f, 1.0f, 0.0f, 90.0f, 0.0f, 0, 2, 1.0f));
    ASSERT_TRUE(pm.IsBrushStrokeInProgress());
    // A second pen-down inside the stroke starts nothing new.
    window->onPenDown(TpPenEvent(10.0f, 10.0f, 1.0f, 0.0f, 90.0f, 0.0f, 0, 2, 1.0f));
    // The samples cover pressure that is not finite or above 1, positions that are not finite and
    // positions far outside the canvas. An ordinary sample comes last, so the stroke goes on after
    // them.
    for (const auto& [x, y, pressure] : std::vector<std::tuple<float, float, float>>{
             {20, 20, nan}, {30, 20, inf}, {40, 20, -inf}, {50, 20, 7.0f}, {nan, 20, 1}, {inf, -inf, 1},
             {-500, 20, 1}, {5000, 9000, 1}, {60, 20, 0.5f}}) {
        window->onPenMove(TpPenEvent(x, y, pressure, 0.0f, 90.0f, 0.0f, 0, 2, 1.0f));
    }
    // The eraser end turned mid-stroke: the brush changes for the next stroke, this one still ends.
    window->onEraserBegin();
    window->onPenMove(TpPenEvent(70.0f, 20.0f, 1.0f, 0.0f, 90.0f, 0.0f, 0, 2, 1.0f));
    window->onPenUp(TpPenEvent(70.0f, 20.0f, 0.0f, 0.0f, 90.0f, 0.0f, 0, 2, 1.0f));
    EXPECT_FALSE(pm.IsBrushStrokeInProgress());
    EXPECT_FALSE(pm.IsStrokeActive());
    EXPECT_GT(alphaAt(layer().get(), 30, 20), 0);
    window->onEraserEnd();

    // Leaving mid-stroke (proximity lost without a release) ends the stroke, then restores the rest.
    window->onPenDown(TpPenEvent(10.0f, 40.0f, 1.0f, 0.0f, 90.0f, 0.0f, 0, 2, 1.0f));
    for (float x = 12.0f; x <= 30.0f; x += 2.0f) {
        window->onPenMove(TpPenEvent(x, 40.0f, 1.0f, 0.0f, 90.0f, 0.0f, 0, 2, 1.0f));
    }
    leave();
    EXPECT_FALSE(pm.IsBrushStrokeInProgress());
    EXPECT_FALSE(pm.IsStrokeActive());
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), documentStack);
    EXPECT_FLOAT_EQ(pm.GetPaintParams().color.red, 0.2f);
    EXPECT_GT(alphaAt(layer().get(), 20, 40), 0) << "the stroke ended by the leave is kept";
    enter();

    // A window destroyed mid-stroke ends the stroke and gives back what entering replaced.
    window->onPenDown(TpPenEvent(10.0f, 10.0f, 1.0f, 0.0f, 90.0f, 0.0f, 0, 2, 1.0f));
    window->onPenMove(TpPenEvent(15.0f, 10.0f, 1.0f, 0.0f, 90.0f, 0.0f, 0, 2, 1.0f));
    // No leave is sent first, so the destruction itself has to end the stroke and restore the
    // stack, parameters and brush.
    window.reset();
    EXPECT_FALSE(pm.IsBrushStrokeInProgress());
    EXPECT_FALSE(pm.IsStrokeActive());
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), documentStack);
    EXPECT_FLOAT_EQ(pm.GetPaintParams().color.red, 0.2f);
    EXPECT_FLOAT_EQ(pm.GetPaintParams().maximumRadius, 5.0f);
    EXPECT_EQ(log.applied.back(), log.commandPreset.get());
}

TEST_F(SimplePindleWindowTest, PressureScalesRadiusAndFlowBetweenTheBrushBounds) {
    window->setDrawingEnabled(true);
    enter();
    // Full and no pressure along two rows: the full-pressure row is wider and more opaque.
    window->onPenDown(TpPenEvent(10.0f, 20.0f, 1.0f, 0.0f, 90.0f, 0.0f, 0, 2, 1.0f));
    for (float x = 10; x <= 110; x += 1) {
        window->onPenMove(TpPenEvent(x, 20.0f, 1.0f, 0.0f, 90.0f, 0.0f, 0, 2, 1.0f));
    }
    window->onPenUp(TpPenEvent(110.0f, 20.0f, 0.0f, 0.0f, 90.0f, 0.0f, 0, 2, 1.0f));
    window->onPenDown(TpPenEvent(10.0f, 60.0f, 0.0f, 0.0f, 90.0f, 0.0f, 0, 2, 1.0f));
    for (float x = 10; x <= 110; x += 1) {
        window->onPenMove(TpPenEvent(x, 60.0f, 0.0f, 0.0f, 90.0f, 0.0f, 0, 2, 1.0f));
    }
    window->onPenUp(TpPenEvent(110.0f, 60.0f, 0.0f, 0.0f, 90.0f, 0.0f, 0, 2, 1.0f));
    om::RefPtr<ilImage> painted = layer();
    EXPECT_GT(alphaAt(painted.get(), 60, 20), alphaAt(painted.get(), 60, 60));
    // Zero pressure still paints, because it maps to the lower bounds, radius 1.1 and flow 0.05,
    // and not to nothing.
    EXPECT_GT(alphaAt(painted.get(), 60, 60), 0);
}

}  // namespace
