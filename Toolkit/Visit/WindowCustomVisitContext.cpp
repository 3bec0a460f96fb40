/*
 * Gives visit an empty default, so a walk that overrides nothing has no effect.
 */
#include "Toolkit/Visit/WindowCustomVisitContext.h"

namespace omUI {

void IWindowCustomVisitContext::visit(WindowLayoutItem*) {}

}  // namespace omUI
