/*
 * Implements the spline object on a doubly linked node list: its class record, rule check,
 * comparison, copy, release, printing, stream form and domain queries. The list holds m - 1 nodes
 * before node0, n steps from node0 to noden, and m - 1 nodes after noden; control points sit on
 * the n + m nodes from node0 on. Repeated knots are nodes that hold one knot pointer, so the code
 * finds runs by comparing pointers, not values. Callers reach the typed functions through the
 * slots that og_register_spline_class fills. Reading builds the whole list apart from the spline
 * and attaches it only when the stream has been accepted.
 */
#include "CurveKernel/Spline/OgSpline.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgLimits.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Objects/OgRuleSink.h"
#include "CurveKernel/Objects/OgSlots.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineGeometry.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "CurveKernel/Objects/OgStream.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

// A text's position is the rule number that spline_run_rules passes to sink.fail, so entries
// cannot be reordered, and a new rule also changes the count in entry 0.
const char* const kSplineCheckMessages[] = {
    "0: 31 (number of valid OG_SPLINE og_check() messages)",
    "1: The OG_SPLINE object class record is corrupt.",
    "2: NULL ->node pointer",
    "3: NULL ->noden pointer",
    "4: dimension < 1",
    "5: degree < 1",
    "6: illegal number of spans",
    "7: illegal ->rat flag",
    "8: illegal ->form flag",
    "9: illegal ->ctype flag",
    "10: too few nodes to the left of ->node0",
    "11: too many nodes to the left of ->node0",
    "12: NULL ->node0->next pointer",
    "13: too few nodes to the right of ->node0",
    "14: ->noden incorrectly set",
    "15: too few nodes to the right of ->noden",
    "16: too many nodes to the right of ->noden",
    "17: illegal ->node pointer",
    "18: node has a NULL ->t pointer",
    "19: *bs->noden->t <= *bs->node0->t",
    "20: knot with multiplicity > degree",
    "21: knots descending or too close together",
    "22: node has NULL ->Pw pointer",
    "23: illegal non-positive weight",
    "24: non-positive denominator at ->node0->t",
    "25: non-positive denominator at ->noden->t",
    "26: non-positive denominator",
    "27: an incorrect ->form flag",
    "28: ->ctype = OG_POWER.. or OG_BEZIER.. but not a Bezier",
    "29: ->ctype = OG_C2_CUBIC but spline is not a cubic",
    "30: ->ctype != an allowed curve or spline type",
    "31: bspline is not G1 and has degree >= 2",
};

// Positions match the return values of og_spline_compare.
const char* const kSplineCompareMessages[] = {
    "0: 12 (number of valid OG_SPLINE og_compare() messages)",
    "1: Different dimensions",
    "2: Different ->ctype flags",
    "3: Different ->form flags",
    "4: Different degrees",
    "5: Different number of spans",
    "6: Different ->rat flags",
    "7: Different domains",
    "8: Different knot values",
    "9: Different knot multiplicities",
    "10: Corrupt knot vector found",
    "11: Different control points",
    "12: Different bounding boxes",
};

const og_message_tables kSplineMessages = {kSplineCheckMessages, kSplineCompareMessages};

// Handed to og_register_class by address, so it has static storage and outlives the registering
// call.
og_class_record s_spline_record;

// Printed names of the ctype codes.
struct TypeName {
    int32_t code;
    const char* name;
};
constexpr TypeName kTypeNames[] = {
    {0, "nothing special"}, {OG_LINE, "LINE"},       {OG_PARABOLA, "PARABOLA"},   {OG_CIRCLE, "CIRCLE"},
    {OG_ELLIPSE, "ELLIPSE"}, {OG_HYPERBOLA, "HYPERBOLA"}, {OG_C2_CUBIC, "C2_CUBIC"}, {OG_POWER, "POWER"},
    {OG_POWER01, "POWER01"}, {OG_BEZIER, "BEZIER"},   {OG_BEZIER01, "BEZIER01"},   {OG_POWER_STD, "POWER_STD"},
};

// Gives a fixed text for an unlisted code instead of null, so the result can go straight to a %s
// conversion.
const char* type_name(int32_t code) {
    for (const TypeName& t : kTypeNames) {
        if (t.code == code) {
            return t.name;
        }
    }
    return "?UNKNOWN?";
}

// The two range tests lean on the numeric order of the ctype constants: a code inserted between
// OG_POWER and OG_BEZIER01 would be accepted with no change here.
bool allowed_type(int32_t code) {
    return (code >= 0 && code <= OG_HYPERBOLA) || code == OG_C2_CUBIC || (code >= OG_POWER && code <= OG_BEZIER01);
}

// Counts m - 1 nodes left of node0, n + 1 from node0 to noden, and m - 1 to the right. With m 3
// and n 4 that is 2 + 5 + 2 = 9. The operands are widened first so the sum cannot overflow int.
int64_t spline_knot_count(const og_spline* s) {
    return static_cast<int64_t>(s->n) + 2 * static_cast<int64_t>(s->m) - 1;
}

