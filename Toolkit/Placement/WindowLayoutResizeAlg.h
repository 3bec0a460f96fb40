#pragma once
// omUI::WindowLayoutResizeAlg: keeps the children of a window's root layout in place on the screen
// while the window is resized. Children are placed from the root's bottom-left corner, so when the
// bottom or left edge moves they are shifted by the size change; when the top or right edge moves
// they stay where they are.

#include <cstdint>

#include "Base/ReferenceCount.h"

namespace omUI {

class Rectangle;
class WindowLayout;

class WindowLayoutResizeAlg : public om::ReferenceCount {
public:
    // Which edge or corner moved between the frames (compared within 1e-12): 1 top, 2 bottom, 3 left,
    // 4 right, 5 top-left, 6 bottom-left, 7 top-right, 8 bottom-right, 0 anything else.
    static std::int32_t resizeEdgeCode(const Rectangle& oldFrame, const Rectangle& newFrame);

    // Shifts the root's visible direct children for the moved edge by the change of the root's pixel
    // size, then gives the root the new size.
    void resize(WindowLayout* root, const Rectangle& oldFrame, const Rectangle& newFrame);
};

}  // namespace omUI
