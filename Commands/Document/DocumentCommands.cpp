/*
 * Runs layer, background, colour, mask, view and perspective-guide changes as undoable commands. A
 * static performCommand typically reads the value in force, then hands old and new values to
 * performStep, which builds the command in an undo group and runs its doCommand. Undo and redo
 * write stored values back through the paint manager, the layer pane or the view, so the old value
 * has to be read before the command runs. Layers are kept as stack indices, and a handle is looked
 * up at the moment a call needs one. The colour adjustment differs: its pixels are changed while
 * its group is the current undo group, so the group's paint records carry the undo.
 */
#include "Commands/Document/DocumentCommands.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Commands/Document/CommandSupport.h"
#include "Commands/Document/ToolSeams.h"
#include "Commands/Undo/DovezUdodCommand.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Image/Adjust/ColorAdjust.h"
#include "Image/Masks/MaskImage.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Text/LayerTextObj.h"
#include "LayerGeometry/Transform2D.h"
#include "XML/WaitCursor.h"

using namespace doccmd;

namespace {

// Looks the handle up anew from an index of the current stack. Commands store the index and not
// the handle, so undo and redo need the stack order to be the one the command was made with.
int64_t handleOf(int32_t layer) { return pm().GetLayerHandle(layer, kCurrent, true); }

// Can be null, so each use tests the pointer; the document change goes ahead without a pane.
TpLayerPaneController* documentCommandsPane() { return TpLayerPaneController::instance(); }

}  // namespace

// ---- background ------------------------------------------------------------------------------------------

TpChangeBackgroundCommand::TpChangeBackgroundCommand(omUndo::Group* group, bool newVisible, bool oldVisible,
                                                     const PaintColor& newColor, const PaintColor& oldColor)
    : omUndo::Command(group, nullptr),
      m_newVisible(newVisible),
      m_oldVisible(oldVisible),
      m_newColor(newColor),
      m_oldColor(oldColor) {}

// The colour is copied out of the paint manager's pointer before the step runs, because doing the
// command changes the background that pointer describes. Without a background colour, undo goes
// back to a colour with all four components at 1.
bool TpChangeBackgroundCommand::performCommand(bool visible, const PaintColor& color) {
    const PaintColor* old = pm().GetBackgroundColor(kCurrent);
    const PaintColor oldColor = old != nullptr ? *old : PaintColor{1, 1, 1, 1};
    return performStep<TpChangeBackgroundCommand>("ChangeBackgroundLayer", nullptr, visible,
                                                  pm().IsBackgroundVisible(kCurrent), color, oldColor);
}

// Colour and visibility are written in one call, so undoing a colour change also restores whether
// the background was shown. Without a current layer stack nothing is touched and the change count
// stays put.
bool TpChangeBackgroundCommand::apply(bool visible, const PaintColor& color) {
    if (pm().GetLayerStack(kCurrent) == nullptr) {
        return false;
    }
    pm().SetBackgroundColor(color, visible, kCurrent, true);
    modified();
    if (isAnimation()) {
        setNeedsRefresh(true);
    }
    return true;
}

// ---- current layer ---------------------------------------------------------------------------------------

TpChangeLayerCommand::TpChangeLayerCommand(omUndo::Group* group, int32_t oldStack, int32_t newStack, int32_t oldLayer,
                                           int32_t newLayer)
    : omUndo::Command(group, nullptr), m_oldStack(oldStack), m_newStack(newStack), m_oldLayer(oldLayer), m_newLayer(newLayer) {}

// The current stack and layer are read as arguments, before the command selects anything, and
// become the undo target. With a group given, the selection joins that step and undoes with it;
// with null it is a step of its own.
bool TpChangeLayerCommand::performCommand(int32_t newStack, int32_t newLayer, omUndo::Group* group) {
    return performStep<TpChangeLayerCommand>("ChangeLayerCommand", group, pm().GetCurrentLayerStackIndex(), newStack,
                                             pm().GetCurrentLayerIndex(kCurrent), newLayer);
}

