// The least-squares fitter: row commits and their statuses, slot states and ties, the KKT solve against
// Eigen's dense solve of the same system, parameter maps against re-solving, and the curve-fitting
// drivers on real splines.
#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <random>
#include <type_traits>
#include <vector>

#include "CurveKernel/Spline/OgBasis.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Fit/OgFit.h"
#include "CurveKernel/Fit/OgFitDrivers.h"
#include "CurveKernel/Fit/OgFitRows.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Fit/OgLsq.h"
#include "CurveKernel/Fit/OgPatch.h"
#include "CurveKernel/Fit/OgRowMatrix.h"
#include "CurveKernel/Fit/OgSparseElimination.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "CurveKernel/Math/OgVector.h"
#include "KernelFixture.h"

namespace {

// A system of n unknowns with one right-hand side, for the row commits.
struct System {
    // The system gets one right-hand side column and starts with `rows` equal to n, since the
    // first n matrix rows belong to the unknowns. Hard rows are appended below them, and there is
    // room for n of those. The destructor releases the system, so a test must not free `sys`
    // itself.
    explicit System(int n, int with_params = 0) { sys = og_lsq_new(n, 1, with_params, nullptr); }
    ~System() { og_lsq_free(&sys, nullptr); }
    // Appends one coefficient to the open row by hand. `row_pos[u]` records where unknown u sits
    // in the row and is -1 while u is absent. The position has to be written before `row_len` is
    // raised in the last statement. The helper does not merge, so an unknown may be added once per
    // row; a second add would leave two entries with `row_pos` pointing at the later one.
    void add(int u, double a) {
        sys->row_pos[u] = sys->row_len;
        sys->row_unknowns[sys->row_len] = u;
        sys->row_coefs[sys->row_len++] = a;
    }
    // Reads an entry by its stored position, with 0 standing for an entry that does not exist.
    // Before the system is made square only the lower triangle is filled, so `at(0, 2)` gives 0
    // even where `at(2, 0)` holds a value.
    double at(int i, int j) {
        double* p = og_row_matrix_find(sys->matrix, i, j);
        return p != nullptr ? *p : 0.0;
    }
    og_lsq_system* sys;
};

// The blocks below share one system and build on each other: the refused hard row must leave it
// untouched, the soft rows then fill the normal matrix, and the last block uses up the hard rows.
// Exact comparison works because the accepted numbers are small enough to be represented without
// rounding.
TEST(LsqRows, CommitsReportWhatHappened) {
    System s(3);
    int st = -1;
    // A coefficient lost against its right-hand side leaves an inconsistent empty row.
    s.add(0, 1e-20);
    s.sys->row_rhs[0] = 1.0;
    og_lsq_commit_hard(s.sys, &st);
    EXPECT_EQ(st, OG_ROW_INCONSISTENT);
    // A refused row must leave no trace: `rows` stays at n = 3 and the open row is emptied, its
    // right-hand side and position table included. Without that cleanup the soft commit that
    // follows would see the old right-hand side of 1 and could not report a plainly empty row.
    EXPECT_EQ(s.sys->rows, 3);
    EXPECT_EQ(s.sys->row_len, 0);
    EXPECT_EQ(s.sys->row_rhs[0], 0.0);
    EXPECT_EQ(s.sys->row_pos[0], -1);
    og_lsq_commit_soft(s.sys, 1.0, &st);
    EXPECT_EQ(st, OG_ROW_EMPTY);

    // Two soft rows on one unknown with weight 1 add 2 w a a each.
    s.add(1, 1.0);
    og_lsq_commit_soft(s.sys, 1.0, &st);
    EXPECT_EQ(st, 0);
    s.add(1, 1.0);
    og_lsq_commit_soft(s.sys, 1.0, &st);
    EXPECT_EQ(s.at(1, 1), 4.0);

    // Coefficients entered in any order land in the lower triangle.
    s.add(2, 3.0);
    // A soft row adds 2 w a_i a_j to the matrix and 2 w a_i r to the right-hand side. With w =
    // 0.5, a_2 = 3, a_0 = 2 and r = 5 this gives 2 * 0.5 * 3 * 2 = 6 at (2, 0), 9 at (2, 2) and 15
    // in row 2 of the right-hand side. Unknown 2 is entered first, so the commit has to order the
    // pair itself.
    s.add(0, 2.0);
    s.sys->row_rhs[0] = 5.0;
    og_lsq_commit_soft(s.sys, 0.5, &st);
    EXPECT_EQ(s.at(2, 0), 6.0);
    EXPECT_EQ(og_row_matrix_find(s.sys->matrix, 0, 2), nullptr);
    EXPECT_EQ(s.at(2, 2), 9.0);
    EXPECT_EQ(s.sys->rhs[2][0], 15.0);

    // Three hard rows fit (2n = 6 matrix rows); the fourth has no room and changes nothing.
    for (int k = 0; k < 3; ++k) {
        // Hard rows take matrix rows 3, 4 and 5, which brings `rows` to 6. The last of them has
        // right-hand side 0, so finding 0 in `rhs[5]` after the refused row, whose right-hand side
        // is 2, shows that nothing was overwritten.
        s.add(k, 1.0);
        og_lsq_commit_hard(s.sys, &st);
        EXPECT_EQ(st, 0);
    }
    s.add(0, 1.0);
    s.sys->row_rhs[0] = 2.0;
    og_lsq_commit_hard(s.sys, &st);
    EXPECT_EQ(st, OG_ROW_NO_ROOM);
    EXPECT_EQ(s.sys->rows, 6);
    EXPECT_EQ(s.sys->rhs[5][0], 0.0);
}

TEST(LsqRows, SoftRowCounterIsWideAndCounts) {
    static_assert(std::is_same_v<decltype(og_lsq_soft_row_count()), int64_t>);
    System s(2);
    // The counter takes no system as argument and so also carries counts from other systems in the
    // process. The test therefore measures a difference instead of expecting an absolute value.
    int64_t before = og_lsq_soft_row_count();
    int st = 0;
    for (int k = 0; k < 150; ++k) {
        s.add(k % 2, 1.0);
        og_lsq_commit_soft(s.sys, 1.0, &st);
    }
    EXPECT_EQ(og_lsq_soft_row_count() - before, 150);
}

// With exactly n hard rows and no soft contribution the constraints alone determine the unknowns.
// The hard rows can then be moved to the top as an ordinary n by n system and the multipliers
// dropped: here 4 matrix rows become 2. The result is no longer symmetric, which is why (0, 1) now
// holds the coefficient 2.
TEST(LsqRows, ExactlyNHardRowsBecomeTheSquareSystem) {
    System s(2);
    int st = 0;
    s.add(0, 1.0);
    s.add(1, 2.0);
    s.sys->row_rhs[0] = 3.0;
    og_lsq_commit_hard(s.sys, &st);
    EXPECT_EQ(og_lsq_make_square(s.sys), 0);  // one hard row short
    s.add(1, 4.0);
    s.sys->row_rhs[0] = 5.0;
    og_lsq_commit_hard(s.sys, &st);
    ASSERT_EQ(og_lsq_make_square(s.sys), 1);
    EXPECT_EQ(s.sys->rows, 2);
    EXPECT_EQ(s.at(0, 0), 1.0);
    EXPECT_EQ(s.at(0, 1), 2.0);
    EXPECT_EQ(s.at(1, 1), 4.0);
    EXPECT_EQ(s.sys->rhs[0][0], 3.0);
    EXPECT_EQ(s.sys->rhs[1][0], 5.0);
    // The rows that held the constraints before the move must be empty afterwards, or a later
    // elimination over the same storage would meet stale entries.
    EXPECT_EQ(s.sys->matrix->rows[2].first, nullptr);

    // A soft contribution keeps the multipliers.
    og_lsq_reset(s.sys, &st);
    // Two hard rows are present again, but the soft row has already added to the normal matrix.
    // Moving the constraints over the first n rows would discard that contribution, so the
    // conversion must decline and return 0.
    s.add(0, 1.0);
    og_lsq_commit_soft(s.sys, 1.0, &st);
    s.add(0, 1.0);
    og_lsq_commit_hard(s.sys, &st);
    s.add(1, 1.0);
    og_lsq_commit_hard(s.sys, &st);
    EXPECT_EQ(og_lsq_make_square(s.sys), 0);
}

TEST(LsqRows, DifferenceWeights) {
    double w[4];
    // Without points or spacings the weights are the binomial ones scaled to unit length: 1, -2, 1
    // has length sqrt(1 + 4 + 1) = sqrt(6). An order k difference has k + 1 weights, so the arrays
    // of four are large enough for order 3 below.
    og_difference_weights(nullptr, 2, w, nullptr, 0);
    EXPECT_NEAR(w[0], 1 / std::sqrt(6.0), 1e-15);
    EXPECT_NEAR(w[1], -2 / std::sqrt(6.0), 1e-15);
    EXPECT_NEAR(w[2], 1 / std::sqrt(6.0), 1e-15);
    // Divided differences annihilate a line sampled at its chord parameters, whatever the spacing.
    const double P0[2] = {0, 0}, P1[2] = {3, 4}, P2[2] = {4.5, 6};
    const double* pts[3] = {P0, P1, P2};
    // The chords are 5 for (3, 4) and 2.5 for (1.5, 2), so the parameters are 0, 5 and 7.5. The
    // weights have to cancel both constants (their sum is 0) and linear functions (their product
    // with the parameters is 0), and they are still scaled to unit length.
    og_difference_weights(pts, 2, w, nullptr, 2);
    EXPECT_NEAR(w[0] * 0 + w[1] * 5 + w[2] * 7.5, 0.0, 1e-6);
    EXPECT_NEAR(w[0] + w[1] + w[2], 0.0, 1e-12);
    EXPECT_NEAR(w[0] * w[0] + w[1] * w[1] + w[2] * w[2], 1.0, 1e-12);
    const double d[3] = {1, 1, 1};
    double v[4];
    og_difference_weights(nullptr, 3, v, d, 0);
    og_difference_weights(nullptr, 3, w, nullptr, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i], -w[i], 1e-5);  // equal spacing: the forward difference (odd order: negated)
    }
}

