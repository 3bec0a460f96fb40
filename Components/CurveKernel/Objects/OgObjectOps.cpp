/*
 * Routes generic geometry calls to the slots in an object's class record and builds compound
 * operations on top of them. A basic call looks up the record for the level it needs, checks its
 * arguments and the slot, then calls it. Rotation, projection and 4 x 4 transforms build a
 * homogeneous matrix and pass it to og_transform. Point, tangent and curvature queries go through
 * og_evaluate, with og_point_frame adding scratch space, a tolerance and normalization. Splitting
 * and the G1 tests combine domain, breakpoint and tangent calls. Rotation and projection share one
 * static matrix, so each overwrites the last contents.
 */
#include "CurveKernel/Objects/OgObjectOps.h"

#include <cmath>
#include <cstring>

#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Math/OgMatrix.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

const og_class_record* geometric(const void* obj) {
    return og_level_record(obj, OG_GOB);
}

const og_class_record* parametric(const void* obj) {
    return og_level_record(obj, OG_POB);
}

const og_class_record* one_parameter(const void* obj) {
    return og_level_record(obj, OG_POB1);
}

// The shared transform matrix: a static 5 x 5 block, replaced by an allocated one for larger sizes.
constexpr int kStaticSize = 5;
double s_static_block[kStaticSize * kStaticSize];
double* s_static_rows[kStaticSize];
double* s_block = nullptr;
double** s_rows = nullptr;
int s_size = 0;  // of the allocated block; 0 while the static one is in use

// Returns rows for at least size x size, holding whatever the last user left, so a caller must
// fill each entry it relies on. An allocated block is reused while it is large enough: after a
// request for 7, one for 6 gets the same rows, and one for 4 releases them and goes back to the
// static block. Row pointers into a released block must not be kept.
double* const* shared_matrix(int size) {
    if (size > kStaticSize) {
        if (size > s_size) {
            // Both releases take the size the blocks were allocated with, so they must come before
            // s_size is updated.
            og_free_doubles(&s_block, s_size * s_size);
            og_release_ptr(&s_rows, sizeof(double*) * static_cast<size_t>(s_size));
            s_block = og_alloc_doubles(size * size);
            s_rows = static_cast<double**>(og_alloc(sizeof(double*) * static_cast<size_t>(size)));
            s_size = size;
            og_mat_rows_from_block(s_rows, s_block, size, size);
        }
        return s_rows;
    }
    if (s_size != 0) {
        og_free_doubles(&s_block, s_size * s_size);
        og_release_ptr(&s_rows, sizeof(double*) * static_cast<size_t>(s_size));
        s_size = 0;
    }
    // The stride stays 5 for smaller matrices too, so entries must be reached through the row
    // pointers and not as a packed block.
    og_mat_rows_from_block(s_static_rows, s_static_block, kStaticSize, kStaticSize);
    return s_static_rows;
}

// The (n + 1) x (n + 1) matrix of rows and columns 0..n-1 and 3 of a 4 x 4 one.
int transform_reduced(void* obj, const double* const* m4, int n) {
    double block[16];
    double* rows[4];
    og_mat_rows_from_block(rows, block, n + 1, n + 1);
    // The last index maps to 3, where a 4 x 4 homogeneous matrix keeps its translation and weight.
    // For n = 2 the kept rows and columns are 0, 1 and 3; for n = 3 the result is a plain copy.
    auto pick = [](int i, int n) { return i < n ? i : 3; };
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            rows[i][j] = m4[pick(i, n)][pick(j, n)];
        }
    }
    return og_transform(obj, rows);
}

}  // namespace

og_box* og_get_box(void* obj) {
    const og_class_record* r = geometric(obj);
    return r != nullptr && r->gob.get_box != nullptr ? r->gob.get_box(obj) : nullptr;
}

int og_get_box_corners(void* obj, double* min, double* max) {
    const og_class_record* r = geometric(obj);
    return r != nullptr && r->gob.get_box_corners != nullptr ? r->gob.get_box_corners(obj, min, max) : -1;
}

int og_set_box(void* obj, const double* min, const double* max) {
    const og_class_record* r = geometric(obj);
    return r != nullptr && r->gob.set_box != nullptr ? r->gob.set_box(obj, min, max) : -1;
}

