/*
 * Keeps single marker colours as named presets in a registry and moves them to and from an XML
 * file. Colours are held as float components and converted to bytes at the file's edge. The
 * content handler collects a "copic" element and its "color" and "object" children in a working
 * preset, then copies the fields into the registered preset when the element closes. Writing
 * filters the registry, so a preset that was read is not necessarily written again.
 */
#include "XML/CopicPresets.h"

#include <cmath>

#include "XML/SAXContentHandler.h"
#include "XML/ValueText.h"
#include "XML/XMLWriter.h"

using omString::IString;

namespace {

// c * 255 + 0.5 truncated, kept to 8 bits. The conversion goes through a 64-bit integer of a
// bounded value, so components far outside 0..1 (or NaN) stay defined.
std::uint8_t toByte(float c) {
    // Adding 0.5 before truncating rounds positive values to the nearest byte: 0.5 becomes 128.0
    // and gives 128, while 1.0 becomes 255.5 and gives 255.
    const double scaled = double(c) * 255.0 + 0.5;
    // Written as a negated "less than" so that NaN, for which every comparison is false, takes
    // this branch together with infinities and huge values.
    if (!(std::fabs(scaled) < 4294967296.0)) {
        return 0;
    }
    // Values out of range wrap instead of saturating: 1.1 scales to about 281 and gives 25, and
    // -1.0 scales to -254.5, truncates to -254 and gives 2.
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(scaled) & 0xFF);
}

}  // namespace

// --- omCopicPreset -------------------------------------------------------------------------------

omCopicPreset::omCopicPreset(const IString& name, const IString& group)
    : omPersistentData(name, 0), m_group(group) {}

omCopicPreset::~omCopicPreset() = default;

void omCopicPreset::resetToDefault() {}

// The base class assignment is not called; of the base part only the name is carried over, through
// setName.
omCopicPreset& omCopicPreset::operator=(const omCopicPreset& other) {
    copyColourAndGroup(other);
    m_cmdId = other.m_cmdId;
    setName(other.name());
    m_baseColorName = other.m_baseColorName;
    return *this;
}

// Leaves name, base colour name and cmdId alone, so a caller that wants those must set them
// separately, as endElement does.
void omCopicPreset::copyColourAndGroup(const omCopicPreset& other) {
    m_colour = other.m_colour;
    m_group = other.m_group;
    m_enabled = other.m_enabled;
}

void omCopicPreset::colourBytes(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue,
                                std::uint8_t& alpha) const {
    red = toByte(m_colour.red);
    green = toByte(m_colour.green);
    blue = toByte(m_colour.blue);
    alpha = toByte(m_colour.alpha);
}

void omCopicPreset::setColourBytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                   std::uint8_t alpha) {
    constexpr float kByteScale = 0.003921569f;
    m_colour = PaintColor{float(red) * kByteScale, float(green) * kByteScale, float(blue) * kByteScale,
                          float(alpha) * kByteScale};
    // The scale is slightly more than 1/255, so 255 times it may land just above 1; the clamp
    // brings it back. A byte survives the round trip: 128 becomes about 0.50196, which colourBytes
    // turns into 128 again.
    m_colour.clamp();
}

void omCopicPreset::setColour(float red, float green, float blue, float alpha) {
    m_colour = PaintColor{red, green, blue, alpha};
    m_colour.clamp();
}

omPersistentDataRegistry& omCopicPreset::registry() {
    static omPersistentDataRegistry presets;
    return presets;
}

omCopicPreset& omCopicPreset::addPreset(const IString& name, const IString& group,
                                        const IString& baseColorName, omPersistentDataRegistry& tree) {
    // Null also when the name holds an entry of another kind, which the new preset then replaces.
    omCopicPreset* preset = find(name, tree);
    if (!preset) {
        preset = new omCopicPreset(name, group);
        tree.replace(name, preset);
    }
    // Runs for found presets too. Their colour, enabled state and cmdId stay as they were until
    // the caller changes them.
    preset->m_group = group;
    preset->setName(name);
    preset->m_baseColorName = baseColorName;
    return *preset;
}

bool omCopicPreset::exists(const IString& name, const omPersistentDataRegistry& tree) {
    return find(name, tree) != nullptr;
}

omCopicPreset* omCopicPreset::find(const IString& name, const omPersistentDataRegistry& tree) {
    // One null result covers a missing name and an entry of another kind, so exists answers false
    // for both.
    return dynamic_cast<omCopicPreset*>(tree.find(name));
}

// --- omCopicPresetIO -----------------------------------------------------------------------------

omCopicPresetIO::omCopicPresetIO() {
    setFileName(u"copicPresets.xml");
}

omCopicPresetIO::~omCopicPresetIO() = default;

