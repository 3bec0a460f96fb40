/*
 * Keeps named sets of seven colours in a registry and moves them to and from an XML file. Position
 * numbers tie the parts together: the same index selects a colour in a set, its XML element and
 * its debug label. On reading, the content handler gathers one set at a time in a working set, and
 * the closing "colourSet" tag hands it to addPreset and then to the preset's current colours. On
 * writing, the registry is walked and the current colours go out; the defaults stay behind in
 * memory as the source for a reset.
 */
#include "XML/ColourPresets.h"

#include "Base/DebugOutput.h"
#include "XML/SAXContentHandler.h"
#include "XML/ValueText.h"
#include "XML/XMLWriter.h"

using omString::IString;

namespace {

// The element text is both written and matched on reading, so changing it changes the file format;
// the label appears in debug output only.
struct PositionText {
    const char16_t* element;
    const char16_t* label;
};

// Indexed by omColourSet::Position, so the rows must keep the order of that enumeration: index 4
// is lowerRight in both. writeColours also emits the elements in this order.
constexpr PositionText kPositions[omColourSet::kPositionCount] = {
    {u"upperLeft", u"Upper Left"},
    {u"top", u"Top"},
    {u"upperRight", u"Upper Right"},
    {u"right", u"Right"},
    {u"lowerRight", u"Lower Right"},
    {u"lowerLeft", u"Lower Left"},
    {u"left", u"Left"},
};

struct ColourText {
    const char16_t* name;
    std::uint8_t red, green, blue;
};

struct BuiltInSet {
    const char16_t* name;
    ColourText colours[omColourSet::kPositionCount];
};

// These values index kBuiltInSets, so a set added or moved there needs the same change here.
enum : int { kPrimaryColours = 0, kGrayScale = 1, kPastels = 2 };

// Within a set the colours stand in position order: the fourth Primary Colour, Red, has index 3
// and so belongs to "right".
constexpr BuiltInSet kBuiltInSets[] = {
    {u"Primary Colours",
     {{u"Yellow", 255, 255, 0},
      {u"Black", 0, 0, 0},
      {u"Green", 0, 255, 0},
      {u"Red", 255, 0, 0},
      {u"White", 255, 255, 255},
      {u"Purple", 255, 0, 255},
      {u"Blue", 0, 0, 255}}},
    {u"Gray Scale",
     {{u"White", 255, 255, 255},
      {u"Light Grey", 210, 210, 210},
      {u"Grey", 168, 168, 168},
      {u"Medium Gray", 126, 126, 126},
      {u"Dark Gray", 84, 84, 84},
      {u"Charcoal", 42, 42, 42},
      {u"Black", 0, 0, 0}}},
    {u"Pastels",
     {{u"Yellow", 255, 255, 128},
      {u"Black", 0, 0, 0},
      {u"Green", 128, 255, 128},
      {u"Red", 255, 128, 128},
      {u"White", 255, 255, 255},
      {u"Purple", 255, 128, 255},
      {u"Blue", 128, 128, 255}}},
};

// The position whose element name equals name ignoring case, or -1.
int positionOf(const IString& name) {
    for (int position = 0; position < omColourSet::kPositionCount; ++position) {
        if (omXML::equalsIgnoreCase(name, kPositions[position].element)) {
            return position;
        }
    }
    return -1;
}

}  // namespace

// --- omColourSet ---------------------------------------------------------------------------------

omColourSet::omColourSet() : omColourSet(kPrimaryColours) {}

// The index is not checked; the callers in this code pass one of the three enumerators above.
omColourSet::omColourSet(int builtIn) : m_name(kBuiltInSets[builtIn].name) {
    for (int position = 0; position < kPositionCount; ++position) {
        const ColourText& c = kBuiltInSets[builtIn].colours[position];
        m_colours[position] = omNamedColour{c.red, c.green, c.blue, IString(c.name)};
    }
}

omColourSet::omColourSet(const IString& name, const omColourSet& other) : m_name(name) {
    copyColours(other);
}

void omColourSet::copyColours(const omColourSet& other) {
    for (int position = 0; position < kPositionCount; ++position) {
        m_colours[position] = other.m_colours[position];
    }
}

bool omColourSet::operator==(const omColourSet& other) const {
    for (int position = 0; position < kPositionCount; ++position) {
        // Colour names count as well as components. Primary Colours and Pastels share the name
        // "Yellow" at position 0 but differ in blue (0 against 128), so the comparison ends there
        // with false.
        if (!(m_colours[position] == other.m_colours[position])) {
            return false;
        }
    }
    return true;
}

