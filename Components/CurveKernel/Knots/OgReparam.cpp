/*
 * Linear maps and the rational map change knot values in place, while the nodes and their sharing
 * stay as they are. map_knots carries the linear maps and touches each shared value once, then
 * drops the attached data. The rational map is defined on [0, 1], so og_spline_mobius normalises
 * the domain, calls og_spline_mobius_unit and maps back. Moving a parameter and prescribing end
 * weights both come down to finding the factor x for that map.
 */
#include "CurveKernel/Knots/OgReparam.h"

#include <cmath>

#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Knots/OgKnotInsert.h"
#include "CurveKernel/Objects/OgPool.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Curve/OgSplineDegree.h"
#include "CurveKernel/Spline/OgSplineNodes.h"

namespace {

bool reparam_complete(const og_spline* s) {
    return s != nullptr && s->node0 != nullptr && s->noden != nullptr && s->node0->t != nullptr &&
           s->noden->t != nullptr;
}

// fn applied to every knot value once, from the leftmost node.
template <class Fn>
void map_knots(og_spline* s, Fn fn) {
    for (og_snode* p = og_spline_first_node(s); p != nullptr; p = p->next) {
        // Addresses are compared, not values: three nodes sharing one knot would otherwise have a
        // shift by 1 applied three times.
        if (p->t != nullptr && (p->prev == nullptr || p->prev->t != p->t)) {
            *p->t = fn(*p->t);
        }
    }
    og_detach_all(&s->data);
}

}  // namespace

void og_spline_normalize_domain(og_spline* s) {
    const og_spline_edit_scope edit(s);
    if (!reparam_complete(s)) {
        return;
    }
    // The old start is kept by value here and in the other linear maps, because the mapping
    // overwrites the very knot it came from.
    const double t0 = *s->node0->t, length = *s->noden->t - t0;
    if (length < OG_EPS) {
        map_knots(s, [t0](double v) { return v - t0; });
        return;
    }
    map_knots(s, [t0, length](double v) { return (v - t0) / length; });
    *s->node0->t = 0.0;
    *s->noden->t = 1.0;
}

void og_spline_map_domain(og_spline* s, double a, double b) {
    const og_spline_edit_scope edit(s);
    if (!reparam_complete(s)) {
        return;
    }
    const double t0 = *s->node0->t, length = *s->noden->t - t0;
    // An empty domain cannot be stretched, so it is only moved to a and b goes unused.
    if (length == 0.0) {
        map_knots(s, [t0, a](double v) { return v - t0 + a; });
        return;
    }
    const double f = (b - a) / length;
    map_knots(s, [t0, a, f](double v) { return a + (v - t0) * f; });
    *s->node0->t = a;
    *s->noden->t = b;
}

void og_spline_from_unit_domain(og_spline* s, double a, double b) {
    const og_spline_edit_scope edit(s);
    if (!reparam_complete(s)) {
        return;
    }
    map_knots(s, [a, b](double v) { return (1.0 - v) * a + v * b; });
    *s->node0->t = a;
    *s->noden->t = b;
}

int og_spline_mobius_unit(og_spline* s, double x) {
    const og_spline_edit_scope edit(s);
    if (!reparam_complete(s) || s->m < 1) {
        return 0;
    }
    const int before = s->rat;
    // The polynomial case needs a weight to multiply, and the nonhomogeneous form lets that weight
    // change without touching the coordinates. The homogeneous form is restored below only when
    // the spline came in that way.
    og_spline_make_rational(s);
    og_spline_to_nonhomogeneous(s);
    const int m = s->m, d = s->dim;
    // Interior knot runs of the domain, from the run after node0's to the one before noden's.
    auto interior = [s](auto fn) {
        og_snode* p = s->node0;
        while (p->next != nullptr && p->next->t == p->t) {
            p = p->next;
        }
        for (p = p->next; p != nullptr && p->t != s->noden->t; p = p->next) {
            if (p->prev->t != p->t) {
                fn(p);
            }
        }
    };
    // The ends 0 and 1 are fixed points of the map and are left out. With x = 3 the knot 0.5
    // becomes 0.5 / (-1 + 3) = 0.25.
    interior([x](og_snode* p) { *p->t = *p->t / ((1.0 - x) * *p->t + x); });
    // A one-span spline of weights alone, with coefficients 1, x, x^2 up to x^m. Inserting the
    // already mapped knots refines it to the spans of s, so its coefficients pair up with the
    // control points as factors for their weights.
    og_spline* weights = og_pool_spline_new(m, 0, 0, 1);
    double value = 1.0;
    for (og_snode* p = weights->node0; p != nullptr; p = p->next) {
        p->Pw[0] = value;
        value *= x;
    }
    interior([weights](og_snode* p) { og_spline_insert_knot(*p->t, og_knot_multiplicity(p), weights, 0.0); });
    int result = 0;
    if (weights->n == s->n) {
        og_snode* q = weights->node0;
        for (og_snode* p = s->node0; p != nullptr && q != nullptr; p = p->next, q = q->next) {
            p->Pw[d] *= q->Pw[0];
        }
        result = 1;
    }
    og_pool_spline_free(&weights);
    if (before < 0) {
        og_spline_to_homogeneous(s);
    }
    og_detach_all(&s->data);
    return result;
}

