/*
 * Builds the preferences window from tab pages and decides when their values are taken over. OK
 * lets the pages check their values, then has them apply, then tells the listeners; Cancel asks
 * just the current page. A confirmed reset goes to the controller, which calls reloadAfterReset to
 * bring the pages up to date. showEvent enters the window on the main window's modal stack, and
 * done() or the destructor takes it off, with m_onModalStack keeping the two calls paired.
 */
#include "UI/Dialogs/Preferences/PreferencesDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "Base/QtText.h"
#include "Commands/CommandManager/Services/ServiceAccess.h"
#include "Session/Application/Application.h"
#include "Toolkit/Win32/WinFakeMainWindow.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Dialogs/Preferences/BrushTab.h"
#include "UI/Dialogs/Preferences/CanvasTab.h"
#include "UI/Dialogs/Preferences/DefaultTab.h"
#include "UI/Dialogs/Preferences/GeneralTab.h"
#include "UI/Dialogs/Preferences/HotkeysTab.h"
#include "UI/Dialogs/Preferences/LagoonTab.h"
#include "UI/Dialogs/Preferences/PreferencesController.h"
#include "UI/Dialogs/Preferences/PreferencesLagoon.h"
#include "UI/Dialogs/Preferences/PreferencesTab.h"
#include "UI/Qt/MessageDialog.h"
#include "UI/Qt/NativeWindowHelpers.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "XML/Preferences.h"
#include "XML/PreferencesBackup.h"

using omString::IString;
using preferencesStyle::localized;

namespace {

// Uses the Documents folder as the default and returns the registered string itself, not a copy.
omString::IString& registerBackupFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return omUserPreference::registerString(u"Last Prefs Export File Directory", qStringToIString(documents), 0);
}

}  // namespace

// The controller may be null; the dialog can still be built, but its own pages then get null
// values, and resets and dirty marks go nowhere.
TpQPreferencesDialog::TpQPreferencesDialog(TpPreferencesController* controller, const TpPreferencesPageFactory& pages)
    : QDialog(nullptr), m_controller(controller), m_backupFolder(registerBackupFolder()) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    // The modal stack needs the native handle before the pages' widgets exist.
    setAttribute(Qt::WA_NativeWindow);
    setModal(true);
    setWindowModality(Qt::ApplicationModal);
    attachToMainWindow(this);
    setWindowTitle(localized(u"Preferences"));

    auto* layout = new QVBoxLayout(this);
    m_tabs = new TpQPreferencesTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PrefTabs"));
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setElideMode(Qt::ElideNone);

    // The factory runs in the middle of construction: the tab widget exists but is empty, and the
    // button box and the overlay are not made yet, so a factory must not use them.
    const std::vector<TpPreferencesPage> made = pages ? pages(*this) : programPages();
    for (const TpPreferencesPage& entry : made) {
        const QString title = localized(entry.title);
        const int index = m_tabs->addTab(entry.page, title);
        m_tabs->setTabToolTip(index, title);
    }
    for (int i = 0; i < m_tabs->count(); ++i) {
        // A factory may supply plain widgets; such pages are skipped here and in the loops below.
        auto* page = qobject_cast<TpQPreferencesTab*>(m_tabs->widget(i));
        if (page == nullptr) {
            continue;
        }
        if (page->usesDefaultMargins() && page->layout() != nullptr) {
            const int margin = scaleByWidgetDpi(8, this);
            page->layout()->setContentsMargins(margin, margin, margin, margin);
        }
        page->loadValues();
    }
    // Connected after the tabs are filled, because adding the first tab already emits
    // currentChanged, and the slot uses the reset button and the overlay, which are created
    // further down.
    connect(m_tabs, &QTabWidget::currentChanged, this, &TpQPreferencesDialog::onCurrentChanged);
    layout->addWidget(m_tabs);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_okButton = m_buttons->button(QDialogButtonBox::Ok);
    m_cancelButton = m_buttons->button(QDialogButtonBox::Cancel);
    m_okButton->setText(localized(u"OK"));
    m_cancelButton->setText(localized(u"Cancel"));
    // A click on OK leaves the focus in the field being edited, so that field gets no focus-out
    // event before accept() runs.
    m_okButton->setFocusPolicy(Qt::NoFocus);
    m_cancelButton->setFocusPolicy(Qt::NoFocus);
    // The reset role keeps the button at the box's far end from OK and Cancel and ends nothing.
    m_resetButton = new QPushButton(m_buttons);
    m_resetButton->setObjectName(QStringLiteral("preferencesResetAllButton"));
    m_resetButton->setFocusPolicy(Qt::NoFocus);
    // Push buttons in a dialog are auto-default; without this the Enter key could trigger the
    // reset.
    m_resetButton->setAutoDefault(false);
    m_buttons->addButton(m_resetButton, QDialogButtonBox::ResetRole);
    connect(m_resetButton, &QPushButton::clicked, this, &TpQPreferencesDialog::onResetClicked);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &TpQPreferencesDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &TpQPreferencesDialog::reject);
    layout->addWidget(m_buttons);

    // The overlay is in no layout, so it can cover the pages; resizeEvent and runFactoryReset set
    // its size by hand.
    m_overlay = new QLabel(localized(u"Resetting preferences, please wait."), this);
    m_overlay->setAutoFillBackground(true);
    m_overlay->setAlignment(Qt::AlignCenter);
    m_overlay->hide();

    // Stands in for the signal missed while the tabs were filled: it sets up the reset button and
    // the first scaled sizes.
    onCurrentChanged(0);
}

