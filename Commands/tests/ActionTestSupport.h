#pragma once
// Stand-ins for the action tests: a clock the test moves, a message pump that moves it by a fixed
// step at every pump (so that playback loops advance without waiting), a fixture that puts the
// process-wide recorder back to idle around each test, and a brush tool that logs every call with its
// values.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Brushes/Presets/BrushPreset.h"
#include "Commands/Actions/Action.h"
#include "Commands/Actions/ActionClock.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/BrushToolServices.h"

struct FakeClock : omActionTimeSource {
    double now = 1000.0;
    double seconds() override { return now; }
};

struct FakePump : omMessagePump {
    explicit FakePump(FakeClock& clock) : clock(clock) {}
    void pump() override {
        ++count;
        clock.now += step;
    }
    FakeClock& clock;
    double step = 1.0 / 64;  // exact in binary, so that clock sums land on the recorded times
    int count = 0;
};

// Puts the process-wide recorder back to idle: no recording, nothing recorded, speed 1, no operation.
inline void resetActionRecorder() {
    omActionRecorder& recorder = omActionRecorder::instance();
    if (recorder.isRecording())
        recorder.stopRecording();
    recorder.deleteRecorded();
    recorder.setSpeed(1.0f);
    recorder.setOperationInProgress(false);
    recorder.stopPlayback();
    // A play of nothing puts the playback clock back to 0, as a fresh recorder has it: an earlier test's
    // replay must not show in the times a later one notes.
    omPlaybackResult nothing;
    recorder.play(nothing);
}

class RecorderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setActionTimeSource(&clock);
        recorder().setMessagePump(&pump);
        resetRecorder();
    }
    void TearDown() override {
        resetRecorder();
        recorder().setMessagePump(nullptr);
        setActionTimeSource(nullptr);
    }
    static omActionRecorder& recorder() { return omActionRecorder::instance(); }
    static void resetRecorder() { resetActionRecorder(); }

    FakeClock clock;
    FakePump pump{clock};
};

// Writes each call as one line with its values in full precision, so that two logs are equal only
// when every value is.
struct LoggingBrushTool : TpBrushToolServices, TpGuidesToolBase {
    std::vector<std::string> calls;
    float offsetX = 10.0f, offsetY = -20.0f;  // the canvas origin of the current stack
    float scale = 2.0f;                        // view pixels per canvas pixel
    om::RefPtr<BrushPreset> preset;
    PaintColor color{0.25f, 0.5f, 0.75f, 1.0f};
    int strokeModifierId = -1;  // the one tool that is a stroke modifier and a shape tool

    LoggingBrushTool() { TpBrushToolServices::install(this); }
    ~LoggingBrushTool() override { TpBrushToolServices::install(nullptr); }

    void log(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char line[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        calls.push_back(line);
    }

    void beginStroke(float x, float y, float p, float r, float alt, float az, std::uint32_t flags) override {
        log("begin %.9g %.9g %.9g %.9g %.9g %.9g %u", x, y, p, r, alt, az, flags);
    }
    void addStrokePoint(float x, float y, float p, float r, float alt, float az) override {
        log("point %.9g %.9g %.9g %.9g %.9g %.9g", x, y, p, r, alt, az);
    }
    void endStroke(float x, float y, float p, float r, float alt, float az) override {
        log("end %.9g %.9g %.9g %.9g %.9g %.9g", x, y, p, r, alt, az);
    }
    void previewPoint(float x, float y, float r, float alt, float az) override {
        log("preview %.9g %.9g %.9g %.9g %.9g", x, y, r, alt, az);
    }
    om::RefPtr<BrushPreset> getCurrentPreset() override { return preset; }
    void setCurrentPreset(BrushPreset* brush, bool apply) override {
        log("preset %s %d", brush != nullptr ? "set" : "null", int(apply));
    }
    void setCurrentColor(const PaintColor& c) override {
        log("color %.9g %.9g %.9g %.9g", c.red, c.green, c.blue, c.alpha);
    }
    PaintColor brushColor() override { return color; }

    void viewToCanvas(float& x, float& y) override { x /= scale, y /= scale; }
    void canvasToView(float& x, float& y) override { x *= scale, y *= scale; }
    void addCanvasOffset(float& x, float& y) override { x += offsetX, y += offsetY; }
    void removeCanvasOffset(float& x, float& y) override { x -= offsetX, y -= offsetY; }

    bool hasTool(std::int32_t id) override { return id >= 0 && id < 40; }
    bool isStrokeModifier(std::int32_t id) override { return id == strokeModifierId; }
    TpGuidesToolBase* guidesTool(std::int32_t id) override { return id >= 15 && id <= 18 ? this : nullptr; }

    void applyStrokeDown(float x, float y, std::uint32_t flags) override { log("shape down %.9g %.9g %u", x, y, flags); }
    void applyStrokeMove(float x, float y, float p) override { log("shape move %.9g %.9g %.9g", x, y, p); }
    void applyStrokeUp(float x, float y) override { log("shape up %.9g %.9g", x, y); }
    void applyPreview(float x, float y) override { log("shape preview %.9g %.9g", x, y); }
    void applyActivate() override { log("shape activate"); }
    void applyDeactivate() override { log("shape deactivate"); }
    void applyFinish() override { log("shape finish"); }
    void applyMode(std::int32_t mode) override { log("shape mode %d", mode); }
};
