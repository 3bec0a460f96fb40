/*
 * Holds the docking rules of a window as a map from target window to attribute, and answers
 * questions about them. Every query goes through find, so a window without an entry is refused or
 * reads as 0. The main and second windows are looked up in the factory at each call, not
 * remembered.
 */
#include "Toolkit/Docking/WindowDockStyle.h"

#include "Toolkit/Platform/Factory.h"

namespace omUI {

void WindowDockStyle::addDock(Window* target, std::int32_t mode, std::int32_t edges) {
    if (target != nullptr) {
        m_targets[target] = new DockAttribute(target, mode, edges);
    }
}

void WindowDockStyle::addMainWindowDock(std::int32_t mode, std::int32_t edges) {
    if (Factory* factory = Factory::instance()) {
        // The factory may have no main window yet; addDock's null check covers that case.
        addDock(factory->mainWindow(), mode, edges);
    }
}

void WindowDockStyle::addSecondWindowDock(std::int32_t mode, std::int32_t edges) {
    if (Factory* factory = Factory::instance()) {
        addDock(factory->secondWindow(), mode, edges);
    }
}

void WindowDockStyle::removeDock(Window* target) {
    m_targets.erase(target);
}

const DockAttribute* WindowDockStyle::find(const Window* window) const {
    // The cast only fits the map's key type; the lookup compares the pointer and does not touch
    // the window.
    const auto entry = m_targets.find(const_cast<Window*>(window));
    return entry == m_targets.end() ? nullptr : entry->second.get();
}

bool WindowDockStyle::hasTarget(const Window* window) const {
    return find(window) != nullptr;
}

bool WindowDockStyle::hasMainWindowTarget() const {
    Factory* factory = Factory::instance();
    return factory != nullptr && factory->mainWindow() != nullptr && hasTarget(factory->mainWindow());
}

bool WindowDockStyle::hasSecondWindowTarget() const {
    Factory* factory = Factory::instance();
    return factory != nullptr && factory->secondWindow() != nullptr && hasTarget(factory->secondWindow());
}

std::int32_t WindowDockStyle::modeFor(const Window* window) const {
    const DockAttribute* attribute = find(window);
    // The 0 for a missing entry equals kDockAligned, so the result alone cannot tell the two
    // apart.
    return attribute != nullptr ? attribute->mode() : 0;
}

std::int32_t WindowDockStyle::edgesFor(const Window* window) const {
    const DockAttribute* attribute = find(window);
    return attribute != nullptr ? attribute->edges() : 0;
}

bool WindowDockStyle::acceptsMode(const Window* window, std::int32_t mode) const {
    const DockAttribute* attribute = find(window);
    // Only the stored mode acts as a wildcard: a stored 2 accepts 0 and 1, but a stored 0 refuses
    // a request for 2.
    return attribute != nullptr && (attribute->mode() == kDockEither || attribute->mode() == mode);
}

bool WindowDockStyle::acceptsEdge(const Window* window, std::int32_t edge) const {
    const DockAttribute* attribute = find(window);
    // Stored edges 5 (top and left) accept 4, since 5 & 4 is 4, and refuse 2. The equality matters
    // only when both values are 0, where the mask test alone would say no.
    return attribute != nullptr && (attribute->edges() == edge || (attribute->edges() & edge) != 0);
}

}  // namespace omUI
