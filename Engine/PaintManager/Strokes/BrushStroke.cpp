// Brush strokes on the current layer: begin (refusals, colour jitter, the undo capture, the renderer by
// the symmetry settings, the stroke image), points with the throttled refresh, the per-tile callback,
// and end or cancel.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Base/ColorSpace.h"
#include "Base/PlatformHooks.h"
#include "BrushRendering/Stamp.h"
#include "BrushRendering/StampRenderer.h"
#include "BrushRendering/StrokeInterpolator.h"
#include "BrushRendering/StrokeRenderer.h"
#include "BrushRendering/SymmetryStrokeRenderer.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Stack/PixelEditMasks.h"
#include "PaintKernels/PaintNesting.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintOps/PaintOps.h"

namespace {

// Far above the 128 to 512 pixels used without symmetry; see StrokeRefreshThreshold.
constexpr int32_t kSymmetryRefreshThreshold = 102400;

float snapUnit(float v) {
    if (v < 0.0001f) {
        return 0.0f;
    }
    return v > 0.9999f ? 1.0f : v;
}

// Blend types whose dabs work on the colours already there, so that NewStrokeImage starts their
// stroke image from the layer's target. The mixing types below are the same set without 1, the
// marker.
bool isStrokeCopyType(int32_t type) {
    return type == 1 || type == 2 || type == 3 || type == 4 || type == 6 || type == 9;
}

bool isMixingType(int32_t type) {
    return type == 2 || type == 3 || type == 4 || type == 6 || type == 9;
}

bool differsFromOne(float v) {
    return std::fabs(v - 1.0f) >= 1e-6f;
}

// A stroke point in layer coordinates with every value finite is kept, its place held to the square
// layer positions keep to; any other is refused (false), a point no dab can be placed from.
bool heldStrokePoint(npc::DrawStampParams& p) {
    for (float v : {p.x, p.y, p.radius, p.flow, p.opacity, p.angle, p.scaleX, p.scaleY, p.textureDepth}) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    // Clamping comes after the finite test because std::clamp does not turn a NaN into a number.
    p.x = std::clamp(p.x, -kLargestLayerPosition, kLargestLayerPosition);
    p.y = std::clamp(p.y, -kLargestLayerPosition, kLargestLayerPosition);
    return true;
}

}  // namespace

// Answers the stroke image and, through mode, the blend mode that has to go with it; the caller
// sets both on the layer. Without paint operations there is no target to start from, so the image
// is an empty one.
om::RefPtr<ilImage> PaintManager::NewStrokeImage(PaintOps* ops, bool overlayShown, int32_t& mode) const {
    if ((isStrokeCopyType(strokeSettings.stampBlendType) || paintParams.smear || overlayShown) && ops != nullptr) {
        mode = 24;
        return om::RefPtr<ilImage>(new ilSmartImage(ops->target()));
    }
    mode = strokeSettings.strokeBlendMode;
    return om::RefPtr<ilImage>(new ilSmartImage(nullptr));
}

// Size in pixels at which a dirty box is drawn at once. Radius 64 gives 128 + 384 * 0.25 = 224;
// radius 256 and above gives 512.
int32_t PaintManager::StrokeRefreshThreshold(float radius) const {
    const Symmetry& s = *symmetry;
    // Mirrored dabs lie far apart, so the one box around them soon spans much of the canvas. With
    // the small threshold nearly each point would force a refresh.
    if (s.IsSymmetryX() || s.IsSymmetryY() || s.IsFree() || s.IsRadial() || s.IsMirroredRadial()) {
        return kSymmetryRefreshThreshold;
    }
    float t = radius / 256.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return static_cast<int32_t>(128.0f + 384.0f * t);
}

// The stack is told in its own coordinates, while strokeTiles keeps the tile in layer coordinates.
// CancelBrushStroke relies on that and adds the layer's position itself.
void PaintManager::OnStrokeTile(const ilTile& tile) {
    if (currentStack && currentStack->currentLayer) {
        int32_t x = 0, y = 0;
        currentStack->currentLayer->GetPosition(x, y);
        currentStack->InvalidateRect(ilTile{tile.x + x, tile.y + y, 0, tile.nx, tile.ny, 1});
    }
    strokeTiles.addTile(tile);
}

