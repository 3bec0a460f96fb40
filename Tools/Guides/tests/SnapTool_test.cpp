// The snapped stroke: a guide's pen-down, moves and pen-up run through a recorded snap action whose
// performed events reach the current guide, live and played back.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Canvas/Input/PenEvent.h"
#include "Commands/tests/ActionTestSupport.h"
#include "Tools/Brush/SnapTool.h"

namespace {

// A guide that writes down each call of the snapped stroke in order, so that two strokes can be
// compared as lists of strings. It also takes part in the state changes: the pen-down either marks
// a handle drag or starts a brush stroke, depending on onHandle, and the pen-up ends the brush
// stroke.
class LoggingGuide : public TpSnapTool {
public:
    int32_t snapKind() const override { return kAlongCurve; }
    void snapPoint(float& x, float& y, og_spline*) override { x = 0, y = y; }
    void dismiss() override { log("dismiss"); }
    void brushPenDown(const TpPenEvent&) override {}
    void brushPenMove(const TpPenEvent&) override {}
    bool isOnHandle(const TpPenEvent&) override { return onHandle; }
    void beginSnapAction() override {
        TpSnapTool::beginSnapAction();
        log("begin");
    }
    void snapStrokeDown(const TpPenEvent& pen) override {
        log("down", pen);
        if (onHandle) {
            setDraggingHandle();
        } else {
            startBrushStroke(pen);
        }
    }
    void snapStrokeMove(const TpPenEvent& pen) override { log("move", pen); }
    void snapStrokeUp(const TpPenEvent& pen) override {
        log("up", pen);
        endBrushStroke();
    }
    void endSnapAction() override { log("end"); }

    void log(const char* what) { calls.push_back(what); }
    void log(const char* what, const TpPenEvent& pen) {
        char line[200];
        // Nine significant digits are enough to tell any two different float values apart, so
        // equal lines mean equal samples and not merely close ones.
        std::snprintf(line, sizeof line, "%s %.9g %.9g p%.9g r%.9g a%.9g z%.9g m%d s%.9g", what, pen.x, pen.y,
                      pen.pressure, pen.rotation, pen.altitude, pen.azimuth, pen.modifiers, pen.pixelScale);
        calls.push_back(line);
    }

