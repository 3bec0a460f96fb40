#pragma once
// omUI::WindowLayout: the container of a layout tree, a layout item with an ordered list of children
// and an orientation. 0 is horizontal (children side by side, left to right); any other value is
// vertical (children stacked from the bottom upwards, so a list adds its bottom entry first).
//
// Laying out measures every layout from its children's pixel sizes and margins, places the children
// one after the other along the orientation, and for a window's root layout fits the children into
// the root. All of it is in whole pixels. Positions and sizes that are already set are kept: a child
// with a position stays where it is (the next child follows it), a child layout with a size is not
// measured again. There is no centring and no stretching across the orientation.
//
// The layout holds one reference on each child; the list order is the order of placement, of walks
// and of hit testing (the first child that holds a point wins).

#include <cstdint>
#include <list>

#include "Base/ReferenceCount.h"
#include "Toolkit/Layout/WindowLayoutItem.h"

namespace omUI {

class WindowLayout : public WindowLayoutItem {
public:
    enum Orientation : std::int32_t { kHorizontal = 0, kVertical = 1 };

    // Not interactive.
    WindowLayout(const omString::CString& name, std::int32_t orientation);
    // Releases every child.
    ~WindowLayout() override;

    bool isLayout() const override { return true; }
    // The item's own behaviour, then every child's with the layout's factor, in list order.
    void setScaleFactor(float scale) override;
    // Hit walks skip a layout whose frame does not hold the point. The layout is handled before its
    // children; a hit walk moves the current point into the layout's coordinates for them and keeps
    // it there only when one of them was hit.
    void traverse(ILayoutItemVisitContext& context) override;
    // False; the root layout of a window answers true.
    virtual bool isRootLayout() const { return false; }
    // The layout's logical frame (origin (0, 0) for a root layout) does not hold the context's
    // current point, rounded as the hit walk rounds it.
    virtual bool isPointOutside(const WindowHitContext& context) const;

    // Append or insert at the front, taking a reference and passing the layout's scale factor; answer
    // the item.
    WindowLayoutItem* addItem(WindowLayoutItem* item);
    WindowLayoutItem* prependItem(WindowLayoutItem* item);
    // False when the item is not a child; otherwise every entry of it goes and the layout's
    // reference with it (the item is destroyed when that was the last one).
    bool removeItem(WindowLayoutItem* item);
    void clearItems();
    const std::list<om::RefPtr<WindowLayoutItem>>& items() const { return m_children; }
    int itemCount() const { return int(m_children.size()); }

    std::int32_t orientation() const { return m_orientation; }
    void setOrientation(std::int32_t orientation) { m_orientation = orientation; }
    bool isHorizontal() const { return m_orientation == kHorizontal; }

    // Measure, place and, for a root layout, fit.
    void layout();
    // Measures the content from the visible children, measuring child layouts that have no size yet,
    // sets the layout's pixel size (its fixed size where that is above 0) and answers the measured
    // content size, also where a fixed size replaced it.
    void measure(int& width, int& height);
    // Places the visible children that have a size and no position, then their own children.
    void placeItems();
    // Root layout: a child larger than the root shrinks to it; a single child takes the root's size.
    void fit();

private:
    std::list<om::RefPtr<WindowLayoutItem>> m_children;
    std::int32_t m_orientation;
};

}  // namespace omUI
