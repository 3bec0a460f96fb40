/*
 * Draws the preview of a colour adjustment on the current layer into a pane and hands the result
 * to a layer of the delegate's target stack. The constructor picks one of two routes: drawing the
 * layer directly between the stack's ready composites, or working in a separate preview stack
 * created by the host. After that, resize sets the pane and its fit, and update applies the slider
 * values to pixels drawn afresh from the layer snapshot and, on request, composes the rest of the
 * document around them. Snapshots, scaled composites and the analysis cache persist between
 * updates. Document access goes through the one installed host.
 */
#include "Image/Adjust/ImageAdjustPreview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Image/Adjust/ColorAdjust.h"
#include "Image/Adjust/ColorAdjustImg.h"
#include "Image/Adjust/ImageAdjustPreviewHost.h"
#include "Image/Memory/ImageScaling.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"

namespace {

// Borrowed pointer: nothing here deletes it, and null means no host. A generator's destructor
// still calls it to remove the preview stack, so the host has to stay installed and alive until
// the generators are gone.
ImageAdjustPreviewHost* installedHost = nullptr;

using Host = ImageAdjustPreviewHost;
using LayerHandle = Host::LayerHandle;

// Blend operations of the paint operations: a plain copy, and painting over (source + (1 - its alpha) x
// destination).
constexpr int32_t kCopy[2] = {1, 0};
constexpr int32_t kOver[2] = {1, 7};
constexpr int32_t kPassThroughMode = 0xFFFF;

// Negative sides become 0, so callers get an empty image instead of null. A missing pixel buffer
// shows up in hasPixels, which the drawing code tests before it touches pixelData.
om::RefPtr<ilKVMemoryImg> newImage(int32_t w, int32_t h, int32_t channels) {
    om::RefPtr<ilKVMemoryImg> image(
        new ilKVMemoryImg(std::max(w, 0), std::max(h, 0), 1, channels, ilUChar, ilInterleaved));
    image->validate();
    return image;
}

// The order matters: validate runs after the null test and before the buffer and size are read. It
// reports success as 0.
bool hasPixels(ilKVMemoryImg* image) {
    return image != nullptr && image->validate() == 0 && image->pixelData != nullptr && image->size.x > 0 &&
           image->size.y > 0;
}

bool fillIsZero(ilImage* image) {
    // Validated first because the fill is read straight from its field. One nonzero channel
    // settles the answer, and a fill without channels counts as zero.
    image->validate();
    for (int32_t i = 0; i < image->fill.count; ++i)
        if (image->fill.channelValue(i) != 0.0)
            return false;
    return true;
}

// The blender's option for a layer: every group enclosing it passes its layers through.
bool insidePassThrough(Host& host, const Host::Layer& layer) {
    // Walks outward from the layer's own group. A layer in no group gives true at once, and a
    // handle the host cannot resolve ends the walk with true as well.
    for (LayerHandle g = layer.group; g != Host::kNoLayer;) {
        Host::Layer group;
        if (!host.getLayer(g, group))
            break;
        if (group.blendMode != kPassThroughMode)
            return false;
        g = group.group;
    }
    return true;
}

// Whether the document needs the reduced copy to be drawn right: larger than the preview side, a floating
// layer, or groups that the direct drawing of one layer over the composites would get wrong (the current
// layer inside a group, or a group above it with a blend mode of its own).
bool needsReducedCopy(Host& host, int32_t stack, int32_t a, int32_t b) {
    if (a > ImageAdjustPreviewGenerator::kReducedSide || b > ImageAdjustPreviewGenerator::kReducedSide ||
        host.hasActiveFloatingLayer(stack))
        return true;
    // The scan for groups runs only when size and floating layer have not already decided.
    // Positions count from 1, and the loop stops at the first group found; without one the direct
    // route is enough.
    bool anyGroup = false;
    const int32_t count = host.getLayerCount(stack);
    for (int32_t i = 1; i <= count && !anyGroup; ++i) {
        Host::Layer layer;
        const LayerHandle handle = host.getLayerHandle(stack, i);
        anyGroup = handle != Host::kNoLayer && host.getLayer(handle, layer) && layer.isGroup;
    }
    if (!anyGroup)
        return false;
    Host::Layer current;
    if (!host.getLayer(host.getLayerHandle(stack, Host::kCurrentLayer), current))
        return false;
    if (current.group != Host::kNoLayer)
        return true;
    for (LayerHandle h = current.next; h != Host::kNoLayer;) {
        Host::Layer layer;
        if (!host.getLayer(h, layer))
            break;
        // Any nonzero mode counts, so a pass-through group (0xFFFF) above the current layer asks
        // for the reduced copy too.
        if (layer.isGroup && layer.blendMode != 0)
            return true;
        h = layer.next;
    }
    return false;
}

// The source written at (x, y) of the target with the blend operation, clipped to the target.
void writeImage(Host& host, ilKVMemoryImg* target, const int32_t op[2], int32_t x, int32_t y, ilImage* source) {
    if (source == nullptr || source->validate() != 0 || !hasPixels(target))
        return;
    const ilTile placed{x, y, 0, source->size.x, source->size.y, 1};
    const ilTile rect = ilTile::intersection(placed, ilTile{0, 0, 0, target->size.x, target->size.y, 1});
    if (rect.isEmpty())
        return;
    // The source offset makes up for what was clipped on the left and top. A source 100 wide
    // placed at x = -30 on a target 50 wide gives columns 0 to 49, read from source column 30 on.
    host.rectCopy(target, op[0], op[1], rect, source, rect.x - x, rect.y - y);
}

// The source drawn into the target's rectangle with factors (fx, fy), its pixel (sourceX, sourceY) at the
// rectangle's origin. A smart image is first flattened from the source position to the end of its data
// bounds (no further than the rectangle reaches); other classes than smart and in-memory images are
// skipped. The scaled pixels are written with the blend operation.
void drawScaled(Host& host, ilKVMemoryImg* target, ilImage* source, int32_t sourceX, int32_t sourceY, float fx,
                float fy, const ilTile& rect, const int32_t op[2]) {
    // The negated comparisons also reject NaN, which fails every ordered comparison. Both factors
    // are divisors below, so zero must not get past this line.
    if (source == nullptr || rect.isEmpty() || !(fx > 0) || !(fy > 0) || !std::isfinite(fx) || !std::isfinite(fy))
        return;
    om::RefPtr<ilKVMemoryImg> flat;
    float originX = 0, originY = 0;
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(source)) {
        ilTile bounds;
        smart->getDataBounds(bounds);
        // Two pixels beyond the rectangle's reach keep the bilinear taps at its far edge.
        const int64_t reachX = int64_t{sourceX} + static_cast<int64_t>(std::ceil(rect.nx / double{fx})) + 2;
        const int64_t reachY = int64_t{sourceY} + static_cast<int64_t>(std::ceil(rect.ny / double{fy})) + 2;
        // Only the far end is limited, so a negative start keeps its margin before the data. With
        // a 400 × 400 rectangle, factor 0.5, start (0, -100) and data bounds of 800 × 600 at the
        // origin, the reach is (802, 702), the end (800, 600) and the flattened copy 800 × 700.
        const int64_t endX = std::min<int64_t>(int64_t{bounds.x} + bounds.nx, reachX);
        const int64_t endY = std::min<int64_t>(int64_t{bounds.y} + bounds.ny, reachY);
        if (endX <= sourceX || endY <= sourceY)
            return;
        const auto w = static_cast<int32_t>(endX - sourceX), h = static_cast<int32_t>(endY - sourceY);
        flat = newImage(w, h, smart->size.c);
        if (!hasPixels(flat.get()))
            return;
        flat->copyTile(0, 0, 0, w, h, 1, smart, sourceX, sourceY, 0, nullptr, 1);
    } else if (auto* memory = dynamic_cast<ilKVMemoryImg*>(source)) {
        // An in-memory image is read in place, and the start position moves into the origin, in
        // scaled pixels: source column 40 at factor 0.5 gives 20. The flattened copy above already
        // begins at the start position, so its origin stays 0.
        flat = memory;
        originX = static_cast<float>(sourceX) * fx;
        originY = static_cast<float>(sourceY) * fy;
    } else {
        return;
    }
    if (flat->validate() != 0)
        return;
    // The factors, origin and filters are stored in the image itself, so an in-memory source still
    // carries them after the call. Code that reads such an image resampled has to set them again.
    ilImage::setReadScale(flat.get(), fx, fy);
    flat->destOrigin[0] = originX;
    flat->destOrigin[1] = originY;
    flat->minifyFilter = flat->magnifyFilter = 1;
    om::RefPtr<ilKVMemoryImg> scaled = newImage(rect.nx, rect.ny, flat->size.c);
    if (!hasPixels(scaled.get()))
        return;
    flat->readResampledToOrigin(0, 0, static_cast<float>(flat->size.x), static_cast<float>(flat->size.y),
                                scaled->pixelData, rect.nx, rect.ny);
    // The resampler wrote through the raw pixel pointer, so the image has to be told that its
    // pixels changed before it serves as a source.
    scaled->mark(ilPixelsChanged);
    writeImage(host, target, op, rect.x, rect.y, scaled.get());
}

