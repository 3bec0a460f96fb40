#pragma once
// omUI::ILayoutItemVisitContext: one walk over a layout tree (an update, a draw, a hit test, or a
// custom walk such as finding an item or forwarding an event). The context carries the kind of walk,
// the path from the item where the walk started down to the item being handled, a flag that ends the
// walk as soon as it is cleared, and the walk's own data in its subclasses.
//
// The walk is started by handing the context to the root item's WindowLayoutItem::accept. With a
// delegate window set, every visited item goes to the window's accept, which picks the window's
// handler for the kind; otherwise to the item's own handleVisit. Layouts are handled before their
// children, children in list order. The path never owns its items and is valid only during the walk.

#include <cstdint>
#include <vector>

#include "Base/Linear/Vector2.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"

namespace omUI {

class Window;
class WindowLayoutItem;

class ILayoutItemVisitContext : public om::ReferenceCount {
public:
    enum Kind : std::int32_t { kUpdate = 0, kDraw = 1, kHit = 2, kCustom = 3 };

    ILayoutItemVisitContext(std::int32_t kind, Window* delegate);
    ~ILayoutItemVisitContext() override;

    std::int32_t kind() const { return m_kind; }
    Window* delegate() const { return m_delegate; }
    WindowLayoutItem* currentItem() const { return m_currentItem; }
    void setCurrentItem(WindowLayoutItem* item) { m_currentItem = item; }
    bool continueFlag() const { return m_continue; }
    void setContinueFlag(bool value) { m_continue = value; }

    const std::vector<WindowLayoutItem*>& path() const { return m_path; }
    void pushPath(WindowLayoutItem* item) { m_path.push_back(item); }
    void popPath() { m_path.pop_back(); }

    // The offset of the current item: the sum of the pixel positions (0 for an item without one) of
    // the path entries after a chosen entry; false, with the offset untouched, when no entry follows
    // it or the chosen entry is not on the path. The chosen entry is the start of the walk, the given
    // item, the first entry of the given name, the entry before the current item, or the last layout
    // before the current item.
    bool pathOffsetFromRoot(omLinear::Point2d& offset) const;
    bool pathOffsetFrom(const WindowLayoutItem* item, omLinear::Point2d& offset) const;
    bool pathOffsetFromNamed(const omString::CString& name, omLinear::Point2d& offset) const;
    bool pathOffsetFromParent(omLinear::Point2d& offset) const;
    bool pathOffsetFromLayout(omLinear::Point2d& offset) const;

private:
    bool offsetAfter(std::size_t chosen, omLinear::Point2d& offset) const;

    std::int32_t m_kind;
    Window* m_delegate;
    WindowLayoutItem* m_currentItem = nullptr;
    std::vector<WindowLayoutItem*> m_path;
    bool m_continue = true;
};

}  // namespace omUI
