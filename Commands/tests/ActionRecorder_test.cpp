// The action base classes, the registry and event factory, and the recorder: submit, splitting of the
// current action, recording times and playback on a clock that the message pump moves.

#include <time.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>

#include "ActionTestSupport.h"
#include "Commands/Actions/BrushAction.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Commands/Actions/RecorderServices.h"
#include "Base/FileOperations.h"
#include "XML/ValueTree.h"
#include "native/Timers.h"

namespace {

std::vector<std::string> g_journal;

// A one-shot action that notes its performance, and when, on the recorder's playback clock.
class NoteAction : public omAction {
public:
    explicit NoteAction(std::string name, bool result = true) : m_name(std::move(name)), m_result(result) {}
    ~NoteAction() override { g_journal.push_back("deleted " + m_name); }
    bool perform() override {
        char line[96];
        std::snprintf(line, sizeof line, "perform %s at %.2f", m_name.c_str(),
                      omActionRecorder::instance().playbackClock());
        g_journal.push_back(line);
        if (m_onPerform)
            m_onPerform();
        return m_result;
    }
    omString::CString typeName() const override { return "Note"; }
    std::function<void()> m_onPerform;

private:
    std::string m_name;
    bool m_result;
};

// A persistent action whose events are gesture steps; it notes every applied event.
class GestureAction : public omPersistentAction {
public:
    explicit GestureAction(bool pending = true) : omPersistentAction(pending) {}
    ~GestureAction() override { g_journal.push_back("deleted gesture"); }
    void applyEvent(omActionEvent& event) override {
        char line[96];
        std::snprintf(line, sizeof line, "apply %s", event.typeName().c_str());
        g_journal.push_back(line);
    }
    omPersistentAction* newEmpty() const override { return new GestureAction(false); }
    omString::CString typeName() const override { return "Gesture"; }
};

class ActionRecorderTest : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        g_journal.clear();
    }
    void TearDown() override {
        RecorderFixture::TearDown();
        EXPECT_TRUE(recorder().pending().empty());
        EXPECT_EQ(recorder().currentAction(), nullptr);
    }
    std::vector<std::string> recordedNames() {
        std::vector<std::string> names;
        for (omAction* action : recorder().recorded())
            names.push_back(action->typeName().c_str());
        return names;
    }
};

TEST_F(ActionRecorderTest, RegistryCreatesByExactTypeName) {
    omActionRegistry& registry = omActionRegistry::instance();
    omActionEventList none;
    std::unique_ptr<omAction> brush(registry.create("Brush", nullptr, none));
    ASSERT_NE(brush, nullptr);
    EXPECT_NE(dynamic_cast<TpBrushAction*>(brush.get()), nullptr);
    EXPECT_TRUE(brush->events().empty());
    // The persistent creators register their action as pending, like a tool's.
    EXPECT_EQ(recorder().pending().size(), 1u);
    brush.reset();
    EXPECT_TRUE(recorder().pending().empty());

    for (const char* name : {"brush", "BRUSH", "Unknown", ""}) {
        omActionEventList events;
        events.append(new TpSelectEvent(0, 1, 2));
        EXPECT_EQ(registry.create(name, nullptr, events), nullptr) << name;
        EXPECT_TRUE(events.empty()) << "the events are not left to the caller";
    }

    omActionEventList events;
    events.append(new TpStrokeDownEvent());
    events.append(new TpStrokeUpEvent());
    std::unique_ptr<omAction> withEvents(registry.create("Brush", nullptr, events));
    ASSERT_NE(withEvents, nullptr);
    EXPECT_EQ(withEvents->events().size(), 2);
    EXPECT_TRUE(events.empty());

    // A later registration replaces the earlier one.
    registry.registerAction("Gesture", &omActionRegistry::creator<GestureAction>);
    std::unique_ptr<omAction> gesture(registry.create("Gesture", nullptr, none));
    EXPECT_EQ(gesture->typeName(), "Gesture");
}

