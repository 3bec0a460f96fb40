/*
 * Performs the canvas, image, clipboard, view and panel actions from the values held in their
 * fields. Those values come from a constructor or from readProperties, and writeProperties turns
 * them back into a dictionary, mostly through one key table per class that serves both directions.
 * The performs that resize, scale or recolour check their fields and the layer stack first and
 * only then call a document command, so a refused action never reaches one. Clipboard actions go
 * straight to the tool manager, and view actions do without a canvas view if none is installed.
 * Growth and the panel toggle write their outcome into their own fields during perform, so
 * properties hold that outcome only when written afterwards.
 */
#include "Commands/Actions/CanvasActions.h"

#include <algorithm>

#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/ActionSupport.h"
#include "Commands/Actions/EventProperties.h"
#include "Commands/Actions/FileActions.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/CommandManager/Services/PaneControllerServices.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Commands/Document/CanvasCommands.h"
#include "Commands/Document/DocumentCommands.h"
#include "Commands/Undo/LayerPaneController.h"
#include "XML/MessageBox.h"
#include "XML/ValueTree.h"

namespace props = omActionProperties;
using namespace actionsupport;

namespace {

// Besides bounding what canvas size and growth accept, this is the lower limit for image size,
// whose upper limit comes from IsCanvasSizeAllowed instead of kMaxSide.
constexpr int32_t kMinSide = 16;
constexpr int32_t kMaxSide = 30000;
constexpr int32_t kQuickTransformTool = 32;
constexpr int32_t kSymmetryTool = 13;

// Only position and size are filled in by the call; the third and last members keep the 0 and 1
// that the rectangles built in the performs also carry.
ilTile canvasRect() {
    ilTile rect{0, 0, 0, 0, 0, 1};
    pm().GetCanvasRect(rect.x, rect.y, rect.nx, rect.ny, kCurrent);
    return rect;
}

// The new origin along one axis for a size change of delta: centred (truncated toward zero), at the far
// edge or at the near one.
int32_t anchored(int32_t origin, int32_t delta, int32_t anchor) {
    // Integer division drops the odd pixel: growing by 51 from origin 0 gives -25, so 25 pixels
    // appear on the near side and 26 on the far side. Shrinking by 51 gives 25 in the same way.
    if (anchor == 0)
        return origin - delta / 2;
    // Moving the origin back by the whole change holds the far edge: 100 pixels from 0 grown to
    // 150 start at -50 and still end at 100.
    return anchor > 0 ? origin - delta : origin;
}

// Null when no view is installed, so callers must test the result before using it.
TpPindleViewControllerServices* installedView() {
    return TpPindleViewControllerServices::isInstalled() ? &TpPindleViewControllerServices::current()
                                                         : nullptr;
}

}  // namespace

// ---- canvas size --------------------------------------------------------------------------------------

constexpr PropertyField<TpCanvasSizeAction> kCanvasSizeFields[] = {
    {u"width", &TpCanvasSizeAction::width},
    {u"height", &TpCanvasSizeAction::height},
    {u"anchorX", &TpCanvasSizeAction::anchorX},
    {u"anchorY", &TpCanvasSizeAction::anchorY},
};

// The table's keys are the names stored in recordings. Reading and writing share it, so renaming a
// key here changes what is written and also stops older recordings from supplying that field.
void TpCanvasSizeAction::readProperties(const omDictionary& properties) {
    readFields(properties, *this, kCanvasSizeFields);
}

omDictionary* TpCanvasSizeAction::writeProperties() const {
    return writeFields(*this, kCanvasSizeFields);
}

// The unsigned test covers both ends at once: a side of 15 becomes 4294967295 after the
// subtraction, while 30000 becomes 29984, exactly the limit. Refusals come before the command, so
// none of them leaves an undo step.
bool TpCanvasSizeAction::perform() {
    // Taken as unsigned, a side below 16 (negative ones included) lies above the range too.
    if (uint32_t(width - kMinSide) > uint32_t(kMaxSide - kMinSide) ||
        uint32_t(height - kMinSide) > uint32_t(kMaxSide - kMinSide))
        return refuse(*this, "a side lies outside 16 to 30000");
    // Tested before canvasRect, which asks for the rectangle of this same current stack.
    if (!isStack(kCurrent))
        return refuse(*this, "no layer stack");
    const ilTile old = canvasRect();
    // Only the size is compared; the anchors cannot matter when both deltas are 0.
    if (width == old.nx && height == old.ny)
        return refuse(*this, "the canvas has that size");
    // With both anchors 0, a 100 x 80 canvas at (0, 0) resized to 151 x 80 gets the origin (-25,
    // 0). Each axis is anchored independently, so one may stay centred while the other holds an
    // edge.
    const ilTile resized{anchored(old.x, width - old.nx, anchorX),
                         anchored(old.y, height - old.ny, anchorY),
                         0,
                         width,
                         height,
                         1};
    return TpCropCommand::performCommand(old, resized, true);
}

