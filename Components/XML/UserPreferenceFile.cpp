#include "XML/UserPreferenceFile.h"

#include "XML/TextScan.h"
#include "XML/UserPreferences.h"
#include "XML/ValueText.h"
#include "XML/XMLWriter.h"

using omString::IString;
using omXML::detail::scanText;

namespace {

// One entry of the file: its key and the two texts.
struct Entry {
    omPersistentDataRegistry& registry;
    IString name;
    IString value;
    IString defaultText;
};

// scanf answers 0 when the text does not start with what the format asks for; an empty text (-1)
// leaves the starting values.
bool startsWithNumber(int scanned) {
    return scanned != 0;
}

bool readRect(const IString& text, omPreferenceRect& r) {
    r = omPreferenceRect{0, 0, 0, 0};
    return startsWithNumber(scanText(text, "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom));
}

bool readDate(const IString& text, omDateTime& date) {
    std::int32_t year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    const int scanned =
        scanText(text, "%4d-%2d-%2d:%2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second);
    date = omDateTime(year, month, day, hour, minute, second);
    return startsWithNumber(scanned);
}

bool readColor(const IString& text, PaintColor& c) {
    c = PaintColor{0, 0, 0, 1};
    const int scanned = scanText(text, "%f,%f,%f,%f", &c.red, &c.green, &c.blue, &c.alpha);
    c.clamp();
    return startsWithNumber(scanned);
}

bool readPoint(const IString& text, omPreferencePoint& p) {
    p = omPreferencePoint{0, 0};
    return startsWithNumber(scanText(text, "%d,%d", &p.x, &p.y));
}

IString withoutReference(IString text) {
    text.replaceAll(u"#38;", u"");
    return text;
}

// Each answers false when the entry has to be skipped.
bool applyBool(const Entry& e) {
    omUserPreference::registerBool(e.registry, e.name, omXML::parseBool(e.defaultText, false)) =
        omXML::parseBool(e.value, false);
    return true;
}

bool applyUInt(const Entry& e) {
    omUserPreference::registerUInt(e.registry, e.name, omXML::parseUInt(e.defaultText, 0)) =
        omXML::parseUInt(e.value, 0);
    return true;
}

bool applyInt(const Entry& e) {
    omUserPreference::registerInt(e.registry, e.name, omXML::parseInt(e.defaultText, 0)) =
        omXML::parseInt(e.value, 0);
    return true;
}

bool applyFloat(const Entry& e) {
    omUserPreference::registerFloat(e.registry, e.name, omXML::parseFloat(e.defaultText, 0)) =
        omXML::parseFloat(e.value, 0);
    return true;
}

bool applyString(const Entry& e) {
    omUserPreference::registerString(e.registry, e.name, withoutReference(e.defaultText)) =
        withoutReference(e.value);
    return true;
}

template <class Value, bool (*Read)(const IString&, Value&),
          Value& (*Register)(omPersistentDataRegistry&, const IString&, const Value&)>
bool applyScanned(const Entry& e, Value value, Value defaultValue) {
    if (!Read(e.value, value) || !Read(e.defaultText, defaultValue)) {
        return false;
    }
    Register(e.registry, e.name, defaultValue) = value;
    return true;
}

bool applyRect(const Entry& e) {
    return applyScanned<omPreferenceRect, readRect, omUserPreference::registerRect>(e, {}, {});
}

bool applyDate(const Entry& e) {
    const omDateTime start(2000, 1, 1);
    return applyScanned<omDateTime, readDate, omUserPreference::registerDate>(e, start, start);
}

bool applyColor(const Entry& e) {
    return applyScanned<PaintColor, readColor, omUserPreference::registerColor>(e, {}, {});
}

bool applyPoint(const Entry& e) {
    return applyScanned<omPreferencePoint, readPoint, omUserPreference::registerPoint>(e, {}, {});
}

struct ElementType {
    const char16_t* name;
    bool (*apply)(const Entry&);
};

// In the order the element names are compared.
constexpr ElementType kElementTypes[] = {
    {u"bool", applyBool},     {u"uint", applyUInt},   {u"int", applyInt},
    {u"float", applyFloat},   {u"rect", applyRect},   {u"date", applyDate},
    {u"string", applyString}, {u"color", applyColor}, {u"point", applyPoint},
};

}  // namespace

bool omUserPreferenceContentHandler::startElement(const IString&, const IString& localName, const IString&,
                                                  const omXML::SAXAttributes& attributes) {
    if (omXML::equalsIgnoreCase(localName, u"userPreferences")) {
        return true;
    }
    for (const ElementType& type : kElementTypes) {
        if (!omXML::equalsIgnoreCase(localName, type.name)) {
            continue;
        }
        const Entry entry{*m_registry, attributes.value(u"name"), attributes.value(u"value"),
                          attributes.value(u"default")};
        if (!type.apply(entry)) {
            // One bad entry must not cost the preferences after it.
            IString reason;
            reason.sprintf(u"%S preference \"%S\" skipped: its value or default is no number", type.name,
                           entry.name.c_str());
            setErrorText(reason);
            m_skipped = true;
        }
        return true;
    }
    return true;
}

omUserPreferenceIO::omUserPreferenceIO() {
    setFileName(u"userPreferences.xml");
}

omUserPreferenceIO::~omUserPreferenceIO() = default;

bool omUserPreferenceIO::write(const omPersistentDataRegistry& registry, bool onlyCategory, int category) {
    omXML::XMLWriter writer;
    if (!beginWrite(writer, u"userPreferences", u"1.1")) {
        return false;
    }
    for (auto entry = registry.begin(); entry != registry.end(); ++entry) {
        const auto* preference = dynamic_cast<const omUserPreference*>(entry.value());
        if (!preference || (onlyCategory && preference->category() != category)) {
            continue;
        }
        writer.startElement(preference->typeName());
        writer.writeAttribute(u"name", entry.key());
        writer.writeAttribute(u"value", preference->valueText());
        writer.writeAttribute(u"default", preference->defaultText());
        writer.endElement();
    }
    return endWrite(writer);
}

bool omUserPreferenceIO::read(omPersistentDataRegistry& registry) {
    omUserPreferenceContentHandler handler(registry);
    const bool parsed = readWith(handler);
    return parsed && !handler.skippedEntries();
}
