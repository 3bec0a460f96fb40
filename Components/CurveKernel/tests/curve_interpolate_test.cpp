// The guide-curve walker: the shorter way round a closed curve across its seam, in both directions, with
// the arc lengths wrapped onto the curve; samples that do not move; steps longer than the segment; curves
// without a direction or without a planar shape; ownership of the handles; the platform hooks' table.
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Base/PlatformHooks.h"
#include "CurveKernel/Conics/OgArc.h"
#include "CurveKernel/Curve/OgCurveBuild.h"
#include "CurveKernel/Length/OgLength.h"
#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Objects/OgObjectRef.h"
#include "CurveKernel/Objects/OgProgramApi.h"
#include "CurveKernel/Spline/OgSplineGeometry.h"
#include "CurveKernel/Walkers/CurveInterpolate2D.h"
#include "KernelFixture.h"

namespace {

struct Emitted {
    float x, y, fraction;
};

class CurveWalker : public KernelTest {
protected:
    static og_spline* spline_through(int m, const std::vector<double>& xy, int dim = 2) {
        int status = 0;
        const int points = static_cast<int>(xy.size()) / dim;
        return og_spline_from_data(m, points - m, nullptr, 0, xy.data(), dim, 0, &status);
    }
    static om::RefPtr<OgCurveRef> curve_through(int m, const std::vector<double>& xy, int dim = 2) {
        return om::RefPtr<OgCurveRef>(new OgCurveRef(og_curve_from_spline(spline_through(m, xy, dim))));
    }
    // A wavy planar cubic through 30 jittered points: x = dx i, y = amplitude sin(frequency i).
    static om::RefPtr<OgCurveRef> wavy_guide(unsigned seed, double dx, double amplitude, double frequency,
                                             double jitter_by) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> jitter(-jitter_by, jitter_by);
        std::vector<double> xy;
        for (int i = 0; i < 30; ++i) {
            xy.push_back(dx * i + jitter(random));
            xy.push_back(amplitude * std::sin(frequency * i) + jitter(random));
        }
        return curve_through(3, xy);
    }
    // The closed square of side 25 from (0, 0) anticlockwise: length 100, arc length 95 at (0, 5).
    static om::RefPtr<OgCurveRef> square() { return curve_through(1, {0, 0, 25, 0, 25, 25, 0, 25, 0, 0}); }

    static std::vector<Emitted> next_points(Interpolate2D& w, float step) {
        std::vector<Emitted> out;
        float q[2], f = -1.0f;
        while (w.nextPoint(step, q, &f)) {
            out.push_back({q[0], q[1], f});
        }
        return out;
    }
    static void add(Interpolate2D& w, float x, float y) {
        const float p[2] = {x, y};
        w.addPoint(p);
    }
    // P and D, a point and tangent a step gave at t, are the curve's own there.
    static void expect_evaluated_at(og_curve* curve, double t, const double* P, const double* D,
                                    const std::string& where) {
        double R[3] = {0, 0, 0}, E[3] = {0, 0, 0};
        og_curve_eval_point(curve, t, R);
        og_curve_eval_tangent(curve, t, E);
        EXPECT_NEAR(P[0], R[0], 1e-9) << where;
        EXPECT_NEAR(P[1], R[1], 1e-9) << where;
        EXPECT_NEAR(D[0], E[0], 1e-9 * (1.0 + std::fabs(E[0]))) << where;
        EXPECT_NEAR(D[1], E[1], 1e-9 * (1.0 + std::fabs(E[1]))) << where;
    }
    static void expect_points(const std::vector<Emitted>& got, const std::vector<Emitted>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-4f) << "point " << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-4f) << "point " << i;
            EXPECT_NEAR(got[i].fraction, want[i].fraction, 1e-6f) << "point " << i;
        }
    }
};

