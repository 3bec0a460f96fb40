/*
 * Distances between points, lines, planes, segments and parallelograms, built up in layers: the
 * point projections stand alone, the segment pair feeds the segment against a parallelogram, and
 * that in turn feeds the tolerance test between two parallelograms. Apart from the two
 * point-to-segment projections, which take end points, the routines take a start, a direction and
 * a length. Their formulas leave out any division by the size of a direction or normal, so these
 * must be unit vectors. Several results are squared distances, and callers take the root
 * themselves.
 */
#include "CurveKernel/Math/OgDistance.h"

#include <cmath>

#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Math/OgVector.h"

// The length of w x d is |w| times the sine of the angle between them, which is the distance to
// the line only when d has length 1.
double og_point_line_distance(const double* p, const double* q, const double* d) {
    double w[3];
    og_vec_sub(p, q, w, 3);
    return og_cross_length(w, d);
}

// The result is signed, positive on the side the normal points to, and out is p moved back along
// the normal by that amount.
double og_project_point_plane(const double* p, const double* q, const double* normal, double* out) {
    double s = og_vec_dot_diff(p, q, normal, 3);
    og_vec_sub_scaled(p, s, normal, out, 3);
    return s;
}

double og_point_plane_distance_abs(const double* p, const double* q, const double* normal, int n) {
    return std::fabs(og_vec_dot_diff(p, q, normal, n));
}

// Projects onto the whole line, so t may fall outside [0, 1]. For a = (0,0), b = (4,0), p = (1,3):
// s = 4 / 4 = 1, t = 0.25, the foot is (1,0) and the distance 3. Ends that nearly coincide give
// status 1, t = 0 and a as the foot, which avoids dividing by len.
double og_project_point_segment(const double* a, const double* b, const double* p, double* foot, double* t,
                                int n, int* status) {
    *status = 0;
    double len2 = og_vec_dist2(a, b, n);
    double len = std::sqrt(len2);
    double dist2 = 0.0;
    if (len2 < OG_ZERO_LENGTH2 || len < OG_TEN_EPS) {
        *t = 0.0;
        *status = 1;
        for (int i = 0; i < n; ++i) {
            double f = a[i];
            double e = f - p[i];
            dist2 += e * e;
            foot[i] = f;
        }
        return std::sqrt(dist2);
    }
    // s = (P - A) . u with u = (B - A) / len
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        s += (p[i] - a[i]) * (b[i] - a[i]);
    }
    s /= len;
    *t = s / len;
    for (int i = 0; i < n; ++i) {
        double f = a[i] + s * ((b[i] - a[i]) / len);
        double e = f - p[i];
        dist2 += e * e;
        foot[i] = f;
    }
    return std::sqrt(dist2);
}

// Status 2 marks a foot moved to an end, 0 a foot within the segment and 1 a degenerate segment,
// whose t = 0 passes both tests unchanged. The points are read again after the first projection
// has written foot, so foot must not share storage with a, b or p.
double og_project_point_segment_clamped(const double* a, const double* b, const double* p, double* foot,
                                        double* t, int n, int* status) {
    double d = og_project_point_segment(a, b, p, foot, t, n, status);
    const double* end = nullptr;
    if (*t < 0.0) {
        end = a;
        *t = 0.0;
    } else if (*t > 1.0) {
        end = b;
        *t = 1.0;
    }
    if (end == nullptr) {
        return d;
    }
    *status = 2;
    double dist2 = 0.0;
    for (int i = 0; i < n; ++i) {
        double f = end[i];
        double e = p[i] - f;
        dist2 += e * e;
        foot[i] = f;
    }
    return std::sqrt(dist2);
}

namespace {

// |(Q + o V) - (P + t U)|^2
double pair_distance2(const double* p, const double* u, double t, const double* q, const double* v, double o,
                      int n) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        double e = (q[i] + o * v[i]) - (p[i] + t * u[i]);
        s += e * e;
    }
    return s;
}

}  // namespace

