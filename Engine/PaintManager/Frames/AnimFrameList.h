#pragma once
// The frames of a flipbook: every AnimFrame is one drawing with its own paint-manager layer stack, shown
// from its start number up to the number before the next frame's start; one background frame with a stack
// of its own lies under all of them. The list decides which of these stacks is the paint manager's current
// (edited) stack, keeps the numbering invariants (starts strictly increase, none is 0, the current number
// stays within the length after a shortening) and the frame limit (which bounds frame numbers, not the
// number of frames), and records its edits in the paint undo database as "AnimFrameOper" records
// (Frames/AnimUndoOper.h). Main thread only.
//
// Stack ownership: a frame's stack has exactly one owner. While the frame is in the live list the list
// owns it (DeleteAllFrames); a frame removed with recording on is owned by its delete record until that
// record dies in the done state; an added frame whose addition was undone is owned by its add record.

#include <cstdint>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Base/Resource.h"
#include "Base/String.h"
#include "Image/Base/ImageTypes.h"

class ilImage;
class PaintManager;
struct Transform2D;

// A cached image and the two resample modes it was made with.
struct ViewImageRecord {
    om::RefPtr<ilImage> image;
    int32_t modeY = 0;
    int32_t modeX = 0;
    void Drop() { image.reset(); }
};

class AnimFrame : public Resource {
public:
    AnimFrame();
    // Releases the images; never deletes the layer stack.
    ~AnimFrame() override;

    // Serial, stack and start; smart-image copies of the composite and thumbnail; no view or onion state.
    void CopyFrom(const AnimFrame& source);
    // A new frame copied from source, carrying the source's serial unless keepOwnSerial is set.
    static om::RefPtr<AnimFrame> Clone(const AnimFrame& source, bool keepOwnSerial);

    uint32_t GetFrameNumber() const { return frameNumber; }
    int32_t GetLayerStackIndex() const { return layerStackIndex; }
    int32_t GetSerial() const { return serial; }
    om::RefPtr<ilImage> GetCompositeImage() const { return compositeImage; }
    // The stack's modification counter, 0 when the stack is gone.
    int32_t GetStackModCount() const;
    // Layers of the stack, those inside groups included.
    int32_t GetLayerCount() const;

    int32_t serial = 0;
    int32_t layerStackIndex = -1;
    om::RefPtr<ilImage> compositeImage;
    int32_t compositeVersion = -1;
    om::RefPtr<ilImage> flattenedImage;
    ViewImageRecord viewImage;
    om::RefPtr<ilImage> onionImage;
    float onionOpacity = 0.0f;
    uint32_t frameNumber = 1;
    int32_t thumbnailSize[4] = {0, 0, 1, 4};
    om::RefPtr<ilImage> thumbnailImage;
    int32_t thumbnailVersion = -1;

    // ---- frame images (Frames/FrameDisplay.cpp) -----------------------------------------------------------
    bool IsCompositeValid() const;
    bool IsViewImageValid(int32_t modeY, int32_t modeX) const;
    bool IsThumbnailValid(int32_t width, int32_t height) const;
    // The composite fitted into width x height, centred and never enlarged; null for a size below 1.
    om::RefPtr<ilImage> GetThumbnail(int32_t width, int32_t height);
};

using AnimFrameArray = std::vector<om::RefPtr<AnimFrame>>;

// The frame list as it was at one moment: clones of the frames (stack contents are not copied).
struct AnimFrameSnapshot {
    uint32_t currentFrameNumber = 1;
    uint32_t animationLength = 1;
    AnimFrameArray frames;
};

// One picture to import as a frame: images for the new stack's layers (from the first; a missing entry
// stops the list) and an optional composite.
struct AnimFrameSource {
    struct LayerEntry {
        om::RefPtr<ilImage> image;
        int32_t x = 0;
        int32_t y = 0;
    };
    std::vector<LayerEntry> layers;
    om::RefPtr<ilImage> composite;
};

class AnimFrameList {
public:
    AnimFrameList();
    // Deletes every frame's stack and the owned background stack; clears the callback lists.
    ~AnimFrameList();
    AnimFrameList(const AnimFrameList&) = delete;
    AnimFrameList& operator=(const AnimFrameList&) = delete;

