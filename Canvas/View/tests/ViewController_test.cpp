// The canvas view controller over a canvas window double that keeps a real layer stack: the pen road past
// the interceptors, input suspension, the cursor, colour and brush state.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "Canvas/Input/Touch/GestureRecognizer.h"
#include "Canvas/View/ViewCommandServices.h"
#include "ViewTestSupport.h"
#include "XML/UserPreferences.h"
#include "native/Input.h"

namespace {

// Counts emissions of canvasPressed; its partner below does the same for canvasReleased. They are
// globals because the signals are connected to plain functions, which carry no state of their own.
// They outlive a single test, so SetUp zeroes both.
int g_pressed = 0;
int g_released = 0;
void countPressed() { ++g_pressed; }
void countReleased() { ++g_released; }

// Compares whole entries, so asking for "down" is not satisfied by "pad.down" or "colorPad.down".
// Tests use it where just the presence of a step matters and compare the full log where the order
// matters too.
bool contains(const std::vector<std::string>& log, const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) != log.end();
}

// Gives each test a controller with a recording tool manager, counters on the two canvas signals
// and a lagoon double that can be told to take events. The tests read the road of a pen sample
// from the order of the log entries, and switch single interceptors on to see where the road ends.
class PenRoadTest : public testing::Test {
protected:
    void SetUp() override {
        g_pressed = g_released = 0;
        fixture.controller->canvasPressed.connectGlobal(new omRTB::FunctionVoidGlobal(&countPressed));
        fixture.controller->canvasReleased.connectGlobal(new omRTB::FunctionVoidGlobal(&countReleased));
        // The controller takes ownership of the lagoon, and the raw pointer kept here lets a test
        // flip its takes flag later. The pointer is good while the controller keeps this lagoon,
        // so a test that installs another one must not use it afterwards.
        auto lagoonOwner = std::make_unique<FakeLagoon>();
        lagoon = lagoonOwner.get();
        fixture.controller->setLagoon(std::move(lagoonOwner));
    }

    // Sends one sample per phase: press at (10, 10), one move to (12, 12) and the release at that
    // same point. With a single move, each receiver logs at most one entry for it, which keeps the
    // expected lists short.
    void stroke() {
        c().penDown(penAt(10, 10));
        c().penMove(penAt(12, 12));
        c().penUp(penAt(12, 12));
    }
    TpWinPindleViewController& c() { return *fixture.controller; }

    ViewFixture fixture;
    // Declared after the fixture, so it is constructed after the controller and destroyed before
    // it. Keep this order when adding members.
    RecordingToolManager tools;
    FakeLagoon* lagoon = nullptr;
};

TEST_F(PenRoadTest, UntakenStrokeReachesTheToolListsAndTheCanvasLists) {
    // On the press both pads are asked before the tools get "down", and the release repeats that
    // order. The move goes straight to the tools without a pad entry. Each canvas signal fires
    // once for the whole stroke.
    stroke();
    EXPECT_EQ(tools.log, (std::vector<std::string>{"pad.down", "colorPad.down", "down", "move", "pad.up",
                                                   "colorPad.up", "up"}));
    EXPECT_EQ(g_pressed, 1);
    EXPECT_EQ(g_released, 1);
    EXPECT_FALSE(c().penIsDown());
}

TEST_F(PenRoadTest, LagoonTakesThePressButTheReleaseStillResumesGesturesAndDisarms) {
    TpGestureRecognizerRegistry& registry = TpGestureRecognizerRegistry::instance();
    // The registry is reached through a shared instance, so the recognizer added here would stay
    // for later tests. That is why the test removes it by its handle at the end.
    const int handle = registry.addRecognizer(4711);
    lagoon->takes = true;
    c().setMarkingMenuArmed(true);
    // The lagoon takes this press, so no tool logs it and the pen does not count as down. Gestures
    // are suspended all the same, which means the suspension happens whether or not an interceptor
    // ends the road.
    c().penDown(penAt(10, 10));
    EXPECT_FALSE(c().penIsDown());
    EXPECT_TRUE(registry.recognizer(handle)->isSuspended());
    EXPECT_TRUE(tools.log.empty());
    EXPECT_EQ(g_pressed, 0);

    // The lagoon now declines, so the release runs past it. It has to undo what the taken press
    // left behind: the suspended recognizer and the armed marking menu.
    lagoon->takes = false;
    c().penUp(penAt(10, 10));
    EXPECT_FALSE(registry.recognizer(handle)->isSuspended());
    EXPECT_FALSE(c().markingMenuArmed());
    registry.removeRecognizer(handle);
}

