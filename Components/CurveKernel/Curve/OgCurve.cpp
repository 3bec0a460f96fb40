/*
 * Implements the object operations of a curve, a ring of splines linked through their own next and
 * prev, and enters them in the class table so that generic calls such as og_copy and og_free reach
 * them. Check, compare, duplicate and write walk nbs links from bs0, so the count and the ring
 * must agree. The curve owns its splines: duplicating copies each one, and freeing cuts the ring
 * open and frees each one. Writing and reading share one record order: dimension, form and count,
 * then the splines, then the box.
 */
#include "CurveKernel/Curve/OgCurve.h"

#include <cmath>
#include <cstring>

#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Curve/OgCurveOps.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgLimits.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Objects/OgRuleSink.h"
#include "CurveKernel/Objects/OgSlots.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Objects/OgStream.h"

namespace {

// The index of an entry is the code run_rules passes to sink.fail, so rules and messages have to
// be numbered together; entry 0 gives the highest code.
const char* const kCheckMessages[] = {
    "0: 14 (number of valid OG_CURVE og_check() messages)",
    "1: OG_CURVE object class record is corrupt.",
    "2: ->bs0 is NULL.",
    "3: ->nbs < 1.",
    "4: ->form < -2 or ->form > 2.",
    "5: ->bs0->prev is NULL.",
    "6: ->bs0->prev->next != ->bs0.",
    "7: Unable to determine curve's domain.",
    "8: ->bs0 is a corrupt bspline.",
    "9: ->bs0->prev is a corrupt bspline.",
    "10: ->bs is a corrupt bspline.",
    "11: ->dim != ->bs->dim.",
    "12: Neighboring bsplines not continuously parametrized.",
    "13: Curve does not contain a loop of ->nbs bsplines.",
    "14: ->bs does not point to a bspline in curve's loop.",
};

// Indexed by the result of og_curve_compare; 5, 6 and 7 tell the first, the last and a middle
// spline apart.
const char* const kCompareMessages[] = {
    "0: 9 (number of valid OG_CURVE og_compare() messages)",
    "1: Different ->dim values.",
    "2: Different ->form values.",
    "3: Different ->nbs values.",
    "4: Curves have negative ->nbs values.",
    "5: Different ->bs0 bsplines.",
    "6: Different ->bs0->prev bsplines.",
    "7: Different -bs bsplines.",
    "8: Curves do not have loops of ->nbs bsplines.",
    "9: Curves have different bounding boxes",
};

const og_message_tables kMessages = {kCheckMessages, kCompareMessages};

// Has static storage because og_register_class is given its address.
og_class_record s_record;

// Guards the reads of *node0->t and *noden->t in the rules, since a corrupt spline may lack
// either.
bool has_knots(const og_spline* s) {
    return s != nullptr && s->node0 != nullptr && s->noden != nullptr && s->node0->t != nullptr &&
           s->noden->t != nullptr;
}

// Appends a spline at the end of the curve's ring.
void append(og_curve* c, og_spline* s) {
    // A first spline becomes a ring of one, linked to itself both ways. The caller keeps nbs in
    // step.
    if (c->bs0 == nullptr) {
        s->next = s;
        s->prev = s;
        c->bs0 = s;
        return;
    }
    og_spline* last = c->bs0->prev;
    s->prev = last;
    s->next = c->bs0;
    last->next = s;
    c->bs0->prev = s;
}

// Runs the rules in order for both the check and the report. A true result from sink.fail ends the
// run; on false it goes on to the next rule, unless a missing link makes the later ones impossible
// to test.
void run_rules(og_curve* c, og_rule_sink& sink) {
    if (og_check_class_record(static_cast<int32_t>(c->class_id), OG_POB1, "OG_CURVE", sizeof(og_curve)) != 0 &&
        sink.fail(1)) {
        return;
    }
    bool linked = true;
    if (c->bs0 == nullptr) {
        linked = false;
        if (sink.fail(2)) {
            return;
        }
    }
    if (c->nbs < 1 && sink.fail(3)) {
        return;
    }
    if ((c->form < -2 || c->form > 2) && sink.fail(4)) {
        return;
    }
    if (!linked) {
        return;
    }
    // Parameters have to follow on only where there is a neighbour and the splines join, so a form
    // below 0 drops rules 7 and 12.
    bool parametrisation = c->nbs >= 2 && og_curve_form_cached(c) >= 0;
    if (c->bs0->prev == nullptr) {
        if (sink.fail(5)) {
            return;
        }
        return;
    }
    if (c->bs0->prev->next != c->bs0 && sink.fail(6)) {
        return;
    }
    double tolerance = 0.0;
    if (parametrisation) {
        if (!has_knots(c->bs0) || !has_knots(c->bs0->prev)) {
            parametrisation = false;
            if (sink.fail(7)) {
                return;
            }
        } else {
            double length = *c->bs0->prev->noden->t - *c->bs0->node0->t;
            // Scales with the length of the domain but stays at 1e-10 or more: a length of 500
            // allows gaps of 5e-8, one of 0.2 still 1e-10.
            tolerance = (length > 1.0 ? length : 1.0) * 1e-10;
        }
    }
    og_spline* previous = nullptr;
    og_spline* s = c->bs0;
    for (int i = 0; i < c->nbs; ++i) {
        if (s == nullptr) {
            sink.fail(13);
            return;
        }
        if (og_check(s) != 0) {
            bool stop = false;
            // A check gives one code: 8 for the first spline, 9 for the last, 10 for one between.
            // A report can give several for the same spline, so a corrupt lone spline yields 8, 9
            // and 10.
            if (s == c->bs0) {
                stop = sink.fail(8);
            }
            if (!stop && s == c->bs0->prev && (sink.report || s != c->bs0)) {
                stop = sink.fail(9);
            }
            if (!stop && (sink.report || (s != c->bs0 && s != c->bs0->prev))) {
                // The cursor is moved to the failing spline, so running the rules can change the
                // curve.
                c->bs = s;
                stop = sink.fail(10);
            }
            if (stop) {
                return;
            }
        } else if (s->dim != c->dim) {
            c->bs = s;
            if (sink.fail(11)) {
                return;
            }
        } else if (parametrisation && previous != nullptr && has_knots(previous) && has_knots(s) &&
                   std::fabs(*previous->noden->t - *s->node0->t) > tolerance && sink.fail(12)) {
            return;
        }
        previous = s;
        s = s->next;
    }
    // After nbs steps the walk must be back at the start. In a ring of three, nbs of 2 stops on
    // the third spline and nbs of 4 on the second; both fail.
    if (s != c->bs0 && sink.fail(13)) {
        return;
    }
    // A null cursor is allowed; one that is set must be found within the ring.
    if (c->bs == nullptr) {
        return;
    }
    s = c->bs0;
    for (int i = 0; i < c->nbs && s != nullptr; ++i, s = s->next) {
        if (s == c->bs) {
            return;
        }
    }
    sink.fail(14);
}

void* slot_null(void*) {
    return nullptr;
}
int slot_zero(void*) {
    return 0;
}

}  // namespace

