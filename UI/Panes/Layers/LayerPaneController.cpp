/*
 * Turns layer commands and pane gestures into recorded actions and carries out the layer
 * operations those actions name. A request passes through an enable test or a confirmation, is
 * wrapped with an operation id and layer indices and goes to the action recorder;
 * executeLayersEditorOperation(), moveLayers() and addTextLayerNow() then change the paint
 * manager's layers, and refresh() brings the pane's rows up to date. Layer indices count from 1 at
 * the bottom and shift with each change, so what must survive a change is kept as a handle. The
 * stack worked on comes from stack(), which follows document and flipbook events. Work made of
 * several changes is bracketed by blockUpdates() for the pane and by
 * beginLayerChange()/endLayerChange() for the active tool, and both brackets must be closed.
 */
#include "UI/Panes/Layers/LayerPaneController.h"

#include <algorithm>
#include <memory>

#include "Base/RTBFunction.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/CanvasActions.h"
#include "Commands/Actions/LayerActions.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Commands/Document/DocumentCommands.h"
#include "Commands/Document/ToolSeams.h"
#include "Commands/Undo/DovezUdodCommand.h"
#include "Canvas/Drawing/TextLayerImage.h"
#include "Canvas/View/PindleViewController.h"
#include "Commands/Actions/TextLayerRtf.h"
#include "Commands/Undo/Undo.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Layers/Text/LayerTextObj.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/Undo/PntUndoOper.h"
#include "Session/Application/Application.h"
#include "Session/Application/ApplicationSeams.h"
#include "Session/Documents/FlipbookDocument.h"
#include "Canvas/MarkingMenus/CommandItems.h"
#include "Platform/ResourceManager.h"
#include "Toolkit/Panes/Pane.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolOptionsPanel.h"
#include "UI/Dialogs/Text/EditTextLayerController.h"
#include "XML/MessageBox.h"
#include "XML/WaitCursor.h"
#include "UI/Panes/Layers/LayerPane.h"
#include "UI/Panes/Layers/LayersLayout.h"

namespace {

constexpr int32_t kCurrent = PaintManager::kCurrent;
TpLayerPaneControllerImpl* g_instance = nullptr;

PaintManager& pm() { return PaintManager::Instance(); }

// The key doubles as the fallback: with no resource manager loaded, the text comes back
// untranslated, so a key has to be readable English.
omString::IString localized(const char16_t* key) {
    const omString::IString text(key);
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(text) : text;
}

struct BlendModeRow {
    int32_t opId;
    int32_t mode;
    const char16_t* name;
};

// Pairs a command's operation id with the mode stored in a layer and the name shown for it. The
// two number ranges do not run in step (614 is mode 2, 615 is mode 1) and have gaps, so a lookup
// has to search the rows rather than calculate. Ids and modes are each unique here, which lets
// either one serve as the key.
constexpr BlendModeRow kBlendModes[] = {
    {613, 0, u"Normal"},         {615, 1, u"Multiply"},        {614, 2, u"Linear Dodge (Add)"},
    {616, 3, u"Screen"},         {696, 4, u"Overlay"},         {697, 5, u"Lighten"},
    {698, 6, u"Darken"},         {699, 8, u"Color"},           {700, 9, u"Hue"},
    {701, 10, u"Saturation"},    {702, 11, u"Luminosity"},     {704, 13, u"Color Burn"},
    {706, 14, u"Linear Burn"},   {707, 15, u"Hard Light"},     {708, 16, u"Soft Light"},
    {705, 21, u"Color Dodge"},   {714, 22, u"Glow"},           {715, 23, u"Soft Glow"},
    {886, 34, u"Alpha Mask"},    {887, 35, u"Inverse Alpha Mask"}, {713, 65535, u"Pass Through"},
};

// Opens a named undo group for the paint records that follow; closing it unblocks the pane once.
class OpenUndoGroup {
public:
    // Without an undo manager m_group stays null and the work inside the scope runs ungrouped.
    explicit OpenUndoGroup(const char* name) {
        if (omUndo::Manager* manager = omUndo::currentManager()) {
            m_group = manager->newGroup(name, false, true);
        }
        setCurrentUndoGroupBlocking(m_group);
    }
    // The group is closed before it stops being the current one. The destructor runs at scope end,
    // so everything meant to be undone in one step has to happen while the object lives, early
    // returns included.
    ~OpenUndoGroup() {
        if (m_group != nullptr) {
            m_group->setOpen(false);
            setCurrentUndoGroupBlocking(nullptr);
        }
    }
    OpenUndoGroup(const OpenUndoGroup&) = delete;
    OpenUndoGroup& operator=(const OpenUndoGroup&) = delete;

private:
    // Borrowed from the undo manager and never deleted here; null when there was no manager.
    omUndo::Group* m_group = nullptr;
};

// Ties the wait cursor to a scope, so that an early return, such as the one in
// changeCurrentLayer() for an unchanged layer, still gives the cursor back.
struct WaitCursorScope {
    WaitCursorScope() : cursor(omWaitCursor::create()) {}
    ~WaitCursorScope() { omWaitCursor::release(cursor); }
    std::unique_ptr<omWaitCursor> cursor;
};

void redrawCanvas() {
    TpPindleViewControllerServices::current().redraw();
}

}  // namespace

// ---- life -------------------------------------------------------------------------------------------

TpLayerPaneControllerImpl& TpLayerPaneControllerImpl::instance() {
    // The pointer is set before the controller is installed and registered, so a call back into
    // instance() during those steps finds this object instead of making a second one. After
    // shutdown() the pointer is null again, and another call here would build a new controller.
    if (g_instance == nullptr) {
        g_instance = new TpLayerPaneControllerImpl();
        TpLayerPaneController::install(g_instance);
        TpPaneMgr::instance().registerController(TpPaneMgr::kLayerPane, g_instance);
        g_instance->connectProcessLists();
    }
    return *g_instance;
}

void TpLayerPaneControllerImpl::connectProcessLists() {
    // The application's shutdown ends the controller; a second emission finds none.
    if (TpApplication::exists()) {
        omRTB::connect(TpApplication::instance()->shutdownCallbacks(), this, &TpLayerPaneControllerImpl::onShutdown,
                       m_tracking);
    }
    omRTB::connect(commandItemChanged(), this, &TpLayerPaneControllerImpl::onShortcutChanged, m_tracking);
}

// shutdown() deletes this very object, so nothing that touches a member may follow the call.
void TpLayerPaneControllerImpl::onShutdown() { shutdown(); }

void TpLayerPaneControllerImpl::onShortcutChanged(uint32_t commandId) {
    if (TpLayerPane* window = layerPaneWindow()) {
        window->updateCommandTooltip(int32_t(commandId));
    }
}

void TpLayerPaneControllerImpl::shutdown() {
    // Makes a second call harmless, since the first one clears g_instance.
    if (g_instance == nullptr) {
        return;
    }
    // Each registration is withdrawn only if it still points at this controller; one that has
    // since been replaced by another is left alone.
    if (TpLayerPaneController::instance() == g_instance) {
        TpLayerPaneController::install(nullptr);
    }
    if (TpPaneMgr::instance().controllerAt(TpPaneMgr::kLayerPane) == g_instance) {
        TpPaneMgr::instance().registerController(TpPaneMgr::kLayerPane, nullptr);
    }
    // The pane outlives its controller until the tool windows close: it must not call the one gone.
    if (TpPane* window = TpPaneMgr::instance().existingPane(TpPaneMgr::kLayerPane);
        window != nullptr && window->controller() == g_instance) {
        window->setController(nullptr);
    }
    // The global is cleared before the delete, so code reached from the destructor sees no
    // controller rather than one half destroyed.
    TpLayerPaneControllerImpl* going = g_instance;
    g_instance = nullptr;
    delete going;
}

TpLayerPaneControllerImpl::TpLayerPaneControllerImpl() : m_layerStack(pm().GetCurrentLayerStackIndex()) {
    resetNameCounters();
}

TpLayerPaneControllerImpl::~TpLayerPaneControllerImpl() = default;

TpPane* TpLayerPaneControllerImpl::pane() { return layerPane(); }

TpPane* TpLayerPaneControllerImpl::layerPane() { return TpPaneMgr::instance().layerPane(); }

// The base class shows the pane first, because refresh() can update rows only once a window
// exists. The open state is stored last, and only if the program installed the setOpen hook;
// calling an empty std::function would throw.
void TpLayerPaneControllerImpl::showPane() {
    TpPaneController::showPane();
    WaitCursorScope wait;
    refresh(false, true);
    if (TpLayerPanePlacement::instance().setOpen) {
        TpLayerPanePlacement::instance().setOpen(true);
    }
}

void TpLayerPaneControllerImpl::hidePane() {
    TpPaneController::hidePane();
    if (TpLayerPanePlacement::instance().setOpen) {
        TpLayerPanePlacement::instance().setOpen(false);
    }
}