TEST_F(ActionRecorderTest, EventFactoryKnowsEveryTypeIdAndNoOther) {
    const std::set<int> known = {1, 3, 22, 28, 29, 30, 31, 37, 38, 39, 40, 41, 42};
    for (int id = 0; id <= 0xFFFF; ++id) {
        std::unique_ptr<omActionEvent> event(TpEventFactory::instance().create(std::uint16_t(id)));
        if (known.count(id) == 0) {
            EXPECT_EQ(event, nullptr) << id;
            continue;
        }
        ASSERT_NE(event, nullptr) << id;
        EXPECT_EQ(event->typeId(), id);
        EXPECT_EQ(event->isPreview(), id == 30 || id == 31) << id;
    }
}

// What submit does with an action, for each kind of action and recording state.
TEST_F(ActionRecorderTest, SubmitTable) {
    struct Case {
        bool recording;
        const char* kind;  // "one-shot", "pending" (never received an event), "current"
        bool perform;
        std::vector<std::string> journal;
        size_t recorded;
    };
    const Case cases[] = {
        {false, "one-shot", true, {"perform a at 0.00", "deleted a"}, 0},
        {false, "one-shot", false, {"deleted a"}, 0},
        {true, "one-shot", true, {"perform a at 0.00"}, 1},
        {true, "one-shot", false, {}, 1},
        {false, "pending", true, {"deleted gesture"}, 0},
        {true, "pending", false, {"deleted gesture"}, 0},
        {true, "current", false, {"apply Select"}, 1},
        {false, "current", true, {"apply Select", "deleted gesture"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.recording ? " recording" : " idle"));
        resetRecorder();
        g_journal.clear();
        if (c.recording)
            recorder().startRecording();
        omAction* action = nullptr;
        if (std::string(c.kind) == "one-shot") {
            action = new NoteAction("a");
        } else {
            auto* gesture = new GestureAction();
            if (std::string(c.kind) == "current")
                gesture->addEvent(new TpSelectEvent(0, 1, 1));
            action = gesture;
        }
        recorder().submit(action, c.perform);
        EXPECT_EQ(g_journal, c.journal);
        EXPECT_EQ(recorder().recorded().size(), c.recorded);
        EXPECT_TRUE(recorder().pending().empty());
        EXPECT_EQ(recorder().currentAction(), nullptr);
    }
    recorder().submit(nullptr, true);  // ignored
}

TEST_F(ActionRecorderTest, ActionMadeWhileIdleIsNeverRecorded) {
    auto* early = new NoteAction("early");
    EXPECT_EQ(early->startTime(), -1.0f);
    recorder().startRecording();
    recorder().submit(early, true);
    EXPECT_TRUE(recorder().recorded().empty());
}

TEST_F(ActionRecorderTest, OneShotActionsKeepTheirStartTimes) {
    recorder().startRecording();
    recorder().submit(new NoteAction("first"), true);
    clock.now += 1.5;
    recorder().submit(new NoteAction("second"), true);
    ASSERT_EQ(recorder().recorded().size(), 2u);
    EXPECT_FLOAT_EQ(recorder().recorded()[0]->startTime(), 0.0f);
    EXPECT_FLOAT_EQ(recorder().recorded()[1]->startTime(), 1.5f);
    clock.now += 0.5;
    recorder().stopRecording();
    EXPECT_FLOAT_EQ(recorder().totalDuration(), 2.0f);
    EXPECT_EQ(recorder().clock(), -1.0f);
}

// A command that comes in the middle of a stroke cuts the stroke in two recorded pieces around it,
// and the event times of the second piece start again at 0.
TEST_F(ActionRecorderTest, CommandDuringGestureSplitsIt) {
    recorder().startRecording();
    auto* gesture = new GestureAction();
    clock.now += 0.25;
    gesture->addEvent(new TpScrollEvent(0, 1, 2.0f));
    clock.now += 0.5;
    gesture->addEvent(new TpScrollEvent(0, 1, 3.0f));
    EXPECT_EQ(recorder().currentAction(), gesture);
    EXPECT_DOUBLE_EQ(gesture->events()[1]->time(), 0.5);
    recorder().submit(new NoteAction("colour"), true);
    EXPECT_TRUE(gesture->events().empty());
    clock.now += 1.0;
    gesture->addEvent(new TpScrollEvent(0, 1, 4.0f));
    EXPECT_DOUBLE_EQ(gesture->events()[0]->time(), 0.0);
    clock.now += 0.25;
    recorder().submit(gesture, false);

    EXPECT_EQ(recordedNames(), (std::vector<std::string>{"Gesture", "Note", "Gesture"}));
    const auto& recorded = recorder().recorded();
    EXPECT_EQ(recorded[0]->events().size(), 2);
    EXPECT_EQ(recorded[2]->events().size(), 1);
    EXPECT_NEAR(recorded[0]->startTime(), 0.25f, 1e-4);
    EXPECT_NEAR(recorded[1]->startTime(), 0.75f, 1e-4);
    // The piece after the split carries the time of the split: the action stayed current.
    EXPECT_NEAR(recorded[2]->startTime(), 0.75f, 1e-4);
}