// As used here, `make(degree, spans, dim)` gives a spline with degree + spans control points:
// `make(3, 4, 2)` has 7 points in the plane. The expected slot and unknown counts follow from
// that. In points mode a slot is a whole point, in coordinates mode a single coordinate.
class Fitter : public KernelTest {};

TEST_F(Fitter, CreationStatuses) {
    og_spline* a = make(3, 2, 2);
    og_spline* b = make(3, 2, 3);
    void* both[2] = {a, b};
    int st = 0;
    // In points mode one row serves all coordinates of a point, so the right-hand side has one
    // common width and objects of dimension 2 and 3 cannot share a fit. Coordinates mode has no
    // such limit, and the same pair is accepted further down.
    EXPECT_EQ(og_fit_new(both, 2, OG_FIT_POINTS, &st), nullptr);
    EXPECT_EQ(st, 2);
    EXPECT_EQ(og_fit_new(both, 0, OG_FIT_POINTS, &st), nullptr);
    EXPECT_EQ(st, 3);
    EXPECT_EQ(og_fit_new(both, 2, 5, &st), nullptr);
    EXPECT_EQ(st, 3);
    // A list is a kernel object but has no control points to fit, which gets a status of its own,
    // distinct from a bad count or an unknown mode.
    og_list* list = og_list_create();
    EXPECT_EQ(og_fit_new_one(list, OG_FIT_COORDS, &st), nullptr);
    EXPECT_EQ(st, 1);
    og_fit* fit = og_fit_new(both, 2, OG_FIT_COORDS, &st);
    ASSERT_NE(fit, nullptr);
    // Slots are numbered object after object: 5 points of 2 coordinates take slots 0 to 9, and 5
    // points of 3 coordinates take 10 to 24.
    EXPECT_EQ(fit->nslot, 5 * 2 + 5 * 3);
    EXPECT_EQ(fit->first_slot[1], 10);
    EXPECT_EQ(og_fit_object(fit, 1), b);
    EXPECT_EQ(og_fit_object_index(fit, a), 0);
    // Point 2, coordinate 1 of the second object is slot 10 + 2 * 3 + 1 = 17. The comparison after
    // it is between addresses: a slot's value lives in the spline's own node, so writing through
    // it changes the spline directly.
    const int multi_c[2] = {2, 1};
    EXPECT_EQ(og_fit_coord_slot(fit, 1, multi_c), 10 + 2 * 3 + 1);
    EXPECT_EQ(og_fit_slot_value(fit, 10 + 7), &b->node0->next->next->Pw[1]);
    // Destroying the fit clears the caller's pointer but leaves the fitted objects alone; both
    // splines are still freed separately below.
    og_fit_destroy(&fit, &st);
    EXPECT_EQ(fit, nullptr);
    og_free(&list);
    og_spline_free(&a);
    og_spline_free(&b);
}