// The kind's slider values as an adjustment record; false when the values ask for none.
bool adjustmentFor(const ImageAdjustPreviewGenerator::PreviewSettings& s, ColorAdjustParm& parm) {
    switch (s.kind) {
        case 0:
            // Brightness and contrast produce a record even when both are 0; only the hue,
            // saturation and lightness kind treats all zeros as nothing to do.
            parm.addBrightnessContrast(ColorAdjustParm::kAllRanges, s.value1, s.value2);
            return true;
        case 1: {
            if (s.value1 == 0 && s.value2 == 0 && s.value3 == 0)
                return false;
            // A lightness of exactly 0 with another value set is taken as a hair above it.
            const float lightness = s.value3 == 0 ? 0.01f : s.value3;
            parm.setHslMode(2);
            parm.setHueSaturationLightness(false, 0, -s.value1, 0, s.value2, 0, lightness);
            return true;
        }
        case 2: {
            // Each slider runs between two opposite colours: the sign picks the colour and the
            // magnitude is the strength. A first value of -30 adds 30 of cyan, +30 adds 30 of red;
            // 0 takes the negative side with strength 0.
            const auto add = [&](float v, int32_t positive, int32_t negative) {
                parm.addBalanceColor(ColorAdjustParm::kAllRanges, v > 0 ? positive : negative, std::fabs(v));
            };
            add(s.value1, ColorAdjustParm::kRed, ColorAdjustParm::kCyan);
            add(s.value2, ColorAdjustParm::kGreen, ColorAdjustParm::kMagenta);
            add(s.value3, ColorAdjustParm::kBlue, ColorAdjustParm::kYellow);
            parm.setApplyHueToGray(s.applyHueToGray);
            return true;
        }
        default:
            return false;
    }
}

