#include "BrushRendering/GuideCurveWalker.h"

#include "BrushRendering/StrokeInterpolator.h"
#include "BrushRendering/StrokeSymmetry.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Objects/OgProgramApi.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineGeometry.h"
#include "CurveKernel/Walkers/CurveInterpolate2D.h"
#include "CurveKernel/Walkers/GuideCurve.h"

namespace npc {

namespace {

// The paint manager's "current stack, current layer".
constexpr int32_t kCurrent = -2;

// Maps every control point of the spline (x and y) from view to layer coordinates in place.
void mapToLayer(og_spline* s) {
    if (s->dim < 2) {
        return;
    }
    for (og_snode* p = s->node0; p != nullptr; p = p->next) {
        if (p->Pw == nullptr) {
            continue;
        }
        // Homogeneous points carry their coordinates times the weight.
        const double w = s->rat < 0 && p->Pw[s->dim] != 0.0 ? p->Pw[s->dim] : 1.0;
        float point[2] = {static_cast<float>(p->Pw[0] / w), static_cast<float>(p->Pw[1] / w)};
        paintManagerViewToLayer(point, kCurrent, kCurrent);
        p->Pw[0] = point[0] * w;
        p->Pw[1] = point[1] * w;
    }
    og_spline_invalidate_box(s);
    og_spline_form_reset(s);
}

}  // namespace

Interpolate2D* makeGuideCurveWalker(Resource* guideCurve) {
    auto* guide = dynamic_cast<GuideCurve*>(guideCurve);
    if (guide == nullptr) {
        return nullptr;
    }
    const og_program_calls& k = CurveInterpolate2D::kernel();
    og_curve* copy = nullptr;
    if (guide->curve() != nullptr) {
        copy = k.curve_copy(guide->curve(), nullptr);
    } else if (guide->spline() != nullptr) {
        copy = k.curve_from_spline(k.copy_spline(guide->spline(), nullptr, nullptr));
    }
    if (copy == nullptr) {
        return nullptr;
    }
    // The guide itself stays in view coordinates for the tool that draws it.
    og_spline* s = copy->bs0;
    for (int i = 0; i < copy->nbs && s != nullptr; ++i, s = s->next) {
        mapToLayer(s);
    }
    og_curve_invalidate(copy);
    og_curve_form_reset(copy);
    return new CurveInterpolate2D(om::RefPtr<OgCurveRef>(new OgCurveRef(copy)));
}

void installGuideCurveWalkers() {
    StrokeInterpolator::setGuideCurveWalkerFactory(&makeGuideCurveWalker);
}

}  // namespace npc
