// Attribute lookup and the delegation of element sub-trees between content handlers, driven by the
// real reader.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "XML/SAXContentHandler.h"
#include "XML/SAXReader.h"
#include "XMLTestSupport.h"

namespace {

using omString::IString;
using xmltest::RecordingHandler;
using xmltest::utf8;
using Events = std::vector<std::string>;

// The handler is detached before it goes back to the caller, so the reader holds no pointer to it
// while being destroyed. The result is saved first because it has to outlast that step.
bool parse(omXML::SAXContentHandler& handler, const char16_t* document) {
    std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    reader->setContentHandler(&handler);
    const bool result = reader->parseString(document);
    reader->setContentHandler(nullptr);
    return result;
}

TEST(SAXAttributes, LookupByNameIgnoresCaseAndTakesTheFirstMatch) {
    // Records what the lookups return while the attributes are at hand, in the callback, and
    // leaves the comparison until the parse is over.
    struct Probe : omXML::SAXContentHandler {
        std::vector<std::string> seen;
        bool startElement(const IString&, const IString&, const IString&,
                          const omXML::SAXAttributes& a) override {
            const struct {
                // In order these give "first", "first", "7" and two empty strings. The last one
                // has the right name but a namespace that the attribute is not in.
                IString uri, name;
            } lookups[] = {
                {u"", u"name"}, {u"", u"NAME"}, {u"", u"value"}, {u"", u"missing"}, {u"urn:x", u"name"}};
            for (const auto& l : lookups) {
                seen.push_back(utf8(a.getValue(l.uri, l.name)));
            }
            seen.push_back(utf8(a.getValue(IString(u"name"))));  // by qualified name: never
            // Indices just outside the range at both ends must give empty strings, which leaves
            // only the two separators, "||".
            seen.push_back(utf8(a.getValue(-1)) + "|" + utf8(a.getValue(a.getLength())) + "|" +
                           utf8(a.getLocalName(a.getLength())));
            // The length is 3 because XML names are case-sensitive, so Name and name are two
            // attributes. Both index lookups give -1, even for the namespace and name with which
            // getValue finds "first".
            seen.push_back(std::to_string(a.getLength()) + " " + std::to_string(a.getIndex(u"", u"name")) +
                           " " + std::to_string(a.getIndex(u"name")));
            return true;
        }
    } probe;
    ASSERT_TRUE(parse(probe, u"<a Name=\"first\" name=\"second\" VALUE=\"7\"/>"));
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"first", "first", "7", "", "", "", "||", "3 -1 -1"}));
}

// A delegating reader of <group> elements: each group goes to a child that records what it sees.
// The parent records its own on-slots, so the log shows what reached whom and in which order.
class GroupReader : public omXML::SAXDelegatingContentHandler {
public:
    Events log;
    bool viaSetDelegate = false;

    bool onStartElement(const IString& uri, const IString& localName, const IString& qName,
                        const omXML::SAXAttributes& attributes) override {
        if (localName == IString(u"group")) {
            // Allocated here and owned by nobody until onDelegateFinished puts it into a
            // unique_ptr.
            auto* child = new RecordingHandler;
            if (viaSetDelegate) {
                EXPECT_TRUE(setDelegate(child));
                // The first child is still attached, so a second call has to fail and leave it in
                // place.
                EXPECT_FALSE(setDelegate(child)) << "one child at a time";
                return true;
            }
            // Unlike setDelegate, this also passes the start tag on, so the child's log begins
            // with its own group element.
            return delegateElement(child, uri, localName, qName, attributes);
        }
        log.push_back("start " + utf8(localName));
        return true;
    }
    // The end tag of a group goes to the child, so "end group" never appears in this log.
    bool onEndElement(const IString&, const IString& localName, const IString&) override {
        log.push_back("end " + utf8(localName));
        return true;
    }
    bool onCharacters(const IString& text) override {
        log.push_back("text " + utf8(text));
        return true;
    }
    void onDelegateFinished(omXML::SAXContentHandler* child) override {
        // By the time of this call the child is already detached and the depth is back at zero, so
        // the parent may delete the child here.
        EXPECT_EQ(delegate(), nullptr);
        EXPECT_EQ(depth(), 0);
        // The cast holds because onStartElement attaches nothing but RecordingHandler objects.
        std::unique_ptr<RecordingHandler> group(static_cast<RecordingHandler*>(child));
        std::string line = "group:";
        for (const std::string& e : group->events) {
            line += " [" + e + "]";
        }
        log.push_back(line);
    }
};