// Walks count steps along next (count < 0: along prev); null when the list ends first.
og_snode* walk(og_snode* p, int64_t count) {
    // A count of 0 returns p itself, and a null p stays null, so callers can test the result
    // alone.
    for (int64_t i = 0; p != nullptr && i < (count < 0 ? -count : count); ++i) {
        p = count < 0 ? p->prev : p->next;
    }
    return p;
}

// Runs the rules in number order, apart from 20 and 21, which share a walk. A true result from
// sink.fail ends the run; after a false one the later rules still execute, so structure, knots,
// points and sane record what has already failed and keep later steps from following pointers or
// using values that did not pass.
void spline_run_rules(og_spline* s, og_rule_sink& sink) {
    const bool record = og_check_class_record(s->class_id, OG_POB1, "OG_SPLINE", sizeof(og_spline)) == 0;
    if (!record && sink.fail(1)) {
        return;
    }
    bool structure = true;  // a node list of the stated shape, safe to walk
    // Clears structure before asking the sink, so even when the run goes on, the blocks that walk
    // the list are skipped. The callers test the fault first and rely on short-circuit evaluation
    // to call this on a failure alone.
    auto broken = [&](int rule) {
        structure = false;
        return sink.fail(rule);
    };
    if (s->node0 == nullptr && broken(2)) {
        return;
    }
    if (s->noden == nullptr && broken(3)) {
        return;
    }
    if (s->dim < 1 && broken(4)) {
        return;
    }
    if (s->m < 1 && broken(5)) {
        return;
    }
    if (s->n < 1 && broken(6)) {
        return;
    }
    if ((s->rat < -1 || s->rat > 1) && broken(7)) {
        return;
    }
    // The form and ctype rules use sink.fail directly: a bad flag does not change the shape of the
    // list, so the walks below can still go ahead.
    if ((s->form < -2 || s->form > 2) && sink.fail(8)) {
        return;
    }
    if ((s->ctype < 0 || s->ctype > 255) && sink.fail(9)) {
        return;
    }
    og_snode* leftmost = nullptr;
    bool sane = false;  // knots and points present, knots rising: the geometry can be computed
    if (structure) {
        // Exactly m - 1 steps back must reach the end of the list: null means too few nodes, a
        // further prev means too many. With m 1 there are no steps and node0 must itself be
        // leftmost.
        leftmost = walk(s->node0, -(static_cast<int64_t>(s->m) - 1));
        if (leftmost == nullptr) {
            if (broken(10)) {
                return;
            }
        } else if (leftmost->prev != nullptr && broken(11)) {
            return;
        }
        if (s->node0->next == nullptr) {
            if (broken(12)) {
                return;
            }
        } else {
            // noden is stored separately from n, so the two must agree: n steps along next from
            // node0 have to land on it.
            og_snode* end = walk(s->node0, s->n);
            if (end == nullptr) {
                if (broken(13)) {
                    return;
                }
            } else if (end != s->noden && broken(14)) {
                return;
            }
        }
        og_snode* last = walk(s->noden, static_cast<int64_t>(s->m) - 1);
        if (last == nullptr) {
            if (broken(15)) {
                return;
            }
        } else if (last->next != nullptr && broken(16)) {
            return;
        }
    }
    // Tested again because the block above may have cleared it while the sink let the run go on.
    if (structure) {
        const int64_t total = spline_knot_count(s);
        // The nodes from the leftmost, at most as many as the shape holds.
        auto nodes = [&](auto fn) {
            og_snode* p = leftmost;
            for (int64_t i = 0; i < total && p != nullptr; ++i, p = p->next) {
                if (!fn(p, i)) {
                    return;
                }
            }
        };
        if (s->node != nullptr) {
            bool found = false;
            // The callback stores the match and returns its negation, which stops the walk at the
            // node found. A null node field is accepted without a search.
            nodes([&](og_snode* p, int64_t) { return !(found = p == s->node); });
            if (!found && sink.fail(17)) {
                return;
            }
        }
        bool knots = true;
        nodes([&](og_snode* p, int64_t) { return (knots = p->t != nullptr); });
        if (!knots && sink.fail(18)) {
            return;
        }
        bool points = true;
        // Keeps the failed knot rule after the sink has let the run continue, so that sane ends up
        // false and the tangent test is not run on bad knots.
        int knot_rule = 0;
        if (knots) {
            if (*s->noden->t <= *s->node0->t) {
                knot_rule = 19;
                if (sink.fail(19)) {
                    return;
                }
            }
            // Rules 20 and 21 in one walk; whichever comes first is the answer. The same walk marks the
            // control points that lie on the curve (the last node of a run of full multiplicity).
            int order_rule = 0;
            int run = 1;
            // run counts neighbouring nodes with the same knot pointer. With m 3, a fourth node in
            // a run makes it 4 and gives rule 20. Nodes with different pointers must rise by more
            // than 1e-10, so equal values held through two pointers give rule 21 and not a longer
            // run.
            nodes([&](og_snode* p, int64_t) {
                og_snode* q = p->next;
                if (q == nullptr) {
                    return false;
                }
                if (q->t == p->t) {
                    if (++run > s->m) {
                        order_rule = 20;
                        return false;
                    }
                } else {
                    run = 1;
                    if (*q->t - *p->t <= 1e-10) {
                        order_rule = 21;
                        return false;
                    }
                }
                return true;
            });
            if (order_rule != 0) {
                knot_rule = order_rule;
                if (sink.fail(order_rule)) {
                    return;
                }
            }
        }
        og_snode* p = s->node0;
        // The n + m nodes from node0 on need a control point; the m - 1 nodes to its left are not
        // looked at.
        for (int64_t i = 0; i < static_cast<int64_t>(s->n) + s->m && p != nullptr; ++i, p = p->next) {
            if (p->Pw == nullptr) {
                points = false;
                break;
            }
        }
        if (!points && sink.fail(22)) {
            return;
        }
        // With rat 1 the number after the dim coordinates must be positive at each node from node0
        // on. The test asks for greater than zero, so a NaN fails it too.
        if (points && s->rat == 1) {
            bool positive = true;
            for (p = s->node0; p != nullptr && positive; p = p->next) {
                positive = p->Pw[s->dim] > 0.0;
            }
            if (!positive && sink.fail(23)) {
                return;
            }
        }
        // With rat -1, control points off the curve may have a weight of zero or less; what counts
        // is the denominator on the curve. Where m nodes share a knot, the last one's control
        // point lies on the curve, so its weight is tested directly. With m 2 and knots 0, 0, 1,
        // 2, 2 both ends are covered this way, and the single knot 1 is not tested.
        if (knots && points && s->rat == -1) {
            bool start_on_curve = false, end_on_curve = false, weights = true;
            og_snode* last = walk(s->noden, static_cast<int64_t>(s->m) - 1);
            int run = 0;
            nodes([&](og_snode* q, int64_t) {
                ++run;
                if (q->next == nullptr || q->next->t != q->t) {
                    if (run == s->m && q->Pw != nullptr) {
                        start_on_curve = start_on_curve || q == s->node0;
                        end_on_curve = end_on_curve || q == last;
                        weights = weights && q->Pw[s->dim] > 0.0;
                    }
                    run = 0;
                }
                return true;
            });
            // rat is not 0 here, so the width includes the weight and index dim is inside the
            // array.
            og_work_array value(og_spline_width(s));
            // An end is evaluated only when no control point there settles the matter. A nonzero
            // status counts as a failure and short-circuits, so value is not read unless it was
            // filled. The negated comparison also rejects a NaN.
            if (!start_on_curve && (og_spline_end_value(s, 0, value.get()) != 0 || !(value[s->dim] > 0.0)) &&
                sink.fail(24)) {
                return;
            }
            if (!end_on_curve && (og_spline_end_value(s, 1, value.get()) != 0 || !(value[s->dim] > 0.0)) &&
                sink.fail(25)) {
                return;
            }
            if (!weights && sink.fail(26)) {
                return;
            }
        }
        sane = knots && points && knot_rule == 0;
        if (knots && points) {
            // A form of -2 makes no claim, so there is nothing to compare.
            if (s->form != -2) {
                int e = og_spline_form(s, 1e-10, 1e-6);
                // The conditional covers the whole && chain. Outside a report, with m 1 and a
                // positive computed form, a stored 1 or 2 passes; otherwise the stored form must
                // equal the computed one. For m 1, computed 2 and stored 1, the plain check
                // accepts and the report gives rule 27.
                bool accepted = !sink.report && e > 0 && s->m == 1 ? s->form >= 1 : s->form == e;
                if (!accepted && sink.fail(27)) {
                    return;
                }
            }
            if (s->ctype >= OG_POWER && s->ctype <= OG_BEZIER01) {
                // ctype is cleared for the call so that the answer cannot rest on the flag under
                // test, and is put back before any return.
                int32_t ctype = s->ctype;
                s->ctype = 0;
                int bezier = og_spline_is_bezier(s);
                s->ctype = ctype;
                if (bezier == 0 && sink.fail(28)) {
                    return;
                }
            }
        }
    }
    // This rule and the next read plain fields, so they run even when the node list is broken.
    if (s->ctype == OG_C2_CUBIC && s->m != 3 && sink.fail(29)) {
        return;
    }
    if (!allowed_type(s->ctype) && sink.fail(30)) {
        return;
    }
    // The tangent test dispatches through the class record, so it needs a sound one.
    if (record && sane && s->m >= 2 && og_g1_check_enabled() != 0 && og_is_g1(s) == 0) {
        sink.fail(31);
    }
}