// Builds the record in a local and copies it to s_record when complete. The slots of OG_POB1 are
// taken over first, so that class has to be registered earlier for them to be inherited; the
// curve's own values follow because the copy would overwrite them.
int og_register_curve_class() {
    og_class_record r;
    r.name = "OG_CURVE";
    r.object_size = sizeof(og_curve);
    r.messages = &kMessages;
    if (const og_class_record* base = og_class_record_of(OG_POB1)) {
        r.gob = base->gob;
        r.pob = base->pob;
        r.pob1 = base->pob1;
    }
    r.pob.parametric_dimension = 1;
    r.ob.check = og_slot<og_curve_check>;
    r.ob.report = og_slot<og_curve_report>;
    r.ob.compare = og_slot_pair<og_curve_compare>;
    r.ob.copy = og_slot_pointer<og_curve_duplicate>;
    r.ob.create = og_slot_create<og_curve_create>;
    r.ob.free = og_slot_free<og_curve_free>;
    r.ob.dump = og_slot<og_curve_dump>;
    r.ob.read = og_slot_read<og_curve_read>;
    r.ob.write = og_slot<og_curve_write>;
    r.ob.next = slot_null;
    r.ob.prev = slot_null;
    r.ob.reserved_query = slot_zero;
    r.ob.item = og_slot_pointer<og_curve_item>;
    r.ob.count = og_slot<og_curve_count>;
    r.ob.byte_size = og_slot<og_curve_byte_size>;
    r.ob.draw = og_slot<og_curve_draw>;
    og_curve_fill_slots(&r);
    s_record = r;
    return og_register_class(&s_record, OG_CURVE, OG_POB1);
}

og_curve* og_curve_new(int dim) {
    auto* c = static_cast<og_curve*>(og_create(OG_CURVE));
    if (c == nullptr) {
        return nullptr;
    }
    c->dim = dim;
    // There are no splines yet to determine the form from.
    c->form = -2;
    c->box = nullptr;
    return c;
}

int og_curve_check(og_curve* curve) {
    return og_rules_check(curve, run_rules);
}

int og_curve_report(og_curve* curve, int indent) {
    return og_rules_report(curve, indent, run_rules);
}