TEST_F(PenRoadTest, EyedropperTakesEverySampleBeforeAnyTool) {
    tools.toolsOn = {TpCanvasToolManager::kEyedropperTool};
    c().penDown(penAt(1, 1));
    c().penMove(penAt(2, 2));
    // Neither "pad.down" nor "down" appears, so the eyedropper comes before the pads as well as
    // before the tools, and canvasPressed stays silent. The move is taken just like the press.
    EXPECT_EQ(tools.log, (std::vector<std::string>{"eyedropper.down", "eyedropper.move"}));
    EXPECT_EQ(g_pressed, 0);
    // The preview answers for the device handlers too.
    EXPECT_TRUE(c().penDownPreview(penAt(1, 1)));
}

TEST_F(PenRoadTest, PressOnAPuckReachesTheToolsWithoutCanvasPressed) {
    // A pad hit is different from a pad taking the event. With a hit the tools still see the press
    // and the release, but both canvas signals are held back, so the counters stay at zero.
    tools.padHit = true;
    stroke();
    EXPECT_TRUE(contains(tools.log, "down"));
    EXPECT_TRUE(contains(tools.log, "up"));
    EXPECT_EQ(g_pressed, 0);
    EXPECT_EQ(g_released, 0);
}

TEST_F(PenRoadTest, PadTakingThePressStillLetsTheShapeToolsAndListsSeeIt) {
    // A pad that takes the event ends the shape step without stopping the event.
    tools.padTakes = true;
    // The rectangle tool is on, yet the log goes from "pad.down" directly to "down". Once the
    // first pad takes the press, the colour pad and the shape tools are skipped, while the
    // ordinary tool list still receives it.
    tools.toolsOn = {TpCanvasToolManager::kRectangleTool};
    c().penDown(penAt(1, 1));
    EXPECT_EQ(tools.log, (std::vector<std::string>{"pad.down", "down"}));
}

TEST_F(PenRoadTest, SymmetryHandlesAndShapeToolsStopThePress) {
    tools.toolsOn = {TpCanvasToolManager::kSymmetryTool};
    // When the symmetry handles take the press the road ends there: no pad, shape tool or tool
    // list is asked.
    tools.symmetryTakes = true;
    c().penDown(penAt(1, 1));
    EXPECT_EQ(tools.log, (std::vector<std::string>{"symmetry.down"}));

    // The log accumulates, so it is emptied before the second press. The symmetry handles now
    // decline, both pads are asked, and then one shape entry ends the road. Oval and polyline are
    // both on, but a single shape entry appears and no "down" follows it.
    tools.log.clear();
    tools.symmetryTakes = false;
    tools.toolsOn = {TpCanvasToolManager::kSymmetryTool, TpCanvasToolManager::kOvalTool,
                     TpCanvasToolManager::kPolylineTool};
    c().penDown(penAt(1, 1));
    EXPECT_EQ(tools.log, (std::vector<std::string>{"symmetry.down", "pad.down", "colorPad.down", "shape17"}));
}

