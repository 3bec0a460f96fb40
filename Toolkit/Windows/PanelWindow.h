#pragma once
// omUI::PanelWindow: a toolkit window whose platform window is a panel made by the factory; every
// own-drawn pane, panel and popup menu is one. The popup flag, set before the implementation is
// made, tells the platform how to make and present the native window. A panel window can run
// modally until one of its handlers ends the run.

#include <cstdint>

#include "Toolkit/Windows/Window.h"

namespace omUI {

class ToolkitPanelWindowImpl;

class PanelWindow : public Window {
public:
    PanelWindow() = default;

    bool isPanelWindow() const override { return true; }
    // Asks the factory for a panel implementation; binds and attaches the one that comes back. Nothing
    // without a factory or when it makes none.
    void createImplementation() override;
    // With an implementation: shown (not minimized, state flag clear, visible) and run modally, its
    // result the answer; 0 without one. Hidden afterwards in every case.
    virtual int runModal();
    virtual void endModal(int result);
    // Ends the modal run with 0.
    virtual void cancelModal();

    bool isPopup() const { return m_popup != 0; }
    void setPopup(bool popup) { m_popup = popup ? 1 : 0; }

private:
    std::int32_t m_popup = 0;
};

}  // namespace omUI
