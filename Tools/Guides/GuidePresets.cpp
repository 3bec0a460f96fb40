/*
 * Builds the two guide presets on first use and hands out references to the same two objects from
 * then on.
 */
#include "Tools/Guides/GuidePresets.h"

#include "Base/ReferenceCount.h"
#include "Brushes/Presets/BrushPreset.h"

namespace {

// Legacy profile 0 gives hardness 0.28.
om::RefPtr<BrushPreset> make(float minimumRadius, float maximumRadius, float minimumFlow, float maximumFlow,
                             int mediaType) {
    return new BrushPreset(1.0f, 0.0f, 0.0f, false, 0, 0, minimumRadius, maximumRadius, minimumFlow, maximumFlow,
                           1.0f, 0.0f, mediaType, 0, 1.0f, 0, false);
}

}  // namespace

BrushPreset& guidePencilPreset() {
    // The static pointer keeps its count for the whole run, so the returned reference stays valid.
    static const om::RefPtr<BrushPreset> preset = make(1.1f, 1.75f, 0.05f, 0.55f, 0);
    return *preset;
}

BrushPreset& guidePenPreset() {
    static const om::RefPtr<BrushPreset> preset = make(1.4f, 1.4f, 0.35f, 0.4f, 1);
    return *preset;
}
