// Cubic interpolation at the knots (given end tangents, natural ends against GSL's natural spline), the
// tridiagonal solvers on node chains, the ends of a one-span cubic, and best-fit planes.
#include <gsl/gsl_interp.h>

#include <cmath>
#include <random>
#include <vector>

#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Conics/OgCubicInterp.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgVectorList.h"
#include "KernelFixture.h"

namespace {

// Tests run kernel routines on small splines, node chains and point sets whose answers are known
// in closed form or come from GSL. The interpolation tests build a clamped cubic, write its end
// control points by hand, pass the interior data as a vector list and then evaluate the solved
// spline. The solvers work in place: the control points in Pw carry the input and afterwards the
// answer, so a chain must be refilled before it is solved again. Status variables usually start at
// a value the check would reject, which shows that the call wrote them.
class CubicInterpTest : public KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        og_register_vec_list_classes();
    }

    // A clamped cubic of dimension 2 with the given domain knots (first to last).
    static og_spline* cubic(const std::vector<double>& knots) {
        // Needs at least two knots. A cubic with n spans has n + 3 control points, so the node
        // chain runs two nodes past the one holding the last domain knot.
        const int spans = static_cast<int>(knots.size()) - 1;
        og_spline* s = og_spline_new_knots(2, nullptr, nullptr, 0, 3, spans, 0, 0, 1);
        og_snode* p = s->node0;
        for (int i = 0; i <= spans; ++i, p = p->next) {
            *p->t = knots[i];
        }
        return s;
    }

    // Walks i links from node0 without a bounds check, so i must stay within the chain: at most
    // spans + 2 for a cubic.
    static og_snode* node(og_spline* s, int i) {
        og_snode* p = s->node0;
        for (int k = 0; k < i; ++k) {
            p = p->next;
        }
        return p;
    }

    // Every point must hold at least len values, since only its data pointer is passed on. The
    // caller releases the list with og_free.
    static og_vec_list* list(const std::vector<std::vector<double>>& points, int len) {
        og_vec_list* l = og_vec_list_new(nullptr, nullptr, 0, len);
        for (const auto& p : points) {
            og_vec_list_append_copy(l, p.data(), len);
        }
        return l;
    }

    static std::vector<double> at(og_spline* s, double t) {
        double P[3] = {};
        // A failed evaluation is recorded but does not stop the test; the zeros in P, or whatever
        // was written there, are still returned.
        EXPECT_GE(og_point_at(t, s, P), 0);
        return {P[0], P[1]};
    }
};

// Data on a curve through the knots.
std::vector<double> data_point(double t) {
    // Not a polynomial, so a cubic spline agrees with it at the knots but not in general between
    // them.
    return {std::cos(t) + 0.3 * t, std::sin(2 * t)};
}

TEST_F(CubicInterpTest, GivenEndTangentsInterpolateTheDataAndKeepTheTangents) {
    // The first set leaves a single control point to solve for; the second has five spans of
    // unequal length.
    const std::vector<std::vector<double>> knot_sets = {{0, 1, 2}, {0, 0.5, 1.7, 2.0, 3.1, 4.0}};
    for (const auto& knots : knot_sets) {
        SCOPED_TRACE(knots.size());
        const int spans = static_cast<int>(knots.size()) - 1;
        og_spline* s = cubic(knots);
        const double T0[2] = {1, -2}, T1[2] = {0.5, 3};
        auto D0 = data_point(knots.front()), D1 = data_point(knots.back());
        double h0 = knots[1] - knots[0], h1 = knots[spans] - knots[spans - 1];
        og_vec_copy(D0.data(), node(s, 0)->Pw, 2);
        // A clamped cubic starts with derivative 3 (P1 - P0) / h0, so P1 = P0 + h0 / 3 T0. With h0
        // = 1, D0 = (1, 0) and T0 = (1, -2) this gives (4/3, -2/3). The far end mirrors it with a
        // minus sign.
        og_vec_add_scaled(D0.data(), h0 / 3, T0, node(s, 1)->Pw, 2);
        og_vec_add_scaled(D1.data(), -h1 / 3, T1, node(s, spans + 1)->Pw, 2);
        og_vec_copy(D1.data(), node(s, spans + 2)->Pw, 2);
        std::vector<std::vector<double>> inner;
        // Interior knots only: the data at the two ends is already in the first and last control
        // points.
        for (int i = 1; i < spans; ++i) {
            inner.push_back(data_point(knots[i]));
        }
        og_vec_list* points = list(inner, 2);
        int status = -1;
        // Of the spans + 3 control points four are fixed above, which leaves spans - 1 unknowns,
        // one for each interior data point.
        og_cubic_interpolate(s, spans - 1, points, OG_END_GIVEN, OG_END_GIVEN, &status);
        EXPECT_EQ(status, 0);
        for (int i = 0; i <= spans; ++i) {
            auto got = at(s, knots[i]);
            auto want = data_point(knots[i]);
            EXPECT_NEAR(got[0], want[0], 1e-13) << "knot " << i;
            EXPECT_NEAR(got[1], want[1], 1e-13) << "knot " << i;
        }
        // The end tangents are the given ones.
        const double e = 1e-6;
        // A one-sided difference that stays inside the domain. Its error is of the order of e
        // times the second derivative, hence the tolerance of 1e-4, far looser than the one at the
        // knots.
        auto a = at(s, knots[0] + e), b = at(s, knots[0]);
        EXPECT_NEAR((a[0] - b[0]) / e, T0[0], 1e-4);
        EXPECT_NEAR((a[1] - b[1]) / e, T0[1], 1e-4);
        a = at(s, knots[spans]);
        b = at(s, knots[spans] - e);
        EXPECT_NEAR((a[1] - b[1]) / e, T1[1], 1e-4);
        og_free(&points);
        og_free(&s);
    }
}

