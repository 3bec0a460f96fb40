/*
 * Runs one opening of the preferences dialog and carries out its result. openPreferencesDialog
 * makes the controller, publishes it through g_current and blocks in run(), which ends in apply()
 * or cancel(). Two dirty flags, set while the dialog is open, decide what apply() saves and
 * rebuilds and whether cancel() has anything to undo. A factory reset goes out to the registered
 * handlers and comes back to this controller through its own two reset methods. markItemPixmap
 * stands apart: it draws item pictures under a temporarily changed global scale.
 */
#include "UI/Dialogs/Preferences/PreferencesController.h"

#include <QImage>
#include <QPixmap>
#include <QStringList>

#include "Base/QtText.h"
#include "Canvas/MarkingMenus/MM.h"
#include "Canvas/MarkingMenus/MarkMenu.h"
#include "Canvas/MarkingMenus/MarkingMenusInstall.h"
#include "Canvas/MarkingMenus/WinMarkMenu.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/CanvasActions.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/CommandManager/Services/ServiceAccess.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Layers/Stack/ViewSettings.h"
#include "Platform/ResourceManager.h"
#include "Session/Application/Application.h"
#include "Session/Application/ApplicationSeams.h"
#include "Toolkit/Panes/PaneController.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Dialogs/Preferences/PreferencesDialog.h"
#include "UI/Dialogs/Preferences/PreferencesLagoon.h"
#include "UI/Dialogs/Preferences/PreferencesTab.h"
#include "UI/MarkingMenus/Lagoon/LagoonInstall.h"
#include "UI/MarkingMenus/Lagoon/PindleLagoon.h"
#include "UI/Qt/QtWindowMgr.h"
#include "XML/MessageBox.h"
#include "XML/Preferences.h"
#include "XML/PreferencesBackup.h"

using omString::IString;

namespace {

using command_services::tools;
using command_services::view;

// Tool ids the dialog's outcome reaches.
constexpr int32_t kSelectNewTool = 29;
constexpr int32_t kSymmetryTool = 13;

// Points at the controller owned by openPreferencesDialog; non-null also means that an opening is
// in progress.
TpPreferencesController* g_current = nullptr;

TpPreferences* applicationPreferences() {
    return TpApplication::exists() ? &TpApplication::instance()->preferences() : nullptr;
}

// Refreshes a main pane's tooltips (the new hotkey texts) when it is shown.
void refreshPaneTooltips(int index) {
    TpPaneController* controller = TpPaneMgr::instance().controllerAt(index);
    if (controller != nullptr && controller->isPaneVisible()) {
        controller->refreshTooltips();
    }
}

}  // namespace

// ---- construction -----------------------------------------------------------------------------------------

std::unique_ptr<TpPreferencesController> TpPreferencesController::create() {
    return std::make_unique<TpPreferencesController>(slotDocument(currentDocumentSlot()),
                                                     std::make_unique<TpLagoonEditorController>());
}

TpPreferencesController::TpPreferencesController(TpPindleDocument* document,
                                                 std::unique_ptr<TpLagoonEditorController> lagoonEditor)
    : m_values(document), m_lagoonEditor(std::move(lagoonEditor)) {
    // From here until the destructor a broadcast reset can call this object, even before a dialog
    // exists.
    omPreferenceResetEventHandler::addHandler(this);
}

TpPreferencesController::~TpPreferencesController() {
    // The dialog goes first because its pages hold pointers into m_values and the lagoon editor.
    m_dialog.reset();
    m_lagoonEditor.reset();
    omPreferenceResetEventHandler::removeHandler(this);
}

TpQPreferencesDialog* TpPreferencesController::makeDialog(const TpPreferencesPageFactory& pages) {
    // A second call returns the dialog already made and ignores its pages argument.
    if (m_dialog == nullptr) {
        m_dialog = std::make_unique<TpQPreferencesDialog>(this, pages);
    }
    return m_dialog.get();
}

void TpPreferencesController::deleteDialog() {
    m_dialog.reset();
}