// Goes through hidePane() so that closing the window by its own button also stores the pane as
// closed.
void TpLayerPaneControllerImpl::paneCloseRequested() { hidePane(); }

void TpLayerPaneControllerImpl::paneMoved() {
    if (TpLayerPane* window = layerPaneWindow()) {
        window->paneMovedOrSized();
    }
}

bool TpLayerPaneControllerImpl::isPaneVisible() { return TpPaneController::isPaneVisible(); }

// ---- document ---------------------------------------------------------------------------------------

void TpLayerPaneControllerImpl::connectToWindowController(TpMainWindowController& controller) {
    // Connects once: a later call, even with another window controller, leaves the first
    // connections in place.
    if (m_openedConnection != nullptr) {
        return;
    }
    using DocumentHandler = omRTB::FunctionArgMember<TpPindleDocument*, TpLayerPaneControllerImpl>;
    // onDocumentOpened has two overloads; the typed member pointer picks the one that takes the
    // document, which the handler's constructor could not choose by name alone.
    void (TpLayerPaneControllerImpl::*opened)(TpPindleDocument*) = &TpLayerPaneControllerImpl::onDocumentOpened;
    m_openedConnection = controller.newDocumentCallbacks.connect(new DocumentHandler(this, opened), m_tracking);
    m_closingConnection = controller.documentClosedCallbacks.connect(
        new DocumentHandler(this, &TpLayerPaneControllerImpl::onDocumentClosing), m_tracking);
}

void TpLayerPaneControllerImpl::onDocumentOpened(TpPindleDocument* document) {
    // The previous document's lists went with it; a flipbook's are followed until the next document opens.
    m_flipbookTracking.clear();
    // The old kind is read before it is overwritten, since the comparison further down decides
    // whether the pane must be laid out again.
    const bool wasFlipbook = m_flipbook;
    m_flipbook = document != nullptr && document->isAnimated();
    // The cast gives null for a null document as well as for one that is not a flipbook, and then
    // no frame events are followed.
    if (auto* flipbook = dynamic_cast<TpFlipbookDocument*>(document)) {
        omRTB::connect(flipbook->currentFrameChanged, this, &TpLayerPaneControllerImpl::onFlipbookFrameShown,
                       m_flipbookTracking);
        omRTB::connect(flipbook->currentLayerChanged, this, &TpLayerPaneControllerImpl::onFlipbookStackSwitched,
                       m_flipbookTracking);
        omRTB::connect(flipbook->framesChanged, this, &TpLayerPaneControllerImpl::onFlipbookFramesChanged,
                       m_flipbookTracking);
        omRTB::connect(flipbook->displayChanged, this, &TpLayerPaneControllerImpl::onFlipbookCurrentFrameChanged,
                       m_flipbookTracking);
        omRTB::connect(flipbook->backgroundEditingChanged, this, &TpLayerPaneControllerImpl::onFlipbookBackgroundMode,
                       m_flipbookTracking);
    }
    // The footer differs between the two kinds of document.
    if (TpLayerPane* window = layerPaneWindow(); window != nullptr && wasFlipbook != m_flipbook) {
        window->layoutForFrame(window->pixelFrame());
    }
    // Runs last so that its forced refresh fills rows in a window already laid out for the new
    // kind of document.
    onDocumentOpened();
}

void TpLayerPaneControllerImpl::onDocumentClosing(TpPindleDocument* document) {
    (void)document;
    // The rows and the new-layer marks belong to the closing document; the next one rebuilds them.
    if (TpLayerPane* window = layerPaneWindow()) {
        window->clearLayersLayoutState();
    }
    m_newLayerHandles.clear();
    m_layersChanged = true;
}

void TpLayerPaneControllerImpl::onDocumentOpened() {
    // The stack is taken over before refresh(), because the rows and the layer counts are read
    // through stack(). The rest drops state tied to the previous document: new-layer marks,
    // opacities noted at a drag's start, and the tool remembered by beginLayerChange(), which must
    // not be brought back in another document.
    m_layerStack = pm().GetCurrentLayerStackIndex();
    m_layersChanged = true;
    m_newLayerHandles.clear();
    m_dragStartOpacities.clear();
    m_savedTool = -1;
    endOpacityChange();
    resetNameCounters();
    refresh(true, true);
}

// ---- flipbook frames ----------------------------------------------------------------------------------

namespace {

// Null when no document is open or the open one is no flipbook, so the handlers below can end
// quietly if an event arrives late.
TpFlipbookDocument* openFlipbook() {
    const TpDocumentSlot* slot = currentDocumentSlot();
    return slot != nullptr ? dynamic_cast<TpFlipbookDocument*>(slot->document) : nullptr;
}

// The stack of the frame shown at the number, the current frame's when no frame is there.
int32_t stackShownAt(TpFlipbookDocument& flipbook, uint32_t frame) {
    if (const AnimFrame* shown = flipbook.frameList().FindFrame(frame)) {
        return shown->GetLayerStackIndex();
    }
    return flipbook.keyframeLayerStack();
}

}  // namespace

void TpLayerPaneControllerImpl::followFlipbookStack(int32_t stackIndex, bool rebuild) {
    // A negative index means no stack was named; the one followed so far is kept and the rows are
    // refreshed all the same.
    if (stackIndex >= 0) {
        m_layerStack = stackIndex;
    }
    endOpacityChange();
    refresh(rebuild, true);
}

void TpLayerPaneControllerImpl::onFlipbookFrameShown(uint32_t frame) {
    TpFlipbookDocument* flipbook = openFlipbook();
    if (flipbook == nullptr) {
        return;
    }
    // Numbering starts over for each frame, since a frame has a layer stack, and with it a set of
    // names, of its own.
    resetNameCounters();
    // While frames play or the timeline scrubs, the rows only redraw what they show.
    if (flipbook->isPlaying() || flipbook->isTimelinePreviewing()) {
        if (TpLayersLayout* rows = layersLayout()) {
            rows->rebuildRows(true);
        }
        return;
    }
    // Outside playback the pane moves to the stack of the announced frame and rebuilds its rows,
    // because another stack has other layers.
    followFlipbookStack(stackShownAt(*flipbook, frame), true);
}

void TpLayerPaneControllerImpl::onFlipbookFramesChanged(uint32_t frame, const std::vector<uint32_t>& frames) {
    (void)frames;
    onFlipbookFrameShown(frame);
}

void TpLayerPaneControllerImpl::onFlipbookStackSwitched(int32_t stackIndex, int32_t other) {
    (void)other;
    // Unlike the other flipbook handlers this one asks for no forced rebuild, and it uses the
    // stack index it is given instead of looking one up from a frame.
    if (openFlipbook() != nullptr) {
        followFlipbookStack(stackIndex, false);
    }
}

void TpLayerPaneControllerImpl::onFlipbookCurrentFrameChanged(bool flag) {
    (void)flag;
    // The flag is ignored: the handler reads the current frame afresh from the document, so it
    // gives the same result for either value.
    if (TpFlipbookDocument* flipbook = openFlipbook()) {
        followFlipbookStack(stackShownAt(*flipbook, uint32_t(flipbook->getCurrentFrame())), true);
    }
}

void TpLayerPaneControllerImpl::onFlipbookBackgroundMode(bool on) {
    TpFlipbookDocument* flipbook = openFlipbook();
    if (flipbook == nullptr) {
        return;
    }
    (void)on;
    resetNameCounters();
    // The rows show the stack edited after the switch: the background's while it is edited, the frame's after.
    followFlipbookStack(flipbook->layerStackIndex(), true);
}

int32_t TpLayerPaneControllerImpl::stack() const {
    // Until a document announces its stack, or once the one followed is gone, the current stack is shown.
    if (m_layerStack != -1 && pm().GetLayerStack(m_layerStack) != nullptr) {
        return m_layerStack;
    }
    // This too can be -1 when no stack is current, which is why layerCount(), listedLayerCount()
    // and nextName() test for it.
    return pm().GetCurrentLayerStackIndex();
}

// Starting again at 1 cannot produce a duplicate name, as nextName() steps over numbers whose
// names the stack already uses.
void TpLayerPaneControllerImpl::resetNameCounters() { m_layerNameCounter = m_groupNameCounter = 1; }

int32_t TpLayerPaneControllerImpl::currentLayerIndex() const { return pm().GetCurrentLayerIndex(kCurrent); }

// Answers -1 for no temporary layer. Index 0 is folded into that, since layers count from 1, so
// callers need a single comparison.
int32_t TpLayerPaneControllerImpl::temporaryLayerIndex() const {
    const int32_t index = pm().FindTemporaryLayer(kCurrent);
    return index >= 1 ? index : -1;
}

int32_t TpLayerPaneControllerImpl::layerCount() const {
    // The temporary layer is included. With four ordinary layers and a temporary one this gives 5,
    // while listedLayerCount() gives 4; tests that need a real layer to remain must allow for the
    // difference.
    return stack() == -1 ? 0 : pm().GetLayerCount(stack(), true);
}