// Returns the code of the first difference found. A difference in a middle spline leaves both
// cursors on the differing pair, so the call can change its arguments. Two curves with nbs 0 that
// agree in dimension and form are equal.
int og_curve_compare(og_curve* a, og_curve* b) {
    if (a->dim != b->dim) {
        return 1;
    }
    if (og_curve_form_cached(a) != og_curve_form_cached(b)) {
        return 2;
    }
    if (a->nbs != b->nbs) {
        return 3;
    }
    if (a->nbs < 0) {
        return 4;
    }
    og_spline* p = a->bs0;
    og_spline* q = b->bs0;
    for (int i = 0; i < a->nbs; ++i, p = p->next, q = q->next) {
        if (p == nullptr || q == nullptr) {
            return 8;
        }
        if (og_compare(p, q) != 0) {
            if (i == 0) {
                return 5;
            }
            if (i == a->nbs - 1) {
                return 6;
            }
            a->bs = p;
            b->bs = q;
            return 7;
        }
    }
    return 0;
}

// Makes a deep copy through og_copy on each spline. An empty curve gives null, as does a spline
// that cannot be copied. The copy's cursor starts at its first spline, wherever the source's
// stands.
og_curve* og_curve_duplicate(const og_curve* curve) {
    if (curve == nullptr || curve->nbs <= 0 || curve->dim <= 0) {
        return nullptr;
    }
    og_curve* c = og_curve_create();
    c->dim = curve->dim;
    c->form = curve->form;
    if (curve->box != nullptr) {
        c->box = og_box_create(curve->dim);
        og_box_copy(curve->box, c->box, curve->dim);
    }
    og_spline* s = curve->bs0;
    for (int i = 0; i < curve->nbs; ++i, s = s->next) {
        og_spline* copy = s != nullptr ? static_cast<og_spline*>(og_copy(s)) : nullptr;
        if (copy == nullptr) {
            // og_curve_free follows the links, not nbs, so it can clear a half-built ring whose
            // count is still 0.
            og_curve_free(&c);
            return nullptr;
        }
        append(c, copy);
    }
    c->nbs = curve->nbs;
    c->bs = c->bs0;
    return c;
}

og_curve* og_curve_create() {
    auto* c = static_cast<og_curve*>(og_alloc(sizeof(og_curve)));
    std::memset(static_cast<void*>(c), 0, sizeof(og_curve));
    c->class_id = OG_CURVE;
    c->form = -2;
    return c;
}

// A spline that fails to free gives -1 but does not stop the rest, and the curve itself is
// released either way. A null curve counts as success.
int og_curve_free(og_curve** curve) {
    if (curve == nullptr || *curve == nullptr) {
        return 0;
    }
    og_curve* c = *curve;
    og_box_free(&c->box, c->dim);
    int result = 0;
    if (c->bs0 != nullptr) {
        if (c->bs0->prev != nullptr) {
            // Cutting the link from the last spline to the first makes the walk end at null
            // instead of coming back to freed memory.
            c->bs0->prev->next = nullptr;
        }
        for (og_spline* s = c->bs0; s != nullptr;) {
            // Read before the spline is detached and freed.
            og_spline* next = s->next;
            s->next = nullptr;
            s->prev = nullptr;
            if (og_free(&s) != 0 || s != nullptr) {
                result = -1;
            }
            s = next;
        }
    }
    og_release_ptr(curve, sizeof(og_curve));
    return result;
}

// Level 0 prints nothing, 1 the fields, and higher levels also the box and the splines at one
// level less.
int og_curve_dump(og_curve* c, int level) {
    if (c == nullptr || level == 0) {
        return 0;
    }
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "curve pointer: %p\n", static_cast<void*>(c));
    og_print(buffer);
    std::snprintf(buffer, sizeof buffer, "->dim          %d\n", c->dim);
    og_print(buffer);
    std::snprintf(buffer, sizeof buffer, "->form         %d\n", c->form);
    og_print(buffer);
    std::snprintf(buffer, sizeof buffer, "->nbs          %d\n", c->nbs);
    og_print(buffer);
    std::snprintf(buffer, sizeof buffer, "->bs0          %p\n", static_cast<void*>(c->bs0));
    og_print(buffer);
    std::snprintf(buffer, sizeof buffer, "->bs           %p\n", static_cast<void*>(c->bs));
    og_print(buffer);
    if (level == 1) {
        return 0;
    }
    if (c->box != nullptr) {
        og_box_dump(c->box, c->dim);
    }
    int result = 0;
    void* first = og_curve_item(c, 0);
    for (void* s = first; s != nullptr;) {
        if (og_dump(s, level - 1) != 0) {
            result = -1;
        }
        s = og_next(s);
        // A null here means the ring is open.
        if (s == nullptr) {
            return -1;
        }
        if (s == first) {
            break;
        }
    }
    return result;
}

