/*
 * Builds splines as members of a ring, each with its own node list, and supplies the steps for
 * walking, copying, joining and replacing them. og_spline_alloc makes and links the header,
 * og_spline_new_knots hangs the nodes on it, and og_spline_new_like fills in a template's knots.
 * Knot runs are recognised by equal t pointers, not equal values, so the nodes of a multiple knot
 * must share one double. Functions that rewrite an existing spline's data also give it a new
 * revision.
 */
#include "CurveKernel/Spline/OgSplineBuild.h"

#include <cmath>
#include <cstring>

#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgPool.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

// The last node of the run that holds p.
og_snode* spline_build_run_end(og_snode* p) {
    while (p->next != nullptr && p->next->t == p->t) {
        p = p->next;
    }
    return p;
}

// The last node of the run after p's run, or null.
og_snode* following_run_end(og_snode* p) {
    og_snode* next = spline_build_run_end(p)->next;
    return next != nullptr ? spline_build_run_end(next) : nullptr;
}

}  // namespace

// With one neighbour given, the other is read from its ring: next alone inserts before it, prev
// alone after it. With both, they are taken as adjacent, and members between them would be
// bypassed.
og_spline* og_spline_alloc(int dim, og_spline* next, og_spline* prev, int ctype, int m, int n, int rat, int form) {
    og_spline* s = og_spline_create();
    s->dim = dim;
    s->ctype = ctype;
    s->m = m;
    s->n = n;
    s->rat = rat;
    s->form = form;
    if (next != nullptr && prev != nullptr) {
        s->next = next;
        s->prev = prev;
    } else if (next != nullptr) {
        s->next = next;
        s->prev = next->prev;
    } else if (prev != nullptr) {
        s->prev = prev;
        s->next = prev->next;
    }
    s->next->prev = s;
    s->prev->next = s;
    return s;
}

og_spline* og_spline_new(int dim, og_spline* next, og_spline* prev, int ctype, int m, int n, int rat, int form) {
    return og_spline_new_knots(dim, next, prev, ctype, m, n, rat, form, 0);
}

// Lays out n + m nodes from node0 on, each with a point array, then m - 1 nodes to the left
// without one. For m = 3 and n = 2 that is 5 nodes with noden at index 2, plus 2 on the left. A
// degree, span count or dimension below 1 gives a linked header without nodes.
og_spline* og_spline_new_knots(int dim, og_spline* next, og_spline* prev, int ctype, int m, int n, int rat, int form,
                               int with_knots) {
    og_spline* s = og_spline_alloc(dim, next, prev, ctype, m, n, rat, form);
    if (m < 1 || n < 1 || dim < 1) {
        return s;
    }
    int w = og_spline_width(s);
    og_snode* last = nullptr;
    for (int i = 0; i < n + m; ++i) {
        last = og_snode_new(nullptr, last, nullptr, nullptr);
        og_snode_set_point(last, w, nullptr);
        if (i == 0) {
            s->node0 = last;
        }
        if (i == n) {
            s->noden = last;
        }
        if (with_knots != 0 && i <= n) {
            og_snode_new_knot(last, i);
        }
    }
    s->node = s->node0;
    og_snode* first = s->node0;
    for (int i = 1; i < m; ++i) {
        first = og_snode_new(first, nullptr, nullptr, nullptr);
    }
    if (with_knots != 0 && m > 1) {
        // Form 2 continues the unit spacing outward: with n = 4 and m = 3 the outer knots are -1,
        // -2 and 5, 6. In other forms the outer nodes take the end node's pointer, which is what
        // og_spline_end_clamped tests.
        bool periodic = form == 2;
        og_snode* p = s->node0->prev;
        for (int i = 1; p != nullptr; ++i, p = p->prev) {
            if (periodic) {
                og_snode_new_knot(p, -i);
            } else {
                og_snode_share_knot(p, s->node0);
            }
        }
        p = s->noden->next;
        for (int i = 1; p != nullptr; ++i, p = p->next) {
            if (periodic) {
                og_snode_new_knot(p, n + i);
            } else {
                og_snode_share_knot(p, s->noden);
            }
        }
    }
    return s;
}

og_spline* og_spline_new_like(const og_spline* templ, int dim, og_spline* next, og_spline* prev, int ctype, int rat,
                              int form, double tolerance) {
    if (templ == nullptr) {
        return nullptr;
    }
    og_spline* s = og_spline_new(dim, next, prev, ctype, templ->m, templ->n, rat, form);
    og_snode* p = og_spline_first_node(templ);
    og_snode* q = og_spline_first_node(s);
    double start = 0.0;
    for (; p != nullptr && q != nullptr; p = p->next, q = q->next) {
        if (p->t == nullptr) {
            continue;
        }
        // start is the first value of the current run, not the previous knot, so merging cannot
        // drift along a chain of close knots. With tolerance 0.1, knots 0, 0.08 and 0.16 give a
        // double knot at 0 and a new one at 0.16.
        if (q->prev != nullptr && q->prev->t != nullptr && std::fabs(*p->t - start) <= tolerance) {
            og_snode_share_knot(q, q->prev);
        } else {
            start = *p->t;
            og_snode_new_knot(q, start);
        }
    }
    s->node = s->node0;
    return s;
}

