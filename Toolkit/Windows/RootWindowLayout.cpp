/*
 * Builds the root layout with its rep and keeps counted references to overlay items.
 */
#include "Toolkit/Windows/RootWindowLayout.h"

#include <algorithm>

#include "Toolkit/Windows/RootWindowLayoutRep.h"

namespace omUI {

RootWindowLayout::RootWindowLayout() : WindowLayout("window.layout.root", kHorizontal) {
    setRep(new RootWindowLayoutRep());
}

RootWindowLayout::~RootWindowLayout() {
    // The member is already empty while the references drop at the end of this body.
    std::vector<om::RefPtr<Entity>> items;
    items.swap(m_overlayItems);
}

void RootWindowLayout::appendOverlayItem(Entity* item) {
    if (item != nullptr) {
        m_overlayItems.emplace_back(item);
    }
}

bool RootWindowLayout::removeOverlayItem(Entity* item) {
    const auto entry = std::find(m_overlayItems.begin(), m_overlayItems.end(), item);
    if (item == nullptr || entry == m_overlayItems.end()) {
        return false;
    }
    // Holds the object until the entry is erased, so its release cannot run inside erase.
    const om::RefPtr<Entity> keep = *entry;
    m_overlayItems.erase(entry);
    return true;
}

}  // namespace omUI
