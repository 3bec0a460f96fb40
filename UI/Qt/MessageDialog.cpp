/*
 * Builds an application-modal message box and ties it to the main window while it is open. The
 * constructor disables the main menu bar, showing the dialog puts it on the fake main window's
 * modal stack, and done() undoes both before QDialog closes it. The destructor enables the menu
 * bar again for a dialog that never reached done(). The result of a click is the button's
 * StandardButton value, which the static helpers return or compare.
 */
#include "UI/Qt/MessageDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "Image/Base/Image.h"
#include "Platform/ResourceManager.h"
#include "Session/Application/Application.h"
#include "Session/Application/ApplicationSeams.h"
#include "Toolkit/Win32/WinFakeMainWindow.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Qt/NativeWindowHelpers.h"
#include "UI/Qt/QtConversions.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "XML/MessageDialogServices.h"

namespace {

// Does nothing without an application or a main window controller, so a dialog can also be shown
// then.
void enableMainMenuBar(bool enabled) {
    if (!TpApplication::exists()) {
        return;
    }
    if (TpMainWindowController* controller = TpApplication::instance()->mainWindowController()) {
        controller->enableMenuBar(enabled);
    }
}

QIcon dialogIcon(QWidget* dialog) {
    QIcon icon;
    omResourceManager::instance();
    omResourceManager* resources = omResourceManager::current;
    if (resources == nullptr) {
        return icon;
    }
    const float scale = dpiScaleForWidget(dialog);
    // The resource manager is shared, so its scale is changed only for this one load and put back
    // at once.
    const float previous = resources->scaleFactor;
    resources->scaleFactor = scale;
    om::RefPtr<ilImage> image = resources->loadImage(omString::IString(u"quillstead_icon.png"));
    resources->scaleFactor = previous;
    QPixmap pixmap = pixmapFromImage(image.get(), true);
    if (!pixmap.isNull()) {
        // Makes the icon's logical size independent of the scale: 48 pixels at 1.5 count as 32.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    }
    return icon;
}

}  // namespace

MessageDialog::MessageDialog(const QString& title, const QString& text, QDialogButtonBox::StandardButtons buttons,
                             QWidget* parent)
    : QDialog(parent) {
    m_icon = dialogIcon(this);
    // The customised hints name only the title, so the title bar has no close button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setAttribute(Qt::WA_NativeWindow);
    setModal(true);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(title);
    attachToMainWindow(this);

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_iconLabel = new QLabel(this);
    m_iconLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_textLabel = new QLabel(text, this);
    m_textLabel->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    m_textLabel->setWordWrap(true);
    row->addWidget(m_iconLabel);
    row->addWidget(m_textLabel);
    layout->addLayout(row);
    layout->addStretch(5);
    m_buttons = new QDialogButtonBox(buttons, this);
    layout->addWidget(m_buttons);
    // Any button closes the dialog with its own value: Yes ends exec() with 16384, not with
    // QDialog::Accepted.
    connect(m_buttons, &QDialogButtonBox::clicked, this,
            [this](QAbstractButton* button) { done(static_cast<int>(m_buttons->standardButton(button))); });

    enableMainMenuBar(false);
    m_menuBarGreyed = true;
    // Comes after the labels exist, because it sets the icon label's pixmap.
    applyMetrics();
}

MessageDialog::~MessageDialog() {
    if (m_menuBarGreyed) {
        enableMainMenuBar(true);
    }
}

// Runs at construction and again after each scale change. The sizes are derived from the fixed
// base values and the style sheet is replaced whole, so repeated calls do not add up.
void MessageDialog::applyMetrics() {
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_iconLabel->setPixmap(m_icon.pixmap(QSize(iconSize, iconSize), QIcon::Normal, QIcon::Off));
    setMinimumWidth(scaleByWidgetDpi(250, this));
    setStyleSheet(QStringLiteral("QLabel, QPushButton {\n   font-size: %1px;\n}\n").arg(scaleByWidgetDpi(11, this)));
    updateGeometry();
}

void MessageDialog::showEvent(QShowEvent* event) {
    // A dialog can be shown more than once; the flag keeps it to one beginModal for the one
    // endModal in done().
    if (omUI::WinFakeMainWindow* fake = omUI::WinFakeMainWindow::instance(); fake != nullptr && !m_onModalStack) {
        fake->beginModal(nativeWindowHandle(this));
        m_onModalStack = true;
    }
    QDialog::showEvent(event);
    // The dialog is the timer's context, so the call is dropped if the dialog is destroyed within
    // the 250 ms.
    QTimer::singleShot(250, this, [this] { raise(); });
}

// Button clicks and QDialog's own reject() on Escape both end here. The modal entry is removed
// while the dialog's native window still exists, and the menu bar is enabled before exec() returns
// to the caller.
void MessageDialog::done(int result) {
    if (omUI::WinFakeMainWindow* fake = omUI::WinFakeMainWindow::instance(); fake != nullptr && m_onModalStack) {
        fake->endModal(nativeWindowHandle(this));
    }
    m_onModalStack = false;
    enableMainMenuBar(true);
    m_menuBarGreyed = false;
    QDialog::done(result);
}

bool MessageDialog::event(QEvent* e) {
    if (e->type() == TpQScaleFactorChangedEvent::eventType()) {
        applyMetrics();
    }
    return QDialog::event(e);
}

void MessageDialog::information(QWidget* parent, const QString& title, const QString& text) {
    MessageDialog dialog(title, text, QDialogButtonBox::Ok, parent);
    dialog.exec();
}

bool MessageDialog::question(QWidget* parent, const QString& title, const QString& text) {
    MessageDialog dialog(title, text, QDialogButtonBox::Yes | QDialogButtonBox::No, parent);
    // Escape gives 0 and so counts as No.
    return dialog.exec() == QDialogButtonBox::Yes;
}

// Returns the StandardButton value of the clicked button, or 0 after Escape, which is none of the
// three; callers have to handle it as well.
int MessageDialog::askYesNoCancel(QWidget* parent, const QString& title, const QString& text) {
    MessageDialog dialog(title, text, QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel, parent);
    return dialog.exec();
}

// Registers the information and question dialogs with MessageDialogServices; askYesNoCancel is not
// among them and is called directly.
void installMessageDialog() {
    MessageDialogServices::install({&MessageDialog::information, &MessageDialog::question});
}
