/*
 * Carries out the brush library's commands and keeps its window and the brush palette in step with
 * TpBrushLibraryManager. A command typically changes the manager first and stops if that fails,
 * then updates the groups and, where needed, submits a brush change or rebuilds the palette. Two
 * values are shared by the methods: m_selectedSetIndex, -1 for no set, and m_currentBrush, the
 * brush last reported. Notifications that arrive before the window is initialized update only this
 * state, and openWindow brings the window up to date.
 */
#include "UI/Panes/Brushes/BrushLibraryController.h"

#include <QFileInfo>

#include <string>
#include <vector>

#include "Brushes/Database/Sets/BrushPresetSet.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Management/BrushPackages.h"
#include "Brushes/Management/CommandItemTable.h"
#include "Canvas/MarkingMenus/MM.h"
#include "Canvas/MarkingMenus/MarkingMenu.h"
#include "Canvas/MarkingMenus/MarkingMenusInstall.h"
#include "Canvas/View/PindleViewController.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/PaintingActions.h"
#include "Platform/ResourceManager.h"
#include "Tools/Brush/Brush.h"
#include "UI/Panes/Brushes/BrushLibrary.h"
#include "UI/Panes/Brushes/BrushPalette.h"
#include "UI/Panes/Brushes/BrushPersistenceHandler.h"
#include "UI/Panes/Brushes/BrushWindowsSeams.h"
#include "UI/Panes/Brushes/BrushWindowsSupport.h"
#include "UI/Qt/QtConversions.h"
#include "UI/Qt/QtWindowMgr.h"
#include "XML/MessageBox.h"
#include "XML/UserPreferences.h"

using omString::IString;

namespace {

const char16_t kLibraryVisibleKey[] = u"QBrush Library Visible";


TpBrushLibraryManager& manager() {
    return TpBrushLibraryManager::instance();
}

// Returns a reference to the stored preference, so openWindow and closeWindow save the state by
// plain assignment.
bool& visiblePreference() {
    return omUserPreference::registerBool(IString(kLibraryVisibleKey), false, 0);
}

void inform(const IString& message) {
    omMessageBox(message, IString(), kMessageBoxInformation, kMessageBoxOK, kMessageBoxResultOK);
}

bool askOkCancel(const char16_t* question) {
    return omMessageBox(localizedBrushText(question), IString(), kMessageBoxInformation, kMessageBoxOKCancel,
                        kMessageBoxResultOK) == kMessageBoxResultOK;
}

void submitBrushChange(std::int32_t brush, int flags, const void* source) {
    omActionRecorder::instance().submit(new TpChangeBrushAction(std::uint32_t(brush), flags, source), true);
}

// Whether a marking menu holds the brush's command item.
bool usedByMarkingMenu(std::uint32_t brush) {
    const TpMM* menus = markingMenuSet();
    if (menus == nullptr) {
        return false;
    }
    // Marking menus are searched by command item id. If the brush has none, its own command number
    // is used, set again in case the failed call wrote to id.
    std::uint32_t id = brush;
    if (!commandIdFromBrushCommand(brush, id)) {
        id = brush;
    }
    return menus->usesCommand(std::int32_t(id));
}

}  // namespace

TpBrushLibraryController& TpBrushLibraryController::instance() {
    static TpBrushLibraryController controller;
    return controller;
}

TpBrushLibraryController::TpBrushLibraryController() {
    m_currentBrush = TpBrush::currentCommand();
    omPreferenceResetEventHandler::addHandler(this);
    // Points at a singleton that this controller does not own.
    m_persistence = &TpBrushPersistenceHandler::instance();
}

TpQWindow* TpBrushLibraryController::window() {
    return TpQWindowMgr::instance()->brushLibrary();
}

// Null when there is no window or it is of another type.
TpBrushLibrary* TpBrushLibraryController::library() {
    return dynamic_cast<TpBrushLibrary*>(window());
}

// For updates that make sense only once the window is set up. Callers skip the window on null and
// still do the rest of their work.
TpBrushLibrary* TpBrushLibraryController::initializedLibrary() {
    TpBrushLibrary* w = library();
    return w != nullptr && w->isInitialized() ? w : nullptr;
}

