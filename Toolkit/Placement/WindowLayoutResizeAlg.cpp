/*
 * Derives from two window frames which edge or corner was dragged, then walks the root layout so
 * that its direct children are shifted to suit. The walk uses the root's old pixel size, and the
 * new size is set after it.
 */
#include "Toolkit/Placement/WindowLayoutResizeAlg.h"

#include <cmath>

#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Geometry/Rounding.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Placement/ResizeVisitContext.h"

namespace omUI {

namespace {

bool sameFrameValue(double a, double b) {
    return std::fabs(a - b) < 1e-12;
}

}  // namespace

std::int32_t WindowLayoutResizeAlg::resizeEdgeCode(const Rectangle& o, const Rectangle& n) {
    const bool sameX = sameFrameValue(o.x(), n.x());
    const bool sameY = sameFrameValue(o.y(), n.y());
    const bool sameRight = sameFrameValue(o.x() + o.width(), n.x() + n.width());
    const bool sameTop = sameFrameValue(o.y() + o.height(), n.y() + n.height());
    // A moved horizontal edge leaves the x centre alone, so this is tested before the corners.
    // From (0, 0, 100, 100) to (0, -20, 100, 120) the centre stays at 50 and y differs, giving 2.
    // Equal frames give 1.
    if (sameFrameValue(o.x() + o.width() / 2, n.x() + n.width() / 2)) {
        return sameY ? 1 : 2;
    }
    if (sameFrameValue(o.y() + o.height() / 2, n.y() + n.height() / 2)) {
        return sameX ? 4 : 3;
    }
    if (sameX && sameY) {
        return 7;
    }
    if (sameRight && sameTop) {
        return 6;
    }
    if (sameX && sameTop) {
        return 8;
    }
    if (sameRight && sameY) {
        return 5;
    }
    return 0;
}

void WindowLayoutResizeAlg::resize(WindowLayout* root, const Rectangle& oldFrame, const Rectangle& newFrame) {
    if (root == nullptr) {
        return;
    }
    const Rectangle pixels = root->pixelFrame();
    // Measured against the root's own pixel size, not oldFrame, so the root ends at newFrame's
    // size.
    const double dx = newFrame.width() - pixels.width();
    const double dy = newFrame.height() - pixels.height();
    om::RefPtr<ResizeVisitContext> context(new ResizeVisitContext(root, resizeEdgeCode(oldFrame, newFrame), dx, dy));
    root->accept(*context);
    root->setPixelSize(roundToInt(pixels.width() + dx), roundToInt(pixels.height() + dy));
}

}  // namespace omUI