// Channel 0 lands in the lowest byte and channel 3 in the highest, each clamped to 0..1 and
// rounded to nearest. {1, 0.5, 0, 1} gives 255, 128, 0, 255, packed as 0xFF0080FF.
uint32_t packColour(const float rgba[4]) {
    uint32_t pixel = 0;
    for (int i = 0; i < 4; ++i) {
        const float c = std::clamp(rgba[i], 0.0f, 1.0f);
        pixel |= static_cast<uint32_t>(c * 255.0f + 0.5f) << (8 * i);
    }
    return pixel;
}

}  // namespace

// Replaces the host for all generators at once, as they look it up on each use instead of keeping
// it. Ownership stays with the caller.
void setImageAdjustPreviewHost(ImageAdjustPreviewHost* host) {
    installedHost = host;
}

ImageAdjustPreviewHost* imageAdjustPreviewHost() {
    return installedHost;
}

ImageAdjustPreviewGenerator::ImageAdjustPreviewGenerator(int32_t viewWidth, int32_t viewHeight, void* viewParams,
                                                         int32_t stackIndex,
                                                         ImageAdjustPreviewGeneratorDelegate* delegate,
                                                         om::RefPtr<ilImage> overlay, om::RefPtr<ilImage> backdrop)
    : viewWidth(viewWidth),
      viewHeight(viewHeight),
      stackIndex(stackIndex),
      backdropImage(std::move(backdrop)),
      overlayImage(std::move(overlay)),
      viewParams(viewParams),
      delegate(delegate) {
    // Created before the early return, so a generator without a host or stack still has its pane;
    // update then stops at stackExists.
    previewImage = newImage(viewWidth, viewHeight, 4);
    Host* host = imageAdjustPreviewHost();
    if (host == nullptr || !host->getLayerStack(stackIndex))
        return;
    host->dropFloatingLayerCache(stackIndex);
    const ilTile canvas = host->getCanvasRect(stackIndex);
    const int32_t a = canvas.nx, b = canvas.ny;
    if (needsReducedCopy(*host, stackIndex, a, b)) {
        int32_t w = a, h = b;
        if (a > kReducedSide || b > kReducedSide) {
            // The longer side shrinks to kReducedSide and the other follows in proportion,
            // truncated. A very narrow canvas can truncate to 0, which is why the view image below
            // is given at least 1 pixel a side.
            previewScale = static_cast<float>(kReducedSide) / static_cast<float>(std::max(a, b));
            w = static_cast<int32_t>(static_cast<float>(a) * previewScale);
            h = static_cast<int32_t>(static_cast<float>(b) * previewScale);
        }
        if (delegate != nullptr)
            delegate->setViewImage(viewParams, newImage(std::max(1, w), std::max(1, h), 4));
        // This is the stack the host has current, which need not be the one passed in. The
        // destructor makes it current again.
        originalStackIndex = host->getCurrentLayerStackIndex();
        previewStackIndex = host->createPreviewStack(viewParams, previewScale, stackIndex);
        // From here on the member names the stack that is drawn from, while the parameter of the
        // same name still means the document's own. If creation failed with -1, the member stays
        // on the document's stack.
        if (previewStackIndex != -1)
            this->stackIndex = previewStackIndex;
    }
    refreshSnapshots();
    // Ready composites serve the direct route alone. Their pane-sized copies start empty and are
    // made by composeDirect when first needed, then reused while they match the pane's size.
    if (!isReduced() && stackExists()) {
        aboveCompositeInUse = host->aboveCompositeInUse(this->stackIndex);
        aboveSource = host->aboveComposite(this->stackIndex);
        belowSource = host->belowComposite(this->stackIndex);
        aboveScaled = nullptr;
        belowScaled = nullptr;
    }
}

