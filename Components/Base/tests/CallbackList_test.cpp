/*
 * Tests a list of callbacks that stays consistent when callbacks change it, or destroy it, in the
 * middle of an emission. Connecting a functor puts one node in the emitter's list and a partner in
 * a tracking list on the receiver's side, and removing either side removes the other. Emission
 * walks from the newest connection to the oldest, and a node it stands on is retained, so a
 * disconnected functor lives until its call returns. The fixture's probes log their names and
 * count live instances, which shows both the call order and the moment a functor is freed.
 */
#include "Base/CallbackList.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A functor that records its calls in a log, runs an optional action, and counts live instances so
// that tests can see every functor freed exactly once. It reads its own fields after the action, so
// a functor deleted by its own callback shows up under AddressSanitizer.
struct Probe final : omRTB::FunctionVoid {
    // Keeps references to the log and the counter, so both must outlive the probe.
    Probe(std::vector<std::string>& log, std::string name, int& alive)
        : log(log), name(std::move(name)), alive(alive) {
        ++alive;
    }
    ~Probe() override { --alive; }

    void invoke() override {
        if (action) {
            action();
        }
        // The name is logged after the action: an action that throws leaves no entry, and one that
        // emits again is logged behind the inner calls.
        log.push_back(name);
    }

    std::vector<std::string>& log;
    std::string name;
    int& alive;
    std::function<void()> action;
};

struct Receiver {
    void onVoid() { log.push_back("member"); }
    std::vector<std::string> log;
    // Connections made through omRTB::connect are tracked here, so destroying the receiver takes
    // its callbacks out of the emitters.
    CallbackList trackingCallbacks;
};

class CallbackListTest : public ::testing::Test {
protected:
    // Connects a probe tracked by `tracking` (the shared one by default).
    Probe* add(const std::string& name, CallbackList* tracking = nullptr) {
        auto* probe = new Probe(log, name, alive);
        // The node is kept by name for later block and disconnect calls. The pointer is only
        // usable while the connection exists, and reusing a name overwrites the earlier entry.
        nodes[name] = list.connect(probe, tracking ? *tracking : receiverTracking);
        return probe;
    }

    void TearDown() override {
        // Both lists are emptied here because the members are destroyed only after TearDown, too
        // late for the count below.
        list.clear();
        receiverTracking.clear();
        EXPECT_EQ(alive, 0) << "every functor is freed exactly once";
    }

    std::vector<std::string> log;
    int alive = 0;
    std::map<std::string, CallbackConnection*> nodes;
    CallbackList receiverTracking;
    // Declared last and so destroyed first, while the log and counter that its probes refer to
    // still exist.
    CallbackList list;
};

using Log = std::vector<std::string>;

TEST_F(CallbackListTest, NewestConnectionIsCalledFirst) {
    list.emitVoid();
    EXPECT_TRUE(log.empty());
    add("A");
    add("B");
    add("C");
    list.emitVoid();
    EXPECT_EQ(log, (Log{"C", "B", "A"}));
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(receiverTracking.count(), 3);
}

TEST_F(CallbackListTest, BlockedListCallsNothingAndBlockingInsideEndsTheEmission) {
    add("A");
    Probe* b = add("B");
    add("C");
    list.blockAll();
    list.emitVoid();
    EXPECT_TRUE(log.empty());
    list.unblockAll();

    b->action = [&] { list.blockAll(); };
    list.emitVoid();
    // B is logged because its own call runs to the end; A, next in line, is not reached.
    EXPECT_EQ(log, (Log{"C", "B"}));
    EXPECT_TRUE(list.isAllBlocked());
}

