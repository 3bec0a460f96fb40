#pragma once
// omUI::IWindowPosAlg: a position algorithm of a toolkit window. adjustMove is asked with the move
// (in desktop pixels) that is about to happen and may change it or refuse it; afterMove runs after the
// window's frame changed. A window's list asks adjustMove of each in order until one refuses, and
// afterMove of each in order until one answers true.

#include "Base/ReferenceCount.h"

namespace omUI {

class Window;

class IWindowPosAlg : public om::ReferenceCount {
public:
    virtual bool adjustMove(Window* window, double& dx, double& dy) = 0;
    virtual bool afterMove(Window* window);
};

}  // namespace omUI
