/*
 * Supplies the default after-move answer, which lets the list continue.
 */
#include "Toolkit/Placement/WindowPosAlg.h"

namespace omUI {

bool IWindowPosAlg::afterMove(Window*) {
    return false;
}

}  // namespace omUI