// Adds the dump of one point to the print hook: "{ x, y }".
void dump_point(const double* P, int count) {
    char buffer[64];
    og_print("{");
    if (P == nullptr) {
        og_print(" NULL ");
    } else {
        for (int i = 0; i < count; ++i) {
            std::snprintf(buffer, sizeof buffer, i + 1 < count ? " %g," : " %g ", P[i]);
            og_print(buffer);
        }
    }
    og_print("}");
}

// Both ints are passed whatever the format uses; a surplus argument is ignored by snprintf. A
// format may therefore hold at most two conversions, both for int, and text beyond 127 characters
// is cut.
void printf_hook(const char* format, int a, int b = 0) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    og_print(buffer);
}

// Slot adapters between the record's generic signatures and the typed functions.
int spline_slot_zero(void*) {
    return 0;
}
int slot_evaluate(double t, void* o, int side, int k, double* const* out) {
    return og_spline_evaluate(t, static_cast<og_spline*>(o), side, k, out);
}
void* slot_item(void*, int) {
    return nullptr;
}

}  // namespace

// The number of doubles stored per control point: dim coordinates, plus one weight for either
// rational kind. With dim 3 and rat 1 or -1 it is 4.
int og_spline_width(const og_spline* spline) {
    return spline == nullptr ? 0 : spline->dim + (spline->rat != 0 ? 1 : 0);
}