bool TpChangeLayerCommand::doCommand() { return select(m_newStack, m_newLayer); }

// The pane is told that its layers changed before the old row is selected, which the forward
// direction does not do.
bool TpChangeLayerCommand::undoCommand() {
    if (TpLayerPaneController* p = documentCommandsPane()) {
        p->setLayersChanged(true);
    }
    return select(m_oldStack, m_oldLayer);
}

// Moves the document first and the pane's row second. An animated document needs the stack as well
// as the layer to find the row, and a refresh; otherwise the layer index alone names it. A missing
// pane still counts as success, a missing document does not.
bool TpChangeLayerCommand::select(int32_t stack, int32_t layer) {
    TpPindleDocument* doc = document();
    if (doc == nullptr) {
        return false;
    }
    doc->setCurrentLayer(stack, layer);
    if (TpLayerPaneController* p = documentCommandsPane()) {
        if (doc->isAnimated()) {
            p->selectFrameLayerRow(stack, layer);
            setNeedsRefresh(true);
        } else {
            p->selectLayerRow(layer);
        }
    }
    return true;
}

// ---- visibility and the layer flags ----------------------------------------------------------------------

TpLayerFlagCommand::TpLayerFlagCommand(omUndo::Group* group, bool on, TpLayerList layers)
    : omUndo::Command(group, nullptr), m_on(on), m_layers(std::move(layers)) {}

// Shared by the hide, lock, preserve-transparency and clipping commands, which supply get and set.
// A redo comes through here too, so the earlier states are captured afresh each time and replace
// the previous ones.
bool TpLayerFlagCommand::doCommand() {
    if (m_layers.empty()) {
        return false;
    }
    // All states are read before the first one is written, so a set that also affects another
    // layer of the list cannot distort what undo restores.
    m_before.clear();
    for (int32_t layer : m_layers) {
        m_before.push_back(get(layer));
    }
    for (int32_t layer : m_layers) {
        set(m_on, layer);
    }
    changed();
    return true;
}

// Restores each layer's own earlier state instead of just reversing the flag. Example: locking
// layers 2 and 5 when 5 was locked already stores {false, true}; undo unlocks 2 and leaves 5
// locked. The opposite of the flag is used only for a layer with no stored state.
bool TpLayerFlagCommand::undoCommand() {
    if (m_layers.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        set(i < m_before.size() ? m_before[i] : !m_on, m_layers[i]);
    }
    changed();
    return true;
}

// Called once after the whole list is written, so a step over several layers moves the change
// count by one. Subclasses override it when more has to follow.
void TpLayerFlagCommand::changed() { modified(); }

TpHideLayerCommand::TpHideLayerCommand(omUndo::Group* group, bool hide, int32_t stackIndex, TpLayerList layers)
    : TpLayerFlagCommand(group, hide, std::move(layers)), m_stack(stackIndex) {}

// An empty list is turned away before performStep, so no undo group is opened for a doCommand that
// would return false. The other flag commands do the same.
bool TpHideLayerCommand::performCommand(bool hide, int32_t stackIndex, const TpLayerList& layers) {
    return !layers.empty() && performStep<TpHideLayerCommand>("HideLayer", nullptr, hide, stackIndex, layers);
}

// The flag here means hidden, the reverse of the paint manager's visible, so both get and set
// negate. Dropping only one of the two negations would make undo restore the wrong state. The
// stored stack index is used, so the command reaches its own stack even when another one is
// current.
bool TpHideLayerCommand::get(int32_t layer) { return !pm().IsLayerVisible(layer, m_stack); }

void TpHideLayerCommand::set(bool hide, int32_t layer) { pm().SetLayerVisible(!hide, layer, m_stack, 0); }

void TpHideLayerCommand::changed() {
    if (isAnimation()) {
        setNeedsRefresh(true);
    }
    modified();
}

