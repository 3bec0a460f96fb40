#pragma once
// What the warp engine needs of the paint manager, which sits above the paint operations: the layers of
// the current stack by index, their images, paint undo recording and the display refresh. The paint
// manager installs its implementation; without one the engine finds no layers.

#include <cstdint>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Image/Base/ImageTypes.h"

class ilImage;

class WarpLayerAccess {
public:
    virtual ~WarpLayerAccess() = default;

    // Indices of the current stack with groups replaced by their member layers, duplicates dropped.
    virtual std::vector<int32_t> expandLayers(const std::vector<int32_t>& indices) = 0;
    virtual bool isUndoRecording() = 0;
    // Answers the previous state.
    virtual bool setUndoSuspended(bool suspended) = 0;
    // The paint undo record of the images of the layers, made before they change; null without one.
    virtual om::RefPtr<om::ReferenceCount> createLayersUndo(const std::vector<int32_t>& indices,
                                                            const char* name) = 0;
    // Adds a record made by createLayersUndo to the paint undo database.
    virtual void addLayersUndo(om::RefPtr<om::ReferenceCount> record) = 0;
    // The layer's own colour image (not retained; the engine writes into it) and its position; null when
    // there is none.
    virtual ilImage* layerImage(int32_t index, int32_t& x0, int32_t& y0) = 0;
    // The layer's pixels were written: its cached images and the display follow.
    virtual void layerImageChanged(int32_t index) = 0;
    // The layer's data bounds on the canvas (offset by its position).
    virtual ilTile layerBounds(int32_t index) = 0;
    virtual void refreshStack() = 0;
};

// Not owned; null removes it.
void installWarpLayerAccess(WarpLayerAccess* access);
WarpLayerAccess* warpLayerAccess();
