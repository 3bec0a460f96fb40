// The gesture actions: each one recorded live into its tool, written to a recording file, read back and
// played gives the same tool calls at the same view positions, with its properties carried by the file;
// the step dispatch, the operation flag, the fill-mode and selection event rules, the gradient "colors"
// merge, the class checks against hand-made recordings, and the guide-snapped stroke's own replay.

#include <cstdarg>
#include <cstdio>
#include <functional>

#include "ConcreteActionSupport.h"
#include "Commands/Actions/GestureActions.h"
#include "Commands/Actions/GestureTools.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Commands/Actions/SnapAction.h"

using namespace acttest;

namespace {

// Runs the gesture actions against fake tools that write their calls as text lines into one
// journal, so that a live run and its replay can be compared as two lists. The fixture registers
// the fakes under the tool ids the actions look up; the lasso and gradient fills are reached
// through the fill group under id 28. Whole gestures go through expectReplayEqualsLive, which
// records, reloads and plays them, while applyAll hands hand-made events straight to an action.
// The journal and the fill mode are shared state and have to be put back between a live run and
// its replay. Expected positions rest on the mapping brush tool, whose view is twice the canvas.
struct Journal {
    std::vector<std::string> calls;
    // The format attribute counts the implicit this as argument 1, hence 2 and 3 for the pattern
    // and its values. A line longer than 255 characters is cut off, so two long lines that differ
    // only after that point would compare equal.
    void note(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char line[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        calls.push_back(line);
    }
};

// The five steps of any gesture tool, each written with the tool's name.
template <class Base>
struct Fake : Base {
    // Only the pointer to the name is kept, so the string has to outlive the fake; the fixture
    // passes literals. The journal is held by reference and has to be constructed first.
    Fake(Journal& journal, const char* name) : j(journal), name(name) {}
    // The class name goes into the line, so a replay that builds an action of another class shows
    // up as a difference.
    void begin(TpPersistentLayerStackAction& action) override { j.note("%s.begin %s", name, action.typeName().c_str()); }
    // Nine significant digits are enough to tell any two finite floats apart, so a replayed
    // position that is off by its last bit changes the line.
    void press(float x, float y) override { j.note("%s.press %.9g %.9g", name, x, y); }
    void drag(float x, float y) override { j.note("%s.drag %.9g %.9g", name, x, y); }
    void release(float x, float y) override { j.note("%s.release %.9g %.9g", name, x, y); }
    void end() override { j.note("%s.end", name); }
    Journal& j;
    const char* name;
};

struct FakeTransform : Fake<TpTransformGestureTool> {
    using Fake::Fake;
    // Notes the puck offsets in place of the class name, which brings two recorded properties into
    // the comparison. The cast to a reference throws std::bad_cast if the action is of another
    // class.
    void begin(TpPersistentLayerStackAction& action) override {
        auto& transform = dynamic_cast<TpTransformLayerAction&>(action);
        j.note("transform.begin offset %d %d", transform.puckOffsetX, transform.puckOffsetY);
    }
    void pasteImage() override { j.note("transform.paste"); }
    void takeImportPreference() override { j.note("transform.importPreference"); }
};

struct FakeWarp : Fake<TpWarpGestureTool> {
    using Fake::Fake;
    void setWarpMode(int32_t mode) override { j.note("warp.mode %d", mode); }
};

struct FakeCrop : Fake<TpCropGestureTool> {
    using Fake::Fake;
    // The comma operator writes the line first and then gives true as the result, telling the
    // action that the crop was taken.
    bool applyCropEvent(int32_t a, int32_t b) override { return j.note("crop.size %d %d", a, b), true; }
};

struct FakeScroll : Fake<TpScrollGestureTool> {
    using Fake::Fake;
    void scroll(int32_t orientation, int32_t hitPart, float position) override {
        j.note("scroll %d %d %.9g", orientation, hitPart, position);
    }
};

struct FakeGradient : Fake<TpGradientFillGestureTool> {
    using Fake::Fake;
    // Puts the action's properties into one line: the all-layers flag as 0 or 1, the tolerance,
    // then a group of red, green, blue, alpha and position for each stop. A stop lost or changed
    // in the file therefore makes the replay's line differ.
    void takeSettings(const TpGradientFillAction& action) override {
        std::string stops;
        for (const GradientStop& s : action.stops.stops)
            stops += format(" (%.9g %.9g %.9g %.9g @ %.9g)", s.colour.red, s.colour.green, s.colour.blue,
                            s.colour.alpha, s.position);
        j.note("gradient.settings %d %d%s", int(action.useAllLayer), action.tolerance, stops.c_str());
    }
    // Takes five doubles, to which the float components convert exactly. The pattern has to ask
    // for five floating-point values.
    static std::string format(const char* pattern, double a, double b, double c, double d, double e) {
        char text[160];
        std::snprintf(text, sizeof text, pattern, a, b, c, d, e);
        return text;
    }
};

struct FakeFillGroup : Fake<TpFillToolGroupGesture> {
    FakeFillGroup(Journal& journal, TpGestureTool& lasso, TpGestureTool& gradient)
        : Fake(journal, "fills"), lasso(lasso), gradient(gradient) {}
    // The assignment inside the argument stores the mode in the same step as it is noted;
    // currentFillTool answers from it afterwards.
    void selectFillMode(int32_t m) override { j.note("fills.mode %d", mode = m); }
    // Mode 3 gives the lasso, 1 and 2 the gradient, and any other value no tool. A fill action
    // that forgot to choose its mode after the reset to 0 would find null here and its steps would
    // be missing from the journal.
    TpGestureTool* currentFillTool() override { return mode == 3 ? &lasso : mode == 1 || mode == 2 ? &gradient : nullptr; }
    void applySampleOption() override { j.note("fills.applySampleOption"); }
    TpGestureTool& lasso;
    TpGestureTool& gradient;
    int32_t mode = 0;
};

struct FakeSelect : Fake<TpSelectGestureTool> {
    using Fake::Fake;
    void openUndoGroup() override { j.note("%s.openUndoGroup", name); }
    void closeUndoGroup() override { j.note("%s.closeUndoGroup", name); }
    // Answers from the field below, which decides whether a commit event ends in commitTransform
    // or finishTransform. It starts false, so finishing is the usual outcome in these tests.
    bool keepsTransform() override { return keep; }
    void commitTransform() override { j.note("%s.commitTransform", name); }
    void finishTransform() override { j.note("%s.finishTransform", name); }
    void paste() override { j.note("%s.paste", name); }
    void selectAll() override { j.note("%s.selectAll", name); }
    void cropToSelection() override { j.note("%s.crop", name); }
    bool keep = false;
};

// The newer selection tool has an interface of its own, without the paste and transform calls of
// FakeSelect but with shape, combine mode, tolerance and sampling. Its lines carry a fixed prefix
// instead of the name.
struct FakeSelectNew : Fake<TpSelectNewGestureTool> {
    using Fake::Fake;
    void openUndoGroup() override { j.note("selectNew.openUndoGroup"); }
    void closeUndoGroup() override { j.note("selectNew.closeUndoGroup"); }
    void selectAll() override { j.note("selectNew.selectAll"); }
    void deselect() override { j.note("selectNew.deselect"); }
    void invertSelection() override { j.note("selectNew.invert"); }
    void cropToSelection() override { j.note("selectNew.crop"); }
    void drawSelectionOutline() override { j.note("selectNew.outline"); }
    void setSelectionShape(int32_t shape) override { j.note("selectNew.shape %d", shape); }
    void setCombineMode(int32_t mode) override { j.note("selectNew.combine %d", mode); }
    void setSampleAllLayers(bool on) override { j.note("selectNew.sampleAll %d", int(on)); }
    void setTolerance(int32_t value) override { j.note("selectNew.tolerance %d", value); }
    void closePolygon() override { j.note("selectNew.closePolygon"); }
};

struct FakeSnapTarget : TpSnapActionTarget {
    explicit FakeSnapTarget(Journal& journal) : j(journal) {}
    void beginSnapAction() override { j.note("snap.begin"); }
    // Stroke-down is the one stroke call with modifier bits; move and up have the same six floats
    // without them.
    void snapStrokeDown(float x, float y, float p, float r, float alt, float az, std::uint32_t mods) override {
        j.note("snap.down %.9g %.9g %.9g %.9g %.9g %.9g mods %u", x, y, p, r, alt, az, unsigned(mods));
    }
    void snapStrokeMove(float x, float y, float p, float r, float alt, float az) override {
        j.note("snap.move %.9g %.9g %.9g %.9g %.9g %.9g", x, y, p, r, alt, az);
    }
    void snapStrokeUp(float x, float y, float p, float r, float alt, float az) override {
        j.note("snap.up %.9g %.9g %.9g %.9g %.9g %.9g", x, y, p, r, alt, az);
    }
    void endSnapAction() override { j.note("snap.end"); }
    void setSnapEnabled(bool on) override { j.note("snap.enabled %d", int(on)); }
    Journal& j;
};

// Takes the position the tool should be called with and divides it by the pixel scale, which the
// action multiplies in again. For example pen(30, 40) holds 20 and about 26.67 with scale 1.5, and
// the tool is called with 30 and 40.
TpGesturePen pen(float x, float y, float pressure = 0.5f, float rotation = 12.0f) {
    // Window pixels at pixel scale 1.5, as a high-density screen gives them.
    return TpGesturePen{x / 1.5f, y / 1.5f, 1.5f, pressure, rotation, 60.0f, 135.0f, 0};
}

class GestureActionTest : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        // The numbers are the ids under which the actions look up their tools, so a fake under
        // another id would never be called. The lasso and gradient fakes have none here because
        // the fill group hands them out.
        install(9, brushResize), install(5, panZoom), install(4, transform), install(23, warp);
        install(31, cropNew), install(3, scroll), install(28, fills), install(2, rectSelect);
        install(6, lassoSelect), install(14, rectCrop), install(29, selectNew);
        TpSnapActionTarget::setCurrent(&snapTarget);
    }
    // The registry and the snap target hold plain pointers to members of the fixture, so they are
    // cleared before those members are destroyed. Tool 28 may have been uninstalled already by a
    // test, and is then uninstalled a second time.
    void TearDown() override {
        TpSnapActionTarget::setCurrent(nullptr);
        for (auto [id, tool] : installed)
            TpGestureTool::uninstall(id, tool);
        RecorderFixture::TearDown();
    }
    // Remembers the pair for TearDown. A test that calls TpGestureTool::install directly bypasses
    // this list and has to put the fixture's tool back itself.
    void install(int32_t id, TpGestureTool& tool) {
        TpGestureTool::install(id, &tool);
        installed.emplace_back(id, &tool);
    }

