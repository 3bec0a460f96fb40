/*
 * Undo and redo here work by handing a saved state back to a tool, engine or handler, not by
 * recomputing the edit. A command takes its old and new values at construction; doCommand pushes
 * the new one and undoCommand the old one through a shared helper such as take, attach,
 * applyToTool or dispatch. A missing tool or handler makes these helpers answer false without
 * changing anything. The selection performCommand functions also work without an undo group,
 * running the change once and recording nothing. Warp and crop states are captured from an engine
 * and later applied to one, so capture must come before apply.
 */
#include "Commands/Document/ToolCommands.h"

#include <algorithm>

#include "Commands/Document/CommandSupport.h"
#include "Image/Base/Image.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Text/LayerTextObj.h"

using namespace doccmd;

namespace {

// Accepts null, so a command may carry no image and still pair its constructor and destructor
// calls.
template <class T>
void retain(T* object) {
    if (object != nullptr) {
        object->retain();
    }
}

template <class T>
void release(T* object) {
    if (object != nullptr) {
        object->release();
    }
}

// A paged copy of a layer image over its own region; null stays null.
ilImage* pagedCopy(ilImage* image) {
    if (image == nullptr) {
        return nullptr;
    }
    // The copy is returned with one reference already taken, which the receiver has to give up.
    ilImage* copy = new ilSmartImage(image);
    copy->retain();
    return copy;
}

}  // namespace

// ---- selection -------------------------------------------------------------------------------------------

TpSelectCommand::TpSelectCommand(omUndo::Group* group, TpSelectState oldState, TpSelect* tool)
    : omUndo::Command(group, "Select"), m_old(std::move(oldState)), m_tool(tool) {
    // The new state is read from the tool right here, so the command must be constructed after the
    // selection has changed, while the old state must have been saved before. With a null tool
    // m_new keeps its default, and restore answers false.
    if (m_tool != nullptr) {
        m_new = m_tool->saveState();
    }
}

bool TpSelectCommand::restore(const TpSelectState& state) {
    if (m_tool == nullptr) {
        return false;
    }
    m_tool->restoreState(state);
    return true;
}

TpXFormSelectionCommand::TpXFormSelectionCommand(omUndo::Group* group, const char* name, const Affine2D& oldFirst,
                                                 const Affine2D& oldSecond, const Affine2D& newFirst,
                                                 const Affine2D& newSecond, TpSelect* tool, int32_t apply)
    : omUndo::Command(group, name),
      m_oldFirst(oldFirst),
      m_oldSecond(oldSecond),
      m_newFirst(newFirst),
      m_newSecond(newSecond),
      m_tool(tool),
      m_apply(apply) {}

bool TpXFormSelectionCommand::performCommand(omUndo::Group* group, const char* name, const Affine2D& oldFirst,
                                             const Affine2D& oldSecond, const Affine2D& newFirst,
                                             const Affine2D& newSecond, TpSelect* tool, int32_t apply) {
    // Without a group the command lives on the stack, runs once and is gone on return, so the
    // transform takes effect but cannot be undone. With a group the heap object is handed over
    // through its constructor and is not deleted here.
    if (group == nullptr) {
        TpXFormSelectionCommand command(nullptr, name, oldFirst, oldSecond, newFirst, newSecond, tool, apply);
        return command.doCommand();
    }
    return (new TpXFormSelectionCommand(group, name, oldFirst, oldSecond, newFirst, newSecond, tool, apply))->doCommand();
}

// Both transforms are set on the tool first. A nonzero m_apply then also applies the first one;
// the second is only ever set.
bool TpXFormSelectionCommand::take(const Affine2D& first, const Affine2D& second) {
    if (m_tool == nullptr) {
        return false;
    }
    m_tool->setTransforms(first, second);
    if (m_apply != 0) {
        m_tool->applyTransform(first);
    }
    return true;
}

