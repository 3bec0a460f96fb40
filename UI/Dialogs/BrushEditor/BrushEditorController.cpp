// The brush editor controller: the window's life, the edits' common tail (apply, broadcast, save 200 ms
// after the last change), loading the edited brush, the delegate of the rows, the other edits and the
// resets. The parameter catalogue and the textures are in files of their own.

#include "UI/Dialogs/BrushEditor/BrushEditorController.h"

#include <cmath>

#include "Brushes/Presets/BrushPreset.h"
#include "Image/Base/Image.h"
#include "Platform/ResourceManager.h"
#include "Platform/Timer.h"
#include "UI/Dialogs/BrushEditor/BrushEditorDialogView.h"
#include "UI/Dialogs/BrushEditor/BrushEditorServices.h"
#include "UI/Dialogs/BrushEditor/PreviewGenerator.h"
#include "XML/MessageBox.h"
#include "XML/PreferenceOwners/ModelessDialogManager.h"

using omString::IString;

namespace {

// These values are compared with getMediaType(). The two flood fill media make loadCurrentBrush
// suspend the stroke modifiers; blur and sharpen make parameterValueChanged switch the stack
// render flags around a drag.
constexpr int32_t kFloodFillMedia = 10;
constexpr int32_t kFloodFillAllMedia = 11;
constexpr int32_t kBlurMedia = 12;
constexpr int32_t kSharpenMedia = 13;

// Fetched anew at each use and not stored, so the controller follows whatever services object is
// current at that moment.
TpBrushEditorServices& services() { return TpBrushEditorServices::current(); }

// The brush types of the type list, in their order (the index is the brush preset's style index).
constexpr const char16_t* kBrushTypeNames[] = {
    u"Standard",    u"Marker",      u"Smudge",     u"Glow",        u"Eraser",       u"Synthetic Paint",
    u"Colorless",   u"Natural Blend", u"Darken",   u"Multiply",    u"Color Burn",   u"Linear Burn",
    u"Lighten",     u"Screen",      u"Color Dodge", u"Linear Dodge (Add)", u"Overlay", u"Soft Light",
    u"Hard Light",  u"Hue",         u"Saturation", u"Color",       u"Luminosity",
};
// fillBrushTypeCombo indexes the table with every style from 0 to kStyleCount - 1, so a style
// added without a name stops the build here. The order is not checked: two swapped names would
// compile and label the wrong styles.
static_assert(std::size(kBrushTypeNames) == BrushPreset::kStyleCount);

// True for the first item of a new group, which gets a separator above it: 8 is Darken, 12
// Lighten, 16 Overlay and 19 Hue. Inserting a name in the table shifts these numbers too.
bool startsGroup(int32_t index) { return index == 8 || index == 12 || index == 16 || index == 19; }

// Can be null, so callers check it. Without a manager the sections start expanded and the window's
// visible state is not recorded.
TpModelessDialogManager* dialogStates() { return TpModelessDialogManager::instance(); }

}  // namespace

// The key is the English text itself, which is why it can serve as the result when no resource
// manager exists even after instance() was asked for one.
IString brushEditorText(const char16_t* key) {
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(IString(key))
                                                 : IString(key);
}

// Constructed on the first call and destroyed at program exit. That is late for saving or for
// freeing images, so onApplicationShutdown does both earlier.
TpQBrushEditorDialogController& TpQBrushEditorDialogController::instance() {
    static TpQBrushEditorDialogController controller;
    return controller;
}

TpQBrushEditorDialogController::TpQBrushEditorDialogController() {
    omPreferenceResetEventHandler::addHandler(this);
    m_saveTimer = std::make_unique<omTimer>(kSaveDelayMs, nullptr, false);
    omRTB::connect(m_saveTimer->firedCallbacks, this, &TpQBrushEditorDialogController::onSaveTimer);
}

// Nothing is saved here; a pending change is written by onApplicationShutdown. The resize editor
// is uninstalled only if it is still this object, so that one installed later by someone else
// stays in place.
TpQBrushEditorDialogController::~TpQBrushEditorDialogController() {
    if (TpBrushResizeEditor::current() == this) {
        TpBrushResizeEditor::install(nullptr);
    }
    releaseImages();
    m_editedBrush = nullptr;
    if (m_saveTimer) {
        m_saveTimer->stop();
        m_saveTimer.reset();
    }
    m_rows.clear();
    trackingCallbacks.clear();
    omPreferenceResetEventHandler::removeHandler(this);
}