TEST_F(PenRoadTest, StrokeModifierOnATextLayerReachesNoToolAndShowsNotAllowed) {
    // Two conditions must meet for the block: the stroke modifier is held and the current layer is
    // a text layer. All three phases of the stroke are kept from the tools, not just the press.
    tools.strokeModifier = true;
    fixture.document.textLayer = true;
    stroke();
    EXPECT_FALSE(contains(tools.log, "down"));
    EXPECT_FALSE(contains(tools.log, "move"));
    EXPECT_FALSE(contains(tools.log, "up"));
    // The hover is blocked as well and selects cursor 33, which the cursor table maps to dont.cur,
    // so the user sees the refusal before touching the canvas.
    c().penHover(penAt(3, 3));
    EXPECT_FALSE(contains(tools.log, "hover"));
    EXPECT_EQ(c().cursorId(), 33);

    // On a paint layer the same modifier lets everything through.
    tools.log.clear();
    // Just the layer kind changes here while the modifier stays on. The same calls now get
    // through, which shows that the modifier alone does not block anything.
    fixture.document.textLayer = false;
    stroke();
    c().penHover(penAt(3, 3));
    EXPECT_TRUE(contains(tools.log, "down") && contains(tools.log, "up") && contains(tools.log, "hover"));
}

TEST_F(PenRoadTest, WindowDragIgnoresContactButNotHover) {
    // During a window drag the press, the move and the release of the stroke leave no entry. The
    // exact comparison with a single "hover" also rules out pad entries from those contact
    // samples.
    c().setWindowDragActive(true);
    stroke();
    c().penHover(penAt(3, 3));
    EXPECT_EQ(tools.log, (std::vector<std::string>{"hover"}));
}

TEST_F(PenRoadTest, ReleaseWithoutADocumentDoesNothingAtAll) {
    TpGestureRecognizerRegistry& registry = TpGestureRecognizerRegistry::instance();
    const int handle = registry.addRecognizer(4712);
    // The press must come while the document is still attached, because it is what suspends the
    // recognizer. The ASSERT on the next line makes sure of that, since otherwise the check after
    // the release would prove nothing.
    c().penDown(penAt(1, 1));
    ASSERT_TRUE(registry.recognizer(handle)->isSuspended());
    // Detaching in the middle of a stroke leaves the pen state as it was. The release then returns
    // before its usual work: nothing is logged, the recognizer stays suspended and the pen still
    // counts as down. Code that detaches a document cannot count on a later release to tidy up.
    c().setDocument(nullptr, false, false);
    tools.log.clear();
    c().penUp(penAt(1, 1));
    EXPECT_TRUE(tools.log.empty());
    EXPECT_TRUE(registry.recognizer(handle)->isSuspended());
    EXPECT_TRUE(c().penIsDown());
    registry.removeRecognizer(handle);
}

TEST_F(PenRoadTest, ArmedMarkingMenuTakesThePressUntilTheRelease) {
    static int shownAt = -1;
    TpCanvasWidgetHooks hooks;
    // The comma expression stores the index and then returns 0 as the hook's result. The variable
    // is static so that a lambda without captures can reach it.
    hooks.showMarkingMenu = [](int32_t index, int32_t, int32_t) { return shownAt = index, 0; };
    TpCanvasWidgetHooks::install(hooks);
    c().setMarkingMenuIndex(3);
    c().setMarkingMenuArmed(true);
    c().penDown(penAt(1, 1));
    // Installing a default set of hooks removes the menu again. This keeps the hook from leaking
    // into later tests and also sets up the second press below, which finds no menu to show.
    TpCanvasWidgetHooks::install(TpCanvasWidgetHooks{});
    EXPECT_EQ(shownAt, 3);
    EXPECT_TRUE(tools.log.empty());
    // The press that showed the menu also disarmed the view, so one arming serves one menu.
    EXPECT_FALSE(c().markingMenuArmed());
    c().setMarkingMenuArmed(true);
    c().penDown(penAt(1, 1));  // no menu to show: stays armed until the pen comes up
    EXPECT_TRUE(c().markingMenuArmed());
    c().penUp(penAt(1, 1));
    EXPECT_FALSE(c().markingMenuArmed());
    // Index 0 is stored first so that the rejected 7 can be told apart from an accepted one: a
    // value that was clamped or stored would read back as something other than 0.
    c().setMarkingMenuIndex(0);
    c().setMarkingMenuIndex(7);  // above 6: ignored
    EXPECT_EQ(c().markingMenuIndex(), 0);
    // Covers both presses. An armed menu keeps the press from the tools even when no menu could be
    // shown.
    EXPECT_FALSE(contains(tools.log, "down"));
}

