#pragma once
// The custom colours window in the program: its window in the Qt window manager's slot, its controller
// behind the "Custom Colors" command and the Window menu, the current-colour broadcast into it, its
// picks recorded as colour actions, and the screen eyedropper it starts.
void installCustomColors();