int og_curve_write(og_curve* c, FILE* file) {
    if (c == nullptr || c->dim <= 0 || c->nbs < 0 || c->bs0 == nullptr) {
        return -1;
    }
    int32_t form = og_curve_form_cached(c);
    // A form that is still undetermined after og_curve_form_cached is refused, though
    // og_curve_read accepts -2.
    if (form < -1 || form > 2) {
        return -1;
    }
    int32_t header[3] = {c->dim, form, c->nbs};
    if (og_write_ints(header, 3, file) != 3) {
        return -1;
    }
    og_spline* s = c->bs0;
    for (int i = 0; i < c->nbs; ++i, s = s->next) {
        if (s == nullptr || og_write(s, file) != 0) {
            return -1;
        }
    }
    return og_box_write(c->box, c->dim, file) == 0 ? 0 : -1;
}

// Outside data: the member count is held to the limit and to the bytes left (a spline record takes at
// least its name and header), and every member must be a spline of the curve's dimension.
int og_curve_read(FILE* file, og_curve* c) {
    if (c == nullptr) {
        return -1;
    }
    int32_t h[3];
    if (og_read_ints(h, 3, file) != 3) {
        return -1;
    }
    int32_t dim = h[0], form = h[1], nbs = h[2];
    if (dim <= 0 || dim > OG_STREAM_MAX_DIM || form < -2 || form > 2 || nbs <= 0 || nbs > OG_STREAM_MAX_MEMBERS) {
        return -1;
    }
    constexpr int64_t kSplineRecordMin = 10 + 6 * 4;
    int64_t left = og_stream_bytes_left(file);
    // With 34 bytes as the least record, a count of 100 needs 3400 bytes left. The product is
    // taken in 64 bits, and the test is skipped when the bytes left come back negative.
    if (left >= 0 && kSplineRecordMin * nbs > left) {
        return -1;
    }
    c->dim = dim;
    c->form = form;
    c->box = nullptr;
    c->bs = nullptr;
    c->bs0 = nullptr;
    // The count grows with each appended spline, so a failure midway leaves a curve whose ring and
    // nbs agree. The splines read so far stay in it for the caller to free.
    c->nbs = 0;
    for (int32_t i = 0; i < nbs; ++i) {
        void* obj = og_read(file);
        if (obj == nullptr) {
            return -1;
        }
        if (og_object_class(obj) != OG_SPLINE || static_cast<og_spline*>(obj)->dim != dim) {
            // The object is not in the ring yet, so freeing the curve would miss it.
            og_free(&obj);
            return -1;
        }
        append(c, static_cast<og_spline*>(obj));
        ++c->nbs;
    }
    c->bs = c->bs0;
    int status = 0;
    c->box = og_box_read_dim(file, dim, &status);
    return status;
}

// Steps n links from bs0, backwards for negative n, so -1 is the last spline. The ring wraps:
// among three splines, 4 gives the second.
og_spline* og_curve_item(const og_curve* curve, int n) {
    if (curve == nullptr) {
        return nullptr;
    }
    og_spline* s = curve->bs0;
    // Negated in 64 bits because the smallest int has no positive counterpart.
    for (int i = 0; s != nullptr && i < (n < 0 ? -static_cast<int64_t>(n) : n); ++i) {
        s = n < 0 ? s->prev : s->next;
    }
    return s;
}

int og_curve_count(const og_curve* curve) {
    return curve != nullptr ? curve->nbs : 0;
}

int64_t og_curve_byte_size(const og_curve* curve) {
    if (curve == nullptr) {
        return 0;
    }
    int64_t size = sizeof(og_curve);
    og_spline* s = curve->bs0;
    for (int i = 0; i < curve->nbs && s != nullptr; ++i, s = s->next) {
        size += og_byte_size(s);
    }
    return size + og_box_byte_size(curve->box, curve->dim);
}

// A spline that fails to draw turns the result to -1 but the others are still drawn. An empty
// curve gives 0.
int og_curve_draw(og_curve* curve) {
    if (curve == nullptr) {
        return -1;
    }
    int result = 0;
    og_spline* s = curve->bs0;
    do {
        if (s == nullptr) {
            break;
        }
        if (og_draw(s) != 0) {
            result = -1;
        }
        s = s->next;
    } while (s != curve->bs0);
    return result;
}

int og_curve_release(og_curve** curve) {
    return og_free(curve);
}

int og_curve_invalidate(og_curve* curve) {
    return og_invalidate_box(curve);
}
