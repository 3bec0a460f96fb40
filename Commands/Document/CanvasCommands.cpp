/*
 * Carries out canvas-wide edits as undoable commands: crop, grow, scale, quarter turn, flip and
 * the pivot steps. The performCommand functions open a Step, which makes an undo group current so
 * that the paint records taken meanwhile join the command there. Scaling, turning and the pivot
 * transforms run as tasks that the caller waits for, while the commands look after bitmap, origin
 * and view. The commands derived from TpCropCommand share resizeCanvas. When there is no group
 * nothing owns the command, and the performer deletes it after its single run.
 */
#include "Commands/Document/CanvasCommands.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "Commands/CommandManager/CommandIds.h"
#include "Commands/CommandManager/Services/ApplicationServices.h"
#include "Commands/CommandManager/Services/ServiceAccess.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Commands/Document/CommandSupport.h"
#include "Commands/Document/DocumentCommands.h"
#include "Base/Utility/ThreadedTask.h"
#include "Platform/ResourceManager.h"
#include "Commands/Document/ToolSeams.h"
#include "Commands/Undo/DovezUdodCommand.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Image/Base/ImageTypes.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Text/LayerTextObj.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"
#include "XML/WaitCursor.h"

using namespace doccmd;

namespace {

// Limit for each side of a crop rectangle, applied only when the requested size is not allowed.
constexpr int32_t kMaxCutSide = 10000;
constexpr int32_t kCanvasCommandsSymmetryTool = 13;

using command_services::tools;
using command_services::view;

// Moves the view along with a canvas corner that moves by (dx, dy). The distance is in canvas
// units, so it is multiplied by the view scale first: at scale 2, cutting 50 off the left lowers
// translateX by 100.
void shiftView(int32_t dx, int32_t dy) {
    const Transform2D* current = pm().GetViewTransform(kCurrent);
    if (current == nullptr) {
        return;
    }
    Transform2D t = *current;
    t.translateX -= float(dx) * t.scaleX;
    t.translateY -= float(dy) * t.scaleY;
    pm().SetViewTransform(t, kCurrent);
}

// Subtracts the distance, so a call with the negated distance puts the origin back, which is how
// the undo of a grow uses it.
void shiftOrigin(int32_t dx, int32_t dy) {
    int32_t x = 0, y = 0;
    pm().GetCanvasOrigin(x, y, kCurrent);
    pm().SetCanvasOrigin(x - dx, y - dy, kCurrent);
}

// GetCanvasRect fills only the position and the two sides; z 0 and depth 1 are set beforehand to
// make a complete single-slice tile.
ilTile canvasCommandsCanvasRect() {
    ilTile r{0, 0, 0, 0, 0, 1};
    pm().GetCanvasRect(r.x, r.y, r.nx, r.ny, kCurrent);
    return r;
}

// A command that blocks redrawing draws once at its end, so the steps it runs must not draw in
// between.
void redrawUnlessBlocked() {
    if (!view().isRedrawBlocked()) {
        view().redraw();
    }
}

void refreshSymmetryTool() {
    if (tools().isActive(kCanvasCommandsSymmetryTool)) {
        tools().refreshSymmetryHandles();
    }
}

// Whether nothing of the layer's images lies outside the canvas: its cut would change nothing.
bool insideCanvas(LayerStack& stack, int32_t index) {
    Layer* layer = stack.LayerAt(index, true, 0);
    // Without a layer there is nothing to cut, and true makes the caller skip this index.
    if (layer == nullptr) {
        return true;
    }
    const ilTile canvas = stack.GetCanvasRect();
    // The canvas in the layer's own coordinates, in which the data bounds are given. For a layer
    // at x 30 on a canvas starting at 0, data may begin at -30 and still be inside.
    const ilTile keep{canvas.x - layer->GetPositionX(), canvas.y - layer->GetPositionY(), 0, canvas.nx, canvas.ny, 1};
    for (ilImage* image : {layer->colorImage.get(), layer->stencilImage.get()}) {
        if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
            ilTile data;
            smart->getDataBounds(data);
            if (!data.isEmpty() && !ilTile::contains(keep, data)) {
                return false;
            }
        } else if (image != nullptr) {
            // Data bounds are asked of smart images only. Any other image counts as reaching
            // outside, so it gets its record and its cut.
            return false;
        }
    }
    return true;
}

// Every paint layer of the stack cut to the canvas rectangle, each cut a paint record of the current group
// (a layer wholly inside the canvas needs no cut and no record); the current layer stays current.
void cropLayersToCanvas(int32_t stackIndex) {
    // The loop below addresses the stack through kCurrent, so the wanted stack has to be the
    // current one before anything is read.
    if (stackIndex != kCurrent && stackIndex != pm().GetCurrentLayerStackIndex()) {
        pm().SetCurrentLayerStack(stackIndex);
    }
    const int32_t current = pm().GetCurrentLayerIndex(kCurrent);
    const int32_t count = pm().GetLayerCount(kCurrent, true);
    // Layer indices start at 1, so count itself is the last valid index.
    for (int32_t i = 1; i <= count; ++i) {
        if (pm().IsLayerGroup(pm().GetLayerHandle(i, kCurrent, true), kCurrent)) {
            continue;  // a group holds no pixels of its own
        }
        LayerStack* stack = pm().GetLayerStack(kCurrent);
        if (stack == nullptr || insideCanvas(*stack, i)) {
            continue;
        }
        // The order matters: the record is asked for the current layer, so layer i becomes current
        // first, and it is taken before the trim because afterwards the pixels outside the canvas
        // are gone.
        pm().SetCurrentLayer(i, kCurrent, false, false, true);
        pm().RecordStrokeUndo(kCurrent, kCurrent, true);
        pm().GetLayerStack(kCurrent)->TrimLayerImages(i, false);
    }
    pm().SetCurrentLayer(current, kCurrent, true, false, true);
}