TEST_F(CallbackListTest, BlockCountsPerConnectionAndOnlyInItsOwnList) {
    add("A");
    add("B");
    CallbackList other;
    CallbackList otherTracking;
    CallbackConnection* foreign = other.connect(new Probe(log, "X", alive), otherTracking);

    list.block(nodes["A"]);
    list.block(nodes["A"]);
    // Two blocks and one unblock leave a count of one, so A stays silent.
    list.unblock(nodes["A"]);
    list.emitVoid();
    EXPECT_EQ(log, (Log{"B"})) << "a connection blocked twice stays blocked after one unblock";
    EXPECT_TRUE(list.isBlocked(nodes["A"]));
    EXPECT_FALSE(list.isBlocked(nodes["B"]));

    EXPECT_TRUE(list.isBlocked(foreign)) << "a connection of another list counts as blocked";
    list.block(foreign);
    EXPECT_FALSE(other.isBlocked(foreign)) << "blocking through the wrong list changes nothing";
    other.clear();
}

TEST_F(CallbackListTest, DisconnectingTheNextConnectionSkipsIt) {
    add("A");
    add("B");
    Probe* c = add("C");
    // C runs first and B would be next, so the emission may not settle on its next node before the
    // callback has returned.
    c->action = [&] { list.disconnect(nodes["B"]); };
    list.emitVoid();
    EXPECT_EQ(log, (Log{"C", "A"}));
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(receiverTracking.count(), 2) << "the partner went with it";
}

TEST_F(CallbackListTest, DisconnectingItselfKeepsTheFunctorAliveUntilItReturns) {
    add("A");
    Probe* b = add("B");
    add("C");
    b->action = [&] {
        list.disconnect(nodes["B"]);
        EXPECT_EQ(alive, 3) << "still running on it";
        EXPECT_EQ(list.count(), 3) << "removed but retained nodes are still counted";
    };
    list.emitVoid();
    EXPECT_EQ(log, (Log{"C", "B", "A"}));
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(list.count(), 2);
    list.emitVoid();
    // The log was not cleared in between: the first emission gave C, B, A and the second added C,
    // A.
    EXPECT_EQ(log, (Log{"C", "B", "A", "C", "A"}));
}

TEST_F(CallbackListTest, ClearingTheListEndsTheEmission) {
    add("A");
    Probe* b = add("B");
    add("C");
    b->action = [&] { list.clear(); };
    list.emitVoid();
    EXPECT_EQ(log, (Log{"C", "B"}));
    // B's functor was still running when the list was cleared, so it can be freed only once its
    // call has returned; by now it is gone with the others.
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(list.hasConnections());
    EXPECT_EQ(receiverTracking.count(), 0);
}

TEST_F(CallbackListTest, ConnectionMadeDuringEmissionWaitsForTheNextOne) {
    add("A");
    Probe* b = add("B");
    b->action = [&] {
        // D is added at the front, which this emission has already passed. The test for the name
        // keeps the second emission from adding another D.
        if (!nodes.count("D")) {
            add("D");
        }
    };
    list.emitVoid();
    EXPECT_EQ(log, (Log{"B", "A"}));
    log.clear();
    list.emitVoid();
    EXPECT_EQ(log, (Log{"D", "B", "A"}));
}

TEST_F(CallbackListTest, ReceiverDestroyedDuringEmissionLeavesEveryList) {
    // Two receivers, each with its own tracking list; the first one called destroys both.
    auto* first = new CallbackList;
    auto* second = new CallbackList;
    add("A", second);
    Probe* b = add("B", first);
    add("C", second);
    CallbackList otherEmitter;
    // A connection in a second emitter shows that deleting the receiver's tracking list reaches
    // all the emitters it is connected to, not just the one that is emitting.
    otherEmitter.connect(new Probe(log, "other", alive), *second);

    b->action = [&] {
        delete second;  // takes A out before its turn
        delete first;   // takes B out while it runs
    };
    // C is newest and belongs to the second receiver; emit starts there.
    list.emitVoid();
    EXPECT_EQ(log, (Log{"C", "B"}));
    EXPECT_FALSE(list.hasConnections());
    EXPECT_FALSE(otherEmitter.hasConnections());
}

