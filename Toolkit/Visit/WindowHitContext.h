#pragma once
// omUI::WindowHitContext: the hit walk (kind 2). It starts at a point in the start item's logical
// coordinates; a layout whose frame holds the point moves the current point into its own coordinates
// before its children are asked. The first interactive item in list order whose frame holds the point
// is the hit; an interactive layout is hit too, but lets the walk go on into its children, and a
// child hit there replaces it. The layouts on the path to the hit are collected, innermost first.

#include <vector>

#include "Base/Linear/Vector2.h"
#include "Toolkit/Visit/LayoutItemVisitContext.h"

namespace omUI {

class WindowLayout;

class WindowHitContext : public ILayoutItemVisitContext {
public:
    WindowHitContext(const omLinear::Point2d& point, Window* window = nullptr);

    const omLinear::Point2d& startPoint() const { return m_startPoint; }
    const omLinear::Point2d& currentPoint() const { return m_currentPoint; }
    void setCurrentPoint(const omLinear::Point2d& point) { m_currentPoint = point; }
    // The current point as the walk tests it: each coordinate as int(v + 0.5).
    void roundedCurrentPoint(int& x, int& y) const;

    WindowLayoutItem* hitItem() const { return m_hitItem; }
    void setHitItem(WindowLayoutItem* item) { m_hitItem = item; }
    const std::vector<WindowLayout*>& layouts() const { return m_layouts; }
    void appendLayout(WindowLayout* layout) { m_layouts.push_back(layout); }

private:
    omLinear::Point2d m_startPoint;
    omLinear::Point2d m_currentPoint;
    std::vector<WindowLayout*> m_layouts;
    WindowLayoutItem* m_hitItem = nullptr;
};

}  // namespace omUI
