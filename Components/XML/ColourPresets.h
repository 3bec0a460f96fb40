#pragma once
// The older colour presets: named sets of seven named colours at fixed places around a centre, and
// their file "colourPresets.xml" (version "1.1") in the per-user data folder:
//
//   <colourPresets version="1.1">
//     <colourSet name="...">
//       <upperLeft name="Yellow" red="255" green="255" blue="0"/>
//       <top .../> <upperRight .../> <right .../> <lowerRight .../> <lowerLeft .../> <left .../>
//     </colourSet>
//   </colourPresets>
//
// Only the current set of each preset is written; a preset read back has equal current and default
// colours. The colour editor's live presets are another file ("colorPresets.xml").

#include <cstdint>

#include "Base/String.h"
#include "XML/PersistentData.h"

namespace omXML {
class SAXAttributes;
class XMLWriter;
}  // namespace omXML

struct omNamedColour {
    std::uint8_t red = 255;
    std::uint8_t green = 255;
    std::uint8_t blue = 255;
    omString::IString name = u"White";

    // Equal names (ordinal) and components.
    bool operator==(const omNamedColour&) const = default;
};

class omColourSet {
public:
    // The places around the centre, in the order of the file.
    enum Position : int {
        upperLeft = 0,
        top,
        upperRight,
        right,
        lowerRight,
        lowerLeft,
        left,
    };
    static constexpr int kPositionCount = 7;

    // The Primary Colours, named so.
    omColourSet();
    omColourSet(const omColourSet&) = default;
    omColourSet& operator=(const omColourSet&) = default;
    // The other set's colours under name.
    omColourSet(const omString::IString& name, const omColourSet& other);

    // The seven colours of other; the set name stays.
    void copyColours(const omColourSet& other);
    // The seven colours pairwise equal; the set names are not compared.
    bool operator==(const omColourSet& other) const;

    // position 0 to 6; anything else is a caller error.
    void colourAt(int position, omString::IString& name, std::uint8_t& red, std::uint8_t& green,
                  std::uint8_t& blue) const;
    void setColourAt(int position, const omString::IString& name, std::uint8_t red, std::uint8_t green,
                     std::uint8_t blue);
    const omNamedColour& colour(int position) const { return m_colours[position]; }

    const omString::IString& name() const { return m_name; }
    void setName(const omString::IString& name) { m_name = name; }

    // The built-in sets "Primary Colours", "Gray Scale" and "Pastels", made on first use.
    static const omColourSet& primaryColours();
    static const omColourSet& grayScale();
    static const omColourSet& pastels();

    // The element name ("upperLeft" ...) and the debug label ("Upper Left" ...) of a position.
    static const char16_t* elementName(int position);
    static const char16_t* label(int position);

    // A block "Colour Preset '<name>'" with one line per position; nothing while output is disabled.
    void debugPrint(omDebugTools::omDebugOutput& output) const;

private:
    explicit omColourSet(int builtIn);

    omNamedColour m_colours[kPositionCount];
    omString::IString m_name;
};

// A named preset: the colours in use and the colours a reset restores. Category 0.
class omColourPreset : public omPersistentData {
public:
    // Both sets the Primary Colours; the current set is named after the preset.
    explicit omColourPreset(const omString::IString& name);
    // The current colours become the defaults; the set name stays.
    void resetToDefault() override;
    ~omColourPreset() override;

    omColourSet& current() { return m_current; }
    const omColourSet& current() const { return m_current; }
    omColourSet& defaults() { return m_defaults; }
    const omColourSet& defaults() const { return m_defaults; }

    // The process-wide store, made on first use; its presets live until exit. The operations work on
    // it unless given another tree, and skip entries that are null or of another kind.
    static omPersistentDataRegistry& registry();

    // The preset of name (made, with current colours = colours, when the name holds none); its
    // default colours become colours either way. Returns its current set.
    static omColourSet& addPreset(const omString::IString& name, const omColourSet& colours,
                                  omPersistentDataRegistry& tree = registry());
    // The current set of the named preset, made first (Primary Colours) when the name holds nothing;
    // null when the name holds an entry of another kind.
    static omColourSet* colourSet(const omString::IString& name, omPersistentDataRegistry& tree = registry());
    // resetToDefault of the entry under name; never creates one.
    static void resetByName(const omString::IString& name, omPersistentDataRegistry& tree = registry());
    // The current and then the default set of every preset, in key order.
    static void dumpAll(const omPersistentDataRegistry& tree, omDebugTools::omDebugOutput& output);

private:
    omColourSet m_current;
    omColourSet m_defaults;
};

class omColourPresetIO : public omPersistentDataIO {
public:
    // The leaf name "colourPresets.xml".
    omColourPresetIO();
    ~omColourPresetIO() override;

    // The current set of every preset (of one category with onlyCategory) in key order. False without
    // a path or when the file cannot be written; the old file then stays as it was.
    bool write(const omPersistentDataRegistry& tree, bool onlyCategory, int category) override;
    // Registers the file's sets into tree and dumps the tree to the persistent-data debug channel;
    // the parse result.
    bool read(omPersistentDataRegistry& tree) override;

    // The seven position elements of a set, with name, red, green and blue.
    static void writeColours(omXML::XMLWriter& writer, const omColourSet& colours);
};

// Reads "colourPresets.xml". Element names match ignoring case; every callback answers true. The
// working colours start as the Primary Colours at the root and after every "colourSet", so a set
// that lists only some places keeps the Primary Colours at the others.
class omColourPresetContentHandler : public omPersistentDataContentHandler {
public:
    explicit omColourPresetContentHandler(omPersistentDataRegistry& tree = omColourPreset::registry());

    bool startDocument() override;
    bool startElement(const omString::IString& uri, const omString::IString& localName,
                      const omString::IString& qName, const omXML::SAXAttributes& attributes) override;
    bool endElement(const omString::IString& uri, const omString::IString& localName,
                    const omString::IString& qName) override;

    // The set name "Unnamed" and the Primary Colours.
    void reset();
    // The colour of one position element: red, green and blue in decimal or, with "0x", hexadecimal
    // (0 for anything above 255 or without digits), and name.
    void readColour(const omXML::SAXAttributes& attributes, int position);

private:
    omPersistentDataRegistry* m_tree;
    omString::IString m_setName;
    omColourSet m_working;
};
