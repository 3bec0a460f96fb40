// Kernel start-up, the generic object operations, the error-data report, spline and box pools and
// spline attachments.
#include <cstdlib>
#include <string>

#include "KernelFixture.h"
#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgPool.h"
#include "CurveKernel/Spline/OgSplineNodes.h"

namespace {

using KernelOps = KernelTest;

TEST_F(KernelOps, InitAndExitTwice) {
    og_print_hook mine = [](const char*) {};
    og_print_hook before = og_set_print_hook(mine);
    EXPECT_EQ(og_init(), 0);
    // Setting a hook returns the one it replaces, so this restores the old hook and checks in one
    // step that og_init kept the one installed before it.
    EXPECT_EQ(og_set_print_hook(before), mine);  // the second start-up replaced nothing
    // Static because a lambda without captures, as a plain function pointer needs, cannot reach a
    // local variable. The reset on the next line matters when the test is repeated in one process.
    static int calls = 0;
    calls = 0;
    og_at_exit([] { ++calls; });
    og_exit();
    og_exit();
    // The first og_exit empties the list, so the second one has nothing to call.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(og_init(), 0);
    // The class records must be available again after an exit followed by a new start.
    EXPECT_NE(og_class_record_of(OG_SPLINE), nullptr);
    EXPECT_EQ(og_class_record_of(0), nullptr);
}

TEST_F(KernelOps, GenericDispatchCodes) {
    og_spline* a = make(3, 2);
    og_spline* b = make(2, 2);
    EXPECT_EQ(og_compare(a, a), 0);
    EXPECT_EQ(og_compare(a, b), 504);
    // Two nulls are equal; otherwise -1 blames the first argument and -2 the second. Positive
    // codes such as 504 come from comparing two objects of one class.
    EXPECT_EQ(og_compare(nullptr, nullptr), 0);
    EXPECT_EQ(og_compare(nullptr, a), -1);
    EXPECT_EQ(og_compare(a, nullptr), -2);
    og_curve* c = og_curve_new(2);
    // Both classes are known but differ, which is -4; below, an id without a class record gives
    // -3.
    EXPECT_EQ(og_compare(a, c), -4);
    // An object is recognised by the integer at its start, so a bare int can stand in for one as
    // long as nothing gets past the id check.
    int zero = 0, unknown = 7;
    EXPECT_EQ(og_compare(&unknown, a), -3);
    EXPECT_EQ(og_check(nullptr), -1);
    EXPECT_EQ(og_check(&zero), -2);
    EXPECT_EQ(og_check(&unknown), -4);
    EXPECT_EQ(og_create(7), nullptr);
    // The spline was made with degree 3 and 2 spans, and 3 + 2 = 5.
    EXPECT_EQ(og_count(a), 5);
    EXPECT_EQ(og_count(nullptr), 0);
    // A spline on its own is a ring of one, linked to itself.
    EXPECT_EQ(og_next(a), a);
    EXPECT_EQ(og_item(a, 0), nullptr);
    EXPECT_EQ(og_draw(nullptr), 0);
    EXPECT_EQ(og_call_draw_hook(0, nullptr, nullptr, nullptr), -1);
    void* stray = &unknown;
    // The pointer leads to a local variable, so an attempt to release it would corrupt memory.
    // With an unknown id the call reports 0 and changes nothing.
    EXPECT_EQ(og_free(&stray), 0);
    EXPECT_EQ(stray, &unknown);  // no record: left alone

    static int pre = 0, post = 0;
    pre = post = 0;
    // A good check adds 1 and a failed one 100, so the sum of 101 proves exactly one of each. It
    // also shows that both hooks run for a null object.
    og_set_check_hooks([](void*) { ++pre; }, [](void*, int r) { post += r == 0 ? 1 : 100; });
    og_check(a);
    og_check(nullptr);
    og_set_check_hooks(nullptr, nullptr);
    EXPECT_EQ(pre, 2);
    EXPECT_EQ(post, 101);
    og_free(&a);
    og_free(&b);
    og_free(&c);
}

TEST_F(KernelOps, CheckReportOfNullPrintsOnce) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(og_check_report(nullptr, 0), 100);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\tUnknown object ID.\n");
}

