/*
 * Checks omURI mostly with lists of cases: taking an address apart, writing it back, percent
 * coding, resolving references and the helpers for open-url links. Parsing stores the path and
 * fragment decoded but keeps the query raw until getQuery() is called. toString() encodes the path
 * and fragment again, and the round trip cases compare its text with the input. Faults are printed
 * to the standard output only when the report flag is set, so those tests run the call inside
 * capturedStdout().
 */
#include "Platform/URI.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using omString::CString;

// Uses the stored length, so a text with a NUL inside would be compared whole and not just up to
// it.
std::string str(const CString& text) {
    return std::string(text.c_str(), static_cast<std::size_t>(text.length()));
}

// Runs the action with the standard output captured; gives what it wrote.
template <class Action>
std::string capturedStdout(Action action) {
    // GoogleTest allows one capture of the standard output at a time, so the action must not start
    // another.
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

// A part the text does not have is expected as "", never null, because the fields are compared
// with a std::string.
struct Parsed {
    const char* text;
    const char* scheme;
    const char* userInfo;
    const char* host;
    // The port in effect: the number in the text, else the well-known port of the scheme, else 0.
    // "abc" and "-5" count as no number, so ftp gives 21 for them, and 99999 is capped at 65535.
    unsigned port;  // getPort()
    // The port as it was written, kept even when it is no usable number.
    const char* portText;
    const char* path;
    const char* rawQuery;
    const char* fragment;
};

TEST(omURI, ParsesEveryPart) {
    // Scheme and host go to lower case, while the user information keeps its case. A colon after a
    // slash starts no port and ends no scheme, so "a/b:c" is all path. Decoding turns %2F into a
    // plain slash: "/tmp/a%2Fb" is stored as "/tmp/a/b", and the difference is lost.
    const Parsed cases[] = {
        {"FTP://Host:2121/a%20b?x=%41#f%20g", "ftp", "", "host", 2121, "2121", "/a b", "x=%41", "f g"},
        {"ftp://User@Host/", "ftp", "User", "host", 21, "", "/", "", ""},
        {"ftp://a@b@h", "ftp", "b", "h", 21, "", "", "", ""},
        {"ftp://host", "ftp", "", "host", 21, "", "", "", ""},
        {"ftp://host:", "ftp", "", "host", 21, "", "", "", ""},
        {"ftp://host:99999", "ftp", "", "host", 65535, "99999", "", "", ""},
        {"ftp://host:abc", "ftp", "", "host", 21, "abc", "", "", ""},
        {"ftp://host:-5", "ftp", "", "host", 21, "-5", "", "", ""},
        {"ftp://[::1]:81/", "ftp", "", "::1", 81, "81", "/", "", ""},
        {"http://[FE80::1]/x", "http", "", "fe80::1", 80, "", "/x", "", ""},
        {"https://h?q#", "https", "", "h", 443, "", "", "q", ""},
        {"mailto:a@b.c", "mailto", "", "", 0, "", "a@b.c", "", ""},
        {"a/b:c", "", "", "", 0, "", "a/b:c", "", ""},
        {"../x?y#z", "", "", "", 0, "", "../x", "y", "z"},
        {"//u@Host:81/p?q#f", "", "u", "host", 81, "81", "/p", "q", "f"},
        {"//g", "", "", "g", 0, "", "", "", ""},
        {"?only", "", "", "", 0, "", "", "only", ""},
        {"#only", "", "", "", 0, "", "", "", "only"},
        {"file:///tmp/a%2Fb", "file", "", "", 0, "", "/tmp/a/b", "", ""},
    };
    for (const Parsed& c : cases) {
        const omURI uri(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(str(uri.getScheme()), c.scheme);
        EXPECT_EQ(str(uri.getUserInfo()), c.userInfo);
        EXPECT_EQ(str(uri.getHost()), c.host);
        EXPECT_EQ(uri.getPort(), c.port);
        EXPECT_EQ(str(uri.getPortText()), c.portText);
        EXPECT_EQ(str(uri.getPath()), c.path);
        EXPECT_EQ(str(uri.getRawQuery()), c.rawQuery);
        EXPECT_EQ(str(uri.getFragment()), c.fragment);
    }
}

TEST(omURI, PortFieldHoldsWhatTheTextSaid) {
    // getPort() hides the stored port behind the well-known one; the authority shows it.
    EXPECT_EQ(str(omURI("ftp://host:99999").getAuthority()), "host:65535");
    EXPECT_EQ(str(omURI("ftp://host:abc").getAuthority()), "host");
    // 21 is the well-known port of ftp and is left out of the authority; 22 further down is not,
    // so it is written.
    EXPECT_EQ(str(omURI("ftp://host:21").getAuthority()), "host");
    EXPECT_EQ(str(omURI("ftp://[::1]:81/").getAuthority()), "[::1]:81");
    EXPECT_EQ(str(omURI("ftp://User@Host:22").getAuthority()), "User@host:22");
    // Decoded at the time of the call: the stored query is still "x=%41".
    EXPECT_EQ(str(omURI("FTP://Host:2121/a%20b?x=%41#f%20g").getQuery()), "x=A");
}

TEST(omURI, FaultsAreReportedOnlyWhenAsked) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"mailto:", "ERROR: URI scheme must be followed by authority or path.\n"},
        {"ftp://[::1", "ERROR: unterminated IPv6 address.\n"},
        {"http://h/100%", "ERROR: URI encoding: no hex digit following percent sign.\n"},
    };
    for (const Case& c : cases) {
        omURI quiet;
        EXPECT_EQ(capturedStdout([&] { quiet = c.text; }), "") << c.text;
        omURI loud;
        // Has to be set before the assignment, because the faults are reported while the text is
        // being parsed.
        loud.setReportErrors(true);
        EXPECT_EQ(capturedStdout([&] { loud = c.text; }), c.message) << c.text;
        EXPECT_EQ(loud.getFlags(), omURI::kReportErrors) << "assigning a text keeps the flags";
    }
    omURI scheme;
    scheme = "mailto:";
    EXPECT_TRUE(scheme.isEmpty()) << "nothing is stored";
    // An unterminated address costs only the host; the scheme read before it stays. In the case
    // above, a scheme with nothing after it stores nothing at all.
    const omURI ipv6("ftp://[::1");
    EXPECT_EQ(str(ipv6.getScheme()), "ftp");
    EXPECT_EQ(str(ipv6.getHost()), "");
}

