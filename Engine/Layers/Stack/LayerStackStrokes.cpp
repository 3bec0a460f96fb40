// The stroke settings that reach the current paint operation.
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/StrokeSettings.h"
#include "PaintOps/PaintOps.h"

void LayerStack::SetStrokeSettings(const StrokeSettings& settings) {
    if (currentOps) {
        currentOps->set_stamp_blend_type(uint8_t(settings.markerMode ? 1 : settings.stampBlendType));
    }
}
