#include "Toolkit/Visit/ItemFindContext.h"

#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Layout/WindowLayout.h"

namespace omUI {

ItemFindContext::ItemFindContext(const omString::CString& name)
    : IWindowCustomVisitContext(kId), m_target(nullptr), m_wantedName(name) {}

ItemFindContext::ItemFindContext(WindowLayoutItem* target) : IWindowCustomVisitContext(kId), m_target(target) {}

void ItemFindContext::visit(WindowLayoutItem* item) {
    if (m_found) {
        return;
    }
    // A walk for a target never matches by name: with its empty wanted name it would otherwise stop at
    // the first unnamed item.
    const bool matches = m_target != nullptr ? item == m_target : item->name() == m_wantedName;
    if (!matches) {
        return;
    }
    m_found = true;
    m_target = item;
    setContinueFlag(false);
    m_foundPath = path();
}

int ItemFindContext::foundLayouts(std::vector<WindowLayout*>& layouts) const {
    int count = 0;
    for (auto entry = m_foundPath.rbegin(); entry != m_foundPath.rend(); ++entry) {
        if ((*entry)->isLayout()) {
            if (auto* layout = dynamic_cast<WindowLayout*>(*entry)) {
                layouts.push_back(layout);
                ++count;
            }
        }
    }
    return count;
}

bool ItemFindContext::foundFrame(Rectangle& frame) const {
    int width = 0;
    int height = 0;
    if (!m_found || m_foundPath.size() < 2 || !m_target->pixelSize(width, height)) {
        return false;
    }
    double x = 0;
    double y = 0;
    for (std::size_t i = 1; i < m_foundPath.size(); ++i) {
        int px = 0;
        int py = 0;
        if (m_foundPath[i]->pixelPosition(px, py)) {
            x += px;
            y += py;
        }
    }
    frame.set(x, y, width, height);
    return true;
}

namespace {

WindowLayoutItem* runFinder(om::RefPtr<ItemFindContext>& holder, WindowLayoutItem* start, ItemFindContext* finder) {
    holder = finder;
    if (start != nullptr) {
        start->accept(*finder);
    }
    if (finder->isFound()) {
        return finder->foundItem();
    }
    holder.reset();
    return nullptr;
}

}  // namespace

WindowLayoutItem* findLayoutItem(om::RefPtr<ItemFindContext>& holder, WindowLayoutItem* start,
                                 const omString::CString& name) {
    return runFinder(holder, start, new ItemFindContext(name));
}

bool containsLayoutItem(om::RefPtr<ItemFindContext>& holder, WindowLayoutItem* start, WindowLayoutItem* item) {
    if (item == nullptr) {
        holder.reset();
        return false;
    }
    return runFinder(holder, start, new ItemFindContext(item)) != nullptr;
}

}  // namespace omUI