// Runs at shutdown and again in the destructor; the second run just assigns null to pointers that
// are already null.
void TpQBrushEditorDialogController::releaseImages() {
    m_previewGenerator = nullptr;
    m_libraryPreviewGenerator = nullptr;
    m_previewImage = nullptr;
    m_libraryPreviewImage = nullptr;
    m_shapeTextureImage = nullptr;
    m_paperTextureImage = nullptr;
}

// False as well once shutdown has destroyed the timer, so callers may ask at any time.
bool TpQBrushEditorDialogController::isSavePending() const { return m_saveTimer && m_saveTimer->isRunning(); }

// ---- the window ------------------------------------------------------------------------------------------

TpBrushEditorDialogView* TpQBrushEditorDialogController::editorDialog() {
    // Finds the dialog but does not create it, so null is a normal answer and callers test for it.
    // The first call that finds one binds it, whichever method that call came from.
    TpBrushEditorDialogView* dialog = TpBrushEditorDialogView::existing();
    if (dialog != nullptr && !m_dialogBound) {
        dialog->setController(this);
        bindDialog();
    }
    return dialog;
}

// The creating counterpart of editorDialog(), used where the window has to appear. Binding still
// happens in editorDialog(), so there is one path for it.
TpBrushEditorDialogView* TpQBrushEditorDialogController::madeDialog() {
    TpBrushEditorDialogView::provide();
    return editorDialog();
}

TpQWindow* TpQBrushEditorDialogController::window() {
    TpBrushEditorDialogView* dialog = editorDialog();
    return dialog != nullptr ? dialog->window() : nullptr;
}

void TpQBrushEditorDialogController::bindDialog() {
    // Must be set before the steps below: they call editorDialog(), which would see an unbound
    // dialog and enter bindDialog again without end.
    m_dialogBound = true;
    fillBrushTypeCombo();
    buildSections();
    loadSectionStates();
    applySectionStates();
}

void TpQBrushEditorDialogController::fillBrushTypeCombo() {
    TpBrushEditorDialogView* dialog = editorDialog();
    dialog->createBrushTypeSelector();
    for (int32_t i = 0; i < BrushPreset::kStyleCount; ++i) {
        if (startsGroup(i)) {
            dialog->addBrushTypeSeparator();
        }
        dialog->addBrushTypeItem(i, brushEditorText(kBrushTypeNames[i]));
    }
}

// The numbers passed to parameterInfo and parameterFlag are the ids that the rows report back to
// parameterValueChanged and parameterToggled, and that showTwinRows writes to. Renumbering a row
// means changing all of these places. The first argument of the section calls is the section
// index, the same one toggleSection takes.
void TpQBrushEditorDialogController::buildSections() {
    TpBrushEditorDialogView* dialog = editorDialog();
    dialog->addSectionTitle(0, brushEditorText(u"Pressure"));
    for (int32_t id : {18, 19, 20, 21, 22, 23}) {
        dialog->addSectionRow(0, parameterInfo(id));
    }
    dialog->addSectionTitle(1, brushEditorText(u"Stamp"));
    for (int32_t id : {24, 25, 26}) {
        dialog->addSectionRow(1, parameterInfo(id));
    }
    dialog->addTiltSelector(1, brushEditorText(u"Rotation Dynamics"));
    dialog->addTiltItem(0, brushEditorText(u"Off"));
    dialog->addTiltItem(1, brushEditorText(u"Rotate to Stroke"));
    dialog->addTiltItem(2, brushEditorText(u"Controlled by stylus tilt"));
    dialog->addSectionRow(1, parameterInfo(27));
    dialog->addSectionTitle(2, brushEditorText(u"Nib"));
    dialog->addSectionLabel(2, brushEditorText(u"Edge"));
    dialog->addSectionRow(2, parameterInfo(28));
    dialog->addShapeSection(2, parameterFlag(34));
    dialog->addShapeCheckBox(parameterFlag(35));
    dialog->addShapeCheckBox(parameterFlag(36));
    dialog->addPaperTextureSection(2, parameterFlag(37));
    dialog->addPaperTextureCheckBox(parameterFlag(38));
    for (int32_t id : {39, 40, 41}) {
        dialog->addPaperTextureRow(parameterInfo(id));
    }
    dialog->addPaperTextureCheckBox(parameterFlag(42));
    for (int32_t id : {43, 44}) {
        dialog->addPaperTextureRow(parameterInfo(id));
    }
    dialog->addPaperTextureCheckBox(parameterFlag(45));
    dialog->addSectionTitle(3, brushEditorText(u"Randomness"));
    for (int32_t id : {29, 30, 31, 32, 33}) {
        dialog->addSectionRow(3, parameterInfo(id));
    }
}

