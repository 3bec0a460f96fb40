/*
 * Turns a spline or curve into a new curve or spline, working on copies so that the caller's
 * object stays as it was. The spline conversion copies a spline directly and sends other objects
 * through the curve conversion, then joins the result. The output pointer is cleared first and set
 * after the last test, so a failure leaves it null.
 */
#include "CurveKernel/Objects/OgConvert.h"

#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Curve/OgCurveBuild.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgSettings.h"
#include "CurveKernel/Spline/OgSplineForm.h"

namespace {

// The spline check's rule for a tangent corner at an interior knot.
constexpr int kNotG1Rule = 31;

}  // namespace

int og_object_to_curve(void* obj, og_curve** curve) {
    if (curve == nullptr) {
        return -1;
    }
    *curve = nullptr;
    if (obj == nullptr) {
        return -2;
    }
    og_curve* c = nullptr;
    switch (og_object_class(obj)) {
    case OG_SPLINE:
        c = og_curve_from_spline(static_cast<og_spline*>(og_copy(obj)));
        break;
    case OG_CURVE:
        c = static_cast<og_curve*>(og_copy(obj));
        break;
    default:
        return -3;
    }
    // A failed copy still returns 0, so callers must test the curve as well as the status.
    if (c == nullptr) {
        return 0;
    }
    og_curve_form_reset(c);
    if (og_curve_form_compute(c) < 0) {
        og_free(&c);
        return -9;
    }
    og_curve_split_at_corners(c);
    if (og_checking_enabled() != 0 && og_check(c) != 0) {
        og_free(&c);
        return -99;
    }
    *curve = c;
    return 0;
}

int og_object_to_spline(void* obj, og_spline** spline) {
    if (spline == nullptr) {
        return -1;
    }
    *spline = nullptr;
    if (obj == nullptr) {
        return -2;
    }
    og_spline* s = nullptr;
    if (og_object_class(obj) == OG_SPLINE) {
        s = static_cast<og_spline*>(og_copy(obj));
    } else {
        og_curve* c = nullptr;
        // The curve conversion's separate failure codes all become -3 here.
        if (og_object_to_curve(obj, &c) != 0 || c == nullptr) {
            return -3;
        }
        s = og_curve_to_spline(c);
        // The intermediate curve is freed whether or not the join produced a spline.
        og_free(&c);
    }
    if (s == nullptr) {
        return -3;
    }
    if (og_checking_enabled() == 0) {
        *spline = s;
        return 0;
    }
    // A tangent corner is tolerated because joining curve pieces can leave one; the spline is
    // still handed over, with status 1.
    const int rule = og_check(s);
    if (rule != 0 && rule != kNotG1Rule) {
        og_free(&s);
        return -99;
    }
    *spline = s;
    return rule == 0 ? 0 : 1;
}
