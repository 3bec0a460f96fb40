// The brush action: how pen samples become stroke events, how events turn back into brush-tool calls,
// and a whole stroke recorded, written as XML and as ZIP, read back and replayed into the same calls.

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "ActionTestSupport.h"
#include "Commands/Actions/ActionRecordingFile.h"
#include "Commands/Actions/BrushAction.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "XML/ValueTree.h"

namespace {

// The logging tool installs itself as the brush services when the fixture is constructed and
// outlives TearDown, so the recorder is reset while its tool still exists.
class BrushActionTest : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        // One to one, so that view positions are document positions.
        tool.scale = 1.0f;
        tool.offsetX = tool.offsetY = 0.0f;
    }
    LoggingBrushTool tool;
};

// One pen move and the event it must become. The move starts from a stroke-down at (0, 0), so one
// number serves as the distance of a delta and as the position of a point. Rows that expect a
// point leave dt at 0, and it is not compared.
struct MoveCase {
    const char* name;
    float x;
    float pressure;
    double seconds;  // since the stroke-down
    int typeId;
    int value;  // dx of a delta, x of a point (1/256 px)
    int pressureValue;
    int dt;  // of a delta
};

// A delta holds dx as a signed 16-bit number of 1/256 px and dt as an unsigned 16-bit number of
// milliseconds; a move outside either range, or with a pressure outside 0 to 1, must become a
// point. Fractions are dropped toward zero: -0.3 * 256 = -76.8 gives -76, and 0.5 * 65535 =
// 32767.5 gives 32767. A point still holds its pressure to the range, so 1.5 becomes 65535 and
// -0.5 becomes 0.
TEST_F(BrushActionTest, MoveIsADeltaWhenItFitsElseAPoint) {
    // The times end in half a millisecond so that rounding in the clock sum cannot tip the
    // whole-millisecond result: 0.0105 s is 10.5 ms and gives 10, 65.5355 s gives 65535, and
    // 65.5365 s gives 65536, one more than dt can hold.
    const MoveCase cases[] = {
        {"100 px in 10 ms", 100.0f, 0.5f, 0.0105, kStrokeDeltaEventId, 25600, 32767, 10},
        {"largest dx", 32767.0f / 256, 0.5f, 0.0015, kStrokeDeltaEventId, 32767, 32767, 1},
        {"dx one beyond", 128.0f, 0.5f, 0.0015, kStrokePointEventId, 32768, 32767, 0},
        {"toward zero", -0.3f, 0.5f, 0.0015, kStrokeDeltaEventId, -76, 32767, 1},
        {"largest dt", 1.0f, 0.5f, 65.5355, kStrokeDeltaEventId, 256, 32767, 65535},
        {"dt one beyond", 1.0f, 0.5f, 65.5365, kStrokePointEventId, 256, 32767, 0},
        {"full pressure", 1.0f, 1.0f, 0.0015, kStrokeDeltaEventId, 256, 65535, 1},
        {"pressure above 1", 1.0f, 1.5f, 0.0015, kStrokePointEventId, 256, 65535, 0},
        {"negative pressure", 1.0f, -0.5f, 0.0015, kStrokePointEventId, 256, 0, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        TpBrushAction action(false);
        action.addStrokeDown(0, 0, 0.5f, 0, 90, 0, 0);
        clock.now += c.seconds;
        action.addStrokeMove(c.x, 0, c.pressure, 7.0f, 45.0f, 30.0f);
        ASSERT_EQ(action.events().size(), 2);
        const omActionEvent* event = action.events()[1];
        ASSERT_EQ(event->typeId(), c.typeId);
        if (c.typeId == kStrokeDeltaEventId) {
            const auto* delta = static_cast<const TpStrokeDeltaEvent*>(event);
            EXPECT_EQ(delta->dx, c.value);
            EXPECT_EQ(delta->dy, 0);
            EXPECT_EQ(delta->pressure, c.pressureValue);
            EXPECT_EQ(delta->dt, c.dt);
            EXPECT_EQ(delta->rotation, 7.0f);
            EXPECT_EQ(delta->altitude, 45.0f);
            EXPECT_EQ(delta->azimuth, 30.0f);
        } else {
            const auto* point = static_cast<const TpStrokePointEvent*>(event);
            EXPECT_EQ(point->x, c.value);
            EXPECT_EQ(point->pressure, c.pressureValue);
            EXPECT_EQ(point->timeMs, std::uint32_t(c.seconds * 1000));
        }
        // The action is a local object and the recorder is process-wide, so the recorder is told
        // to forget it before it is destroyed.
        omActionRecorder::instance().forget(&action);
    }
}

// Applying goes back through the view mapping: half a pixel added after the division for points, the
// stroke-up's own float position, and the canvas origin taken off again.
TEST_F(BrushActionTest, EventsBecomeBrushCallsAtViewPositions) {
    // View to document is a division by the scale followed by adding the origin: x is 30 / 2 + 10
    // = 25 and y is 40 / 2 - 20 = 0.
    tool.scale = 2.0f;
    tool.offsetX = 10.0f;
    tool.offsetY = -20.0f;
    TpBrushAction action(false);
    action.addStrokeDown(30, 40, 0.25f, 5, 80, 10, 3);  // document (25, 0)
    const auto* down = static_cast<const TpStrokeDownEvent*>(action.events()[0]);
    EXPECT_EQ(down->x, 25.0f);
    EXPECT_EQ(down->y, 0.0f);
    EXPECT_EQ(down->pressure, 16383);
    clock.now += 0.004;
    action.addStrokeMove(-20.6f, 40, 0.5f, 0, 80, 10);  // document x -0.3: -76/256 + 0.5 = 0.203125
    clock.now += 0.004;
    action.addStrokeUp(32, 42, 0, 0, 80, 10);  // document (26, 1)
    // The way back for the stroke-down is (25 + 0.5 - 10) * 2 = 31 and (0 + 0.5 + 20) * 2 = 41.
    // The move gives (0.203125 - 10) * 2 = -19.59375. The stroke-up gets no half pixel, so (26 -
    // 10) * 2 = 32 is the view position it came from. Nothing was replayed: adding a sample
    // already drives the tool.
    EXPECT_EQ(tool.calls, (std::vector<std::string>{
                              "begin 31 41 0.249988556 5 80 10 3",
                              "point -19.59375 41 0.499992371 0 80 10",
                              "end 32 42 0 0 80 10",
                          }));
    omActionRecorder::instance().forget(&action);
}

// A preview delta needs an earlier preview in the same action to count from. The first hover
// sample, the first after a stroke-down and the first after a split must therefore be absolute
// (31), while one that follows closely is a delta (30).
TEST_F(BrushActionTest, PreviewIsAbsoluteAfterStrokeDownAndSplit) {
    TpBrushAction action(false);
    action.addPreviewPoint(1, 1, 0, 90, 0);
    action.addPreviewPoint(2, 1, 0, 90, 0);
    action.addStrokeDown(2, 1, 0.5f, 0, 90, 0, 0);
    action.addPreviewPoint(3, 1, 0, 90, 0);
    action.addPreviewPoint(4, 1, 0, 90, 0);
    std::unique_ptr<omAction> part(action.split());
    action.addPreviewPoint(5, 1, 0, 90, 0);
    action.addPreviewPoint(5, 300, 0, 90, 0);  // too far for a delta

    std::vector<int> ids;
    for (const omAction* a : {part.get(), static_cast<omAction*>(&action)})
        for (const omActionEvent* event : a->events())
            ids.push_back(event->typeId());
    // The first two hovers are 31 and 30, the stroke-down is 37, then 31 and 30 again. The split
    // is followed by 31, and the last sample is 31 too because its y moves 299 px, which is 76544
    // in 1/256 px.
    EXPECT_EQ(ids, (std::vector<int>{31, 30, 37, 31, 30, 31, 31}));
    omActionRecorder::instance().forget(&action);
}

// A shape tool that is a stroke modifier takes the strokes between its activation and deactivation.
TEST_F(BrushActionTest, ShapeToolTakesTheStrokesWhileActive) {
    tool.strokeModifierId = 16;
    TpBrushAction action(false);
    action.addGuideToolActivated(16);
    action.addStrokeDown(1, 1, 0.5f, 0, 90, 0, 2);
    action.addStrokeMove(2, 1, 0.5f, 0, 90, 0);
    action.addPreviewPoint(3, 1, 0, 90, 0);
    action.addStrokeUp(2, 1, 0.5f, 0, 90, 0);
    action.addGuideMode(16, 4);
    action.addPolylineFinished(16);
    action.addGuideToolDeactivated(16);
    action.addStrokeDown(1, 1, 0, 0, 90, 0, 0);
    // 33 passes hasTool, which accepts 0 to 39, but guidesTool returns null for it, so no line is
    // logged. 17 has a guide tool and logs its activation, yet isStrokeModifier is false for it
    // and the stroke-up still reaches the brush.
    action.addGuideToolActivated(33);  // names no guide or shape tool: ignored
    action.addGuideToolActivated(17);  // not a stroke modifier: the brush keeps the strokes
    action.addStrokeUp(1, 1, 0, 0, 90, 0);
    EXPECT_EQ(tool.calls, (std::vector<std::string>{
                              "shape activate",
                              "shape down 1.5 1.5 2",
                              "shape move 2.5 1.5 0.499992371",
                              "shape preview 3.5 1.5",
                              "shape up 2 1",
                              "shape mode 4",
                              "shape finish",
                              "shape deactivate",
                              "begin 1.5 1.5 0 0 90 0 0",
                              "shape activate",
                              "end 1 1 0 0 90 0",
                          }));
    omActionRecorder::instance().forget(&action);
}

// An action that consists of one hover sample performs successfully without calling the tool.
// Having a single event is not reason enough to skip, though: a stroke-up must be carried out, or
// the tool would be left in an open stroke.
TEST_F(BrushActionTest, ReplayOfOneEventSkipsOnlyAHoverSample) {
    omActionRecorder::instance().setOperationInProgress(true);
    TpBrushAction hover(false);
    omActionEventList events;
    events.append(new TpPreviewPointEvent(256, 256, 0, 90, 0));
    hover.setEvents(events);
    EXPECT_TRUE(hover.perform());
    EXPECT_TRUE(tool.calls.empty());

    // The rest of a stroke split off right before its pen-up: the stroke must still end.
    TpBrushAction rest(false);
    auto* up = new TpStrokeUpEvent(4, 5, 0, 0, 90, 0);
    events.append(up);
    rest.setEvents(events);
    EXPECT_TRUE(rest.perform());
    EXPECT_EQ(tool.calls, (std::vector<std::string>{"end 4 5 0 0 90 0"}));
}

// ---- a whole stroke through the recording file ----------------------------------------------------

std::string makeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qs-brush-test-XXXXXX").string();
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// Judges by the exit status alone and discards the output. A program that is not installed also
// gives a non-zero status, so the tests need xmllint and unzip on the machine.
bool toolAccepts(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A replay also sets the colour and the brush, which a live stroke does not log, so those lines
// are taken out before the two are compared. rfind with position 0 is a prefix test.
std::vector<std::string> withoutBrushSetup(const std::vector<std::string>& calls) {
    std::vector<std::string> kept;
    for (const std::string& call : calls)
        if (call.rfind("color", 0) != 0 && call.rfind("preset", 0) != 0)
            kept.push_back(call);
    return kept;
}

// This fixture leaves the tool at scale 2 and origin (10, -20), so its strokes also pass through
// the view mapping. Each test gets its own temporary folder, which TearDown removes.
class StrokeRecordingTest : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        folder = makeFolder();
        ASSERT_FALSE(folder.empty());
        tool.preset = new BrushPreset();
        tool.preset->setRadius(3.0f, 42.5f);
        tool.preset->setAngle(33.0f);
        tool.preset->setTexture(u"paper", 1);
        tool.preset->setPersonalizedName(u"Dry ink");
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        RecorderFixture::TearDown();
    }

    // Hover, then a pen-down, 200 moves with varying pressure and tilt (two of them jumps too long for
    // a delta, each followed by one back) and a pen-up. Pressure at the ends and rotation are not kept by the file, so the
    // stroke uses 0 for them and a replay must give exactly the live calls.
    void paintStroke() {
        auto* action = new TpBrushAction();
        // Three hover samples take event indices 0 to 2, which is why the tests look for the
        // pen-down at index 3.
        for (int i = 0; i < 3; ++i) {
            action->addPreviewPoint(20.0f + i, 30.0f, 0, 0, 0);
            clock.now += 1.0 / 128;
        }
        action->addStrokeDown(22.3f, 30.7f, 0, 0, 70.5f, 12.25f, 1);
        for (int i = 1; i <= 200; ++i) {
            // 1/1024 s is exact in binary, like the other steps here, so the clock sums carry no
            // rounding error into the recorded times.
            clock.now += 1.0 / 1024;
            // The jumps come at i = 70 and i = 140. 300 view pixels are 150 document pixels at
            // scale 2, or 38400 in 1/256 px, more than the 32767 a delta holds. The move back is
            // about as long, so each jump yields two points.
            const float jump = i % 70 == 0 ? 300.0f : 0.0f;
            action->addStrokeMove(22.3f + i * 0.37f + jump, 30.7f + std::sin(i * 0.1f) * 9.0f,
                                  float(i) / 200.0f, 0, 70.5f - i * 0.05f, 12.25f + i * 0.125f);
        }
        clock.now += 1.0 / 1024;
        action->addStrokeUp(100.0f, 31.5f, 0, 0, 60.5f, 37.25f);
        clock.now += 0.25;
        omActionRecorder::instance().submit(action, false);
    }

    // Clears the log so that it holds this playback alone. The fake pump moves the clock at every
    // pump, so playback ends without real waiting.
    std::vector<std::string> replay() {
        tool.calls.clear();
        omPlaybackResult result;
        EXPECT_TRUE(omActionRecorder::instance().play(result));
        return tool.calls;
    }

    LoggingBrushTool tool;
    std::string folder;
};

