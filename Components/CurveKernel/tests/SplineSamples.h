#pragma once
// Sampling helpers of the knot and editing tests: points of a spline through the generic evaluation,
// the largest distance between two splines over a parameter map, and small spline fixtures.
#include <cmath>
#include <functional>
#include <vector>

#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "KernelFixture.h"

inline std::vector<double> point_of(og_spline* s, double t, int side = 1) {
    std::vector<double> P(static_cast<size_t>(s->dim));
    double* out[1] = {P.data()};
    og_evaluate(t, s, side, 0, out);
    return P;
}

inline double distance(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    }
    return std::sqrt(sum);
}

inline double domain_start(const og_spline* s) {
    return *s->node0->t;
}

inline double domain_end(const og_spline* s) {
    return *s->noden->t;
}

// Largest distance between a at t and b at map(t), over samples spread across a's domain (ends
// included, each sample on both sides).
inline double deviation(og_spline* a, og_spline* b, const std::function<double(double)>& map = nullptr,
                        int samples = 97) {
    double t0 = domain_start(a), t1 = domain_end(a), worst = 0.0;
    for (int i = 0; i <= samples; ++i) {
        double t = t0 + (t1 - t0) * i / samples;
        double u = map ? map(t) : t;
        for (int side : {1, -1}) {
            worst = std::fmax(worst, distance(point_of(a, t, side), point_of(b, u, side)));
        }
    }
    return worst;
}

// A spline with the given knots from the leftmost node and control points (width doubles each).
inline og_spline* spline_from(int dim, int m, int rat, const std::vector<double>& knots,
                              const std::vector<double>& points) {
    const int n = static_cast<int>(knots.size()) - 2 * m + 1;
    og_spline* s = og_spline_new(dim, nullptr, nullptr, 0, m, n, rat, -2);
    const int w = og_spline_width(s);
    size_t i = 0;
    for (og_snode* p = og_spline_first_node(s); p != nullptr; p = p->next, ++i) {
        if (p->prev != nullptr && *p->prev->t == knots[i]) {
            p->t = p->prev->t;
        } else {
            og_snode_new_knot(p, knots[i]);
        }
    }
    i = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, i += static_cast<size_t>(w)) {
        for (int c = 0; c < w; ++c) {
            p->Pw[c] = points[i + static_cast<size_t>(c)];
        }
    }
    return s;
}

// A closed cubic (or degree m) with periodic control data: n spans of length 1 from 0, points on an
// ellipse repeating after n, weights 1 + (i mod n) / 10 when rational.
inline og_spline* periodic_spline(int m, int n, int rat = 0) {
    og_spline* s = og_spline_new_knots(2, nullptr, nullptr, 0, m, n, rat, 2, 1);
    int i = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, ++i) {
        int j = i % n;
        double a = 2.0 * M_PI * j / n;
        p->Pw[0] = 2.0 * std::cos(a) + 0.3 * (j % 2);
        p->Pw[1] = std::sin(a);
        if (rat != 0) {
            p->Pw[2] = 1.0 + j / 10.0;
        }
    }
    return s;
}