int32_t TpLayerPaneControllerImpl::listedLayerCount() const {
    if (stack() == -1) {
        return 0;
    }
    return layerCount() - (temporaryLayerIndex() != -1 ? 1 : 0);
}

int32_t TpLayerPaneControllerImpl::groupCount() const {
    int32_t groups = 0;
    for (int32_t i = 1; i <= layerCount(); ++i) {
        groups += isGroup(i) ? 1 : 0;
    }
    return groups;
}

std::vector<int64_t> TpLayerPaneControllerImpl::getSelectedLayers() {
    // The pane's rows hold the selection; until they exist it is the current layer.
    if (TpLayersLayout* rows = layersLayout(); rows != nullptr && !rows->rows().empty()) {
        // Rows know indices, but callers get handles, which stay valid when layers are added,
        // moved or removed. An index that no longer names a layer is dropped.
        std::vector<int64_t> handles;
        for (const int32_t index : rows->selectedLayers()) {
            const int64_t handle = pm().GetLayerHandle(index, stack(), true);
            if (handle != -1) {
                handles.push_back(handle);
            }
        }
        if (!handles.empty()) {
            return handles;
        }
    }
    // Also reached when rows exist but none of the selected ones gave a valid handle, so the
    // answer is empty only if there is no current layer either.
    const int64_t handle = pm().GetLayerHandle(kCurrent, stack(), true);
    return handle != -1 ? std::vector<int64_t>{handle} : std::vector<int64_t>{};
}

TpLayerPaneControllerImpl::LayerList TpLayerPaneControllerImpl::selectedIndices() {
    // Converts the handles back to the indices of this moment; a handle no longer in the stack is
    // left out. The order is that of the selection and is not sorted, so highestSelectedIndex()
    // has to search for the largest. The list goes stale with the next change to the layers.
    LayerList list;
    for (const int64_t handle : getSelectedLayers()) {
        const int32_t index = pm().GetLayerIndex(handle, stack(), 0, true);
        if (index >= 1) {
            list.push_back(index);
        }
    }
    return list;
}

int32_t TpLayerPaneControllerImpl::highestSelectedIndex() {
    const LayerList list = selectedIndices();
    return list.empty() ? -1 : *std::max_element(list.begin(), list.end());
}

int64_t TpLayerPaneControllerImpl::topSelectedLayer() {
    const std::vector<int64_t> handles = getSelectedLayers();
    return handles.empty() ? -1 : *std::max_element(handles.begin(), handles.end());
}

// ---- updates ----------------------------------------------------------------------------------------

void TpLayerPaneControllerImpl::blockUpdates(bool block, bool refreshWhenFree) {
    // Blocks nest. In mergeDownNow() the count goes to 1, a call to rasterizeTextLayer() takes it
    // to 2 and back to 1 without refreshing, and the last release reaches 0 and refreshes once.
    m_updateBlocks += block ? 1 : -1;
    // A release without a matching block is held at 0 rather than going to -1, where the next
    // block would have no effect. Such a release still refreshes if asked, which matters because
    // changeCurrentLayer() and setCurrentLayer() reset the count while a block may be open.
    if (m_updateBlocks < 0) {
        m_updateBlocks = 0;
    } else if (m_updateBlocks > 0) {
        return;
    }
    if (refreshWhenFree) {
        refresh(false, true);
    }
}

// A hidden pane counts as suppressed as well, since showPane() refreshes it when it appears again.
bool TpLayerPaneControllerImpl::updatesSuppressed() { return !isPaneVisible() || m_updateBlocks != 0; }

void TpLayerPaneControllerImpl::refresh(bool rebuild, bool redraw) {
    // Counted before the window is looked up, so the number covers requests made while there is no
    // pane. The block count is not tested here: a direct call goes through to the window even
    // inside a block.
    ++m_refreshes;
    if (TpToolPaneController* tools = TpToolPaneController::instance()) {
        tools->updateAddText();
    }
    // The pane's rows come with the pane; until it exists only the count of asked refreshes changes.
    if (TpLayerPane* window = layerPaneWindow()) {
        window->refreshLayers(rebuild, redraw, true);
    }
}

// ---- enable tests -----------------------------------------------------------------------------------

bool TpLayerPaneControllerImpl::isLocked(int32_t index) const { return pm().IsLayerLocked(index, stack()); }

bool TpLayerPaneControllerImpl::isHidden(int32_t index) const { return !pm().IsLayerVisible(index, stack()); }

bool TpLayerPaneControllerImpl::isGroup(int32_t index) const {
    // Groups are asked about by handle, so the index is converted first.
    return pm().IsLayerGroup(pm().GetLayerHandle(index, stack(), true), stack());
}

// Asks the current document each time, whereas m_flipbook remembers the kind last announced and
// serves to notice a change of kind.
bool TpLayerPaneControllerImpl::isFlipbook() const {
    const TpDocumentSlot* slot = currentDocumentSlot();
    return slot != nullptr && slot->document != nullptr && slot->document->isAnimated();
}

bool TpLayerPaneControllerImpl::canAddLayer() { return !isFlipbook() || layerCount() < kFlipbookLayerLimit; }

bool TpLayerPaneControllerImpl::canAddGroup() {
    const int32_t top = highestSelectedIndex();
    // The comparison is strict because the new group adds one level to the depth at which the
    // topmost selected layer sits.
    return canAddLayer() && top >= 1 && pm().GetLayerDepth(top, stack(), true) < kMaxNestingDepth;
}

bool TpLayerPaneControllerImpl::canDuplicate() { return canAddLayer() && !selectedIndices().empty(); }

bool TpLayerPaneControllerImpl::canDeleteSelectedLayers() {
    const int32_t temporary = temporaryLayerIndex();
    // A temporary layer takes up an index and counts in layerCount(), so both are corrected by
    // one. With two ordinary layers and a temporary one at index 3 that is current, the layer
    // tested is 2, and the count of 3 passes the limit of 2.
    const int32_t real = currentLayerIndex() - (temporary != -1 ? 1 : 0);
    const LayerList list = selectedIndices();
    // The cheap tests come first. DeleteLayerList() is then asked with the flag that makes it a
    // trial run; the operation itself passes the opposite value.
    return layerCount() > (temporary != -1 ? 2 : 1) && real >= 1 && !isLocked(real) && !list.empty() &&
           pm().DeleteLayerList(list, stack(), true, false);
}

bool TpLayerPaneControllerImpl::canMergeDown() {
    const int32_t temporary = temporaryLayerIndex();
    const int32_t current = currentLayerIndex() - (temporary != -1 ? 1 : 0);
    if (layerCount() <= (temporary != -1 ? 2 : 1) || current - 1 < 1) {
        return false;
    }
    int64_t parent = -1;
    int32_t position = 0;
    // Being above index 1 is not enough: the layer must have a neighbour below it in the same
    // parent. The bottom child of a group has position 1 and is refused, although the stack holds
    // a layer with a lower index.
    placeOf(current, parent, position);
    return position >= 2 && !isLocked(current) && !isLocked(current - 1) &&
           !pm().IsTextLayer(current - 1, stack()) && !isGroup(current - 1);
}

bool TpLayerPaneControllerImpl::canMergeAll() { return layerCount() > (temporaryLayerIndex() != -1 ? 2 : 1); }

bool TpLayerPaneControllerImpl::canMergeGroup() {
    const LayerList list = selectedIndices();
    // MergeGroup() is called as a question here, with its second argument true; operation 695
    // passes false to carry the merge out. The single-layer test comes first so that list[0]
    // exists.
    return list.size() == 1 && pm().MergeGroup(list[0], true, 0, stack(), false);
}

bool TpLayerPaneControllerImpl::canGroupLayers() {
    const LayerList list = selectedIndices();
    const int32_t top = highestSelectedIndex();
    if (!canAddLayer() || list.empty() || top < 1) {
        return false;
    }
    // Adds the levels the selection brings along, the depth of the place it sits at, and one more
    // if the topmost layer is itself a group. If these are 1, 2 and 1 the sum is 4, which passes
    // only when kMaxNestingDepth is at least 4.
    const int32_t depth = selectionDepth(list) + pm().GetLayerDepth(top, stack(), true) + (isGroup(top) ? 1 : 0);
    return depth <= kMaxNestingDepth;
}

bool TpLayerPaneControllerImpl::canUngroup() { return selectionHasGroup(); }

bool TpLayerPaneControllerImpl::canChangeLayerLock() { return !selectedIndices().empty(); }

bool TpLayerPaneControllerImpl::allSelectedLocked() {
    const LayerList list = selectedIndices();
    // all_of is true for an empty list, so the empty selection is ruled out separately.
    return !list.empty() && std::all_of(list.begin(), list.end(), [this](int32_t i) { return isLocked(i); });
}