TpLockLayerCommand::TpLockLayerCommand(omUndo::Group* group, bool lock, TpLayerList layers)
    : TpLayerFlagCommand(group, lock, std::move(layers)) {}

bool TpLockLayerCommand::performCommand(bool lock, const TpLayerList& layers) {
    return !layers.empty() && performStep<TpLockLayerCommand>("LockLayer", nullptr, lock, layers);
}

bool TpLockLayerCommand::get(int32_t layer) { return pm().IsLayerLocked(layer, kCurrent); }

void TpLockLayerCommand::set(bool on, int32_t layer) { pm().SetLayerLocked(on, layer, kCurrent); }

TpPreserveTransparencyCommand::TpPreserveTransparencyCommand(omUndo::Group* group, bool preserve, TpLayerList layers)
    : TpLayerFlagCommand(group, preserve, std::move(layers)) {}

bool TpPreserveTransparencyCommand::performCommand(bool preserve, const TpLayerList& layers) {
    return !layers.empty() &&
           performStep<TpPreserveTransparencyCommand>("PreserveTransparency", nullptr, preserve, layers);
}

// The paint manager holds this setting as an integer: any nonzero value reads as on, and set
// writes 1 or 0.
bool TpPreserveTransparencyCommand::get(int32_t layer) {
    return pm().GetLayerPreserveTransparency(layer, kCurrent) != 0;
}

void TpPreserveTransparencyCommand::set(bool on, int32_t layer) {
    pm().SetLayerPreserveTransparency(on ? 1 : 0, layer, kCurrent);
}

TpSetLayerClippingMaskCommand::TpSetLayerClippingMaskCommand(omUndo::Group* group, bool clipping, TpLayerList layers)
    : TpLayerFlagCommand(group, clipping, std::move(layers)) {}

bool TpSetLayerClippingMaskCommand::performCommand(bool clipping, const TpLayerList& layers) {
    return !layers.empty() &&
           performStep<TpSetLayerClippingMaskCommand>("SetLayerClippingMask", nullptr, clipping, layers);
}

bool TpSetLayerClippingMaskCommand::get(int32_t layer) { return pm().IsLayerClippingMaskAt(layer, kCurrent); }

void TpSetLayerClippingMaskCommand::set(bool on, int32_t layer) {
    std::printf("setting clipping mask for layer=%d\n", layer);
    pm().SetLayerClippingMask(on, layer, kCurrent, false);
}

// ---- opacity, blend mode, colour label -------------------------------------------------------------------

TpLayerTransparencyCommand::TpLayerTransparencyCommand(omUndo::Group* group, float newOpacity,
                                                       std::vector<float> oldOpacities, TpLayerList layers)
    : omUndo::Command(group, nullptr),
      m_newOpacity(newOpacity),
      m_oldOpacities(std::move(oldOpacities)),
      m_layers(std::move(layers)) {}

// The old opacities are gathered in the order of the layers, because undo pairs the two lists by
// position.
bool TpLayerTransparencyCommand::performCommand(float opacity, const TpLayerList& layers, omUndo::Group* group) {
    std::vector<float> old;
    for (int32_t layer : layers) {
        old.push_back(pm().GetLayerOpacity(layer, kCurrent));
    }
    return performStep<TpLayerTransparencyCommand>("LayerTransparency", group, opacity, old, layers);
}

bool TpLayerTransparencyCommand::doCommand() {
    for (int32_t layer : m_layers) {
        pm().SetLayerOpacity(m_newOpacity, layer, kCurrent);
    }
    modified();
    return true;
}

// Refuses when the lists differ in length, before any opacity is written, so a mismatch cannot
// leave the layers half restored.
bool TpLayerTransparencyCommand::undoCommand() {
    if (m_oldOpacities.size() != m_layers.size()) {
        return false;
    }
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        pm().SetLayerOpacity(m_oldOpacities[i], m_layers[i], kCurrent);
    }
    modified();
    return true;
}

