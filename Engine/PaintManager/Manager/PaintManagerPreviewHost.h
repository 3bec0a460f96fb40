#pragma once
// The paint manager's answers to the image library's Image Color preview (Image/Adjust/ImageAdjustPreviewHost.h):
// derived preview stacks, the layers as the preview reads them, and the layer-mode blends and paint
// operations it composes with.

class PaintManager;

// Installs the host over manager, or takes it out again with null.
void installPaintManagerPreviewHost(PaintManager* manager);
