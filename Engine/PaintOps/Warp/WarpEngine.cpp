// The warp engine's layer work: the layers captured at the start, each render resampled from the
// unwarped copies into the layers, and the finish that puts back the unwarped pixels or leaves the warped
// ones with one paint undo record.
#include "PaintOps/Warp/WarpEngine.h"

#include <cstdio>
#include <utility>

#include "Image/Resample/PolygonShader.h"
#include "Image/Resample/ResampleFilter.h"
#include "Image/Smart/SmartImage.h"
#include "Image/Tiled/TiledImageAdapter.h"
#include "PaintOps/Warp/WarpLayerAccess.h"

namespace {

// Shared by every engine and not owned: it must outlive them, since even the destructor calls it
// to put the undo state back.
WarpLayerAccess* installedAccess = nullptr;

// Clears the caller's pointer as well, so a second release of the same slot does nothing.
// finishWarp and ~WarpLayerInfo rely on this when both run over the same record.
void releaseImage(ilImage*& image) {
    if (image != nullptr)
        image->release();
    image = nullptr;
}

// Per axis the covering span; an axis of extent 0 or less contributes nothing.
ilTile unionOf(const ilTile& a, const ilTile& b) {
    return ilTile::unionBox(a, b);
}

ilImage* newSmartImage(const ilPixel& fill) {
    ilImage* image = new ilSmartImage(fill);
    image->retain();
    return image;
}

// A smart image's data box, else the image's extent from the origin.
ilTile imageBounds(ilImage* image) {
    ilTile box{0, 0, 0, 0, 0, 1};
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(box);
        return {box.x, box.y, 0, box.nx, box.ny, 1};
    }
    ilXYZCstruct<int32_t> size;
    image->getSize(size, 0);
    return {0, 0, 0, size.x, size.y, 1};
}

}  // namespace

void installWarpLayerAccess(WarpLayerAccess* access) { installedAccess = access; }
WarpLayerAccess* warpLayerAccess() { return installedAccess; }

WarpLayerInfo::~WarpLayerInfo() {
    releaseImage(sourceCopy);
    releaseImage(warpedCopy);
}

bool WarpEngineBase::beginWarp(ilImage*& floatingImage, ilImage*& cutMask, const std::vector<int32_t>&, float,
                               ilTile&) {
    releaseImage(floatingImage);
    releaseImage(cutMask);
    return false;
}

WarpEngineBase* WarpEngineCreator::createEngine(ilImage*, ilImage*, const std::vector<int32_t>&) {
    return new WarpEngine();
}

// Puts no pixels back, which is the work of cancelWarp. The undo state is restored just when
// neither cancelWarp nor commitWarp did it, since both clear undoSuspendedHere_.
WarpEngine::~WarpEngine() {
    if (filter_ != nullptr)
        filter_->release();
    releaseImage(savedLayerImage_);
    if (undoSuspendedHere_ && installedAccess != nullptr)
        installedAccess->setUndoSuspended(savedUndoSuspended_);
}

bool WarpEngine::beginWarp(ilImage*& floatingImage, ilImage*& cutMask, const std::vector<int32_t>& layers,
                           float opacity, ilTile& bounds) {
    WarpLayerAccess* access = installedAccess;
    ilImage* floating = std::exchange(floatingImage, nullptr);
    ilImage* mask = std::exchange(cutMask, nullptr);
    const bool began = access != nullptr && begin(*access, floating, mask, layers, opacity, bounds);
    releaseImage(floating);
    releaseImage(mask);
    return began;
}

