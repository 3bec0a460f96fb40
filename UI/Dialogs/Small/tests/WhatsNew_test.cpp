// What's New: the page put together for the default locale with the font size in place of the
// placeholder, a locale without a page leaving the browser empty with the warning naming the path, Learn
// More opening the product's page and only web addresses, and every way out saving the preferences.
#include <sys/stat.h>

#include <QDesktopServices>
#include <QLocale>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include "XML/Preferences.h"
#include "UI/Dialogs/Small/WhatsNew.h"
#include "UI/Dialogs/Small/tests/SmallShots.h"

namespace {

// Global because a Qt message handler is a plain function and has no object to keep its findings
// in.
QStringList g_warnings;

// Keeps the warnings of the dialog's own category and drops every other message, so that counting
// them is not upset by unrelated Qt output.
void collectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && QString::fromLatin1(context.category) == QLatin1String("ui.whatsnew")) {
        g_warnings << text;
    }
}

// QDesktopServices calls its handler by slot name through the meta-object. The class therefore
// needs Q_OBJECT and a slot taking a QUrl, and the .moc file included at the end.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { urls << url; }

public:
    QList<QUrl> urls;
};

std::string preferencesFile() {
    // The preference folder is relative to the per-user data folder.
    return (QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') +
            QString::fromUtf8(TpPreferences::preferenceFolder().path().asUTF8()) +
            QStringLiteral("/userPreferences.xml"))
        .toStdString();
}

// Any failure of stat counts as not existing.
bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

class WhatsNewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler and the default locale belong to the whole process. Both are kept here and
        // put back in TearDown, also when an assertion ends the test early.
        previous = qInstallMessageHandler(collectWarnings);
        g_warnings.clear();
        locale = QLocale();
    }
    void TearDown() override {
        qInstallMessageHandler(previous);
        QLocale::setDefault(locale);
    }
    QtMessageHandler previous = nullptr;
    QLocale locale;
};

TEST_F(WhatsNewTest, ThePageOfEachLocaleAndNoneForOneWithout) {
    struct Case {
        const char* locale;
        const char* heading;  // a piece of its content; null: no page
    };
    // "de_AT" shares its language with "de_DE" but has no page of its own; the dialog does not
    // fall back to the other German page.
    const Case cases[] = {{"en_US", "What's new in Quillstead 9.0"}, {"de_DE", "lang=\"de-DE\""},
                          {"ja_JP", "lang=\"ja-JP\""}, {"de_AT", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Set before the dialog is made, because the page is already chosen and loaded when the
        // constructor returns.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        g_warnings.clear();
        TpQWhatsNewDialog dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("What's New"));
        if (c.heading == nullptr) {
            EXPECT_TRUE(dialog.page().isEmpty());
            EXPECT_TRUE(dialog.textBrowser()->toPlainText().trimmed().isEmpty());
            // An ASSERT, since the next lines read the first entry. The list was emptied for this
            // case, so the one warning comes from this dialog.
            ASSERT_EQ(g_warnings.size(), 1);
            EXPECT_TRUE(g_warnings[0].startsWith(QStringLiteral("could not open welcome content HTML file")));
            EXPECT_TRUE(g_warnings[0].contains(QStringLiteral(":/WhatsNew/Content-de_AT.html")));
            continue;
        }
        EXPECT_TRUE(g_warnings.isEmpty());
        EXPECT_EQ(dialog.fontSize(), 11);  // 96 DPI under the offscreen platform
        EXPECT_TRUE(dialog.page().contains(QString::fromUtf8(c.heading)));
        EXPECT_FALSE(dialog.page().contains(QStringLiteral("FONT SIZE PLACEHOLDER")));
        // The size takes the placeholder's place inside the style rule: 11 gives "font-size: 11px
        // !important;".
        EXPECT_TRUE(dialog.page().contains(QStringLiteral("font-size: 11px !important;\n")));
        EXPECT_TRUE(dialog.page().contains(QStringLiteral("Whats_New_Banner_9.0.png")));
        // The buttons get the same size as the page. The comparison is exact, blanks and line
        // breaks included.
        EXPECT_EQ(dialog.styleSheet(), QStringLiteral("QPushButton { \n   font-size: 11px;\n}\n"));
        if (QString::fromLatin1(c.locale) == QLatin1String("en_US")) {
            dialog.show();
            saveShot(&dialog, "whats-new");
        }
    }
}

TEST_F(WhatsNewTest, LearnMoreOpensTheProductPageAndEveryWayOutSaves) {
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    UrlCatcher catcher;
    // Both schemes go to the catcher, so no browser is opened and an http address would be noticed
    // too. The handlers are removed at the end, before the catcher is destroyed.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    const std::string file = preferencesFile();
    struct Case {
        const char* how;
        int urls;
    };
    for (const Case c : {Case{"OK", 0}, Case{"Learn More", 1}, Case{"close", 0}}) {
        SCOPED_TRACE(c.how);
        // Removed before each case, so that finding the file afterwards proves this dialog wrote
        // it.
        std::remove(file.c_str());
        catcher.urls.clear();
        TpQWhatsNewDialog dialog;
        // exec blocks until the dialog is closed, so the click is queued first and runs once the
        // dialog's event loop does. The captured locals are still alive then, because exec returns
        // within this pass of the loop.
        QTimer::singleShot(0, &dialog, [&] {
            if (QString::fromLatin1(c.how) == QLatin1String("close")) {
                dialog.close();
            } else {
                QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(c.how) == QLatin1String("OK")
                                                                     ? QStringLiteral("btnOK")
                                                                     : QStringLiteral("btnLearnMore")),
                                  Qt::LeftButton);
            }
        });
        dialog.exec();
        EXPECT_TRUE(exists(file)) << "the preferences were not saved";
        // An ASSERT, because the first address is read below. Only Learn More opens one; OK and
        // closing leave the list empty.
        ASSERT_EQ(catcher.urls.size(), c.urls);
        if (c.urls != 0) {
            EXPECT_EQ(catcher.urls[0], TpQWhatsNewDialog::productPage());
            EXPECT_EQ(catcher.urls[0].scheme(), QStringLiteral("https"));
        }
    }
    // Anything but a web address is refused.
    catcher.urls.clear();
    EXPECT_FALSE(TpQWhatsNewDialog::openWebPage(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(TpQWhatsNewDialog::openWebPage(QUrl(QStringLiteral("javascript:alert(1)"))));
    EXPECT_TRUE(TpQWhatsNewDialog::openWebPage(QUrl(QStringLiteral("http://example.org/"))));
    // Of the three addresses just tried, only the http one arrived.
    EXPECT_EQ(catcher.urls.size(), 1);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

}  // namespace

#include "WhatsNew_test.moc"