// Fills a local record and copies it to the static one just before registering, so the static
// record receives its contents in one assignment. The result of og_register_class is passed on.
int og_register_spline_class() {
    og_class_record r;
    r.name = "OG_SPLINE";
    r.object_size = sizeof(og_spline);
    r.messages = &kSplineMessages;
    // Levels below the object level start from the base defaults of a one-parameter object.
    if (const og_class_record* base = og_class_record_of(OG_POB1)) {
        r.gob = base->gob;
        r.pob = base->pob;
        r.pob1 = base->pob1;
    }
    r.pob.parametric_dimension = 1;
    // Drops whatever the base record supplied for this slot.
    r.pob.near_point = nullptr;
    r.ob.check = og_slot<og_spline_check>;
    r.ob.report = og_slot<og_spline_report>;
    r.ob.compare = og_slot_pair<og_spline_compare>;
    r.ob.copy = og_slot_pointer<og_spline_copy>;
    r.ob.create = og_slot_create<og_spline_create>;
    r.ob.free = og_slot_free<og_spline_free>;
    r.ob.dump = og_slot<og_spline_dump>;
    r.ob.read = og_slot_read<og_spline_read>;
    r.ob.write = og_slot<og_spline_write>;
    r.ob.next = og_slot_pointer<og_spline_next>;
    r.ob.prev = og_slot_pointer<og_spline_prev>;
    r.ob.reserved_query = spline_slot_zero;
    r.ob.item = slot_item;
    r.ob.count = og_slot<og_spline_count>;
    r.ob.byte_size = og_slot<og_spline_byte_size>;
    r.ob.draw = og_slot<og_spline_draw>;
    r.gob.get_box = og_slot<og_spline_get_box>;
    r.gob.invalidate_box = og_slot<og_spline_invalidate_box>;
    r.gob.get_box_corners = og_slot<og_spline_get_box_corners>;
    r.gob.set_box = og_slot<og_spline_set_box>;
    r.gob.dimension = og_slot<og_spline_dimension>;
    r.gob.reflect = og_slot<og_spline_reflect>;
    r.gob.scale = og_slot<og_spline_scale>;
    r.gob.transform = og_slot<og_spline_transform>;
    r.gob.translate = og_slot<og_spline_translate>;
    r.pob.closest_parameter = og_slot<og_spline_closest_parameter>;
    r.pob.domain = og_slot<og_spline_domain>;
    r.pob1.classify_parameter = og_slot<og_spline_classify_parameter>;
    r.pob1.evaluate = slot_evaluate;
    r.pob1.span_count = og_slot<og_spline_span_count>;
    r.pob1.breakpoints = og_slot<og_spline_breakpoints>;
    r.pob1.split = og_slot_pointer<og_spline_split_at>;
    s_spline_record = r;
    return og_register_class(&s_spline_record, OG_SPLINE, OG_POB1);
}

// The check and the report run the same rule function, so a new rule reaches both; they differ
// through the sink they pass in.
int og_spline_check(og_spline* spline) {
    return og_rules_check(spline, spline_run_rules);
}

int og_spline_report(og_spline* spline, int indent) {
    return og_rules_report(spline, indent, spline_run_rules);
}

