/*
 * Paints guide lines through a temporary layer stack of the paint manager and composes a curve's
 * guide image from such a line and a transformed picture. A render samples the outline from the
 * curve definition, shifts it into a new image and has it painted there. Unless a drag is on, it
 * then keeps a copy of the bare line and blends the turned picture beneath it. Scale, angle and
 * mirror state are read afresh for each full render, while the loaded picture is kept until it is
 * loaded again.
 */
#include "Tools/Guides/CurveRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Brushes/Presets/BrushPreset.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintOps/PaintOps.h"
#include "Platform/ResourceManager.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Guides/CurveDefinition.h"
#include "Tools/Guides/GuidePresets.h"

namespace {

// Spacing bias of the white and the black pass, and the stroke kind of a line that follows a guide.
constexpr float kWhiteSpacing = 1.5f;
constexpr float kBlackSpacing = 6.5f;
constexpr int32_t kGuideStrokeKind = 2;

// The picture after the read transform: scaled, turned by degrees about its centre, read into an image
// of the transformed bounds.
om::RefPtr<ilImage> transformedCopy(ilKVMemoryImg* work, float sx, float sy, float degrees) {
    const int32_t w = work->size.x, h = work->size.y;
    if (w <= 0 || h <= 0 || work->size.c != 4) {
        return nullptr;
    }
    // Angles under 0.001 degrees, negative ones included, count as no turn, so the caller must
    // bring a negative angle into the positive range first.
    ilImage::setReadTransform(work, sx, sy, degrees < 0.001f ? 0.0f : degrees, w / 2.0f, h / 2.0f);
    int32_t bw = 0, bh = 0, bx = 0, by = 0;
    work->transformedBounds(0.0f, 0.0f, float(w), float(h), bw, bh, bx, by);
    if (bw <= 0 || bh <= 0 || !PaintManager::Instance().IsCanvasSizeAllowed(bw, bh)) {
        return nullptr;
    }
    // The size limit is checked before this allocation, and the product is formed in size_t so
    // that it cannot overflow 32 bits.
    std::vector<uint8_t> pixels(size_t(bw) * size_t(bh) * 4, 0);
    work->readResampled(0.0f, 0.0f, float(w), float(h), pixels.data(), 0, 0, bw, bh);
    om::RefPtr<ilKVMemoryImg> out = new ilKVMemoryImg(bw, bh, 1, 4, ilUChar, ilInterleaved);
    out->setTile(0, 0, 0, bw, bh, 1, pixels.data(), 0, 0, 0, bw, bh, 1, nullptr);
    return out;
}

}  // namespace

