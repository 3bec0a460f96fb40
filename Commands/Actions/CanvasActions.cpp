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

constexpr int32_t kMinSide = 16;
constexpr int32_t kMaxSide = 30000;
constexpr int32_t kQuickTransformTool = 32;
constexpr int32_t kSymmetryTool = 13;

ilTile canvasRect() {
    ilTile rect{0, 0, 0, 0, 0, 1};
    pm().GetCanvasRect(rect.x, rect.y, rect.nx, rect.ny, kCurrent);
    return rect;
}

// The new origin along one axis for a size change of delta: centred (truncated toward zero), at the far
// edge or at the near one.
int32_t anchored(int32_t origin, int32_t delta, int32_t anchor) {
    if (anchor == 0)
        return origin - delta / 2;
    return anchor > 0 ? origin - delta : origin;
}

TpPindleViewControllerServices* view() {
    return TpPindleViewControllerServices::isInstalled() ? &TpPindleViewControllerServices::current() : nullptr;
}

}  // namespace

// ---- canvas size --------------------------------------------------------------------------------------

void TpCanvasSizeAction::readProperties(const omDictionary& properties) {
    props::readInt(properties, u"width", INT32_MIN, INT32_MAX, width);
    props::readInt(properties, u"height", INT32_MIN, INT32_MAX, height);
    props::readInt(properties, u"anchorX", INT32_MIN, INT32_MAX, anchorX);
    props::readInt(properties, u"anchorY", INT32_MIN, INT32_MAX, anchorY);
}

omDictionary* TpCanvasSizeAction::writeProperties() const {
    auto* properties = new omDictionary();
    props::setInt(*properties, u"width", width);
    props::setInt(*properties, u"height", height);
    props::setInt(*properties, u"anchorX", anchorX);
    props::setInt(*properties, u"anchorY", anchorY);
    return properties;
}

bool TpCanvasSizeAction::perform() {
    // Taken as unsigned, a side below 16 (negative ones included) lies above the range too.
    if (uint32_t(width - kMinSide) > uint32_t(kMaxSide - kMinSide) ||
        uint32_t(height - kMinSide) > uint32_t(kMaxSide - kMinSide) || !isStack(kCurrent))
        return false;
    const ilTile old = canvasRect();
    if (width == old.nx && height == old.ny)
        return false;
    const ilTile resized{anchored(old.x, width - old.nx, anchorX), anchored(old.y, height - old.ny, anchorY), 0,
                         width, height, 1};
    return TpCropCommand::performCommand(old, resized, true);
}

// ---- image size ---------------------------------------------------------------------------------------

void TpImageSizeAction::readProperties(const omDictionary& properties) {
    props::readInt(properties, u"width", INT32_MIN, INT32_MAX, width);
    props::readInt(properties, u"height", INT32_MIN, INT32_MAX, height);
    props::readFloat(properties, u"resolution", resolution);
    omString::IString unit;
    if (props::readString(properties, u"resolutionUnit", unit))
        resolutionUnit = resolutionUnitFromName(unit);
}

omDictionary* TpImageSizeAction::writeProperties() const {
    auto* properties = new omDictionary();
    props::setInt(*properties, u"width", width);
    props::setInt(*properties, u"height", height);
    props::setReal(*properties, u"resolution", resolution);
    props::setString(*properties, u"resolutionUnit", resolutionUnitName(resolutionUnit));
    return properties;
}

bool TpImageSizeAction::perform() {
    TpPindleDocument* document = slotDocument(currentDocumentSlot());
    // The document takes resolutions of 0.001 to 100000 only; a step it would refuse is never made.
    if (width < kMinSide || height < kMinSide || !pm().IsCanvasSizeAllowed(width, height) || document == nullptr ||
        !isStack(kCurrent) || !(resolution >= 0.001f && resolution <= 100000.0f) || resolutionUnit < 0 ||
        resolutionUnit > 2)
        return false;
    const ilTile old = canvasRect();
    const ilTile scaled{old.x - (width - old.nx) / 2, old.y - (height - old.ny) / 2, 0, width, height, 1};
    TpPindleViewControllerServices* canvas = view();
    const bool wasBlocked = canvas != nullptr && canvas->isRedrawBlocked();
    if (canvas != nullptr)
        canvas->setRedrawBlocked(true);
    const bool done = TpScaleCanvasCommand::performCommand(old, document->resolution(), document->resolutionUnit(),
                                                           scaled, resolution, resolutionUnit);
    if (canvas != nullptr) {
        if (!wasBlocked)
            canvas->setRedrawBlocked(false);
        canvas->redraw();
    }
    return done;
}

