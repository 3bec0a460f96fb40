/*
 * Reads and writes the marking-menu definitions as XML. On reading, the content handler gathers
 * one MM element at a time: its start tag opens a definition, the child elements fill it, and its
 * end tag completes the command list and passes the whole to registerDefinition. That function
 * keeps an entry which already exists, so what is read takes effect only for names not yet
 * registered. Writing walks the registry and emits the same elements that the handler understands.
 */
#include "Canvas/MarkingMenus/LagoonMMFile.h"

#include <cctype>
#include <filesystem>
#include <limits>

#include "XML/XMLWriter.h"

using omString::IString;

namespace {

// The slots of one menu. TpMMDefinition::setCommands copies exactly this many numbers from a bare
// pointer, so the list must be this long before it is passed on.
constexpr size_t kCommandsKept = 8;

bool named(const IString& a, const char16_t* b) {
    // Element and attribute names match whatever their case, so "mmcmd" is taken for "MMCmd".
    return a.compareNoCase(IString(b)) == 0;
}

std::string utf8(const IString& text) {
    return text.asUTF8();
}

IString fromUtf8(const std::string& text) {
    return IString(text.c_str(), omString::kUTF8Encoding);
}

bool hasAttribute(const omXML::SAXAttributes& attributes, const char16_t* name) {
    for (int i = 0; i < attributes.getLength(); ++i) {
        if (named(attributes.getLocalName(i), name)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Parsed by hand so that no input throws: " -12abc" gives -12, while "abc", "-" and an empty text
// give 0.
int32_t parseCommandValue(const IString& text) {
    const std::string s = utf8(text);
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) {
        return 0;
    }
    int64_t value = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        value = value * 10 + (s[i] - '0');
        // Tested after each digit, so a long run of digits cannot overflow the 64-bit value. The
        // bound is one above the largest int32_t because 2147483648 is still valid behind a minus
        // sign.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) {
            return 0;
        }
    }
    value = negative ? -value : value;
    // Turns away 2147483648 without a minus sign, which the looser bound in the loop let through.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        return 0;
    }
    return int32_t(value);
}

void TpLagoonMMContentHandler::reset() {
    m_definition.reset();
    m_name.clear();
    m_commands.clear();
}

bool TpLagoonMMContentHandler::startDocument() {
    reset();
    return true;
}

bool TpLagoonMMContentHandler::startElement(const IString&, const IString& localName, const IString&,
                                            const omXML::SAXAttributes& attributes) {
    if (named(localName, u"LagoonMMDefinition")) {
        const IString version = attributes.value(u"version");
        reset();
        // Version 1.0 is refused by returning false; write passes 1.1.
        return !named(version, u"1.0");
    }
    if (named(localName, u"MM")) {
        // An unfinished definition is dropped: the inner one wins.
        m_definition = std::make_unique<TpMMDefinition>();
        // Kept apart from the definition because the end tag needs it as the registry key.
        m_name = utf8(attributes.value(u"name"));
        m_definition->setName(m_name);
        return true;
    }
    if (named(localName, u"MMTooltip")) {
        if (m_definition) {
            // "value" by name; a file that names it otherwise keeps its first attribute.
            const IString value =
                hasAttribute(attributes, u"value") ? attributes.value(u"value") : attributes.getValue(0);
            m_definition->setTooltip(utf8(value));
        }
        return true;
    }
    if (named(localName, u"MMLagoonOverlay")) {
        if (m_definition) {
            m_definition->setOverlayImages(utf8(attributes.value(u"normal")), utf8(attributes.value(u"disabled")),
                                           utf8(attributes.value(u"rolledOver")),
                                           utf8(attributes.value(u"pressed")));
        }
        return true;
    }
    if (named(localName, u"MMCmd")) {
        // Without an attribute called "value" the second one is taken, as write puts the slot
        // number first and the command second.
        const IString text =
            hasAttribute(attributes, u"value") ? attributes.value(u"value") : attributes.getValue(1);
        if (m_commands.size() < kCommandsKept) {  // the rest would be dropped anyway
            m_commands.push_back(parseCommandValue(text));
        }
        return true;
    }
    return true;
}

bool TpLagoonMMContentHandler::endElement(const IString&, const IString& localName, const IString&) {
    if (!named(localName, u"MM") || !m_definition) {
        return true;
    }
    // Fills the missing slots at the end: three MMCmd elements leave five slots with 9999. The
    // stored commands therefore number eight, and createMenu uses them rather than the defaults.
    while (m_commands.size() < kCommandsKept) {
        m_commands.push_back(9999);
    }
    m_definition->setCommands(m_commands.data());
    registerDefinition(m_name, *m_definition);
    reset();
    return true;
}

TpLagoonMMFile::TpLagoonMMFile() {
    setFileName(u"LagoonMMDefinition.xml");
}

bool TpLagoonMMFile::read(omPersistentDataRegistry&) {
    // Only a regular file is read: a pipe or a device would block the start or never end.
    std::error_code error;
    // The overload with an error code reports a missing or unreadable path as false instead of
    // throwing.
    if (file().isEmpty() || !std::filesystem::is_regular_file(std::filesystem::path(file().path().asUTF8()), error)) {
        return false;
    }
    TpLagoonMMContentHandler handler;
    // The handler stores through registerDefinition, which reaches the process-wide registry by
    // itself, so the argument goes unused.
    return readWith(handler);
}

bool TpLagoonMMFile::write(const omPersistentDataRegistry& registry, bool, int) {
    omXML::XMLWriter writer;
    if (!beginWrite(writer, u"LagoonMMDefinition", u"1.1")) {
        return false;
    }
    for (auto entry = registry.begin(); entry != registry.end(); ++entry) {
        const auto* data = dynamic_cast<const TpLagoonMMData*>(entry.value());
        // This is the name a definition has from its constructor. definitionFor leaves it on an
        // entry it creates for an unknown name, and such placeholders stay out of the file.
        if (data == nullptr || data->definition.name == "MM: no name") {
            continue;
        }
        const TpMMDefinition& d = data->definition;
        writer.startElement(u"MM");
        // The registry key is written, not the definition's own name, since the reader registers
        // the element under this text.
        writer.writeAttribute(u"name", entry.key());
        writer.startElement(u"MMTooltip");
        writer.writeAttribute(u"value", fromUtf8(d.tooltip));
        writer.endElement();
        // Always four names, empty where the definition has none.
        writer.startElement(u"MMLagoonOverlay");
        const char16_t* const names[4] = {u"normal", u"disabled", u"rolledOver", u"pressed"};
        for (size_t k = 0; k < 4; ++k) {
            writer.writeAttribute(names[k], fromUtf8(k < d.overlayImages.size() ? d.overlayImages[k] : ""));
        }
        writer.endElement();
        // A definition without commands gets no MMCmd element, and reading it back yields eight
        // times 9999.
        for (size_t k = 0; k < d.commands.size(); ++k) {
            writer.startElement(u"MMCmd");
            writer.writeAttribute(u"name", fromUtf8(std::to_string(k)));
            writer.writeAttribute(u"value", fromUtf8(std::to_string(d.commands[k])));
            writer.endElement();
        }
        writer.endElement();
    }
    return endWrite(writer);
}