void TpBrushLibraryController::openWindow() {
    TpBrushLibrary* w = library();
    // Has to be read before the base class opens the window, because afterwards a first opening
    // can no longer be told from a later one.
    const bool first = w != nullptr && !w->isInitialized();
    TpQWindowController::openWindow();
    // Brush changes made before the first opening were skipped: the window catches up with them now.
    if (first) {
        m_currentBrush = TpBrush::selectedCommand();
        w->highlightBrush(m_currentBrush, 1);
    }
    raiseAfterEvents(window());
    visiblePreference() = true;
}

void TpBrushLibraryController::closeWindow() {
    TpQWindowController::closeWindow();
    visiblePreference() = false;
}

void TpBrushLibraryController::toggleWindow() {
    QWidget* w = window();
    if (w != nullptr && w->isVisible()) {
        closeWindow();
    } else {
        openWindow();
    }
}

// ---- predicates ----------------------------------------------------------------------------------------

bool TpBrushLibraryController::canPinSet() {
    if (m_selectedSetIndex < 0 || std::size_t(m_selectedSetIndex) >= manager().brushSetCount()) {
        return false;
    }
    // The negative case is ruled out above, since -1 cast to an unsigned index would become a huge
    // number.
    om::RefPtr<BrushPresetSet> set = manager().brushSet(std::size_t(m_selectedSetIndex));
    return set && !(set->name == manager().currentBrushSetName());
}

// Refuses the set shown in the palette, a set that holds all brushes of the library, and one for
// which isNotBasicSet is false. With 12 brushes in total, a set of 12 has to stay, as nothing
// would be left to paint with.
bool TpBrushLibraryController::canDeleteSet() {
    TpBrushLibraryManager& m = manager();
    if (m_selectedSetIndex < 0 || std::size_t(m_selectedSetIndex) >= m.brushSetCount()) {
        return false;
    }
    const std::size_t index = std::size_t(m_selectedSetIndex);
    if (m.isCurrentBrushSet(index)) {
        return false;
    }
    if (m.brushCountInSet(index) == m.totalBrushCount() || !m.isNotBasicSet(index)) {
        return false;
    }
    if (markingMenuSet() == nullptr) {
        return true;
    }
    // One brush that is reserved or sits in a marking menu is enough to keep the whole set.
    for (std::size_t i = 0; i < m.brushCountInSet(index); ++i) {
        const std::uint32_t brush = m.commandOfBrushAt(index, i);
        if (TpBrushLibraryManager::isReservedBrushCommand(brush) || usedByMarkingMenu(brush)) {
            return false;
        }
    }
    return true;
}

bool TpBrushLibraryController::canDeleteBrush(std::int32_t brushId) {
    // At least one brush must remain after the deletion. A negative id is refused before the casts
    // to unsigned, so -1 does not stand for the selected brush here as it does in deleteBrush.
    if (manager().totalBrushCount() < 2 || brushId < 0 ||
        TpBrushLibraryManager::isReservedBrushCommand(std::uint32_t(brushId))) {
        return false;
    }
    return !usedByMarkingMenu(std::uint32_t(brushId));
}

// Blur, sharpen and smear brushes cannot be copied. The answer also goes to the new brush dialog.
bool TpBrushLibraryController::canCopyBrush() {
    const std::uint32_t brush = std::uint32_t(m_currentBrush);
    return !manager().isBlurCommand(brush) && !manager().isSharpenCommand(brush) && !manager().isSmearCommand(brush);
}

bool TpBrushLibraryController::canRunCommand(int command) {
    switch (command) {
        case kNewBrush: return canNewBrush();
        case kDeleteBrush: return canDeleteCurrentBrush();
        case kCopyBrush: return canCopyBrush();
        case kNewBrushSet: return canNewBrushSet();
        case kDeleteBrushSet: return canDeleteSet();
        case kPinSet: return canPinSet();
        case kImportBrushSet: return canImportBrushSet();
        case kExportBrushSet: return canExportBrushSet();
        default: return false;
    }
}