TpSetLayerBlendModeCommand::TpSetLayerBlendModeCommand(omUndo::Group* group, int32_t newMode, TpLayerList oldModes,
                                                       TpLayerList layers)
    : omUndo::Command(group, nullptr), m_newMode(newMode), m_oldModes(std::move(oldModes)), m_layers(std::move(layers)) {}

// Blend modes are read and written by handle, whereas opacity and colour label go by index; hence
// the handleOf step for each layer.
bool TpSetLayerBlendModeCommand::performCommand(int32_t mode, const TpLayerList& layers) {
    if (layers.empty()) {
        return false;
    }
    TpLayerList old;
    for (int32_t layer : layers) {
        old.push_back(pm().GetLayerBlendMode(handleOf(layer), kCurrent));
    }
    return performStep<TpSetLayerBlendModeCommand>("SetBlendMode", nullptr, mode, old, layers);
}

bool TpSetLayerBlendModeCommand::doCommand() {
    if (m_layers.empty()) {
        return false;
    }
    for (int32_t layer : m_layers) {
        const int64_t handle = handleOf(layer);
        // The group mode is given only to layers that are groups; other layers in a mixed
        // selection keep their mode. For a group and a paint layer selected together, choosing
        // kGroupMode changes the group alone. Every other mode goes to all layers of the list.
        if (m_newMode != kGroupMode || pm().IsLayerGroup(handle, kCurrent)) {
            pm().SetLayerBlendMode(m_newMode, handle, kCurrent);
        }
    }
    refresh();
    return true;
}

bool TpSetLayerBlendModeCommand::undoCommand() {
    if (m_layers.empty() || m_oldModes.size() != m_layers.size()) {
        return false;
    }
    // Also writes back the mode of layers that doCommand passed over. They get the mode they had
    // when the step was made, so they come out the same.
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        pm().SetLayerBlendMode(m_oldModes[i], handleOf(m_layers[i]), kCurrent);
    }
    refresh();
    return true;
}

// Runs once after the whole list is set, so the stack is refreshed with all the new modes in place
// instead of once per layer.
void TpSetLayerBlendModeCommand::refresh() {
    pm().RefreshLayerStack(true, true, kCurrent, true);
    pm().RefreshCurrentLayerStack();
    modified();
}

TpSetLayerColorLableCommand::TpSetLayerColorLableCommand(omUndo::Group* group, int32_t newLabel, TpLayerList oldLabels,
                                                         TpLayerList layers)
    : omUndo::Command(group, nullptr), m_newLabel(newLabel), m_oldLabels(std::move(oldLabels)), m_layers(std::move(layers)) {}

bool TpSetLayerColorLableCommand::performCommand(int32_t label, const TpLayerList& layers) {
    if (layers.empty()) {
        return false;
    }
    TpLayerList old;
    for (int32_t layer : layers) {
        old.push_back(pm().GetLayerColorLabel(layer, kCurrent));
    }
    return performStep<TpSetLayerColorLableCommand>("SetColorLable", nullptr, label, old, layers);
}

// Layers that already carry the label are not written again, but the change count moves and the
// pane refreshes regardless. The pane comes last so that it reads the new labels.
bool TpSetLayerColorLableCommand::doCommand() {
    if (m_layers.empty()) {
        return false;
    }
    for (int32_t layer : m_layers) {
        if (pm().GetLayerColorLabel(layer, kCurrent) != m_newLabel) {
            pm().SetLayerColorLabel(m_newLabel, layer, kCurrent);
        }
    }
    modified();
    if (TpLayerPaneController* p = documentCommandsPane()) {
        p->refresh(false, true);
    }
    return true;
}

