/*
 * Tests whether an edge or corner of a moving frame falls into a snap zone and works out the
 * offset that carries it to the zone's centre. The mode and edge pick the coordinate, which goes
 * to one of three local functions; a refusal leaves dx and dy as they were.
 */
#include "Toolkit/Placement/DockZone.h"

#include <cmath>

#include "Toolkit/Docking/DockAttribute.h"

namespace omUI {

namespace {

constexpr double kSnapTolerance = 1e-12;

bool withinClosed(double value, double low, double extent) {
    return low <= value && value <= low + extent;
}

// The offset that moves the coordinate onto the centre, 0 when it is there already.
double offsetTo(double centre, double coordinate) {
    const double offset = centre - coordinate;
    return std::fabs(offset) < kSnapTolerance ? 0.0 : offset;
}

}  // namespace

bool DockZone::snap(const Rectangle& frame, double& dx, double& dy, bool force) const {
    const double x = frame.x();
    const double y = frame.y();
    const double w = frame.width();
    const double h = frame.height();
    const double cx = zone.x() + zone.width() / 2;
    const double cy = zone.y() + zone.height() / 2;
    const double zx = zone.x();
    const double zy = zone.y();

    const auto snapCorner = [&](double cornerX, double cornerY) {
        if (!force && !zone.containsPoint(omLinear::Point2d(cornerX + dx, cornerY + dy))) {
            return false;
        }
        // Both distances have to be under the tolerance to give zeros; otherwise both offsets are
        // set as computed, tiny ones included.
        if (std::fabs(cx - cornerX) < kSnapTolerance && std::fabs(cy - cornerY) < kSnapTolerance) {
            dx = 0;
            dy = 0;
        } else {
            dx = cx - cornerX;
            dy = cy - cornerY;
        }
        return true;
    };
    // Changes dy alone. The new offset counts from the frame, not from the old dy: with a zone at
    // y 90 and height 20, an edge at 90 with dy 5 is tested at 95 and gets dy = 100 - 90 = 10.
    const auto snapY = [&](double edgeY) {
        if (!force && !withinClosed(edgeY + dy, zy, zone.height())) {
            return false;
        }
        dy = offsetTo(cy, edgeY);
        return true;
    };
    const auto snapX = [&](double edgeX) {
        if (!force && !withinClosed(edgeX + dx, zx, zone.width())) {
            return false;
        }
        dx = offsetTo(cx, edgeX);
        return true;
    };

    // y grows upwards, so the frame's top is y + h. Aligned zones pair like edges.
    if (mode == kDockAligned) {
        switch (edge) {
        case kDockTopLeft:
            return snapCorner(x, y + h);
        case kDockBottomLeft:
            return snapCorner(x, y);
        case kDockTopRight:
            return snapCorner(x + w, y + h);
        case kDockBottomRight:
            return snapCorner(x + w, y);
        case kDockTop:
            return snapY(y + h);
        case kDockBottom:
            return snapY(y);
        case kDockLeft:
            return snapX(x);
        case kDockRight:
            return snapX(x + w);
        default:
            return false;
        }
    }
    // Stacked zones pair opposite edges. Other edges and modes give false even with force.
    if (mode == kDockStacked) {
        switch (edge) {
        case kDockTop:  // standing on the target's top
            return snapY(y);
        case kDockBottom:  // hanging below the target's bottom
            return snapY(y + h);
        default:
            return false;
        }
    }
    return false;
}

}  // namespace omUI
