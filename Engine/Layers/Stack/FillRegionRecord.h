#pragma once
// A fill tool's region record as the layer stack hands it a flood selection: the fill description with the
// third handle point of the tool and whether its mask is the shown selection's free area.

#include "Base/ReferenceCount.h"
#include "PaintOps/Fill/GradientFill.h"

class FillRegionRecord : public GradientFillParams {
public:
    float thirdX = 0.0f, thirdY = 0.0f;
    bool fromSelection = false;
    // The layer pixels under a shown preview, kept by the paint manager until the preview goes.
    om::RefPtr<om::ReferenceCount> preview;
};