void omColourSet::colourAt(int position, IString& name, std::uint8_t& red, std::uint8_t& green,
                           std::uint8_t& blue) const {
    const omNamedColour& c = m_colours[position];
    name = c.name;
    red = c.red;
    green = c.green;
    blue = c.blue;
}

void omColourSet::setColourAt(int position, const IString& name, std::uint8_t red, std::uint8_t green,
                              std::uint8_t blue) {
    m_colours[position] = omNamedColour{red, green, blue, name};
}

const omColourSet& omColourSet::primaryColours() {
    static const omColourSet set(kPrimaryColours);
    return set;
}

const omColourSet& omColourSet::grayScale() {
    static const omColourSet set(kGrayScale);
    return set;
}

const omColourSet& omColourSet::pastels() {
    static const omColourSet set(kPastels);
    return set;
}

const char16_t* omColourSet::elementName(int position) {
    // Out-of-range positions give null here, unlike the colour accessors, which index the array
    // directly.
    return position >= 0 && position < kPositionCount ? kPositions[position].element : nullptr;
}

const char16_t* omColourSet::label(int position) {
    return position >= 0 && position < kPositionCount ? kPositions[position].label : nullptr;
}

void omColourSet::debugPrint(omDebugTools::omDebugOutput& output) const {
    output.beginBlock("Colour Preset '%S'", m_name.c_str());
    for (int position = 0; position < kPositionCount; ++position) {
        const omNamedColour& c = m_colours[position];
        output.printf("%S (%S) = (%d,%d,%d)\n", kPositions[position].label, c.name.c_str(), int(c.red),
                      int(c.green), int(c.blue));
    }
    output.endBlock();
}

// --- omColourPreset ------------------------------------------------------------------------------

omColourPreset::omColourPreset(const IString& name)
    : omPersistentData(name, 0), m_current(name, omColourSet()) {}

omColourPreset::~omColourPreset() = default;

void omColourPreset::resetToDefault() {
    // Copies from the defaults into the colours in use. Only colours move, so the current set
    // keeps the preset's name.
    m_current.copyColours(m_defaults);
}

omPersistentDataRegistry& omColourPreset::registry() {
    static omPersistentDataRegistry presets;
    return presets;
}

omColourSet& omColourPreset::addPreset(const IString& name, const omColourSet& colours,
                                       omPersistentDataRegistry& tree) {
    // The cast gives null both for a free name and for an entry of another kind, so in either case
    // a new preset is put under the name.
    auto* preset = dynamic_cast<omColourPreset*>(tree.find(name));
    if (!preset) {
        preset = new omColourPreset(name);
        tree.replace(name, preset);
        // Only a new preset takes the colours as its current ones. An existing preset keeps the
        // colours in use, and only what a later reset restores is changed.
        preset->m_current.copyColours(colours);
    }
    preset->m_defaults.copyColours(colours);
    return preset->m_current;
}

omColourSet* omColourPreset::colourSet(const IString& name, omPersistentDataRegistry& tree) {
    omPersistentData* entry = tree.find(name);
    // Tests the entry itself, not its kind: an entry of another kind is left in place and leads to
    // the null result below, whereas addPreset would replace it.
    if (!entry) {
        entry = new omColourPreset(name);
        tree.replace(name, entry);
    }
    auto* preset = dynamic_cast<omColourPreset*>(entry);
    return preset ? &preset->m_current : nullptr;
}

void omColourPreset::resetByName(const IString& name, omPersistentDataRegistry& tree) {
    tree.resetByName(name);
}

void omColourPreset::dumpAll(const omPersistentDataRegistry& tree, omDebugTools::omDebugOutput& output) {
    for (auto entry = tree.begin(); entry != tree.end(); ++entry) {
        // The cast also turns a null entry into null, so this one test skips empty entries and
        // other kinds alike.
        if (const auto* preset = dynamic_cast<const omColourPreset*>(entry.value())) {
            preset->m_current.debugPrint(output);
            preset->m_defaults.debugPrint(output);
        }
    }
}

// --- omColourPresetIO ----------------------------------------------------------------------------

omColourPresetIO::omColourPresetIO() {
    setFileName(u"colourPresets.xml");
}

omColourPresetIO::~omColourPresetIO() = default;

