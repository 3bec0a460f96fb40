#pragma once
// Mapping points between the canvas window's view pixels (a pen sample's position times its pixel scale,
// y counted from the bottom) and the canvas pixels of the current layer stack, through the stack's view
// transform and canvas origin, so every tool maps points the same way. Stateless; main thread only.
// Points are changed in place.

#include <cstdint>

#include "Base/Tile.h"

class TpPindleDocument;

// Minus and plus the current stack's canvas origin.
void removeCanvasOffset(float& x, float& y);
void addCanvasOffset(float& x, float& y);
// The inverse view transform then minus the origin, and back.
void viewToCanvas(float& x, float& y);
void canvasToView(float& x, float& y);
// canvasToView, truncated toward zero.
void canvasToViewInt(int32_t& x, int32_t& y);
// The box of the mapped corners (z 0, depth 1); only two corners when the view is not rotated.
void canvasRectToView(ilTile& rect);
// Plus the origin, then the view transform's translation and scale without its rotation.
void canvasToViewUnrotated(float& x, float& y);
// Times the view transform's x scale.
float scaleToView(float length);
// Rotates the point about the centre by minus the angle; 0 leaves it untouched.
void rotateAroundPoint(float point[2], float degrees, const float centre[2]);
// The document pixel under a view point: viewToCanvas, then the canvas origin added. False without a
// document.
bool viewToDocumentPoint(const TpPindleDocument* document, float& x, float& y);