TEST_F(CubicInterpTest, NaturalEndsMatchTheNaturalSplineOfGsl) {
    const std::vector<std::vector<double>> knot_sets = {{0, 1, 2}, {0, 0.5, 1.7, 2.0, 3.1, 4.0, 4.4}};
    for (const auto& knots : knot_sets) {
        SCOPED_TRACE(knots.size());
        const int spans = static_cast<int>(knots.size()) - 1;
        og_spline* s = cubic(knots);
        auto D0 = data_point(knots.front()), D1 = data_point(knots.back());
        // The neighbours of the ends are found by the natural rule; whatever they hold is ignored.
        og_vec_copy(D0.data(), node(s, 0)->Pw, 2);
        // Fillers far away from the data, so that using them would bend the curve visibly near its
        // ends.
        og_vec_fill(node(s, 1)->Pw, 99.0, 2);
        og_vec_fill(node(s, spans + 1)->Pw, -99.0, 2);
        og_vec_copy(D1.data(), node(s, spans + 2)->Pw, 2);
        std::vector<std::vector<double>> inner;
        std::vector<double> xs[2];
        for (int i = 0; i <= spans; ++i) {
            auto D = data_point(knots[i]);
            // The kernel takes interior points only, while GSL needs the values at the end knots
            // too, as one array per coordinate because it interpolates scalars.
            if (i > 0 && i < spans) {
                inner.push_back(D);
            }
            xs[0].push_back(D[0]);
            xs[1].push_back(D[1]);
        }
        og_vec_list* points = list(inner, 2);
        int status = -1;
        og_cubic_interpolate(s, spans - 1, points, OG_END_NATURAL, OG_END_NATURAL, &status);
        EXPECT_EQ(status, 0);
        for (int c = 0; c < 2; ++c) {
            // GSL's cspline has zero second derivative at both ends and needs at least three
            // points, which the smaller knot set just meets. Natural spline and data determine one
            // curve, so the two must agree between the knots as well.
            gsl_interp* reference = gsl_interp_alloc(gsl_interp_cspline, knots.size());
            gsl_interp_init(reference, knots.data(), xs[c].data(), knots.size());
            for (int i = 0; i <= 100; ++i) {
                // The product is formed before the division; grouping i / 100 would be an integer
                // division and give 0 for every i below 100.
                double t = knots.front() + (knots.back() - knots.front()) * i / 100;
                EXPECT_NEAR(at(s, t)[c], gsl_interp_eval(reference, knots.data(), xs[c].data(), t, nullptr),
                            1e-12)
                    << "t " << t << " coordinate " << c;
            }
            gsl_interp_free(reference);
        }
        og_free(&points);
        og_free(&s);
    }
}

