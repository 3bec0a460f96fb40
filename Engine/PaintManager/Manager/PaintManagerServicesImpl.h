#pragma once
// The paint manager's answers to the questions the libraries below it ask through their own seams: the
// layer stacks' services, the canvas rectangle, the background colour, the view-to-layer mapping of the
// brush engine and the current-layer calls that frame an undo.

#include "Layers/Stack/PaintManagerServices.h"

class PaintManager;

class PaintManagerServicesImpl : public PaintManagerServices {
public:
    explicit PaintManagerServicesImpl(PaintManager& manager) : manager_(manager) {}

    bool IsBrushStrokeInProgress() override;
    bool IsBrushPreviewActive() override;
    ilTile GetCanvasRect(int32_t stackIndex) override;
    Layer* ViewToLayer(float& x, float& y, int32_t stackIndex, int32_t layerIndex) override;
    int32_t GetPaintTarget() override;
    CallbackList& LayerStackChangedCallbacks() override;
    PaintColor GetCurrentColor() override;
    ilTile GetLayerCanvasBox(int64_t layerHandle) override;

    // Points every seam at manager (or, with null, back at its built-in answer).
    static void install(PaintManager* manager);

private:
    PaintManager& manager_;
};