ImageAdjustPreviewGenerator::~ImageAdjustPreviewGenerator() {
    Host* host = imageAdjustPreviewHost();
    if (host != nullptr && isReduced()) {
        // The earlier stack becomes current before the preview stack is deleted, so the host is
        // not left on a deleted one. Each index is looked up again because a stack may have been
        // closed in the meantime.
        if (host->getLayerStack(originalStackIndex))
            host->setCurrentLayerStack(originalStackIndex);
        if (host->getLayerStack(previewStackIndex))
            host->deleteLayerStack(previewStackIndex);
        if (host->getLayerStack(originalStackIndex))
            host->dropFloatingLayerCache(originalStackIndex);
    }
    releaseAnalysis();
}

bool ImageAdjustPreviewGenerator::stackExists() const {
    Host* host = imageAdjustPreviewHost();
    return host != nullptr && host->getLayerStack(stackIndex);
}

// The cache's address goes to the host's adjustImageColors, so what it holds may describe earlier
// pixels. It is dropped when the snapshots are renewed or the pane is replaced by one of another
// size. Clearing the pointer makes a repeated call harmless.
void ImageAdjustPreviewGenerator::releaseAnalysis() {
    if (analysisCache != nullptr) {
        analysisCache->release();
        analysisCache = nullptr;
    }
}

