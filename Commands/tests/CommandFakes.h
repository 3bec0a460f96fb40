/*
 * Turns each call the command code makes into a text line such as "tools.activate 33 1", built
 * with arg and appended to a CommandJournal. CommandFixture owns the journal, and eight of the
 * fakes hold a reference to it, so lines from different services interleave in true call order.
 * SetUp installs the fakes behind the service interfaces before the paint layer is built, and
 * TearDown clears the same pointers while the fakes are still alive. Some setters also update the
 * field their query reads, while others only leave a line, so a test has to set the state itself.
 * The two document fakes write nothing to the journal.
 */
#pragma once
// Recording stand-ins for everything the command manager drives: the tools, the view, the window
// controller, the application, the panes, the lagoon, the layer pane, the action recorder and the open
// document. Each notes what it was asked to do in one shared journal, in order, so that a test reads
// the road of a command as a list of lines; queries answer from plain fields a test sets.
//
// CommandFixture installs all of them, a command context with a manager, and a paint manager stack with
// one editable paint layer, and takes everything out again afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Commands/CommandManager/AnimDocument.h"
#include "Commands/CommandManager/CommandContext.h"
#include "Commands/CommandManager/CommandIds.h"
#include "Commands/CommandManager/CommandManager.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/Services/ActionRecorderServices.h"
#include "Commands/CommandManager/Services/ApplicationServices.h"
#include "Commands/CommandManager/Services/LagoonServices.h"
#include "Commands/CommandManager/Services/PaneControllerServices.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Commands/CommandManager/Services/WindowControllerServices.h"
#include "Image/Smart/SmartImage.h"
#include "Image/Masks/MaskImage.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/tests/PaintManagerTestHost.h"
#include "Commands/Undo/LayerPaneController.h"

// Lines are compared whole, arguments included: has("tools.activate") does not find
// "tools.activate 33 1". clear() empties only this list, so state held in the fakes survives it,
// which lets a test discard its preparation steps and look at one command.
struct CommandJournal {
    std::vector<std::string> lines;

    void note(const std::string& line) { lines.push_back(line); }
    void clear() { lines.clear(); }
    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    // Position of the first line, or -1.
    int indexOf(const std::string& line) const {
        // Repeated lines yield the earliest index: for a, b, a the index of a is 0. When comparing
        // two positions to prove an order, check for -1 too, because a missing line sorts before
        // every real one.
        const auto found = std::find(lines.begin(), lines.end(), line);
        return found == lines.end() ? -1 : int(found - lines.begin());
    }
    std::string text() const {
        std::string all;
        for (const std::string& line : lines) {
            // Each line ends in a newline, the last included, so an expected text needs a trailing
            // one as well; an empty journal gives an empty string.
            all += line + "\n";
        }
        return all;
    }
};

// The leading space lets calls be chained straight after a name: "tools.activate" + arg(33) +
// arg(true) gives "tools.activate 33 1". A float argument would be ambiguous between the two
// overloads, so floats are written with std::to_string instead.
inline std::string arg(int value) { return " " + std::to_string(value); }
// Needed beside the int overload so that the choice is made by type, though both print digits:
// true and 1 look the same in a line. A string literal passed here would convert to bool and print
// " 1".
inline std::string arg(bool value) { return value ? " 1" : " 0"; }

// Tool state is split over independent fields that do not follow one another: activating a tool
// changes neither present nor ready nor current. A test prepares each of the answers its command
// will ask for.
class FakeTools : public TpPindleToolManagerServices {
public:
    explicit FakeTools(CommandJournal& journal) : j(journal) {}