TEST_F(PenRoadTest, TheMarkingMenuKeysArmTheViewThroughTheCommandServices) {
    TpViewCommandServices services(c());
    // The services translate two settings: the held mode becomes the menu index, here 5, and the
    // active flag arms or disarms the view. No pen press happens in between, so switching the flag
    // off again leaves nothing shown.
    services.setHeldViewMode(5);
    services.setHeldViewModeActive(true);
    EXPECT_EQ(c().markingMenuIndex(), 5);
    EXPECT_TRUE(c().markingMenuArmed());
    services.setHeldViewModeActive(false);
    EXPECT_FALSE(c().markingMenuArmed()) << "a short press arms and disarms without a menu";
}

TEST_F(PenRoadTest, SuspendedInputBlocksEverythingAndTheGuardRestores) {
    {
        // Constructing the guard suspends the input, and release() lifts it before the scope ends.
        // The stroke, the hover and the two enter events in between must all leave the log empty.
        PindleViewSuspendGuard guard;
        EXPECT_TRUE(c().isInputSuspended());
        stroke();
        c().penHover(penAt(1, 1));
        c().pointerEntered();
        c().eraserEntered();
        EXPECT_TRUE(tools.log.empty());
        guard.release();
        EXPECT_FALSE(c().isInputSuspended());
        // Suspends by hand while the released guard is still in scope. If its destructor restored
        // the input a second time, the flag would be off after the closing brace and the next
        // check would fail.
        c().setInputSuspended(true, false);
    }
    // The released guard does not restore again.
    EXPECT_TRUE(c().isInputSuspended());
    c().setInputSuspended(false, false);
    const auto& calls = fixture.window->calls;
    const auto taken = std::find(calls.begin(), calls.end(), "takeSnapshot");
    ASSERT_NE(taken, calls.end());
    // Searches from the snapshot that was taken onwards, so a dropSnapshot logged earlier cannot
    // satisfy the check. The ASSERT above keeps the search from starting at the end of the list.
    EXPECT_NE(std::find(taken, calls.end(), "dropSnapshot"), calls.end());
    EXPECT_TRUE(contains(fixture.document.calls, "reconnect"));

    // The same two events were swallowed while the input was suspended. The exact log shows that
    // they arrive once now and that the earlier ones were dropped, not kept for later delivery.
    c().pointerEntered();
    c().eraserEntered();
    EXPECT_EQ(tools.log, (std::vector<std::string>{"entered", "eraser"}));
    EXPECT_TRUE(c().pointerInside());
    EXPECT_TRUE(c().eraserInUse());

    // Without a document the flag cannot be set.
    c().setDocument(nullptr, false, false);
    // The return value tells whether the flag was set. With no document it is false and the state
    // does not change, so callers must not assume that a suspension took hold.
    EXPECT_FALSE(c().setInputSuspended(true, true));
    EXPECT_FALSE(c().isInputSuspended());
}

// ---- cursor, colour and brush state -----------------------------------------------------------