// The group of a canvas step, current for the paint records while it is open.
class Step {
public:
    // A group passed in is used instead of a new one. Without an undo manager m_group stays null,
    // the selection is left alone, and the code that made the step has to delete its command.
    Step(const char* name, omUndo::Group* group, bool clearSelection) {
        if (omUndo::Manager* manager = omUndo::currentManager()) {
            m_group = group != nullptr ? group : manager->newGroup(name, false, false);
        }
        setCurrentUndoGroupBlocking(m_group);
        m_open = true;
        if (m_group != nullptr && clearSelection) {
            tools().clearSelection(m_group);
        }
    }
    ~Step() { close(); }
    // May be called early; the destructor then finds m_open false and does nothing, so it cannot
    // take away a group that was made current after the early close.
    void close() {
        if (m_open) {
            setCurrentUndoGroupBlocking(nullptr);
            m_open = false;
        }
    }
    omUndo::Group* group() const { return m_group; }

private:
    omUndo::Group* m_group = nullptr;
    bool m_open = false;
};

// Runs the command's do and keeps it in the group, or, while undo is off, runs it once and deletes it.
template <class C>
bool runOwned(C* command, omUndo::Group* group) {
    // The result is taken before the delete. When group is null the command is gone on return, so
    // the caller must not touch it again.
    const bool ok = command->doCommand();
    if (group == nullptr) {
        delete command;
    }
    return ok;
}

// Falls back to the key itself, so that a task has a title even when there is no resource manager.
omString::IString localizedTitle(const char16_t* key) {
    const omString::IString k(key);
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(k) : k;
}

// The canvas bodies cannot stop half-way and show the dialog only for more than one big layer.
class CanvasTask : public TpThreadedTaskWithProgress {
public:
    bool isCancellable() override { return false; }
    bool wantsProgressDialog(const Info& info) override { return info.count >= 2 && isLarge(info, 4000.0); }
};

class TpThreadedTaskScaleCanvas final : public CanvasTask {
public:
    TpThreadedTaskScaleCanvas(float scaleX, float scaleY, int32_t layerStack)
        : m_sx(scaleX), m_sy(scaleY), m_layerStack(layerStack) {}
    omString::IString title() override { return localizedTitle(u"Scaling..."); }

    // Scales the layers about the centre of the canvas, one undo record per layer. The canvas size
    // is not changed here: performCommand runs the command for that once this task is done.
    void run(omUtil::AsyncTaskProgress& progress) override {
        (void)m_layerStack;  // the current stack, as the command works on
        LayerStack* stack = pm().GetLayerStack(kCurrent);
        if (stack == nullptr) {
            progress.setState(omUtil::AsyncTaskProgress::kSucceeded);
            return;
        }
        if (pm().IsInProxyMode(kCurrent)) {
            pm().ExitProxyMode(kCurrent);
        }
        const ilTile canvas = canvasCommandsCanvasRect();
        // A scale by (sx, sy) about the canvas centre, the pivot of every layer. The stack gives each layer
        // it transforms its stored pivot, so the pivot goes there.
        Transform2D t;
        t.scaleX = m_sx;
        t.scaleY = m_sy;
        t.updateCache();
        // Both filters follow the horizontal factor: 0.4 gives 1 and 3, 1.5 gives 1 and 1, and 3
        // gives 2 and 1.
        const int32_t filterA = t.scaleX < 2.0f ? 1 : 2;
        const int32_t filterB = t.scaleX < 0.5f ? 3 : 1;
        const int32_t current = pm().GetCurrentLayerIndex(kCurrent);
        const int32_t count = pm().GetLayerCount(kCurrent, true);
        // Announces the larger of the old and new side for each direction: a canvas 1000 wide is
        // reported as 1500 for a factor of 1.5, but still as 1000 for 0.5.
        progress.setDetail(m_sx > 1 ? int32_t(float(canvas.nx) * m_sx) : canvas.nx,
                           m_sy > 1 ? int32_t(float(canvas.ny) * m_sy) : canvas.ny, count);
        for (int32_t i = 1; i <= count; ++i) {
            if (pm().IsLayerGroup(pm().GetLayerHandle(i, kCurrent, true), kCurrent)) {
                continue;
            }
            pm().SetCurrentLayer(i, kCurrent, false, false, true);
            pm().RecordStrokeUndo(kCurrent, kCurrent, true);
            // An empty layer has no pixels to resample, so only its record is taken.
            if (!pm().GetLayerBounds(i, kCurrent, false, false, false).isEmpty()) {
                LayerPivot centre{float(canvas.x) + float(canvas.nx) / 2.0f, float(canvas.y) + float(canvas.ny) / 2.0f, 1};
                pm().GetLayerStack(kCurrent)->SetLayerPivot(centre, i);
                pm().GetLayerStack(kCurrent)->TransformLayers(t, 1, &i, filterA, filterB, false);
            }
            // The layers share 0.98 of the bar and the rest follows when the current layer is
            // restored. With 4 layers, the second one reports 0.49.
            progress.setFraction(0.98f / float(count) * float(i));
        }
        pm().SetCurrentLayer(current, kCurrent, false, false, true);
        progress.setFraction(1.0f);
        progress.setState(omUtil::AsyncTaskProgress::kSucceeded);
    }

private:
    float m_sx, m_sy;
    int32_t m_layerStack;
};

