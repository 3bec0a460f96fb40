#pragma once
// The flipbook document as the commands and flipbook playback reach it: its frame list's position, length,
// rate and export region, whether its background frame is being edited, the range the timeline keeps in
// view, and the playback preview. Built with the application shell; until then this interface carries
// only what the commands call.

#include <cstdint>

#include "Commands/CommandManager/PindleDocument.h"

// The document interface is a virtual base: the flipbook document is also a still document.
class TpAnimDocument : public virtual TpPindleDocument {
public:
    bool isAnimated() const override { return true; }

    // Frames count from 1.
    virtual int32_t getCurrentFrame() const = 0;
    virtual int32_t getFrameCount() const = 0;
    // Frames per second.
    virtual int32_t getFrameRate() const = 0;
    // The four values of the frame list that an export request carries: canvas width, height, depth and
    // channel count.
    virtual void getFrameRegion(int32_t region[4]) const = 0;
    // True while the background frame is being edited; frame moves and edits are refused then.
    virtual bool isEditingBackground() const = 0;

    // Marks the frame list as playing; endPlayback clears the mark and tells the frame list's listeners.
    virtual void beginPlayback() = 0;
    virtual void endPlayback() = 0;
    virtual int32_t getViewRangeStart() const = 0;
    virtual int32_t getViewRangeEnd() const = 0;
    // Makes the frame the displayed one during playback.
    virtual void showFrame(int32_t frame) = 0;
};