// Each layer gets its own former label, paired by position. As in doCommand, a layer that already
// has the right one is left alone.
bool TpSetLayerColorLableCommand::undoCommand() {
    if (m_layers.empty() || m_oldLabels.size() != m_layers.size()) {
        return false;
    }
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        if (pm().GetLayerColorLabel(m_layers[i], kCurrent) != m_oldLabels[i]) {
            pm().SetLayerColorLabel(m_oldLabels[i], m_layers[i], kCurrent);
        }
    }
    modified();
    if (TpLayerPaneController* p = documentCommandsPane()) {
        p->refresh(false, true);
    }
    return true;
}

// ---- group collapse, move, rename, text ------------------------------------------------------------------

TpGroupCollapsedCommand::TpGroupCollapsedCommand(omUndo::Group* group, bool collapsed, TpLayerList layers,
                                                 int32_t stackIndex)
    : omUndo::Command(group, "GroupCollapsed"), m_collapsed(collapsed), m_layers(std::move(layers)), m_stack(stackIndex) {}

bool TpGroupCollapsedCommand::performCommand(bool collapsed, const TpLayerList& layers, int32_t stackIndex) {
    // Refused before any group opens: a step whose do fails would cost the whole history on its undo.
    if (layers.size() != 1 || !pm().IsLayerGroup(pm().GetLayerHandle(layers[0], stackIndex, true), stackIndex)) {
        return false;
    }
    return performStep<TpGroupCollapsedCommand>("GroupCollapsed", nullptr, collapsed, layers, stackIndex);
}

// Works on exactly one layer and checks again that it is a group, since redo and undo arrive here
// without passing performCommand. The paint manager stores expanded, so the flag is negated. The
// group then becomes the current layer of its stack.
bool TpGroupCollapsedCommand::apply(bool collapsed) {
    if (m_layers.size() != 1) {
        return false;
    }
    const int64_t handle = pm().GetLayerHandle(m_layers[0], m_stack, true);
    if (!pm().IsLayerGroup(handle, m_stack)) {
        return false;
    }
    pm().SetGroupExpanded(handle, !collapsed, m_stack);
    pm().SetCurrentLayer(m_layers[0], m_stack, true, false, true);
    if (TpLayerPaneController* p = documentCommandsPane()) {
        p->setLayersChanged(true);
    }
    return true;
}

// The current layer's index is taken at construction, so undo and redo move that same layer even
// if another one has been selected since.
TpMoveLayerCommand::TpMoveLayerCommand(omUndo::Group* group, float dx, float dy)
    : omUndo::Command(group, nullptr), m_dx(dx), m_dy(dy), m_layer(pm().GetCurrentLayerIndex(kCurrent)) {}

// The offset is added to the position the layer has now, not to a stored one. A layer at (10, 20)
// moved by (5, -3) lands at (15, 17), and moving by (-5, 3) brings it back. The layer is made
// current first.
bool TpMoveLayerCommand::move(float dx, float dy) {
    if (pm().GetLayerStack(kCurrent) == nullptr) {
        return false;
    }
    pm().SetCurrentLayer(m_layer, kCurrent, true, false, true);
    float x = 0, y = 0;
    pm().GetLayerPositionF(x, y, m_layer, kCurrent);
    pm().SetLayerPosition(Transform2D{}, x + dx, y + dy, m_layer, kCurrent, true, true);
    modified();
    return true;
}

TpRenameLayerCommand::TpRenameLayerCommand(omUndo::Group* group, State newState, State oldState, int32_t layerIndex)
    : omUndo::Command(group, nullptr), m_new(std::move(newState)), m_old(std::move(oldState)), m_layer(layerIndex) {}

// Takes a snapshot of everything a rename can change: the name, two flag bits and the label image.
// The state holds a reference to the image, so the image outlives its replacement on the layer for
// as long as the step may need it.
TpRenameLayerCommand::State TpRenameLayerCommand::stateOf(int32_t layerIndex) {
    State state;
    const int64_t handle = handleOf(layerIndex);
    const uint32_t flags = pm().GetLayerFlags(handle, kCurrent);
    state.toggleA = (flags & 0x80) != 0;
    state.toggleB = (flags & 0x20) != 0;
    state.name = pm().GetLayerName(layerIndex, kCurrent);
    state.labelImage = om::RefPtr<ilImage>(pm().GetLayerLabelImage(handle, kCurrent));
    return state;
}