TEST_F(CubicInterpTest, CoefficientGuardsReportVanishingSpacings) {
    // Knots with a triple interior knot make a spacing product vanish.
    const double values[] = {0, 0, 0, 1, 1, 1, 2, 2};
    // The nodes are linked by address, so this vector must not be resized once the loop below has
    // run.
    std::vector<og_snode> nodes(8);
    std::vector<double> knots(values, values + 8);
    for (int i = 0; i < 8; ++i) {
        nodes[i].t = &knots[i];
        nodes[i].next = i < 7 ? &nodes[i + 1] : nullptr;
        nodes[i].prev = i > 0 ? &nodes[i - 1] : nullptr;
        // The coefficients are asked for without control points; only the knots are supplied.
        nodes[i].Pw = nullptr;
    }
    double a[4], b[4], c[4];
    int status = 0;
    og_cubic_interp_coefficients_clamped(3, &nodes[1], a, b, c, &status);
    EXPECT_NE(status, 0);
    // Uniform knots give the classic 1/6, 4/6, 1/6 rows inside.
    const double uniform[] = {0, 1, 2, 3, 4, 5, 6, 7};
    // Assigning the same number of values reuses the vector's storage, so the t pointers in the
    // nodes stay valid and now see the uniform knots.
    knots.assign(uniform, uniform + 8);
    // Status still holds the failure from the first call, so this also checks that success resets
    // it to 0.
    og_cubic_interp_coefficients_clamped(3, &nodes[0], a, b, c, &status);
    EXPECT_EQ(status, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a[i], 1.0 / 6, 1e-15);
        EXPECT_NEAR(b[i], 4.0 / 6, 1e-15);
        EXPECT_NEAR(c[i], 1.0 / 6, 1e-15);
    }
}

TEST_F(CubicInterpTest, TridiagonalSolvesOnNodes) {
    // Degree 1 with 4 spans gives five control points, used here merely as a chain of five 2D
    // unknowns.
    og_spline* s = og_spline_new_knots(2, nullptr, nullptr, 0, 1, 4, 0, 0, 1);
    const double x[5][2] = {{1, -1}, {2, 0.5}, {-3, 4}, {0.25, 2}, {5, -2}};
    const double a[5] = {0.7, 1, -0.5, 2, 0.3}, c[5] = {1, 0.2, 0.4, -1, 0.6};
    // Multiplies the matrix by the known solution x to get the right-hand side. Row 1, first
    // coordinate: 1 * 1 + 5 * 2 + 0.2 * -3 = 10.4. The cyclic form adds the corner terms: row 0
    // grows from 7 to 10.5 through a[0] * x[4] = 3.5.
    auto set_rhs = [&](bool cyclic) {
        for (int i = 0; i < 5; ++i) {
            for (int k = 0; k < 2; ++k) {
                double v = 5.0 * x[i][k];
                v += i > 0 ? a[i] * x[i - 1][k] : cyclic ? a[0] * x[4][k] : 0.0;
                v += i < 4 ? c[i] * x[i + 1][k] : cyclic ? c[4] * x[0][k] : 0.0;
                node(s, i)->Pw[k] = v;
            }
        }
    };
    set_rhs(false);
    // The diagonal 5 exceeds the sum of the neighbours' magnitudes in every row (at most 3), so
    // elimination without pivoting stays accurate enough for the tight tolerance.
    double b[5] = {5, 5, 5, 5, 5};
    int status = -1;
    og_solve_tridiag_nodes(5, a, b, c, s->node0, 2, &status);
    EXPECT_EQ(status, 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(node(s, i)->Pw[0], x[i][0], 1e-14);
        EXPECT_NEAR(node(s, i)->Pw[1], x[i][1], 1e-14);
    }
    // The first solve replaced the right-hand side by the solution, so it has to be built again.
    set_rhs(true);
    double bc[5] = {5, 5, 5, 5, 5}, ac[5];
    og_vec_copy(a, ac, 5);
    // The argument order differs from the open solver: diagonal first, then the upper neighbours
    // c, then the lower ones.
    og_solve_cyclic_tridiag_nodes(5, bc, c, ac, s->node0, 2, &status);
    EXPECT_EQ(status, 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(node(s, i)->Pw[0], x[i][0], 1e-14);
        EXPECT_NEAR(node(s, i)->Pw[1], x[i][1], 1e-14);
    }
    // A vanishing first pivot, and one that vanishes only at the end.
    double zero_first[2] = {0, 1};
    const double ones[2] = {1, 1};
    og_solve_tridiag_nodes(2, ones, zero_first, ones, s->node0, 2, &status);
    EXPECT_EQ(status, 1);
    // The first pivot is 1, but the second becomes 1 - 1 * 1 / 1 = 0, so the failure is reported
    // as 2 instead of 1.
    double last[2] = {1, 1};
    og_solve_tridiag_nodes(2, ones, last, ones, s->node0, 2, &status);
    EXPECT_EQ(status, 2);
    og_free(&s);
}