// Refuses silently when there is no stack, a stroke already runs, or the layer is locked or
// hidden. The point methods then answer false, since brushStrokeInProgress stays unset.
void PaintManager::BeginBrushStroke() {
    LayerStack* stack = currentStack.get();
    if (stack == nullptr || brushStrokeInProgress) {
        return;
    }
    const int32_t layerIndex = stack->GetCurrentLayerIndex();
    if (stack->IsLayerLocked(layerIndex) || !stack->IsLayerVisible(layerIndex, nullptr)) {
        return;
    }
    if (stack->IsInProxyMode()) {
        ExitProxyMode(kCurrent);
    }
    if (notifyHostOnStroke && platformHooks.strokeBegan != nullptr) {
        platformHooks.strokeBegan();
    }
    StopCacheTimer();

    stack->SetPaintStencil(paintTarget == 3 || paintTarget == 4);
    Layer* layer = stack->currentLayer.get();
    PaintOps* ops = layer != nullptr ? stack->BindPaintOps() : nullptr;
    stack->GetCanvasRect();
    if (ops == nullptr) {
        return;
    }
    const bool preserve = layer->preserveTransparency != 0;
    if (paintParams.paintSource) {
        ops->set_fine_stroke(paintParams.maximumRadius < 10.0f || paintParams.color.alpha < 0.01f || preserve);
    }
    // One pixel above the larger radius: limits of 5 and 20 give 21.
    const float sizeLimit = std::max(paintParams.minimumRadius, paintParams.maximumRadius) + 1.0f;
    stamp->SetSizeLimit(sizeLimit);
    if (colorJitterOn) {
        ApplyColorJitter();
    }

    // The capture: the layer paints into copy-on-write children of its images from here on, so that the
    // images before the stroke stay for undo and for a cancel.
    strokeLayer = layer;
    BeginStrokeCapture(layerIndex);
    // Bound again because the capture gave the layer new images to paint into; the operations have
    // to go with those and not with the ones kept for undo.
    ops = stack->BindPaintOps();
    ops->set_preserve_transparency(preserve ? 1 : 0);

    // The stamp's paint source.
    if (!paintParams.cloneFromLayer) {
        if (overlayImage && overlayStack == stack) {
            // The filtered overlay is rebuilt only when the layer's images were replaced since it
            // was made; other strokes reuse it.
            if (layerImagesReplaced) {
                BuildOverlay();
                layerImagesReplaced = false;
            }
            stampRenderer->setSource(overlayImage, om::RefPtr<ilImage>(), true, 0, 0);
            stamp->SetSourceMode(2);
        } else {
            // A secondary paint source takes the place of the plain colour. Without one the
            // stamp's source is cleared, so that a texture from an earlier brush does not stay in
            // use.
            if (paintParams.secondaryPaintSource) {
                stamp->SetColorSource(paintParams.secondaryPaintSource.get());
            } else {
                stamp->SetColorSource(nullptr);
                PaintColor color = paintParams.color;
                SetPaintColor(color, false);
            }
            stampRenderer->setSource(om::RefPtr<ilImage>(), om::RefPtr<ilImage>(), false, 0, 0);
            stamp->SetSourceOffset(0, 0);
            stamp->SetSourceMode(0);
            if (isMixingType(strokeSettings.stampBlendType)) {
                ops->set_strength(paintParams.strength);
                ops->set_blending(paintParams.blending);
            }
        }
    } else {
        // The clone brush reads its source from the target of the operations bound after the
        // capture, shifted by the clone offset.
        stampRenderer->setSource(om::RefPtr<ilImage>(ops->target()), om::RefPtr<ilImage>(), true,
                                 static_cast<int32_t>(paintParams.cloneOffsetX + 0.5f),
                                 static_cast<int32_t>(paintParams.cloneOffsetY + 0.5f));
        stamp->SetSourceMode(2);
    }

    stamp->SetFlow(std::max(paintParams.minimumFlow, paintParams.maximumFlow));
    ops->set_blend_op(1, 7);
    // Spacing multiplies the distance between dabs, so a value near 0 would pile them almost on
    // one spot. The floor is written into the settings and stays there after the stroke.
    if (strokeSettings.spacing < 0.1f) {
        strokeSettings.spacing = 0.1f;
    }
    // FinishStrokePaint counts this down again.
    ++paintOperationsInProgress;
    stack->NotifyHost(17);
    stack->RequestStrokeRefresh();
    ops->set_blend_op(1, 7);
    ops->set_stamp_blend_type(static_cast<uint8_t>(strokeSettings.markerMode ? 1 : strokeSettings.stampBlendType));
    // From here on SetPaintColor, SetPaintParams and SetStrokeSettings return without effect, so
    // the brush stays the same for the whole stroke.
    brushStrokeInProgress = true;
    // Lets the stack have waiting dabs written while the stroke runs; FinishStrokePaint takes the
    // hook off.
    stack->SetPendingWritesHook(&PaintManager::FinishStrokeWrites, this);
    ops->begin_paint();

    // The renderer, by the symmetry settings; the centre goes into layer pixels.
    activeStrokeRenderer = mainStrokeRenderer;
    int32_t layerX = 0, layerY = 0;
    layer->GetPosition(layerX, layerY);
    const float offsetX = static_cast<float>(stack->canvasOriginX + layerX);
    const float offsetY = static_cast<float>(stack->canvasOriginY + layerY);
    auto mirrored = std::make_shared<npc::SymmetryStrokeRenderer>(mainStrokeRenderer);
    // Answers false when the settings call for no symmetry; the plain renderer then gets a new
    // interpolator, free of the last stroke's points. The mirrored renderer wraps the main one, so
    // both draw through the same stamp renderer.
    if (mirrored->setSymmetry(*symmetry, offsetX, offsetY)) {
        activeStrokeRenderer = mirrored;
    } else {
        mainStrokeRenderer->setInterpolator(std::make_shared<npc::StrokeInterpolator>());
    }

    const bool overlayShown = overlayImage && overlayStack == stack;
    // Both changes go into strokeSettings and must come before strokeUsesImage, NewStrokeImage and
    // setSettings, which read them. An eraser gets blend mode 33, which is not 0, and so always
    // draws into a separate stroke image.
    if (overlayShown) {
        strokeSettings.stampBlendType = 7;
    }
    if (strokeSettings.stampBlendType == 8) {
        strokeSettings.strokeBlendMode = 33;
    }

    const bool layerTexture = ApplyLayerTexture(layer, false);

    // A separate stroke image whenever the stroke is not simply blended into the layer dab by dab.
    strokeUsesImage = layerTexture || stack->HasSelection() || strokeSettings.strokeBlendMode != 0 ||
                      differsFromOne(strokeSettings.minimumStrokeOpacity) ||
                      differsFromOne(strokeSettings.maximumStrokeOpacity) ||
                      std::fabs(strokeSettings.strokeOpacityJitter) >= 1e-6f;
    om::RefPtr<ilImage> buffer;
    // Stays null unless the brush wants the buffer and the layer has a low-byte plane.
    if (UsesStrokeBuffer() && ops->low_byte_plane() != nullptr) {
        buffer = ops->low_byte_plane();
    }
    if (strokeUsesImage) {
        int32_t mode = 0;
        const om::RefPtr<ilImage> image = NewStrokeImage(ops, overlayShown, mode);
        layer->SetStrokeBlendMode(mode);
        layer->SetStrokeOpacity(strokeSettings.strokeOpacity);
        layer->SetStrokeImage(image.get(), 0, 0);
        stampRenderer->setImages(image, buffer);
        // Dabs go into the stroke image here and not into the layer, so the stamp renderer leaves
        // alpha alone only in the direct case below.
        stampRenderer->setPreserveAlpha(0);
    } else {
        stampRenderer->setImages(om::RefPtr<ilImage>(ops->target()), buffer);
        stampRenderer->setPreserveAlpha(preserve ? 1 : 0);
    }

    activeStrokeRenderer->setKeepSource(strokeSettings.stampBlendType == 4);
    activeStrokeRenderer->setStampRenderer(mainStrokeRenderer->getStampRenderer());
    // The renderer keeps its own copy of the settings, so this must follow the changes to spacing,
    // blend type and blend mode above.
    activeStrokeRenderer->setSettings(strokeSettings, &paintParams);
    activeStrokeRenderer->beginStroke(true);
    // Dabs far off the canvas are never seen: the walk stops at a margin around it.
    if (const ilTile canvas = stack->GetCanvasRect(); canvas.nx > 0 && canvas.ny > 0) {
        // The canvas box is moved into layer coordinates: canvas x 0 with the layer at 30 gives
        // -30.
        activeStrokeRenderer->setWalkLimit(
            ilTile{canvas.x - layerX, canvas.y - layerY, 0, canvas.nx, canvas.ny, 1});
    } else {
        // Without a canvas size the limit is removed, so that the one from an earlier stroke does
        // not cut this one short.
        activeStrokeRenderer->clearWalkLimit();
    }
    activeStrokeRenderer->setTileCallback([this](const ilTile& tile) { OnStrokeTile(tile); });
    // Emptied before the first dab, so that end and cancel handle only the tiles of this stroke.
    strokeTiles.clear();

    if (stack->HasSelection() && stack->selectionLayer) {
        int32_t sx = 0, sy = 0;
        stack->selectionLayer->GetPosition(sx, sy);
        // The selection holds how much each pixel is masked off; the stroke's mask is its coverage.
        ilImage* selection = stack->selectionLayer->GetImage();
        om::RefPtr<ilSmartImage> coverage = pixeledit::freeCoverage(selection, pixeledit::dataBox(selection));
        layer->SetStrokeMask(coverage.get(), sx - layerX, sy - layerY);
    }
    // The dabs read the filtered overlay and write the layer; choosing the blend mode above dropped the
    // source, so it goes back on here.
    if (overlayShown) {
        stampRenderer->setSource(overlayImage, om::RefPtr<ilImage>(), true, 0, 0);
    }
    stampRenderer->setRunsEnabled(strokeRunsEnabled);
}

