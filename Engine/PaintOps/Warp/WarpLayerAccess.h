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

    // ---- floating selection ------------------------------------------------------------------------------
    // Switches off the clipping-mask flag of the current layer's clipping chain (no undo): the current
    // layer when it clips, else the layers above it, up to the first that does not clip. Their handles.
    virtual std::vector<int64_t> unclipChain() = 0;
    virtual void setClippingMask(int64_t handle, bool on) = 0;
    // Clears the current layer inside cutMask (the selection is left as it was) and answers a retained copy
    // of the layer's pixels before the clear (null without a layer) and its position. cutMask is not
    // released here.
    virtual void liftSelection(ilImage* cutMask, ilImage*& savedLayerImage, int32_t& layerX, int32_t& layerY) = 0;
    // A new current layer from image at (x, y) above the current one, flagged temporary. Under a layer-mask
    // mode both layers go into a new temporary group (its handle; -1 otherwise).
    virtual void addFloatingLayer(ilImage* image, int32_t x, int32_t y, float opacity, int32_t& previousIndex,
                                  int32_t& newIndex, int64_t& groupHandle) = 0;
    // Merges the floating layer into the layer below it at full opacity, the lower layer keeping its own;
    // a group made by addFloatingLayer is dissolved. The three values become -1.
    virtual void mergeFloatingLayer(int32_t& belowIndex, int32_t& floatingIndex, int64_t& groupHandle) = 0;
    // Deletes the floating layer and gives the layer below it savedLayerImage back (no undo); a group made
    // by addFloatingLayer is dissolved. False, changing nothing, when no layer lies below.
    virtual bool dropFloatingLayer(int32_t floatingIndex, ilImage* savedLayerImage, int64_t groupHandle) = 0;
    virtual int32_t currentLayerIndex() = 0;
};

// Not owned; null removes it.
void installWarpLayerAccess(WarpLayerAccess* access);
WarpLayerAccess* warpLayerAccess();