TEST_F(CurveWalker, ClosedCurveTakesTheShortWayAcrossTheSeam) {
    CurveInterpolate2D w(square());
    EXPECT_EQ(w.kind(), 2);
    ASSERT_TRUE(w.closed());
    add(w, -1.0f, 5.0f);  // arc length 95
    EXPECT_NEAR(w.length(), 100.0, 1e-9);
    add(w, 5.0f, -2.0f);  // arc length 5: forward through 100, the target 105
    // The start, then 99 and 103, wrapped to 3; 107 would leave the segment.
    expect_points(next_points(w, 4.0f), {{0, 5, 0}, {0, 1, 0.4f}, {3, 0, 0.8f}});
    EXPECT_NEAR(w.arcLength(), 103.0, 1e-9);
    float dx = 0, dy = 0;
    ASSERT_TRUE(w.direction(&dx, &dy));
    EXPECT_NEAR(dx, 1.0f, 1e-6f);
    EXPECT_NEAR(dy, 0.0f, 1e-6f);
    float q[2], f = 0;
    ASSERT_TRUE(w.endPoint(q, &f));
    EXPECT_NEAR(q[0], 5.0f, 1e-4f);
    EXPECT_EQ(f, 1.0f);
    add(w, 20.0f, 1.0f);  // the walk goes on from 105, stored as 5
    expect_points(next_points(w, 5.0f), {{10, 0, 1.0f / 3}, {15, 0, 2.0f / 3}, {20, 0, 1}});

    // Backwards from 5 to 95 goes down through 0 (target -5): the direction turns with the walk.
    CurveInterpolate2D back(square());
    add(back, 5.0f, -1.0f);
    add(back, -2.0f, 5.0f);
    expect_points(next_points(back, 3.0f), {{5, 0, 0}, {2, 0, 0.3f}, {0, 1, 0.6f}, {0, 4, 0.9f}});
    ASSERT_TRUE(back.direction(&dx, &dy));
    EXPECT_NEAR(dx, 0.0f, 1e-6f);
    EXPECT_NEAR(dy, 1.0f, 1e-6f);
}

TEST_F(CurveWalker, StillSamplesAndLongStepsGiveNoPoint) {
    // An open line of length 100: a step longer than the segment from 10 to 13 is refused, endPoint
    // then reaches the target.
    CurveInterpolate2D w(curve_through(1, {0, 0, 100, 0}));
    EXPECT_FALSE(w.closed());
    float q[2], f = -1;
    add(w, 10.0f, 3.0f);
    EXPECT_FALSE(w.endPoint(q, &f));  // one sample
    add(w, 13.0f, -3.0f);
    expect_points(next_points(w, 5.0f), {{10, 0, 0}});
    ASSERT_TRUE(w.endPoint(q, &f));
    EXPECT_NEAR(q[0], 13.0f, 1e-4f);
    EXPECT_EQ(f, 1.0f);
    // A sample projected exactly where the walk stands changes nothing; beyond the end it is the end.
    add(w, 13.0f, 7.0f);
    EXPECT_TRUE(next_points(w, 0.5f).empty());
    add(w, 130.0f, 0.0f);
    std::vector<Emitted> rest = next_points(w, 29.0f);
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_NEAR(rest.back().x, 100.0f, 1e-4f);
    EXPECT_NEAR(rest.back().fraction, 1.0f, 1e-6f);

    // Two samples at one place: the start, then no step at all, not even one that is not a number.
    CurveInterpolate2D still(curve_through(1, {0, 0, 100, 0}));
    add(still, 40.0f, 1.0f);
    add(still, 40.0f, -1.0f);
    ASSERT_TRUE(still.nextPoint(1.0f, q, &f));
    EXPECT_FALSE(still.nextPoint(std::nanf(""), q, &f));
    EXPECT_FALSE(still.nextPoint(0.5f, q, &f));
    ASSERT_TRUE(still.endPoint(q, &f));
    EXPECT_NEAR(q[0], 40.0f, 1e-4f);
}

