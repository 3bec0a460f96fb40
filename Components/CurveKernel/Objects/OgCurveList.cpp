/*
 * Implements the curve list class and its doubly linked links, along with helpers that find a
 * curve's end points, bring two spline ends together and compute plane normals. A list owns its
 * links and the curves they hold, so freeing the list frees them too. Links may form an open chain
 * or a ring, and the code that walks them has to stop in both cases. The class must be registered
 * after the class table is initialised, because og_curve_list_new creates its object through the
 * class id.
 */
#include "CurveKernel/Objects/OgCurveList.h"

#include <cmath>
#include <cstring>

#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Knots/OgKnotInsert.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Knots/OgSplineEdit.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineGeometry.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

const char* const kCurveListCheckMessages[] = {"0: 0 (number of valid OG_CURVE_LIST og_check() messages)"};
const char* const kCurveListCompareMessages[] = {"0: 0 (number of valid OG_CURVE_LIST og_compare() messages)"};
const og_message_tables kCurveListMessages = {kCurveListCheckMessages, kCurveListCompareMessages};
og_class_record s_curve_list_record;

void* create_list() {
    auto* list = static_cast<og_curve_list*>(og_alloc(sizeof(og_curve_list)));
    std::memset(static_cast<void*>(list), 0, sizeof(og_curve_list));
    list->class_id = OG_CURVE_LIST;
    return list;
}

int free_list(void** obj) {
    auto* list = static_cast<og_curve_list*>(*obj);
    // The links go first, because their head pointer lives in the block released next.
    og_curve_links_free(&list->first);
    og_release(obj, sizeof(og_curve_list));
    return 0;
}

int64_t list_byte_size(void* obj) {
    auto* list = static_cast<og_curve_list*>(obj);
    int64_t size = sizeof(og_curve_list);
    og_curve_link* p = list->first;
    // The count ends the walk on a ring, which has no null link; the null test ends it on a chain
    // shorter than the count.
    for (int i = 0; i < list->count && p != nullptr; ++i, p = p->next) {
        size += sizeof(og_curve_link) + og_byte_size(p->curve);
    }
    return size;
}

}  // namespace

int og_register_curve_list_class() {
    og_class_record r;
    r.name = "OG_CURVE_LIST";
    r.object_size = sizeof(og_curve_list);
    r.messages = &kCurveListMessages;
    r.ob.create = create_list;
    r.ob.free = free_list;
    r.ob.byte_size = list_byte_size;
    // Assigning a whole fresh record leaves the slots not set above null. With OG_OB as parent,
    // the list is refused at the geometric and parametric levels.
    s_curve_list_record = r;
    return og_register_class(&s_curve_list_record, OG_CURVE_LIST, OG_OB);
}

void og_curve_terminal_point(og_curve* curve, int end, double* P) {
    if (curve == nullptr || curve->bs0 == nullptr) {
        return;
    }
    // The first spline's prev leads to the last one in the loop; a lone spline without prev serves
    // as both first and last. P stays untouched when the curve has no spline.
    og_spline* s = end != 0 && curve->bs0->prev != nullptr ? curve->bs0->prev : curve->bs0;
    og_spline_end_point(s, end, P);
}