TEST_F(CallbackListTest, EmitterDestroyedDuringEmissionEndsIt) {
    // Created on the heap so that the callback can delete it. Once B returns, emitVoid may not
    // read the list again, and A is freed without being called.
    auto* emitter = new CallbackList;
    emitter->connect(new Probe(log, "A", alive), receiverTracking);
    auto* b = new Probe(log, "B", alive);
    emitter->connect(b, receiverTracking);
    b->action = [&] { delete emitter; };
    emitter->emitVoid();
    EXPECT_EQ(log, (Log{"B"}));
    EXPECT_EQ(receiverTracking.count(), 0);
}

TEST_F(CallbackListTest, NestedEmissionWithDisconnectsStaysConsistent) {
    add("A");
    Probe* b = add("B");
    Probe* c = add("C");
    int depth = 0;
    c->action = [&] {
        // The outer call of C finds depth 0 and emits again. Inside, C finds depth 1 and just
        // logs, then B removes A and itself and logs. Back outside, the first C logs last, giving
        // C, B, C with only C still connected.
        if (depth++ == 0) {
            list.emitVoid();  // inner: C (no recursion), B disconnects A and itself, then ends
        }
    };
    b->action = [&] {
        list.disconnect(nodes["A"]);
        list.disconnect(nodes["B"]);
    };
    list.emitVoid();
    EXPECT_EQ(log, (Log{"C", "B", "C"})) << "the outer emission skips B, removed in the inner one";
    EXPECT_EQ(list.count(), 1);
}

TEST_F(CallbackListTest, DestroyingEitherSideRemovesThePartners) {
    Receiver receiver;
    {
        CallbackList emitter;
        omRTB::connect(emitter, &receiver, &Receiver::onVoid);
        omRTB::connect(list, &receiver, &Receiver::onVoid);
        EXPECT_EQ(receiver.trackingCallbacks.count(), 2);
    }
    // The emitter is gone and has taken its partner out of the receiver's tracking list; the
    // connection to the fixture's list remains.
    EXPECT_EQ(receiver.trackingCallbacks.count(), 1);
    {
        Receiver shortLived;
        omRTB::connect(list, &shortLived, &Receiver::onVoid);
        EXPECT_EQ(list.count(), 2);
    }
    // Destroying the short-lived receiver removed its node, so the emission below cannot call into
    // a dead object.
    EXPECT_EQ(list.count(), 1);
    list.emitVoid();
    EXPECT_EQ(receiver.log, (Log{"member"}));
}

TEST_F(CallbackListTest, FindAndDisconnectByObjectOrFunction) {
    Receiver receiver;
    add("A");
    omRTB::connect(list, &receiver, &Receiver::onVoid);
    omRTB::connect(list, &receiver, &Receiver::onVoid);
    static int globalCalls = 0;
    // A static keeps its value when the test is repeated in one process, so it is reset here.
    globalCalls = 0;
    // The plus turns the lambda into a plain function pointer, which findFunction can compare. The
    // counter is static because such a lambda cannot capture.
    auto global = +[] { ++globalCalls; };
    CallbackConnection* globalNode = list.connectGlobal(new omRTB::FunctionVoidGlobal(global));

    EXPECT_EQ(list.findFunction(global), globalNode);
    EXPECT_EQ(list.findFunction(+[] {}), nullptr);
    EXPECT_NE(list.findObject(&receiver), nullptr);

    // One call removes both connections to the receiver and leaves A and the global function.
    list.disconnectObject(&receiver);
    EXPECT_EQ(list.findObject(&receiver), nullptr);
    EXPECT_EQ(receiver.trackingCallbacks.count(), 0);
    list.emitVoid();
    EXPECT_EQ(globalCalls, 1);
    EXPECT_TRUE(receiver.log.empty());

    list.disconnect(globalNode);
    EXPECT_EQ(list.count(), 1);
}

