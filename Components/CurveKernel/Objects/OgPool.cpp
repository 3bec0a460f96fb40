/*
 * Recycles one-span splines and boxes instead of allocating them each time. A returned spline is
 * parked in a list picked by degree and point width, a box in one picked by dimension, and a later
 * request of the same size pops the head. With no enter hook installed, the new and free calls
 * bypass the lists and build or free directly. Lists, counts and ready flags are file-wide state;
 * a flush empties them, after which the next return sets them up anew.
 */
#include "CurveKernel/Objects/OgPool.h"

#include <cstring>

#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgLimits.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Spline/OgSplineNodes.h"

namespace {

// Pooled splines are linked through next; a pooled spline's dim holds its point width.
og_spline* s_splines[OG_POOL_MAX_DEGREE + 1][OG_POOL_MAX_WIDTH + 1];
int s_spline_counts[OG_POOL_MAX_DEGREE + 1][OG_POOL_MAX_WIDTH + 1];
// Pooled boxes are linked through the first double of their min array.
og_box* s_boxes[OG_POOL_MAX_BOX_DIM + 1];
int s_box_counts[OG_POOL_MAX_BOX_DIM + 1];
bool s_splines_ready = false;
bool s_boxes_ready = false;

// The link is copied bytewise because min is an array of doubles. One double must be at least as
// wide as a pointer for it to fit.
og_box* box_link(const og_box* box) {
    og_box* next;
    std::memcpy(&next, box->min, sizeof next);
    return next;
}

void set_box_link(og_box* box, og_box* next) {
    std::memcpy(box->min, &next, sizeof next);
}

bool pooling() {
    return og_lock_hooks_installed() != 0;
}

bool poolable(int m, int width) {
    return m >= 0 && m <= OG_POOL_MAX_DEGREE && width >= 0 && width <= OG_POOL_MAX_WIDTH;
}

// Frees a spline for good: unlinked from its ring, then released.
void discard_spline(og_spline** spline) {
    og_spline_free(spline);
}

}  // namespace

og_spline* og_pool_spline_new(int m, int rat, int ctype, int dim) {
    return pooling() ? og_pool_take_spline(m, rat, ctype, dim) : og_pool_spline_build(dim, ctype, m, rat);
}

void og_pool_spline_free(og_spline** spline) {
    if (spline == nullptr || *spline == nullptr) {
        return;
    }
    if (pooling()) {
        og_pool_return_spline(spline);
    } else {
        discard_spline(spline);
    }
}

og_spline* og_pool_spline_build(int dim, int ctype, int m, int rat) {
    og_spline* s = og_spline_new(dim, nullptr, nullptr, ctype, m, 1, rat, 0);
    if (s->node0 == nullptr) {
        return s;
    }
    og_snode_new_knot(s->node0, 0.0);
    og_snode_new_knot(s->noden, 1.0);
    // The nodes outside the span share the end knots instead of getting knots of their own, which
    // clamps the spline: a later write through node0->t or noden->t moves the whole run.
    for (og_snode* p = s->node0->prev; p != nullptr; p = p->prev) {
        og_snode_share_knot(p, s->node0);
    }
    for (og_snode* p = s->noden->next; p != nullptr; p = p->next) {
        og_snode_share_knot(p, s->noden);
    }
    return s;
}

og_spline* og_pool_take_spline(int m, int rat, int ctype, int dim) {
    int width = dim + (rat != 0 ? 1 : 0);
    og_spline* s = nullptr;
    og_enter();
    if (s_splines_ready && poolable(m, width) && s_splines[m][width] != nullptr) {
        s = s_splines[m][width];
        s_splines[m][width] = s->next;
        --s_spline_counts[m][width];
    }
    og_leave();
    if (s == nullptr) {
        return og_pool_spline_build(dim, ctype, m, rat);
    }
    // Until here next held the list link; the spline leaves as a ring of one. Control points are
    // not written, so a reused spline can still hold those of its last use.
    s->next = s;
    s->prev = s;
    s->rat = rat;
    s->dim = dim;
    s->ctype = ctype;
    s->box = og_pool_box(dim);
    s->data = nullptr;
    s->node = s->node0;
    *s->node0->t = 0.0;
    *s->noden->t = 1.0;
    og_spline_touch(s);
    return s;
}