TEST(omURI, DecodingStopsAtTheFirstFault) {
    struct Case {
        const char* text;
        const char* decoded;
        const char* message;
    };
    // The last case has no fault and shows that a plus sign stays a plus sign instead of becoming
    // a space.
    const Case cases[] = {
        {"100%", "100", "ERROR: URI encoding: no hex digit following percent sign.\n"},
        {"%4", "", "ERROR: URI encoding: two hex digits must follow percent sign.\n"},
        {"%G1", "", "ERROR: URI encoding: not a hex digit.\n"},
        {"a%4g%41", "a", "ERROR: URI encoding: not a hex digit.\n"},
        {"%41%62+%7e", "Ab+~", ""},
    };
    for (const Case& c : cases) {
        // decode() appends to its output, and what it decoded before a fault stays there:
        // "a%4g%41" leaves "keep:a", and the valid %41 after the fault is not reached.
        CString out("keep:");
        EXPECT_EQ(capturedStdout([&] { omURI::decode(c.text, out, omURI::kReportErrors); }), c.message)
            << c.text;
        EXPECT_EQ(str(out), std::string("keep:") + c.decoded) << c.text;
        CString quiet;
        EXPECT_EQ(capturedStdout([&] { omURI::decode(c.text, quiet, 0); }), "") << c.text;
    }
}

