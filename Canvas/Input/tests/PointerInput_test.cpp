/*
 * Sends synthetic tablet events to a recording window and checks what its handlers deliver, after
 * some direct tests of tilt conversion, history thinning and the raw pressure range. The fixture
 * joins the window with a stylus and a hover clock moved by hand. Samples stay queued until
 * PenWindow::drain() delivers them, so a test sends, drains, and then compares window.kinds() or
 * the recorded events. Where the drains stand matters: moves sent between two drains reach the
 * handler as one history and may be thinned.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include <cmath>

#include "Canvas/Input/PressureMapping.h"
#include "Canvas/Input/tests/PenWindow.h"
#include "PaintManager/Strokes/PressureConditioner.h"
#include "XML/UserPreferences.h"

namespace {

// The hover stopwatch's clock, moved on by the tests.
double g_hoverNow = 1000.0;
// The value is not reset between tests. They only add to it, so time runs forward through the
// whole program.
double hoverClock() {
    return g_hoverNow;
}
// The clock is installed through a static setter and so is shared by the whole process. Two of
// these must not overlap, since the first one destroyed would take the clock from the other.
struct FakeHoverClock {
    FakeHoverClock() { TpHoverLimiter::setClock(&hoverClock); }
    ~FakeHoverClock() { TpHoverLimiter::setClock(nullptr); }
    void advance(double seconds) { g_hoverNow += seconds; }
};

struct PointerFixture : ::testing::Test {
    // Drops whatever was recorded while the window was being built, so kinds() starts out empty.
    PointerFixture() { window.events.clear(); }
    ~PointerFixture() override {
        // Runs while window and stylus still exist. The drain delivers the resulting leave here
        // instead of leaving it queued for the next test.
        stylus.leaveProximity();
        PenWindow::drain();
    }
    // Events of one kind.
    std::vector<TpPenEvent> of(const std::string& what) const {
        std::vector<TpPenEvent> out;
        for (const RecordedPen& e : window.events) {
            if (e.what == what) {
                out.push_back(e.event);
            }
        }
        return out;
    }
    FakeHoverClock clock;  // before the window, whose handler starts its stopwatch
    PenWindow window;
    Stylus stylus;
};

}  // namespace

TEST(PointerTilt, QuadrantsGiveTheirAzimuth) {
    struct Case {
        float tiltX, tiltY, azimuth;
    };
    // Azimuth is counted anticlockwise from positive tiltX while tiltY points down: (10, -10)
    // gives 45, and (0, 30) gives 270 rather than 90.
    for (const Case& c : {Case{10, 10, 315}, Case{-10, 10, 225}, Case{-10, -10, 135}, Case{10, -10, 45},
                          Case{0, 30, 270}, Case{30, 0, 0}}) {
        float altitude = 0;
        float azimuth = 0;
        tiltToAltitudeAzimuth(c.tiltX, c.tiltY, altitude, azimuth);
        EXPECT_NEAR(azimuth, c.azimuth, 1e-3) << c.tiltX << "," << c.tiltY;
        EXPECT_GT(altitude, 0.0f);
        EXPECT_LT(altitude, 90.0f);
    }
    // Both outputs start with wrong values, so the checks prove they were written. An upright pen
    // has no direction, and its azimuth is fixed at 0.
    float altitude = 0;
    float azimuth = 1;
    tiltToAltitudeAzimuth(0, 0, altitude, azimuth);
    EXPECT_EQ(altitude, 90.0f);
    EXPECT_EQ(azimuth, 0.0f);
    // A lean of 30 degrees from upright leaves 90 - 30 = 60 degrees of altitude.
    tiltToAltitudeAzimuth(30, 0, altitude, azimuth);
    EXPECT_NEAR(altitude, 60.0f, 1e-3);
}

TEST(PointerTilt, HostileTiltStaysFinite) {
    const float nan = std::nanf("");
    const float inf = INFINITY;
    for (auto [x, y] : {std::pair{90.0f, 90.0f}, std::pair{-90.0f, 0.0f}, std::pair{nan, 10.0f},
                        std::pair{inf, -inf}, std::pair{1e30f, 5.0f}}) {
        // -1 lies outside both accepted ranges, so an output left unwritten fails too.
        float altitude = -1;
        float azimuth = -1;
        tiltToAltitudeAzimuth(x, y, altitude, azimuth);
        EXPECT_TRUE(std::isfinite(altitude) && altitude >= 0.0f && altitude <= 90.0f) << x << "," << y;
        // The upper end is excluded: a full turn has to come out as 0, not 360.
        EXPECT_TRUE(std::isfinite(azimuth) && azimuth >= 0.0f && azimuth < 360.0f) << x << "," << y;
    }
}

// The step is the smallest power of two that leaves at most eight samples. 16 frames by 2 leave 8,
// but 17 by 2 would leave 9, so the step goes to 4.
TEST(PointerHistory, StepsThinLongHistories) {
    EXPECT_EQ(TpPointerInput::historyStep(8), 1u);
    EXPECT_EQ(TpPointerInput::historyStep(9), 2u);
    EXPECT_EQ(TpPointerInput::historyStep(16), 2u);
    EXPECT_EQ(TpPointerInput::historyStep(17), 4u);
    EXPECT_EQ(TpPointerInput::historyStep(64), 8u);
    EXPECT_EQ(TpPointerInput::historyStep(65), 16u);
}

TEST(PointerPressure, MultiplierDividesTheRawMaximum) {
    // A reference to the stored preference itself, so assigning to it changes what the next
    // rebuild reads.
    float& multiplier = omUserPreference::registerFloat(u"Pen Pressure Multiplier", 1.0f);
    struct Case {
        float multiplier;
        int maximum;
    };
    // The maximum is 1024 / multiplier: 2 gives 512 and 0.5 gives 2048. Zero, negative and
    // not-a-number multipliers count as 1, and 0.001 would give 1024000, which is capped at 65535.
    for (const Case& c : {Case{1, 1024}, Case{2, 512}, Case{0.5f, 2048}, Case{0, 1024}, Case{-3, 1024},
                          Case{std::nanf(""), 1024}, Case{0.001f, 65535}}) {
        multiplier = c.multiplier;
        // A temporary handler without a window is enough, because the result lands in the shared
        // conditioner that the next line reads.
        TpPointerInput(nullptr).rebuildPressureMapping();
        EXPECT_EQ(pressureConditioner(TpTabletInterface::PointerInput).GetMaximumRaw(), c.maximum) << c.multiplier;
    }
    // The preference outlives this test, and the stroke test below counts on a maximum of 1024.
    multiplier = 1.0f;
}

TEST_F(PointerFixture, StrokeArrivesWithSubPixelPositionsAndConditionedPressure) {
    stylus.press(window, {.x = 20.25, .y = 30.5, .pressure = 0.25, .tiltX = 10, .tiltY = 10, .rotation = 45,
                          .modifiers = Qt::ShiftModifier});
    // Delivers the press by itself, so the two moves that follow form a history of their own.
    PenWindow::drain();
    stylus.move(window, {.x = 21.75, .y = 31.0, .pressure = 0.5});
    stylus.move(window, {.x = 23.5, .y = 32.25, .pressure = 1.0, .modifiers = Qt::ControlModifier});
    PenWindow::drain();
    stylus.release(window, {.x = 23.5, .y = 32.25});
    PenWindow::drain();
    ASSERT_EQ(window.kinds(), "enter down move move up");

    // The conditioner smooths: it sees the delivered samples once each, in order.
    PressureConditioner expected(0, 1024);
    // Pressure times 1024: 0.25 becomes 256 and 0.5 becomes 512. The release counts as 0.
    const float raw[] = {256, 512, 1024, 0};
    // Index 0 is the enter, so the stroke starts at 1. The pointers hold only while nothing more
    // is recorded.
    const TpPenEvent* events[] = {&window.events[1].event, &window.events[2].event, &window.events[3].event,
                                  &window.events[4].event};
    const double xs[] = {20.25, 21.75, 23.5, 23.5};
    const double ys[] = {30.5, 31.0, 32.25, 32.25};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(events[i]->x, xs[i], 0.05) << i;
        // Delivered y counts up from the bottom edge: 30.5 from the top becomes height - 30.5.
        EXPECT_NEAR(events[i]->y, window.height - ys[i], 0.05) << i;
        EXPECT_FLOAT_EQ(events[i]->pressure, expected.Apply(static_cast<int>(raw[i]))) << i;
        EXPECT_EQ(events[i]->deviceKind, TpPenDevice::kPen);
    }
    EXPECT_NEAR(events[0]->azimuth, 315.0f, 1e-3);
    EXPECT_LT(events[0]->altitude, 90.0f);
    EXPECT_EQ(events[0]->rotation, 45.0f);
    EXPECT_EQ(events[0]->modifiers, TpPenModifier::kShift);
    // Tilt belongs to the sample. This move was sent without one and is upright, although the
    // press leaned.
    EXPECT_EQ(events[1]->altitude, 90.0f);
    // The two moves were drained together, yet each keeps its own modifiers.
    EXPECT_EQ(events[2]->modifiers, TpPenModifier::kCtrl);
}

TEST_F(PointerFixture, LongHistoriesAreThinnedFromTheOldestFrame) {
    struct Case {
        int frames;
        std::vector<int> delivered;  // frame indices, newest 0
    };
    // Nine frames have step 2: 8, 6, 4, 2, 0. A hundred have step 16 from 99 down to 3, so the
    // newest frame, 0, is not delivered.
    for (const Case& c : {Case{8, {7, 6, 5, 4, 3, 2, 1, 0}}, Case{9, {8, 6, 4, 2, 0}},
                          Case{100, {99, 83, 67, 51, 35, 19, 3}}}) {
        stylus.press(window, {.x = 1, .y = 1});
        PenWindow::drain();
        // Drops the press, so that the events hold just this case's moves.
        window.events.clear();
        for (int i = 0; i < c.frames; ++i) {
            // Frame i of the history (newest first) is sample frames - 1 - i; its x tells which.
            stylus.move(window, {.x = 10 + 0.5 * i, .y = 5});
        }
        PenWindow::drain();
        std::vector<int> delivered;
        for (const TpPenEvent& e : of("move")) {
            // Undoes x = 10 + 0.5 * sample. With 100 frames, x = 10 is sample 0 and therefore
            // frame 99. Rounding absorbs small position errors.
            const int sample = static_cast<int>(std::lround((e.x - 10) / 0.5));
            delivered.push_back(c.frames - 1 - sample);
        }
        EXPECT_EQ(delivered, c.delivered) << c.frames;
        stylus.release(window, {.x = 1, .y = 1});
        PenWindow::drain();
    }
}

TEST_F(PointerFixture, BarrelButtonGivesARightButtonDownAtThePen) {
    stylus.send(window, QEvent::TabletPress, {.x = 12.4, .y = 40.6, .buttons = Qt::LeftButton | Qt::RightButton},
                Qt::LeftButton);
    PenWindow::drain();
    // With the barrel button held at contact there is no down: the press becomes a right click
    // instead of a stroke.
    ASSERT_EQ(window.kinds(), "enter right");
    EXPECT_EQ(native::GET_X_LPARAM(window.events[1].lParam), 12);
    // The position is rounded to whole pixels, 40.6 to 41, and is still counted from the top,
    // unlike the y of pen events.
    EXPECT_EQ(native::GET_Y_LPARAM(window.events[1].lParam), 41);
    // The lower side switch counts as the barrel button too.
    stylus.release(window, {.x = 12, .y = 40});
    stylus.send(window, QEvent::TabletPress, {.x = 5, .y = 5, .buttons = Qt::MiddleButton}, Qt::MiddleButton);
    PenWindow::drain();
    EXPECT_EQ(window.kinds(), "enter right up right");
}

TEST_F(PointerFixture, HoverIsLimitedAndTheEraserFlipPrecedesTheNextHover) {
    // Passes the 1/60 s interval, about 0.0167 s, since the stopwatch was started, so that the
    // first hover gets through.
    clock.advance(0.02);
    stylus.hover(window, {.x = 5, .y = 5});
    PenWindow::drain();
    clock.advance(0.016);  // within 1/60 s of the first
    stylus.hover(window, {.x = 6, .y = 5});
    PenWindow::drain();
    EXPECT_EQ(window.kinds(), "enter hover");
    clock.advance(0.02);
    stylus.hover(window, {.x = 7, .y = 5, .eraserEnd = true});
    PenWindow::drain();
    clock.advance(0.02);
    stylus.hover(window, {.x = 8, .y = 5, .eraserEnd = true});
    PenWindow::drain();
    // The flip is reported once, on the change. The second hover with the eraser end adds only a
    // hover.
    EXPECT_EQ(window.kinds(), "enter hover eraser+ hover hover");
    clock.advance(0.02);
    stylus.hover(window, {.x = 9, .y = 5});
    PenWindow::drain();
    EXPECT_EQ(window.kinds(), "enter hover eraser+ hover hover eraser- hover");
}

TEST_F(PointerFixture, PenActivitySuppressesTheMouse) {
    clock.advance(0.02);
    stylus.hover(window, {.x = 5, .y = 5});
    PenWindow::drain();
    native::PostMessage(window.handle, native::WM_LBUTTONDOWN, native::MK_LBUTTON, native::MAKELPARAM(5, 5));
    PenWindow::drain();
    EXPECT_EQ(window.kinds(), "enter hover");
    // Waits for the suppression to lapse by itself. The hover clock is not moved here.
    EXPECT_TRUE(testing_support::runUntil([&] { return !window.mouse->isSuppressed(); }));
    native::PostMessage(window.handle, native::WM_LBUTTONDOWN, native::MK_LBUTTON, native::MAKELPARAM(5, 5));
    PenWindow::drain();
    EXPECT_EQ(window.kinds(), "enter hover down");
}

TEST_F(PointerFixture, HostileSamplesNeverLeaveAStrokeOpen) {
    const double nan = std::nan("");
    // Pressure above 1 and not-a-number, infinite tilt, a sample far outside the window.
    stylus.press(window, {.x = 5, .y = 5, .pressure = 7.0, .tiltX = INFINITY, .tiltY = -90});
    stylus.move(window, {.x = nan, .y = 5, .pressure = nan, .tiltX = std::nanf("")});
    stylus.move(window, {.x = -5000.5, .y = 90000, .pressure = -1});
    PenWindow::drain();
    // Proximity lost without a release ends the contact.
    stylus.leaveProximity();
    PenWindow::drain();
    ASSERT_EQ(window.kinds(), "enter down move move up leave");
    for (const RecordedPen& e : window.events) {
        EXPECT_TRUE(std::isfinite(e.event.x) && std::isfinite(e.event.y)) << e.what;
        EXPECT_TRUE(e.event.pressure >= 0.0f && e.event.pressure <= 1.0f) << e.what;
        EXPECT_TRUE(std::isfinite(e.event.altitude) && std::isfinite(e.event.azimuth)) << e.what;
    }
    // Positions outside the window are passed on rather than clamped to its edge.
    EXPECT_NEAR(window.events[3].event.x, -5000.5, 0.1);
}

TEST_F(PointerFixture, EraserFlipMidStrokeKeepsOneStroke) {
    stylus.press(window, {.x = 5, .y = 5});
    stylus.move(window, {.x = 6, .y = 5});
    PenWindow::drain();
    stylus.move(window, {.x = 7, .y = 5, .eraserEnd = true});
    PenWindow::drain();
    stylus.release(window, {.x = 7, .y = 5, .eraserEnd = true});
    PenWindow::drain();
    // The flip comes before the move that carries it and adds no up or down, so the stroke stays
    // whole.
    EXPECT_EQ(window.kinds(), "enter down move eraser+ move up");
}

TEST_F(PointerFixture, BurstAtAThousandHertzIsDrainedInOneTurn) {
    stylus.press(window, {.x = 5, .y = 5});
    PenWindow::drain();
    window.events.clear();
    for (int i = 0; i < 1000; ++i) {
        stylus.move(window, {.x = 5 + i * 0.1, .y = 5});
    }
    // The step stops growing at 16; keeping to eight samples would have needed 128.
    PenWindow::drain();
    // 1000 frames in steps of 16 from the oldest: 63 moves, the last 15 samples later than the newest.
    EXPECT_EQ(of("move").size(), 63u);
    stylus.release(window, {.x = 5, .y = 5});
    PenWindow::drain();
    EXPECT_EQ(window.events.back().what, "up");
}

TEST_F(PointerFixture, PointerMessagesNobodyTakesActAsTheMouse) {
    // A window whose pointer handler is not enabled: the pen is its mouse, as with any mouse.
    window.pointer = std::make_unique<TpPointerInput>(&window);
    stylus.press(window, {.x = 7, .y = 9});
    stylus.move(window, {.x = 8, .y = 9});
    PenWindow::drain();
    stylus.release(window, {.x = 8, .y = 9});
    PenWindow::drain();
    ASSERT_EQ(window.kinds(), "down move up");
    EXPECT_EQ(window.events[0].event.deviceKind, TpPenDevice::kMouse);
    EXPECT_EQ(window.events[0].event.x, 7.0f);
    // Mouse events have the same bottom-up y as pen events.
    EXPECT_EQ(window.events[0].event.y, static_cast<float>(window.height - 9));
}

TEST_F(PointerFixture, ThePenOnAQtWidgetInsideTheWindowIsLeftToIt) {
    // Left unaccepted, Qt turns the pen into that widget's mouse.
    QPushButton button("child", window.host());
    const QPointF corner = window.host()->mapFromGlobal(window.global(100, 100));
    button.setGeometry(static_cast<int>(corner.x()), static_cast<int>(corner.y()), 80, 30);
    button.show();
    const QPointF global = window.global(120, 110);
    // Built and sent by hand, because the accepted flag has to be read from the event afterwards.
    // The point (120, 110) lies within the button, which starts at (100, 100) and is 80 by 30.
    QTabletEvent press(QEvent::TabletPress, &stylus.tip, window.host()->mapFromGlobal(global), global, 0.5, 0, 0, 0,
                       0, 0, Qt::NoModifier, Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::sendEvent(window.host(), &press);
    PenWindow::drain();
    EXPECT_FALSE(press.isAccepted());
    EXPECT_EQ(window.kinds(), "");
    // Beside it the window has the pen.
    stylus.press(window, {.x = 20, .y = 20});
    stylus.release(window, {.x = 20, .y = 20});
    PenWindow::drain();
    EXPECT_EQ(window.kinds(), "enter down up");
}