// The callback form that RotateCanvas90 and SetProgress take. The untyped pointer must be the
// AsyncTaskProgress of the running task, since it is cast without a check.
void reportFraction(void* progress, float fraction) {
    static_cast<omUtil::AsyncTaskProgress*>(progress)->setFraction(fraction);
}

class TpThreadedTaskRotateCanvas final : public CanvasTask {
public:
    explicit TpThreadedTaskRotateCanvas(int direction) : m_direction(direction) {}
    omString::IString title() override { return localizedTitle(u"Rotating..."); }
    // Read by performCommand after the wait. It stays false when there was no stack to turn, and
    // the canvas then keeps its bitmap.
    bool succeeded() const { return m_succeeded; }

    void run(omUtil::AsyncTaskProgress& progress) override {
        if (pm().GetLayerStack(kCurrent) == nullptr) {
            progress.setState(omUtil::AsyncTaskProgress::kFailed);
            return;
        }
        const ilTile canvas = canvasCommandsCanvasRect();
        progress.setDetail(canvas.nx, canvas.ny, pm().GetLayerCount(kCurrent, true));
        // The overlays are off while the pixels move. Their earlier states are kept here and put
        // back in the reverse order after the turn.
        const bool blur = pm().blurOverlayOn, sharpen = pm().sharpenOverlayOn;
        pm().SetBlurOverlay(false, false);
        pm().SetSharpenOverlay(false, false);
        const int32_t current = pm().GetCurrentLayerIndex(kCurrent);
        // Cut before the turn, while the canvas still has its old shape. This also places the cut
        // records ahead of the turn's record in the group, an order that turnRecordCommand relies
        // on.
        cropLayersToCanvas(kCurrent);
        pm().SetCurrentLayer(current, kCurrent, false, false, true);
        pm().RotateCanvas90(m_direction != 0, kCurrent, &reportFraction, &progress);
        pm().SetSharpenOverlay(sharpen, false);
        pm().SetBlurOverlay(blur, false);
        m_succeeded = true;
        progress.setState(omUtil::AsyncTaskProgress::kSucceeded);
    }

private:
    int m_direction;
    bool m_succeeded = false;
};

// The undo or redo of a turn's record, which moves as many pixels as the turn: run as the turn ran, its
// size published first and its progress told per layer where the record turns them.
class TpThreadedTaskTurnRecord final : public CanvasTask {
public:
    TpThreadedTaskTurnRecord(const TpDovezUdodCommand::Walk& walk, int handle) : m_walk(walk), m_handle(handle) {}
    omString::IString title() override { return localizedTitle(u"Rotating..."); }
    bool found() const { return m_found; }

    void run(omUtil::AsyncTaskProgress& progress) override {
        const ilTile canvas = canvasCommandsCanvasRect();
        progress.setDetail(canvas.nx, canvas.ny, pm().GetLayerCount(kCurrent, true));
        PntUndoDatabase* database = GetPntUndoDatabase();
        // The counted reference keeps the record alive through the walk, because turn is a bare
        // pointer into it.
        const om::RefPtr<PntUndoOper> record = database != nullptr ? database->FindByHandle(m_handle) : nullptr;
        // A record of another kind, such as one that holds the whole stack, leaves turn null and
        // is walked without progress per layer.
        auto* turn = dynamic_cast<PntUndoQuarterTurn*>(record.get());
        if (turn != nullptr) {
            turn->SetProgress(&reportFraction, &progress);
        }
        m_found = m_walk();
        // Taken off again because the progress object belongs to this run, while the record may be
        // walked again later.
        if (turn != nullptr) {
            turn->SetProgress(nullptr, nullptr);
        }
        progress.setFraction(1.0f);
        progress.setState(m_found ? omUtil::AsyncTaskProgress::kSucceeded : omUtil::AsyncTaskProgress::kFailed);
    }

private:
    // Held by reference, so the walk has to outlive the task. It does, because the runner waits
    // for the task before it returns.
    const TpDovezUdodCommand::Walk& m_walk;
    int m_handle;
    bool m_found = false;
};

// The command of the step's record that turned the layers or took the stack before the turn: the last one
// of the group (the cuts to the canvas come before it).
TpDovezUdodCommand* turnRecordCommand(omUndo::Group* group) {
    PntUndoDatabase* database = GetPntUndoDatabase();
    if (group == nullptr || database == nullptr) {
        return nullptr;
    }
    for (int i = group->numCommands() - 1; i >= 0; --i) {
        auto* command = dynamic_cast<TpDovezUdodCommand*>(group->commandAt(i));
        // The group holds commands of other types too, the TpRotateCommand itself among them, and
        // these are passed over.
        if (command == nullptr) {
            continue;
        }
        const om::RefPtr<PntUndoOper> record = database->FindByHandle(command->handle());
        if (record && (record->HasTag("KvdQuarterTurn") || record->HasTag("KvdLayerStack"))) {
            return command;
        }
    }
    return nullptr;
}

