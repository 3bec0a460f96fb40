/*
 * Tests touch input from two sources: Qt touch events that reach the Windows touch device through
 * the window's message filter, and a table of fake functions that plays the Wacom library. One
 * finger should come out as a pen stroke in the fake view services, several fingers as a gesture.
 * The recogniser may still be working after the messages are delivered, so the tests drain and
 * then wait for it before they compare. The fakes register themselves globally while they live and
 * must exist before the code that looks them up.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "Canvas/Input/Touch/GestureRecognizer.h"
#include "Canvas/Input/Touch/TouchDevices.h"
#include "Canvas/Input/Touch/TouchManager.h"
#include "Canvas/Input/tests/PenWindow.h"
#include "Canvas/Input/tests/TouchFakes.h"

namespace {

// Delivers the queued messages, then waits until the device's recogniser has processed its samples.
void settleRecognizers(const TpWinWindowsTouchDevice& device) {
    // The order matters: waiting first could find the recogniser idle while samples are still in
    // the message queue.
    PenWindow::drain();
    // Without a recogniser for the handle there is nothing to wait for.
    if (TpGestureRecognizer* r = TpGestureRecognizerRegistry::instance().recognizer(device.recognizerHandle())) {
        r->waitIdle();
    }
}

QPointingDevice* touchScreen() {
    // Created on the first call and kept for the whole run, so the tests share one touch screen
    // and reuse its finger ids.
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

// The device is declared last, so it is built after the fakes and the window it works with and
// destroyed before them.
struct TouchFixture : ::testing::Test {
    TouchFixture() {
        touchScreen();
        // Has to come before start(): the fake services answer false to setTouchMessageFilter
        // while the canvas is null.
        services.canvas = window.handle;
        window.touchFilter = [this](native::UINT m, native::WPARAM w, native::LPARAM l) {
            return device.handlePointerMessage(m, w, l);
        };
        started = device.start();
    }
    // Stops the device while the window, the services and the center are all still there.
    ~TouchFixture() override { device.stop(); }

    // Returns a temporary that sends its points when it is destroyed at the end of the statement.
    // One statement is therefore one touch frame, and points chained in it arrive together.
    QTest::QTouchEventWidgetSequence touch() { return QTest::touchEvent(window.host(), touchScreen()); }
    // A client point (top-down) in the host's coordinates.
    QPoint at(int x, int y) const {
        native::POINT p{x, y};
        native::ClientToScreen(window.handle, &p);
        return window.host()->mapFromGlobal(QPoint(p.x, p.y));
    }
    void settle() { settleRecognizers(device); }

    RecordingCenter center;
    FakeViewServices services;
    PenWindow window;
    TpWinWindowsTouchDevice device;
    bool started = false;
};

}  // namespace

TEST_F(TouchFixture, OneFingerMovingFifteenPixelsDraws) {
    ASSERT_TRUE(started);
    touch().press(0, at(50, 60));
    touch().move(0, at(55, 60));
    settle();
    EXPECT_EQ(services.penKinds(), "");  // 5 pixels: still undecided
    touch().move(0, at(65, 60));
    touch().move(0, at(70, 62));
    touch().release(0, at(70, 62));
    settle();
    // The samples held back while undecided are not lost: the stroke starts at the first contact,
    // x = 50, and has a move for each of 55, 65 and 70.
    ASSERT_EQ(services.penKinds(), "down move move move up");
    const TpPenEvent& down = services.pen[0].second;
    EXPECT_EQ(down.x, 50.0f);
    // Touch points count from the top, pen events from the bottom.
    EXPECT_EQ(down.y, static_cast<float>(window.height - 60));
    EXPECT_EQ(down.pressure, 1.0f);
    EXPECT_EQ(down.deviceKind, TpPenDevice::kTouch);
    EXPECT_EQ(services.pen.back().second.x, 70.0f);
    // Lifting the finger ends the drawing mode, so the next contact is judged afresh.
    EXPECT_EQ(device.mode(), TpWinWindowsTouchDevice::kUndecided);
}

TEST_F(TouchFixture, AFingerLiftedWithoutMovingTaps) {
    ASSERT_TRUE(started);
    touch().press(3, at(20, 30));
    touch().release(3, at(20, 30));
    settle();
    // The finger never covered the drawing distance, yet its lift gives a full down and up at the
    // same place.
    ASSERT_EQ(services.penKinds(), "down up");
    EXPECT_EQ(services.pen[1].second.x, 20.0f);
}

TEST_F(TouchFixture, ASecondFingerFirstGoesToTheGesturesUntilIdle) {
    ASSERT_TRUE(started);
    touch().press(0, at(50, 60));
    // The first finger has to be listed as stationary, so that the frame holds both contacts.
    touch().stationary(0).press(1, at(150, 60));
    settle();
    EXPECT_EQ(device.mode(), TpWinWindowsTouchDevice::kGesture);
    touch().move(0, at(80, 60)).stationary(1);
    touch().release(0, at(80, 60)).release(1, at(150, 60));
    settle();
    // The first finger moved 30 pixels, more than enough to draw by itself, but once in a gesture
    // it leaves no stroke.
    EXPECT_EQ(services.penKinds(), "");
    // A new finger within 150 ms still counts as a gesture finger.
    EXPECT_EQ(device.mode(), TpWinWindowsTouchDevice::kGesture);
    // The mode goes back after a delay and not with the last lift, so the test keeps the event
    // loop running until then.
    EXPECT_TRUE(testing_support::runUntil([&] { return device.mode() == TpWinWindowsTouchDevice::kUndecided; }))
        << device.mode();
}

TEST_F(TouchFixture, TenFingersAndReusedIdsLeaveNothingOpen) {
    ASSERT_TRUE(started);
    for (int round = 0; round < 3; ++round) {
        auto press = touch();
        for (int i = 0; i < 10; ++i) {
            press.press(i, at(20 + 30 * i, 40));
        }
        // A named sequence would otherwise send its points only at the end of the round, after the
        // later frames.
        press.commit();
        auto move = touch();
        for (int i = 0; i < 10; ++i) {
            move.move(i, at(25 + 30 * i, 90));
        }
        move.commit();
        // Finger 4 pressed again without a release: the layer ends its old contact first.
        touch().press(4, at(10, 10));
        auto release = touch();
        for (int i = 0; i < 10; ++i) {
            release.release(i, at(25 + 30 * i, 90));
        }
        release.commit();
        settle();
    }
    EXPECT_EQ(services.penKinds(), "");
    // Getting back to undecided after three rounds with the same ids shows that no contact is
    // still counted as down.
    EXPECT_TRUE(testing_support::runUntil([&] { return device.mode() == TpWinWindowsTouchDevice::kUndecided; }));
}

TEST_F(TouchFixture, PenPointersAreLeftToThePenHandlers) {
    ASSERT_TRUE(started);
    Stylus stylus;
    stylus.press(window, {.x = 5, .y = 5});
    stylus.release(window, {.x = 5, .y = 5});
    PenWindow::drain();
    // The touch device is running and sees the window's pointer messages, yet the stroke arrives
    // as ordinary pen events.
    EXPECT_EQ(window.kinds(), "enter down up");
    stylus.leaveProximity();
    PenWindow::drain();
}

TEST_F(TouchFixture, TouchesOnQtWidgetsInsideTheWindowStayTheirs) {
    ASSERT_TRUE(started);
    QPushButton button("child", window.host());
    button.setGeometry(at(100, 100).x(), at(100, 100).y(), 80, 30);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    // Inside the button, which covers 80 by 30 pixels from (100, 100).
    const QPoint inside = at(120, 110);
    touch().press(0, inside);
    touch().release(0, inside);
    settle();
    EXPECT_EQ(services.penKinds(), "");
    // Exactly one click: the touch reaches the button, and is not doubled.
    EXPECT_EQ(clicks, 1);
    // Beside the button the window has the finger.
    touch().press(1, at(20, 20));
    touch().release(1, at(20, 20));
    settle();
    EXPECT_EQ(services.penKinds(), "down up");
}

TEST(TouchManager, ShutdownDuringAGestureStopsEverything) {
    touchScreen();
    RecordingCenter center;
    FakeViewServices services;
    PenWindow window;
    // Both handles are set before multi-touch is enabled, because the devices are started from
    // there.
    services.canvas = window.handle;
    services.mainFrame = window.handle;
    enableMultiTouch();
    ASSERT_FALSE(TpTouchManager::instance().devices().empty());
    // The manager owns the device. This pointer must not be used after disableMultiTouch(), which
    // empties the list.
    auto* device = dynamic_cast<TpWinWindowsTouchDevice*>(TpTouchManager::instance().devices()[0].get());
    ASSERT_NE(device, nullptr);
    // As the window base does: the filter the device installed, none once it stopped.
    window.touchFilter = [&services](native::UINT m, native::WPARAM w, native::LPARAM l) {
        return services.filter != nullptr && services.filter->handlePointerMessage(m, w, l);
    };
    QTest::touchEvent(window.host(), touchScreen()).press(0, QPoint(50, 50)).press(1, QPoint(200, 50));
    // The distance between the fingers grows from 150 to 240 pixels, enough to begin a gesture.
    QTest::touchEvent(window.host(), touchScreen()).move(0, QPoint(20, 50)).move(1, QPoint(260, 50));
    settleRecognizers(*device);
    ASSERT_EQ(center.log(), "begin");
    disableMultiTouch();
    EXPECT_TRUE(TpTouchManager::instance().devices().empty());
    EXPECT_EQ(services.filter, nullptr);
    // The running transform was ended before the recogniser went.
    EXPECT_EQ(center.log(), "begin end");
    // The fingers lift when the device is already gone. With a null filter the messages are simply
    // not taken.
    QTest::touchEvent(window.host(), touchScreen()).release(0, QPoint(20, 50)).release(1, QPoint(260, 50));
    PenWindow::drain();
}

// Wacom --------------------------------------------------------------------------------------------

namespace {

// Plays the Wacom library. Its entry points are plain function pointers and can't capture
// anything, so they find the object through current(). Only one may therefore live at a time.
struct FakeWacom {
    static FakeWacom*& current() {
        static FakeWacom* f = nullptr;
        return f;
    }
    FakeWacom() {
        current() = this;
        // An argument other than 3 gets 1 back, whatever initResult says.
        points.initialize = [](int v) { return v == 3 ? current()->initResult : 1; };
        points.quit = [] { ++current()->quits; };
        // Reports no devices at start, so a test brings one in through the attach callback.
        points.getAttachedDeviceIDs = [](int*, int) { return 0; };
        points.getDeviceCapabilities = [](int, WacomMTCapability*) { return 0; };
        points.registerAttachCallback = [](WacomMTAttachCallback cb, void* user) {
            current()->attach = cb;
            // Kept so that the tests can pass the device's own pointer back, as the library would.
            current()->user = user;
            return 0;
        };
        points.registerDetachCallback = [](WacomMTDetachCallback cb, void*) {
            current()->detach = cb;
            return 0;
        };
        points.registerFingerReadCallback = [](int id, const WacomMTHitRect*, int, WacomMTFingerCallback cb, void*) {
            // A refused registration stores no callback. The default of -1 matches none of the ids
            // used here.
            if (id == current()->refusedDevice) {
                return 1;
            }
            current()->fingers[id] = cb;
            return 0;
        };
        points.registerBlobReadCallback = [](int, const WacomMTHitRect*, int, void*, void*) { return 0; };
        points.registerRawReadCallback = [](int, int, void*, void*) { return 0; };
        points.registerFingerReadHWND = [](int, int, native::HWND, int) { return 0; };
        points.registerBlobReadHWND = [](int, int, native::HWND, int) { return 0; };
        points.registerRawReadHWND = [](int, int, native::HWND, int) { return 0; };
        // The table is a member, so the pointer is good only while this object lives; the
        // destructor withdraws it.
        setWacomMTLibrary(&points);
    }
    ~FakeWacom() {
        setWacomMTLibrary(nullptr);
        current() = nullptr;
    }
    TpWacomMTEntryPoints points;
    int initResult = 0;
    int quits = 0;
    int refusedDevice = -1;
    WacomMTAttachCallback attach = nullptr;
    WacomMTDetachCallback detach = nullptr;
    void* user = nullptr;
    std::map<int, WacomMTFingerCallback> fingers;
};

// The time is passed in, so the waiting periods can be tested without any real waiting.
TouchData wacomSample(int phase, float physX, float size, double time) {
    TouchData d;
    d.contactId = 1;
    d.phase = phase;
    d.physX = physX;
    d.contactWidth = d.contactHeight = size;
    d.time = time;
    return d;
}

}  // namespace

TEST(WacomDevice, DoesNotStartWithoutTheLibrary) {
    TpWinWacomTouchDevice device;
    EXPECT_FALSE(device.start());
    FakeWacom fake;
    // One missing function is enough for start() to refuse the library.
    fake.points.quit = nullptr;  // an incomplete library
    EXPECT_FALSE(device.start());
}

TEST(WacomDevice, FingerConfirmationTable) {
    struct Step {
        int phase;
        float physX;
        float size;
        double time;
        int deviceConfidence;
        bool answer;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // In the first case 20 ms is too short and 50 ms is enough. The answer then stays true, even
    // with a jump to 30 and no confidence from the device. A size of 3 is refused however long it
    // rests, but an unreported size of -1 is not. In "wanders" the wait restarts at 0.03, so 0.05
    // is 20 ms and 0.071 is 41 ms. Without a down, 100 ms does not help.
    for (const Case& c : std::vector<Case>{
             {"rests 40 ms", {{0, 0, 8, 0.0, 1, false}, {1, 1, 8, 0.02, 1, false}, {1, 1, 8, 0.05, 1, true},
                              {1, 30, 8, 0.06, 0, true}, {2, 30, 8, 0.07, 0, true}}},
             {"too small", {{0, 0, 3, 0.0, 1, false}, {1, 0, 3, 0.1, 1, false}, {2, 0, 3, 0.2, 1, false}}},
             {"no size reported", {{0, 0, -1, 0.0, 1, false}, {1, 0, -1, 0.05, 1, true}}},
             // Wandering beyond 5 mm restarts the 40 ms wait (measured from the down point).
             {"wanders", {{0, 0, 8, 0.0, 1, false}, {1, 6, 8, 0.03, 1, false}, {1, 1, 8, 0.05, 1, false},
                          {1, 1, 8, 0.071, 1, true}}},
             {"starts with a move", {{1, 0, 8, 0.0, 1, false}, {1, 0, 8, 0.1, 1, false}}},
             {"device says no", {{0, 0, 8, 0.0, 0, false}, {1, 0, 8, 0.1, 0, false}, {2, 0, 8, 0.2, 0, false}}},
         }) {
        // Remembers the earlier samples of its finger, so each case needs a new one.
        TpFingerConfirmation confirmation;
        int index = 0;
        for (const Step& s : c.steps) {
            EXPECT_EQ(confirmation.confident(wacomSample(s.phase, s.physX, s.size, s.time), s.deviceConfidence),
                      s.answer)
                << c.name << " step " << index;
            ++index;
        }
    }
}

TEST(WacomDevice, OpaqueTabletsMapOntoTheCanvasArea) {
    FakeWacom fake;
    FakeViewServices services;
    TpWinWacomTouchDevice device;
    ASSERT_TRUE(device.start());
    WacomMTCapability pad;
    pad.DeviceID = 7;
    pad.Type = 0;
    pad.PhysicalSizeX = 200;
    pad.PhysicalSizeY = 100;
    fake.attach(pad, fake.user);
    WacomMTFinger corner;
    corner.X = 0;
    corner.Y = 0;
    corner.TouchState = 1;
    TouchData d = device.sampleOf(7, corner, 0.0);
    EXPECT_EQ(d.x, 0.0f);
    // Y = 0 is the top of the pad, and canvas y counts from the bottom, so it becomes the full
    // height of 600.
    EXPECT_EQ(d.y, 600.0f);
    EXPECT_EQ(d.phase, kTouchBegan);
    corner.X = 1;
    corner.Y = 1;
    corner.Width = 0.05f;
    d = device.sampleOf(7, corner, 0.0);
    EXPECT_EQ(d.x, 800.0f);
    EXPECT_EQ(d.y, 0.0f);
    // Positions and sizes from 0 to 1 are scaled by the pad's physical size: 1 * 200 = 200, and a
    // width of 0.05 * 200 = 10.
    EXPECT_EQ(d.physX, 200.0f);
    EXPECT_EQ(d.contactWidth, 10.0f);
    // Frames reach the recogniser; frames of a device never attached are dropped.
    WacomMTFinger one;
    WacomMTFingerCollection frame{7, 1, &one};
    fake.fingers[7](&frame, fake.user);
    WacomMTFingerCollection stray{9, 1, &one};
    // Called directly, since a device that was not attached has no registered callback to go
    // through.
    device.fingers(stray);
    fake.detach(7, fake.user);
    device.stop();
    EXPECT_EQ(fake.quits, 1);
}

TEST(WacomDevice, ADeviceWhoseCallbackIsRefusedIsIgnored) {
    FakeWacom fake;
    fake.refusedDevice = 3;
    TpWinWacomTouchDevice device;
    ASSERT_TRUE(device.start());
    WacomMTCapability screen;
    screen.DeviceID = 3;
    screen.Type = 1;
    fake.attach(screen, fake.user);
    // count() looks without inserting, which the index operator would do.
    EXPECT_EQ(fake.fingers.count(3), 0u);
    device.stop();
}