TEST_F(StrokeRecordingTest, StrokeReplaysTheSameCallsFromMemoryXmlAndZip) {
    omActionRecorder& recorder = omActionRecorder::instance();
    recorder.startRecording();
    paintStroke();
    recorder.stopRecording();
    const std::vector<std::string> live = tool.calls;
    ASSERT_EQ(live.size(), 3u + 1 + 200 + 1);
    ASSERT_EQ(recorder.recorded().size(), 1u);
    int points = 0;
    for (const omActionEvent* event : recorder.recorded()[0]->events())
        points += event->typeId() == kStrokePointEventId;
    EXPECT_EQ(points, 4) << "each jump and the move back after it";

    const std::vector<std::string> fromMemory = replay();
    // The live stroke is the reference for the replay from memory; that replay, with its colour
    // and preset lines, is then the reference for both files.
    EXPECT_EQ(withoutBrushSetup(fromMemory), live);
    ASSERT_GE(fromMemory.size(), 2u);

    // The upper-case ending must select the ZIP form just as well, and unzip accepting the file
    // confirms it.
    for (const char* name : {"stroke.xml", "stroke.ZIP"}) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        omString::IString error;
        ASSERT_TRUE(saveRecordingFile(omString::IString(path.c_str(), omString::kUTF8Encoding), &error))
            << error.asUTF8();
        if (std::string(name).find(".xml") != std::string::npos) {
            EXPECT_TRUE(toolAccepts("xmllint --noout '" + path + "'"));
            // The brush nested in the pen-down is read on the quick path, not by a second, general read.
            omActionXMLDataFile quick(omString::IString(path.c_str(), omString::kUTF8Encoding));
            EXPECT_TRUE(quick.read(omActionXMLDataFile::ReadPath::quickOnly));
        } else
            EXPECT_TRUE(toolAccepts("unzip -t '" + path + "'"));
        recorder.deleteRecorded();
        ASSERT_TRUE(loadRecordingFile(omString::IString(path.c_str(), omString::kUTF8Encoding), &error))
            << error.asUTF8();
        ASSERT_EQ(recorder.recorded().size(), 1u);
        EXPECT_EQ(replay(), fromMemory);

        const auto* down = static_cast<const TpStrokeDownEvent*>(recorder.recorded()[0]->events()[3]);
        ASSERT_EQ(down->typeId(), kStrokeDownEventId);
        ASSERT_NE(down->brush(), nullptr);
        EXPECT_EQ(down->brush()->textureName(), omString::IString(u"paper"));
        EXPECT_EQ(down->brush()->getPersonalizedName(), omString::IString(u"Dry ink"));
        EXPECT_FLOAT_EQ(down->brush()->getRadius().maximum, 42.5f);
        EXPECT_FLOAT_EQ(down->brush()->getAngle(), 33.0f);
        EXPECT_EQ(down->color.blue, tool.color.blue);
    }
}