TpQPreferencesDialog::~TpQPreferencesDialog() {
    // Covers a dialog destroyed while shown, without done(). After done() the flag is false, so
    // the stack entry is not removed twice.
    if (m_onModalStack) {
        if (omUI::WinFakeMainWindow* fake = omUI::WinFakeMainWindow::instance()) {
            fake->endModal(nativeWindowHandle(this));
        }
    }
}

std::vector<TpPreferencesPage> TpQPreferencesDialog::programPages() {
    // The pages receive pointers into the controller's values and its lagoon copy, so the
    // controller must outlive the dialog.
    TpPreferencesValues* values = m_controller != nullptr ? &m_controller->values() : nullptr;
    TpPreferencesLagoon* lagoon = m_controller != nullptr ? &m_controller->lagoonEditor().lagoon() : nullptr;
    auto* hotkeys = new TpQPreferencesHotkeysTab(this);
    connect(hotkeys, &TpQPreferencesHotkeysTab::hotkeysDirty, this, &TpQPreferencesDialog::onHotkeysDirty);
    auto* lagoonTab = new TpQPreferencesLagoonTab(lagoon, this);
    connect(lagoonTab, &TpQPreferencesLagoonTab::lagoonDirty, this, &TpQPreferencesDialog::onLagoonDirty);
    auto* defaults = new TpQPreferencesDefaultTab(this);
    connect(defaults, &TpQPreferencesDefaultTab::resetBrushPaletteAndLib, this,
            &TpQPreferencesDialog::onResetBrushPaletteAndLib);
    connect(defaults, &TpQPreferencesDefaultTab::resetColorPalette, this, &TpQPreferencesDialog::onResetColorPalette);
    connect(defaults, &TpQPreferencesDefaultTab::resetImages, this, &TpQPreferencesDialog::onResetColorImages);
    connect(defaults, &TpQPreferencesDefaultTab::resetPreferenceSettings, this,
            &TpQPreferencesDialog::onResetPreferenceSettings);
    connect(defaults, &TpQPreferencesDefaultTab::createBackup, this, &TpQPreferencesDialog::onCreateBackup);
    connect(defaults, &TpQPreferencesDefaultTab::restoreBackup, this, &TpQPreferencesDialog::onRestoreBackup);
    // The constructor passes these titles through localized(), and their order is the order of the
    // tabs.
    return {
        {u"General", new TpQPreferencesGeneralTab(values, this)},
        {u"Brush", new TpQPreferencesBrushTab(values, this)},
        {u"Canvas", new TpQPreferencesCanvasTab(values, this)},
        {u"Hotkeys", hotkeys},
        {u"Lagoon", lagoonTab},
        {u"Factory Defaults", defaults},
    };
}

