#pragma once
// Puts the brush palette and the brush library into the program: the window manager makes them in
// their slots, and their controllers answer the brush groups' drops.

void installBrushWindows();