    // The action performs each step as it is recorded (the live run); the recording is then written,
    // read back and played with the tools' state put back.
    void expectReplayEqualsLive(TpPersistentLayerStackAction* action,
                                const std::function<void(TpPersistentLayerStackAction&)>& gesture) {
        // Copied into a string of its own, because the name is needed again after the reload, when
        // the list holds an action read from the file.
        const std::string typeName = action->typeName().c_str();
        SCOPED_TRACE(typeName);
        journal.calls.clear();
        // Mode 0 has no current fill tool, so the fill actions have to choose their mode
        // themselves in the live run as well.
        fills.mode = 0;
        recorder().startRecording();
        gesture(*action);
        // Hands the action over to the recorder. With false it is not performed again: the steps
        // have already run while they were recorded, and a second run would double the live lines.
        recorder().submit(action, false);
        recorder().stopRecording();
        // A failed ASSERT leaves only this helper, not the test that called it, so the remaining
        // action types are still tried.
        ASSERT_EQ(recorder().recorded().size(), 1u);
        // Copied now, since the journal is cleared before the replay writes into it.
        const std::vector<std::string> live = journal.calls;
        EXPECT_FALSE(recorder().operationInProgress());

        reloadRecording(folder);
        ASSERT_EQ(recorder().recorded().size(), 1u);
        // Shows that the type name in the file leads back to the same class before the calls are
        // compared.
        EXPECT_EQ(recorder().recorded()[0]->typeName().c_str(), typeName);
        journal.calls.clear();
        // Without this the mode left by the live run would still select the right tool, and a
        // replay that never chose it could reach the tool all the same.
        fills.mode = 0;
        EXPECT_EQ(play(), 0);
        EXPECT_EQ(journal.calls, live);
        EXPECT_FALSE(recorder().operationInProgress());
        // The next call in the same test expects exactly one recorded action.
        recorder().deleteRecorded();
    }

