/*
 * Dresses the scroll bar's parts from picture tables, tracks the visible rectangle of registered
 * layouts, runs clearing walks over item trees and finds an item's frame in its window. The layout
 * registry is a flat list searched by pointer, and the stored rectangle is the state that resize
 * and scroll share: each starts from it and replaces it when done. The walks and the frame lookup
 * work alike, as a reference-counted context is handed to a layout's accept and does its work item
 * by item.
 */
#include "Toolkit/Panes/PaneScrolling.h"

#include <algorithm>

#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"
#include "Toolkit/Panes/PaneImage.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Placement/WindowLayoutResizeAlg.h"
#include "Toolkit/Placement/WindowLayoutScrollAlg.h"
#include "Toolkit/Visit/ItemFindContext.h"
#include "Toolkit/Windows/RootWindowLayout.h"
#include "Toolkit/Windows/Window.h"

namespace {

using omString::IString;

// Picture names in state order: normal, over, pressed, disabled. setTrackImages fills its array in
// the same order, so both setPart overloads can pass them on by index.
struct PartNames {
    const char16_t* names[4];
};

// A part the bar does not have is skipped, so callers need not test for null.
void setPart(omUI::WindowLayoutItem* part, const PartNames& n, bool tiled) {
    if (part != nullptr) {
        setItemImages(part, IString(n.names[0]), IString(n.names[1]), IString(n.names[2]), IString(n.names[3]), tiled);
    }
}

void setPart(omUI::WindowLayoutItem* part, const IString names[4], bool tiled) {
    if (part != nullptr) {
        setItemImages(part, names[0], names[1], names[2], names[3], tiled);
    }
}

// Given to the track part, and to the vertical bar itself while its own four track names are
// incomplete.
constexpr PartNames kNone{{u"", u"", u"", u""}};

struct Look {
    PartNames home, end, thumbBegin, thumbMiddle, thumbEnd;
};

// The thumb pieces name their normal picture again as the fourth one, so a disabled thumb looks
// like an idle one; only the two end buttons have a disabled picture of their own.
constexpr Look kVerticalLook{
    {{u"scrollbar_up.png", u"scrollbar_up_over.png", u"scrollbar_up_pressed.png", u"scrollbar_up_disabled.png"}},
    {{u"scrollbar_down.png", u"scrollbar_down_over.png", u"scrollbar_down_pressed.png", u"scrollbar_down_disabled.png"}},
    {{u"scrollbar_vdrg_top.png", u"scrollbar_vdrg_top_over.png", u"scrollbar_vdrg_top_pressed.png", u"scrollbar_vdrg_top.png"}},
    {{u"scrollbar_vdrg_mid.png", u"scrollbar_vdrg_mid_over.png", u"scrollbar_vdrg_mid_pressed.png", u"scrollbar_vdrg_mid.png"}},
    {{u"scrollbar_vdrg_btm.png", u"scrollbar_vdrg_btm_over.png", u"scrollbar_vdrg_btm_pressed.png", u"scrollbar_vdrg_btm.png"}},
};

constexpr Look kHorizontalLook{
    {{u"scrollbar_left.png", u"scrollbar_left_over.png", u"scrollbar_left_pressed.png", u"scrollbar_left_disabled.png"}},
    {{u"scrollbar_right.png", u"scrollbar_right_over.png", u"scrollbar_right_pressed.png", u"scrollbar_right_disabled.png"}},
    {{u"scrollbar_hdrg_left.png", u"scrollbar_hdrg_left_over.png", u"scrollbar_hdrg_left_pressed.png", u"scrollbar_hdrg_left.png"}},
    {{u"scrollbar_hdrg_mid.png", u"scrollbar_hdrg_mid_over.png", u"scrollbar_hdrg_mid_pressed.png", u"scrollbar_hdrg_mid.png"}},
    {{u"scrollbar_hdrg_right.png", u"scrollbar_hdrg_right_over.png", u"scrollbar_hdrg_right_pressed.png", u"scrollbar_hdrg_right.png"}},
};

// Depth-first search by pointer; an item counts as part of its own subtree. root must not be null.
bool isInSubtree(omUI::WindowLayoutItem* root, omUI::WindowLayoutItem* item) {
    if (root == item) {
        return true;
    }
    // Only a layout has children, and this test is what makes the static_cast below valid.
    if (!root->isLayout()) {
        return false;
    }
    for (const auto& child : static_cast<omUI::WindowLayout*>(root)->items()) {
        if (isInSubtree(child.get(), item)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- TpPaneScrollBar ---------------------------------------------------------------------------------------

TpPaneScrollBar::TpPaneScrollBar(omUI::Window* owner, const omString::CString& name, std::int32_t orientation)
    : omUI::ScrollBar(owner, name, orientation) {}

// Only stores the names; configureParts reads them when it next runs.
void TpPaneScrollBar::setTrackImages(const IString& normal, const IString& over, const IString& pressed,
                                     const IString& disabled) {
    m_trackNames[0] = normal;
    m_trackNames[1] = over;
    m_trackNames[2] = pressed;
    m_trackNames[3] = disabled;
}

// The custom track pictures go on the bar item itself, behind its parts, and not on the track
// part. A horizontal bar never looks at them.
void TpPaneScrollBar::configureParts() {
    const bool vertical = isVertical();
    const Look& look = vertical ? kVerticalLook : kHorizontalLook;
    if (vertical) {
        // One empty name is enough to drop the whole set: with three of four names given, the bar
        // still gets kNone, so no state is left without its picture.
        const bool allSet = std::all_of(std::begin(m_trackNames), std::end(m_trackNames),
                                        [](const IString& name) { return !name.isEmpty(); });
        if (allSet) {
            setPart(this, m_trackNames, true);
        } else {
            setPart(this, kNone, true);
        }
    }
    setPart(home(), look.home, false);
    setPart(track(), kNone, true);
    setPart(end(), look.end, false);
    setPart(thumbBegin(), look.thumbBegin, false);
    setPart(thumbMiddle(), look.thumbMiddle, true);
    setPart(thumbEnd(), look.thumbEnd, false);
}

bool TpPaneScrollBar::preVisitUpdate(omUI::WindowUpdateContext& context) {
    // Must be a named local: it has to live until the base call returns, and an unnamed temporary
    // would be destroyed before the painting starts. Without a window the scale is 1.
    TpResourceImageScale scale(window() != nullptr ? window()->scaleFactor() : 1.0f);
    return omUI::ScrollBar::preVisitUpdate(context);
}

// ---- TpPaneScrolledLayoutManager ---------------------------------------------------------------------------

TpScrolledLayoutInfo* TpPaneScrolledLayoutManager::find(omUI::WindowLayout* layout) const {
    for (const auto& info : m_infos) {
        if (info->layout == layout) {
            return info.get();
        }
    }
    return nullptr;
}

// Null and already registered layouts are ignored, so a second add changes neither the sizes nor
// the rectangle. For content of 200 x 500 and a visible rectangle (0, 0, 200, 100), the entry
// starts at (0, 0, 200, 500) and resize then runs from that to the visible one. The entry keeps a
// plain pointer and does not keep the layout alive.
void TpPaneScrolledLayoutManager::add(omUI::WindowLayout* layout, int contentWidth, int contentHeight,
                                      const omUI::Rectangle& visible) {
    if (layout == nullptr || find(layout) != nullptr) {
        return;
    }
    om::RefPtr<TpScrolledLayoutInfo> info(new TpScrolledLayoutInfo(layout, contentWidth, contentHeight));
    m_infos.push_back(info);
    if (visible != info->visibleRect) {
        resize(layout, visible);
    }
}

void TpPaneScrolledLayoutManager::remove(omUI::WindowLayout* layout) {
    for (auto it = m_infos.begin(); it != m_infos.end(); ++it) {
        if ((*it)->layout == layout) {
            // Erasing invalidates the iterator, so the loop must end here; add admits a layout
            // only once, so no second entry can remain.
            m_infos.erase(it);
            return;
        }
    }
}

bool TpPaneScrolledLayoutManager::contains(omUI::WindowLayout* layout) const {
    return find(layout) != nullptr;
}

// rect is left untouched when the layout is not registered.
bool TpPaneScrolledLayoutManager::visibleRect(omUI::WindowLayout* layout, omUI::Rectangle& rect) const {
    TpScrolledLayoutInfo* info = find(layout);
    if (info == nullptr) {
        return false;
    }
    rect = info->visibleRect;
    return true;
}

bool TpPaneScrolledLayoutManager::resize(omUI::WindowLayout* layout, const omUI::Rectangle& rect) {
    TpScrolledLayoutInfo* info = find(layout);
    if (info == nullptr || info->visibleRect == rect) {
        return false;
    }
    om::RefPtr<omUI::WindowLayoutResizeAlg> algorithm(new omUI::WindowLayoutResizeAlg);
    algorithm->resize(layout, info->visibleRect, rect);
    // Stored only after the algorithm has run, because it needs the old rectangle as its starting
    // point.
    info->visibleRect = rect;
    return true;
}

// Same contract as resize, but with the scroll algorithm. Both update the one stored rectangle, so
// calls to the two may be mixed.
bool TpPaneScrolledLayoutManager::scroll(omUI::WindowLayout* layout, const omUI::Rectangle& rect) {
    TpScrolledLayoutInfo* info = find(layout);
    if (info == nullptr || info->visibleRect == rect) {
        return false;
    }
    om::RefPtr<omUI::WindowLayoutScrollAlg> algorithm(new omUI::WindowLayoutScrollAlg);
    algorithm->scroll(layout, info->visibleRect, rect);
    info->visibleRect = rect;
    return true;
}

bool TpPaneScrolledLayoutManager::setContentSize(omUI::WindowLayout* layout, int width, int height) {
    TpScrolledLayoutInfo* info = find(layout);
    if (info == nullptr) {
        return false;
    }
    info->contentWidth = width;
    info->contentHeight = height;
    info->visibleRect = omUI::Rectangle(0, 0, width, height);
    return true;
}

// Appends in order of registration and does not clear out first.
void TpPaneScrolledLayoutManager::layouts(std::vector<omUI::WindowLayout*>& out) const {
    for (const auto& info : m_infos) {
        out.push_back(info->layout);
    }
}

// ---- custom walks --------------------------------------------------------------------------------------------

ItemRepResetContext::ItemRepResetContext(omUI::Window* window) : omUI::IWindowCustomVisitContext(kId, window) {}

// Items without a rep have no pictures to drop and are passed over.
void ItemRepResetContext::visit(omUI::WindowLayoutItem* item) {
    if (item != nullptr && item->rep() != nullptr) {
        item->rep()->resetImages();
    }
}

// The list is copied, so the caller's vector need not outlive the context; the items in it must.
PosAndSizeUninitContext::PosAndSizeUninitContext(omUI::Window* window, const std::vector<omUI::WindowLayoutItem*>& kept)
    : omUI::IWindowCustomVisitContext(kId, window), m_kept(kept) {}

// With a kept layout A holding B, and a sibling layout C: A loses its position, B is untouched, C
// loses position and size. An item that is not a layout keeps its size. Every visited item is
// searched for below each kept one, so a long kept list makes the walk slow.
void PosAndSizeUninitContext::visit(omUI::WindowLayoutItem* item) {
    if (item == nullptr) {
        return;
    }
    // Tested before the subtree search, which would also match the kept item itself and leave its
    // position in place. A kept item nested in another kept one therefore still loses its
    // position.
    if (std::find(m_kept.begin(), m_kept.end(), item) != m_kept.end()) {
        item->clearPosition();
        return;
    }
    for (omUI::WindowLayoutItem* kept : m_kept) {
        if (kept != nullptr && isInSubtree(kept, item)) {
            return;
        }
    }
    item->clearPosition();
    if (item->isLayout()) {
        item->clearSize();
    }
}

void resetItemRepImages(omUI::WindowLayoutItem* layout) {
    if (layout == nullptr) {
        return;
    }
    om::RefPtr<ItemRepResetContext> context(new ItemRepResetContext);
    layout->accept(*context);
}

// Lets code that receives a general visit context recognise the picture reset by its type.
bool isItemRepResetContext(const omUI::ILayoutItemVisitContext& context) {
    return dynamic_cast<const ItemRepResetContext*>(&context) != nullptr;
}

void uninitPositionsAndSizes(omUI::WindowLayoutItem* layout, const std::vector<omUI::WindowLayoutItem*>& kept) {
    if (layout == nullptr) {
        return;
    }
    om::RefPtr<PosAndSizeUninitContext> context(new PosAndSizeUninitContext(nullptr, kept));
    layout->accept(*context);
}

namespace omUI {

// rect is written only on success, except as foundFrame itself may do.
bool findLayoutItemPixelFrame(Window* window, WindowLayoutItem* item, Rectangle& rect) {
    if (window == nullptr || item == nullptr) {
        return false;
    }
    om::RefPtr<ItemFindContext> finder(new ItemFindContext(item));
    window->rootLayout()->accept(*finder);
    if (!finder->isFound()) {
        return false;
    }
    // The root is the origin of the frame, so its rectangle is built from its own pixel size at
    // (0, 0) and not taken from the finder.
    if (item == window->rootLayout()) {
        int width = 0;
        int height = 0;
        if (!item->pixelSize(width, height)) {
            return false;
        }
        rect = Rectangle(0, 0, width, height);
        return true;
    }
    return finder->foundFrame(rect);
}

bool findLayoutItemFrame(Window* window, WindowLayoutItem* item, Rectangle& rect) {
    Rectangle pixels;
    if (!findLayoutItemPixelFrame(window, item, pixels)) {
        return false;
    }
    // At a scale of 2, a pixel frame (20, 40, 300, 100) becomes (10, 20, 150, 50).
    const double scale = window->rootLayout()->scaleFactor();
    rect = Rectangle(pixels.x() / scale, pixels.y() / scale, pixels.width() / scale, pixels.height() / scale);
    return true;
}

}  // namespace omUI