TpSelectImageCommand::TpSelectImageCommand(omUndo::Group* group, const char* name, bool set, ilImage* image,
                                           TpSelect* tool)
    : omUndo::Command(group, name), m_set(set), m_image(image), m_tool(tool) {
    // The command holds its own reference because undo or redo may need the image long after the
    // caller has dropped it. The destructor gives it back, also for the short-lived stack command
    // of performCommand.
    retain(m_image);
}

TpSelectImageCommand::~TpSelectImageCommand() { release(m_image); }

// Clearing is storing null: with set false the tool gets no image, while m_image stays held for a
// later call with set true. Which image of the tool is replaced is decided by store.
bool TpSelectImageCommand::take(bool set) {
    if (m_tool == nullptr) {
        return false;
    }
    store(*m_tool, set ? m_image : nullptr);
    return true;
}

TpSetSelectMaskImgCommand::TpSetSelectMaskImgCommand(omUndo::Group* group, bool set, ilImage* image, TpSelect* tool)
    : TpSelectImageCommand(group, "SetSelectMaskImg", set, image, tool) {}

bool TpSetSelectMaskImgCommand::performCommand(omUndo::Group* group, bool set, ilImage* image, TpSelect* tool) {
    if (group == nullptr) {
        TpSetSelectMaskImgCommand command(nullptr, set, image, tool);
        return command.doCommand();
    }
    return (new TpSetSelectMaskImgCommand(group, set, image, tool))->doCommand();
}

TpSetSelectOrigLayerImgCommand::TpSetSelectOrigLayerImgCommand(omUndo::Group* group, bool set, ilImage* image,
                                                               TpSelect* tool)
    : TpSelectImageCommand(group, "SetSelectOrigImg", set, image, tool) {}

bool TpSetSelectOrigLayerImgCommand::performCommand(omUndo::Group* group, bool set, ilImage* image, TpSelect* tool) {
    if (group == nullptr) {
        TpSetSelectOrigLayerImgCommand command(nullptr, set, image, tool);
        return command.doCommand();
    }
    return (new TpSetSelectOrigLayerImgCommand(group, set, image, tool))->doCommand();
}

// ---- layer transform -------------------------------------------------------------------------------------

TpTransformLayerCommand::TpTransformLayerCommand(omUndo::Group* group, const Affine2D& before,
                                                 const float beforePair[2], const Affine2D& after,
                                                 const float afterPair[2])
    : omUndo::Command(group, nullptr),
      m_before(before),
      m_after(after),
      m_beforePair{beforePair[0], beforePair[1]},
      m_afterPair{afterPair[0], afterPair[1]},
      m_singleState(false),
      m_further{0, 0} {
    modified();
}

// The single-state form fills before and after with the same transform and pair, so do and undo
// both hand the tool identical values, one through redoTransform and the other through
// undoTransform.
TpTransformLayerCommand::TpTransformLayerCommand(omUndo::Group* group, const Affine2D& state, const float pair[2],
                                                 float furtherA, float furtherB)
    : omUndo::Command(group, nullptr),
      m_before(state),
      m_after(state),
      m_beforePair{pair[0], pair[1]},
      m_afterPair{pair[0], pair[1]},
      m_singleState(true),
      m_further{furtherA, furtherB} {
    modified();
}

bool TpTransformLayerCommand::doCommand() {
    // The tool is looked up on each run and not kept in the command, so a step that outlives the
    // tool answers false instead of using a stale pointer.
    TpTransformLayerTool* tool = TpTransformLayerTool::instance();
    if (tool == nullptr) {
        return false;
    }
    tool->redoTransform(m_after, m_afterPair);
    modified();
    return true;
}

bool TpTransformLayerCommand::undoCommand() {
    TpTransformLayerTool* tool = TpTransformLayerTool::instance();
    if (tool == nullptr) {
        return false;
    }
    tool->undoTransform(m_before, m_beforePair);
    modified();
    return true;
}

TpTransformTextCommand::TpTransformTextCommand(omUndo::Group* group, LayerTextObj* oldText, LayerTextObj* newText)
    : omUndo::Command(group, nullptr), m_old(oldText), m_new(newText) {}