TEST_F(KernelOps, ErrorReportDescendsIntoTheCurvesSplines) {
    og_curve* c = og_curve_new(2);
    og_spline* first = make(1, 1);
    og_spline* second = make(1, 1);
    // The two splines form a closed ring, so second is both the successor and the predecessor of
    // first. That is why the report names it as bs0->prev and also as spline 1, counted from 0.
    first->next = first->prev = second;
    second->next = second->prev = first;
    c->bs0 = first;
    c->nbs = 2;
    og_snode* node0 = second->node0;
    // Taking the first node away damages just the second spline. The node is kept and put back
    // before the end, so that og_free can reach and release it.
    second->node0 = nullptr;
    FILE* f = std::tmpfile();
    EXPECT_EQ(og_report_errors(c, f), 1);
    std::rewind(f);
    char text[512] = {};
    size_t got = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(text, got),
              "\nERROR IN OG_CURVE DATA: 9: ->bs0->prev is a corrupt bspline.\n"
              "  Bspline 1: 2: NULL ->node pointer\n");
    second->node0 = node0;
    // The file may be null; the result alone then tells that the data is sound.
    EXPECT_EQ(og_report_errors(c, nullptr), 0);
    // The curve owns the splines in its ring, so they are not freed separately.
    og_free(&c);
}

// Counts the blocks live through the allocation hooks.
int s_live = 0;
// Counts blocks, not bytes, so the size given at release plays no part in the balance.
void* counting_alloc(size_t bytes) {
    ++s_live;
    return og_checked_malloc(bytes);
}
void counting_release(void** p, size_t) {
    // A null block was never counted, so it must not lower the count.
    if (*p != nullptr) {
        --s_live;
        std::free(*p);
        *p = nullptr;
    }
}

class PoolTest : public KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        // Has to run before the counting pair is installed: blocks pooled earlier never raised the
        // count and would drive it below zero when released.
        og_exit();  // flush what earlier tests pooled
        og_set_alloc_hooks(counting_alloc, counting_release);
        s_live = 0;
    }
    void TearDown() override {
        // Flushes the pool while the counting hooks are still in place, so blocks go back through
        // the pair they came from. The base fixture is torn down last, the reverse of SetUp.
        og_exit();
        og_set_alloc_hooks(nullptr, nullptr);
        KernelTest::TearDown();
    }
};

TEST_F(PoolTest, TheEleventhSplineIsFreedAndExitEmptiesThePool) {
    og_spline* one = og_pool_spline_new(3, 0, 0, 2);
    EXPECT_EQ(*one->node0->t, 0);
    EXPECT_EQ(*one->noden->t, 1);
    EXPECT_EQ(one->node, one->node0);
    EXPECT_EQ(og_check(one), 0);
    // The plain free does not go through the pool, so nothing is left alive and the next count
    // starts from zero.
    og_spline_free(&one);
    ASSERT_EQ(s_live, 0);
    og_spline* splines[11];
    for (og_spline*& s : splines) {
        s = og_pool_spline_new(3, 0, 0, 2);
    }
    // Nothing else is alive at this point, so the division gives the exact number of blocks one
    // spline takes.
    int per_spline = s_live / 11;
    for (og_spline*& s : splines) {
        og_pool_spline_free(&s);
        EXPECT_EQ(s, nullptr);
    }
    // Ten kept with their nodes, one freed; the exit list holds the flush.
    EXPECT_EQ(s_live, 10 * per_spline + 1);
    og_spline* again = og_pool_take_spline(3, 0, 0, 2);
    // A spline taken from the pool must look new: linked to itself, with a box, and sound when
    // checked.
    EXPECT_EQ(again->next, again);
    EXPECT_NE(again->box, nullptr);
    EXPECT_EQ(og_check(again), 0);
    og_pool_spline_free(&again);

    // Degree 33 and width 5 are never pooled.
    int before = s_live;
    og_spline* high = og_pool_spline_new(33, 0, 0, 1);
    og_spline* wide = og_pool_spline_new(1, 1, 0, 4);
    og_pool_spline_free(&high);
    og_pool_spline_free(&wide);
    // Both were freed at once, so the count is back where it was; pooled ones would have raised
    // it.
    EXPECT_EQ(s_live, before);
    og_exit();
    EXPECT_EQ(s_live, 0);
}

TEST_F(PoolTest, BoxesArePooledByDimension) {
    og_box* a = og_pool_box(3);
    EXPECT_EQ(og_box_is_valid(a), 0);
    og_box* keep = a;
    og_pool_box_free(&a, 3);
    EXPECT_EQ(a, nullptr);
    og_box* b = og_pool_take_box(3);
    // The same address shows that the pool handed the returned box out again instead of allocating
    // one.
    EXPECT_EQ(b, keep);
    og_pool_box_free(&b, 3);
    og_box* big = og_pool_box(5);
    og_pool_box_free(&big, 5);  // freed at once
    og_exit();
    EXPECT_EQ(s_live, 0);
}