TEST(CursorResources, TableOfIds) {
    using R = TpWinPindleViewController;
    struct Case {
        int id;
        const char16_t* name;
    };
    // Several ids share one cursor file: 5 and 38 give the lasso, 16 and 39 the move cursor, 17
    // and 40 the rotate cursor. Each pair is listed so that a change to one id does not silently
    // separate it from its partner.
    for (const Case& k : {Case{2, u"select.cur"}, Case{5, u"lasso.cur"}, Case{38, u"lasso.cur"}, Case{16, u"move.cur"},
                          Case{39, u"move.cur"}, Case{17, u"rotate.cur"}, Case{40, u"rotate.cur"},
                          Case{31, u"eyedropper.cur"}, Case{33, u"dont.cur"}, Case{43, u"fillMove.cur"}}) {
        const R::CursorResource r = R::cursorResource(k.id, 1, false);
        // Must be an ASSERT: the next line builds a string from the pointer, which is undefined
        // for null. The id is printed because every row fails on the same source line.
        ASSERT_NE(r.name, nullptr) << k.id;
        EXPECT_EQ(std::u16string(r.name), std::u16string(k.name)) << k.id;
    }
    // The IDC values are resource ids in the form of pointers, not text, so they are compared as
    // pointers.
    EXPECT_EQ(R::cursorResource(25, 1, false).system, native::IDC_ARROW);
    EXPECT_EQ(R::cursorResource(26, 1, false).system, native::IDC_SIZEWE);
    EXPECT_EQ(R::cursorResource(27, 1, false).system, native::IDC_SIZENS);
    EXPECT_TRUE(R::cursorResource(0, 1, false).invisible);
    // 44 is the first id past the table. It yields neither a name, a system cursor nor the
    // invisible flag, which differs from id 0, where the cursor is deliberately invisible.
    const R::CursorResource none = R::cursorResource(44, 1, false);
    EXPECT_TRUE(none.name == nullptr && none.system == nullptr && !none.invisible);
    // The brush cursor by "Show Brush Cursor" and the ink interface.
    EXPECT_TRUE(R::cursorResource(1, 0, false).invisible);
    // For id 1 the brush cursor mode decides: 0 hides it, 1 shows it even with legacy ink, and 2
    // shows it unless legacy ink is in use.
    EXPECT_EQ(std::u16string(R::cursorResource(1, 1, true).name), u"brush.cur");
    EXPECT_EQ(std::u16string(R::cursorResource(1, 2, false).name), u"brush.cur");
    EXPECT_TRUE(R::cursorResource(1, 2, true).invisible);
}

// Holds the names asked of the cursor loader. The loader is a plain function pointer and cannot
// carry a list, so the list lives in a function static; the test must clear it before use.
std::vector<std::u16string>& loads() {
    static std::vector<std::u16string> list;
    return list;
}

TEST(CursorState, SameIdWhilePenDownIsIgnoredAndBrushCursorFollowsItsPreference) {
    ViewFixture f;
    loads().clear();
    // Records each requested name and answers with the system cross, so a named load yields a
    // handle and the caching of ids 0 and 1 can be observed.
    TpWinPindleViewController::setCursorLoader([](const char16_t* name) -> native::HCURSOR {
        loads().push_back(name);
        return native::LoadCursorW(nullptr, native::IDC_CROSS);
    });
    TpWinPindleViewController& c = *f.controller;
    c.setShowBrushCursor(1);
    c.setCursorId(31);
    c.setCursorId(31);  // pen up: applied again
    // The leading brush.cur stems from setting the brush cursor mode, before any id was chosen.
    // The two eyedropper entries show that ids other than 0 and 1 are loaded anew each time they
    // are applied.
    EXPECT_EQ(loads(), (std::vector<std::u16string>{u"brush.cur", u"eyedropper.cur", u"eyedropper.cur"}));
    // The preview is enough to make the pen count as down, so the repeated id 31 below is dropped.
    // The list is cleared after it, so a load made by the preview itself would not disturb the
    // check.
    c.penDownPreview(penAt(1, 1));
    loads().clear();
    c.setCursorId(31);
    EXPECT_TRUE(loads().empty());
    // A different id is accepted while the pen is down, but 44 has no resource, so the loader is
    // not asked.
    c.setCursorId(44);
    EXPECT_TRUE(loads().empty());
    c.penUp(penAt(1, 1));  // re-applies cursor 44: nothing
    EXPECT_TRUE(loads().empty());
    // Ids 0 and 1 are cached; a change of "Show Brush Cursor" loads the brush cursor anew.
    c.setCursorId(1);
    c.setCursorId(1);
    EXPECT_TRUE(loads().empty());
    // With legacy ink on, mode 2 makes the brush cursor invisible. The brush handle cached under
    // mode 1 may no longer be used, so the change of mode leads to a load of empty.cur.
    f.window->legacyInk = true;
    c.setShowBrushCursor(2);
    EXPECT_EQ(loads().back(), u"empty.cur");
    // The loader is static and serves all controllers, so it is put back here. The next test
    // depends on that, because it checks what happens without a custom loader.
    TpWinPindleViewController::setCursorLoader(nullptr);
}

