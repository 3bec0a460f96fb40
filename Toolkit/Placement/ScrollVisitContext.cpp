/*
 * Moves each visible direct child of the root by the negated offset; the path length rules out
 * deeper items, which move with their parents.
 */
#include "Toolkit/Placement/ScrollVisitContext.h"

#include "Toolkit/Layout/WindowLayoutItem.h"

namespace omUI {

ScrollVisitContext::ScrollVisitContext(WindowLayoutItem* root, double dx, double dy)
    : IWindowCustomVisitContext(kId), m_root(root), m_dx(dx), m_dy(dy) {}

void ScrollVisitContext::visit(WindowLayoutItem* item) {
    if (item == m_root || !item->isVisible() || path().size() > 2) {
        return;
    }
    const Rectangle pixels = item->pixelFrame();
    item->setPixelPosition(int(pixels.x() - m_dx), int(pixels.y() - m_dy));
}

}  // namespace omUI
