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
#include "Tools/Guides/GuideLine.h"
#include "Tools/Guides/GuidePresets.h"

namespace {

// The stroke kind of a line that follows a guide.
constexpr int32_t kGuideStrokeKind = 2;

}  // namespace

void paintGuideStrokes(ilImage* target, const std::vector<TpGuidePoint>& points, bool closed, TpGuideFlow flow) {
    drawGuideLine(target, points, closed, kGuideStrokeKind, flow);
}

om::RefPtr<ilImage> transformedGuidePicture(ilImage* picture, float sx, float sy, float degrees, bool mirror) {
    if (picture == nullptr) {
        return nullptr;
    }
    // The read transform lives in the image: turn a copy, never the loaded picture.
    om::RefPtr<ilKVMemoryImg> work = new ilKVMemoryImg(picture);
    if (mirror) {
        ilKVMemoryImg::mirrorRows(work.get());
    }
    while (degrees > 360.0f) {
        degrees -= 360.0f;
    }
    while (degrees < 0.0f) {
        degrees += 360.0f;
    }
    const int32_t w = work->size.x, h = work->size.y;
    if (w <= 0 || h <= 0 || work->size.c != 4) {
        return nullptr;
    }
    ilImage::setReadTransform(work.get(), sx, sy, degrees < 0.001f ? 0.0f : degrees, w / 2.0f, h / 2.0f);
    int32_t bw = 0, bh = 0, bx = 0, by = 0;
    work->transformedBounds(0.0f, 0.0f, float(w), float(h), bw, bh, bx, by);
    if (bw <= 0 || bh <= 0 || !PaintManager::Instance().IsCanvasSizeAllowed(bw, bh)) {
        return nullptr;
    }
    std::vector<uint8_t> pixels(size_t(bw) * size_t(bh) * 4, 0);
    work->readResampled(0.0f, 0.0f, float(w), float(h), pixels.data(), 0, 0, bw, bh);
    om::RefPtr<ilKVMemoryImg> out = new ilKVMemoryImg(bw, bh, 1, 4, ilUChar, ilInterleaved);
    out->setTile(0, 0, 0, bw, bh, 1, pixels.data(), 0, 0, 0, bw, bh, 1, nullptr);
    return out;
}

void composeGuidePictureUnder(ilImage* target, ilImage* picture) {
    if (target == nullptr || picture == nullptr) {
        return;
    }
    picture->validate();
    const int32_t w = target->getWidth(), h = target->getHeight();
    const int32_t pw = picture->getWidth(), ph = picture->getHeight();
    // Under the line: a transparent pixel takes the picture, an opaque one stays.
    PaintOps ops(target, true);
    ops.set_blend_op(kFactorOneMinusDestinationAlpha, kFactorOne);
    ops.rect_copy((w - pw) / 2, (h - ph) / 2, pw, ph, picture, 0, 0, nullptr, 1.0f, 1.0f);
}

TpDovezUdodCurveRenderer::~TpDovezUdodCurveRenderer() {
    m_picture = nullptr;
    m_transformedPicture = nullptr;
    m_outlineImage = nullptr;
}

void TpDovezUdodCurveRenderer::loadPicture() {
    m_picture = nullptr;
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    if (omResourceManager* resources = omResourceManager::current) {
        m_picture = resources->loadImage(m_definition.pictureName(), false);
    }
}

void TpDovezUdodCurveRenderer::drawPicture() {
    if (m_picture == nullptr) {
        loadPicture();
    }
    m_transformedPicture = nullptr;
    if (m_picture == nullptr) {
        return;
    }
    const float factor = m_definition.scale() / m_definition.pictureScale();
    const float degrees = float(double(m_definition.angle()) * 180.0 / std::numbers::pi);
    m_transformedPicture = transformedGuidePicture(m_picture.get(), factor, factor, degrees, m_definition.isFlipped());
}

om::RefPtr<ilImage> TpDovezUdodCurveRenderer::render() {
    std::vector<TpGuidePoint> outline;
    m_definition.buildOutline(outline, 0.0f, m_dragging);
    if (outline.empty()) {
        return nullptr;
    }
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
    paintGuideStrokes(target.get(), outline, true, TpGuideFlow::kMaximum);
    if (!m_dragging) {
        m_outlineImage = ilKVMemoryImg::createCopy(target.get());
        drawPicture();
        composeGuidePictureUnder(target.get(), m_transformedPicture.get());
    }
    return target;
}