// stateOf runs while the arguments are built, before the new state is applied, so it captures the
// old name and flags.
bool TpRenameLayerCommand::performCommand(const State& state, int32_t layerIndex) {
    return performStep<TpRenameLayerCommand>("RenameLayer", nullptr, state, stateOf(layerIndex), layerIndex);
}

// Serves both directions, with the new or the old state. A negative handle means there is no such
// layer, and it returns before anything is written.
bool TpRenameLayerCommand::apply(const State& state) {
    const int64_t handle = handleOf(m_layer);
    if (handle < 0) {
        return false;
    }
    // The flags are read again and only bits 0x80 and 0x20 replaced, so changes made to other bits
    // since the snapshot survive. Example: flags 0xA1 with toggleA off and toggleB on become 0x21.
    uint32_t flags = pm().GetLayerFlags(handle, kCurrent);
    flags = state.toggleA ? flags | 0x80u : flags & ~0x80u;
    flags = state.toggleB ? flags | 0x20u : flags & ~0x20u;
    pm().SetLayerFlags(flags, handle, kCurrent);
    pm().SetLayerName(state.name, m_layer, kCurrent);
    pm().SetLayerLabelImage(state.labelImage.get(), handle, kCurrent);
    modified();
    return true;
}

TpEditTextLayerCommand::TpEditTextLayerCommand(omUndo::Group* group, LayerTextObj* oldText, LayerTextObj* newText)
    : omUndo::Command(group, nullptr), m_old(oldText), m_new(newText) {}

bool TpEditTextLayerCommand::performCommand(LayerTextObj* oldText, LayerTextObj* newText) {
    return performStep<TpEditTextLayerCommand>("EditTextLayerCommand", nullptr, oldText, newText);
}

// The target is whichever layer is current at the time, as no index is stored; undo and redo
// therefore need the edited text layer to be current. The layer's image is redrawn after the
// object is exchanged, because it is made from the text.
bool TpEditTextLayerCommand::apply(LayerTextObj* text) {
    const int64_t handle = pm().GetLayerHandle(kCurrent, kCurrent, true);
    if (handle < 0) {
        return false;
    }
    pm().SetLayerTextObj(text, handle, kCurrent);
    refreshTextLayerImage(handle);
    return true;
}

// ---- proxy mode, update and redraw blocks, the selection mask --------------------------------------------

TpEnterProxyCommand::TpEnterProxyCommand(omUndo::Group* group, bool enter)
    : omUndo::Command(group, enter ? "BeginProxy" : "EndProxy"), m_enter(enter) {}

// Acts only when the mode really has to change, so entering twice or leaving twice does nothing
// and still succeeds. On entry the current layer is passed as a list of one; the pointer is to a
// local and is meant for the call only.
bool TpEnterProxyCommand::apply(bool enter) {
    const bool inProxy = pm().IsInProxyMode(kCurrent);
    if (enter && !inProxy) {
        LayerProxyParams params;
        const int32_t layer = pm().GetCurrentLayerIndex(kCurrent);
        pm().EnterProxyMode(params, 1, &layer, kCurrent);
    } else if (!enter && inProxy) {
        pm().ExitProxyMode(kCurrent);
    }
    return true;
}

TpBlockLayerEditorUpdateCommand::TpBlockLayerEditorUpdateCommand(omUndo::Group* group, bool block)
    : omUndo::Command(group, block ? "BlockUpdate" : "UnBlockUpdate"), m_block(block) {}

// Without a pane there is nothing to hold back, and the step still succeeds so that the rest of
// its group can run.
bool TpBlockLayerEditorUpdateCommand::apply(bool block) {
    if (TpLayerPaneController* p = documentCommandsPane()) {
        p->blockUpdates(block, true);
    }
    return true;
}