// Replaces the brush colour with a random one around it, chosen once per stroke. FinishStrokePaint
// puts the saved colour back, so the jitter does not drift from stroke to stroke.
void PaintManager::ApplyColorJitter() {
    savedBrushColor = paintParams.color;
    const PaintColor c = paintParams.color;
    float r = 0, g = 0, b = 0, a = 0;
    // At an alpha of 0.002 or less the components stay 0: the jitter starts from black and the
    // result has alpha 0.
    if (c.alpha > 0.002f) {
        r = snapUnit(c.red);
        g = snapUnit(c.green);
        b = snapUnit(c.blue);
        a = snapUnit(c.alpha);
    }
    const ColorTriple hsl = rgbToHsl(ColorTriple(r, g, b));
    float h = hsl.c0 < 0.0f ? 0.0f : hsl.c0;
    float s = hsl.c1;
    float l = hsl.c2 * 255.0f;

    // A jitter of 100 means 180 degrees to either side. Hue 30 with jitter 10 gives 12 to 48, so
    // 36 whole steps and a hue from 12 to 47.
    const float dh = hueJitter * 180.0f / 100.0f;
    hueRange[0] = h - dh;
    hueRange[1] = h + dh;
    const int32_t nh = static_cast<int32_t>(hueRange[1] - hueRange[0]);
    // A range narrower than one step leaves the hue as it is; it also keeps the remainder from
    // dividing by zero. Saturation and lightness have the same guard.
    if (nh > 0) {
        float nhue = static_cast<float>(std::rand() % nh) + h - dh;
        if (nhue > 0.0f) {
            // Brings the hue back onto the circle, dropping the fraction: 370.5 becomes 10. The
            // other branch turns -15 into 345.
            nhue = static_cast<float>(static_cast<int32_t>(nhue) % 360);
        } else {
            nhue += 360.0f;
        }
        h = nhue;
    }
    // The spread is a share of the longer way to either end. Saturation 0.5 with jitter 50 spreads
    // by 0.25, from 0.25 to 0.75, and 50 steps of a hundredth give 0.25 to 0.74.
    const float ds = std::max(s, 1.0f - s) * saturationJitter / 100.0f;
    saturationRange[0] = std::max(0.0f, s - ds);
    saturationRange[1] = std::min(1.0f, s + ds);
    const int32_t ns = static_cast<int32_t>(saturationRange[1] * 100.0f - saturationRange[0] * 100.0f);
    if (ns > 0) {
        s = (static_cast<float>(std::rand() % ns) + saturationRange[0] * 100.0f) / 100.0f;
    }
    // The same on a scale of 255: lightness 127.5 with jitter 20 spreads by 25.5, from 102 to 153,
    // and gives 102 to 152.
    const float dl = std::max(l, 255.0f - l) * valueJitter / 100.0f;
    valueRange[0] = std::max(0.0f, l - dl);
    valueRange[1] = std::min(255.0f, l + dl);
    const int32_t nl = static_cast<int32_t>(valueRange[1] - valueRange[0]);
    if (nl > 0) {
        l = static_cast<float>(std::rand() % nl) + valueRange[0];
    }
    const ColorTriple rgb = hslToRgb(ColorTriple(h, s, l / 255.0f));
    // The brush colour is kept unpremultiplied: snapped components with the snapped alpha beside them.
    paintParams.color = PaintColor{snapUnit(rgb.c0), snapUnit(rgb.c1), snapUnit(rgb.c2), a};
}