    // Applies the events to a fresh action of the type (as a hand-made recording would hold them).
    void applyAll(const char* typeName, std::vector<omActionEvent*> events) {
        std::unique_ptr<omAction> action = make(typeName);
        auto* persistent = dynamic_cast<omPersistentAction*>(action.get());
        ASSERT_NE(persistent, nullptr) << typeName;
        // The events belong to this helper and are deleted once applied, so callers pass freshly
        // allocated ones and must not use them again. Nothing is submitted or played, which leaves
        // timing out of these tests.
        for (omActionEvent* e : events) {
            persistent->applyEvent(*e);
            delete e;
        }
    }

    LoggingBrushTool mapping;  // view = 2 x canvas, canvas origin (10, -20)
    // Declared before the fakes because they take a reference to it when they are constructed. The
    // fill group in turn comes after the two tools it refers to.
    Journal journal;
    Fake<TpGestureTool> brushResize{journal, "brushResize"};
    Fake<TpGestureTool> panZoom{journal, "panZoom"};
    FakeTransform transform{journal, "transform"};
    FakeWarp warp{journal, "warp"};
    FakeCrop cropNew{journal, "cropNew"};
    FakeScroll scroll{journal, "scroll"};
    Fake<TpLassoFillGestureTool> lassoFill{journal, "lassoFill"};
    FakeGradient gradient{journal, "gradient"};
    FakeFillGroup fills{journal, lassoFill, gradient};
    FakeSelect rectSelect{journal, "rectSelect"};
    FakeSelect lassoSelect{journal, "lassoSelect"};
    FakeSelect rectCrop{journal, "rectCrop"};
    FakeSelectNew selectNew{journal, "selectNew"};
    FakeSnapTarget snapTarget{journal};
    std::vector<std::pair<int32_t, TpGestureTool*>> installed;
    TempDir folder;
};