int og_invalidate_box(void* obj) {
    const og_class_record* r = geometric(obj);
    return r != nullptr && r->gob.invalidate_box != nullptr ? r->gob.invalidate_box(obj) : -1;
}

int og_dimension(void* obj) {
    const og_class_record* r = geometric(obj);
    return r != nullptr && r->gob.dimension != nullptr ? r->gob.dimension(obj) : -1;
}

int og_reflect(void* obj, const double* point, const double* normal) {
    const og_class_record* r = geometric(obj);
    // og_dimension answers -1 when its slot is missing, so the comparison turns away such objects
    // along with 1-D ones.
    if (r == nullptr || point == nullptr || normal == nullptr || og_dimension(obj) <= 1 || r->gob.reflect == nullptr) {
        return -1;
    }
    return r->gob.reflect(obj, point, normal);
}

int og_scale(void* obj, const double* centre, double factor) {
    const og_class_record* r = geometric(obj);
    if (r == nullptr || centre == nullptr || og_dimension(obj) <= 0 || r->gob.scale == nullptr) {
        return -1;
    }
    return r->gob.scale(obj, centre, factor);
}

int og_translate(void* obj, const double* vector) {
    const og_class_record* r = geometric(obj);
    if (r == nullptr || vector == nullptr || og_dimension(obj) <= 0 || r->gob.translate == nullptr) {
        return -1;
    }
    return r->gob.translate(obj, vector);
}

int og_transform(void* obj, double* const* rows) {
    const og_class_record* r = geometric(obj);
    int n = og_dimension(obj);
    if (r == nullptr || rows == nullptr || n <= 0 || r->gob.transform == nullptr) {
        return -1;
    }
    // The bound is inclusive because a homogeneous matrix has one row more than the dimension: a
    // 3-D object needs four row pointers.
    for (int i = 0; i <= n; ++i) {
        if (rows[i] == nullptr) {
            return -1;
        }
    }
    return r->gob.transform(obj, rows);
}

int og_transform_4x4(void* obj, const double* m) {
    int n = og_dimension(obj);
    if (m == nullptr || n < 1 || n > 3) {
        return -1;
    }
    const double* rows[4] = {m, m + 4, m + 8, m + 12};
    return transform_reduced(obj, rows, n);
}

int og_rotate(void* obj, const double* centre, const double* axis, double degrees) {
    // A zero angle succeeds before anything else is looked at, so it returns 0 even for a null
    // centre or an object of the wrong dimension.
    if (degrees == 0.0) {
        return 0;
    }
    int n = og_dimension(obj);
    if ((n != 2 && n != 3) || centre == nullptr || axis == nullptr) {
        return -1;
    }
    double* const* M = shared_matrix(4);
    const double z_axis[3] = {0.0, 0.0, 1.0};
    // The third coordinate is read only in 3-D, so a 2-D caller may pass two values. In 2-D the
    // given axis is replaced by z_axis, yet it still must not be null. The factor below is pi /
    // 180.
    double c[3] = {centre[0], centre[1], n == 3 ? centre[2] : 0.0};
    if (og_mat_rotation_about_point(c, n == 2 ? z_axis : axis, degrees * 0.017453292519943295, M) != 0) {
        return -1;
    }
    return n == 3 ? og_transform(obj, M) : transform_reduced(obj, M, 2);
}

// Builds x' = (I - N N^T) x + (N . point) N, with N the normal, which must have unit length for
// this to be a projection. With normal (0, 0, 1) and point (0, 0, 5), row 2 becomes 0 0 0 5, so
// (1, 2, 9) goes to (1, 2, 5).
int og_project_to_plane(void* obj, const double* point, const double* normal) {
    int n = og_dimension(obj);
    if (n < 2 || point == nullptr || normal == nullptr) {
        return -1;
    }
    double* const* M = shared_matrix(n + 1);
    double offset = og_vec_dot(normal, point, n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            M[i][j] = (i == j ? 1.0 : 0.0) - normal[i] * normal[j];
        }
        M[i][n] = offset * normal[i];
        M[n][i] = 0.0;
    }
    M[n][n] = 1.0;
    return og_transform(obj, M);
}

