#pragma once
// Splines defined by a formula through a procedural definition: the node list carries only the knots
// (0 .. spans, scaled onto [t0, t1]) and evaluation calls the formula with its exact derivatives.
#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Spline/OgSplineNodes.h"

using og_formula = int (*)(double x, int d, og_spline* spline, double* const* out);

inline og_spline* procedural_spline(int dim, int spans, double t0, double t1, og_formula formula,
                                    og_procedural** record = nullptr) {
    og_spline* s = og_spline_new_knots(dim, nullptr, nullptr, 0, 1, spans, 0, 0, 1);
    for (og_snode* p = og_spline_first_node(s); p != nullptr; p = p->next) {
        if (p->prev == nullptr || p->t != p->prev->t) {
            *p->t = t0 + (t1 - t0) * *p->t / spans;
        }
    }
    og_procedural* definition = og_procedural_new(s, 0.0, 0, nullptr, nullptr, formula, nullptr);
    og_attach(&s->data, definition, OG_ATTACH_PROCEDURAL, sizeof(og_procedural), 2);
    if (record != nullptr) {
        *record = definition;
    }
    return s;
}

// Writes value k of a formula when the caller asked for it.
inline void put(double* const* out, int d, int k, double x, double y, double z = 0.0, int dim = 2) {
    if (k <= d && out[k] != nullptr) {
        out[k][0] = x;
        out[k][1] = y;
        if (dim > 2) {
            out[k][2] = z;
        }
    }
}
