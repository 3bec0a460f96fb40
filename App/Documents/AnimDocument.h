#pragma once
// The flipbook document as flipbook playback reaches it: its frames, rate, the range the timeline keeps
// in view, and the playback preview. The document itself is built with the application shell; until
// then this interface carries only what playback calls.

#include <cstdint>

#include "App/Documents/PindleDocument.h"

class TpAnimDocument : public TpPindleDocument {
public:
    // Marks the frame list as playing; endPlayback clears the mark and tells the frame list's listeners.
    virtual void beginPlayback() = 0;
    virtual void endPlayback() = 0;
    // Frames count from 1.
    virtual int32_t getFrameCount() = 0;
    virtual int32_t getFrameRate() = 0;
    virtual int32_t getViewRangeStart() = 0;
    virtual int32_t getViewRangeEnd() = 0;
    // Makes the frame the displayed one during playback.
    virtual void showFrame(int32_t frame) = 0;
};