int og_closest_parameter(void* obj, const double* point, double* t) {
    const og_class_record* r = parametric(obj);
    if (r == nullptr || point == nullptr || t == nullptr || r->pob.closest_parameter == nullptr) {
        return -1;
    }
    return r->pob.closest_parameter(obj, point, t);
}

int og_domain(void* obj, double* interval) {
    const og_class_record* r = parametric(obj);
    if (r == nullptr || interval == nullptr || r->pob.domain == nullptr) {
        return -1;
    }
    return r->pob.domain(obj, interval);
}

int og_parametric_dimension(void* obj) {
    const og_class_record* r = parametric(obj);
    // This is a value stored in the class record and not a slot call, so it is the same for all
    // objects sharing that record.
    return r != nullptr ? r->pob.parametric_dimension : -1;
}

int og_near_point(void* obj, const double* point, double distance, void* result) {
    const og_class_record* r = parametric(obj);
    if (r == nullptr || point == nullptr || result == nullptr || r->pob.near_point == nullptr) {
        return -1;
    }
    return r->pob.near_point(obj, point, distance, result);
}

int og_classify_parameter(void* obj, double t) {
    const og_class_record* r = one_parameter(obj);
    return r != nullptr && r->pob1.classify_parameter != nullptr ? r->pob1.classify_parameter(obj, t) : -1;
}

int og_evaluate(double t, void* obj, int side, int k, double* const* out) {
    const og_class_record* r = one_parameter(obj);
    if (r == nullptr || k < 0 || out == nullptr || r->pob1.evaluate == nullptr) {
        return -1;
    }
    // Only trailing nulls lower k: out = {P, null} with k = 1 evaluates order 0 alone. A null
    // below the highest output stays in the array and is handed to the slot.
    while (k >= 0 && out[k] == nullptr) {
        --k;
    }
    if (k < 0) {
        return 0;
    }
    return r->pob1.evaluate(t, obj, side, k, out);
}

int og_point_at(double t, void* obj, double* P) {
    double* out[1] = {P};
    return og_evaluate(t, obj, 1, 0, out);
}

int og_point_tangent(double t, void* obj, double* P, double* D1) {
    double* out[2] = {P, D1};
    return og_evaluate(t, obj, 1, 1, out);
}

int og_point_d1_d2(double t, void* obj, double* P, double* D1, double* D2) {
    double* out[3] = {P, D1, D2};
    return og_evaluate(t, obj, 1, 2, out);
}

int og_point_at_left(double t, void* obj, double* P) {
    double* out[1] = {P};
    return og_evaluate(t, obj, -1, 0, out);
}

int og_point_tangent_left(double t, void* obj, double* P, double* D1) {
    double* out[2] = {P, D1};
    return og_evaluate(t, obj, -1, 1, out);
}

int og_point_d1_d2_left(double t, void* obj, double* P, double* D1, double* D2) {
    double* out[3] = {P, D1, D2};
    return og_evaluate(t, obj, -1, 2, out);
}

// Evaluates one derivative for T and two for K, then normalizes them through
// og_unit_tangent_curvature. On success it returns the evaluate slot's own result and not a plain
// 0, which og_is_g1_at depends on.
int og_point_frame(double t, void* obj, int side, double* P, double* T, double* K) {
    if (T == nullptr && K == nullptr) {
        double* out[1] = {P};
        return og_evaluate(t, obj, side, 0, out);
    }
    int n = og_dimension(obj);
    if (n <= 0) {
        return -1;
    }
    // Clearing the outputs first leaves zero vectors, not old contents, if the evaluation below
    // fails.
    if (T != nullptr) {
        og_vec_zero(T, n);
    }
    if (K != nullptr) {
        og_vec_zero(K, n);
    }
    og_work_array work(3 * n);
    double* D1 = work.get() + n;
    double* D2 = work.get() + 2 * n;
    // A null P is replaced by scratch, so the slot gets a real buffer for each order up to the one
    // requested.
    double* out[3] = {P != nullptr ? P : work.get(), D1, D2};
    int result = og_evaluate(t, obj, side, K != nullptr ? 2 : 1, out);
    if (result < 0) {
        return result;
    }
    // s estimates a typical speed, the box diagonal over the parameter length, so the zero test on
    // D1 follows the size of the object. A diagonal of 10 over a domain of length 2 gives s = 5.
    // Without a valid box the length is taken as 1.
    double s = 1.0;
    if (og_box* box = og_get_box(obj); box != nullptr && og_box_is_valid(box) != 0) {
        s = og_vec_dist(box->min, box->max, n);
    }
    double interval[2];
    if (og_domain(obj, interval) == 0 && interval[1] > interval[0]) {
        s /= interval[1] - interval[0];
    }
    int f = og_unit_tangent_curvature(D1, K != nullptr ? D2 : nullptr, s * OG_EPS, n, T, K);
    if (f == -1) {
        return -1;
    }
    // The first derivative is too short to give a direction. A tangent may still be found by the
    // fallback, but a curvature-only request fails here, with K left zero.
    if (f == 1) {
        if (T == nullptr || og_tangent_fallback(obj, t, side, T) != 0) {
            return -1;
        }
    }
    return result;
}

