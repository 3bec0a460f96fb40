#pragma once
// omUI::ResizeVisitContext: the custom walk "com.hlvn.qsp.layout.resizeVisitContext" of the layout
// resize algorithm. It shifts the visible direct children of the root by the part of the size change
// that the moved edge implies (see WindowLayoutResizeAlg); deeper items move with their parents.

#include <cstdint>

#include "Toolkit/Visit/WindowCustomVisitContext.h"

namespace omUI {

class ResizeVisitContext : public IWindowCustomVisitContext {
public:
    static constexpr const char* kId = "com.hlvn.qsp.layout.resizeVisitContext";

    ResizeVisitContext(WindowLayoutItem* root, std::int32_t edgeCode, double dx, double dy);

    void visit(WindowLayoutItem* item) override;

    WindowLayoutItem* root() const { return m_root; }
    std::int32_t edgeCode() const { return m_edgeCode; }
    double dx() const { return m_dx; }
    double dy() const { return m_dy; }

private:
    WindowLayoutItem* m_root;
    std::int32_t m_edgeCode;
    double m_dx;
    double m_dy;
};

}  // namespace omUI
