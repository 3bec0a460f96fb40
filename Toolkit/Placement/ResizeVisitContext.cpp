/*
 * Keeps layout items in step with a resize: visit shifts an item's pixel position by the drag
 * offset, on the axes that the edge code selects.
 */
#include "Toolkit/Placement/ResizeVisitContext.h"

#include "Toolkit/Geometry/Rounding.h"
#include "Toolkit/Layout/WindowLayoutItem.h"

namespace omUI {

ResizeVisitContext::ResizeVisitContext(WindowLayoutItem* root, std::int32_t edgeCode, double dx, double dy)
    : IWindowCustomVisitContext(kId), m_root(root), m_edgeCode(edgeCode), m_dx(dx), m_dy(dy) {}

void ResizeVisitContext::visit(WindowLayoutItem* item) {
    // The root, hidden items and items visited with a path longer than two stay put.
    if (item == m_root || !item->isVisible() || path().size() > 2) {
        return;
    }
    double shiftX = 0;
    double shiftY = 0;
    switch (m_edgeCode) {
    case 2:  // bottom edge
    case 8:  // bottom-right corner
        shiftY = m_dy;
        break;
    case 3:  // left edge
    case 5:  // top-left corner
        shiftX = m_dx;
        break;
    case 6:  // bottom-left corner
        shiftX = m_dx;
        shiftY = m_dy;
        break;
    // Codes outside the cases above leave the position untouched.
    default:
        return;
    }
    const Rectangle pixels = item->pixelFrame();
    item->setPixelPosition(roundToInt(pixels.x() + shiftX), roundToInt(pixels.y() + shiftY));
}

}  // namespace omUI