    // Empty at the start, so hasTool denies every id, the brush included, until a test inserts it.
    std::set<int32_t> present;
    std::map<int32_t, bool> active;
    // Read by isActiveAndReady alone; activate and deactivate leave it untouched, so an id can be
    // ready here while isActive reports false.
    std::set<int32_t> ready;
    int32_t current = TpToolId::kBrush;
    bool snapTool = false, snapIsPerspective = false;
    // These are fixed answers. Finishing, committing or cancelling calls do not reset them, so a
    // pending edit stays reported as pending after finishPendingOperations unless the test clears
    // the field.
    bool pendingEdit = false, selectionOrPending = false, consumesClear = false, acceptsEnter = false;
    bool fillBusy = false, fillRegion = false, transformCurrent = false, warpCurrent = false;
    bool captureMode = false, automatic = false, always = true, stamp = false;
    int32_t selection = 0, fill = 0;
    // Holds the exceptions, not the rule: brushUsesPaintColor is true for every id that is absent,
    // so with the set empty all brushes use the paint colour.
    std::set<int32_t> ignoresPaintColor;
    std::map<TpSymmetryMode, bool> symmetry;

    bool hasTool(int32_t id) override { return present.count(id) != 0; }
    int32_t currentToolId() override { return current; }
    void setCurrentTool(int32_t id) override {
        j.note("tools.setCurrentTool" + arg(id));
        current = id;
    }
    void activateBrushTool() override {
        j.note("tools.activateBrushTool");
        current = TpToolId::kBrush;
    }
    // Unlike activateBrushTool, this leaves current alone, as do beginTemporaryTool and
    // endTemporaryTool. After any of them currentToolId still gives the earlier tool, and the
    // journal line is the only trace.
    void activateBrushOrFillTool() override { j.note("tools.activateBrushOrFillTool"); }
    void beginTemporaryTool(int32_t id) override { j.note("tools.beginTemporaryTool" + arg(id)); }
    void endTemporaryTool() override { j.note("tools.endTemporaryTool"); }
    void suspendStrokeModifiers() override { j.note("tools.suspendStrokeModifiers"); }
    // The order 33, 24 is fixed, so code that walks the list leaves its lines in that order. Ids
    // other than kShapeTools get an empty list.
    std::vector<int32_t> companionStrokeModifiers(int32_t id) override {
        return id == TpToolId::kShapeTools ? std::vector<int32_t>{33, 24} : std::vector<int32_t>{};
    }
    void closeOverlayTools() override { j.note("tools.closeOverlayTools"); }
    void dismissCurrentGuide() override { j.note("tools.dismissCurrentGuide"); }
    void finishPendingOperations(bool commit) override { j.note("tools.finishPendingOperations" + arg(commit)); }
    void finishToolOperations(bool commit) override { j.note("tools.finishToolOperations" + arg(commit)); }
    // The return value comes from acceptsEnter, not from pendingEdit; the line is noted whichever
    // answer is given.
    bool commitPendingOperations() override {
        j.note("tools.commitPendingOperations");
        return acceptsEnter;
    }
    void finishFillOperation(bool commit) override { j.note("tools.finishFillOperation" + arg(commit)); }
    void restoreAfterUndo() override { j.note("tools.restoreAfterUndo"); }
    void restoreAfterRedo() override { j.note("tools.restoreAfterRedo"); }
    void refreshHover() override { j.note("tools.refreshHover"); }
    void beginNoPressure() override { j.note("tools.beginNoPressure"); }
    void endNoPressure() override { j.note("tools.endNoPressure"); }
    bool isTransformLayerCurrent() override { return transformCurrent; }
    bool isWarpCurrent() override { return warpCurrent; }
    bool isFillBusy() override { return fillBusy; }
    bool fillToolHasActiveRegion() override { return fillRegion; }
    // Indexing the map inserts a false entry for an id not seen before, so asking about an unknown
    // tool is valid and answers false, but it does grow the map.
    bool isActive(int32_t id) override { return active[id]; }
    // The flag is recorded but does not decide the state: activate(33, false) notes
    // "tools.activate 33 0" and still marks 33 active. Only deactivate sets an entry back to
    // false.
    void activate(int32_t id, bool flag) override {
        j.note("tools.activate" + arg(id) + arg(flag));
        active[id] = true;
    }
    void deactivate(int32_t id) override {
        j.note("tools.deactivate" + arg(id));
        active[id] = false;
    }
    // Leaves active as it was, so a suspended tool continues to answer true from isActive.
    void suspend(int32_t id) override { j.note("tools.suspend" + arg(id)); }
    bool isActiveAndReady(int32_t id) override { return ready.count(id) != 0; }
    void finishOperation(int32_t id, bool commit) override { j.note("tools.finishOperation" + arg(id) + arg(commit)); }
    bool hasCurrentSnapTool() override { return snapTool; }
    bool currentSnapToolIsPerspectiveGuides() override { return snapIsPerspective; }
    void suspendCurrentSnapTool() override { j.note("tools.suspendCurrentSnapTool"); }
    void suspendPerspectiveGrid() override { j.note("tools.suspendPerspectiveGrid"); }
    // A query with a journal line, unlike the plain getters, so a test can see that the clear key
    // was offered to the tools even when consumesClear is false.
    bool consumeClearKey() override {
        j.note("tools.consumeClearKey");
        return consumesClear;
    }
    bool hasPendingEdit() override { return pendingEdit; }
    bool hasSelectionOrPendingEdit() override { return selectionOrPending; }
    void cancelSelectionEdit() override { j.note("tools.cancelSelectionEdit"); }
    int32_t selectionMode() override { return selection; }
    void setSelectionMode(int32_t mode) override {
        j.note("tools.setSelectionMode" + arg(mode));
        selection = mode;
    }
    void refreshSelectionOptions() override { j.note("tools.refreshSelectionOptions"); }
    void selectAll() override { j.note("tools.selectAll"); }
    void deselect() override { j.note("tools.deselect"); }
    void invertSelection() override { j.note("tools.invertSelection"); }
    void drawSelectionOutline() override { j.note("tools.drawSelectionOutline"); }
    void cropToSelection() override { j.note("tools.cropToSelection"); }
    void cancelCrop() override { j.note("tools.cancelCrop"); }
    void paste() override { j.note("tools.paste"); }
    void setStartInTransform(bool on) override { j.note("tools.setStartInTransform" + arg(on)); }
    void setQuickTransformSelectionMode(int32_t mode) override {
        j.note("tools.setQuickTransformSelectionMode" + arg(mode));
    }
    void cancelWarp() override { j.note("tools.cancelWarp"); }
    void setWarpMode(int32_t mode) override { j.note("tools.setWarpMode" + arg(mode)); }
    // A mode that was never set reads as false, through the default value the map inserts.
    bool symmetryMode(TpSymmetryMode mode) override { return symmetry[mode]; }
    void setSymmetryMode(TpSymmetryMode mode, bool on) override {
        j.note("tools.setSymmetryMode" + arg(int(mode)) + arg(on));
        symmetry[mode] = on;
    }
    void refreshSymmetryHandles() override { j.note("tools.refreshSymmetryHandles"); }
    int32_t fillMode() override { return fill; }
    void setFillMode(int32_t mode) override {
        j.note("tools.setFillMode" + arg(mode));
        fill = mode;
    }
    void refreshFillOptions() override { j.note("tools.refreshFillOptions"); }
    void cancelFillPending() override { j.note("tools.cancelFillPending"); }
    void setShape(int32_t shape) override { j.note("tools.setShape" + arg(shape)); }
    void refreshShapeOptions() override { j.note("tools.refreshShapeOptions"); }
    void setGuideMode(int32_t mode) override { j.note("tools.setGuideMode" + arg(mode)); }
    void clearPickFinished() override { j.note("tools.clearPickFinished"); }
    void beginScreenPick(bool flag) override { j.note("tools.beginScreenPick" + arg(flag)); }
    void endPick() override { j.note("tools.endPick"); }
    void setGuideFlag(bool on) override { j.note("tools.setGuideFlag" + arg(on)); }
    bool brushUsesPaintColor(int32_t id) override { return ignoresPaintColor.count(id) == 0; }
    bool outlineAutomatic() override { return automatic; }
    bool outlineAlways() override { return always; }
    // Both flags are replaced together, so a caller that means to change one must pass the current
    // value of the other. The starting state is automatic off and always on.
    void setOutlineFlags(bool a, bool b) override {
        j.note("tools.setOutlineFlags" + arg(a) + arg(b));
        automatic = a;
        always = b;
    }
    bool stampPreview() override { return stamp; }
    void setStampPreview(bool on) override {
        j.note("tools.setStampPreview" + arg(on));
        stamp = on;
    }
    bool isBrushCaptureMode() override { return captureMode; }
    void stepBrushSize(bool increase) override { j.note("tools.stepBrushSize" + arg(increase)); }
    void setDiagonalLineFlag(bool on) override { j.note("tools.setDiagonalLineFlag" + arg(on)); }

private:
    CommandJournal& j;
};

