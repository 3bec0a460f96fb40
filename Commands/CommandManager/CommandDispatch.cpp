/*
 * Runs a command given by its id. The id is looked up in a table built at compile time and the
 * row's function is called; an id without a row is tried as a brush command and then offered to
 * the layer pane. Row functions are plain function pointers, made from templates or from lambdas
 * without captures, and they act on the tools, panes, view and recorder through the current
 * service objects. Many tool commands are toggles that read the tools' present state, so the same
 * id can switch a tool on or off, and the order of calls within a step matters.
 */
#include "Commands/CommandManager/CommandDispatch.h"

#include "Brushes/Management/CommandItemTable.h"
#include "Commands/CommandManager/AnimDocument.h"
#include "Commands/CommandManager/CommandHandlers.h"
#include "Commands/CommandManager/CommandManager.h"
#include "Commands/CommandManager/CommandTable.h"
#include "Commands/CommandManager/CommandTests.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/Services/ActionRecorderServices.h"
#include "Commands/CommandManager/Services/ApplicationServices.h"
#include "Commands/CommandManager/Services/LagoonServices.h"
#include "Commands/CommandManager/Services/PaneControllerServices.h"
#include "Commands/CommandManager/Services/ServiceAccess.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Commands/CommandManager/Services/WindowControllerServices.h"
#include "Commands/Undo/LayerPaneController.h"