void ImageAdjustPreviewGenerator::refreshSnapshots() {
    releaseAnalysis();
    if (!stackExists())
        return;
    Host& host = *imageAdjustPreviewHost();
    const ilTile canvas = host.getCanvasRect(stackIndex);
    canvasWidth = canvas.nx;
    canvasHeight = canvas.ny;
    if (isReduced()) {
        // Once update has filled fullCopy, that copy, with any adjustment it received, becomes the
        // new base, so later adjustments build on it. sourceSnapshot keeps the layer image taken
        // earlier. Before the first update both snapshots come from the layer.
        if (layerSnapshot && fullCopy) {
            layerSnapshot = ilSmartImage::duplicateAsSmartImage(fullCopy.get());
        } else {
            const om::RefPtr<ilImage> image = host.getCurrentLayerImage(stackIndex);
            layerSnapshot = ilSmartImage::duplicateAsSmartImage(image.get());
            sourceSnapshot = ilSmartImage::duplicateAsSmartImage(image.get());
        }
        return;
    }
    const om::RefPtr<ilImage> image = host.getCurrentLayerImage(stackIndex);
    sourceSnapshot = ilSmartImage::duplicateAsSmartImage(image.get());
    // Cleared before the layer is looked up, so that a missing layer or image leaves no stale
    // snapshot; update then leaves the pane empty.
    layerSnapshot = nullptr;
    Host::Layer layer;
    if (!host.getLayer(host.getLayerHandle(stackIndex, Host::kCurrentLayer), layer) || !layer.image)
        return;
    // The layer as it shows: its pixels through its blend mode, over the whole canvas when its image is
    // filled with something other than zero.
    layerSnapshot = new ilSmartImage(layer.image->fill);
    const ilTile region = fillIsZero(layer.image.get()) ? layer.bounds : canvas;
    host.blendImage(layerSnapshot.get(), layer.image.get(), layer.blendMode, insidePassThrough(host, layer), region,
                    layer.x, layer.y);
}

void ImageAdjustPreviewGenerator::resize(int32_t width, int32_t height) {
    viewWidth = width;
    viewHeight = height;
    // A pane of the same size is kept together with its analysis cache. The fit is still
    // recomputed, since refreshSnapshots may have changed the canvas size.
    if (!previewImage || previewImage->size.x != width || previewImage->size.y != height) {
        releaseAnalysis();
        previewImage = newImage(width, height, 4);
    }
    fit();
}

void ImageAdjustPreviewGenerator::fit() {
    if (canvasWidth == 0 || canvasHeight == 0)
        return;
    // One factor for both axes keeps the proportions, and the smaller ratio makes the whole canvas
    // fit. A canvas of 800 × 600 in a pane of 400 × 400 gives min(0.5, 0.667) = 0.5. A canvas
    // smaller than the pane is enlarged.
    scaleX = scaleY = std::min(static_cast<float>(viewWidth) / static_cast<float>(canvasWidth),
                               static_cast<float>(viewHeight) / static_cast<float>(canvasHeight));
    // Half the size difference in unscaled pixels, negative where the pane is larger than the
    // canvas. The example above gives (200, 100); update and sampleToPane turn this into a
    // position in the scaled canvas.
    offsetX = (canvasWidth - viewWidth) / 2;
    offsetY = (canvasHeight - viewHeight) / 2;
}

void ImageAdjustPreviewGenerator::applyAdjustment(const PreviewSettings& settings, ilKVMemoryImg* image) {
    ColorAdjustParm parm;
    // An unknown kind, or values that ask for nothing, leave the image as it is. The host is used
    // without a test here because update has already passed stackExists.
    if (image != nullptr && adjustmentFor(settings, parm))
        imageAdjustPreviewHost()->adjustImageColors(image, parm, &analysisCache);
}

