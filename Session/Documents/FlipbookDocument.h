#pragma once
// The flipbook document: a still document whose pixels are a frame list of the paint manager. The
// document's own stack becomes the frame list's background frame (with the background colour); every
// keyframe has a stack of its own. Layer-stack requests go to the stack of the keyframe being edited,
// the frame list's notifications are re-emitted for the window controller and the timeline, and the
// editing operations of the timeline and the commands are wrapped with undo recording.
//
// The onion-skin and auto-keyframe settings are shared by every flipbook of the run (they are not part
// of the file). Main thread only; the open, save and export tasks run while the main thread waits.

#include <cstdint>
#include <vector>

#include "Base/CallbackList.h"
#include "Commands/CommandManager/AnimDocument.h"
#include "Commands/CommandManager/Services/ActionRecorderServices.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "Session/Documents/StillDocument.h"

class TpFileExportAction;
class TpImportImagesAction;

class TpFlipbookDocument final : public TpStillDocument, public TpAnimDocument {
public:
    TpFlipbookDocument();
    ~TpFlipbookDocument() override;

    // Re-emitted notifications of the frame list: framesChanged (uint32 current, const
    // std::vector<uint32_t>& numbers), currentFrameChanged (uint32), currentLayerChanged (int32 stack,
    // int32 layer), displayChanged, playbackEnded and backgroundEditingChanged (bool).
    CallbackList trackingCallbacks;
    CallbackList framesChanged;
    CallbackList currentFrameChanged;
    CallbackList currentLayerChanged;
    CallbackList displayChanged;
    CallbackList playbackEnded;
    CallbackList backgroundEditingChanged;

    // ---- the still document's operations, flipbook style ----------------------------------------------
    bool isAnimated() const override { return true; }
    om::RefPtr<ilImage> load(int32_t stack, bool& loaded) override;
    using TpStillDocument::load;
    void willRead(omImageFileDescriptor& descriptor) override;
    void didRead(omImageFileDescriptor& descriptor) override;
    void willWrite(omImageFileDescriptor& descriptor) override;
    void storeCurrentFrame() override;
    void refreshAfterDisplayChange() override;
    bool exportAnimation(TpFileExportAction& action) override;
    int32_t layerStackIndex() const override;
    void setCurrentLayer(int32_t stack, int32_t layer) override;
    void setLayerVisible(int32_t stack, int32_t layer, bool visible);
    int32_t duplicateLayerStack(int32_t stack);
    int32_t displayedLayerStack() const;
    bool isBackgroundVisible() const;
    void setBackgroundVisible(bool visible);
    PaintColor backgroundColor();
    void setBackgroundColor(const PaintColor& color, bool visible);
    void beforePaint() override;
    bool isBackgroundShown() const override { return m_frames.IsBackgroundShown(); }

    // ---- what the commands and the playback reach --------------------------------------------------------
    int32_t getCurrentFrame() const override { return int32_t(m_frames.GetCurrentFrameNumber()); }
    int32_t getFrameCount() const override { return int32_t(m_frames.GetAnimationLength()); }
    int32_t getFrameRate() const override { return m_frames.GetFrameRate(); }
    void getFrameRegion(int32_t region[4]) const override;
    bool isFrameListHeld() const override { return m_frames.IsScrubbing(); }
    void beginPlayback() override;
    void endPlayback() override;
    int32_t getViewRangeStart() const override { return m_frames.GetViewRangeStart(); }
    int32_t getViewRangeEnd() const override { return m_frames.GetViewRangeEnd(); }
    void setViewRangeStart(int32_t frame) { m_frames.SetViewRangeStart(frame); }
    void setViewRangeEnd(int32_t frame) { m_frames.SetViewRangeEnd(frame); }
    void showFrame(int32_t frame) override;
    bool isPlaying() const { return m_frames.IsPlaying(); }

    // ---- frames (a frame number 0 means the current one) -----------------------------------------------
    // Canvas size, length and rate; the timeline shows frames 1 to the smaller of the length and 24.
    void setupFlipbook(int32_t width, int32_t height, int32_t framesPerSecond, int32_t length);
    void canvasSize(int32_t& width, int32_t& height) const { m_frames.GetCanvasSize(width, height); }
    // A cleared four-channel image of the size with the frame's picture where they overlap; none when the
    // frame shows nothing.
    om::RefPtr<ilImage> frameImage(uint32_t frame, int32_t width, int32_t height);
    int32_t layerStackOfFrame(uint32_t frame) const;
    int32_t backgroundFrameLayerStack() const { return m_frames.BackgroundLayerStack(); }
    int32_t keyframeLayerStack() const;
    om::RefPtr<ilImage> backgroundFrameCompositeImage() const;
    om::RefPtr<ilImage> keyframeCompositeImage() const;
    static FlipBookExportSettings exportSettingsOf(const TpFileExportAction& action);
    void goToFrame(uint32_t frame);
    bool addKeyframe(uint32_t frame);
    bool insertFrame(uint32_t frame);
    int32_t addFrameFromImage(uint32_t frame, ilImage* image);
    bool deleteKeyframe(uint32_t frame);
    void duplicateKeyframe(uint32_t frame);
    bool moveFrames(uint32_t from, uint32_t to, bool insert);
    void setFrameCount(uint32_t count);
    bool clearFrames();
    bool isValidFrame(uint32_t frame) const;
    bool canAddKeyframe(uint32_t frame) const { return m_frames.CanAddFrameAt(frame); }
    bool canDuplicateKeyframe(uint32_t frame) const { return m_frames.CanDuplicateFrame(frame); }
    bool canMoveFrames(uint32_t from, uint32_t to, bool insert) const { return m_frames.CanMoveFrame(from, to, insert); }
    bool isKeyframe(uint32_t frame) const;
    omString::IString planeName(int32_t index) const;
    omString::IString overlayPlaneName(int32_t index) const;
    void setEditBackground(bool on);
    bool isEditingBackground() const { return m_frames.IsBackgroundEditMode(); }
    void setShowBackground(bool show);
    void beginTimelinePreview();
    void endTimelinePreview();
    bool isTimelinePreviewing() const { return m_frames.IsScrubbing(); }
    // Reads the action's image files into new frames; true when every file made a frame.
    bool importImages(TpImportImagesAction& action);
    AnimFrameList& frameList() { return m_frames; }

    // ---- the settings shared by every flipbook of the run ----------------------------------------------
    void setOnionSkinPrevious(bool on);
    void setOnionSkinNext(bool on);
    bool onionSkinPrevious() const;
    bool onionSkinNext() const;
    void setOnionSkinPreviousCount(int32_t count);
    void setOnionSkinNextCount(int32_t count);
    int32_t onionSkinPreviousCount() const;
    int32_t onionSkinNextCount() const;
    void setOnionTintPrevious(bool on);
    void setOnionTintNext(bool on);
    void setOnionColorPrevious(uint32_t rgba);
    void setOnionColorNext(uint32_t rgba);
    void setAutoKeyframe(bool on);
    bool autoKeyframe() const;
    // Back to the values of a fresh run (for tests).
    static void resetSharedSettings();

private:
    void relayFrames(uint32_t current, const std::vector<uint32_t>& numbers);
    void relayCurrentFrame(uint32_t frame);
    void relayEditLayer(int32_t stack, int32_t layer);
    void relayDisplay(bool changed);
    void relayPlaybackEnded(bool ended);
    void relayBackgroundMode(bool on);
    void applyOpacities();

    AnimFrameList m_frames;
};