bool TpLayerPaneControllerImpl::selectionHasGroup() {
    const LayerList list = selectedIndices();
    return std::any_of(list.begin(), list.end(), [this](int32_t i) { return isGroup(i); });
}

bool TpLayerPaneControllerImpl::currentLayerIsGroup() { return isGroup(currentLayerIndex()); }

bool TpLayerPaneControllerImpl::canDeleteHiddenLayers() { return pm().DeleteHiddenLayers(true, stack(), false); }

bool TpLayerPaneControllerImpl::canMergeLayers() {
    const LayerList list = selectedIndices();
    return !list.empty() && pm().MergeLayers(list, true, 0, stack(), false);
}

bool TpLayerPaneControllerImpl::canMergeVisible() { return pm().CombineVisibleLayers(true, 0, stack(), false); }

bool TpLayerPaneControllerImpl::canEditTextLayer() {
    const int32_t current = currentLayerIndex();
    // Preserved transparency refuses the edit too, since new text has to change pixels outside the
    // old letters.
    return pm().IsTextLayer(current, stack()) && !isLocked(current) && !isHidden(current) &&
           pm().GetLayerPreserveTransparency(current, stack()) == 0;
}

bool TpLayerPaneControllerImpl::canRasterizeTextLayer() {
    const int32_t current = currentLayerIndex();
    const LayerList list = selectedIndices();
    // The text test looks at the current layer and the lock test at the selected one, with the
    // selection limited to a single layer.
    return pm().IsTextLayer(current, stack()) && list.size() == 1 && !isLocked(list[0]);
}

bool TpLayerPaneControllerImpl::canClearLayer() {
    const int32_t current = currentLayerIndex();
    // A text layer is refused here, which is the one difference from canEditCurrentLayer().
    return current >= 1 && !isHidden(current) && !isLocked(current) && !pm().IsTextLayer(current, stack());
}

bool TpLayerPaneControllerImpl::canEditCurrentLayer() {
    const int32_t current = currentLayerIndex();
    return current >= 1 && !isHidden(current) && !isLocked(current);
}

// One unsuitable layer refuses the whole selection. refuseText is what separates the two public
// tests built on this: canTransformSelectedLayers() rejects text layers and
// canTransformLayersInSelection() lets them through.
bool TpLayerPaneControllerImpl::transformable(bool refuseText) {
    const LayerList list = selectedIndices();
    if (list.empty()) {
        return false;
    }
    for (const int32_t i : list) {
        if (isHidden(i) || isLocked(i) || (refuseText && pm().IsTextLayer(i, stack()))) {
            return false;
        }
    }
    // A selection mask cuts pixels out of one layer; groups and several layers are moved whole only.
    if (pm().HasSelection(stack())) {
        return list.size() == 1 && !isGroup(list[0]);
    }
    return true;
}

bool TpLayerPaneControllerImpl::canTransformSelectedLayers() { return transformable(true); }

bool TpLayerPaneControllerImpl::canTransformLayersInSelection() { return transformable(false); }

bool TpLayerPaneControllerImpl::canTransformCurrentLayer() {
    const int32_t current = currentLayerIndex();
    return selectedIndices().size() == 1 && current >= 1 && !isHidden(current) && !isLocked(current) &&
           !pm().IsTextLayer(current, stack()) && !isGroup(current);
}

bool TpLayerPaneControllerImpl::isInsideLockedGroup(int32_t index) const {
    // Starts at the parent, so the layer's own lock does not count. The walk goes up through each
    // enclosing group until there is no parent (-1), which finds a lock on an outer group even if
    // the inner ones are unlocked.
    int64_t parent = pm().GetLayerParentGroup(pm().GetLayerHandle(index, stack(), true), stack());
    while (parent != -1) {
        if (pm().IsLayerLockedByHandle(parent, stack())) {
            return true;
        }
        parent = pm().GetLayerParentGroup(parent, stack());
    }
    return false;
}

bool TpLayerPaneControllerImpl::selectionOutsideLockedGroups() {
    LayerList expanded;
    // Groups are expanded first so that the layers inside a selected group are tested too. An
    // empty selection answers true, as none_of does for an empty list.
    pm().ExpandGroupsInLayerList(selectedIndices(), expanded, stack());
    return std::none_of(expanded.begin(), expanded.end(), [this](int32_t i) { return isInsideLockedGroup(i); });
}

bool TpLayerPaneControllerImpl::selectionHasTextLayer() {
    const LayerList list = selectedIndices();
    return std::any_of(list.begin(), list.end(), [this](int32_t i) { return pm().IsTextLayer(i, stack()); });
}

int32_t TpLayerPaneControllerImpl::selectionDepth(const LayerList& list) const {
    // Takes the deepest group, not the sum, since layers moved together land side by side. Plain
    // layers add 0, and so does an empty list.
    int32_t depth = 0;
    for (const int32_t index : list) {
        if (isGroup(index)) {
            depth = std::max(depth, 1 + pm().GetGroupNestingDepth(index, stack(), true));
        }
    }
    return depth;
}

bool TpLayerPaneControllerImpl::canReorder(const LayerList& list, int32_t index, int32_t kind) {
    // The depth test answers a plain refusal (the count it summed is of no use to the caller).
    const int32_t depth = selectionDepth(list) + pm().GetLayerDepth(index, stack(), true) +
                          (isGroup(index) && kind != 1 ? 1 : 0);
    if (depth > kMaxNestingDepth) {
        return false;
    }
    // The row and kind are first turned into a parent and position by the same destination() that
    // moveLayers() uses, so the test and the later move agree on the target.
    int64_t parent = -1;
    int32_t position = 0;
    if (!destination(list, index, kind, parent, position)) {
        return false;
    }
    // The fifth argument makes this a trial run; moveLayers() passes false there and performs the
    // move.
    return pm().MoveLayers(list, position, stack(), parent, true, false, true, true);
}

// ---- commands ---------------------------------------------------------------------------------------

bool TpLayerPaneControllerImpl::executeCommand(int32_t commandId, bool fromMarkingMenu) {
    // Several ids lead to one handler because a command can have a second id, such as 591 and 693.
    // An id not listed returns false, which tells the caller that nothing was done and it may look
    // elsewhere.
    switch (commandId) {
        case 590: addLayer(fromMarkingMenu); break;
        case 591: case 693: renameCurrentLayer(); break;
        case 592: case 692: deleteSelectedLayers(); break;
        case 593: mergeDown(); break;
        case 594: mergeAll(); break;
        case 595: case 744: lockSelectedLayers(); break;
        case 596: case 745: unlockSelectedLayers(); break;
        case 597: hideSelectedLayers(); break;
        case 598: showSelectedLayers(); break;
        // Both ids end up as operation 738, which duplicates the whole selection. Operation 599 in
        // executeLayersEditorOperation() is a different thing: it duplicates the current layer.
        case 599: case 746: duplicateSelectedLayers(); break;
        case 600: case 601: case 622: case 623: submit(commandId, selectedIndices()); break;
        case 602: {
            TpPindleToolManager& tools = TpPindleToolManager::instance();
            // Stroke modifiers are suspended and overlay tools closed before the editor opens, so
            // that they do not compete with it for input.
            if (tools.hasActiveStrokeModifier()) {
                tools.suspendStrokeModifiers();
            }
            tools.closeOverlayTools();
            TpEditTextLayerController::instance().openEditorForNewLayer();
            break;
        }
        case 603:
            TpPindleToolManager::instance().closeOverlayTools();
            TpEditTextLayerController::instance().openEditorForCurrentLayer();
            break;
        case 621:
            m_toolRestore = false;
            rasterizeTextLayer();
            break;
        // These five blend ids are the ones accepted as commands here; the other rows of
        // kBlendModes are not, so 697 returns false.
        case 613: case 614: case 615: case 616: case 696: applyBlendMode(commandId); break;
        case 694: ungroupSelectedLayers(); break;
        case 695: mergeGroup(); break;
        case 736: addGroup(); break;
        default: return false;
    }
    return true;
}

void TpLayerPaneControllerImpl::submit(int32_t opId, const LayerList& list) {
    // An empty list means there is nothing to act on, and no action is recorded. An operation that
    // takes no layers must therefore still pass one entry, as deleteHiddenLayers() does with -1.
    if (list.empty()) {
        return;
    }
    omActionRecorder::instance().submit(
        new TpLayersEditorOperationAction(opId, list, stack(), omString::IString()), true);
}

TpLayerPaneControllerImpl::LayerList TpLayerPaneControllerImpl::adjusted(LayerList list) const {
    // A lone temporary layer stands for the layer below it.
    if (list.size() == 1 && (pm().GetLayerFlags(pm().GetLayerHandle(list[0], stack(), true), stack()) &
                             kTemporaryLayerFlag) != 0) {
        --list[0];
    }
    return list;
}

void TpLayerPaneControllerImpl::addLayer(bool fromMarkingMenu) {
    if (canAddLayer()) {
        // 0 and -1 mean different things to operation 590: 0 is used as it stands, while -1, the
        // answer for an empty selection, is replaced by the top listed layer.
        submit(590, {fromMarkingMenu ? 0 : highestSelectedIndex()});
    }
}

