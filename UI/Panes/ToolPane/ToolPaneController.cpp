/*
 * Links the tool strip to the commands, the active tool, the current document and the preferences.
 * Clicks come in through itemClicked and run commands through the installed hooks, while
 * toolStateChanged brings tool changes back to the buttons. Both keep the free item lit when no
 * other tool holds the selection, and m_busy stops a running click from being answered by its own
 * echo. Document changes drop and remake the undo connection, then refresh the buttons that depend
 * on the document. Updates go through existingPane, so they do nothing while the pane has no
 * window.
 */
#include "UI/Panes/ToolPane/ToolPaneController.h"

#include "Base/RTBFunction.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/Undo/Undo.h"
#include "Session/Application/ApplicationSeams.h"
#include "Toolkit/Docking/DockAttribute.h"
#include "UI/Panes/ToolPane/ToolItemDefinitions.h"
#include "UI/Panes/ToolPane/ToolPane.h"
#include "XML/UserPreferences.h"

namespace {

// A local static is built on first use, so hooks can be installed at any point of startup. Until
// then the hooks are default-constructed, which is why callers test each one before calling it.
TpToolPaneHooks& hooksStore() {
    static TpToolPaneHooks hooks;
    return hooks;
}

constexpr int32_t kFree = ToolItemDefinitionTable::kFreeItem;
// Run when a selected button is switched off, to go back to the free state.
constexpr int32_t kFreeCommand = 612;

}  // namespace

void TpToolPaneHooks::install(const TpToolPaneHooks& hooks) { hooksStore() = hooks; }

const TpToolPaneHooks& TpToolPaneHooks::current() { return hooksStore(); }

TpToolPaneControllerImpl& TpToolPaneControllerImpl::instance() {
    static TpToolPaneControllerImpl controller;
    return controller;
}

TpToolPaneControllerImpl::TpToolPaneControllerImpl() {
    omPreferenceResetEventHandler::addHandler(this);
    omRTB::connect(toolItemDefinitions().nameChanged, this, &TpToolPaneControllerImpl::nameChangedReceived, m_tracking);
}

// The pane may outlive the controller, so its pointer is cleared, but only if it still refers to
// this object.
TpToolPaneControllerImpl::~TpToolPaneControllerImpl() {
    omPreferenceResetEventHandler::removeHandler(this);
    if (TpPane* existing = TpPaneMgr::instance().existingPane(TpPaneMgr::kToolPane)) {
        if (existing->controller() == this) {
            existing->setController(nullptr);
        }
    }
}

// Sets itself as controller on each call, so a pane made anew by the manager is linked too.
TpPane* TpToolPaneControllerImpl::pane() {
    TpPane* p = TpPaneMgr::instance().toolPane();
    if (p != nullptr) {
        p->setController(this);
    }
    return p;
}

TpToolPane* TpToolPaneControllerImpl::toolPane() { return dynamic_cast<TpToolPane*>(pane()); }

// A pane object without a window counts as absent, so callers need only one null check.
TpToolPane* TpToolPaneControllerImpl::existingPane() {
    auto* p = dynamic_cast<TpToolPane*>(TpPaneMgr::instance().existingPane(TpPaneMgr::kToolPane));
    return p != nullptr && p->hasImplementation() ? p : nullptr;
}

void TpToolPaneControllerImpl::execute(int32_t command) {
    const TpToolPaneHooks& hooks = TpToolPaneHooks::current();
    if (hooks.executeCommand) {
        hooks.executeCommand(command);
    }
}

// ---- buttons and tools ------------------------------------------------------------------------------------

bool TpToolPaneControllerImpl::isToolPaneVisible() {
    TpToolPane* p = existingPane();
    return p != nullptr && p->isVisible();
}

omUI::Rectangle TpToolPaneControllerImpl::toolPaneFrame() {
    TpToolPane* p = existingPane();
    return p != nullptr ? p->frame() : omUI::Rectangle();
}

void TpToolPaneControllerImpl::setItemSelected(int32_t id, bool on) {
    if (TpToolPane* p = existingPane()) {
        p->setItemSelected(id, on);
    }
}