// Two ways in: a floating image with pixels is warped alone on a layer of its own, otherwise the
// expanded layers are warped together. The box handed back is the floating image's or the union of
// the layers' data, and becomes the engine's source bounds in startWarp.
bool WarpEngine::begin(WarpLayerAccess& access, ilImage* floating, ilImage* mask, const std::vector<int32_t>& layers,
                       float opacity, ilTile& bounds) {
    const std::vector<int32_t> expanded = access.expandLayers(layers);
    floatingBounds_ = {0, 0, 0, 0, 0, 1};
    if (floating != nullptr)
        floatingBounds_ = imageBounds(floating);
    std::vector<int32_t> toWarp = expanded;
    if (!floatingBounds_.isEmpty()) {
        toWarp.clear();
    } else if (expanded.empty()) {
        return false;
    }
    ilTile united{0, 0, 0, 0, 0, 1};
    if (floatingBounds_.isEmpty()) {
        for (int32_t index : expanded)
            united = unionOf(united, access.layerBounds(index));
        if (united.isEmpty())
            return false;
    }

    // The record has to be made before beginFloating cuts into the current layer, so that it holds
    // the uncut pixels. Undo stays suspended from here until cancelWarp, commitWarp or the
    // destructor.
    if (access.isUndoRecording() && !expanded.empty()) {
        layersUndo_ = access.createLayersUndo(expanded, "KvdLayerTrans");
        savedUndoSuspended_ = access.setUndoSuspended(true);
        undoSuspendedHere_ = true;
    }
    layers_.clear();
    if (!floatingBounds_.isEmpty()) {
        beginFloating(floating, mask, opacity, toWarp);
        toWarp = access.expandLayers(toWarp);
    }
    // A null entry marks a layer as taking part; prepareLayers makes its record and copies the
    // pixels when it first runs.
    for (int32_t index : toWarp)
        layers_[index] = nullptr;
    bounds = floatingBounds_.isEmpty() ? united : floatingBounds_;
    open_ = !layers_.empty();
    return open_;
}

// A kind outside 0 to 4 is ignored, support included. With the kind unchanged and a filter in
// place just the window is set, and that alone asks for no new render.
void WarpEngine::setFilter(int kind, int supportX, int supportY) {
    if (kind < 0 || kind > 4)
        return;
    supportX_ = supportX;
    supportY_ = supportY;
    if (kind != filterKind_ || filter_ == nullptr) {
        const bool changed = kind != filterKind_;
        if (filter_ != nullptr)
            filter_->release();
        filterKind_ = kind;
        filter_ = createResampleFilter(kind, ResampleFilter::kEdgeZero);
        if (filter_ != nullptr)
            filter_->setWindow(supportX, supportY);
        // A new kind must be drawn even on an unmoved mesh: finishEdit goes from kind 0 to 3
        // without touching a corner, and renderWarp would otherwise return early with the preview
        // pixels. A filter made late for the same kind asks for nothing.
        if (changed)
            forceRender_ = true;
        return;
    }
    filter_->setWindow(supportX, supportY);
}

bool WarpEngine::prepareLayers() {
    // The mesh made here is new to the render that follows, which would otherwise see no change.
    if (generateGrip())
        forceRender_ = true;
    WarpLayerAccess* access = installedAccess;
    for (auto& [index, info] : layers_) {
        if (!info)
            info = new WarpLayerInfo();
        // The copy is taken once per warp. Later calls come when the layer may already hold warped
        // pixels, and copying those would lose the originals that each render and a cancel start
        // from.
        if (info->sourceCopy != nullptr || access == nullptr)
            continue;
        int32_t x0 = 0, y0 = 0;
        ilImage* layer = access->layerImage(index, x0, y0);
        if (layer == nullptr)
            continue;  // no pixels: the entry is skipped by render and finish
        const ilTile& s = sourceBounds_;
        info->sourceCopy = newSmartImage(ilPixel());
        // The layer is read in its own coordinates and stored at its canvas position: with s.x =
        // 100 and x0 = 30, column 70 of the layer lands in column 100 of the copy.
        layer->copyTile(s.x - x0, s.y - y0, 0, s.nx, s.ny, 1, info->sourceCopy, s.x, s.y, 0, nullptr, 0);
        forceRender_ = true;
    }
    return true;
}

// Both boxes are in canvas coordinates and either may be empty. Clearing comes first, so where
// they overlap the pasted pixels stay: clearing 0 to 100 and pasting 50 to 150 leaves fill in 0 to
// 50 and the image from 50 on.
void WarpEngine::writeLayerRegion(int32_t index, ilImage* image, const ilTile& pasteBox, const ilTile& clearBox) {
    WarpLayerAccess* access = installedAccess;
    if (image == nullptr || access == nullptr)
        return;
    int32_t x0 = 0, y0 = 0;
    ilImage* layer = access->layerImage(index, x0, y0);
    if (layer == nullptr)
        return;
    // Written in place: the paint undo record made at the start holds the layer's earlier image.
    if (!clearBox.isEmpty())
        layer->fillTile(clearBox.x - x0, clearBox.y - y0, 0, clearBox.nx, clearBox.ny, 1, layer->fill.data, nullptr,
                        nullptr);
    if (!pasteBox.isEmpty())
        image->copyTile(pasteBox.x, pasteBox.y, 0, pasteBox.nx, pasteBox.ny, 1, layer, pasteBox.x - x0,
                        pasteBox.y - y0, 0, nullptr, 0);
    access->layerImageChanged(index);
}