int og_unit_tangent_at(double t, void* obj, double* T) {
    return og_point_frame(t, obj, 1, nullptr, T, nullptr);
}

int og_unit_tangent_left(double t, void* obj, double* T) {
    return og_point_frame(t, obj, -1, nullptr, T, nullptr);
}

int og_curvature_at(double t, void* obj, double* K) {
    return og_point_frame(t, obj, 1, nullptr, nullptr, K);
}

int og_curvature_at_left(double t, void* obj, double* K) {
    return og_point_frame(t, obj, -1, nullptr, nullptr, K);
}

int og_span_count(void* obj) {
    const og_class_record* r = one_parameter(obj);
    return r != nullptr && r->pob1.span_count != nullptr ? r->pob1.span_count(obj) : -1;
}

int og_breakpoints(void* obj, double* out) {
    const og_class_record* r = one_parameter(obj);
    if (r == nullptr || out == nullptr || r->pob1.breakpoints == nullptr) {
        return -1;
    }
    return r->pob1.breakpoints(obj, out);
}

void* og_split_at(void* obj, double t) {
    const og_class_record* r = one_parameter(obj);
    double interval[2];
    if (r == nullptr || og_domain(obj, interval) != 0) {
        return nullptr;
    }
    // The margin is relative to the domain: for [0, 10] it is 1e-9, and a cut closer than that to
    // either end is not made.
    double e = std::fabs(interval[1] - interval[0]) * 1e-10;
    if (t <= interval[0] + e) {
        return nullptr;
    }
    if (t >= interval[1] - e) {
        // No new object is made here, so a caller must compare the result with obj before
        // releasing both.
        return obj;
    }
    return r->pob1.split != nullptr ? r->pob1.split(obj, t) : nullptr;
}

// Works on a copy, so obj is not split, and the caller must free the result. For a domain [0, 10]
// with a = 2 and b = 5, the first split cuts off and frees [0, 2], leaving [2, 10] in the copy;
// the second returns [2, 5] and the remainder [5, 10] is freed. An empty or reversed range gives
// null.
void* og_sub_object(void* obj, double a, double b) {
    double interval[2];
    if (one_parameter(obj) == nullptr || og_domain(obj, interval) != 0) {
        return nullptr;
    }
    double t0 = interval[0], t1 = interval[1];
    double e = std::fabs(t1 - t0) * 1e-10;
    if (e >= b - a) {
        return nullptr;
    }
    void* copy = og_copy(obj);
    if (copy == nullptr) {
        return nullptr;
    }
    if (t0 + e < a && a < t1 - e) {
        void* leading = og_split_at(copy, a);
        // A result equal to copy means nothing was cut off; freeing both pointers then would
        // release the same object twice.
        if (leading == nullptr || leading == copy) {
            og_free(&copy);
            return nullptr;
        }
        og_free(&leading);
    }
    if (!(t0 + e < b && b < t1 - e)) {
        return copy;
    }
    void* leading = og_split_at(copy, b);
    if (leading == nullptr || leading == copy) {
        og_free(&copy);
        return nullptr;
    }
    og_free(&copy);
    return leading;
}