// The pane has already changed the clicked button; this runs the command and adjusts the free
// item. Selecting a tool or another stroke style turns the free item off, and selecting a guide
// turns it on. Switching off a tool or guide runs command 612 and lights the free item, while
// switching off a stroke style runs nothing.
void TpToolPaneControllerImpl::itemClicked(int32_t id, bool selected) {
    const ToolItemDefinitionTable& table = toolItemDefinitions();
    const int32_t command = table.commandFor(id);
    const int32_t flags = table.flagsFor(id);
    // Held while the command runs, since that can call toolStateChanged for the free item before
    // the lines below have settled its state.
    m_busy = true;
    if ((flags & toolItemCommandOnly) != 0) {
        execute(command);
    } else if (selected) {
        execute(command);
        if ((flags & toolItemTool) != 0 || ((flags & toolItemStrokeStyle) != 0 && id != kFree)) {
            setItemSelected(kFree, false);
        } else if ((flags & toolItemGuide) != 0) {
            setItemSelected(kFree, true);
        }
    } else if ((flags & toolItemStrokeStyle) == 0) {
        execute(kFreeCommand);
        if ((flags & (toolItemTool | toolItemGuide)) != 0) {
            setItemSelected(kFree, true);
        }
    }
    m_busy = false;
}

// Several tools may share a button: 2 and 29 both give item 2, and 14 and 31 both give item 3. A
// tool that isn't listed gives -1, for which no button is found.
int32_t TpToolPaneControllerImpl::toolItemOfTool(int32_t toolId) {
    struct Mapping {
        int32_t tool;
        int32_t item;
    };
    // The quick transform tool (32) lights the pane's Quick Transform button in both of its stages.
    static constexpr Mapping kMap[] = {
        {0, 11},  {2, 2},   {29, 2},  {4, 6},   {5, 4},   {6, 28},  {11, 7},  {12, 8},  {13, 9},  {14, 3},
        {31, 3},  {15, 12}, {16, 13}, {17, 15}, {18, 14}, {20, 20}, {21, 24}, {22, 25}, {23, 21}, {24, 22},
        {28, 23}, {32, 27}, {33, 29}, {34, 30}, {35, 31}, {36, 33}, {37, 37},
    };
    for (const Mapping& m : kMap) {
        if (m.tool == toolId) {
            return m.item;
        }
    }
    return -1;
}

void TpToolPaneControllerImpl::toolStateChanged(int32_t toolId, bool active) {
    const int32_t item = toolItemOfTool(toolId);
    if (item == kFree && m_busy) {
        return;
    }
    setItemSelected(item, active);
    const int32_t flags = toolItemDefinitions().flagsFor(item);
    // An active tool or stroke style turns the free item off and is done. Only an active guide, or
    // a tool or guide that ended, goes on to the check below.
    if (active) {
        if ((flags & toolItemTool) != 0 || ((flags & toolItemStrokeStyle) != 0 && item != kFree)) {
            setItemSelected(kFree, false);
            return;
        }
        if ((flags & toolItemGuide) == 0) {
            return;
        }
    } else if ((flags & toolItemStrokeStyle) != 0 || (flags & (toolItemTool | toolItemGuide)) == 0) {
        return;
    }
    TpToolPane* p = existingPane();
    int32_t found = -1;
    // A selected stroke style button already stands for the current choice, so the free item is
    // lit only when there is none.
    if (p != nullptr && p->findFlaggedToolItem(toolItemStrokeStyle, true, found)) {
        return;
    }
    setItemSelected(kFree, true);
}

// ---- document state --------------------------------------------------------------------------------------

void TpToolPaneControllerImpl::connectWindowController(TpMainWindowController& windowController) {
    // Only the first window controller is connected; later calls do nothing, so a document change
    // isn't handled twice.
    if (m_documentsConnection != nullptr) {
        return;
    }
    m_documentsConnection = omRTB::connect(windowController.newDocumentCallbacks, this,
                                           &TpToolPaneControllerImpl::documentChangedReceived, m_tracking);
}

void TpToolPaneControllerImpl::documentChangedReceived(TpPindleDocument* document) {
    (void)document;
    // Must come before connectDocument, which returns at once while a connection is still
    // recorded.
    forgetDocument();
    connectDocument();
    if (TpToolPane* p = existingPane()) {
        const TpToolPaneHooks& hooks = TpToolPaneHooks::current();
        p->setButtonVisible(3, hooks.canCrop && hooks.canCrop());
    }
}

void TpToolPaneControllerImpl::forgetDocument() {
    // Forgetting disconnects: a later connect must leave exactly one connection.
    m_undoTracking.clear();
    m_undoConnection = nullptr;
}