class FakeView : public TpPindleViewControllerServices {
public:
    explicit FakeView(CommandJournal& journal) : j(journal) {}

    // fullScreen here is separate from the field of the same name in FakeWindow: setFullScreen
    // changes only this one. A command that asks the window instead sees the value the test put
    // there.
    bool fullScreen = false, bars = false, coordinates = false, wintab = false;
    int32_t cursorMode = 0;
    PaintColor color{0.2f, 0.4f, 0.6f, 1};

    bool isFullScreen() override { return fullScreen; }
    void setFullScreen(bool on) override {
        j.note("view.setFullScreen" + arg(on));
        fullScreen = on;
    }
    void zoomIn() override { j.note("view.zoomIn"); }
    void zoomOut() override { j.note("view.zoomOut"); }
    // std::to_string prints six decimals, so a factor of 1.5 is journalled as "view.setZoom
    // 1.500000"; expected lines must use that form.
    void setZoom(float factor) override { j.note("view.setZoom " + std::to_string(factor)); }
    // The angle is cut to a whole number towards zero: true with 7.5 degrees gives
    // "view.rotateCanvas 1 7", so the journal cannot tell fractions of a degree apart.
    void rotateCanvas(bool positive, float degrees) override {
        j.note("view.rotateCanvas" + arg(positive) + arg(int(degrees)));
    }
    void setHeldViewMode(int32_t mode) override { j.note("view.setHeldViewMode" + arg(mode)); }
    void setHeldViewModeActive(bool on) override { j.note("view.setHeldViewModeActive" + arg(on)); }
    int32_t brushCursorMode() override { return cursorMode; }
    void setBrushCursorMode(int32_t mode) override {
        j.note("view.setBrushCursorMode" + arg(mode));
        cursorMode = mode;
    }
    bool scrollBars() override { return bars; }
    void setScrollBars(bool on) override {
        j.note("view.setScrollBars" + arg(on));
        bars = on;
    }
    void redraw() override { j.note("view.redraw"); }
    PaintColor getCurrentColor() override { return color; }
    bool showsCoordinateSystems() override { return coordinates; }
    void setShowCoordinateSystems(bool on) override {
        j.note("view.setShowCoordinateSystems" + arg(on));
        coordinates = on;
    }
    bool hasWintabInput() override { return wintab; }
    // Does not clear wintab, and enableWintabInput does not set it, so hasWintabInput answers the
    // same before and after; a toggle command run twice takes the same branch unless the test
    // changes the field.
    void disableWintabInput() override { j.note("view.disableWintabInput"); }
    void enableWintabInput() override { j.note("view.enableWintabInput"); }

private:
    CommandJournal& j;
};