void omCopicPresetIO::writeColourAndObject(omXML::XMLWriter& writer, const omCopicPreset& preset) {
    std::uint8_t bytes[4];
    preset.colourBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    constexpr const char16_t* kComponents[] = {u"r", u"g", u"b", u"a"};
    writer.startElement(u"color");
    for (int i = 0; i < 4; ++i) {
        // The order of kComponents must match the order in which colourBytes fills the array: red,
        // green, blue, alpha.
        writer.writeAttribute(kComponents[i], omXML::formatUInt(bytes[i]));
    }
    writer.endElement();
    writer.startElement(u"object");
    writer.writeAttribute(u"cmdId", omXML::formatUInt(preset.cmdId()));
    writer.writeAttribute(u"enable", omXML::formatBool(preset.isEnabled()));
    writer.endElement();
}

bool omCopicPresetIO::write(const omPersistentDataRegistry& tree, bool onlyCategory, int category) {
    omXML::XMLWriter writer;
    if (!beginWrite(writer, u"copicPresets", u"1.2")) {
        return false;
    }
    for (auto entry = tree.begin(); entry != tree.end(); ++entry) {
        const auto* preset = dynamic_cast<const omCopicPreset*>(entry.value());
        // The null test must come first, since the others use the preset. A disabled preset
        // remains in the registry but is left out of the file, so it is gone from there after the
        // next write.
        if (!preset || !preset->isEnabled() || preset->baseColorName().isEmpty() ||
            (onlyCategory && preset->category() != category)) {
            continue;
        }
        writer.startElement(u"copic");
        writer.writeAttribute(u"name", entry.key());
        writer.writeAttribute(u"baseColorName", preset->baseColorName());
        writer.writeAttribute(u"group", preset->group());
        writeColourAndObject(writer, *preset);
        writer.endElement();
    }
    return endWrite(writer);
}

bool omCopicPresetIO::read(omPersistentDataRegistry& tree) {
    omCopicPresetContentHandler handler(tree);
    // Each preset enters the tree when its end tag is handled; a parse that fails later leaves the
    // earlier ones registered.
    return readWith(handler);
}

// --- omCopicPresetContentHandler -----------------------------------------------------------------

omCopicPresetContentHandler::omCopicPresetContentHandler(omPersistentDataRegistry& tree)
    : m_tree(&tree), m_working(u"Unnamed") {}

void omCopicPresetContentHandler::reset() {
    m_name = IString();
    m_group = IString();
    m_baseColorName = IString();
    // Assigning a fresh preset restores colour, enabled state and cmdId as well, so an element
    // without "color" or "object" gets the defaults and not the values of the one before it.
    m_working = omCopicPreset(u"Unnamed");
}

bool omCopicPresetContentHandler::startDocument() {
    reset();
    return true;
}

bool omCopicPresetContentHandler::startElement(const IString&, const IString& localName, const IString&,
                                               const omXML::SAXAttributes& attributes) {
    if (omXML::equalsIgnoreCase(localName, u"copicPresets")) {
        reset();
    } else if (omXML::equalsIgnoreCase(localName, u"copic")) {
        // The name is kept apart from the working preset, which goes on being called "Unnamed";
        // only group and base colour name are stored in both.
        m_name = attributes.value(u"name");
        m_baseColorName = attributes.value(u"baseColorName");
        m_group = attributes.value(u"group");
        m_working.setGroup(m_group);
        m_working.setBaseColorName(m_baseColorName);
    } else if (omXML::equalsIgnoreCase(localName, u"color")) {
        // Components beyond a byte keep their low 8 bits.
        const auto component = [&](const char16_t* name) {
            return static_cast<std::uint8_t>(omXML::parseUInt(attributes.value(name), 0) & 0xFF);
        };
        m_working.setColourBytes(component(u"r"), component(u"g"), component(u"b"), component(u"a"));
    } else if (omXML::equalsIgnoreCase(localName, u"object")) {
        // The fallback here is false although a fresh preset is enabled. A "copic" with no
        // "object" child therefore stays enabled, while an "object" whose "enable" value cannot be
        // read disables it.
        m_working.setEnabled(omXML::parseBool(attributes.value(u"enable"), false));
        m_working.setCmdId(omXML::parseUInt(attributes.value(u"cmdId"), 0));
    }
    return true;
}

bool omCopicPresetContentHandler::endElement(const IString&, const IString& localName, const IString&) {
    if (omXML::equalsIgnoreCase(localName, u"copic")) {
        omCopicPreset& preset = omCopicPreset::addPreset(m_name, m_group, m_baseColorName, *m_tree);
        // The fields are copied one by one because plain assignment would also copy the name and
        // rename the registered preset to "Unnamed".
        preset.copyColourAndGroup(m_working);
        preset.setCmdId(m_working.cmdId());
        preset.setBaseColorName(m_working.baseColorName());
        // Must follow the copies above, as it clears the working preset they read from.
        reset();
    }
    return true;
}
