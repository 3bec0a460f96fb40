// The frames' layer stacks, the edited stack, navigation, the background frame, the transient modes and
// the snapshots with which undo restores the list.
#include <algorithm>
#include <cmath>

#include "Image/Smart/SmartImage.h"
#include "LayerGeometry/Transform2D.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "PaintManager/Frames/AnimUndoOper.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "PaintManager/PntUndoDatabase.h"

namespace {

using paint_manager_access::pm;

// A negative index counts as no layers, so GoToFrame can compare two stacks even when none is
// current.
int32_t navigationLayerCount(int32_t stack) {
    return stack >= 0 ? pm().GetLayerCount(stack, true) : 0;
}

// Both callers suspend undo first, so the starting layer of a new stack does not become an undo
// step.
void addOneEmptyLayer(int32_t stack) {
    pm().AddLayer(nullptr, nullptr, false, 0, false, stack, 0, 0, false, false, -2, false, -1, true);
}

int quantise(float value) {
    return static_cast<int>(value * 255.0f + 0.5f);
}

}  // namespace

// Returns -1 if the background has no stack or no view, or if no stack can be created. On success
// the new stack is left as the current one, so a caller that needs the earlier stack has to note
// it first.
int32_t AnimFrameList::CreateFrameLayerStack(int32_t backgroundStack) {
    PaintManager& manager = pm();
    LayerStack* background = backgroundStack >= 0 ? manager.GetLayerStack(backgroundStack) : nullptr;
    void* host = background != nullptr ? manager.GetLayerStackView(backgroundStack) : nullptr;
    if (host == nullptr) {
        return -1;
    }
    om::RefPtr<Layer> shared = background->selectionLayer;
    const bool previous = manager.SetUndoSuspended(true);
    const int32_t s = manager.CreateLayerStack(host);
    if (s < 0) {
        manager.SetUndoSuspended(previous);
        return -1;
    }
    manager.SetCurrentLayerStack(s);
    // Every stack of the flipbook shares one selection layer.
    if (shared) {
        manager.GetLayerStack(s)->selectionLayer = shared;
    }
    // The frame's own background is transparent and hidden, so that it does not cover the
    // background stack.
    manager.SetBackgroundColor(PaintColor{0, 0, 0, 0}, false, s, false);
    addOneEmptyLayer(s);
    if (const Transform2D* view = manager.GetViewTransform(backgroundStack)) {
        // The transform is copied first because the pointer refers to data held by the manager,
        // which the next call changes. Taking over the background's view keeps both stacks lined
        // up.
        const Transform2D copy = *view;
        manager.SetViewTransform(copy, s);
    }
    // A stroke on the new frame shows at once: it draws into the display pixels the other frames share.
    BindFrameDisplay(host, s);
    manager.SetUndoSuspended(previous);
    // Resetting the count comes after the setup, so that the empty layer and the settings above do
    // not count as changes to the frame.
    manager.ResetChangeCount(s);
    manager.SetLayerStackRedrawMode(s, true, true);
    return s;
}

