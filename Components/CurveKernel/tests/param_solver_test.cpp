// Parameter iteration: span-by-span moves, crossing and clamping, step halving, the one-parameter
// search, and the common tangent of two splines built on the solver.
#include <cmath>
#include <vector>

#include "CurveKernel/Projection/OgParamSolver.h"
#include "CurveKernel/Projection/OgPointQuery.h"
#include "KernelFixture.h"

namespace {

// A fixed target; the residual is the distance to it in units of 1e-6, optionally made worse by the
// first few evaluations after the start.
struct fixed_target {
    explicit fixed_target(double t) : target(t) {}
    double target;
    int evaluations = 0;
    int bad_evaluations = 0;  // evaluations that answer a growing residual
    std::vector<double> moves;
};

void fixed_step(og_param_solver* solver) {
    solver->spline_targets[0] = static_cast<fixed_target*>(solver->user)->target;
}

void fixed_evaluate(og_param_solver* solver) {
    auto* f = static_cast<fixed_target*>(solver->user);
    double x = solver->spline_params[0];
    ++f->evaluations;
    f->moves.push_back(x);
    solver->residual = std::fabs(x - f->target) * 1e6;
    if (f->evaluations > 1 && f->evaluations <= 1 + f->bad_evaluations) {
        solver->residual = 1e12 * f->evaluations;
    }
}

class ParamSolver : public KernelTest {
protected:
    static int run(og_spline* s, double* x, fixed_target* f, int wrap, int max_iter = 20) {
        og_spline* splines[1] = {s};
        int wraps[1] = {wrap};
        double targets[1] = {*x};
        og_param_solver solver{};
        solver.nspline = 1;
        solver.splines = splines;
        solver.spline_wrap = wraps;
        solver.spline_params = x;
        solver.spline_targets = targets;
        solver.step = fixed_step;
        solver.evaluate = fixed_evaluate;
        solver.user = f;
        solver.max_iter = max_iter;
        solver.extra_iter = 1;
        return og_param_solver_run(&solver);
    }
};

TEST_F(ParamSolver, MovesSpanBySpan) {
    og_spline* s = make(2, 4);  // spans [0, 1] .. [3, 4]
    double x = 0.5;
    fixed_target f(1.5);
    ASSERT_EQ(run(s, &x, &f, 0), 0);
    EXPECT_EQ(x, 1.5);
    // The start, then to the end of the first span, across (in place), then to the target, and the one
    // extra iteration allowed after convergence.
    ASSERT_EQ(f.moves.size(), 5u);
    EXPECT_EQ(f.moves[1], 1.0);
    EXPECT_EQ(f.moves[2], 1.0);
    EXPECT_EQ(f.moves[3], 1.5);
    EXPECT_EQ(f.moves[4], 1.5);
    EXPECT_EQ(*s->node->t, 1.0);

    // Beyond an open end the parameter stops at the end with side 1.
    x = 2.5;
    fixed_target beyond(9.0);
    EXPECT_EQ(run(s, &x, &beyond, 0), 1);
    EXPECT_EQ(x, 4.0);
    int side = 0;
    EXPECT_EQ(og_param_clamp(s, &x, &side), 0);
    EXPECT_EQ(side, 1);
    double y = -3;
    EXPECT_EQ(og_param_clamp(s, &y, &side), 0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(side, -1);
    y = 2.5;
    EXPECT_EQ(og_param_clamp(s, &y, &side), 0);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(*s->node->t, 2.0);

    // A wrapping parameter leaves the last span for the first.
    x = 3.5;
    fixed_target around(4.5);
    run(s, &x, &around, 1, 2);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(s->node, s->node0);
    og_free(&s);
}

TEST_F(ParamSolver, WorseStepsAreHalvedDownToATenth) {
    og_spline* s = make(1, 1);
    double x = 0.0;
    fixed_target f(0.8);
    f.bad_evaluations = 10;
    run(s, &x, &f, 0, 1);
    // Fractions 1, 1/2, 1/4, 1/8, 1/16: the last is at most 0.1 and is accepted.
    ASSERT_EQ(f.moves.size(), 6u);
    EXPECT_DOUBLE_EQ(f.moves[1], 0.8);
    EXPECT_DOUBLE_EQ(f.moves[2], 0.4);
    EXPECT_DOUBLE_EQ(f.moves[5], 0.05);
    EXPECT_DOUBLE_EQ(x, 0.05);
    og_free(&s);
}

double half_way(og_spline*, double t, void* user, int*) {
    return t + 0.5 * (*static_cast<double*>(user) - t);
}

double distance_value(og_spline*, double t, void* user, int* error) {
    if (t <= 0) {  // the domain start stands for a failing evaluation
        *error = 1;
    }
    return std::fabs(t - *static_cast<double*>(user)) * 1e3;
}

TEST_F(ParamSolver, OneParameterSearch) {
    og_spline* s = make(2, 3);
    double goal = 2.3, t = 0.2;
    EXPECT_EQ(og_spline_param_search(s, &t, half_way, distance_value, &goal, 40, 2), 0);
    EXPECT_NEAR(t, goal, 1e-3);
    // Halving steps towards a goal beyond the open end stop at the end, unconverged.
    goal = 5;
    t = 2.5;
    EXPECT_EQ(og_spline_param_search(s, &t, half_way, distance_value, &goal, 40, 2), 1);
    EXPECT_EQ(t, 3.0);
    goal = -1;
    t = 0.5;
    EXPECT_EQ(og_spline_param_search(s, &t, half_way, distance_value, &goal, 40, 2), -1);
    og_free(&s);
}

// The parabolas y = x^2 + 1 and y = -x^2 - 1 over x in [-2, 2] touch their common tangents at x = +-1.
TEST_F(ParamSolver, CommonTangentOfTwoParabolas) {
    auto parabola = [](double sign) {
        og_spline* s = og_spline_new_knots(2, nullptr, nullptr, 0, 2, 1, 0, 0, 1);
        const double pts[3][2] = {{-2, 5}, {0, -3}, {2, 5}};
        int k = 0;
        for (og_snode* p = s->node0; p != nullptr; p = p->next, ++k) {
            p->Pw[0] = pts[k][0];
            p->Pw[1] = sign * pts[k][1];
        }
        return s;
    };
    og_spline* upper = parabola(1);
    og_spline* lower = parabola(-1);
    double s = 0.7, t = 0.3;  // x = 0.8 and x = -0.8
    og_tangent_record record{};
    ASSERT_EQ(og_curves_closest_points(upper, &s, lower, &t, &record), 0);
    EXPECT_NEAR(s, 0.75, 1e-4);  // x = 1
    EXPECT_NEAR(t, 0.25, 1e-4);  // x = -1
    EXPECT_EQ(record.form1, 0);
    og_free(&upper);
    og_free(&lower);
}

}  // namespace