void ImageAdjustPreviewGenerator::update(const PreviewSettings& settings) {
    if (!stackExists() || !hasPixels(previewImage.get()))
        return;
    Host& host = *imageAdjustPreviewHost();
    const ilTile pane{0, 0, 0, viewWidth, viewHeight, 1};
    host.fillRect(previewImage.get(), kCopy[0], kCopy[1], pane, 0);
    // Dropped first, because the end of update prefers a composed image over the pane and would
    // otherwise deliver the one from the previous update.
    composedImage = nullptr;
    if (!isReduced()) {
        if (layerSnapshot && scaleX > 0 && scaleY > 0) {
            const float halfW = static_cast<float>(canvasWidth / 2), halfH = static_cast<float>(canvasHeight / 2);
            // The canvas position under the pane's corner, scaled about the centre and expressed
            // in source pixels. For 800 × 600 in 400 × 400: x = 200 / 0.5 - 400 × 0.5 / 0.5 = 0
            // and y = 100 / 0.5 - 300 × 0.5 / 0.5 = -100, which is 50 empty pane rows above the
            // canvas.
            const float sx = static_cast<float>(offsetX) / scaleX - halfW * (1.0f - scaleX) / scaleX;
            const float sy = static_cast<float>(offsetY) / scaleY - halfH * (1.0f - scaleY) / scaleY;
            drawScaled(host, previewImage.get(), layerSnapshot.get(), static_cast<int32_t>(sx),
                       static_cast<int32_t>(sy), scaleX, scaleY, pane, kCopy);
        }
        // The adjustment comes after the scaling, so its cost follows the pane's size and not the
        // canvas's. The snapshot stays unadjusted for the next update.
        if (settings.preview)
            applyAdjustment(settings, previewImage.get());
        if (settings.showAll)
            compose(previewImage.get());
    } else if (layerSnapshot) {
        // The adjusted layer at reduced size, in the reduced stack's coordinates.
        layerSnapshot->validate();
        // Made anew from the snapshot on each update, so moving a slider does not pile one
        // adjustment on top of another.
        fullCopy = newImage(layerSnapshot->size.x, layerSnapshot->size.y, 4);
        if (!hasPixels(fullCopy.get()))
            return;
        fullCopy->copyTile(0, 0, 0, fullCopy->size.x, fullCopy->size.y, 1, layerSnapshot.get(), 0, 0, 0, nullptr, 1);
        if (settings.preview)
            applyAdjustment(settings, fullCopy.get());
        if (settings.showAll) {
            compose(fullCopy.get());
        } else {
            putIntoReducedStack(fullCopy.get());
            const om::RefPtr<ilImage> result = host.getCurrentLayerImage(stackIndex);
            // The layer may now hold an image object other than the one handed over. Its pixels
            // are then copied back, within its data bounds and clipped to the copy, so that the
            // pane shows what the layer really contains.
            if (result && result.get() != fullCopy.get() && result->validate() == 0) {
                ilTile bounds{0, 0, 0, result->size.x, result->size.y, 1};
                if (auto* family = dynamic_cast<ilKVDImage*>(result.get()))
                    family->getDataBounds(bounds);
                const ilTile box =
                    ilTile::intersection(bounds, ilTile{0, 0, 0, fullCopy->size.x, fullCopy->size.y, 1});
                if (!box.isEmpty())
                    fullCopy->copyTile(box.x, box.y, 0, box.nx, box.ny, 1, result.get(), box.x, box.y, 0, nullptr,
                                       1);
            }
            Host::Layer layer;
            host.getLayer(host.getLayerHandle(stackIndex, Host::kCurrentLayer), layer);
            const auto round = [](float v) { return static_cast<int32_t>(std::lround(v)); };
            const int32_t m = round(static_cast<float>(canvasWidth) * scaleX);
            const int32_t n = round(static_cast<float>(canvasHeight) * scaleY);
            // The canvas is centred in the pane and the layer's scaled offset is added. A 500 ×
            // 250 canvas in a 250 × 250 pane has scale 0.5 and its corner at (0, 62); a layer at
            // (20, 10) then starts at (10, 67). A tiny layer still gets one pixel.
            const ilTile rect{(viewWidth - m) / 2 + round(static_cast<float>(layer.x) * scaleX),
                              (viewHeight - n) / 2 + round(static_cast<float>(layer.y) * scaleY),
                              0,
                              std::max(1, round(static_cast<float>(fullCopy->size.x) * scaleX)),
                              std::max(1, round(static_cast<float>(fullCopy->size.y) * scaleY)),
                              1};
            drawScaled(host, previewImage.get(), fullCopy.get(), 0, 0, scaleX, scaleY, rect, kCopy);
        }
    }
    if (delegate != nullptr) {
        const int32_t target = delegate->targetStackIndex();
        if (host.getLayerStack(target)) {
            const LayerHandle layer = host.getLayerHandle(target, Host::kCurrentLayer);
            // Falls back to the plain pane when no composition was asked for or its image could
            // not be made.
            if (layer != Host::kNoLayer)
                host.replaceLayerImage(target, layer, composedImage ? composedImage.get() : previewImage.get());
        }
    }
}

// Reached only behind an isReduced test, so the replacement goes to the preview stack's current
// layer. Without a current layer nothing is changed.
void ImageAdjustPreviewGenerator::putIntoReducedStack(ilKVMemoryImg* adjusted) {
    Host& host = *imageAdjustPreviewHost();
    const LayerHandle layer = host.getLayerHandle(stackIndex, Host::kCurrentLayer);
    if (layer == Host::kNoLayer)
        return;
    // The floating layer is drawn from the layer's original image: put a copy back first, so that the
    // replacement never writes into the snapshot itself.
    if (host.hasActiveFloatingLayer(stackIndex) && sourceSnapshot) {
        const om::RefPtr<ilSmartImage> original = ilSmartImage::duplicateAsSmartImage(sourceSnapshot.get());
        host.setLayerImage(stackIndex, original.get(), layer);
    }
    host.replaceLayerImage(stackIndex, layer, adjusted);
}