// With w = q - p, the closest points of the two lines satisfy t = l + o f and o = t f - m, where f
// is the cosine between the directions. Each formula also gives the best value of one parameter
// when the other is held fixed, which is how the clamping below uses them.
double og_segment_segment_distance2(const double* p, const double* u, double len1, const double* q,
                                    const double* v, double len2, double* t_out, double* o_out,
                                    double* t2_out, double* o2_out, int* parallel_out, int* single_out,
                                    int n) {
    double f = og_vec_dot(u, v, n);
    double l = 0.0, m = 0.0;
    for (int i = 0; i < n; ++i) {
        double w = q[i] - p[i];
        l += w * u[i];
        m += w * v[i];
    }
    double t, o, t2 = 0.0, o2 = 0.0;
    int parallel, single;
    double result;
    // 1 - f * f is the squared sine between the directions and the divisor for t, so nearly
    // parallel pairs take the other branch.
    if (1.0 - f * f > OG_TEN_EPS) {
        parallel = 0;
        single = 1;
        t = (l - m * f) / (1.0 - f * f);
        o = t * f - m;
        double tc = og_clamp(t, 0.0, len1);
        double oc = og_clamp(o, 0.0, len2);
        double moved_t = std::fabs(tc - t), moved_o = std::fabs(oc - o);
        // The parameter that overshot its segment more stays on its bound and the other is solved
        // again. Holding the other one instead would shift this one by at most |f| < 1 times the
        // smaller overshoot, too little to bring it back inside. On a tie the same argument leaves
        // both at their clamped values.
        if (moved_t > moved_o) {
            t = tc;
            o = og_clamp(t * f - m, 0.0, len2);
        } else if (moved_o > moved_t) {
            o = oc;
            t = og_clamp(o * f + l, 0.0, len1);
        } else {
            t = tc;
            o = oc;
        }
        result = pair_distance2(p, u, t, q, v, o, n);
    } else {
        parallel = 1;
        // lo and hi are the positions of the second segment's two ends measured along the first,
        // swapped when the directions oppose. They are compared with [0, len1] to tell a gap
        // beyond either end from an overlap.
        double lo = l, hi = l + f * len2;
        if (hi < lo) {
            double x = lo;
            lo = hi;
            hi = x;
        }
        if (len1 < lo) {
            single = 1;
            t = len1;
            o = f > 0.0 ? 0.0 : len2;
            result = pair_distance2(p, u, t, q, v, o, n);
        } else if (hi < 0.0) {
            single = 1;
            t = 0.0;
            o = f > 0.0 ? len2 : 0.0;
            result = pair_distance2(p, u, t, q, v, o, n);
        } else {
            // The segments overlap along the line: the ends of the overlap bound the closest stretch.
            t = lo > 0.0 ? lo : 0.0;
            // For p = 0, u = v = x, len1 = 4, q = (1,2,0) and len2 = 10: l = m = 1, lo = 1 and hi
            // = 11. The overlap runs from t = 1, o = 0 to t2 = 4, o2 = 3, both squared distances
            // are 4, and single is 0.
            o = t * f - m;
            double da = pair_distance2(p, u, t, q, v, o, n);
            t2 = hi < len1 ? hi : len1;
            o2 = t2 * f - m;
            double db = pair_distance2(p, u, t2, q, v, o2, n);
            // When just one end of the overlap touches, within 1e-6 in distance, that end is
            // reported as the single closest pair. Otherwise both pairs stand and the result is
            // the mean of their squared distances.
            if (da > 1e-12 && 1e-12 >= db) {
                t = t2;
                o = o2;
                single = 1;
                result = db;
            } else if (db > 1e-12 && 1e-12 >= da) {
                single = 1;
                result = da;
            } else {
                single = 0;
                result = (da + db) / 2.0;
            }
        }
    }
    if (t_out != nullptr) {
        *t_out = t;
    }
    if (o_out != nullptr) {
        *o_out = o;
    }
    if (t2_out != nullptr) {
        *t2_out = t2;
    }
    if (o2_out != nullptr) {
        *o2_out = o2;
    }
    if (parallel_out != nullptr) {
        *parallel_out = parallel;
    }
    if (single_out != nullptr) {
        *single_out = single;
    }
    return result;
}

