#include "XML/SAXReader.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/globals.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "Base/Utf8.h"
#include "XML/SAXReaderImpl.h"

namespace omXML {

using omString::IString;

namespace {

enum ReportKind { kWarning, kError, kFatalError };

IString fromUtf8(const xmlChar* text) {
    return text ? IString(reinterpret_cast<const char*>(text), omString::kUTF8Encoding) : IString();
}

// A message cut to the buffer may end inside a UTF-8 sequence: drop that partial character.
std::size_t completeUtf8Length(const char* text, std::size_t length) {
    std::size_t start = length;
    int continuation = 0;
    while (start > 0 && continuation < 3 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
        --start;
        ++continuation;
    }
    if (start == 0) {
        return length;
    }
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    const int needed = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    return needed > continuation ? start - 1 : length;
}

// libxml2 writes some faults (a failed conversion of the input, a file it cannot open) to its
// generic channel, which prints on the standard error stream. A reader reports only through its
// error handler, and the parser's own report of the same fault reaches that: the channel is
// silenced for the calling thread (the channel is per thread) while a parse runs.
class QuietGenericErrors {
public:
    QuietGenericErrors() : m_function(xmlGenericError), m_context(xmlGenericErrorContext) {
        xmlSetGenericErrorFunc(nullptr, &drop);
    }
    ~QuietGenericErrors() { xmlSetGenericErrorFunc(m_context, m_function); }
    QuietGenericErrors(const QuietGenericErrors&) = delete;
    QuietGenericErrors& operator=(const QuietGenericErrors&) = delete;

private:
    static void drop(void*, const char*, ...) {}

