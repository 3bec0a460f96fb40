/*
 * Keeps a docked window at a fixed distance from its target. rememberOffset measures the distance
 * between the same corner of both frames, and followTarget applies it after the target has moved.
 * Both pick the corner from one table, so they stay inverse only while the edges value is
 * unchanged between them.
 */
#include "Toolkit/Docking/DockAttribute.h"

#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Platform/Factory.h"

namespace omUI {

namespace {

// The target's reference corner of a place: which of its sides the offset is measured from.
struct ReferenceCorner {
    bool right;  // the target's right side, else its left
    bool top;    // the target's top side, else its bottom
};

bool referenceCornerOf(std::int32_t edges, ReferenceCorner& corner) {
    // Whole values are matched, not bits: a mask such as 5 (top and left) finds no corner, and
    // both callers then change nothing.
    switch (edges) {
    case kDockTop:
    case kDockLeft:
    case kDockTopLeft:
        corner = {false, true};
        return true;
    case kDockBottom:
    case kDockBottomLeft:
        corner = {false, false};
        return true;
    case kDockRight:
    case kDockTopRight:
        corner = {true, true};
        return true;
    case kDockBottomRight:
        corner = {true, false};
        return true;
    default:
        return false;
    }
}

}  // namespace

DockAttribute::DockAttribute(Window* target, std::int32_t mode, std::int32_t edges)
    : m_target(target), m_mode(mode), m_edges(edges), m_targetKind(targetKindOf(target)) {}

// A null target or a missing factory gives the "other" kind. setTarget does not run this again, so
// an attribute keeps its kind until setTargetKind.
std::int32_t DockAttribute::targetKindOf(const Window* target) {
    Factory* factory = Factory::instance();
    if (factory != nullptr && target != nullptr) {
        if (target == factory->mainWindow()) {
            return kMainWindowTarget;
        }
        if (target == factory->secondWindow()) {
            return kSecondWindowTarget;
        }
    }
    return kOtherWindowTarget;
}

void DockAttribute::followTarget(const Rectangle& targetFrame, Rectangle& windowFrame) const {
    ReferenceCorner corner;
    if (!referenceCornerOf(m_edges, corner)) {
        return;
    }
    // The window's width is subtracted because the offset joins right sides while the origin is a
    // left side. With a target at x 120, width 200, an offset of -10 and a window 50 wide, x is
    // 120 + 200 - 10 - 50 = 260.
    const double x = corner.right
                         ? targetFrame.x() + targetFrame.width() + m_offset.x - windowFrame.width()
                         : targetFrame.x() + m_offset.x;
    const double y = corner.top
                         ? targetFrame.y() + targetFrame.height() + m_offset.y - windowFrame.height()
                         : targetFrame.y() + m_offset.y;
    windowFrame.setOrigin(omLinear::Point2d(x, y));
}

void DockAttribute::rememberOffset(const Rectangle& windowFrame, const Rectangle& targetFrame) {
    ReferenceCorner corner;
    if (!referenceCornerOf(m_edges, corner)) {
        return;
    }
    // Right side against right side: a window at 240, width 50, and a target at 100, width 200,
    // give 290 - 300 = -10.
    const double dx = corner.right ? (windowFrame.x() + windowFrame.width()) - (targetFrame.x() + targetFrame.width())
                                   : windowFrame.x() - targetFrame.x();
    const double dy = corner.top ? (windowFrame.y() + windowFrame.height()) - (targetFrame.y() + targetFrame.height())
                                 : windowFrame.y() - targetFrame.y();
    m_offset = omLinear::Vector2d(dx, dy);
}

}  // namespace omUI
