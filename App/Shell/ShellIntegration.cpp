#include "App/Shell/ShellIntegration.h"

void registerBrowserEmulation() {}

void installMarkingMenuImages() {}

void disablePointerFeedback(void* window) { (void)window; }