void omColourPresetIO::writeColours(omXML::XMLWriter& writer, const omColourSet& colours) {
    for (int position = 0; position < omColourSet::kPositionCount; ++position) {
        const omNamedColour& c = colours.colour(position);
        writer.startElement(kPositions[position].element);
        writer.writeAttribute(u"name", c.name);
        writer.writeAttribute(u"red", omXML::formatByte(c.red, false));
        writer.writeAttribute(u"green", omXML::formatByte(c.green, false));
        writer.writeAttribute(u"blue", omXML::formatByte(c.blue, false));
        writer.endElement();
    }
}

bool omColourPresetIO::write(const omPersistentDataRegistry& tree, bool onlyCategory, int category) {
    omXML::XMLWriter writer;
    // Nothing has been written to the tree or taken from it at this point, so a failed start
    // simply ends the call.
    if (!beginWrite(writer, u"colourPresets", u"1.1")) {
        return false;
    }
    for (auto entry = tree.begin(); entry != tree.end(); ++entry) {
        const auto* preset = dynamic_cast<const omColourPreset*>(entry.value());
        if (preset && (!onlyCategory || preset->category() == category)) {
            writer.startElement(u"colourSet");
            // The registry key is written, not the name held by the set. The key is therefore what
            // a later read registers the colours under, even if setName was called on the current
            // set.
            writer.writeAttribute(u"name", entry.key());
            writeColours(writer, preset->current());
            writer.endElement();
        }
    }
    return endWrite(writer);
}

bool omColourPresetIO::read(omPersistentDataRegistry& tree) {
    // Without a path neither the parse nor the debug dump takes place.
    if (file().isEmpty()) {
        return false;
    }
    omColourPresetContentHandler handler(tree);
    const bool parsed = readWith(handler);
    // Runs whatever the parse result was. Sets are registered as their end tags arrive, so those
    // completed before a parse error are in the tree and show up in the dump.
    omColourPreset::dumpAll(tree, omPersistentData::debugOutput());
    return parsed;
}

// --- omColourPresetContentHandler ----------------------------------------------------------------

omColourPresetContentHandler::omColourPresetContentHandler(omPersistentDataRegistry& tree) : m_tree(&tree) {
    reset();
}

// Called at the document start, at the root element and after each finished set, so that neither
// name nor colours leak from one set into the next.
void omColourPresetContentHandler::reset() {
    m_setName = u"Unnamed";
    m_working.copyColours(omColourSet::primaryColours());
}

bool omColourPresetContentHandler::startDocument() {
    reset();
    return true;
}

void omColourPresetContentHandler::readColour(const omXML::SAXAttributes& attributes, int position) {
    // Catches the -1 that positionOf gives for an unknown element; setColourAt would otherwise
    // write outside the array.
    if (position < 0 || position >= omColourSet::kPositionCount) {
        return;
    }
    // Replaces the whole colour at this position, name included. A component that cannot be read
    // falls back to 0, not to the Primary Colours value that was there.
    m_working.setColourAt(position, attributes.value(u"name"), omXML::parseByte(attributes.value(u"red"), 0),
                          omXML::parseByte(attributes.value(u"green"), 0),
                          omXML::parseByte(attributes.value(u"blue"), 0));
}

bool omColourPresetContentHandler::startElement(const IString&, const IString& localName, const IString&,
                                                const omXML::SAXAttributes& attributes) {
    if (omXML::equalsIgnoreCase(localName, u"colourPresets")) {
        reset();
    } else if (omXML::equalsIgnoreCase(localName, u"colourSet")) {
        // The working colours stay: they start fresh only at the root and after every set.
        m_setName = attributes.value(u"name");
    } else {
        // Every other element name ends up here, at whatever depth it occurs. "TOP" gives position
        // 1 because case is ignored; an unknown name gives -1 and has no effect.
        readColour(attributes, positionOf(localName));
    }
    return true;
}

bool omColourPresetContentHandler::endElement(const IString&, const IString& localName, const IString&) {
    if (omXML::equalsIgnoreCase(localName, u"colourSet")) {
        m_working.setName(m_setName);
        omColourSet& current = omColourPreset::addPreset(m_setName, m_working, *m_tree);
        // addPreset leaves the current colours of an existing preset alone, so this copy is what
        // makes the file's colours the ones in use. When a name occurs twice in the file, the
        // later set wins for both current and default colours.
        current.copyColours(m_working);
        reset();
    }
    return true;
}