// Does not ask canRunCommand itself, so the caller should do so before offering or running a
// command.
void TpBrushLibraryController::runCommand(int command) {
    switch (command) {
        case kNewBrush: newBrush(); break;
        // With -1, deleteBrush takes the selected brush.
        case kDeleteBrush: deleteBrush(-1); break;
        case kCopyBrush: copyBrush(); break;
        case kNewBrushSet: newBrushSet(); break;
        case kDeleteBrushSet: deleteBrushSet(); break;
        case kPinSet: pinSetToPalette(); break;
        case kImportBrushSet: importBrushSet(); break;
        case kExportBrushSet: exportBrushSet(); break;
        default: break;
    }
}

// Does nothing until a menu function has been put into the hook.
void TpBrushLibraryController::showSetMenu(int x, int y) {
    if (TpBrushLibraryMenuHook::show != nullptr) {
        TpBrushLibraryMenuHook::show(x, y);
    }
}

// ---- window updates ------------------------------------------------------------------------------------

bool TpBrushLibraryController::isBrushPackageFile(const IString& path) {
    // Only the part after the last dot counts, in either case: "my.set.QELBRUSHES" matches,
    // "set.qelbrushes.zip" does not.
    return QFileInfo(omStringToQString(path)).suffix().toLower() == QStringLiteral("qelbrushes");
}

void TpBrushLibraryController::onBrushChanged(const void* sender, int kind) {
    (void)sender;
    // Recorded even when the window is not ready, so later commands work on the right brush.
    m_currentBrush = TpBrush::selectedCommand();
    if (TpBrushLibrary* w = initializedLibrary()) {
        w->highlightBrush(m_currentBrush, kind);
    }
}

void TpBrushLibraryController::onColorChanged() {
    if (TpBrushLibrary* w = initializedLibrary()) {
        w->updatePreview();
    }
}

void TpBrushLibraryController::onBrushSelected(std::int32_t brushId, int kind) {
    if (TpBrushLibrary* w = initializedLibrary()) {
        w->highlightBrush(brushId, kind);
        // Bit 0x80 ends randomizing. highlightBrush masks this bit out, so a kind of exactly 0x80
        // leaves the preview alone.
        if ((kind & 0x80) != 0) {
            w->toggleRandomize(false);
        }
    }
}

void TpBrushLibraryController::onBrushMoved(std::int32_t brushId, const IString& sourceSet, const IString& targetSet,
                                            int index) {
    (void)brushId, (void)index;
    TpBrushLibrary* w = initializedLibrary();
    if (w != nullptr) {
        // Both groups are refilled before the highlight below, so that it is applied to their new
        // contents.
        w->refreshGroupsByName(sourceSet, targetSet);
    }
    m_currentBrush = TpBrush::selectedCommand();
    if (w != nullptr) {
        w->highlightBrush(m_currentBrush, 1);
    }
}

// The target is a slot counted before the set is taken out, as dropPosition supplies it. With no
// set selected, from is -1 and nothing happens. The window follows only when the manager has made
// the move, so the two orders cannot part.
void TpBrushLibraryController::moveSet(std::int64_t from, std::int64_t to) {
    if (from < 0 || from == to || !manager().moveBrushSet(std::size_t(from), std::size_t(to))) {
        return;
    }
    if (TpBrushLibrary* w = library()) {
        w->moveGroup(from, to);
    }
}

bool TpBrushLibraryController::isRandomizeOn() {
    TpBrushLibrary* w = library();
    return w != nullptr && w->randomize();
}

void TpBrushLibraryController::selectSetOfIndex(std::int64_t setIndex) {
    TpBrushLibrary* w = library();
    if (w == nullptr) {
        return;
    }
    // toggleRandomize acts on the set selected at the time, so it must run before the selection
    // changes, or the old group would keep its randomize mark.
    w->toggleRandomize(false);
    if (setIndex >= 0 && std::size_t(setIndex) < manager().brushSetCount()) {
        if (om::RefPtr<BrushPresetSet> set = manager().brushSet(std::size_t(setIndex))) {
            w->selectSetWithId(set->uuid);
        }
    }
}