// A stack of -1 means the stack of the frame shown at n, or the background's if there is none. A
// layer of -2 together with keepLayer carries over the layer index of the stack being left. The
// notify flags control the number and layer signals separately.
void AnimFrameList::GoToFrame(uint32_t n, bool recordUndo, bool notifyCurrent, bool notifyLayer, int32_t stack,
                              int32_t layer, bool syncCaches, bool keepLayer) {
    // Any navigation ends background editing, and this happens before the lookups, so its signal
    // goes out while the old number is still current.
    SetBackgroundEditMode(false);
    PaintManager& manager = pm();
    int32_t target = -1;
    int32_t shownNow = -1;
    FindFrameIndex(n, target);
    FindFrameIndex(currentFrameNumber, shownNow);
    if (stack == -1) {
        stack = target >= 0 ? frames[size_t(target)]->layerStackIndex : BackgroundLayerStack();
    }
    if (stack == -1) {
        return;
    }
    const int32_t current = manager.GetCurrentLayerStackIndex();
    // A record is made only if the number or the stack really changes, and it is built before
    // either does, so it still sees the state to return to.
    if ((n != currentFrameNumber || stack != current) && Recording(recordUndo)) {
        // Undo comes back to the layer index of the stack being left, unless both stacks have as many
        // layers (then the index carries over as it is).
        const int32_t backLayer = navigationLayerCount(stack) == navigationLayerCount(current)
                                      ? -2
                                      : manager.GetCurrentLayerIndex(current);
        om::RefPtr<PntUndoOper> record(new AnimFrameSwitchUndoOper(this, {current, backLayer}, {stack, layer},
                                                                   currentFrameNumber, n));
        GetPntUndoDatabase()->Add(record);
    }
    // Two numbers within one frame's hold give the same index. For a frame at 3 held up to 6,
    // going from 4 to 5 changes only the number, and the edited stack, its layer and the caches
    // stay as they are.
    if (target == shownNow && stack == current) {
        currentFrameNumber = n;
    } else {
        shownFrameViewImage.Drop();
        // During playback and scrubbing only the number moves. The edited stack stays where it was
        // until RestoreViewState makes the real switch.
        if (transient) {
            currentFrameNumber = n;
        } else {
            if (syncCaches) {
                // Synchronising has to come before the number and the stack change, while both
                // still describe the frame being left.
                SyncFrameCaches(true, true, true);
            }
            currentFrameNumber = n;
            if (keepLayer && layer == -2) {
                layer = current >= 0 ? manager.GetCurrentLayerIndex(current) : -2;
            }
            int32_t select = -1;
            if (keepLayer && layer >= 0) {
                // The stack being entered may have fewer layers, so the index is capped: layer 5
                // carried into a stack with 3 layers selects 3.
                select = std::min(layer, navigationLayerCount(stack));
            }
            BringIntoView(stack, true, select);
            if (notifyLayer) {
                EmitEditLayer(stack, manager.GetCurrentLayerIndex(stack));
            }
        }
    }
    if (notifyCurrent) {
        currentFrameChanged.emitUInt(currentFrameNumber);
    }
}

bool AnimFrameList::StepForward(bool recordUndo) {
    if (currentFrameNumber >= animationLength) {
        return false;
    }
    GoToFrame(currentFrameNumber + 1, recordUndo, true, true, -1, -2, true, true);
    return true;
}

bool AnimFrameList::StepBackward(bool recordUndo) {
    // Besides stopping at the first number, this keeps the unsigned subtraction below from
    // wrapping when the number is 0.
    if (currentFrameNumber < 2) {
        return false;
    }
    GoToFrame(currentFrameNumber - 1, recordUndo, true, true, -1, -2, true, true);
    return true;
}

// Selecting a layer never changes the frame number. Within the current stack only the layer index
// moves; another stack is synchronised for and brought into view first.
void AnimFrameList::SelectLayer(int32_t stack, int32_t layer) {
    PaintManager& manager = pm();
    const int32_t current = manager.GetCurrentLayerStackIndex();
    if (stack == current && stack != -1) {
        manager.SetCurrentLayer(layer, current, true, false, true);
        EmitEditLayer(current, layer);
        displayChanged.emitBool(true);
        return;
    }
    SyncFrameCaches(true, true, true);
    int32_t show = stack;
    // With no stack current, the background is shown if there is one, whatever stack was asked
    // for.
    if (current == -1 && BackgroundLayerStack() >= 0) {
        show = BackgroundLayerStack();
    }
    if (show == -1) {
        EmitEditLayer(-1, layer);
        displayChanged.emitBool(true);
        return;
    }
    BringIntoView(show, false, layer);
    // Both cached views were made for the stack edited before, so they are dropped ahead of the
    // signal that triggers the display.
    backgroundViewImage.Drop();
    shownFrameViewImage.Drop();
    EmitEditLayer(show, layer);
    displayChanged.emitBool(true);
}