// Splits the squared distance into a part along s and a part in the plane of u and v, so s must be
// a unit vector perpendicular to both. params receives two values, the position on the first
// segment and then on the second. With p = 0, u = x, v = y, s = z, q = (2,-1,3), len1 = 5 and len2
// = 4, the lines cross at 2 and 1 and the result is 0 + 9.
double og_segment_segment_distance2_plane(const double* p, const double* u, const double* v, const double* s,
                                          double len1, double len2, const double* q, double* params) {
    double w[3], us[3], vs[3];
    og_vec_sub(q, p, w, 3);
    og_vec_cross(u, s, us);
    og_vec_cross(v, s, vs);
    double e = og_vec_dot(v, us, 3);
    double ws = og_vec_dot(w, s, 3);
    if (std::fabs(e) < OG_TEN_EPS) {
        // Parallel directions have no crossing point in the plane.
        double t = 0.0, o = 0.0;
        double d2 = og_segment_segment_distance2(p, u, len1, q, v, len2, &t, &o, nullptr, nullptr, nullptr,
                                                 nullptr, 3);
        params[0] = t;
        params[1] = o;
        // This value already contains the offset along s, so ws is not added to it.
        return d2;
    }
    // Crossing point of the two lines seen along S.
    double g0 = -og_vec_dot(w, vs, 3) / e;
    double l0 = -og_vec_dot(w, us, 3) / e;
    double f = og_vec_dot(u, v, 3);
    bool g_inside = g0 >= 0.0 && g0 <= len1;
    bool l_inside = l0 >= 0.0 && l0 <= len2;
    double g = g0, l = l0, in_plane = 0.0;
    if (!g_inside || !l_inside) {
        // In-plane squared distance of (g, l) from the crossing: |dg U - dl V|^2.
        auto distance2 = [&](double gg, double ll) {
            double dg = gg - g0, dl = ll - l0;
            return dg * dg + dl * dl - 2.0 * dg * dl * f;
        };
        double best = INFINITY;
        // Each parameter outside its segment is clamped in turn and the other solved for it, and
        // the nearer candidate wins. In the example above with len1 = 1, g becomes 1, l stays 1,
        // the in-plane part is 1 and the result 10.
        if (!g_inside) {
            double gc = og_clamp(g0, 0.0, len1);
            double lc = og_clamp(l0 + (gc - g0) * f, 0.0, len2);
            double d2 = distance2(gc, lc);
            if (d2 < best) {
                best = d2, g = gc, l = lc;
            }
        }
        if (!l_inside) {
            double lc = og_clamp(l0, 0.0, len2);
            double gc = og_clamp(g0 + (lc - l0) * f, 0.0, len1);
            double d2 = distance2(gc, lc);
            if (d2 < best) {
                best = d2, g = gc, l = lc;
            }
        }
        in_plane = best;
    }
    params[0] = g;
    params[1] = l;
    return in_plane + ws * ws;
}

double og_segment_parallelogram_distance(const double* c, const double* normal, const double* e1,
                                         const double* e2, double len1, double len2, const double* p,
                                         const double* d, double len) {
    double end[3];
    og_vec_add_scaled(p, len, d, end, 3);
    double r = og_vec_dot_diff(p, c, normal, 3);
    double q = og_vec_dot_diff(end, c, normal, 3);
    double x[3];
    double candidate;
    // The ends lie strictly on opposite sides of the plane, so x is the crossing point: heights r
    // = 3 and q = -1 with len = 4 put it at 3 * 4 / 4 = 3 along d. Otherwise x is the end nearer
    // the plane, and its height is the answer if it lies over the parallelogram.
    if ((r < 0.0 && q > 0.0) || (r > 0.0 && q < 0.0)) {
        og_vec_add_scaled(p, r * len / (r - q), d, x, 3);
        candidate = 0.0;
    } else if (std::fabs(r) <= std::fabs(q)) {
        candidate = std::fabs(r);
        og_vec_copy(p, x, 3);
    } else {
        candidate = std::fabs(q);
        og_vec_copy(end, x, 3);
    }
    double a = og_vec_dot_diff(x, c, e1, 3);
    double b = og_vec_dot_diff(x, c, e2, 3);
    double k = og_vec_dot(e1, e2, 3);
    double h = 1.0 - k * k;
    double ak = a - b * k, bk = b - k * a;
    // If x is c + A e1 + B e2 plus a part along the normal, then ak = A h and bk = B h, so the
    // test means 0 <= A <= len1 and 0 <= B <= len2 without dividing by h. With k = 0.6, A = 2 and
    // B = 1: a = 2.6, b = 2.2, ak = 1.28 and h = 0.64.
    if (ak >= 0.0 && ak <= h * len1 && bk >= 0.0 && bk <= h * len2) {
        return candidate;
    }
    // Nearest edge: (C, E1, len1), (C + len1 E1, E2, len2), (C + len1 E1 + len2 E2, -E1, len1),
    // (C + len2 E2, -E2, len2).
    double c1[3], c2[3], c3[3], me1[3], me2[3];
    og_vec_add_scaled(c, len1, e1, c1, 3);
    og_vec_add_scaled(c1, len2, e2, c2, 3);
    og_vec_add_scaled(c, len2, e2, c3, 3);
    og_vec_negate(e1, me1, 3);
    og_vec_negate(e2, me2, 3);
    const double* starts[4] = {c, c1, c2, c3};
    const double* dirs[4] = {e1, e2, me1, me2};
    const double lens[4] = {len1, len2, len1, len2};
    double best = INFINITY;
    for (int i = 0; i < 4; ++i) {
        double d2 = og_segment_segment_distance2(p, d, len, starts[i], dirs[i], lens[i], nullptr, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr, 3);
        if (d2 < best) {
            best = d2;
        }
        // Below 1e-6 in distance the segment counts as touching, and the remaining edges are not
        // tried.
        if (d2 < 1e-12) {
            break;
        }
    }
    return std::sqrt(best);
}

