#pragma once
// omUI::RootWindowLayoutRep: the rep of a window's root layout, "window.layout.root.rep". It has no
// behaviour of its own; its colour is the window's background colour.

#include "Toolkit/Layout/WindowLayoutItemRep.h"

namespace omUI {

class RootWindowLayoutRep : public WindowLayoutItemRep {
public:
    RootWindowLayoutRep() : WindowLayoutItemRep("window.layout.root.rep") {}
};

}  // namespace omUI
