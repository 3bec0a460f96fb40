#pragma once
// The frame walk: one picture per frame number of an export range from a flipbook whose drawn frames
// each show from their own number until the next one. Each number shows the last drawn frame whose
// number is not above it; a range that begins before the first drawn frame begins with that frame, and
// an empty frame list shows the background frame. A number whose picture equals the one written last
// is a repeat.
//
// Frame numbers are compared as unsigned integers.

#include <cstdint>

#include "Base/ReferenceCount.h"

class AnimFrame;
class AnimFrameList;
class ilImage;
class ilSmartImage;

class omFrameWalk {
public:
    struct Step {
        bool repeat = false;
        // The picture to write when not a repeat: a drawn frame or the background frame (null when the
        // list has no background either).
        AnimFrame* frame = nullptr;
    };

    omFrameWalk(AnimFrameList& frames, uint32_t first);

    // The choice for frame number j; numbers are asked in order from first.
    Step next(uint32_t j);
    // The candidate of the last step was written: later equal candidates are repeats.
    void written(AnimFrame* frame) { m_lastWritten = frame; }
    AnimFrame* lastWritten() const { return m_lastWritten; }

private:
    AnimFrameList& m_frames;
    uint32_t m_first;
    AnimFrame* m_cursor = nullptr;
    int64_t m_position = -1;
    AnimFrame* m_lastWritten = nullptr;
};

// The picture of a walk's candidate, composited from its own stack (omComposeFramePicture): the
// background frame alone for the background frame, otherwise the frame over the background (with the
// background colour where the document shows it, when asked). Null when there is nothing to show.
om::RefPtr<ilImage> omFramePicture(AnimFrameList& frames, AnimFrame* frame, bool withBackgroundColor);

// The picture resampled from the canvas size to the output size into a new smart image whose fill is
// transparent black (the picture itself is left as it was); at the canvas size, a copy of the picture.
om::RefPtr<ilSmartImage> omScaleFramePicture(ilImage* picture, int32_t canvasWidth, int32_t canvasHeight,
                                             int32_t outputWidth, int32_t outputHeight);