// Moves the end of A and the start of B onto one common point S. Each end is first extended along
// its tangent towards S, provided the parameter step is small, and then its control point is set
// to S exactly. Returns 0 when extended, 1 when an end derivative is nearly zero, 2 when a step
// exceeds a quarter of the end span, and -1 for unusable input. With 1 and 2 the control points
// are still moved, without extension.
int og_spline_join_ends(og_spline* A, og_spline* B) {
    const og_spline_edit_scope edit_B(B);
    const og_spline_edit_scope edit(A);
    if (A == nullptr || B == nullptr || A->dim != B->dim || A->dim < 1) {
        return -1;
    }
    // At a clamped end the spline passes through its end control point, which is why overwriting
    // that point below closes the gap.
    og_spline_clamp_ends(A, 1);
    og_spline_clamp_ends(B, -1);
    if (A->noden == nullptr || A->noden->prev == nullptr || B->node0 == nullptr || B->node0->next == nullptr ||
        A->noden->t == nullptr || B->node0->t == nullptr) {
        return -1;
    }
    const int d = A->dim;
    const double uA = *A->noden->t, uB = *B->node0->t;
    og_work_array work(5 * d);
    double* PA = work.get();
    double* DA = PA + d;
    double* PB = DA + d;
    double* DB = PB + d;
    double* S = DB + d;
    og_point_tangent(uA, A, PA, DA);
    og_point_tangent(uB, B, PB, DB);
    og_vec_mid(PA, PB, S, d);
    int result = 0;
    double cA = 0.0, cB = 0.0;
    double a2 = og_vec_length2(DA, d);
    // The squared length is compared, so a derivative shorter than 1e-6 is refused before it
    // becomes a divisor.
    if (a2 < 1e-12) {
        result = 1;
    } else {
        // Projecting the gap on the derivative gives a parameter step. With PA = (0, 0), S = (0.1,
        // 0) and DA = (2, 0), cA = 0.2 / 4 = 0.05, which is accepted for a last span of 1.
        cA = og_vec_dot_diff(S, PA, DA, d) / a2;
        double last_span = uA - *A->noden->prev->t;
        result = std::fabs(cA) > 0.25 * last_span ? 2 : 0;
        double b2 = og_vec_length2(DB, d);
        if (b2 < 1e-12) {
            result = 1;
        } else {
            cB = og_vec_dot_diff(S, PB, DB, d) / b2;
            double first_span = *B->node0->next->t - uB;
            if (std::fabs(cB) > 0.25 * first_span) {
                result = 2;
            }
        }
    }
    if (result == 0) {
        // After the extension the end knots get their old values uA and uB back, so both parameter
        // ranges stay the same.
        og_spline_extend_end(A, uA + cA);
        og_spline_extend_start(B, uB + cB);
        *A->noden->t = uA;
        *B->node0->t = uB;
        og_spline_end_point(A, 1, PA);
        og_spline_end_point(B, 0, PB);
        double h = og_vec_dist(PA, S, d), l = og_vec_dist(PB, S, d);
        // The end that lies nearer the old S gets the larger weight: h = 1 and l = 3 give 0.75 PA
        // + 0.25 PB. When both distances nearly vanish, the midpoint avoids dividing by their sum.
        if (h + l > OG_TEN_EPS) {
            og_vec_combine2(l / (h + l), PA, h / (h + l), PB, S, d);
        } else {
            og_vec_mid(PA, PB, S, d);
        }
    }
    double* last = og_spline_last_point(A);
    double* first = B->node0->Pw;
    if (last != nullptr && first != nullptr) {
        // Homogeneous points keep their weights.
        double wa = A->rat < 0 ? last[d] : 1.0, wb = B->rat < 0 ? first[d] : 1.0;
        // A negative rat marks homogeneous points, so S is multiplied by the weight: S = (2, 3)
        // with weight 0.5 is stored as (1, 1.5).
        for (int c = 0; c < d; ++c) {
            last[c] = S[c] * wa;
            first[c] = S[c] * wb;
        }
    }
    og_spline_invalidate_box(A);
    og_spline_invalidate_box(B);
    return result;
}

