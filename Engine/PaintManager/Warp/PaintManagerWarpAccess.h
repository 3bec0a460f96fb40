#pragma once
// The paint manager's side of the warp engine's layer access: layers of the current stack by index,
// their colour images, the paint undo record of their images and the display refresh.

class PaintManager;

// Installs the access for manager (null removes it).
void installPaintManagerWarpAccess(PaintManager* manager);
