#pragma once
// The on-screen touch keyboard of a tablet without a physical keyboard: whether a physical keyboard is
// attached, starting the keyboard program and closing it again. The program is the user's setting
// "Touch Keyboard Command" (a program and its arguments, run without a shell; empty by default, when
// nothing is started), since the desktops have no one keyboard program.

#include <QString>

#include <memory>

class QProcess;
class QWidget;

namespace TpWin32 {

class Keyboard {
public:
    Keyboard();
    virtual ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // An input device that is a keyboard on a physical bus (the i8042 controller, USB or Bluetooth).
    bool hasPhysicalKeyboard();
    void show();
    // Closes the keyboard the program opened; nothing when it opened none. bringToFront is the
    // platform's request to raise the keyboard's window first, which no desktop here grants.
    void hide(bool bringToFront);
    // Whether the keyboard program started by show still runs.
    bool findTouchKeyboardWindow() const;
    bool isShown() const { return m_shown; }

    // The test over the text of /proc/bus/input/devices.
    static bool hasPhysicalKeyboardIn(const QString& devices);

protected:
    // The kernel's list of input devices.
    virtual QString inputDevices();

private:
    std::unique_ptr<QProcess> m_process;
    bool m_shown = false;
};

// The focus rule: a text field getting the focus shows the keyboard unless a physical one is attached;
// focus leaving the text fields hides it.
bool isTextEntryWidget(const QWidget* widget);
void applyTouchKeyboardFocusRule(Keyboard& keyboard, QWidget* old, QWidget* now);

}  // namespace TpWin32