    bool onHandle = false;
    std::vector<std::string> calls;
};

class SnapStrokeTest : public RecorderFixture {
protected:
    void TearDown() override {
        TpSnapTool::clearCurrent();
        RecorderFixture::TearDown();
    }
    TpPenEvent pen(float x, float y, float pressure) {
        // Shift and a pixel scale of 2 are set so that a test can see them dropped on the way to
        // the guide, which receives m0 and s1.
        return TpPenEvent(x, y, pressure, 0.0f, 60.0f, 15.0f, TpPenModifier::kShift, TpPenDevice::kPen, 2.0f);
    }
    // One pen-down, twenty moves and a pen-up, with a changing position and pressure. The time
    // step of 1/256 second is an exact binary fraction, so the step itself carries no rounding.
    void stroke(LoggingGuide& guide) {
        guide.beginSnapStroke(pen(100, 50, 0.25f));
        for (int i = 1; i <= 20; ++i) {
            clock.now += 1.0 / 256;
            EXPECT_TRUE(guide.continueSnapStroke(pen(100 + i * 1.5f, 50 + i * 0.75f, 0.25f + i / 40.0f)));
        }
        clock.now += 1.0 / 256;
        guide.endSnapStroke(pen(140, 65, 0.5f));
    }
    LoggingBrushTool mapping;  // view = canvas x 2, canvas offset (10, -20)
};

TEST_F(SnapStrokeTest, StrokeReachesTheCurrentGuideAsViewSamplesWithoutModifiers) {
    LoggingGuide guide;
    TpSnapTool::setCurrent(&guide);
    stroke(guide);
    // Begin, down, twenty moves, up and end: 24 calls.
    ASSERT_EQ(guide.calls.size(), 1u + 1 + 20 + 1 + 1);
    EXPECT_EQ(guide.calls[0], "begin");
    // The canvas point (100, 50) arrives doubled, in view pixels. The pressure shows a 16-bit
    // step: 0.25 x 65535 = 16383.75, cut to 16383, and 16383 / 65535 = 0.249988556.
    EXPECT_EQ(guide.calls[1], "down 200 100 p0.249988556 r0 a60 z15 m0 s1");
    EXPECT_EQ(guide.calls.back(), "end");
    EXPECT_EQ(guide.snapState(), TpSnapTool::kIdle);
    EXPECT_EQ(guide.snapAction(), nullptr);
    EXPECT_FALSE(guide.continueSnapStroke(pen(1, 1, 1))) << "no action once the stroke is over";
}

TEST_F(SnapStrokeTest, HandleDragAndPaintingSetTheSnapState) {
    LoggingGuide guide;
    TpSnapTool::setCurrent(&guide);
    guide.onHandle = true;
    guide.beginSnapStroke(pen(10, 10, 1));
    // The state comes from the guide's own snapStrokeDown, which the stroke reaches through the
    // performed action, so this also shows that the event was delivered.
    EXPECT_TRUE(guide.isDraggingHandle());
    guide.endBrushStroke();
    EXPECT_EQ(guide.snapState(), TpSnapTool::kIdle) << "state 2 ends no brush stroke and leaves state 0";
    guide.onHandle = false;
    guide.beginSnapStroke(pen(10, 10, 1));
    EXPECT_TRUE(guide.isPaintingStroke());
    guide.endSnapStroke(pen(10, 10, 1));
    EXPECT_EQ(guide.snapState(), TpSnapTool::kIdle);
}

TEST_F(SnapStrokeTest, RegistrationFollowsTheLastShownGuide) {
    LoggingGuide ruler, ellipse;
    TpSnapTool::setCurrent(&ruler);
    // The newer guide simply replaces the older one. Both lookups, the snap tool's and the action
    // target's, have to agree on it.
    TpSnapTool::setCurrent(&ellipse);
    EXPECT_EQ(TpSnapTool::current(), &ellipse);
    EXPECT_EQ(TpSnapActionTarget::current(), &ellipse);
    TpSnapTool::clearCurrent();  // hiding the ruler clears whichever guide is registered
    EXPECT_EQ(TpSnapTool::current(), nullptr);
    {
        // The inner scope destroys the guide in the middle of a stroke, while its action is still
        // pending in the recorder. Neither the registration nor that action may outlive it, as
        // both would refer to a guide that is gone.
        LoggingGuide brief;
        TpSnapTool::setCurrent(&brief);
        brief.beginSnapStroke(pen(1, 1, 1));
        EXPECT_EQ(recorder().pending().size(), 1u);
    }
    EXPECT_EQ(TpSnapTool::current(), nullptr) << "a destroyed guide leaves the registration";
    EXPECT_TRUE(recorder().pending().empty()) << "and takes its unfinished action with it";
}

TEST_F(SnapStrokeTest, RecordedStrokeReplaysBitForBitOnTheGuideCurrentAtPlayback) {
    LoggingGuide live;
    TpSnapTool::setCurrent(&live);
    recorder().startRecording();
    stroke(live);
    recorder().stopRecording();
    ASSERT_EQ(recorder().recorded().size(), 1u);
    EXPECT_EQ(std::string(recorder().recorded()[0]->typeName().c_str()), "SnapAction");

    LoggingGuide other;
    // Another guide is made current before playback, because a recorded stroke looks up its target
    // when it is played and does not keep the guide it was drawn on.
    TpSnapTool::setCurrent(&other);
    omPlaybackResult result;
    ASSERT_TRUE(recorder().play(result));
    EXPECT_EQ(other.calls, live.calls);
    // Still the 24 calls of the live stroke, so playback sent nothing to the first guide.
    EXPECT_TRUE(live.calls.size() == 24u);
}

TEST_F(SnapStrokeTest, SnapSwitchNeedsACurrentGuide) {
    // The same action object fails without a guide and succeeds once one is registered, so the
    // lookup happens in perform() and not at construction.
    TpSnapSwitchAction off(false);
    EXPECT_FALSE(off.perform());
    LoggingGuide guide;
    TpSnapTool::setCurrent(&guide);
    EXPECT_TRUE(off.perform());
}

}  // namespace