int og_is_g1(void* obj) {
    int n = og_dimension(obj);
    if (one_parameter(obj) == nullptr || n <= 0) {
        return 0;
    }
    int spans = og_span_count(obj);
    if (spans < 0) {
        return 0;
    }
    og_work_array breaks(spans + 1);
    if (og_breakpoints(obj, breaks.get()) < 0) {
        return 0;
    }
    og_work_array tangents(2 * n);
    double* right = tangents.get();
    double* left = tangents.get() + n;
    // Only interior breakpoints are compared, so an object with a single span passes without any
    // evaluation. The unit tangents from both sides must have a dot product, the cosine of the
    // angle between them, of at least og_cos_angle_tol.
    for (int i = 1; i < spans; ++i) {
        if (og_unit_tangent_at(breaks[i], obj, right) < 0 || og_unit_tangent_left(breaks[i], obj, left) < 0 ||
            og_vec_dot(right, left, n) < og_cos_angle_tol) {
            return 0;
        }
    }
    return 1;
}

int og_is_g1_at(void* obj, double t, double c) {
    int n = og_dimension(obj);
    if (n <= 0) {
        return 0;
    }
    og_work_array tangents(2 * n);
    double* right = tangents.get();
    double* left = tangents.get() + n;
    int r = og_unit_tangent_at(t, obj, right);
    if (r < 0) {
        return 0;
    }
    // A result of exactly 0 from the evaluate slot counts as smooth at t, so the left tangent is
    // compared with the right one only for a positive result. c is the smallest accepted cosine.
    if (r == 0) {
        return 1;
    }
    if (og_unit_tangent_left(t, obj, left) < 0) {
        return 0;
    }
    return c <= og_vec_dot(right, left, n) ? 1 : 0;
}

int og_unit_tangent_curvature(const double* D1, const double* D2, double tol, int n, double* T, double* K) {
    // Writing the test as !(tol >= 0.0) also rejects a NaN tolerance.
    if (D1 == nullptr || (K != nullptr && D2 == nullptr) || n <= 0 || !(tol >= 0.0)) {
        return -1;
    }
    double b = og_vec_dot(D1, D1, n);
    // Comparing squares avoids a root, and the inclusive test catches a zero derivative even when
    // tol is 0, so the divisions below never see b = 0.
    if (b <= tol * tol) {
        if (T != nullptr) {
            og_vec_zero(T, n);
        }
        if (K != nullptr) {
            og_vec_zero(K, n);
        }
        return 1;
    }
    og_work_array unit(T == nullptr ? n : 0);
    double* U = T != nullptr ? T : unit.get();
    og_vec_scale(1.0 / std::sqrt(b), D1, U, n);
    if (K != nullptr) {
        // Removes the part of D2 along the tangent and divides by the squared speed. For D1 = (2,
        // 0) and D2 = (3, 4), b is 4, U is (1, 0), along is 3 and K is (0, 4) / 4 = (0, 1).
        double along = og_vec_dot(D2, U, n);
        for (int i = 0; i < n; ++i) {
            K[i] = (D2[i] - along * U[i]) / b;
        }
        if (og_vec_dot(U, K, n) > og_vec_length(K, n) * OG_ROOT_EPS) {
            og_vec_zero(K, n);
        }
    }
    return 0;
}