// False means that no stroke runs or that the point was refused. True says the point was taken,
// not that it is on the screen: it may wait for the run timer or a later point.
bool PaintManager::AddBrushStrokePoint(const npc::DrawStampParams& point) {
    if (!brushStrokeInProgress || !activeStrokeRenderer) {
        return false;
    }
    npc::DrawStampParams p = point;
    if (p.radius < 0.01f) {
        p.radius = 0.01f;
    }
    // Mapped before the test, since heldStrokePoint judges and clamps layer positions.
    ViewToLayer(p.x, p.y, kCurrent, kCurrent);
    if (!heldStrokePoint(p)) {
        return false;
    }
    if (sharpenOverlayOn && overlayStack == currentStack.get()) {
        // A round, level dab: a zero scale would draw a sliver (the values go angle, scales, opacity).
        activeStrokeRenderer->addPointValues(p.x, p.y, p.radius, p.flow, 0.0f, 1.0f, 1.0f, p.textureDepth, 1.0f);
    } else {
        activeStrokeRenderer->addPoint(p);
    }
    // Counts the points since the last refresh. From 5, four points with small changes leave 4, 3,
    // 2 and 1 and only arm the timer; the fifth reaches 0 and requests a refresh.
    --strokeRefreshCountdown;
    LayerStack* stack = currentStack.get();
    if (stack == nullptr) {
        return true;
    }
    const int32_t threshold = StrokeRefreshThreshold(p.radius);
    ilTile dirty = stack->GetDirtyTiles()->bounds();
    if (stampRenderer->runPending()) {
        // The waiting dabs count as if drawn: the threshold keeps its meaning.
        ilTile pending = stampRenderer->pendingBounds();
        if (stack->currentLayer) {
            int32_t x = 0, y = 0;
            stack->currentLayer->GetPosition(x, y);
            // The waiting dabs are boxed in layer coordinates and the dirty tiles in the stack's,
            // so the box is moved before the two are joined.
            pending.x += x;
            pending.y += y;
        }
        dirty = ilTile::unionBox(dirty, pending);
    }
    if (dirty.nx > threshold || dirty.ny > threshold) {
        // Waiting dabs are drawn first, or the refresh would show the stroke without its newest
        // part.
        DrawPendingStrokeDabs();
        stack->RefreshScreen();
    } else if (strokeRefreshCountdown > 0) {
        ArmStrokeRunTimer();
        return true;
    } else {
        stack->RequestStrokeRefresh();
        ArmStrokeRunTimer();
    }
    strokeRefreshCountdown = 5;
    return true;
}

