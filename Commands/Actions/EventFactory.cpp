// The event factory and the registry's built-in action classes.

#include "Commands/Actions/Action.h"
#include "Commands/Actions/BrushAction.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Commands/Document/UndoActions.h"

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
    default:
        return nullptr;
    }
}

const TpEventFactory& TpEventFactory::instance() {
    static const TpEventFactory factory;
    return factory;
}

// Registered when the registry is first used rather than by static objects, which a static library
// drops when nothing else in their file is referenced. Each concrete action class adds its line here.
omActionRegistry::omActionRegistry() {
    registerAction("Brush", &creator<TpBrushAction>);
    registerAction("Undo", &creator<TpUndoAction>);
    registerAction("Redo", &creator<TpRedoAction>);
}
