/*
 * Exercises the web classes and the URL encoding helpers against an HTTP server on the loopback
 * address, so no outside network is needed. The fixture owns the server, and site() picks each
 * answer by path. The fetch tests build an object on such an address, call it, then compare its
 * stored address, size and bytes with what the server sent, or look at the requests the server
 * recorded. The browser test instead routes Qt's URL handlers to a recording object, and the
 * encoder tests compare plain text.
 */
#include "Platform/Web.h"

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Native/tests/LoopbackHttpServer.h"
#include "Base/tests/TestText.h"

namespace {

using omString::CString;
using omString::IString;
using testing_support::HttpAnswer;
using testing_support::HttpExchange;
using testing_support::LoopbackHttpServer;

// Builds from the length and not from the terminator, so a zero byte left in the text would show
// up in a comparison instead of cutting it short.
std::string str(const CString& text) {
    return std::string(text.c_str(), static_cast<std::size_t>(text.length()));
}

// 3000 bytes that differ at every offset modulo 251.
std::string bigBody() {
    std::string body(3000, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) {
        // The remainders run left to right before the addition, so bytes lie between '!' and 'z'
        // and are never zero. Offset 1000 gives 1000 % 251 = 247, 247 % 90 = 67, and '!' + 67 is
        // 'd'. A read misplaced by 1024 bytes would land 20 steps along the 251-byte pattern and
        // fail the comparison.
        body[i] = static_cast<char>('!' + i % 251 % 90);
    }
    return body;
}

// An unknown path gets a 500 that names it, so a mistyped target shows in the fetched text.
HttpAnswer site(const HttpExchange& exchange) {
    const std::string& t = exchange.target;
    if (t == "/page") {
        return {200, {{"Content-Type", "text/html; charset=utf-8"}}, "hello page"};
    }
    if (t == "/big") {
        return {200, {}, bigBody()};
    }
    if (t == "/empty") {
        return {200, {}, ""};
    }
    if (t == "/missing") {
        return {404, {}, "not here"};
    }
    if (t == "/redirect") {
        return {302, {{"Location", "/page"}}, ""};
    }
    // The request itself is plain http; only the Location leaves the web schemes. This tests the
    // check made while following a redirection.
    if (t == "/to-file") {
        return {302, {{"Location", "file:///etc/hostname"}}, ""};
    }
    // The first 1024 bytes are 10 + 1 + 1013, and 476 follow, 1500 in all. Adding the character
    // '\0' appends a real zero byte, where the literal "\0" would append nothing.
    if (t == "/zero") {
        // Chunk one holds a zero byte after ten letters; chunk two has none.
        return {200, {}, std::string(10, 'a') + '\0' + std::string(1013, 'b') + std::string(476, 'c')};
    }
    return {500, {}, "unexpected " + t};
}

// GoogleTest builds a new fixture for each test, so each starts with its own server and an empty
// record of exchanges. The count of two requests in the readText test relies on that.
class omWebTest : public testing::Test {
protected:
    IString address(const std::string& target) const {
        return IString(server.url(target).c_str(), omString::kUTF8Encoding);
    }
    // Takes a port from unusedPort() so that the connection fails, which is a different case from
    // a server that answers with an error status.
    static IString unreachable() {
        return IString(("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unusedPort()) + "/").c_str(),
                       omString::kUTF8Encoding);
    }

    LoopbackHttpServer server{site};
};

TEST_F(omWebTest, OpenFetchesTheAddressAndStoresItAndItsSize) {
    std::unique_ptr<omWeb> web(omWeb::create(IString()));
    char buffer[16];
    // Reading without an open address is an error, -1, and not an end of data, 0.
    EXPECT_EQ(web->readAt(0, buffer, 4), -1) << "nothing open yet";
    EXPECT_EQ(web->size(), 0);

    ASSERT_TRUE(web->open(address("/big")));
    EXPECT_EQ(utf8(web->getAddress()), server.url("/big"));
    EXPECT_EQ(web->size(), 3000);
    const std::string body = bigBody();
    EXPECT_EQ(web->readAt(1000, buffer, 10), 10);
    EXPECT_EQ(std::string(buffer, 10), body.substr(1000, 10));
    // Only 3000 - 2995 = 5 bytes remain, so a request for 10 is cut to 5 and does not fail.
    EXPECT_EQ(web->readAt(2995, buffer, 10), 5);
    EXPECT_EQ(std::string(buffer, 5), body.substr(2995));
    // A position equal to the size is still valid and reads 0 bytes. One past it, a negative
    // position or a negative count gives -1.
    EXPECT_EQ(web->readAt(3000, buffer, 10), 0);
    EXPECT_EQ(web->readAt(3001, buffer, 10), -1);
    EXPECT_EQ(web->readAt(-1, buffer, 10), -1);
    EXPECT_EQ(web->readAt(0, buffer, -1), -1);

    // Every request names the client and asks past any cache.
    const HttpExchange seen = server.exchanges().back();
    EXPECT_EQ(seen.method, "GET");
    // header() yields a pointer that may be null, so the test must stop here before the next line
    // dereferences it.
    ASSERT_NE(seen.header("User-Agent"), nullptr);
    EXPECT_EQ(*seen.header("User-Agent"), "Ormel-omWinWeb");
    ASSERT_NE(seen.header("Pragma"), nullptr);
    EXPECT_EQ(*seen.header("Pragma"), "no-cache");

    web->close();
    EXPECT_EQ(web->readAt(0, buffer, 4), -1);
    EXPECT_EQ(web->size(), 3000) << "the length stays until the next open";
}

TEST_F(omWebTest, AFailedOpenClosesEverything) {
    std::unique_ptr<omWeb> web(omWeb::create(address("/page")));
    ASSERT_TRUE(web->open(address("/page")));
    // The earlier successful open matters: it gives the failing one something to close. The -1
    // from readAt below shows that the old page is no longer readable.
    EXPECT_FALSE(web->open(unreachable()));
    char buffer[4];
    EXPECT_EQ(web->readAt(0, buffer, 4), -1);
    EXPECT_EQ(utf8(web->getAddress()), server.url("/page")) << "a failed open stores nothing";

    // Only http and https are fetched, and redirections cannot lead elsewhere.
    for (const char* other : {"file:///etc/hostname", "ftp://127.0.0.1/", "/etc/hostname", ""}) {
        EXPECT_FALSE(web->open(IString(other, omString::kUTF8Encoding))) << other;
    }
    // The address passes as http, so the refusal has to come from the redirection target.
    EXPECT_FALSE(web->open(address("/to-file")));
}

TEST_F(omWebTest, ReadTextFetchesTheStoredAddressAgain) {
    std::unique_ptr<omWeb> web(omWeb::create(address("/page")));
    // Starting from "old" shows that the result replaces the text and is not appended to it.
    CString text("old");
    EXPECT_TRUE(web->readText(text));
    EXPECT_EQ(str(text), "hello page");
    EXPECT_TRUE(web->readText(text));
    // Two reads make two requests, so the second was not served from a kept copy.
    EXPECT_EQ(server.exchanges().size(), 2u);

    std::unique_ptr<omWeb> empty(omWeb::create(address("/empty")));
    // An empty body counts as failure, yet the text is still cleared: it held "hello page" just
    // before.
    EXPECT_FALSE(empty->readText(text));
    EXPECT_EQ(str(text), "");

    // An error page is content too: the server answered.
    std::unique_ptr<omWeb> missing(omWeb::create(address("/missing")));
    EXPECT_TRUE(missing->readText(text));
    EXPECT_EQ(str(text), "not here");

    std::unique_ptr<omWeb> zero(omWeb::create(address("/zero")));
    EXPECT_TRUE(zero->readText(text));
    // The 1013 letters after the zero byte are lost, but reading goes on with the next chunk.
    EXPECT_EQ(str(text), std::string(10, 'a') + std::string(476, 'c'))
        << "each chunk is text up to a zero byte";

    std::unique_ptr<omWeb> nowhere(omWeb::create(unreachable()));
    text = "old";
    EXPECT_FALSE(nowhere->readText(text));
    EXPECT_EQ(str(text), "");
}

TEST_F(omWebTest, DownloadStoresTheAddressThenReads) {
    std::unique_ptr<omWeb> web(omWeb::create(CString("")));
    CString text;
    EXPECT_TRUE(web->download(CString(server.url("/page").c_str()), text));
    EXPECT_EQ(str(text), "hello page");
    EXPECT_EQ(utf8(web->getAddress()), server.url("/page"));
    // download() also sets the length: "hello page" has 10 bytes.
    EXPECT_EQ(web->size(), 10);
}

TEST_F(omWebTest, RedirectionsAreFollowedAndTheFinalAddressReported) {
    std::unique_ptr<omWeb> web(omWeb::create(address("/redirect")));
    CString text;
    EXPECT_TRUE(web->readText(text));
    EXPECT_EQ(str(text), "hello page");
    // Following a redirection does not replace the stored address with the final one.
    EXPECT_EQ(utf8(web->getAddress()), server.url("/redirect"));

    std::unique_ptr<omWeb> resolver(omWeb::create(address("/big")));
    // resolvedAddress() takes its own argument and leaves the object's stored address and length
    // alone. Failure is reported as an empty string.
    EXPECT_EQ(utf8(resolver->resolvedAddress(address("/redirect"))), server.url("/page"));
    EXPECT_EQ(utf8(resolver->getAddress()), server.url("/big")) << "the stored address stays";
    EXPECT_EQ(resolver->size(), 0);
    EXPECT_EQ(utf8(resolver->resolvedAddress(unreachable())), "");
    EXPECT_EQ(utf8(resolver->resolvedAddress(address("/to-file"))), "");
}

TEST_F(omWebTest, TheProbeOpensAddressesOnItsOwnSession) {
    omWinWeb probe{IString()};
    // openAddress() needs openInternetHandle() first. The failed open further down does not end
    // the session, since /big opens after it.
    EXPECT_FALSE(probe.openAddress(address("/page"))) << "no session yet";
    ASSERT_TRUE(probe.openInternetHandle());
    EXPECT_TRUE(probe.openAddress(address("/page")));
    EXPECT_FALSE(probe.openAddress(unreachable()));
    EXPECT_TRUE(probe.openAddress(address("/big")));
    EXPECT_EQ(probe.size(), 0) << "address and length are not stored";
    EXPECT_EQ(utf8(probe.getAddress()), "");
    char buffer[4];
    // Reading works although size() reports 0, so the stored length does not limit it here.
    EXPECT_EQ(probe.readAt(0, buffer, 4), 4);
}

// Stands in for the desktop's browser: records what it was asked to show.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    QStringList shown;
public slots:
    // Qt calls this by the name "show" through the meta-object, so it must stay a slot with a QUrl
    // parameter, and the class needs Q_OBJECT and the moc include at the end.
    void show(const QUrl& url) { shown << url.toString(); }
};

TEST(omWeb, OnlyWebAddressesReachTheBrowser) {
    BrowserStandIn browser;
    // Handlers are registered for the whole process, so the last loop removes all seven schemes
    // again.
    QDesktopServices::setUrlHandler("http", &browser, "show");
    QDesktopServices::setUrlHandler("https", &browser, "show");
    for (const char* scheme : {"file", "mailto", "javascript", "ftp", "data"}) {
        QDesktopServices::setUrlHandler(scheme, &browser, "show");  // would catch a leak past the filter
    }
    struct Case {
        const char* address;
        bool opens;
    };
    // The scheme is matched without regard to case, and "http:relative" is refused because it
    // names no host.
    const Case cases[] = {
        {"http://example.test/help?topic=1", true},
        {"HTTPS://Example.test/a%20b", true},
        {"file:///etc/passwd", false},
        {"mailto:someone@example.test", false},
        {"javascript:alert(1)", false},
        {"ftp://example.test/", false},
        {"data:text/html,x", false},
        {"/usr/bin/xterm", false},
        {"http:relative", false},
        {"", false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<omWeb> web(omWeb::create(IString(c.address, omString::kUTF8Encoding)));
        // The list grows across cases, so each case is judged by the difference.
        const int before = browser.shown.size();
        testing::internal::CaptureStderr();
        const bool answer = web->openInBrowser();
        const std::string diagnostics = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.opens) << c.address;
        EXPECT_EQ(browser.shown.size() - before, c.opens ? 1 : 0) << c.address;
        EXPECT_EQ(diagnostics.empty(), c.opens) << c.address << ": a refusal is logged";
    }
    // value(0) yields an empty string on an empty list, so a browser that was never called fails
    // the comparison without an out-of-range access.
    EXPECT_EQ(browser.shown.value(0), "http://example.test/help?topic=1");
    for (const char* scheme : {"http", "https", "file", "mailto", "javascript", "ftp", "data"}) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
}

TEST(omPercentEncode, KeepsTheUnreservedSetAndWritesLowerCaseHex) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    // Each UTF-8 byte is escaped by itself, so the three-byte euro sign becomes three escapes. A
    // space becomes %20, not a plus sign, and the apostrophe is escaped although its neighbours
    // !()* are kept.
    const Case cases[] = {
        {"AZaz09!()*-._~", "AZaz09!()*-._~"},
        {"it's", "it%27s"},
        {"a b/c", "a%20b%2fc"},
        {"\xc3\xa9\xe2\x82\xac", "%c3%a9%e2%82%ac"},
        {"%+&=?#\x01\x7f", "%25%2b%26%3d%3f%23%01%7f"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(omPercentEncode(c.text)), c.encoded) << c.text;
    }
    // The explicit length 3 keeps the zero byte inside the text; it must come out as %00 and not
    // end the result.
    EXPECT_EQ(str(omPercentEncode(CString("a\0b", 3))), "a%00b");
}

TEST(omEncodeParameters, JoinsEncodedPairsInKeyOrder) {
    EXPECT_EQ(str(omEncodeParameters({{"b", "2"}, {"a", "1"}})), "a=1&b=2");
    // The empty key sorts first and leaves a bare "=". The & and = inside a value are escaped, so
    // they cannot be taken for separators.
    EXPECT_EQ(str(omEncodeParameters({{"k y", "v&w=x"}, {"", ""}})), "=&k%20y=v%26w%3dx");
    EXPECT_EQ(str(omEncodeParameters({})), "");
}

TEST(omURLEncoder, EncodesUTF8AndDecodesToTheSameText) {
    std::unique_ptr<omURLEncoder> encoder(omURLEncoder::create());
    EXPECT_EQ(utf8(encoder->encode(IString(u"\u00e9 \u00fc/"))), "%c3%a9%20%c3%bc%2f");
    EXPECT_EQ(utf8(encoder->encode(CString("a b"))), "a%20b");
    // decode() leaves the escapes as they are: %c3%a9 does not become a letter.
    EXPECT_EQ(utf8(encoder->decode(IString(u"%c3%a9%20x"))), "%c3%a9%20x");
}

}  // namespace

#include "Web_test.moc"