    // framesChanged (uint32 current, const std::vector<uint32_t>& numbers); currentFrameChanged (uint32);
    // editLayerChanged (int32 stack, int32 layer); displayChanged, playbackEnded and
    // backgroundEditModeChanged (bool).
    CallbackList framesChanged;
    CallbackList currentFrameChanged;
    CallbackList editLayerChanged;
    CallbackList displayChanged;
    CallbackList playbackEnded;
    CallbackList backgroundEditModeChanged;

    // ---- queries --------------------------------------------------------------------------------------
    int32_t FrameCount() const { return static_cast<int32_t>(frames.size()); }
    AnimFrame* FrameAt(int32_t position) const { return frames[size_t(position)].get(); }
    // The position of the frame shown at n (the last one starting at or before n), found by halving.
    bool FindFrameIndex(uint32_t n, int32_t& position) const;
    AnimFrame* FindFrame(uint32_t n) const;
    bool IsFrameStart(uint32_t n, int32_t* position = nullptr) const;
    uint32_t GetCurrentFrameNumber() const { return currentFrameNumber; }
    uint32_t GetAnimationLength() const { return animationLength; }
    int32_t GetFrameRate() const { return frameRate; }
    int32_t GetViewRangeStart() const { return viewRangeStart; }
    int32_t GetViewRangeEnd() const { return viewRangeEnd; }
    void GetCanvasSize(int32_t& width, int32_t& height) const;
    AnimFrame* GetShownFrame() const { return FindFrame(currentFrameNumber); }
    int32_t GetShownFrameLayerStack() const;
    omString::IString GetShownFrameLayerName(int32_t layerIndex) const;
    AnimFrame* BackgroundFrame() const { return backgroundFrame.get(); }
    int32_t BackgroundLayerStack() const;
    omString::IString GetBackgroundLayerName(int32_t layerIndex) const;
    const PaintColor& GetBackgroundColor();
    bool IsBackgroundShown() const;
    bool IsShowBackground() const { return showBackground; }
    bool IsBackgroundEditMode() const { return backgroundEditMode; }
    bool IsTransient() const { return transient; }
    bool IsPlaying() const { return playing; }
    bool IsScrubbing() const { return scrubbing; }

    // ---- capacity checks against the frame limit -------------------------------------------------------
    bool CanInsertFrame(uint32_t n) const;
    bool CanAddFrameAt(uint32_t n) const;
    // Room for consecutive new frames inserted at n (0: after the last frame); first and position say
    // where they go.
    uint32_t InsertCapacity(uint32_t n, uint32_t* first = nullptr, int32_t* position = nullptr) const;
    bool CanDuplicateFrame(uint32_t n) const;
    bool CanMoveFrame(uint32_t from, uint32_t to, bool push) const;

    // ---- settings ---------------------------------------------------------------------------------------
    void Configure(int32_t width, int32_t height, uint32_t length, int32_t rate);
    void SetViewRangeStart(int32_t value) { viewRangeStart = value; }
    void SetViewRangeEnd(int32_t value) { viewRangeEnd = value; }
    void SetCurrentFrameNumber(uint32_t n) { currentFrameNumber = n; }
    // Brings the composite of the frame whose stack is edited (the background's or the shown frame's) up
    // to date before the edited stack changes.
    void SyncFrameCaches(bool flush, bool dropOnion, bool takeViewImage);
    // A copy of the current stack's composite into the frame, when its stack changed since the last one.
    void RefreshFrameComposite(AnimFrame* frame, bool flush, bool takeViewImage);
    // With undo suspended: deletes every frame's stack and the owned background stack; current number 1.
    void DeleteAllFrames();

    // ---- stacks, navigation, background and modes -------------------------------------------------------
    // A new stack for a frame beside the background stack (made current), one empty layer, a hidden
    // transparent background, the background's view and selection layer; -1 without host or slot.
    int32_t CreateFrameLayerStack(int32_t backgroundStack);
    void GoToFrame(uint32_t n, bool recordUndo, bool notifyCurrent, bool notifyLayer, int32_t stack, int32_t layer,
                   bool syncCaches, bool keepLayer);
    bool StepForward(bool recordUndo);
    bool StepBackward(bool recordUndo);
    void SelectLayer(int32_t stack, int32_t layer);
    // stack -1: a new owned stack (a first frame is then always made); -2: the current stack.
    void InitBackground(void* host, int32_t stack, ilImage* image, bool createFirstFrame);
    bool AttachBackgroundStack(int32_t stack, ilImage* image);
    // Colours are compared and stored at 8 bits per channel.
    void SetBackgroundColor(const PaintColor& color, bool visible, bool notify);
    void ApplyBackgroundColor(const PaintColor& color, bool visible, bool notify);
    void SetBackgroundEditMode(bool on);
    int32_t BeginPlayback();
    void EndPlayback();
    int32_t BeginScrub();
    void EndScrub();

