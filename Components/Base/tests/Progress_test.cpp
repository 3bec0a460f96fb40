/*
 * Tests how nested progress ranges add up at their root and which reports the root's listeners
 * receive. Attaching a range with a weight maps its own 0 to 1 onto that share of its parent,
 * starting where the parent stands. Values and messages set on a sub-range are read back from the
 * root, and callbacks connected to the root also fire for changes made further down. Listener
 * records these callbacks in order, so a test can compare the whole sequence.
 */
#include "Base/Utility/Progress.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using omUtil::Progress;

namespace {

// Logs every emission of the five lists with the progress it carried.
struct Listener {
    explicit Listener(Progress& progress) {
        omRTB::connect(progress.progressCallbacks(), this, &Listener::onProgress);
        omRTB::connect(progress.finishedCallbacks(), this, &Listener::onFinished);
        omRTB::connect(progress.messageCallbacks(), this, &Listener::onMessage);
        omRTB::connect(progress.cancelledCallbacks(), this, &Listener::onCancelled);
        omRTB::connect(progress.cancelPollCallbacks(), this, &Listener::onPoll);
    }
    void onProgress(Progress* p) { record("progress", p); }
    void onFinished(Progress* p) { record("finished", p); }
    void onMessage(Progress* p) { record("message", p); }
    void onCancelled(Progress* p) { record("cancelled", p); }
    void onPoll(Progress* p) {
        // Logged before cancel is called, because cancel runs the cancelled listeners before it
        // returns. This gives the order poll, cancelled in the log.
        record("poll", p);
        if (cancelOnPoll) {
            p->cancel();
        }
    }
    void record(const char* what, Progress* p) {
        log.push_back(what);
        senders.push_back(p);
    }

    std::vector<std::string> log;
    std::vector<Progress*> senders;
    bool cancelOnPoll = false;
    CallbackList trackingCallbacks;
};

}  // namespace

TEST(Progress, SubRangeIsScaledByItsWeight) {
    Progress root;
    Progress sub;
    root.attachSubProgress(0.5, sub);
    // Half of a range with weight 0.5 is 0.5 * 0.5 = 0.25 of the root. Finishing it fills the rest
    // of its share, up to 0.5.
    sub.setValue(0.5);
    EXPECT_DOUBLE_EQ(root.value(), 0.25);
    EXPECT_DOUBLE_EQ(sub.value(), 0.25) << "a sub-range reports the root's value";
    sub.finish();
    EXPECT_DOUBLE_EQ(root.value(), 0.5);
    sub.finish();
    EXPECT_DOUBLE_EQ(root.value(), 0.5) << "a finished range moves nothing";
}

TEST(Progress, ConsecutiveSubRangesFillTheRoot) {
    Progress root;
    Progress first;
    Progress second;
    root.attachSubProgress(0.5, first);
    first.finish();
    root.attachSubProgress(0.5, second);
    // The second range begins at 0.5, where the first one ended: 0.5 + 0.5 * 0.5 = 0.75.
    second.advance(0.5);
    EXPECT_DOUBLE_EQ(root.value(), 0.75);
    second.finish();
    EXPECT_DOUBLE_EQ(root.value(), 1.0);
}

TEST(Progress, NestedRangesMultiplyAndValuesStopAtOne) {
    Progress root;
    Progress middle;
    Progress inner;
    root.attachSubProgress(0.5, middle);
    middle.attachSubProgress(0.5, inner);
    // The weights multiply along the chain: 1.0 * 0.5 * 0.5 = 0.25.
    inner.setValue(1.0);
    EXPECT_DOUBLE_EQ(root.value(), 0.25);

    root.setValue(1.5);
    EXPECT_DOUBLE_EQ(root.value(), 1.0);
    // Ten steps of 0.5 ask for five times the whole inner range; the root stays at its limit.
    for (int i = 0; i < 10; ++i) {
        inner.advance(0.5);
    }
    EXPECT_DOUBLE_EQ(root.value(), 1.0);
}

TEST(Progress, FinishingUnderAFinishedChainChangesNothing) {
    Progress root;
    Progress middle;
    Progress inner;
    root.attachSubProgress(0.5, middle);
    middle.attachSubProgress(0.5, inner);
    // 0.4 * 0.5 * 0.5 = 0.1 at the root.
    inner.setValue(0.4);
    EXPECT_DOUBLE_EQ(root.value(), 0.1);
    // Re-attaching finishes the middle range's current implementation: the root moves to 0.5.
    Progress other;
    other.attachSubProgress(1.0, middle);
    EXPECT_DOUBLE_EQ(root.value(), 0.5);
    // inner still hangs on the chain that was finished by the re-attachment, so its own finish has
    // nothing left to add.
    inner.finish();
    EXPECT_DOUBLE_EQ(root.value(), 0.5);
}

TEST(Progress, ListenersHearTheRootOwnerFromEveryLevel) {
    Progress root;
    Listener listener(root);
    {
        Progress sub;
        root.attachSubProgress(0.5, sub);
        sub.setValue(0.2);
        sub.setMessage("Reading layers");
        EXPECT_STREQ(root.message().c_str(), "Reading layers");
        EXPECT_STREQ(sub.message().c_str(), "Reading layers");
    }  // the sub-range finishes: one more progress report, not the root's finish
    EXPECT_EQ(listener.log, (std::vector<std::string>{"progress", "message", "progress"}));
    for (Progress* sender : listener.senders) {
        // The sender is the root even for changes made through sub, so a listener never has to
        // know the sub-ranges.
        EXPECT_EQ(sender, &root);
    }
    root.finish();
    EXPECT_EQ(listener.log.back(), "finished");
}

TEST(Progress, CancellationIsPolledUntilItHappens) {
    Progress root;
    Listener listener(root);
    Progress sub;
    root.attachSubProgress(1.0, sub);
    // This first query already polls the listener, which leaves the state alone for now.
    EXPECT_FALSE(sub.isCancelled());
    listener.cancelOnPoll = true;
    EXPECT_TRUE(sub.isCancelled()) << "a poll listener may decide to cancel";
    // The log holds two polls, one for each query of sub. Once cancelled, this query polls no
    // more.
    EXPECT_TRUE(root.isCancelled());
    EXPECT_EQ(listener.log, (std::vector<std::string>{"poll", "poll", "cancelled"}));
}