void TpQBrushEditorDialogController::loadSectionStates() {
    TpModelessDialogManager* states = dialogStates();
    for (int32_t i = 0; i < kSectionCount; ++i) {
        // The manager's group numbers are one higher than the section indexes: section 0 is group
        // 1, section 3 is group 4. toggleSection writes with the same offset, and both sides must
        // keep it.
        m_sectionExpanded[i] = states == nullptr || !states->isGroupCollapsed(i + 1);
    }
}

void TpQBrushEditorDialogController::applySectionStates() {
    TpBrushEditorDialogView* dialog = editorDialog();
    // restoreDialogPlacement comes here even when no dialog exists; the loaded states then wait in
    // m_sectionExpanded.
    if (dialog == nullptr) {
        return;
    }
    for (int32_t i = 0; i < kSectionCount; ++i) {
        m_sectionExpanded[i] ? dialog->expandSection(i) : dialog->collapseSection(i);
    }
}

void TpQBrushEditorDialogController::toggleSection(int32_t section) {
    if (section < 0 || section >= kSectionCount) {
        return;
    }
    // The flag is flipped first because both the view and the manager are set from its new value.
    // The manager stores the opposite sense, collapsed and not expanded.
    m_sectionExpanded[section] = !m_sectionExpanded[section];
    if (TpBrushEditorDialogView* dialog = editorDialog()) {
        m_sectionExpanded[section] ? dialog->expandSection(section) : dialog->collapseSection(section);
    }
    if (TpModelessDialogManager* states = dialogStates()) {
        states->setGroupCollapsed(section + 1, !m_sectionExpanded[section]);
    }
}

bool TpQBrushEditorDialogController::sectionExpanded(int32_t section) const {
    return section >= 0 && section < kSectionCount && m_sectionExpanded[section];
}

void TpQBrushEditorDialogController::openWindow() {
    if (TpBrushEditorDialogView* dialog = madeDialog()) {
        loadCurrentBrush();
        // The full refresh is needed because the window may still be hidden here. With false,
        // refreshEditor would rebuild the rows and return before setting the name, icon and
        // previews.
        refreshEditor(true);
        dialog->openDialog();
    }
    if (TpModelessDialogManager* states = dialogStates()) {
        states->setBrushEditorVisible(true);
    }
}

// Does nothing for a window that is already hidden, so a repeated close sends no second broadcast.
// A pending save is not forced: the timer keeps running and writes it later.
void TpQBrushEditorDialogController::closeWindow() {
    TpBrushEditorDialogView* dialog = editorDialog();
    if (dialog == nullptr || !dialog->isVisible()) {
        return;
    }
    leaveCaptureMode();
    dialog->hideDialog();
    if (TpModelessDialogManager* states = dialogStates()) {
        states->setBrushEditorVisible(false);
    }
    broadcastBrushChange(kBrushChangeAll);
}

bool TpQBrushEditorDialogController::isWindowVisible() {
    TpBrushEditorDialogView* dialog = editorDialog();
    return dialog != nullptr && dialog->isVisible();
}

// Shows the window as it stands: unlike openWindow it neither reloads the brush nor records the
// window as visible.
void TpQBrushEditorDialogController::showWindow() {
    if (TpBrushEditorDialogView* dialog = madeDialog()) {
        dialog->openDialog();
    }
}

// Records the window as hidden, but unlike closeWindow it does not leave capture mode or broadcast
// the brush.
void TpQBrushEditorDialogController::hideWindow() {
    TpBrushEditorDialogView* dialog = editorDialog();
    if (dialog == nullptr || !dialog->isVisible()) {
        return;
    }
    dialog->hideDialog();
    if (TpModelessDialogManager* states = dialogStates()) {
        states->setBrushEditorVisible(false);
    }
}

