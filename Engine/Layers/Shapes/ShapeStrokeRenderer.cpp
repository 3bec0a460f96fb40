#include "Layers/Shapes/ShapeStrokeRenderer.h"

#include <cmath>

#include "BrushRendering/Stamp.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Shapes/Shape.h"
#include "Layers/Shapes/ShapeCurves.h"
#include "Layers/Shapes/ShapeImageParms.h"
#include "PaintOps/PaintOps.h"

ShapeStrokeRenderer::ShapeStrokeRenderer(const ShapeRenderer* source) {
    CopyStateFrom(source);
}

void ShapeStrokeRenderer::BuildMask(Shape* shape) {
    if (!maskDirty || shape == nullptr || shape->GetStrokeCurve() == nullptr) {
        return;
    }
    om::RefPtr<ilImage> mask = NewShapeMask();
    SetMaskImage(mask.get());
    ShapeImageParms* parms = shape->GetParms();
    if (parms != nullptr && parms->strokeEnabled) {
        const PaintParams& brush = parms->paintParams;
        om::RefPtr<Stamp> stamp(new Stamp);
        stamp->SetFlow(std::fmin(std::fmax(parms->strokeFlow, 0.0f), 1.0f));
        stamp->SetRadius(std::isfinite(brush.maximumRadius) ? brush.maximumRadius : 0.01f);
        stamp->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        stamp->SetProfileId(brush.stampProfile);
        stamp->SetProfile(makeStampProfile(brush.stampProfile, stamp->GetRadius()).get());

        om::RefPtr<PaintOps> ops(new PaintOps(maskImage.get(), true));
        ops->set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
        ops->begin_paint();
        innermostPaintOps(*ops).clip =
            parms->regionEnabled ? parms->region : ilTile{-4096, -4096, 0, 8192, 8192, 1};
        ops->end_paint();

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
        if (!(std::fabs(v) < kLimit)) {
            return box;
        }
    }
    const float h = float(int32_t(r + 1.0f));
    box.x = int32_t(minX - 2.0f - h);
    box.y = int32_t(minY - 2.0f - h);
    box.nx = int32_t(maxX + 4.0f + 2.0f * h) - box.x + 1;
    box.ny = int32_t(maxY + 4.0f + 2.0f * h) - box.y + 1;
    box.z = 0;
    box.nz = 1;
    return box;
}