// ---- growth at the lower edge -------------------------------------------------------------------------

void TpGrowCanvasAction::readProperties(const omDictionary& properties) {
    props::readInt(properties, u"dy", INT32_MIN, INT32_MAX, dy);
}

omDictionary* TpGrowCanvasAction::writeProperties() const {
    auto* properties = new omDictionary();
    props::setInt(*properties, u"dy", dy);
    return properties;
}

bool TpGrowCanvasAction::perform() {
    if (dy == 0) {
        TpPindleViewControllerServices* canvas = view();
        if (canvas == nullptr)
            return false;
        dy = int32_t(double(canvas->canvasWindowHeight()) * 0.6);
    }
    if (!isStack(kCurrent))
        return false;
    const ilTile old = canvasRect();
    const int32_t height = int32_t(std::min<int64_t>(int64_t(old.ny) + dy, kMaxSide));
    // A recorded negative growth may shrink the canvas, never below the smallest side.
    if (height < kMinSide)
        return false;
    if (height == old.ny) {
        omWarningBeep();
        return true;
    }
    const ilTile grown{old.x, old.y + old.ny - height, 0, old.nx, height, 1};
    return TpGrowCanvasCommand::performCommand(old, grown);
}

// ---- colour adjustment, flip, rotation ----------------------------------------------------------------

void TpImageColorAction::readProperties(const omDictionary& properties) {
    props::readInt(properties, u"type", INT32_MIN, INT32_MAX, type);
    props::readFloat(properties, u"parm1", parm1);
    props::readFloat(properties, u"parm2", parm2);
    props::readFloat(properties, u"parm3", parm3);
    props::readBool(properties, u"parm4", parm4);
}

omDictionary* TpImageColorAction::writeProperties() const {
    auto* properties = new omDictionary();
    props::setInt(*properties, u"type", type);
    props::setReal(*properties, u"parm1", parm1);
    props::setReal(*properties, u"parm2", parm2);
    props::setReal(*properties, u"parm3", parm3);
    props::setBool(*properties, u"parm4", parm4);
    return properties;
}

bool TpImageColorAction::perform() {
    if (type < TpAdjustColorCommand::kBrightnessContrast || type > TpAdjustColorCommand::kInvert || !isStack(kCurrent))
        return false;
    const float values[3] = {parm1, parm2, parm3};
    return TpAdjustColorCommand::performCommand(type, values, parm4 ? 1 : 0);
}

void TpFlipAction::readProperties(const omDictionary& properties) {
    props::readBool(properties, u"flipVertical", flipVertical);
    props::readBool(properties, u"flipLayerOnly", flipLayerOnly);
}

omDictionary* TpFlipAction::writeProperties() const {
    auto* properties = new omDictionary();
    props::setBool(*properties, u"flipVertical", flipVertical);
    props::setBool(*properties, u"flipLayerOnly", flipLayerOnly);
    return properties;
}

bool TpFlipAction::perform() { return isStack(kCurrent) && FlipCommand::performCommand(flipVertical, flipLayerOnly); }

void TpRotateAction::readProperties(const omDictionary& properties) {
    props::readBool(properties, u"rotateRight", rotateRight);
}

omDictionary* TpRotateAction::writeProperties() const {
    auto* properties = new omDictionary();
    props::setBool(*properties, u"rotateRight", rotateRight);
    return properties;
}

bool TpRotateAction::perform() { return isStack(kCurrent) && TpRotateCommand::performCommand(rotateRight); }