// ---- image size ---------------------------------------------------------------------------------------

void TpImageSizeAction::readProperties(const omDictionary& properties) {
    // The bounds are those of the field, not of a legal canvas. A recorded width of 5 therefore
    // stays 5 and is refused by perform instead of being quietly raised to 16.
    props::readInt(properties, u"width", INT32_MIN, INT32_MAX, width);
    props::readInt(properties, u"height", INT32_MIN, INT32_MAX, height);
    props::readFloat(properties, u"resolution", resolution);
    omString::IString unit;
    // The unit is recorded by name. Without the key the field keeps its earlier value, which is -1
    // in a default-constructed action and is refused by perform.
    if (props::readString(properties, u"resolutionUnit", unit))
        resolutionUnit = resolutionUnitFromName(unit);
}

omDictionary* TpImageSizeAction::writeProperties() const {
    // Built by hand because the unit is stored as a name and not as its number. The dictionary is
    // returned as a raw pointer that nothing here keeps or frees.
    auto* properties = new omDictionary();
    props::setInt(*properties, u"width", width);
    props::setInt(*properties, u"height", height);
    props::setReal(*properties, u"resolution", resolution);
    props::setString(*properties, u"resolutionUnit", resolutionUnitName(resolutionUnit));
    return properties;
}

// Scales the image about its centre while redrawing is held back, and passes the command both the
// old and the new resolution along with the rectangles.
bool TpImageSizeAction::perform() {
    TpPindleDocument* document = slotDocument(currentDocumentSlot());
    // The document takes resolutions of 0.001 to 100000 only; a step it would refuse is never made.
    if (width < kMinSide || height < kMinSide || !pm().IsCanvasSizeAllowed(width, height))
        return refuse(*this, "the size is not allowed");
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. The defaults of 0 and -1 also fail here.
    if (!(resolution >= 0.001f && resolution <= 100000.0f) || resolutionUnit < 0 || resolutionUnit > 2)
        return refuse(*this, "the resolution or its unit is out of range");
    // The document pointer is dereferenced for its old resolution further down, so the null test
    // has to stay ahead of the command.
    if (document == nullptr || !isStack(kCurrent))
        return refuse(*this, "no document");
    const ilTile old = canvasRect();
    // The same centring as anchored with anchor 0: a width going from 100 to 201 moves x from 0 to
    // -50.
    const ilTile scaled{old.x - (width - old.nx) / 2, old.y - (height - old.ny) / 2, 0, width, height, 1};
    TpPindleViewControllerServices* canvas = installedView();
    // The earlier state is remembered so that a caller who had already blocked redrawing finds it
    // still blocked afterwards.
    const bool wasBlocked = canvas != nullptr && canvas->isRedrawBlocked();
    if (canvas != nullptr)
        canvas->setRedrawBlocked(true);
    const bool done = TpScaleCanvasCommand::performCommand(
        old, document->resolution(), document->resolutionUnit(), scaled, resolution, resolutionUnit);
    if (canvas != nullptr) {
        if (!wasBlocked)
            canvas->setRedrawBlocked(false);
        // Runs whether or not the command succeeded, and after the block set here has been lifted.
        canvas->redraw();
    }
    return done;
}

// ---- growth at the lower edge -------------------------------------------------------------------------

constexpr PropertyField<TpGrowCanvasAction> kGrowCanvasFields[] = {
    {u"dy", &TpGrowCanvasAction::dy},
};

void TpGrowCanvasAction::readProperties(const omDictionary& properties) {
    readFields(properties, *this, kGrowCanvasFields);
}

omDictionary* TpGrowCanvasAction::writeProperties() const {
    return writeFields(*this, kGrowCanvasFields);
}

