// The event factory and the registry's built-in action classes.

#include "Commands/Actions/Action.h"
#include "Commands/Actions/BrushAction.h"
#include "Commands/Actions/CanvasActions.h"
#include "Commands/Actions/FileActions.h"
#include "Commands/Actions/GestureActions.h"
#include "Commands/Actions/LayerActions.h"
#include "Commands/Actions/PaintingActions.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Commands/Actions/SnapAction.h"
#include "Commands/Document/UndoActions.h"

// Turns a stored type id into an empty event of the matching class. The object comes from new and
// is returned as a raw pointer, so the caller has to take charge of it. A new event class needs
// its own case here, or its id produces no event.
omActionEvent* TpEventFactory::create(std::uint16_t typeId) const {
    switch (typeId) {
    case kScrollEventId:
        return new TpScrollEvent();
    case kSelectEventId:
        return new TpSelectEvent();
    case kSimpleFloatEventId:
        return new TpSimpleFloatEvent();
    case kStrokeDeltaEventId:
        return new TpStrokeDeltaEvent();
    case kStrokePointEventId:
        return new TpStrokePointEvent();
    // Preview deltas and points have ids and classes of their own, apart from the stroke events
    // above, so the two kinds stay distinguishable after creation.
    case kPreviewDeltaEventId:
        return new TpPreviewDeltaEvent();
    case kPreviewPointEventId:
        return new TpPreviewPointEvent();
    case kStrokeDownEventId:
        return new TpStrokeDownEvent();
    case kStrokeUpEventId:
        return new TpStrokeUpEvent();
    case kWarpEventId:
        return new TpWarpEvent();
    case kCropEventId:
        return new TpCropEvent();
    case kTransformLayerEventId:
        return new TpTransformLayerEvent();
    case kGuidesToolEventId:
        return new TpGuidesToolEvent();
    // An unknown id gives null and not an exception, so callers must test the result before
    // filling in the event.
    default:
        return nullptr;
    }
}

const TpEventFactory& TpEventFactory::instance() {
    // Constructed on the first call and shared from then on. Being local to the function, it is
    // ready even when another static object's constructor asks for it.
    static const TpEventFactory factory;
    return factory;
}

