#pragma once
// omUI::WindowDrawContext: the draw walk (kind 1). Every visible item it reaches is drawn by the
// context's drawItem, unless the suppress flag is set; a layout is drawn before (under) its children
// and later siblings over earlier ones.

#include "Toolkit/Visit/LayoutItemVisitContext.h"

namespace omUI {

class WindowDrawContext : public ILayoutItemVisitContext {
public:
    explicit WindowDrawContext(Window* window = nullptr) : ILayoutItemVisitContext(kDraw, window) {}

    // Draws one item; nothing in the base.
    virtual void drawItem(WindowLayoutItem* item);

    bool isSuppressed() const { return m_suppress; }
    void setSuppressed(bool suppress) { m_suppress = suppress; }

private:
    bool m_suppress = false;
};

}  // namespace omUI