TEST_F(Fitter, FixingTyingAndClosing) {
    og_spline* s = make(3, 4, 2);  // 7 points
    int st = 0;
    og_fit* fit = og_fit_new_one(s, OG_FIT_POINTS, &st);
    // Counts the fixed slots of the current fit. In points mode that equals the number of fixed
    // control points.
    auto fixed = [&] {
        int n = 0;
        for (int k = 0; k < fit->nslot; ++k) {
            n += fit->state[k] == OG_SLOT_FIXED;
        }
        return n;
    };
    // The two numbers count points from the start and from the end of the curve. 2 and 2 fix four
    // of the seven points; 4 and 3 meet in the middle and fix all of them.
    og_fit_fix_curve_ends(fit, 0, 2, 2);
    EXPECT_EQ(fixed(), 4);
    og_fit_fix_curve_ends(fit, 0, 4, 3);
    EXPECT_EQ(fixed(), 7);
    for (int k = 0; k < 7; ++k) {
        og_fit_free_point(fit, 0, &k);
    }
    EXPECT_EQ(fixed(), 0);

    // A free slot tied to a fixed one takes its value and becomes fixed; two fixed slots conflict.
    int zero = 0, one = 1, six = 6;
    // The tie acts at once on the geometry, before any preparation or solve: point 6 has x = 6,
    // and the free point 1 receives that value in the spline itself. Once both are fixed a further
    // tie has nothing left to adjust, so the call fails with -2 even though the values agree.
    og_fit_fix_point(fit, 0, &six);
    og_fit_tie_slots(fit, 6, 1, &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(fit->state[1], OG_SLOT_FIXED);
    EXPECT_EQ(s->node0->next->Pw[0], 6.0);
    og_fit_tie_slots(fit, 1, 6, &st);
    EXPECT_EQ(st, -2);
    og_fit_free_point(fit, 0, &one);
    og_fit_free_point(fit, 0, &six);
    // Before preparation a nonnegative state is the index of the slot this one is tied to, so
    // `state[5]` becomes 0. Slots 5 and 2 are both tied to slot 0 in turn, which leaves them
    // already joined when they are tied to each other; that gives -6.
    og_fit_tie_slots(fit, 5, 0, &st);  // recorded from the larger slot
    EXPECT_EQ(fit->state[5], 0);
    og_fit_tie_slots(fit, 0, 2, &st);
    og_fit_tie_slots(fit, 2, 5, &st);
    EXPECT_EQ(st, -6);
    og_fit_free_point(fit, 0, &zero);

    // Periodic closure of a cubic over 7 points ties 0, 1, 2 to 4, 5, 6; an overlap above the degree
    // ties nothing.
    for (int k = 0; k < 7; ++k) {
        og_fit_free_point(fit, 0, &k);
    }
    // An overlap of 4 exceeds the degree 3 and is refused with status 1. The loop after it checks
    // that the refusal comes before any slot is tied, so a failed closure leaves no partial state
    // behind.
    og_fit_close(fit, 0, 0, 4, &st);
    EXPECT_EQ(st, 1);
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(fit->state[k], OG_SLOT_FREE);
    }
    og_fit_close_periodic(fit, 0, 0, &st);
    EXPECT_EQ(st, 0);
    // Preparation replaces the tie indices by unknown numbers. Three of the seven points are tied
    // to others, which leaves 4 unknowns, and tied slots share one number. From here on a
    // nonnegative state means a column of the system and no longer a slot.
    og_fit_prepare(fit, &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(fit->nunknown, 4);
    EXPECT_EQ(fit->state[4], fit->state[0]);
    EXPECT_EQ(fit->state[5], fit->state[1]);
    EXPECT_EQ(fit->state[6], fit->state[2]);
    og_fit_prepare(fit, &st);
    EXPECT_EQ(st, 1);  // prepared once only
    og_fit_destroy(&fit, &st);
    og_spline_free(&s);
}

TEST_F(Fitter, PreparationPicksTheStorageBySize) {
    // A cubic with n - 3 spans has n control points, so the two runs have 25 and 26 unknowns.
    // Packed storage is used up to and including 25, tree storage from 26. The room for hard rows
    // equals the number of unknowns in either case.
    for (int unknowns : {25, 26}) {
        og_spline* s = make(3, unknowns - 3, 1);
        int st = 0;
        og_fit* fit = og_fit_new_one(s, OG_FIT_POINTS, &st);
        og_fit_prepare(fit, &st);
        ASSERT_EQ(st, 0);
        EXPECT_EQ(fit->system->matrix->kind, unknowns == 25 ? OG_KKT_PACKED : OG_ROWS_TREE);
        EXPECT_EQ(og_fit_hard_room(fit), unknowns);
        EXPECT_EQ(og_fit_hard_count(fit), 0);
        og_fit_destroy(&fit, &st);
        og_spline_free(&s);
    }
    og_spline* s = make(2, 2, 2);
    int st = 0;
    og_fit* fit = og_fit_new_one(s, OG_FIT_POINTS, &st);
    og_fit_fix_all(fit, 0);
    og_fit_prepare(fit, &st);
    EXPECT_EQ(st, 1);  // no unknowns
    og_fit_destroy(&fit, &st);
    og_spline_free(&s);
}

// Samples of a smooth plane curve.
void curve_point(double t, double* P) {
    // The curve is not polynomial, so a spline cannot reproduce it everywhere. Agreement at the
    // samples therefore comes from the fit and not from the shape of the data.
    P[0] = 3 * std::cos(t) + t;
    P[1] = 2 * std::sin(1.3 * t);
}

// With as many data points as control points, the least-squares residual can fall to zero,
// provided the points are spread so that the basis matrix is regular. The minimum is then the
// interpolating curve, which is why a fit can be checked to 1e-9 against its own data.
TEST_F(Fitter, AsManyWellSpreadPointsAsControlPointsAreInterpolated) {
    for (int m : {2, 3, 5}) {
        og_spline* s = make(m, 6, 2);
        int N = m + 6;
        // `points` holds addresses inside `data`, so `data` is given its full size here and must
        // not grow afterwards; a reallocation would leave the pointers dangling.
        std::vector<double> params(N), data(2 * N);
        std::vector<const double*> points(N);
        for (int i = 0; i < N; ++i) {
            // The spacing 6 / N is smaller than one span, so no span is left without a sample. For
            // degree 2, N = 8 and the parameters run 0.375, 1.125, and so on up to 5.625.
            params[i] = 6.0 * (i + 0.5) / N;  // Greville-like: every span holds data
            curve_point(params[i], &data[2 * i]);
            points[i] = &data[2 * i];
        }
        ASSERT_EQ(og_fit_spline_points(s, N, points.data(), params.data(), nullptr, nullptr, nullptr, nullptr,
                                       0, 0),
                  0);
        for (int i = 0; i < N; ++i) {
            double P[2];
            og_spline_pos(params[i], s, P);
            EXPECT_NEAR(P[0], data[2 * i], 1e-9) << "degree " << m << " point " << i;
            EXPECT_NEAR(P[1], data[2 * i + 1], 1e-9);
        }
        og_spline_free(&s);
    }
}

// The weights are held fixed, which keeps the curve linear in its control points and the fit a
// linear problem. In homogeneous form the stored coordinates are multiplied by the weight, so the
// solution has to be written back in that form. Evaluating the curve gives the same answer in
// both, and that is what is compared.
TEST_F(Fitter, RationalSplinesInterpolateInEitherWeightForm) {
    for (bool homogeneous : {false, true}) {
        og_spline* s = make(3, 4, 2, 1);  // weights 1 + i / 10 stay as they are
        if (homogeneous) {
            og_spline_to_homogeneous(s);
        }
        const int N = 7;
        double params[N], data[2 * N];
        const double* points[N];
        for (int i = 0; i < N; ++i) {
            params[i] = 4.0 * (i + 0.5) / N;
            curve_point(params[i], &data[2 * i]);
            points[i] = &data[2 * i];
        }
        ASSERT_EQ(og_fit_spline_points(s, N, points, params, nullptr, nullptr, nullptr, nullptr, 0, 0), 0);
        for (int i = 0; i < N; ++i) {
            double P[2];
            og_spline_pos(params[i], s, P);
            EXPECT_NEAR(P[0], data[2 * i], 1e-9) << homogeneous;
            EXPECT_NEAR(P[1], data[2 * i + 1], 1e-9) << homogeneous;
        }
        og_spline_free(&s);
    }
}

// The call asks for no closure explicitly, so the driver has to take it from the spline. Of the 11
// points 8 are independent, and 32 samples determine them in the least-squares sense. The result
// approximates the ellipse, hence the tolerance of 0.02.
TEST_F(Fitter, PeriodicFitKeepsItsRepeatedPoints) {
    og_spline* s = make(3, 8, 2, 0, 2);  // 11 points of which the last 3 repeat the first 3
    const int N = 32;
    std::vector<double> params(N), data(2 * N);
    std::vector<const double*> points(N);
    for (int i = 0; i < N; ++i) {
        // The parameters stop at 7.75, one step before the period of 8. The sample at 8 would
        // repeat the one at 0 and count that place twice.
        params[i] = 8.0 * i / N;
        double a = 2 * M_PI * params[i] / 8;
        data[2 * i] = 5 * std::cos(a);
        data[2 * i + 1] = 3 * std::sin(a);
        points[i] = &data[2 * i];
    }
    ASSERT_EQ(
        og_fit_spline_points(s, N, points.data(), params.data(), nullptr, nullptr, nullptr, nullptr, 0, 0),
        0);
    std::vector<const double*> cps;
    for (og_snode* p = s->node0; p != nullptr; p = p->next) {
        cps.push_back(p->Pw);
    }
    ASSERT_EQ(cps.size(), 11u);
    for (int k = 0; k < 3; ++k) {
        // Equality is exact because a repeated point shares the unknown of its original, so both
        // receive the same number. A tolerance here would hide points that were solved separately.
        EXPECT_EQ(cps[k][0], cps[8 + k][0]);
        EXPECT_EQ(cps[k][1], cps[8 + k][1]);
    }
    for (int i = 0; i < N; ++i) {
        double P[2];
        og_spline_pos(params[i], s, P);
        EXPECT_NEAR(P[0], data[2 * i], 0.02);
        EXPECT_NEAR(P[1], data[2 * i + 1], 0.02);
    }
    og_spline_free(&s);
}

// The solve is expected to recognise by itself that the hard rows alone determine the curve and to
// use the square system. Six points at 0, 0.6, 1.2, 1.8, 2.4 and 3 give six rows for six unknowns,
// since in points mode a hard point is a single row.
TEST_F(Fitter, ExactlyNHardPointsAreSolvedAsTheSquareSystem) {
    og_spline* s = make(3, 3, 2);  // 6 unknowns in points mode
    int st = 0;
    og_fit* fit = og_fit_new_one(s, OG_FIT_POINTS, &st);
    og_fit_prepare(fit, &st);
    double targets[6][2];
    for (int i = 0; i < 6; ++i) {
        double t = 3.0 * i / 5;
        curve_point(t, targets[i]);
        EXPECT_EQ(og_fit_hard_point(fit, targets[i], 0, &t), 0);
    }
    EXPECT_EQ(og_fit_hard_count(fit), 6);
    og_fit_solve(fit, &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(fit->system->rows, 6);  // the multipliers were never set up
    for (int i = 0; i < 6; ++i) {
        double P[2];
        og_spline_pos(3.0 * i / 5, s, P);
        EXPECT_NEAR(P[0], targets[i][0], 1e-12);
        EXPECT_NEAR(P[1], targets[i][1], 1e-12);
    }
    // One more hard row than unknowns has no room.
    og_fit_reset_rows(fit, &st);
    double t = 1.0;
    // The same point is entered again and again because room is a matter of count alone: the six
    // rows are taken although they are dependent. Such a system could not be solved, and it is
    // discarded without trying.
    for (int i = 0; i < 6; ++i) {
        og_fit_hard_point(fit, targets[0], 0, &t);
    }
    EXPECT_EQ(og_fit_hard_point(fit, targets[0], 0, &t), OG_ROW_NO_ROOM);
    og_fit_destroy(&fit, &st);
    og_spline_free(&s);
}

// A fit of a cubic in coordinates mode with soft points, hard points and fixed ends, compared with
// Eigen's dense solve of the same KKT system built independently from the basis functions.
TEST_F(Fitter, KktSolveMatchesEigenAndHoldsTheHardRows) {
    for (int spans : {4, 30}) {  // packed and sparse storage
        og_spline* s = make(3, spans, 2);
        int st = 0;
        og_fit* fit = og_fit_new_one(s, OG_FIT_COORDS, &st);
        og_patch* patch = fit->objects[0];
        int ncp = patch->ncp[0];
        int first = 0, last = ncp - 1;
        // Both end points are fixed, so their known contribution has to move to the right-hand
        // side of every row that touches them. What remains is 2 (ncp - 2) unknowns: 10 for 4
        // spans, which stays in packed storage, and 62 for 30 spans, which does not.
        og_fit_fix_point(fit, 0, &first);
        og_fit_fix_point(fit, 0, &last);
        og_fit_prepare(fit, &st);
        ASSERT_EQ(st, 0);
        int n = fit->nunknown;
        ASSERT_EQ(n, 2 * (ncp - 2));
        std::vector<double> knots(patch->knots[0] - 2, patch->knots[0] + ncp);  // from index -2

        // Dense reference in the unknown coordinates (slot 2 + k for point 1 + k / 2, coordinate k % 2).
        int hard = 3;
        Eigen::MatrixXd K = Eigen::MatrixXd::Zero(n + 2 * hard, n + 2 * hard);
        Eigen::VectorXd b = Eigen::VectorXd::Zero(n + 2 * hard);
        // Builds the row of coordinate c at parameter t directly from the basis functions. Weights
        // of free points go into `row`; those of the fixed ends are multiplied by their current
        // coordinates and summed in `rhs_fixed`, which the caller subtracts from the target. It
        // reads the end points from the patch, so these must not change between calls.
        auto basis_row = [&](double t, Eigen::VectorXd& row, int c, double* rhs_fixed) {
            int span = 0;
            double used = t;
            // The span search also returns the parameter to evaluate at. The basis has to be taken
            // at `used` together with `span`, since the two belong together.
            og_knot_span(patch->knots[0], patch->spans[0], 0, t, &span, &used, 0);
            double N[4];
            og_basis_deriv(patch->knots[0] + span, 3, used, N, 0);
            row.setZero(n);
            *rhs_fixed = 0;
            for (int k = 0; k < 4; ++k) {
                int cp = span + k;
                if (cp == first || cp == last) {
                    *rhs_fixed += N[k] * patch->points[cp][c];
                } else {
                    // Point 0 is fixed, so point cp starts at column 2 (cp - 1). Point 2,
                    // coordinate 1 is column 2 * 1 + 1 = 3.
                    row(2 * (cp - 1) + c) = N[k];
                }
            }
        };
        int samples = 4 * spans;
        // The offset 0.37 keeps the samples off the knots and the ends: they lie at (i + 0.37) /
        // 4, four to a span. The weights cycle through 1, 2 and 3, so a fit that ignored them
        // would not match the reference.
        for (int i = 0; i < samples; ++i) {
            double t = spans * (i + 0.37) / samples;
            double P[2];
            curve_point(t, P);
            double w = 1.0 + (i % 3);
            EXPECT_EQ(og_fit_soft_point(fit, P, 0, &t, w), 0);
            for (int c = 0; c < 2; ++c) {
                Eigen::VectorXd a;
                double fixed_part = 0;
                basis_row(t, a, c, &fixed_part);
                // The factor 2 comes from differentiating w (a x - r)^2. It has to be the same as
                // in the fitter's soft rows; another common factor would leave x unchanged but
                // scale the multipliers.
                K.topLeftCorner(n, n) += 2 * w * a * a.transpose();
                b.head(n) += 2 * w * a * (P[c] - fixed_part);
            }
        }
        const double hard_t[3] = {0.5, spans / 2.0, spans - 0.25};
        double hard_P[3][2];
        for (int h = 0; h < hard; ++h) {
            // The targets are taken 0.3 further along the curve than the parameters they are
            // assigned to. The hard points then disagree with the soft data, and the multipliers
            // really have to pull the curve away from its free minimum.
            curve_point(hard_t[h] + 0.3, hard_P[h]);
            EXPECT_EQ(og_fit_hard_point(fit, hard_P[h], 0, &hard_t[h]), 0);
            for (int c = 0; c < 2; ++c) {
                Eigen::VectorXd a;
                double fixed_part = 0;
                basis_row(hard_t[h], a, c, &fixed_part);
                // Constraint rows follow the unknowns, two per hard point. With n = 10, point h =
                // 1 and coordinate c = 1 use row 10 + 2 + 1 = 13, and the same coefficients go
                // into column 13 to keep the matrix symmetric.
                int r = n + 2 * h + c;
                K.block(r, 0, 1, n) = a.transpose();
                K.block(0, r, n, 1) = a;
                b(r) = hard_P[h][c] - fixed_part;
            }
        }
        // The zero block in the corner makes the matrix indefinite, so a Cholesky solve would not
        // do. The fully pivoted LU handles it and serves as an independent reference.
        Eigen::VectorXd x = K.fullPivLu().solve(b);
        og_fit_solve(fit, &st);
        ASSERT_EQ(st, 0);
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(patch->points[1 + k / 2][k % 2], x(k), 1e-9 * (1 + std::fabs(x(k))))
                << spans << " " << k;
        }
        for (int h = 0; h < hard; ++h) {
            double P[2];
            og_spline_pos(hard_t[h], s, P);
            EXPECT_NEAR(P[0], hard_P[h][0], 1e-12);
            EXPECT_NEAR(P[1], hard_P[h][1], 1e-12);
        }
        // Minimal: moving the solution within the constraints never lowers the weighted residual.
        Eigen::MatrixXd C = K.block(n, 0, 2 * hard, n);
        Eigen::MatrixXd nullspace = C.fullPivLu().kernel();
        Eigen::MatrixXd N = K.topLeftCorner(n, n);
        Eigen::VectorXd gradient = N * x.head(n) - b.head(n);
        EXPECT_LT((nullspace.transpose() * gradient).norm(), 1e-8 * (1 + gradient.norm()));
        og_fit_destroy(&fit, &st);
        og_spline_free(&s);
    }
}

// The fit eliminates its KKT system with every multiplier moved beside the last unknown of its hard row.
// On random fits (either mode, hard rows near and far apart, a parameter) the unknowns and the
// parameters' factors agree with an elimination of the same system in its own order to 1e-9 of their
// size.
// Soft points enter the system as the general rows do: a soft point and the same point through the
// evaluation rows (og_fit_soft_eval at order 0, x = 1) into list storage, where each row goes through
// og_row_matrix_add_to_row, give the same matrix, right-hand sides, statuses and solution, bit for bit,
// whether the point takes the packed form or falls back (fixed, tied or parameter slots, large systems).
TEST_F(Fitter, SoftPointsEnterTheSystemAsTheGeneralRowsDo) {
    // A fixed seed gives the same sequence of cases on each run, so a failing trial number printed
    // by the assertions can be found again.
    std::mt19937 random(23);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    enum Variant { Plain, Fixed, Tied, Param };
    int trial = 0;
    // The sizes fall on both sides of the storage limit. For 10 spans there are 13 points: 13
    // unknowns in points mode, 26 in coordinates mode. For 22 spans points mode has exactly 25. A
    // fixed, tied or parameter slot then lowers the count, which can bring a case back under the
    // limit.
    for (int spans : {1, 3, 10, 22, 40}) {
        for (int mode : {OG_FIT_COORDS, OG_FIT_POINTS}) {
            for (Variant variant : {Plain, Fixed, Tied, Param}) {
                ++trial;
                // Two equal splines are made because a fit works on its spline's own points; with
                // a single spline the two fits would share their data.
                og_spline* splines[2] = {make(3, spans, 2), make(3, spans, 2)};
                og_fit* fits[2] = {};
                for (int f = 0; f < 2; ++f) {
                    int st = 0;
                    fits[f] = og_fit_new_one(splines[f], mode, &st);
                    ASSERT_NE(fits[f], nullptr);
                    const int last = fits[f]->objects[0]->ncp[0] - 1, second = 1;
                    if (variant == Fixed) {
                        og_fit_fix_point(fits[f], 0, &second);
                    } else if (variant == Tied) {
                        // The last slot is tied to the first. In points mode these are the two end
                        // points, in coordinates mode the last coordinate of the end point and the
                        // first coordinate of the start point. One unknown then appears far from
                        // its neighbours.
                        og_fit_tie_slots(fits[f], fits[f]->nslot - 1, 0, &st);
                        ASSERT_EQ(st, 0);
                    } else if (variant == Param) {
                        og_fit_param_point(fits[f], 0, &last);
                    }
                    og_fit_prepare(fits[f], &st);
                    ASSERT_EQ(st, 0);
                }
                // The general rows' reference: list storage, every soft row through add_to_row.
                ASSERT_EQ(og_row_matrix_convert(fits[1]->system->matrix, OG_ROWS_LIST), 0);
                // All orders are zero, so the evaluation rows describe the position itself, the
                // same condition as a soft point.
                const int orders[OG_PATCH_MAX_DIRS] = {};
                for (int i = 0; i < 3 * spans + 2; ++i) {
                    // The ends and knots themselves among the random places.
                    double t = i == 0 ? 0.0 : (i == 1 ? spans : (i % 5 == 0 ? std::floor(spans * unit(random))
                                                                            : spans * unit(random)));
                    double P[2];
                    curve_point(t, P);
                    // Negative zero as a target and, just below, a weight of exactly zero are fed
                    // to both routes. The smallest case has 5 samples, i = 0 to 4, and so still
                    // includes both of them, at i = 3 and i = 4.
                    if (i % 7 == 3) {
                        P[1] = -0.0;
                    }
                    const double w = i % 11 == 4 ? 0.0 : 0.5 + unit(random);
                    // Both calls get the same point, parameter and weight, and the status is
                    // compared row by row. A difference is thus reported at the sample that caused
                    // it, before it disappears in the sums.
                    const int a = og_fit_soft_point(fits[0], P, 0, &t, w);
                    const int b = og_fit_soft_eval(fits[1], 1.0, P, 0, &t, orders, w);
                    ASSERT_EQ(a, b) << trial << " " << i;
                }
                og_lsq_system* systems[2] = {fits[0]->system, fits[1]->system};
                const int rows = systems[0]->rows, k = systems[0]->rhs_len;
                ASSERT_EQ(systems[1]->rows, rows);
                std::vector<double> blocks[2];
                // The two systems use different storage, so they are read out into dense blocks
                // before being compared. The comparison has no tolerance: floating-point sums
                // depend on the order of their terms, so even a changed order of accumulation
                // would show up.
                for (int f = 0; f < 2; ++f) {
                    blocks[f].resize(size_t(rows) * rows);
                    ASSERT_EQ(og_row_matrix_read_block(systems[f]->matrix, rows, blocks[f].data()), 0);
                }
                for (int e = 0; e < rows * rows; ++e) {
                    ASSERT_EQ(blocks[0][e], blocks[1][e]) << trial << " " << e / rows << "," << e % rows;
                }
                for (int r = 0; r < rows; ++r) {
                    for (int c = 0; c < k; ++c) {
                        ASSERT_EQ(systems[0]->rhs[r][c], systems[1]->rhs[r][c]) << trial << " " << r;
                    }
                }
                if (variant == Param) {
                    ASSERT_NE(systems[0]->param_matrix, nullptr);
                    for (int r = 0; r < rows; ++r) {
                        // Walks the entries the general rows produced for the parameters and looks
                        // each of them up in the other system. The two may keep their entries
                        // differently, so the lookup is by row and column and not by position in
                        // the list.
                        for (const og_row_entry* e = systems[1]->param_matrix->rows[r].first; e != nullptr;
                             e = e->next) {
                            const double* x = og_row_matrix_find(systems[0]->param_matrix, r, e->column);
                            ASSERT_NE(x, nullptr) << trial << " " << r;
                            EXPECT_EQ(*x, e->value) << trial << " " << r;
                        }
                    }
                }
                for (int f = 0; f < 2; ++f) {
                    og_fit_destroy(&fits[f], nullptr);
                    og_spline_free(&splines[f]);
                }
            }
        }
    }
}

// The assembled system is copied before the solve and eliminated separately in its own row order.
// The fit's result is then compared with that copy, for the solution and, with a parameter, also
// for the factors that tell how each unknown follows it.
TEST_F(Fitter, BandOrderSolveMatchesTheSystemOrder) {
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int trial = 0;
    for (int spans : {3, 10, 22, 40, 200}) {
        for (int mode : {OG_FIT_COORDS, OG_FIT_POINTS}) {
            for (bool with_param : {false, true}) {
                ++trial;
                og_spline* s = make(3, spans, 2);
                int st = 0;
                og_fit* fit = og_fit_new_one(s, mode, &st);
                const int last = fit->objects[0]->ncp[0] - 1;
                if (with_param) {
                    og_fit_param_point(fit, 0, &last);
                }
                og_fit_prepare(fit, &st);
                ASSERT_EQ(st, 0);
                // Three random samples per span, for a curve with spans + 3 points, give enough
                // soft rows; 3 spans have 9 samples for 6 points. The hard points number spans / 8
                // + 1, from 1 for the shortest curve to 26 for 200 spans.
                for (int i = 0; i < 3 * spans; ++i) {
                    double t = spans * unit(random), P[2];
                    curve_point(t, P);
                    og_fit_soft_point(fit, P, 0, &t, 0.5 + unit(random));
                }
                for (int h = 0; h <= spans / 8; ++h) {
                    double t = spans * unit(random), P[2];
                    curve_point(t + 0.1, P);
                    og_fit_hard_point(fit, P, 0, &t);
                }
                // `with_param` alternates in the innermost loop, so even trials are exactly those
                // with a parameter. The long hard row therefore appears together with the
                // parameter, and the trials without one keep only local rows.
                if (trial % 2 == 0) {
                    // The first point a fixed step from the second to last: a hard row across the whole
                    // system.
                    const int first = 0, other = last - 1;
                    const int* multis[2] = {&first, &other};
                    const int objs[2] = {0, 0};
                    // The condition reads P_first - P_other = (-spans, 0.5). It couples the first
                    // point to the second to last one; the last point is the parameter and is left
                    // out.
                    const double coefs[2] = {1.0, -1.0}, target[2] = {-spans * 1.0, 0.5};
                    og_fit_hard_points(fit, 2, coefs, objs, multis, target);
                }
                og_lsq_system* sys = fit->system;
                const int rows = sys->rows, k = sys->rhs_len;
                // The copy has to be taken before the solve, which works on the system's own
                // storage. The new matrix is as large as the system's capacity, so `used` is set
                // to the rows actually committed. The system holds just the lower triangle, and
                // mirroring supplies the upper half that the general elimination needs.
                og_row_matrix* copy = og_row_matrix_new(sys->matrix->size, OG_ROWS_LIST);
                ASSERT_EQ(og_row_matrix_copy(sys->matrix, copy), 0);
                copy->used = rows;
                ASSERT_EQ(og_row_matrix_mirror_lower(copy), 0);
                // Copies all right-hand sides in one piece, which relies on the rows of `rhs`
                // lying one after another with k values each. The pointers set up next refer into
                // `block`, so it must keep its size.
                std::vector<double> block(sys->rhs[0], sys->rhs[0] + rows * k);
                std::vector<double*> rhs(rows);
                for (int r = 0; r < rows; ++r) {
                    rhs[r] = block.data() + r * k;
                }
                // The companion holds the parameter columns and goes through the same row
                // operations as the matrix. When the elimination ends, its row u contains the
                // factors of unknown u.
                og_row_matrix* companion = nullptr;
                if (with_param) {
                    companion = og_row_matrix_new(sys->param_matrix->size, OG_ROWS_LIST);
                    ASSERT_EQ(og_row_matrix_copy(sys->param_matrix, companion), 0);
                    og_row_solve_tracked(copy, rhs.data(), k, companion, &st);
                } else {
                    og_row_solve(copy, rhs.data(), k, &st);
                }
                ASSERT_EQ(st, 0) << trial;
                og_param_map* map = nullptr;
                if (with_param) {
                    og_fit_solve_params(fit, &map, &st);
                } else {
                    og_fit_solve(fit, &st);
                }
                ASSERT_EQ(st, 0) << trial;
                // The tolerance follows the largest unknown and is at least 1e-9. The multipliers,
                // in the rows from `nunknown` on, are left out, since their size says nothing
                // about the accuracy of the points.
                double scale = 1.0;
                for (int u = 0; u < fit->nunknown; ++u) {
                    for (int c = 0; c < k; ++c) {
                        scale = std::max(scale, std::fabs(rhs[u][c]));
                    }
                }
                for (int slot = 0; slot < fit->nslot; ++slot) {
                    // Fixed and parameter slots have negative states and no row in the solution,
                    // so they are skipped. Tied slots share a row, and each is compared with it
                    // separately.
                    const int u = fit->state[slot];
                    if (u >= 0) {
                        const double* value = og_fit_slot_value(fit, slot);
                        for (int c = 0; c < k; ++c) {
                            EXPECT_NEAR(value[c], rhs[u][c], 1e-9 * scale) << trial << " " << slot;
                        }
                    }
                }
                if (with_param) {
                    ASSERT_NE(map, nullptr);
                    // After the solve with parameters the system's own parameter matrix holds the
                    // factors, and they are compared with the companion's. The tolerance is
                    // absolute for small factors and relative for large ones.
                    for (int u = 0; u < fit->nunknown; ++u) {
                        for (const og_row_entry* e = companion->rows[u].first; e != nullptr; e = e->next) {
                            const double* factor = og_row_matrix_find(sys->param_matrix, u, e->column);
                            ASSERT_NE(factor, nullptr) << trial << " " << u;
                            EXPECT_NEAR(*factor, e->value, 1e-9 * (1.0 + std::fabs(e->value))) << trial << " " << u;
                        }
                    }
                    og_param_map_free(&map, &st);
                }
                og_row_matrix_free(&companion);
                og_row_matrix_free(&copy);
                og_fit_destroy(&fit, &st);
                og_spline_free(&s);
            }
        }
    }
}

TEST_F(Fitter, SingularSystemLeavesThePointsAlone) {
    og_spline* s = make(3, 4, 2);
    // The coordinates are saved first because a failed solve must not write anything back. The
    // check at the end is for exact equality, so even a rounding change counts as a failure.
    std::vector<double> before;
    for (og_snode* p = s->node0; p != nullptr; p = p->next) {
        before.push_back(p->Pw[0]);
        before.push_back(p->Pw[1]);
    }
    int st = 0;
    og_fit* fit = og_fit_new_one(s, OG_FIT_POINTS, &st);
    og_fit_prepare(fit, &st);
    // A single row reaches 4 of the 7 points. The other three have empty rows in the normal
    // matrix, which makes it singular, and the solve reports status 1.
    double t = 0.2, P[2] = {1, 1};
    og_fit_soft_point(fit, P, 0, &t, 1.0);  // touches the first span only
    og_fit_solve(fit, &st);
    EXPECT_EQ(st, 1);
    size_t k = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, k += 2) {
        EXPECT_EQ(p->Pw[0], before[k]);
        EXPECT_EQ(p->Pw[1], before[k + 1]);
    }
    og_fit_destroy(&fit, &st);
    og_spline_free(&s);
}