// A press, two drags and a release at view positions between a begin and an end.
void plainGesture(TpPersistentLayerStackAction& a) {
    a.recordBegin(0, 0);
    a.recordPress(pen(30, 40));
    a.recordDrag(pen(33.25f, 41.5f));
    // A negative x with a fraction shows that sign and fraction both survive the file.
    a.recordDrag(pen(-7.75f, 52));
    a.recordRelease(pen(-7.75f, 52));
    a.recordEnd(0, 0);
}

TEST_F(GestureActionTest, EveryGestureReplaysFromAFileAsItWasPerformed) {
    expectReplayEqualsLive(new TpBrushResizeAction(true), plainGesture);
    expectReplayEqualsLive(new TpPanZoomAction(true), plainGesture);
    auto* transformAction = new TpTransformLayerAction(true);
    // Set before the gesture, since the fake notes them at the begin step. On replay the same
    // numbers can only come from the action's stored properties.
    transformAction->puckOffsetX = -14, transformAction->puckOffsetY = 23;
    expectReplayEqualsLive(transformAction, [](TpPersistentLayerStackAction& a) {
        a.recordTransformStart();
        plainGesture(a);
        a.recordTransformPaste();
    });
    expectReplayEqualsLive(new TpWarpAction(true), [](TpPersistentLayerStackAction& a) {
        // The mode comes before the begin step and has to keep that place in the replay, as the
        // journals are compared in order.
        a.recordWarpMode(2);
        plainGesture(a);
    });
    expectReplayEqualsLive(new TpCropActionNew(true), [](TpPersistentLayerStackAction& a) {
        plainGesture(a);
        a.recordCropEvent(640, 480);
    });
    expectReplayEqualsLive(new TpLassoFillAction(true), plainGesture);
    GradientStops stops;
    // A stop away from the default positions 0 and 1, which the replay cannot get from the
    // defaults if the file loses it.
    stops.setStopAt(0.25f, PaintColor{0.125f, 0.5f, 0.75f, 1});
    // All layers and tolerance 37 differ from the registry defaults of false and 1. The radial
    // fill then takes the opposite flag and tolerance 5, so a value carried over from the linear
    // action would be noticed.
    expectReplayEqualsLive(new TpLinearFillAction(stops, true, 37, true), plainGesture);
    expectReplayEqualsLive(new TpRadialFillAction(stops, false, 5, true), plainGesture);
    for (TpPersistentLayerStackAction* select :
         std::vector<TpPersistentLayerStackAction*>{new TpSelectAction(true), new TpLassoAction(true), new TpCropAction(true)}) {
        expectReplayEqualsLive(select, [](TpPersistentLayerStackAction& a) {
            plainGesture(a);
            a.recordSelectCommit();
            a.recordSelectPaste();
            a.recordSelectAll();
            a.recordSelectCrop();
        });
    }
    expectReplayEqualsLive(new TpSelectActionNew(true), [](TpPersistentLayerStackAction& a) {
        // Shape, combine mode, tolerance and sampling are recorded ahead of the gesture, and
        // sampling is switched off again at the end, so both values of the flag pass through the
        // file.
        a.recordShape(3);
        a.recordCombineMode(1);
        a.recordTolerance(37);
        a.recordSampleAllLayers(true);
        plainGesture(a);
        // Added as a plain event rather than through a record method. Adding performs it too, just
        // as the scroll events of the next test reach their tool live.
        a.addEvent(new TpSelectEvent(6, 0, 0));
        a.recordSelectCommit();
        a.recordSelectAll();
        a.recordDeselect();
        a.recordInvertSelection();
        a.recordSelectCrop();
        a.recordDrawOutline();
        a.recordSampleAllLayers(false);
    });
}

