// The spline's revision: every kernel edit of a spline's nodes, knots, control points or shape gives it a
// value no spline held before, and reading it leaves the value alone (forms made from a spline are
// matched by it).
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "KernelFixture.h"
#include "CurveKernel/Conics/OgArc.h"
#include "CurveKernel/Conics/OgConicBuild.h"
#include "CurveKernel/Conics/OgCubicInterp.h"
#include "CurveKernel/Curve/OgSplineDegree.h"
#include "CurveKernel/Fit/OgFit.h"
#include "CurveKernel/Fit/OgFitRows.h"
#include "CurveKernel/Knots/OgKnotInsert.h"
#include "CurveKernel/Knots/OgKnotRemove.h"
#include "CurveKernel/Knots/OgKnotVector.h"
#include "CurveKernel/Knots/OgReparam.h"
#include "CurveKernel/Knots/OgSplineEdit.h"
#include "CurveKernel/Length/OgLength.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Objects/OgVectorList.h"
#include "CurveKernel/Projection/OgProject.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineGeometry.h"
#include "CurveKernel/Spline/OgSplineNodes.h"

namespace {

using SplineRevision = KernelTest;

// One row of the table below. The test builds a fresh spline from m, n and rat, runs setup if
// there is one, and then measures apply alone, so whatever setup does to the revision does not
// count as the edit under test.
struct Edit {
    std::string name;
    int m, n, rat;  // the spline the edit is made on (2-D)
    // Return codes of the kernel calls are dropped here. A call that refuses its input and leaves
    // the spline alone therefore shows up as an unchanged revision.
    std::function<void(og_spline*)> apply;
    std::function<void(og_spline*)> setup = nullptr;  // brings the spline to the state the edit needs
};

TEST_F(SplineRevision, EveryEditGivesANewRevision) {
    const double P[2] = {1.0, 2.0}, T[2] = {1.0, 0.0}, Q[2] = {3.0, -1.0};
    const double normal[2] = {0.0, 1.0}, shift[2] = {2.0, 3.0};
    // The sizes in a row have to suit its edit, since an edit with nothing to do may leave the
    // revision as it was. The Bezier rows use a single span, the rows that work on weights use rat
    // 1, and "raise degree" starts from 2 so that the target 4 is a real change.
    const std::vector<Edit> edits = {
        {"insert knot", 3, 4, 0, [](og_spline* s) { og_spline_insert_knot(1.5, 1, s, 1e-9); }},
        {"insert knot open", 3, 4, 0, [](og_spline* s) { og_spline_insert_knot_open(2.5, 2, s, 1e-9); }},
        {"insert knot nodes", 3, 4, 0, [](og_spline* s) { og_spline_insert_knot_nodes(2.5, 1, s); }},
        {"insert knot default", 3, 4, 0, [](og_spline* s) { og_spline_insert_knot_default(0.5, 1, s); }},
        {"clamp ends", 3, 4, 0, [](og_spline* s) { og_spline_clamp_ends(s, 0); }},
        {"clear knots", 3, 4, 0, [](og_spline* s) { og_spline_clear_knots(s); }},
        {"remove knot", 3, 4, 0, [](og_spline* s) { og_spline_remove_knot(s, 1e3, 0); }},
        {"remove knots", 3, 4, 0, [](og_spline* s) { og_spline_remove_knots(s, 1e3); }},
        {"remove knot refit", 3, 4, 0, [](og_spline* s) { og_spline_remove_knot_refit(s); }},
        {"drop empty end spans", 3, 4, 0, [](og_spline* s) { og_spline_drop_empty_end_spans(s); }},
        {"drop excess knots", 3, 4, 0, [](og_spline* s) { og_spline_drop_excess_knots(s); }},
        {"uniform knots", 3, 4, 0, [](og_spline* s) { og_spline_uniform_knots(0.0, 1.0, s); }},
        {"normalize", 3, 4, 0, [](og_spline* s) { og_spline_normalize(s, 1, 0, 0, 1e-6); }},
        {"normalize domain", 3, 4, 0, [](og_spline* s) { og_spline_normalize_domain(s); }},
        {"map domain", 3, 4, 0, [](og_spline* s) { og_spline_map_domain(s, 2.0, 7.0); }},
        {"from unit domain", 3, 4, 0, [](og_spline* s) { og_spline_from_unit_domain(s, 2.0, 7.0); }},
        {"mobius", 3, 4, 1, [](og_spline* s) { og_spline_mobius(s, 0.3); }},
        {"move parameter", 3, 4, 1, [](og_spline* s) { og_spline_move_parameter(s, 1.0, 2.0); }},
        {"set end weights", 3, 4, 1, [](og_spline* s) { og_spline_set_end_weights(s, 1.0, 2.0); }},
        {"shift", 3, 4, 0, [](og_spline* s) { og_spline_shift(1.0, s); }},
        {"reverse", 3, 4, 0, [](og_spline* s) { og_spline_reverse(s); }},
        {"reverse keep", 3, 4, 0, [](og_spline* s) { og_spline_reverse_keep(s); }},
        {"extend", 3, 4, 0, [](og_spline* s) { og_spline_extend(-1.0, 5.0, s); }},
        {"extend to point", 3, 4, 0, [&](og_spline* s) { og_spline_extend_to_point(s, Q, 1); }},
        {"split", 3, 4, 0,
         [](og_spline* s) {
             // The call returns the part before 2.5 and leaves the part after it in s. The
             // returned part belongs to this row and is freed here, while s is freed by the loop.
             og_spline* right = og_spline_split(s, 2.5);
             og_spline_free(&right);
         }},
        {"elevate", 3, 4, 0,
         [](og_spline* s) {
             og_spline* raised = og_spline_elevate(s);
             // Elevation may hand back s itself; freeing it here would leave the loop below
             // working on a freed spline.
             if (raised != s) {
                 og_spline_free(&raised);
             }
         }},
        {"raise degree", 2, 4, 0, [](og_spline* s) { og_spline_raise_degree(s, 4); }},
        {"to bezier", 3, 4, 0, [](og_spline* s) { og_spline_to_bezier(s); }},
        {"bezier elevate", 3, 1, 0, [](og_spline* s) { og_bezier_elevate(s); }},
        {"bezier keep left", 3, 1, 0, [](og_spline* s) { og_bezier_keep_left(s, 0.5); }},
        {"bezier keep right", 3, 1, 0, [](og_spline* s) { og_bezier_keep_right(s, 0.5); }},
        {"bezier set end", 3, 1, 0, [](og_spline* s) { og_bezier_set_end(s, 0.5); }},
        {"bezier set start", 3, 1, 0, [](og_spline* s) { og_bezier_set_start(s, 0.5); }},
        {"add coordinate", 3, 4, 0, [](og_spline* s) { og_spline_add_coordinate(s, 1.0); }},
        {"drop coordinate", 3, 4, 0, [](og_spline* s) { og_spline_drop_coordinate(s, 1); }},
        {"make rational", 3, 4, 0, [](og_spline* s) { og_spline_make_rational(s); }},
        {"normalize weights", 3, 4, 1, [](og_spline* s) { og_spline_normalize_weights(s); }},
        {"conic normalize weights", 2, 1, 1, [](og_spline* s) { og_conic_normalize_weights(s); }},
        {"to homogeneous", 3, 4, 1, [](og_spline* s) { og_spline_to_homogeneous(s); }},
        {"to nonhomogeneous", 3, 4, 1, [](og_spline* s) { og_spline_to_nonhomogeneous(s); },
         [](og_spline* s) { og_spline_to_homogeneous(s); }},
        {"bezier to power", 3, 1, 0, [](og_spline* s) { og_bezier_to_power(s); }},
        {"power to bezier", 3, 1, 0, [](og_spline* s) { og_power_to_bezier(s); },
         [](og_spline* s) { og_bezier_to_power(s); }},
        {"average knots", 3, 4, 0,
         [](og_spline* s) {
             og_spline* other = make(3, 4);
             // Moves the other spline's knots from 0..4 to 0..1, so that the knots taken from the
             // list differ from those s already has.
             og_spline_map_domain(other, 0.0, 1.0);
             og_spline* list[1] = {other};
             og_average_knots(1, list, s);
             og_spline_free(&other);
         }},
        {"reflect", 3, 4, 0, [&](og_spline* s) { og_spline_reflect(s, P, normal); }},
        {"scale", 3, 4, 0, [&](og_spline* s) { og_spline_scale(s, P, 2.0); }},
        {"translate", 3, 4, 0, [&](og_spline* s) { og_spline_translate(s, shift); }},
        {"transform", 3, 4, 0,
         [](og_spline* s) {
             // These rows swap x and y, so (2, 3) becomes (3, 2). The matrix is 3 by 3 for a 2-D
             // spline, with the last row and column leaving the homogeneous part alone, and it is
             // symmetric, so reading it by rows or by columns gives the same result.
             double r0[3] = {0, 1, 0}, r1[3] = {1, 0, 0}, r2[3] = {0, 0, 1};
             double* rows[3] = {r0, r1, r2};
             og_spline_transform(s, rows);
         }},
        {"slot translate", 3, 4, 0, [&](og_spline* s) { og_translate(s, shift); }},
        {"invalidate box", 3, 4, 0, [](og_spline* s) { og_spline_invalidate_box(s); }},
        {"reset type", 3, 1, 0, [](og_spline* s) { og_spline_reset_type(s); }},
        {"classify type", 1, 1, 0, [](og_spline* s) { og_spline_classify_type(s); }},
        {"set form", 3, 4, 0, [](og_spline* s) { og_spline_set_form(s, 0); }},
        {"copy into", 3, 1, 0,
         [](og_spline* s) {
             og_spline* source = make(3, 1);
             og_spline_translate(source, std::vector<double>{5.0, 5.0}.data());
             og_spline_copy_into(source, s);
             og_spline_free(&source);
         }},
        {"replace", 3, 4, 0,
         [](og_spline* s) {
             // The replacement is handed over by address and is not freed in this row, unlike the
             // sources of the copying rows around it.
             og_spline* other = make(2, 3);
             og_spline_replace(s, &other);
         }},
        {"copy knots", 3, 4, 0,
         [](og_spline* s) {
             // The source has the same degree and span count as s, so their knots correspond one
             // to one; just the domain differs, 1..3 against 0..4.
             og_spline* source = make(3, 4);
             og_spline_map_domain(source, 1.0, 3.0);
             og_spline_copy_knots(s, source);
             og_spline_free(&source);
         }},
        {"cubic set ends", 3, 1, 0, [&](og_spline* s) { og_cubic_set_ends(s, P, T, Q, T, 3); }},
        {"cubic set end tangents", 3, 1, 0, [&](og_spline* s) { og_cubic_set_end_tangents(s, P, T, Q, T); }},
        {"copy points to nodes", 3, 4, 0,
         [&](og_spline* s) {
             og_vec_list* points = og_vec_list_new(nullptr, nullptr, 0, 2);
             og_vec_list_append_copy(points, P, 2);
             og_vec_list_append_copy(points, Q, 2);
             s->node = s->node0;
             og_copy_points_to_nodes(s, 2, points);
             og_free(&points);
         }},
        // The builder's first call, on nodes that have no knots yet.
        {"start nodes", 2, 1, 0, [&](og_spline* s) { og_spline_start_nodes(s, 0.0, P, 1.0); },
         [](og_spline* s) { og_spline_clear_knots(s); }},
        {"read", 3, 4, 0,
         [](og_spline* s) {
             og_spline* written = make(2, 3);
             std::FILE* file = std::tmpfile();
             // A failed ASSERT returns from this lambda only, which is why the lambda must return
             // void; the loop below then carries on with its own checks.
             ASSERT_NE(file, nullptr);
             og_spline_write(written, file);
             // Writing and reading share one stream, so it has to be repositioned in between, both
             // to get back to the first byte and because C requires it when a stream changes from
             // output to input.
             std::rewind(file);
             og_spline_free_nodes(s);
             og_spline_read(file, s);
             std::fclose(file);
             og_spline_free(&written);
         }},
        {"free nodes", 3, 4, 0, [](og_spline* s) { og_spline_free_nodes(s); }},
    };
    std::set<uint64_t> seen;
    for (const Edit& edit : edits) {
        og_spline* s = make(edit.m, edit.n, 2, edit.rat);
        if (edit.setup) {
            edit.setup(s);
        }
        // Read after setup and before apply, so that the two values enclose just the one edit.
        const uint64_t before = s->revision;
        EXPECT_NE(before, 0u) << edit.name;
        // The set spans all rows, so a new spline must not start with a value used by a spline
        // that has since been freed. The allocator may well give it the same address, and then
        // only the revision tells the two apart.
        EXPECT_TRUE(seen.insert(before).second) << edit.name;
        edit.apply(s);
        // The insertion below would also fail on an unchanged value, because before is already in
        // the set. This check separates "the edit was not noticed" from "an older value came
        // back".
        EXPECT_NE(s->revision, before) << edit.name;
        EXPECT_TRUE(seen.insert(s->revision).second) << edit.name << ": a revision came back";
        og_spline_free(&s);
    }
}

TEST_F(SplineRevision, EditsOfTwoSplinesTouchBoth) {
    const std::vector<std::pair<std::string, std::function<void(og_spline*, og_spline*)>>> edits = {
        {"make compatible", [](og_spline* a, og_spline* b) { og_spline_make_compatible(a, 1e-9, b, 1e-9); }},
        {"merge knots", [](og_spline* a, og_spline* b) { og_spline_merge_knots(a, b, 1e-9); }},
        {"merge multiplicities", [](og_spline* a, og_spline* b) { og_spline_merge_multiplicities(a, b, 1e-9); }},
        {"snap knots", [](og_spline* a, og_spline* b) { og_spline_snap_knots(a, 0.1, b, 0.1); }},
        {"meet", [](og_spline* a, og_spline* b) { og_spline_meet(a, b); }},
        {"join ends", [](og_spline* a, og_spline* b) { og_spline_join_ends(a, b); }},
    };
    for (const auto& [name, apply] : edits) {
        og_spline* a = make(3, 4);
        og_spline* b = make(3, 2);
        // Gives b the domain 4..8 with its interior knot at 6, against 0..4 with knots at 1, 2 and
        // 3 for a. The splines then differ in domain and knots, so that the calls have something
        // to change in both. The revisions are read after this step because it is an edit of b
        // itself.
        og_spline_map_domain(b, 4.0, 8.0);
        const uint64_t ra = a->revision, rb = b->revision;
        apply(a, b);
        EXPECT_NE(a->revision, ra) << name;
        EXPECT_NE(b->revision, rb) << name;
        og_spline_free(&a);
        og_spline_free(&b);
    }
}

TEST_F(SplineRevision, AFitTouchesTheSplinesItWritesAndSoDoesItsParameterMap) {
    og_spline* s = make(1, 1, 1);
    int st = 0;
    og_fit* fit = og_fit_new_one(s, OG_FIT_POINTS, &st);
    int zero = 0, one = 1;
    og_fit_param_point(fit, 0, &zero);
    og_fit_prepare(fit, &st);
    // The two slots build one hard row with coefficient 1 on the last control point and -1 on the
    // first, which ties them together. Point 0 was declared a parameter above, so the solve leaves
    // it free and expresses the other point through it.
    og_fit_add_slot(fit, 1.0, og_fit_point_slot(fit, 0, &one));
    og_fit_add_slot(fit, -1.0, og_fit_point_slot(fit, 0, &zero));
    og_fit_commit_hard(fit, &st);
    uint64_t before = s->revision;
    og_param_map* map = nullptr;
    og_fit_solve_params(fit, &map, &st);
    ASSERT_EQ(st, 0);
    ASSERT_NE(map, nullptr);
    EXPECT_NE(s->revision, before);
    // The fit goes away before the map is used: the map has to work without it and still write to
    // s.
    og_fit_destroy(&fit, &st);
    before = s->revision;
    // Parameter 0 is one point of a 1-D spline and so has one value, which is the length delta
    // must have.
    ASSERT_EQ(og_param_map_values(map, 0, &st), 1);
    const double delta[1] = {2.0};
    og_param_map_move(map, 0, delta, &st);
    EXPECT_EQ(st, 0);
    // Only point 0 is moved, by 2.0 from 0. The last point has to follow through the constraint,
    // so its value of 2.0 shows that the map wrote to the spline.
    EXPECT_EQ(s->noden->Pw[0], 2.0);
    EXPECT_NE(s->revision, before);
    og_param_map_free(&map, &st);
    og_spline_free(&s);
}

TEST_F(SplineRevision, ReadingLeavesItAlone) {
    og_spline* s = make(3, 4);
    const uint64_t before = s->revision;
    double P[2], D[2], t = 0.0;
    int flag = 0;
    og_spline_point_d1(1.5, s, P, D);
    og_spline_length(s, 1e-6, &flag);
    og_spline_get_box(s);
    const double Q[2] = {2.0, 3.0};
    og_spline_closest_parameter(s, Q, &t);
    og_spline* copy = og_spline_copy(s);
    // A single comparison covers all the calls above, so a failure here does not tell which of
    // them changed the value.
    EXPECT_EQ(s->revision, before);
    // The copy has equal content but needs its own value; otherwise a form matched to s would also
    // pass for the copy after either of them had gone its own way.
    EXPECT_NE(copy->revision, before);
    og_spline_free(&copy);
    og_spline_free(&s);
}

}  // namespace
