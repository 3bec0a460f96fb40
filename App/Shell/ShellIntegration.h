#pragma once
// The desktop services that start-up installs around the application object. On this platform the
// browser-emulation value and the pen and touch feedback switch have no counterpart and do nothing. The
// marking-menu item pictures (icon over the item background) and the item shadow are installed at start
// and the shadow released after shutdown.

void registerBrowserEmulation();
void installMarkingMenuImages();
void releaseMarkingMenuImages();
void disablePointerFeedback(void* window);