void TpLayerPaneControllerImpl::addGroup() {
    if (canAddGroup()) {
        submit(736, {highestSelectedIndex()});
    }
}

void TpLayerPaneControllerImpl::deleteSelectedLayers() { submit(592, selectedIndices()); }
// The -1 is a filler that gets the request past the empty-list test in submit(); operation 741
// does not read the list.
void TpLayerPaneControllerImpl::deleteHiddenLayers() { submit(741, {-1}); }
void TpLayerPaneControllerImpl::groupSelectedLayers() { submit(737, adjusted(selectedIndices())); }
void TpLayerPaneControllerImpl::ungroupSelectedLayers() { submit(694, selectedIndices()); }
void TpLayerPaneControllerImpl::lockSelectedLayers() { submit(595, adjusted(selectedIndices())); }
void TpLayerPaneControllerImpl::unlockSelectedLayers() { submit(596, selectedIndices()); }
void TpLayerPaneControllerImpl::setLayersLocked(bool lock, const LayerList& list) { submit(lock ? 595 : 596, adjusted(list)); }
void TpLayerPaneControllerImpl::hideSelectedLayers() { submit(597, selectedIndices()); }
void TpLayerPaneControllerImpl::showSelectedLayers() { submit(598, selectedIndices()); }

void TpLayerPaneControllerImpl::setLayersVisible(bool visible, const LayerList& list, int32_t stackIndex) {
    if (!list.empty()) {
        // Does not use submit(), because the caller names the stack and submit() would put stack()
        // in its place.
        omActionRecorder::instance().submit(
            new TpLayersEditorOperationAction(visible ? 598 : 597, list, stackIndex, omString::IString()), true);
    }
}

void TpLayerPaneControllerImpl::duplicateSelectedLayers() {
    beginLayerChange();
    // Raised just for the time of the submit call, so code that runs within it can tell a
    // duplication from other layer changes.
    m_duplicating = true;
    submit(738, selectedIndices());
    m_duplicating = false;
    endLayerChange();
}

void TpLayerPaneControllerImpl::setGroupCollapsed(bool collapse, int32_t index) { submit(collapse ? 747 : 748, {index}); }

void TpLayerPaneControllerImpl::applyColorLabelCommand(int32_t commandId, int32_t index) {
    // The eight label ids are the operation ids too; anything outside the range is dropped instead
    // of being run as some other operation.
    if (commandId >= 639 && commandId <= 646) {
        submit(commandId, {index});
    }
}

void TpLayerPaneControllerImpl::applyBlendMode(int32_t commandId) {
    submit(commandId, selectedIndices());
    if (TpPindleDocument* document = currentDocumentSlot() ? currentDocumentSlot()->document : nullptr) {
        document->setModified(true);
    }
}

bool TpLayerPaneControllerImpl::confirmMerge(const char* title, const char* text) {
    // The English text is the key for the translation, so changing the wording of a message also
    // changes the entry it looks up.
    const omString::IString caption = localized(omString::IString(title, omString::kUTF8Encoding).c_str());
    const omString::IString body = localized(omString::IString(text, omString::kUTF8Encoding).c_str());
    return omMessageBox(caption, body, kMessageBoxWarning, kMessageBoxOKCancel, kMessageBoxResultOK) ==
           kMessageBoxResultOK;
}

namespace {
constexpr const char* kLockedHiddenTitle = "Warning: Merging locked/hidden layer";
constexpr const char* kLockedHiddenText =
    "One or more layers are hidden and/or locked.\nInformation on hidden layers will be lost.\nInformation on "
    "locked layers will be flattened into the image.";
}  // namespace

void TpLayerPaneControllerImpl::mergeAll() {
    bool ask = false;
    for (int32_t i = 1; i <= layerCount() && !ask; ++i) {
        // Hidden layers are asked about because mergeAllNow() deletes them, and locked ones
        // because they are merged in despite the lock. The first hit ends the search.
        ask = isLocked(i) || isHidden(i);
    }
    if (ask && !confirmMerge(kLockedHiddenTitle, kLockedHiddenText)) {
        return;
    }
    // Indices from 0 as recordings have always held them; the operation reads none of them.
    LayerList all;
    for (int32_t i = 0; i < layerCount(); ++i) {
        all.push_back(i);
    }
    submit(594, all);
}

void TpLayerPaneControllerImpl::mergeSelectedLayers() {
    const LayerList list = selectedIndices();
    const bool ask = std::any_of(list.begin(), list.end(), [this](int32_t i) { return isLocked(i) || isHidden(i); });
    if (ask && !confirmMerge(kLockedHiddenTitle, kLockedHiddenText)) {
        return;
    }
    submit(740, list);
}

void TpLayerPaneControllerImpl::mergeVisibleLayers() {
    bool ask = false;
    for (int32_t i = 1; i <= layerCount() && !ask; ++i) {
        // Hidden layers take no part in this merge, so a lock on one of them is no reason to ask.
        ask = !isHidden(i) && isLocked(i);
    }
    if (ask && !confirmMerge(kLockedHiddenTitle, kLockedHiddenText)) {
        return;
    }
    // Operation 739 works on the whole stack and reads no list; -1 keeps the list from being
    // empty.
    submit(739, {-1});
}

void TpLayerPaneControllerImpl::mergeGroup() {
    const LayerList list = selectedIndices();
    bool ask = false;
    for (const int32_t i : list) {
        // A group is checked for its contents as well: a visible, unlocked group may still hold a
        // hidden or locked layer whose content the merge would affect.
        ask = ask || isLocked(i) || isHidden(i) ||
              (isGroup(i) && (pm().GroupHasHiddenLayer(i, stack(), true) ||
                              pm().GroupHasLockedLayer(i, stack(), true)));
    }
    if (ask && !confirmMerge(kLockedHiddenTitle, kLockedHiddenText)) {
        return;
    }
    submit(695, list);
}

void TpLayerPaneControllerImpl::mergeDown() {
    const int32_t current = pm().GetCurrentLayerIndex(kCurrent);
    // Index 1 is the bottom layer and has nothing below it. The test also keeps current - 1 in the
    // confirmation at 1 or higher.
    if (current < 2) {
        return;
    }
    if ((isHidden(current) || isHidden(current - 1)) &&
        !confirmMerge("Warning: Merging hidden layer", "The information on the hidden layer(s) will be lost.")) {
        return;
    }
    submit(593, {current});
}

void TpLayerPaneControllerImpl::submitReorder(const LayerList& list, int32_t index, int32_t kind) {
    // Repeats the depth rule of canReorder(), so a request made without that test cannot nest
    // groups too deeply. The row and kind are recorded as given and are resolved to a parent and
    // position when moveLayers() runs.
    const int32_t depth = selectionDepth(list) + pm().GetLayerDepth(index, stack(), true) +
                          (isGroup(index) && kind != 1 ? 1 : 0);
    if (list.empty() || depth > kMaxNestingDepth) {
        return;
    }
    omActionRecorder::instance().submit(new TpReorderLayersAction(list, index, kind), true);
}

namespace {

// To the 1/255 steps of a stored pixel. Clamped first: a component past 1 (an extended-range colour, a
// file's value) would otherwise wrap to 0 in the byte mask.
float quantised(float v) {
    // Adding 0.5 rounds to the nearest step: 0.5 gives 128 and comes back as about 0.502, and 1.2
    // gives 306, which is clamped to 255 and comes back as about 1.
    const int32_t byte = std::clamp(static_cast<int32_t>(v * 255.0f + 0.5f), 0, 255);
    return static_cast<float>(byte & 0xff) * 0.003921569f;
}

bool hasDocument() {
    const TpDocumentSlot* slot = currentDocumentSlot();
    return slot != nullptr && slot->document != nullptr;
}

}  // namespace

void TpLayerPaneControllerImpl::setBackgroundColor(const PaintColor& color) {
    if (!hasDocument()) {
        return;
    }
    PaintColor stored = color;
    // Where pixels keep blue first, the colour is stored with red and blue exchanged and each
    // component on a whole byte step. In the other order it is passed on as it came.
    if (PaintColor::isBGRAOrder) {
        std::swap(stored.red, stored.blue);
        stored.red = quantised(stored.red), stored.green = quantised(stored.green);
        stored.blue = quantised(stored.blue), stored.alpha = quantised(stored.alpha);
    }
    // The action receives the old and the new state together. The visibility is the same in both,
    // so this changes nothing but the colour; setBackgroundVisible() does the reverse. A stack
    // without a stored colour counts as having the default one.
    const PaintColor* old = pm().GetBackgroundColor(stack());
    const bool visible = pm().IsBackgroundVisible(stack());
    omActionRecorder::instance().submit(
        new TpChangeBackgroundAction(stored, visible, old != nullptr ? *old : PaintColor{}, visible), true);
}

