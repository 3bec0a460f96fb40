#pragma once
// The older marker-colour presets: one colour of a marker-pen colour library each, with its group,
// the name of its base colour, the command that selects it and whether it is enabled, and their file
// "copicPresets.xml" (version "1.2") in the per-user data folder:
//
//   <copicPresets version="1.2">
//     <copic name="..." baseColorName="..." group="...">
//       <color r="128" g="64" b="255" a="255"/>
//       <object cmdId="0" enable="true"/>
//     </copic>
//   </copicPresets>
//
// Only enabled presets with a base colour name are written.

#include <cstdint>

#include "Base/String.h"
#include "Base/PaintColor.h"
#include "XML/PersistentData.h"

namespace omXML {
class SAXAttributes;
class XMLWriter;
}  // namespace omXML

// Category 0. Starts black with alpha 0, no base colour name, cmdId 0, enabled.
class omCopicPreset : public omPersistentData {
public:
    explicit omCopicPreset(const omString::IString& name,
                           const omString::IString& group = omString::IString());
    // Does nothing for this kind.
    void resetToDefault() override;
    ~omCopicPreset() override;

    // Colour, group, enabled, cmdId, name and base colour name.
    omCopicPreset& operator=(const omCopicPreset& other);
    // Colour, group and enabled only.
    void copyColourAndGroup(const omCopicPreset& other);

    // Each component times 255, plus 0.5, truncated (a component outside 0..1 wraps to 8 bits; NaN
    // gives 0).
    void colourBytes(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue, std::uint8_t& alpha) const;
    // Each byte times the float nearest 1/255, then PaintColor::clamp (255 gives exactly 1).
    void setColourBytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha);
    // Stored, then clamped.
    void setColour(float red, float green, float blue, float alpha);
    // Stored as it is.
    void setColour(const PaintColor& colour) { m_colour = colour; }
    const PaintColor& colour() const { return m_colour; }

    std::uint32_t cmdId() const { return m_cmdId; }
    void setCmdId(std::uint32_t cmdId) { m_cmdId = cmdId; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    const omString::IString& group() const { return m_group; }
    void setGroup(const omString::IString& group) { m_group = group; }
    const omString::IString& baseColorName() const { return m_baseColorName; }
    void setBaseColorName(const omString::IString& name) { m_baseColorName = name; }

    // The process-wide store, made on first use; its presets live until exit. The operations work on
    // it unless given another tree, and skip entries that are null or of another kind.
    static omPersistentDataRegistry& registry();

    // The preset of name (made from name and group when the name holds none); its group, name and
    // base colour name become the given ones either way.
    static omCopicPreset& addPreset(const omString::IString& name, const omString::IString& group,
                                    const omString::IString& baseColorName,
                                    omPersistentDataRegistry& tree = registry());
    static bool exists(const omString::IString& name, const omPersistentDataRegistry& tree = registry());
    // The preset, or null.
    static omCopicPreset* find(const omString::IString& name,
                               const omPersistentDataRegistry& tree = registry());

private:
    PaintColor m_colour;
    omString::IString m_group;
    omString::IString m_baseColorName;
    std::uint32_t m_cmdId = 0;
    bool m_enabled = true;
};

class omCopicPresetIO : public omPersistentDataIO {
public:
    // The leaf name "copicPresets.xml".
    omCopicPresetIO();
    ~omCopicPresetIO() override;

    // Every enabled preset with a base colour name (of one category with onlyCategory), in key
    // order. False without a path or when the file cannot be written; the old file then stays.
    bool write(const omPersistentDataRegistry& tree, bool onlyCategory, int category) override;
    // Registers the file's presets into tree; the parse result.
    bool read(omPersistentDataRegistry& tree) override;

    // The "color" and "object" elements of a preset.
    static void writeColourAndObject(omXML::XMLWriter& writer, const omCopicPreset& preset);
};

// Reads "copicPresets.xml". Element names match ignoring case; every callback answers true.
class omCopicPresetContentHandler : public omPersistentDataContentHandler {
public:
    explicit omCopicPresetContentHandler(omPersistentDataRegistry& tree = omCopicPreset::registry());

    bool startDocument() override;
    bool startElement(const omString::IString& uri, const omString::IString& localName,
                      const omString::IString& qName, const omXML::SAXAttributes& attributes) override;
    bool endElement(const omString::IString& uri, const omString::IString& localName,
                    const omString::IString& qName) override;

    // Empty name, group and base colour name; a fresh working preset "Unnamed".
    void reset();

private:
    omPersistentDataRegistry* m_tree;
    omCopicPreset m_working;
    omString::IString m_name;
    omString::IString m_baseColorName;
    omString::IString m_group;
};
