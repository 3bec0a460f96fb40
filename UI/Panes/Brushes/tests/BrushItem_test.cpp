// The brush button's gestures, told apart by time and speed: a quick click selects, a hold drags without
// selecting, a fast first move scrolls and ends by selecting, other buttons' moves are ignored, and the
// pen's second tap opens the brush editor only within 500 ms.
#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "UI/Panes/Brushes/BrushItemButton.h"
#include "UI/Panes/Brushes/BrushWindowsSeams.h"
#include "UI/Qt/DragOverlay.h"

namespace {

// Points at the running fixture's log, so that the editor journal writes into the same ordered
// list as the signal handlers. Null between tests.
std::vector<std::string>* g_log = nullptr;
// The tap clock's time in milliseconds. Pen presses set it by hand, so gaps of 400 or 600 ms need
// no waiting.
qint64 g_now = 0;

// Takes the place of the editor service and only notes the call, so no editor window is needed.
class EditorJournal : public TpBrushWindowEditorServices {
public:
    // The place in the log matters: a right click logs "editor" after its selection, the second
    // pen tap before its own.
    void openAndActivateEditor() override { g_log->push_back("editor"); }
};

// RightPress stands for a press and its release; Hold stands for the hold timer running out.
enum class Step { Press, RightPress, Hold, Move, RightMove, Release, PenPress, PenRelease, Leave };
struct Action {
    Step step;
    int dx = 0;  // moves: the offset from the press point; pen taps: the clock's time
    int dy = 0;
};

// The event is delivered before the function returns, so the log is up to date for the next step.
// The argument button is the one that caused the event, buttons are those held during it; a
// two-button move differs only in the latter.
void sendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// No mouse event is sent beside the pen event, so what a pen case logs comes from the button's
// handling of the pen.
void sendTablet(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    QTabletEvent event(type, QPointingDevice::primaryPointingDevice(), QPointF(local), QPointF(w->mapToGlobal(local)),
                       0.5, 0, 0, 0, 0, 0, Qt::NoModifier, Qt::LeftButton, buttons);
    QApplication::sendEvent(w, &event);
}

// The expected log must match in full and in order. In the states, 0 is at rest, 2 is a drag begun
// by a hold and 3 is a scroll.
struct Case {
    const char* name;
    std::vector<Action> actions;
    std::vector<std::string> expected;
    int finalState;
};

class BrushItemGestures : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        g_log = &log;
        TpBrushWindowEditorServices::install(&editor);
        TpQBrushItemButton::setTapClock([] { return g_now; });
    }
    void TearDown() override {
        // The editor is a member of this fixture, so its registration is withdrawn before it is
        // destroyed; otherwise the next caller would reach a dead object.
        TpBrushWindowEditorServices::install(nullptr);
        TpQBrushItemButton::setTapClock(nullptr);
        g_log = nullptr;
    }
    std::vector<std::string> log;
    EditorJournal editor;
};

TEST_P(BrushItemGestures, GiveTheirSignalsAndState) {
    const Case& c = GetParam();
    TpQBrushItemButton item;
    item.makeBrushItem(7);
    item.show();
    // ItemSelected has two overloads, one with a brush number and one with an icon name, so the
    // wanted one must be spelled out.
    QObject::connect(&item, qOverload<TYPE_BRUSH_ID>(&TpQBrushItem::ItemSelected),
                     [this](TYPE_BRUSH_ID id) { log.push_back("selected " + std::to_string(id)); });
    // The value is the step since the previous move, not since the press. Moves at 6, 9 and 4 log
    // 3 and -5; the first one starts the scroll and logs nothing.
    QObject::connect(&item, &TpQBrushItem::ScrollMove, [this](int dy) { log.push_back("scroll " + std::to_string(dy)); });
    QObject::connect(&item, &TpQBrushItem::ScrollEnd, [this] { log.push_back("scroll end"); });
    // Expected after "selected 7", and not at all when a hold became a drag, so the button must
    // not emit it at the mouse press itself.
    QObject::connect(&item, &QPushButton::pressed, [this] { log.push_back("pressed"); });
    const QPoint at(20, 20);
    for (const Action& a : c.actions) {
        switch (a.step) {
            case Step::Press:
                QTest::mousePress(&item, Qt::LeftButton, {}, at);
                break;
            case Step::RightPress:
                QTest::mousePress(&item, Qt::RightButton, {}, at);
                QTest::mouseRelease(&item, Qt::RightButton, {}, at);
                break;
            case Step::Hold:
                QMetaObject::invokeMethod(&item, "dragItemTimer");
                // The state is logged because the timer may change nothing: after a press it gives
                // 2, but once a scroll runs it stays 3.
                log.push_back("state " + std::to_string(item.dragState()));
                break;
            case Step::Move:
                // Offsets count from the press point, so two equal steps in a row mean that the
                // pointer stands still.
                sendMouse(&item, QEvent::MouseMove, at + QPoint(a.dx, a.dy), Qt::NoButton, Qt::LeftButton);
                break;
            case Step::RightMove:
                sendMouse(&item, QEvent::MouseMove, at + QPoint(a.dx, a.dy), Qt::NoButton, Qt::LeftButton | Qt::RightButton);
                break;
            case Step::Release:
                QTest::mouseRelease(&item, Qt::LeftButton, {}, at + QPoint(a.dx, a.dy));
                break;
            case Step::PenPress:
                // Here dx is a time: presses at 1000 and 1400 are 400 ms apart and make a pair,
                // 1000 and 1600 do not. The release leaves the clock alone.
                g_now = a.dx;
                sendTablet(&item, QEvent::TabletPress, at, Qt::LeftButton);
                break;
            case Step::PenRelease:
                sendTablet(&item, QEvent::TabletRelease, at, Qt::NoButton);
                break;
            case Step::Leave: {
                // Sent between two taps only 100 ms apart, this shows that leaving breaks the pair
                // even when the time would allow it.
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(&item, &leave);
                break;
            }
        }
    }
    EXPECT_EQ(log, c.expected) << c.name;
    EXPECT_EQ(item.dragState(), c.finalState);
    // The overlay is one object shared by all the cases, so a drag left running would reach into
    // the next one.
    EXPECT_EQ(TpQDragOverlay::instance().currentLogic(), nullptr) << "no drag is left running";
}

