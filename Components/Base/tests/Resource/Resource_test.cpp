// Resource in a process of its own, so that the first object of the process is the one made here.

#include <gtest/gtest.h>

#include <vector>

#include "Base/Resource.h"

namespace {

std::vector<int>* gEvents = nullptr;  // ids, recorded at the last release and at deletion (negated)

class Probe : public Resource {
public:
    ~Probe() override {
        if (gEvents)
            gEvents->push_back(-id());
    }
    void onLastRelease() override {
        if (gEvents)
            gEvents->push_back(id());
    }
};

// Made during static initialisation, before any other Resource of the process.
const int gFirstId = [] {
    Resource* first = new Probe;
    const int id = first->id();
    first->release();
    return id;
}();

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override { gEvents = &events; }
    void TearDown() override {
        Resource::setDeferredRelease(0);
        gEvents = nullptr;
    }
    std::vector<int> events;
};

TEST_F(ResourceTest, IdsAreConsecutiveFromOne) {
    EXPECT_EQ(gFirstId, 1);
    Probe* a = new Probe;
    Probe* b = new Probe;
    EXPECT_EQ(b->id(), a->id() + 1);
    a->release();
    b->release();
}

TEST_F(ResourceTest, LastReleaseNotifiesThenDeletes) {
    Probe* unretained = new Probe;  // one release deletes an object never retained
    const int first = unretained->id();
    unretained->release();
    EXPECT_EQ(events, (std::vector<int>{first, -first}));

    events.clear();
    Probe* shared = new Probe;
    shared->retain();
    shared->ref();
    EXPECT_EQ(shared->refCount(), 2);
    shared->unref();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(shared->refCount(), 1);
    const int id = shared->id();
    shared->release();
    EXPECT_EQ(events, (std::vector<int>{id, -id}));
}

TEST_F(ResourceTest, DeferredReleaseWaitsForFlushOrModeChange) {
    EXPECT_EQ(Resource::setDeferredRelease(1), 0);
    Probe* parked = new Probe;
    const int parkedId = parked->id();
    parked->releaseDeferred();
    EXPECT_EQ(events, (std::vector<int>{parkedId}));  // notified, not deleted

    Probe* immediate = new Probe;  // release ignores the mode
    const int immediateId = immediate->id();
    immediate->release();
    EXPECT_EQ(events, (std::vector<int>{parkedId, immediateId, -immediateId}));

    Resource::flushDeferred();
    EXPECT_EQ(events.back(), -parkedId);

    events.clear();
    Probe* second = new Probe;
    const int secondId = second->id();
    second->releaseDeferred();
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(Resource::setDeferredRelease(1), 1);  // the same mode: nothing happens
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(Resource::setDeferredRelease(0), 1);  // switching off deletes what is parked
    EXPECT_EQ(events.back(), -secondId);
}

// An object whose destructor releases another parked object: the flush deletes that one at once.
TEST_F(ResourceTest, FlushDeletesObjectsReleasedByDestructors) {
    struct Holder : Probe {
        Probe* held = nullptr;
        ~Holder() override { held->releaseDeferred(); }
    };
    Resource::setDeferredRelease(1);
    auto* holder = new Holder;
    holder->held = new Probe;
    const int holderId = holder->id();
    const int heldId = holder->held->id();
    holder->releaseDeferred();
    Resource::flushDeferred();
    EXPECT_EQ(events, (std::vector<int>{holderId, heldId, -heldId, -holderId}));
    Resource::flushDeferred();  // nothing left
}

}  // namespace
