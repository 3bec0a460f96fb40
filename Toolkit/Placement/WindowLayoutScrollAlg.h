#pragma once
// omUI::WindowLayoutScrollAlg: moves the children of a window's root layout against a change of the
// window's origin, so that they scroll with it; the root's size is not touched.

#include "Base/ReferenceCount.h"

namespace omUI {

class Rectangle;
class WindowLayout;

class WindowLayoutScrollAlg : public om::ReferenceCount {
public:
    void scroll(WindowLayout* root, const Rectangle& oldFrame, const Rectangle& newFrame);
};

}  // namespace omUI
