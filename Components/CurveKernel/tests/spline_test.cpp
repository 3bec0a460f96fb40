// Splines: construction and node lists, the numbered check and compare rules, copies, release of shared
// knots, dumps, and the Bezier and power conversions of one span.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KernelFixture.h"
#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgSort.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineNodes.h"

namespace {

using SplineTest = KernelTest;

// The knots from the leftmost node with the length of each run.
struct Knots {
    // values[i] is held by runs[i] neighbouring nodes, so the runs add up to the number of nodes.
    std::vector<double> values;
    std::vector<int> runs;
};

// Starts at the first node of the list, which for degrees above 1 lies left of node0, so the outer
// knots are counted too.
Knots knots_of(const og_spline* s) {
    Knots k;
    for (og_snode* p = og_spline_first_node(s); p != nullptr; p = p->next) {
        // A multiple knot is one double shared by several nodes, so the pointers are compared and
        // not the values; equal values in separate doubles would count as two runs. The first node
        // has no predecessor and takes the other branch, so runs is never empty here.
        if (p->prev != nullptr && p->prev->t == p->t) {
            ++k.runs.back();
        } else {
            k.values.push_back(*p->t);
            k.runs.push_back(1);
        }
    }
    return k;
}

// Walks i nodes to the right, with 0 giving p itself. The end of the list is not checked, so i
// must stay within it.
og_snode* nth(og_snode* p, int i) {
    for (; i > 0; --i) {
        p = p->next;
    }
    return p;
}

TEST_F(SplineTest, NodeListShapes) {
    og_spline* s = make(3, 2);
    Knots k = knots_of(s);
    EXPECT_EQ(k.values, (std::vector<double>{0, 1, 2}));
    // An end knot is repeated as often as the degree, not once more: the knots are 0 0 0 1 2 2 2.
    EXPECT_EQ(k.runs, (std::vector<int>{3, 1, 3}));
    // This counts points, n + m = 2 + 3, not the seven nodes; the nodes left of node0 carry no
    // point.
    EXPECT_EQ(og_spline_count(s), 5);
    EXPECT_EQ(s->node, s->node0);
    EXPECT_EQ(og_spline_check(s), 0);
    og_free(&s);
    EXPECT_EQ(s, nullptr);

    s = make(3, 2, 2, 0, 2);
    k = knots_of(s);
    // With form 2 the knots run on evenly past the domain [0, 2], two further on either side, and
    // each node has a knot of its own.
    EXPECT_EQ(k.values, (std::vector<double>{-2, -1, 0, 1, 2, 3, 4}));
    EXPECT_EQ(k.runs, (std::vector<int>(7, 1)));
    og_free(&s);

    // Degree 1: no nodes outside the domain.
    s = make(1, 3);
    EXPECT_EQ(og_spline_first_node(s), s->node0);
    EXPECT_EQ(og_spline_last_node(s), s->noden);
    EXPECT_EQ(og_spline_check(s), 0);
    og_free(&s);

    // One clamped cubic span: two runs of three shared pointers, four points.
    s = make(3, 1);
    k = knots_of(s);
    EXPECT_EQ(k.runs, (std::vector<int>{3, 3}));
    EXPECT_EQ(og_spline_is_bezier(s), 1);
    og_snode* cursor = s->node0;
    // Step 1 looks for the start of a further span. The next knot here is noden, where the domain
    // ends, so there is nowhere to go.
    EXPECT_EQ(og_spline_step_node(s, &cursor, 1), 0);
    og_free(&s);
}

TEST_F(SplineTest, NewLikeMergesKnotsWithinTolerance) {
    og_spline* templ = make(2, 3);
    *nth(templ->node0, 2)->t = 1.0005;  // knots 0, 0, 1, 1.0005, 3, 3
    // The gap of 0.0005 is below the tolerance 1e-3, so the two middle knots become a double knot
    // that keeps the left value, 1. The runs count shared pointers, so the two nodes must really
    // hold the same double.
    og_spline* s = og_spline_new_like(templ, 2, nullptr, nullptr, 0, 0, 0, 1e-3);
    Knots k = knots_of(s);
    EXPECT_EQ(k.values, (std::vector<double>{0, 1, 3}));
    EXPECT_EQ(k.runs, (std::vector<int>{2, 2, 2}));
    og_free(&s);
    og_free(&templ);
}

TEST_F(SplineTest, CursorSteps) {
    og_spline* s = make(2, 3);  // knots (0)x2, 1, 2, (3)x2
    og_snode* c = s->node0;
    EXPECT_EQ(og_spline_step_node(s, &c, 1), 1);
    EXPECT_EQ(*c->t, 1.0);
    EXPECT_EQ(og_spline_step_node(s, &c, 3), 1);
    EXPECT_EQ(*c->t, 2.0);
    // Unlike step 1, step 3 may land on noden; a further step answers 0.
    EXPECT_EQ(og_spline_step_node(s, &c, 3), 1);
    EXPECT_EQ(c, s->noden);
    EXPECT_EQ(og_spline_step_node(s, &c, 3), 0);
    EXPECT_EQ(og_spline_step_node(s, &c, -1), 1);
    EXPECT_EQ(*c->t, 2.0);
    // 7 is not a known step, which is answered by 0 like a step that finds no target.
    EXPECT_EQ(og_spline_step_node(s, &c, 7), 0);
    // og_spline_step_run moves the spline's own cursor and not one passed in, so that cursor is
    // set to the start first.
    s->node = s->node0;
    EXPECT_EQ(og_spline_step_run(s, 1), 1);
    EXPECT_EQ(*s->node->t, 1.0);
    EXPECT_EQ(og_spline_step_run(s, -1), 1);
    EXPECT_EQ(s->node, s->node0);
    EXPECT_EQ(og_spline_step_run(s, -1), 0);
    EXPECT_EQ(og_spline_step_run(s, 2), 0);
    og_free(&s);
}

TEST_F(SplineTest, LoopsLinkCopyAndSplice) {
    og_spline* a = make(1, 1);
    og_spline* b = og_spline_new_knots(2, nullptr, a, 0, 1, 1, 0, 0, 1);  // after a
    // Passing a as the successor links c just before a, which in the ring a, b is the place after
    // b.
    og_spline* c = og_spline_new_knots(2, a, nullptr, 0, 1, 1, 0, 0, 1);  // before a: the ring's end
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->next, a);
    og_spline* copy = og_loop_copy(b);
    EXPECT_EQ(og_compare(copy, b), 0);
    EXPECT_EQ(og_compare(copy->next, c), 0);
    // The copy is a closed ring of its own with three members, starting from b's copy.
    EXPECT_EQ(copy->next->next->next, copy);
    og_spline* lone = make(1, 1);
    // The new spline goes in just before a, at the end of the ring, which then has the four
    // members that are released by count below.
    og_loop_splice(a, lone);
    EXPECT_EQ(c->next, lone);
    EXPECT_EQ(lone->next, a);
    og_free_loop(&copy);
    og_free_loop_n(&a, 4);
    EXPECT_EQ(a, nullptr);
}