TEST(CursorState, NamedCursorsWithoutImagesShowTheNearestSystemCursor) {
    ViewFixture f;
    TpWinPindleViewController& c = *f.controller;
    // Mode 1 makes id 1 a visible brush cursor, which the cross then stands in for. System cursors
    // are shared, so loading the same one twice gives the same handle and the handles can be
    // compared directly.
    c.setShowBrushCursor(1);
    EXPECT_EQ(c.cursorFor(33), native::LoadCursorW(nullptr, native::IDC_NO));
    EXPECT_EQ(c.cursorFor(16), native::LoadCursorW(nullptr, native::IDC_SIZEALL));
    EXPECT_EQ(c.cursorFor(1), native::LoadCursorW(nullptr, native::IDC_CROSS));
    EXPECT_EQ(c.cursorFor(25), native::LoadCursorW(nullptr, native::IDC_ARROW));
    EXPECT_EQ(c.cursorFor(0), nullptr);  // nothing stands in for the invisible cursor
    EXPECT_EQ(c.cursorFor(44), nullptr);
}

TEST(ColourState, TransparentColourAndAlphaForcedToOne) {
    ViewFixture f;
    TpPindleViewController& c = *f.controller;
    // A reference into the preferences, not a copy, so the later checks read what the controller
    // has stored by then.
    PaintColor& stored = omUserPreference::lookupColor(u"Initial Color");
    const PaintColor red{1.0f, 0.0f, 0.0f, 1.0f};
    const float hsl[3] = {0.0f, 1.0f, 0.5f};
    c.setCurrentColor(red, hsl);
    // A colour of all zeros selects transparent. It becomes the current colour but leaves the
    // stored preference at red, and the HSL values keep the saturation of 1 given with red, so the
    // last real colour is not lost.
    c.setCurrentColor(PaintColor{}, nullptr);
    EXPECT_TRUE(c.isTransparentColorSelected());
    const PaintColor now = c.getCurrentColor();
    EXPECT_EQ(now.red + now.green + now.blue + now.alpha, 0.0f);
    EXPECT_EQ(stored.red, 1.0f);
    float back[3];
    c.colorHsl(back);
    EXPECT_EQ(back[1], 1.0f);

    // An alpha of 0.5 comes back as 1 both from the controller and from the preference, while the
    // colour channels pass through unchanged. Choosing a real colour also ends the transparent
    // selection.
    c.setCurrentColor(PaintColor{0.2f, 0.4f, 0.6f, 0.5f}, nullptr);
    EXPECT_FALSE(c.isTransparentColorSelected());
    EXPECT_EQ(c.getCurrentColor().alpha, 1.0f);
    EXPECT_EQ(stored.alpha, 1.0f);
    EXPECT_FLOAT_EQ(stored.blue, 0.6f);
}

