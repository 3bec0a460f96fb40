#pragma once
// The program's main window until the document window controller exists: the main frame alone, with no
// document. A path handed to it is noted in the phase log and not opened; closing the frame has nothing to
// save. The document window controller takes its place in the application object's steps when it lands.

#include <memory>

#include "App/Application/ApplicationSeams.h"

class TpWin32PindleWindow;

class TpShellFrameController final : public TpMainWindowController {
public:
    TpShellFrameController();
    ~TpShellFrameController() override;

    bool createWindows() override;
    bool openPath(const omString::IString& path) override;
    void* mainWindowHandle() override;

private:
    class FrameSide;
    std::unique_ptr<FrameSide> m_frameSide;
    std::unique_ptr<TpWin32PindleWindow> m_frame;
};
