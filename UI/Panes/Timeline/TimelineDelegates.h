#pragma once
// The two interfaces between the flipbook timeline's view and its controller. The view (the panel, its
// frame thumbnail bar, background row and scroll bar) never touches the flipbook document: every query
// and every edit goes through ITimelinePanelDelegate, which the timeline panel controller implements.
// The scroll bar asks ITimelineScrollBarDelegate, which the panel implements in terms of the first.
//
// Frames count from 1. The view range [viewStart, viewEnd] is what the thumbnail bar shows and Play
// plays; it is kept in the document. Ghost colours are the colour-label command ids 2133 ("No Color")
// to 2140. Main thread only.

#include <cstdint>

#include "Base/ReferenceCount.h"

class ilImage;

class ITimelinePanelDelegate {
public:
    virtual ~ITimelinePanelDelegate() = default;

    virtual bool hasDocument() = 0;
    // The three additions show the frame-limit message instead when the matching can query refuses.
    virtual void addKeyFrame() = 0;
    virtual void insertEmptyFrame() = 0;
    virtual void duplicateKeyFrame() = 0;
    // On a key frame removes it (the frame then holds the previous drawing); on a held frame removes
    // the frame, shortening the flipbook by one.
    virtual void clearKeyFrame() = 0;
    virtual void moveFrame(int32_t from, int32_t to, bool insert) = 0;
    // Stored as given (no clamping).
    virtual void setViewRangeStart(int32_t frame) = 0;
    virtual void setViewRangeEnd(int32_t frame) = 0;
    virtual void setFrameCount(int32_t count) = 0;
    virtual void goToFrame(int32_t frame) = 0;
    virtual void setPreviousGhostCount(int32_t count) = 0;
    virtual void setNextGhostCount(int32_t count) = 0;
    virtual void togglePreviousGhosts() = 0;
    virtual void toggleNextGhosts() = 0;
    // A colour-label command id; remembered as a preference.
    virtual void setPreviousGhostColor(int32_t label) = 0;
    virtual void setNextGhostColor(int32_t label) = 0;
    // Flips the loop switch and answers its new value.
    virtual bool toggleLoop() = 0;
    virtual void goToFirstFrame() = 0;
    // Within the view range, wrapping from its first frame to its last and back.
    virtual void goToPreviousFrame() = 0;
    virtual void goToNextFrame() = 0;
    // Start playing (the view range, or every frame), or stop a running playback.
    virtual void play() = 0;
    virtual void playAll() = 0;
    virtual void editBackground() = 0;
    virtual void setBackgroundVisible(bool visible) = 0;
    virtual bool isBackgroundVisible() = 0;
    virtual int32_t frameCount() = 0;
    virtual int32_t viewStart() = 0;
    virtual int32_t viewEnd() = 0;
    virtual int32_t currentFrame() = 0;
    virtual bool isKeyFrame(int32_t frame) = 0;
    // The key frame that holds the current frame; false when there is none.
    virtual bool currentKeyFrame(int32_t& frame) = 0;
    // The frame's picture scaled into width x height, four channels; null when it shows nothing.
    virtual om::RefPtr<ilImage> frameThumbnail(int32_t frame, int32_t width, int32_t height) = 0;
    virtual int32_t previousGhostCount() = 0;
    virtual int32_t nextGhostCount() = 0;
    virtual bool isLooping() = 0;
    virtual bool isAutoKeyFrame() = 0;
    virtual void setAutoKeyFrame(bool on) = 0;
    // The document's fast preview, in which frame changes only show frames.
    virtual void beginScrub() = 0;
    virtual void endScrub() = 0;
    virtual bool isScrubbing() = 0;
    virtual bool isEditingBackground() = 0;
    virtual bool canAddKeyFrame(int32_t frame) = 0;
    virtual bool canDuplicateKeyFrame(int32_t frame) = 0;
    virtual bool canInsertEmptyFrame(int32_t frame) = 0;
    virtual bool canMoveFrame(int32_t from, int32_t to, bool insert) = 0;
};

// What the timeline scroll bar asks while the user drags or pages the view range.
class ITimelineScrollBarDelegate {
public:
    virtual ~ITimelineScrollBarDelegate() = default;

    // May adjust the proposed value in place; true when it is to be applied.
    virtual bool validateViewStart(int32_t& start) = 0;
    virtual bool validateViewEnd(int32_t& end) = 0;
    // Moves the view to start at the frame, keeping its length.
    virtual void scrollViewTo(int32_t start) = 0;
    virtual void setViewStart(int32_t start) = 0;
    virtual void setViewEnd(int32_t end) = 0;
    virtual void beginViewDrag() = 0;
    virtual void endViewDrag() = 0;
};
