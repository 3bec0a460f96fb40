// The warp engine's layer work: the layers captured at the start, each render resampled from the
// unwarped copies into the layers, and the finish that puts back the unwarped pixels or leaves the warped
// ones with one paint undo record.
#include "PaintOps/Warp/WarpEngine.h"

#include <cstdio>

#include "Image/Resample/PolygonShader.h"
#include "Image/Resample/ResampleFilter.h"
#include "Image/Smart/SmartImage.h"
#include "Image/Tiled/TiledImageAdapter.h"
#include "PaintOps/Warp/WarpLayerAccess.h"

namespace {

WarpLayerAccess* installedAccess = nullptr;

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

WarpEngine::~WarpEngine() {
    if (filter_ != nullptr)
        filter_->release();
    if (undoSuspendedHere_ && installedAccess != nullptr)
        installedAccess->setUndoSuspended(savedUndoSuspended_);
}

bool WarpEngine::beginWarp(ilImage*& floatingImage, ilImage*& cutMask, const std::vector<int32_t>& layers,
                           float, ilTile& bounds) {
    WarpLayerAccess* access = installedAccess;
    // Floating selections are not warped by this engine yet.
    const bool hasFloating = floatingImage != nullptr;
    releaseImage(floatingImage);
    releaseImage(cutMask);
    if (access == nullptr || hasFloating)
        return false;

    const std::vector<int32_t> expanded = access->expandLayers(layers);
    if (expanded.empty())
        return false;
    ilTile united{0, 0, 0, 0, 0, 1};
    for (int32_t index : expanded)
        united = unionOf(united, access->layerBounds(index));
    if (united.isEmpty())
        return false;

    if (access->isUndoRecording()) {
        layersUndo_ = access->createLayersUndo(expanded, "KvdLayerTrans");
        savedUndoSuspended_ = access->setUndoSuspended(true);
        undoSuspendedHere_ = true;
    }
    floatingBounds_ = {0, 0, 0, 0, 0, 1};
    layers_.clear();
    for (int32_t index : expanded)
        layers_[index] = nullptr;
    bounds = united;
    open_ = true;
    return true;
}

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
        if (info->sourceCopy != nullptr || access == nullptr)
            continue;
        int32_t x0 = 0, y0 = 0;
        ilImage* layer = access->layerImage(index, x0, y0);
        if (layer == nullptr)
            continue;  // no pixels: the entry is skipped by render and finish
        const ilTile& s = sourceBounds_;
        info->sourceCopy = newSmartImage(ilPixel());
        layer->copyTile(s.x - x0, s.y - y0, 0, s.nx, s.ny, 1, info->sourceCopy, s.x, s.y, 0, nullptr, 0);
        forceRender_ = true;
    }
    return true;
}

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
        if (info->warpedCopy == nullptr)
            info->warpedCopy = newSmartImage(info->sourceCopy->fill);
        destination->copyTile(lastTargetBounds_.x, lastTargetBounds_.y, 0, lastTargetBounds_.nx,
                              lastTargetBounds_.ny, 1, info->warpedCopy, lastTargetBounds_.x, lastTargetBounds_.y, 0,
                              nullptr, 0);
        destination->release();
    }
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
                writeLayerRegion(index, info->sourceCopy, sourceBounds_, lastTargetBounds_);
                writeLayerRegion(index, info->warpedCopy, lastTargetBounds_, sourceBounds_);
            }
        } else if (info->sourceCopy != nullptr) {
            writeLayerRegion(index, info->sourceCopy, sourceBounds_, lastTargetBounds_);
        }
        releaseImage(info->sourceCopy);
        releaseImage(info->warpedCopy);
    }
    return true;
}

bool WarpEngine::refreshView() {
    if (installedAccess != nullptr)
        installedAccess->refreshStack();
    return true;
}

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