// ---- background -----------------------------------------------------------------------------------------

void AnimFrameList::InitBackground(void* host, int32_t stack, ilImage* image, bool createFirstFrame) {
    PaintManager& manager = pm();
    const bool previous = manager.SetUndoSuspended(true);
    bool replaceLayers = createFirstFrame;
    // Without a given stack the list creates one, notes it in ownedBackgroundStack, and then
    // starts with fresh layers and a first frame whatever the caller passed. A given stack keeps
    // its layers unless createFirstFrame is set.
    if (stack == -1) {
        stack = manager.CreateLayerStack(host);
        if (stack < 0) {
            manager.SetUndoSuspended(previous);
            return;
        }
        ownedBackgroundStack = stack;
        manager.SetCurrentLayerStack(stack);
        createFirstFrame = true;
        replaceLayers = true;
    } else {
        if (stack == PaintManager::kCurrent) {
            stack = manager.GetCurrentLayerStackIndex();
        }
        if (manager.GetLayerStack(stack) == nullptr) {
            manager.SetUndoSuspended(previous);
            return;
        }
        manager.SetCurrentLayerStack(stack);
    }
    manager.SetBackgroundColor(PaintColor{1, 1, 1, 1}, true, stack, false);
    if (replaceLayers) {
        manager.RemoveAllLayers(stack);
        addOneEmptyLayer(stack);
    }
    manager.RefreshLayerStack(true, true, PaintManager::kCurrent, true);
    backgroundFrame = om::RefPtr<AnimFrame>(new AnimFrame());
    backgroundFrame->layerStackIndex = stack;
    // Without a given image the current stack's own is used, which is why the stack was made
    // current and refreshed first.
    ilImage* source = image != nullptr ? image : manager.GetLayerStackImage(PaintManager::kCurrent);
    if (source != nullptr) {
        backgroundFrame->compositeImage = om::RefPtr<ilImage>(new ilSmartImage(source));
    }
    if (createFirstFrame) {
        const int32_t s = CreateFrameLayerStack(stack);
        if (s >= 0) {
            manager.RefreshLayerStack(true, true, s, true);
            // The stack is passed in, so AddFrame does not create a second one, and neither a
            // record nor a signal results from this setup.
            AddFrame(1, s, nullptr, false, false);
        }
    }
    manager.SetUndoSuspended(previous);
}

// Unlike InitBackground, this keeps the stack's layers, hides its background colour, adds no frame
// and leaves the composite empty when no image is given. A stack of -1 is refused instead of being
// created.
bool AnimFrameList::AttachBackgroundStack(int32_t stack, ilImage* image) {
    PaintManager& manager = pm();
    if (stack == -1) {
        return false;
    }
    if (stack == PaintManager::kCurrent) {
        stack = manager.GetCurrentLayerStackIndex();
    }
    if (manager.GetLayerStack(stack) == nullptr) {
        return false;
    }
    const bool previous = manager.SetUndoSuspended(true);
    manager.SetCurrentLayerStack(stack);
    manager.SetBackgroundColor(PaintColor{0, 0, 0, 0}, false, stack, false);
    manager.RefreshLayerStack(true, true, stack, true);
    backgroundFrame = om::RefPtr<AnimFrame>(new AnimFrame());
    backgroundFrame->layerStackIndex = stack;
    if (image != nullptr) {
        backgroundFrame->compositeImage = om::RefPtr<ilImage>(new ilSmartImage(image));
    }
    manager.SetUndoSuspended(previous);
    return true;
}