void ImageAdjustPreviewGenerator::compose(ilKVMemoryImg* adjusted) {
    composedImage = newImage(viewWidth, viewHeight, 4);
    if (!hasPixels(composedImage.get())) {
        composedImage = nullptr;
        return;
    }
    // Opaque white is the ground on which the composition is painted, and it remains visible
    // around the canvas. The cast comes first so that the byte count is multiplied in size_t and
    // not in 32 bits.
    std::memset(composedImage->pixelData, 0xFF, static_cast<size_t>(viewWidth) * viewHeight * 4);
    if (isReduced())
        composeReduced(adjusted);
    else
        composeDirect(adjusted);
}

// Copies the source onto a canvas-sized image and resamples that into the pane with the current
// fit. Null means nothing could be sampled; writeImage accepts it and draws nothing.
om::RefPtr<ilKVMemoryImg> ImageAdjustPreviewGenerator::sampleToPane(ilImage* source) const {
    if (source == nullptr || source->validate() != 0 || canvasWidth < 1 || canvasHeight < 1)
        return nullptr;
    om::RefPtr<ilKVMemoryImg> canvas = newImage(canvasWidth, canvasHeight, 4);
    om::RefPtr<ilKVMemoryImg> pane = newImage(viewWidth, viewHeight, 4);
    if (!hasPixels(canvas.get()) || !hasPixels(pane.get()))
        return nullptr;
    canvas->copyTile(0, 0, 0, canvasWidth, canvasHeight, 1, source, 0, 0, 0, nullptr, 1);
    ilImage::setReadScale(canvas.get(), scaleX, scaleY);
    // Where the pane's corner lies in the scaled canvas. For 800 × 600 in 400 × 400 it is 200 -
    // 400 × 0.5 = 0 across and 100 - 300 × 0.5 = -50 down, so the canvas starts at pane row 50.
    canvas->destOrigin[0] = static_cast<float>(offsetX) - static_cast<float>(canvasWidth / 2) * (1.0f - scaleX);
    canvas->destOrigin[1] = static_cast<float>(offsetY) - static_cast<float>(canvasHeight / 2) * (1.0f - scaleY);
    canvas->minifyFilter = canvas->magnifyFilter = 1;
    canvas->readResampledToOrigin(0, 0, static_cast<float>(canvasWidth), static_cast<float>(canvasHeight),
                                  pane->pixelData, viewWidth, viewHeight);
    pane->mark(ilPixelsChanged);
    return pane;
}

