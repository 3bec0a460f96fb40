#pragma once
// The brush palette and the brush library in the program: their windows in the Qt window manager's
// slots, the commands' show, hide and collect of them, the brush changes the window controller passes
// on, and brush packages opened from outside. Part of installProgramParts, before the panes' services.

void installBrushWindowParts();