// ---- clipboard ----------------------------------------------------------------------------------------

namespace {

// Clears what the user sees as selected: the quick transform's content while it is the active tool, else
// the selected pixels.
void clearSelected() {
    TpPindleToolManagerServices& tools = TpPindleToolManagerServices::current();
    if (tools.isActive(kQuickTransformTool))
        tools.clearQuickTransform();
    else
        tools.clearSelectionContent();
}

}  // namespace

bool TpClearAction::perform() {
    TpPindleToolManagerServices::current().finishFillOperation(false);
    clearSelected();
    return true;
}

void TpCopyAction::readProperties(const omDictionary& properties) {
    props::readBool(properties, u"copyShallow", copyShallow);
}

omDictionary* TpCopyAction::writeProperties() const {
    auto* properties = new omDictionary();
    props::setBool(*properties, u"copyShallow", copyShallow);
    return properties;
}

bool TpCopyAction::perform() {
    TpPindleToolManagerServices& tools = TpPindleToolManagerServices::current();
    copyShallow ? tools.copy() : tools.copyMerged();
    return true;
}

bool TpCutAction::perform() {
    TpPindleToolManagerServices::current().cut();
    return true;
}

// ---- view ---------------------------------------------------------------------------------------------

bool TpActualSizeAction::perform() {
    if (TpPindleViewControllerServices* canvas = view())
        canvas->zoomToActualSize();
    return false;
}

bool TpZoomToFitAction::perform() {
    if (TpPindleViewControllerServices* canvas = view())
        canvas->zoomToFit();
    return true;
}

void TpNubAction::readProperties(const omDictionary& properties) {
    props::readBool(properties, u"isNub", isNub);
    props::readBool(properties, u"isFullScreen", isFullScreen);
    props::readBool(properties, u"isLeftHanded", isLeftHanded);
}

omDictionary* TpNubAction::writeProperties() const {
    auto* properties = new omDictionary();
    props::setBool(*properties, u"isNub", isNub);
    props::setBool(*properties, u"isFullScreen", isFullScreen);
    props::setBool(*properties, u"isLeftHanded", isLeftHanded);
    return properties;
}

bool TpNubAction::perform() {
    if (TpPindleViewControllerServices* canvas = view()) {
        canvas->setNubState(isNub, isFullScreen, isLeftHanded);
        canvas->redraw();
    }
    TpPindleToolManagerServices& tools = TpPindleToolManagerServices::current();
    if (tools.isActive(kSymmetryTool))
        tools.refreshSymmetryHandles();
    return true;
}

void TpDisplayEditorsAction::readProperties(const omDictionary& properties) {
    props::readInt(properties, u"whichEditor", INT32_MIN, INT32_MAX, whichEditor);
    props::readBool(properties, u"show", show);
}

omDictionary* TpDisplayEditorsAction::writeProperties() const {
    auto* properties = new omDictionary();
    props::setInt(*properties, u"whichEditor", whichEditor);
    props::setBool(*properties, u"show", show);
    return properties;
}

namespace {

// The editor's window, shown or hidden; false for a number that names no editor.
struct Editor {
    int32_t number;
    TpCommandWindow window;  // unused for the layer pane
};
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
    const bool playing = omActionRecorder::instance().isPlaying();
    if (whichEditor == 1) {
        TpLayerPaneController* pane = TpLayerPaneController::instance();
        if (pane == nullptr)
            return true;
        const bool visible = pane->isPaneVisible();
        if (!playing)
            show = !visible;
        if (show && !visible)
            pane->showPane();
        else if (!show && visible)
            pane->hidePane();
        return true;
    }
    for (const Editor& editor : kEditors) {
        if (editor.number != whichEditor)
            continue;
        TpPaneControllerServices& panes = TpPaneControllerServices::current();
        const bool visible = panes.isPaneVisible(editor.window);
        if (!playing)
            show = !visible;
        if (show && !visible)
            panes.showPane(editor.window);
        else if (!show && visible)
            panes.hidePane(editor.window);
    }
    return true;
}