void TpLayerPaneControllerImpl::setBackgroundVisible(bool visible) {
    if (!hasDocument()) {
        return;
    }
    const PaintColor* current = pm().GetBackgroundColor(stack());
    const PaintColor color = current != nullptr ? *current : PaintColor{};
    omActionRecorder::instance().submit(
        new TpChangeBackgroundAction(color, visible, color, pm().IsBackgroundVisible(stack())), true);
}

void TpLayerPaneControllerImpl::beginLayerChange() {
    TpPindleToolManager& tools = TpPindleToolManager::instance();
    // Read before pending work is finished, because finishing may itself switch tools and the
    // wrong one would then be remembered. -1 stands for no tool.
    m_savedTool = tools.currentTool() != nullptr ? tools.currentToolId() : -1;
    m_toolRestore = true;
    tools.finishPendingOperations(true);
}

void TpLayerPaneControllerImpl::endLayerChange() {
    TpPindleToolManager& tools = TpPindleToolManager::instance();
    // Transform tools hold on to the layers they were started on. Going to the brush ends that,
    // and choosing the saved tool again starts it on the layers as they are now. With
    // m_toolRestore false the brush stays.
    const bool transforming = m_savedTool == TpToolId::kTransformLayer || m_savedTool == TpToolId::kWarp ||
                              m_savedTool == TpToolId::kQuickTransform;
    if (transforming) {
        tools.setCurrentTool(TpToolId::kBrush);
        if (m_toolRestore) {
            tools.setCurrentTool(m_savedTool);
        }
    }
    // The saved tool is used up, so a further call without a new beginLayerChange() switches
    // nothing.
    m_savedTool = -1;
}

void TpLayerPaneControllerImpl::clearLayer() { omActionRecorder::instance().submit(new TpClearAction(), true); }

void TpLayerPaneControllerImpl::flipHorizontal() {
    // Unfinished work of the current tool is settled first, so the flip acts on the result and
    // comes after it in the order of actions.
    TpPindleToolManager::instance().finishPendingOperations(true);
    omActionRecorder::instance().submit(new TpFlipPivotAction(true), true);
}

void TpLayerPaneControllerImpl::flipVertical() {
    TpPindleToolManager::instance().finishPendingOperations(true);
    omActionRecorder::instance().submit(new TpFlipPivotAction(false), true);
}

void TpLayerPaneControllerImpl::rotatePivot() {
    TpPindleToolManager::instance().finishPendingOperations(true);
    omActionRecorder::instance().submit(new TpRotatePivotAction(false), true);
}

void TpLayerPaneControllerImpl::selectLayer(int32_t index) {
    omActionRecorder::instance().submit(new TpSelectLayerAction(index), true);
}

void TpLayerPaneControllerImpl::submitToggleSelection(int32_t index, int32_t flag) {
    omActionRecorder::instance().submit(new TpToggleSelectLayerAction(index, flag), true);
}

bool TpLayerPaneControllerImpl::shiftSelectLayer(int32_t index) { return selectRow(index); }

bool TpLayerPaneControllerImpl::toggleLayerSelection(int32_t index, int32_t flag) {
    (void)flag;
    // Acts on the pane's rows at once, where submitToggleSelection() hands the change to the
    // recorder as an action. Without a window there is no row to toggle and the answer is false.
    TpLayerPane* window = layerPaneWindow();
    return window != nullptr && window->toggleRow(index);
}

std::function<bool(TpRenameLayerRequest&)>& TpLayerPaneControllerImpl::renameDialog() {
    // One hook for the whole process, returned by reference so that the program can install its
    // dialog. While it is empty, renameCurrentLayer() does nothing.
    static std::function<bool(TpRenameLayerRequest&)> dialog;
    return dialog;
}

void TpLayerPaneControllerImpl::renameCurrentLayer() {
    const int32_t current = currentLayerIndex();
    if (current < 1 || !renameDialog()) {
        return;
    }
    // The early return above comes before the block and beginLayerChange(), so neither is left
    // open. From here on the code must reach the closing calls at the end, whether or not the
    // dialog is accepted.
    blockUpdates(true, false);
    beginLayerChange();
    const int64_t handle = pm().GetLayerHandle(current, stack(), true);
    // The dialog edits a copy of the label image; a layer without one gets it from its row picture.
    Picture label = copyOfLabelImage(handle);
    if (!label) {
        makeRowPicture(stack(), current, 0, false, false, false);
        label = copyOfLabelImage(handle);
    }
    TpRenameLayerRequest request;
    request.name = pm().GetLayerName(current, stack());
    // A borrowed pointer into label, which has to stay alive until the rename action has been
    // built from it.
    request.labelImage = label.get();
    // A layer whose toggles were set keeps them as flag bits, 0x80 for the text and 0x20 for the
    // thumbnail. Otherwise the view's general settings are offered, and without a view the
    // request's own defaults remain.
    if (pm().AreLayerTogglesInitialized(current, stack())) {
        const uint32_t flags = pm().GetLayerFlags(handle, stack());
        request.textVisible = (flags & 0x80) != 0;
        request.thumbnailVisible = (flags & 0x20) != 0;
    } else if (const TpPindleViewController* view = TpPindleViewController::current()) {
        request.textVisible = view->displayLayerTextName();
        request.thumbnailVisible = view->displayLayerThumbnail();
    }
    // Groups get no label badge, and the rename action needs one.
    if (request.labelImage != nullptr && renameDialog()(request) && request.labelImage != nullptr) {
        omActionRecorder::instance().submit(new TpRenameLayerAction(request.textVisible, request.thumbnailVisible,
                                                                    request.name, request.labelImage, current),
                                            true);
    }
    // Released without a refresh, as the one at the end of the method runs after the tool has been
    // brought back.
    blockUpdates(false, false);
    redrawCanvas();
    endLayerChange();
    refresh(false, true);
}

void TpLayerPaneControllerImpl::changeCurrentLayer(int32_t stackIndex, int32_t index) {
    // A change of the current layer is never held back by a block left open.
    m_updateBlocks = 0;
    WaitCursorScope wait;
    const int32_t oldStack = pm().GetCurrentLayerStackIndex();
    const int32_t oldIndex = pm().GetCurrentLayerIndex(oldStack);
    // Selecting the layer that is already current records nothing; both the stack and the index
    // have to match, since different stacks use the same indices.
    if (stackIndex == oldStack && index == oldIndex) {
        return;
    }
    omActionRecorder::instance().submit(new TpChangeLayerAction(true, stackIndex, index, oldStack, oldIndex), true);
}

void TpLayerPaneControllerImpl::setCurrentLayer(int32_t index) {
    m_updateBlocks = 0;
    WaitCursorScope wait;
    const int32_t oldStack = pm().GetCurrentLayerStackIndex();
    const int32_t oldIndex = pm().GetCurrentLayerIndex(oldStack);
    // The target is the stack the pane shows, which may differ from the current one. The same
    // index in another stack is therefore a real change and goes through.
    if (stack() == -1 || (stack() == oldStack && index == oldIndex)) {
        return;
    }
    omActionRecorder::instance().submit(new TpChangeLayerAction(true, stack(), index, oldStack, oldIndex), true);
}

void TpLayerPaneControllerImpl::selectLayerBelow() {
    const int32_t current = currentLayerIndex();
    if (current > 1) {
        setCurrentLayer(current - 1);
    }
}

void TpLayerPaneControllerImpl::selectLayerAbove() {
    const int32_t current = currentLayerIndex();
    if (current + 1 <= layerCount()) {
        setCurrentLayer(current + 1);
    }
}

// ---- execution --------------------------------------------------------------------------------------

void TpLayerPaneControllerImpl::placeOf(int32_t index, int64_t& parent, int32_t& position) const {
    // Finds the layer's parent group and its place there, counted from 1 at the bottom, which is
    // the form MoveLayers() takes. If the layer is not found among the group's children, the
    // position stays 0.
    const int64_t handle = pm().GetLayerHandle(index, stack(), true);
    parent = pm().GetLayerParentGroup(handle, stack());
    position = 0;
    if (parent == -1) {
        // Top-level position: the layers below it at the top level, counted from 1.
        for (int32_t i = index; i >= 1; --i) {
            // Layers inside groups are skipped. If layers 2 and 3 lie in group 4, then index 5
            // counts 5, 4 and 1 and gets position 3.
            const int64_t h = pm().GetLayerHandle(i, stack(), true);
            position += pm().GetLayerParentGroup(h, stack()) == -1 ? 1 : 0;
        }
        return;
    }
    const int32_t count = pm().GetGroupChildCount(parent, stack(), true);
    for (int32_t n = 1; n <= count; ++n) {
        if (pm().GetGroupChildHandle(n, parent, stack(), true) == handle) {
            position = n;
            return;
        }
    }
}