TEST_F(CurveWalker, NoDirectionWhereTheCurveStandsStill) {
    // A cubic whose first two control points coincide has a zero derivative at its start.
    CurveInterpolate2D w(curve_through(3, {0, 0, 0, 0, 10, 5, 20, 0}));
    add(w, -3.0f, -1.0f);
    float q[2], f = -1, dx = 7, dy = 7;
    ASSERT_TRUE(w.nextPoint(1.0f, q, &f));
    EXPECT_EQ(q[0], 0.0f);
    EXPECT_FALSE(w.direction(&dx, &dy));
    EXPECT_EQ(dx, 7.0f);  // untouched, never NaN
    EXPECT_EQ(dy, 7.0f);

    // No curve, or one that is not planar: no path at all.
    CurveInterpolate2D none{om::RefPtr<OgCurveRef>()};
    CurveInterpolate2D wide(curve_through(1, {0, 0, 0, 0, 1, 1, 1, 1}, 4));
    for (CurveInterpolate2D* walker : {&none, &wide}) {
        add(*walker, 0.0f, 0.0f);
        add(*walker, 1.0f, 1.0f);
        EXPECT_FALSE(walker->nextPoint(0.1f, q, &f));
        EXPECT_FALSE(walker->endPoint(q, &f));
        EXPECT_FALSE(walker->direction(&dx, &dy));
    }
}

TEST_F(CurveWalker, HandlesAreTakenOverAndReleasedOnce) {
    const int live = omOG::OGShared::liveCount();
    om::RefPtr<OgSplineRef> guide(new OgSplineRef(spline_through(1, {0, 0, 10, 0})));
    om::RefPtr<OgSplineRef> passed = guide;
    {
        om::RefPtr<Interpolate2D> w(new CurveInterpolate2D(std::move(passed)));
        EXPECT_FALSE(passed);
        EXPECT_EQ(guide->referenceCount(), 1);  // the walker let its reference go
        auto* walker = static_cast<CurveInterpolate2D*>(w.get());
        ASSERT_NE(walker->curve(), nullptr);
        EXPECT_NE(walker->curve()->bs0, guide->get());  // a copy, which the curve owns
        EXPECT_EQ(guide->get()->next, guide->get());
        EXPECT_EQ(omOG::OGShared::liveCount(), live + 2);
    }
    EXPECT_EQ(omOG::OGShared::liveCount(), live + 1);
    om::RefPtr<OgCurveRef> curve = square();
    { CurveInterpolate2D w(std::move(curve)); }
    EXPECT_FALSE(curve);
    EXPECT_EQ(omOG::OGShared::liveCount(), live + 1);
}

// Points carried on from the last stamp must be the points looked up by their length from the curve's
// start, as every stamp was found before: on a wavy cubic and on the closed square across its seam, both
// ways, at steps shorter and longer than a span (the shortest run past the walker's periodic lookups),
// with the kernel's entries, with a table lacking the stepped lookup and with one lacking both.
TEST_F(CurveWalker, CarriedPointsEqualLookupsFromTheStart) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> jitter(-4.0, 4.0);
    std::vector<double> wavy;
    for (int i = 0; i < 23; ++i) {
        wavy.push_back(10.0 * i + jitter(random));
        wavy.push_back(60.0 * std::sin(0.21 * i) + jitter(random));
    }
    og_program_calls unstepped = og_program_calls_builtin();
    unstepped.curve_point_at_length_stepped = nullptr;
    og_program_calls without = unstepped;
    without.curve_point_after = nullptr;
    struct Walk {
        bool cubic;
        float from[2], to[2];
    };
    const Walk walks[] = {
        {true, {0, 0}, {215, 20}}, {true, {215, 20}, {3, 5}}, {true, {90, 40}, {120, -20}},
        {false, {-1, 5}, {5, -2}}, {false, {5, -1}, {-2, 5}}, {false, {20, -1}, {26, 20}},
    };
    for (const og_program_calls* table : {&og_program_calls_builtin(), static_cast<const og_program_calls*>(&unstepped),
                                          static_cast<const og_program_calls*>(&without)}) {
        platformHooks.curveKernel = table;
        for (const Walk& walk : walks) {
            for (float step : {0.37f, 2.0f, 7.0f, 30.0f}) {
                CurveInterpolate2D w(walk.cubic ? curve_through(3, wavy) : square());
                w.addPoint(walk.from);
                w.addPoint(walk.to);
                float q[2], f = 0, dx = 0, dy = 0;
                int count = 0;
                while (w.nextPoint(step, q, &f)) {
                    double at = w.arcLength();
                    if (w.closed()) {
                        at = std::fmod(std::fmod(at, w.length()) + w.length(), w.length());
                    }
                    double P[3] = {0, 0, 0}, t = 0, D[3] = {0, 0, 0};
                    int flag = 0;
                    ASSERT_NE(og_curve_point_at_length(w.curve(), at, 0.0, P, &t, &flag), 0);
                    og_curve_eval_tangent(w.curve(), t, D);
                    ASSERT_TRUE(w.direction(&dx, &dy));
                    const double norm = std::hypot(D[0], D[1]);
                    const std::string where = "step " + std::to_string(step) + " point " + std::to_string(count);
                    EXPECT_NEAR(q[0], P[0], 1e-4) << where;
                    EXPECT_NEAR(q[1], P[1], 1e-4) << where;
                    // Along the tangent there, whichever way the walk goes.
                    EXPECT_NEAR(std::fabs(dx * D[0] + dy * D[1]) / norm, 1.0, 1e-4) << where;
                    ++count;
                }
                EXPECT_GT(count, step < 10.0f ? 1 : 0);
            }
        }
    }
    platformHooks.curveKernel = nullptr;
}

