#pragma once
// omUI::RootWindowLayout: the root of a toolkit window's layout tree, the horizontal layout
// "window.layout.root". It carries the window's frame (its pixel frame is the window's frame in
// desktop pixels), the scale factor every conversion uses, and the window's overlay items: objects
// that stand over the layout, such as native controls, held with one reference each.

#include <vector>

#include "Base/ReferenceCount.h"
#include "Toolkit/Core/Entity.h"
#include "Toolkit/Layout/WindowLayout.h"

namespace omUI {

class RootWindowLayout : public WindowLayout {
public:
    // With its RootWindowLayoutRep.
    RootWindowLayout();
    ~RootWindowLayout() override;

    bool isRootLayout() const override { return true; }

    const std::vector<om::RefPtr<Entity>>& overlayItems() const { return m_overlayItems; }
    void appendOverlayItem(Entity* item);
    // The first entry of the item; false when it has none.
    bool removeOverlayItem(Entity* item);

private:
    std::vector<om::RefPtr<Entity>> m_overlayItems;
};

}  // namespace omUI
