#pragma once
// omUI::WindowStyle: how a toolkit window's platform window looks and behaves: the four corner
// extents in pixels (the radii of its background shape; resizable panes use 5), its opacity (the
// platform window is translucent below 1), whether it follows the program's main window when that
// moves, and one more behaviour flag (set by default; popup menus and vertically resizable panes
// clear it; nothing in the program reads it).

#include <cstdint>

#include "Base/ReferenceCount.h"

namespace omUI {

class WindowStyle : public om::ReferenceCount {
public:
    WindowStyle() = default;

    std::int32_t topLeftExtent() const { return m_topLeft; }
    std::int32_t bottomLeftExtent() const { return m_bottomLeft; }
    std::int32_t topRightExtent() const { return m_topRight; }
    std::int32_t bottomRightExtent() const { return m_bottomRight; }
    void setCornerExtents(std::int32_t topLeft, std::int32_t bottomLeft, std::int32_t topRight,
                          std::int32_t bottomRight) {
        m_topLeft = topLeft;
        m_bottomLeft = bottomLeft;
        m_topRight = topRight;
        m_bottomRight = bottomRight;
    }

    float opacity() const { return m_opacity; }
    void setOpacity(float opacity) { m_opacity = opacity; }
    bool followsMainWindow() const { return m_followsMainWindow != 0; }
    void setFollowsMainWindow(bool follows) { m_followsMainWindow = follows ? 1 : 0; }
    bool behaviourFlag() const { return m_behaviourFlag != 0; }
    void setBehaviourFlag(bool flag) { m_behaviourFlag = flag ? 1 : 0; }

private:
    std::int32_t m_topLeft = 0;
    std::int32_t m_bottomLeft = 0;
    std::int32_t m_topRight = 0;
    std::int32_t m_bottomRight = 0;
    float m_opacity = 1.0f;
    std::uint8_t m_followsMainWindow = 0;
    std::uint8_t m_behaviourFlag = 1;
};

}  // namespace omUI