void paintGuideStrokes(ilImage* target, const std::vector<TpGuidePoint>& points, bool closed, float flow) {
    if (target == nullptr || points.empty()) {
        return;
    }
    PaintManager& pm = PaintManager::Instance();
    if (pm.IsInProxyMode(PaintManager::kCurrent)) {
        pm.ExitProxyMode(PaintManager::kCurrent);
    }
    // Everything changed from here on is saved first. The restoring block at the end also runs
    // when no layer stack could be created, so no path between may return early.
    const int32_t savedStack = pm.GetCurrentLayerStackIndex();
    const bool savedUndo = pm.SetUndoSuspended(true);
    const PaintParams savedParams = pm.GetPaintParams();
    const StrokeSettings savedSettings = pm.GetStrokeSettings();
    const int32_t savedTarget = pm.GetPaintTarget();
    const bool savedBlur = pm.blurOverlayOn, savedSharpen = pm.sharpenOverlayOn;
    if (savedBlur) {
        pm.SetBlurOverlay(false, false);
    }
    if (savedSharpen) {
        pm.SetSharpenOverlay(false, false);
    }
    // The guide belongs to the screen: mirrored copies of it would be meaningless.
    Symmetry& symmetry = pm.GetSymmetry();
    const bool savedX = symmetry.IsSymmetryX(), savedY = symmetry.IsSymmetryY();
    const bool savedFree = symmetry.IsFree(), savedRadial = symmetry.IsRadial();
    symmetry.SetSymmetryX(false);
    symmetry.SetSymmetryY(false);
    symmetry.SetFree(false);
    symmetry.SetRadial(false);

    target->validate();
    const int32_t w = target->getWidth(), h = target->getHeight();
    const int32_t slot = pm.CreateLayerStack(nullptr);
    if (slot >= 0) {
        pm.AddLayer(nullptr, nullptr, false, 0, false, slot, 0, 0, false, false, -1, false, -1, true);
        pm.SetCurrentLayerStack(slot);
        pm.SetLayerStackRedrawMode(slot, false, true);
        pm.SetBackgroundColor(PaintColor{0.0f, 0.0f, 0.0f, 0.0f}, true, slot, false);
        pm.EraseCurrentLayer(slot);

        PaintParams params;
        StrokeSettings settings;
        BrushPreset& preset = guidePenPreset();
        TpBrush::applyPresetToPaintParameters(&preset, false, params, settings);
        const float radius = preset.getRadius().maximum * TpToolViewServices::current().uiScaleFactor();
        const float squish = preset.getSquish(), angle = preset.getAngle();
        pm.SetPaintTarget(0);
        // One complete stroke over all points. Only colour and spacing differ between calls; the
        // rest of the parameters stay as the preset set them.
        const auto pass = [&](const PaintColor& colour, float spacing) {
            params.color = colour;
            settings.spacing = spacing;
            settings.interpolate = kGuideStrokeKind;
            pm.SetPaintParams(params, true);
            pm.SetStrokeSettings(settings);
            pm.SetStrokeActive();
            pm.BeginBrushStroke();
            const auto add = [&](const TpGuidePoint& p) {
                if (pm.IsCanvasGrowthAllowed(int32_t(p.x), int32_t(p.y))) {
                    pm.AddBrushStrokePointValues(p.x, p.y, radius, flow, squish, angle, 1.0f, 0.0f, 1.0f,
                                                 1.0f, 1.0f);
                }
            };
            for (const TpGuidePoint& p : points) {
                add(p);
            }
            if (closed) {
                add(points.front());
            }
            pm.EndBrushStroke();
            pm.ClearStrokeActive();
        };
        pm.BeginLayerStackUpdate(slot);
        // White goes first so that the black stroke lands on top of it.
        pass(PaintColor{1.0f, 1.0f, 1.0f, 1.0f}, kWhiteSpacing);
        pass(PaintColor{0.0f, 0.0f, 0.0f, 1.0f}, kBlackSpacing);
        pm.EndLayerStackUpdate(slot);
        pm.InvalidateRect(ilTile{0, 0, 0, w, h, 1}, slot);
        // One layer at full opacity over a transparent background: its pixels are the stack's composite.
        if (LayerStack* stack = pm.GetLayerStack(slot); stack != nullptr && stack->currentLayer != nullptr) {
            if (ilImage* pixels = stack->currentLayer->GetImage()) {
                // The pixels must be copied out here, because the stack that owns them is deleted
                // below.
                target->copyTile(0, 0, 0, w, h, 1, pixels, 0, 0, 0, nullptr, 1);
            }
        }
    }

    // The former stack becomes current again before the temporary one is deleted, so the current
    // index never names a deleted stack. Undo stays suspended until after the deletion.
    pm.SetCurrentLayerStack(savedStack);
    if (slot >= 0) {
        pm.DeleteLayerStackQuietly(slot);
    }
    pm.SetStrokeSettings(savedSettings);
    pm.SetPaintParams(savedParams, true);
    pm.SetPaintTarget(savedTarget);
    if (savedBlur) {
        pm.SetBlurOverlay(true, true);
    }
    if (savedSharpen) {
        pm.SetSharpenOverlay(true, true);
    }
    pm.SetUndoSuspended(savedUndo);
    if (savedStack >= 0) {
        pm.SetLayerStackRedrawMode(savedStack, true, true);
    }
    symmetry.SetSymmetryX(savedX);
    symmetry.SetSymmetryY(savedY);
    symmetry.SetFree(savedFree);
    symmetry.SetRadial(savedRadial);
}

