/*
 * Keeps the current docking relations of a window and announces each change to the dockChanged
 * listeners. Docking updates the map first and announces afterwards, while undocking announces
 * first and erases afterwards, so in both cases listeners find the entry in the map. Listeners run
 * synchronously and may change the set, which is why references are held and entries looked up
 * again around the calls.
 */
#include "Toolkit/Docking/WindowDockTargets.h"

#include <algorithm>

#include "Toolkit/Platform/Factory.h"

namespace omUI {

WindowDockTargets::~WindowDockTargets() {
    // The listeners go before the attributes, which are released with the map after this body; no
    // undocking is announced here.
    dockChanged.clear();
}

DockAttribute* WindowDockTargets::dockTo(Window* target, std::int32_t mode, std::int32_t edge) {
    if (target == nullptr) {
        return nullptr;
    }
    // Indexing inserts an empty entry for a new target, which is filled below before any listener
    // runs.
    om::RefPtr<DockAttribute>& entry = m_targets[target];
    if (entry) {
        // An unchanged relation stays silent, so repeating the same docking during a drag or a
        // setTargets call causes no announcements.
        if (entry->target() == target && entry->mode() == mode && entry->edges() == edge) {
            return entry.get();
        }
    } else {
        entry = new DockAttribute(target, mode, edge);
    }
    // An existing attribute is changed in place, so pointers to it stay good and its remembered
    // offset survives a new mode or edge.
    entry->setTarget(target);
    entry->setMode(mode);
    entry->setEdges(edge);
    // Held across the call: a listener may undock the target.
    const om::RefPtr<DockAttribute> attribute = entry;
    dockChanged.emitArgs<DockAttribute*, bool>(attribute.get(), true);
    return attribute.get();
}

DockAttribute* WindowDockTargets::dockToMainWindow(std::int32_t mode, std::int32_t edge) {
    Factory* factory = Factory::instance();
    return factory != nullptr ? dockTo(factory->mainWindow(), mode, edge) : nullptr;
}

DockAttribute* WindowDockTargets::dockToSecondWindow(std::int32_t mode, std::int32_t edge) {
    Factory* factory = Factory::instance();
    return factory != nullptr ? dockTo(factory->secondWindow(), mode, edge) : nullptr;
}

DockAttribute* WindowDockTargets::attributeFor(const Window* target) const {
    const auto entry = m_targets.find(const_cast<Window*>(target));
    return entry == m_targets.end() ? nullptr : entry->second.get();
}

int WindowDockTargets::undockFrom(Window* target) {
    const auto entry = m_targets.find(target);
    if (entry == m_targets.end()) {
        return 0;
    }
    const om::RefPtr<DockAttribute> attribute = entry->second;
    // The count still includes this target while the listeners run; it drops only after the erase.
    dockChanged.emitArgs<DockAttribute*, bool>(attribute.get(), false);
    // Looked up again: a listener may have changed the set.
    return int(m_targets.erase(target));
}

int WindowDockTargets::undockFromMainWindow() {
    Factory* factory = Factory::instance();
    return factory != nullptr && factory->mainWindow() != nullptr ? undockFrom(factory->mainWindow()) : 0;
}

int WindowDockTargets::undockFromSecondWindow() {
    Factory* factory = Factory::instance();
    return factory != nullptr && factory->secondWindow() != nullptr ? undockFrom(factory->secondWindow()) : 0;
}

void WindowDockTargets::setTargets(const std::vector<Window*>& windows, const std::vector<std::int32_t>& modes,
                                   const std::vector<std::int32_t>& edges) {
    // The keys are copied because dockTo inserts into the map and undockFrom erases from it, which
    // would upset a loop over the map itself.
    std::vector<Window*> before;
    before.reserve(m_targets.size());
    for (const auto& [window, attribute] : m_targets) {
        before.push_back(window);
    }
    const std::size_t n = std::min({windows.size(), modes.size(), edges.size()});
    for (std::size_t i = 0; i < n; ++i) {
        // New targets are docked before old ones are undocked. Going from {A, B} to {B, C} runs
        // through counts of 2, 3 and 2, so the window does not pass through an undocked state.
        dockTo(windows[i], modes[i], edges[i]);
    }
    // Only the first n windows count as kept. With three windows but two modes, n is 2, and a
    // third window that was docked before is undocked.
    const auto kept = windows.begin() + std::ptrdiff_t(n);
    for (Window* window : before) {
        if (std::find(windows.begin(), kept, window) == kept) {
            undockFrom(window);
        }
    }
}

int WindowDockTargets::listTargets(std::vector<Window*>& windows, std::vector<DockAttribute*>& attributes) const {
    for (const auto& [window, attribute] : m_targets) {
        windows.push_back(window);
        attributes.push_back(attribute.get());
    }
    return int(m_targets.size());
}

}  // namespace omUI