// Needs both an undo manager and a document in the current slot. Without them it stays unconnected
// until the next document change or showPane. m_undoTracking is separate from m_tracking, so this
// connection can be dropped without losing the others.
void TpToolPaneControllerImpl::connectDocument() {
    if (m_undoConnection != nullptr) {
        return;
    }
    omUndo::Manager* manager = omUndo::currentManager();
    if (manager == nullptr || slotDocument(currentDocumentSlot()) == nullptr) {
        return;
    }
    m_undoConnection =
        omRTB::connect(manager->changedCallbacks, this, &TpToolPaneControllerImpl::undoChanged, m_undoTracking);
    // Changes made before the connection were not reported, so the buttons are brought up to date
    // once by hand.
    refreshDocumentState(true);
}

void TpToolPaneControllerImpl::refreshDocumentState(bool changed) {
    // With false, the buttons stay as they are and only the record of the connection goes, which
    // lets connectDocument make a new one.
    if (!changed) {
        m_undoConnection = nullptr;
        return;
    }
    TpToolPane* p = existingPane();
    if (p == nullptr) {
        return;
    }
    const TpPindleDocument* document = slotDocument(currentDocumentSlot());
    p->setButtonEnabled(0, document != nullptr && document->canUndo());
    p->setButtonEnabled(1, document != nullptr && document->canRedo());
    updateDeselect();
    updateAddText();
}

void TpToolPaneControllerImpl::updateDeselect() {
    if (TpToolPane* p = existingPane()) {
        const TpToolPaneHooks& hooks = TpToolPaneHooks::current();
        // A missing hook disables this button, whereas in updateAddText a missing hook leaves the
        // button enabled.
        p->setButtonEnabled(26, hooks.hasSelectionOnNonEmptyLayer && hooks.hasSelectionOnNonEmptyLayer());
    }
}

void TpToolPaneControllerImpl::updateAddText() {
    if (TpToolPane* p = existingPane()) {
        const TpToolPaneHooks& hooks = TpToolPaneHooks::current();
        p->setButtonEnabled(5, !hooks.canAddText || hooks.canAddText());
    }
}

void TpToolPaneControllerImpl::nameChangedReceived(std::uint32_t id) {
    if (TpToolPane* p = existingPane()) {
        p->updateTooltip(int32_t(id));
    }
}

// ---- the pane framework ------------------------------------------------------------------------------------

void TpToolPaneControllerImpl::postResetPreferences(int flags) {
    // Reacts if at least one of the two bits is set: 0x18 and 0x08 pass, 0x07 is ignored.
    if ((flags & (0x08 | 0x10)) == 0) {
        return;
    }
    // Uses pane() rather than existingPane(), because the reset preference may ask for a pane that
    // has no window yet.
    TpPane* p = pane();
    if (p == nullptr) {
        return;
    }
    setPaneVisible(p, omUserPreference::lookupBool(u"Tool Palette Visible"));
}

void TpToolPaneControllerImpl::showPane() {
    // Comes first because the updates below skip a pane without a window.
    TpPaneController::showPane();
    repaintPaneSoon(TpPaneMgr::kToolPane);
    forgetDocument();
    connectDocument();
    // Repeated here because connectDocument returns before its refresh when there is no document,
    // and these buttons need a state then too.
    updateDeselect();
    updateAddText();
    if (TpToolPane* p = existingPane()) {
        const TpToolPaneHooks& hooks = TpToolPaneHooks::current();
        p->setButtonVisible(3, hooks.canCrop && hooks.canCrop());
    }
    omUserPreference::lookupBool(u"Tool Palette Visible") = true;
}

void TpToolPaneControllerImpl::hidePane() {
    TpPaneController::hidePane();
    omUserPreference::lookupBool(u"Tool Palette Visible") = false;
}

// With the hook installed, closing goes through it and hidePane isn't called here. Otherwise the
// pane is hidden directly, which also stores it as not visible.
void TpToolPaneControllerImpl::paneCloseRequested() {
    const TpToolPaneHooks& hooks = TpToolPaneHooks::current();
    if (hooks.submitDisplayToolPane) {
        hooks.submitDisplayToolPane();
    } else {
        hidePane();
    }
}

void TpToolPaneControllerImpl::paneMoved() {
    TpToolPane* p = existingPane();
    // Moves made while the pane is being placed are not saved, so automatic placement can't
    // overwrite the stored position.
    if (p == nullptr || p->isPlacing()) {
        return;
    }
    const omUI::Rectangle frame = p->frame();
    // Stores the top left corner, the form that storedFrame expects: a frame at y 856 with height
    // 44 is saved as 900. Fractions are cut off by the conversion to int.
    omUserPreference::lookupPoint(u"Tool Palette Position") =
        omPreferencePoint{int(frame.x()), int(frame.y() + frame.height())};
    omUserPreference::lookupInt(u"Tool Palette Dock Position") = p->dockedEdge(TpPane::factoryMainWindow());
}