class FakeWindow : public TpPindleWindowControllerServices {
public:
    explicit FakeWindow(CommandJournal& journal) : j(journal) {}

    bool fullScreen = false, presentation = false;
    // What the loop dialog hands back. Set both values before running the command, since the
    // dialog copies them out during the call.
    int32_t dialogLoopCount = 1;
    float dialogLoopSpeed = 1.0f;

    void afterCommand() override { j.note("window.afterCommand"); }
    void refreshCursor() override { j.note("window.refreshCursor"); }
    bool isFullScreen() override { return fullScreen; }
    bool isPresentationMode() override { return presentation; }
    // Records the request without storing it, so isPresentationMode does not change until the test
    // sets presentation.
    void setPresentationMode(bool on) override { j.note("window.setPresentationMode" + arg(on)); }
    void requestClose() override { j.note("window.requestClose"); }
    // The pointer is left out of the line; only the code can be checked through the journal.
    void brushChanged(const void*, int32_t code) override { j.note("window.brushChanged" + arg(code)); }
    // The comma expression notes the call first and then yields true, so this and the image
    // dialogs below it report acceptance every time; there is no field for a cancelled dialog.
    bool addImage() override { return j.note("window.addImage"), true; }
    bool changeCanvasSize() override { return j.note("window.changeCanvasSize"), true; }
    bool changeImageSize() override { return j.note("window.changeImageSize"), true; }
    bool adjustBrightnessContrast() override { return j.note("window.adjustBrightnessContrast"), true; }
    bool adjustHueSaturation() override { return j.note("window.adjustHueSaturation"), true; }
    bool adjustColorBalance() override { return j.note("window.adjustColorBalance"), true; }
    void preferencesDialog() override { j.note("window.preferencesDialog"); }
    void showAboutBox() override { j.note("window.showAboutBox"); }
    void clearRecentFiles() override { j.note("window.clearRecentFiles"); }
    void openPreviousRecovery() override { j.note("window.openPreviousRecovery"); }
    void saveRecording() override { j.note("window.saveRecording"); }
    void loadRecording() override { j.note("window.loadRecording"); }
    // Overwrites both arguments whatever they held on entry, so the caller continues with the
    // dialog's values, 1 and 1.0 by default, and not with those it passed in.
    bool loopParametersDialog(int32_t& count, float& speed) override {
        j.note("window.loopParametersDialog");
        count = dialogLoopCount;
        speed = dialogLoopSpeed;
        return true;
    }

private:
    CommandJournal& j;
};