// Returns 0 for a match or the message number of the first difference. Both arguments must be
// non-null. The order matters: the node walks and the point width further down rely on dim, m, n
// and rat having been found equal.
int og_spline_compare(og_spline* a, og_spline* b) {
    if (a->dim != b->dim) {
        return 1;
    }
    if (a->ctype != b->ctype) {
        return 2;
    }
    if (og_spline_form_cached(a) != og_spline_form_cached(b)) {
        return 3;
    }
    if (a->m != b->m) {
        return 4;
    }
    if (a->n != b->n) {
        return 5;
    }
    if (a->rat != b->rat) {
        return 6;
    }
    if (a->node0 == nullptr || b->node0 == nullptr || a->noden == nullptr || b->noden == nullptr ||
        a->node0->t == nullptr || b->node0->t == nullptr || a->noden->t == nullptr || b->noden->t == nullptr) {
        return 10;
    }
    // Compares the lengths of the domains, not their places: 0 to 1 against 5 to 6 passes here and
    // is caught as 8 at the first knot. The tolerance h is relative to the longer domain, so a
    // length of 100 gives 1e-8.
    double la = *a->noden->t - *a->node0->t, lb = *b->noden->t - *b->node0->t;
    double h = 1e-10 * (std::fabs(la) > std::fabs(lb) ? std::fabs(la) : std::fabs(lb));
    if (std::fabs(la - lb) > h) {
        return 7;
    }
    const int64_t total = spline_knot_count(a);
    og_snode* p = og_spline_first_node(a);
    og_snode* q = og_spline_first_node(b);
    int64_t count = 0;
    // The bound lets at most total + 1 pairs through, so an overlong or circular list still ends,
    // with a count that the test after the loop rejects.
    for (; p != nullptr && q != nullptr && count <= total; p = p->next, q = q->next, ++count) {
        if (p->t == nullptr || q->t == nullptr) {
            return 10;
        }
        if (std::fabs(*p->t - *q->t) > h) {
            return 8;
        }
        if (p->next != nullptr && p->next->t == p->t && !(q->next != nullptr && q->next->t == q->t)) {
            return 9;
        }
    }
    // Both lists must run out together after exactly total nodes.
    if (count != total || p != nullptr || q != nullptr) {
        return 10;
    }
    double s = 1.0;
    // Takes a's box if valid, else b's; with neither, s stays 1. The point tolerance grows with
    // the distance value of the box corners and does not fall below OG_EPS.
    const og_box* box = og_box_is_valid(a->box) ? a->box : og_box_is_valid(b->box) ? b->box : nullptr;
    if (box != nullptr) {
        s = og_vec_dist2(box->min, box->max, a->dim);
    }
    double limit = (s > 1.0 ? s : 1.0) * OG_EPS;
    int w = og_spline_width(a);
    p = a->node0;
    q = b->node0;
    // Missing nodes or points return 11 before the step expression runs, so next is not taken from
    // a null pointer. The width w includes the weight, which is thus compared along with the
    // coordinates.
    for (int64_t i = 0; i < static_cast<int64_t>(a->n) + a->m; ++i, p = p->next, q = q->next) {
        if (p == nullptr || q == nullptr || p->Pw == nullptr || q->Pw == nullptr ||
            og_vec_dist2(p->Pw, q->Pw, w) > limit) {
            return 11;
        }
    }
    return 0;
}

// Builds an independent spline that the caller owns, or returns null when there is no node0.
// og_spline_new gets no knots or points; the passes below fill them in. The attachments in data
// are not carried over.
og_spline* og_spline_copy(const og_spline* spline) {
    if (spline == nullptr || spline->node0 == nullptr) {
        return nullptr;
    }
    og_spline* copy = og_spline_new(spline->dim, nullptr, nullptr, spline->ctype, spline->m, spline->n, spline->rat,
                                    spline->form);
    if (spline->box != nullptr) {
        copy->box = og_box_create(spline->dim);
        og_box_copy(spline->box, copy->box, spline->dim);
    }
    // One new value per run of the source.
    og_snode* p = og_spline_first_node(spline);
    og_snode* q = og_spline_first_node(copy);
    // Goes left to right so that q->prev already has its knot when q has to share it. Source knots
    // 0, 0, 1 with one pointer for both zeros give a new knot, a shared one and a new one, which
    // keeps the multiplicity in the copy.
    for (; p != nullptr && q != nullptr; p = p->next, q = q->next) {
        if (p->t == nullptr) {
            continue;
        }
        if (p->prev != nullptr && q->prev != nullptr && p->prev->t == p->t) {
            og_snode_share_knot(q, q->prev);
        } else {
            og_snode_new_knot(q, *p->t);
        }
    }
    int w = og_spline_width(spline);
    p = spline->node0;
    q = copy->node0;
    for (; p != nullptr && q != nullptr; p = p->next, q = q->next) {
        if (p->Pw != nullptr && q->Pw != nullptr) {
            std::memcpy(q->Pw, p->Pw, sizeof(double) * static_cast<size_t>(w));
        }
    }
    // The copy starts at its first span; the source's node field points into the source's list and
    // cannot be reused.
    copy->node = copy->node0;
    return copy;
}

namespace {

// Revisions are handed out in blocks per thread, so touching costs no shared write; none repeats and none
// is 0.
uint64_t next_revision() {
    // A thread begins with next equal to end and so fetches a block on first use. The first block
    // runs from 65536 to 131071, because the 1 added to the counter skips the block that contains
    // 0. Relaxed order is enough, as the counter has only to give each caller a different number.
    constexpr uint64_t kBlock = uint64_t(1) << 16;
    static std::atomic<uint64_t> blocks{0};
    thread_local uint64_t next = 0, end = 0;
    if (next == end) {
        next = (blocks.fetch_add(1, std::memory_order_relaxed) + 1) * kBlock;
        end = next + kBlock;
    }
    return next++;
}

}  // namespace

// Gives the spline a number not used before, so a revision remembered from earlier no longer
// matches. Compare revisions for equality only: threads draw from separate blocks, so a later
// touch on one thread can get a smaller number than an earlier touch on another.
void og_spline_touch(og_spline* spline) {
    if (spline != nullptr) {
        spline->revision = next_revision();
    }
}

// Returns an empty spline: no nodes, the state og_spline_read asks for, linked to itself as a ring
// of one, and with form -2, which stands for no valid form.
og_spline* og_spline_create() {
    auto* s = static_cast<og_spline*>(og_alloc(sizeof(og_spline)));
    std::memset(static_cast<void*>(s), 0, sizeof(og_spline));
    s->class_id = OG_SPLINE;
    s->next = s;
    s->prev = s;
    s->form = -2;
    og_spline_touch(s);
    return s;
}

