// Curves (rings of splines) and lists: their check and compare rules, copies, dumps and the list's
// cursor, items and copy-on-write geometry.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KernelFixture.h"
#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Curve/OgCurveOps.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Spline/OgSplineForm.h"

namespace {

// Fixture that builds curves by linking splines by hand, so that the tests can then break one
// field at a time. A gap moves only the end knots of the splines before the last; the control
// points still meet.
class CurveTest : public KernelTest {
protected:
    // A curve of count lines in the plane, spline i on [i, i + 1] from (i, 0) to (i + 1, gap-free).
    static og_curve* lines(int count, double gap = 0.0) {
        og_curve* c = og_curve_new(2);
        for (int i = 0; i < count; ++i) {
            og_spline* s = make(1, 1);
            *s->node0->t = i;
            *s->noden->t = i + 1 + (i + 1 < count ? gap : 0.0);
            s->node0->Pw[0] = i;
            s->node0->Pw[1] = 0;
            s->noden->Pw[0] = i + 1;
            s->noden->Pw[1] = 0;
            // A new spline is a ring of its own, so the first one needs no linking. Later ones go
            // in just before bs0, which is the end of the ring.
            if (c->bs0 == nullptr) {
                c->bs0 = s;
            } else {
                // The old last spline is reached through bs0->prev, so that pointer must be
                // overwritten last; otherwise the new spline would be linked to itself and the
                // ring would be lost.
                s->next = c->bs0;
                s->prev = c->bs0->prev;
                c->bs0->prev->next = s;
                c->bs0->prev = s;
            }
        }
        c->nbs = count;
        return c;
    }
};

TEST_F(CurveTest, CheckRules) {
    og_curve* one = lines(1);
    EXPECT_EQ(og_check(one), 0);
    EXPECT_EQ(one->bs0->next, one->bs0);
    og_free(&one);

    // Each case damages one valid curve through change and names the rule number og_check must
    // return, with 0 for a curve that passes.
    struct Case {
        const char* what;
        int count;
        double gap;
        std::function<void(og_curve*)> change;
        int rule;
    };
    // The order of the rules shows in the two short rings. With a count of 3 on a ring of two, the
    // walk comes back to the first spline, whose start 0 does not match the end 2, so rule 12
    // answers. With form -1 that comparison is skipped and the ring length fails as 13.
    const std::vector<Case> cases = {
        {"valid", 3, 0, [](og_curve*) {}, 0},
        {"record", 2, 0, [](og_curve* c) { c->class_id = OG_CURVE; c->dim = 2; og_class_record_of(OG_CURVE)->object_size += 1; }, 1},
        {"nbs", 2, 0, [](og_curve* c) { c->nbs = 0; }, 3},
        {"form", 2, 0, [](og_curve* c) { c->form = 5; }, 4},
        {"dimension", 2, 0, [](og_curve* c) { c->dim = 3; }, 11},
        {"short ring, no parametrisation test", 2, 0, [](og_curve* c) { c->nbs = 3; c->form = -1; }, 13},
        {"long ring", 4, 0, [](og_curve* c) { c->nbs = 3; c->form = -1; }, 13},
        {"short ring of an open curve", 2, 0, [](og_curve* c) { c->nbs = 3; }, 12},
        // The form is given: a computed one would already call the gap a break (-1), which skips the test.
        {"gap 2e-10 on a unit domain", 2, 2e-10, [](og_curve* c) { c->form = 0; }, 12},
        {"stray cursor", 2, 0, [](og_curve* c) { c->bs = reinterpret_cast<og_spline*>(c); }, 14},
    };
    for (const Case& c : cases) {
        og_curve* curve = lines(c.count, c.gap);
        if (c.gap != 0) {
            // Domain length 1: the first spline ends where the second starts, less the gap.
            *curve->bs0->noden->t = 0.5;
            *curve->bs0->next->node0->t = 0.5 + c.gap;
            *curve->bs0->next->noden->t = 1.0;
        }
        c.change(curve);
        EXPECT_EQ(og_check(curve), c.rule) << c.what;
        // The class record is shared by all curves, so the changed size has to be undone before
        // this curve is freed and the next case runs.
        if (c.rule == 1) {
            og_class_record_of(OG_CURVE)->object_size -= 1;
        }
        // The count must match the ring again and the cursor must not point at a non-spline when
        // the curve is freed.
        curve->nbs = c.count;
        curve->bs = nullptr;
        og_free(&curve);
    }

    // On a domain of length 10 the same gap passes (tolerance 1e-9).
    og_curve* wide = lines(2);
    *wide->bs0->noden->t = 5;
    *wide->bs0->next->node0->t = 5 + 2e-10;
    *wide->bs0->next->noden->t = 10;
    // With the form set to 0 the joint is really compared. 2e-10 fails on a domain of length 1 and
    // passes here, so the tolerance grows with the domain.
    wide->form = 0;
    EXPECT_EQ(og_check(wide), 0);
    og_free(&wide);

    // A failing middle spline: 10, with the cursor left on it.
    og_curve* three = lines(3);
    og_spline* middle = three->bs0->next;
    // A dimension of 0 makes the spline fail its own check, which the curve reports as its rule
    // 10.
    middle->dim = 0;
    EXPECT_EQ(og_check(three), 10);
    EXPECT_EQ(three->bs, middle);
    middle->dim = 2;
    EXPECT_EQ(og_check(three), 0);
    EXPECT_STREQ(og_message(three, 10), "10: ->bs is a corrupt bspline.");
    // Compare results are offset by 500, so 507 selects the compare text that is printed as 7.
    EXPECT_STREQ(og_message(three, 507), "7: Different -bs bsplines.");
    og_free(&three);
}

// Every kernel block padded with a marker value, so that a read past a member's box shows in a result.
constexpr double kPadMarker = 7.5e7;
// Room for eight doubles after each block.
constexpr size_t kPadBytes = 64;

// The marker is copied bytewise because the end of the requested block need not be aligned for a
// double.
void* padded_alloc(size_t bytes) {
    auto* block = static_cast<char*>(std::malloc(bytes + kPadBytes));
    for (size_t i = 0; i < kPadBytes / sizeof(double); ++i) {
        std::memcpy(block + bytes + i * sizeof(double), &kPadMarker, sizeof(double));
    }
    return block;
}

void padded_release(void** pointer, size_t) {
    std::free(*pointer);
    *pointer = nullptr;
}

// The hooks go in before the curve is built and come out after it is freed, so each block is
// released by the function that matches its allocation.
TEST_F(CurveTest, BoxOfWiderCurveReadsOnlyMemberCoordinates) {
    og_set_alloc_hooks(padded_alloc, padded_release);
    og_curve* curve = lines(2);
    curve->bs0->next->noden->Pw[1] = 3;
    curve->dim = 3;
    // The box is dropped while its size is still that of two coordinates; the next query then
    // builds one for dimension 3.
    og_box_free(&curve->box, 2);
    double lo[3], hi[3];
    ASSERT_EQ(og_curve_get_box_corners(curve, lo, hi), 0);
    EXPECT_EQ(lo[0], 0);
    EXPECT_EQ(hi[0], 2);
    EXPECT_EQ(hi[1], 3);
    // The splines have no third coordinate: the curve's box holds 0 there, never what lies beyond.
    EXPECT_EQ(lo[2], 0);
    EXPECT_EQ(hi[2], 0);
    // The rebuilt box has three coordinates and must be freed as such, before the curve goes back
    // to dimension 2.
    og_box_free(&curve->box, 3);
    curve->dim = 2;
    og_free(&curve);
    og_set_alloc_hooks(nullptr, nullptr);
}

TEST_F(CurveTest, CompareCopyAndDump) {
    og_curve* a = lines(3);
    // The lines run from (0, 0) to (3, 0) without a break and do not close, which gives form 0.
    EXPECT_EQ(og_curve_form_cached(a), 0);
    og_curve* b = static_cast<og_curve*>(og_copy(a));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(og_compare(a, b), 0);
    EXPECT_EQ(b->bs, b->bs0);
    // Boxes do not take part.
    og_box_free(&b->box, 2);
    b->box = og_box_create(2);
    EXPECT_EQ(og_compare(a, b), 0);
    // Only the middle spline differs now; the compare leaves the cursor of b on it.
    b->bs0->next->node0->Pw[1] = 1;
    EXPECT_EQ(og_compare(a, b), 507);
    EXPECT_EQ(b->bs, b->bs0->next);
    b->bs0->prev->noden->Pw[1] = 1;
    b->bs0->node0->Pw[1] = 1;
    // The middle spline still differs, but once the outer ends have moved as well, 505 is reported
    // ahead of 507.
    EXPECT_EQ(og_compare(a, b), 505);
    og_curve* two = lines(2);
    EXPECT_EQ(og_compare(a, two), 503);
    EXPECT_EQ(og_count(a), 3);
    // Indices wrap around the ring: -1 is the last of the three splines, and 4 is 4 - 3 = 1, the
    // second.
    EXPECT_EQ(og_item(a, -1), a->bs0->prev);
    EXPECT_EQ(og_item(a, 4), a->bs0->next);

    printed().clear();
    EXPECT_EQ(og_curve_dump(a, 1), 0);
    size_t lines_printed = 0;
    for (char ch : printed()) {
        lines_printed += ch == '\n';
    }
    EXPECT_EQ(lines_printed, 6u);
    EXPECT_NE(printed().find("->nbs          3\n"), std::string::npos);
    // The captured output accumulates, so it is cleared before the next dump is searched.
    printed().clear();
    EXPECT_EQ(og_curve_dump(a, 2), 0);
    EXPECT_NE(printed().find("CLASS: OG_SPLINE\ndimension: 2\n"), std::string::npos);
    og_free(&a);
    og_free(&b);
    og_free(&two);
}

using ListTest = KernelTest;

// An insertion goes in after the cursor and moves the cursor to the new link, so repeated
// insertions keep their order.
TEST_F(ListTest, CursorInsertionAndItems) {
    auto* list = static_cast<og_list*>(og_create(OG_LIST));
    og_spline* s[4];
    for (int i = 0; i < 3; ++i) {
        s[i] = make(1, 1);
        og_list_insert(list, s[i], 1);
    }
    EXPECT_EQ(og_list_item(list, 0), s[0]);
    EXPECT_EQ(og_list_item(list, 1), s[1]);
    EXPECT_EQ(og_list_item(list, 2), s[2]);
    EXPECT_EQ(list->link->ob, s[2]);
    EXPECT_EQ(og_list_item(list, -1), s[2]);
    EXPECT_EQ(og_list_item(list, 3), s[0]);
    // Item numbers are taken modulo the length, here 3: 7 gives 1 and -4 gives 2.
    EXPECT_EQ(og_list_item(list, 7), s[1]);
    EXPECT_EQ(og_list_item(list, -4), s[2]);
    // With the cursor back on the head, the new object lands second and the order becomes s[0],
    // s[3], s[1], s[2].
    list->link = list->link0;
    s[3] = make(1, 1);
    og_list_insert(list, s[3], 1);
    EXPECT_EQ(og_list_item(list, 1), s[3]);
    EXPECT_EQ(og_list_count(list), 4);
    EXPECT_EQ(og_check(list), 0);
    list->link = list->link0;
    // The call returns the object under the cursor and then steps on, so the removal below hits
    // the second link.
    EXPECT_EQ(og_list_next_object(list), s[0]);
    EXPECT_EQ(og_list_remove_current(list), 0);  // removes s[3], the cursor's link
    EXPECT_EQ(og_list_count(list), 3);
    EXPECT_EQ(og_list_item(list, 1), s[1]);
    printed().clear();
    og_list_dump(list, 1);
    EXPECT_EQ(printed(), "The list has 3 links and dimension 2.\n");
    og_free(&list);
}

TEST_F(ListTest, CheckRules) {
    auto* list = static_cast<og_list*>(og_create(OG_LIST));
    EXPECT_EQ(og_check(list), 0);
    // An address that is none of the list's links. An empty list reports such a cursor as 4, a
    // filled one as 12.
    og_link* stale = reinterpret_cast<og_link*>(list);
    list->link = stale;
    EXPECT_EQ(og_check(list), 4);
    // Insertion works from the cursor, so the stray one must be cleared first.
    list->link = nullptr;
    og_list_insert(list, make(1, 1), 1);
    og_list_insert(list, make(1, 1), 1);
    list->length = 3;
    EXPECT_EQ(og_check(list), 11);
    list->length = 2;
    list->link = stale;
    EXPECT_EQ(og_check(list), 12);
    list->link = nullptr;
    static_cast<og_spline*>(og_list_item(list, 1))->m = 0;
    EXPECT_EQ(og_check(list), 6);
    EXPECT_STREQ(og_message(list, 6), "6: List contains a bad object");
    static_cast<og_spline*>(og_list_item(list, 1))->m = 1;
    // Only the backward pointer is broken; a forward walk would not notice it. It is restored
    // before the list is freed.
    list->link0->next->prev = nullptr;
    EXPECT_EQ(og_check(list), 9);
    list->link0->next->prev = list->link0;
    EXPECT_EQ(og_check(list), 0);
    og_free(&list);
}

TEST_F(ListTest, GeometryCopiesObjectsItDoesNotOwn) {
    // The record is registered by address, so it has static storage and outlives the test body.
    static og_class_record shifted;
    // Starting from the registered spline record keeps its other operations, such as copy and
    // free, working.
    shifted = *og_class_record_of(OG_SPLINE);
    // Translation through the spline's own record: each control point moves.
    shifted.gob.translate = [](void* o, const double* v) {
        for (og_snode* p = static_cast<og_spline*>(o)->node0; p != nullptr; p = p->next) {
            p->Pw[0] += v[0];
            p->Pw[1] += v[1];
        }
        return 0;
    };
    og_register_class(&shifted, OG_SPLINE, OG_POB1);
    auto* list = static_cast<og_list*>(og_create(OG_LIST));
    og_spline* mine = make(1, 1);
    // The last argument 0 leaves the spline with the caller.
    og_list_insert(list, mine, 0);
    const double v[2] = {10, 0};
    // Before moving anything the list replaces the borrowed spline with a copy it owns: the copy
    // goes from 0 to 10 and the caller's spline stays at 0.
    EXPECT_EQ(og_translate(list, v), 0);
    EXPECT_EQ(mine->node0->Pw[0], 0);
    auto* copy = static_cast<og_spline*>(og_list_item(list, 0));
    EXPECT_NE(copy, mine);
    EXPECT_EQ(copy->node0->Pw[0], 10);
    EXPECT_EQ(list->link0->owned, 1);
    og_free(&list);
    // The list freed only its copy, so the borrowed spline is still there to be released.
    og_free(&mine);
}

TEST_F(ListTest, DimensionAndBoxFollowTheFirstObject) {
    // A list whose first member is 2-D and second 3-D: dimension slot 2, dim 3, a 2-coordinate box.
    static og_class_record boxed;
    boxed = *og_class_record_of(OG_SPLINE);
    boxed.gob.get_box = [](void* o) {
        auto* s = static_cast<og_spline*>(o);
        // The box is built once and kept on the spline. Coordinate c spans [-1 - c, 1 + c], so a
        // 2-D spline gets [-1, 1] by [-2, 2].
        if (s->box == nullptr) {
            s->box = og_box_create(s->dim);
            for (int c = 0; c < s->dim; ++c) {
                s->box->min[c] = -1 - c;
                s->box->max[c] = 1 + c;
            }
        }
        return s->box;
    };
    og_register_class(&boxed, OG_SPLINE, OG_POB1);
    auto* list = static_cast<og_list*>(og_create(OG_LIST));
    og_list_insert(list, make(1, 1, 2), 1);
    og_list_insert(list, make(1, 1, 3), 1);
    EXPECT_EQ(list->dim, 3);
    EXPECT_EQ(og_dimension(list), 2);
    // Two elements are enough because the corners follow og_dimension, not list->dim.
    double lo[2], hi[2];
    EXPECT_EQ(og_get_box_corners(list, lo, hi), 0);
    EXPECT_EQ(lo[0], -1);
    EXPECT_EQ(hi[1], 2);
    og_free(&list);
}

}  // namespace
