#pragma once
// The event-driven XML reader through which the program reads every XML file, over libxml2's SAX
// parser. Each parser event becomes a call on an omXML::SAXContentHandler with UTF-16 text, each
// parser diagnostic a call on an optional omXML::SAXErrorHandler. No libxml2 type shows here.
//
// How every reader of the program uses it:
//   1. reader = createSAXXMLReader(); null makes the read fail;
//   2. optionally setErrorHandler(&errorHandler), an error handler given the content handler or null;
//   3. setContentHandler(&handler);
//   4. parseFile(path) or parseString(text): the result of the read;
//   5. setContentHandler(nullptr), delete the reader, take the results out of the handler.
//
// What is read: elements with their attributes, text (CDATA sections included; text around an
// entity reference arrives in separate calls, so handlers accumulate), white space and processing
// instructions. Comments and declarations are not reported. No namespace processing takes place:
// prefixes stay part of names and xmlns declarations arrive as ordinary attributes. Only the five
// predefined entities resolve: a reference to any other entity is an error of the document, and
// nothing is ever loaded from outside the document (no external entities, no external DTD, no
// network).
//
// The parser's diagnostics go to the error handler only; libxml2 prints none of them on the standard
// error stream.
//
// A reader serves one parse at a time on the calling thread and is never shared between threads.

#include <cstddef>
#include <string_view>

#include "Base/String.h"

namespace omXML {

class SAXContentHandler;

// The attributes of one start tag as UTF-8 bytes, in document order, valid for the call only.
class SAXUtf8Attributes {
public:
    // pairs: name, value, name, value, ... ended by a null name (a null value reads as empty); null for
    // none.
    explicit SAXUtf8Attributes(const char* const* pairs) : m_pairs(pairs) {}

    // Whether there is an attribute at index.
    bool has(std::size_t index) const;
    // The name and value at index, which must exist.
    std::string_view name(std::size_t index) const { return m_pairs[2 * index]; }
    std::string_view value(std::size_t index) const {
        const char* text = m_pairs[2 * index + 1];
        return text != nullptr ? std::string_view(text) : std::string_view();
    }

private:
    const char* const* m_pairs;
};

// A reader's events as libxml2 hands them over, UTF-8 bytes valid for the call only: for a reader of a
// large document that looks at a few known names, which need no UTF-16 text. White space reported as
// ignorable, processing instructions and the document events are not reported. The answers mean what a
// content handler's mean.
class SAXUtf8Handler {
public:
    virtual ~SAXUtf8Handler();
    virtual bool startElement(std::string_view name, const SAXUtf8Attributes& attributes) = 0;
    virtual bool endElement(std::string_view name) = 0;
    virtual bool characters(std::string_view text) = 0;

    // Read after every start and end tag: while false, text (the white space between elements of a
    // large document, mostly) is not handed over at all, which spares a call for text dropped anyway.
    bool wantsText() const { return m_wantsText; }

protected:
    void setWantsText(bool wanted) { m_wantsText = wanted; }

private:
    bool m_wantsText = true;
};

// The position of a diagnostic.
class SAXLocator {
public:
    virtual ~SAXLocator();
    virtual int getColumnNumber() const = 0;
    virtual int getLineNumber() const = 0;
    virtual omString::IString getPublicId() const = 0;
    // The path given to parseFile; empty for parseString.
    virtual omString::IString getSystemId() const = 0;
};

// Receives the parser's diagnostics. The standard implementation prints one line per report on
// the standard output: "<system id>(<line>): error: <message>", "... fatal error: ..." and
// "... warning: ...".
class SAXErrorHandler {
public:
    // contentHandler (borrowed, may be null): when it holds an errorText at a fatal report, that
    // text is printed in place of the parser's message.
    explicit SAXErrorHandler(SAXContentHandler* contentHandler = nullptr)
        : m_contentHandler(contentHandler) {}
    virtual ~SAXErrorHandler();

    // Answers false: the parse stops.
    virtual bool error(const SAXLocator& locator, const omString::IString& message);
    // The parse stops whatever this does.
    virtual void fatalError(const SAXLocator& locator, const omString::IString& message);
    // Answers true: the parse goes on.
    virtual bool warning(const SAXLocator& locator, const omString::IString& message);

protected:
    // Prints "<system id>(<line>): <kind>: <message>\n" on the standard output.
    void report(const SAXLocator& locator, const char* kind, const omString::IString& message);

private:
    SAXContentHandler* m_contentHandler;
};

class SAXXMLReader {
public:
    SAXXMLReader() = default;
    SAXXMLReader(const SAXXMLReader&) = delete;
    SAXXMLReader& operator=(const SAXXMLReader&) = delete;
    virtual ~SAXXMLReader();

    // True only when the document was well-formed to its end and no handler asked to stop. A file
    // that cannot be opened or read, or an empty text, answers false without calling a handler.
    // A content handler must be set; without one the answer is false.
    virtual bool parseFile(const omString::IString& path) = 0;
    // text is a whole XML document. It is decoded already, so the encoding its declaration names
    // is ignored.
    virtual bool parseString(const omString::IString& text) = 0;
    // parseFile with the events going to handler (borrowed) in place of the content handler, which
    // need not be set; diagnostics still go to the error handler.
    virtual bool parseFileUtf8(const omString::IString& path, SAXUtf8Handler& handler) = 0;

    // Borrowed: the reader never deletes its handlers.
    SAXContentHandler* contentHandler() const { return m_contentHandler; }
    void setContentHandler(SAXContentHandler* handler) { m_contentHandler = handler; }
    // Null drops the diagnostics.
    SAXErrorHandler* errorHandler() const { return m_errorHandler; }
    void setErrorHandler(SAXErrorHandler* handler) { m_errorHandler = handler; }

private:
    SAXContentHandler* m_contentHandler = nullptr;
    SAXErrorHandler* m_errorHandler = nullptr;
};

// A new reader owned by the caller, or null when none can be made (also the start-up check that XML
// reading works).
SAXXMLReader* createSAXXMLReader();

}  // namespace omXML