TpBlockRedrawCommand::TpBlockRedrawCommand(omUndo::Group* group, bool block, bool redrawOnUnblock)
    : omUndo::Command(group, nullptr), m_block(block), m_redrawOnUnblock(redrawOnUnblock) {}

// Unblocking redraws only if the command was made to do so. The block is lifted before the redraw
// is asked for.
bool TpBlockRedrawCommand::setBlocked(bool block) {
    TpPindleViewControllerServices& view = TpPindleViewControllerServices::current();
    view.setRedrawBlocked(block);
    if (!block && m_redrawOnUnblock) {
        // A one-time skip: the flag is used up by the first unblock that would have redrawn, and
        // the next one redraws again. Blocking, or unblocking without a redraw, leaves the flag
        // set.
        if (skipNextRedraw) {
            skipNextRedraw = false;
        } else {
            view.redraw();
        }
    }
    return true;
}

TpOperateMaskImgCommand::TpOperateMaskImgCommand(omUndo::Group* group) : omUndo::Command(group, "OperateMaskImg") {}

bool TpOperateMaskImgCommand::apply() {
    // The mask manager's update flag: the selection mask is read again from the selection layer, which
    // the group's paint records have just put back or taken away.
    om::RefPtr<MaskImageManager> masks = MaskImageManager::instance();
    if (masks) {
        // Only the flag is set here; the mask itself is not read in this call. Undo and redo need
        // the same thing, so one apply serves both.
        masks->setReloadFromSelectionLayer(1);
    }
    return true;
}

// ---- colour adjustment -----------------------------------------------------------------------------------

TpAdjustColorCommand::TpAdjustColorCommand(omUndo::Group* group) : omUndo::Command(group, nullptr) {}

namespace {

// The adjustment record of one image-colour change.
ColorAdjustParm adjustmentFor(int32_t type, const float v[3], int32_t fourth) {
    ColorAdjustParm parm;
    switch (type) {
        case TpAdjustColorCommand::kBrightnessContrast:
            // The values are changes from no change (factors of 1), as the dialog's preview takes them.
            parm.addBrightnessContrast(ColorAdjustParm::kAllRanges, v[0], v[1]);
            break;
        case TpAdjustColorCommand::kHueSaturation:
            // The first value goes in with its sign reversed. A third value of exactly 0 is
            // replaced by 0.01; any other value passes unchanged.
            parm.setHueSaturationLightness(false, 0, -v[0], 0, v[1], 0, v[2] == 0.0f ? 0.01f : v[2]);
            break;
        case TpAdjustColorCommand::kColorBalance: {
            // Each value moves the balance towards one primary of its pair, by its size.
            const int32_t towards[3][2] = {{0, 3}, {2, 5}, {4, 1}};
            for (int i = 0; i < 3; ++i) {
                parm.addBalanceColor(ColorAdjustParm::kAllRanges, v[i] > 0 ? towards[i][0] : towards[i][1],
                                     std::fabs(v[i]));
            }
            // The dialog's "Apply Hue to Gray Scale Areas", as its preview applies it.
            parm.setApplyHueToGray(fourth != 0);
            break;
        }
        case TpAdjustColorCommand::kGrayscale:
            // Grey comes from the same hue and saturation record, with fixed amounts: -1 in the
            // saturation place and 0.1 in the lightness place. The caller's values are not used.
            parm.setHueSaturationLightness(false, 0, 0, 0, -1, 0, 0.1f);
            break;
        default:
            break;
    }
    switch (type) {
        case 0: parm.setType(ColorAdjustParm::kTonalBrightnessContrast); break;
        case 1:
        case 3: parm.setType(ColorAdjustParm::kHueSaturationLightness); break;
        case 2: parm.setType(ColorAdjustParm::kColorBalance); break;
        // A type without a case of its own becomes an invert, which takes no amounts from the
        // values.
        default: parm.setType(ColorAdjustParm::kInvert); break;
    }
    return parm;
}

}  // namespace

