#include "Toolkit/Input/Events.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Toolkit/Core/Trace.h"
#include "Toolkit/Input/KeyCodes.h"

namespace {

using omLinear::Point2d;
using omUI::MouseEvent;
using omUI::TabletEvent;

MouseEvent mouse(int button, int buttons, int clickCount = 0) {
    return MouseEvent(Point2d(1, 2), Point2d(3, 4), Point2d(5, 6), button, buttons, clickCount, 0);
}

TEST(MouseEvent, PredicatesOverButtonAndButtons) {
    const struct {
        int button, buttons;
        bool initialPress, finalRelease, press, release, down;
        int afterSuppressButton, afterSuppressButtons;
    } cases[] = {
        // left pressed alone
        {1, 1, true, false, true, false, true, 1, 1},
        // right pressed while left is held
        {4, 5, false, false, true, false, true, 4, 5},
        // left released, right still held
        {1, 4, false, false, false, true, true, 1, 4},
        // the last button released: suppressRelease turns it into a drag
        {4, 0, false, true, false, true, false, 0, 4},
        // a drag and a plain motion
        {0, 2, false, false, false, false, true, 0, 2},
        {0, 0, false, false, false, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        MouseEvent event = mouse(c.button, c.buttons);
        SCOPED_TRACE(testing::Message() << "button " << c.button << " buttons " << c.buttons);
        EXPECT_EQ(event.isInitialPress(), c.initialPress);
        EXPECT_EQ(event.isFinalRelease(), c.finalRelease);
        EXPECT_EQ(event.isButtonPress(), c.press);
        EXPECT_EQ(event.isButtonRelease(), c.release);
        EXPECT_EQ(event.isDown(), c.down);
        event.suppressRelease();
        EXPECT_EQ(event.button(), c.afterSuppressButton);
        EXPECT_EQ(event.buttons(), c.afterSuppressButtons);
    }
    EXPECT_TRUE(mouse(1, 1, 2).isDoubleClick());
    EXPECT_TRUE(mouse(1, 1, 3).isTripleClick());
    EXPECT_FALSE(mouse(0, 0).hasButtonActivity());
    EXPECT_TRUE(mouse(1, 0).hasButtonActivity());
}

TEST(MouseEvent, CopiesTranslationsAndForwarding) {
    MouseEvent event = mouse(1, 1, 2);
    event.setClickMarks(7, 9);
    const MouseEvent moved(event, Point2d(50, 60));
    EXPECT_EQ(moved.localPosition(), Point2d(50, 60));
    EXPECT_EQ(moved.windowPosition(), Point2d(3, 4));
    EXPECT_EQ(moved.clickCount(), 2);
    EXPECT_EQ(moved.firstClickMark(), 7);
    EXPECT_EQ(moved.secondClickMark(), 9);
    EXPECT_FALSE(moved.isForwarded());

    event.translateLocal(10, 1);
    EXPECT_EQ(event.localPosition(), Point2d(11, 3));
    EXPECT_EQ(event.windowPosition(), Point2d(13, 3));
    EXPECT_EQ(event.screenPosition(), Point2d(15, 5));
    event.translateWindow(1, 2);
    EXPECT_EQ(event.windowPosition(), Point2d(14, 5));
    EXPECT_EQ(event.localPosition(), Point2d(12, 1));
    event.setForwarded();
    EXPECT_TRUE(MouseEvent(event).isForwarded());
}

TEST(TabletEvent, MouseViewDownFlagAndCopies) {
    auto tablet = [](int type, bool down) {
        return TabletEvent(type, TabletEvent::eTabletStylus, TabletEvent::eTabletPen, Point2d(1, 2), Point2d(3, 4),
                           Point2d(5, 6), Point2d(10.7, -3.2), 0.5, 0, down, 2, omUI::kShiftModifier);
    };
    const struct {
        int type;
        bool down;
        int button, buttons;
    } cases[] = {
        {TabletEvent::eTabletPress, false, 1, 1},
        {TabletEvent::eTabletMove, true, 0, 1},
        {TabletEvent::eTabletMove, false, 0, 0},
        {TabletEvent::eTabletRelease, false, 1, 0},
    };
    for (const auto& c : cases) {
        const MouseEvent view(tablet(c.type, c.down));
        EXPECT_EQ(view.button(), c.button) << c.type;
        EXPECT_EQ(view.buttons(), c.buttons) << c.type;
        EXPECT_EQ(view.clickCount(), 2);
        EXPECT_TRUE(view.hasShift());
        EXPECT_EQ(view.localPosition(), Point2d(1, 2));
    }

    TabletEvent release = tablet(TabletEvent::eTabletRelease, false);
    EXPECT_TRUE(release.isDown()) << "a press or release is always down";
    EXPECT_TRUE(release.isFinalRelease());
    release.accept();
    const TabletEvent copy(release);
    EXPECT_FALSE(copy.isAccepted());
    EXPECT_TRUE(release.isAccepted());
    release.suppressRelease();
    EXPECT_EQ(release.type(), TabletEvent::eTabletMove);

    EXPECT_STREQ(omUI::tabletEventTypeName(3), "eTabletRelease");
    EXPECT_STREQ(omUI::tabletPointerKindName(6), "eTabletRotationStylus");
    EXPECT_STREQ(omUI::tabletDeviceName(2), "eTabletEraser");
    EXPECT_EQ(omUI::tabletDeviceName(0), nullptr);
    EXPECT_EQ(omUI::tabletPointerKindName(7), nullptr);
}

// Double dispatch reaches the one handler operation of the event's class.
TEST(Event, DispatchCallsTheHandlerOfItsClass) {
    struct Recorder : omUI::Handler {
        bool handleMouseEvent(MouseEvent&) override { return (seen += "mouse ", true); }
        bool handleWheelEvent(omUI::WheelEvent&) override { return (seen += "wheel ", true); }
        bool handleKeyEvent(omUI::KeyEvent&) override { return (seen += "key ", true); }
        std::string seen;
    } recorder;
    omUI::WheelEvent wheel(15, true, Point2d(), Point2d(), Point2d(), 0, 0);
    omUI::KeyEvent key(true, u"a", 65, 0, 0, false);
    MouseEvent plain = mouse(0, 0);
    TabletEvent pen;
    EXPECT_TRUE(wheel.dispatch(recorder));
    EXPECT_TRUE(key.dispatch(recorder));
    EXPECT_TRUE(plain.dispatch(recorder));
    EXPECT_FALSE(pen.dispatch(recorder)) << "the base handler answers false";
    EXPECT_EQ(recorder.seen, "wheel key mouse ");
    EXPECT_LE(plain.timestamp() - wheel.timestamp(), 1.0);
    EXPECT_GE(plain.timestamp(), wheel.timestamp());
}

TEST(KeyCodes, NamesRoundTrip) {
    const struct {
        int code;
        const char* name;        // enumerator name
        const char* display;     // keyDisplayName, upper case
        const char* typedName;   // a name keyCodeFromName takes for the code
    } cases[] = {
        {65539, "eKeyBackspace", "", "BackSpace"},
        {65567, "eKeyF12", "F12", "F12"},
        {65543, "eKeyDelete", "Del", "Del"},
        {65, "eKeyA", "A", "a"},
        {95, "eKeyUnderscore", "_", "_"},
        {39, "eKeyApostrophe", "`", "`"},
        {96, "eKeyQuoteLeft", "'", "'"},
        {32, "eKeySpace", " ", "space"},
        {126, "eKeyAsciiTilde", "~", "asciitilde"},
        {65555, "eKeyPageDown", "", "PageDown"},
        {-1, "eKeyUnknown", "", nullptr},
        {0, "eKeyNone", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(omUI::keyName(c.code, false), c.name);
        EXPECT_STREQ(omUI::keyName(c.code, true), c.name + 4);
        EXPECT_EQ(omUI::keyDisplayName(c.code, false), omString::IString(c.display, omString::kUTF8Encoding));
        if (c.typedName != nullptr) {
            EXPECT_EQ(omUI::keyCodeFromName(omString::IString(c.typedName, omString::kUTF8Encoding)), c.code);
        }
    }
    EXPECT_EQ(omUI::keyDisplayName(65, true), omString::IString(u"a"));
    EXPECT_STREQ(omUI::keyName(65539, true), "Backspace");

    // Codes outside the table: lower-case letters, DEL, gaps between the named keys and beyond F24.
    for (int code : {97, 122, 127, 12345, 65535, 65580, -2}) {
        EXPECT_EQ(omUI::keyName(code, false), nullptr) << code;
        EXPECT_EQ(omUI::keyName(code, true), nullptr) << code;
        EXPECT_TRUE(omUI::keyDisplayName(code, false).isEmpty()) << code;
    }
    for (const char16_t* name : {u"", u"F25", u"ctrl", u"\u00e9", u"aa"}) {
        EXPECT_EQ(omUI::keyCodeFromName(name), -1);
    }
}

TEST(KeyCodes, ShiftPartnersModifiersAndAscii) {
    const struct {
        char16_t ch, partner;
    } pairs[] = {{u'a', u'a'}, {u'?', u'/'}, {u'/', u'?'}, {u'1', u'!'}, {u'"', u'`'},
                 {u'`', u'"'}, {u'\'', u'~'}, {u'~', u'\''}, {u'\\', u'|'}, {u'Z', u'Z'}};
    for (const auto& p : pairs) {
        EXPECT_EQ(omUI::shiftedKeyPartner(p.ch), p.partner) << char(p.ch);
    }
    EXPECT_STREQ(omUI::modifierName(0), "None");
    EXPECT_STREQ(omUI::modifierName(8), "Meta");
    EXPECT_EQ(omUI::modifierName(3), nullptr);
    EXPECT_TRUE(omUI::modifierHasCtrl(6));
    EXPECT_FALSE(omUI::modifierHasShift(6));
    EXPECT_TRUE(omUI::isAsciiKeyCode(127));
    EXPECT_FALSE(omUI::isAsciiKeyCode(0));
    EXPECT_FALSE(omUI::isAsciiKeyCode(128));
}

// One trace line per event, and none while the channel's level is below the line's.
TEST(Event, PrintWritesOneLineAtItsLevel) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/toolkit-trace.txt";
    omTraceStream& trace = omUI::toolkitTrace();
    ASSERT_TRUE(trace.open(omString::IString(path.c_str(), omString::kUTF8Encoding), false));
    trace.setLevel(2);
    MouseEvent press = mouse(1, 1);
    press.setClickMarks(1, 2);
    press.print(2);
    mouse(0, 4).print(3);  // above the channel's level
    omUI::KeyEvent(true, omString::IString(), 65543, 0, 2, false).print(1);
    trace.close();

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "MouseEvent: initialPress local (1.0, 2.0) window (3.0, 4.0) screen (5.0, 6.0) btn 1 btns 1 "
              "clickCount 0 modifiers 0 click 1:2\n"
              "KeyEvent: press true repeat 0 text <none> name eKeyDelete (65543) modifier 0 modifiers 2\n");
}

}  // namespace