TEST_F(CubicInterpTest, EndsOfAOneSpanCubic) {
    og_spline* s = og_spline_new_knots(2, nullptr, nullptr, 0, 3, 1, 0, 0, 1);
    *s->noden->t = 3.0;  // span length 3: the inner points sit one tangent away
    const double P0[2] = {0, 0}, T0[2] = {1, 2}, P3[2] = {4, 1}, T3[2] = {-1, 1};
    // Bit 1 of mode places the second point by the start tangent, bit 2 the third point by the end
    // tangent; without its bit a point coincides with its end. With span length 3 the third point
    // is P3 - T3 = (5, 0).
    struct Case {
        int mode;
        std::vector<double> second, third;
    };
    const Case cases[] = {
        {0, {0, 0}, {4, 1}},
        {1, {1, 2}, {4, 1}},
        {2, {0, 0}, {5, 0}},
        {3, {1, 2}, {5, 0}},
    };
    // The same spline serves all cases, so mode 2 must also move the second point back from where
    // mode 1 put it.
    for (const Case& c : cases) {
        og_cubic_set_ends(s, P0, T0, P3, T3, c.mode);
        EXPECT_EQ(std::vector<double>(node(s, 1)->Pw, node(s, 1)->Pw + 2), c.second) << c.mode;
        EXPECT_EQ(std::vector<double>(node(s, 2)->Pw, node(s, 2)->Pw + 2), c.third) << c.mode;
        EXPECT_EQ(node(s, 3)->Pw[0], 4.0);
    }
    // With no spline the call just has to return.
    og_cubic_set_ends(nullptr, P0, T0, P3, T3, 3);
    og_free(&s);
}

TEST_F(CubicInterpTest, BestFitPlaneRecoversANoisyPlane) {
    double n[3] = {1, -2, 2}, u[3], v[3], w[3];
    og_vec_frame(n, w, u, v);  // w = unit n, u and v span the plane
    const double origin[3] = {1, 2, 3};
    const double noise = 1e-3;
    // The seed fixes the engine's sequence, but the standard distributions may turn it into
    // different samples on another library, so the tolerances below are statistical bounds and not
    // values fitted to one run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-5, 5);
    std::normal_distribution<double> jitter(0, noise);
    std::vector<double> flat;
    og_vec_list* points = og_vec_list_new(nullptr, nullptr, 0, 3);
    for (int i = 0; i < 500; ++i) {
        double P[3];
        og_vec_combine3(spread(random), u, spread(random), v, jitter(random), w, P, 3);
        og_vec_add(P, origin, P, 3);
        og_vec_list_append_copy(points, P, 3);
        flat.insert(flat.end(), P, P + 3);
    }
    double centroid[3], normal[3];
    int status = -1;
    double rms = og_point_list_fit_plane(points, centroid, normal, &status);
    EXPECT_EQ(status, 0);
    // The rms distance estimates the jitter's deviation; for 500 samples its relative error is
    // about 1 / sqrt(1000), or 3%, so 10% leaves room.
    EXPECT_NEAR(rms, noise, 0.1 * noise);
    // A plane's normal is defined only up to sign.
    EXPECT_NEAR(std::fabs(og_vec_dot(normal, w, 3)), 1.0, 1e-6);
    EXPECT_LT(og_vec_dist(centroid, origin, 3), 0.5);
    double offset[3];
    og_vec_sub(centroid, origin, offset, 3);
    // Across the plane the centroid strays by about noise / sqrt(500), far less than along it,
    // where the points spread over 10 units.
    EXPECT_LT(std::fabs(og_vec_dot(offset, w, 3)), 4 * noise / std::sqrt(500.0));
    double centroid2[3], normal2[3];
    EXPECT_DOUBLE_EQ(og_point_array_principal_plane(500, flat.data(), centroid2, normal2, &status), rms);
    EXPECT_EQ(std::vector<double>(normal, normal + 3), std::vector<double>(normal2, normal2 + 3));
    og_free(&points);
}