void TpLayerPaneControllerImpl::executeLayersEditorOperation(int32_t opId, const std::vector<int32_t>& list,
                                                             int32_t stackIndex, const omString::IString& text) {
    WaitCursorScope wait;
    TpPindleToolManager& tools = TpPindleToolManager::instance();
    // Done before beginLayerChange(), so that the tool remembered there is the one in use after
    // the fill has been settled.
    if (tools.isFloodFillCurrent()) {
        tools.finishPendingOperations(true);
    }
    beginLayerChange();
    // -1 marks an empty list. Operations 590 and 736 read it as a request to work from the top
    // listed layer.
    const int32_t first = list.empty() ? -1 : list[0];
    bool redraw = true;
    switch (opId) {
        case 590: {
            m_layersChanged = true;
            int32_t index = first < 0 ? listedLayerCount() : first;
            PaintManager::LayerAddDesc desc;
            desc.stackIndex = stack();
            int64_t parent = -1;
            if (index < 1) {
                desc.position = 0;
            } else {
                const int64_t handle = pm().GetLayerHandle(index, stack(), true);
                // A closed group is treated like a plain layer: the new one goes above it, where
                // its row can be seen, and not inside, where it would be hidden.
                if (pm().IsLayerGroup(handle, stack()) && pm().IsGroupExpanded(handle, stack())) {
                    parent = handle;  // into the open group, at its top
                    desc.position = -1;
                } else {
                    desc.position = index;  // above the layer, inside its group
                }
            }
            // The badge is made at once: it takes the next layer number and names the layer after it, so the
            // row's picture later finds it and the number is not taken a second time.
            const int64_t added = pm().AddLayerAt(parent, nullptr, true, desc);
            if (added != -1) {
                makeLabelImage(pm().GetLayerIndex(added, stack(), 0, true));
            }
            break;
        }
        case 592:
            m_layersChanged = true;
            // The third argument is false here and true in canDeleteSelectedLayers(): the same
            // call first tests, then deletes.
            pm().DeleteLayerList(list, stack(), false, true);
            redraw = false;
            break;
        case 593: m_layersChanged = true; mergeDownNow(); break;
        case 594: m_layersChanged = true; mergeAllNow(); break;
        case 595: case 744: TpLockLayerCommand::performCommand(true, list); break;
        case 596: case 745: TpLockLayerCommand::performCommand(false, list); break;
        case 597: TpHideLayerCommand::performCommand(true, stackIndex, list); break;
        case 598: TpHideLayerCommand::performCommand(false, stackIndex, list); break;
        case 599:
            m_layersChanged = true;
            pm().DuplicateCurrentLayer(stack());
            redrawCanvas();
            break;
        case 600: TpPreserveTransparencyCommand::performCommand(true, list); break;
        case 602:
            m_layersChanged = true;
            addTextLayerNow(first, text);
            break;
        case 621:
            m_toolRestore = false;
            rasterizeTextLayer();
            return;
        case 601: TpPreserveTransparencyCommand::performCommand(false, list); break;
        case 622: TpSetLayerClippingMaskCommand::performCommand(true, list); break;
        case 623: TpSetLayerClippingMaskCommand::performCommand(false, list); break;
        case 639: case 640: case 641: case 642: case 643: case 644: case 645: case 646:
            // Label ids map onto 0 to 7 by their distance from 639, so 642 sets label 3.
            TpSetLayerColorLableCommand::performCommand(opId - 639, list);
            break;
        case 694:
            pm().UngroupLayersByIndex(list, stack(), true, false);
            redraw = false;
            break;
        case 695:
            pm().MergeGroup(first, false, 0, stack(), false);
            redraw = false;
            break;
        case 736: {
            m_layersChanged = true;
            const int32_t index = first < 0 ? listedLayerCount() : first;
            int64_t parent = -1;
            int32_t position = 0;
            if (index >= 1) {
                // Unlike a new layer, a new group goes next to the topmost selected row even if
                // that row is an open group: it takes the row's parent, not the row itself.
                parent = pm().GetLayerParentGroup(pm().GetLayerHandle(index, stack(), true), stack());
                position = index;
            }
            int32_t number = 0;
            pm().AddLayerGroup(nextGroupName(number), true, stack(), parent, position, true);
            break;
        }
        case 737: {
            int32_t number = 0;
            const omString::IString name = nextGroupName(number);
            // Grouping and naming become one undo step. The name is chosen beforehand, and the
            // scope ends with this case, before the refresh that follows the switch.
            OpenUndoGroup group("GroupLayers");
            const int64_t made = pm().GroupLayers(list, stack(), true);
            if (made != -1) {
                pm().SetLayerNameByHandle(name, made, stack());
            }
            break;
        }
        case 738: {
            LayerList made;
            pm().DuplicateLayers(list, made, stack());
            // The marks of the last duplication are replaced, not added to. They are kept as
            // handles, since the indices in made hold just until the next change.
            m_newLayerHandles.clear();
            for (const int32_t index : made) {
                m_newLayerHandles.push_back(pm().GetLayerHandle(index, stack(), true));
            }
            redrawCanvas();
            redraw = false;
            break;
        }
        case 739: pm().MergeVisibleLayers(stack()); break;
        case 740: pm().MergeLayers(list, false, 0, stack(), false); break;
        case 741: pm().DeleteHiddenLayers(false, stack(), true); break;
        case 747: TpGroupCollapsedCommand::performCommand(true, list, stackIndex); break;
        case 748: TpGroupCollapsedCommand::performCommand(false, list, stackIndex); break;
        default:
            // Blend ids have no cases of their own and are found through the table. An id unknown
            // there changes no layer, but the refresh and endLayerChange() below still run.
            if (const int32_t mode = blendModeOfOperation(opId); mode != -1) {
                TpSetLayerBlendModeCommand::performCommand(mode, list);
            }
            break;
    }
    // The rows are refreshed before endLayerChange(), which may start a transform tool again, so
    // the tool meets a selection that matches the changed layers.
    refresh(false, redraw);
    endLayerChange();
}

void TpLayerPaneControllerImpl::addTextLayerNow(int32_t index, const omString::IString& rtf) {
    // A recording's text may be empty or no RTF at all: there is then no layer to build.
    const om::RefPtr<LayerTextObj> object = TpTextLayerRtf::fromRtf(rtf);
    if (!object || object->runCount == 0) {
        return;
    }
    // The new layer's text is not to be cut by an old selection; clearing it is no step of its own.
    const bool suspended = pm().SetUndoSuspended(true);
    pm().ClearSelection(stack());
    // Puts back the earlier state rather than false, so that undo stays suspended if the caller
    // had suspended it.
    pm().SetUndoSuspended(suspended);

    int64_t handle = -1;
    const int64_t target = index >= 1 ? pm().GetLayerHandle(index, stack(), true) : -1;
    // An open group takes the text layer in as it does a plain new layer. In other cases
    // AddTextLayer() chooses the place itself and is not given the index.
    if (target != -1 && pm().IsLayerGroup(target, stack()) && pm().IsGroupExpanded(target, stack())) {
        PaintManager::LayerAddDesc desc;
        desc.stackIndex = stack();
        desc.textObject = object.get();
        handle = pm().AddLayerAt(target, nullptr, true, desc);
    } else {
        handle = pm().AddTextLayer(object.get(), 0, 0);
    }
    if (handle == -1) {
        return;
    }
    // Named like every new layer of the document, not by the process's layer count: a recording replayed
    // into a fresh document gives its text layer the same name.
    int32_t number = 0;
    pm().SetLayerNameByHandle(nextLayerName(number), handle, stack());
    pm().SetLayerTextObj(object.get(), handle, stack());
    int32_t width = 0, height = 0;
    // Called with no buffers, for the size alone; the size is needed both by the text object and
    // for centring the layer.
    renderLayerTextImage(*object, width, height, nullptr, nullptr);
    object->SetSize(static_cast<float>(width), static_cast<float>(height));
    // Centred on the canvas, at the view's scale of 1 (the layer's pixels are the text's own).
    int32_t x = 0, y = 0, canvasWidth = 0, canvasHeight = 0;
    pm().GetCanvasRect(x, y, canvasWidth, canvasHeight, stack());
    const float centre[2] = {x + canvasWidth / 2.0f, y + canvasHeight / 2.0f};
    object->SetPosition(centre);
    const int32_t layer = pm().GetLayerIndex(handle, stack(), 0, true);
    // The offset is halved by a shift: on a canvas 1000 wide starting at 0, text 201 wide gives
    // 799 >> 1, so the left edge is at 399. Text wider than the canvas gives a negative offset and
    // hangs over on both sides.
    pm().SetLayerPosition(Transform2D(), static_cast<float>(((canvasWidth - width) >> 1) + x),
                          static_cast<float>(((canvasHeight - height) >> 1) + y), layer, stack(), false, false);
    // The image comes last, once the text object has its size and position and the layer its
    // place.
    refreshTextLayerImage(handle);
}

