#pragma once
// The selection masks' blends through the paint operations. The image library asks for its mask blenders
// through a factory (Image/MaskBlending.h) because the paint operations sit above it; installing this one
// at start-up makes the masks and the edge smoother write through PaintOps instead of the library's
// software stand-in.

// Installs the factory; safe to call more than once.
void installPaintOpsMaskBlender();
