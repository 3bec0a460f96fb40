/*
 * Runs the main frame without a document. The frame reports to FrameSide, which passes paths and
 * the show request on to the controller and answers the remaining calls with nothing to do.
 */
#include "App/Shell/ShellFrameController.h"

#include <QString>

#include "App/Shell/Win32Application.h"
#include "App/Windows/FrameController.h"
#include "App/Windows/PindleWindow.h"
#include "XML/MessageDialog.h"
#include "native/Windows.h"

class TpShellFrameController::FrameSide final : public TpFrameController {
public:
    explicit FrameSide(TpShellFrameController& owner) : m_owner(owner) {}
    // Answering true lets the close go ahead, as no document could object.
    bool closeDocument(bool) override { return true; }
    void showMainWindow() override {
        if (void* window = m_owner.mainWindowHandle()) {
            native::ShowWindow(static_cast<native::HWND>(window), native::SW_SHOW);
        }
    }
    void openPath(const omString::IString& path) override { m_owner.openPath(path); }
    void openDroppedFiles(const std::vector<omString::IString>& paths) override {
        for (const omString::IString& path : paths) {
            m_owner.openPath(path);
        }
    }
    void insertSnapshot(const std::vector<unsigned char>&) override {}
    std::vector<omString::IString> recentFiles() override { return {}; }
    void wheelAt(int, int, int) override {}
    void flushTabletQueue() override {}
    void displayScaleUpdated() override {}
    void saveDocumentAs() override {}

private:
    TpShellFrameController& m_owner;
};

TpShellFrameController::TpShellFrameController() : m_frameSide(std::make_unique<FrameSide>(*this)) {}

// The frame holds a plain pointer to m_frameSide, so it must go first. reset clears m_frame before
// deleting the window, so mainWindowHandle answers null during the teardown.
TpShellFrameController::~TpShellFrameController() { m_frame.reset(); }

bool TpShellFrameController::createWindows() {
    m_frame = std::make_unique<TpWin32PindleWindow>(m_frameSide.get());
    if (!m_frame->create()) {
        // A failed frame is dropped at once, so mainWindowHandle answers null afterwards.
        m_frame.reset();
        return false;
    }
    m_frameSide->showMainWindow();
    return true;
}

bool TpShellFrameController::openPath(const omString::IString& path) {
    // The bytes stay in a named variable because startupPhase receives a pointer into them.
    const QByteArray phase = "open path " + omStringToQString(path).toUtf8();
    startupPhase(phase.constData());
    return false;
}

void* TpShellFrameController::mainWindowHandle() { return m_frame != nullptr ? m_frame->handle() : nullptr; }