// ---- pages ------------------------------------------------------------------------------------------------

TpQPreferencesTab* TpQPreferencesDialog::findTab(int id) const {
    // Searches by id because a factory can choose other pages in another order; the result is null
    // when the page is not there.
    for (int i = 0; i < m_tabs->count(); ++i) {
        auto* page = qobject_cast<TpQPreferencesTab*>(m_tabs->widget(i));
        if (page != nullptr && page->tabId() == id) {
            return page;
        }
    }
    return nullptr;
}

void TpQPreferencesDialog::reloadTab(int id) {
    if (TpQPreferencesTab* page = findTab(id)) {
        page->loadValues();
    }
}

void TpQPreferencesDialog::reloadAfterReset(int flags) {
    // Flag 1 reloads the Brush and Lagoon pages, flag 4 the Lagoon page and 47 every page; 2, 8 or
    // 32 alone reload nothing.
    if (flags == TpPreferencesController::kResetAll) {
        for (int i = 0; i < m_tabs->count(); ++i) {
            if (auto* page = qobject_cast<TpQPreferencesTab*>(m_tabs->widget(i))) {
                page->loadValues();
            }
        }
        return;
    }
    if ((flags & TpPreferencesController::kResetBrushes) != 0) {
        reloadTab(TpQPreferencesTab::kBrush);
    }
    if ((flags & (TpPreferencesController::kResetBrushes | TpPreferencesController::kResetLagoon)) != 0) {
        reloadTab(TpQPreferencesTab::kLagoon);
    }
}

TpQPreferencesTab* TpQPreferencesDialog::currentTab() const {
    return m_tabs != nullptr ? qobject_cast<TpQPreferencesTab*>(m_tabs->currentWidget()) : nullptr;
}

void TpQPreferencesDialog::onCurrentChanged(int index) {
    (void)index;
    // The page is looked up instead of using index, so a caller can run this just to refresh the
    // current page, as resizeDialogAfterMouseUp does.
    TpQPreferencesTab* page = currentTab();
    if (page == nullptr) {
        return;
    }
    if (page->hasResetButton()) {
        m_resetButton->setText(page->resetButtonText());
        m_resetButton->show();
    } else {
        m_resetButton->hide();
    }
    // Page style sheets are refreshed one at a time: a hidden page catches up with a new scale
    // when its tab is selected.
    page->updateStyleSheet();
    applyScaledSizes();
}

void TpQPreferencesDialog::applyScaledSizes() {
    const auto s = [this](int pixels) { return scaleByWidgetDpi(pixels, this); };
    setMinimumSize(s(800), s(550));
    m_buttons->setMinimumHeight(s(40));
    // The pixel size is written into the sheet's text, so the sheets must be built again after a
    // scale change; at 192 DPI the 11 becomes 22.
    const QString buttonSheet = QStringLiteral("QPushButton {\n   font-size: %1px;\n}\n").arg(s(11));
    for (QPushButton* button : {m_resetButton, m_okButton, m_cancelButton}) {
        button->setFixedHeight(s(30));
        button->setStyleSheet(buttonSheet);
    }
    m_tabs->setStyleSheet(QStringLiteral("QTabBar {\n   font-size: %1px;\n}\n").arg(s(11)));
    m_overlay->setStyleSheet(
        QStringLiteral("background-color: rgba(255, 255, 255, 192);\nfont-size: %1px;\n").arg(s(12)));
    for (int i = 0; i < m_tabs->count(); ++i) {
        auto* page = qobject_cast<TpQPreferencesTab*>(m_tabs->widget(i));
        if (page != nullptr && page->usesDefaultMargins() && page->layout() != nullptr) {
            const int margin = s(8);
            page->layout()->setContentsMargins(margin, margin, margin, margin);
        }
    }
    m_tabs->updateGeometry();
}