// Registered when the registry is first used rather than by static objects, which a static library
// drops when nothing else in their file is referenced. Each concrete action class adds its line here.
omActionRegistry::omActionRegistry() {
    // Each line pairs a name with a function instantiated for one class. Only the function's
    // address is passed, so registering creates no action.
    registerAction("Brush", &creator<TpBrushAction>);
    registerAction("SnapAction", &creator<TpSnapAction>);
    registerAction("SnapSwitch", &creator<TpSnapSwitchAction>);
    registerAction("Undo", &creator<TpUndoAction>);
    registerAction("Redo", &creator<TpRedoAction>);

    // The names are plain strings that the compiler cannot check against the classes: "ExportFile"
    // goes with TpFileExportAction, so a name cannot be derived from its class.
    registerAction("SaveFileAs", &creator<TpSaveFileAsAction>);
    registerAction("SaveFile", &creator<TpSaveFileAction>);
    registerAction("ExportFile", &creator<TpFileExportAction>);
    registerAction("FileNew", &creator<TpFileNewAction>);
    registerAction("FileNext", &creator<TpFileNextAction>);
    registerAction("FilePrev", &creator<TpFilePrevAction>);
    registerAction("ImportImages", &creator<TpImportImagesAction>);
    registerAction("OpenFile", &creator<TpOpenFileAction>);
    registerAction("AddImage", &creator<TpAddImageAction>);

    registerAction("LayersEditorOperation", &creator<TpLayersEditorOperationAction>);
    registerAction("RenameLayer", &creator<TpRenameLayerAction>);
    registerAction("ReorderLayers", &creator<TpReorderLayersAction>);
    registerAction("LayerTransparency", &creator<TpLayerTransparencyAction>);
    // This name and the next keep the Tp prefix that most of the others lack. Names must stay
    // spelled exactly as they are, irregular ones included, for recordings that use them to find
    // their class.
    registerAction("TpSelectLayer", &creator<TpSelectLayerAction>);
    registerAction("TpToggleSelectLayer", &creator<TpToggleSelectLayerAction>);
    registerAction("ChangeLayer", &creator<TpChangeLayerAction>);
    registerAction("ChangeBackground", &creator<TpChangeBackgroundAction>);
    registerAction("FlipPivot", &creator<TpFlipPivotAction>);
    registerAction("RotatePivot", &creator<TpRotatePivotAction>);
    registerAction("EditTextLayer", &creator<TpEditTextLayerAction>);

    // For this group the strings equal what each class returns from typeName(), and the two must
    // be changed together. TpFlipAction, for instance, reports "FlipCanvas", so a line using its
    // class name would not match.
    registerAction("CanvasSize", &creator<TpCanvasSizeAction>);
    registerAction("ImageSize", &creator<TpImageSizeAction>);
    registerAction("GrowCanvas", &creator<TpGrowCanvasAction>);
    registerAction("ImageColor", &creator<TpImageColorAction>);
    registerAction("FlipCanvas", &creator<TpFlipAction>);
    registerAction("RotateCanvas", &creator<TpRotateAction>);
    // Clear and Cut have no properties of their own, so the name alone describes them in a
    // recording.
    registerAction("Clear", &creator<TpClearAction>);
    registerAction("Copy", &creator<TpCopyAction>);
    registerAction("Cut", &creator<TpCutAction>);
    registerAction("ActualSize", &creator<TpActualSizeAction>);
    registerAction("ZoomToFit", &creator<TpZoomToFitAction>);
    registerAction("Nub", &creator<TpNubAction>);
    registerAction("DisplayEditors", &creator<TpDisplayEditorsAction>);

    registerAction("ChangeBrush", &creator<TpChangeBrushAction>);
    registerAction("LastBrush", &creator<TpLastBrushAction>);
    registerAction("FlipBrush", &creator<TpFlipBrushAction>);
    registerAction("ChangeColor", &creator<TpChangeColorAction>);
    registerAction("FloodFill", &creator<TpFloodFillAction>);
    registerAction("ChangeFloodFillSampleOption", &creator<TpFloodFillChangeSampleOptionAction>);
    registerAction("ChangeFloodFillTolerance", &creator<TpFloodFillChangeToleranceAction>);
    // The Action suffix belongs to this name, as it does to the linear and radial fills below,
    // whereas "FloodFill" and "LassoFill" go without it.
    registerAction("SolidFillAction", &creator<TpSolidFillAction>);
    registerAction("GradientFillReverseOption", &creator<TpGradientFillReverseAction>);
    registerAction("Symmetry", &creator<TpSymmetryAction>);

    registerAction("BrushResize", &creator<TpBrushResizeAction>);
    registerAction("PanZoom", &creator<TpPanZoomAction>);
    registerAction("TransformLayer", &creator<TpTransformLayerAction>);
    registerAction("TpWarpAction", &creator<TpWarpAction>);
    registerAction("LassoFill", &creator<TpLassoFillAction>);
    registerAction("LinearFillAction", &creator<TpLinearFillAction>);
    registerAction("RadialFillAction", &creator<TpRadialFillAction>);
    // "CropNew" and "Crop" are separate names for separate classes, as are "SelectNew" and
    // "Select". Neither stands in for the other, so dropping one would leave its name without a
    // class.
    registerAction("CropNew", &creator<TpCropActionNew>);
    registerAction("Scroll", &creator<TpScrollAction>);
    registerAction("Select", &creator<TpSelectAction>);
    registerAction("Lasso", &creator<TpLassoAction>);
    registerAction("Crop", &creator<TpCropAction>);
    registerAction("SelectNew", &creator<TpSelectActionNew>);
}