// Each row corrupts a valid spline, names the first rule that must fail, and undoes the damage.
struct Corruption {
    // Names the row in the failure messages.
    const char* what;
    int m;
    int rat;
    int form;
    // Damages the spline in place. What undo will need is kept in variables of the test, so the
    // two must be run as a pair before the next row.
    std::function<void(og_spline*)> apply;
    std::function<void(og_spline*)> undo;
    // The check returns the lowest number among the broken rules. A form of 3, for example, breaks
    // rules 8 and 27 and is expected as 8.
    int rule;
};

TEST_F(SplineTest, CheckRulesTable) {
    // Captured by reference and shared by the rows: apply stores the pointer it overwrites here
    // and undo puts it back.
    og_snode* saved = nullptr;
    double* saved_t = nullptr;
    // Only the address matters: it serves as a cursor that is in no node list, for rule 17.
    double saved_value = 0;
    // Rules 10 to 16 count nodes. For m = 3, n = 2 there are m - 1 = 2 nodes left of node0, noden
    // is n = 2 steps to its right, and 2 more follow. So m = 4 finds too few on the left and m = 2
    // too many; n = 5 runs off the list, since only 4 nodes follow node0; n = 3 stops one node
    // past noden. Moving noden together with n leaves 1 or 3 nodes behind it, which gives rules 15
    // and 16.
    const std::vector<Corruption> cases = {
        {"record", 3, 0, 0, [](og_spline* s) { s->class_id = OG_CURVE; }, [](og_spline* s) { s->class_id = OG_SPLINE; }, 1},
        {"node0", 3, 0, 0, [&](og_spline* s) { saved = s->node0; s->node0 = nullptr; },
         [&](og_spline* s) { s->node0 = saved; }, 2},
        {"noden", 3, 0, 0, [&](og_spline* s) { saved = s->noden; s->noden = nullptr; },
         [&](og_spline* s) { s->noden = saved; }, 3},
        {"dim", 3, 0, 0, [](og_spline* s) { s->dim = 0; }, [](og_spline* s) { s->dim = 2; }, 4},
        {"degree", 3, 0, 0, [](og_spline* s) { s->m = 0; }, [](og_spline* s) { s->m = 3; }, 5},
        {"spans", 3, 0, 0, [](og_spline* s) { s->n = 0; }, [](og_spline* s) { s->n = 2; }, 6},
        {"rat", 3, 0, 0, [](og_spline* s) { s->rat = 2; }, [](og_spline* s) { s->rat = 0; }, 7},
        {"form", 3, 0, 0, [](og_spline* s) { s->form = 3; }, [](og_spline* s) { s->form = 0; }, 8},
        {"ctype", 3, 0, 0, [](og_spline* s) { s->ctype = 300; }, [](og_spline* s) { s->ctype = 0; }, 9},
        {"few left", 3, 0, 0, [](og_spline* s) { s->m = 4; }, [](og_spline* s) { s->m = 3; }, 10},
        {"many left", 3, 0, 0, [](og_spline* s) { s->m = 2; }, [](og_spline* s) { s->m = 3; }, 11},
        {"few right of node0", 3, 0, 0, [](og_spline* s) { s->n = 5; }, [](og_spline* s) { s->n = 2; }, 13},
        {"noden misplaced", 3, 0, 0, [](og_spline* s) { s->n = 3; }, [](og_spline* s) { s->n = 2; }, 14},
        {"few right of noden", 3, 0, 0, [](og_spline* s) { s->n = 3; s->noden = s->noden->next; },
         [](og_spline* s) { s->n = 2; s->noden = s->noden->prev; }, 15},
        {"many right of noden", 3, 0, 0, [](og_spline* s) { s->n = 1; s->noden = s->noden->prev; },
         [](og_spline* s) { s->n = 2; s->noden = s->noden->next; }, 16},
        {"node", 3, 0, 0, [&](og_spline* s) { saved = s->node; s->node = reinterpret_cast<og_snode*>(&saved_value); },
         [&](og_spline* s) { s->node = saved; }, 17},
        {"knot pointer", 3, 0, 0, [&](og_spline* s) { saved_t = s->node0->next->t; s->node0->next->t = nullptr; },
         [&](og_spline* s) { s->node0->next->t = saved_t; }, 18},
        {"domain", 3, 0, 0, [](og_spline* s) { *s->noden->t = -1; }, [](og_spline* s) { *s->noden->t = 2; }, 19},
        {"multiplicity", 3, 0, 0,
         [&](og_spline* s) { saved_t = s->node0->next->t; s->node0->next->t = s->node0->t; },
         [&](og_spline* s) { s->node0->next->t = saved_t; }, 20},
        {"equal values, separate doubles", 3, 0, 0, [](og_spline* s) { *s->node0->next->t = 0.0; },
         [](og_spline* s) { *s->node0->next->t = 1.0; }, 21},
        {"too close", 3, 0, 0, [](og_spline* s) { *s->node0->next->t = 2.0 - 1e-11; },
         [](og_spline* s) { *s->node0->next->t = 1.0; }, 21},
        {"point", 3, 0, 0, [&](og_spline* s) { saved_t = s->node0->next->Pw; s->node0->next->Pw = nullptr; },
         [&](og_spline* s) { s->node0->next->Pw = saved_t; }, 22},
        {"weight", 3, 1, 0, [](og_spline* s) { s->node0->next->Pw[2] = -1; },
         [](og_spline* s) { s->node0->next->Pw[2] = 1.1; }, 23},
        {"start denominator", 3, -1, 2,
         [](og_spline* s) { for (og_snode* p = s->node0; p; p = p->next) p->Pw[2] = -1; },
         [](og_spline* s) { for (og_snode* p = s->node0; p; p = p->next) p->Pw[2] = 1; }, 24},
        {"end denominator", 3, -1, 2, [](og_spline* s) { og_spline_last_node(s)->Pw[2] = -100; },
         [](og_spline* s) { og_spline_last_node(s)->Pw[2] = 1.4; }, 25},
        {"denominator on the curve", 3, -1, 0, [](og_spline* s) { og_spline_last_node(s)->Pw[2] = 0; },
         [](og_spline* s) { og_spline_last_node(s)->Pw[2] = 1.4; }, 26},
        {"form", 3, 0, 0, [](og_spline* s) { s->form = 1; }, [](og_spline* s) { s->form = 0; }, 27},
        {"not a Bezier", 3, 0, 0, [](og_spline* s) { s->ctype = OG_BEZIER; }, [](og_spline* s) { s->ctype = 0; }, 28},
        {"C2 quadratic", 2, 0, 0, [](og_spline* s) { s->ctype = OG_C2_CUBIC; }, [](og_spline* s) { s->ctype = 0; }, 29},
        {"power std", 3, 0, 0, [](og_spline* s) { s->ctype = OG_POWER_STD; }, [](og_spline* s) { s->ctype = 0; }, 30},
    };
    for (const Corruption& c : cases) {
        // Each row gets a fresh spline with two spans in the plane, so no damage carries over.
        og_spline* s = make(c.m, 2, 2, c.rat, c.form);
        if (c.form == 2) {
            s->form = -2;  // the test data are not periodic
        }
        // The spline must be valid before the damage, or the rule found would say nothing about
        // this row.
        ASSERT_EQ(og_spline_check(s), 0) << c.what;
        c.apply(s);
        EXPECT_EQ(og_spline_check(s), c.rule) << c.what;
        // The generic call picks the class from class_id, which the first row has changed, so that
        // row is left out.
        if (s->class_id == OG_SPLINE) {
            EXPECT_EQ(og_check(s), c.rule) << c.what;
        }
        // Must come before og_free, which needs intact links, counts and pointers to release the
        // spline.
        c.undo(s);
        EXPECT_EQ(og_spline_check(s), 0) << c.what;
        og_free(&s);
    }
    // The texts are the table's, byte for byte.
    og_spline* s = make(3, 2);
    EXPECT_STREQ(og_message(s, 0), "No errors or differences detected in OG_SPLINE object.\n");
    EXPECT_STREQ(og_message(s, 2), "2: NULL ->node pointer");
    EXPECT_STREQ(og_message(s, 19), "19: *bs->noden->t <= *bs->node0->t");
    EXPECT_STREQ(og_message(s, 31), "31: bspline is not G1 and has degree >= 2");
    EXPECT_STREQ(og_message(s, 32), "No OG_SPLINE message for number 32.\n");
    // Numbers from 500 on are the compare rules with 500 added, so 512 is rule 12 of that table.
    EXPECT_STREQ(og_message(s, 512), "12: Different bounding boxes");
    og_free(&s);
}

