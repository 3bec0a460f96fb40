#pragma once
// What the layers and the layer stack read of the paint manager, behind one narrow interface: the paint
// manager implements it and installs it when it is built, so the stack needs nothing of the paint manager
// itself. Until one is installed the built-in answers stand for a paint manager without a stroke, with the
// composite caches on, paint target 0, an empty canvas and opaque black as the current colour.

#include <cstdint>

#include "Base/PaintColor.h"

class CallbackList;
class Layer;
struct ilTile;

class PaintManagerServices {
public:
    virtual ~PaintManagerServices() = default;

    // True between the beginning and the end of a brush stroke.
    virtual bool IsBrushStrokeInProgress() { return false; }
    // True while a brush preview point is being drawn.
    virtual bool IsBrushPreviewActive() { return false; }
    // The stack operations rebuild their composite caches after every change while this is on.
    virtual bool IsCompositeCacheMode() { return true; }
    // The canvas rectangle (x, y, width, height; z 0, depth 1) of a stack; -2 names the current stack.
    virtual ilTile GetCanvasRect(int32_t stackIndex);
    // Maps a view point to the local coordinates of a layer of a stack; the layer, or null.
    virtual Layer* ViewToLayer(float& x, float& y, int32_t stackIndex, int32_t layerIndex);
    // The paint-target mode; 3 and 4 make the current layer's stencil image the drawing target.
    virtual int32_t GetPaintTarget() { return 0; }
    // Invoked with one bool by LayerStack::NotifyLayersChanged.
    virtual CallbackList& LayerStackChangedCallbacks();
    virtual PaintColor GetCurrentColor() { return PaintColor{0, 0, 0, 1}; }
    virtual float GetCurrentColorFactor() { return 1.0f; }

    // ---- shapes ----
    // The canvas box of the stack that holds the layer, in that layer's coordinates (the stack's canvas
    // box moved by its canvas origin and the layer's position); empty when no stack holds it.
    virtual ilTile GetLayerCanvasBox(int64_t layerHandle);
};

// The installed services, or the built-in ones.
PaintManagerServices& paintManagerServices();
// Installs the services (not owned); null returns to the built-in ones.
void installPaintManagerServices(PaintManagerServices* services);