TEST_F(Fitter, RowConditionsAndTheirStatuses) {
    og_spline* s = make(3, 4, 3);
    int st = 0;
    og_fit* fit = og_fit_new_one(s, OG_FIT_COORDS, &st);
    og_fit_fix_curve_ends(fit, 0, 2, 0);
    og_fit_prepare(fit, &st);
    // At the start only fixed points carry weight: the row empties, consistently or not.
    double t0 = 0.0;
    double here[3];
    og_spline_pos(0.0, s, here);
    // The point is tested coordinate by coordinate after the fixed part is subtracted. At the
    // current position nothing is left on either side. Shifting x by 1 leaves 0 = 1 in the x row,
    // and the call reports that failure although y and z are still consistent. Neither call adds a
    // hard row.
    EXPECT_EQ(og_fit_hard_point(fit, here, 0, &t0), OG_ROW_EMPTY);
    double elsewhere[3] = {here[0] + 1, here[1], here[2]};
    EXPECT_EQ(og_fit_hard_point(fit, elsewhere, 0, &t0), OG_ROW_INCONSISTENT);
    EXPECT_EQ(og_fit_hard_count(fit), 0);

    // Parallel rows: none for a zero direction, one per coordinate other than the largest.
    double t = 2.5;
    const int order1[1] = {1};
    const double zero[3] = {0, 0, 0};
    const double v[3] = {0, 2, 1};
    // Parallel to v means that the cross product with v vanishes, but its three equations are
    // dependent. The coordinate where v is largest serves as pivot: for v = (0, 2, 1) that is y,
    // and up to scale the rows are 2 D_x = 0 and 2 D_z - D_y = 0. A zero vector has no pivot and
    // sets no condition.
    EXPECT_EQ(og_fit_hard_parallel(fit, 0, &t, order1, zero), 0);
    EXPECT_EQ(og_fit_hard_count(fit), 0);
    EXPECT_EQ(og_fit_hard_parallel(fit, 0, &t, order1, v), 0);
    EXPECT_EQ(og_fit_hard_count(fit), 2);

    // A tangent direction in 3-D is two perpendicular rows.
    const double dir[3] = {1, 1, 0};
    og_fit_tangent_direction_hard(fit, 0, &t, dir, &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(og_fit_hard_count(fit), 4);
    og_fit_destroy(&fit, &st);

    // Points mode: a hard point is one row with a point-valued right-hand side; coordinate-only
    // conditions refuse.
    fit = og_fit_new_one(s, OG_FIT_POINTS, &st);
    og_fit_prepare(fit, &st);
    EXPECT_EQ(og_fit_hard_point(fit, elsewhere, 0, &t), 0);
    EXPECT_EQ(og_fit_hard_count(fit), 1);
    EXPECT_EQ(fit->system->rhs[fit->nunknown][2], elsewhere[2]);
    // In points mode one set of coefficients applies to all coordinates alike. A condition that
    // combines different coordinates, such as being parallel to a vector, cannot be written as
    // such a row and is refused with -1.
    EXPECT_EQ(og_fit_hard_parallel(fit, 0, &t, order1, v), -1);
    og_fit_tangent_direction_hard(fit, 0, &t, dir, &st);
    EXPECT_EQ(st, -1);
    og_fit_destroy(&fit, &st);
    og_spline_free(&s);
}

TEST_F(Fitter, DirectionalConditionsHoldAfterTheSolve) {
    og_spline* s = make(3, 4, 3);
    int st = 0;
    og_fit* fit = og_fit_new_one(s, OG_FIT_COORDS, &st);
    og_fit_prepare(fit, &st);
    // The few hard rows would leave most of the points undetermined. Keeping the points softly at
    // their present place makes the system regular and picks the smallest weighted change that
    // meets the conditions.
    og_fit_soft_keep(fit, 0, 1.0);
    const double t1 = 1.5, t2 = 3.0, t3 = 2.2;
    const double along[1] = {1.0};
    const double v[3] = {1, 2, 3}, r[3] = {0, 1, -1}, n[3] = {0, 0, 1}, q[3] = {0, 0, 4};
    EXPECT_EQ(og_fit_hard_dir_parallel(fit, 0, &t1, along, v), 0);
    EXPECT_EQ(og_fit_hard_dir_perp2(fit, 0, &t2, v, r), 0);
    og_fit_point_on_plane_hard(fit, 0, &t3, q, n, &st);
    EXPECT_EQ(st, 0);
    og_fit_solve(fit, &st);
    ASSERT_EQ(st, 0);
    double P[3], D[3];
    og_spline_pos_d1(t1, s, P, D);
    double cross[3];
    og_vec_cross(D, v, cross);
    // The cross product grows with the length of the derivative, so the bound is scaled by that
    // length. This tests the direction and leaves the speed of the curve free.
    EXPECT_LT(og_vec_length(cross, 3), 1e-10 * og_vec_length(D, 3));
    og_spline_pos_d1(t2, s, P, D);
    EXPECT_NEAR(og_vec_dot(D, r, 3), 0.0, 1e-10);
    og_spline_pos(t3, s, P);
    EXPECT_NEAR(P[2], 4.0, 1e-12);
    og_fit_destroy(&fit, &st);
    og_spline_free(&s);
}

TEST_F(Fitter, LeftSidedDerivativeUsesTheSpanOnTheLeft) {
    og_spline* s = make(3, 6, 1);
    // Make knot 2 a triple knot: the curve is only C0 there, so the two one-sided derivatives differ.
    og_snode* k2 = s->node0->next->next;
    // Each of the two nodes gives up its own knot first and then refers to the one of k2. All
    // three now share a single value, so the one assignment below sets the triple knot. The knots
    // become 0, 1, 2, 2, 2, 5, 6.
    for (og_snode* p : {k2->next, k2->next->next}) {
        og_snode_free_knot(p);
        og_snode_share_knot(p, k2);
    }
    *k2->t = 2.0;
    int st = 0;
    og_fit* fit = og_fit_new_one(s, OG_FIT_POINTS, &st);
    og_fit_prepare(fit, &st);
    double t = 2.0;
    // The sign of the order chooses the side: -1 is the first derivative from the left, 1 the one
    // from the right.
    for (int order : {-1, 1}) {
        const int orders[1] = {order};
        // The row is only opened here and not committed, so its coefficients can be read. Their
        // product with the control points must give the derivative of the curve as it stands.
        og_fit_add_eval(fit, 1.0, 0, &t, orders, 0);
        double D = 0;
        for (int l = 0; l < fit->system->row_len; ++l) {
            // The unknown number is used directly as a slot index. That holds because no slot of
            // this fit is fixed, tied or a parameter, so preparation numbers them in order.
            D += fit->system->row_coefs[l] * og_fit_slot_value(fit, fit->system->row_unknowns[l])[0];
        }
        double left[1], right[1];
        // The output array is indexed by derivative order; the null entry at 0 means that the
        // position is not wanted.
        double* out_left[2] = {nullptr, left};
        double* out_right[2] = {nullptr, right};
        og_spline_evaluate(2.0, s, -1, 1, out_left);
        og_spline_evaluate(2.0, s, 1, 1, out_right);
        EXPECT_NEAR(D, order < 0 ? left[0] : right[0], 1e-7) << order;
        // The open row has to be emptied before the next pass, otherwise the coefficients for the
        // right side would be added to those for the left.
        og_lsq_clear_row(fit->system, &st);
    }
    og_fit_destroy(&fit, &st);
    og_spline_free(&s);
}

TEST_F(Fitter, ParameterMapMovesLikeResolving) {
    // One unknown, one parameter and the hard row u - p = 0: u follows p with factor 1.
    {
        og_spline* s = make(1, 1, 1);
        int st = 0;
        og_fit* fit = og_fit_new_one(s, OG_FIT_POINTS, &st);
        int zero = 0, one = 1;
        og_fit_param_point(fit, 0, &zero);
        og_fit_prepare(fit, &st);
        // A line with two points, of which the first is the parameter: the row says P1 - P0 = 0.
        // The map must then contain one target with factor 1, and that target is the address of
        // the spline's last point, so moving the parameter writes into the spline directly.
        og_fit_add_slot(fit, 1.0, og_fit_point_slot(fit, 0, &one));
        og_fit_add_slot(fit, -1.0, og_fit_point_slot(fit, 0, &zero));
        og_fit_commit_hard(fit, &st);
        og_param_map* map = nullptr;
        og_fit_solve_params(fit, &map, &st);
        ASSERT_EQ(st, 0);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->nparam, 1);
        ASSERT_EQ(map->count[0], 1);
        EXPECT_EQ(map->coefs[0][0], 1.0);
        EXPECT_EQ(map->targets[0][0], s->noden->Pw);
        og_param_map_free(&map, &st);
        og_fit_destroy(&fit, &st);
        og_spline_free(&s);
    }
    // A least-squares fit whose end point is a parameter, against fixing the end point at each value
    // and solving again.
    auto fit_with_end = [&](og_spline* s, const double* end, og_param_map** map) {
        int st = 0;
        og_fit* fit = og_fit_new_one(s, OG_FIT_COORDS, &st);
        int last = fit->objects[0]->ncp[0] - 1;
        if (end != nullptr) {
            fit->objects[0]->points[last][0] = end[0];
            fit->objects[0]->points[last][1] = end[1];
            og_fit_fix_point(fit, 0, &last);
        } else {
            og_fit_param_point(fit, 0, &last);
        }
        og_fit_prepare(fit, &st);
        for (int i = 0; i < 20; ++i) {
            double t = 5.0 * i / 19;
            double P[2];
            curve_point(t, P);
            og_fit_soft_point(fit, P, 0, &t, 1.0);
        }
        double t = 2.0, P[2] = {1, 1};
        og_fit_hard_point(fit, P, 0, &t);
        if (map != nullptr) {
            og_fit_solve_params(fit, map, &st);
        } else {
            og_fit_solve(fit, &st);
        }
        EXPECT_EQ(st, 0);
        // The fit is destroyed while the map lives on in the caller. The map's targets lie in the
        // spline, so it is the spline that has to exist for as long as the map is used to move
        // points.
        og_fit_destroy(&fit, &st);
    };
    og_spline* moved = make(3, 5, 2);
    og_param_map* map = nullptr;
    fit_with_end(moved, nullptr, &map);
    ASSERT_NE(map, nullptr);
    // The end point has two coordinates, so in coordinates mode there are two scalar parameters.
    // Initially they form a single group, number 0, and asking for group 1 gives status 1.
    EXPECT_EQ(map->nparam, 2);
    int st = 0;
    EXPECT_EQ(og_param_map_values(map, 0, &st), 2);
    double value[2] = {4.0, -1.5};
    og_param_map_set(map, 0, value, &st);
    EXPECT_EQ(st, 0);
    double got[2];
    og_param_map_get(map, 0, got, &st);
    EXPECT_EQ(got[0], 4.0);
    EXPECT_EQ(got[1], -1.5);
    og_param_map_get(map, 1, got, &st);
    EXPECT_EQ(st, 1);  // one group of two scalars
    // The parameter's own slot is not among the targets: the caller places it.
    og_spline_last_point(moved)[0] = 4.0;
    og_spline_last_point(moved)[1] = -1.5;

    og_spline* resolved = make(3, 5, 2);
    fit_with_end(resolved, value, nullptr);
    // Both splines have the same number of nodes, so the two lists can be walked together with one
    // end test. The last node is included, because the caller placed it by hand above.
    for (og_snode *p = moved->node0, *q = resolved->node0; p != nullptr; p = p->next, q = q->next) {
        EXPECT_NEAR(p->Pw[0], q->Pw[0], 1e-9);
        EXPECT_NEAR(p->Pw[1], q->Pw[1], 1e-9);
    }
    // Two groups of one scalar each move the same values apart; back at zero the first solution returns.
    const int sizes[2] = {1, 1};
    // Regrouping starts the stored values again from zero but leaves the points where they are.
    // That is why moving the second group by 1.5 makes its value 1.5, while the points, still
    // placed for y = -1.5, return to those for y = 0.
    og_param_map_groups(map, 2, sizes, &st);
    ASSERT_EQ(st, 0);
    // A move is relative where a set is absolute: the points were placed for (4, -1.5), so steps
    // of -4 and 1.5 bring them to the solution for (0, 0).
    double x = -4.0, y = 1.5;
    og_param_map_move(map, 0, &x, &st);
    og_param_map_move(map, 1, &y, &st);
    og_param_map_get(map, 1, got, &st);
    EXPECT_EQ(got[0], 1.5);
    og_param_map_get(map, 2, got, &st);
    EXPECT_EQ(st, 1);
    og_spline* at_zero = make(3, 5, 2);
    const double origin[2] = {0, 0};
    fit_with_end(at_zero, origin, nullptr);
    og_snode* q = at_zero->node0;
    // The loop stops before the last node. The map does not move the parameter's own point, which
    // still lies at (4, -1.5) where it was placed by hand.
    for (og_snode* p = moved->node0; p != moved->noden; p = p->next, q = q->next) {
        EXPECT_NEAR(p->Pw[0], q->Pw[0], 1e-9);
        EXPECT_NEAR(p->Pw[1], q->Pw[1], 1e-9);
    }
    og_spline_free(&at_zero);
    og_param_map_free(&map, &st);
    og_spline_free(&moved);
    og_spline_free(&resolved);
}

