#pragma once
// The on-screen keyboard that an edit box starts while it has the focus on a machine without a
// physical keyboard. The application shell installs the maker of its keyboard; without one no
// keyboard is ever started.

#include <memory>

namespace omUI {

class TouchKeyboard {
public:
    virtual ~TouchKeyboard() = default;
    virtual bool hasPhysicalKeyboard() = 0;
    virtual void show() = 0;
    // Closes a keyboard this object started.
    virtual void hide(bool bringToFront) = 0;
};

using TouchKeyboardMaker = std::unique_ptr<TouchKeyboard> (*)();
void setTouchKeyboardMaker(TouchKeyboardMaker maker);
// A new keyboard of the installed maker, or null.
std::unique_ptr<TouchKeyboard> makeTouchKeyboard();

}  // namespace omUI