TEST_F(GestureActionTest, ScrollAndSnappedStrokeReplayFromAFile) {
    journal.calls.clear();
    recorder().startRecording();
    auto* scrolling = new TpScrollAction(true);
    scrolling->addEvent(new TpScrollEvent(1, 5, 0.375f));
    // Moves the fake clock so that the two scrolls are recorded a quarter of a second apart
    // without any real waiting.
    clock.now += 0.25;
    scrolling->addEvent(new TpScrollEvent(0, 2, 0));
    recorder().submit(scrolling, false);
    // The file keeps no rotation of stroke events and no pressure of their pen-down and pen-up (a fixed
    // format), so the stroke uses none of them.
    auto* snap = new TpSnapAction();
    snap->recordBegin(0, 0);
    snap->recordPress(pen(30, 40, 0, 0));
    clock.now += 0.125;
    snap->recordDrag(pen(33.25f, 41.5f, 0.5f, 0));
    snap->recordRelease(pen(34, 42, 0, 0));
    snap->recordEnd(0, 0);
    recorder().submit(snap, false);
    recorder().stopRecording();
    const std::vector<std::string> live = journal.calls;
    // Two scrolls plus begin, down, move, up and end of the stroke. The fixed count keeps an empty
    // live list from matching an empty replay.
    ASSERT_EQ(live.size(), 7u);

    reloadRecording(folder);
    ASSERT_EQ(recorder().recorded().size(), 2u);
    journal.calls.clear();
    // The brush tool keeps a log apart from the journal; clearing it leaves only what the replay
    // asks of it, so the first entry below is the replay's colour.
    mapping.calls.clear();
    EXPECT_EQ(play(), 0);
    EXPECT_EQ(journal.calls, live);
    // The stroke-down hands the guide the colour the stroke was drawn with.
    ASSERT_FALSE(mapping.calls.empty());
    EXPECT_EQ(mapping.calls[0], "color 0.25 0.5 0.75 1");
}

TEST_F(GestureActionTest, StepsMapThroughTheViewAndSetTheOperationFlag) {
    auto* action = new TpPanZoomAction(true);
    action->recordPress(pen(30, 40));
    EXPECT_TRUE(recorder().operationInProgress());
    // Kept in canvas coordinates: half the view position.
    const auto& press = dynamic_cast<const TpSimpleFloatEvent&>(*action->events()[0]);
    EXPECT_EQ(press.kind, TpGestureKind::kPress);
    // Compared with float tolerance because the position has been divided by 1.5 and multiplied
    // again on its way here.
    EXPECT_FLOAT_EQ(press.x, 15);
    EXPECT_FLOAT_EQ(press.y, 20);
    action->recordRelease(pen(30, 40));
    EXPECT_FALSE(recorder().operationInProgress());
    // The action is never submitted, so the test still owns it. The recorder has to forget it
    // before the delete, or it could be left with a pointer to a freed object.
    recorder().forget(action);
    delete action;
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"panZoom.press 30 40", "panZoom.release 30 40"}));

    // A recording whose press was lost drags without ever setting the flag; kind 7 is no step.
    journal.calls.clear();
    // The drag at canvas 5, 6 arrives at view 10, 12 and the one at 7, 8 at 14, 16. The event of
    // kind 7 between them adds no line and does not stop the second drag.
    applyAll("PanZoom", {new TpSimpleFloatEvent(2, 5, 6), new TpSimpleFloatEvent(7, 1, 1), new TpSimpleFloatEvent(2, 7, 8)});
    EXPECT_FALSE(recorder().operationInProgress());
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"panZoom.drag 10 12", "panZoom.drag 14 16"}));
}

TEST_F(GestureActionTest, TheFlagEdgesOfEachFamily) {
    // Holds the step kinds after which the operation flag must be on and off: 0 is press, 1
    // release, 2 drag, 3 begin and 4 end.
    struct Case {
        const char* typeName;
        int8_t setsOn, setsOff;
    };
    // Press and release for most; begin and end for the lasso fill, the crop and the selections.
    for (const Case& c : {Case{"BrushResize", 0, 1}, Case{"PanZoom", 0, 1}, Case{"TransformLayer", 0, 1},
                          Case{"TpWarpAction", 0, 1}, Case{"LinearFillAction", 0, 1}, Case{"RadialFillAction", 0, 1},
                          Case{"LassoFill", 3, 4}, Case{"CropNew", 3, 4}, Case{"Select", 3, 4}, Case{"Lasso", 3, 4},
                          Case{"Crop", 3, 4}, Case{"SelectNew", 3, 4}}) {
        SCOPED_TRACE(c.typeName);
        std::unique_ptr<omAction> action = make(c.typeName);
        auto& a = dynamic_cast<omPersistentAction&>(*action);
        // Begin, press, drag, release, end: the order of a real gesture. The flag is looked at
        // only after the two kinds the case names; its state after the others is left open.
        for (int8_t kind : {3, 0, 2, 1, 4}) {
            TpSimpleFloatEvent step(kind, 0, 0);
            a.applyEvent(step);
            if (kind == c.setsOn) {
                // The kind is an int8_t, which a stream would print as a character, hence the
                // conversion.
                EXPECT_TRUE(recorder().operationInProgress()) << int(kind);
            }
            if (kind == c.setsOff) {
                EXPECT_FALSE(recorder().operationInProgress()) << int(kind);
            }
        }
    }
}