// Moves are in pixels from the press point; at scale 1 a step of 5 or more right after the press scrolls.
INSTANTIATE_TEST_SUITE_P(
    Table, BrushItemGestures,
    ::testing::Values(
        Case{"quick click", {{Step::Press}, {Step::Release}}, {"selected 7", "pressed"}, 0},
        Case{"hold still, then release", {{Step::Press}, {Step::Hold}, {Step::Release}}, {"state 2"}, 0},
        Case{"slow moves, then the hold drags",
             {{Step::Press}, {Step::Move, 2, 1}, {Step::Move, 4, 2}, {Step::Hold}, {Step::Move, 30, 30}, {Step::Release, 30, 30}},
             {"state 2"}, 0},
        Case{"fast first move scrolls",
             {{Step::Press}, {Step::Move, 0, 6}, {Step::Move, 0, 9}, {Step::Move, 0, 4}, {Step::Release, 0, 4}},
             {"scroll 3", "scroll -5", "scroll end", "selected 7", "pressed"}, 0},
        Case{"a scroll never becomes a drag", {{Step::Press}, {Step::Move, 6, 0}, {Step::Hold}, {Step::Release, 6, 0}},
             {"state 3", "scroll end", "selected 7", "pressed"}, 0},
        Case{"moves with two buttons are ignored",
             {{Step::Press}, {Step::RightMove, 0, 30}, {Step::RightMove, 0, 60}, {Step::Release}}, {"selected 7", "pressed"}, 0},
        Case{"right button selects and opens the editor", {{Step::RightPress}}, {"selected 7", "editor"}, 0},
        Case{"pen taps 400 ms apart open the editor",
             {{Step::PenPress, 1000}, {Step::PenRelease}, {Step::PenPress, 1400}, {Step::PenRelease}},
             {"selected 7", "pressed", "editor", "selected 7", "pressed"}, 0},
        Case{"pen taps 600 ms apart do not",
             {{Step::PenPress, 1000}, {Step::PenRelease}, {Step::PenPress, 1600}, {Step::PenRelease}},
             {"selected 7", "pressed", "selected 7", "pressed"}, 0},
        Case{"leaving between the taps resets the pair",
             {{Step::PenPress, 1000}, {Step::PenRelease}, {Step::Leave}, {Step::PenPress, 1100}, {Step::PenRelease}},
             {"selected 7", "pressed", "selected 7", "pressed"}, 0}),
    [](const ::testing::TestParamInfo<Case>& info) {
        // Test names may hold only letters, digits and underscores, so "quick click" becomes
        // "quick_click". Two cases must still differ after this change.
        std::string name;
        for (const char* p = info.param.name; *p != 0; ++p) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can have.
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

TEST(BrushIconItem, NeverDragsAndSelectsItsIconOnRelease) {
    TpQBrushItemButton item;
    item.makeIconItem(u"palette_custombrush");
    item.show();
    std::vector<std::string> log;
    QObject::connect(&item, qOverload<omString::IString>(&TpQBrushItem::ItemSelected),
                     [&](omString::IString id) { log.push_back("icon " + std::string(id.asUTF8())); });
    QTest::mousePress(&item, Qt::LeftButton, {}, QPoint(5, 5));
    // On a brush item the same press, hold and release give state 2 and no selection; on an icon
    // item the hold changes nothing and the release still selects.
    QMetaObject::invokeMethod(&item, "dragItemTimer");
    EXPECT_EQ(item.dragState(), 0);
    QTest::mouseRelease(&item, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(log, std::vector<std::string>{"icon palette_custombrush"});
}

}  // namespace