void TpBrushLibraryController::selectBrush(std::int32_t brushId, int kind) {
    TpBrushPaletteControllerImpl::instance().selectBrush(brushId, kind);
}

// ---- commands ------------------------------------------------------------------------------------------

bool TpBrushLibraryController::ensureTargetSet(std::int64_t& index) {
    TpBrushLibraryManager& m = manager();
    const std::int64_t count = std::int64_t(m.brushSetCount());
    if (index >= 0 && index < count && !m.isBrushSetFull(std::size_t(index))) {
        return true;
    }
    std::int64_t position = count;
    if (index == -1) {
        position = count > 0 ? count : 0;
    } else if (index < count) {
        position = index + 1;
    }
    if (!m.newBrushSet(IString(), int(position))) {
        return false;
    }
    index = position;
    return true;
}

// The dialog leads to one of three ways: importing a file, copying the current brush, or making a
// brush of the chosen media type. Cancelling it changes nothing.
void TpBrushLibraryController::newBrush() {
    TpNewBrushChoice choice;
    if (!TpBrushWindowEditorServices::current().runNewBrushDialog(canCopyBrush(), choice)) {
        return;
    }
    // A local copy, because ensureTargetSet may move it to a new set while m_selectedSetIndex must
    // still name the old one.
    std::int64_t target = m_selectedSetIndex;
    if (!choice.importPath.isEmpty()) {
        std::vector<std::uint64_t> added;
        const int code = manager().importBrushFile(choice.importPath, int(m_selectedSetIndex), added);
        if (code != 0) {
            inform(brushImportMessage(code));
        }
    } else {
        if (!ensureTargetSet(target)) {
            return;
        }
        std::uint32_t made = 0;
        bool ok = false;
        if (choice.currentBrush) {
            // The remembered brush is copied only if the manager knows it as a brush command;
            // otherwise the brush the tool uses now is the source.
            const std::uint32_t source = manager().isBrushCommand(std::uint32_t(m_currentBrush))
                                             ? std::uint32_t(m_currentBrush)
                                             : std::uint32_t(TpBrush::currentCommand());
            ok = manager().copyBrushAfter(source, made, std::size_t(target), source, true);
        } else {
            ok = manager().newCustomBrush(std::uint32_t(choice.mediaType), std::size_t(target),
                                          std::uint32_t(m_currentBrush), made);
        }
        if (!ok) {
            return;
        }
        submitBrushChange(std::int32_t(made), 0, this);
    }
    TpBrushLibrary* w = initializedLibrary();
    if (target != -1 && w != nullptr) {
        // The whole list is built again, since a set may have been inserted and the later ones
        // renumbered. The scroll value is saved around it to keep the list in place.
        const int value = w->scrollValue();
        w->rebuildGroups();
        w->restoreScrollValue(value);
        TpBrushPaletteControllerImpl::instance().rebuildPalette();
        // The groups are new objects after the rebuild, so the target is looked up in the new list
        // and selected through its name.
        if (target >= 0 && target < w->groups().size()) {
            w->groupSelected(w->groups()[int(target)]->name());
        }
    }
}

void TpBrushLibraryController::copyBrush() {
    std::int64_t target = m_selectedSetIndex;
    const std::int64_t selected = m_selectedSetIndex;
    // Must be worked out before ensureTargetSet, with the same test, because that call changes
    // target. Comparing indices alone is not enough: with 5 sets and a selected index of 5, the
    // new set also lands at 5.
    const bool madeSet = !(target >= 0 && target < std::int64_t(manager().brushSetCount()) &&
                           !manager().isBrushSetFull(std::size_t(target)));
    if (!ensureTargetSet(target)) {
        return;
    }
    const std::uint32_t source = std::uint32_t(TpBrush::selectedCommand());
    std::uint32_t made = 0;
    if (!manager().copyBrushAfter(source, made, std::size_t(target), source, false)) {
        return;
    }
    if (TpBrushLibrary* w = initializedLibrary()) {
        // A copy in the existing set only needs that group refilled, while a new set needs a group
        // of its own.
        if (target == selected && !madeSet) {
            w->refreshGroupAt(target);
        } else {
            w->addGroupForSet(target);
        }
    }
    // Submitted after the group has been updated, so that the new brush already has its place in
    // the window when it becomes the current one.
    submitBrushChange(std::int32_t(made), 1, this);
    // The palette shows only the pinned set, so a copy into any other set leaves it as it is.
    if (manager().isCurrentBrushSet(std::size_t(target))) {
        TpBrushPaletteControllerImpl::instance().rebuildPalette();
    }
}