// A destination passed in keeps its degree, span count and nodes, so it must already have one span
// of the source's degree and point arrays wide enough for the source.
og_spline* og_spline_copy_into(og_spline* source, og_spline* destination) {
    if (source == nullptr || source->node0 == nullptr || source->noden == nullptr) {
        return nullptr;
    }
    int form = og_spline_form_cached(source);
    if (destination != nullptr) {
        destination->ctype = source->ctype;
        destination->rat = source->rat;
        destination->dim = source->dim;
        og_detach_all(&destination->data);
    } else {
        destination = og_pool_spline_new(source->m, source->rat, source->ctype, source->dim);
        if (source->box == nullptr) {
            og_pool_box_free(&destination->box, destination->dim);
        }
    }
    destination->form = form;
    // The end knots are written through the existing pointers, so every node sharing one moves
    // with it and a clamped end stays clamped.
    destination->node = destination->node0;
    *destination->node0->t = *source->node0->t;
    *destination->noden->t = *source->noden->t;
    int w = og_spline_width(source);
    og_snode* p = source->node0;
    og_snode* q = destination->node0;
    for (int i = 0; i <= source->m && p != nullptr && q != nullptr; ++i, p = p->next, q = q->next) {
        if (p->Pw != nullptr && q->Pw != nullptr) {
            std::memcpy(q->Pw, p->Pw, sizeof(double) * static_cast<size_t>(w));
        }
    }
    if (source->box != nullptr && destination->box != nullptr) {
        og_box_copy(source->box, destination->box, source->dim);
    }
    og_procedural_copy_to(source, destination, 0);
    og_spline_touch(destination);
    return destination;
}

// Moves the node list and box by pointer. The links next and prev are not assigned, which keeps
// the place in the loop, and other's attachments are not carried over.
void og_spline_replace(og_spline* spline, og_spline** other) {
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr || other == nullptr || *other == nullptr || *other == spline) {
        return;
    }
    og_spline* o = *other;
    og_spline_free_nodes(spline);
    // The old box is released with the old dimension, so this has to come before dim is
    // overwritten.
    og_box_free(&spline->box, spline->dim);
    og_detach_all(&spline->data);
    spline->ctype = o->ctype;
    spline->dim = o->dim;
    spline->m = o->m;
    spline->n = o->n;
    spline->rat = o->rat;
    // Read while o still has its nodes, because an undetermined form is computed from them here.
    spline->form = og_spline_form_cached(o);
    spline->node0 = o->node0;
    spline->noden = o->noden;
    spline->node = o->node;
    spline->box = o->box;
    // Ownership has passed to spline; left in place, these pointers would let og_free release
    // nodes and a box now in use.
    o->node0 = nullptr;
    o->noden = nullptr;
    o->node = nullptr;
    o->box = nullptr;
    og_free(other);
}

// The spline passed in leads the new ring: starting from B in the ring A, B, C gives copies in the
// order B, C, A.
og_spline* og_loop_copy(og_spline* spline) {
    if (spline == nullptr) {
        return nullptr;
    }
    og_spline* first = og_spline_copy(spline);
    if (first == nullptr) {
        return nullptr;
    }
    og_spline* last = first;
    for (og_spline* s = spline->next; s != nullptr && s != spline; s = s->next) {
        og_spline* copy = og_spline_copy(s);
        if (copy == nullptr) {
            continue;
        }
        // Insert after the previous copy: the copies keep the ring's order.
        copy->prev = last;
        copy->next = last->next;
        last->next->prev = copy;
        last->next = copy;
        last = copy;
    }
    return first;
}

// Exchanges the two tail links, so the ring runs through a's members, then b's, then back to a. If
// both already sit in one ring, the same exchange splits it: a, x, b, y becomes a, x and b, y.
void og_loop_splice(og_spline* a, og_spline* b) {
    if (a == nullptr || b == nullptr || a->prev == nullptr || b->prev == nullptr) {
        return;
    }
    og_spline* last_a = a->prev;
    og_spline* last_b = b->prev;
    last_b->next = a;
    a->prev = last_b;
    last_a->next = b;
    b->prev = last_a;
}

og_snode* og_spline_first_node(const og_spline* spline) {
    if (spline == nullptr) {
        return nullptr;
    }
    og_snode* p = spline->node0 != nullptr ? spline->node0 : spline->noden;
    while (p != nullptr && p->prev != nullptr) {
        p = p->prev;
    }
    return p;
}