// The layers transformed together, without records: the commands that use it undo by transforming back.
class TpThreadedTaskLayerTransform final : public CanvasTask {
public:
    TpThreadedTaskLayerTransform(int32_t count, const int32_t* layers, const Transform2D& transform, int32_t layerStack)
        : m_layers(layers, layers + count), m_transform(transform), m_layerStack(layerStack) {}
    omString::IString title() override { return localizedTitle(u"Transform..."); }

    void run(omUtil::AsyncTaskProgress& progress) override {
        (void)m_layerStack;  // the current stack, as the commands work on
        LayerStack* stack = pm().GetLayerStack(kCurrent);
        if (stack == nullptr) {
            return;
        }
        const ilTile canvas = canvasCommandsCanvasRect();
        progress.setDetail(m_transform.scaleX > 1 ? int32_t(float(canvas.nx) * m_transform.scaleX) : canvas.nx,
                           m_transform.scaleY > 1 ? int32_t(float(canvas.ny) * m_transform.scaleY) : canvas.ny,
                           int32_t(m_layers.size()));
        stack->TransformLayers(m_transform, int32_t(m_layers.size()), m_layers.data(), 1, 1, false);
        progress.setFraction(1.0f);
    }

private:
    // A copy, so the caller's array is needed only while the constructor runs.
    std::vector<int32_t> m_layers;
    Transform2D m_transform;
    int32_t m_layerStack;
};

void invalidateAndRefresh() {
    pm().MarkCompositeDirty(kCurrent);
    pm().RefreshCurrentLayerStack();
}

}  // namespace

// Asks the layer pane for the selected handles and turns them into indices of the current stack.
// Handles without a positive index are dropped, and groups are then expanded by
// ExpandGroupsInLayerList. Without a pane the list starts out empty.
std::vector<int32_t> selectedLayerIndices() {
    std::vector<int32_t> indices;
    if (TpLayerPaneController* pane = TpLayerPaneController::instance()) {
        for (int64_t handle : pane->getSelectedLayers()) {
            const int32_t index = pm().GetLayerIndex(handle, kCurrent, 0, true);
            if (index > 0) {
                indices.push_back(index);
            }
        }
    }
    std::vector<int32_t> expanded;
    pm().ExpandGroupsInLayerList(indices, expanded, kCurrent);
    return expanded;
}

// ---- crop ------------------------------------------------------------------------------------------------

TpCropCommand::TpCropCommand(omUndo::Group* group, const char* name, const ilTile& oldRect, const ilTile& newRect,
                             bool keepOutside)
    : omUndo::Command(group, name), m_old(oldRect), m_new(newRect) {
    // Sides are limited only when the size as a whole is refused: a refused 12000 by 500 becomes
    // 10000 by 500, which changes the proportions. Callers that need the final size must therefore
    // read it from the command.
    if (!pm().IsCanvasSizeAllowed(m_new.nx, m_new.ny)) {
        m_new.nx = std::min(m_new.nx, kMaxCutSide);
        m_new.ny = std::min(m_new.ny, kMaxCutSide);
    }
    // Without the outside, the new canvas cannot reach past the old one: x -100 with width 500 on
    // a canvas from 0 to 800 becomes x 0 with width 400.
    if (!keepOutside) {
        m_new = ilTile::intersection(m_new, m_old);
    }
}

bool TpCropCommand::performCommand(const ilTile& oldRect, const ilTile& newRect, bool keepOutside,
                                   omUndo::Group* group) {
    if (omUndo::currentManager() == nullptr) {
        return false;
    }
    TpApplicationServices::current().clearCopiedImagePlacements();
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    Step step("CropCommand", group, true);
    // Made before the layers are cut, so the command stands ahead of the cut records in the group.
    auto* command = new TpCropCommand(step.group(), nullptr, oldRect, newRect, keepOutside);
    const bool wasBlocked = view().isRedrawBlocked();
    view().setRedrawBlocked(true);
    const bool ok = command->doCommand();
    // The cut measures against the current canvas rectangle, so it has to follow doCommand, which
    // sets the new one. It also has to come before close, or its records would miss the group.
    cropLayersToCanvas(kCurrent);
    step.close();
    // close leaves group() unchanged, so it still tells whether the command has an owner.
    if (step.group() == nullptr) {
        delete command;
    }
    // The earlier state is restored instead of simply unblocking, so a caller that had blocked the
    // view itself keeps it blocked and does the drawing.
    view().setRedrawBlocked(wasBlocked);
    if (!wasBlocked) {
        view().redraw();
    }
    return ok;
}

