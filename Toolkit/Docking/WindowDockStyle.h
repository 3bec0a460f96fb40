#pragma once
// omUI::WindowDockStyle: to which windows a window may dock, at which edges and corners, in which
// mode, and how close (the snap distance, in logical units of the window that docks) it must come
// before it snaps. One attribute per target window, in a stable order of the targets.

#include <cstdint>
#include <map>

#include "Base/ReferenceCount.h"
#include "Toolkit/Docking/DockAttribute.h"

namespace omUI {

class WindowDockStyle : public om::ReferenceCount {
public:
    using TargetMap = std::map<Window*, om::RefPtr<DockAttribute>>;

    WindowDockStyle() = default;

    // A new attribute under the target, in place of (and releasing) the one it had; nothing for a null
    // target.
    void addDock(Window* target, std::int32_t mode, std::int32_t edges);
    // addDock with the factory's main or second window; nothing while the factory has none.
    void addMainWindowDock(std::int32_t mode, std::int32_t edges);
    void addSecondWindowDock(std::int32_t mode, std::int32_t edges);
    // Forgets the target (a window that goes away).
    void removeDock(Window* target);

    bool hasTargets() const { return !m_targets.empty(); }
    bool hasTarget(const Window* window) const;
    bool hasMainWindowTarget() const;
    bool hasSecondWindowTarget() const;
    // The stored values of a target; 0 for a window without an entry (callers ask only after hasTarget).
    std::int32_t modeFor(const Window* window) const;
    std::int32_t edgesFor(const Window* window) const;
    // The stored mode is 2 or equals the mode; false without an entry.
    bool acceptsMode(const Window* window, std::int32_t mode) const;
    // The stored edges equal the edge or share a bit with it; false without an entry.
    bool acceptsEdge(const Window* window, std::int32_t edge) const;
    const TargetMap& targets() const { return m_targets; }

    std::int32_t snapDistance() const { return m_snapDistance; }
    void setSnapDistance(std::int32_t distance) { m_snapDistance = distance; }

private:
    const DockAttribute* find(const Window* window) const;

    TargetMap m_targets;
    std::int32_t m_snapDistance = 8;
};

}  // namespace omUI
