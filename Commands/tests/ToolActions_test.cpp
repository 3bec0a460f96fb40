// The actions that act through the tools, the panes, the view and the window controller: each performed
// live gives its calls, and the same action replayed from its recorded properties (written to a file, read
// back, played with every stand-in reset) gives the same calls, so that answers the live run took from the
// tools (the fill options, the editor toggles) came from the recording. The symmetry actions end in the
// paint manager's shared symmetry settings.

#include <cstdio>
#include <functional>
#include <map>

#include "ActionDocumentFixture.h"
#include "Commands/Actions/CanvasActions.h"
#include "Commands/Actions/LayerActions.h"
#include "Commands/Actions/PaintingActions.h"
#include "Commands/Actions/SymmetryTool.h"
#include "Commands/Actions/WindowController.h"
#include "Commands/CommandManager/Services/ApplicationServices.h"
#include "Commands/CommandManager/Services/PaneControllerServices.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/CommandManager/Services/WindowControllerServices.h"

namespace {

// Performs tool, pane, view and window actions live, then from a recording file, and expects the
// same list of text lines both times. One Journal object implements all the services the actions
// call, so calls made through different interfaces stand in one list in their true order.
// ToolActionTest installs it, and a table of cases supplies the tool state, the action and the
// expected lines. The symmetry setters also write to the paint manager's shared settings, which
// outlive a single run, so the journal has to be reset between runs. The last tests perform
// actions directly and look at those settings or at refusals.
std::string format(const char* pattern, double a = 0, double b = 0, double c = 0, double d = 0) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

// Joins with commas and no trailing one: {1, 2} gives 1,2 and an empty vector gives an empty
// string.
std::string list(const std::vector<int32_t>& values) {
    std::string text;
    for (int32_t v : values)
        text += (text.empty() ? "" : ",") + std::to_string(v);
    return text;
}

// Every stand-in at once, writing one journal; queries answer from the fields, which reset() puts back.
struct Journal : TpPindleToolManagerServices,
                 TpPindleViewControllerServices,
                 TpPaneControllerServices,
                 TpApplicationServices,
                 TpPindleWindowControllerServices,
                 TpLayerPaneController,
                 TpSymmetryTool {
    std::vector<std::string> calls;
    // Looked up with operator[], which adds false for a missing key, so a tool a case does not
    // mention is inactive. The visible panes work the same way.
    std::map<int32_t, bool> active;
    std::map<TpCommandWindow, bool> shown;
    bool layerPaneShown = false, captureMode = false, sampleAll = false;
    int32_t tolerance = 0;

    // Puts back both the answers and the shared symmetry settings. The latter belong to the paint
    // manager, so modes set by one case would otherwise still be on in the next.
    void reset() {
        calls.clear();
        active.clear();
        shown.clear();
        layerPaneShown = captureMode = sampleAll = false;
        tolerance = 0;
        // Assigns through the reference, so the settings object stays the same one and references
        // the tests hold to it remain valid.
        PaintManager::Instance().GetSymmetry() = Symmetry();
    }
    void note(const std::string& line) { calls.push_back(line); }

    // tools
    bool hasTool(int32_t id) override { return id == 0; }
    bool isActive(int32_t id) override { return active[id]; }
    // The flag converts to double on the way into format, so true and false are written as 1 and
    // 0.
    void finishFillOperation(bool commit) override { note(format("tools.finishFill %g", commit)); }
    void clearSelectionContent() override { note("tools.clearSelectionContent"); }
    void clearQuickTransform() override { note("tools.clearQuickTransform"); }
    void copy() override { note("tools.copy"); }
    void copyMerged() override { note("tools.copyMerged"); }
    void cut() override { note("tools.cut"); }
    void refreshSymmetryHandles() override { note("tools.refreshSymmetryHandles"); }
    bool isBrushCaptureMode() override { return captureMode; }
    // The numbers are printed with %g, which keeps six significant digits. An id such as 12 is
    // exact, but ids that differ only in a seventh digit would give the same line.
    void selectBrushCommand(uint32_t id) override { note(format("tools.selectBrush %g", id)); }
    void selectPreviousBrush() override { note("tools.selectPreviousBrush"); }
    void switchToEraser() override { note("tools.switchToEraser"); }
    void switchBackFromEraser() override { note("tools.switchBackFromEraser"); }
    bool sampleAllLayers() override { return sampleAll; }
    void setSampleAllLayers(bool on) override { note(format("tools.setSampleAllLayers %g", on)); }
    int32_t fillTolerance() override { return tolerance; }
    void setFillTolerance(int32_t t) override { note(format("tools.setFillTolerance %g", t)); }
    void setFillMode(int32_t mode) override { note(format("tools.setFillMode %g", mode)); }
    // Eight numbers in one line take three calls, because format accepts at most four. The result
    // true lets the solid fill action succeed.
    bool solidFillAt(int32_t x, int32_t y, int32_t t, const PaintColor& c, bool all) override {
        note(format("tools.solidFillAt %g %g %g", x, y, t) +
             format(" %g %g %g %g", c.red, c.green, c.blue, c.alpha) + format(" %g", all));
        return true;
    }
    void reverseGradient() override { note("tools.reverseGradient"); }

    // view
    void zoomToActualSize() override { note("view.zoomToActualSize"); }
    void zoomToFit() override { note("view.zoomToFit"); }
    void setNubState(bool nub, bool full, bool left) override {
        note(format("view.setNubState %g %g %g", nub, full, left));
    }
    void redraw() override { note("view.redraw"); }

    // panes
    bool isPaneVisible(TpCommandWindow w) override { return shown[w]; }
    // Also changes the answer of isPaneVisible. The editor action picks show or hide from that
    // answer, so the state left by a live run would turn the replay's call around if it were not
    // reset.
    void showPane(TpCommandWindow w) override { note(format("panes.show %g", int(w))), shown[w] = true; }
    void hidePane(TpCommandWindow w) override { note(format("panes.hide %g", int(w))), shown[w] = false; }

    // application and window
    void refreshPenPressureForCurrentBrush() override { note("app.refreshPenPressure"); }
    void showCaptureModeMessage(int32_t reason) override {
        note(format("app.captureModeMessage %g", reason));
    }
    void brushChanged(const void*, int32_t code) override { note(format("window.brushChanged %g", code)); }

    // layer pane
    void blockUpdates(bool, bool) override {}
    // Writes operation, layer list, stack and text in that order. The stack is noted as it
    // arrives, so the -2 of the test case has to reach the pane unchanged.
    void executeLayersEditorOperation(int32_t op, const std::vector<int32_t>& layers, int32_t stack,
                           const omString::IString& text) override {
        note(format("pane.run %g ", op) + list(layers) + format(" %g ", stack) + std::string(text.asUTF8()));
    }
    void moveLayers(const std::vector<int32_t>& sources, int32_t to, int32_t status) override {
        note("pane.move " + list(sources) + format(" %g %g", to, status));
    }
    // Notes the call and then reports success through the comma operator, so the outcome of the
    // action depends on its own checks and not on the pane.
    bool shiftSelectLayer(int32_t layer) override { return note(format("pane.shiftSelect %g", layer)), true; }
    bool toggleLayerSelection(int32_t layer, int32_t stack) override {
        return note(format("pane.toggle %g %g", layer, stack)), true;
    }
    void updatePane() override { note("pane.update"); }
    // The layer pane is asked through an overload without a window argument and keeps a flag of
    // its own, apart from the map of the other panes.
    bool isPaneVisible() override { return layerPaneShown; }
    void showPane() override { note("pane.show"), layerPaneShown = true; }
    void hidePane() override { note("pane.hide"), layerPaneShown = false; }

    // the symmetry tool, keeping its modes in the shared settings
    Symmetry& shared() { return PaintManager::Instance().GetSymmetry(); }
    // Activation is only noted; it leaves the shared settings alone, unlike the mode setters
    // below.
    void activateNow() override { note("sym.activate"); }
    void deactivateNow() override { note("sym.deactivate"); }
    // The shared settings take the centre as an array of two floats. The flag byDefault appears in
    // the line but is not stored.
    void setCenter(float x, float y, bool byDefault) override {
        note(format("sym.setCenter %g %g %g", x, y, byDefault));
        const float centre[2] = {x, y};
        shared().SetCenter(centre);
    }
    // Notes the call and passes it on, so a test can check both that the tool was called and which
    // mode the paint manager ends up with.
    void setSymmetryX(bool on) override { note(format("sym.setX %g", on)), shared().SetSymmetryX(on); }
    void setSymmetryY(bool on) override { note(format("sym.setY %g", on)), shared().SetSymmetryY(on); }
    void setRadial(bool on) override { note(format("sym.setRadial %g", on)), shared().SetRadial(on); }
    void setFree(bool on) override { note(format("sym.setFree %g", on)), shared().SetFree(on); }
    void setSectors(int32_t n) override { note(format("sym.setSectors %g", n)), shared().SetSectorCount(n); }
    void setStopAtCenter(bool on) override {
        note(format("sym.setStopAtCenter %g", on)), shared().SetStopAtCenter(on);
    }
    // The lock and the visibility of the lines are noted but not kept in the shared settings, so
    // only the journal can show them.
    void setLocked(bool on) override { note(format("sym.setLocked %g", on)); }
    void setLinesVisible(bool on) override { note(format("sym.setLinesVisible %g", on)); }
};

// The window controller's colour notice (its file operations are the file actions' tests).
struct ColorWindow : TpPindleWindowController {
    // Writes into the fixture's journal, which puts the colour notice in the same list as the
    // services' calls.
    explicit ColorWindow(Journal& journal) : journal(journal) {}
    Journal& journal;
    // The file operations must be defined for the class to be usable. They all report failure, so
    // an action that reached one by mistake would not pass as successful.
    TpFileResult saveDocument(TpSaveFileAction&) override { return TpFileResult::Failed; }
    TpFileResult saveDocumentAs(TpSaveFileAsAction&) override { return TpFileResult::Failed; }
    TpFileResult exportDocument(TpFileExportAction&) override { return TpFileResult::Failed; }
    TpFileResult newDocument(TpFileNewAction&) override { return TpFileResult::Failed; }
    TpFileResult openDocument(TpOpenFileAction&) override { return TpFileResult::Failed; }
    TpFileResult openNextImage(TpFileNextAction&) override { return TpFileResult::Failed; }
    TpFileResult openPreviousImage(TpFilePrevAction&) override { return TpFileResult::Failed; }
    TpFileResult newFlipbookFromImages(TpImportImagesAction&) override { return TpFileResult::Failed; }
    TpFileResult importImagesIntoFlipbook(TpImportImagesAction&) override { return TpFileResult::Failed; }
    void colorChanged(const void*, const PaintColor& c, const void*) override {
        journal.note(format("window.colorChanged %g %g %g %g", c.red, c.green, c.blue, c.alpha));
    }
};

class ToolActionTest : public DocumentActionTest {
protected:
    void SetUp() override {
        DocumentActionTest::SetUp();
        installAll();
    }
    void TearDown() override {
        TpPindleToolManagerServices::install(nullptr);
        TpPaneControllerServices::install(nullptr);
        TpApplicationServices::install(nullptr);
        TpPindleWindowControllerServices::install(nullptr);
        TpPindleWindowController::install(nullptr);
        TpSymmetryTool::install(nullptr);
        // Resetting writes to the paint manager, so it is done before the base class is torn down;
        // the next test then starts from default symmetry settings.
        journal.reset();
        DocumentActionTest::TearDown();
    }
    // The same journal goes in under each service interface. Only the window controller is a
    // separate object.
    void installAll() {
        TpPindleToolManagerServices::install(&journal);
        TpPindleViewControllerServices::install(&journal);
        TpPaneControllerServices::install(&journal);
        TpApplicationServices::install(&journal);
        TpPindleWindowControllerServices::install(&journal);
        TpLayerPaneController::install(&journal);
        TpPindleWindowController::install(&window);
        TpSymmetryTool::install(&journal);
    }