TEST_F(SplineTest, G1RuleAtAFullMultipleKnot) {
    // Degree 2, knots 0 0 1 1 3 3: the double knot at 1 puts P2 on the curve, where two lines meet.
    auto corner = [](double y4) {
        // Starts with the simple knots 0 0 1 2 3 3; the nodes right of node0 then hold 1, 2, 3, 3.
        og_spline* s = og_spline_new_knots(2, nullptr, nullptr, 0, 2, 3, 0, 0, 1);
        og_snode* second = s->node0->next->next;
        // The node at 2 gives up its own double before it takes over its neighbour's; the other
        // way round the pointer to the old double would be lost.
        og_snode_free_knot(second);
        og_snode_share_knot(second, s->node0->next);
        const double P[5][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, y4}};
        int i = 0;
        for (og_snode* p = s->node0; p != nullptr; p = p->next, ++i) {
            p->Pw[0] = P[i][0];
            p->Pw[1] = P[i][1];
        }
        return s;
    };
    og_spline* straight = corner(0.0);
    EXPECT_EQ(og_spline_check(straight), 0);
    og_spline* bent = corner(0.0);
    // The points become (0, 0), (1, 0), (2, 0), (2, 1), (2, 2). The curve reaches P2 along x and
    // leaves it along y, a right angle, and so breaks rule 31.
    og_spline_last_node(bent)->Pw[0] = 2.0;
    nth(bent->node0, 3)->Pw[0] = 2.0;
    nth(bent->node0, 3)->Pw[1] = 1.0;
    og_spline_last_node(bent)->Pw[1] = 2.0;
    EXPECT_EQ(og_spline_check(bent), 31);
    og_g1_check_off();
    EXPECT_EQ(og_spline_check(bent), 0);
    // The switch is global, so it is turned on again for the tests that follow.
    og_g1_check_on();
    og_free(&straight);
    og_free(&bent);
}