namespace {

using Dispatch = TpCommandDispatch;
using Outcome = TpDispatchOutcome;

// The first flag says whether the command was handled, which is how the fallback at the end of
// dispatchCommand fills it.
constexpr Outcome kDone{true, true};
constexpr Outcome kRefused{false, false};

using command_services::panes;
using command_services::tools;
using command_services::view;

// The action's type name is itself a template argument, so submit<"FileNew"> is a complete
// function without parameters.
template <TpActionTypeName typeName>
void submit() {
    omActionRecorderServices::current().submit(plainRequest<typeName>());
}

// The editor number is a template parameter because the lambda below captures nothing; a function
// parameter would need a capture.
template <int32_t whichEditor>
void displayEditors() {
    omActionRecorderServices::current().submit(keptRequest([] {
        TpActionRequest request = actionRequest("DisplayEditors");
        request.whichEditor = whichEditor;
        return request;
    }));
}

template <TpActionTypeName typeName>
void stepFile() {
    omActionRecorderServices::current().submit(keptRequest([] {
        TpActionRequest request = actionRequest(typeName.name);
        // One file per command; FileNext and FilePrev differ in their type name, not in the sign
        // of the distance.
        request.distance = 1;
        return request;
    }));
}

void suspendAndCloseOverlays() {
    tools().suspendStrokeModifiers();
    tools().closeOverlayTools();
}

// Select tool T.
void selectTool(int32_t toolId) {
    // Clears modifiers and overlays belonging to the previous tool before the new one becomes
    // current.
    suspendAndCloseOverlays();
    tools().setCurrentTool(toolId);
}

// Guide tool (T, mode): a guide shown through the guide tools, or switched off when it is the active one.
void guideTool(int32_t toolId, int32_t mode) {
    tools().suspendStrokeModifiers();
    tools().activateBrushTool();
    // The modifiers are already suspended and the brush is already active here, so a missing guide
    // still leaves the user on the brush.
    if (!tools().hasTool(TpToolId::kGuideTools) || !tools().hasTool(toolId)) {
        return;
    }
    // The test is on the single guide but the switch-off is on the guide tools that host it.
    // Choosing the ruler (604) while it is active hides it; choosing the ellipse (605) instead
    // goes on below and replaces it.
    if (tools().isActive(toolId)) {
        tools().deactivate(TpToolId::kGuideTools);
        return;
    }
    // The flag is lowered while the old guide is taken down and the mode changes, and raised once
    // the new mode is set.
    tools().setGuideFlag(false);
    if (tools().hasCurrentSnapTool()) {
        // The perspective grid has its own suspend step, which must run before the guide tools are
        // deactivated.
        if (tools().currentSnapToolIsPerspectiveGuides()) {
            tools().suspendPerspectiveGrid();
        }
        tools().deactivate(TpToolId::kGuideTools);
    }
    tools().setGuideMode(mode);
    tools().setGuideFlag(true);
}

// Stroke modifier (T).
void strokeModifier(int32_t toolId) {
    // Runs before the toggle is decided, so a snap tool is suspended whether the modifier goes on
    // or off.
    if (tools().hasCurrentSnapTool()) {
        tools().suspendCurrentSnapTool();
    }
    if (tools().isActive(toolId)) {
        tools().deactivate(toolId);
    } else {
        // Other modifiers are suspended before this one starts; the reverse order would suspend
        // the new one as well.
        tools().suspendStrokeModifiers();
        tools().activate(toolId, false);
    }
    // Both branches end on the brush, the tool whose strokes the modifier shapes.
    tools().activateBrushTool();
}

// Shape (shape); -1 keeps the shape tools' current shape ("Draw style").
void shape(int32_t shapeKind) {
    if (tools().hasCurrentSnapTool()) {
        tools().suspendCurrentSnapTool();
    }
    tools().activateBrushTool();
    // Active shape tools make this a switch-off whatever shape was asked for: with shape 0 in use,
    // command 609 turns the shapes off and does not change to shape 1.
    if (tools().isActive(TpToolId::kShapeTools)) {
        tools().deactivate(TpToolId::kShapeTools);
        tools().activateBrushTool();
        return;
    }
    // Companion modifiers that are still on are turned off before the shape tools start.
    for (int32_t companion : tools().companionStrokeModifiers(TpToolId::kShapeTools)) {
        if (tools().isActive(companion)) {
            tools().deactivate(companion);
        }
    }
    // Set before activation, so the shape tools start with the requested shape. For -1 the call is
    // skipped and the earlier shape stays.
    if (shapeKind >= 0) {
        tools().setShape(shapeKind);
    }
    tools().activate(TpToolId::kShapeTools, false);
}

// Fill (mode); -1 names no mode.
void fill(int32_t mode) {
    // With the fill tool current and mode 1 set, command 684 changes to mode 0 and stays in the
    // tool, while 685 (the same mode) or 687 (no mode) goes back to the brush.
    if (tools().currentToolId() == TpToolId::kFloodFill) {
        if (mode == -1 || mode == tools().fillMode()) {
            tools().activateBrushTool();
        } else {
            tools().setFillMode(mode);
            // The tool does not change on this path, so its options have to be refreshed
            // explicitly to show the new mode.
            tools().refreshFillOptions();
        }
        return;
    }
    // Coming from another tool, the mode is stored first and the tool made current last, so that
    // it opens in the requested mode.
    suspendAndCloseOverlays();
    if (mode != -1) {
        tools().setFillMode(mode);
    }
    tools().setCurrentTool(TpToolId::kFloodFill);
}

// Lasso transform: the lasso through the quick transform tool.
void lassoTransform() {
    // The same value that selectionShape compares its mode with, so the two must change together.
    constexpr int32_t kLasso = 2;
    tools().setSelectionMode(kLasso);
    tools().setStartInTransform(false);
    tools().setQuickTransformSelectionMode(kLasso);
    // Comes last, after both selection modes and the start state are set for the tool.
    tools().setCurrentTool(TpToolId::kQuickTransform);
}

// Selection shape (mode).
void selectionShape(int32_t mode) {
    // Choosing the shape already in use leaves the selection tool: command 688 twice in a row
    // selects with mode 0 and then returns to the brush.
    if (tools().currentToolId() == TpToolId::kSelectNew && tools().selectionMode() == mode) {
        tools().activateBrushTool();
        return;
    }
    tools().setSelectionMode(mode);
    if (mode == 2) {
        lassoTransform();
    } else {
        selectTool(TpToolId::kSelectNew);
    }
    // Follows both branches, once the mode and the tool are settled.
    tools().refreshSelectionOptions();
}

// The warp tool (683), or its scale (0) and distort (1) modes; mode -1 keeps the mode.
void transform(int32_t warpMode) {
    // A running warp is cancelled by each of the three warp commands, whichever mode they name;
    // changing the mode this way takes a second command.
    if (tools().isWarpCurrent()) {
        tools().cancelWarp();
        return;
    }
    suspendAndCloseOverlays();
    // Stored before the tool becomes current. The value -1 of command 683 skips this and keeps the
    // previous mode.
    if (warpMode >= 0) {
        tools().setWarpMode(warpMode);
    }
    tools().setCurrentTool(TpToolId::kWarp);
}

// Timeline operation: only on a flipbook, and the frame operations only while its background frame is not
// being edited (a scrub of the frame list refuses none of them).
Outcome timeline(TpTimelineOperation operation, bool frameOperation) {
    // Null when the current document is no flipbook. The condition below tests this first, so
    // isEditingBackground is not called on null.
    const TpAnimDocument* flipbook = currentAnimDocument(currentDocumentSlot());
    if (flipbook == nullptr || (frameOperation && flipbook->isEditingBackground())) {
        return kRefused;
    }
    panes().runTimelineOperation(operation);
    return kDone;
}

// Switch between 2 brushes.
void switchBrushes() {
    // Read before anything else because activateBrushTool further down makes the brush current,
    // and the answer is needed twice before that.
    const bool brushWasCurrent = tools().currentToolId() == TpToolId::kBrush;
    // With the brush current the request asks to toggle between the two brushes; from another tool
    // the plain request is sent without the toggle flag set here.
    omActionRecorderServices::current().submit(brushWasCurrent ? keptRequest([] {
        TpActionRequest request = actionRequest("LastBrush");
        request.toggleBrush = true;
        return request;
    })
                                                               : plainRequest<"LastBrush">());
    const PaintColor color = view().getCurrentColor();
    // Requires all four components to be zero. Opaque black has a non-zero alpha and does not
    // count as transparent.
    const bool transparent = color.red == 0 && color.green == 0 && color.blue == 0 && color.alpha == 0;
    // Opaque black replaces the transparent colour only if the brush was current at the start and
    // the brush now selected does not use the paint colour; otherwise the colour is left alone.
    if (brushWasCurrent && transparent && !tools().brushUsesPaintColor(TpToolId::kBrush)) {
        omActionRecorderServices::current().submit(opaqueBlackRequest());
    }
    tools().activateBrushTool();
    tools().refreshHover();
}

// The symmetry commands of the menu; an active symmetry tool leaves the brush current.
template <void (*handler)(TpCommandContext*)>
Outcome symmetryRow(Dispatch& dispatch, int32_t) {
    // The context is passed on as it is, so the handler must cope with null.
    handler(dispatch.context);
    // Tested after the handler, because the handler may itself have switched the symmetry tool.
    if (tools().isActive(TpToolId::kSymmetry)) {
        tools().activateBrushTool();
    }
    return kDone;
}

// A handler of its own for the row.
template <void (*handler)(TpCommandContext*)>
Outcome run(Dispatch& dispatch, int32_t) {
    // No check for a missing context here: a handler used with this template must accept null. Use
    // runWithContext for one that does not.
    handler(dispatch.context);
    return kDone;
}

// The same, run only while the command context exists.
template <void (*handler)(TpCommandContext*)>
Outcome runWithContext(Dispatch& dispatch, int32_t) {
    // Without a context the handler is skipped, yet the command still counts as done and does not
    // go on to the layer pane.
    if (dispatch.context != nullptr) {
        handler(dispatch.context);
    }
    return kDone;
}

// A row that runs one step with the row's own constant arguments.
template <auto step, auto... args>
Outcome call(Dispatch&, int32_t) {
    // The arguments are fixed at compile time: call<fill, 2> is a row function that runs fill(2).
    // The dispatch object and the id are ignored.
    step(args...);
    return kDone;
}

template <TpTimelineOperation operation, bool frameOperation>
Outcome timelineRow(Dispatch&, int32_t) {
    // Passes on the outcome of timeline, so unlike the other row templates this one can report a
    // refusal.
    return timeline(operation, frameOperation);
}

// The angle is a whole number here and becomes a float in the call: rotateCanvasRow<false, 10>
// runs rotateCanvas(false, 10.0f).
template <bool positive, int degrees>
Outcome rotateCanvasRow(Dispatch&, int32_t) {
    view().rotateCanvas(positive, float(degrees));
    return kDone;
}

// Layer pane operations after a commit of the pending edits.
template <void (TpLayerPaneController::*operation)(), bool refreshPane>
Outcome layerPaneRow(Dispatch& dispatch, int32_t) {
    // Pending edits are committed first, even when there is no layer pane, so that the operation
    // works on finished layers.
    tools().finishPendingOperations(true);
    if (dispatch.layerPane != nullptr) {
        (dispatch.layerPane->*operation)();
        if (refreshPane) {
            dispatch.layerPane->refresh(false, true);
        }
    }
    return kDone;
}

// The lagoon layout rows: the current layout with one part changed.
enum class NubChange { ToggleNub, ToggleFullScreen, Side };

// Reads the three layout values as they are now, changes one and submits them together, since the
// action takes the whole layout. From a lagoon layout that is not full screen, ToggleFullScreen
// submits true for full screen and repeats the other two.
template <NubChange change>
Outcome nubRow(Dispatch& dispatch, int32_t id) {
    bool isNub = TpPindleLagoonServices::current().isNub();
    bool isLeftHanded = TpPindleLagoonServices::current().isLeftHanded();
    bool isFullScreen = TpPindleWindowControllerServices::current().isFullScreen();
    if (change == NubChange::ToggleNub) {
        isNub = !isNub;
    } else if (change == NubChange::ToggleFullScreen) {
        isFullScreen = !isFullScreen;
    } else {
        // "Lagoon Right" is the left-handed layout.
        isLeftHanded = id == 582;
    }
    // Nothing was changed directly above; the new layout takes effect through this action.
    dispatch.manager.submitNubAction(isNub, isFullScreen, isLeftHanded);
    return kDone;
}

// Covers the ids from first to last, both included; a single command repeats its id. The id is
// passed to the function so that a row with several ids can tell them apart, as 582 and 583 do in
// nubRow.
struct DispatchRow {
    int32_t first;
    int32_t last;
    Outcome (*run)(Dispatch& dispatch, int32_t id);
};

// Lambdas written as "step(), kDone" use the comma operator: the step runs, then kDone is
// returned. Command 682 does nothing but still has a row, which keeps it from reaching the brush
// commands and the layer pane. Rows may not overlap; the static_assert below the table checks
// this.
constexpr DispatchRow kDispatchRows[] = {
    {500, 500, [](Dispatch&, int32_t) { return submit<"ActualSize">(), kDone; }},
    {501, 501, [](Dispatch&, int32_t) { return submit<"ZoomToFit">(), kDone; }},
    {502, 502, call<selectTool, TpToolId::kPanZoom>},
    {503, 503, [](Dispatch&, int32_t) { return suspendAndCloseOverlays(), lassoTransform(), kDone; }},
    {504, 504, call<displayEditors<1>>},
    {505, 505, call<switchBrushes>},
    {506, 506, call<selectTool, TpToolId::kSelectNew>},
    {507, 507,
     [](Dispatch& dispatch, int32_t) {
         // Modifiers and overlays are cleared before the selection is made, in the written order,
         // because the comma operator evaluates from left to right.
         return suspendAndCloseOverlays(), selectAllCommand(dispatch.context), kDone;
     }},
    {508, 508,
     [](Dispatch& dispatch, int32_t) {
         // The deselection comes before the commit, the opposite of the layer rows, which commit
         // first.
         deselectCommand(dispatch.context);
         tools().finishPendingOperations(true);
         return kDone;
     }},
    {513, 513, call<displayEditors<2>>},
    {532, 532, run<undoCommand>},
    {533, 533, run<redoCommand>},
    {534, 534, run<clearCommand>},
    {535, 535, run<copyCommand>},
    {536, 536,
     [](Dispatch& dispatch, int32_t) {
         // The command's own test is repeated here, so running the id directly with nothing to
         // copy has no effect. The outcome is done in both cases.
         if (canCopyMerged(dispatch.context)) {
             copyMergedCommand(dispatch.context);
         }
         return kDone;
     }},
    {537, 537, run<pasteCommand>},
    {538, 538, run<cutCommand>},
    {539, 539, runWithContext<cropToSelectionCommand>},
    {540, 540, runWithContext<cropCommand>},
    {541, 541, [](Dispatch&, int32_t) { return submit<"FileNew">(), kDone; }},
    {542, 542, [](Dispatch&, int32_t) { return submit<"OpenFile">(), kDone; }},
    {543, 543, [](Dispatch&, int32_t) { return submit<"SaveFile">(), kDone; }},
    {544, 544, run<addImageCommand>},
    {545, 545, runWithContext<brightnessContrastCommand>},
    {546, 546, runWithContext<hueSaturationCommand>},
    {547, 547, runWithContext<colorBalanceCommand>},
    {548, 548, runWithContext<grayscaleCommand>},
    {549, 549, runWithContext<invertCommand>},
    {550, 550, run<rotateImageCCWCommand>},
    {551, 551, run<rotateImageCWCommand>},
    {552, 552, run<mirrorCanvasCommand>},
    {553, 553, run<flipCanvasCommand>},
    {554, 554, run<mirrorLayerCommand>},
    {555, 555, run<flipLayerCommand>},
    {559, 559, call<displayEditors<4>>},
    {574, 575, [](Dispatch&, int32_t) { return TpApplicationServices::current().toggleUI(), kDone; }},
    {576, 577, nubRow<NubChange::ToggleNub>},
    {578, 579, nubRow<NubChange::ToggleFullScreen>},
    {580, 581, nubRow<NubChange::ToggleNub>},
    {582, 583, nubRow<NubChange::Side>},
    {585, 585, [](Dispatch&, int32_t) { return stepFile<"FileNext">(), kDone; }},
    {587, 587, [](Dispatch&, int32_t) { return stepFile<"FilePrev">(), kDone; }},
    {589, 589, call<selectTool, TpToolId::kTransformLayer>},
    {590, 590,
     [](Dispatch& dispatch, int32_t) {
         // Written out because addLayer takes an argument, which the member pointer of
         // layerPaneRow does not allow. The steps are the same: commit, change, refresh.
         tools().finishPendingOperations(true);
         if (dispatch.layerPane != nullptr) {
             dispatch.layerPane->addLayer(false);
             dispatch.layerPane->refresh(false, true);
         }
         return kDone;
     }},
    {593, 593, layerPaneRow<&TpLayerPaneController::mergeDown, false>},
    {604, 604, call<guideTool, TpToolId::kRuler, 0>},
    {605, 605, call<guideTool, TpToolId::kEllipse, 2>},
    {606, 606, symmetryRow<symmetryXCommand>},
    {607, 607, symmetryRow<symmetryYCommand>},
    {608, 608, call<shape, 0>},
    {609, 609, call<shape, 1>},
    {610, 610, call<shape, 2>},
    {611, 611, call<shape, 3>},
    {612, 612,
     [](Dispatch&, int32_t) {
         // Returns to the plain brush: a fill in progress is finished while its tool is still
         // there, then the guide and the modifiers go, and the panes are told last.
         tools().finishFillOperation(true);
         tools().dismissCurrentGuide();
         tools().suspendStrokeModifiers();
         tools().activateBrushTool();
         panes().selectTool(TpToolId::kBrush, true);
         return kDone;
     }},
    {637, 637, call<guideTool, TpToolId::kFrenchCurve, 3>},
    {638, 638, call<strokeModifier, TpToolId::kSmooth>},
    {682, 682, [](Dispatch&, int32_t) { return kDone; }},
    {683, 683, call<transform, -1>},
    {684, 684, call<fill, 0>},
    {685, 685, call<fill, 1>},
    {686, 686, call<fill, 2>},
    {687, 687, call<fill, -1>},
    {688, 688, call<selectionShape, 0>},
    {689, 689, call<selectionShape, 2>},
    {690, 690,
     [](Dispatch&, int32_t) {
         tools().suspendStrokeModifiers();
         tools().activateBrushTool();
         // The modifiers are suspended and the brush is active even if the perspective guides do
         // not exist.
         if (tools().hasTool(TpToolId::kPerspectiveGuides)) {
             if (tools().isActive(TpToolId::kPerspectiveGuides)) {
                 tools().deactivate(TpToolId::kPerspectiveGuides);
             } else {
                 // Needed on the way on only: the snap tool in use makes room before the
                 // perspective guides start.
                 if (tools().hasCurrentSnapTool()) {
                     tools().suspendCurrentSnapTool();
                 }
                 tools().activate(TpToolId::kPerspectiveGuides, false);
             }
         }
         return kDone;
     }},
    {691, 691, call<shape, -1>},
    {736, 736,
     [](Dispatch& dispatch, int32_t) {
         tools().finishPendingOperations(true);
         // Only the group and the refresh depend on the pane; the commit above has run regardless.
         if (dispatch.layerPane != nullptr) {
             dispatch.layerPane->addGroup();
             dispatch.layerPane->refresh(false, true);
         }
         return kDone;
     }},
    {742, 742, call<selectTool, TpToolId::kSelectNew>},
    {743, 743,
     [](Dispatch&, int32_t) {
         // Read before the symmetry tool is switched, since both branches need to know whether
         // shapes were in use at the start.
         const bool shapesActive = tools().isActive(TpToolId::kShapeTools);
         if (tools().isActive(TpToolId::kSymmetry)) {
             tools().deactivate(TpToolId::kSymmetry);
             if (shapesActive) {
                 tools().refreshShapeOptions();
             }
         } else {
             // Active shape tools are left in place so that symmetry can be used with them;
             // otherwise the brush is made current first.
             if (!shapesActive) {
                 tools().activateBrushTool();
             }
             tools().activate(TpToolId::kSymmetry, false);
         }
         return kDone;
     }},
    {749, 749, call<selectTool, TpToolId::kQuickTransform>},
    {880, 880,
     [](Dispatch&, int32_t) {
         tools().suspendStrokeModifiers();
         tools().activateBrushTool();
         // Becomes true when at least one of the four guides in the loop is active.
         bool guideActive = false;
         for (int32_t guide : {TpToolId::kRuler, TpToolId::kCurveRuler, TpToolId::kEllipse, TpToolId::kFrenchCurve}) {
             guideActive = guideActive || tools().isActive(guide);
         }
         // Both conditions must hold for a switch-off. If the guide tools are active but none of
         // the four guides is, the else branch activates them again.
         if (tools().isActive(TpToolId::kGuideTools) && guideActive) {
             tools().deactivate(TpToolId::kGuideTools);
         } else {
             if (tools().hasCurrentSnapTool()) {
                 tools().suspendCurrentSnapTool();
             }
             tools().activate(TpToolId::kGuideTools, false);
         }
         return kDone;
     }},
    {881, 881, call<guideTool, TpToolId::kCurveRuler, 1>},
    {882, 882,
     [](Dispatch&, int32_t) {
         // Without a document nothing is toggled and the command still counts as done.
         if (TpPindleDocument* document = slotDocument(currentDocumentSlot())) {
             document->setPenMode(!document->isPenMode());
         }
         return kDone;
     }},
    {883, 883,
     [](Dispatch&, int32_t) {
         if (tools().isActive(TpToolId::kImageAdjust)) {
             tools().deactivate(TpToolId::kImageAdjust);
         } else {
             // The brush is made current before image adjust is laid over it; switching off needs
             // no such step.
             tools().activateBrushTool();
             tools().activate(TpToolId::kImageAdjust, false);
         }
         return kDone;
     }},
    {885, 885, call<displayEditors<7>>},
    {888, 888, run<drawOutlineCommand>},
    {889, 889, call<fill, 3>},
    {2000, 2000, [](Dispatch&, int32_t) { return submit<"SaveFileAs">(), kDone; }},
    {2002, 2002, run<pageSetupCommand>},
    {2003, 2003, run<printCommand>},
    {2004, 2004, run<exitCommand>},
    {2010, 2010, run<preferencesCommand>},
    {2022, 2022, call<selectionShape, 4>},
    {2023, 2023, run<invertSelectionCommand>},
    {2030, 2030, symmetryRow<radialSymmetryCommand>},
    {2031, 2031, symmetryRow<freeSymmetryCommand>},
    {2041, 2041, [](Dispatch&, int32_t) { return panes().toggleTransparentColor(), kDone; }},
    {2050, 2050, call<transform, 0>},
    {2051, 2051, call<transform, 1>},
    {2060, 2060, call<strokeModifier, TpToolId::kPredictedStroke>},
    {2070, 2070, layerPaneRow<&TpLayerPaneController::selectLayerBelow, false>},
    {2071, 2071, layerPaneRow<&TpLayerPaneController::selectLayerAbove, false>},
    {2080, 2080, [](Dispatch&, int32_t) { return tools().stepBrushSize(false), kDone; }},
    {2081, 2081, [](Dispatch&, int32_t) { return tools().stepBrushSize(true), kDone; }},
    {2110, 2110, timelineRow<TpTimelineOperation::PreviousFrame, true>},
    {2111, 2111, timelineRow<TpTimelineOperation::NextFrame, true>},
    {2115, 2115, timelineRow<TpTimelineOperation::AddKeyframeOnNextFrame, true>},
    {2120, 2120, timelineRow<TpTimelineOperation::PreviousKeyframe, true>},
    {2121, 2121, timelineRow<TpTimelineOperation::NextKeyframe, true>},
    {2126, 2126, timelineRow<TpTimelineOperation::RemoveFrame, true>},
    {2127, 2127, timelineRow<TpTimelineOperation::DuplicateKeyframe, true>},
    {2128, 2128, timelineRow<TpTimelineOperation::GhostPrevious, false>},
    {2129, 2129, timelineRow<TpTimelineOperation::GhostNext, false>},
    {2130, 2130, timelineRow<TpTimelineOperation::AutoKeyframe, false>},
    {2131, 2131, timelineRow<TpTimelineOperation::InsertEmptyFrame, true>},
    {2132, 2132, timelineRow<TpTimelineOperation::RemoveFrame, true>},
    {2150, 2150, [](Dispatch&, int32_t) { return view().zoomIn(), kDone; }},
    {2151, 2151, [](Dispatch&, int32_t) { return view().zoomOut(), kDone; }},
    {2155, 2155, rotateCanvasRow<false, 10>},
    {2156, 2156, rotateCanvasRow<true, 10>},
    {2157, 2157, rotateCanvasRow<false, 5>},
    {2158, 2158, rotateCanvasRow<true, 5>},
    {2500, 2500, nubRow<NubChange::ToggleNub>},
    {2501, 2501, nubRow<NubChange::ToggleFullScreen>},
    {2502, 2502, [](Dispatch&, int32_t) { return TpApplicationServices::current().toggleUI(), kDone; }},
    {2503, 2503, run<scrollBarsCommand>},
    {2510, 2510, run<brushLibraryCommand>},
    {2511, 2511, call<strokeModifier, TpToolId::kAutoHideUi>},
    {2512, 2512, [](Dispatch&, int32_t) { return view().setZoom(1.0f), kDone; }},
    // The enter key, once the tools declined it: play or stop the flipbook.
    {TpCommandId::kEnter, TpCommandId::kEnter, timelineRow<TpTimelineOperation::PlayStop, false>},
};

// Two rows that share an id stop the build here, so the order of the rows does not decide which
// one runs.
static_assert(TpCommandTable::rowsAreDisjoint(kDispatchRows), "every id has at most one dispatch row");
// Derived from the rows at compile time; adding a row needs no second entry here.
constexpr auto kDispatchIndex = TpCommandTable::buildIndex(kDispatchRows);

}  // namespace

// Answers for the table alone. A brush command or an id that the layer pane accepts gives false
// here, although dispatchCommand can still run it.
bool hasDispatchRow(int32_t id) { return TpCommandTable::findRow(kDispatchRows, kDispatchIndex, id) != nullptr; }

TpDispatchOutcome dispatchCommand(TpCommandDispatch& dispatch, int32_t id) {
    // A row has the final word: even if it refuses, the brush commands and the layer pane are not
    // tried.
    if (const DispatchRow* row = TpCommandTable::findRow(kDispatchRows, kDispatchIndex, id)) {
        return row->run(dispatch, id);
    }
    // Receives the translated brush command and is used only when the conversion succeeds.
    int32_t brushCommand = 0;
    if (brushCommandFromCommandId(id, brushCommand)) {
        dispatch.manager.runBrushCommand(brushCommand);
        return kDone;
    }
    // Last resort: without a layer pane, or if the pane declines the id, the command is reported
    // as not handled. The second flag stays false even when the pane accepts it, unlike kDone.
    const bool handled = dispatch.layerPane != nullptr && dispatch.layerPane->executeCommand(id, false);
    return TpDispatchOutcome{handled, false};
}