void TpPreferencesController::run() {
    TpQPreferencesDialog* dialog = makeDialog();
    TpQWindowMgr* manager = TpQWindowMgr::instance();
    const int result = manager != nullptr ? manager->runModalDialog(dialog) : dialog->exec();
    // Any result other than Accepted counts as Cancel. The dialog still exists during apply() and
    // cancel() and is deleted afterwards.
    if (result == QDialog::Accepted) {
        apply();
    } else {
        cancel();
    }
    deleteDialog();
}

// ---- the outcome ------------------------------------------------------------------------------------------

void TpPreferencesController::apply() {
    // Failed writes are collected, so one unwritable file does not keep the others from being
    // saved.
    QStringList unwritten;
    if (!TpPreferences::saveUserPreferences()) {
        unwritten << QStringLiteral("userPreferences.xml");
    }
    view().setScrollBars(*m_values.useScrollBar);
    if (m_hotkeysDirty) {
        refreshPaneTooltips(TpPaneMgr::kToolPane);
        refreshPaneTooltips(TpPaneMgr::kLayerPane);
        TpPreferences* preferences = applicationPreferences();
        if (preferences != nullptr && !preferences->saveHotkeys()) {
            unwritten << QStringLiteral("customizedHotkeys.xml");
        }
        m_hotkeysDirty = false;
    }
    if (m_lagoonDirty) {
        // The edited images are committed before the overlays are rebuilt, and the menus are
        // stored in their definitions before the marking menus are saved. Keep this order, so that
        // each later step finds the new state.
        m_lagoonEditor->commitImages();
        if (TpPindleLagoon* lagoon = currentLagoon()) {
            lagoon->rebuildMenuOverlays();
        }
        if (TpMM* set = markingMenuSet()) {
            set->storeMenusInDefinitions();
        }
        m_lagoonDirty = false;
        TpPreferences* preferences = applicationPreferences();
        if (preferences != nullptr && !preferences->saveMarkingMenus()) {
            unwritten << QStringLiteral("LagoonMMDefinition.xml");
        }
    }
    TpPindleToolManagerServices& toolManager = tools();
    // Turning a tool off and on again makes it start afresh with the new settings. At most one is
    // restarted: while kSelectNewTool is current, an active symmetry tool is left as it is.
    if (toolManager.currentToolId() == kSelectNewTool) {
        toolManager.deactivate(kSelectNewTool);
        toolManager.activate(kSelectNewTool, false);
    } else if (toolManager.isActive(kSymmetryTool)) {
        toolManager.deactivate(kSymmetryTool);
        toolManager.activate(kSymmetryTool, false);
    }
    if (TpPindleDocument* document = slotDocument(currentDocumentSlot())) {
        document->preferencesChanged();
    }
    if (TpLayerPaneController* layers = TpLayerPaneController::instance()) {
        layers->refresh(true, true);
    }
    if (!unwritten.isEmpty()) {
        // The values stay in force for this session; the user learns they will not survive it.
        QString text = preferencesStyle::localized(
            u"The preferences could not be saved. These files in the folder %1 could not be written: %2");
        // The two-argument arg() fills both places in one pass, so a folder name that itself
        // contains "%2" is not mistaken for a placeholder.
        text = text.arg(omStringToQString(TpPreferencesBackup::preferenceFolderPath()),
                        unwritten.join(QStringLiteral(", ")));
        omMessageBox(qStringToIString(text), IString(), kMessageBoxWarning, kMessageBoxOK, kMessageBoxResultOK);
    }
}

void TpPreferencesController::cancel() {
    // A full factory reset sets this flag too, so Cancel after it also rebuilds the menus. No
    // preference value is put back here.
    if (m_lagoonDirty) {
        if (TpMM* set = markingMenuSet()) {
            set->rebuildMenus(true);
        }
    }
}

// ---- factory resets ---------------------------------------------------------------------------------------

