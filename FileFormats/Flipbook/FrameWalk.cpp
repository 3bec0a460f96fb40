/*
 * Decides, for each frame number of an export, whether a new picture is due or the last one is
 * held, and prepares the pictures that are due. The walk keeps a cursor into the drawn frames that
 * only moves forward, so next must be asked for consecutive numbers. Callers report each stored
 * picture through written, and that record is what turns later equal candidates into repeats.
 */
#include "FileFormats/Flipbook/FrameWalk.h"

#include "FileFormats/Framework/FramePicture.h"
#include "Image/Smart/SmartImage.h"
#include "PaintManager/Frames/AnimFrameList.h"

omFrameWalk::omFrameWalk(AnimFrameList& frames, uint32_t first) : m_frames(frames), m_first(first) {
    int32_t position = -1;
    if (frames.FindFrameIndex(first, position) && position >= 0) {
        m_cursor = frames.FrameAt(position);
        m_position = position;
    } else if (frames.FrameCount() > 0) {
        // Without a position for the first number, the walk starts on the list's first frame; the
        // cursor stays null for an empty list.
        m_cursor = frames.FrameAt(0);
        m_position = 0;
    }
}

// With drawn frames 5 and 9 and a range from 5: 5 is new; 6 moves the cursor to 9 and repeats; 7
// and 8 lie below the cursor and repeat; 9 is new; 10 runs past the end, keeps the cursor on 9 and
// repeats.
omFrameWalk::Step omFrameWalk::next(uint32_t j) {
    Step step;
    AnimFrame* candidate = nullptr;
    if (m_cursor == nullptr) {
        candidate = m_frames.BackgroundFrame();
    } else if (j == m_cursor->GetFrameNumber() || j == m_first) {
        candidate = m_cursor;
    } else if (j < m_cursor->GetFrameNumber()) {
        if (m_lastWritten != nullptr) {
            step.repeat = true;
            return step;
        }
        candidate = m_frames.BackgroundFrame();
    } else {
        ++m_position;
        if (m_position < m_frames.FrameCount()) {
            m_cursor = m_frames.FrameAt(int32_t(m_position));
        }
        if (j != m_cursor->GetFrameNumber()) {
            step.repeat = true;
            return step;
        }
        candidate = m_cursor;
    }
    // Catches a frame shown early: a range from 2 with first drawn frame 5 writes that frame at 2,
    // so 5 itself is a repeat.
    if (candidate != nullptr && candidate == m_lastWritten) {
        step.repeat = true;
        return step;
    }
    step.frame = candidate;
    return step;
}

om::RefPtr<ilImage> omFramePicture(AnimFrameList& frames, AnimFrame* frame, bool withBackgroundColor) {
    return omComposeFramePicture(frames, frame, withBackgroundColor);
}

om::RefPtr<ilSmartImage> omScaleFramePicture(ilImage* picture, int32_t canvasWidth, int32_t canvasHeight,
                                             int32_t outputWidth, int32_t outputHeight) {
    if (picture == nullptr || canvasWidth < 1 || canvasHeight < 1) {
        return {};
    }
    // A copy carries the resample scale, so that a cached composite keeps its own state.
    om::RefPtr<ilSmartImage> source(new ilSmartImage(picture));
    if (outputWidth == canvasWidth && outputHeight == canvasHeight) {
        // Resampling at scale 1 gives every pixel back as it was: the copy is the scaled picture.
        return source;
    }
    const uint8_t transparent[4] = {0, 0, 0, 0};
    om::RefPtr<ilSmartImage> scaled(new ilSmartImage(ilPixel(ilUChar, 4, transparent)));
    // The scale is output over canvas for each axis, so 1920 to 960 gives 0.5, and differing
    // ratios stretch the picture.
    source->setResampleScale(float(outputWidth) / float(canvasWidth), float(outputHeight) / float(canvasHeight));
    if (source->transformInto(0, 0, canvasWidth, canvasHeight, scaled.get(), outputWidth, outputHeight, nullptr,
                              nullptr, 0, 1.0f, false) != 0) {
        return {};
    }
    return scaled;
}