// The walker keeps the forms of the spans it walked: a second stroke along the same guide uses them, and
// a guide edited in place (the same nodes, new control points) must never. Each stroke's points equal the
// lookups by length from the start.
TEST_F(CurveWalker, KeptSpanFormsServeRepeatedStrokesAndNeverAnEditedGuide) {
    om::RefPtr<OgCurveRef> guide = wavy_guide(41, 10.0, 50.0, 0.3, 4.0);
    og_curve* curve = guide->get();
    const auto stroke = [&](const std::string& what) {
        CurveInterpolate2D w{om::RefPtr<OgCurveRef>(guide)};
        add(w, 0.0f, 0.0f);
        add(w, 290.0f, 0.0f);
        float q[2], f = 0;
        int count = 0;
        while (w.nextPoint(1.5f, q, &f)) {
            double P[3] = {0, 0, 0}, t = 0;
            int flag = 0;
            ASSERT_NE(og_curve_point_at_length(curve, w.arcLength(), 0.0, P, &t, &flag), 0);
            EXPECT_NEAR(q[0], P[0], 1e-4) << what << " point " << count;
            EXPECT_NEAR(q[1], P[1], 1e-4) << what << " point " << count;
            ++count;
        }
        EXPECT_GT(count, 100) << what;
    };
    stroke("first");
    stroke("again");
    // Every interior control point moves in place, and the writer marks the spline changed as a direct
    // writer must; the length table goes, as after an edit.
    const auto move_points = [&] {
        for (og_snode* p = curve->bs0->node0->next; p != nullptr && p->next != nullptr; p = p->next) {
            p->Pw[1] += 7.0;
        }
        og_spline_drop_lengths(curve->bs0);
    };
    move_points();
    og_spline_touch(curve->bs0);
    stroke("edited");
    // A kernel edit gives a new revision by itself.
    const double shift[2] = {0.0, -3.0};
    ASSERT_EQ(og_spline_translate(curve->bs0, shift), 0);
    og_spline_drop_lengths(curve->bs0);
    stroke("translated");
    // A record without a revision is matched by its knots and control points.
    curve->bs0->revision = 0;
    stroke("unrevised");
    move_points();
    stroke("unrevised, edited");
}

// The platform hooks' entries, counted on the way to the kernel's own.
int s_calls = 0;
int counted_length_to_point(void* object, const double* point, double* t, double* length) {
    ++s_calls;
    return og_program_calls_builtin().curve_length_to_point(object, point, t, length);
}

TEST_F(CurveWalker, KernelCallsGoThroughThePlatformHooks) {
    og_program_calls table = og_program_calls_builtin();
    table.curve_length_to_point = counted_length_to_point;
    platformHooks.curveKernel = &table;
    s_calls = 0;
    {
        CurveInterpolate2D w(square());
        add(w, 1.0f, 1.0f);
        add(w, 9.0f, 1.0f);
    }
    platformHooks.curveKernel = nullptr;
    EXPECT_EQ(s_calls, 2);
}

}  // namespace

