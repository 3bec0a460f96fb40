// Help links: each topic key's page, exact keys only, and the page handed to the browser.

#include "XML/Help.h"

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>
#include "Base/tests/TestText.h"

namespace {

using omString::IString;

// Stands in for the desktop's browser.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    // Grows by one entry for each URL handed over, in call order, so one comparison checks the
    // pages and their order.
    QStringList shown;
public slots:
    // Qt finds this slot by the name given to setUrlHandler as a string, so a rename here shows up
    // only at run time.
    void show(const QUrl& url) { shown << url.toString(); }
};

TEST(TpHelp, TopicsMapToTheirPages) {
    const std::string home = utf8(TpHelp::linkForTopic(u"home"));
    const std::string pages[] = {
        utf8(TpHelp::linkForTopic(u"blog")),
        utf8(TpHelp::linkForTopic(TpHelp::kApplicationHelpDocument)),
        utf8(TpHelp::linkForTopic(u"free brushes")),
        utf8(TpHelp::linkForTopic(TpHelp::kFlipbookHelp)),
        home,
    };
    // Each page is compared with the earlier ones only, so five pages make ten comparisons and no
    // page meets itself.
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        // A search limited to position 0 can match only at the start, which makes this a prefix
        // test.
        EXPECT_EQ(pages[i].rfind("https://", 0), 0u) << pages[i];
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(pages[i], pages[j]) << "each topic has a page of its own";
        }
    }
    EXPECT_EQ(utf8(TpHelp::kFlipbookHelp), "flipbook help");
    EXPECT_EQ(utf8(TpHelp::kApplicationHelpDocument), "application help document");
    for (const char16_t* key : {u"area", u"ask questions", u"beta", u"design", u"subscribe", u"bug",
                                u"support", u"Blog", u"blog ", u"Flipbook Help", u"", u"unknown"}) {
        EXPECT_EQ(utf8(TpHelp::linkForTopic(key)), home) << utf8(key);
    }
}

TEST(TpHelp, OpeningATopicHandsItsPageToTheBrowser) {
    BrowserStandIn browser;
    QDesktopServices::setUrlHandler("https", &browser, "show");
    QDesktopServices::setUrlHandler("http", &browser, "show");
    // A file URL that got past openURL would land in the shown list and fail the comparison below.
    QDesktopServices::setUrlHandler("file", &browser, "show");

    EXPECT_TRUE(TpHelp::openTopic(u"blog"));
    // The capital makes this an unknown key, yet the call still succeeds with the home page.
    EXPECT_TRUE(TpHelp::openTopic(u"Blog"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(TpHelp::openURL(u"file:///etc/passwd")) << "web pages only";
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(browser.shown, (QStringList{QString::fromStdString(utf8(TpHelp::linkForTopic(u"blog"))),
                                          QString::fromStdString(utf8(TpHelp::linkForTopic(u"home")))}));

    // The registrations are application-wide and point at a local object, so they end with the
    // test.
    for (const char* scheme : {"https", "http", "file"}) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
}

}  // namespace

#include "Help_test.moc"
