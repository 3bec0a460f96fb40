#pragma once
// omUI::Rectangle: origin and size in doubles, in the toolkit's orientation (origin bottom-left, y
// upwards). Negative sizes are kept as they are. Containment is half-open: a rectangle holds its left
// and bottom edges but not its right and top ones.

#include "Base/Linear/Vector2.h"

namespace omUI {

class DumpFile;

class Rectangle {
public:
    Rectangle() = default;
    Rectangle(const Rectangle&) = default;
    Rectangle(const omLinear::Point2d& origin, const omLinear::Vector2d& size) : m_origin(origin), m_size(size) {}
    Rectangle(double x, double y, double width, double height) : m_origin(x, y), m_size(width, height) {}
    virtual ~Rectangle() = default;
    Rectangle& operator=(const Rectangle&) = default;

    void set(double x, double y, double width, double height);
    void setOrigin(const omLinear::Point2d& origin) { m_origin = origin; }
    void setSize(const omLinear::Vector2d& size) { m_size = size; }

    double x() const { return m_origin.x; }
    double y() const { return m_origin.y; }
    double width() const { return m_size.x; }
    double height() const { return m_size.y; }
    const omLinear::Point2d& origin() const { return m_origin; }
    const omLinear::Vector2d& size() const { return m_size; }

    // Origins and sizes compared exactly.
    bool operator==(const Rectangle& other) const;
    bool operator!=(const Rectangle& other) const { return !(*this == other); }

    // x <= px < x + width and y <= py < y + height.
    bool containsPoint(const omLinear::Point2d& point) const;
    // Holds the other's origin and its far corner, both half-open: a rectangle reaching this one's
    // right or top edge is not contained, this one itself included.
    bool containsRect(const Rectangle& other) const;
    // Without an overlap of positive area, false and result unchanged (touching rectangles do not
    // intersect); otherwise result becomes the overlap and the answer is that it is not empty.
    bool intersect(const Rectangle& other, Rectangle& result) const;
    // The smallest rectangle holding both; true when it is not empty.
    bool unite(const Rectangle& other, Rectangle& result) const;
    // Width and height both within 1e-12 of 0 (one zero side alone is not empty).
    bool isEmpty() const;

    // "Rectangle 0x... <label>:" at the level, then origin and size one level deeper.
    void dump(DumpFile& file, int level, const char* label) const;

private:
    omLinear::Point2d m_origin;
    omLinear::Vector2d m_size;
};

}  // namespace omUI
