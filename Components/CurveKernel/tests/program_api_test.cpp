// The program's kernel entry points: their codes for missing and foreign arguments, splines built from
// knot and point arrays, linked copies, closedness, evaluation into the caller's buffers of any
// dimension, arc length to a point, end points, and conversion of objects to one curve or spline.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CurveKernel/Objects/OgConvert.h"
#include "CurveKernel/Curve/OgCurveBuild.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Length/OgLength.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Objects/OgProgramApi.h"
#include "CurveKernel/Objects/OgSettings.h"
#include "CurveKernel/Knots/OgSplineEdit.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "KernelFixture.h"

namespace {

// Builds the small objects the tests need and checks their status on the way. The caller owns what
// the helpers return and frees it, except for a spline handed to a curve, which is released with
// that curve.
class ProgramApi : public KernelTest {
protected:
    // Degree 1 through the points (x, y pairs), uniform knots.
    static og_spline* polyline(const std::vector<double>& xy) {
        // Starts at a value that is not success, so the check for 0 shows that the call wrote it.
        int status = 1;
        // A spline of degree m with n spans has m + n control points, so degree 1 has one span
        // fewer than points: six doubles are three points and two spans. A null knot array asks
        // for knots 0, 1, 2 and so on, and the stride 0 means that the points are packed.
        og_spline* s =
            og_spline_from_data(1, static_cast<int>(xy.size() / 2) - 1, nullptr, 0, xy.data(), 2, 0, &status);
        EXPECT_EQ(status, 0);
        return s;
    }
    static og_spline* quadratic(const std::vector<double>& xy) {
        int status = 1;
        // Degree 2 with one span reads exactly three points, so xy must hold six doubles.
        og_spline* s = og_spline_from_data(2, 1, nullptr, 0, xy.data(), 2, 0, &status);
        EXPECT_EQ(status, 0);
        return s;
    }
    // Two quadratics meeting at (1, 0) at a right angle.
    static og_curve* cornered_curve() {
        // The first spline ends along x and the second starts along y. The curve takes over both
        // splines, which is why neither is freed here.
        og_curve* c = og_curve_from_spline(quadratic({0, 0, 0.5, 0, 1, 0}));
        og_curve_add_loop(c, quadratic({1, 0, 1, 0.5, 1, 1}));
        return c;
    }
    // Lists one value per node, so a repeated knot appears as often as it occurs. There are n + 2m
    // - 1 values: four for degree 2 with one span, seven for degree 3 with two.
    static std::vector<double> knots_of(const og_spline* s) {
        std::vector<double> k;
        for (og_snode* p = og_spline_first_node(s); p != nullptr; p = p->next) {
            k.push_back(*p->t);
        }
        return k;
    }
};

TEST_F(ProgramApi, CodesForMissingAndForeignArguments) {
    // One usable curve, one curve without splines and one list serve as the good, the failing and
    // the foreign argument. The cases capture them by reference and run in the loop further down,
    // so they are freed after it.
    og_curve* curve = og_curve_from_spline(polyline({0, 0, 1, 0, 1, 1}));
    og_curve* empty = og_curve_new(2);  // no splines: every evaluation fails
    og_list* list = og_list_create();
    double P[3] = {0, 0, 0}, D[3] = {0, 0, 0}, E[3] = {0, 0, 0}, length = 0.0, t = 0.0;
    int status = 0, count = 0, flag = 0;
    // Sets status to 1 before each call, so an old code cannot pass for a new one, and checks that
    // a refused build returns no spline.
    auto status_of = [&](int m, int n) {
        status = 1;
        og_spline* s = og_spline_from_data(m, n, nullptr, 0, nullptr, 2, 0, &status);
        EXPECT_EQ(s, nullptr);
        return status;
    };
    // The expected value is an int, so calls that return a pointer or a length are folded into
    // one: null becomes 0, and a length and its count are added.
    struct Case {
        const char* call;
        std::function<int()> code;
        int expected;
    };
    // The order of the checks shows in the codes: degree 0 without spans gives -1, so the degree
    // is looked at before the spans. The evaluators share -1 for a missing output, -2 for a
    // missing curve and -3 for a failed evaluation. The end point functions do not share theirs: a
    // missing point is -1 for og_start_point but -3 for og_end_point, and a missing object is -2
    // and -1.
    const std::vector<Case> cases = {
        {"og_spline_from_data degree 0", [&] { return status_of(0, 3); }, -1},
        {"og_spline_from_data degree 0, no spans", [&] { return status_of(0, 0); }, -1},
        {"og_spline_from_data no spans", [&] { return status_of(2, 0); }, -2},
        {"og_spline_from_data no coordinates",
         [&] {
             og_spline_from_data(2, 1, nullptr, 0, nullptr, 0, 0, &status);
             return status;
         },
         -4},
        {"og_copy_spline null", [&] { return og_copy_spline(nullptr, nullptr, nullptr) == nullptr ? 0 : 1; },
         0},
        {"og_curve_from_spline null", [&] { return og_curve_from_spline(nullptr) == nullptr ? 0 : 1; }, 0},
        {"og_curve_copy null", [&] { return og_curve_copy(nullptr, nullptr) == nullptr ? 0 : 1; }, 0},
        {"og_free null", [&] { return og_free(nullptr); }, 0},
        {"og_curve_is_closed null", [&] { return og_curve_is_closed(nullptr); }, 0},
        {"og_curve_length null",
         [&] { return static_cast<int>(og_curve_length(nullptr, 0.0, &count)) + count; }, 0},
        {"og_spline_length null",
         [&] { return static_cast<int>(og_spline_length(nullptr, 0.0, &count)) + count; }, 0},
        {"og_curve_point_at_length null",
         [&] { return og_curve_point_at_length(nullptr, 1.0, 0.0, P, &t, &flag); }, 0},
        {"og_curve_eval_point no output", [&] { return og_curve_eval_point(curve, 0.5, nullptr); }, -1},
        {"og_curve_eval_point no curve", [&] { return og_curve_eval_point(nullptr, 0.5, P); }, -2},
        {"og_curve_eval_point fails", [&] { return og_curve_eval_point(empty, 0.5, P); }, -3},
        {"og_curve_eval_tangent no output", [&] { return og_curve_eval_tangent(curve, 0.5, nullptr); }, -1},
        {"og_curve_eval_tangent no curve", [&] { return og_curve_eval_tangent(nullptr, 0.5, D); }, -2},
        {"og_curve_eval_tangent fails", [&] { return og_curve_eval_tangent(empty, 0.5, D); }, -3},
        {"og_curve_eval_second no output", [&] { return og_curve_eval_second(curve, 0.5, nullptr); }, -1},
        {"og_curve_eval_second no curve", [&] { return og_curve_eval_second(nullptr, 0.5, E); }, -2},
        {"og_curve_eval_second fails", [&] { return og_curve_eval_second(empty, 0.5, E); }, -3},
        {"og_curve_eval_d2 an output missing", [&] { return og_curve_eval_d2(curve, 0.5, P, nullptr, E); },
         -1},
        {"og_curve_eval_d2 no curve", [&] { return og_curve_eval_d2(nullptr, 0.5, P, D, E); }, -2},
        {"og_curve_eval_d2 point fails", [&] { return og_curve_eval_d2(empty, 0.5, P, D, E); }, -3},
        {"og_curve_length_to_point no length",
         [&] { return og_curve_length_to_point(curve, P, nullptr, nullptr); }, -1},
        {"og_curve_length_to_point no object",
         [&] { return og_curve_length_to_point(nullptr, P, nullptr, &length); }, -2},
        {"og_curve_length_to_point a list",
         [&] { return og_curve_length_to_point(list, P, nullptr, &length); }, -3},
        {"og_curve_length_to_point no point",
         [&] { return og_curve_length_to_point(curve, nullptr, nullptr, &length); }, -4},
        {"og_start_point no point", [&] { return og_start_point(curve, nullptr); }, -1},
        {"og_start_point no object", [&] { return og_start_point(nullptr, P); }, -2},
        {"og_start_point a list", [&] { return og_start_point(list, P); }, -2},
        {"og_end_point no object", [&] { return og_end_point(nullptr, P); }, -1},
        {"og_end_point a list", [&] { return og_end_point(list, P); }, -2},
        {"og_end_point no point", [&] { return og_end_point(curve, nullptr); }, -3},
        {"og_spline_extend_start null", [&] { return og_spline_extend_start(nullptr, -1.0); }, 0},
        {"og_spline_extend_end null", [&] { return og_spline_extend_end(nullptr, 9.0); }, 0},
        {"og_object_to_curve no output", [&] { return og_object_to_curve(curve, nullptr); }, -1},
        {"og_object_to_curve no object",
         [&] {
             // Starts out pointing at a real curve, so the case passes only if the refused call
             // also sets the output to null; otherwise it yields 1 instead of the code.
             og_curve* out = curve;
             const int code = og_object_to_curve(nullptr, &out);
             return out == nullptr ? code : 1;
         },
         -2},
        {"og_object_to_curve a list",
         [&] {
             og_curve* out = nullptr;
             return og_object_to_curve(list, &out);
         },
         -3},
        {"og_object_to_spline no output", [&] { return og_object_to_spline(curve, nullptr); }, -1},
        {"og_object_to_spline no object",
         [&] {
             og_spline* out = nullptr;
             return og_object_to_spline(nullptr, &out);
         },
         -2},
        {"og_object_to_spline a list",
         [&] {
             og_spline* out = nullptr;
             return og_object_to_spline(list, &out);
         },
         -3},
    };
    for (const Case& c : cases) {
        // The cases run in table order and share the output variables, so a new case should set
        // whatever it reads back.
        EXPECT_EQ(c.code(), c.expected) << c.call;
    }
    EXPECT_EQ(og_curve_length_to_point(nullptr, P, nullptr, &length), -2);
    EXPECT_EQ(length, 0.0);
    og_free(&list);
    og_free(&empty);
    og_free(&curve);
}

TEST_F(ProgramApi, SplinesFromKnotAndPointArrays) {
    // A rational quadratic of one span in the plane, knots and weights given by default and by array.
    const double arc[] = {1, 0, 1, 1, 1, std::sqrt(0.5), 0, 1, 1};
    int status = 1;
    // With weights each point takes three doubles, x, y and the weight.
    og_spline* s = og_spline_from_data(2, 1, nullptr, 0, arc, 2, 1, &status);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(s->rat, 1);
    EXPECT_EQ(s->ctype, 0);
    EXPECT_EQ(s->form, 0);
    EXPECT_EQ(s->node, s->node0);
    EXPECT_EQ(knots_of(s), (std::vector<double>{0, 0, 1, 1}));
    // Compares the pointers and not the values: equal knots share one double, so a write through
    // one node moves the whole run.
    EXPECT_EQ(s->node0->prev->t, s->node0->t);  // two runs of two
    EXPECT_EQ(s->noden->next->t, s->noden->t);
    EXPECT_EQ(og_check(s), 0);
    double mid[2];
    // The points are given unweighted. At 0.5 both coordinates are (0.25 + 0.5 * 0.7071) / (0.25 +
    // 0.5 * 0.7071 + 0.25) = 0.6036 / 0.8536 = 0.7071, which puts the point at distance 1.
    og_spline_point(0.5, s, mid);
    EXPECT_NEAR(std::hypot(mid[0], mid[1]), 1.0, 1e-12);  // on the unit circle
    og_free(&s);

    // Knots within 1e-10 share one value; points read stride doubles apart; default points (i, 0).
    const double knots[] = {0, 0, 0.5, 0.5 + 1e-11, 1, 1};
    // With stride 3 and two coordinates per point, the -7 in each third place is filler; if it
    // were read, the point checks below would fail.
    const double spaced[] = {0, 0, -7, 1, 1, -7, 2, 0, -7, 3, 1, -7, 4, 0, -7};
    s = og_spline_from_data(2, 3, knots, 3, spaced, 2, 0, &status);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(status, 0);
    // node0 carries the last of the two starting zeros, so one step on is the first node of the
    // double knot.
    og_snode* middle = og_snode_walk(s->node0, 1);
    EXPECT_EQ(middle->t, middle->next->t);
    // The shared value is that of the first knot in the run, not an average.
    EXPECT_EQ(*middle->t, 0.5);
    og_g1_check_off();  // the zigzag turns at the double knot; the structure is what is checked
    EXPECT_EQ(og_check(s), 0);
    // The switch takes no spline and so is not tied to this one. It has to go back on, since a
    // later test expects a corner to be reported.
    og_g1_check_on();
    int i = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, ++i) {
        EXPECT_EQ(p->Pw[0], i);
        EXPECT_EQ(p->Pw[1], i % 2);
    }
    og_free(&s);
    // Without a point array the control points are (i, 0), with weight 1 in a rational spline.
    // Degree 3 with two spans makes five of them.
    s = og_spline_from_data(3, 2, nullptr, 0, nullptr, 2, 1, &status);
    i = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, ++i) {
        EXPECT_EQ(p->Pw[0], i);
        EXPECT_EQ(p->Pw[1], 0.0);
        EXPECT_EQ(p->Pw[2], 1.0);
    }
    EXPECT_EQ(i, 5);
    EXPECT_EQ(knots_of(s), (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
    og_free(&s);

    // Refused knot arrays: a domain of 1e-10, a decreasing knot, a run longer than the degree.
    const std::vector<std::vector<double>> refused = {
        {0, 0, 1e-10, 1e-10}, {0, 0, 0.6, 0.5, 1, 1}, {0, 0, 0.5, 0.5, 0.5, 1}};
    for (const auto& k : refused) {
        // Solves n + 2m - 1 = size for degree 2, so n = size - 3: four knots are one span, six are
        // three. The array then has the right length, and the refusal is due to its values.
        const int n = static_cast<int>(k.size()) - 3;
        // Set to success beforehand, so the -3 has to come from this call.
        status = 0;
        EXPECT_EQ(og_spline_from_data(2, n, k.data(), 0, nullptr, 2, 0, &status), nullptr) << k[2];
        EXPECT_EQ(status, -3) << k[2];
    }
    // Knots, coordinates and weights that are not finite.
    const double nan = std::nan(""), inf = HUGE_VAL;
    for (double bad : {nan, inf, -inf}) {
        // The bad value sits among the inner knots, between valid ones. Comparisons with NaN are
        // false, so a plain test for decreasing knots would let it through.
        const double bad_knots[] = {0, 0, 0.5, bad, 1, 1};
        status = 0;
        EXPECT_EQ(og_spline_from_data(2, 3, bad_knots, 0, nullptr, 2, 0, &status), nullptr) << bad;
        EXPECT_EQ(status, -3) << bad;
        for (int at : {1, 2}) {
            // Rebuilt for each case, so that one value alone is bad. Index 3 + at is in the second
            // point: 1 is its y and 2 its weight. Bad points give -5, bad knots -3.
            double points[] = {1, 0, 1, 1, 1, std::sqrt(0.5), 0, 1, 1};
            points[3 + at] = bad;
            status = 0;
            EXPECT_EQ(og_spline_from_data(2, 1, nullptr, 0, points, 2, 1, &status), nullptr) << bad << " " << at;
            EXPECT_EQ(status, -5) << bad << " " << at;
        }
    }
}

TEST_F(ProgramApi, CopiesLinkWhereTheyAreAsked) {
    og_spline* source = polyline({0, 0, 1, 0, 1, 1});
    // The box is made before the copy, so that the copy has one to take over. It must get a box of
    // its own, as both splines are freed separately.
    og_get_box(source);
    og_spline* a = og_copy_spline(source, nullptr, nullptr);
    // A copy made without neighbours is a ring of one and points to itself.
    EXPECT_EQ(a->next, a);
    EXPECT_EQ(source->form, 0);  // determined before the copy
    EXPECT_EQ(og_compare(a, source), 0);
    ASSERT_NE(a->box, nullptr);
    EXPECT_NE(a->box, source->box);
    // The third argument is the spline the copy follows, and the second the one it precedes. With
    // just one of them given, the copy is linked in beside it and the ring stays closed.
    og_spline* after = og_copy_spline(source, nullptr, a);  // ring a, after
    EXPECT_EQ(a->next, after);
    EXPECT_EQ(after->next, a);
    og_spline* before = og_copy_spline(source, a, nullptr);  // ring before, a, after
    EXPECT_EQ(before->next, a);
    EXPECT_EQ(after->next, before);
    // With both neighbours given, the copy goes between them and the links of both are updated.
    og_spline* between = og_copy_spline(source, after, a);  // a, between, after
    EXPECT_EQ(a->next, between);
    EXPECT_EQ(between->next, after);
    EXPECT_EQ(after->prev, between);
    // Frees the four copies in the ring together; source was never linked into it and is freed by
    // itself.
    og_free_loop(&a);
    og_free(&source);
}

TEST_F(ProgramApi, ClosedWithinAMillionth) {
    // The path goes round the unit square and stops gap above its start. 2e-6 is too far, while
    // 5e-7 and an exact return count as closed.
    for (double gap : {2e-6, 5e-7, 0.0}) {
        og_curve* c = og_curve_from_spline(polyline({0, 0, 1, 0, 1, 1, 0, 1, 0, gap}));
        EXPECT_EQ(og_curve_is_closed(c), gap <= 1e-6 ? 1 : 0) << gap;
        og_free(&c);
    }
}

TEST_F(ProgramApi, EvaluationFillsBuffersOfTheCurvesDimension) {
    // Five coordinates: the buffers hold exactly dim doubles (the sanitizer build sees any overrun).
    for (int dim : {2, 3, 5}) {
        og_spline* s = make(3, 4, dim, 1);
        std::vector<double> P0(dim), D0(dim), E0(dim);
        // The reference values are taken from the spline before the curve takes it over.
        og_point_d1_d2(1.5, s, P0.data(), D0.data(), E0.data());
        og_curve* c = og_curve_from_spline(s);
        std::vector<double> P(dim), D(dim), E(dim), P2(dim), D2(dim), E2(dim);
        ASSERT_EQ(og_curve_eval_point(c, 1.5, P.data()), 0);
        ASSERT_EQ(og_curve_eval_tangent(c, 1.5, D.data()), 0);
        ASSERT_EQ(og_curve_eval_second(c, 1.5, E.data()), 0);
        ASSERT_EQ(og_curve_eval_d2(c, 1.5, P2.data(), D2.data(), E2.data()), 0);
        for (int k = 0; k < dim; ++k) {
            EXPECT_NEAR(P[k], P0[k], 1e-12);
            EXPECT_NEAR(D[k], D0[k], 1e-12);
            EXPECT_NEAR(E[k], E0[k], 1e-12);
            // The combined call must agree exactly with the three single ones, while the
            // comparison with the spline allows for rounding.
            EXPECT_EQ(P2[k], P[k]);
            EXPECT_EQ(D2[k], D[k]);
            EXPECT_EQ(E2[k], E[k]);
        }
        og_free(&c);
    }
    // At a knot the derivative is the right-hand one.
    og_curve* corner = og_curve_from_spline(polyline({0, 0, 2, 0, 2, 3}));
    double D[2];
    ASSERT_EQ(og_curve_eval_tangent(corner, 1.0, D), 0);
    EXPECT_EQ(D[0], 0.0);
    EXPECT_EQ(D[1], 3.0);
    og_free(&corner);
}

TEST_F(ProgramApi, LengthToAPointOrParameter) {
    og_curve* c = og_curve_from_spline(polyline({0, 0, 3, 0, 3, 4}));  // 3 along x, then 4 up
    // t = 1.5 is halfway up the second leg, so the length to it is 3 + 2 = 5.
    double length = -1.0, t = 1.5;
    const double start[] = {0, 0}, end[] = {3, 4}, off[] = {3.5, 1}, before[] = {-2, -1};
    EXPECT_EQ(og_curve_length_to_point(c, start, nullptr, &length), 0);
    EXPECT_EQ(length, 0.0);
    EXPECT_EQ(og_curve_length_to_point(c, end, nullptr, &length), 0);
    EXPECT_NEAR(length, 7.0, 1e-9);
    // A point off the curve is measured to its nearest point on it: (3.5, 1) goes to (3, 1), which
    // is 3 + 1 = 4 along.
    EXPECT_EQ(og_curve_length_to_point(c, off, nullptr, &length), 0);
    EXPECT_NEAR(length, 4.0, 1e-9);
    EXPECT_EQ(og_curve_length_to_point(c, before, nullptr, &length), 0);  // beyond the open start
    EXPECT_EQ(length, 0.0);
    // A given parameter takes the place of the point, so the point may be null here, which is
    // refused with -4 when there is no parameter either.
    EXPECT_EQ(og_curve_length_to_point(c, nullptr, &t, &length), 0);  // the point is not read
    EXPECT_NEAR(length, 5.0, 1e-9);

    // A spline goes through a temporary curve, which is released.
    og_spline* s = og_curve_to_spline(c);
    EXPECT_EQ(og_curve_length_to_point(s, off, nullptr, &length), 0);
    EXPECT_NEAR(length, 4.0, 1e-9);
    double P[2];
    EXPECT_EQ(og_start_point(s, P), 0);
    EXPECT_EQ(P[0], 0.0);
    EXPECT_EQ(og_end_point(c, P), 0);
    EXPECT_EQ(P[0], 3.0);
    EXPECT_EQ(P[1], 4.0);
    og_free(&s);
    og_free(&c);
}

TEST_F(ProgramApi, ObjectsToOneCurveOrSpline) {
    // A spline with two corners becomes a curve of three splines; the source is untouched.
    og_spline* zigzag = polyline({0, 0, 1, 0, 1, 1, 2, 1});
    og_curve* c = nullptr;
    ASSERT_EQ(og_object_to_curve(zigzag, &c), 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->nbs, 3);
    EXPECT_EQ(c->form, 0);
    // Still a ring of one: the pieces were cut from a copy and not from the source.
    EXPECT_EQ(zigzag->next, zigzag);
    og_curve* again = nullptr;
    // A curve is converted by copying it, so the result is equal but a different object, and the
    // caller frees both.
    ASSERT_EQ(og_object_to_curve(c, &again), 0);
    EXPECT_NE(again, c);
    EXPECT_EQ(og_compare(again, c), 0);
    og_free(&again);
    og_free(&c);

    // A copy of a spline is a spline (degree 1 may turn corners); joined quadratics with a tangent
    // corner are one spline with its fault admitted (1), while checking is on.
    og_spline* s = nullptr;
    EXPECT_EQ(og_object_to_spline(zigzag, &s), 0);
    ASSERT_NE(s, nullptr);
    og_free(&s);
    og_spline* smooth = quadratic({0, 0, 1, 1, 2, 0});
    EXPECT_EQ(og_object_to_spline(smooth, &s), 0);
    EXPECT_EQ(og_compare(s, smooth), 0);
    og_free(&s);
    og_free(&smooth);

    og_curve* cornered = cornered_curve();
    // A result of 1 still delivers a spline that the caller must free, so a test for nonzero alone
    // would leak it.
    EXPECT_EQ(og_object_to_spline(cornered, &s), 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m, 2);
    // Both pieces are quadratic already, so joining them keeps degree 2 and one span for each.
    EXPECT_EQ(og_spline_span_count(s), 2);
    double P[2];
    og_end_point(s, P);
    EXPECT_NEAR(P[0], 1.0, 1e-12);
    EXPECT_NEAR(P[1], 1.0, 1e-12);
    og_free(&s);
    og_free(&cornered);
    og_free(&zigzag);
}

}  // namespace