// Hides the widget without touching the recorded visible state, which therefore keeps its earlier
// value.
void TpQBrushEditorDialogController::closeDialogWidget() {
    if (TpBrushEditorDialogView* dialog = editorDialog()) {
        dialog->hideDialog();
    }
}

void TpQBrushEditorDialogController::showAndActivate() {
    openWindow();
    if (TpBrushEditorDialogView* dialog = editorDialog()) {
        dialog->activate();
    }
}

void TpQBrushEditorDialogController::restoreDialogPlacement() {
    if (TpBrushEditorDialogView* dialog = editorDialog()) {
        dialog->resetGeometry();
        dialog->restoreGeometry();
    }
    // m_sectionExpanded is a copy of what the manager holds, so it is read again before being
    // applied to the view.
    loadSectionStates();
    applySectionStates();
}

void TpQBrushEditorDialogController::onPreferenceReset(int flags) {
    if ((flags & 1) != 0 && m_saveTimer) {
        // The library was reloaded: the pending change belongs to a brush object that is gone.
        m_saveTimer->stop();
    }
}

// The flags are bits and can arrive together: with 17 both blocks run, so the placement is
// restored first and then, for an initialized dialog, the brush is reloaded and the editor
// refreshed in full.
void TpQBrushEditorDialogController::onPreferenceResetDone(int flags) {
    if ((flags & 16) != 0) {
        restoreDialogPlacement();
    }
    if ((flags & 1) != 0) {
        TpBrushEditorDialogView* dialog = editorDialog();
        if (dialog != nullptr && dialog->isInitialized()) {
            reloadCurrentBrush();
            restoreDialogPlacement();
            refreshEditor(true);
        }
    }
}

// ---- what the rest of the program tells it -----------------------------------------------------------------

void TpQBrushEditorDialogController::onBrushChanged(const void* source, int32_t what) {
    (void)what;
    // broadcastBrushChange passes this object as the source. Without the test, a notification of
    // the controller's own edit would reload the brush and rebuild the rows under the user's hand.
    if (source == this) {
        return;
    }
    leaveCaptureMode();
    loadCurrentBrush();
    refreshEditor(false);
    // The pointer is tested again because loadCurrentBrush leaves it null when the current command
    // has no brush.
    if (m_editedBrush && m_editedBrush->getStampBlendType() == BrushPreset::kColorlessMarkerBlend) {
        services().clearStampTarget();
    }
}

void TpQBrushEditorDialogController::onColorChanged(const PaintColor& colour) {
    (void)colour;
    // A hidden window needs nothing now, since openWindow schedules a new preview through its full
    // refresh.
    if (isWindowVisible()) {
        refreshPreview();
    }
}

void TpQBrushEditorDialogController::onApplicationShutdown() {
    // A change made just before quitting still reaches the library, which closes after this.
    if (isSavePending()) {
        // Has to come before m_editedBrush is cleared below, because saveEditedBrush returns at
        // once without a brush.
        saveEditedBrush();
    }
    releaseImages();
    m_editedBrush = nullptr;
    if (m_saveTimer) {
        m_saveTimer->stop();
        m_saveTimer.reset();
    }
}

// ---- the edited brush ----------------------------------------------------------------------------------------

void TpQBrushEditorDialogController::loadCurrentBrush() {
    // The pending change belongs to the brush being left. It must be written while m_editedCommand
    // and m_editedBrush still name that brush; after the assignments below the save would go to
    // the new one.
    if (isSavePending()) {
        m_saveTimer->stop();
        saveEditedBrush();
    }
    m_editedCommand = services().currentBrushCommand();
    m_editedBrush = services().brushForCommand(m_editedCommand);
    if (!m_editedBrush) {
        return;
    }
    const int32_t media = m_editedBrush->getMediaType();
    if (media == kFloodFillMedia || media == kFloodFillAllMedia) {
        services().suspendStrokeModifiers();
    }
    clearRows();
}

// Takes the manager's current object without writing a pending change first, unlike
// loadCurrentBrush. It serves the library reload, where the old object must not be saved over the
// reloaded one.
void TpQBrushEditorDialogController::reloadCurrentBrush() {
    m_editedCommand = services().currentBrushCommand();
    m_editedBrush = services().brushForCommand(m_editedCommand);
    if (isWindowVisible()) {
        refreshEditor(false);
    }
}