// A uniform two-direction patch of degree 2 x 2 and 2 x 2 spans (4 x 4 points) in 3-D whose points lie
// on the plane z = x + 2 y over their Greville abscissae.
og_patch* planar_patch() {
    const int degrees[2] = {2, 2};
    const int spans[2] = {2, 2};
    og_patch* p = og_patch_new_uniform(2, degrees, spans, 3, nullptr);
    // The abscissae have to be set first, since z is computed from them in the loop. A spline
    // whose coefficients are its Greville abscissae reproduces the parameter, so x = u and y = v
    // on the patch, and any linear z is reproduced as well. The caller owns the patch that is
    // returned.
    og_patch_set_greville(p);
    for (int k = 0; k < og_patch_point_count(p); ++k) {
        p->points[k][2] = p->points[k][0] + 2 * p->points[k][1];
    }
    return p;
}

// Tied slots carry the index of their partner, so asking for the fixed state does not include
// them.
int count_state(const og_fit* fit, int state) {
    int n = 0;
    for (int k = 0; k < fit->nslot; ++k) {
        n += fit->state[k] == state;
    }
    return n;
}

TEST_F(Fitter, FacesOfATwoDirectionNet) {
    og_patch* patch = planar_patch();
    void* objects[1] = {patch};
    // The kind tells the fit how to read each untyped object pointer: 2 is a patch here, and 1 is
    // used for a spline where the two are mixed.
    const int kinds[1] = {2};
    int st = 0;
    og_fit* fit = og_fit_new_mixed(objects, kinds, 1, OG_FIT_POINTS, &st);
    ASSERT_NE(fit, nullptr);
    // One layer on every side of the 4 by 4 net leaves the 2 by 2 interior free, so 16 - 4 = 12
    // points are fixed. Writing the states directly, as the loops in between do, resets the net,
    // which works because the fit has not been prepared yet.
    og_fit_fix_border1(fit, 0);
    EXPECT_EQ(count_state(fit, OG_SLOT_FIXED), 12);
    for (int k = 0; k < 16; ++k) {
        fit->state[k] = OG_SLOT_FREE;
    }
    // A width of 1 in direction 0 and 0 in direction 1 takes the first and last layer of direction
    // 0: 2 * 4 = 8 points.
    const int widths[2] = {1, 0};
    og_fit_fix_layers(fit, 0, widths);
    EXPECT_EQ(count_state(fit, OG_SLOT_FIXED), 8);
    for (int k = 0; k < 16; ++k) {
        fit->state[k] = OG_SLOT_FREE;
    }
    og_fit_fix_border(fit, 0, 0, 3, 0, 1);  // overlapping widths fix everything
    EXPECT_EQ(count_state(fit, OG_SLOT_FIXED), 16);
    for (int k = 0; k < 16; ++k) {
        fit->state[k] = OG_SLOT_FREE;
    }
    // Direction 1 runs fastest, so its last face holds points 3, 7, 11 and 15. Collapsing ties the
    // last three to point 3, and 16 - 3 = 13 unknowns remain.
    og_fit_collapse_edge(fit, 0, 1, 1, &st);  // the face of last index in direction 1
    EXPECT_EQ(st, 0);
    og_fit_prepare(fit, &st);
    EXPECT_EQ(fit->nunknown, 13);
    EXPECT_EQ(fit->state[7], fit->state[3]);
    EXPECT_EQ(fit->state[15], fit->state[3]);
    og_fit_destroy(&fit, &st);
    og_patch_free(&patch, nullptr);  // not the fit's
}