// A pen-down made while no brush was current is written without its brush and reads back so.
TEST_F(StrokeRecordingTest, StrokeDownWithoutABrushRoundTrips) {
    tool.preset = nullptr;
    omActionRecorder& recorder = omActionRecorder::instance();
    recorder.startRecording();
    paintStroke();
    recorder.stopRecording();
    const std::string path = folder + "/brushless.xml";
    const omString::IString file(path.c_str(), omString::kUTF8Encoding);
    ASSERT_TRUE(saveRecordingFile(file));
    recorder.deleteRecorded();
    omString::IString error;
    ASSERT_TRUE(loadRecordingFile(file, &error)) << error.asUTF8();
    const auto* down = static_cast<const TpStrokeDownEvent*>(recorder.recorded()[0]->events()[3]);
    EXPECT_EQ(down->brush(), nullptr);
    EXPECT_EQ(down->x, 22.3f / 2 + 10);  // through the view mapping
    const std::vector<std::string> calls = replay();
    for (const std::string& call : calls)
        EXPECT_NE(call.rfind("preset", 0), 0u) << "no brush to make current";
}

}  // namespace

// ---- event dictionaries ---------------------------------------------------------------------------

namespace {

// The caller owns the returned reference: the tests put it in a unique_ptr with Released or hand
// it to an enclosing dictionary. Numbers are stored as doubles, so out-of-range and fractional
// values can be tried on integer fields.
omDictionary* dictionaryOf(std::initializer_list<std::pair<const char16_t*, double>> entries) {
    auto* dictionary = new omDictionary();
    for (const auto& [key, value] : entries)
        dictionary->setValueForKey(key, new omNumberValue(value));
    return dictionary;
}

struct Released {
    void operator()(omValue* value) const { value->release(); }
};

// Every event writes what it reads; values from a file are held to the width of their field.
TEST(ActionEventPropertiesTest, FieldsRoundTripAndAreClampedOnReading) {
    // Built by a lambda called on the spot, so the list can be const although a unique_ptr cannot
    // be copied out of a braced list. The stroke delta sits at the limits of its 16-bit fields;
    // the point's -100000 would not fit one.
    const std::vector<std::unique_ptr<omActionEvent>> written = [] {
        std::vector<std::unique_ptr<omActionEvent>> events;
        events.emplace_back(new TpSimpleFloatEvent(-3, 1.5f, -2.25f));
        events.emplace_back(new TpCropEvent(4, 8.0f, 9.0f));
        events.emplace_back(new TpScrollEvent(1, 5, 0.75f));
        events.back()->setTime(1.5);
        events.emplace_back(new TpStrokeDeltaEvent(-32768, 32767, 65535, 0, 45.5f, 10.25f, 65535));
        events.emplace_back(new TpStrokePointEvent(-100000, 7, 12, 0, 33.0f, 1.0f));
        events.back()->setTime(70.0015);
        events.emplace_back(new TpPreviewDeltaEvent(5, -6, 7, 0, 0, 0));
        events.emplace_back(new TpGuidesToolEvent(21, 3, 2));
        return events;
    }();
    for (const auto& event : written) {
        SCOPED_TRACE(event->typeName().c_str());
        std::unique_ptr<omDictionary, Released> properties(event->writeProperties());
        ASSERT_NE(properties, nullptr);
        // A blank event of the same type is made from the id, filled from the dictionary and
        // written again. Equal counts together with a match for each key of the first dictionary
        // mean that no key was lost or added.
        std::unique_ptr<omActionEvent> read(TpEventFactory::instance().create(event->typeId()));
        read->readProperties(*properties);
        std::unique_ptr<omDictionary, Released> again(read->writeProperties());
        EXPECT_EQ(again->count(), properties->count());
        for (omDictionary::Iterator it(*properties); !it.atEnd(); it.next())
            EXPECT_EQ(again->valueForKey(it.key())->toString(), it.value()->toString()) << it.key().asUTF8();
        EXPECT_EQ(read->time(), event->time());
    }

    TpSimpleFloatEvent kind;
    // The kind is held to a signed 8-bit range, so 300 ends at 127 and -300 at -128, and a
    // fraction is dropped: 12.9 gives 12.
    for (const auto& [value, expected] : {std::pair{300.0, 127}, {-300.0, -128}, {12.9, 12}}) {
        std::unique_ptr<omDictionary, Released> properties(dictionaryOf({{u"type", value}}));
        kind.readProperties(*properties);
        EXPECT_EQ(kind.kind, expected) << value;
    }
    TpStrokeDeltaEvent delta;
    std::unique_ptr<omDictionary, Released> wide(
        dictionaryOf({{u"dx", 1e9}, {u"dy", -1e9}, {u"pressure", -4}, {u"dt", 70000}}));
    // Values stop at the nearest limit of the field and do not wrap: a dt of 70000 must read as
    // 65535, where keeping its low 16 bits would give 4464.
    delta.readProperties(*wide);
    EXPECT_EQ(delta.dx, 32767);
    EXPECT_EQ(delta.dy, -32768);
    EXPECT_EQ(delta.pressure, 0);
    EXPECT_EQ(delta.dt, 65535);
    EXPECT_EQ(delta.altitude, 90.0f) << "a missing key keeps the default";
}

// A recording read back from its file presses and lifts the pen as it was recorded (a snapped stroke's
// ends carry the pen's pressure and rotation).
TEST(ActionEventPropertiesTest, StrokeDownAndUpKeepPressureAndRotationThroughTheFile) {
    LoggingBrushTool tool;
    const TpStrokeDownEvent down(3, 4, 0.5f, 30.0f, 60.0f, 15.0f, 0);
    std::unique_ptr<omDictionary, Released> downProperties(down.writeProperties());
    TpStrokeDownEvent readDown;
    readDown.readProperties(*downProperties);
    EXPECT_EQ(readDown.pressure, down.pressure);
    EXPECT_EQ(readDown.rotation, 30.0f);

    const TpStrokeUpEvent up(5, 6, 0.25f, -45.0f, 70.0f, 5.0f);
    std::unique_ptr<omDictionary, Released> upProperties(up.writeProperties());
    TpStrokeUpEvent readUp;
    readUp.readProperties(*upProperties);
    EXPECT_EQ(readUp.pressure, up.pressure);
    EXPECT_EQ(readUp.rotation, -45.0f);

    // Files written without them keep the defaults.
    std::unique_ptr<omDictionary, Released> bare(dictionaryOf({{u"x", 1.0}, {u"y", 2.0}}));
    TpStrokeUpEvent old;
    old.readProperties(*bare);
    EXPECT_EQ(old.pressure, 0);
    EXPECT_EQ(old.rotation, 0.0f);
}

TEST(ActionEventPropertiesTest, StrokeDownBrushParameters) {
    // Declared before the event, because a stroke-down made without a colour takes it from the
    // installed brush services.
    LoggingBrushTool tool;
    TpStrokeDownEvent down;
    std::unique_ptr<omDictionary, Released> properties(new omDictionary());
    omDictionary* parameters = dictionaryOf({{u"sm_minOpacityTag", 0.25}, {u"sm_maxFlowTag", 0.75},
                                             {u"sm_r", 0.00005}, {u"sm_g", 0.5}, {u"sm_b", 0.99995}});
    properties->setValueForKey(u"parameters", parameters);
    down.readProperties(*properties);
    ASSERT_NE(down.brush(), nullptr);
    EXPECT_FLOAT_EQ(down.brush()->getFlow().minimum, 0.25f) << "the older opacity key stands in for the flow";
    EXPECT_FLOAT_EQ(down.brush()->getFlow().maximum, 0.75f);
    EXPECT_EQ(down.color.green, tool.color.green) << "a colour is read only when all four channels are there";

    // This is still the dictionary nested in properties, so the second read sees the added channel
    // and takes the colour. Values very near the ends snap to them: 0.00005 becomes 0 and 0.99995
    // becomes 1, while 0.5 stays.
    parameters->setValueForKey(u"sm_a", new omNumberValue(1.0));
    down.readProperties(*properties);
    EXPECT_EQ(down.color.red, 0.0f);
    EXPECT_EQ(down.color.green, 0.5f);
    EXPECT_EQ(down.color.blue, 1.0f);
}

}  // namespace