// The target is the layer that is current when this runs; no layer is passed in. The text object
// is put on the layer first, because the transform update and the image refresh that follow get
// only the handle and so work from what the layer then holds. A negative handle means there is no
// layer to change, and nothing is touched.
bool TpTransformTextCommand::attach(LayerTextObj* text) {
    const int64_t handle = pm().GetLayerHandle(kCurrent, kCurrent, true);
    if (handle < 0) {
        return false;
    }
    pm().SetLayerTextObj(text, handle, kCurrent);
    updateTextLayerTransform(handle);
    refreshTextLayerImage(handle);
    setNeedsRefresh(true);
    return true;
}

// ---- warp and crop tool states ---------------------------------------------------------------------------

bool TpWarpCommandState::capture(WarpEngineBase& engine) {
    // Corners are the precondition: without them the capture fails before mesh, bounds and layers
    // are replaced.
    if (!engine.getCorners(corners[0], corners[1], corners[2], corners[3])) {
        return false;
    }
    mesh = engine.boundary;
    bounds = engine.sourceBounds();
    layers.clear();
    if (auto* warp = dynamic_cast<WarpEngine*>(&engine)) {
        std::map<int32_t, WarpLayerInfo*> current;
        warp->copyLayerMap(current);
        // The engine's layer images are copied, not shared, so that further warping cannot alter
        // the saved state. An id whose info is null keeps its null entry, so the restored map has
        // the same ids as the captured one.
        for (const auto& [id, info] : current) {
            if (info == nullptr) {
                layers[id] = nullptr;
                continue;
            }
            om::RefPtr<WarpLayerInfo> copy(new WarpLayerInfo());
            copy->sourceCopy = pagedCopy(info->sourceCopy);
            copy->warpedCopy = pagedCopy(info->warpedCopy);
            layers[id] = copy;
        }
    }
    return true;
}

bool TpWarpCommandState::apply(WarpEngineBase& engine) {
    engine.setCorners(corners[0], corners[1], corners[2], corners[3]);
    // An empty mesh means that none was captured, and the engine then keeps the boundary it has.
    if (!mesh.empty()) {
        engine.boundary = mesh;
    }
    engine.setSourceBounds(bounds);
    if (auto* warp = dynamic_cast<WarpEngine*>(&engine)) {
        // The engine takes bare pointers, so the map is built from the RefPtrs in layers, which
        // keep their own references. Null entries pass through as null. An engine that is not a
        // WarpEngine has no layer map and skips this step.
        std::map<int32_t, WarpLayerInfo*> map;
        for (const auto& [id, info] : layers) {
            map[id] = info.get();
        }
        warp->setLayerMap(map);
    }
    return true;
}

bool TpCropCommandState::capture(WarpEngineBase& engine) {
    // Outside four-corner mode the frame has no corners to keep; that is no failure.
    captured = engine.getCorners(corners[0], corners[1], corners[2], corners[3]);
    // The frame is the upright box around the four corners, whatever their order or rotation.
    // Corners (10,20), (110,20), (110,70) and (10,70) give origin 10,20 and size 100 by 50.
    // Fractions are cut off by the conversion to int32_t.
    if (captured) {
        float x0 = corners[0][0], x1 = x0, y0 = corners[0][1], y1 = y0;
        for (const float* c : corners) {
            x0 = std::min(x0, c[0]), x1 = std::max(x1, c[0]);
            y0 = std::min(y0, c[1]), y1 = std::max(y1, c[1]);
        }
        frame = ilTile{int32_t(x0), int32_t(y0), 0, int32_t(x1 - x0), int32_t(y1 - y0), 1};
    }
    return true;
}

bool TpCropCommandState::apply(WarpEngineBase& engine) {
    // A state captured without corners leaves the engine as it is and still counts as success.
    if (captured) {
        engine.setCorners(corners[0], corners[1], corners[2], corners[3]);
        engine.setSourceBounds(frame);
    }
    return true;
}