    xmlGenericErrorFunc m_function;
    void* m_context;
};

}  // namespace

// --- Locator and error handler -------------------------------------------------------------------

SAXLocator::~SAXLocator() = default;

int SAXLocatorImpl::getColumnNumber() const {
    return m_locator ? m_locator->getColumnNumber(m_context) : xmlSAX2GetColumnNumber(m_context);
}

int SAXLocatorImpl::getLineNumber() const {
    return m_locator ? m_locator->getLineNumber(m_context) : xmlSAX2GetLineNumber(m_context);
}

IString SAXLocatorImpl::getPublicId() const {
    return fromUtf8(m_locator ? m_locator->getPublicId(m_context) : xmlSAX2GetPublicId(m_context));
}

IString SAXLocatorImpl::getSystemId() const {
    return fromUtf8(m_locator ? m_locator->getSystemId(m_context) : xmlSAX2GetSystemId(m_context));
}

SAXErrorHandler::~SAXErrorHandler() = default;

void SAXErrorHandler::report(const SAXLocator& locator, const char* kind, const IString& message) {
    omString::CString line;
    line.sprintf("%S(%d): %s: %S\n", locator.getSystemId().c_str(), locator.getLineNumber(), kind,
                 message.c_str());
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

bool SAXErrorHandler::error(const SAXLocator& locator, const IString& message) {
    report(locator, "error", message);
    return false;
}

void SAXErrorHandler::fatalError(const SAXLocator& locator, const IString& message) {
    const bool refused = m_contentHandler && !m_contentHandler->errorText().isEmpty();
    report(locator, "fatal error", refused ? m_contentHandler->errorText() : message);
}

bool SAXErrorHandler::warning(const SAXLocator& locator, const IString& message) {
    report(locator, "warning", message);
    return true;
}

// --- Parser contexts -----------------------------------------------------------------------------

IParserCtxtFactory::~IParserCtxtFactory() = default;

xmlParserCtxtPtr URLParserCtxtFactory::createContext() {
    // The file context of xmlCreateFileParserCtxt, with the network switched off before the file is
    // opened.
    return xmlCreateURLParserCtxt(m_path.asUTF8(), XML_PARSE_NONET);
}

xmlParserCtxtPtr StringParserCtxtFactory::createContext() {
    const char* bytes = m_text.asUTF8();
    const std::size_t length = std::strlen(bytes);
    if (length == 0 || length > std::size_t(INT_MAX)) {
        return nullptr;
    }
    xmlParserCtxtPtr context = xmlCreateMemoryParserCtxt(bytes, static_cast<int>(length));
    if (context) {
        // The text is decoded already: the encoding its declaration names must not be applied again.
        xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_IGNORE_ENC);
    }
    return context;
}

// --- Reader --------------------------------------------------------------------------------------

SAXXMLReader::~SAXXMLReader() = default;

bool SAXUtf8Attributes::has(std::size_t index) const {
    if (m_pairs == nullptr) {
        return false;
    }
    for (std::size_t i = 0; i <= index; ++i) {
        if (m_pairs[2 * i] == nullptr) {
            return false;
        }
    }
    return true;
}

SAXUtf8Handler::~SAXUtf8Handler() = default;

SAXXMLReader* createSAXXMLReader() {
    return new (std::nothrow) SAXXMLReaderImpl();
}

SAXXMLReaderImpl::SAXXMLReaderImpl() {
    // The classic table: `initialized` stays 0, so libxml2 runs its SAX1 path (no namespaces). No
    // entity-declaration, reference, DTD or resolver entries: declared entities are never handed
    // out, expanded or loaded (libxml2 may keep them in a document of its own, freed after the parse).
    std::memset(&m_handlers, 0, sizeof m_handlers);
    m_handlers.getEntity = &onGetEntity;
    m_handlers.setDocumentLocator = &onSetDocumentLocator;
    m_handlers.startDocument = &onStartDocument;
    m_handlers.endDocument = &onEndDocument;
    m_handlers.startElement = &onStartElement;
    m_handlers.endElement = &onEndElement;
    m_handlers.characters = &onCharacters;
    m_handlers.ignorableWhitespace = &onIgnorableWhitespace;
    m_handlers.processingInstruction = &onProcessingInstruction;
    m_handlers.warning = &onWarning;
    m_handlers.error = &onError;
    m_handlers.fatalError = &onFatalError;
}

SAXXMLReaderImpl::~SAXXMLReaderImpl() = default;

bool SAXXMLReaderImpl::parseFile(const IString& path) {
    URLParserCtxtFactory factory(path);
    return parse(factory);
}

bool SAXXMLReaderImpl::parseString(const IString& text) {
    StringParserCtxtFactory factory(text);
    return parse(factory);
}

bool SAXXMLReaderImpl::parseFileUtf8(const IString& path, SAXUtf8Handler& handler) {
    URLParserCtxtFactory factory(path);
    // Undone however the parse ends, a handler's exception included.
    struct Attach {
        SAXXMLReaderImpl& reader;
        ~Attach() {
            reader.m_utf8 = nullptr;
            reader.m_handlers.characters = &onCharacters;
        }
    } attach{*this};
    m_utf8 = &handler;
    return parse(factory);
}

bool SAXXMLReaderImpl::parse(IParserCtxtFactory& factory) {
    m_stop = false;
    m_exception = nullptr;
    if (!contentHandler() && !m_utf8) {
        return false;
    }
    const QuietGenericErrors quiet;
    xmlParserCtxtPtr context = factory.createContext();
    if (!context) {
        return false;
    }
    xmlSAXHandlerPtr ownHandlers = context->sax;
    context->sax = &m_handlers;
    context->userData = this;
    // Attribute values arrive decoded: without this libxml2 hands an ampersand on as "&#38;" for a
    // tree builder to decode again. It substitutes nothing else here: the only entities it can find
    // are the five predefined ones.
    context->replaceEntities = 1;
    m_context = context;
    xmlParseDocument(context);
    // The document libxml2 makes for the declarations it stores is freed only when the parse reaches
    // the end; a parse that stopped early leaves it here.
    if (context->myDoc) {
        xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
    }
    context->sax = ownHandlers;
    context->userData = context;
    const bool wellFormed = context->wellFormed != 0;
    xmlFreeParserCtxt(context);
    m_context = nullptr;
    m_locator = nullptr;
    m_attributes.clear();
    if (m_exception) {
        std::rethrow_exception(std::exchange(m_exception, nullptr));
    }
    return wellFormed && !m_stop;
}

void SAXXMLReaderImpl::answer(bool accepted) {
    if (!accepted && !m_stop) {
        m_stop = true;
        // Nothing after a stop reaches a handler, so the rest of the input need not be parsed.
        xmlStopParser(m_context);
    }
}

void SAXXMLReaderImpl::keep(std::exception_ptr exception) {
    if (!m_exception) {
        m_exception = exception;
    }
    answer(false);
}

void SAXXMLReaderImpl::decodeInto(IString& out, const char* bytes, std::size_t count) {
    // A byte never decodes to more than one unit.
    if (m_units.size() < count) {
        m_units.resize(count);
    }
    bool wellFormed;
    const std::size_t units = omString::utf8::decodeToUtf16(bytes, count, m_units.data(), m_units.size(), wellFormed);
    out.assign(m_units.data(), static_cast<unsigned>(units));
}

const IString& SAXXMLReaderImpl::decodeText(const xmlChar* bytes, int count) {
    decodeInto(m_text, reinterpret_cast<const char*>(bytes), count > 0 ? static_cast<std::size_t>(count) : 0);
    return m_text;
}

const IString& SAXXMLReaderImpl::decodeName(const xmlChar* name) {
    const char* bytes = reinterpret_cast<const char*>(name);
    decodeInto(m_name, bytes, bytes ? std::strlen(bytes) : 0);
    return m_name;
}

xmlEntityPtr SAXXMLReaderImpl::onGetEntity(void*, const xmlChar* name) {
    return xmlGetPredefinedEntity(name);
}

void SAXXMLReaderImpl::onSetDocumentLocator(void* userData, xmlSAXLocatorPtr locator) {
    self(userData).m_locator = locator;
}

// Every content callback: nothing once stopped; a handler's false stops.
template <class Call>
void SAXXMLReaderImpl::deliver(Call call) {
    if (m_stop) {
        return;
    }
    try {
        if (!call()) {
            answer(false);
        }
    } catch (...) {
        keep(std::current_exception());
    }
}

void SAXXMLReaderImpl::onStartDocument(void* userData) {
    SAXXMLReaderImpl& reader = self(userData);
    if (reader.m_utf8) {
        return;
    }
    reader.deliver([&] { return reader.contentHandler()->startDocument(); });
}

void SAXXMLReaderImpl::onEndDocument(void* userData) {
    SAXXMLReaderImpl& reader = self(userData);
    if (reader.m_utf8) {
        return;
    }
    reader.deliver([&] { return reader.contentHandler()->endDocument(); });
}

void SAXXMLReaderImpl::onStartElement(void* userData, const xmlChar* name, const xmlChar** attributes) {
    SAXXMLReaderImpl& reader = self(userData);
    if (reader.m_utf8) {
        reader.deliver([&] {
            const SAXUtf8Attributes bytes(reinterpret_cast<const char* const*>(attributes));
            return reader.m_utf8->startElement(reinterpret_cast<const char*>(name), bytes);
        });
        reader.m_handlers.characters = reader.m_utf8->wantsText() ? &onCharacters : nullptr;
        return;
    }
    reader.deliver([&] {
        reader.m_attributes.clear();
        for (const xmlChar** a = attributes; a && a[0]; a += 2) {
            IString* attributeName = nullptr;
            IString* attributeValue = nullptr;
            reader.m_attributes.appendSlot(attributeName, attributeValue);
            const char* n = reinterpret_cast<const char*>(a[0]);
            const char* v = a[1] ? reinterpret_cast<const char*>(a[1]) : "";
            reader.decodeInto(*attributeName, n, std::strlen(n));
            reader.decodeInto(*attributeValue, v, std::strlen(v));
        }
        const bool accepted = reader.contentHandler()->startElement(reader.m_empty, reader.decodeName(name),
                                                                    reader.m_empty, reader.m_attributes);
        reader.m_attributes.clear();
        return accepted;
    });
}

void SAXXMLReaderImpl::onEndElement(void* userData, const xmlChar* name) {
    SAXXMLReaderImpl& reader = self(userData);
    if (reader.m_utf8) {
        reader.deliver([&] { return reader.m_utf8->endElement(reinterpret_cast<const char*>(name)); });
        // libxml2 reads the table at every piece of text: without the entry it calls nothing.
        reader.m_handlers.characters = reader.m_utf8->wantsText() ? &onCharacters : nullptr;
        return;
    }
    reader.deliver([&] {
        return reader.contentHandler()->endElement(reader.m_empty, reader.decodeName(name), reader.m_empty);
    });
}

void SAXXMLReaderImpl::onCharacters(void* userData, const xmlChar* bytes, int count) {
    SAXXMLReaderImpl& reader = self(userData);
    if (reader.m_utf8) {
        reader.deliver([&] {
            return reader.m_utf8->characters(
                std::string_view(reinterpret_cast<const char*>(bytes), count > 0 ? std::size_t(count) : 0));
        });
        return;
    }
    reader.deliver([&] { return reader.contentHandler()->characters(reader.decodeText(bytes, count)); });
}

void SAXXMLReaderImpl::onIgnorableWhitespace(void* userData, const xmlChar* bytes, int count) {
    SAXXMLReaderImpl& reader = self(userData);
    if (reader.m_utf8) {
        return;
    }
    reader.deliver(
        [&] { return reader.contentHandler()->ignorableWhitespace(reader.decodeText(bytes, count)); });
}

void SAXXMLReaderImpl::onProcessingInstruction(void* userData, const xmlChar* target, const xmlChar* data) {
    SAXXMLReaderImpl& reader = self(userData);
    if (reader.m_utf8) {
        return;
    }
    reader.deliver(
        [&] { return reader.contentHandler()->processingInstruction(fromUtf8(target), fromUtf8(data)); });
}

void SAXXMLReaderImpl::report(int kind, const char* format, va_list args) {
    if (m_stop || !errorHandler()) {
        return;
    }
    // libxml2's message, cut to 255 bytes, without a partial character or the line end it carries.
    char buffer[256];
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::size_t length = written < 0 ? 0 : std::min<std::size_t>(std::size_t(written), sizeof buffer - 1);
    length = completeUtf8Length(buffer, length);
    while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) {
        --length;
    }
    buffer[length] = '\0';
    try {
        const SAXLocatorImpl locator(m_context, m_locator);
        const IString message(buffer, omString::kUTF8Encoding);
        switch (kind) {
            case kWarning:
                answer(errorHandler()->warning(locator, message));
                break;
            case kError:
                answer(errorHandler()->error(locator, message));
                break;
            default:
                errorHandler()->fatalError(locator, message);
                answer(false);
                break;
        }
    } catch (...) {
        keep(std::current_exception());
    }
}

void SAXXMLReaderImpl::onWarning(void* userData, const char* format, ...) {
    va_list args;
    va_start(args, format);
    self(userData).report(kWarning, format, args);
    va_end(args);
}

void SAXXMLReaderImpl::onError(void* userData, const char* format, ...) {
    // libxml2 reports its fatal errors (a document that is not well-formed) through this entry
    // too; the level of the error it has just recorded tells them apart.
    SAXXMLReaderImpl& reader = self(userData);
    const bool fatal = reader.m_context && reader.m_context->lastError.level == XML_ERR_FATAL;
    va_list args;
    va_start(args, format);
    reader.report(fatal ? kFatalError : kError, format, args);
    va_end(args);
}

void SAXXMLReaderImpl::onFatalError(void* userData, const char* format, ...) {
    va_list args;
    va_start(args, format);
    self(userData).report(kFatalError, format, args);
    va_end(args);
}

}  // namespace omXML