TEST_F(SplineTest, ReportPrintsEveryFailingRule) {
    og_spline* s = make(3, 2);
    s->form = 3;
    // Two bad fields break four rules: form fails 8 and 27, ctype fails 9 and 30. The check would
    // stop at 8, while the report has to print them all.
    s->ctype = 300;
    testing::internal::CaptureStdout();
    // The result is 100 however many rules fail, and 0 when none does. With a second argument of 1
    // the lines are indented by two more spaces than with 0.
    EXPECT_EQ(og_spline_report(s, 1), 100);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "  \t8: illegal ->form flag\n  \t9: illegal ->ctype flag\n  \t27: an incorrect ->form flag\n"
              "  \t30: ->ctype != an allowed curve or spline type\n");
    s->form = 0;
    s->ctype = 0;
    // A missing node0 leaves nothing to walk; the report still ends.
    og_snode* node0 = s->node0;
    s->node0 = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(og_spline_report(s, 0), 100);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\t2: NULL ->node pointer\n");
    // The list has to be reachable again for the clean report and for the release.
    s->node0 = node0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(og_spline_report(s, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    og_free(&s);
}

TEST_F(SplineTest, CompareRules) {
    struct Case {
        const char* what;
        std::function<void(og_spline*)> change;
        // A difference is reported as 500 plus the number of the compare rule; 0 means equal.
        int expected;
    };
    // Counts and knots must agree before points are compared. Moving the domain [0, 2] to [1, 3]
    // keeps its length and gives 508, while stretching it to [0, 3] gives 507. A point may differ
    // by 1e-9 but not by 1e-3.
    const std::vector<Case> cases = {
        {"equal", [](og_spline*) {}, 0},
        {"dim", [](og_spline* s) { s->dim = 1; }, 501},
        {"degree", [](og_spline* s) { s->m = 2; }, 504},
        {"spans", [](og_spline* s) { s->n = 3; }, 505},
        {"shifted domain", [](og_spline* s) {
             for (og_snode* p = og_spline_first_node(s); p; p = p->next) {
                 // Three nodes share each end knot, so the shift is applied once per double;
                 // adding 1 at every node would turn the start 0 into 3.
                 if (p->prev == nullptr || p->prev->t != p->t) {
                     *p->t += 1;
                 }
             }
         }, 508},
        {"longer domain", [](og_spline* s) { *s->noden->t = 3; }, 507},
        {"point", [](og_spline* s) { s->node0->next->Pw[1] += 1e-3; }, 511},
        {"point within rounding", [](og_spline* s) { s->node0->next->Pw[1] += 1e-9; }, 0},
    };
    for (const Case& c : cases) {
        og_spline* a = make(3, 2);
        og_spline* b = og_spline_copy(a);
        c.change(b);
        EXPECT_EQ(og_compare(a, b), c.expected) << c.what;
        // The counts are put back so that b describes the nodes it owns when it is released.
        // Changed knots and points do no harm there and stay.
        b->m = 3;
        b->n = 2;
        b->dim = 2;
        og_free(&a);
        og_free(&b);
    }
}

TEST_F(SplineTest, CopyKeepsSharingAndEachKnotIsReleasedOnce) {
    // Count blocks through the allocation hooks: what a spline takes, its release gives back.
    static int live = 0;
    // The hooks are plain function pointers, so the lambdas cannot capture anything and count in a
    // static variable.
    og_set_alloc_hooks(
        [](size_t bytes) {
            ++live;
            return og_checked_malloc(bytes);
        },
        [](void** p, size_t) {
            // A null pointer was never counted as a block, so it must not lower the count.
            if (*p != nullptr) {
                --live;
                std::free(*p);
                *p = nullptr;
            }
        });
    live = 0;
    // Degree 4 with 3 spans has 3 + 2 * 4 - 1 = 10 nodes, of which 3 + 4 = 7 carry a point of x,
    // y, z and weight. Four nodes share each end knot, which leaves the distinct knots 0, 1, 2, 3.
    og_spline* s = make(4, 3, 3, 1);
    og_spline* copy = og_spline_copy(s);
    EXPECT_EQ(og_compare(s, copy), 0);
    EXPECT_EQ(knots_of(copy).runs, knots_of(s).runs);
    EXPECT_EQ(og_spline_byte_size(copy), og_spline_byte_size(s));
    // record + 10 nodes + 7 points of 4 doubles + 4 distinct knots
    EXPECT_EQ(og_spline_byte_size(s), static_cast<int64_t>(sizeof(og_spline) + 10 * sizeof(og_snode) + 7 * 32 + 4 * 8));
    og_free(&s);
    og_free(&copy);
    // A block that was not given back would leave the count above zero, and a shared knot released
    // once per node would take it below.
    EXPECT_EQ(live, 0);
    // The default hooks return only after both splines are gone, so that the releases are counted
    // too.
    og_set_alloc_hooks(nullptr, nullptr);
}

TEST_F(SplineTest, NodeFreeKeepsASharedKnot) {
    double* knot = nullptr;
    og_snode* a = og_snode_new_copy(nullptr, nullptr, 0, nullptr);
    knot = og_snode_new_knot(a, 5.0);
    og_snode* b = og_snode_new(nullptr, a, nullptr, nullptr);
    og_snode_share_knot(b, a);
    // The neighbour b still uses the knot, so only the node a may go and the double has to stay.
    og_snode_free(&a, 0);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b->t, knot);
    EXPECT_EQ(*b->t, 5.0);
    // Freeing a also unlinks it, so b no longer points back to it.
    EXPECT_EQ(b->prev, nullptr);
    og_snode_free(&b, 0);  // alone now: releases the knot
}

