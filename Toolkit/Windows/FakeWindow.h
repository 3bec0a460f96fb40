#pragma once
// omUI::FakeWindow: a toolkit window that stands for a native window the toolkit did not make. The
// platform binds its implementation first (bindImplementation); createImplementation only attaches it.

#include "Toolkit/Windows/Window.h"

namespace omUI {

class FakeWindow : public Window {
public:
    FakeWindow() = default;

    // attachImplementation; nothing while no implementation is bound.
    void createImplementation() override;
};

}  // namespace omUI