void TpQBrushEditorDialogController::clearRows() {
    m_rows.clear();
    if (TpBrushEditorDialogView* dialog = editorDialog()) {
        dialog->clearBasicRows();
        dialog->clearMediaParameterRows();
    }
}

// Rebuilds the rows from the edited brush. A brush with custom parameters gets the basic rows and
// the advanced controls; another gets media parameter rows, with the advanced controls added only
// if m_advancedForMediaBrushes is set.
void TpQBrushEditorDialogController::refreshEditor(bool full) {
    TpBrushEditorDialogView* dialog = editorDialog();
    if (dialog == nullptr || !m_editedBrush) {
        return;
    }
    clearRows();
    const bool custom = m_editedBrush->usesCustomParameters();
    // For a hidden window a partial refresh stops after the rows, passing false to the row
    // builders. The name, icon and previews wait for the full refresh on opening.
    if (!full && !dialog->isVisible()) {
        custom ? addBasicRows(false) : addMediaParameterRows(false);
        return;
    }
    if (custom) {
        addBasicRows(true);
        refreshAdvancedControls();
        dialog->selectRememberedTab();
    } else {
        addMediaParameterRows(true);
        if (m_advancedForMediaBrushes) {
            refreshAdvancedControls();
            dialog->selectRememberedTab();
        }
        dialog->showMediaParameterLayout(m_advancedForMediaBrushes);
    }
    dialog->setBrushName(services().brushNameForCommand(m_editedCommand));
    showBrushIcon(m_editedCommand);
    dialog->scheduleBrushPreview();
    if (custom) {
        dialog->scheduleShapePreview();
        dialog->schedulePaperTexturePreview();
    }
}

void TpQBrushEditorDialogController::refreshPreview() {
    if (TpBrushEditorDialogView* dialog = editorDialog()) {
        dialog->scheduleBrushPreview();
    }
}

// ---- the common tail of the edits -------------------------------------------------------------------------------

void TpQBrushEditorDialogController::commitChange(bool restartSave, bool broadcast, int32_t what, bool defer) {
    if (restartSave) {
        if (m_saveTimer) {
            m_saveTimer->stop();
            if (defer) {
                m_saveTimer->start();
            } else {
                saveEditedBrush();
            }
        } else if (!defer) {
            saveEditedBrush();
        }
    }
    // Runs whether or not the save was deferred, so the edit reaches the current tool before it
    // reaches the library.
    services().applyBrushCommand(m_editedCommand);
    if (broadcast) {
        broadcastBrushChange(what);
    }
}

void TpQBrushEditorDialogController::saveEditedBrush() {
    if (!m_editedBrush) {
        return;
    }
    if (m_saveTimer) {
        m_saveTimer->stop();
    }
    // The command may no longer lead to a brush, for instance if it was removed while the timer
    // ran; there is then nothing to save under it.
    if (!services().brushForCommand(m_editedCommand)) {
        return;
    }
    if (!services().saveBrush(m_editedBrush.get())) {
        // The brush keeps the change in memory and the next edit tries again; the user hears of it once.
        if (!m_saveFailureShown) {
            // Set before the box opens, so another failed save while it is showing does not open a
            // second one. A successful save clears the flag, and a later failure is reported
            // again.
            m_saveFailureShown = true;
            services().messageBox(brushEditorText(u"The brush could not be saved to the brush library."),
                                  services().lastLibraryError(), kMessageBoxWarning, kMessageBoxOK,
                                  kMessageBoxResultOK);
        }
        return;
    }
    m_saveFailureShown = false;
    // Saving a factory brush puts a copy into the user library: the manager's object can change.
    if (om::RefPtr<BrushPreset> saved = services().brushForCommand(m_editedCommand)) {
        // Any save can replace the object, so code that calls commitChange should go on through
        // m_editedBrush and not through a reference taken earlier.
        m_editedBrush = saved;
    }
    // When loadCurrentBrush flushes the previous brush, the current command can already be another
    // one. Applying the saved command then would put the old brush back in use.
    if (m_editedCommand == services().currentBrushCommand()) {
        services().applyBrushCommand(m_editedCommand);
    }
}

void TpQBrushEditorDialogController::broadcastBrushChange(int32_t what) {
    if (!m_editedBrush) {
        return;
    }
    services().brushChanged(this, what);
    services().updateCommandItem(services().commandItemForBrush(*m_editedBrush));
}