TEST_F(SplineTest, DumpTexts) {
    og_spline* s = make(3, 1);
    // Level 0 prints nothing at all.
    EXPECT_EQ(og_spline_dump(s, 0), 0);
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(og_spline_dump(s, 3), 0);
    char links[64];
    // The addresses change from run to run, so this line is built at run time. A spline on its own
    // is a ring of one, and both links point back to it.
    std::snprintf(links, sizeof links, "->prev %p  ->next %p\n", static_cast<void*>(s), static_cast<void*>(s));
    EXPECT_EQ(printed(), std::string("dimension: 2\n"
                                     "degree 3  spans 1\n"
                                     "->rat 0 (not rational)\n"
                                     "B-spline type: 0 (nothing special)\n"
                                     "->form 0  (open)\n") +
                             links +
                             "knot vector (multiplicity) value\n"
                             "(3) 0  (3) 1  \n"
                             "\nControl points:\n\n"
                             "  0: { 0, 1 }\n"
                             "  1: { 1, 2 }\n"
                             "  2: { 2, 5 }\n"
                             "  3: { 3, 10 }\n");
    // The captured text accumulates, so it is emptied before each dump that is searched.
    printed().clear();
    og_spline* line = make(1, 1);
    // The dump does not validate: an illegal form is named as such and the rest is still printed.
    line->form = -1;
    line->ctype = 105;
    og_spline_dump(line, 2);
    EXPECT_NE(printed().find("->form -1  (Illegal value)\n"), std::string::npos);
    EXPECT_NE(printed().find("B-spline type: 105 (POWER_STD)\n"), std::string::npos);
    EXPECT_NE(printed().find("\nControl points: { 0, 1 }, { 1, 2 }\n"), std::string::npos);
    printed().clear();
    // Level 2 shortens the list to the first and last points with the number between them, here 4
    // - 2 = 2. The line above has two points, so nothing was left out.
    og_spline_dump(s, 2);
    EXPECT_NE(printed().find("\nControl points: { 0, 1 }, ... ( 2 control points ) ..., { 3, 10 }\n"),
              std::string::npos);
    og_free(&s);
    og_free(&line);
}