TEST(BrushState, OutlineModesAndInitialBrush) {
    ViewFixture f;
    TpPindleViewController& c = *f.controller;
    // The order matters: mode 2 comes last, so the two preference checks after the loop describe
    // the state that mode 2 leaves, with both outline preferences off.
    for (int mode : {1, 0, 2}) {
        c.setBrushOutlineMode(mode);
        EXPECT_EQ(c.getBrushOutlineMode(), mode);
    }
    EXPECT_FALSE(omUserPreference::lookupBool(u"Automatically Display Brush Outline"));
    EXPECT_FALSE(omUserPreference::lookupBool(u"Always Display Brush Outline"));

    // An eraser as the stored initial brush starts with brush command 0.
    static int submitted = -1;
    TpCanvasWidgetHooks hooks;
    hooks.brushCommandExists = [](int32_t) { return true; };
    // Brush 77 exists but is refused as a starting brush, so the two calls below differ just in
    // whether that refusal is consulted.
    hooks.brushUsableAtStart = [](int32_t id) { return id != 77; };
    hooks.submitChangeBrush = [](int32_t id) { submitted = id; };
    TpCanvasWidgetHooks::install(hooks);
    c.setInitialBrushId(77);
    // With true the stored 77 is checked and replaced by command 0; with false the same stored id
    // is submitted as it is.
    c.selectInitialBrush(true);
    EXPECT_EQ(submitted, 0);
    c.selectInitialBrush(false);
    EXPECT_EQ(submitted, 77);
    TpCanvasWidgetHooks::install(TpCanvasWidgetHooks{});
    c.setInitialBrushId(0);
}

TEST(Hints, LocalisedShortTextAndExplanation) {
    ViewFixture f;
    static std::vector<std::u16string> shown;
    shown.clear();
    // Joins text and detail with a bar so that one comparison covers both strings and their order.
    // The vector is static for the lambda's sake and is cleared for repeated runs.
    TpPindleViewController::setHintBox([](const omString::IString& text, const omString::IString& detail) {
        shown.push_back(std::u16string(text.c_str()) + u"|" + std::u16string(detail.c_str()));
    });
    f.controller->warnBlurSharpenEmptyLayer();
    TpPindleViewController::setHintBox(nullptr);
    // Stops the test when the hint was not shown, since the next line reads the first entry. The
    // expected detail includes its trailing newline.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], u"Blur / Sharpen: Layer is empty.|There is no image to Blur or Sharpen.\n");
}

}  // namespace

namespace {

// Inputs for buildLayers, which receives just the stack index from the document. They must be set
// before setDocument, because the layers are built during that call.
int g_layers = 0;
int g_hidden = 0;

void buildLayers(int32_t stack) {
    PaintManager& pm = PaintManager::Instance();
    for (int i = 0; i < g_layers; ++i) {
        pm.AddLayer(nullptr, nullptr, false, 0, false, stack, 0, 0, false, false, -1, false, -1, true);
    }
    // Layers are counted from 1 here, so hiding starts at index 1 and ends at g_hidden itself.
    // With 3 layers and 1 hidden, layers 2 and 3 stay visible.
    for (int i = 1; i <= g_hidden; ++i) {
        pm.SetLayerVisible(false, i, stack, 0);
    }
}

TEST(TidyLayers, HiddenLayersGoButTheDocumentKeepsOne) {
    struct Case {
        int layers, hidden, remaining;
        bool lastVisible;
    };
    // With 3 layers all hidden, two are deleted and the survivor is made visible. A single hidden
    // layer is neither deleted nor shown, hence the false in that row. With nothing hidden both
    // layers stay.
    for (const Case k : {Case{3, 1, 2, true}, Case{3, 3, 1, true}, Case{1, 1, 1, false}, Case{2, 0, 2, true}}) {
        g_layers = k.layers;
        g_hidden = k.hidden;
        ViewFixture f;
        f.document.build = &buildLayers;
        f.controller->setDocument(&f.document, true, true);
        PaintManager& pm = PaintManager::Instance();
        const int stack = f.controller->layerStackIndex();
        EXPECT_EQ(pm.GetLayerCount(stack, false), k.remaining) << k.layers << "/" << k.hidden;
        EXPECT_EQ(pm.IsLayerVisible(1, stack), k.lastVisible) << k.layers << "/" << k.hidden;
    }
}

}  // namespace