bool WarpEngine::renderWarp(ilTile& bounds) {
    if (sourceBounds_.isEmpty())
        return false;
    // Taken before lastTargetBounds_ is replaced below: it covers the original pixels and what the
    // last render drew. With the source at 0 to 100 and the last target at 20 to 140, 0 to 140 is
    // cleared; without this a shrinking warp would leave its old edge behind.
    const ilTile clearBox = unionOf(lastTargetBounds_, sourceBounds_);
    const bool changed = generateGrip();
    if (!changed && !forceRender_)
        return false;
    forceRender_ = false;
    const ilTile target = meshBounds();
    if (target.nx < 1 || target.ny < 1)
        return false;
    lastTargetBounds_ = target;
    bounds = target;
    if (filter_ == nullptr)
        setFilter(filterKind_, supportX_, supportY_);
    for (auto& [index, info] : layers_) {
        if (!info || info->sourceCopy == nullptr)
            continue;
        // Each render starts from the unwarped copy, not from the last result, so a long drag does
        // not resample the picture again and again.
        ilImage* source = new ilOMTiledImage(info->sourceCopy, sourceBounds_);
        source->retain();
        auto* destination = new ilOMTiledImage(lastTargetBounds_, ilPixel());
        destination->retain();
        destination->retain();  // one for the shader
        ilImage* shaderDestination = destination;
        PolygonShader shader;
        if (shader.setImages(source, sourceBounds_, shaderDestination, lastTargetBounds_)) {
            if (filter_ != nullptr)
                filter_->retain();  // the shader takes over this reference
            shader.prepare(0, 0, true, filter_);
            drawCoordTriangles(shader);
            shader.finish();
        }
        writeLayerRegion(index, destination, lastTargetBounds_, clearBox);
        // Made once and written over by later renders. Older pixels may remain outside the latest
        // target, but finishWarp reads nothing beyond lastTargetBounds_.
        if (info->warpedCopy == nullptr)
            info->warpedCopy = newSmartImage(info->sourceCopy->fill);
        destination->copyTile(lastTargetBounds_.x, lastTargetBounds_.y, 0, lastTargetBounds_.nx,
                              lastTargetBounds_.ny, 1, info->warpedCopy, lastTargetBounds_.x, lastTargetBounds_.y, 0,
                              nullptr, 0);
        destination->release();
    }
    // In preview mode the refresh is left to refreshView, which the manipulator calls when the
    // drag ends.
    if (!previewMode_ && installedAccess != nullptr)
        installedAccess->refreshStack();
    return true;
}

bool WarpEngine::finishWarp(bool commit) {
    for (auto& [index, info] : layers_) {
        if (!info)
            continue;
        if (commit) {
            if (info->warpedCopy != nullptr && info->sourceCopy != nullptr) {
                // The unwarped pixels go back first, clearing the last target; the second call
                // clears the source bounds and pastes the warped pixels. A layer that was never
                // rendered has no warpedCopy and is left as it is.
                writeLayerRegion(index, info->sourceCopy, sourceBounds_, lastTargetBounds_);
                writeLayerRegion(index, info->warpedCopy, lastTargetBounds_, sourceBounds_);
            }
        } else if (info->sourceCopy != nullptr) {
            writeLayerRegion(index, info->sourceCopy, sourceBounds_, lastTargetBounds_);
        }
        // With the copies gone, a second finishWarp writes no layer.
        releaseImage(info->sourceCopy);
        releaseImage(info->warpedCopy);
    }
    // Comes after the loop, as it merges or deletes the floating layer whose pixels were just
    // written, and before savedLayerImage_ is released, which a cancel gives back to the layer
    // below.
    if (!floatingBounds_.isEmpty())
        finishFloating(commit);
    releaseImage(savedLayerImage_);
    return true;
}