void og_spline_free_nodes(og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr) {
        return;
    }
    // Falls back to noden so that a list without node0 is still released. The width comes from dim
    // and rat, so these must still have the values the points were stored with.
    og_snode* start = spline->node0 != nullptr ? spline->node0 : spline->noden;
    og_snode_free_list(&start, og_spline_width(spline));
    spline->node0 = nullptr;
    spline->noden = nullptr;
    spline->node = nullptr;
}

// Accepts a null argument or a pointer to null and returns 0 in every case. The parts go first,
// since releasing them reads dim, rat and the node pointers from the object.
int og_spline_free(og_spline** spline) {
    if (spline == nullptr || *spline == nullptr) {
        return 0;
    }
    og_spline* s = *spline;
    og_box_free(&s->box, s->dim);
    og_detach_all(&s->data);
    // Joins the two neighbours so the ring no longer refers to this spline. One that points to
    // itself has no neighbours to mend.
    if (s->next != nullptr && s->prev != nullptr && s->next != s) {
        s->next->prev = s->prev;
        s->prev->next = s->next;
    }
    og_spline_free_nodes(s);
    og_release_ptr(spline, sizeof(og_spline));
    return 0;
}

// Level 0 prints nothing and level 1 the header fields. Level 2 adds the box, the knots and the
// first and last control points; other levels list all points. Returns -1 when the list is too
// short for m and n, after printing what was reached.
int og_spline_dump(og_spline* s, int level) {
    if (s == nullptr || level == 0) {
        return 0;
    }
    // Indexed by rat + 1 and, in the next table, form + 2, since the codes start at -1 and -2. The
    // range tests at the uses keep other values out of the tables.
    static const char* const kRat[] = {"homogeneous rational)\n", "not rational)\n", "non-homogeneous rational)\n"};
    static const char* const kForm[] = {"invalid)\n", "Illegal value)\n", "open)\n", "closed)\n",
                                        "closed with periodic control data)\n"};
    char buffer[160];
    printf_hook("dimension: %d\n", s->dim);
    printf_hook("degree %d  spans %d\n", s->m, s->n);
    printf_hook("->rat %d (", s->rat);
    og_print(s->rat >= -1 && s->rat <= 1 ? kRat[s->rat + 1] : "Illegal value)\n");
    std::snprintf(buffer, sizeof buffer, "B-spline type: %d (%s)\n", s->ctype, type_name(s->ctype));
    og_print(buffer);
    printf_hook("->form %d  (", s->form);
    og_print(s->form >= -2 && s->form <= 2 ? kForm[s->form + 2] : "Illegal value)\n");
    std::snprintf(buffer, sizeof buffer, "->prev %p  ->next %p\n", static_cast<void*>(s->prev),
                  static_cast<void*>(s->next));
    og_print(buffer);
    if (level != 1 && s->box != nullptr) {
        og_box_dump(s->box, s->dim);
    }
    if (level == 1 || s->node0 == nullptr) {
        return 0;
    }
    og_snode* leftmost = walk(s->node0, -(static_cast<int64_t>(s->m) - 1));
    if (leftmost == nullptr) {
        og_print("This bspline data structure contains errors.\n");
        return -1;
    }
    og_print("knot vector (multiplicity) value\n");
    const int64_t total = spline_knot_count(s);
    og_snode* p = leftmost;
    int64_t seen = 0;
    int on_line = 0;
    // One entry per run: knots 0, 0, 0, 1, 2, 2, 2 print as (3) 0, (1) 1, (3) 2. The inner loop
    // leaves p on the last node of the run and does not count past total, so a longer list still
    // ends.
    while (seen < total) {
        if (p == nullptr || p->t == nullptr) {
            og_print("Not enough knots\n");
            return -1;
        }
        int multiplicity = 1;
        while (p->next != nullptr && p->next->t == p->t && seen + multiplicity < total) {
            p = p->next;
            ++multiplicity;
        }
        std::snprintf(buffer, sizeof buffer, "(%d) %g", multiplicity, *p->t);
        og_print(buffer);
        seen += multiplicity;
        // Cycles through 0 to 4 and breaks the line after every fifth entry. A remainder after the
        // loop means the last line is still open.
        on_line = (on_line + 1) % 5;
        og_print(on_line == 0 ? "\n" : "  ");
        p = p->next;
    }
    if (on_line != 0) {
        og_print("\n");
    }
    og_print("\nControl points:");
    int w = og_spline_width(s);
    if (level == 2) {
        og_print(" ");
        dump_point(s->node0->Pw, w);
        og_print(", ");
        // The first and last points are printed in full, so the count between them is n + m - 2;
        // with n 4 and m 3 it says 5.
        if (static_cast<int64_t>(s->n) + s->m > 2) {
            printf_hook("... ( %d control points ) ..., ", s->n + s->m - 2);
        }
        og_snode* last = walk(s->noden, static_cast<int64_t>(s->m) - 1);
        if (last == nullptr) {
            og_print("{ NULL!? }");
        } else {
            dump_point(last->Pw, w);
        }
        og_print("\n");
        return 0;
    }
    og_print("\n\n");
    int index = 0;
    for (p = s->node0; p != nullptr; p = p->next, ++index) {
        printf_hook("%3d: ", index);
        dump_point(p->Pw, w);
        og_print("\n");
    }
    return 0;
}