namespace {

std::array<int32_t, 4> canvasRect(int32_t stack) {
    // The start values differ from the expected origin of 0, 0, so a call that fills in nothing
    // cannot pass for a correct rectangle.
    int32_t x = -1, y = -1, w = 0, h = 0;
    PaintManager::Instance().GetCanvasRect(x, y, w, h, stack);
    return {x, y, w, h};
}

// The window's stacks start at its client size; the image the document hands over decides the canvas.
TEST(DocumentAttach, TheCanvasTakesTheSizeOfTheImageTheDocumentHandsOver) {
    ViewFixture f(120, 90);
    // The window double reports 300 x 200 while the image measures 120 x 90, so the sizes checked
    // below show which of the two decides.
    f.window->canvasWidth = 300;
    f.window->canvasHeight = 200;
    FakeDocument next;
    next.canvas = om::RefPtr<ilImage>(new ilKVMemoryImg(120, 90, 1, 4, ilUChar, ilInterleaved));
    f.controller->setDocument(&next, true, false);
    const int32_t stack = f.controller->layerStackIndex();
    int w = 0;
    int h = 0;
    f.controller->canvasImageSize(w, h);
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 90);
    // Compares pointers: the view shows the very image the document handed over, not a copy with
    // the same size.
    EXPECT_EQ(f.controller->canvasImage(), next.canvas.get());
    EXPECT_EQ(canvasRect(stack), (std::array<int32_t, 4>{0, 0, 120, 90}));

    // The image already shown leaves the view where it is; a new one binds and starts the view at x 0.
    f.setView(1.0f, 0.0f, 0.0f, 0.0f, 35.0f, 12.0f);
    f.controller->setDisplayImage(next.canvas.get());
    EXPECT_EQ(f.view().translateX, 35.0f);
    om::RefPtr<ilImage> larger(new ilKVMemoryImg(64, 48, 1, 4, ilUChar, ilInterleaved));
    // A new image resets x to 0 but keeps y at 12, and both the canvas size and the stack's
    // rectangle follow it to 64 x 48.
    f.controller->setDisplayImage(larger.get());
    EXPECT_EQ(f.view().translateX, 0.0f);
    EXPECT_EQ(f.view().translateY, 12.0f);
    f.controller->canvasImageSize(w, h);
    EXPECT_EQ((std::array<int, 2>{w, h}), (std::array<int, 2>{64, 48}));
    EXPECT_EQ(canvasRect(stack), (std::array<int32_t, 4>{0, 0, 64, 48}));
}

// A document that hands over no image gets a canvas of the client size that the stack composites into.
TEST(DocumentAttach, WithoutAnImageTheCanvasTakesTheClientSize) {
    ViewFixture f;
    // The double's canvas size of 512 x 512 is chosen to differ from the fixture's client size of
    // 300 x 200, so the expected size can come from just one of them.
    f.window->canvasWidth = 512;
    f.window->canvasHeight = 512;
    FakeDocument blank;
    blank.build = [](int32_t stack) {
        PaintManager::Instance().AddLayer(nullptr, nullptr, false, 0, false, stack, 0, 0, false, false, -1, false, -1,
                                          true);
    };
    f.controller->setDocument(&blank, true, false);
    int w = 0;
    int h = 0;
    f.controller->canvasImageSize(w, h);
    EXPECT_EQ((std::array<int, 2>{w, h}), (std::array<int, 2>{300, 200}));
    const int32_t stack = f.controller->layerStackIndex();
    EXPECT_EQ(canvasRect(stack), (std::array<int32_t, 4>{0, 0, 300, 200}));
    // The stack composites the whole canvas into it.
    PaintManager::Instance().InvalidateRect(ilTile{0, 0, 0, 300, 200, 1}, stack);
    // Nothing is checked after this call; the test passes when compositing the full invalidated
    // area into the new canvas completes.
    PaintManager::Instance().RefreshLayerStack(true, true, stack, true);
}

}  // namespace