// Takes the canvas from one rectangle to another; TpScaleCanvasCommand undoes itself by calling
// this with the two swapped. A missing stack or a target without area is refused before anything
// has moved.
bool TpCropCommand::crop(const ilTile& from, const ilTile& to) {
    if (pm().GetLayerStack(kCurrent) == nullptr || to.nx <= 0 || to.ny <= 0) {
        return false;
    }
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    shiftView(to.x - from.x, to.y - from.y);
    // The distance is the difference of the corners: cropping from x 0 to x 50 passes 50, and the
    // swapped call passes -50, which takes the origin back.
    shiftOrigin(to.x - from.x, to.y - from.y);
    resizeCanvas(to.nx, to.ny);
    redrawUnlessBlocked();
    tools().notifyCanvasChanged();
    return true;
}

// Replaces the display bitmap by one of the given size and tells the view and tools. Layer pixels
// and the canvas origin are not touched, so callers shift the origin themselves.
void TpCropCommand::resizeCanvas(int32_t width, int32_t height) {
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    // Kept for the life of the command: a stack that an undo record puts back may still show it.
    om::RefPtr<ilImage> bitmap(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    m_bitmaps.push_back(bitmap);
    // The program's canvas view owns the stack's display image: a bare bitmap bound to the stack would be
    // ignored there and the canvas keep its old size.
    if (!view().takeDisplayImage(bitmap.get())) {
        pm().BindDisplayBitmap(bitmap.get(), kCurrent);
    }
    view().updateView();
    ilTile corners{0, 0, 0, 0, 0, 1};
    pm().GetCanvasCorners(corners, kCurrent);
    // Corners that enclose no area leave the canvas with nothing to show at the present zoom, so
    // the view falls back to actual size. A caller that wants another view has to set it after
    // this call.
    if (corners.nx <= 0 || corners.ny <= 0) {
        view().zoomToActualSize();
    }
    tools().notifyCanvasChanged();
    view().canvasSizeChanged();
    refreshSymmetryTool();
}

// ---- grow ------------------------------------------------------------------------------------------------

TpGrowCanvasCommand::TpGrowCanvasCommand(omUndo::Group* group, const ilTile& oldRect, const ilTile& newRect)
    : TpCropCommand(group, nullptr, oldRect, newRect, true) {}

bool TpGrowCanvasCommand::performCommand(const ilTile& oldRect, const ilTile& newRect) {
    if (omUndo::currentManager() == nullptr) {
        return false;
    }
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    // The last argument is false: growing keeps the selection, whereas a crop clears it.
    Step step("GrowCanvasCommand", nullptr, false);
    auto* command = new TpGrowCanvasCommand(step.group(), oldRect, newRect);
    // The layers are cut to the old canvas first, so that growing never uncovers what was outside it.
    cropLayersToCanvas(kCurrent);
    runOwned(command, step.group());
    return true;
}

bool TpGrowCanvasCommand::doCommand() {
    const Transform2D* current = pm().GetViewTransform(kCurrent);
    if (current == nullptr || m_new.nx <= 0 || m_new.ny <= 0) {
        return false;
    }
    // Saved on every run and before the zoom is changed below, so that an undo after a redo
    // returns to the view in use just before that redo.
    m_savedView = *current;
    resizeCanvas(m_new.nx, m_new.ny);
    shiftOrigin(m_new.x - m_old.x, m_new.y - m_old.y);
    view().zoomToActualSize();
    tools().notifyCanvasChanged();
    pm().InvalidateRect(canvasCommandsCanvasRect(), kCurrent);
    pm().RefreshCurrentLayerStack();
    return true;
}

bool TpGrowCanvasCommand::undoCommand() {
    if (pm().GetLayerStack(kCurrent) == nullptr) {
        return false;
    }
    // Takes back the steps of doCommand in reverse order. The saved view is set after resizeCanvas
    // because that call may reset the zoom and would overwrite it.
    shiftOrigin(m_old.x - m_new.x, m_old.y - m_new.y);
    resizeCanvas(m_old.nx, m_old.ny);
    pm().SetViewTransform(m_savedView, kCurrent);
    view().redraw();
    tools().notifyCanvasChanged();
    return true;
}

// ---- image size ------------------------------------------------------------------------------------------

TpScaleCanvasCommand::TpScaleCanvasCommand(omUndo::Group* group, const ilTile& oldRect, float oldResolution,
                                           int32_t oldUnit, const ilTile& newRect, float newResolution, int32_t newUnit)
    : TpCropCommand(group, nullptr, oldRect, newRect, true),
      m_oldResolution(oldResolution),
      m_newResolution(newResolution),
      m_oldUnit(oldUnit),
      m_newUnit(newUnit) {}

// Looks at the rectangle only. A change of resolution or unit alone gives false, and
// performCommand then leaves the layers alone.
bool TpScaleCanvasCommand::changed() const { return !sameBox(m_old, m_new); }

// Handles the resolution and the rectangle independently, each only when it differs, and serves
// both directions: false writes the old values and swaps the rectangles.
bool TpScaleCanvasCommand::apply(bool forward) {
    if (m_newResolution != m_oldResolution || m_newUnit != m_oldUnit) {
        TpPindleDocument* doc = document();
        // Fails before the canvas is touched, so size and resolution cannot end up half changed.
        if (doc == nullptr) {
            return false;
        }
        doc->setResolution(forward ? m_newResolution : m_oldResolution, forward ? m_newUnit : m_oldUnit);
        modified();
    }
    if (!changed()) {
        return true;
    }
    return forward ? crop(m_old, m_new) : crop(m_new, m_old);
}

bool TpScaleCanvasCommand::performCommand(const ilTile& oldRect, float oldResolution, int32_t oldUnit,
                                          const ilTile& newRect, float newResolution, int32_t newUnit,
                                          omUndo::Group* group) {
    omUndo::Manager* manager = omUndo::currentManager();
    if (!TpPindleViewControllerServices::isInstalled() || manager == nullptr) {
        return false;
    }
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    if (group == nullptr) {
        group = manager->newGroup("ScaleCanvasCommand", false, false);
    }
    const bool rectChanged = !sameBox(oldRect, newRect);
    if (rectChanged && group != nullptr) {
        // Goes into the group ahead of the scaling records. Its counterpart with false is added
        // after the last cut, so the two enclose the commands in between.
        new TpBlockRedrawCommand(group, true, true);
    }
    auto* command = new TpScaleCanvasCommand(group, oldRect, oldResolution, oldUnit, newRect, newResolution, newUnit);
    if (!command->changed()) {
        // Only the resolution or the unit can differ here, so the command runs without a task, a
        // cleared selection or a cut.
        return runOwned(command, group);
    }
    const bool wasBlocked = view().isRedrawBlocked();
    view().setRedrawBlocked(true);
    Step step("ScaleCanvasCommand", group, true);
    // The factors use the command's own rectangle because its constructor may have limited it: a
    // canvas 4000 wide, asked to become 20000 and held to 10000, is scaled by 2.5.
    const ilTile& target = command->newRect();
    TpThreadedTaskScaleCanvas task(oldRect.nx > 0 ? float(target.nx) / float(oldRect.nx) : 1.0f,
                                   oldRect.ny > 0 ? float(target.ny) / float(oldRect.ny) : 1.0f, kCurrent);
    // The layers are scaled while the canvas still has its old rectangle, whose centre is their
    // pivot. doCommand then sets the new size, and only after that can the layers be cut to it.
    TpThreadedTask::runAndWait(task);
    modified();
    const bool ok = command->doCommand();
    cropLayersToCanvas(kCurrent);
    step.close();
    if (group != nullptr) {
        new TpBlockRedrawCommand(group, false, true);
    } else {
        delete command;
    }
    // If the view was blocked on entry, unblocking and refreshing are left to whoever blocked it.
    if (!wasBlocked) {
        view().setRedrawBlocked(false);
        pm().RefreshLayerStack(true, true, kCurrent, true);
    }
    return ok;
}

// ---- rotate by 90 degrees --------------------------------------------------------------------------------

TpRotateCommand::TpRotateCommand(omUndo::Group* group, bool clockwise, const ilTile& canvasBefore)
    : TpCropCommand(group, nullptr, canvasBefore, canvasBefore, true), m_clockwise(clockwise) {}

bool TpRotateCommand::performCommand(bool clockwise) {
    if (omUndo::currentManager() == nullptr || pm().GetLayerStack(kCurrent) == nullptr) {
        return false;
    }
    Step step("Rotate", nullptr, true);
    // Read before the task runs, because the turn changes the canvas and the old sides are needed
    // for undo and for the swap below.
    const ilTile before = canvasCommandsCanvasRect();
    auto* command = new TpRotateCommand(step.group(), clockwise, before);
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    TpThreadedTaskRotateCanvas task(clockwise ? 1 : 0);
    TpThreadedTask::runAndWait(task);
    const bool turned = task.succeeded();
    modified();
    bool ok = false;
    if (turned) {
        // A quarter turn in either direction swaps the sides and starts the canvas at (0, 0): 800
        // by 600 becomes 600 by 800.
        command->setCanvasAfter(ilTile{0, 0, 0, before.ny, before.nx, 1});
        ok = command->doCommand();
        // The task has finished by now, so the turn's record can be found in the group. Without a
        // group the search returns null and nothing is hooked up.
        command->followTurnRecord(turnRecordCommand(step.group()));
    }
    step.close();
    if (step.group() == nullptr) {
        delete command;
    }
    return ok;
}

bool TpRotateCommand::doCommand() {
    // A redo runs before the step's records: the view follows the turn record's redo instead.
    if (m_viewFollowsRecord && hasBeenUndone()) {
        return pm().GetLayerStack(kCurrent) != nullptr;
    }
    // Reached on the first run, and on each redo when no turn record was found to follow.
    return refreshView(m_new, true);
}

// Wraps the undo and redo of the turn's record in a task with progress, and on redo refreshes the
// view once the layers have turned. With a null record nothing changes, and doCommand goes on
// refreshing the view itself.
void TpRotateCommand::followTurnRecord(TpDovezUdodCommand* record) {
    if (record == nullptr) {
        return;
    }
    m_viewFollowsRecord = true;
    // The record's command lives and goes with this one, in the same group.
    const int handle = record->handle();
    record->setWalkRunner([this, handle](const TpDovezUdodCommand::Walk& walk, bool redo) {
        TpThreadedTaskTurnRecord task(walk, handle);
        TpThreadedTask::runAndWait(task);
        if (redo) {
            // The record's command composites the whole canvas that the turn invalidated right after.
            refreshView(m_new, false);
        }
        return task.found();
    });
}

// Binds a new bitmap of the given size, rebuilds the display image and marks the whole canvas for
// drawing. With composite false the stack is not refreshed here, so the caller has to see that
// compositing follows.
bool TpRotateCommand::refreshView(const ilTile& canvas, bool composite) {
    if (pm().GetLayerStack(kCurrent) == nullptr) {
        return false;
    }
    view().updateView();
    // Always bound again: a stack that the step's records put back still shows its own old bitmap.
    resizeCanvas(canvas.nx, canvas.ny);
    pm().RecreateDisplayImage(kCurrent, composite);
    pm().InvalidateRect(canvasCommandsCanvasRect(), kCurrent);
    if (composite) {
        pm().RefreshCurrentLayerStack();
    }
    view().redraw();
    refreshSymmetryTool();
    return true;
}

// ---- mirror and flip -------------------------------------------------------------------------------------

TpFlipCommand::TpFlipCommand(omUndo::Group* group, bool vertical, bool layerOnly)
    : omUndo::Command(group, nullptr), m_vertical(vertical), m_layerOnly(layerOnly) {}

bool FlipCommand::performCommand(bool vertical, bool layerOnly) {
    if (omUndo::currentManager() == nullptr || pm().GetLayerStack(kCurrent) == nullptr) {
        return false;
    }
    Step step("FlipCommand", nullptr, true);
    auto* command = new TpFlipCommand(step.group(), vertical, layerOnly);
    // Both overlays are switched off for the flip and restored from these flags afterwards, as for
    // a turn.
    const bool blur = pm().blurOverlayOn, sharpen = pm().sharpenOverlayOn;
    pm().SetBlurOverlay(false, false);
    pm().SetSharpenOverlay(false, false);
    LayerStack* stack = pm().GetLayerStack(kCurrent);
    if (layerOnly) {
        const int32_t current = pm().GetCurrentLayerIndex(kCurrent);
        // Marked before the flip, while the bounds still describe the old place. Afterwards they
        // would cover only the mirrored one, and the old pixels could stay on screen.
        pm().InvalidateRect(pm().GetLayerBounds(current, kCurrent, false, true, false), kCurrent);
        // Exactly one direction is set: vertical false flips horizontally, vertical true flips
        // vertically.
        pm().FlipLayer(!vertical, vertical, pm().GetLayerHandle(kCurrent, kCurrent, true));
    } else {
        std::printf("FlipCommand::performCommand -- canvas\n");
        const int32_t current = pm().GetCurrentLayerIndex(kCurrent);
        const int32_t count = pm().GetLayerCount(kCurrent, true);
        // Marks the area of each layer before the flip moves it. The layer that was current is
        // restored before the canvas is flipped.
        for (int32_t i = 1; i <= count; ++i) {
            pm().SetCurrentLayer(i, kCurrent, false, false, true);
            stack->InvalidateRect(pm().GetLayerBounds(i, kCurrent, false, true, false));
        }
        pm().SetCurrentLayer(current, kCurrent, false, false, true);
        pm().FlipCanvas(!vertical, vertical, kCurrent);
    }
    pm().SetSharpenOverlay(sharpen, false);
    pm().SetBlurOverlay(blur, false);
    // Closed before the command runs, so the group is no longer the current one for paint records
    // by then.
    step.close();
    invalidateAndRefresh();
    return runOwned(command, step.group());
}

// ---- pivot flip and rotation -----------------------------------------------------------------------------

TpFlipPivotCommand::TpFlipPivotCommand(omUndo::Group* group, bool horizontal)
    : omUndo::Command(group, nullptr), m_horizontal(horizontal) {}

namespace {

// A pivot step: the command made in the open step (it reads the selection then) and run through doIt.
template <class C>
bool performPivotStep(const char* name, bool flag) {
    if (omUndo::currentManager() == nullptr) {
        return false;
    }
    Step step(name, nullptr, false);
    auto* command = new C(step.group(), flag);
    // The step stays open while the command runs, so paint records made by it would join the same
    // group. Without a group there is no undo to prepare for, and a plain doCommand is enough.
    const bool ok = step.group() != nullptr ? command->doIt() : command->doCommand();
    step.close();
    if (step.group() == nullptr) {
        delete command;
    }
    return ok;
}

}  // namespace

bool TpFlipPivotCommand::performCommand(bool horizontal) {
    return performPivotStep<TpFlipPivotCommand>("FlipPivot", horizontal);
}

bool TpFlipPivotCommand::mirror() {
    if (pm().GetLayerStack(kCurrent) == nullptr) {
        return false;
    }
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    pm().SetLayerPivot(0, 0, 1, kCurrent, kCurrent);
    std::vector<int32_t> layers;
    for (int32_t index : selectedLayerIndices()) {
        // Text layers are left out of the mirror; if the selection holds nothing else, no
        // transform is run.
        if (!pm().IsTextLayer(index, kCurrent)) {
            layers.push_back(index);
        }
    }
    if (!layers.empty()) {
        const ilTile box = pm().GetLayerListBounds(layers, kCurrent, false, true, false);
        int32_t ox = 0, oy = 0;
        pm().GetCanvasOrigin(ox, oy, kCurrent);
        // Integer halves keep the centre on a whole pixel, so whole pixels map to whole pixels: a
        // box at x 10 with width 25 and origin 0 has centre 22, translateX is -44, and x 10 goes
        // to 34.
        const float cx = float(box.x + box.nx / 2 + ox);
        const float cy = float(box.y + box.ny / 2 + oy);
        // x' = 2 c - x: a scale of -1 less a translation of -2 c.
        Transform2D t;
        if (m_horizontal) {
            t.scaleX = -1;
            t.translateX = -2 * cx;
        } else {
            t.scaleY = -1;
            t.translateY = -2 * cy;
        }
        t.updateCache();
        TpThreadedTaskLayerTransform task(int32_t(layers.size()), layers.data(), t, kCurrent);
        TpThreadedTask::runAndWait(task);
    }
    modified();
    invalidateAndRefresh();
    return true;
}

TpRotatePivotCommand::TpRotatePivotCommand(omUndo::Group* group, bool clockwise)
    : omUndo::Command(group, nullptr), m_clockwise(clockwise), m_layers(selectedLayerIndices()) {
    // The layers and their centre are fixed once, when the command is made. Bounds change with a
    // 45 degree turn, so measuring again for undo or redo would give a different pivot.
    const ilTile box = pm().GetLayerListBounds(m_layers, kCurrent, false, true, false);
    int32_t ox = 0, oy = 0;
    pm().GetCanvasOrigin(ox, oy, kCurrent);
    m_centre[0] = float(box.x) + float(box.nx) / 2.0f;
    m_centre[1] = float(box.y) + float(box.ny) / 2.0f;
    // The centre is kept in two forms: m_centre without the canvas origin for placing text,
    // m_pivot with it for transforming paint layers. A box at x 10 with width 25 and origin 5
    // gives 22.5 and 27.5.
    m_pivot[0] = m_centre[0] + float(ox);
    m_pivot[1] = m_centre[1] + float(oy);
    pm().SetLayerPivot(0, 0, 1, kCurrent, kCurrent);
}

TpRotatePivotCommand::~TpRotatePivotCommand() = default;

bool TpRotatePivotCommand::performCommand(bool clockwise) {
    return performPivotStep<TpRotatePivotCommand>("RotatePivot", clockwise);
}

// The first run turns every layer and creates m_images if there are paint layers. A later run
// takes their images from that record, and rotate then changes only the text layers.
bool TpRotatePivotCommand::doCommand() {
    if (!m_images)
        return rotate(m_clockwise);
    bool refresh = false;
    m_images->Redo(&refresh);
    // The text layers turn by their angle, which loses nothing.
    return rotate(m_clockwise);
}

// With a record, the paint layers get their former images back instead of being turned the other
// way, which would resample them again. rotate still has to take the text layers back by their
// angle.
bool TpRotatePivotCommand::undoCommand() {
    if (!m_images)
        return rotate(!m_clockwise);
    bool refresh = false;
    m_images->Undo(&refresh);
    return rotate(!m_clockwise);
}

bool TpRotatePivotCommand::rotate(bool clockwise) {
    if (pm().GetLayerStack(kCurrent) == nullptr) {
        return false;
    }
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    pm().SetLayerPivot(0, 0, 1, kCurrent, kCurrent);
    std::vector<int32_t> paintLayers;
    // Text layers are turned right here through their angle, while the indices of the others are
    // gathered for one common transform below.
    for (int32_t index : m_layers) {
        if (!pm().IsTextLayer(index, kCurrent)) {
            paintLayers.push_back(index);
            continue;
        }
        const int64_t handle = pm().GetLayerHandle(index, kCurrent, true);
        LayerTextObj* text = pm().GetLayerTextObj(handle, kCurrent);
        if (text == nullptr) {
            continue;
        }
        // The change is made on a copy, which then replaces the layer's text object through
        // SetLayerTextObj, so the stored one is never half changed.
        om::RefPtr<LayerTextObj> turned(new LayerTextObj(*text));
        // An eighth of a turn in radians, matching the 45 degrees that the paint layers get below.
        turned->SetRotation(turned->GetRotation() + (clockwise ? 0.7853982f : -0.7853982f));
        turned->SetPosition(m_centre);
        pm().SetLayerTextObj(turned.get(), handle, kCurrent);
        updateTextLayerTransform(handle);
        refreshTextLayerImage(handle);
    }
    // After the first turn the paint layers' images come from the record, not from another resampling.
    if (!paintLayers.empty() && m_images)
        paintLayers.clear();
    if (!paintLayers.empty()) {
        // The record must be made before the task runs, or it would start from images already
        // turned. From then on m_images is set, and the check above keeps later calls out of this
        // block.
        if (LayerStack* stack = pm().GetLayerStack(kCurrent)) {
            m_images = new PntUndoLayersImageChange(&pm(), pm().GetCurrentLayerStackIndex(), stack,
                                                    int32_t(paintLayers.size()), paintLayers.data(), "RotatePivot");
        }
        Transform2D t;
        t.rotation = clockwise ? 45.0f : -45.0f;
        // One pivot for the whole list, so the layers turn as a single block and keep their places
        // relative to each other.
        t.pivotX = m_pivot[0];
        t.pivotY = m_pivot[1];
        t.updateCache();
        TpThreadedTaskLayerTransform task(int32_t(paintLayers.size()), paintLayers.data(), t, kCurrent);
        TpThreadedTask::runAndWait(task);
    }
    modified();
    invalidateAndRefresh();
    return true;
}
