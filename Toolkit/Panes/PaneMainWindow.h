#pragma once
// TpFakeMainWindow: the program's main-window proxy, the toolkit window that stands for the Qt main
// frame so that panes can dock to it, take it as their owner and be placed against it. Its one duty of
// its own: when it goes, every own-drawn pane goes first, so that no pane outlives the window it is
// docked to.
//
// installFakeMainWindow: made once, before the Qt application exists, and handed to the toolkit
// factory as its main window. It makes no Qt object; the back-end attaches it to the frame later.

#include "Toolkit/Windows/FakeMainWindow.h"

class TpFakeMainWindow : public omUI::FakeMainWindow {
public:
    TpFakeMainWindow() = default;
    // TpPaneMgr::releaseAll, then the window itself.
    ~TpFakeMainWindow() override;
};

// The first call makes the proxy and installs it (once, also when threads race); later calls do
// nothing. Nothing without an installed factory.
void installFakeMainWindow();