TEST_F(SplineTest, BezierAndPowerForms) {
    og_spline* s = og_spline_new_knots(1, nullptr, nullptr, OG_BEZIER, 2, 1, 0, 0, 1);
    const double bezier[3] = {0, 1, 4};
    int i = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next) {
        p->Pw[0] = bezier[i++];
    }
    // For the points 0, 1, 4 the coefficients are 0, 2 * (1 - 0) = 2 and 0 - 2 * 1 + 4 = 2, that
    // is p(u) = 2u + 2u^2, which gives p(1) = 4 again.
    og_bezier_to_power(s);
    EXPECT_EQ(s->ctype, OG_POWER);
    EXPECT_EQ(s->node0->Pw[0], 0);
    EXPECT_EQ(s->node0->next->Pw[0], 2);
    EXPECT_EQ(s->noden->next->Pw[0], 2);
    og_power_to_bezier(s);
    EXPECT_EQ(s->node0->Pw[0], 0);
    EXPECT_EQ(s->node0->next->Pw[0], 1);
    EXPECT_EQ(s->noden->next->Pw[0], 4);
    EXPECT_EQ(s->form, -2);
    og_free(&s);

    // A rational cubic: to power form and back gives the control points again.
    og_spline* r = make(3, 1, 2, 1);
    og_spline* back = og_spline_copy(r);
    og_bezier_to_power(back);
    // Power coefficients of a rational curve are homogeneous, so rat turns to -1; the way back
    // divides by the weights and sets it to 1 again.
    EXPECT_EQ(back->rat, -1);
    og_power_to_bezier(back);
    EXPECT_EQ(back->rat, 1);
    og_snode* q = back->node0;
    for (og_snode* p = r->node0; p != nullptr; p = p->next, q = q->next) {
        // Compares x, y and the weight.
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(p->Pw[c], q->Pw[c], 1e-12);
        }
    }
    og_free(&r);
    og_free(&back);
}