class FakeApplication : public TpApplicationServices {
public:
    explicit FakeApplication(CommandJournal& journal) : j(journal) {}

    // Everything starts as false, so commands that depend on a clipboard image, mail or restorable
    // documents see them as unavailable until a test turns them on.
    bool clipboardImage = false, mail = false, restorable = false, colorEditorOpen = false, customColorsOpen = false,
         panels = false;

    void toggleUI() override { j.note("app.toggleUI"); }
    bool hasPanels() override { return panels; }
    bool clipboardHasImage() override { return clipboardImage; }
    bool canSendMail() override { return mail; }
    void sendMail() override { j.note("app.sendMail"); }
    void pageSetup() override { j.note("app.pageSetup"); }
    void print() override { j.note("app.print"); }
    bool isColorEditorOpen() override { return colorEditorOpen; }
    bool isCustomColorsOpen() override { return customColorsOpen; }
    bool hasRestorableDocuments() override { return restorable; }
    void showStylusResponsiveness() override { j.note("app.showStylusResponsiveness"); }
    void showCaptureModeMessage(int32_t reason) override { j.note("app.showCaptureModeMessage" + arg(reason)); }
    void keepWindowsInMainWindow() override { j.note("app.keepWindowsInMainWindow"); }

private:
    CommandJournal& j;
};

class FakePanes : public TpPaneControllerServices {
public:
    explicit FakePanes(CommandJournal& journal) : j(journal) {}

    // Kept in step by showPane and hidePane, so a toggle run twice shows and then hides. Showing a
    // pane that is already visible leaves the set unchanged but adds another journal line.
    std::set<TpCommandWindow> visible;
    // The answer of the export dialog; false plays the user cancelling it.
    bool exportAccepted = true;
    FlipBookExportSettings exportSeen;
    // What adaptCommandColor turns the colour into, when set.
    bool replaceColor = false;
    PaintColor replacement;

