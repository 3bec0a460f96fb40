/*
 * Turns the change of the window's origin into one walk over the root layout. An origin going from
 * x 10 to x 30 shifts the children 20 left.
 */
#include "Toolkit/Placement/WindowLayoutScrollAlg.h"

#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Placement/ScrollVisitContext.h"

namespace omUI {

void WindowLayoutScrollAlg::scroll(WindowLayout* root, const Rectangle& oldFrame, const Rectangle& newFrame) {
    if (root == nullptr) {
        return;
    }
    om::RefPtr<ScrollVisitContext> context(
        new ScrollVisitContext(root, newFrame.x() - oldFrame.x(), newFrame.y() - oldFrame.y()));
    root->accept(*context);
}

}  // namespace omUI