TpDovezUdodCurveRenderer::~TpDovezUdodCurveRenderer() {
    m_picture = nullptr;
    m_transformedPicture = nullptr;
    m_outlineImage = nullptr;
}

// The old picture is dropped first, so a failed load leaves null and not the picture of the
// previous shape.
void TpDovezUdodCurveRenderer::loadPicture() {
    m_picture = nullptr;
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    if (omResourceManager* resources = omResourceManager::current) {
        m_picture = resources->loadImage(m_definition.pictureName(), false);
    }
}

// Loads the picture on first use; after a failed load the next call tries again. The old
// transformed picture is cleared before any early return, so render then shows the line alone.
void TpDovezUdodCurveRenderer::drawPicture() {
    if (m_picture == nullptr) {
        loadPicture();
    }
    m_transformedPicture = nullptr;
    if (m_picture == nullptr) {
        return;
    }
    // The read transform lives in the image: turn a copy, never the loaded picture.
    om::RefPtr<ilKVMemoryImg> work = new ilKVMemoryImg(m_picture.get());
    // Mirroring comes before the turn, on the upright picture; mirroring afterwards would reverse
    // the direction of the angle.
    if (m_definition.isFlipped()) {
        ilKVMemoryImg::mirrorRows(work.get());
    }
    // The picture is stored larger than the curve by the picture scale. With a picture scale of 18
    // and a curve scale of 2 the factor is 2 / 18, about 0.11.
    const float factor = m_definition.scale() / m_definition.pictureScale();
    float degrees = float(double(m_definition.angle()) * 180.0 / std::numbers::pi);
    // Brings the angle into 0 to 360, so -90 becomes 270. Without this transformedCopy would take
    // a negative angle for no turn.
    while (degrees > 360.0f) {
        degrees -= 360.0f;
    }
    while (degrees < 0.0f) {
        degrees += 360.0f;
    }
    m_transformedPicture = transformedCopy(work.get(), factor, factor, degrees);
}

om::RefPtr<ilImage> TpDovezUdodCurveRenderer::render() {
    std::vector<TpGuidePoint> outline;
    m_definition.buildOutline(outline, 0.0f, m_dragging);
    if (outline.empty()) {
        return nullptr;
    }
    // The largest distance from the origin on each axis gives an image symmetric about the origin.
    // With x from -80 to 100, mx is 100, W is 200, w is 256 and dx is 128, so the points land
    // between 48 and 228.
    float mx = 0.0f, my = 0.0f;
    for (const TpGuidePoint& p : outline) {
        mx = std::max(mx, std::fabs(p.x));
        my = std::max(my, std::fabs(p.y));
    }
    const int32_t W = int32_t(2.0f * mx + 0.5f), H = int32_t(2.0f * my + 0.5f);
    const int32_t w = W + 2 * kBorder, h = H + 2 * kBorder;
    if (!PaintManager::Instance().IsCanvasSizeAllowed(w, h)) {
        return nullptr;
    }
    om::RefPtr<ilKVMemoryImg> target = new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved);
    target->validate();
    const float dx = float(W / 2 + kBorder), dy = float(H / 2 + kBorder);
    for (TpGuidePoint& p : outline) {
        p.x += dx;
        p.y += dy;
    }
    paintGuideStrokes(target.get(), outline, true, guidePenPreset().getFlow().maximum);
    if (!m_dragging) {
        // The copy is taken before the picture is blended in, which is what keeps outlineImage
        // free of it.
        m_outlineImage = ilKVMemoryImg::createCopy(target.get());
        drawPicture();
        if (ilImage* picture = m_transformedPicture.get()) {
            picture->validate();
            const int32_t pw = picture->getWidth(), ph = picture->getHeight();
            // Under the line: a transparent pixel takes the picture, an opaque one stays.
            PaintOps ops(target.get(), true);
            ops.set_blend_op(kFactorOneMinusDestinationAlpha, kFactorOne);
            // Both images have the curve's origin at their centre, so centring one in the other
            // lines them up.
            ops.rect_copy((w - pw) / 2, (h - ph) / 2, pw, ph, picture, 0, 0, nullptr, 1.0f, 1.0f);
        }
    }
    return target;
}