namespace {

// A step carried on from t0 must land where the length from the curve's start says it does, whichever
// span form (a smooth cubic, one with a cusp, a straight quadratic) and however the walk alternates
// between curves: on random curves, starts and steps of either sign, the length between t0 and the
// answer is ds within the kernel's tolerance, the point is the curve's point there and the tangent the
// curve's derivative.
TEST_F(CurveWalker, StepsFromAParameterMatchTheLengthFromTheStart) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> jitter(-6.0, 6.0), unit(0.0, 1.0), step(-25.0, 25.0);
    std::vector<om::RefPtr<OgCurveRef>> curves;
    for (int c = 0; c < 6; ++c) {
        std::vector<double> xy;
        for (int i = 0; i < 14; ++i) {
            xy.push_back(9.0 * i + jitter(random));
            xy.push_back(40.0 * std::sin(0.4 * i + c) + jitter(random));
        }
        if (c == 1) {  // a cusp: the control polygon doubles back
            xy[10] = xy[6];
            xy[11] = xy[7];
        }
        curves.push_back(curve_through(c == 2 ? 2 : 3, xy));
    }
    int checked = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        og_curve* curve = curves[size_t(trial) % curves.size()]->get();
        og_spline* s = curve->bs0;
        const double t_lo = *s->node0->t, t_hi = *s->noden->t;
        const double t0 = t_lo + (t_hi - t_lo) * unit(random);
        const double ds = step(random);
        int flag = 0;
        const double s0 = og_curve_length_to_param(curve, t0, 1e-11, &flag);
        double P[3] = {0, 0, 0}, D[3] = {0, 0, 0}, t = 0.0;
        // Position the curve's current span at t0, as the walker's last lookup leaves it.
        double Q[3] = {0, 0, 0}, tq = 0.0;
        ASSERT_NE(og_curve_point_at_length(curve, s0, 0.0, Q, &tq, &flag), 0);
        if (og_curve_point_after(curve, t0, ds, 0.0, P, &t, &flag, D) == 0) {
            continue;  // left the spans it may cross: the walker looks up from the start instead
        }
        const std::string where = "trial " + std::to_string(trial);
        EXPECT_NEAR(og_curve_length_to_param(curve, t, 1e-11, &flag) - s0, ds, 2e-6) << where;
        expect_evaluated_at(curve, t, P, D, where);
        ++checked;
    }
    EXPECT_GT(checked, 1500);
}

// Steps in a row, each from where the last one ended, as a stroke takes them: each step seeds its guess
// from the speed, its derivatives and its reciprocal carried on from the last one. Over runs of random
// spacings (a stamp spacing, either way, now and then a long one across spans) every answer must still
// be the point at the summed length from the start.
TEST_F(CurveWalker, StepsInARowMatchTheLengthFromTheStart) {
    std::mt19937 random(29);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    om::RefPtr<OgCurveRef> guide = wavy_guide(29, 9.0, 40.0, 0.4, 6.0);
    og_curve* curve = guide->get();
    int flag = 0;
    const double total = og_curve_length(curve, 0.0, &flag);
    int checked = 0;
    for (int run = 0; run < 40; ++run) {
        double s0 = total * (0.1 + 0.8 * unit(random));
        double P[3] = {0, 0, 0}, D[3] = {0, 0, 0}, t = 0.0;
        ASSERT_NE(og_curve_point_at_length(curve, s0, 0.0, P, &t, &flag), 0);
        const double spacing = (run % 2 == 0 ? 1.0 : -1.0) * (0.25 + 3.0 * unit(random));
        for (int k = 0; k < 60; ++k) {
            const double ds = k % 17 == 16 ? 8.0 * spacing : spacing * (0.9 + 0.2 * unit(random));
            if (s0 + ds < 1.0 || s0 + ds > total - 1.0) {
                break;
            }
            const double t0 = t;
            if (og_curve_point_after(curve, t0, ds, 0.0, P, &t, &flag, D) == 0) {
                // Past the spans a step may cross: looked up from the start, as the walker does.
                ASSERT_NE(og_curve_point_at_length(curve, s0 + ds, 0.0, P, &t, &flag), 0);
                s0 += ds;
                continue;
            }
            s0 += ds;
            double Q[3] = {0, 0, 0}, tq = 0.0;
            ASSERT_NE(og_curve_point_at_length(curve, s0, 1e-11, Q, &tq, &flag), 0);
            const std::string where = "run " + std::to_string(run) + " step " + std::to_string(k);
            EXPECT_NEAR(og_curve_length_to_param(curve, t, 1e-11, &flag), s0, 1e-4) << where;
            EXPECT_NEAR(P[0], Q[0], 1e-4) << where;
            EXPECT_NEAR(P[1], Q[1], 1e-4) << where;
            ++checked;
        }
    }
    EXPECT_GT(checked, 1500);
}

