#pragma once
// The pane layer's additions to scrolling and visiting: the toolkit scroll bar dressed with the pane
// pictures (TpPaneScrollBar); a registry of layouts shown through a viewport, which resizes or scrolls
// them with the toolkit's layout algorithms (TpPaneScrolledLayoutManager); the two custom walks that
// panes run over their trees (drop every rep's cached images; clear explicit positions and sizes
// before a re-layout); and the lookup of an item's frame in its window.

#include <cstdint>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Visit/WindowCustomVisitContext.h"
#include "Toolkit/Widgets/ScrollBar.h"

namespace omUI {
class Window;
class WindowLayout;
class WindowLayoutItem;
}  // namespace omUI

class TpPaneScrollBar : public omUI::ScrollBar {
public:
    TpPaneScrollBar(omUI::Window* owner, const omString::CString& name, std::int32_t orientation);

    using omUI::ScrollBar::setTrackImages;
    // The vertical bar's own track pictures; used only when all four are set, from the next time the
    // bar applies its pictures.
    void setTrackImages(const omString::IString& normal, const omString::IString& over,
                        const omString::IString& pressed, const omString::IString& disabled);
    const omString::IString* trackImageNames() const { return m_trackNames; }

    // Every part gets a pane rep with its named pictures.
    void configureParts() override;
    // The toolkit bar's own painting with the resources' image scale at the owner window's.
    bool preVisitUpdate(omUI::WindowUpdateContext& context) override;

private:
    omString::IString m_trackNames[4];
};

class TpScrolledLayoutInfo : public om::ReferenceCount {
public:
    TpScrolledLayoutInfo(omUI::WindowLayout* layout, int width, int height)
        : layout(layout), contentWidth(width), contentHeight(height), visibleRect(0, 0, width, height) {}

    omUI::WindowLayout* layout;
    int contentWidth;
    int contentHeight;
    omUI::Rectangle visibleRect;
};

class TpPaneScrolledLayoutManager : public om::ReferenceCount {
public:
    // Registers the layout with its whole content visible, then resizes to the visible rectangle when
    // that differs.
    void add(omUI::WindowLayout* layout, int contentWidth, int contentHeight, const omUI::Rectangle& visible);
    void remove(omUI::WindowLayout* layout);
    bool contains(omUI::WindowLayout* layout) const;
    bool visibleRect(omUI::WindowLayout* layout, omUI::Rectangle& rect) const;
    // Runs the resize (or scroll) algorithm from the stored rectangle to the new one and stores it;
    // false when the layout is not registered or the rectangle is the stored one.
    bool resize(omUI::WindowLayout* layout, const omUI::Rectangle& rect);
    bool scroll(omUI::WindowLayout* layout, const omUI::Rectangle& rect);
    // The size, with the rectangle reset to the whole content; no algorithm runs.
    bool setContentSize(omUI::WindowLayout* layout, int width, int height);
    void layouts(std::vector<omUI::WindowLayout*>& out) const;

private:
    TpScrolledLayoutInfo* find(omUI::WindowLayout* layout) const;

    std::vector<om::RefPtr<TpScrolledLayoutInfo>> m_infos;
};

class ItemRepResetContext : public omUI::IWindowCustomVisitContext {
public:
    static constexpr const char* kId = "com.hlvn.qsp.itemRepResetContext";
    explicit ItemRepResetContext(omUI::Window* window = nullptr);
    void visit(omUI::WindowLayoutItem* item) override;
};

class PosAndSizeUninitContext : public omUI::IWindowCustomVisitContext {
public:
    static constexpr const char* kId = "com.hlvn.qsp.Uninit";
    PosAndSizeUninitContext(omUI::Window* window, const std::vector<omUI::WindowLayoutItem*>& kept);
    void visit(omUI::WindowLayoutItem* item) override;

private:
    std::vector<omUI::WindowLayoutItem*> m_kept;
};

// Every rep of the tree drops its cached pictures, to load them again at the current scale.
void resetItemRepImages(omUI::WindowLayoutItem* layout);
bool isItemRepResetContext(const omUI::ILayoutItemVisitContext& context);
// Kept items lose their explicit position only and their subtrees are left alone; every other item
// loses its position, and a layout its size too.
void uninitPositionsAndSizes(omUI::WindowLayoutItem* layout, const std::vector<omUI::WindowLayoutItem*>& kept);

namespace omUI {
// The item's frame in the window's pixels (its position found below the root, its explicit size);
// false when it is not in the window or has no size.
bool findLayoutItemPixelFrame(Window* window, WindowLayoutItem* item, Rectangle& rect);
// The same in logical units (divided by the root layout's scale).
bool findLayoutItemFrame(Window* window, WindowLayoutItem* item, Rectangle& rect);
}  // namespace omUI