// Puts loose values into a stamp record: p1 is the flow, p2 the vertical scale, p3 the angle, p6
// the opacity and p7 the texture depth. The two unnamed values and p8 have no effect, and the
// horizontal scale is 1.
bool PaintManager::AddBrushStrokePointValues(float x, float y, float radius, float p1, float p2, float p3, float,
                                             float, float p6, float p7, float p8) {
    npc::DrawStampParams p;
    p.x = x;
    p.y = y;
    p.radius = radius;
    p.flow = p1;
    p.opacity = p6;
    p.angle = p3;
    p.scaleX = 1.0f;
    p.scaleY = p2;
    p.textureDepth = p7;
    (void)p8;
    return AddBrushStrokePoint(p);
}

// Adds a whole batch and refreshes once at the end, so the countdown and threshold of the
// single-point method play no part.
bool PaintManager::AddBrushStrokePoints(const npc::DrawStampParams* points, int32_t count) {
    if (points == nullptr || count <= 0 || !brushStrokeInProgress || !activeStrokeRenderer) {
        return false;
    }
    const bool sharpen = sharpenOverlayOn && overlayStack == currentStack.get();
    bool allTaken = true;
    for (int32_t i = 0; i < count; ++i) {
        npc::DrawStampParams p = points[i];
        p.radius = npc::clampDabRadius(p.radius < 0.01f ? 0.01f : p.radius);
        ViewToLayer(p.x, p.y, kCurrent, kCurrent);
        if (!heldStrokePoint(p)) {
            // A refused point is left out and the rest are still drawn, so false can also come
            // with a stroke that was partly extended.
            allTaken = false;
            continue;
        }
        if (sharpen) {
            activeStrokeRenderer->addPointValues(p.x, p.y, p.radius, p.flow, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
        } else {
            activeStrokeRenderer->addPoint(p);
        }
    }
    DrawPendingStrokeDabs();
    if (autoRedraw && currentStack) {
        currentStack->RefreshScreen();
    }
    return allTaken;
}

// Takes count points as x and y in turn, so xy must hold 2 * count floats; the third point is
// xy[4] and xy[5]. All points share one radius, flow, angle, scale, opacity and texture depth.
bool PaintManager::AddBrushStrokePolyline(const float* xy, int32_t count, float radius, float flow, float brushA,
                                          float brushB, float furtherA, float furtherB) {
    if (xy == nullptr || count <= 0 || !brushStrokeInProgress || !activeStrokeRenderer) {
        return false;
    }
    const bool sharpen = sharpenOverlayOn && overlayStack == currentStack.get();
    // Replaces the flow that BeginBrushStroke set from the brush's limits; it stays for the points
    // that follow.
    stamp->SetFlow(flow);
    bool allTaken = true;
    for (int32_t i = 0; i < count; ++i) {
        npc::DrawStampParams p;
        p.x = xy[2 * i];
        p.y = xy[2 * i + 1];
        p.radius = std::max(radius, 0.01f);
        p.flow = flow;
        p.opacity = furtherA;
        // With the sharpen overlay the dab is round and level, as in the other point methods.
        p.angle = sharpen ? 0.0f : brushB;
        p.scaleX = 1.0f;
        p.scaleY = sharpen ? 1.0f : brushA;
        p.textureDepth = furtherB;
        ViewToLayer(p.x, p.y, kCurrent, kCurrent);
        if (!heldStrokePoint(p)) {
            allTaken = false;
            continue;
        }
        activeStrokeRenderer->addPoint(p);
    }
    DrawPendingStrokeDabs();
    if (autoRedraw && currentStack) {
        currentStack->RefreshScreen();
    }
    return allTaken;
}

// Step shared by end and cancel: the paint operations leave the stroke, the renderer's images go.
void PaintManager::FinishStrokePaint(PaintOps* ops) {
    // The hook comes off before the paint operations end, so that the stack no longer calls into a
    // stroke that is closing.
    if (currentStack) {
        currentStack->SetPendingWritesHook(nullptr, nullptr);
    }
    if (ops != nullptr) {
        ops->end_paint();
        if (currentStack) {
            currentStack->RequestStrokeRefresh();
        }
        --paintOperationsInProgress;
        // Undoes what BeginBrushStroke set on the operations: the blend operation goes from 7 to 0
        // and transparency is no longer preserved.
        ops->set_blend_op(1, 0);
        ops->set_preserve_transparency(0);
        if (strokeSettings.stampBlendType == 6) {
            ops->set_low_byte_plane(nullptr);
        }
    }
    // Pairs with ApplyColorJitter under the same flag, so the flag has to keep its value for the
    // length of the stroke.
    if (colorJitterOn) {
        paintParams.color = savedBrushColor;
    }
    // The timer stops before the images are taken away, so that it cannot fire for dabs with
    // nothing to draw into.
    StopStrokeRunTimer();
    stampRenderer->setRunsEnabled(false);
    stampRenderer->setImages(om::RefPtr<ilImage>(), om::RefPtr<ilImage>());
    stampRenderer->setSource(om::RefPtr<ilImage>(), om::RefPtr<ilImage>(), false, 0, 0);
    if (currentStack && autoRedraw) {
        currentStack->RefreshScreen();
    }
}

// Takes the stroke's image, mask and texture off the layer and sets the blend mode back to 0.
// Nothing is merged, so what should stay must be committed first. A null layer is ignored.
void PaintManager::DetachStrokeImages(Layer* layer) {
    if (layer == nullptr) {
        return;
    }
    layer->SetStrokeImage(nullptr, 0, 0);
    layer->SetStrokeMask(nullptr, 0, 0);
    om::RefPtr<ilImage> none;
    layer->SetStrokeTexture(none, 0, 0);
    layer->SetStrokeBlendMode(0);
}

void PaintManager::EndBrushStroke() {
    if (!brushStrokeInProgress) {
        return;
    }
    if (activeStrokeRenderer) {
        // Draws the last waiting dabs while the callback is still set, so that their tiles reach
        // strokeTiles before the commit reads them.
        activeStrokeRenderer->flush();
        activeStrokeRenderer->clearTileCallback();
    }
    Layer* layer = strokeLayer.get();
    if (layer != nullptr) {
        // Must come before DetachStrokeImages, which takes away the stroke image and mask.
        layer->CommitStroke(&strokeTiles);
        DetachStrokeImages(layer);
        layer->MarkChanged();
    }
    PaintOps* ops = currentStack ? currentStack->BindPaintOps() : nullptr;
    FinishStrokePaint(ops);
    if (currentStack) {
        currentStack->NotifyStrokeEnded();
    }
    // True keeps the painted images; CancelBrushStroke passes false to get the former ones back.
    EndStrokeCapture(true);
    brushStrokeInProgress = false;
    strokeLayer.reset();
    if (currentStack) {
        currentStack->BindPaintOps();
    }
    if (notifyHostOnStroke && platformHooks.strokeEnded != nullptr) {
        platformHooks.strokeEnded();
    }
    RestartCacheTimer();
}

void PaintManager::CancelBrushStroke() {
    if (!currentStack || !activeStrokeRenderer || !brushStrokeInProgress) {
        return;
    }
    stampRenderer->discardRun();  // the images from before come back: nothing waiting need be drawn
    activeStrokeRenderer->flush();
    activeStrokeRenderer->clearTileCallback();
    Layer* layer = strokeLayer.get();
    // Detached without a commit, so a stroke held in a separate image vanishes here.
    DetachStrokeImages(layer);
    std::vector<ilTile> pages;
    int32_t x = 0, y = 0;
    if (layer != nullptr) {
        layer->GetPosition(x, y);
    }
    // Collected after the flush, which may still add tiles, and moved from layer to stack
    // coordinates on the way.
    for (const auto& entry : strokeTiles.pages()) {
        const ilTile& t = entry.second;
        pages.push_back(ilTile{t.x + x, t.y + y, 0, t.nx, t.ny, 1});
    }
    // Whatever the stamps wrote went into the captured children: putting the images from before back
    // leaves no trace, with undo on or off.
    EndStrokeCapture(false);
    // Marked only after the former images are back, so that the redraw in FinishStrokePaint shows
    // them and not the cancelled dabs.
    currentStack->InvalidateTiles(pages);
    FinishStrokePaint(currentStack->BindPaintOps());
    currentStack->NotifyStrokeEnded();
    brushStrokeInProgress = false;
    strokeLayer.reset();
    currentStack->BindPaintOps();
    if (notifyHostOnStroke && platformHooks.strokeEnded != nullptr) {
        platformHooks.strokeEnded();
    }
    RestartCacheTimer();
}