// Writes six ints, then a multiplicity and a value per knot run, then n + m control points, then
// the box, in the order og_spline_read expects. Returns -1 on failure, when part of the data may
// already be in the file; otherwise the result of og_box_write.
int og_spline_write(og_spline* s, FILE* file) {
    if (s == nullptr || s->dim < 1 || s->m < 1 || s->n < 1 || s->rat < -1 || s->rat > 1 || s->node0 == nullptr ||
        s->noden == nullptr) {
        return -1;
    }
    // Takes the form from og_spline_form_cached and not from the field; a result outside -1 to 2
    // is refused before anything is written.
    int32_t form = og_spline_form_cached(s);
    if (form < -1 || form > 2) {
        return -1;
    }
    int32_t header[6] = {s->dim, form, s->ctype, s->m, s->n, s->rat};
    if (og_write_ints(header, 6, file) != 6) {
        return -1;
    }
    const int64_t total = spline_knot_count(s);
    int64_t written = 0;
    for (og_snode* p = og_spline_first_node(s); written < total;) {
        if (p == nullptr || p->t == nullptr) {
            return -1;
        }
        int32_t multiplicity = 1;
        while (p->next != nullptr && p->next->t == p->t) {
            p = p->next;
            ++multiplicity;
        }
        // og_spline_read rejects a run longer than m or past total, so such a list is refused here
        // and not written in a shape that could not be read back.
        if (multiplicity > s->m || written + multiplicity > total) {
            return -1;
        }
        if (og_write_ints(&multiplicity, 1, file) != 1 || og_write_doubles(p->t, 1, file) != 1) {
            return -1;
        }
        written += multiplicity;
        p = p->next;
    }
    int w = og_spline_width(s);
    og_snode* p = s->node0;
    for (int64_t i = 0; i < static_cast<int64_t>(s->n) + s->m; ++i, p = p->next) {
        if (p == nullptr || p->Pw == nullptr || og_write_doubles(p->Pw, w, file) != w) {
            return -1;
        }
    }
    return og_box_write(s->box, s->dim, file);
}

// The stream is outside data: every count is checked against the limits and the bytes the stream still
// holds before the nodes are built, and nodes are built only from knot records already read.
int og_spline_read(FILE* file, og_spline* s) {
    const og_spline_edit_scope edit(s);
    // Requires a spline without nodes, since attaching the new list would lose the old one. The
    // fields of s are assigned at the very end, so a failed read leaves them as they were.
    if (s == nullptr || s->node0 != nullptr) {
        return -1;
    }
    int32_t h[6];
    if (og_read_ints(h, 6, file) != 6) {
        return -1;
    }
    int32_t dim = h[0], form = h[1], ctype = h[2], m = h[3], n = h[4], rat = h[5];
    if (dim < 1 || dim > OG_STREAM_MAX_DIM || form < -2 || form > 2 || m < 1 || m > OG_STREAM_MAX_DEGREE || n < 1 ||
        rat < -1 || rat > 1) {
        return -1;
    }
    // Computed in 64 bits because n has had no upper limit applied yet; the limit on total is what
    // bounds it.
    const int64_t total = static_cast<int64_t>(n) + 2 * static_cast<int64_t>(m) - 1;
    const int64_t points = static_cast<int64_t>(n) + m;
    const int w = dim + (rat != 0 ? 1 : 0);
    if (total > OG_STREAM_MAX_KNOTS) {
        return -1;
    }
    // At least one knot record (multiplicity and value) per m knots, every point, the box count.
    int64_t needed = 12 * ((total + m - 1) / m) + 8 * static_cast<int64_t>(w) * points + 4;
    // With m 3, n 4 and two doubles per point, needed is 12 * 3 + 8 * 2 * 7 + 4 = 152 bytes. A
    // negative result skips this test, and a short stream is then caught by the individual reads.
    int64_t left = og_stream_bytes_left(file);
    if (left >= 0 && needed > left) {
        return -1;
    }
    og_snode* first = nullptr;
    og_snode* last = nullptr;
    // Until they are attached to s, the nodes belong to this function, so a failure after this
    // point must leave through here to release them.
    auto fail = [&]() {
        og_snode_free_list(&first, w);
        return -1;
    };
    int64_t built = 0;
    while (built < total) {
        int32_t multiplicity;
        double value;
        // A multiplicity must be from 1 to m and fit in what is left of total, so the loop always
        // advances and ends at exactly total nodes.
        if (og_read_ints(&multiplicity, 1, file) != 1 || og_read_doubles(&value, 1, file) != 1 || multiplicity < 1 ||
            multiplicity > m || built + multiplicity > total || !std::isfinite(value)) {
            return fail();
        }
        double* knot = nullptr;
        for (int32_t i = 0; i < multiplicity; ++i) {
            last = og_snode_new(nullptr, last, nullptr, nullptr);
            if (first == nullptr) {
                first = last;
            }
            // The first node of a run creates the knot and the rest take its pointer. Separate
            // knots of equal value would not count as a multiple knot elsewhere.
            if (knot == nullptr) {
                knot = og_snode_new_knot(last, value);
            } else {
                last->t = knot;
            }
        }
        built += multiplicity;
    }
    // total is at least 2 * m, so node0 exists. From it to the end there are total - (m - 1) = n +
    // m nodes, which is the number of points in the stream, so the loop can simply run to the end
    // of the list.
    og_snode* node0 = walk(first, static_cast<int64_t>(m) - 1);
    for (og_snode* p = node0; p != nullptr; p = p->next) {
        // Called without source values to give the node its storage, which the read on the next
        // line fills.
        og_snode_set_point(p, w, nullptr);
        if (og_read_doubles(p->Pw, w, file) != w || og_vec_is_finite(p->Pw, w) == 0) {
            return fail();
        }
    }
    int status = 0;
    og_box* box = og_box_read_dim(file, dim, &status);
    // The status decides, not the returned pointer.
    if (status != 0) {
        return fail();
    }
    // Nothing can fail from here on, and ownership of the nodes and the box passes to s.
    s->dim = dim;
    s->form = form;
    s->ctype = ctype;
    s->m = m;
    s->n = n;
    s->rat = rat;
    s->node0 = node0;
    s->node = node0;
    s->noden = walk(node0, n);
    s->box = box;
    return 0;
}