TEST_F(ActionRecorderTest, StartRecordingDropsEarlierEventsAndStopKeepsTheLastPiece) {
    auto* gesture = new GestureAction();
    gesture->addEvent(new TpSelectEvent(0, 0, 0));
    EXPECT_EQ(gesture->startTime(), -1.0f);
    recorder().startRecording();
    EXPECT_TRUE(gesture->events().empty());
    EXPECT_EQ(g_journal, (std::vector<std::string>{"apply Select", "deleted gesture"}));
    EXPECT_FLOAT_EQ(gesture->startTime(), 0.0f);
    clock.now += 1.0;
    gesture->addEvent(new TpSelectEvent(2, 1, 1));
    recorder().stopRecording();
    ASSERT_EQ(recorder().recorded().size(), 1u);
    EXPECT_EQ(recorder().recorded()[0]->events().size(), 1);
    EXPECT_EQ(gesture->startTime(), -1.0f);
    recorder().submit(gesture, false);  // nothing left to record
    EXPECT_EQ(recorder().recorded().size(), 1u);
}

TEST_F(ActionRecorderTest, SplitOfAnEmptyActionKeepsItsStartTime) {
    GestureAction idle(false);
    std::unique_ptr<omAction> part(idle.split());
    EXPECT_TRUE(part->events().empty());
    EXPECT_EQ(part->startTime(), -1.0f);
    recorder().startRecording();
    clock.now += 2.0;
    GestureAction recording(false);
    clock.now += 1.0;
    std::unique_ptr<omAction> second(recording.split());
    EXPECT_FLOAT_EQ(second->startTime(), 2.0f);
    EXPECT_FLOAT_EQ(recording.startTime(), 3.0f);
}

TEST_F(ActionRecorderTest, SpeedBelowOrAtZeroBecomesATenth) {
    for (float speed : {0.0f, -2.0f}) {
        recorder().setSpeed(speed);
        EXPECT_FLOAT_EQ(recorder().speed(), 0.1f);
    }
    recorder().setSpeed(3.0f);
    EXPECT_FLOAT_EQ(recorder().speed(), 3.0f);
}

// Each action starts once the playback clock reaches its recorded start time, at any speed.
TEST_F(ActionRecorderTest, PlayFollowsTheRecordedStartTimes) {
    recorder().startRecording();
    recorder().submit(new NoteAction("a"), false);
    clock.now += 1.0;
    recorder().submit(new NoteAction("b", false), false);
    clock.now += 0.5;
    recorder().submit(new NoteAction("c"), false);
    clock.now += 0.5;
    recorder().stopRecording();

    for (float speed : {1.0f, 2.0f}) {
        g_journal.clear();
        recorder().setSpeed(speed);
        omPlaybackResult result;
        EXPECT_FALSE(recorder().play(result));
        EXPECT_EQ(result.failures, 1);
        EXPECT_FALSE(recorder().isPlaying());
        EXPECT_EQ(g_journal, (std::vector<std::string>{"perform a at 0.00", "perform b at 1.00", "perform c at 1.50"}));
        // The run ends with the last action, 1.5 s into the recording, at the speed.
        EXPECT_NEAR(result.stopwatch.elapsed(), 1.5 / speed, 0.05);
    }
}

// A pump whose rests pass on the clock, as a sleep would.
struct RestingPump : FakePump {
    using FakePump::FakePump;
    void rest(double seconds) override {
        rests.push_back(seconds);
        clock.now += seconds;
    }
    std::vector<double> rests;
};