// Finds a tangent direction where the first derivative vanishes. It handles only splines and
// curves that hold one; any other class gets -1. At an end it first tries the difference of
// neighbouring Pw values, then falls back on the second derivative.
int og_tangent_fallback(void* obj, double t, int side, double* T) {
    og_spline* s = nullptr;
    if (og_object_class(obj) == OG_SPLINE) {
        s = static_cast<og_spline*>(obj);
    } else if (og_object_class(obj) == OG_CURVE) {
        s = static_cast<og_curve*>(obj)->bs;
    }
    if (s == nullptr || T == nullptr || s->node0 == nullptr || s->noden == nullptr || s->node0->t == nullptr ||
        s->noden->t == nullptr) {
        return -1;
    }
    const int n = s->dim;
    const og_snode* leftmost = s->node0;
    while (leftmost->prev != nullptr) {
        leftmost = leftmost->prev;
    }
    const og_snode* last = s->noden;
    while (last->next != nullptr) {
        last = last->next;
    }
    // The start case needs the cursor s->node on the first span as well as t within 1e-10 of its
    // start. The cursor is tested as it stands on entry and is not moved first.
    if (s->node == s->node0 && t - *s->node0->t <= 1e-10) {
        if (leftmost->t == nullptr || *leftmost->t != *s->node0->t) {
            return -1;
        }
        // Repeated values at the start give no direction, so the search skips those equal to the
        // first. With (0, 0), (0, 0), (3, 4) the tangent is (0.6, 0.8).
        for (const og_snode* p = s->node0->next; p != nullptr; p = p->next) {
            if (p->Pw != nullptr && og_vec_equal_rel(p->Pw, s->node0->Pw, n) == 0) {
                og_vec_sub(p->Pw, s->node0->Pw, T, n);
                if (og_vec_normalize(T, n) != 0) {
                    return 0;
                }
                break;
            }
        }
    } else if (s->node == s->noden->prev && *s->noden->t - t <= 1e-10) {
        if (last->t == nullptr || *last->t != *s->noden->t) {
            return -1;
        }
        // Mirror of the start case: walks back from the last node to node0 inclusive, and
        // subtracts in the order that keeps T pointing along increasing parameter.
        for (const og_snode* p = last->prev; p != nullptr && p != s->node0->prev; p = p->prev) {
            if (p->Pw != nullptr && og_vec_equal_rel(p->Pw, last->Pw, n) == 0) {
                og_vec_sub(last->Pw, p->Pw, T, n);
                if (og_vec_normalize(T, n) != 0) {
                    return 0;
                }
                break;
            }
        }
    }
    // Where the first derivative is zero, the second one gives the direction just after t. It is
    // evaluated straight into T, while position and first derivative go to scratch.
    og_work_array work(3 * n);
    double* out[3] = {work.get(), work.get() + n, T};
    (void)side;
    if (og_evaluate(t, obj, 1, 2, out) < 0 || og_vec_normalize(T, n) == 0) {
        return -1;
    }
    return 0;
}

int og_osculating_circle(void* spline, double t, double* centre, double* radius) {
    if (spline == nullptr) {
        return 3;
    }
    int n = og_dimension(spline);
    if (n <= 0) {
        return 3;
    }
    og_work_array work(3 * n);
    double* P = work.get();
    double* D1 = P + n;
    double* D2 = D1 + n;
    og_point_d1_d2(t, spline, P, D1, D2);
    return og_osculating_circle_from_derivatives(P, D1, D2, centre, radius, n);
}

int og_osculating_circle_from_derivatives(const double* P, const double* D1, const double* D2, double* centre,
                                          double* radius, int n) {
    double b = og_vec_dot(D1, D1, n);
    double c = og_vec_dot(D1, D2, n);
    og_work_array N(n);
    for (int i = 0; i < n; ++i) {
        // N is b squared times the curvature vector, which avoids any division while b may still
        // be zero.
        N[i] = b * D2[i] - c * D1[i];
    }
    double d = og_vec_dot(N.get(), N.get(), n);
    // No normal component at all is "no curvature", which the straightness test would otherwise take.
    if (d > 0.0 && b * b * b * b > d * 1e15) {
        // The squared radius is b^4 / d, so this is reached when the radius exceeds about 3.2e7.
        // Centre and radius stay untouched, and the caller must check the result before reading
        // them.
        return 1;
    }
    if (d > 0.0) {
        // The step f * N runs from P to the centre. On a circle of radius 2 at P = (2, 0), with D1
        // = (0, 2) and D2 = (-2, 0), b is 4, N is (-8, 0), d is 64 and f is 0.25, giving centre
        // (0, 0) and radius 2.
        double f = b * b / d;
        double length2 = 0.0;
        for (int i = 0; i < n; ++i) {
            double v = f * N[i];
            centre[i] = P[i] + v;
            length2 += v * v;
        }
        *radius = std::sqrt(length2);
        return 0;
    }
    *radius = 0.0;
    // Also reached when D1 is zero, since N then vanishes; the centre is set to P itself.
    og_vec_copy(P, centre, n);
    return 2;
}