void og_pool_return_spline(og_spline** spline) {
    if (spline == nullptr || *spline == nullptr) {
        return;
    }
    og_spline* s = *spline;
    int width = og_spline_width(s);
    og_enter();
    if (!s_splines_ready) {
        og_pool_init_splines();
    }
    // Only one-span splines with their nodes: the pool hands them out as such.
    if (poolable(s->m, width) && s->n == 1 && s->node0 != nullptr && s->noden != nullptr &&
        s_spline_counts[s->m][width] < OG_POOL_SPLINES_PER_LIST) {
        // Out of its ring first: the neighbours keep each other.
        if (s->next != nullptr && s->prev != nullptr && s->next != s) {
            s->next->prev = s->prev;
            s->prev->next = s->next;
        }
        s->prev = nullptr;
        og_detach_all(&s->data);
        // The box was sized by the true dimension, which the parking below overwrites, so both are
        // saved first. A rational planar spline sends its box to list 2 and itself to the list of
        // width 3.
        og_box* box = s->box;
        int dim = s->dim;
        s->box = nullptr;
        s->next = s_splines[s->m][width];
        s_splines[s->m][width] = s;
        ++s_spline_counts[s->m][width];
        // Parked as non-rational with dimension width, which keeps dim + rat, and so the width of
        // its points, the same for a flush that may free it.
        s->rat = 0;
        s->form = 0;
        s->dim = width;
        s->ctype = 0;
        og_leave();
        // Given back after og_leave because og_pool_return_box enters on its own.
        og_pool_box_free(&box, dim);
        *spline = nullptr;
        return;
    }
    og_leave();
    discard_spline(spline);
}

og_box* og_pool_box(int dim) {
    og_box* box = pooling() ? og_pool_take_box(dim) : og_box_create(dim);
    // A recycled box still has the bytes of the list link in min, so it is invalidated before its
    // bounds are read.
    og_box_invalidate(box);
    return box;
}

og_box* og_pool_take_box(int dim) {
    og_box* box = nullptr;
    og_enter();
    if (s_boxes_ready && dim >= 0 && dim <= OG_POOL_MAX_BOX_DIM && s_boxes[dim] != nullptr) {
        box = s_boxes[dim];
        s_boxes[dim] = box_link(box);
        --s_box_counts[dim];
        set_box_link(box, nullptr);
    }
    og_leave();
    return box != nullptr ? box : og_box_create(dim);
}

void og_pool_box_free(og_box** box, int dim) {
    if (box == nullptr || *box == nullptr) {
        return;
    }
    if (pooling()) {
        og_pool_return_box(box, dim);
    } else {
        og_box_free(box, dim);
    }
}

void og_pool_return_box(og_box** box, int dim) {
    if (box == nullptr || *box == nullptr) {
        return;
    }
    og_enter();
    if (!s_boxes_ready) {
        og_pool_init_boxes();
    }
    og_box* b = *box;
    // Dimension 0 is refused because the link needs at least one double in min.
    if (dim >= 1 && dim <= OG_POOL_MAX_BOX_DIM && s_box_counts[dim] < OG_POOL_BOXES_PER_LIST && b->min != nullptr &&
        b->max != nullptr) {
        set_box_link(b, s_boxes[dim]);
        s_boxes[dim] = b;
        ++s_box_counts[dim];
        *box = nullptr;
        og_leave();
        return;
    }
    og_leave();
    og_box_free(box, dim);
}

void og_pool_init_splines() {
    std::memset(s_splines, 0, sizeof s_splines);
    std::memset(s_spline_counts, 0, sizeof s_spline_counts);
    og_at_exit(og_pool_flush_splines);
    s_splines_ready = true;
}

void og_pool_init_boxes() {
    std::memset(s_boxes, 0, sizeof s_boxes);
    std::memset(s_box_counts, 0, sizeof s_box_counts);
    og_at_exit(og_pool_flush_boxes);
    s_boxes_ready = true;
}

void og_pool_flush_splines() {
    og_enter();
    for (int m = 0; m <= OG_POOL_MAX_DEGREE; ++m) {
        for (int w = 0; w <= OG_POOL_MAX_WIDTH; ++w) {
            og_spline* s = s_splines[m][w];
            s_splines[m][w] = nullptr;
            s_spline_counts[m][w] = 0;
            while (s != nullptr) {
                og_spline* next = s->next;
                // The list link must not be taken for a ring neighbour: as a ring of one, the
                // spline can be freed without touching the next pooled one.
                s->next = s;
                s->prev = s;
                og_spline_free(&s);
                s = next;
            }
        }
    }
    s_splines_ready = false;
    og_leave();
}

void og_pool_flush_boxes() {
    og_enter();
    for (int d = 0; d <= OG_POOL_MAX_BOX_DIM; ++d) {
        og_box* box = s_boxes[d];
        s_boxes[d] = nullptr;
        s_box_counts[d] = 0;
        while (box != nullptr) {
            // Read before the free, since the link lives inside the box.
            og_box* next = box_link(box);
            og_box_free(&box, d);
            box = next;
        }
    }
    s_boxes_ready = false;
    og_leave();
}