TEST_F(SplineTest, PowerStdToggleAndEvaluation) {
    og_spline* s = og_spline_new_knots(1, nullptr, nullptr, OG_POWER_STD, 1, 1, 0, 0, 1);
    *s->node0->t = 1;
    *s->noden->t = 3;
    s->node0->Pw[0] = 1;
    s->noden->Pw[0] = 2;
    // Over the domain [1, 3] the coefficients mean 1 + 2t. With t = 1 + 2u this is 3 + 4u, so the
    // toggle moves between the knot parameter t and the local u in [0, 1].
    og_power_std_toggle(s);
    EXPECT_EQ(s->ctype, OG_POWER);
    EXPECT_EQ(s->node0->Pw[0], 3);
    EXPECT_EQ(s->noden->Pw[0], 4);
    og_power_std_toggle(s);
    EXPECT_EQ(s->ctype, OG_POWER_STD);
    EXPECT_EQ(s->node0->Pw[0], 1);
    EXPECT_EQ(s->noden->Pw[0], 2);
    og_free(&s);

    // p(u) = 1 + 2u + 3u^2 over [0, 1].
    og_spline* p = og_spline_new_knots(1, nullptr, nullptr, OG_POWER01, 2, 1, 0, 0, 1);
    p->node0->Pw[0] = 1;
    p->node0->next->Pw[0] = 2;
    p->noden->next->Pw[0] = 3;
    double out[4], work[4];
    og_result_node nodes[4];
    // Links four result nodes to out: the value and three derivatives of one double each.
    og_result_node* chain = og_chain_array(nodes, out, 3, 1);
    EXPECT_EQ(og_power_eval_core(0.5, 3, p, chain, work), 0);
    EXPECT_DOUBLE_EQ(out[0], 2.75);
    EXPECT_DOUBLE_EQ(out[1], 5);
    EXPECT_DOUBLE_EQ(out[2], 6);
    // The third derivative is above the degree and must be written as zero, not left unset.
    EXPECT_DOUBLE_EQ(out[3], 0);
    og_free(&p);

    const double src[4] = {1, 1, 2, 6};
    double dst[4];
    // Divides entry k by k!, which turns derivatives into Taylor coefficients: 2 / 2 and 6 / 6
    // give 1.
    og_taylor_scale(src, dst, 3);
    EXPECT_EQ(std::vector<double>(dst, dst + 4), (std::vector<double>{1, 1, 1, 1}));
}

TEST_F(SplineTest, RationalPowerEvaluationMatchesTheQuotient) {
    // (x, w) with x(u) = 1 + u, w(u) = 1 + u^2 in homogeneous power form: f = x / w.
    og_spline* s = og_spline_new_knots(1, nullptr, nullptr, OG_POWER01, 2, 1, -1, 0, 1);
    // Row k holds the x and w coefficients of u^k.
    const double c[3][2] = {{1, 1}, {1, 0}, {0, 1}};
    int i = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, ++i) {
        p->Pw[0] = c[i][0];
        p->Pw[1] = c[i][1];
    }
    double out[3], work[6];
    og_result_node nodes[3];
    EXPECT_EQ(og_power_eval_core(0.5, 2, s, og_chain_array(nodes, out, 2, 1), work), 0);
    auto f = [](double u) { return (1 + u) / (1 + u * u); };
    // Central differences have an error of order h^2, about 1e-8 here. The second difference also
    // divides rounding errors by h^2, so its tolerance is wider.
    double h = 1e-4;
    EXPECT_NEAR(out[0], f(0.5), 1e-14);
    EXPECT_NEAR(out[1], (f(0.5 + h) - f(0.5 - h)) / (2 * h), 1e-7);
    EXPECT_NEAR(out[2], (f(0.5 + h) - 2 * f(0.5) + f(0.5 - h)) / (h * h), 1e-5);
    og_free(&s);
}