    bool isPaneVisible(TpCommandWindow w) override { return visible.count(w) != 0; }
    void showPane(TpCommandWindow w) override {
        j.note("panes.showPane" + arg(int(w)));
        visible.insert(w);
    }
    void hidePane(TpCommandWindow w) override {
        j.note("panes.hidePane" + arg(int(w)));
        visible.erase(w);
    }
    void collectWindow(TpCommandWindow w) override { j.note("panes.collectWindow" + arg(int(w))); }
    // The journal name is the shorter "panes.timeline", followed by the operation's number, and
    // not the method's own name.
    void runTimelineOperation(TpTimelineOperation op) override { j.note("panes.timeline" + arg(int(op))); }
    bool runFlipbookExportDialog(FlipBookExportSettings& request) override {
        j.note("panes.runFlipbookExportDialog");
        // The copy is taken before the format is changed, so exportSeen shows the settings the
        // command prepared, while the caller receives the altered ones.
        exportSeen = request;
        // A recognisable change that shows whether the command uses what the dialog returned. It
        // is written even when exportAccepted is false, so a cancelled request comes back modified
        // too.
        request.format = 5;
        return exportAccepted;
    }
    // The colour is edited in place. With replaceColor off the call is noted and the caller's
    // colour passes through unchanged.
    void adaptCommandColor(PaintColor& color) override {
        j.note("panes.adaptCommandColor");
        if (replaceColor) {
            color = replacement;
        }
    }
    void toggleTransparentColor() override { j.note("panes.toggleTransparentColor"); }
    void setColorEditorMode(int32_t mode) override { j.note("panes.setColorEditorMode" + arg(mode)); }
    void selectTool(int32_t id, bool flag) override { j.note("panes.selectTool" + arg(id) + arg(flag)); }

private:
    CommandJournal& j;
};

class FakeLagoon : public TpPindleLagoonServices {
public:
    explicit FakeLagoon(CommandJournal& journal) : j(journal) {}

    // Fixed answers: the toggles and setShowHotspots below only write a line, so a second toggle
    // still sees the original state.
    bool nub = false, leftHanded = false, hotspots = false, colorPuck = false, brushPuck = false;

    bool isNub() override { return nub; }
    bool isLeftHanded() override { return leftHanded; }
    bool showHotspots() override { return hotspots; }
    void setShowHotspots(bool on) override { j.note("lagoon.setShowHotspots" + arg(on)); }
    bool isColorPuckShown() override { return colorPuck; }
    void toggleColorPuck() override { j.note("lagoon.toggleColorPuck"); }
    bool isBrushPuckShown() override { return brushPuck; }
    void toggleBrushPuck() override { j.note("lagoon.toggleBrushPuck"); }

private:
    CommandJournal& j;
};

// Notes each submitted action as "action:<type name>" and keeps the requests.
class FakeRecorder : public omActionRecorderServices {
public:
    explicit FakeRecorder(CommandJournal& journal) : j(journal) {}

    // Grows alongside the journal but is not emptied by journal.clear(); after a clear, typeNames
    // still lists the earlier requests.
    std::vector<TpActionRequest> submitted;
    // Set by the test alone. Neither play nor stopPlayback changes it, so code that loops while
    // isPlaying is true needs the test to end the loop, for instance from duringPlay.
    bool playing = false;
    // Runs while a playback run is in progress (a stop pressed during it).
    std::function<void()> duringPlay;

    void submit(const TpActionRequest& request) override {
        j.note(std::string("action:") + request.typeName);
        submitted.push_back(request);
    }
    void startRecording() override { j.note("recorder.startRecording"); }
    void stopRecording() override { j.note("recorder.stopRecording"); }
    void stopPlayback() override { j.note("recorder.stopPlayback"); }
    bool isPlaying() override { return playing; }
    void setSpeed(float speed) override { j.note("recorder.setSpeed " + std::to_string(speed)); }
    void resetPlaybackResult() override { j.note("recorder.resetPlaybackResult"); }
    // Runs the hook before returning, so whatever it triggers is journalled after "recorder.play"
    // and before anything the caller does next.
    void play() override {
        j.note("recorder.play");
        // Calling an empty std::function throws, so the check lets tests without a hook use play
        // as a plain note.
        if (duringPlay) {
            duringPlay();
        }
    }

    // The type names submitted, in order.
    std::vector<std::string> typeNames() const {
        std::vector<std::string> names;
        for (const TpActionRequest& request : submitted) {
            names.push_back(request.typeName);
        }
        return names;
    }

private:
    CommandJournal& j;
};

class FakeLayerPane : public TpLayerPaneController {
public:
    explicit FakeLayerPane(CommandJournal& journal) : j(journal) {}