bool WarpEngine::refreshView() {
    if (installedAccess != nullptr)
        installedAccess->refreshStack();
    return true;
}

// The pixels go back while undo is still suspended, and the record is dropped without being added
// to the undo database.
void WarpEngine::cancelWarp() {
    finishWarp(false);
    open_ = false;
    layersUndo_.reset();
    if (undoSuspendedHere_ && installedAccess != nullptr)
        installedAccess->setUndoSuspended(savedUndoSuspended_);
    undoSuspendedHere_ = false;
}

void WarpEngine::commitWarp() {
    if (!open_)
        return;
    open_ = false;
    finishWarp(true);
    // Put back before isUndoRecording is asked, so that the question is answered under the state
    // that held before the warp.
    if (undoSuspendedHere_ && installedAccess != nullptr)
        installedAccess->setUndoSuspended(savedUndoSuspended_);
    undoSuspendedHere_ = false;
    if (layersUndo_ && installedAccess != nullptr && installedAccess->isUndoRecording())
        installedAccess->addLayersUndo(std::move(layersUndo_));
    layersUndo_.reset();
}

void WarpEngine::dumpParameters() {
    std::printf("===== warpEngine parameters BEGIN====== \n");
    float lt[2], lb[2], rb[2], rt[2];
    if (getCorners(lt, lb, rb, rt))
        std::printf("leftTop: (%.f, %.f), leftBottom: (%.f, %.f), rightBottom: (%.f, %.f), rightTop: (%.f, %.f) \n",
                    lt[0], lt[1], lb[0], lb[1], rb[0], rb[1], rt[0], rt[1]);
    else
        std::printf("ERROR: invalid boundary points \n");
    WarpPoint bias;
    if (biasPosition(bias))
        std::printf("Bias: (%.f, %.f) \n", bias.x, bias.y);
    else
        std::printf("ERROR: invalid Bias Position \n");
    std::printf("===== warpEngine parameters END====== \n");
}

// The selection is cut out of the current layer and floats above it on a layer of its own, the only one
// warped. The clipping masks above the current layer are unclipped first: the new layer would otherwise
// become their base.
bool WarpEngine::beginFloating(ilImage* floatingImage, ilImage* cutMask, float opacity, std::vector<int32_t>& toWarp) {
    WarpLayerAccess& access = *installedAccess;
    clippingChain_ = access.unclipChain();
    int32_t x = 0, y = 0;
    releaseImage(savedLayerImage_);
    access.liftSelection(cutMask, savedLayerImage_, x, y);
    int32_t previousIndex = -1, newIndex = -1;
    floatingGroup_ = -1;
    access.addFloatingLayer(floatingImage, 0, 0, opacity, previousIndex, newIndex, floatingGroup_);
    if (newIndex < 0) {
        // No layer to float on (nothing was cut either): the masks clip again.
        for (int64_t handle : clippingChain_)
            access.setClippingMask(handle, true);
        clippingChain_.clear();
        // Empty bounds tell finishWarp that there is no floating layer to merge or drop.
        floatingBounds_ = {0, 0, 0, 0, 0, 1};
        return false;
    }
    floatingIndex_ = newIndex;
    toWarp.assign(1, newIndex);
    return true;
}

void WarpEngine::finishFloating(bool commit) {
    WarpLayerAccess* access = installedAccess;
    if (access == nullptr)
        return;
    if (commit) {
        // The floating layer as it was added, not whichever layer is current by now.
        int32_t f = floatingIndex_;
        int32_t below = f - 1;
        // The group of a layer-mask layer goes too: the merged layer takes its mode back.
        access->mergeFloatingLayer(below, f, floatingGroup_);
    } else if (!layers_.empty()) {
        // Any layer below the floating one (index 0 included) gets its pixels back.
        access->dropFloatingLayer(layers_.begin()->first, savedLayerImage_, floatingGroup_);
    }
    floatingGroup_ = -1;
    floatingIndex_ = -1;
    // Clipping comes back once the floating layer is gone, or the masks would take it as their
    // base.
    for (int64_t handle : clippingChain_)
        access->setClippingMask(handle, true);
    clippingChain_.clear();
    floatingBounds_ = {0, 0, 0, 0, 0, 1};
}
