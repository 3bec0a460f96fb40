#pragma once
// omUI::WindowResizeLimitedAlg: the hook of a resize limit; it changes nothing. Available to windows;
// no window of the program installs it.

#include "Base/ReferenceCount.h"

namespace omUI {

class Window;

class WindowResizeLimitedAlg : public om::ReferenceCount {
public:
    // False for a minimized or invisible window, else true.
    virtual bool adjust(Window* window);
};

}  // namespace omUI
