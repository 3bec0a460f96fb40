#include "Toolkit/Visit/WindowHitContext.h"

namespace omUI {

WindowHitContext::WindowHitContext(const omLinear::Point2d& point, Window* window)
    : ILayoutItemVisitContext(kHit, window), m_startPoint(point), m_currentPoint(point) {}

void WindowHitContext::roundedCurrentPoint(int& x, int& y) const {
    // Truncation after adding one half, as the walk has always rounded (-0.4 gives 0, -0.6 gives 0).
    x = int(m_currentPoint.x + 0.5);
    y = int(m_currentPoint.y + 0.5);
}

}  // namespace omUI
