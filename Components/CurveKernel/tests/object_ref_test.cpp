// Kernel object handles: shared owners free a kernel object exactly once, detached wrappers free
// nothing, null objects make empty handles, and the class tests look at the held object.
#include <cstdlib>

#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgObjectRef.h"
#include "KernelFixture.h"

namespace {

// Blocks handed out minus blocks given back through the kernel's allocation hooks.
int s_outstanding = 0;

void* counting_alloc(size_t bytes) {
    ++s_outstanding;
    return og_checked_malloc(bytes);
}

void counting_release(void** pointer, size_t) {
    if (*pointer != nullptr) {
        --s_outstanding;
        std::free(*pointer);
        *pointer = nullptr;
    }
}

class ObjectRef : public KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        og_set_alloc_hooks(counting_alloc, counting_release);
        s_outstanding = 0;
    }
    void TearDown() override {
        og_set_alloc_hooks(nullptr, nullptr);
        KernelTest::TearDown();
    }

    static og_curve* curve_of_spline() {
        og_curve* c = og_curve_new(2);
        c->bs0 = make(2, 3);
        c->nbs = 1;
        return c;
    }
};

TEST_F(ObjectRef, SharedHoldersFreeTheCurveOnce) {
    int live = omOG::OGShared::liveCount();
    {
        om::RefPtr<OgCurveRef> first(new OgCurveRef(curve_of_spline()));
        EXPECT_EQ(omOG::OGShared::liveCount(), live + 1);
        int allocated = s_outstanding;
        EXPECT_GT(allocated, 0);
        om::RefPtr<OgCurveRef> second = first;
        EXPECT_EQ(second->referenceCount(), 2);
        og_curve* c = first->get();
        EXPECT_EQ(second->get(), c);
        EXPECT_TRUE(first->handle().shared()->isCurve());
        EXPECT_FALSE(first->handle().shared()->isSpline());
        first.reset();
        // The other holder keeps the curve and every spline it owns.
        EXPECT_EQ(s_outstanding, allocated);
        EXPECT_EQ(second->get()->bs0->n, 3);
        second.reset();
        EXPECT_EQ(s_outstanding, 0);
        EXPECT_EQ(omOG::OGShared::liveCount(), live);
    }
    // Handles copy and assign by reference: the object goes with the last of them.
    omOG::OGSharedHandle<og_spline> a(make(1, 2));
    omOG::OGSharedHandle<og_spline> b;
    b = a;
    omOG::OGSharedHandle<og_spline> c(b);
    a = a;
    a.reset();
    EXPECT_FALSE(a);
    b = c;
    EXPECT_NE(s_outstanding, 0);
    EXPECT_TRUE(c.shared()->isSpline());
    b.reset();
    c.reset();
    EXPECT_EQ(s_outstanding, 0);
}

TEST_F(ObjectRef, NullAndDetachedWrappersAreEmpty) {
    int live = omOG::OGShared::liveCount();
    OgSplineRef* empty = new OgSplineRef(nullptr);
    EXPECT_EQ(empty->get(), nullptr);
    EXPECT_EQ(empty->handle().shared(), nullptr);
    EXPECT_EQ(omOG::OGShared::liveCount(), live);
    delete empty;  // never retained: its creator deletes it

    og_spline* s = make(2, 2);
    int allocated = s_outstanding;
    om::RefPtr<OgSplineRef> ref(new OgSplineRef(s));
    EXPECT_EQ(ref->handle().shared()->detach(), s);
    EXPECT_EQ(ref->get(), nullptr);
    ref.reset();
    // Nothing was freed: the caller owns the spline again.
    EXPECT_EQ(s_outstanding, allocated);
    EXPECT_EQ(s->n, 2);
    EXPECT_EQ(omOG::OGShared::liveCount(), live);
    og_free(&s);
    EXPECT_EQ(s_outstanding, 0);
}

}  // namespace