TEST(SAXDelegatingContentHandler, AChildReadsItsWholeSubTreeAndReturnsBeforeTheNextSibling) {
    // The second group is an empty element and must still give its child both a start and an end
    // event.
    const char16_t* document =
        u"<root>a<group n=\"1\"><item/>t<item><sub/></item></group><after/>b<group n=\"2\"/></root>";
    GroupReader reader;
    ASSERT_TRUE(parse(reader, document));
    // Each group line stands before the event that follows the group in the document, which shows
    // that the child is handed back at its end tag and not later.
    EXPECT_EQ(reader.log, (Events{
                              "start root",
                              "text a",
                              "group: [start group n=1] [start item] [end item] [text t] [start item] "
                              "[start sub] [end sub] [end item] [end group]",
                              "start after",
                              "end after",
                              "text b",
                              "group: [start group n=2] [end group]",
                              "end root",
                          }));

    // A child attached with setDelegate does not see the start tag that attached it.
    GroupReader attached;
    attached.viaSetDelegate = true;
    ASSERT_TRUE(parse(attached, u"<root><group n=\"1\"><item/></group></root>"));
    // Index 1 because "start root" comes first in the log.
    EXPECT_EQ(attached.log[1], "group: [start item] [end item] [end group]");
}

TEST(SAXDelegatingContentHandler, ARefusedStartTagDetachesTheChildAndLeavesItToTheCaller) {
    struct Parent : omXML::SAXDelegatingContentHandler {
        // A member and not a heap object, so it would be wrong for the base class to delete it.
        // After a refusal the child still belongs to the caller.
        RecordingHandler refusing;
        bool onStartElement(const IString& uri, const IString& localName, const IString& qName,
                            const omXML::SAXAttributes& attributes) override {
            if (localName != IString(u"group")) {
                return true;
            }
            refusing.refuseAt = "start group";
            const bool accepted = delegateElement(&refusing, uri, localName, qName, attributes);
            // The refused child must be gone before delegateElement returns, with the depth at
            // zero, as if it had never been attached.
            EXPECT_EQ(delegate(), nullptr);
            EXPECT_EQ(depth(), 0);
            // A null child is refused in the same way as one that rejects its start tag.
            EXPECT_FALSE(delegateElement(nullptr, uri, localName, qName, attributes));
            return accepted;
        }
        bool onEndElement(const IString&, const IString&, const IString&) override { return true; }
        void onDelegateFinished(omXML::SAXContentHandler*) override { ADD_FAILURE() << "never attached"; }
    } parent;
    EXPECT_FALSE(parse(parent, u"<root><group/></root>"));
    // Parent sets no error text of its own, so this one was carried over from the refusing child
    // by delegateElement.
    EXPECT_EQ(utf8(parent.errorText()), "refused");
}

// Three levels: root -> section -> leaf; the leaf refuses text, and its reason reaches the top.
class Level : public omXML::SAXDelegatingContentHandler {
public:
    explicit Level(int level) : m_level(level) {}
    bool onStartElement(const IString& uri, const IString& localName, const IString& qName,
                        const omXML::SAXAttributes& attributes) override {
        // Level 0 hands over "section" and level 1 hands over "leaf"; level 2 delegates nothing.
        // Each child first receives its own start tag, which matches no further step and is
        // accepted.
        if (m_level < 2 && localName == IString(m_level == 0 ? u"section" : u"leaf")) {
            return delegateElement(new Level(m_level + 1), uri, localName, qName, attributes);
        }
        return true;
    }
    bool onEndElement(const IString&, const IString&, const IString&) override { return true; }
    bool onCharacters(const IString& text) override {
        if (m_level == 2 && text == IString(u"bad")) {
            // The reason is set before the refusal is returned, so that it is there to be passed
            // up to the levels above.
            setErrorText(u"leaf refuses bad text");
            return false;
        }
        return true;
    }
    // Reached only when the child's element has ended. After a refusal the child stays attached
    // and is not deleted here.
    void onDelegateFinished(omXML::SAXContentHandler* child) override { delete child; }

private:
    int m_level;
};

TEST(SAXDelegatingContentHandler, TheInnermostReasonOfARefusalComesUpEveryLevel) {
    Level top(0);
    EXPECT_TRUE(parse(top, u"<root><section><leaf>good</leaf></section></root>"));
    EXPECT_TRUE(top.errorText().isEmpty());
    // The stop leaves the chain attached inside the section; the top handler deletes it.
    EXPECT_FALSE(parse(top, u"<root><section><leaf>bad</leaf></section></root>"));
    EXPECT_EQ(utf8(top.errorText()), "leaf refuses bad text");
    // The stopped parse has not detached the section level. The test ends here if the pointer is
    // null, since the next line uses it.
    ASSERT_NE(top.delegate(), nullptr);
    EXPECT_EQ(utf8(top.delegate()->errorText()), "leaf refuses bad text");
}

}  // namespace