// Runs the cheap tests first: centres within tol, then a separation test along the line of
// centres, then the corners, and last every edge of each against the other. The first normal
// follows its lengths in the argument list, whereas the second comes before them.
int og_parallelograms_within(const double* c1, const double* e1, const double* f1, double len_e1,
                             double len_f1, const double* n1, const double* c2, const double* e2,
                             const double* f2, const double* n2, double len_e2, double len_f2, double tol) {
    double k1[3], k2[3];
    og_vec_add2_scaled(c1, len_e1 / 2.0, e1, len_f1 / 2.0, f1, k1, 3);
    og_vec_add2_scaled(c2, len_e2 / 2.0, e2, len_f2 / 2.0, f2, k2, 3);
    double g = og_vec_dist(k1, k2, 3);
    if (tol >= g) {
        return 1;
    }
    double h[3];
    og_vec_sub(k2, k1, h, 3);
    // For tol >= 0 the return above leaves g > 0 here. Scaling by 1 / (2 g) gives half a unit
    // vector, so v and u come out as half the extent of each parallelogram along the line of
    // centres. Two squares of side 2 lying along that line with centres 10 apart have v = u = 1,
    // and 10 - 1 > 1 + tol rules them out for any tol below 8.
    og_vec_scale(1.0 / (2.0 * g), h, h, 3);
    double v = std::fabs(len_e1 * og_vec_dot(e1, h, 3)) + std::fabs(len_f1 * og_vec_dot(f1, h, 3));
    double u = std::fabs(len_e2 * og_vec_dot(e2, h, 3)) + std::fabs(len_f2 * og_vec_dot(f2, h, 3));
    if (g - u > v + tol) {
        return 0;
    }
    if (og_points_within(c1, c2, tol, 3)) {
        return 1;
    }
    struct Edge {
        double start[3];
        const double* dir;
        double len;
    };
    auto edges_of = [](const double* c, const double* e, const double* f, double le, double lf, Edge* out) {
        og_vec_copy(c, out[0].start, 3);
        out[0].dir = e, out[0].len = le;
        og_vec_add_scaled(c, le, e, out[1].start, 3);
        out[1].dir = f, out[1].len = lf;
        og_vec_add_scaled(c, lf, f, out[2].start, 3);
        out[2].dir = e, out[2].len = le;
        og_vec_copy(c, out[3].start, 3);
        out[3].dir = f, out[3].len = lf;
    };
    Edge edges1[4], edges2[4];
    edges_of(c1, e1, f1, len_e1, len_f1, edges1);
    edges_of(c2, e2, f2, len_e2, len_f2, edges2);
    for (const Edge& edge : edges1) {
        if (og_segment_parallelogram_distance(c2, n2, e2, f2, len_e2, len_f2, edge.start, edge.dir,
                                              edge.len) <= tol) {
            return 1;
        }
    }
    // Both directions are needed: an edge of one may pass through the middle of the other while
    // none of the other's edges comes near it.
    for (const Edge& edge : edges2) {
        if (og_segment_parallelogram_distance(c1, n1, e1, f1, len_e1, len_f1, edge.start, edge.dir,
                                              edge.len) <= tol) {
            return 1;
        }
    }
    return 0;
}