TEST_F(CubicInterpTest, BestFitPlaneCases) {
    // Status 1 marks points that do not single out a normal: every plane through a line fits it
    // exactly, and a cube's corners have the same rms distance, 1, from every plane through the
    // centre. A negative rms means that the value is not compared.
    struct Case {
        std::vector<double> points;
        int status;
        double rms;
    };
    const Case cases[] = {
        {{0, 0, 0, 3, 0.5, 0, 1, 2, 0, -1, 4, 0}, 0, 0.0},  // four points of z = 0
        {{0, 0, 0, 1, 1, 1, 2, 2, 2, -3, -3, -3}, 1, -1},   // a line
        {{-1, -1, -1, 1, -1, -1, -1, 1, -1, 1, 1, -1, -1, -1, 1, 1, -1, 1, -1, 1, 1, 1, 1, 1},
         1,
         1.0},  // a cube
    };
    for (const Case& c : cases) {
        const int count = static_cast<int>(c.points.size()) / 3;
        double centroid[3], normal[3];
        int status = -2;
        double rms = og_point_array_principal_plane(count, c.points.data(), centroid, normal, &status);
        EXPECT_EQ(status, c.status) << count;
        if (c.rms >= 0) {
            EXPECT_NEAR(rms, c.rms, 1e-12) << count;
        }
        if (c.status == 0) {
            EXPECT_NEAR(std::fabs(normal[2]), 1.0, 1e-12);
        }
    }
    // Three points of dimension 2: a plane fit needs 3D points, so the result is 0 with status -1.
    og_vec_list* flat = og_vec_list_new(nullptr, nullptr, 3, 2);
    double centroid[3], normal[3];
    int status = 0;
    EXPECT_EQ(og_point_list_fit_plane(flat, centroid, normal, &status), 0.0);
    EXPECT_EQ(status, -1);
    og_free(&flat);
}

TEST_F(CubicInterpTest, PrincipalAxesAboutAShiftedPoint) {
    // The corners of a box (+-2, +-1, +-0.5) moved to shift: about its centre the moments are
    // 8 (1 + 0.25), 8 (4 + 0.25), 8 (4 + 1) along x, y, z, whatever point the sums were taken about.
    const double shift[3] = {5, -3, 1};
    og_moments about_origin{}, about_centre{};
    about_origin.count = about_centre.count = 8;
    for (int i = 0; i < 8; ++i) {
        // The low three bits of i choose the signs, so i = 5 gives the corner (2, -1, 0.5).
        double x[3] = {i & 1 ? 2.0 : -2.0, i & 2 ? 1.0 : -1.0, i & 4 ? 0.5 : -0.5};
        for (og_moments* m : {&about_origin, &about_centre}) {
            double p[3];
            og_vec_copy(x, p, 3);
            // Only the shifted copy needs first moments, which sum to 8 * shift = (40, -24, 8);
            // about the centre they cancel and stay zero.
            if (m == &about_origin) {
                og_vec_add(p, shift, p, 3);
                og_vec_add(m->first, p, m->first, 3);
            }
            m->xx += p[0] * p[0];
            m->yy += p[1] * p[1];
            m->zz += p[2] * p[2];
            m->zy += p[2] * p[1];
            m->zx += p[2] * p[0];
            m->yx += p[1] * p[0];
        }
    }
    const double origin[3] = {0, 0, 0};
    for (const og_moments* m : {&about_origin, &about_centre}) {
        double a1[3], a2[3], a3[3], m1, m2, m3;
        int status = -1;
        // The second argument is the point the sums were taken about, the third the point the axes
        // are wanted for. For the shifted sums xx is 8 (4 + 25) = 232, and moving to the centre
        // takes off 8 * 25, leaving 32.
        og_principal_axes(m, m == &about_origin ? origin : shift, shift, OG_EPS, a1, a2, a3, &m1, &m2, &m3,
                          &status);
        EXPECT_EQ(status, 0);
        EXPECT_NEAR(m1, 10, 1e-10);
        EXPECT_NEAR(m2, 34, 1e-10);
        EXPECT_NEAR(m3, 40, 1e-10);
        // Moments come in ascending order, each with its axis, and the axes are compared with
        // their sign, not just their direction.
        EXPECT_NEAR(a1[0], 1, 1e-12);
        EXPECT_NEAR(a2[1], 1, 1e-12);
        EXPECT_NEAR(a3[2], 1, 1e-12);
    }
}

}  // namespace