// Does not go through performStep, because the pixel change has to happen between opening the
// group and finishing the command. Without a manager or a group it returns false and no colours
// are adjusted, whereas performStep would still run the command once.
bool TpAdjustColorCommand::performCommand(int32_t type, const float values[3], int32_t fourth) {
    omUndo::Manager* manager = omUndo::currentManager();
    if (manager == nullptr) {
        return false;
    }
    // Pending work on the current layer is synchronised before the group opens, so it does not end
    // up among this step's records.
    pm().SyncCurrentLayer(true, false);
    omUndo::Group* group = manager->newGroup("AdjustColor", false, false);
    if (group == nullptr) {
        return false;
    }
    // From here until the call with null, paint records go to this group. A return added in
    // between would have to clear it first, or later painting would be recorded into this step.
    setCurrentUndoGroupBlocking(group);
    // The command is constructed into the group before the pixels change, so it stands ahead of
    // their records. The group owns it, so it is not deleted here.
    auto* command = new TpAdjustColorCommand(group);
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    const ColorAdjustParm parm = adjustmentFor(type, values, fourth);
    pm().AdjustLayerColors(pm().GetLayerHandle(kCurrent, kCurrent, true), kCurrent, &parm, nullptr);
    setCurrentUndoGroupBlocking(nullptr);
    // The composite is marked dirty before the refresh, so that the refresh shows the adjusted
    // pixels. The wait cursor object lives until the function returns and so covers this work too.
    pm().MarkCompositeDirty(kCurrent);
    pm().RefreshCurrentLayerStack();
    return command->doCommand();
}

// ---- perspective guides ----------------------------------------------------------------------------------

TpChangePerspectiveGuidesModeCommand::TpChangePerspectiveGuidesModeCommand(omUndo::Group* group, int32_t oldMode,
                                                                           int32_t newMode)
    : omUndo::Command(group, "Change perspective guides mode"), m_old(oldMode), m_new(newMode) {}

// One routine for both directions, given the old or the new mode. The guides may not exist, and
// then the step reports failure.
bool TpChangePerspectiveGuidesModeCommand::apply(int32_t mode) {
    TpPerspectiveGuides* guides = TpPerspectiveGuides::instance();
    if (guides == nullptr) {
        return false;
    }
    guides->setMode(mode);
    return true;
}

TpMovePerspectiveGuidesPointCommand::TpMovePerspectiveGuidesPointCommand(omUndo::Group* group, int32_t index,
                                                                         const float oldPoint[2], const float newPoint[2])
    : omUndo::Command(group, "Move perspective guides point"), m_index(index) {
    // The coordinates are copied, so the caller's arrays need not outlive the constructor.
    m_oldPoint[0] = oldPoint[0], m_oldPoint[1] = oldPoint[1];
    m_newPoint[0] = newPoint[0], m_newPoint[1] = newPoint[1];
}

// This form moves a single number instead of a point. It sets m_singleValue and leaves the index
// and the points unused.
TpMovePerspectiveGuidesPointCommand::TpMovePerspectiveGuidesPointCommand(omUndo::Group* group, float oldValue,
                                                                         float newValue)
    : omUndo::Command(group, "Move perspective guides point"), m_oldValue(oldValue), m_newValue(newValue), m_singleValue(true) {}

// Takes both a point and a number, and m_singleValue decides which one counts; the other is
// ignored. The choice is fixed at construction, so undo and redo write the same kind of value.
bool TpMovePerspectiveGuidesPointCommand::apply(const float point[2], float value) {
    TpPerspectiveGuides* guides = TpPerspectiveGuides::instance();
    if (guides == nullptr) {
        return false;
    }
    if (m_singleValue) {
        guides->setGuideValue(value);
    } else {
        guides->setGuidePoint(m_index, point);
    }
    return true;
}
