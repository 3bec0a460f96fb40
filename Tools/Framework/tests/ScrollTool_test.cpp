// The scroll tool records every scroll-bar message of kinds 1 to 6 as an event of its scroll action and
// scrolls the view with it; a played-back recording scrolls the view the same way.
#include <gtest/gtest.h>

#include <vector>

#include "Canvas/View/ScrollBarMessage.h"
#include "Commands/Actions/Action.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ScrollTool.h"
#include "Tools/Framework/ToolViewServices.h"

namespace {

// One scroll as the view received it. Positions are compared exactly, which works because the
// tests expect them to pass through unchanged.
struct Scroll {
    int bar, kind;
    float position;
    bool operator==(const Scroll&) const = default;
};

// Installs itself as the view services while it lives. Tests declare it before the manager, so it
// outlasts the tools that scroll it.
struct ScrollingView : TpToolViewServices {
    ScrollingView() { install(this); }
    ~ScrollingView() override { install(nullptr); }
    void scroll(const TpScrollBarMessage& m) override { scrolls.push_back({m.orientation, m.kind, m.position}); }
    void updateScrollBars() override { ++scrollBarUpdates; }
    std::vector<Scroll> scrolls;
    int scrollBarUpdates = 0;
};

void send(TpPindleToolManager& manager, int bar, int kind, float position) {
    TpScrollBarMessage message;
    message.orientation = bar;
    message.kind = kind;
    message.position = position;
    // Emitting on the manager's list instead of calling the tool also tests that the tool is
    // subscribed.
    manager.scrollBarCallbacks.emitArgs<const TpScrollBarMessage&>(message);
}

TEST(ScrollTool, ScrollBarsScrollTheViewAndResizesUpdateThem) {
    ScrollingView view;
    TpPindleToolManager manager;
    auto* tool = static_cast<TpScrollTool*>(manager.getTool(TpToolId::kScroll));
    ASSERT_NE(tool->scrollAction(), nullptr);
    EXPECT_FALSE(tool->isActive());  // listens without becoming a current tool

    // Kinds 0 and 7 lie just outside the accepted range, so eight messages leave six scrolls. The
    // bar alternates with the kind: kind 3 arrives as {1, 3, 0.25}.
    for (int kind = 0; kind <= 7; ++kind) {
        send(manager, kind % 2, kind, 0.25f);
    }
    EXPECT_EQ(view.scrolls, (std::vector<Scroll>{{1, 1, 0.25f}, {0, 2, 0.25f}, {1, 3, 0.25f}, {0, 4, 0.25f},
                                                 {1, 5, 0.25f}, {0, 6, 0.25f}}));
    EXPECT_EQ(tool->scrollAction()->events().size(), 6u);

    manager.viewResizedCallbacks.emitVoid();
    EXPECT_EQ(view.scrollBarUpdates, 1);

    // Deactivated it hears nothing; activated again it has a fresh action.
    tool->deactivate();
    EXPECT_EQ(tool->scrollAction(), nullptr);
    send(manager, 0, 1, 0);
    manager.viewResizedCallbacks.emitVoid();
    EXPECT_EQ(view.scrolls.size(), 6u);
    EXPECT_EQ(view.scrollBarUpdates, 1);
    tool->activate();
    // The second activation must not subscribe again: a doubled subscription would make the next
    // message scroll twice, giving 8 scrolls instead of 7.
    tool->activate();
    send(manager, 0, 1, 0);
    EXPECT_EQ(view.scrolls.size(), 7u);
    // One event, not seven, shows that the new action did not inherit the earlier ones.
    EXPECT_EQ(tool->scrollAction()->events().size(), 1u);
}

TEST(ScrollTool, ARecordingReplaysTheSameScrolls) {
    ScrollingView view;
    omActionRecorder& recorder = omActionRecorder::instance();
    // The recorder is a shared instance, so recordings left by other tests are removed before
    // counting.
    recorder.deleteRecorded();
    recorder.startRecording();
    {
        TpPindleToolManager manager;
        send(manager, 0, 5, 0.5f);
        send(manager, 1, 2, 0.0f);
        // Kind 7 is ignored live, so it must be missing from the recording as well.
        send(manager, 1, 7, 0.0f);
        // Handing the action over at deactivation records it.
        manager.getTool(TpToolId::kScroll)->deactivate();
    }
    recorder.stopRecording();
    // Copied because the view's list is cleared before playback and then filled again for the
    // comparison.
    const std::vector<Scroll> live = view.scrolls;
    ASSERT_EQ(live.size(), 2u);

    // Both scrolls belong to one action, recorded as a single entry.
    ASSERT_EQ(recorder.recorded().size(), 1u);
    EXPECT_EQ(std::string(recorder.recorded()[0]->typeName().c_str()), "Scroll");
    EXPECT_TRUE(omActionRegistry::instance().isRegistered("Scroll"));

    view.scrolls.clear();
    recorder.setSpeed(1000.0f);
    omPlaybackResult result;
    // The manager and its tools are gone by now, so the replayed scrolls reach the view without
    // them.
    EXPECT_TRUE(recorder.play(result));
    // The speed lives in the shared recorder, so it is set back to 1 for whatever plays next.
    recorder.setSpeed(1.0f);
    EXPECT_EQ(view.scrolls, live);
    recorder.deleteRecorded();
}

}  // namespace
