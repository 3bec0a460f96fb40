#pragma once
// omUI::ItemFindContext: the custom walk "com.hlvn.qsp.ItemFinder" that looks for an item, either by
// name or as a given item, below a start item. Custom walks reach invisible items too, so hidden
// items are found. The first match ends the walk and keeps a copy of the path to it (valid while the
// items live).

#include <cstdint>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Visit/WindowCustomVisitContext.h"

namespace omUI {

class Rectangle;
class WindowLayout;

class ItemFindContext : public IWindowCustomVisitContext {
public:
    static constexpr const char* kId = "com.hlvn.qsp.ItemFinder";

    // Looks for the first item of the name.
    explicit ItemFindContext(const omString::CString& name);
    // Looks for the item itself.
    explicit ItemFindContext(WindowLayoutItem* target);

    // A walk for a target matches that item only; a walk for a name matches the first item of it.
    void visit(WindowLayoutItem* item) override;

    bool isFound() const { return m_found; }
    WindowLayoutItem* foundItem() const { return m_found ? m_target : nullptr; }
    // From the start item down to the found item.
    const std::vector<WindowLayoutItem*>& foundPath() const { return m_foundPath; }
    // Appends the layouts of the found path, innermost first; answers how many.
    int foundLayouts(std::vector<WindowLayout*>& layouts) const;
    // The found item's frame in the start item's pixel coordinates: the sum of the pixel positions
    // below the start item, and the item's pixel size. False when the start item itself matched or
    // the item has no size.
    bool foundFrame(Rectangle& frame) const;

private:
    WindowLayoutItem* m_target;
    std::vector<WindowLayoutItem*> m_foundPath;
    omString::CString m_wantedName;
    bool m_found = false;
};

// Run a finder from the start item and keep it in the holder while it found something: the item found
// (or null, the holder cleared), and whether the item lies in the start item's tree.
WindowLayoutItem* findLayoutItem(om::RefPtr<ItemFindContext>& holder, WindowLayoutItem* start,
                                 const omString::CString& name);
bool containsLayoutItem(om::RefPtr<ItemFindContext>& holder, WindowLayoutItem* start, WindowLayoutItem* item);

}  // namespace omUI