// ---- the rows report ----------------------------------------------------------------------------------------------

void TpQBrushEditorDialogController::parameterValueChanged(int32_t id, float value, bool dragging) {
    // Blur and sharpen brushes get the flag false during a drag and true with the final value, so
    // a drag must end with a report where dragging is false.
    if (m_editedBrush && (m_editedBrush->getMediaType() == kBlurMedia || m_editedBrush->getMediaType() == kSharpenMedia)) {
        services().setStackRenderFlags(!dragging);
    }
    float v = value;
    if (!setParameterValue(id, v, dragging)) {
        return;
    }
    TpBrushEditorDialogView* dialog = editorDialog();
    if (dialog == nullptr) {
        return;
    }
    // Check box ids lie among the value ids and are sorted out here. Id 20 updates its row and its
    // twins, id 2 goes to the media parameter rows, and id 42 returns without a preview, as
    // parameterToggled handles it.
    const bool checkBox = (id >= 34 && id <= 38) || id == 42;
    if (id >= 10 && id <= 44 && !checkBox) {
        dialog->setParameterValue(id, v);
    } else if (id >= 0 && id <= 3) {
        showMediaParameterValue(id, v);
        if (m_advancedForMediaBrushes) {
            refreshAdvancedControls();
        }
    } else {
        return;
    }
    showTwinRows(id);
    refreshPreview();
}

// The rows that show the same value as the row that changed.
void TpQBrushEditorDialogController::showTwinRows(int32_t id) {
    TpBrushEditorDialogView* dialog = editorDialog();
    if (dialog == nullptr || !m_editedBrush) {
        return;
    }
    // The values are read from the brush and not from the report, because one edit can move two of
    // them: a change of row 10 refreshes both the maximum in row 18 and the minimum in row 19. In
    // the other direction only the maximum has a twin, so row 19 updates nothing.
    BrushPreset& brush = *m_editedBrush;
    const bool normal = brush.getStampBlendType() == BrushPreset::kNormalBlend;
    switch (id) {
    case 10:
        dialog->setParameterValue(18, brush.getRadius().maximum);
        dialog->setParameterValue(19, brush.getRadius().minimum);
        break;
    case 11:
        dialog->setParameterValue(20, brush.getStrokeOpacity().maximum);
        dialog->setParameterValue(21, brush.getStrokeOpacity().minimum);
        break;
    case 12:
        dialog->setParameterValue(22, brush.getFlow().maximum);
        dialog->setParameterValue(23, brush.getFlow().minimum);
        break;
    case 18:
        dialog->setParameterValue(10, brush.getRadius().maximum);
        break;
    case 20:
        // The basic row that follows depends on the blend type: with the normal blend row 11
        // follows the opacity maximum in row 20, and with other blends row 12 follows the flow
        // maximum in row 22.
        if (normal) {
            dialog->setParameterValue(11, brush.getStrokeOpacity().maximum);
        }
        break;
    case 22:
        if (!normal) {
            dialog->setParameterValue(12, brush.getFlow().maximum);
        }
        break;
    default:
        break;
    }
}

void TpQBrushEditorDialogController::parameterToggled(int32_t id, bool checked) {
    if (!setParameterFlag(id, checked)) {
        return;
    }
    TpBrushEditorDialogView* dialog = editorDialog();
    if (dialog == nullptr || !m_editedBrush) {
        return;
    }
    switch (id) {
    case 34:
        dialog->setTextureBodyVisible(34, checked);
        // Row 28 stays usable while the shape is off. With the shape on, it is usable only if the
        // brush uses its hardness edge.
        dialog->setParameterEnabled(28, !checked || m_editedBrush->getUseHardnessEdge());
        break;
    case 36:
        dialog->setParameterEnabled(28, !checked);
        break;
    case 37:
        dialog->setTextureBodyVisible(37, checked);
        dialog->scheduleBrushPreview();
        break;
    case 38:
        dialog->scheduleBrushPreview();
        break;
    case 42:
        // Toggling 42 changes the meaning shown for row 43, so its label is asked for again, and
        // row 44 is visible only while 42 is checked.
        dialog->setParameterLabels(43, depthLabel(), IString());
        dialog->setParameterVisible(44, checked);
        dialog->scheduleBrushPreview();
        break;
    default:
        break;
    }
}