TEST_F(Fitter, SurfaceRowsReproduceAPlane) {
    // Soft points of a plane through every direction's basis products come back exactly.
    og_patch* patch = planar_patch();
    // The heights are cleared so that the plane checked below must come from the fit and not from
    // the starting points.
    for (int k = 0; k < 16; ++k) {
        patch->points[k][2] = 0.0;
    }
    void* objects[1] = {patch};
    const int kinds[1] = {2};
    int st = 0;
    og_fit* fit = og_fit_new_mixed(objects, kinds, 1, OG_FIT_COORDS, &st);
    for (int k = 0; k < 16; ++k) {
        fit->state[3 * k] = fit->state[3 * k + 1] = OG_SLOT_FIXED;  // x and y stay at the abscissae
    }
    og_fit_prepare(fit, &st);
    // 49 samples on a regular grid, corners included, determine the 16 free heights. The data lie
    // on a plane the patch can represent, so the residual falls to zero and the control points
    // themselves return to the plane.
    for (int a = 0; a < 7; ++a) {
        for (int b = 0; b < 7; ++b) {
            const double uv[2] = {2.0 * a / 6, 2.0 * b / 6};
            const double P[3] = {uv[0], uv[1], uv[0] + 2 * uv[1]};
            // The x and y rows hold fixed slots only and empty out; the z row is taken.
            EXPECT_LE(og_fit_soft_point(fit, P, 0, uv, 1.0), OG_ROW_INCONSISTENT);
        }
    }
    og_fit_solve(fit, &st);
    ASSERT_EQ(st, 0);
    for (int k = 0; k < 16; ++k) {
        EXPECT_NEAR(patch->points[k][2], patch->points[k][0] + 2 * patch->points[k][1], 1e-12);
    }
    // A normal condition: the tangent plane at uv turns perpendicular to (0, 0, 1), the rest held close.
    og_fit_reset_rows(fit, &st);
    const double uv[2] = {1.0, 1.0};
    const double up[3] = {0, 0, 1};
    // Two conditions cannot determine 16 heights. The faint pull towards the present points makes
    // the system regular, and its small weight does not disturb the hard rows, which hold exactly.
    og_fit_soft_keep(fit, 0, 1e-6);
    EXPECT_EQ(og_fit_hard_normal(fit, 0, uv, up), 0);
    og_fit_solve(fit, &st);
    ASSERT_EQ(st, 0);
    // The tangent plane is perpendicular to the given vector when both partial derivatives are.
    // Before the condition they had z parts 1 and 2 from the plane z = x + 2 y; both must now
    // vanish.
    for (int d = 0; d < 2; ++d) {
        int orders[2] = {0, 0};
        orders[d] = 1;
        double D[3];
        og_patch_eval(patch, uv, orders, D, nullptr);
        EXPECT_NEAR(D[2], 0.0, 1e-12);
    }
    og_fit_soft_fairing(fit, 0, 1.0, &st);
    EXPECT_EQ(st, 1);  // not a spline
    og_fit_destroy(&fit, &st);
    og_patch_free(&patch, nullptr);
}