void TpPreferencesController::resetToFactory(int flags, bool thirdPass) {
    // The broadcast comes first because the steps below read values that the handlers may just
    // have reset.
    omPreferenceResetEventHandler::broadcastReset(flags, thirdPass);
    // kResetAll is compared as a whole, 47 = 1 + 2 + 4 + 8 + 32, while kResetSettings is tested as
    // a bit. Flags of 47 therefore run both blocks, 8 alone just the second.
    if (flags == kResetAll) {
        m_lagoonDirty = true;
        if (TpMM* set = markingMenuSet()) {
            set->resetMenusToDefaults();
        }
        view().setScrollBars(*m_values.useScrollBar);
    }
    if ((flags & kResetSettings) != 0) {
        const bool isNub = omUserPreference::lookupBool(u"IsNub");
        const bool isFullScreen = omUserPreference::lookupBool(u"IsFullScreen");
        const bool leftHanded = omUserPreference::lookupBool(u"Left Handed");
        omActionRecorder::instance().submit(new TpNubAction(isNub, isFullScreen, leftHanded), true);
    }
}

void TpPreferencesController::onPreferenceReset(int flags) {
    if ((flags & kResetLagoon) != 0) {
        m_lagoonEditor->resetToDefaults();
    }
}

void TpPreferencesController::onPreferenceResetDone(int flags) {
    if (m_dialog != nullptr) {
        m_dialog->reloadAfterReset(flags);
    }
}

// ---- opening ----------------------------------------------------------------------------------------------

TpPreferencesController* currentPreferencesController() {
    return g_current;
}

void openPreferencesDialog() {
    // The modal loop inside run() keeps handling events, so the command can arrive again while a
    // dialog is open. g_current is cleared last, which refuses a second opening until the first
    // controller is destroyed.
    if (g_current != nullptr) {
        return;
    }
    std::unique_ptr<TpPreferencesController> controller = TpPreferencesController::create();
    g_current = controller.get();
    controller->run();
    controller.reset();
    g_current = nullptr;
}

// ---- marking-menu item pictures ---------------------------------------------------------------------------

QPixmap markItemPixmap(QWidget* widget, omMarkItem* item) {
    auto* imageItem = dynamic_cast<omMarkImageItem*>(item);
    const omMarkMenuLibrary::ImageProvider& provider = omMarkMenuLibrary::imageProvider();
    if (imageItem == nullptr || !provider) {
        return QPixmap();
    }
    const int32_t state = item->state();
    // If a highlighted or disabled item has no picture of its own, name is empty and the provider
    // is asked for the normal image, still with the item's real state.
    const std::string& name = state == omMarkItem::kHighlighted ? imageItem->highlightImage()
                              : state == omMarkItem::kDisabled  ? imageItem->disabledImage()
                                                                : imageItem->image();
    const float scale = dpiScaleForWidget(widget);
    // The return value is not needed: the call is there to get current set. The code below still
    // tests it for null.
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    omResourceManager* resources = omResourceManager::current;
    // Both scales are shared by other code, so they are saved, set for this one drawing and
    // restored before the null check; the early return there cannot leave them changed.
    const float savedLibrary = omMarkMenuLibrary::scaleFactor();
    const float savedResources = resources != nullptr ? resources->scaleFactor : 1.0f;
    omMarkMenuLibrary::setScaleFactor(scale);
    if (resources != nullptr) {
        resources->scaleFactor = scale;
    }
    // The provider draws in Qt's row order already.
    const QImage image = provider(name.empty() ? imageItem->image() : name, state, item->id());
    omMarkMenuLibrary::setScaleFactor(savedLibrary);
    if (resources != nullptr) {
        resources->scaleFactor = savedResources;
    }
    if (image.isNull()) {
        return QPixmap();
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // The picture is already drawn at the widget's scale. Ratio 1 keeps Qt from treating it as a
    // high-density image and showing it smaller.
    pixmap.setDevicePixelRatio(1.0);
    return pixmap;
}

// ---- installation -----------------------------------------------------------------------------------------

void installPreferencesDialog() {
    TpApplicationSteps& steps = TpApplication::steps();
    // A step that was filled earlier is kept, so calling this twice changes nothing.
    if (!steps.applyPixelPreview) {
        steps.applyPixelPreview = [] { layerViewSettings.pixelPreview = omUserPreference::lookupBool(u"Pixel Preview"); };
    }
}