// Deletes the given brush, or the selected one for -1, after asking the user. False means that the
// user cancelled or the manager refused, and in both cases nothing has changed.
bool TpBrushLibraryController::deleteBrush(std::int32_t brushId) {
    if (!askOkCancel(u"Are you sure you want to delete this brush?")) {
        return false;
    }
    const std::int32_t selected = TpBrush::selectedCommand();
    const std::int32_t d = brushId == -1 ? selected : brushId;
    TpBrushLibraryManager& m = manager();
    // These three answers depend on the brush still being in the library, so they are taken before
    // it is deleted.
    const bool inPinnedSet = m.isCommandInCurrentSet(std::uint32_t(d));
    const int setIndex = m.setIndexOfCommand(std::uint32_t(d));
    const std::uint32_t next = m.neighbourBrushCommand(std::uint32_t(d), -1);
    if (!m.deleteBrush(std::uint32_t(d))) {
        return false;
    }
    TpBrushLibrary* w = initializedLibrary();
    if (setIndex != -1 && w != nullptr) {
        w->refreshGroupAt(setIndex);
    }
    TpBrushPaletteControllerImpl& palette = TpBrushPaletteControllerImpl::instance();
    if (brushId == -1 || brushId == selected) {
        // Looked up after the deletion, so the index fits the sets as they are now.
        const int nextSet = m.setIndexOfCommand(next);
        if (nextSet != -1 && w != nullptr && nextSet < w->groups().size()) {
            w->groupSelected(w->groups()[nextSet]->name());
        }
        // Only when the selected brush itself was deleted does its neighbour take over; otherwise
        // the selection stays and is merely applied again.
        palette.selectBrush(std::int32_t(next), 1);
    } else {
        palette.selectBrush(TpBrush::selectedCommand(), 1);
    }
    if (inPinnedSet) {
        palette.refreshIfOpen();
    }
    return true;
}

void TpBrushLibraryController::newBrushSet() {
    // The new set goes right behind the selected one: 2 gives 3, and with no selection -1 gives 0,
    // the front of the list.
    const int position = int(m_selectedSetIndex + 1);
    if (!manager().newBrushSet(IString(), position)) {
        return;
    }
    if (TpBrushLibrary* w = library()) {
        w->addGroupForSet(position);
    }
}

// The current brush may lie in another set than the one deleted. If it lies in the deleted set, a
// neighbour found beforehand replaces it; if not, it stays current.
void TpBrushLibraryController::deleteBrushSet() {
    if (!askOkCancel(u"Are you sure you want to delete this brush set?")) {
        return;
    }
    TpBrushLibraryManager& m = manager();
    const int r = m.setIndexOfCommand(std::uint32_t(m_currentBrush));
    if (r == -1 || m_selectedSetIndex < 0) {
        return;
    }
    // The neighbour has to be found while the set still exists, as its brushes are gone
    // afterwards.
    const std::uint32_t b = m.neighbourBrushCommand(std::uint32_t(m_currentBrush), int(m_selectedSetIndex));
    const std::int64_t deleted = m_selectedSetIndex;
    if (!m.deleteBrushSet(std::size_t(deleted))) {
        return;
    }
    if (TpBrushLibrary* w = initializedLibrary()) {
        w->removeGroupForSet(deleted);
        if (r == deleted) {
            m_currentBrush = std::int32_t(b);
        }
        // The index is asked for again because later sets have moved up: with the current brush in
        // set 3 and set 1 deleted, the answer is now 2. The call also stores that index as the
        // selected set.
        w->groupIndexSelected(size_t(m.setIndexOfCommand(std::uint32_t(m_currentBrush))));
        submitBrushChange(m_currentBrush, 1, this);
    }
}