// Extends the canvas downward, or shrinks it from below when dy is negative. The height actually
// reached, not dy, decides the new rectangle.
bool TpGrowCanvasAction::perform() {
    if (dy == 0) {
        TpPindleViewControllerServices* canvas = installedView();
        if (canvas == nullptr)
            return refuse(*this, "no canvas view to take the growth from");
        // Kept in the field, so a recording written after this holds the number and a replay does
        // not depend on its own window. A window height of 900 gives 540.
        dy = int32_t(double(canvas->canvasWindowHeight()) * 0.6);
    }
    if (!isStack(kCurrent))
        return refuse(*this, "no layer stack");
    const ilTile old = canvasRect();
    // The sum is made in 64 bits because a recorded dy can be as large as its field allows. A
    // height of 29900 plus 540 is cut to 30000.
    const int32_t height = int32_t(std::min<int64_t>(int64_t(old.ny) + dy, kMaxSide));
    // A recorded negative growth may shrink the canvas, never below the smallest side.
    if (height < kMinSide)
        return refuse(*this, "the canvas would be less than 16 pixels high");
    // Reached when the canvas is already at the largest height, or when the computed dy came out
    // as 0. It counts as handled, though no command is made.
    if (height == old.ny) {
        omWarningBeep();
        return true;
    }
    // The top edge, old.y + old.ny, stays fixed: a height of 1000 at y 0 grown to 1540 gets y
    // -540. Using height keeps this right when the growth was cut short.
    const ilTile grown{old.x, old.y + old.ny - height, 0, old.nx, height, 1};
    return TpGrowCanvasCommand::performCommand(old, grown);
}

// ---- colour adjustment, flip, rotation ----------------------------------------------------------------

constexpr PropertyField<TpImageColorAction> kImageColorFields[] = {
    {u"type", &TpImageColorAction::type},   {u"parm1", &TpImageColorAction::parm1},
    {u"parm2", &TpImageColorAction::parm2}, {u"parm3", &TpImageColorAction::parm3},
    {u"parm4", &TpImageColorAction::parm4},
};

void TpImageColorAction::readProperties(const omDictionary& properties) {
    readFields(properties, *this, kImageColorFields);
}

omDictionary* TpImageColorAction::writeProperties() const {
    return writeFields(*this, kImageColorFields);
}

bool TpImageColorAction::perform() {
    // The comparison relies on the command's type constants being consecutive from the first to
    // the last named here.
    if (type < TpAdjustColorCommand::kBrightnessContrast || type > TpAdjustColorCommand::kInvert)
        return refuse(*this, "no adjustment of that type");
    if (!isStack(kCurrent))
        return refuse(*this, "no layer stack");
    const float values[3] = {parm1, parm2, parm3};
    return TpAdjustColorCommand::performCommand(type, values, parm4 ? 1 : 0);
}

constexpr PropertyField<TpFlipAction> kFlipFields[] = {
    {u"flipVertical", &TpFlipAction::flipVertical},
    {u"flipLayerOnly", &TpFlipAction::flipLayerOnly},
};

void TpFlipAction::readProperties(const omDictionary& properties) {
    readFields(properties, *this, kFlipFields);
}

omDictionary* TpFlipAction::writeProperties() const {
    return writeFields(*this, kFlipFields);
}

// Without a layer stack the short circuit returns false before the command is called, and unlike
// the canvas size action it gives no reason through refuse.
bool TpFlipAction::perform() {
    return isStack(kCurrent) && FlipCommand::performCommand(flipVertical, flipLayerOnly);
}

constexpr PropertyField<TpRotateAction> kRotateFields[] = {
    {u"rotateRight", &TpRotateAction::rotateRight},
};

void TpRotateAction::readProperties(const omDictionary& properties) {
    readFields(properties, *this, kRotateFields);
}

omDictionary* TpRotateAction::writeProperties() const {
    return writeFields(*this, kRotateFields);
}

bool TpRotateAction::perform() {
    return isStack(kCurrent) && TpRotateCommand::performCommand(rotateRight);
}

// ---- clipboard ----------------------------------------------------------------------------------------

namespace {

// Clears what the user sees as selected: the quick transform's content while it is the active tool, else
// the selected pixels.
void clearSelected() {
    // Only one of the two clears runs, so an active quick transform leaves the selection's own
    // clear uncalled.
    TpPindleToolManagerServices& tools = TpPindleToolManagerServices::current();
    if (tools.isActive(kQuickTransformTool))
        tools.clearQuickTransform();
    else
        tools.clearSelectionContent();
}

}  // namespace

bool TpClearAction::perform() {
    // The fill operation is finished before clearSelected looks at the active tool, so the clear
    // acts on the state that this leaves.
    TpPindleToolManagerServices::current().finishFillOperation(false);
    clearSelected();
    return true;
}

constexpr PropertyField<TpCopyAction> kCopyFields[] = {
    {u"copyShallow", &TpCopyAction::copyShallow},
};

