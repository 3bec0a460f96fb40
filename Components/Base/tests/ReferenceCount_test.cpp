#include "Base/ReferenceCount.h"

#include <gtest/gtest.h>

namespace {

struct Counted : om::ReferenceCount {
    explicit Counted(int* deletions) : deletions(deletions) {}
    ~Counted() override { ++*deletions; }
    int* deletions;
};

// Deleted through the base: the most-derived destructor must run.
struct Derived : Counted {
    Derived(int* deletions, bool* derivedRan) : Counted(deletions), derivedRan(derivedRan) {}
    ~Derived() override { *derivedRan = true; }
    bool* derivedRan;
};

struct ToolkitObject : omThread::ReferenceCount {
    explicit ToolkitObject(int* deletions) : deletions(deletions) {}
    ~ToolkitObject() override { ++*deletions; }
    int* deletions;
};

TEST(RefPtr, HoldersCountAndTheLastReleaseDeletesOnce) {
    int deletions = 0;
    bool derivedRan = false;
    {
        om::RefPtr<Counted> first(new Derived(&deletions, &derivedRan));
        EXPECT_EQ(first->referenceCount(), 1);
        {
            om::RefPtr<Counted> second = first;
            EXPECT_EQ(first->referenceCount(), 2);
        }
        EXPECT_EQ(first->referenceCount(), 1);
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);
    EXPECT_TRUE(derivedRan);
}

TEST(RefPtr, AssignmentToTheSameObjectKeepsItAlive) {
    int deletions = 0;
    om::RefPtr<Counted> a(new Counted(&deletions));
    om::RefPtr<Counted> b = a;
    om::RefPtr<Counted>& self = a;
    a = self;
    EXPECT_EQ(a->referenceCount(), 2);
    a = b;
    EXPECT_EQ(a->referenceCount(), 2);
    a = a.get();
    EXPECT_EQ(a->referenceCount(), 2);
    EXPECT_EQ(deletions, 0);

    b.reset();
    b.reset();  // a second reset of an empty holder does nothing
    EXPECT_EQ(a->referenceCount(), 1);
    a = nullptr;
    EXPECT_EQ(deletions, 1);
    EXPECT_FALSE(a);
}

TEST(RefPtr, MoveTransfersTheReferenceWithoutCounting) {
    int deletions = 0;
    om::RefPtr<Counted> a(new Counted(&deletions));
    om::RefPtr<Counted> b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b->referenceCount(), 1);
    om::RefPtr<Counted> c(new Counted(&deletions));
    c = std::move(b);
    EXPECT_EQ(deletions, 1);  // c's first object lost its only holder
    EXPECT_EQ(c->referenceCount(), 1);
}

// A holder that lives inside an object kept alive only by the object the holder points at: releasing
// through the holder destroys the holder's own storage. Nothing may write to it afterwards.
struct Node : om::ReferenceCount {
    om::RefPtr<Node> other;
};

TEST(RefPtr, ReleaseThatDestroysTheHolderItselfIsSafe) {
    Node* a = new Node;
    Node* b = new Node;
    a->other = b;  // a keeps b
    b->other = a;  // b keeps a: a cycle with no outside holder
    EXPECT_EQ(a->referenceCount(), 1);
    a->other.reset();  // b dies, releases a, a dies together with the holder being reset
}

TEST(RefPtr, WorksWithTheToolkitBase) {
    int deletions = 0;
    auto* object = new ToolkitObject(&deletions);
    om::RefPtr<ToolkitObject> holder(object);
    om::RefPtr<ToolkitObject> copy(holder);
    EXPECT_EQ(object->referenceCount(), 2);
    holder.reset();
    copy.reset();
    EXPECT_EQ(deletions, 1);
}

TEST(ReferenceCount, ACopyOfAnObjectStartsWithoutHolders) {
    int deletions = 0;
    om::RefPtr<Counted> original(new Counted(&deletions));
    Counted copy(*original);
    EXPECT_EQ(copy.referenceCount(), 0);
}

}  // namespace