    // addLayerOk answers for both canAddLayer and canAddGroup; the other can-queries are fixed at
    // true and cannot be refused from a test.
    bool addLayerOk = true, editing = false, groupCurrent = false, visiblePane = false;
    bool allLocked = false, hasGroup = false;
    std::vector<int64_t> selected;
    // The ids its command handler takes.
    std::set<int32_t> handled = {590, 591, 592, 593, 594, 595, 596, 597, 598, 599, 600, 601, 602, 603,
                                 613, 614, 615, 616, 621, 622, 623, 692, 693, 694, 695, 696, 736, 744, 745, 746};

    // Leaves no line, so update blocking neither clutters the journal nor can be checked through
    // it.
    void blockUpdates(bool, bool) override {}
    // The line is written before the lookup, so an id the pane refuses is still seen as offered:
    // 604 gives "pane.executeCommand 604" and returns false, while 603 returns true. The second
    // argument is neither used nor noted.
    bool executeCommand(int32_t id, bool) override {
        j.note("pane.executeCommand" + arg(id));
        return handled.count(id) != 0;
    }
    bool canAddLayer() override { return addLayerOk; }
    bool canAddGroup() override { return addLayerOk; }
    bool canDeleteSelectedLayers() override { return true; }
    bool canMergeDown() override { return true; }
    bool canMergeAll() override { return true; }
    bool canMergeGroup() override { return true; }
    bool canChangeLayerLock() override { return true; }
    bool canUngroup() override { return true; }
    bool allSelectedLocked() override { return allLocked; }
    bool selectionHasGroup() override { return hasGroup; }
    bool isEditing() override { return editing; }
    bool currentLayerIsGroup() override { return groupCurrent; }
    std::vector<int64_t> getSelectedLayers() override { return selected; }
    void addLayer(bool fromMarkingMenu) override { j.note("pane.addLayer" + arg(fromMarkingMenu)); }
    void addGroup() override { j.note("pane.addGroup"); }
    void mergeDown() override { j.note("pane.mergeDown"); }
    void selectLayerBelow() override { j.note("pane.selectLayerBelow"); }
    void selectLayerAbove() override { j.note("pane.selectLayerAbove"); }
    void refresh(bool rebuild, bool redraw) override { j.note("pane.refresh" + arg(rebuild) + arg(redraw)); }
    bool isPaneVisible() override { return visiblePane; }
    // visiblePane stays as the test set it, in contrast to FakePanes, whose visible set follows
    // its show and hide calls.
    void showPane() override { j.note("pane.showPane"); }
    void hidePane() override { j.note("pane.hidePane"); }
    void collectWindow() override { j.note("pane.collectWindow"); }

private:
    CommandJournal& j;
};

// Keeps state in place of journal lines: setModified and setPenMode store the value, and tests
// read the fields back.
class FakeDocument : public TpPindleDocument {
public:
    bool modified = false, pageUpPrevious = true, importIntoNewLayer = true, penMode = false;
    omString::IString file = u"/tmp/picture.tif";

    void setModified(bool on) override { modified = on; }
    bool isModified() const override { return modified; }
    omString::IString path() const override { return file; }
    bool pageUpIsPrevious() const override { return pageUpPrevious; }
    bool importImageIntoNewLayer() const override { return importIntoNewLayer; }
    bool isPenMode() const override { return penMode; }
    void setPenMode(bool on) override { penMode = on; }
};

// A flipbook with constant answers. The playback, showFrame and setModified calls do nothing, so
// currentFrame stays at 7 whatever frame was asked to be shown.
class FakeFlipbook : public TpAnimDocument {
public:
    int32_t currentFrame = 7, frameCount = 24, frameRate = 12;
    bool held = false;

    void setModified(bool) override {}
    int32_t getCurrentFrame() const override { return currentFrame; }
    int32_t getFrameCount() const override { return frameCount; }
    int32_t getFrameRate() const override { return frameRate; }
    // Fills all four elements, so the caller must supply an array of at least four; the values are
    // the same on every call.
    void getFrameRegion(int32_t region[4]) const override {
        region[0] = 640;
        region[1] = 480;
        region[2] = 1;
        region[3] = 4;
    }
    bool isFrameListHeld() const override { return held; }
    void beginPlayback() override {}
    void endPlayback() override {}
    int32_t getViewRangeStart() const override { return 1; }
    // Follows frameCount, so the range covers 1 to 24 by default and widens with the field when a
    // test changes it.
    int32_t getViewRangeEnd() const override { return frameCount; }
    void showFrame(int32_t) override {}
};