void TpBrushLibraryController::pinSetToPalette() {
    // Checked again here, which also guarantees a valid index for the lookup below.
    if (!canPinSet()) {
        return;
    }
    om::RefPtr<BrushPresetSet> set = manager().brushSet(std::size_t(m_selectedSetIndex));
    manager().setCurrentBrushSet(set->name);
    TpBrushPaletteControllerImpl::instance().showAndRefresh();
    if (TpBrushLibrary* w = library()) {
        // The window marks this group as pinned and clears the mark on the others.
        w->setPinnedGroup(m_selectedSetIndex);
    }
}

void TpBrushLibraryController::importBrushSet() {
    IString path;
    if (m_persistence != nullptr && m_persistence->chooseImportFile(path)) {
        // With no set selected the position is -1, which importFile treats as a request to open
        // the window and scroll to the end.
        importFile(path, int(m_selectedSetIndex));
    }
}

void TpBrushLibraryController::exportBrushSet() {
    TpBrushLibraryManager& m = manager();
    if (m_selectedSetIndex < 0 || std::size_t(m_selectedSetIndex) >= m.brushSetCount()) {
        return;
    }
    const std::size_t index = std::size_t(m_selectedSetIndex);
    // Tested before the file dialog, so the user is not asked for a name when there is nothing to
    // write.
    if (m.brushCountInSet(index) == 0) {
        inform(localizedBrushText(u"This brush set is empty. No brushes are exported."));
        return;
    }
    IString path;
    if (m_persistence != nullptr && m_persistence->chooseExportFile(path, m.brushSetDisplayName(index))) {
        m.exportBrushSetToFile(index, path);
    }
}

// Returns 0 on success, otherwise the manager's code, after its message has been shown. Position
// -1 opens the window if need be and scrolls to the last set; any other position keeps the scroll
// value and selects the imported set.
int TpBrushLibraryController::importFile(const IString& path, int position) {
    std::vector<std::uint64_t> added;
    const int code = manager().importBrushFile(path, position, added);
    if (code != 0) {
        inform(brushImportMessage(code));
        return code;
    }
    if (position == -1) {
        // Comes before initializedLibrary is asked, which would give null for a window that has
        // not been opened yet.
        openWindow();
    }
    if (TpBrushLibrary* w = initializedLibrary()) {
        const int value = w->scrollValue();
        w->rebuildGroups();
        w->restoreScrollValue(value);
        TpBrushPaletteControllerImpl::instance().rebuildPalette();
        // The first added entry is used as a set index; with none reported, the set selected
        // before is selected again, as the rebuild has replaced its group.
        const std::int64_t s = !added.empty() ? std::int64_t(added.front()) : m_selectedSetIndex;
        if (position == -1) {
            w->raise();
            // Selects the last group as well, and makes it flash once the scroll arrives.
            w->scrollToGroup(-1);
        } else if (s >= 0 && s < w->groups().size()) {
            w->groupSelected(w->groups()[int(s)]->name());
        }
    }
    return 0;
}

void TpBrushLibraryController::postResetPreferences(int flags) {
    TpBrushLibrary* w = library();
    if (w == nullptr) {
        return;
    }
    // Bit 0x10 resets only the geometry, bit 0x01 the contents as well. The saved geometry is
    // cleared first, so that applyInitialGeometry does not find the old values.
    if ((flags & 0x10) != 0) {
        w->resetSavedGeometry();
        w->applyInitialGeometry();
    }
    if ((flags & 0x01) != 0 && w->isInitialized()) {
        w->rebuildGroups();
        w->resetSavedGeometry();
        w->applyInitialGeometry();
        m_currentBrush = TpBrush::selectedCommand();
        // Kind 0 marks the brush in the groups without setting the preview, which rebuildGroups
        // has already done.
        w->highlightBrush(m_currentBrush, 0);
    }
}
