// The SAX reader over libxml2: the event stream a handler sees, stops, diagnostics, missing and
// hostile input.

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "XML/SAXReader.h"
#include "XMLTestSupport.h"

namespace {

using omString::IString;
using xmltest::RecordingHandler;
using xmltest::utf8;
using xmltest::wide;

// Records each diagnostic as "<kind> <line>: <message>" and answers as the standard handler does.
class RecordingErrorHandler : public omXML::SAXErrorHandler {
public:
    std::vector<std::string> reports;
    // Each report overwrites it, so after a parse it holds what the latest report named.
    std::string systemId;

    bool error(const omXML::SAXLocator& locator, const IString& message) override {
        record("error", locator, message);
        return false;
    }
    void fatalError(const omXML::SAXLocator& locator, const IString& message) override {
        record("fatal", locator, message);
    }
    bool warning(const omXML::SAXLocator& locator, const IString& message) override {
        record("warning", locator, message);
        return true;
    }

private:
    // Kind, line and message go into one string, such as "fatal 3: Opening and ending tag
    // mismatch", so a test can check all three with one prefix comparison.
    void record(const char* kind, const omXML::SAXLocator& locator, const IString& message) {
        reports.push_back(std::string(kind) + " " + std::to_string(locator.getLineNumber()) + ": " +
                          utf8(message));
        systemId = utf8(locator.getSystemId());
    }
};

// What one parse left behind, copied out of the handlers, which do not outlive parseText.
struct Parse {
    bool result = false;
    std::vector<std::string> events;
    std::vector<std::string> reports;
};

// Each call makes its own reader and handlers, so no case can inherit state from another. Tests
// that need a file, several parses on one reader or no error handler set up a reader themselves.
Parse parseText(const std::string& document, const std::string& refuseAt = std::string()) {
    std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    RecordingHandler handler;
    handler.refuseAt = refuseAt;
    RecordingErrorHandler errors;
    reader->setErrorHandler(&errors);
    reader->setContentHandler(&handler);
    Parse parse;
    parse.result = reader->parseString(wide(document));
    // Locals are destroyed in reverse order, the handlers before the reader, so the reader is made
    // to let go of this one while it still exists.
    reader->setContentHandler(nullptr);
    parse.events = handler.events;
    parse.reports = errors.reports;
    return parse;
}

using Events = std::vector<std::string>;

// The name labels the trace of a failing case; the document is UTF-8 bytes, which parseText widens
// before the parse.
struct EventCase {
    const char* name;
    const char* document;
    Events expected;  // between startDocument and endDocument
};

TEST(SAXReader, DeliversTheEventsOfWellFormedDocuments) {
    // The lists are compared event by event, so the way text is cut matters: x&amp;y must arrive
    // as three text events, the decoded reference apart from the characters around it.
    const EventCase cases[] = {
        {"text split around an entity", "<a>x&amp;y</a>", {"start a", "text x", "text &", "text y", "end a"}},
        {"prefixes kept, xmlns an attribute",
         "<p:a xmlns:p=\"urn:p\" p:k=\"v\"><p:b/></p:a>",
         {"start p:a xmlns:p=urn:p p:k=v", "start p:b", "end p:b", "end p:a"}},
        {"attribute references decoded, order kept",
         "<a z=\"&lt;&#38;&quot;\" A='1'/>",
         {"start a z=<&\" A=1", "end a"}},
        {"CDATA as text, comments and declarations silent, instructions reported",
         "<?xml version=\"1.0\"?><!DOCTYPE a><!-- note --><a><![CDATA[<b>&]]><?tool run?></a>",
         {"start a", "text <b>&", "pi tool run", "end a"}},
        {"white space between elements is text",
         "<a>\n <b/>\n</a>",
         {"start a", "text \n ", "start b", "end b", "text \n", "end a"}},
        {"non-ASCII text read to its end",
         "<a n=\"\xC3\xA4\">\xE6\x97\xA5\xE6\x9C\xAC \xE2\x82\xAC</a>",
         {"start a n=\xC3\xA4", "text \xE6\x97\xA5\xE6\x9C\xAC \xE2\x82\xAC", "end a"}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Parse parse = parseText(c.document);
        EXPECT_TRUE(parse.result);
        // The table is const, hence the copy; the two document events frame every case and are
        // added here instead of being repeated in each row.
        Events expected = c.expected;
        expected.insert(expected.begin(), "startDocument");
        expected.push_back("endDocument");
        EXPECT_EQ(parse.events, expected);
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on the empty vector of a passing case.
        EXPECT_TRUE(parse.reports.empty()) << parse.reports.front();
    }
}

// The refused event is itself recorded, so the list ends with it, and neither the end of b nor
// endDocument follows. A refusal gives a false result but no report, which tells it apart from a
// fault in the document.
TEST(SAXReader, AHandlerRefusalStopsEveryLaterEvent) {
    const Parse parse = parseText("<a><b/><c>text</c></a>", "start b");
    EXPECT_FALSE(parse.result);
    // The extra parentheses keep the commas between the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(parse.events, (Events{"startDocument", "start a", "start b"}));
    EXPECT_TRUE(parse.reports.empty());
}

TEST(SAXReader, DocumentsThatAreNotWellFormedGiveAFatalReport) {
    // Each message is only the beginning of the expected report. In the second case the line is 3,
    // where the closing tag of a meets the open b, and not 2, where b was opened.
    const struct {
        const char* document;
        const char* message;
    } cases[] = {
        {"<a>&nope;</a>", "fatal 1: Entity 'nope' not defined"},
        {"<a>\n<b>\n</a>", "fatal 3: Opening and ending tag mismatch: b line "},
        {"<a x=\"1\" x=\"2\"/>", "fatal 1: Attribute x redefined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        const Parse parse = parseText(c.document);
        EXPECT_FALSE(parse.result);
        // A fatal assertion, because front() on an empty vector is undefined and the lines below
        // depend on it.
        ASSERT_FALSE(parse.reports.empty());
        // With a start position of 0, rfind can match at the very beginning alone: 0 means the
        // report starts with the message, npos that it does not.
        EXPECT_EQ(parse.reports.front().rfind(c.message, 0), 0u) << parse.reports.front();
        EXPECT_EQ(parse.reports.size(), 1u) << "nothing is delivered after a fatal report";
    }
}

TEST(SAXReader, TheStandardErrorHandlerPrintsOneLinePerReport) {
    RecordingHandler handler;
    std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    // The standard handler is given the content handler so that it can find an error text set
    // there, which the second half of this test relies on.
    omXML::SAXErrorHandler errors(&handler);
    reader->setErrorHandler(&errors);
    reader->setContentHandler(&handler);

    testing::internal::CaptureStdout();
    // The reference stands on the second line, hence "(2)". A parse from a string prints nothing
    // before the parenthesis, where a parse of a preference file prints the path.
    EXPECT_FALSE(reader->parseString(u"<a>\n&nope;</a>"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(2): fatal error: Entity 'nope' not defined\n");

    // A reason the content handler gave stands in for the parser's message.
    handler.setErrorText(u"brush preset without a name");
    testing::internal::CaptureStdout();
    // The closing tag of a meets an open b, a fault the parser has its own words for; the text set
    // above must replace those words while the line number stays.
    EXPECT_FALSE(reader->parseString(u"<a><b></a>"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(1): fatal error: brush preset without a name\n");
}

TEST(SAXReader, FileParsesNameThePathInTheirReports) {
    xmltest::ScratchFolder folder;
    // The blank checks that the path comes back as it was given: a URI form would carry %20 and
    // fail the comparison with path below.
    const std::string path = folder.file("with blank.xml");
    xmltest::writeFile(path, "<a>\n<b>\r\n</c></a>");
    std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    RecordingHandler handler;
    RecordingErrorHandler errors;
    reader->setErrorHandler(&errors);
    reader->setContentHandler(&handler);
    EXPECT_FALSE(reader->parseFile(wide(path)));
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].substr(0, 8), "fatal 3:");
    EXPECT_EQ(errors.systemId, path);

    // The same reader and path with a well-formed document: the failed parse must not hold back
    // the next one.
    xmltest::writeFile(path, "<a>\r\n<b/>\r\n</a>");
    EXPECT_TRUE(reader->parseFile(wide(path)));
}

TEST(SAXReader, MissingEmptyAndUnreadableInputCallNoHandler) {
    xmltest::ScratchFolder folder;
    xmltest::writeFile(folder.file("empty.xml"), "");
    // The last input is a folder, a path that exists but has no document to read.
    const std::string inputs[] = {folder.file("missing.xml"), folder.file("empty.xml"), folder.path()};
    for (const std::string& path : inputs) {
        SCOPED_TRACE(path);
        std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
        RecordingHandler handler;
        reader->setContentHandler(&handler);
        EXPECT_FALSE(reader->parseFile(wide(path)));
        // Not even startDocument may arrive, so a handler cannot mistake such an input for a
        // document that began and then broke off.
        EXPECT_TRUE(handler.events.empty());
    }
    const Parse empty = parseText("");
    EXPECT_FALSE(empty.result);
    EXPECT_TRUE(empty.events.empty());

    std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    EXPECT_FALSE(reader->parseString(u"<a/>")) << "a parse needs a content handler";
}

TEST(SAXReader, ALongMessageIsCutWithoutSplittingACharacter) {
    // The entity name alone is 400 bytes of two-byte characters.
    std::string name;
    for (int i = 0; i < 200; ++i) {
        name += "\xC3\xA9";
    }
    const Parse parse = parseText("<a>&" + name + ";</a>");
    ASSERT_EQ(parse.reports.size(), 1u);
    const std::string message = parse.reports[0].substr(std::string("fatal 1: ").size());
    // "Entity '" takes 8 bytes and each character 2, so a cut at 255 bytes would fall inside the
    // 124th character, and 8 + 123 * 2 = 254 bytes remain. The lower bound shows that no more than
    // the broken character is given up.
    EXPECT_LE(message.size(), 255u);
    EXPECT_GE(message.size(), 253u);
    EXPECT_EQ(message.rfind("Entity '\xC3\xA9", 0), 0u);
    EXPECT_EQ(wide(message).find(u'\xFFFD'), -1) << "no replacement character for a cut sequence";
}

// The UTF-8 events: names, attributes (decoded) and text as bytes, no document events, text only where
// the handler wants it, a refusal stops, and the same reader then parses for a content handler again.
TEST(SAXReader, Utf8EventsCarryTheBytesAndTextOnlyWhereWanted) {
    // Decides at each tag whether the text that follows is wanted, and writes each event as one
    // line. Throwing, further down, builds on it.
    struct Bytes : omXML::SAXUtf8Handler {
        std::vector<std::string> events;
        std::string refuseAt;
        bool startElement(std::string_view name, const omXML::SAXUtf8Attributes& attributes) override {
            // Text is wanted inside "t" elements alone.
            setWantsText(name == "t");
            std::string line = "start " + std::string(name);
            // The attributes are walked by index until has() says no. An empty value still counts
            // as an attribute, so e='' adds " e=".
            for (std::size_t i = 0; attributes.has(i); ++i)
                line += " " + std::string(attributes.name(i)) + "=" + std::string(attributes.value(i));
            return record(line);
        }
        bool endElement(std::string_view name) override {
            // The wish made at the start of t would otherwise outlast it, and the "dropped < text"
            // behind its end tag would show up among the events.
            setWantsText(false);
            return record("end " + std::string(name));
        }
        // Text may come in pieces (around references, even inside a character): joined here.
        bool characters(std::string_view text) override {
            // A piece is appended while the last event is text, so the content of the first t,
            // with its reference and CDATA section, becomes one event; a tag in between starts a
            // new one. An appended piece is not compared with refuseAt.
            if (!events.empty() && events.back().rfind("text ", 0) == 0) {
                events.back() += text;
                return true;
            }
            return record("text " + std::string(text));
        }
        // The event is stored before the comparison, so a refused one is the last in the list.
        // refuseAt has to equal the whole line, attributes included.
        bool record(const std::string& line) {
            events.push_back(line);
            return line != refuseAt;
        }
    };
    xmltest::ScratchFolder folder;
    const std::string path = folder.file("bytes.xml");
    xmltest::writeFile(path, "<?xml version=\"1.0\"?><?pi data?><a x=\"1\" caf\xC3\xA9=\"&lt;\xC3\xA9&#65;\" e=''>\n  <t>caf\xC3\xA9 &amp; <![CDATA[<b>]]></t>\n"
                             "  dropped &lt; text<u>dropped</u><t/></a>");
    std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    Bytes bytes;
    ASSERT_TRUE(reader->parseFileUtf8(wide(path), bytes)) << "no content handler is needed";
    // The literal is split before the A because a hex escape takes in every hex digit that
    // follows, and \xA9A would be read as one. That A is the decoded &#65;.
    EXPECT_EQ(bytes.events, (Events{"start a x=1 caf\xC3\xA9=<\xC3\xA9" "A e=", "start t", "text caf\xC3\xA9 & <b>",
                                    "end t", "start u", "end u", "start t", "end t", "end a"}));

    bytes.events.clear();
    bytes.refuseAt = "start u";
    EXPECT_FALSE(reader->parseFileUtf8(wide(path), bytes));
    EXPECT_EQ(bytes.events.back(), "start u");

    RecordingHandler handler;
    reader->setContentHandler(&handler);
    EXPECT_TRUE(reader->parseFile(wide(path)));
    // "dropped" is the whole content of u, so it forms an event of its own here, although the
    // UTF-8 parses above left it out.
    EXPECT_NE(std::find(handler.events.begin(), handler.events.end(), "text dropped"), handler.events.end())
        << "a later parse hands every text to its content handler";

    // refuseAt still names "start u", but this document has no u, so the false result comes from
    // the mismatched tags.
    xmltest::writeFile(path, "<a><b></a>");
    EXPECT_FALSE(reader->parseFileUtf8(wide(path), bytes));

    // Records the event through Bytes and then throws while libxml2, a C library, is in the middle
    // of its callback; the reader has to bring the exception to the caller.
    struct Throwing : Bytes {
        bool startElement(std::string_view name, const omXML::SAXUtf8Attributes& attributes) override {
            Bytes::startElement(name, attributes);
            throw std::runtime_error("refused");
        }
    } throwing;
    // The file is still the malformed one, but the exception comes at its first start tag, before
    // the parser reaches the fault.
    EXPECT_THROW(reader->parseFileUtf8(wide(path), throwing), std::runtime_error);
    handler.events.clear();
    EXPECT_TRUE(reader->parseString(u"<a>text</a>"));
    EXPECT_EQ(handler.events, (Events{"startDocument", "start a", "text text", "end a", "endDocument"}))
        << "after an exception the content handler has the events again";
}

TEST(SAXReader, OneReaderParsesDocumentsInTurn) {
    std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    RecordingHandler handler;
    handler.refuseAt = "start b";
    reader->setContentHandler(&handler);
    EXPECT_FALSE(reader->parseString(u"<a><b/></a>"));
    handler.refuseAt.clear();
    handler.events.clear();
    EXPECT_TRUE(reader->parseString(u"<a><b/></a>")) << "a stop holds for one parse only";
    // Six are startDocument, the start and end of both a and b, and endDocument.
    EXPECT_EQ(handler.events.size(), 6u);
}

TEST(SAXReader, AnExceptionOfAHandlerLeavesTheParseAndTheReaderUsable) {
    struct Throwing : RecordingHandler {
        bool startElement(const IString& uri, const IString& localName, const IString& qName,
                          const omXML::SAXAttributes& attributes) override {
            // Recorded before the throw, so that "start b" is the last event the test finds.
            RecordingHandler::startElement(uri, localName, qName, attributes);
            if (localName == IString(u"b")) {
                throw std::runtime_error("handler failure");
            }
            return true;
        }
    } handler;
    std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    reader->setContentHandler(&handler);
    // The c behind b is the probe: an event for it would take the place of "start b" at the end of
    // the list.
    EXPECT_THROW(reader->parseString(u"<a><b/><c/></a>"), std::runtime_error);
    EXPECT_EQ(handler.events.back(), "start b") << "no event after the exception";
    handler.events.clear();
    // Without a b in the document the same handler throws nothing, so the result depends on the
    // reader alone.
    EXPECT_TRUE(reader->parseString(u"<a><c/></a>"));
}

// Nothing from outside the document is ever read or expanded: declared entities are not stored,
// external entities and DTDs are never loaded, the network is never asked.
TEST(SAXReader, HostileDocumentsAreRefusedWithoutExpansion) {
    xmltest::ScratchFolder folder;
    // The marker word stands in these two files and in none of the documents, so an event
    // containing it would prove that a file was read.
    xmltest::writeFile(folder.file("secret.txt"), "S3CRET");
    xmltest::writeFile(folder.file("secret.dtd"), "<!ENTITY leak \"S3CRET\">");
    // Each level names the one before it ten times, so l9 would unfold to 10^9 copies of "lol",
    // three billion bytes, from a document of less than a kilobyte.
    std::string laughs = "<!DOCTYPE a [<!ENTITY l0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) {
            laughs += "&l" + std::to_string(i - 1) + ";";
        }
        laughs += "\">";
    }
    laughs += "]><a>&l9;</a>";
    // After the nested entities come a file as an external entity, a file as the external DTD, the
    // same DTD through a parameter entity, and an undeclared reference inside an attribute.
    const std::string documents[] = {
        laughs,
        "<!DOCTYPE a [<!ENTITY leak SYSTEM \"file://" + folder.file("secret.txt") + "\">]><a>&leak;</a>",
        "<!DOCTYPE a SYSTEM \"file://" + folder.file("secret.dtd") + "\"><a>&leak;</a>",
        "<!DOCTYPE a [<!ENTITY % dtd SYSTEM \"file://" + folder.file("secret.dtd") +
            "\"> %dtd;]><a>&leak;</a>",
        "<a v=\"&leak;\"/>",
    };
    for (const std::string& document : documents) {
        SCOPED_TRACE(document.substr(0, 60));
        const auto start = std::chrono::steady_clock::now();
        const Parse parse = parseText(document);
        EXPECT_FALSE(parse.result);
        // The parse fails, but events delivered before that point could already carry the text, so
        // each one is searched.
        for (const std::string& event : parse.events) {
            EXPECT_EQ(event.find("S3CRET"), std::string::npos);
            EXPECT_EQ(event.find("lol"), std::string::npos);
        }
        // The events show any expansion; the clock only bounds a parser that would hang, far beyond a
        // loaded machine's slowest run.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    }

    // An external DTD on the network is simply not fetched.
    const Parse remote = parseText("<!DOCTYPE a SYSTEM \"http://192.0.2.1/never.dtd\"><a>ok</a>");
    // Nothing in this document refers to an entity, so leaving out the DTD is no fault; the
    // documents above fail because they do.
    EXPECT_TRUE(remote.result);
    EXPECT_EQ(remote.events, (Events{"startDocument", "start a", "text ok", "end a", "endDocument"}));
}

// libxml2 builds a document of its own for declarations it meets; a parse that ends early must
// free it too. Heap use stays flat over many such parses (LeakSanitizer checks the same in the
// sanitizer build, where mallinfo2 reports nothing).
TEST(SAXReader, ADocumentEndingInsideItsDeclarationsLeavesNothingBehind) {
    // The first text breaks off within an entity declaration, the second within the internal
    // subset, and the third after it, with a still open.
    const std::string documents[] = {
        "<?l?><!DOCTYPE[<!ENTITYl",
        "<!DOCTYPE a [<!ENTITY e \"x\">",
        "<!DOCTYPE a [<!ENTITY e \"x\"><!ELEMENT a ANY>]><a>",
    };
    // Without an error handler the first fault does not stop the parse, which then goes on into the
    // declarations.
    RecordingErrorHandler errors;
    // The casts give both elements the same pointer type, without which the type of the braced
    // list could not be deduced.
    for (omXML::SAXErrorHandler* errorHandler :
         {static_cast<omXML::SAXErrorHandler*>(nullptr), static_cast<omXML::SAXErrorHandler*>(&errors)}) {
        std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
        // The plain handler, because the recording one would collect events and so raise the heap
        // count by itself.
        omXML::SAXContentHandler handler;
        reader->setErrorHandler(errorHandler);
        reader->setContentHandler(&handler);
        for (const std::string& document : documents) {
            SCOPED_TRACE(document + (errorHandler ? " with an error handler" : ""));
            // This parse also gets one-time allocations done before the heap is measured.
            EXPECT_FALSE(reader->parseString(wide(document)));
            const std::size_t before = mallinfo2().uordblks;
            for (int i = 0; i < 200; ++i) {
                reader->parseString(wide(document));
                // The strings of the reports would otherwise pile up and be counted as growth.
                errors.reports.clear();
            }
            const std::size_t after = mallinfo2().uordblks;
            // 64 KiB over 200 parses allows about 327 bytes for each. Adding to before, instead of
            // subtracting it from after, keeps the unsigned values from wrapping when the heap has
            // shrunk.
            EXPECT_LT(after, before + 64 * 1024) << "grew by " << after - before << " bytes";
        }
    }
    // This document is complete, so its reference to e is what makes the parse fail.
    const Parse declared = parseText("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>");
    EXPECT_FALSE(declared.result) << "a declared entity is still not expanded";
}

// libxml2 writes some faults (encodings, files it cannot open) to its generic channel, the standard
// error stream; a reader reports only through its error handler.
TEST(SAXReader, NothingIsWrittenOnTheStandardErrorStream) {
    xmltest::ScratchFolder folder;
    xmltest::writeFile(folder.file("euc.xml"), "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><a>\xff\xfe</a>");
    // 0x81 opens a two-byte Shift_JIS character, and the < after it cannot be the second byte.
    xmltest::writeFile(folder.file("sjis.xml"), "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\x81</a>");
    xmltest::writeFile(folder.file("utf8.xml"), "<a>\xff\xfe</a>");
    const std::string paths[] = {folder.file("euc.xml"), folder.file("sjis.xml"), folder.file("utf8.xml"),
                                 folder.file("missing.xml"), folder.path()};
    for (const bool withHandler : {false, true}) {
        for (const std::string& path : paths) {
            SCOPED_TRACE(path + (withHandler ? " with a handler" : " without a handler"));
            std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
            RecordingHandler handler;
            RecordingErrorHandler errors;
            reader->setErrorHandler(withHandler ? &errors : nullptr);
            reader->setContentHandler(&handler);
            // The capture begins just before the parse and ends right after it, so whatever it
            // holds was written by this parse.
            testing::internal::CaptureStderr();
            EXPECT_FALSE(reader->parseFile(wide(path)));
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        }
    }
    testing::internal::CaptureStderr();
    EXPECT_TRUE(parseText("<a>fine</a>").result) << "the usual channel is back after a parse";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// parseString hands libxml2 text that is already decoded: the declared encoding is not applied again.
TEST(SAXReader, TextIgnoresTheEncodingItsDeclarationNames) {
    // If the first declaration were applied, the bytes C3 A9 would be read as two ISO-8859-1
    // characters instead of one. The last name is no encoding at all and must not raise a report
    // either.
    const struct {
        const char* document;
        const char* text;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xC3\xA9</r>", "\xC3\xA9"},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>\xE2\x82\xAC</r>", "\xE2\x82\xAC"},
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r>\xE6\x97\xA5</r>", "\xE6\x97\xA5"},
        {"<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><r>x</r>", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        const Parse parse = parseText(c.document);
        EXPECT_TRUE(parse.result);
        EXPECT_EQ(parse.events, (Events{"startDocument", "start r", std::string("text ") + c.text, "end r",
                                        "endDocument"}));
        EXPECT_TRUE(parse.reports.empty()) << parse.reports.front();
    }

    // A file is still read in the encoding it declares.
    xmltest::ScratchFolder folder;
    // The lone byte E9 is a character in ISO-8859-1 but malformed as UTF-8, so the two bytes
    // expected below can only come from decoding by the declaration.
    xmltest::writeFile(folder.file("latin1.xml"),
                       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>");
    std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    RecordingHandler handler;
    reader->setContentHandler(&handler);
    EXPECT_TRUE(reader->parseFile(wide(folder.file("latin1.xml"))));
    // Index 2 follows startDocument and "start r".
    EXPECT_EQ(handler.events[2], "text \xC3\xA9");
}

}  // namespace
