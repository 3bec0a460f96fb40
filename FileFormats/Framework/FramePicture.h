#pragma once
// The picture an export writes for one flipbook frame, composited from the layers of the frame's own
// stack over those of the background frame's stack. The frames' cached composites are no source: they
// are taken from the display image that the shown frame shares, so they may hold another frame.

#include <cstdint>

#include "Base/ReferenceCount.h"

class AnimFrame;
class AnimFrameList;
class ilImage;

// The frame over the background frame (the background frame alone for itself, the frame alone where
// the list hides the background), over the background colour when asked and the document shows it;
// canvas-sized with the first pixel at 0, 0, premultiplied. Null without a frame or a canvas.
om::RefPtr<ilImage> omComposeFramePicture(AnimFrameList& frames, AnimFrame* frame, bool withBackgroundColor);
// One stack's layers alone (with its background colour when asked), width x height from the canvas's
// first pixel at 0, 0.
om::RefPtr<ilImage> omComposeStackPicture(int32_t stack, bool withBackgroundColor, int32_t width, int32_t height);
