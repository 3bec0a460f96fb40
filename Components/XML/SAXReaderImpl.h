#pragma once
// Internal to the XML library: the reader over libxml2's classic SAX interface. Only
// SAXReader.cpp and the reader's benchmark include this header; callers see XML/SAXReader.h.

#include <libxml/parser.h>

#include <cstdarg>
#include <exception>
#include <string>

#include "XML/SAXContentHandler.h"
#include "XML/SAXReader.h"

namespace omXML {

// Makes the parser context of one parse.
class IParserCtxtFactory {
public:
    virtual ~IParserCtxtFactory();
    virtual xmlParserCtxtPtr createContext() = 0;
};

// A file context for a path (handed to libxml2 as UTF-8). Network access stays off, so a path that
// looks like a web address is not fetched.
class URLParserCtxtFactory : public IParserCtxtFactory {
public:
    explicit URLParserCtxtFactory(const omString::IString& path) : m_path(path) {}
    xmlParserCtxtPtr createContext() override;

private:
    const omString::IString& m_path;
};

// A memory context over the UTF-8 form of a whole document.
class StringParserCtxtFactory : public IParserCtxtFactory {
public:
    explicit StringParserCtxtFactory(const omString::IString& text) : m_text(text) {}
    xmlParserCtxtPtr createContext() override;

private:
    const omString::IString& m_text;
};

// Answers through libxml2's locator functions on the running parse.
class SAXLocatorImpl : public SAXLocator {
public:
    SAXLocatorImpl(xmlParserCtxtPtr context, xmlSAXLocatorPtr locator)
        : m_context(context), m_locator(locator) {}
    int getColumnNumber() const override;
    int getLineNumber() const override;
    omString::IString getPublicId() const override;
    omString::IString getSystemId() const override;

private:
    xmlParserCtxtPtr m_context;
    xmlSAXLocatorPtr m_locator;  // null until the parser announced one
};

class SAXXMLReaderImpl : public SAXXMLReader {
public:
    SAXXMLReaderImpl();
    ~SAXXMLReaderImpl() override;

    bool parseFile(const omString::IString& path) override;
    bool parseString(const omString::IString& text) override;
    bool parseFileUtf8(const omString::IString& path, SAXUtf8Handler& handler) override;

private:
    bool parse(IParserCtxtFactory& factory);
    // Called with each content callback's result: a refusal stops the parse.
    void answer(bool accepted);
    // A handler's exception must not unwind through libxml2: it stops the parse and is thrown again
    // once the parser is gone.
    void keep(std::exception_ptr exception);
    template <class Call>
    void deliver(Call call);
    void report(int kind, const char* format, va_list args);
    // UTF-8 into out, reusing out's storage.
    void decodeInto(omString::IString& out, const char* bytes, std::size_t count);
    const omString::IString& decodeText(const xmlChar* bytes, int count);
    const omString::IString& decodeName(const xmlChar* name);

    static SAXXMLReaderImpl& self(void* userData) { return *static_cast<SAXXMLReaderImpl*>(userData); }
    static xmlEntityPtr onGetEntity(void* userData, const xmlChar* name);
    static void onSetDocumentLocator(void* userData, xmlSAXLocatorPtr locator);
    static void onStartDocument(void* userData);
    static void onEndDocument(void* userData);
    static void onStartElement(void* userData, const xmlChar* name, const xmlChar** attributes);
    static void onEndElement(void* userData, const xmlChar* name);
    static void onCharacters(void* userData, const xmlChar* bytes, int count);
    static void onIgnorableWhitespace(void* userData, const xmlChar* bytes, int count);
    static void onProcessingInstruction(void* userData, const xmlChar* target, const xmlChar* data);
    static void onWarning(void* userData, const char* format, ...);
    static void onError(void* userData, const char* format, ...);
    static void onFatalError(void* userData, const char* format, ...);

    xmlParserCtxtPtr m_context = nullptr;  // only while a parse runs
    xmlSAXLocatorPtr m_locator = nullptr;
    SAXUtf8Handler* m_utf8 = nullptr;  // only while parseFileUtf8 runs
    bool m_stop = false;
    std::exception_ptr m_exception;
    xmlSAXHandler m_handlers;
    // Reused between events.
    SAXAttributesImpl m_attributes;
    omString::IString m_text;
    omString::IString m_name;
    const omString::IString m_empty;  // uri and qName
    std::u16string m_units;
};

}  // namespace omXML
