/*
 * Builds the coverage of a stroke by painting it with the brush engine and keeping the alpha.
 * BuildMask sets up a white stamp, layStamps places it along the curve in a scratch image, and
 * drawCoverage moves the alpha into a new mask, band by band. GetBounds limits what reaches the
 * mask, so its padding and its refusals decide what can be seen. Composite then draws the
 * generated image through the finished mask.
 */
#include "Layers/Shapes/ShapeStrokeRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "BrushRendering/DrawStampParams.h"
#include "BrushRendering/Stamp.h"
#include "BrushRendering/StampRenderer.h"
#include "BrushRendering/StrokeInterpolator.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Shapes/Shape.h"
#include "Layers/Shapes/ShapeCurves.h"
#include "Layers/Shapes/ShapeImageParms.h"
#include "PaintOps/PaintOps.h"

ShapeStrokeRenderer::ShapeStrokeRenderer(const ShapeRenderer* source) {
    CopyStateFrom(source);
}

namespace {

// Rows of the dab image turned into coverage per pass: bounds the scratch memory of a tall stroke.
constexpr int32_t kCoverageBand = 64;

// The brush engine's own dab spacing for a stamp of this radius at full pressure.
double dabSpacing(float radius) {
    // Asking the engine's interpolator keeps the gaps between dabs equal to those of a painted
    // stroke of the same radius.
    npc::StrokeInterpolator spacing;
    spacing.updateSpacing(radius);
    return double(spacing.spacing());
}

// Lays one white stamp of the parameters' brush at every point along the stroke curve into a
// four-channel scratch image; answers it, or null when no stamp was laid.
om::RefPtr<ilImage> layStamps(const ShapeImageParms& parms, const Stamp& stamp, og_curve* curve) {
    const float radius = stamp.GetRadius();
    const std::vector<double> points = shapecurves::PointsAlong(curve, dabSpacing(radius));
    if (points.empty()) {
        return nullptr;
    }
    om::RefPtr<ilImage> dabs(new ilSmartImage(ilPixel()));
    npc::StampRenderer renderer(dabs, nullptr);
    // Works on a copy, so the shape's own brush keeps its colour. White without smearing or
    // cloning makes the dabs depend on the stamp alone and not on other pixels.
    PaintParams brush = parms.paintParams;
    brush.color = PaintColor{1.0f, 1.0f, 1.0f, 1.0f};
    brush.smear = false;
    brush.cloneFromLayer = false;
    renderer.setPaintParams(&brush);
    renderer.getStamp() = stamp;
    renderer.begin(0);  // Normal
    // Points are stored as x, y pairs; the bound on i + 1 ignores a last value without a partner.
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        renderer.draw(npc::DrawStampParams{float(points[i]), float(points[i + 1]), radius, stamp.GetFlow(), 1.0f,
                                           0.0f, 1.0f, 1.0f, 1.0f});
    }
    renderer.end();
    return dabs;
}

// The alpha of the laid stamps within box, drawn as coverage onto the mask through ops.
void drawCoverage(ilImage* dabs, const ilTile& box, PaintOps& ops) {
    std::vector<uint8_t> rgba;
    // A box from y = 10 with 150 rows is handled as bands at 10, 74 and 138, of 64, 64 and 22
    // rows.
    for (int32_t y = box.y; y < box.y + box.ny; y += kCoverageBand) {
        const int32_t rows = std::min(kCoverageBand, box.y + box.ny - y);
        rgba.assign(size_t(box.nx) * size_t(rows) * 4, 0);
        // A band that cannot be read is left out, and the ones after it are still drawn.
        if (dabs->getTile(box.x, y, 0, box.nx, rows, 1, rgba.data(), box.x, y, 0, box.nx, rows, 1, nullptr) != 0) {
            continue;
        }
        om::RefPtr<ilKVMemoryImg> coverage(new ilKVMemoryImg(box.nx, rows, 1, 1, ilUChar, ilInterleaved));
        coverage->validate();
        auto* out = static_cast<uint8_t*>(coverage->pixelData);
        if (out == nullptr) {
            return;
        }
        bool any = false;
        for (size_t i = 0, n = size_t(box.nx) * size_t(rows); i < n; ++i) {
            out[i] = rgba[4 * i + 3];
            any = any || out[i] != 0;
        }
        // With the operator set in BuildMask, zero coverage would leave the mask as it is, so a
        // blank band is not drawn.
        if (any) {
            ops.rect_copy(box.x, y, box.nx, rows, coverage.get(), 0, 0, nullptr, 1.0f, 1.0f);
        }
    }
}

}  // namespace

