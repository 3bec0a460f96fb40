/*
 * Arranges child items in a row or a column and passes visitors and scale changes down to them.
 * Layout first measures sizes from the innermost items outward, then hands out positions from the
 * root inward, and last fits the root's direct children to its size. Placing needs the sizes
 * stored by measuring, so that order matters. Positions are relative to the enclosing layout,
 * which is why a hit walk shifts the point before it enters the children.
 */
#include "Toolkit/Layout/WindowLayout.h"

#include <algorithm>
#include <vector>

#include "Toolkit/Geometry/Rounding.h"
#include "Toolkit/Visit/WindowHitContext.h"

namespace omUI {

WindowLayout::WindowLayout(const omString::CString& name, std::int32_t orientation)
    : WindowLayoutItem(name), m_orientation(orientation) {
    setInteractive(false);
}

WindowLayout::~WindowLayout() {
    // Releasing the children here means they go while this object's members still exist.
    clearItems();
}

void WindowLayout::setScaleFactor(float scale) {
    WindowLayoutItem::setScaleFactor(scale);
    for (const auto& child : m_children) {
        // Children get the value the base now holds, not the raw argument, so they match this
        // layout whatever the base made of it.
        child->setScaleFactor(scaleFactor());
    }
}

// The list takes a counted reference, and the item adopts this layout's scale at once. Null is
// handed back without touching the list. Nothing checks for duplicates: an item added twice is
// listed, measured and walked twice.
WindowLayoutItem* WindowLayout::addItem(WindowLayoutItem* item) {
    if (item != nullptr) {
        m_children.emplace_back(item);
        item->setScaleFactor(scaleFactor());
    }
    return item;
}

WindowLayoutItem* WindowLayout::prependItem(WindowLayoutItem* item) {
    if (item != nullptr) {
        m_children.emplace_front(item);
        item->setScaleFactor(scaleFactor());
    }
    return item;
}

bool WindowLayout::removeItem(WindowLayoutItem* item) {
    if (item == nullptr || std::find(m_children.begin(), m_children.end(), item) == m_children.end()) {
        return false;
    }
    // Holds the item until the list is consistent again, so its destruction cannot start in the
    // middle of remove_if. Every entry for the item goes, including duplicates.
    const om::RefPtr<WindowLayoutItem> keep(item);
    m_children.remove_if([item](const om::RefPtr<WindowLayoutItem>& child) { return child.get() == item; });
    return true;
}

void WindowLayout::clearItems() {
    // Emptied before the children go: a child's destruction may reach this layout again.
    std::list<om::RefPtr<WindowLayoutItem>> children;
    children.swap(m_children);
    children.clear();
}

// ---- walks ---------------------------------------------------------------------------------------------

bool WindowLayout::isPointOutside(const WindowHitContext& context) const {
    int x = 0;
    int y = 0;
    context.roundedCurrentPoint(x, y);
    Rectangle area = frame();
    // A root layout or one without a position is tested as if it began at 0,0; any other is tested
    // where its parent placed it.
    if (isRootLayout() || !hasPosition()) {
        area.setOrigin(omLinear::Point2d(0, 0));
    }
    return !area.containsPoint(omLinear::Point2d(x, y));
}

void WindowLayout::traverse(ILayoutItemVisitContext& context) {
    const bool hitWalk = context.kind() == ILayoutItemVisitContext::kHit;
    auto* hit = hitWalk ? static_cast<WindowHitContext*>(&context) : nullptr;
    if (hit != nullptr && isPointOutside(*hit)) {
        return;
    }
    WindowLayoutItem::traverse(context);
    if (!context.continueFlag()) {
        return;
    }
    WindowLayoutItem* hitBefore = nullptr;
    int a = 0;
    int b = 0;
    if (hit != nullptr) {
        // Read after the layout's own visit, so it includes a hit on this layout as well as one
        // recorded by an enclosing item.
        hitBefore = hit->hitItem();
        hit->roundedCurrentPoint(a, b);
        int px = 0;
        int py = 0;
        if (!isRootLayout()) {
            getPosition(px, py);
        }
        // Moves the point into the children's coordinates. With the layout at 10,20, a point of
        // 35,50 becomes 25,30; the root subtracts nothing.
        hit->setCurrentPoint(omLinear::Point2d(a - px, b - py));
    }
    // The walk may change the list (a custom visit may remove items): walk a copy that keeps them alive.
    const std::vector<om::RefPtr<WindowLayoutItem>> children(m_children.begin(), m_children.end());
    // The path holds this layout only while its children are visited, and the pop below runs even
    // when a child stops the walk.
    context.pushPath(this);
    for (const auto& child : children) {
        child->accept(context);
        if (!context.continueFlag()) {
            break;
        }
    }
    context.popPath();
    if (hit != nullptr) {
        if (hitBefore != nullptr && context.continueFlag()) {
            // A hit recorded before the children (this layout, or an enclosing interactive one) stands.
            context.setContinueFlag(false);
        }
        // The point is restored for the siblings still to come, or when no child made the hit. If
        // a child did and stopped the walk, the point stays in the shifted coordinates.
        if (context.continueFlag() || hit->hitItem() == nullptr || hitBefore != nullptr) {
            hit->setCurrentPoint(omLinear::Point2d(a, b));
        }
    }
}

// ---- layout --------------------------------------------------------------------------------------------

void WindowLayout::layout() {
    int width = 0;
    int height = 0;
    measure(width, height);
    placeItems();
    if (isRootLayout()) {
        fit();
    }
}

void WindowLayout::measure(int& width, int& height) {
    int w = 0;
    int h = 0;
    const bool horizontal = isHorizontal();
    for (const auto& child : m_children) {
        // A hidden child takes no room, and placeItems skips it as well.
        if (!child->isVisible()) {
            continue;
        }
        int cw = 0;
        int ch = 0;
        auto* childLayout = child->isLayout() ? dynamic_cast<WindowLayout*>(child.get()) : nullptr;
        if (childLayout != nullptr) {
            // A nested layout that already has a size is taken as it is; otherwise it is measured
            // here, which makes the pass recursive.
            if (!childLayout->pixelSize(cw, ch)) {
                childLayout->measure(cw, ch);
            }
        } else if (!child->pixelSize(cw, ch)) {
            continue;
        }
        const Margins m = child->pixelMargins();
        cw += m.left + m.right;
        ch += m.top + m.bottom;
        // Extents add up along the orientation and the largest one wins across it. In a row,
        // children of 50x20 and 30x40 with margins of 5 on each side count as 60x30 and 40x50,
        // giving 100x50.
        if (horizontal) {
            w += cw;
            h = std::max(h, ch);
        } else {
            h += ch;
            w = std::max(w, cw);
        }
    }
    // A nested layout's margins are added by its parent in the loop above; the root has no parent
    // to do so and adds its own.
    if (isRootLayout()) {
        const Margins m = pixelMargins();
        w += m.left + m.right;
        h += m.top + m.bottom;
    }
    int fixedWidth = 0;
    int fixedHeight = 0;
    fixedPixelSize(fixedWidth, fixedHeight);
    // Each axis is decided separately: a fixed size of 200x0 over content of 150x40 stores 200x40.
    setPixelSize(fixedWidth > 0 ? fixedWidth : w, fixedHeight > 0 ? fixedHeight : h);
    width = w;
    height = h;
}

void WindowLayout::placeItems() {
    int x = 0;
    int y = 0;
    // Nested layouts start at 0,0 because their own position already includes their margins.
    if (isRootLayout()) {
        const Margins m = pixelMargins();
        x = m.left;
        y = m.bottom;
    }
    const bool horizontal = isHorizontal();
    for (const auto& child : m_children) {
        int w = 0;
        int h = 0;
        if (!child->isVisible() || !child->pixelSize(w, h)) {
            continue;
        }
        const Margins m = child->pixelMargins();
        int px = 0;
        int py = 0;
        // A child that already has a position keeps it, and the running edge jumps to its far
        // side, so later children follow it.
        if (child->pixelPosition(px, py)) {
            if (horizontal) {
                x = px + w + m.right;
            } else {
                y = py + h + m.top;
            }
            continue;
        }
        // The bottom margin comes before the item and the top one after it, so in a column the
        // first child gets the lowest y. From y 0, a height of 20 with margins of 5 puts the child
        // at 5 and the next edge at 30.
        child->setPixelPosition(x + m.left, y + m.bottom);
        if (horizontal) {
            x += m.left + w + m.right;
        } else {
            y += m.bottom + h + m.top;
        }
        if (child->isLayout()) {
            if (auto* childLayout = dynamic_cast<WindowLayout*>(child.get())) {
                // Comes after the child's own position is set; its items are placed relative to
                // it.
                childLayout->placeItems();
            }
        }
    }
}

void WindowLayout::fit() {
    int rootWidth = 0;
    int rootHeight = 0;
    pixelSize(rootWidth, rootHeight);
    const bool single = m_children.size() == 1;
    for (const auto& child : m_children) {
        int cw = 0;
        int ch = 0;
        // A child without a size counts as 0x0, so it is never shrunk, but a lone one still
        // receives the root's size.
        if (!child->pixelSize(cw, ch)) {
            cw = 0;
            ch = 0;
        }
        // Sizes are clamped on each axis. In a root of 200x100 a child of 250x80 becomes 200x80;
        // if it is the only child, the next step makes it 200x100.
        if (cw > rootWidth || ch > rootHeight) {
            child->setPixelSize(std::min(cw, rootWidth), std::min(ch, rootHeight));
        }
        if (single && (cw != rootWidth || ch != rootHeight)) {
            child->setPixelSize(rootWidth, rootHeight);
        }
    }
}

}  // namespace omUI
