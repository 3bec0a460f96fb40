/*
 * Gives drawItem an empty default, so a context without an override draws nothing.
 */
#include "Toolkit/Visit/WindowDrawContext.h"

namespace omUI {

void WindowDrawContext::drawItem(WindowLayoutItem*) {}

}  // namespace omUI