void TpQPreferencesDialog::onHotkeysDirty() {
    if (m_controller != nullptr) {
        m_controller->setHotkeysDirty();
    }
}

void TpQPreferencesDialog::onLagoonDirty() {
    if (m_controller != nullptr) {
        m_controller->setLagoonDirty();
    }
}

void TpQPreferencesDialog::onResetClicked() {
    if (TpQPreferencesTab* page = currentTab()) {
        page->resetToDefaults(false);
    }
}

// ---- OK and Cancel ----------------------------------------------------------------------------------------

void TpQPreferencesDialog::accept() {
    TpQPreferencesTab* current = currentTab();
    // The current page answers through canLeaveTab, so the validation loop leaves it out.
    if (current != nullptr && !current->canLeaveTab()) {
        return;
    }
    // Validation is a pass of its own, so that a bad value on a late page stops OK before any page
    // has applied its values.
    for (int i = 0; i < m_tabs->count(); ++i) {
        auto* page = qobject_cast<TpQPreferencesTab*>(m_tabs->widget(i));
        if (page != nullptr && page != current && !page->validateValues()) {
            return;
        }
    }
    for (int i = 0; i < m_tabs->count(); ++i) {
        auto* page = qobject_cast<TpQPreferencesTab*>(m_tabs->widget(i));
        // A failure here also keeps the dialog open, but the pages before this one have already
        // applied theirs.
        if (page != nullptr && !page->applyValues()) {
            return;
        }
    }
    // Listeners are called after the last page has applied, so they see the whole new set, and
    // before the controller's apply() saves it.
    if (TpApplication::exists()) {
        TpApplication::instance()->preferences().callbacks().emitVoid();
    }
    QDialog::accept();
}

void TpQPreferencesDialog::reject() {
    // QDialog routes Escape and the title bar's close button here as well, so the current page can
    // refuse those too.
    TpQPreferencesTab* current = currentTab();
    if (current == nullptr || current->canCancel()) {
        QDialog::reject();
    }
}

void TpQPreferencesDialog::done(int result) {
    // QDialog's accept() and reject() both end in done(). The stack entry is removed first, before
    // the base class hides the window.
    if (m_onModalStack) {
        if (omUI::WinFakeMainWindow* fake = omUI::WinFakeMainWindow::instance()) {
            fake->endModal(nativeWindowHandle(this));
        }
        m_onModalStack = false;
    }
    QDialog::done(result);
}

// ---- showing, scale changes and sizes ---------------------------------------------------------------------

void TpQPreferencesDialog::showEvent(QShowEvent* event) {
    // A dialog can be shown again while its entry is still on the stack; the flag prevents a
    // second one.
    if (omUI::WinFakeMainWindow* fake = omUI::WinFakeMainWindow::instance(); fake != nullptr && !m_onModalStack) {
        fake->beginModal(nativeWindowHandle(this));
        m_onModalStack = true;
    }
    m_resetButton->setFixedHeight(m_okButton->height());
    QDialog::showEvent(event);
}

bool TpQPreferencesDialog::event(QEvent* event) {
    if (event->type() == TpQScaleFactorChangedEvent::eventType()) {
        resizeDialogAfterMouseUp();
    }
    return QDialog::event(event);
}

void TpQPreferencesDialog::resizeDialogAfterMouseUp() {
    // While exactly one of the three buttons is held, the method calls itself again every 200 ms.
    // The timer is bound to this dialog and is dropped with it.
    const Qt::MouseButtons buttons = QApplication::mouseButtons();
    if (buttons == Qt::LeftButton || buttons == Qt::RightButton || buttons == Qt::MiddleButton) {
        // A window dragged onto another monitor lays itself out once the drag ended.
        QTimer::singleShot(200, this, &TpQPreferencesDialog::resizeDialogAfterMouseUp);
        return;
    }
    if (currentTab() != nullptr) {
        // Sizes and margins must be scaled first, because resizeDialog() works from the layout's
        // size hints.
        onCurrentChanged(m_tabs->currentIndex());
        resizeDialog();
    }
}

