// Flipbook frame playback on a clock the test moves, the input filter's table, and a playback run by the
// real timer and message pump.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Commands/CommandManager/AnimDocument.h"
#include "Commands/Actions/FlipbookPlayback.h"
#include "Native/tests/EventLoop.h"
#include "Commands/Actions/TimelinePanelController.h"
#include "native/Messages.h"

namespace {

// The view range of 3 to 5 lies inside the 12 frames and does not contain the current frame, 1, so
// the first frame shown tells which range a playback uses. A rate of 10 gives a frame duration of
// 0.1 seconds.
class FakeDocument : public TpAnimDocument {
public:
    void setModified(bool) override {}
    void beginPlayback() override { ++begun; }
    void endPlayback() override { ++ended; }
    int32_t getCurrentFrame() const override { return 1; }
    int32_t getFrameCount() const override { return frameCount; }
    int32_t getFrameRate() const override { return rate; }
    void getFrameRegion(int32_t region[4]) const override { region[0] = region[1] = region[2] = region[3] = 0; }
    bool isEditingBackground() const override { return false; }
    int32_t getViewRangeStart() const override { return viewStart; }
    int32_t getViewRangeEnd() const override { return viewEnd; }
    void showFrame(int32_t frame) override { shown.push_back(frame); }

    int32_t frameCount = 12;
    int32_t rate = 10;
    int32_t viewStart = 3;
    int32_t viewEnd = 5;
    int begun = 0;
    int ended = 0;
    std::vector<int32_t> shown;
};

// Owns the controller as the timeline does, and deletes it when playback ends or is stopped.
class FakeTimeline : public TpTimelinePanelController {
public:
    ~FakeTimeline() override { delete controller; }
    // Can be called from inside the controller's own frameStep, so the controller must not touch
    // its members once this returns.
    void playbackEnded() override {
        ++endings;
        delete controller;
        controller = nullptr;
    }
    // Counts the request even when nothing is playing. With a controller it goes on through
    // playbackEnded, so a stop raises endings as well as stops.
    void stopPlaybackIfPlaying() override {
        ++stops;
        if (controller != nullptr) {
            controller->stop();
            playbackEnded();
        }
    }
    TpPlaybackController* controller = nullptr;
    int endings = 0;
    int stops = 0;
};

class ManualClock : public TpPlaybackClock {
public:
    void restart() override { now = 0; }
    void reset() override { now = 0; }
    // With perQuery at 1.0 successive looks give 1, 2, 3 seconds on top of now; with 0 the time
    // stands still. A restart leaves queries alone, so even the first look after it finds at least
    // one second gone.
    double elapsedSeconds() override { return now + perQuery * double(++queries); }
    double now = 0;
    double perQuery = 0;  // a clock that moves on by itself with every look
    int queries = 0;
};

class FlipbookPlayback : public ::testing::Test {
protected:
    // Overwrites the timeline's pointer without deleting, so a second call in one test must wait
    // until the earlier playback has ended.
    TpPlaybackController& make() {
        timeline.controller = createPlaybackController(&document, &timeline);
        timeline.controller->setClock(&clock);
        return *timeline.controller;
    }
    // One tick after the clock moved on by seconds.
    void tickAfter(double seconds) {
        // The time is set, not added, so seconds means the time since the clock was last
        // restarted.
        clock.now = seconds;
        clock.queries = 0;
        timeline.controller->frameStep();
    }
    FakeDocument document;
    FakeTimeline timeline;
    ManualClock clock;
};

TEST_F(FlipbookPlayback, ALoopingRangeRepeatsAtTheFrameRate) {
    TpPlaybackController& playback = make();
    ASSERT_TRUE(playback.start(false, true));
    EXPECT_EQ(document.begun, 1);
    EXPECT_EQ(playback.firstFrame(), 3);
    EXPECT_EQ(playback.lastFrame(), 5);
    EXPECT_EQ(playback.currentFrame(), 3);
    EXPECT_DOUBLE_EQ(playback.frameDuration(), 0.1);
    tickAfter(0.05);
    EXPECT_TRUE(document.shown.empty()) << "less than one frame duration";
    // Six ticks from frame 3 give 4 and 5, go back to 3 and do the same once more.
    for (int k = 0; k < 6; ++k) {
        tickAfter(0.1);
    }
    EXPECT_EQ(document.shown, (std::vector<int32_t>{4, 5, 3, 4, 5, 3}));
    // A late tick advances one frame, never more.
    tickAfter(0.75);
    // 0.75 seconds is more than seven frame durations, yet the playback moves from 3 to 4 only:
    // late frames are delayed, not skipped.
    EXPECT_EQ(document.shown.back(), 4);
    EXPECT_EQ(document.shown.size(), 7u);
    EXPECT_EQ(TpWinPlaybackController::installedFilter() != nullptr, true);
    timeline.stopPlaybackIfPlaying();
    EXPECT_EQ(document.ended, 1);
    EXPECT_EQ(timeline.controller, nullptr);
    EXPECT_EQ(TpWinPlaybackController::installedFilter(), nullptr);
}

TEST_F(FlipbookPlayback, AOneFrameRangeStopsAtTheFirstDueTick) {
    document.frameCount = 1;
    ASSERT_TRUE(make().start(true, false));
    tickAfter(0.09);
    EXPECT_EQ(timeline.endings, 0);
    // A tick at exactly one frame duration is already due, while 0.09 seconds was not. With no
    // further frame to go to, the playback ends here.
    tickAfter(0.1);
    EXPECT_EQ(timeline.endings, 1) << "the timeline learns that playback ended";
    EXPECT_EQ(timeline.controller, nullptr);
    EXPECT_EQ(document.ended, 1);
    EXPECT_TRUE(document.shown.empty()) << "nothing more is shown";
    EXPECT_EQ(TpWinPlaybackController::installedFilter(), nullptr);
}

TEST_F(FlipbookPlayback, APlayOnceRunsToTheLastFrame) {
    document.frameCount = 4;
    ASSERT_TRUE(make().start(true, false));
    // Three ticks show frames 2, 3 and 4, and the fourth finds no frame left and ends the
    // playback. Frame 1 is missing from the list because only advances are shown through
    // showFrame.
    for (int k = 0; k < 4; ++k) {
        tickAfter(0.1);
    }
    EXPECT_EQ(document.shown, (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(timeline.endings, 1);
}

TEST_F(FlipbookPlayback, AZeroFrameRateDoesNotStart) {
    // No frame duration can be derived from a rate of zero, so start has to refuse before it calls
    // beginPlayback or installs the filter.
    document.rate = 0;
    TpPlaybackController& playback = make();
    EXPECT_FALSE(playback.start(true, true));
    EXPECT_FALSE(playback.isPlaying());
    EXPECT_EQ(document.begun, 0);
    EXPECT_EQ(TpWinPlaybackController::installedFilter(), nullptr);
}

TEST_F(FlipbookPlayback, TheFilterSwallowsInputAndStopsOnMostOfIt) {
    struct Case {
        native::UINT message;
        native::WPARAM wParam;
        bool stops;
        bool swallowed;
    };
    // Stopping and swallowing are independent, and all four combinations occur. The message alone
    // does not decide: 0x0100 passes with 9 or 13 but stops the playback with 0x41.
    const Case cases[] = {
        {0x00A1, 0, true, false},  // non-client button down
        {0x0111, 0, true, false},  // a command
        {0x0112, 0, true, false},  // a system command
        {0x0100, 9, false, false},    {0x0100, 13, false, false}, {0x0101, 0x54, false, false},
        {0x0102, 13, false, false},   {0x0100, 0x41, true, true}, {0x0102, 'x', true, true},
        {0x0109, 0x263A, true, true}, {0x0104, 0x12, true, true},
        {0x0201, 0, true, true},   {0x0204, 0, true, true},   {0x0207, 0, true, true},
        {0x0200, 0, false, true},  {0x0202, 0, false, true},  {0x0203, 0, false, true},
        {0x0205, 0, false, true},  {0x0206, 0, false, true},  {0x0208, 0, false, true},
        {0x020A, 0, false, true},  {0x020E, 0, false, true},
        {0x0113, 0, false, false}, {0x000F, 0, false, false}, {0x020F, 0, false, false}, {0x00FF, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.message) + " " + std::to_string(c.wParam));
        // Each message gets a fresh timeline and document, since a stopping one deletes the
        // controller and the counts must start at zero.
        FakeTimeline local;
        FakeDocument doc;
        local.controller = createPlaybackController(&doc, &local);
        ASSERT_TRUE(local.controller->start(true, true));
        TpWinPlaybackEventFilter* filter = TpWinPlaybackController::installedFilter();
        ASSERT_NE(filter, nullptr);
        native::MSG message;
        message.message = c.message;
        message.wParam = c.wParam;
        EXPECT_EQ(filter->filter(message), c.swallowed);
        EXPECT_EQ(local.stops, c.stops ? 1 : 0);
        EXPECT_EQ(local.controller == nullptr, c.stops);
        EXPECT_EQ(doc.ended, c.stops ? 1 : 0);
    }
}

// The messages other than timer records that the filter installed before playback saw.
std::vector<native::UINT>& seenByPrevious() {
    // The message filter is a plain function pointer and cannot capture anything, so what it saw
    // is kept in a static list that outlives the test.
    static std::vector<native::UINT> seen;
    return seen;
}

bool previousFilter(native::MSG& message) {
    // The number of timer messages depends on timing, so they are left out to keep the list exact.
    if (message.message != 0x0113) {
        seenByPrevious().push_back(message.message);
    }
    return false;
}

TEST_F(FlipbookPlayback, PlaysOnTheRealTimerAndTakesInputFromThePump) {
    seenByPrevious().clear();
    // The filter found here is put back at the end of the test.
    const native::MessageFilter before = native::setMessageFilter(&previousFilter);
    // Every look at the clock finds a frame duration more: each tick shows the next frame.
    clock.perQuery = 1.0;
    document.frameCount = 3;
    ASSERT_TRUE(make().start(true, false));
    ASSERT_TRUE(testing_support::runUntil([&] { return timeline.endings == 1; }));
    EXPECT_EQ(document.shown, (std::vector<int32_t>{2, 3}));
    // setMessageFilter returns the filter it replaces, so installing the same one again reads the
    // current filter without changing it.
    EXPECT_EQ(native::setMessageFilter(&previousFilter), &previousFilter) << "the filter before is back";

    // Input reaches the playback filter first: a mouse move is swallowed, a key stops the playback.
    clock.perQuery = 0;
    ASSERT_TRUE(make().start(true, true));
    const native::DWORD thread = native::GetCurrentThreadId();
    ASSERT_TRUE(native::PostThreadMessage(thread, 0x0200, 0, 0));
    // The command stops the playback but is not swallowed, so it is the one message of the two
    // that reaches previousFilter. The move was posted first and would stand ahead of it in the
    // list if it had got through.
    ASSERT_TRUE(native::PostThreadMessage(thread, 0x0111, 7, 0));
    ASSERT_TRUE(testing_support::runUntil([&] { return timeline.stops == 1; }));
    EXPECT_EQ(seenByPrevious(), (std::vector<native::UINT>{0x0111})) << "the command goes on, the move does not";
    EXPECT_EQ(timeline.controller, nullptr);
    // The same move as before, now with no playback running, reaches previousFilter and becomes
    // the second entry.
    ASSERT_TRUE(native::PostThreadMessage(thread, 0x0200, 0, 0));
    ASSERT_TRUE(testing_support::runUntil([&] { return seenByPrevious().size() == 2; }));
    native::setMessageFilter(before);
}

}  // namespace