TEST_F(PoolTest, CopyIntoAPooledBezier) {
    og_spline* s = make(3, 1, 2, 1);
    *s->node0->t = 2;
    *s->noden->t = 5;
    // With no target given, the copy is a new spline. The interval is moved to [2, 5] beforehand,
    // so a copy that kept the default 0 to 1 would be noticed.
    og_spline* copy = og_spline_copy_into(s, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(*copy->node0->t, 2);
    EXPECT_EQ(*copy->noden->t, 5);
    // The box is left out of the copy, and the comparison below does not count that as a
    // difference.
    EXPECT_EQ(copy->box, nullptr);
    EXPECT_EQ(og_compare(s, copy), 0);
    og_pool_spline_free(&copy);
    og_free(&s);
    og_exit();
    EXPECT_EQ(s_live, 0);
}

using AttachmentTest = KernelTest;

int s_released = 0;
int eval_constant(double, int d, og_spline*, double* const* out) {
    // Fills orders 0 to d: the value is 7 and all derivatives are 0. Orders the caller does not
    // want arrive as null and are skipped.
    for (int j = 0; j <= d; ++j) {
        if (out[j] != nullptr) {
            out[j][0] = j == 0 ? 7.0 : 0.0;
        }
    }
    return 0;
}
void count_release(og_procedural*) {
    ++s_released;
}

TEST_F(AttachmentTest, ModesLookupsAndRelease) {
    og_spline* s = make(1, 1, 1);
    s_released = 0;
    og_procedural* first = og_procedural_new(s, 0.5, 1, nullptr, nullptr, eval_constant, count_release);
    og_procedural* second = og_procedural_new(s, 0.5, 2, nullptr, nullptr, eval_constant, count_release);
    EXPECT_EQ(first->origin, first);
    // In mode 2 a new attachment of the same kind replaces the old one, which is released on the
    // spot.
    EXPECT_EQ(og_attach(&s->data, first, OG_ATTACH_PROCEDURAL, sizeof(og_procedural), 2), 1);
    EXPECT_EQ(og_attach(&s->data, second, OG_ATTACH_PROCEDURAL, sizeof(og_procedural), 2), 1);
    EXPECT_EQ(s_released, 1);  // the first went at once
    EXPECT_EQ(og_find_attachment(s->data, OG_ATTACH_PROCEDURAL), second);
    // With mode 1 and an entry of this kind already present, the result is 0 and the second
    // attachment stays, as the evaluation below still finds it.
    EXPECT_EQ(og_attach(&s->data, nullptr, OG_ATTACH_PROCEDURAL, 0, 1), 0);
    EXPECT_EQ(og_take_attachment(&s->data, 99), nullptr);
    EXPECT_EQ(og_has_procedural(s), 1);
    double value = 0;
    double* out[1] = {&value};
    EXPECT_EQ(og_procedural_eval(0.3, 0, s, out), 0);
    EXPECT_EQ(value, 7.0);

    // A copy points back at its origin and never releases the user data.
    og_spline* other = make(1, 1, 1);
    EXPECT_EQ(og_procedural_copy_to(s, other, 0), 0);
    auto* copy = static_cast<og_procedural*>(og_find_attachment(other->data, OG_ATTACH_PROCEDURAL));
    ASSERT_NE(copy, nullptr);
    // The origin is the attachment copied from, while the owner is the new spline. An original
    // names itself as its origin, as first does above.
    EXPECT_EQ(copy->origin, second);
    EXPECT_EQ(copy->owner, other);
    og_free(&other);
    EXPECT_EQ(s_released, 1);
    EXPECT_EQ(og_procedural_copy_to(other, s, 0), 1);

    // Plain payloads are released by size; everything goes with the spline.
    void* block = og_alloc(16);
    EXPECT_EQ(og_attach(&s->data, block, 40, 16, 3), 1);
    // Taking an attachment passes ownership back to the caller, who then has to release it with
    // its size.
    EXPECT_EQ(og_take_attachment(&s->data, 40), block);
    og_release(&block, 16);
    og_free(&s);
    // One release for the replaced attachment and one for the second, which went with its spline.
    EXPECT_EQ(s_released, 2);
}

}  // namespace