TEST_F(GestureActionTest, LassoFillSelectsModeThreeAtEveryStep) {
    // Starts in a gradient mode, so the lasso is reached only if the action itself selects mode 3.
    fills.mode = 1;
    applyAll("LassoFill", {new TpSimpleFloatEvent(0, 1, 2), new TpSimpleFloatEvent(2, 3, 4)});
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"fills.mode 3", "fills.mode 3", "lassoFill.press 2 4",
                                                       "fills.mode 3", "lassoFill.drag 6 8"}));
    // Without a lasso tool as the group's current one, a step does nothing.
    journal.calls.clear();
    // With the group gone the action has no way to the lasso fake, although that object still
    // exists.
    TpGestureTool::uninstall(28, &fills);
    applyAll("LassoFill", {new TpSimpleFloatEvent(0, 1, 2)});
    EXPECT_TRUE(journal.calls.empty());
}

TEST_F(GestureActionTest, GradientColorsMergeIntoTheDefaultStops) {
    struct Case {
        const char* name;
        // Dictionary key and numbers of each entry; an empty list stands for an entry that is not
        // an array.
        std::vector<std::pair<const char*, std::vector<double>>> entries;
        std::vector<std::vector<float>> stops;  // red, green, blue, alpha, position
    };
    // The last number of an entry is its position and the first four are the colour, so in the
    // seven-number entry both 9s are ignored. The entry {1} has its single number read as position
    // 1, which leaves its colour at 0, 0, 0, 0. In the snapping case 0.00005 becomes 0, 0.99995
    // becomes 1 and -3 becomes 0.
    const std::vector<Case> cases = {
        {"ends recoloured, 0.3 inserted, 1.5 dropped",
         {{"0", {0.2, 0.4, 0.6, 0.8, 0}}, {"1", {0.1, 0.1, 0.1, 1, 0.3}}, {"2", {0, 0, 1, 1, 1}}, {"3", {1, 1, 1, 1, 1.5}}},
         {{0.2f, 0.4f, 0.6f, 0.8f, 0}, {0.1f, 0.1f, 0.1f, 1, 0.3f}, {0, 0, 1, 1, 1}}},
        {"seven elements: four colours and the last as position",
         {{"0", {0.5, 0.25, 0.125, 1, 9, 9, 0}}},
         {{0.5f, 0.25f, 0.125f, 1, 0}, {0.5f, 0.5f, 0.5f, 1, 1}}},
        {"components near the ends snap to them; missing ones are 0",
         {{"0", {0.00005, 0.99995, -3, 0}}, {"1", {1}}},
         {{0, 1, 0, 0, 0}, {0, 0, 0, 0, 1}}},
        {"an entry under a key past the count, or not an array, is skipped",
         {{"0", {}}, {"5", {0, 0, 0, 0, 0.5}}},
         {{1, 1, 1, 1, 0}, {0.5f, 0.5f, 0.5f, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* colors = new omDictionary();
        for (const auto& [key, values] : c.entries) {
            if (values.empty()) {
                // Puts a bare number where an array is expected; the entry must be passed over and
                // the default stop kept.
                colors->setValueForKey(wide(key), new omNumberValue(1.0));
                continue;
            }
            auto* array = new omArray();
            for (double v : values)
                array->append(new omNumberValue(v));
            colors->setValueForKey(wide(key), array);
        }
        // Both values differ from the defaults, so the two checks below prove that the properties
        // were read. The outer dictionary takes over the colours, which are therefore not deleted
        // here.
        std::shared_ptr<omDictionary> properties = Dict().b("useAllLayer", true).i("tolerance", 9).set("colors", colors).get();
        std::unique_ptr<omAction> action = make("LinearFillAction", properties.get());
        auto& fill = dynamic_cast<TpLinearFillAction&>(*action);
        EXPECT_TRUE(fill.useAllLayer);
        EXPECT_EQ(fill.tolerance, 9);
        std::vector<std::vector<float>> got;
        for (const GradientStop& s : fill.stops.stops)
            got.push_back({s.colour.red, s.colour.green, s.colour.blue, s.colour.alpha, s.position});
        // Exact comparison works because a double such as 0.2 narrows to the same float as the
        // literal 0.2f.
        EXPECT_EQ(got, c.stops);
    }
    // Registry defaults: no "colors" keeps white at 0 and grey at 1.
    std::unique_ptr<omAction> plain = make("RadialFillAction");
    EXPECT_EQ(written(*plain),
              "{colors={0=[real:1 real:1 real:1 real:1 real:0]; 1=[real:0.5 real:0.5 real:0.5 real:1 real:1]; }; "
              "tolerance=int:1; useAllLayer=bool:0; }");
}

TEST_F(GestureActionTest, SelectionEventsByKind) {
    struct Case {
        const char* typeName;
        int8_t kind;
        float v;
        std::vector<std::string> calls;
    };
    // Tolerance is cut toward zero, so 37.9 gives 37 and -0.5 gives 0. Shape and combine mode lie
    // in the kind itself: with a value of 0, kind 16 still gives shape 4 and kind 19 combine mode
    // 2. An empty list means that no tool may be called at all.
    const std::vector<Case> cases = {
        {"SelectNew", 21, 37.9f, {"selectNew.tolerance 37"}},
        {"SelectNew", 21, -0.5f, {"selectNew.tolerance 0"}},
        {"SelectNew", 20, 0, {"selectNew.sampleAll 0"}},
        {"SelectNew", 16, 0, {"selectNew.shape 4"}},
        {"SelectNew", 19, 0, {"selectNew.combine 2"}},
        {"SelectNew", 5, 0, {"selectNew.openUndoGroup", "selectNew.closeUndoGroup"}},
        // Kind 7 is the older tools' paste; here it goes to the step dispatch, which has no kind 7.
        {"SelectNew", 7, 0, {}},
        // 200 is a negative kind byte: nothing.
        {"SelectNew", int8_t(200), 0, {}},
        // Select events of kinds 0 to 4 are steps like any other.
        {"SelectNew", 0, 3, {"selectNew.press 6 0"}},
        {"Select", 7, 0, {"rectSelect.paste"}},
        {"Lasso", 11, 0, {"lassoSelect.crop"}},
        {"Crop", 8, 0, {"rectCrop.selectAll"}},
        {"Select", 5, 0, {"rectSelect.openUndoGroup", "rectSelect.finishTransform", "rectSelect.closeUndoGroup"}},
        {"Select", 9, 0, {}},
    };
    for (const Case& c : cases) {
        // The kind becomes an int for std::to_string, so it is shown as a number; int8_t(200)
        // appears as -56.
        SCOPED_TRACE(std::string(c.typeName) + " " + std::to_string(c.kind));
        journal.calls.clear();
        applyAll(c.typeName, {new TpSelectEvent(c.kind, c.v, 0)});
        EXPECT_EQ(journal.calls, c.calls);
    }
    // A kept transform is committed rather than finished.
    journal.calls.clear();
    rectSelect.keep = true;
    applyAll("Select", {new TpSelectEvent(5, 0, 0)});
    EXPECT_EQ(journal.calls[1], "rectSelect.commitTransform");
}

TEST_F(GestureActionTest, ToolsOfAnotherClassOrEventsOfAnotherClassAreIgnored) {
    // Tool 14 is no older selection tool here, and tool 31 is not a crop tool of the newer generation.
    TpGestureTool::install(14, &panZoom);
    TpGestureTool::install(31, &rectSelect);
    applyAll("Crop", {new TpSimpleFloatEvent(3, 0, 0), new TpSelectEvent(8, 0, 0)});
    applyAll("CropNew", {new TpSimpleFloatEvent(0, 1, 1), new TpCropEvent(5, 10, 10)});
    EXPECT_TRUE(journal.calls.empty());
    // Puts the proper fakes back, which the last crop check needs in order to be noted, and leaves
    // the registry as TearDown expects it.
    TpGestureTool::install(14, &rectCrop);
    TpGestureTool::install(31, &cropNew);

    // Events of other classes reach no step: a stroke event in a gesture, a step with kind 5 that is not
    // the class carrying kind 5, a simple step of kind 0 in a snapped stroke.
    applyAll("TransformLayer", {new TpStrokeUpEvent(1, 1, 0, 0, 90, 0), new TpSimpleFloatEvent(5, 0, 0)});
    applyAll("TpWarpAction", {new TpCropEvent(5, 2, 0)});
    applyAll("SnapAction", {new TpSimpleFloatEvent(0, 1, 1), new TpSelectEvent(6, 0, 0)});
    EXPECT_TRUE(journal.calls.empty());
    // Non-finite values from a file become integers the tools can refuse.
    applyAll("CropNew", {new TpCropEvent(5, std::nanf(""), 1e30f)});
    // The NaN becomes 0 and 1e30 the largest int32_t. A plain cast of either would be undefined in
    // C++, so the conversion has to treat them before casting.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"crop.size 0 2147483647"}));
}

TEST_F(GestureActionTest, SnappedStrokeReplay) {
    // A lone begin replays nothing; a lone stroke-up (the rest of a stroke split off before its pen-up)
    // still ends the stroke.
    omActionEventList begin;
    begin.append(new TpSimpleFloatEvent(3, 0, 0));
    TpSnapAction lone;
    lone.setEvents(begin);
    EXPECT_TRUE(lone.perform());
    EXPECT_TRUE(journal.calls.empty());
    omActionEventList up;
    up.append(new TpStrokeUpEvent(20, -10, 0, 0, 90, 0));
    TpSnapAction rest;
    rest.setEvents(up);
    // Stands for the first half of the split stroke, which would have switched the flag on; the
    // lone stroke-up has to switch it off.
    recorder().setOperationInProgress(true);
    EXPECT_TRUE(rest.perform());
    EXPECT_FALSE(recorder().operationInProgress());
    // Document (20, -10) less the canvas origin (10, -20) is (10, 10), and twice that is (20, 20).
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"snap.up 20 20 0 0 90 0"}));

    // Stored x -384 is -1.5 in the document, then offset and view: (-1.5 - 10) x 2.
    journal.calls.clear();
    // The y works the same way: 512 / 256 is 2, and (2 + 20) x 2 gives 44.
    applyAll("SnapAction", {new TpStrokePointEvent(-384, 512, 32768, 0, 90, 0)});
    ASSERT_EQ(journal.calls.size(), 1u);
    // Eighteen characters reach just to the first digit after the position, so the fraction of the
    // next value is not pinned down here.
    EXPECT_EQ(journal.calls[0].substr(0, 18), "snap.move -23 44 0");

    // The replay goes on to the last event when playback stops meanwhile.
    journal.calls.clear();
    // Asks for the stop from inside the wait for the next event. Each turn also moves the clock
    // half a second, so the events at 1 and 2 seconds come due after a few turns.
    struct Stopper : omMessagePump {
        FakeClock& clock;
        explicit Stopper(FakeClock& c) : clock(c) {}
        void pump() override {
            clock.now += 0.5;
            omActionRecorder::instance().stopPlayback();
        }
    } stopper{clock};
    recorder().setMessagePump(&stopper);
    omActionEventList stroke;
    auto* down = new TpStrokeDownEvent(10, -20, 0.5f, 0, 90, 0, 0);
    // Point events store 1/256 units while down and up events store plain document units, so 11 x
    // 256 lies between the down at 10 and the up at 12.
    auto* point = new TpStrokePointEvent(11 * 256, -20 * 256, 100, 0, 90, 0);
    point->setTime(1.0);
    auto* last = new TpStrokeUpEvent(12, -20, 0, 0, 90, 0);
    last->setTime(2.0);
    stroke.append(down), stroke.append(point), stroke.append(last), stroke.append(new TpSimpleFloatEvent(4, 0, 0));
    TpSnapAction timed;
    timed.setEvents(stroke);
    EXPECT_TRUE(timed.perform());
    // The stopper is a local object, so the fixture's pump goes back before it is destroyed.
    recorder().setMessagePump(&pump);
    // Down, move, up and end give one line each. The list has no begin event, so no begin line is
    // expected.
    EXPECT_EQ(journal.calls.size(), 4u);
    EXPECT_EQ(journal.calls.back(), "snap.end");

    // Switching snapping needs a guide.
    journal.calls.clear();
    TpSnapSwitchAction off(false);
    EXPECT_TRUE(off.perform());
    // Without a current guide the switch must report failure and write nothing, which leaves the
    // single line of the first switch.
    TpSnapActionTarget::setCurrent(nullptr);
    TpSnapSwitchAction on(true);
    EXPECT_FALSE(on.perform());
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"snap.enabled 0"}));
}

}  // namespace