void TpLayerPaneControllerImpl::rasterizeTextLayer() {
    blockUpdates(true, true);
    if (pm().IsUndoEnabled()) {
        // Recorded before the flags change, so that undo returns to the state in which the layer
        // was still text.
        pm().RecordLayerStackUndo(stack(), true);
    }
    // 0xA1 includes 0x80 and 0x20, the two bits that renameCurrentLayer() reads as text and
    // thumbnail shown, so the layer's row keeps both.
    pm().SetLayerFlags(0xA1, pm().GetLayerHandle(kCurrent, stack(), true), stack());
    blockUpdates(false, true);
}

void TpLayerPaneControllerImpl::mergeDownNow() {
    // Clearing hidden layers, merging and rasterizing are undone as one step. The object has to
    // outlive all of them, so it stands at the top of the method.
    OpenUndoGroup group("Merge Layers");
    blockUpdates(true, true);
    const int32_t current = pm().GetCurrentLayerIndex(kCurrent);
    // Hidden pixels are dropped, not merged.
    if (isHidden(current)) {
        pm().ClearLayer(stack());
    }
    if (current >= 2 && isHidden(current - 1)) {
        // ClearLayer() takes no index and works on the current layer, so the hidden layer below is
        // made current for the call. The upper one must be current again afterwards, because the
        // merge starts from it.
        pm().SetCurrentLayer(current - 1, stack(), false, false, true);
        pm().ClearLayer(stack());
        pm().SetCurrentLayer(current, stack(), false, false, true);
    }
    pm().MergeLayerDown(pm().GetLayerHandle(kCurrent, stack(), true));
    // If the layer left by the merge still counts as text, its flags are changed to those of a
    // pixel layer, since merged pixels can no longer be edited as text.
    if (pm().IsTextLayer(kCurrent, stack())) {
        rasterizeTextLayer();
    }
    blockUpdates(false, true);
    redrawCanvas();
}

void TpLayerPaneControllerImpl::mergeAllNow() {
    OpenUndoGroup group("Merge Layers");
    blockUpdates(true, true);
    // Runs from the top down so that a deletion does not move the layers still to be visited. With
    // 2 and 4 hidden, removing 4 leaves 2 where it was; going upwards, removing 2 would turn 4
    // into 3 and the loop would pass over a layer.
    for (int32_t n = layerCount(); n >= 1; --n) {
        if (isHidden(n)) {
            pm().SetCurrentLayer(n, stack(), false, false, true);
            pm().DeleteCurrentLayer(stack());
        }
    }
    pm().MergeAllLayers(stack());
    const int32_t current = pm().GetCurrentLayerIndex(stack());
    // The remaining layer starts over: its old label no longer describes the content, and it must
    // be visible and unlocked whatever state the merged layers were in.
    pm().SetLayerLabelImage(nullptr, pm().GetLayerHandle(current, stack(), true), stack());
    pm().SetLayerVisible(true, current, stack(), 0);
    pm().SetLayerLocked(false, current, stack());
    resetNameCounters();
    if (pm().IsTextLayer(kCurrent, stack())) {
        rasterizeTextLayer();
    }
    blockUpdates(false, true);
    redrawCanvas();
}

bool TpLayerPaneControllerImpl::destination(const LayerList& list, int32_t index, int32_t kind, int64_t& parent,
                                            int32_t& position) const {
    // Turns a drop on a row into a parent and a position, where 0 is the bottom of the parent and
    // -1 as parent the top level. Kind 2 drops onto the row, 3 below it, 4 at the very bottom, and
    // any other kind above it.
    const int64_t handle = pm().GetLayerHandle(index, stack(), true);
    const bool group = pm().IsLayerGroup(handle, stack());
    if (kind == 2) {
        if (!group) {
            parent = -1;
            position = index;
            return true;
        }
        parent = handle;
        const int32_t children = pm().GetGroupChildCount(handle, stack(), true);
        // The side the layers come from decides where in the group they go. Dropped on group 5,
        // layers 7 and 8 go to the top and 2 and 3 to the bottom. A mixed list goes by its last
        // entry: 3 and 7 go to the top, as 5 is less than 7.
        const bool allAbove = std::all_of(list.begin(), list.end(), [index](int32_t i) { return i > index; });
        const bool allBelow = std::all_of(list.begin(), list.end(), [index](int32_t i) { return i <= index; });
        position = allAbove ? children : allBelow ? 0 : (!list.empty() && index < list.back() ? children : 0);
        return true;
    }
    if (kind == 4) {
        parent = -1;
        position = 0;
        return true;
    }
    if (kind == 3) {
        // Below a closed group means below its hidden children, which take the indices just under
        // the group. Group 6 with two children gives 6 - 2 - 1 = 3, so the layers go above layer
        // 3. If nothing lies below, they go to the bottom of the group's own parent.
        if (group && !pm().IsGroupExpanded(handle, stack())) {
            const int32_t below = index - pm().GetGroupChildCount(handle, stack(), true) - 1;
            if (below < 1) {
                parent = pm().GetLayerParentGroup(handle, stack());
                position = 0;
                return true;
            }
            placeOf(below, parent, position);
            return true;
        }
        placeOf(index, parent, position);
        // The lowest row of a parent has no sibling beneath it, so the layers take position 0 in
        // that parent. An open group with children is left out, because the row under it is its
        // own top child.
        if (position == 1 && !(group && pm().GetGroupChildCount(handle, stack(), true) > 0)) {
            position = 0;
            return true;
        }
        if (index - 1 < 1) {
            position = 0;
            return true;
        }
        // Dropping below a row equals dropping above the next one down. Under an open group that
        // is its top child, so the layers land inside the group.
        placeOf(index - 1, parent, position);
        return true;
    }
    placeOf(index, parent, position);
    return index >= 1;
}

void TpLayerPaneControllerImpl::moveLayers(const std::vector<int32_t>& list, int32_t index, int32_t kind) {
    if (list.empty()) {
        return;
    }
    blockUpdates(true, true);
    {
        WaitCursorScope wait;
        int64_t parent = -1;
        int32_t position = 0;
        // Worked out from the indices as they are before the move. A target that cannot be
        // resolved leaves the layers alone, but the block is still released and the pane
        // refreshed.
        if (destination(list, index, kind, parent, position)) {
            pm().MoveLayers(list, position, stack(), parent, false, true, true, true);
            // Layers dropped into a closed group vanish from the list, so the group itself is made
            // current and the selection keeps a visible row.
            if (kind == 2 && parent != -1 && !pm().IsGroupExpanded(parent, stack())) {
                pm().SetCurrentLayer(pm().GetLayerIndex(parent, stack(), 0, true), stack(), false, false,
                                     true);
                m_layersChanged = true;
            }
        }
    }
    blockUpdates(false, true);
    // The release above refreshes only if no outer block is open; this call reaches the pane in
    // either case.
    refresh(false, true);
}

omString::IString TpLayerPaneControllerImpl::nextName(const char16_t* base, int32_t& counter, int32_t& number) {
    const omString::IString word = localized(base);
    omString::IString name;
    do {
        // With the counter at 1 and Layer1 and Layer2 taken, the loop ends with Layer3, number 3
        // and the counter at 4. The counter moves on even if the caller then fails to create the
        // layer. Without a stack there is nothing to compare with, and the first name is accepted.
        number = counter++;
        name = word;
        omString::IString digits;
        digits.sprintf("%d", number);
        name.append(digits);
    } while (stack() != -1 && pm().IsLayerNameInUse(name, stack()));
    return name;
}

omString::IString TpLayerPaneControllerImpl::nextLayerName(int32_t& number) {
    return nextName(u"Layer", m_layerNameCounter, number);
}

omString::IString TpLayerPaneControllerImpl::nextGroupName(int32_t& number) {
    return nextName(u"Group", m_groupNameCounter, number);
}

omString::IString TpLayerPaneControllerImpl::blendModeName(int32_t mode) {
    for (const BlendModeRow& row : kBlendModes) {
        if (row.mode == mode) {
            return localized(row.name);
        }
    }
    // A mode missing from the table is shown as Normal, so the caller always has a name to
    // display.
    return localized(u"Normal");
}

int32_t TpLayerPaneControllerImpl::blendModeOfOperation(int32_t opId) {
    for (const BlendModeRow& row : kBlendModes) {
        if (row.opId == opId) {
            return row.mode;
        }
    }
    // -1 cannot be mistaken for a mode, whereas 0 is one, so callers have to compare with -1 and
    // not test for zero.
    return -1;
}

TpLayerPaneControllerImpl::LayerList TpLayerPaneControllerImpl::oldBlendModes(const LayerList& list) const {
    LayerList modes;
    for (const int32_t index : list) {
        // The modes come in the order of the list, one for each entry, so that they can be paired
        // up again when they are put back. They are read from the current stack, not from stack().
        modes.push_back(pm().GetLayerBlendMode(pm().GetLayerHandle(index, kCurrent, true), kCurrent));
    }
    return modes;
}