    // Has to come before the window, which is constructed with a reference to it.
    Journal journal;
    ColorWindow window{journal};
};

// Fills in the whole record whatever the bits say; the bits alone choose which values are applied.
// With 0x6, for instance, the centre, the sectors and the other modes are all set in the record,
// yet only the X and Y setters may be called.
TpSymmetryRecord symmetry(int32_t bits) {
    TpSymmetryRecord r;
    r.actionType = bits;
    r.centerX = 12.5f, r.centerY = 30.0f;
    r.xSymmetry = r.ySymmetry = true;
    r.radial = true;
    r.free = true;
    r.stopAtCenter = true;
    r.locked = true;
    // The one flag set to false, which makes its line end in 0 and shows that the value itself is
    // passed on, not just the fact that its bit is set.
    r.visible = false;
    r.sectors = 8;
    return r;
}

// One table row. The set-up runs before the live run and again before the replay, while make is
// called just once, because the replay's action comes from the file. The same expected lines hold
// for both runs.
struct Routed {
    const char* name;
    std::function<void(Journal&, bool replay)>
        setUp;  // the state of the tools before the live run and the replay
    std::function<omAction*()> make;
    std::vector<std::string> calls;
    // Says what the replay has to report. A row may expect calls and still fail, as the
    // actual-size zoom does.
    bool succeeds;
};

TEST_F(ToolActionTest, LiveRunAndReplayMakeTheSameCalls) {
    const auto none = [](Journal&, bool) {};
    const Routed cases[] = {
        {"layer operation",
         none,
         [] {
             // The text goes through the recording file with its braces and backslash, so the
             // replay also shows that such characters come back unchanged.
             return new TpLayersEditorOperationAction(592, {1, 2}, -2, omString::IString(u"{\\rtf1}"));
         },
         {"pane.run 592 1,2 -2 {\\rtf1}"},
         true},
        {"reorder", none, [] { return new TpReorderLayersAction({2}, 1, 4); }, {"pane.move 2 1 4"}, true},
        {"shift select", none, [] { return new TpSelectLayerAction(2); }, {"pane.shiftSelect 2"}, true},
        {"toggle select",
         none,
         [] { return new TpToggleSelectLayerAction(1, -2); },
         {"pane.toggle 1 -2"},
         true},
        {"clear",
         none,
         [] { return new TpClearAction(); },
         {"tools.finishFill 0", "tools.clearSelectionContent"},
         true},
        {"clear in quick transform",
         [](Journal& j, bool) { j.active[32] = true; },
         [] { return new TpClearAction(); },
         {"tools.finishFill 0", "tools.clearQuickTransform"},
         true},
        {"copy", none, [] { return new TpCopyAction(true); }, {"tools.copy"}, true},
        {"copy merged", none, [] { return new TpCopyAction(false); }, {"tools.copyMerged"}, true},
        {"cut", none, [] { return new TpCutAction(); }, {"tools.cut"}, true},
        {"actual size", none, [] { return new TpActualSizeAction(); }, {"view.zoomToActualSize"}, false},
        {"zoom to fit", none, [] { return new TpZoomToFitAction(); }, {"view.zoomToFit"}, true},
        {"nub",
         none,
         [] { return new TpNubAction(true, false, true); },
         {"view.setNubState 1 0 1", "view.redraw"},
         true},
        {"nub with symmetry",
         [](Journal& j, bool) { j.active[13] = true; },
         [] { return new TpNubAction(false, true, false); },
         {"view.setNubState 0 1 0", "view.redraw", "tools.refreshSymmetryHandles"},
         true},
        {"show colour editor", none, [] { return new TpDisplayEditorsAction(4); }, {"panes.show 5"}, true},
        {"hide brush palette",
         [](Journal& j, bool) { j.shown[TpCommandWindow::BrushPalette] = true; },
         [] { return new TpDisplayEditorsAction(2); },
         {"panes.hide 2"},
         true},
        {"show layer pane", none, [] { return new TpDisplayEditorsAction(1); }, {"pane.show"}, true},
        {"editor 5 names nothing", none, [] { return new TpDisplayEditorsAction(5); }, {}, true},
        {"change brush",
         none,
         [] { return new TpChangeBrushAction(12, 1, nullptr); },
         {"tools.selectBrush 12", "window.brushChanged 1", "app.refreshPenPressure"},
         true},
        {"change brush in capture mode",
         [](Journal& j, bool) { j.captureMode = true; },
         [] { return new TpChangeBrushAction(12, 1, nullptr); },
         {"app.captureModeMessage 0"},
         false},
        {"last brush",
         none,
         [] { return new TpLastBrushAction(true); },
         {"tools.selectPreviousBrush", "window.brushChanged 1", "app.refreshPenPressure"},
         true},
        {"last brush announced again",
         none,
         [] { return new TpLastBrushAction(false); },
         {"window.brushChanged 1", "app.refreshPenPressure"},
         true},
        {"to the eraser", none, [] { return new TpFlipBrushAction(true); }, {"tools.switchToEraser"}, true},
        {"back from the eraser",
         none,
         [] { return new TpFlipBrushAction(false); },
         {"tools.switchBackFromEraser"},
         true},
        {"colour",
         none,
         [] {
             return new TpChangeColorAction(PaintColor{1, 0.5f, 0, 0.25f}, nullptr, nullptr);
         },
         {"window.colorChanged 1 0.5 0 0.25"},
         true},
        // The live run takes the fill tools' setting and records it; the replay finds another setting and
        // uses the record.
        {"sample all layers",
         [](Journal& j, bool replay) { j.sampleAll = !replay; },
         [] { return new TpFloodFillChangeSampleOptionAction(); },
         {"tools.setSampleAllLayers 1"},
         true},
        {"tolerance",
         [](Journal& j, bool replay) { j.tolerance = replay ? 0 : 40; },
         [] { return new TpFloodFillChangeToleranceAction(); },
         {"tools.setFillTolerance 40"},
         true},
        {"solid fill",
         none,
         [] {
             // Expects the fill mode to be set to 0 before the fill itself. The components 0.25,
             // 0.5, 0.75 and 1 are exact as floats and print without rounding.
             return new TpSolidFillAction(5, 6, 9, PaintColor{0.25f, 0.5f, 0.75f, 1}, true);
         },
         {"tools.setFillMode 0", "tools.solidFillAt 5 6 9 0.25 0.5 0.75 1 1"},
         true},
        {"gradient reverse",
         none,
         [] { return new TpGradientFillReverseAction(); },
         {"tools.reverseGradient"},
         true},
        {"symmetry X and Y",
         none,
         [] { return new TpSymmetryAction(symmetry(0x6)); },
         {"sym.setX 1", "sym.setY 1"},
         true},
        {"symmetry on and off",
         none,
         [] { return new TpSymmetryAction(symmetry(0x180)); },
         {"sym.activate", "sym.deactivate"},
         true},
        {"symmetry recorded bits in order",
         none,
         [] { return new TpSymmetryAction(symmetry(0x4F7)); },
         {"sym.activate", "sym.setCenter 12.5 30 0", "sym.setX 1", "sym.setY 1", "sym.setStopAtCenter 1",
          "sym.setLocked 1", "sym.setLinesVisible 0"},
         true},
    };
    acttest::TempDir folder;
    for (const Routed& c : cases) {
        SCOPED_TRACE(c.name);
        journal.reset();
        // Comes after the reset, which would otherwise wipe the state the case needs.
        c.setUp(journal, false);
        // Performs the new action while recording it, so the lines compared next are those of the
        // live run.
        acttest::record({c.make()});
        EXPECT_EQ(journal.calls, c.calls);

        acttest::reloadRecording(folder, "recording.xml");
        // Drops the live lines and also what the live run did to the state. In the brush palette
        // case the live run has hidden the pane; without the reset and the second set-up the
        // replay would find it hidden and show it instead.
        journal.reset();
        // With true, the sampling and tolerance cases give the opposite answers: all layers off
        // and tolerance 0. The expected lines still say 1 and 40, which only the recorded values
        // can supply.
        c.setUp(journal, true);
        // The result is 0 for a replay that succeeds and 1 for one whose action fails. Actions
        // that failed live are in the recording as well, or the failing rows could not give 1.
        EXPECT_EQ(acttest::play(), c.succeeds ? 0 : 1);
        EXPECT_EQ(journal.calls, c.calls);
    }
}

TEST_F(ToolActionTest, SymmetryChangesEndInTheSharedSettings) {
    // A reference to the live settings, so the checks after each action see its changes without
    // asking again.
    const Symmetry& shared = pm.GetSymmetry();
    // Performed directly, without recorder or file. The bits beyond X and Y add the centre and the
    // stop at the centre, which the checks below read back.
    TpSymmetryAction(symmetry(0x6 | 0x1 | 0x10)).perform();
    EXPECT_EQ(shared.mode, Symmetry::kX | Symmetry::kY);
    EXPECT_EQ(shared.centerX, 12.5f);
    EXPECT_TRUE(shared.GetStopAtCenter());
    // Radial, free and the sector count come from the record the tool built.
    journal.reset();
    // The reset has cleared X and Y, so the mode must be radial alone. The record also has free
    // set to true, but the bit for it, 0x8, is not given, and so it must not appear in the mode.
    TpSymmetryAction(symmetry(0x800 | 0x200)).perform();
    EXPECT_EQ(shared.mode, Symmetry::kRadial);
    EXPECT_EQ(shared.GetSectorCount(), 8);
}

TEST_F(ToolActionTest, RecordedSymmetryTakesTheModesItDoesNotCarryFromTheSharedSettings) {
    Symmetry& shared = pm.GetSymmetry();
    shared.SetRadial(true);
    // Five differs from the 8 sectors of the record helper, so the number seen below must come
    // from the shared settings.
    shared.SetSectorCount(5);
    // The dictionary holds nothing but the bits. Three setters are to be called, and their values
    // have to be found elsewhere.
    std::shared_ptr<omDictionary> keys = acttest::Dict().i("ActionType", 0x800 | 0x8 | 0x200).get();
    std::unique_ptr<omAction> replayed = acttest::make("Symmetry", keys.get());
    EXPECT_TRUE(replayed->perform());
    EXPECT_EQ(journal.calls,
              (std::vector<std::string>{"sym.setRadial 1", "sym.setFree 0", "sym.setSectors 5"}));
    // Writing the values back must not change them: the settings come out as they were before the
    // action, radial with five sectors.
    EXPECT_EQ(shared.mode, Symmetry::kRadial);
    EXPECT_EQ(shared.GetSectorCount(), 5);

    // A recording that carries them replays the values it holds.
    journal.reset();
    // Radial and free are the opposite of the first run, and the count is 7 instead of 5. Values
    // still taken from the shared settings as they stood then would give different lines.
    keys = acttest::Dict().i("ActionType", 0x800 | 0x8 | 0x200).b("Radial", false).b("Free", true).i("Sectors", 7).get();
    replayed = acttest::make("Symmetry", keys.get());
    EXPECT_TRUE(replayed->perform());
    EXPECT_EQ(journal.calls,
              (std::vector<std::string>{"sym.setRadial 0", "sym.setFree 1", "sym.setSectors 7"}));
}

TEST_F(ToolActionTest, ActionsWithoutTheirTargetRefuse) {
    // Taking the tool away must make the action return false rather than call through a null
    // pointer.
    TpSymmetryTool::install(nullptr);
    EXPECT_FALSE(TpSymmetryAction(symmetry(0x6)).perform());
    TpLayerPaneController::install(nullptr);
    EXPECT_FALSE(TpLayersEditorOperationAction(592, {1}, -2, omString::IString()).perform());
    EXPECT_FALSE(TpReorderLayersAction({1}, 2, 0).perform());
    EXPECT_FALSE(TpSelectLayerAction(1).perform());
    // The pane is put back so that the refusals that follow are due to the arguments and not to
    // the missing pane.
    TpLayerPaneController::install(&journal);
    // Layer numbers that name no layer of the stack.
    EXPECT_FALSE(TpLayersEditorOperationAction(592, {1, 9}, -2, omString::IString()).perform());
    EXPECT_FALSE(TpLayersEditorOperationAction(-1, {1}, -2, omString::IString()).perform());
    // An empty layer list is refused as well, for the operation here and for the reorder below, so
    // the pane is never asked to act on nothing.
    EXPECT_FALSE(TpLayersEditorOperationAction(592, {}, -2, omString::IString()).perform());
    EXPECT_FALSE(TpReorderLayersAction({}, 2, 0).perform());
    EXPECT_FALSE(TpToggleSelectLayerAction(1, 40).perform());
    // A negative editor number is refused, whereas number 5 in the table above names no editor and
    // still succeeds without a call.
    EXPECT_FALSE(TpDisplayEditorsAction(-1).perform());
    // The brush tool looked up by its id.
    struct NoBrushTool : Journal {
        bool hasTool(int32_t) override { return false; }
    } noBrush;
    // Replaces the tool services alone; the window and application services still write to the
    // fixture's journal. A last-brush action that announced a change before looking for its tool
    // would therefore leave a line there.
    TpPindleToolManagerServices::install(&noBrush);
    EXPECT_FALSE(TpLastBrushAction(true).perform());
    // Covers all the refusals above at once: none of them may have reached a pane, a tool or the
    // window before returning false.
    EXPECT_TRUE(journal.calls.empty());
    // The replacement is a local object about to be destroyed, so the registry must not keep
    // pointing to it.
    TpPindleToolManagerServices::install(&journal);
}

}  // namespace