void AnimFrameList::SetBackgroundColor(const PaintColor& color, bool visible, bool notify) {
    const int32_t stack = BackgroundLayerStack();
    if (stack < 0) {
        return;
    }
    const PaintColor now = GetBackgroundColor();
    const int q[4] = {quantise(color.red), quantise(color.green), quantise(color.blue), quantise(color.alpha)};
    // Colours are compared in 8-bit steps, so a difference too small to store does nothing: 0.5
    // and 0.501 both become 128. A change of visibility alone still goes through.
    const bool same = q[0] == quantise(now.red) && q[1] == quantise(now.green) && q[2] == quantise(now.blue) &&
                      q[3] == quantise(now.alpha) && visible == pm().IsBackgroundVisible(stack);
    if (same) {
        return;
    }
    // The rounded steps are stored, not the values passed in, so a later comparison starts from
    // the same numbers. Clamping follows because quantise does not limit its range: 1.2 becomes
    // 306, and 306 / 255 is again 1.2.
    PaintColor stored{q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f, q[3] / 255.0f};
    stored.clamp();
    ApplyBackgroundColor(stored, visible, notify);
}

void AnimFrameList::ApplyBackgroundColor(const PaintColor& color, bool visible, bool notify) {
    PaintManager& manager = pm();
    const int32_t background = BackgroundLayerStack();
    if (background < 0) {
        return;
    }
    const int32_t edited = manager.GetCurrentLayerStackIndex();
    // The background is made current just for the change. Its redraw mode is switched for the
    // refresh and set back afterwards, and then the edited stack returns in the same way.
    if (edited != background) {
        manager.SetCurrentLayerStack(background);
    }
    manager.SetLayerStackRedrawMode(background, false, true);
    manager.SetBackgroundColor(color, visible, background, true);
    manager.RefreshLayerStack(true, true, background, true);
    manager.SetLayerStackRedrawMode(background, true, true);
    if (edited != background && edited >= 0) {
        // This runs while the background is still current, before the edited stack takes its place
        // again.
        SyncFrameCaches(true, true, true);
        manager.SetCurrentLayerStack(edited);
        manager.SetLayerStackRedrawMode(edited, false, true);
        manager.RefreshLayerStack(true, true, edited, true);
        manager.SetLayerStackRedrawMode(edited, true, true);
        backgroundViewImage.Drop();
        backgroundFrame->viewImage.Drop();
        shownFrameViewImage.Drop();
    }
    if (notify) {
        displayChanged.emitBool(true);
    }
}

// Turning the mode on brings the background's stack into view. Turning it off only clears the flag
// and sends the signal; choosing the next stack is left to the caller, as GoToFrame does.
void AnimFrameList::SetBackgroundEditMode(bool on) {
    if (on == backgroundEditMode) {
        return;
    }
    const int32_t background = BackgroundLayerStack();
    if (on && background < 0) {
        return;
    }
    // The flag is set before the stack changes and signals go out, so code that runs in response
    // already finds the new mode.
    backgroundEditMode = on;
    if (on) {
        PaintManager& manager = pm();
        shownFrameViewImage.Drop();
        showBackground = true;
        const int32_t index = manager.GetCurrentLayerIndex(PaintManager::kCurrent);
        BringIntoView(background, true, index >= 0 ? std::min(index, navigationLayerCount(background)) : -1);
        EmitEditLayer(background, manager.GetCurrentLayerIndex(background));
    }
    backgroundEditModeChanged.emitBool(on);
}

// ---- playback and scrubbing -----------------------------------------------------------------------------

int32_t AnimFrameList::BeginPlayback() {
    playing = true;
    SyncFrameCaches(true, true, true);
    // Number and stack are kept because RestoreViewState needs the starting point. The stack
    // cannot be changed by GoToFrame from here on, since transient is set below.
    savedFrameNumber = static_cast<int32_t>(currentFrameNumber);
    savedStackIndex = pm().GetCurrentLayerStackIndex();
    onionVisible = false;
    liveImages = false;
    transient = true;
    return savedStackIndex;
}

// Scrubbing stores its starting point in the same two fields as playback, so one has to end before
// the other begins.
int32_t AnimFrameList::BeginScrub() {
    scrubbing = true;
    SyncFrameCaches(true, true, true);
    savedFrameNumber = static_cast<int32_t>(currentFrameNumber);
    savedStackIndex = pm().GetCurrentLayerStackIndex();
    onionVisible = false;
    liveImages = false;
    transient = true;
    return savedStackIndex;
}

