#pragma once
// omUI::IWindowCustomVisitContext: a walk of kind 3 with an identifier ("com.hlvn.qsp.ItemFinder",
// the pane framework's own). Every item it reaches, invisible ones included, is handed to visit.

#include "Base/String.h"
#include "Toolkit/Visit/LayoutItemVisitContext.h"

namespace omUI {

class IWindowCustomVisitContext : public ILayoutItemVisitContext {
public:
    IWindowCustomVisitContext(const omString::CString& id, Window* window = nullptr)
        : ILayoutItemVisitContext(kCustom, window), m_id(id) {}

    const omString::CString& id() const { return m_id; }

    // One item of the walk; nothing in the base.
    virtual void visit(WindowLayoutItem* item);

private:
    omString::CString m_id;
};

}  // namespace omUI
