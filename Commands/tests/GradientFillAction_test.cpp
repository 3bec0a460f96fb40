// The recorded gradient gestures: their properties written and read back, the stop list merged into the
// defaults with snapped colours (a number that is not one reads as 0), entries that are not arrays
// skipped; their events reach the
// fill group's gradient tool as view points, with the gesture flag between press and release.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Commands/Actions/GestureActions.h"
#include "Commands/Actions/GestureTools.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "ConcreteActionSupport.h"

namespace {

using acttest::Dict;
using acttest::make;
using acttest::written;

std::string stops(const TpGradientFillAction& a) {
    std::string text;
    char part[96];
    for (int32_t i = 0; i < a.stops.count(); ++i) {
        const GradientStop s = a.stops.stopAt(i);
        std::snprintf(part, sizeof part, "%g:%g,%g,%g,%g ", s.position, s.colour.red, s.colour.green, s.colour.blue,
                      s.colour.alpha);
        text += part;
    }
    return text;
}

TEST(GradientFillAction, ColorsMergeIntoTheDefaultStops) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        Dict colors;
        const char* expected;
    };
    Case cases[] = {
        {"none", Dict(), "0:1,1,1,1 1:0.5,0.5,0.5,1 "},
        {"a middle stop and a recoloured end",
         Dict().ra("0", {0.2, 0.4, 0.6, 1, 0.5}).ra("1", {0.99995, 0.00005, 0, 1, 1}),
         "0:1,1,1,1 0.5:0.2,0.4,0.6,1 1:1,0,0,1 "},
        {"short colour and skipped entries",
         Dict().ra("0", {0.5, 0.25}).s("1", "red").ra("2", {nan, 0.3}).ra("3", {1, 1, 1, 1, 1, 1, 0.25}),
         "0:1,1,1,1 0.25:1,1,1,1 0.3:0,0,0,0 1:0.5,0.5,0.5,1 "},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        omDictionary* colors = c.colors.d;  // taken over by the outer dictionary
        c.colors.d = nullptr;
        std::shared_ptr<omDictionary> keys =
            Dict().b("useAllLayer", true).i("tolerance", 40).set("colors", colors).get();
        std::unique_ptr<omAction> action = make("RadialFillAction", keys.get());
        auto* gradient = dynamic_cast<TpGradientFillAction*>(action.get());
        ASSERT_NE(gradient, nullptr);
        EXPECT_EQ(stops(*gradient), c.expected);
        EXPECT_TRUE(gradient->useAllLayer);
        EXPECT_EQ(gradient->tolerance, 40);
        EXPECT_NE(dynamic_cast<TpRadialFillAction*>(gradient), nullptr);
    }
    std::unique_ptr<omAction> plain = make("LinearFillAction");
    EXPECT_EQ(written(*plain), "{colors={0=[real:1 real:1 real:1 real:1 real:0]; 1=[real:0.5 real:0.5 real:0.5 "
                               "real:1 real:1]; }; tolerance=int:1; useAllLayer=bool:0; }");
}

// The fill group (tool 28) with one gradient tool, noting every call.
struct LoggingTarget : TpFillToolGroupGesture {
    struct Gradient : TpGradientFillGestureTool {
        explicit Gradient(LoggingTarget& group) : group(group) {}
        void takeSettings(const TpGradientFillAction&) override { group.log.push_back("begin"); }
        void press(float x, float y) override { group.note("press", x, y); }
        void drag(float x, float y) override { group.note("drag", x, y); }
        void release(float x, float y) override { group.note("release", x, y); }
        void end() override { group.log.push_back("end"); }
        LoggingTarget& group;
    };
    LoggingTarget() { install(28, this); }
    ~LoggingTarget() override { uninstall(28, this); }
    void selectFillMode(int32_t mode) override { log.push_back("mode " + std::to_string(mode)); }
    TpGestureTool* currentFillTool() override { return &gradient; }
    void applySampleOption() override { log.push_back("sample option"); }
    void note(const char* what, float x, float y) {
        char text[64];
        std::snprintf(text, sizeof text, "%s %g %g %d", what, x, y, int(omActionRecorder::instance().operationInProgress()));
        log.push_back(text);
    }
    Gradient gradient{*this};
    std::vector<std::string> log;
};

class GradientGestureTest : public RecorderFixture {};

TEST_F(GradientGestureTest, EventsReachTheToolAsViewPointsInOrder) {
    LoggingBrushTool view;  // canvas = view / 2, as the gesture actions map
    LoggingTarget target;
    TpLinearFillAction action(GradientStops(), false, 1, true);
    action.recordBegin(0, 0);
    action.recordPress(TpGesturePen{10, 20});
    action.recordDrag(TpGesturePen{30, 40});
    action.recordRelease(TpGesturePen{30, 40});
    action.recordEnd(0, 0);
    omActionRecorder::instance().forget(&action);
    EXPECT_FALSE(omActionRecorder::instance().operationInProgress());
    // Only the begin step chooses the mode; the other steps go to the group's current gradient tool.
    const std::vector<std::string> expected{"mode 1",           "begin", "press 10 20 0", "drag 30 40 1",
                                            "release 30 40 1", "end",   "sample option"};
    EXPECT_EQ(target.log, expected);
}

}  // namespace