TEST_F(SplineTest, SpanExtraction) {
    // Quadratic, knots 0 0 1 2 2: the first span's Bezier points are P0, P1 and (P1 + P2) / 2.
    og_spline* s = make(2, 2);
    // The span is the one at the spline's cursor, which is node0 in a new spline.
    og_spline* span = og_spline_extract_span(s, nullptr);
    ASSERT_NE(span, nullptr);
    EXPECT_EQ(span->n, 1);
    EXPECT_EQ(*span->node0->t, 0);
    EXPECT_EQ(*span->noden->t, 1);
    const double expected[3][2] = {{0, 1}, {1, 2}, {1.5, 3.5}};
    int i = 0;
    for (og_snode* p = span->node0; p != nullptr; p = p->next, ++i) {
        EXPECT_DOUBLE_EQ(p->Pw[0], expected[i][0]);
        EXPECT_DOUBLE_EQ(p->Pw[1], expected[i][1]);
    }
    double flat[6];
    EXPECT_EQ(og_spline_span_points(s, flat, 0), 0);
    // The flat array holds x and y of each point in turn, so index 4 is the x of the third point,
    // (1 + 2) / 2.
    EXPECT_DOUBLE_EQ(flat[4], 1.5);
    og_free(&span);

    // An empty span (a node sharing its successor's knot) gives nothing.
    og_spline* clamped = make(3, 1);
    // The node before node0 holds the same knot 0, so the span between them has no length.
    clamped->node = clamped->node0->prev;
    EXPECT_EQ(og_spline_extract_span(clamped, nullptr), nullptr);
    og_free(&clamped);

    // Rational: the span comes back in (x, w) form; its end points are the curve's.
    og_spline* r = make(2, 2, 2, 1);
    // Puts the cursor on the knot 1, where the last span starts, so the end of the piece is the
    // end of the curve.
    r->node = r->node0->next;
    span = og_spline_extract_span(r, nullptr);
    ASSERT_NE(span, nullptr);
    EXPECT_EQ(span->rat, 1);
    double end[2];
    og_spline_end_point(r, 1, end);
    og_snode* last = og_spline_last_node(span);
    // With rat 1 the coordinates are stored undivided by any need: x and y can be compared
    // directly, with the weight beside them.
    EXPECT_NEAR(last->Pw[0], end[0], 1e-14);
    EXPECT_NEAR(last->Pw[1], end[1], 1e-14);
    og_free(&span);
    og_free(&r);
    og_free(&s);
}

TEST_F(SplineTest, ResetTypeMakesWeightsPositive) {
    og_spline* line = make(1, 1);
    // A single span of degree 1 is recognised as a line; the single quadratic span below becomes a
    // Bezier.
    og_spline_reset_type(line);
    EXPECT_EQ(line->ctype, OG_LINE);
    og_spline* r = make(2, 1, 2, -1);
    for (og_snode* p = r->node0; p != nullptr; p = p->next) {
        for (int c = 0; c < 3; ++c) {
            // Negating x, y and w together leaves the curve as it was, because the common factor
            // cancels in the division.
            p->Pw[c] = -p->Pw[c];
        }
    }
    og_spline_reset_type(r);
    EXPECT_EQ(r->ctype, OG_BEZIER);
    EXPECT_GT(r->node0->Pw[2], 0);
    // The sign has to be changed on the coordinates as well as the weight, or the curve would be
    // mirrored through the origin; y is back at its original 1.
    EXPECT_EQ(r->node0->Pw[1], 1);
    og_free(&line);
    og_free(&r);
}

TEST_F(SplineTest, ReplaceTakesOverTheOtherSplinesData) {
    og_spline* a = make(1, 1);
    og_spline* b = og_spline_new_knots(2, nullptr, a, 0, 1, 1, 0, 0, 1);
    og_spline* other = make(3, 2);
    // The copy is needed as the reference because the replacement uses up the other spline and
    // sets its pointer to null.
    og_spline* expected = og_spline_copy(other);
    og_spline_replace(a, &other);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(og_compare(a, expected), 0);
    // The spline keeps its record and its place in the ring; only the data it holds are replaced.
    EXPECT_EQ(a->next, b);
    og_free(&expected);
    og_free_loop(&a);
}

}  // namespace