// A replay rests through the recording's pauses instead of pumping on and on: what is left until the
// next action, and until a persistent action's next event, in real seconds at the speed.
TEST_F(ActionRecorderTest, ReplayRestsUntilTheNextActionAndEvent) {
    RestingPump resting(clock);
    recorder().setMessagePump(&resting);
    recorder().startRecording();
    recorder().submit(new NoteAction("a"), false);
    clock.now += 1.0;
    recorder().submit(new NoteAction("b"), false);
    recorder().stopRecording();
    recorder().setSpeed(2.0f);
    omPlaybackResult result;
    EXPECT_TRUE(recorder().play(result));
    EXPECT_EQ(g_journal, (std::vector<std::string>{"perform a at 0.00", "perform b at 1.00"}));
    // Without rests the half second of the pause would take 32 pumps of the fake clock.
    EXPECT_LE(resting.count, 5);
    ASSERT_FALSE(resting.rests.empty());
    for (double seconds : resting.rests)
        EXPECT_TRUE(seconds > 0.0 && seconds <= 0.5) << seconds;

    auto* gesture = new GestureAction(false);
    std::unique_ptr<GestureAction> owner(gesture);
    omActionEventList events;
    auto* scroll = new TpScrollEvent(1, 2, 3.0f);
    scroll->setTime(1.5);
    events.append(scroll);
    gesture->setEvents(events);
    recorder().setSpeed(3.0f);
    recorder().setOperationInProgress(true);
    resting.count = 0;
    resting.rests.clear();
    const double start = clock.now;
    EXPECT_TRUE(gesture->perform());
    recorder().setOperationInProgress(false);
    // The pause of 1.5 s at speed 3, give or take the few pumps' steps of the fake clock.
    EXPECT_NEAR(clock.now - start, 0.5, 3 * resting.step);
    EXPECT_LE(resting.count, 5);
    EXPECT_FALSE(resting.rests.empty());
    recorder().setMessagePump(&pump);
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// On the program's own clock and pump a replay sleeps through a pause: waiting costs next to no CPU.
TEST_F(ActionRecorderTest, ReplayOnTheRealClockSleepsThroughAPause) {
    std::vector<omAction*> actions{new NoteAction("late")};
    actions[0]->setStartTime(0.3f);
    recorder().replaceRecording(actions, 0.3f);
    setActionTimeSource(nullptr);
    recorder().setMessagePump(nullptr);
    const double cpuBefore = threadCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    omPlaybackResult result;
    EXPECT_TRUE(recorder().play(result));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = threadCpuSeconds() - cpuBefore;
    setActionTimeSource(&clock);
    recorder().setMessagePump(&pump);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"perform late at 0.30"}));
    EXPECT_GE(wall, 0.29);
    EXPECT_LT(cpu, 0.25 * wall) << cpu << " s of CPU in " << wall << " s";
}

TEST_F(ActionRecorderTest, LastActionBeyondTheDurationStillPlays) {
    std::vector<omAction*> actions{new NoteAction("late")};
    actions[0]->setStartTime(5.0f);
    recorder().replaceRecording(actions, 2.0f);
    omPlaybackResult result;
    EXPECT_TRUE(recorder().play(result));
    ASSERT_EQ(g_journal.size(), 1u);
    EXPECT_EQ(g_journal[0], "perform late at 5.00");
}

// Stop during playback lets the running action finish and starts no further one; an operation in
// progress keeps the playback going until it ends.
TEST_F(ActionRecorderTest, StopEndsPlaybackAfterTheCurrentAction) {
    recorder().startRecording();
    auto* stopper = new NoteAction("stop");
    stopper->m_onPerform = [] { omActionRecorder::instance().stopPlayback(); };
    recorder().submit(stopper, false);
    recorder().submit(new NoteAction("never"), false);
    recorder().stopRecording();
    omPlaybackResult result;
    EXPECT_TRUE(recorder().play(result));
    EXPECT_EQ(g_journal, (std::vector<std::string>{"perform stop at 0.00"}));

    g_journal.clear();
    stopper->m_onPerform = [] {
        omActionRecorder::instance().stopPlayback();
        omActionRecorder::instance().setOperationInProgress(true);
    };
    auto* ender = static_cast<NoteAction*>(recorder().recorded()[1]);
    ender->m_onPerform = [] { omActionRecorder::instance().setOperationInProgress(false); };
    EXPECT_TRUE(recorder().play(result));
    EXPECT_EQ(g_journal, (std::vector<std::string>{"perform stop at 0.00", "perform never at 0.00"}));
}

