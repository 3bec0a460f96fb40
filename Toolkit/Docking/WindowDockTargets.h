#pragma once
// omUI::WindowDockTargets: the windows a window is docked to (or, in a window's docked-windows set,
// the windows docked to it), each with its attribute, in a stable order of the windows. Listeners of
// dockChanged hear every change with the attribute and true (docked or changed) or false (undocked;
// the attribute is still valid during the call). A window is docked while the count is at least 1.

#include <cstdint>
#include <map>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Toolkit/Docking/DockAttribute.h"

namespace omUI {

class WindowDockTargets : public om::ReferenceCount {
public:
    using TargetMap = std::map<Window*, om::RefPtr<DockAttribute>>;

    WindowDockTargets() = default;
    ~WindowDockTargets() override;

    // The attribute of the target, made or updated in place, then announced; an attribute that
    // already has the target, mode and edge is answered without a call. Null for a null target.
    DockAttribute* dockTo(Window* target, std::int32_t mode, std::int32_t edge);
    DockAttribute* dockToMainWindow(std::int32_t mode, std::int32_t edge);
    DockAttribute* dockToSecondWindow(std::int32_t mode, std::int32_t edge);
    // The attribute, or null; the caller takes no reference.
    DockAttribute* attributeFor(const Window* target) const;
    // Announces (attribute, false), then removes the entry; answers the entries removed (0 or 1).
    int undockFrom(Window* target);
    int undockFromMainWindow();
    int undockFromSecondWindow();
    int count() const { return int(m_targets.size()); }
    // dockTo for each window in order, then undocks from every earlier target not among the windows,
    // in key order. The three lists run in parallel; the shortest decides.
    void setTargets(const std::vector<Window*>& windows, const std::vector<std::int32_t>& modes,
                    const std::vector<std::int32_t>& edges);
    // Appends every target and its attribute in key order; answers the count.
    int listTargets(std::vector<Window*>& windows, std::vector<DockAttribute*>& attributes) const;
    const TargetMap& targets() const { return m_targets; }

    // DockAttribute*, bool: every change.
    CallbackList dockChanged;

private:
    TargetMap m_targets;
};

}  // namespace omUI
