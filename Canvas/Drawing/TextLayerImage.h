#pragma once
// The pixels of a text layer, always derived from its text object: the runs split into lines, measured
// and drawn into a draw image at the layer's own scale (so enlarged text stays sharp, up to 4096 pixels a
// side), cropped to the inked area, then resampled by what scale and rotation remain and stored as the
// layer's pixels without undo. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Canvas/Drawing/DrawImage.h"

class ilKVMemoryImg;
class LayerTextObj;
struct TextRunStyle;

// One piece of a line: a run's text between line feeds, with the run's style.
struct TpTextPiece {
    std::string text;
    const TextRunStyle* style = nullptr;
};
using TpTextLine = std::vector<TpTextPiece>;

// Every run cut at its line feeds (dropped): one line more than there are line feeds; pieces may be empty.
void splitTextLines(std::vector<TpTextLine>& lines, const LayerTextObj& text);

// Renders at most the first 512 lines. width and height receive the size of the inked area; the holder,
// when given, a new draw image of exactly that area; scaleOut the render scale used.
void renderLayerTextImage(const LayerTextObj& text, int32_t& width, int32_t& height,
                          om::RefPtr<TpDrawImage>* holder, float* scaleOut);

// Re-renders a text layer of the current stack and replaces its pixels (no undo). A text layer without a
// text object becomes blank and canvas-sized; any other layer is left as it is. The commands reach it as
// refreshTextLayerImage through their text-layer hook.
void renderTextLayerPixels(int64_t layerHandle);

// The image resampled by (scaleX, scaleY) and the rotation (radians) about the centre; null when a side of
// the result would exceed 4096 pixels. originX/Y receive the transformed box's origin.
void transformTextImage(om::RefPtr<ilKVMemoryImg>& out, ilKVMemoryImg* image, float scaleX, float scaleY,
                        float rotation, float centreX, float centreY, int32_t& originX, int32_t& originY,
                        int32_t optionA, int32_t optionB);

// Fills the text layers' hook of the commands (refresh only; the transform hook stays with the text tool).
void installTextLayerRendering();