// The lookup by length stepped from the kept span lengths must give the point the lookup from the start
// gives: at random lengths and at the spans' joins, on cubics (one with a cusp), a quadratic, a curve of
// two splines and a rational circle, whose spans have no kept form.
TEST_F(CurveWalker, SteppedLookupsMatchTheLookupFromTheStart) {
    std::mt19937 random(41);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<om::RefPtr<OgCurveRef>> curves = {wavy_guide(41, 10.0, 50.0, 0.3, 4.0), wavy_guide(7, 6.0, 30.0, 0.6, 8.0)};
    {
        std::vector<double> xy;
        for (int i = 0; i < 12; ++i) {
            xy.push_back(9.0 * i);
            xy.push_back(30.0 * std::sin(0.5 * i));
        }
        curves.push_back(curve_through(2, xy));
        xy[10] = xy[6];  // a cusp: the control polygon doubles back
        xy[11] = xy[7];
        curves.push_back(curve_through(3, xy));
        og_curve* two = og_curve_from_spline(spline_through(3, xy));
        og_curve_add_loop(two, spline_through(1, {xy[22], xy[23], 140, 30, 180, -10}));
        curves.push_back(om::RefPtr<OgCurveRef>(new OgCurveRef(two)));
        const double centre[2] = {5.0, -3.0};
        int status = 0;
        curves.push_back(om::RefPtr<OgCurveRef>(
            new OgCurveRef(og_curve_from_spline(og_circle_from_center(centre, 20.0, nullptr, 2, &status)))));
    }
    int checked = 0, declined = 0;
    for (size_t c = 0; c < curves.size(); ++c) {
        og_curve* curve = curves[c]->get();
        ASSERT_NE(curve, nullptr);
        int flag = 0;
        const double total = og_curve_length(curve, 0.0, &flag);
        ASSERT_GT(total, 0.0);
        std::vector<double> lengths;
        double joins = 0.0;
        og_spline* sp = curve->bs0;
        for (int i = 0; i < curve->nbs; ++i, sp = sp->next) {
            og_spline_length(sp, 0.0, &flag);
            const og_arc_table* table = static_cast<og_arc_table*>(og_find_attachment(sp->data, OG_ATTACH_ARC_TABLE));
            ASSERT_NE(table, nullptr);
            const og_arc_entry* e = table->first;
            do {
                joins += e->length;
                lengths.push_back(joins);
                e = e->next;
            } while (e != table->first);
        }
        for (int i = 0; i < 300; ++i) {
            lengths.push_back(total * unit(random));
        }
        lengths.push_back(5e-7);  // the ends (with the last join): declined, the caller looks up from the start
        for (double s : lengths) {
            double P[3] = {0, 0, 0}, D[3] = {0, 0, 0}, t = 0.0;
            const std::string where = "curve " + std::to_string(c) + " at " + std::to_string(s);
            if (og_curve_point_at_length_stepped(curve, s, 0.0, P, &t, &flag, D) == 0) {
                EXPECT_TRUE(s < 1e-6 || s > total - 1e-6) << where;
                ++declined;
                continue;
            }
            double Q[3] = {0, 0, 0}, tq = 0.0;
            ASSERT_NE(og_curve_point_at_length(curve, s, 0.0, Q, &tq, &flag), 0) << where;
            EXPECT_NEAR(og_curve_length_to_param(curve, t, 1e-11, &flag), s, 2e-6) << where;
            EXPECT_NEAR(P[0], Q[0], 1e-4) << where;
            EXPECT_NEAR(P[1], Q[1], 1e-4) << where;
            expect_evaluated_at(curve, t, P, D, where);
            ++checked;
        }
    }
    EXPECT_GT(checked, 1800);
    EXPECT_EQ(declined, 2 * static_cast<int>(curves.size()));
}

}  // namespace
