/*
 * Shows the embedded release-note pages in a modal dialog and opens a web page from its second
 * button. The constructor builds the widgets and ends in applyScale, which derives the font size,
 * styles the buttons and has loadContent assemble the page; a scale change event takes the same
 * path again. showEvent and done form a pair around the modal run: the first keeps the window
 * handle it gave to the begin hook in m_modalWindow, the second gives it to the end hook and
 * clears it.
 */
#include "UI/Dialogs/Small/WhatsNew.h"

#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QLocale>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "UI/Dialogs/Framework/DialogHooks.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Dialogs/Small/SmallText.h"
#include "UI/Qt/NativeWindowHelpers.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "XML/Help.h"
#include "XML/Preferences.h"

Q_LOGGING_CATEGORY(whatsNewLog, "ui.whatsnew")

namespace {

QString localized(const char16_t* key) {
    return QString::fromStdString(smallLocalized(key).asUTF8());
}

// The whole file as UTF-8, or false with the warning logged.
bool readPage(const QString& path, const char* warning, QString& out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(whatsNewLog) << warning << path;
        return false;
    }
    out = QString::fromUtf8(file.readAll());
    return true;
}

}  // namespace

TpQWhatsNewDialog::TpQWhatsNewDialog() : QDialog(nullptr) {
    setObjectName(QStringLiteral("TpQWhatsNewDialog"));
    resize(875, 750);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_textBrowser = new QTextBrowser(this);
    m_textBrowser->setObjectName(QStringLiteral("textBrowser"));
    m_textBrowser->setOpenExternalLinks(true);
    layout->addWidget(m_textBrowser);
    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    buttons->addWidget(m_ok);
    m_learnMore = new QPushButton(QStringLiteral("&Learn More"), this);
    m_learnMore->setObjectName(QStringLiteral("btnLearnMore"));
    buttons->addWidget(m_learnMore);
    layout->addLayout(buttons);

    // CustomizeWindowHint turns off the default title bar hints, so the title and the close button
    // have to be named here.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_NativeWindow);
    setWindowModality(Qt::ApplicationModal);
    attachToMainWindow(this);
    setWindowIcon(QIcon());
    setWindowTitle(localized(u"What's New"));
    m_ok->setText(localized(u"OK"));
    m_learnMore->setText(localized(u"Learn More"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // accept comes first, so done has ended the modal state and saved the preferences before the
    // browser is asked to open. The dialog still exists at that point, because showWhatsNew holds
    // it until exec returns.
    connect(m_learnMore, &QPushButton::clicked, this, [this] {
        accept();
        openWebPage(productPage());
    });
    // Has to stay after the creation of m_textBrowser, which loadContent fills.
    applyScale();
}

QUrl TpQWhatsNewDialog::productPage() {
    return QUrl(QString::fromStdString(TpHelp::linkForTopic(omString::IString()).asUTF8()));
}

bool TpQWhatsNewDialog::openWebPage(const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    // An address with the scheme "file", for example, is logged and refused here and does not
    // reach the desktop's URL handler.
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qCWarning(whatsNewLog) << "not a web address, not opened:" << address.toString();
        return false;
    }
    return QDesktopServices::openUrl(address);
}

void TpQWhatsNewDialog::applyScale() {
    // The size is set before loadContent, which writes it into the page.
    m_fontSize = scaleByWidgetDpi(11, this);
    setStyleSheet(QStringLiteral("QPushButton { \n   font-size: %1px;\n}\n").arg(m_fontSize));
    loadContent();
}

void TpQWhatsNewDialog::loadContent() {
    QString header, footer, content;
    // All three pages are needed. The first one that fails ends the chain with its own warning,
    // and m_page and the browser keep what they had. A locale named de_DE reads
    // Content-de_DE.html.
    if (!readPage(QStringLiteral(":/WhatsNew/Header.html"), "could not open welcome header HTML file", header) ||
        !readPage(QStringLiteral(":/WhatsNew/Footer.html"), "could not open welcome footer HTML file", footer) ||
        !readPage(QStringLiteral(":/WhatsNew/Content-%1.html").arg(QLocale().name()),
                  "could not open welcome content HTML file", content)) {
        return;
    }
    QString page = header + content + footer;
    // The marker is itself a CSS comment, so a page is valid with or without it. At size 11 it
    // becomes "font-size: 11px !important;".
    page.replace(QStringLiteral("/* FONT SIZE PLACEHOLDER */"),
                 QStringLiteral("font-size: %1px !important;\n").arg(m_fontSize));
    m_page = page;
    m_textBrowser->setHtml(page);
}

void TpQWhatsNewDialog::showEvent(QShowEvent* event) {
    // Without a begin hook m_modalWindow stays null, and done then skips the end hook too.
    if (auto begin = TpDialogHooks::instance().beginModal) {
        const native::HWND window = nativeWindowHandle(this);
        m_modalWindow = window;
        begin(window);
    }
    QDialog::showEvent(event);
}

void TpQWhatsNewDialog::done(int result) {
    if (m_modalWindow != nullptr) {
        if (auto end = TpDialogHooks::instance().endModal) {
            end(static_cast<native::HWND>(m_modalWindow));
        }
        // Cleared so that a second call of done does not end the same modal state twice.
        m_modalWindow = nullptr;
    }
    // Runs for every result, since OK, Learn More and the close box all finish through done.
    TpPreferences::saveUserPreferences();
    QDialog::done(result);
}

bool TpQWhatsNewDialog::event(QEvent* event) {
    if (event->type() == TpQScaleFactorChangedEvent::eventType()) {
        applyScale();
    }
    return QDialog::event(event);
}

void showWhatsNew() {
    TpQWhatsNewDialog dialog;
    dialog.exec();
}
