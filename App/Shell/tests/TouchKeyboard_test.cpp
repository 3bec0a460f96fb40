/*
 * Checks how the device list is read for a physical keyboard and how focus changes open and close
 * the touch keyboard. The text blocks below stand for single input devices and are joined into
 * lists for the first test. CountingKeyboard overrides inputDevices to return one of the same
 * blocks, so the focus tests do not depend on the devices of the machine they run on.
 */
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "App/Shell/TouchKeyboard.h"

namespace {

const char* const kBuiltIn =
    "I: Bus=0011 Vendor=0001 Product=0001 Version=ab41\n"
    "N: Name=\"AT Translated Set 2 keyboard\"\n"
    "H: Handlers=sysrq kbd event0 leds\n";
const char* const kUsb =
    "I: Bus=0003 Vendor=046d Product=c31c Version=0110\n"
    "N: Name=\"Logitech USB Keyboard\"\n"
    "H: Handlers=sysrq kbd leds event3\n";
const char* const kBluetooth =
    "I: Bus=0005 Vendor=05ac Product=0255 Version=0050\n"
    "N: Name=\"Keyboard K380\"\n"
    "H: Handlers=sysrq kbd leds event9\n";
// The name says keyboard and the handlers include sysrq and kbd, as in the three blocks above; bus
// 0006 is what has to rule this one out.
const char* const kVirtual =
    "I: Bus=0006 Vendor=0000 Product=0000 Version=0000\n"
    "N: Name=\"Virtual core XTEST keyboard\"\n"
    "H: Handlers=sysrq kbd event5\n";
// Has the kbd handler too, so kbd alone must not be taken as proof of a keyboard.
const char* const kPowerButton =
    "I: Bus=0019 Vendor=0000 Product=0001 Version=0000\n"
    "N: Name=\"Power Button\"\n"
    "H: Handlers=kbd event1\n";
// The counterpart: same bus and vendor as the USB keyboard but no kbd handler, so the bus alone
// must not count either.
const char* const kUsbMouse =
    "I: Bus=0003 Vendor=046d Product=c077 Version=0111\n"
    "N: Name=\"USB Optical Mouse\"\n"
    "H: Handlers=mouse0 event4\n";

TEST(TouchKeyboard, PhysicalKeyboardsAreKeyboardsOnAPhysicalBus) {
    struct Case {
        QString devices;
        bool physical;
    };
    const auto join = [](std::initializer_list<const char*> blocks) {
        QStringList list;
        for (const char* b : blocks) {
            list << QString::fromLatin1(b);
        }
        // Each block already ends in a line break, so one more between them leaves the empty line
        // that separates devices in the kernel's list.
        return list.join(QLatin1Char('\n'));
    };
    // The mouse stands before the USB keyboard so that a search ending at the first device would
    // fail.
    const Case cases[] = {
        {join({kBuiltIn}), true},
        {join({kUsbMouse, kUsb}), true},
        {join({kBluetooth}), true},
        {join({kVirtual, kPowerButton, kUsbMouse}), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.devices.toStdString());
        EXPECT_EQ(TpWin32::Keyboard::hasPhysicalKeyboardIn(c.devices), c.physical);
    }
}

class CountingKeyboard : public TpWin32::Keyboard {
public:
    bool physical = false;

protected:
    QString inputDevices() override { return physical ? QString::fromLatin1(kUsb) : QString::fromLatin1(kVirtual); }
};

TEST(TouchKeyboard, FocusRuleShowsForTextFieldsAndHidesWhenFocusLeavesThem) {
    QLineEdit line;
    QDoubleSpinBox spin;
    QPlainTextEdit plain;
    QTextEdit text;
    QPushButton button;
    QComboBox combo;
    QListView list;
    struct Case {
        QWidget* old;
        QWidget* now;
        bool shownBefore;
        bool shownAfter;
    };
    const Case cases[] = {
        {&button, &line, false, true},
        {&button, &spin, false, true},
        {nullptr, &plain, false, true},
        {&button, &text, false, true},
        // Between text fields the keyboard stays.
        {&line, &plain, true, true},
        {&line, &button, true, false},
        {&spin, &combo, true, false},
        {&text, &list, true, false},
        // Between other widgets nothing changes.
        {&button, &combo, true, true},
        {&button, &combo, false, false},
    };
    for (const Case& c : cases) {
        CountingKeyboard keyboard;
        if (c.shownBefore) {
            keyboard.show();
        }
        TpWin32::applyTouchKeyboardFocusRule(keyboard, c.old, c.now);
        EXPECT_EQ(keyboard.isShown(), c.shownAfter);
    }
    // With a physical keyboard attached it never opens.
    CountingKeyboard withKeys;
    // The focus change below is the one that opens the keyboard in the first case, so only the
    // attached device can make the difference.
    withKeys.physical = true;
    TpWin32::applyTouchKeyboardFocusRule(withKeys, &button, &line);
    EXPECT_FALSE(withKeys.isShown());
}

TEST(TouchKeyboard, HideTwiceClosesOnce) {
    CountingKeyboard keyboard;
    keyboard.show();
    keyboard.hide(false);
    EXPECT_FALSE(keyboard.isShown());
    keyboard.hide(true);
    EXPECT_FALSE(keyboard.isShown());
    EXPECT_FALSE(keyboard.findTouchKeyboardWindow());
}

}  // namespace