    void TakeSnapshot(AnimFrameSnapshot& out) const;
    void RestoreSnapshot(const AnimFrameSnapshot& snapshot, int32_t stack, int32_t layer,
                         const std::vector<uint32_t>& changedNumbers, const AnimFrameArray& framesToRebind);

    // ---- onion skin settings ------------------------------------------------------------------------------
    // Each change that matters while a side is on drops the onion caches and reports displayChanged.
    void SetOnionSkinEnabled(bool previous, bool next);
    void GetOnionSkinEnabled(bool& previous, bool& next) const;
    // previous: the last entry belongs to the nearest frame; next: the first entry does.
    void SetOnionSkinOpacities(const std::vector<float>& previous, const std::vector<float>& next);
    void GetOnionSkinOpacities(std::vector<float>& previous, std::vector<float>& next) const;
    // Both lists become that many entries of 0.2.
    void SetOnionSkinCounts(int32_t previous, int32_t next);
    void SetOnionTintPrevious(bool on);
    void SetOnionTintNext(bool on);
    // Packed RGBA, red in the low byte.
    void SetOnionColorPrevious(uint32_t rgba);
    void SetOnionColorNext(uint32_t rgba);
    void DropOnionCaches();
    // The frames the onion skin draws around the shown one, in drawing order (previous side farthest
    // first, then the next side nearest first), each with its opacity.
    struct OnionEntry {
        int32_t position = -1;
        float opacity = 0.0f;
        bool previous = false;
    };
    std::vector<OnionEntry> OnionSkinFrames() const;

    // ---- editing operations (recorded when asked and undo is enabled) -----------------------------------
    bool AddFrame(uint32_t n, int32_t stack, ilImage* image, bool recordUndo, bool notify);
    bool InsertFrame(uint32_t n, bool recordUndo, bool notify);
    // New frames from the sources at n (0: after the last frame), at most InsertCapacity of them, pushing
    // the frames behind; the number added, 0 with the list unchanged when a stack cannot be made.
    int32_t AddFrames(uint32_t n, const std::vector<AnimFrameSource>& sources, bool recordUndo, bool notify);
    bool DeleteFrame(uint32_t n, bool recordUndo);
    bool ClearFrames(bool recordUndo, bool notify);
    void DuplicateFrame(uint32_t n, bool recordUndo);
    bool MoveFrame(uint32_t from, uint32_t to, bool push, bool recordUndo);
    // Lengths below 1 are refused: frame numbers start at 1.
    void SetAnimationLength(uint32_t length, bool recordUndo, bool notify);

    // ---- frame images, onion skin and display composition ---------------------------------------------------
    // Brings a frame whose stack is not current up to date (accepting its cached composite when it is not
    // the frame shown or the list is transient).
    void EnsureFrameComposite(AnimFrame* frame);
    // The frame's composite over the background (flattened with its colour when asked and visible).
    om::RefPtr<ilImage> GetFrameExportImage(AnimFrame* frame, bool withBackground);
    om::RefPtr<ilImage> GetFrameExportImageAt(int32_t position);
    om::RefPtr<ilImage> GetThumbnailAt(uint32_t n, int32_t width, int32_t height);
    // Background, onion skin and shown frame composed at display size over the current dirty area; null
    // without a background frame.
    om::RefPtr<ilImage> GetDisplayImage();
    // The images the display is made of, bottom first (entries may be null).
    void CollectDisplayLayers(std::vector<om::RefPtr<ilImage>>& out);
    // image drawn through the view at display size over transparency.
    om::RefPtr<ilImage> RenderToView(ilImage* image, const Transform2D& view, int32_t modeY, int32_t modeX);
    void GetViewResampleModes(const Transform2D* view, int32_t& modeY, int32_t& modeX) const;
    void DropFrameViewImages();
    void DropDisplayCaches();
    void SetCanvasOrigin(int32_t x, int32_t y);
    void SetViewTransform(const Transform2D& view);
    void SetLayerVisible(int32_t stack, int32_t layer, bool visible);
    void SetDisplayBitmap(void* bitmap, const int32_t size[2], const int32_t offset[2], const int32_t viewSize[2]);
    void SetDisplaySize(void* pixels, int32_t width, int32_t height);