void ImageAdjustPreviewGenerator::composeDirect(ilKVMemoryImg* adjusted) {
    Host& host = *imageAdjustPreviewHost();
    ilKVMemoryImg* out = composedImage.get();
    const ilTile pane{0, 0, 0, viewWidth, viewHeight, 1};
    const int32_t m = std::max(1, static_cast<int32_t>(static_cast<float>(canvasWidth) * scaleX));
    const int32_t n = std::max(1, static_cast<int32_t>(static_cast<float>(canvasHeight) * scaleY));
    // The canvas's place in the pane, for images drawn from their own corner. It has to agree with
    // the origin used by sampleToPane: the same example gives a 400 × 300 rectangle at (0, 50).
    const ilTile canvasRect{(viewWidth - m) / 2, (viewHeight - n) / 2, 0, m, n, 1};
    const auto paneSized = [&](const om::RefPtr<ilKVMemoryImg>& image) {
        return image && image->size.x == viewWidth && image->size.y == viewHeight;
    };

    if (backdropImage)
        drawScaled(host, out, backdropImage.get(), 0, 0, scaleX, scaleY, canvasRect, kCopy);
    // Painting runs from bottom to top: backdrop, layers below or the background colour, adjusted
    // layer, layers above, overlay. Each step covers or blends with what is already there, so the
    // order cannot change.
    if (belowSource) {
        if (!paneSized(belowScaled))
            belowScaled = sampleToPane(belowSource.get());
        writeImage(host, out, kOver, 0, 0, belowScaled.get());
    } else {
        float rgba[4] = {0, 0, 0, 0};
        if (host.backgroundColor(stackIndex, rgba))
            host.fillRect(out, kOver[0], kOver[1], ilTile::intersection(canvasRect, pane), packColour(rgba));
    }

    Host::Layer current;
    const LayerHandle currentHandle = host.getLayerHandle(stackIndex, Host::kCurrentLayer);
    if (host.getLayer(currentHandle, current))
        host.blendImage(out, adjusted, current.blendMode, insidePassThrough(host, current), pane, 0, 0);

    if (!aboveCompositeInUse) {
        // Without a usable composite, the layers above are rendered one at a time at full canvas
        // size and then sampled down, so that each blends with its own mode against everything
        // beneath it. This repeats on each update and costs far more than the cached composite.
        for (LayerHandle h = current.next; currentHandle != Host::kNoLayer && h != Host::kNoLayer;) {
            Host::Layer layer;
            if (!host.getLayer(h, layer))
                break;
            if (layer.visible && layer.opacity > 0.002f && !layer.excluded) {
                om::RefPtr<ilKVMemoryImg> rendered = newImage(canvasWidth, canvasHeight, 4);
                if (hasPixels(rendered.get())) {
                    host.renderLayer(h, ilTile{0, 0, 0, canvasWidth, canvasHeight, 1}, rendered.get());
                    rendered->mark(ilPixelsChanged);
                    if (om::RefPtr<ilKVMemoryImg> sampled = sampleToPane(rendered.get()))
                        host.blendImage(out, sampled.get(), layer.blendMode, insidePassThrough(host, layer), pane, 0,
                                        0);
                }
            }
            h = layer.next;
        }
    } else if (aboveSource) {
        if (!paneSized(aboveScaled))
            aboveScaled = sampleToPane(aboveSource.get());
        writeImage(host, out, kOver, 0, 0, aboveScaled.get());
    }

    if (overlayImage)
        drawScaled(host, out, overlayImage.get(), 0, 0, scaleX, scaleY, canvasRect, kOver);
}

void ImageAdjustPreviewGenerator::composeReduced(ilKVMemoryImg* adjusted) {
    Host& host = *imageAdjustPreviewHost();
    // The layer is replaced before the view image is fetched, as the view is meant to show the
    // preview stack with the adjusted layer in it. This happens even without a delegate, when the
    // composition stays white.
    putIntoReducedStack(adjusted);
    if (delegate == nullptr)
        return;
    const om::RefPtr<ilImage> view = delegate->viewImage(viewParams);
    if (!view || view->validate() != 0 || view->size.x < 1 || view->size.y < 1)
        return;
    const int32_t w = view->size.x, h = view->size.y;
    const float fit = std::min(static_cast<float>(viewHeight) / static_cast<float>(h),
                               static_cast<float>(viewWidth) / static_cast<float>(w));
    // p is the fitted height and q the fitted width, rounded to nearest; they serve only to centre
    // the picture.
    const auto p = static_cast<int32_t>(fit * static_cast<float>(h) + 0.5f);
    const auto q = static_cast<int32_t>(fit * static_cast<float>(w) + 0.5f);
    const int32_t x = (viewWidth - q) / 2, y = (viewHeight - p) / 2;
    ilKVMemoryImg* out = composedImage.get();
    // Backdrop and overlay are at document size while the view is already reduced, so they need
    // both factors. With previewScale 0.25, a 1000 × 500 view and a 500 × 500 pane, fit is 0.5 and
    // this is 0.125: a backdrop 4000 wide becomes 500, matching the view drawn at (0, 125).
    const float documentScale = fit * previewScale;
    if (backdropImage)
        writeImage(host, out, kCopy, x, y, ilScaleImage(backdropImage.get(), documentScale, documentScale).get());
    // A view that already fits exactly is written as it is, which spares a resampling pass.
    if (fit != 1.0f)
        writeImage(host, out, kOver, x, y, ilScaleImage(view.get(), fit, fit).get());
    else
        writeImage(host, out, kOver, x, y, view.get());
    if (overlayImage)
        writeImage(host, out, kOver, x, y, ilScaleImage(overlayImage.get(), documentScale, documentScale).get());
}
