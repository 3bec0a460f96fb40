#pragma once
// The desktop services that start-up installs around the application object. On this platform the
// browser-emulation value and the pen and touch feedback switch have no counterpart and do nothing; the
// marking-menu item images wait for the marking-menu library, which installs its own image callback.

void registerBrowserEmulation();
void installMarkingMenuImages();
void disablePointerFeedback(void* window);