TEST_F(Fitter, PolygonFairingStraightensTheNet) {
    // Second differences with fixed ends pull the free points onto the even line between them.
    og_spline* s = make(3, 5, 2);  // 8 points from (0, 1) to (7, 50)
    int st = 0;
    og_fit* fit = og_fit_new_one(s, OG_FIT_POINTS, &st);
    og_fit_fix_curve_ends(fit, 0, 1, 1);
    og_fit_prepare(fit, &st);
    EXPECT_EQ(og_fit_soft_polygon_fairing(fit, 0, 1.0, 2, 0), 0);
    // The weight is small enough that the keeping term moves the result by less than the tolerance
    // of 1e-6. The expected points follow from the fixed ends: y rises from 1 to 50 in 7 steps,
    // which is 7 per step.
    og_fit_soft_keep(fit, 0, 1e-12);
    og_fit_solve(fit, &st);
    ASSERT_EQ(st, 0);
    int k = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, ++k) {
        EXPECT_NEAR(p->Pw[0], k, 1e-6);
        EXPECT_NEAR(p->Pw[1], 1 + 7.0 * k, 1e-6);
    }
    og_fit_destroy(&fit, &st);

    // Chordal differences vanish on collinear points however they are spaced: such a polygon stays.
    k = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, ++k) {
        // The points lie on the line y = 2 x but with growing gaps. A plain second difference
        // would not vanish here (0 - 2 * 1 + 4 = 2 in x) and would even them out. The chordal one
        // takes the spacing into account and is zero, so both soft terms are already at their
        // minimum.
        p->Pw[0] = k * k;
        p->Pw[1] = 2.0 * k * k;
    }
    fit = og_fit_new_one(s, OG_FIT_POINTS, &st);
    og_fit_fix_curve_ends(fit, 0, 1, 1);
    og_fit_prepare(fit, &st);
    og_fit_soft_polygon_fairing(fit, 0, 1.0, 2, 1);
    og_fit_soft_keep(fit, 0, 1e-3);
    og_fit_solve(fit, &st);
    ASSERT_EQ(st, 0);
    k = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, ++k) {
        EXPECT_NEAR(p->Pw[0], k * k, 1e-6);
        EXPECT_NEAR(p->Pw[1], 2.0 * k * k, 1e-6);
    }
    og_fit_destroy(&fit, &st);
    og_spline_free(&s);

    // The same on a net: a plane through the fixed border fills the interior (rows, columns and
    // diagonals).
    {
        og_patch* patch = planar_patch();
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                double* P = patch->points[4 * i + j];
                P[0] = i;
                P[1] = j;
                // The border lies on z = i + 2 j and the interior starts at height 5, off that
                // plane. The fairing has to bring it back, for instance to 3 at (1, 1) and 6 at
                // (2, 2).
                P[2] = (i > 0 && i < 3 && j > 0 && j < 3) ? 5.0 : i + 2.0 * j;
            }
        }
        void* objects[1] = {patch};
        const int kinds[1] = {2};
        og_fit* net = og_fit_new_mixed(objects, kinds, 1, OG_FIT_POINTS, &st);
        og_fit_fix_border1(net, 0);
        og_fit_prepare(net, &st);
        // Windows on the fixed border alone empty out.
        EXPECT_LE(og_fit_soft_polygon_fairing(net, 0, 1.0, 2, 0), OG_ROW_INCONSISTENT);
        og_fit_solve(net, &st);
        ASSERT_EQ(st, 0);
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; ++j) {
                const double* P = patch->points[4 * i + j];
                EXPECT_NEAR(P[2], i + 2.0 * j, 1e-12);
                EXPECT_NEAR(P[0], i, 1e-12);
            }
        }
        og_fit_destroy(&net, &st);
        og_patch_free(&patch, nullptr);
    }
}