void AnimFrameList::EndPlayback() {
    playing = false;
    RestoreViewState();
    playbackEnded.emitBool(true);
}

void AnimFrameList::EndScrub() {
    scrubbing = false;
    RestoreViewState();
}

void AnimFrameList::RestoreViewState() {
    PaintManager& manager = pm();
    // This must be cleared before GoToFrame is called below, or that call would change the number
    // and leave the stack alone.
    transient = false;
    onionVisible = true;
    liveImages = true;
    if (int64_t(currentFrameNumber) == savedFrameNumber && manager.GetCurrentLayerStackIndex() == savedStackIndex) {
        displayChanged.emitBool(true);
        return;
    }
    const uint32_t n = currentFrameNumber;
    // Going back to the start first lets GoToFrame see the whole run as one step. Playback from 3
    // to 9 gives a single switch record from 3 to 9, whatever was shown in between. The caches
    // were synchronised at the start, so that is not repeated.
    currentFrameNumber = static_cast<uint32_t>(savedFrameNumber);
    manager.SetCurrentLayerStack(savedStackIndex);
    GoToFrame(n, true, true, true, -1, -2, false, true);
}

// ---- snapshots ------------------------------------------------------------------------------------------

void AnimFrameList::TakeSnapshot(AnimFrameSnapshot& out) const {
    out.currentFrameNumber = currentFrameNumber;
    out.animationLength = animationLength;
    out.frames.clear();
    out.frames.reserve(frames.size());
    for (const om::RefPtr<AnimFrame>& frame : frames) {
        // The frames are cloned because the edits change frame numbers in place; shared pointers
        // would let those changes reach into the snapshot.
        out.frames.push_back(AnimFrame::Clone(*frame, false));
    }
}

// Replaces the list and the length with those of the snapshot, then lets GoToFrame bring the
// number, stack and layer along.
void AnimFrameList::RestoreSnapshot(const AnimFrameSnapshot& snapshot, int32_t stack, int32_t layer,
                                    const std::vector<uint32_t>& changedNumbers,
                                    const AnimFrameArray& framesToRebind) {
    PaintManager& manager = pm();
    const uint32_t keep = currentFrameNumber;
    const uint32_t oldLength = animationLength;
    animationLength = snapshot.animationLength;
    frames.clear();
    frames.reserve(snapshot.frames.size());
    for (const om::RefPtr<AnimFrame>& frame : snapshot.frames) {
        // Cloning again keeps the snapshot itself untouched by later edits, so it can be restored
        // more than once.
        frames.push_back(AnimFrame::Clone(*frame, false));
    }
    const uint32_t target = snapshot.currentFrameNumber;
    currentFrameNumber = keep;
    if (!framesToRebind.empty()) {
        shownFrameViewImage.Drop();
        const Transform2D* current = manager.GetViewTransform(PaintManager::kCurrent);
        const Transform2D view = current != nullptr ? *current : Transform2D();
        // The view may have moved while these frames were out of the list, so their stacks take
        // over the current transform and their cached views are dropped. A stack that no longer
        // exists is skipped.
        for (const om::RefPtr<AnimFrame>& frame : framesToRebind) {
            frame->viewImage.Drop();
            if (frame->layerStackIndex >= 0 && manager.GetLayerStack(frame->layerStackIndex) != nullptr) {
                manager.SetViewTransform(view, frame->layerStackIndex);
            }
        }
    }
    // No record is made, since this is itself the restoring step. The number signal goes out only
    // if the number differs from the one before.
    GoToFrame(target, false, target != keep, true, stack, layer, true, true);
    // A changed length is reported even when no single frame number is listed as changed.
    if (!changedNumbers.empty() || animationLength != oldLength) {
        EmitFramesChanged(changedNumbers);
    }
}