void ShapeStrokeRenderer::BuildMask(Shape* shape) {
    // Without a curve the flag stays set and the old mask is kept, so the build runs once a curve
    // exists.
    if (!maskDirty || shape == nullptr || shape->GetStrokeCurve() == nullptr) {
        return;
    }
    // Starting from a new image leaves alone an old mask that another renderer shares. With the
    // stroke disabled this empty mask is the result.
    om::RefPtr<ilImage> mask = NewShapeMask();
    SetMaskImage(mask.get());
    ShapeImageParms* parms = shape->GetParms();
    if (parms != nullptr && parms->strokeEnabled) {
        const PaintParams& brush = parms->paintParams;
        om::RefPtr<Stamp> stamp(new Stamp);
        // fmax and fmin return the other operand for a NaN, so a NaN flow becomes 0 here.
        stamp->SetFlow(std::fmin(std::fmax(parms->strokeFlow, 0.0f), 1.0f));
        stamp->SetRadius(std::isfinite(brush.maximumRadius) ? brush.maximumRadius : 0.01f);
        stamp->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        stamp->SetProfileId(brush.stampProfile);
        // Has to follow SetRadius, because the profile is made for the radius the stamp reports.
        stamp->SetProfile(makeStampProfile(brush.stampProfile, stamp->GetRadius()).get());

        om::RefPtr<PaintOps> ops(new PaintOps(maskImage.get(), true));
        ops->set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
        ops->begin_paint();
        const ilTile limits = parms->regionEnabled ? parms->region : ilTile{-4096, -4096, 0, 8192, 8192, 1};
        innermostPaintOps(*ops).clip = limits;
        if (om::RefPtr<ilImage> dabs = layStamps(*parms, *stamp, shape->GetStrokeCurve())) {
            // The soft edge of a stamp may reach past the stroke's stated box; the box holds.
            ilTile drawn{0, 0, 0, 0, 0, 1};
            if (ilSmartImage* smart = ilSmartImage::isSmartImage(dabs.get())) {
                smart->getDataBounds(drawn);
            }
            const ilTile box = ilTile::intersection(ilTile::intersection(drawn, limits), GetBounds(shape));
            if (!box.isEmpty()) {
                drawCoverage(dabs.get(), box, *ops);
            }
        }
        ops->end_paint();

        // With isFill false this returns at once: the inversion of a shape applies to its fill and
        // not to its stroke.
        parms->FinishMask(maskImage.get(), false);
        if (ilSmartImage* smart = ilSmartImage::isSmartImage(maskImage.get())) {
            smart->shrinkWrap(false);
        }
    }
    maskDirty = false;
}

void ShapeStrokeRenderer::Composite(PaintOps* target, Shape* shape) {
    if (shape == nullptr || !maskImage || shape->GetParms() == nullptr) {
        return;
    }
    ilTile bounds{0, 0, 0, 0, 0, 1};
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(maskImage.get())) {
        smart->getDataBounds(bounds);
    }
    // The image is requested at the size of the mask's data, since CompositeThroughMask lays its
    // origin on the corner of that data.
    ilImage* generated = shape->GetParms()->GenerateStroke(bounds.nx, bounds.ny);
    CompositeThroughMask(maskImage.get(), generated, target);
}

ilTile ShapeStrokeRenderer::GetBounds(Shape* shape) {
    ilTile box{0, 0, 0, 0, 0, 0};
    ShapeCurveBox curveBox;
    if (shape == nullptr || shape->GetParms() == nullptr ||
        !shapecurves::BoundingBox(shape->GetStrokeCurve(), curveBox)) {
        return box;
    }
    const float minX = float(curveBox.minimum[0]), minY = float(curveBox.minimum[1]);
    const float maxX = float(curveBox.maximum[0]), maxY = float(curveBox.maximum[1]);
    const float r = shape->GetParms()->paintParams.maximumRadius;
    constexpr float kLimit = 1.0e6f;
    for (const float v : {minX, minY, maxX, maxY, r}) {
        // Written as a negated comparison so that NaN fails too; converting such values to int32_t
        // below would be undefined.
        if (!(std::fabs(v) < kLimit)) {
            return box;
        }
    }
    // For radius 4, h is 5. A curve from x = 100 to 200 then gives box.x = 93 and a right edge of
    // 214, so nx = 122.
    const float h = float(int32_t(r + 1.0f));
    box.x = int32_t(minX - 2.0f - h);
    box.y = int32_t(minY - 2.0f - h);
    box.nx = int32_t(maxX + 4.0f + 2.0f * h) - box.x + 1;
    box.ny = int32_t(maxY + 4.0f + 2.0f * h) - box.y + 1;
    box.z = 0;
    box.nz = 1;
    return box;
}