void TpQPreferencesDialog::resizeDialog() {
    // Starting from the smallest size lets the window shrink after a move to a lower scale; the
    // minimum set by applyScaledSizes still holds.
    resize(minimumSizeHint());
    adjustSize();
}

void TpQPreferencesDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    m_overlay->setGeometry(0, 0, width(), height());
}

// ---- factory resets ---------------------------------------------------------------------------------------

bool TpQPreferencesDialog::confirm(const char16_t* question) {
    return MessageDialog::question(this, QString(), localized(question));
}

void TpQPreferencesDialog::runFactoryReset(int flags, bool thirdPass) {
    m_overlay->setGeometry(0, 0, width(), height());
    m_overlay->raise();
    m_overlay->show();
    // The overlay is painted by the event loop, which the reset blocks, so pending events are
    // handled once here. User input is left out, so a click cannot start a second reset in
    // between.
    if (flags == TpPreferencesController::kResetColorImages) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (m_controller != nullptr) {
        m_controller->resetToFactory(flags, thirdPass);
    }
    m_overlay->hide();
}

void TpQPreferencesDialog::setStaysOnTop(bool on) {
    // On the window handle: setWindowFlags on the widget would hide the dialog and end its exec().
    if (QWindow* window = windowHandle()) {
        window->setFlag(Qt::WindowStaysOnTopHint, on);
    }
}

void TpQPreferencesDialog::onResetBrushPaletteAndLib() {
    if (confirm(u"The Brush Palette and Library will be reset to factory default. All your customized brushes "
                u"will be removed.")) {
        runFactoryReset(TpPreferencesController::kResetBrushes, true);
    }
}

void TpQPreferencesDialog::onResetColorPalette() {
    if (confirm(u"The Color Palette will be reset to factory default. All your color swatches will be cleared.")) {
        // False leaves out the last pass, the one that reloads the pages; reloadAfterReset has
        // nothing to do for this flag.
        runFactoryReset(TpPreferencesController::kResetColorPalette, false);
    }
}

void TpQPreferencesDialog::onResetColorImages() {
    if (confirm(u"The Color Image Set will be reset to factory default. All your color images will be replaced "
                u"with defaults.")) {
        runFactoryReset(TpPreferencesController::kResetColorImages, false);
    }
}

void TpQPreferencesDialog::onResetPreferenceSettings() {
    if (!confirm(u"All preference settings will be reset to factory defaults.")) {
        return;
    }
    // The controller resets the stored values first, then each page resets itself with true, where
    // the reset button passes false. The window stays on top until both steps are done.
    setStaysOnTop(true);
    runFactoryReset(TpPreferencesController::kResetAll, true);
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (auto* page = qobject_cast<TpQPreferencesTab*>(m_tabs->widget(i))) {
            page->resetToDefaults(true);
        }
    }
    setStaysOnTop(false);
}

// ---- backups ----------------------------------------------------------------------------------------------

void TpQPreferencesDialog::onCreateBackup() {
    TpPreferencesBackup backup(this, m_backupFolder);
    // The folder is remembered when the export succeeded; otherwise the old one stays.
    if (backup.exportPreferences()) {
        m_backupFolder = backup.lastFolder;
    }
}

void TpQPreferencesDialog::onRestoreBackup() {
    TpPreferencesBackup backup(this, m_backupFolder);
    if (!backup.importPreferences()) {
        return;
    }
    m_backupFolder = backup.lastFolder;
    // This takes the same path as the OK button. The controller's run() is still waiting for this
    // slot to return, so the two calls below are made before its apply().
    accept();
    command_services::tools().finishPendingOperations(true);
    command_services::window().requestClose();
}