// A persistent action replays its timed events at their times divided by the speed; untimed events
// follow back to back with one pump after each.
TEST_F(ActionRecorderTest, PersistentPerformReplaysEventTimes) {
    auto* gesture = new GestureAction(false);
    omActionEventList events;
    events.append(new TpSelectEvent(0, 0, 0));
    events.append(new TpSelectEvent(2, 1, 1));
    auto* scroll = new TpScrollEvent(1, 2, 3.0f);
    scroll->setTime(1.5);
    events.append(scroll);
    gesture->setEvents(events);
    std::unique_ptr<GestureAction> owner(gesture);

    // Outside playback nothing is replayed.
    EXPECT_TRUE(gesture->perform());
    EXPECT_TRUE(g_journal.empty());

    for (float speed : {1.0f, 3.0f}) {
        g_journal.clear();
        recorder().setSpeed(speed);
        recorder().setOperationInProgress(true);
        pump.count = 0;
        const double start = clock.now;
        EXPECT_TRUE(gesture->perform());
        EXPECT_EQ(g_journal, (std::vector<std::string>{"apply Select", "apply Select", "apply Scroll"}));
        EXPECT_NEAR(clock.now - start, 1.5 / speed, 0.02);
        // One pump after each of the untimed events, then the wait, then one after the last.
        EXPECT_GE(pump.count, 3);
        recorder().setOperationInProgress(false);
    }
}

TEST_F(ActionRecorderTest, ForgetAndDestructionLeaveNoDanglingAction) {
    auto* gesture = new GestureAction();
    gesture->addEvent(new TpSelectEvent(0, 0, 0));
    EXPECT_EQ(recorder().currentAction(), gesture);
    recorder().forget(gesture);
    EXPECT_TRUE(recorder().pending().empty());
    EXPECT_EQ(recorder().currentAction(), nullptr);
    delete gesture;

    // Deleted without being submitted: its address must not be mistaken for a later action's.
    delete new GestureAction();
    EXPECT_TRUE(recorder().pending().empty());
}

}  // namespace

namespace {

int g_timerFirings = 0;

void countFiring(native::HWND, native::UINT, native::UINT_PTR, native::DWORD) {
    ++g_timerFirings;
}

// The playback loops' pump runs the thread's due timers, and nothing is left waiting for it.
TEST(MessagePumpTest, PumpRunsDueTimers) {
    g_timerFirings = 0;
    const native::UINT_PTR timer = native::SetTimer(nullptr, 0, 10, &countFiring);
    ASSERT_NE(timer, 0u);
    omOS::sleepMilliseconds(20);
    TpWin32MessagePump::instance().pump();
    EXPECT_EQ(g_timerFirings, 1);
    EXPECT_TRUE(native::KillTimer(nullptr, timer));
}

}  // namespace

namespace {

// The Action menu's Start Playback runs the recording as often as asked, adding up its failures.
TEST_F(ActionRecorderTest, MenuServicesDriveTheRecorder) {
    TpActionRecorderServices services;
    omActionRecorderServices::install(&services);
    omActionRecorderServices& menu = omActionRecorderServices::current();
    menu.startRecording();
    EXPECT_TRUE(recorder().isRecording());
    recorder().submit(new NoteAction("a", false), false);
    menu.stopRecording();
    EXPECT_FALSE(recorder().isRecording());
    menu.setSpeed(-1.0f);
    EXPECT_FLOAT_EQ(recorder().speed(), 0.1f);
    menu.resetPlaybackResult();
    menu.play();
    menu.play();
    EXPECT_EQ(services.playbackResult().failures, 2);
    EXPECT_FALSE(menu.isPlaying());
    omActionRecorderServices::install(nullptr);
}

}  // namespace