TEST_F(Fitter, TieToAnotherObjectKeepsTheCurrentDifference) {
    og_spline* s = make(3, 4, 3);
    og_patch* patch = planar_patch();
    void* objects[2] = {s, patch};
    const int kinds[2] = {1, 2};
    int st = 0;
    og_fit* fit = og_fit_new_mixed(objects, kinds, 2, OG_FIT_COORDS, &st);
    ASSERT_NE(fit, nullptr);
    // With the patch fixed only the curve can give way. Keeping the difference between the two
    // points then means that the curve point at t = 1.5 stays where it is.
    og_fit_fix_all(fit, 1);
    og_fit_prepare(fit, &st);
    const double t = 1.5;
    const double uv[2] = {0.5, 1.5};
    double before[3], Q[3];
    // The position is recorded before the tie and the solve, because the null argument in the tie
    // asks for the difference as it is at that moment.
    og_spline_pos(t, s, before);
    const int zero[2] = {0, 0};
    og_patch_eval(patch, uv, zero, Q, nullptr);
    og_fit_tie_to_surface(fit, 0, t, 1, uv, nullptr, &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(og_fit_hard_count(fit), 3);
    // The soft points draw the curve towards the x axis. Without the three hard rows of the tie
    // the point at t = 1.5 would be free to follow them.
    for (int i = 0; i < 12; ++i) {
        double ti = 4.0 * i / 11;
        const double P[3] = {ti, 0, 0};
        og_fit_soft_point(fit, P, 0, &ti, 1.0);
    }
    og_fit_solve(fit, &st);
    ASSERT_EQ(st, 0);
    double after[3];
    og_spline_pos(t, s, after);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(after[c], before[c], 1e-12);
    }
    og_fit_surface_closure(fit, 1, &st);
    EXPECT_EQ(st, 1);
    og_fit_destroy(&fit, &st);
    og_patch_free(&patch, nullptr);
    og_spline_free(&s);
}

TEST_F(Fitter, SamplerSkipsEmptySpans) {
    og_spline* s = make(1, 3, 1);  // knots 0, 1, 2, 3
    og_snode* one = s->node0->next;
    // The node's own knot is released before it takes on its neighbour's. Knots 1 and 2 then share
    // the value 1, so the span between them is empty and the sampler must pass over it.
    og_snode_free_knot(one->next);
    og_snode_share_knot(one->next, one);  // knots 0, 1, 1, 3 -> shift the last to 2
    *s->noden->t = 2.0;
    og_span_sampler it;
    // Mode 1 samples at the middle of equal parts: two per span give 0.25 and 0.75, then 1.25 and
    // 1.75. The empty span contributes nothing, where a repeated 1 would otherwise appear.
    ASSERT_EQ(og_span_sampler_init(s, 2, &it, 1), 0);
    std::vector<double> values;
    while (og_span_sampler_next(&it) != 0) {
        values.push_back(it.value);
    }
    const std::vector<double> expected{0.25, 0.75, 1.25, 1.75};
    ASSERT_EQ(values.size(), expected.size());
    for (size_t k = 0; k < values.size(); ++k) {
        EXPECT_DOUBLE_EQ(values[k], expected[k]);
    }
    // The same sampler is initialised again and starts from the beginning. Mode 2 samples at the
    // start of the parts and adds the end of the curve, giving 2 + 2 + 1 = 5 values. They are
    // exact binary fractions, so the vectors can be compared without a tolerance.
    ASSERT_EQ(og_span_sampler_init(s, 2, &it, 2), 0);
    values.clear();
    while (og_span_sampler_next(&it) != 0) {
        values.push_back(it.value);
    }
    const std::vector<double> starts{0, 0.5, 1, 1.5, 2};
    EXPECT_EQ(values, starts);
    og_spline_free(&s);
}

TEST_F(Fitter, DriverHoldsEndConditionsAndFairingSmooths) {
    og_spline* s = make(3, 8, 2);
    const int N = 40;
    std::vector<double> params(N), data(2 * N);
    std::vector<const double*> points(N);
    for (int i = 0; i < N; ++i) {
        params[i] = 8.0 * i / (N - 1);
        curve_point(params[i], &data[2 * i]);
        // The noise changes sign from sample to sample. A curve with 11 points follows some of it,
        // which gives the fairing at the end of the test something to remove.
        data[2 * i + 1] += (i % 2 == 0 ? 0.2 : -0.2);  // noise
        points[i] = &data[2 * i];
    }
    // The tangents prescribe a direction but not a length. At the start (0, 1) means that x does
    // not change, at the end (1, 1) means that both derivatives are equal, and the bounds are
    // therefore taken relative to D[1].
    const double P_start[2] = {3, 0}, T_start[2] = {0, 1}, P_end[2] = {10, 1}, T_end[2] = {1, 1};
    ASSERT_EQ(og_fit_spline_points(s, N, points.data(), params.data(), P_start, T_start, P_end, T_end, 0, 0),
              0);
    double P[2], D[2];
    og_spline_pos_d1(0.0, s, P, D);
    EXPECT_NEAR(P[0], 3, 1e-12);
    EXPECT_NEAR(P[1], 0, 1e-12);
    EXPECT_NEAR(D[0], 0, 1e-10 * std::fabs(D[1]));
    og_spline_pos_d1(8.0, s, P, D);
    EXPECT_NEAR(P[0], 10, 1e-12);
    EXPECT_NEAR(D[0] - D[1], 0, 1e-10 * std::fabs(D[1]));

    // The second-derivative fairing lowers the bending energy of the same fit.
    auto bending = [&] {
        double e = 0;
        for (int i = 0; i < 400; ++i) {
            double t = 8.0 * (i + 0.5) / 400, Q[2], D1[2], D2[2];
            og_spline_pos_d1_d2(t, s, Q, D1, D2);
            e += D2[0] * D2[0] + D2[1] * D2[1];
        }
        return e;
    };
    double plain = bending();
    ASSERT_EQ(
        og_fit_spline_points(s, N, points.data(), params.data(), P_start, T_start, P_end, T_end, 0, 1e4), 0);
    EXPECT_LT(bending(), 0.5 * plain);
    og_spline_free(&s);
}

TEST_F(Fitter, GeneralFitCodes) {
    og_spline* s = make(3, 4, 2);
    double t = 1.0;
    const double P[2] = {1, 2};
    const double* one[1] = {P};
    // Too little data: the solve status comes back negated.
    EXPECT_EQ(
        og_spline_fit_general(s, 1, one, nullptr, nullptr, &t, 0, nullptr, nullptr, nullptr, nullptr, 0, 0),
        -1);
    // More hard points than unknowns run out of room.
    std::vector<double> hard_t(8);
    std::vector<const double*> hard(8, P);
    for (int i = 0; i < 8; ++i) {
        hard_t[i] = 4.0 * i / 7;
    }
    EXPECT_EQ(og_spline_fit_general(s, 0, nullptr, nullptr, nullptr, nullptr, 8, hard.data(), nullptr,
                                    nullptr, hard_t.data(), 0, 0),
              10);
    // Hard derivatives and points with soft data: a solvable fit.
    const double D[2] = {1, 0};
    const double* derivs[1] = {D};
    std::vector<double> soft_t(12), soft(24);
    std::vector<const double*> soft_p(12);
    for (int i = 0; i < 12; ++i) {
        soft_t[i] = 4.0 * i / 11;
        curve_point(soft_t[i], &soft[2 * i]);
        soft_p[i] = &soft[2 * i];
    }
    // The hard derivative fixes length as well as direction: the result must be (1, 0) itself and
    // not a multiple of it. This differs from the end tangents of the points driver.
    double t_hard = 2.0;
    EXPECT_EQ(
        og_spline_fit_simple(s, 12, soft_p.data(), nullptr, soft_t.data(), 1, one, derivs, &t_hard, 1, 1), 0);
    double Q[2], E[2];
    og_spline_pos_d1(2.0, s, Q, E);
    EXPECT_NEAR(Q[0], 1, 1e-10);
    EXPECT_NEAR(E[0], 1, 1e-10);
    EXPECT_NEAR(E[1], 0, 1e-10);

    // The call allocates the table and sets its row count. Each row holds the sample's own
    // parameter and the parameter found by projection. The caller releases it with the same
    // dimensions, n rows of 2.
    double** pairs = nullptr;
    int n = -1;
    // A spline projected onto itself: every sample is found at its own parameter.
    EXPECT_EQ(og_spline_projection_samples(s, s, 5, &pairs, &n), 0);
    ASSERT_EQ(n, 5);
    for (int r = 0; r < n; ++r) {
        EXPECT_NEAR(pairs[r][1], pairs[r][0], 1e-9) << r;
    }
    og_free_matrix(&pairs, n, 2);
    og_spline_free(&s);
}

}  // namespace