// Neighbours form a ring: a spline fresh from og_spline_create returns itself. A loop over splines
// therefore stops on coming back to its start, not on null.
og_spline* og_spline_next(const og_spline* spline) {
    return spline != nullptr ? spline->next : nullptr;
}

og_spline* og_spline_prev(const og_spline* spline) {
    return spline != nullptr ? spline->prev : nullptr;
}

// The number of control points, not of spans or knots.
int og_spline_count(const og_spline* spline) {
    return spline != nullptr ? spline->n + spline->m : 0;
}

int64_t og_spline_byte_size(const og_spline* s) {
    if (s == nullptr) {
        return 0;
    }
    int64_t size = sizeof(og_spline);
    int w = og_spline_width(s);
    for (og_snode* p = og_spline_first_node(s); p != nullptr; p = p->next) {
        size += sizeof(og_snode);
        if (p->Pw != nullptr) {
            size += 8 * static_cast<int64_t>(w);
        }
        // A shared knot is counted at the first node of its run, so three nodes on one knot add 8
        // bytes and not 24.
        if (p->t != nullptr && (p->prev == nullptr || p->prev->t != p->t)) {
            size += 8;
        }
    }
    return size + og_box_byte_size(s->box, s->dim);
}

int og_spline_dimension(const og_spline* spline) {
    return spline != nullptr ? spline->dim : -1;
}

// t must have room for two values, and both are set even on failure, to 0 with a result of -1. The
// two 01 types report 0 to 1 whatever their knots hold; they are tested first, so they succeed
// without nodes too.
int og_spline_domain(const og_spline* spline, double* t) {
    if (spline != nullptr && (spline->ctype == OG_POWER01 || spline->ctype == OG_BEZIER01)) {
        t[0] = 0.0;
        t[1] = 1.0;
        return 0;
    }
    if (spline == nullptr || spline->node0 == nullptr || spline->noden == nullptr || spline->node0->t == nullptr ||
        spline->noden->t == nullptr) {
        t[0] = t[1] = 0.0;
        return -1;
    }
    t[0] = *spline->node0->t;
    t[1] = *spline->noden->t;
    return 0;
}

// Starts from n and takes off intervals whose two ends share a knot pointer. For knots 0, 1, 1, 2
// from node0 to noden, n is 3 and the middle interval is dropped, which leaves 2.
int og_spline_span_count(const og_spline* spline) {
    if (spline == nullptr || spline->node0 == nullptr) {
        return 0;
    }
    int count = spline->n;
    int i = 0;
    for (const og_snode* p = spline->node0; p != nullptr && p != spline->noden; p = p->next, ++i) {
        // Zero-length intervals strictly inside; the first and the last always count.
        if (i > 0 && p->next != spline->noden && p->next != nullptr && p->next->t == p->t) {
            --count;
        }
    }
    return count;
}

// Writes the distinct knots from node0 to noden, both included, and returns how many; out needs
// room for up to n + 1 values. Knots 0, 1, 1, 2 give 0, 1, 2 and a result of 3.
int og_spline_breakpoints(const og_spline* spline, double* out) {
    if (spline == nullptr || out == nullptr || spline->node0 == nullptr) {
        return 0;
    }
    int count = 0;
    for (const og_snode* p = spline->node0; p != nullptr; p = p->next) {
        // node0 is taken without looking at prev: it may have no left neighbour, or share its knot
        // with one, and its value must be written in both cases.
        if (p->t != nullptr && (p == spline->node0 || p->prev->t != p->t)) {
            out[count++] = *p->t;
        }
        if (p == spline->noden) {
            break;
        }
    }
    return count;
}