int og_spline_mobius(og_spline* s, double x) {
    const og_spline_edit_scope edit(s);
    if (!reparam_complete(s)) {
        return 0;
    }
    const double a = *s->node0->t, b = *s->noden->t;
    og_spline_normalize_domain(s);
    int result = og_spline_mobius_unit(s, x);
    // The domain is restored whatever the result of the map.
    og_spline_from_unit_domain(s, a, b);
    return result;
}

int og_spline_move_parameter(og_spline* s, double a, double b) {
    const og_spline_edit_scope edit(s);
    if (!reparam_complete(s)) {
        return 0;
    }
    const double c = *s->node0->t, d = *s->noden->t;
    // Solves the map for x so that a goes to b: on [0, 1], a = 0.5 and b = 0.25 give 0.5 * 0.75 /
    // (0.25 * 0.5) = 3. Both should lie strictly inside the domain, or a factor becomes 0.
    return og_spline_mobius(s, (a - c) * (d - b) / ((b - c) * (d - a)));
}

int og_spline_set_end_weights(og_spline* s, double a, double b) {
    const og_spline_edit_scope edit(s);
    if (!reparam_complete(s) || s->m < 1) {
        return 0;
    }
    double* last = og_spline_last_point(s);
    if (s->node0->Pw == nullptr || last == nullptr) {
        return 0;
    }
    const int dim = s->dim;
    double c = s->rat != 0 ? s->node0->Pw[dim] : 1.0;
    double d = s->rat != 0 ? last[dim] : 1.0;
    // Nothing to do, and returning here keeps a polynomial spline polynomial.
    if (a == 1.0 && b == 1.0 && c == 1.0 && d == 1.0) {
        return 1;
    }
    // The map leaves the first weight and multiplies the last by x^m, so x is the m-th root of
    // this ratio. For degree 2 with weights 1, 1, 1 and wanted ends 1 and 4, x is 2 and the
    // weights become 1, 2, 4.
    double ratio = b / (a / c * d);
    if (!(ratio > 0.0) || !std::isfinite(ratio)) {
        return 0;
    }
    double x = std::exp(std::log(ratio) / s->m);
    if (og_spline_mobius(s, x) == 0) {
        return 0;
    }
    // Scaling every weight alike keeps the curve; homogeneous points scale as a whole.
    const double f = a / c;
    // Fetched again, since the map may have replaced the points when it made the spline rational.
    last = og_spline_last_point(s);
    for (og_snode* p = s->node0; p != nullptr; p = p->next) {
        if (p->Pw == nullptr) {
            continue;
        }
        for (int i = s->rat < 0 ? 0 : dim; i <= dim; ++i) {
            p->Pw[i] *= f;
        }
    }
    auto set_weight = [s, dim](double* P, double w) {
        // The coordinates are rescaled while the old weight is still in place, so the Cartesian
        // point does not move when the weight is set exactly.
        if (s->rat < 0 && P[dim] != 0.0) {
            for (int i = 0; i < dim; ++i) {
                P[i] *= w / P[dim];
            }
        }
        P[dim] = w;
    };
    set_weight(s->node0->Pw, a);
    set_weight(last, b);
    return 1;
}

void og_curve_map_domain(og_curve* curve, double a, double b) {
    if (curve == nullptr || curve->bs0 == nullptr) {
        return;
    }
    og_spline* first = curve->bs0;
    og_spline* last = first->prev != nullptr ? first->prev : first;
    if (!reparam_complete(first) || !reparam_complete(last)) {
        return;
    }
    const double c0 = *first->node0->t, c1 = *last->noden->t;
    const double f = c1 != c0 ? (b - a) / (c1 - c0) : 0.0;
    auto image = [&](double v) { return a + (v - c0) * f; };
    og_spline* s = first;
    do {
        if (reparam_complete(s)) {
            // The two outer ends take a and b directly, free of rounding. Joints go through one
            // formula, so neighbours with equal parameters still meet: mapping [0, 4] onto [0, 2]
            // sends a joint at 1 to 0.5 on both sides.
            double lo = s == first ? a : image(*s->node0->t);
            double hi = s == last ? b : image(*s->noden->t);
            og_spline_map_domain(s, lo, hi);
        }
        s = s->next;
    } while (s != nullptr && s != first);
}