namespace {

// Shared by the warp and crop commands. A missing tool or state answers false before modified() is
// reached; once applyState has run, modified() is called even if it failed. The restoring flag is
// raised only for undo and before applyState, so the tool can tell the two directions apart while
// it takes the state. It is not lowered here.
bool applyToTool(TpStateTool* tool, WarpCommandState* state, bool restoring) {
    if (tool == nullptr || state == nullptr) {
        return false;
    }
    if (restoring) {
        tool->setRestoring(true);
    }
    const bool ok = tool->applyState(state);
    modified();
    return ok;
}

}  // namespace

TpWarpCommand::TpWarpCommand(omUndo::Group* group, const char* name, WarpEngineBase& engine, WarpCommandState* before,
                             WarpCommandState* after)
    : WarpCommand(group, name, engine, before, after) {
    modified();
}

bool TpWarpCommand::doCommand() { return applyToTool(TpWarpTool::instance(), afterState(), false); }
bool TpWarpCommand::undoCommand() { return applyToTool(TpWarpTool::instance(), beforeState(), true); }

TpCropCommandNew::TpCropCommandNew(omUndo::Group* group, const char* name, WarpEngineBase& engine,
                                   WarpCommandState* before, WarpCommandState* after)
    : WarpCommand(group, name, engine, before, after) {
    modified();
}

bool TpCropCommandNew::doCommand() { return applyToTool(TpRectCropNew::instance(), afterState(), false); }
bool TpCropCommandNew::undoCommand() { return applyToTool(TpRectCropNew::instance(), beforeState(), true); }

// ---- gradients -------------------------------------------------------------------------------------------

TpGradientFillCommand::TpGradientFillCommand(omUndo::Group* group, TpGradientFillCommandState* before,
                                             TpGradientFillCommandState* after, int32_t type)
    : omUndo::Command(group, nullptr), m_before(before), m_after(after), m_type(type) {}

// Type 5 runs on the before state, the same one its undo uses. Type 2 first fills walk with
// from-to pairs: before numbers {1, 2} and after numbers {3, 5} give the after state the walk {1,
// 3, 2, 5}.
bool TpGradientFillCommand::doCommand() {
    if (m_type == 5) {
        return dispatch(5, m_before.get());
    }
    if (m_type == 2 && m_after && m_before) {
        for (int i = 0; i < 2; ++i) {
            m_after->walk[2 * i] = m_before->numbers[i];
            m_after->walk[2 * i + 1] = m_after->numbers[i];
        }
    }
    return dispatch(m_type, m_after.get());
}

// Types 4 and 5 are each other's inverse, so undo dispatches the opposite type with the state that
// do used: after for 4, before for 5. Type 2 builds its pairs the other way round: with before {1,
// 2} and after {3, 5}, the before state gets {3, 1, 5, 2}. The remaining types repeat their own
// operation with the before state.
bool TpGradientFillCommand::undoCommand() {
    if (m_type == 4) {
        return dispatch(5, m_after.get());
    }
    if (m_type == 5) {
        return dispatch(4, m_before.get());
    }
    if (m_type == 2 && m_after && m_before) {
        for (int i = 0; i < 2; ++i) {
            m_before->walk[2 * i] = m_after->numbers[i];
            m_before->walk[2 * i + 1] = m_before->numbers[i];
        }
    }
    return dispatch(m_type, m_before.get());
}

// The type numbers do not follow the operation numbers: 1 calls operation3 and 2 calls operation2.
// The state is passed on unchecked and may be null. The result tells only whether a handler was
// there, so a type that calls nothing still answers true.
bool TpGradientFillCommand::dispatch(int32_t type, TpGradientFillCommandState* state) {
    IGradientFillCommandHandler* h = handler();
    if (h == nullptr) {
        return false;
    }
    switch (type) {
        case 0: h->operation1(state); break;
        case 1: h->operation3(state); break;
        case 2: h->operation2(state); break;
        case 3: h->operation4(state); break;
        case 4: h->operation5(state); break;
        case 5: h->operation6(state); break;
        case 7: h->operation7(); break;
        case 8: h->operation8(state); break;
        default: break;  // 6 calls nothing
    }
    return true;
}
