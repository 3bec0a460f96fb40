/*
 * Implements the rectangle arithmetic that docking and layout code can build on: containment,
 * overlap, union and a debug dump. Sides are computed as origin plus size, with no reordering for
 * negative sizes. intersect and unite work out all sides in locals before writing, so the result
 * may be one of the operands.
 */
#include "Toolkit/Geometry/Rectangle.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>

#include "Toolkit/Core/DumpFile.h"
#include "Toolkit/Geometry/Rounding.h"

namespace omUI {

void Rectangle::set(double x, double y, double width, double height) {
    m_origin = omLinear::Point2d(x, y);
    m_size = omLinear::Vector2d(width, height);
}

bool Rectangle::operator==(const Rectangle& other) const {
    return m_origin == other.m_origin && m_size == other.m_size;
}

bool Rectangle::containsPoint(const omLinear::Point2d& point) const {
    return x() <= point.x && point.x < x() + width() && y() <= point.y && point.y < y() + height();
}

bool Rectangle::containsRect(const Rectangle& other) const {
    // Inside (0, 0, 10, 10), a rectangle (5, 5, 4, 4) is contained, but (5, 5, 5, 5) is not,
    // because its far corner lies at 10.
    return containsPoint(other.origin()) &&
           containsPoint(omLinear::Point2d(other.x() + other.width(), other.y() + other.height()));
}

bool Rectangle::intersect(const Rectangle& other, Rectangle& result) const {
    const double right = x() + width();
    const double top = y() + height();
    const double otherRight = other.x() + other.width();
    const double otherTop = other.y() + other.height();
    // The equal cases count as apart, so rectangles that share just an edge leave here with result
    // untouched.
    if (otherRight <= x() || other.x() >= right || otherTop <= y() || other.y() >= top) {
        return false;
    }
    const double left = std::max(x(), other.x());
    const double bottom = std::max(y(), other.y());
    // (0, 0, 10, 10) and (6, 4, 10, 3) give left 6, bottom 4, width 10 - 6 = 4 and height 7 - 4 =
    // 3.
    result.set(left, bottom, std::min(right, otherRight) - left, std::min(top, otherTop) - bottom);
    return !result.isEmpty();
}

bool Rectangle::unite(const Rectangle& other, Rectangle& result) const {
    // Empty operands are not skipped; their origin still stretches the union. (0, 0, 0, 0) with
    // (5, 5, 2, 2) gives (0, 0, 7, 7).
    const double left = std::min(x(), other.x());
    const double bottom = std::min(y(), other.y());
    const double right = std::max(x() + width(), other.x() + other.width());
    const double top = std::max(y() + height(), other.y() + other.height());
    result.set(left, bottom, right - left, top - bottom);
    return !result.isEmpty();
}

bool Rectangle::isEmpty() const {
    return std::fabs(width()) < kLogicalTolerance && std::fabs(height()) < kLogicalTolerance;
}

void Rectangle::dump(DumpFile& file, int level, const char* label) const {
    const auto address = reinterpret_cast<std::uintptr_t>(this);
    // Two hex digits for each pointer byte, so 8-byte pointers are padded to 16 digits.
    const int width = int(sizeof(void*) * 2);
    if (label != nullptr) {
        file.print(level, "Rectangle 0x%0*" PRIxPTR " %s:\n", width, address, label);
    } else {
        file.print(level, "Rectangle 0x%0*" PRIxPTR ":\n", width, address);
    }
    file.print(level + 1, "Origin = (%f, %f)\n", x(), y());
    // The local named width hides the method, hence the explicit this.
    file.print(level + 1, "Size = (%f, %f)\n", this->width(), height());
}

}  // namespace omUI