void TpCopyAction::readProperties(const omDictionary& properties) {
    readFields(properties, *this, kCopyFields);
}

omDictionary* TpCopyAction::writeProperties() const {
    return writeFields(*this, kCopyFields);
}

bool TpCopyAction::perform() {
    TpPindleToolManagerServices& tools = TpPindleToolManagerServices::current();
    // The result is true either way, so it does not tell whether there was something to copy.
    copyShallow ? tools.copy() : tools.copyMerged();
    return true;
}

bool TpCutAction::perform() {
    TpPindleToolManagerServices::current().cut();
    return true;
}

// ---- view ---------------------------------------------------------------------------------------------

bool TpActualSizeAction::perform() {
    if (TpPindleViewControllerServices* canvas = installedView())
        canvas->zoomToActualSize();
    // Returned with or without a view, so the result does not tell whether the zoom took place;
    // TpZoomToFitAction returns true in the same two cases.
    return false;
}

bool TpZoomToFitAction::perform() {
    if (TpPindleViewControllerServices* canvas = installedView())
        canvas->zoomToFit();
    return true;
}

constexpr PropertyField<TpNubAction> kNubFields[] = {
    {u"isNub", &TpNubAction::isNub},
    {u"isFullScreen", &TpNubAction::isFullScreen},
    {u"isLeftHanded", &TpNubAction::isLeftHanded},
};

void TpNubAction::readProperties(const omDictionary& properties) {
    readFields(properties, *this, kNubFields);
}

omDictionary* TpNubAction::writeProperties() const {
    return writeFields(*this, kNubFields);
}

bool TpNubAction::perform() {
    if (TpPindleViewControllerServices* canvas = installedView()) {
        canvas->setNubState(isNub, isFullScreen, isLeftHanded);
        canvas->redraw();
    }
    TpPindleToolManagerServices& tools = TpPindleToolManagerServices::current();
    // Done after the new state has reached the view, and also when no view is installed.
    if (tools.isActive(kSymmetryTool))
        tools.refreshSymmetryHandles();
    return true;
}

constexpr PropertyField<TpDisplayEditorsAction> kDisplayEditorsFields[] = {
    {u"whichEditor", &TpDisplayEditorsAction::whichEditor},
    {u"show", &TpDisplayEditorsAction::show},
};

void TpDisplayEditorsAction::readProperties(const omDictionary& properties) {
    readFields(properties, *this, kDisplayEditorsFields);
}

omDictionary* TpDisplayEditorsAction::writeProperties() const {
    return writeFields(*this, kDisplayEditorsFields);
}

namespace {

// The editors by number other than the layer pane (1), which has a controller of its own.
struct Editor {
    int32_t number;
    TpCommandWindow window;
};
// The numbers are the values recorded in whichEditor, so changing one alters what existing
// recordings open. They have gaps, which is why perform searches by number and does not index.
constexpr Editor kEditors[] = {
    {2, TpCommandWindow::BrushPalette},
    {3, TpCommandWindow::ToolPane},
    {4, TpCommandWindow::ColorEditor},
    {7, TpCommandWindow::CustomColors},
};

}  // namespace

bool TpDisplayEditorsAction::perform() {
    if (whichEditor < 0)
        return false;
    // Live, the action toggles and records the outcome; a replay does what was recorded.
    const auto toggle = [this](bool visible, const auto& open, const auto& close) {
        // Live, show becomes the opposite of visible, so exactly one of open and close runs: a
        // visible pane is hidden and false is kept. Replaying that false on a pane already hidden
        // does nothing.
        if (!omActionRecorder::instance().isPlaying())
            show = !visible;
        if (show && !visible)
            open();
        else if (!show && visible)
            close();
    };
    // A missing layer pane controller is not a failure; show then keeps its value because toggle
    // never runs.
    if (whichEditor == 1) {
        if (TpLayerPaneController* pane = TpLayerPaneController::instance())
            toggle(
                pane->isPaneVisible(), [pane] { pane->showPane(); }, [pane] { pane->hidePane(); });
        return true;
    }
    // A number not in the table, such as 5, matches nothing, and the action still returns true.
    for (const Editor& editor : kEditors) {
        if (editor.number == whichEditor) {
            TpPaneControllerServices& panes = TpPaneControllerServices::current();
            toggle(
                panes.isPaneVisible(editor.window), [&] { panes.showPane(editor.window); },
                [&] { panes.hidePane(editor.window); });
        }
    }
    return true;
}