TEST(omURI, EncodingKeepsOnlyWhatThePartAllows) {
    struct Case {
        const char* text;
        // The reserved characters that this part may hold unencoded. A question mark passes in a
        // query but becomes %3F in a path, where it would start the query.
        const char* reserved;
        const char* encoded;
    };
    // Bytes above 7F are encoded one by one, so the two UTF-8 bytes C3 A9 become %C3%A9.
    const Case cases[] = {
        {"a b/c?", omURI::kPathReserved, "a%20b/c%3F"},
        {"a b/c?", omURI::kQueryReserved, "a%20b/c?"},
        {"x#y", omURI::kFragmentReserved, "x#y"},
        {"%<>{}|\\\"^`", omURI::kFragmentReserved, "%25%3C%3E%7B%7D%7C%5C%22%5E%60"},
        {"\x7f\x01\xc3\xa9-._~!$&'()*+,;=:@", omURI::kPathReserved, "%7F%01%C3%A9-._~!$&'()*+,;=:@"},
    };
    for (const Case& c : cases) {
        CString out;
        omURI::encode(c.text, c.reserved, out);
        EXPECT_EQ(str(out), c.encoded) << c.text;
    }
}

TEST(omURI, WritesAddressesBack) {
    omURI uri;
    uri.setScheme("FTP");
    uri.setHost("h");
    // Given without a leading slash; the written address must still have one, or host and path
    // would run together as "hx".
    uri.setPath("x");
    EXPECT_EQ(uri.getPort(), 21);
    EXPECT_EQ(str(uri.toString()), "ftp://h/x");
    uri.setPort(81);
    EXPECT_EQ(str(uri.getPortText()), "81");
    EXPECT_EQ(str(uri.toString()), "ftp://h:81/x");

    omURI file;
    file.setScheme("file");
    file.setPath("/tmp");
    EXPECT_EQ(str(file.toString()), "file:///tmp");

    struct Case {
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {"HTTP://User@Example.COM:80/a%20b/c%3Fd?q=%20#f%20g",
         "http://User@example.com/a%20b/c%3Fd?q=%20#f%20g"},
        {"http://h:8080", "http://h:8080"},
        {"http://h?q", "http://h/?q"},
        {"http://[::1]:81/p", "http://[::1]:81/p"},
        {"mailto:a@b.c", "mailto:a@b.c"},
        {"rel/a%20b?q#f", "rel/a%20b?q#f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(omURI(c.text).toString()), c.written) << c.text;
    }
    // A relative address writes no authority even when it has a host.
    omURI relative("p/q");
    relative.setHost("h");
    EXPECT_EQ(str(relative.toString()), "p/q");
    // The query is written as stored, so its space stays, while the spaces in the path and the
    // fragment become %20.
    EXPECT_EQ(str(omURI("http://h/a b?c d#e f").getPathEtc()), "/a%20b?c d#e%20f");
    EXPECT_EQ(str(omURI("http://h/a?x#y").getPathAndQuery()), "/a?x");
}

TEST(omURI, ConstructorsSettersAndEquality) {
    // The last argument is taken apart and decoded like the end of an address. The constructor
    // with five arguments, used next, does no decoding.
    const omURI a("HTTP", "User@Host:81", "/a%20b?q#f");
    EXPECT_EQ(str(a.toString()), "http://User@host:81/a%20b?q#f");
    EXPECT_EQ(str(a.getPath()), "/a b");

    const omURI raw("http", "host", "/a%20b", "q%20", "f%20");
    EXPECT_EQ(str(raw.getPath()), "/a%20b") << "stored as given";
    EXPECT_EQ(str(raw.getFragment()), "f%20");

    const omURI b("https", "/p?x");
    EXPECT_EQ(str(b.getPortText()), "");
    EXPECT_EQ(b.getPort(), 443);
    EXPECT_EQ(str(b.getPath()), "/p");

    omURI c;
    // setUserInfo(), setPath() and setFragment() take encoded text and store it decoded.
    // setQuery() goes the other way and encodes plain text: "a b#c" is stored as "a%20b%23c".
    c.setUserInfo("a%40b");
    c.setPath("/x%2Fy");
    c.setFragment("%23");
    c.setQuery("a b#c");
    EXPECT_EQ(str(c.getUserInfo()), "a@b");
    EXPECT_EQ(str(c.getPath()), "/x/y");
    EXPECT_EQ(str(c.getFragment()), "#");
    EXPECT_EQ(str(c.getRawQuery()), "a%20b%23c");
    // No check is made here: even "%zz", which is no valid escape, is kept as given.
    c.setRawQuery("%zz");
    EXPECT_EQ(str(c.getRawQuery()), "%zz");
    c.setAuthority("u@H:9");
    EXPECT_EQ(str(c.getUserInfo()), "u");
    EXPECT_EQ(str(c.getHost()), "h");
    EXPECT_EQ(str(c.getPortText()), "9");
    c.setPathEtc("/n?m#o");
    EXPECT_EQ(str(c.getPathEtc()), "/n?m#o");

    // Equality compares the effective port, not the port text or the flags.
    omURI d("http://h:80/p");
    d.setReportErrors(true);
    EXPECT_TRUE(d == omURI("http://h/p"));
    // A text on the right is compared as an address, not letter by letter, so the case of scheme
    // and host does not matter and the missing port counts as 80.
    EXPECT_TRUE(d == "HTTP://H/p");
    EXPECT_TRUE(d != "http://h:81/p");
    EXPECT_FALSE(d == "http://h/p#f");

    const omURI copy(d);
    EXPECT_EQ(copy.getFlags(), 0u) << "a copy starts without flags";
    omURI assigned;
    // Unlike the copy constructor, assigning another omURI takes over its flags. Assigning a text
    // leaves the flags of the target alone.
    assigned = d;
    EXPECT_EQ(assigned.getFlags(), omURI::kReportErrors);

    omURI e("ftp://x/1"), f("http://y/2");
    e.swap(f);
    EXPECT_EQ(str(e.toString()), "http://y/2");
    EXPECT_EQ(str(f.toString()), "ftp://x/1");
    f.clear();
    EXPECT_TRUE(f.isEmpty());
    EXPECT_EQ(f.getPort(), 0);

    omURI empty;
    empty.setUserInfo("u");
    EXPECT_TRUE(empty.isEmpty()) << "user information does not count";
    EXPECT_TRUE(omURI("rel").isRelative());
    EXPECT_TRUE(omURI("http://h").isWellKnownPort());
    EXPECT_FALSE(omURI("http://h:81").isWellKnownPort());
    EXPECT_EQ(omURI("xmpp://h").getPort(), 5222);
    // A scheme without a known port gives 0 when the address names none.
    EXPECT_EQ(omURI("gopher://h").getPort(), 0);
}

TEST(omURI, PathSegmentsSkipEmptyOnes) {
    // The entry already present shows that the segments are appended: "//a/b//c/" adds a, b and c,
    // which makes four.
    std::vector<CString> segments{"kept"};
    omURI("http://h//a/b//c/").getPathSegments(segments);
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(str(segments[1]), "a");
    EXPECT_EQ(str(segments[3]), "c");
}

TEST(omURI, NormalizeRemovesDotSegments) {
    struct Case {
        const char* text;
        const char* path;
    };
    // In "/a/./b/../c/" the single dot goes and ".." takes b with it, leaving "/a/c/". A ".." with
    // nothing left to remove is dropped from an absolute path but kept in a relative one, so
    // "a/../../x" becomes "../x". "./a:b" keeps its dot, because "a:b" alone would read as an
    // address with the scheme a.
    const Case cases[] = {
        {"http://h/a/./b/../c/", "/a/c/"},
        {"http://h/a/..", ""},
        {"http://h/../../x", "/x"},
        {"http://h/a/../../b/./", "/b/"},
        {"../x", "../x"},
        {"a/../../x", "../x"},
        {"./a:b", "./a:b"},
    };
    for (const Case& c : cases) {
        omURI uri(c.text);
        uri.normalize();
        EXPECT_EQ(str(uri.getPath()), c.path) << c.text;
    }
}

// The examples of RFC 3986 sections 5.4.1 and 5.4.2 where the rules here give the same answer.
TEST(omURI, ResolvesReferencesAsTheStandardExamplesDo) {
    struct Case {
        const char* relative;
        const char* resolved;
    };
    const Case cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    // A relative path replaces the last segment of the base, here "d;p": "../g" is joined to
    // "/b/c/../g" and reduced to "/b/g". A reference without a path keeps "/b/c/d;p", and the
    // query q stays only if the reference brings none. Each case builds a new address, so the base
    // can be shared.
    const omURI base("http://a/b/c/d;p?q");
    for (const Case& c : cases) {
        EXPECT_EQ(str(omURI(base, c.relative).toString()), c.resolved) << c.relative;
    }
}

TEST(omURI, ResolvingKeepsOrReplacesThePartsTheRulesSay) {
    omURI ftp("ftp://a/b/c/d;p?q");
    // resolve() changes the object itself. The reference has a path of its own, so the query of
    // the old address goes.
    ftp.resolve(CString("../g"));
    EXPECT_EQ(str(ftp.toString()), "ftp://a/b/g");

    omURI withFragment("http://a/b?q#f");
    withFragment.resolve(CString(""));
    EXPECT_EQ(str(withFragment.toString()), "http://a/b?q") << "path and query kept, fragment cleared";
    // Starts from the result of the call before, so the query q is still there to be kept.
    withFragment.resolve(CString("#s"));
    EXPECT_EQ(str(withFragment.toString()), "http://a/b?q#s");

    // A reference with a host takes the whole authority and keeps the scheme.
    omURI authority("https://u@a:8443/p?q");
    // The path taken from the reference is normalized as well: "/x/../y" ends as "/y".
    authority.resolve(omURI("http://v@b:81/x/../y?z"));
    EXPECT_EQ(str(authority.toString()), "http://v@b:81/y?z");

    // Leading ".." of a reference that comes with a scheme are dropped.
    omURI scheme("http://a/b");
    scheme.resolve(CString("ftp://h/../../x"));
    EXPECT_EQ(str(scheme.toString()), "ftp://h/x");
}

TEST(omURI, LinkHelpers) {
    // The value comes back still encoded and ends at the next ampersand or at the end of the
    // query.
    EXPECT_EQ(str(omURI::getQueryParameter("a=1&url=x%2Fy&b=2", "url")), "x%2Fy");
    EXPECT_EQ(str(omURI::getQueryParameter("myurl=z", "url")), "z");
    EXPECT_EQ(str(omURI::getQueryParameter("url=last", "url")), "last");
    EXPECT_EQ(str(omURI::getQueryParameter("a=1", "url")), "");

    const omURI link("app://host/Help/Open-URL?a=1&url=x%2Fy&b=2");
    // The link is recognised by "Open-URL" in mixed case and below another segment, so neither the
    // letter case nor the leading "/Help" matters.
    EXPECT_TRUE(omURI::isOpenUrl(link));
    // Here the value is decoded, unlike the result of getQueryParameter(): "x%2Fy" becomes "x/y".
    EXPECT_EQ(str(omURI::getOpenUrlTarget(link)), "x/y");
    EXPECT_FALSE(omURI::isOpenUrl(omURI("app://host/open")));
    EXPECT_EQ(capturedStdout([] { omURI::getOpenUrlTarget(omURI("x:/open-url?url=%G")); }), "")
        << "decoded without error reports";

    struct Case {
        const char* text;
        bool numeric;
    };
    // A digit at the start of the last label is enough: "9z" counts as numeric although a letter
    // follows. The empty label after "a." does not count.
    const Case cases[] = {
        {"10.0.0.1", true}, {"a.bc", false}, {"a.", false}, {"abc", false}, {"x.y.9z", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(omURI::lastLabelIsNumeric(c.text), c.numeric) << c.text;
    }
}

}  // namespace