TEST_F(CallbackListTest, FindObjectSkipsAConnectionRemovedDuringEmission) {
    Receiver receiver;
    CallbackConnection* own = omRTB::connect(list, &receiver, &Receiver::onVoid);
    Probe* b = add("B");
    b->action = [&] {
        list.disconnect(own);
        EXPECT_EQ(list.findObject(&receiver), nullptr);
    };
    // The extra hold keeps the node in the list after it is disconnected, so findObject meets a
    // removed node and must pass over it. The release below balances it, after which only B is
    // counted.
    own->retain();  // as if an outer emission stood on it
    list.emitVoid();
    own->release();
    EXPECT_EQ(list.count(), 1);
}

TEST_F(CallbackListTest, AThrowingCallbackEndsTheEmissionAndItsNodeStaysFreeable) {
    add("A");
    Probe* b = add("B");
    add("C");
    b->action = [] { throw std::runtime_error("callback failed"); };
    EXPECT_THROW(list.emitVoid(), std::runtime_error);
    // B throws before it reaches its log line, and A is never called.
    EXPECT_EQ(log, (Log{"C"}));
    list.disconnect(nodes["B"]);
    EXPECT_EQ(alive, 2) << "the thrower's node was released on the way out and is freed now";
    list.emitVoid();
    EXPECT_EQ(log, (Log{"C", "C", "A"}));
}

// Argument lists are handed to every invoke exactly as the template arguments spell them.
struct ArgsReceiver {
    void onInt(int value) { ints.push_back(value); }
    // Stores the address, not the text, so that a copy made on the way would be noticed.
    void onText(const std::string& text) { texts.push_back(&text); }
    void onRef(int& value) { ++value; }
    // Packs the four arguments into one decimal number, so a swapped or lost one changes a digit:
    // 4, true, false, true gives 4000 + 100 + 0 + 1 = 4101.
    void onFour(int a, bool b, bool c, bool d) { four = a * 1000 + b * 100 + c * 10 + d; }
    void onPointer(ArgsReceiver* self) { pointer = self; }
    std::vector<int> ints;
    std::vector<const std::string*> texts;
    int four = 0;
    ArgsReceiver* pointer = nullptr;
    CallbackList trackingCallbacks;
};

TEST(CallbackListArguments, EveryArgumentListReachesTheFunctorsUnchanged) {
    ArgsReceiver r1, r2;
    CallbackList ints, texts, refs, four, pointers;
    // Two receivers per list, so an argument used up or altered by the first call would show in
    // the second.
    for (ArgsReceiver* r : {&r1, &r2}) {
        omRTB::connect(ints, r, &ArgsReceiver::onInt);
        omRTB::connect(texts, r, &ArgsReceiver::onText);
        omRTB::connect(refs, r, &ArgsReceiver::onRef);
        omRTB::connect(four, r, &ArgsReceiver::onFour);
        omRTB::connect(pointers, r, &ArgsReceiver::onPointer);
    }
    // Both forms of emission must reach the same functors, in this order: -7, then 5.
    ints.emitInt(-7);
    ints.emitArgs<int>(5);

    const std::string text = "shared";
    texts.emitArgs<const std::string&>(text);

    int counter = 0;
    refs.emitArgs<int&>(counter);

    four.emitArgs<int, bool, bool, bool>(4, true, false, true);
    pointers.emitPointer(&r2);

    for (ArgsReceiver* r : {&r1, &r2}) {
        EXPECT_EQ(r->ints, (std::vector<int>{-7, 5}));
        ASSERT_EQ(r->texts.size(), 1u);
        EXPECT_EQ(r->texts[0], &text) << "a reference argument is not copied";
        EXPECT_EQ(r->four, 4101);
        EXPECT_EQ(r->pointer, &r2);
    }
    EXPECT_EQ(counter, 2) << "both receivers wrote through the same reference";
}

}  // namespace
