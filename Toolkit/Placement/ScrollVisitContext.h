#pragma once
// omUI::ScrollVisitContext: the custom walk "com.hlvn.qsp.layout.scrollVisitContext" of the layout
// scroll algorithm: every visible direct child of the root moves against the change of origin.

#include "Toolkit/Visit/WindowCustomVisitContext.h"

namespace omUI {

class ScrollVisitContext : public IWindowCustomVisitContext {
public:
    static constexpr const char* kId = "com.hlvn.qsp.layout.scrollVisitContext";

    ScrollVisitContext(WindowLayoutItem* root, double dx, double dy);

    // The pixel position becomes (int)(x - dx), (int)(y - dy), truncated towards zero.
    void visit(WindowLayoutItem* item) override;

    WindowLayoutItem* root() const { return m_root; }
    double dx() const { return m_dx; }
    double dy() const { return m_dy; }

private:
    WindowLayoutItem* m_root;
    double m_dx;
    double m_dy;
};

}  // namespace omUI
