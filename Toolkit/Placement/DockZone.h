#pragma once
// omUI::DockZone: one snap zone of the dock algorithm: a band of twice the snap distance across an
// edge of a target, or a square of that side around a corner, with the place it stands for and its
// mode (0 aligned, 1 stacked on the target's top or bottom).

#include <cstdint>

#include "Toolkit/Geometry/Rectangle.h"

namespace omUI {

class Window;

struct DockZone {
    Rectangle zone;
    std::int32_t edge = 0;
    std::int32_t mode = 0;
    Window* target = nullptr;

    // Tests the frame where the offsets would put it and, when the edge or corner that the zone
    // stands for lies in the zone, sets the offset(s) that bring it onto the zone's centre line or
    // centre (0 when already within 1e-12); true then. Corners are tested half-open, edge bands
    // closed and only across the edge; force makes every test succeed.
    bool snap(const Rectangle& frame, double& dx, double& dy, bool force) const;
};

}  // namespace omUI
