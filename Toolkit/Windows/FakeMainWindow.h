#pragma once
// omUI::FakeMainWindow: the toolkit window that stands for the application's main window, so that
// panes can dock to it. Its frame is the main window's; its insets (logical units: the height of the
// caption, menu bar and frame at the top, the side and bottom frames) mark off the client area that
// the docking code offers as the main window's dock area. The platform sets them from the main
// window's monitor once it is attached; until then they are 50, 0 and 0.

#include <cstdint>

#include "Toolkit/Windows/FakeWindow.h"

namespace omUI {

class FakeMainWindow : public FakeWindow {
public:
    static constexpr std::int32_t kDefaultTopInset = 50;

    FakeMainWindow() = default;

    // Installs the dock algorithm (once), so that windows dock to the main window and follow it.
    void initialize() override;

    std::int32_t topInset() const { return m_topInset; }
    std::int32_t sideInset() const { return m_sideInset; }
    std::int32_t bottomInset() const { return m_bottomInset; }
    void setTopInset(std::int32_t inset) { m_topInset = inset; }
    void setFrameInsets(std::int32_t side, std::int32_t bottom) {
        m_sideInset = side;
        m_bottomInset = bottom;
    }

private:
    std::int32_t m_topInset = kDefaultTopInset;
    std::int32_t m_sideInset = 0;
    std::int32_t m_bottomInset = 0;
};

}  // namespace omUI
