/*
 * Supplies the default answers of the XML event interfaces, an attribute list that reuses its
 * storage, and the routing that lends one element's sub-tree to a child handler. While a child is
 * attached, events go to it and its refusals are copied up; otherwise they reach the subclass
 * through the on-slots. A depth counter, raised by start tags and lowered by end tags, finds the
 * end tag that closes the delegation. The child pointer and the counter change together: without a
 * child the depth is 0.
 */
#include "XML/SAXContentHandler.h"

#include "XML/ValueText.h"

namespace omXML {

using omString::IString;

// --- SAXAttributes -------------------------------------------------------------------------------

SAXAttributes::~SAXAttributes() = default;

int SAXAttributes::getIndex(const IString&, const IString&) const {
    return -1;
}
int SAXAttributes::getIndex(const IString&) const {
    return -1;
}
IString SAXAttributes::getQName(int) const {
    return IString();
}
IString SAXAttributes::getType(int) const {
    return IString();
}
IString SAXAttributes::getType(const IString&, const IString&) const {
    return IString();
}
IString SAXAttributes::getType(const IString&) const {
    return IString();
}
IString SAXAttributes::getURI(int) const {
    return IString();
}
IString SAXAttributes::getValue(const IString&) const {
    return IString();
}

// The arguments must not refer to strings held in this list, because appendSlot may grow the
// vectors and move them before the copy is made.
void SAXAttributesImpl::append(const IString& name, const IString& value) {
    IString* n = nullptr;
    IString* v = nullptr;
    appendSlot(n, v);
    *n = name;
    *v = value;
}

// Both pointers stay valid only until a later call grows the vectors. A reused slot still holds
// its old text, so the caller must assign name and value both.
void SAXAttributesImpl::appendSlot(IString*& name, IString*& value) {
    const std::size_t index = static_cast<std::size_t>(m_length);
    // The vectors grow only when every stored slot is in use. After three attributes and a clear,
    // the length is 0 and the size 3, so the next three calls reuse slots 0 to 2 and the fourth
    // adds one.
    if (index == m_names.size()) {
        m_names.emplace_back();
        m_values.emplace_back();
    }
    ++m_length;
    name = &m_names[index];
    value = &m_values[index];
}

IString SAXAttributesImpl::getLocalName(int index) const {
    return index >= 0 && index < getLength() ? m_names[static_cast<std::size_t>(index)] : IString();
}

IString SAXAttributesImpl::getValue(int index) const {
    return index >= 0 && index < getLength() ? m_values[static_cast<std::size_t>(index)] : IString();
}

IString SAXAttributesImpl::getValue(const IString& uri, const IString& localName) const {
    if (!uri.isEmpty()) {
        return IString();
    }
    // The bound is m_length, not the vector size: slots beyond it may hold attributes of an
    // earlier element.
    for (std::size_t i = 0; i < static_cast<std::size_t>(m_length); ++i) {
        if (equalsIgnoreCase(m_names[i], localName)) {
            return m_values[i];
        }
    }
    return IString();
}

// --- SAXContentHandler ---------------------------------------------------------------------------

SAXContentHandler::~SAXContentHandler() = default;

bool SAXContentHandler::characters(const IString&) {
    return true;
}
bool SAXContentHandler::endDocument() {
    return true;
}
bool SAXContentHandler::endElement(const IString&, const IString&, const IString&) {
    return true;
}
bool SAXContentHandler::endPrefixMapping(const IString&) {
    return true;
}
bool SAXContentHandler::ignorableWhitespace(const IString&) {
    return true;
}
bool SAXContentHandler::processingInstruction(const IString&, const IString&) {
    return true;
}
bool SAXContentHandler::skippedEntity(const IString&) {
    return true;
}
bool SAXContentHandler::startDocument() {
    return true;
}
bool SAXContentHandler::startElement(const IString&, const IString&, const IString&, const SAXAttributes&) {
    return true;
}
bool SAXContentHandler::startPrefixMapping(const IString&, const IString&) {
    return true;
}

// --- SAXDelegatingContentHandler -----------------------------------------------------------------

SAXDelegatingContentHandler::~SAXDelegatingContentHandler() {
    // Detaching sets the pointer to null, so a child already handed back is not deleted here.
    delete m_delegate;
}

// Needs an attached child, since a refusal reads its error text; callers therefore detach only
// afterwards.
bool SAXDelegatingContentHandler::passUp(bool accepted) {
    if (!accepted) {
        setErrorText(m_delegate->errorText());
    }
    return accepted;
}

bool SAXDelegatingContentHandler::characters(const IString& text) {
    return m_delegate ? passUp(m_delegate->characters(text)) : onCharacters(text);
}

bool SAXDelegatingContentHandler::ignorableWhitespace(const IString& text) {
    return m_delegate ? passUp(m_delegate->ignorableWhitespace(text)) : onIgnorableWhitespace(text);
}

bool SAXDelegatingContentHandler::processingInstruction(const IString& target, const IString& data) {
    return m_delegate ? passUp(m_delegate->processingInstruction(target, data))
                      : onProcessingInstruction(target, data);
}

bool SAXDelegatingContentHandler::skippedEntity(const IString& name) {
    return m_delegate ? passUp(m_delegate->skippedEntity(name)) : onSkippedEntity(name);
}

bool SAXDelegatingContentHandler::startPrefixMapping(const IString& prefix, const IString& uri) {
    return m_delegate ? passUp(m_delegate->startPrefixMapping(prefix, uri))
                      : onStartPrefixMapping(prefix, uri);
}

// Unlike the other forwarded events, this one also reaches the handler's own slot once the child
// has accepted it.
bool SAXDelegatingContentHandler::endPrefixMapping(const IString& prefix) {
    if (m_delegate && !passUp(m_delegate->endPrefixMapping(prefix))) {
        return false;
    }
    return onEndPrefixMapping(prefix);
}

bool SAXDelegatingContentHandler::startElement(const IString& uri, const IString& localName,
                                               const IString& qName, const SAXAttributes& attributes) {
    if (!m_delegate) {
        return onStartElement(uri, localName, qName, attributes);
    }
    // Counted before the child answers; if it refuses, it stays attached and the destructor
    // deletes it.
    ++m_depth;
    return passUp(m_delegate->startElement(uri, localName, qName, attributes));
}

bool SAXDelegatingContentHandler::endElement(const IString& uri, const IString& localName,
                                             const IString& qName) {
    if (!m_delegate || m_depth == 0) {
        return onEndElement(uri, localName, qName);
    }
    if (!passUp(m_delegate->endElement(uri, localName, qName))) {
        return false;
    }
    // With one nested element the depth runs 1, 2, then 1 at the inner end tag, where the child
    // stays. The outer end tag brings it to 0 and detaches the child; onEndElement is not called
    // for that tag.
    if (m_depth-- == 1) {
        SAXContentHandler* child = m_delegate;
        // Cleared before the callback, so onDelegateFinished may attach another child at once.
        m_delegate = nullptr;
        onDelegateFinished(child);
    }
    return true;
}

bool SAXDelegatingContentHandler::onCharacters(const IString&) {
    return true;
}
bool SAXDelegatingContentHandler::onEndPrefixMapping(const IString&) {
    return true;
}
bool SAXDelegatingContentHandler::onIgnorableWhitespace(const IString&) {
    return true;
}
bool SAXDelegatingContentHandler::onProcessingInstruction(const IString&, const IString&) {
    return true;
}
bool SAXDelegatingContentHandler::onSkippedEntity(const IString&) {
    return true;
}
bool SAXDelegatingContentHandler::onStartPrefixMapping(const IString&, const IString&) {
    return true;
}

bool SAXDelegatingContentHandler::setDelegate(SAXContentHandler* child) {
    if (!child || m_delegate) {
        return false;
    }
    m_delegate = child;
    // Counts the element whose start tag is being handled, so that its end tag balances the count.
    m_depth = 1;
    return true;
}

bool SAXDelegatingContentHandler::delegateElement(SAXContentHandler* child, const IString& uri,
                                                  const IString& localName, const IString& qName,
                                                  const SAXAttributes& attributes) {
    if (!setDelegate(child)) {
        return false;
    }
    // Calls the child directly because setDelegate has already counted this element. Going through
    // this handler's own startElement would make the depth 2, and the element's end tag would
    // leave the child attached.
    if (child->startElement(uri, localName, qName, attributes)) {
        return true;
    }
    setErrorText(child->errorText());
    // Without this the destructor would delete a child that the caller still owns.
    m_delegate = nullptr;
    m_depth = 0;
    return false;
}

}  // namespace omXML
