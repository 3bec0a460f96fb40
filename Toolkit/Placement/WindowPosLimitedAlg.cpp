#include "Toolkit/Placement/WindowPosLimitedAlg.h"

#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Placement/WindowPosDockAlg.h"
#include "Toolkit/Windows/Window.h"

namespace omUI {

namespace {

// Edges count as inside: a frame pushed flush against the area's right or top edge is inside it,
// so the next move in that direction is stopped again rather than let through.
bool holdsClosed(const Rectangle& area, const Rectangle& frame) {
    return area.x() <= frame.x() && frame.x() + frame.width() <= area.x() + area.width() && area.y() <= frame.y() &&
           frame.y() + frame.height() <= area.y() + area.height();
}

// One coordinate of the clamp: the offset that keeps [start, start + extent) within the area's span.
double clampAxis(double areaStart, double areaExtent, double start, double extent, double offset, bool inside) {
    const double areaEnd = areaStart + areaExtent;
    if (inside) {
        const double moved = start + offset;
        if (moved >= areaStart && moved + extent <= areaEnd) {
            return offset;
        }
        return moved > areaStart ? areaEnd - extent - start : areaStart - start;
    }
    if (start < areaStart) {
        return areaStart - start;
    }
    if (start + extent > areaEnd) {
        return areaEnd - extent - start;
    }
    return offset;
}

}  // namespace

bool WindowPosLimitedAlg::adjustMove(Window* window, double& dx, double& dy) {
    if (window == nullptr || window->isMinimized() || !window->isVisible()) {
        return false;
    }
    const Rectangle frame = window->pixelFrame();
    Rectangle area;
    if (limitArea(area)) {
        return clampMove(area, frame, dx, dy);
    }
    Rectangle other;
    if (hasOtherArea(other)) {
        return clampMoveOther(other, frame, dx, dy);
    }
    return true;
}

bool WindowPosLimitedAlg::limitArea(Rectangle& area) {
    return WindowPosDockAlg::mainWindowDockArea(area);
}

bool WindowPosLimitedAlg::hasOtherArea(Rectangle&) {
    return false;
}

bool WindowPosLimitedAlg::clampMove(const Rectangle& area, const Rectangle& frame, double& dx, double& dy) {
    if (frame.width() > area.width() || frame.height() > area.height()) {
        return false;
    }
    const Rectangle moved(frame.x() + dx, frame.y() + dy, frame.width(), frame.height());
    if (holdsClosed(area, moved)) {
        return true;
    }
    const bool inside = holdsClosed(area, frame);
    dx = clampAxis(area.x(), area.width(), frame.x(), frame.width(), dx, inside);
    dy = clampAxis(area.y(), area.height(), frame.y(), frame.height(), dy, inside);
    return true;
}

bool WindowPosLimitedAlg::clampMoveOther(const Rectangle&, const Rectangle&, double&, double&) {
    return true;
}

}  // namespace omUI