    // ---- background view, visibility and stack re-binding (Frames/FrameBackground.cpp) ----------------
    // The background stack's canvas origin; the outputs stay untouched without a background stack.
    void GetBackgroundOrigin(int32_t& x, int32_t& y) const;
    // The background stack's view; a shared identity view without one.
    const Transform2D& GetBackgroundViewTransform() const;
    void SetBackgroundVisible(bool visible, bool notify);
    void SetShowBackground(bool show);
    // The stack object moves to a free slot (returned, -1 when none) and a copy stays in the old slot; a
    // copy left in a flipbook slot keeps sharing the flipbook's selection layer.
    int32_t DuplicateLayerStack(int32_t stack);
    // After the document's view changed: every stack takes the current view and display, and the frames'
    // composites are brought up to date.
    void RebindAllStacks();
    void Rebind();

private:
    bool Recording(bool recordUndo) const;
    // Binds the canvas window's display pixels (the host's, and those handed to the list) to a frame's stack.
    void BindFrameDisplay(void* host, int32_t stack);
    void BringIntoView(int32_t stack, bool copyView, int32_t layer);
    void EmitFramesChanged(const std::vector<uint32_t>& numbers);
    void EmitEditLayer(int32_t stack, int32_t layer);
    void RestoreViewState();
    // Pushes frames from position on so that each starts after its predecessor; appends new starts.
    void PushFrom(size_t position, std::vector<uint32_t>* changed);
    // Frames removed with no record to own them lose their stacks at once, and the list's records go with
    // them: their snapshots may hold those frames, and undo or redo would bring back a freed stack.
    void DeleteStacksOf(const AnimFrameArray& removed);
    // Frames added with no record are in no record's snapshot: a restore would drop them and leave their
    // stacks to no one, so the list's records go.
    void DropFrameRecords();
    // The room test shared by duplicate and push-moves, from the frame at position.
    bool HasPushRoom(int32_t position) const;

    AnimFrameArray frames;
    uint32_t currentFrameNumber = 1;
    uint32_t animationLength = 1000;
    int32_t canvasWidth = 800;
    int32_t canvasHeight = 600;
    int32_t frameRate = 24;
    int32_t viewRangeStart = 1;
    int32_t viewRangeEnd = 10;
    om::RefPtr<AnimFrame> backgroundFrame;
    int32_t ownedBackgroundStack = -1;
    ViewImageRecord backgroundViewImage;
    ViewImageRecord shownFrameViewImage;
    PaintColor backgroundColor{0, 0, 0, 0};
    std::vector<float> previousOpacities;
    std::vector<float> nextOpacities;
    bool onionPrevious = false;
    bool onionNext = false;
    bool tintPrevious = false;
    bool tintNext = false;
    uint32_t tintColorPrevious = 0xFF0000FFu;
    uint32_t tintColorNext = 0xFFFF0000u;
    ViewImageRecord onionComposite;
    std::vector<int32_t> onionPreviousIndices;
    std::vector<int32_t> onionNextIndices;
    bool onionVisible = true;
    bool liveImages = true;
    bool playing = false;
    int32_t savedFrameNumber = -1;
    int32_t savedStackIndex = -1;
    bool scrubbing = false;
    bool transient = false;
    bool backgroundEditMode = false;
    bool showBackground = true;

    // ---- frame images, onion skin and display composition ---------------------------------------------------
    void RefreshFrameViewImage(AnimFrame* frame);
    void RefreshBackgroundViewImage();
    void RefreshShownFrameViewImage();
    void BuildOnionSkin();
    void BuildOnionImage(AnimFrame* frame, float opacity, bool tint, uint32_t rgba);

    om::RefPtr<ilImage> displayImage;
    om::RefPtr<ilImage> scratchImage;
    ilTile proxyViewBox{0, 0, 0, 0, 0, 1};
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
    int32_t displayOffsetX = 0;
    int32_t displayOffsetY = 0;
    void* displayBitmap = nullptr;
    int32_t displayViewSize[2] = {0, 0};
};