// GoogleTest builds a new fixture object for every test, so journal lines and fake fields start
// from their defaults each time. The installed pointers and the mask manager live outside the
// object, which is why TearDown has to restore them. A derived fixture that overrides SetUp or
// TearDown must call these versions.
class CommandFixture : public ::testing::Test {
public:
    void SetUp() override {
        TpPindleToolManagerServices::install(&tools);
        TpPindleViewControllerServices::install(&view);
        TpPindleWindowControllerServices::install(&window);
        TpApplicationServices::install(&app);
        TpPaneControllerServices::install(&panes);
        TpPindleLagoonServices::install(&lagoon);
        omActionRecorderServices::install(&recorder);
        TpLayerPaneController::install(&pane);
        // The manager is linked before the context is installed, so nobody can fetch a context
        // without one. Both are members, and only their addresses are handed out.
        context.commandManager = &manager;
        TpCommandContext::install(&context);
        // Tests start with the still document open; call openFlipbook or closeDocument in the test
        // body for the other cases.
        openStill();

        slot = pm.CreateLayerStack(nullptr);
        stack = pm.GetLayerStack(slot);
        layer = stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        // Must come after AddLayer, because kCurrent is resolved at the moment of the call. The
        // pane then reports the same layer as selected that the paint manager holds as current.
        pane.selected = {pm.GetLayerHandle(PaintManager::kCurrent, PaintManager::kCurrent, true)};
    }

    void TearDown() override {
        // The mask belongs to a singleton that outlives the fixture, so a selection left by
        // selectEverything would otherwise carry over into the next test.
        MaskImageManager::instance()->getMask()->clear();
        // The document and service pointers refer to members of this object, so they have to be
        // cleared before it is destroyed, or later code would reach destroyed fakes.
        currentDocumentSlot()->document = nullptr;
        TpCommandContext::install(nullptr);
        TpLayerPaneController::install(nullptr);
        omActionRecorderServices::install(nullptr);
        TpPindleLagoonServices::install(nullptr);
        TpPaneControllerServices::install(nullptr);
        TpApplicationServices::install(nullptr);
        TpPindleWindowControllerServices::install(nullptr);
        TpPindleViewControllerServices::install(nullptr);
        TpPindleToolManagerServices::install(nullptr);
    }

    // The slot is given a bare address of a member, so switching documents destroys nothing: the
    // fields of still and flipbook keep their values while the other one is open.
    void openStill() { currentDocumentSlot()->document = &still; }
    void openFlipbook() { currentDocumentSlot()->document = &flipbook; }
    void closeDocument() { currentDocumentSlot()->document = nullptr; }

    // A selection over the whole canvas in the mask manager and the paint manager's selection layer.
    void selectEverything() {
        MaskImageManager::instance()->getMask()->selectAll();
        const uint8_t selected = 255;
        stack->selectionLayer->GetImage()->fillTile(0, 0, 0, 64, 64, 1, &selected, nullptr, nullptr);
        // The flag is set separately from the pixels. Code may consult the mask, the selection
        // layer or this flag, so all three are brought into agreement here.
        pm.SetHasSelection(true, slot);
    }

    // Must stay declared ahead of the fakes: members are built in declaration order and destroyed
    // in reverse, so the journal they refer to exists for their whole lifetime.
    CommandJournal journal;
    FakeTools tools{journal};
    FakeView view{journal};
    FakeWindow window{journal};
    FakeApplication app{journal};
    FakePanes panes{journal};
    FakeLagoon lagoon{journal};
    FakeRecorder recorder{journal};
    FakeLayerPane pane{journal};
    FakeDocument still;
    FakeFlipbook flipbook;
    TpCommandManager manager;
    TpCommandContext context;

    // Declared before pm so that the host is already constructed when the paint manager instance
    // is fetched.
    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    int32_t slot = -1;
    // Points at the stack the paint manager returned for slot; it is null until SetUp has run, and
    // the fixture does not delete it.
    LayerStack* stack = nullptr;
    int32_t layer = 0;
};