void TpQBrushEditorDialogController::parameterEditingFinished(int32_t id) {
    // Row 39 is the one whose end of editing triggers work: the paper texture is regenerated then.
    // Other ids need nothing here.
    if (id == 39) {
        services().regeneratePaperTexture();
    }
}

// ---- other edits -----------------------------------------------------------------------------------------------

void TpQBrushEditorDialogController::setBrushType(int32_t index) {
    if (!m_editedBrush) {
        return;
    }
    m_editedBrush->setStyleIndex(index);
    commitChange(true, true, kBrushChangeParameters, true);
    // The rows are built anew because the choice of twins and the state of the controls depend on
    // the brush's blend settings.
    refreshEditor(false);
}

bool TpQBrushEditorDialogController::setRotationDynamics(int32_t mode) {
    // Choosing the mode already set returns false and causes no save or broadcast. The modes are
    // those of the selector: 0 off, 1 rotate to stroke, 2 stylus tilt.
    if (!m_editedBrush || m_editedBrush->getRotateToStroke() == mode) {
        return false;
    }
    m_editedBrush->setRotateToStroke(mode);
    commitChange(true, true, kBrushChangeParameters, true);
    services().refreshPenPressure();
    refreshPreview();
    return true;
}

void TpQBrushEditorDialogController::renameBrush(const IString& text) {
    if (!m_editedBrush) {
        return;
    }
    const IString shown = services().displayName(*m_editedBrush);
    // Compared with the name as displayed, so leaving the field untouched does not store a
    // personalized name. An empty or unchanged text just puts the displayed name back into the
    // field.
    if (text.isEmpty() || text == shown) {
        if (TpBrushEditorDialogView* dialog = editorDialog()) {
            dialog->setBrushName(shown);
        }
        return;
    }
    m_editedBrush->setPersonalizedName(text);
    // The common broadcast is switched off because the next line sends the narrower name change;
    // otherwise listeners would be told twice.
    commitChange(true, false, kBrushChangeParameters, true);
    broadcastBrushChange(kBrushChangeName);
}

namespace {

// Puts back a group of the brush's parameters from its factory copy; the pending save is dropped.
bool resetGroup(om::RefPtr<BrushPreset>& brush, int32_t command, omTimer* saveTimer, int32_t group) {
    if (!brush) {
        return false;
    }
    if (saveTimer != nullptr) {
        saveTimer->stop();
    }
    brush->resetFromLibrary(true, group);
    if (om::RefPtr<BrushPreset> again = services().brushForCommand(command)) {
        brush = again;
    }
    return true;
}

}  // namespace

void TpQBrushEditorDialogController::resetBrush() {
    if (!resetGroup(m_editedBrush, m_editedCommand, m_saveTimer.get(), BrushPreset::kCopyParameters)) {
        return;
    }
    commitChange(true, true, kBrushChangeParameters, true);
    refreshEditor(false);
    broadcastBrushChange(kBrushChangeAll);
    services().refreshPenPressure();
}

void TpQBrushEditorDialogController::resetIcon() {
    if (!resetGroup(m_editedBrush, m_editedCommand, m_saveTimer.get(), BrushPreset::kCopyIcon)) {
        return;
    }
    // Done after the reset, on the object resetGroup may have swapped in; set earlier, the flag
    // could be lost with the old one.
    m_editedBrush->setUseTextureIcon(false);
    commitChange(true, false, kBrushChangeParameters, true);
    refreshEditor(false);
    broadcastBrushChange(kBrushChangeIcon);
}

void TpQBrushEditorDialogController::resetShapeTexture() {
    if (resetGroup(m_editedBrush, m_editedCommand, m_saveTimer.get(), BrushPreset::kCopyTexture)) {
        textureChanged(true, false, false);
    }
}

void TpQBrushEditorDialogController::resetPaperTexture() {
    if (!resetGroup(m_editedBrush, m_editedCommand, m_saveTimer.get(), BrushPreset::kCopyPaperTexture)) {
        return;
    }
    updatePaperTexturePreview();
    commitChange(true, true, kBrushChangePaperTexture, true);
    refreshPreview();
}

// A kind other than these two is ignored.
void TpQBrushEditorDialogController::resetTexture(int32_t kind) {
    if (kind == kShapeTexture) {
        resetShapeTexture();
    } else if (kind == kPaperTexture) {
        resetPaperTexture();
    }
}
