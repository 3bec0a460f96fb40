#pragma once
// omUI::WinToolkitImpl: the second base of every implementation of the Windows back-end that owns a
// native window. Portable code reaches it with a dynamic_cast of an implementation pointer (an edit
// box asks its window's implementation where to put its control).

#include "native/Types.h"

namespace omUI {

class WinToolkitImpl {
public:
    virtual ~WinToolkitImpl() = default;
    virtual native::HWND nativeHandle() = 0;
    // The window into which native child controls are put; null by default.
    virtual native::HWND nativeControlsParent() { return nullptr; }
};

}  // namespace omUI
