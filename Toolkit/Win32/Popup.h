#pragma once
// Whether a toolkit window is made and presented as a popup (a layered window with per-pixel alpha or
// a colour key) or as a tool window presented by plain copying.

namespace omUI {

class Window;

// A panel window with its popup flag set: true; anything else (null, another kind of window, the flag
// clear): the process-wide default.
bool isPopupWindow(const Window* window);
// The default, true until set; the application shell sets it once at start-up, before any window.
void setPopupDefault(bool popup);
bool popupDefault();

}  // namespace omUI