og_snode* og_snode_walk(og_snode* node, int count) {
    for (int i = 0; node != nullptr && i < (count < 0 ? -count : count); ++i) {
        node = count < 0 ? node->prev : node->next;
    }
    return node;
}

int og_spline_has_domain(const og_spline* s) {
    return s != nullptr && s->m >= 1 && s->n >= 1 && s->node0 != nullptr && s->noden != nullptr &&
                   s->node0->t != nullptr && s->noden->t != nullptr
               ? 1
               : 0;
}

og_snode* og_spline_last_node(const og_spline* spline) {
    if (spline == nullptr) {
        return nullptr;
    }
    og_snode* p = spline->noden != nullptr ? spline->noden : spline->node0;
    while (p != nullptr && p->next != nullptr) {
        p = p->next;
    }
    return p;
}

// Codes 1, 3 and -1 cross a whole knot run, while 2, -2 and -3 move by single nodes and can stop
// inside a multiple knot. A failed step leaves the cursor unchanged.
int og_spline_step_node(og_spline* spline, og_snode** cursor, int code) {
    if (spline == nullptr) {
        return 0;
    }
    og_snode** at = cursor != nullptr ? cursor : &spline->node;
    og_snode* p = *at;
    if (p == nullptr) {
        return 0;
    }
    og_snode* to = nullptr;
    switch (code) {
        case 1:
            // Refuses when noden comes next, so a cursor on the last span stays there. Code 3 goes
            // on to noden itself, not to the end of its run, which at a clamped end lies m - 1
            // nodes further.
            if (p->next != nullptr && p->next != spline->noden) {
                to = following_run_end(p);
            }
            break;
        case 2:
            to = p->next;
            break;
        case 3:
            if (p != spline->noden && p->next != nullptr) {
                to = p->next == spline->noden ? spline->noden : following_run_end(p);
            }
            break;
        case -1:
            if (p != spline->node0) {
                og_snode* q = p;
                while (q->prev != nullptr && q->prev->t == q->t) {
                    q = q->prev;
                }
                to = q->prev;
            }
            break;
        case -2:
        case -3:
            to = p->prev;
            break;
        default:
            break;
    }
    if (to == nullptr) {
        return 0;
    }
    *at = to;
    return 1;
}

// Unlike codes 1, 3 and -1 of og_spline_step_node, this does not stop at node0 or noden, so the
// hint can move onto the outer nodes.
int og_spline_step_run(og_spline* spline, int direction) {
    if (spline == nullptr || spline->node == nullptr || (direction != 1 && direction != -1)) {
        return 0;
    }
    og_snode* p = spline->node;
    if (direction == 1) {
        og_snode* to = following_run_end(p);
        if (to == nullptr) {
            return 0;
        }
        spline->node = to;
        return 1;
    }
    while (p->prev != nullptr && p->prev->t == p->t) {
        p = p->prev;
    }
    if (p->prev == nullptr) {
        return 0;
    }
    spline->node = p->prev;
    return 1;
}

void og_spline_reset_type(og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr) {
        return;
    }
    if (spline->m == 1 && spline->n == 1 && spline->rat == 0) {
        spline->ctype = OG_LINE;
    } else {
        // og_spline_is_bezier believes a Bezier ctype without looking at the knots, so the old
        // code must be cleared for the test to go by the nodes.
        spline->ctype = 0;
        spline->ctype = og_spline_is_bezier(spline) != 0 ? OG_BEZIER : 0;
    }
    if (spline->rat != 0 && spline->node0 != nullptr) {
        double weight = 0.0;
        int d = spline->dim;
        // The weight at the start decides the sign. If an unclamped start cannot be evaluated,
        // weight stays 0.0 and nothing is negated.
        if (og_spline_end_clamped(spline, 0) != 0 && spline->node0->Pw != nullptr) {
            weight = spline->node0->Pw[d];
        } else {
            og_work_array value(og_spline_width(spline));
            if (og_spline_end_value(spline, 0, value.get()) == 0) {
                weight = value[d];
            }
        }
        // Negating every weight (homogeneous: the whole point) leaves the curve as it is.
        if (weight < 0.0) {
            for (og_snode* p = spline->node0; p != nullptr; p = p->next) {
                // With rat 1 only the weight flips, with rat -1 all d + 1 values: for d = 2, (2,
                // 4, -2) becomes (-2, -4, 2), still the point (-1, -2).
                for (int c = spline->rat < 0 ? 0 : d; c <= d && p->Pw != nullptr; ++c) {
                    p->Pw[c] = -p->Pw[c];
                }
            }
        }
    }
    spline->node = spline->node0;
}