// Computes the unit normal of the plane through P, Q and R from the edges P - Q and R - Q. N needs
// three components even for dim 2, and coordinates beyond the third are ignored. Returns 0 for a
// proper plane and 1 for collinear points, where N is still filled with a usable direction.
int og_plane_normal(const double* P, const double* Q, const double* R, int dim, double* N) {
    double u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
    int n = dim < 3 ? dim : 3;
    for (int i = 0; i < n; ++i) {
        u[i] = P[i] - Q[i];
        v[i] = R[i] - Q[i];
    }
    if (dim <= 2) {
        // In the plane the normal is +z or -z by turning sense: P = (1, 0), Q = (0, 0), R = (0, 1)
        // give c = 1 and +z. A zero cross product also gives +z.
        double c = og_cross2(u, v);
        og_vec_set3(N, 0.0, 0.0, c >= 0.0 ? 1.0 : -1.0);
        return std::fabs(c) < OG_EPS ? 1 : 0;
    }
    og_vec_cross(u, v, N);
    if (og_vec_normalize(N, 3) != 0) {
        return 0;
    }
    // Collinear points: any direction perpendicular to their line.
    double axis[3], w1[3], w2[3];
    // When P and Q coincide, the other edge supplies the line's direction. If no perpendicular can
    // be normalised either, the z axis is used.
    const double* base = og_vec_length(u, 3) < OG_EPS ? v : u;
    if (og_vec_frame(base, axis, w1, w2) != 0) {
        og_vec_copy(w1, N, 3);
        if (og_vec_normalize(N, 3) != 0) {
            return 1;
        }
        og_vec_copy(w2, N, 3);
        if (og_vec_normalize(N, 3) != 0) {
            return 1;
        }
    }
    og_vec_set3(N, 0.0, 0.0, 1.0);
    return 1;
}

int og_plane_normal3(const double* P, const double* Q, const double* R, double* N) {
    return og_plane_normal(P, Q, R, 3, N);
}

// Reverses a chain or ring in place by swapping each link's neighbours, then swaps the two entries
// of ends, first and last. A chain stops at null, a ring on returning to the first link.
void og_link_ring_reverse(og_curve_link** ends) {
    if (ends == nullptr) {
        return;
    }
    og_curve_link* first = ends[0];
    for (og_curve_link* p = first; p != nullptr;) {
        og_curve_link* next = p->next;
        p->next = p->prev;
        p->prev = next;
        p = next;
        if (p == first) {
            break;
        }
    }
    og_curve_link* t = ends[0];
    ends[0] = ends[1];
    ends[1] = t;
}

og_curve_list* og_curve_list_new(og_curve* curve) {
    auto* list = static_cast<og_curve_list*>(og_create(OG_CURVE_LIST));
    if (list == nullptr) {
        return nullptr;
    }
    if (curve != nullptr) {
        // The list takes over the curve itself, not a copy, and frees it with the link.
        list->first = og_curve_link_new(nullptr, nullptr, curve);
        list->count = 1;
    }
    list->current = list->first;
    return list;
}

// Splices a new link between prev and next, overwriting their pointers towards each other. Passing
// one link as both closes a ring of two. A list's first and count are left to the caller.
og_curve_link* og_curve_link_new(og_curve_link* next, og_curve_link* prev, og_curve* curve) {
    auto* link = static_cast<og_curve_link*>(og_alloc(sizeof(og_curve_link)));
    link->next = next;
    link->prev = prev;
    link->curve = curve;
    if (next != nullptr) {
        next->prev = link;
    }
    if (prev != nullptr) {
        prev->next = link;
    }
    return link;
}

void og_curve_links_free(og_curve_link** first) {
    if (first == nullptr || *first == nullptr) {
        return;
    }
    og_curve_link* start = *first;
    // If start is inside a chain, the links before it survive as a shorter chain, and the links
    // from start onward are freed.
    if (start->prev != nullptr) {
        start->prev->next = nullptr;  // a ring becomes a chain
    }
    for (og_curve_link* p = start; p != nullptr;) {
        // The successor must be read before the link is released.
        og_curve_link* next = p->next;
        og_free(&p->curve);
        og_release_ptr(&p, sizeof(og_curve_link));
        p = next;
    }
    *first = nullptr;
}

int og_object_free(void* obj_address) {
    return og_free(obj_address);
}
