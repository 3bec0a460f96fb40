#pragma once
// The contract between the SAX reader (XML/SAXReader.h) and every class that reads XML: the
// attribute list of one start tag, the content handler whose callbacks receive the events, and the
// delegating handler that hands a whole element sub-tree to a child handler.
//
// Every callback answers true to go on and false to stop the parse; a handler that refuses stores
// its reason in errorText first. The reader does no namespace processing: uri and qName arrive
// empty and localName is the name as written, prefix included.

#include "Base/String.h"

#include <vector>

namespace omXML {

// The attributes of one start tag, in document order.
class SAXAttributes {
public:
    virtual ~SAXAttributes();

    // Always -1: attributes are looked up by name through getValue(uri, localName).
    virtual int getIndex(const omString::IString& uri, const omString::IString& localName) const;
    virtual int getIndex(const omString::IString& qName) const;
    virtual int getLength() const = 0;
    // The name at index; empty when index is negative or not below the length.
    virtual omString::IString getLocalName(int index) const = 0;
    // Always empty.
    virtual omString::IString getQName(int index) const;
    virtual omString::IString getType(int index) const;
    virtual omString::IString getType(const omString::IString& uri, const omString::IString& localName) const;
    virtual omString::IString getType(const omString::IString& qName) const;
    virtual omString::IString getURI(int index) const;
    // The value at index; empty when out of range.
    virtual omString::IString getValue(int index) const = 0;
    // With an empty uri: the value of the first attribute whose name equals localName ignoring case,
    // empty when none does. Empty for any other uri. This is the lookup readers use: a missing
    // attribute reads as empty text.
    virtual omString::IString getValue(const omString::IString& uri,
                                       const omString::IString& localName) const = 0;
    // Always empty (there are no qualified names). Note that getValue(u"name") lands here: readers
    // write value(u"name").
    virtual omString::IString getValue(const omString::IString& qName) const;
    // getValue with an empty uri: the value of the attribute name, empty when it is missing.
    omString::IString value(const char16_t* name) const {
        return getValue(omString::IString(), omString::IString(name));
    }
};

// The reader's attribute list: names and values in two parallel arrays. Clearing keeps the strings,
// so a reader that refills the list for every element reuses their storage.
class SAXAttributesImpl : public SAXAttributes {
public:
    SAXAttributesImpl() = default;

    void append(const omString::IString& name, const omString::IString& value);
    // A new last attribute whose name and value the caller fills in.
    void appendSlot(omString::IString*& name, omString::IString*& value);
    void clear() { m_length = 0; }

    int getLength() const override { return m_length; }
    omString::IString getLocalName(int index) const override;
    omString::IString getValue(int index) const override;
    omString::IString getValue(const omString::IString& uri,
                               const omString::IString& localName) const override;
    using SAXAttributes::getValue;

private:
    std::vector<omString::IString> m_names;
    std::vector<omString::IString> m_values;
    int m_length = 0;
};

// Base of every XML-reading class; every default callback does nothing and answers true.
class SAXContentHandler {
public:
    SAXContentHandler() = default;
    SAXContentHandler(const SAXContentHandler&) = delete;
    SAXContentHandler& operator=(const SAXContentHandler&) = delete;
    virtual ~SAXContentHandler();

    virtual bool characters(const omString::IString& text);
    virtual bool endDocument();
    virtual bool endElement(const omString::IString& uri, const omString::IString& localName,
                            const omString::IString& qName);
    virtual bool endPrefixMapping(const omString::IString& prefix);
    virtual bool ignorableWhitespace(const omString::IString& text);
    virtual bool processingInstruction(const omString::IString& target, const omString::IString& data);
    virtual bool skippedEntity(const omString::IString& name);
    virtual bool startDocument();
    virtual bool startElement(const omString::IString& uri, const omString::IString& localName,
                              const omString::IString& qName, const SAXAttributes& attributes);
    virtual bool startPrefixMapping(const omString::IString& prefix, const omString::IString& uri);

    // Why the handler refused an event; empty until it does.
    const omString::IString& errorText() const { return m_errorText; }
    void setErrorText(const omString::IString& text) { m_errorText = text; }

private:
    omString::IString m_errorText;
};

// A handler that reads nested structures by handing the sub-tree of one element at a time to a
// child handler. Subclasses implement the on-slots; the event slots route between the child and
// the on-slots and are not overridden further.
class SAXDelegatingContentHandler : public SAXContentHandler {
public:
    SAXDelegatingContentHandler() = default;
    // Deletes a child still attached (a parse that stopped inside the delegated element).
    ~SAXDelegatingContentHandler() override;

    // The document events keep the base's defaults: they are not forwarded.
    bool characters(const omString::IString& text) override;
    bool endElement(const omString::IString& uri, const omString::IString& localName,
                    const omString::IString& qName) override;
    bool endPrefixMapping(const omString::IString& prefix) override;
    bool ignorableWhitespace(const omString::IString& text) override;
    bool processingInstruction(const omString::IString& target, const omString::IString& data) override;
    bool skippedEntity(const omString::IString& name) override;
    bool startElement(const omString::IString& uri, const omString::IString& localName,
                      const omString::IString& qName, const SAXAttributes& attributes) override;
    bool startPrefixMapping(const omString::IString& prefix, const omString::IString& uri) override;

    // Called once when the element that started the delegation ends; the child is already detached
    // and now belongs to the subclass, which takes its result and deletes it.
    virtual void onDelegateFinished(SAXContentHandler* child) = 0;
    virtual bool onCharacters(const omString::IString& text);
    virtual bool onEndElement(const omString::IString& uri, const omString::IString& localName,
                              const omString::IString& qName) = 0;
    virtual bool onEndPrefixMapping(const omString::IString& prefix);
    virtual bool onIgnorableWhitespace(const omString::IString& text);
    virtual bool onProcessingInstruction(const omString::IString& target, const omString::IString& data);
    virtual bool onSkippedEntity(const omString::IString& name);
    virtual bool onStartElement(const omString::IString& uri, const omString::IString& localName,
                                const omString::IString& qName, const SAXAttributes& attributes) = 0;
    virtual bool onStartPrefixMapping(const omString::IString& prefix, const omString::IString& uri);

    // Attaches child (owned from now on) for the element now starting, which the child does not
    // see: it receives the events after that start tag, its end tag included. False for a null
    // child or while another child is attached.
    bool setDelegate(SAXContentHandler* child);
    // setDelegate, then hands the current start tag to the child. When the child refuses, its
    // errorText is copied here, the child is detached without onDelegateFinished and the caller
    // keeps it; the answer is false.
    bool delegateElement(SAXContentHandler* child, const omString::IString& uri,
                         const omString::IString& localName, const omString::IString& qName,
                         const SAXAttributes& attributes);

    SAXContentHandler* delegate() const { return m_delegate; }
    // The nesting depth inside the delegated element (1 for that element itself); 0 without a child.
    int depth() const { return m_depth; }

private:
    // The child's answer; a refusal brings its errorText up here.
    bool passUp(bool accepted);

    SAXContentHandler* m_delegate = nullptr;
    int m_depth = 0;
};

}  // namespace omXML
