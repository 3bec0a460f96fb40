#pragma once
// The colour palette pane's nine colour swatches and nine gradients, each with its current value
// and its factory default, and their file "colorPresets.xml" in the preference folder, which the
// preference files read at start-up (after the others) and write at shutdown.
//
//   <colorPresets version="1.1">
//     <flatColors>
//       <flatColor id="1" value="r,g,b,a" default="r,g,b,a"/> ... nine
//     </flatColors>
//     <gradientColors>
//       <gradientColor id="1">
//         <color position="p" value="r,g,b,a"/> ... the current stops
//         <default> <color .../> ... the factory stops </default>
//       </gradientColor> ... nine
//     </gradientColors>
//   </colorPresets>
//
// Numbers are written with six decimals in the "C" form. Only the current values are read back: the
// defaults the file repeats are ignored, the factory tables stay the defaults. Main thread only.

#include <vector>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "XML/PersistentData.h"
#include "XML/PreferenceOwners/ColorPresets.h"

namespace omXML {
class XMLWriter;
}

// A colour at a place (0 to 1) along a gradient.
struct TpGradientStop {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;
    float position = 0.0f;

    bool operator==(const TpGradientStop&) const = default;
};
using TpGradientStops = std::vector<TpGradientStop>;

class TpFlatColorPreset : public om::ReferenceCount {
public:
    int id = 0;  // 1 to 9
    PaintColor color;
    PaintColor defaultColor;
};

class TpGradientColorPreset : public om::ReferenceCount {
public:
    int id = 0;  // 1 to 9
    TpGradientStops stops;
    TpGradientStops defaultStops;
};

class TpColorPresets : public TpColorPresetsBase {
public:
    static constexpr int kPresetCount = 9;

    // The one object, made on the first call with the factory values (current = default).
    static TpColorPresets& instance();

    // Nothing for an index outside the list.
    virtual void setFlatColor(int index, const PaintColor color);
    // Appends nine flat presets, ids 1 to 9, current and default colour from the factory table.
    virtual void createDefaultFlatColors();
    // Appends nine gradient presets, ids 1 to 9, with defaultGradientStops of their id.
    virtual void createDefaultGradients();
    virtual void resetFlatColors();
    virtual void resetGradients();
    // The factory stops of gradient type 1 to 9; empty for any other type.
    virtual TpGradientStops defaultGradientStops(int type);

    // Index 0 to 8; not tested.
    PaintColor& flatColor(int index) { return m_flatPresets[index]->color; }
    TpGradientStops& gradientStops(int index) { return m_gradientPresets[index]->stops; }
    // Nothing for an index outside the list.
    void setGradientStops(int index, const TpGradientStops& stops);
    void resetAll();

    // flatColors and gradientColors with their children into an open writer.
    void writeXml(omXML::XMLWriter& writer) const;

    const std::vector<om::RefPtr<TpFlatColorPreset>>& flatPresets() const { return m_flatPresets; }
    const std::vector<om::RefPtr<TpGradientColorPreset>>& gradientPresets() const { return m_gradientPresets; }

protected:
    // createDefaultFlatColors, then createDefaultGradients.
    TpColorPresets();

private:
    std::vector<om::RefPtr<TpFlatColorPreset>> m_flatPresets;
    std::vector<om::RefPtr<TpGradientColorPreset>> m_gradientPresets;
};

// The file "colorPresets.xml" in the folder the preferences set (setFolder).
class TpColorPresetIO : public TpColorPresetIOBase {
public:
    TpColorPresetIO();

    // The file's current values into presets. False when there is no path, the file is missing, not
    // a regular file or larger than 1 MiB, not well formed, or a number does not parse; what was read
    // before a failure stays.
    bool readPresets(TpColorPresets& presets);
    // Writes the file (replaced only when the whole file was written); false without a path or when
    // it cannot be written.
    bool writePresets(TpColorPresets& presets);

    // The preferences' steps: the presets they pass are the process-wide ones.
    bool readPresets(TpColorPresetsBase& presets) override;
    bool writePresets(TpColorPresetsBase& presets) override;
};

// Reads "colorPresets.xml" into the presets. Element names match by local name ignoring case; a
// number that does not parse stops the reading. Read components are held to 0 to 1 (non-finite
// ones included), and near 0 or 1 snapped to them; a gradient takes at most 256 stops.
class TpColorPresetContentHandler : public omPersistentDataContentHandler {
public:
    static constexpr std::size_t kMaxStops = 256;

    explicit TpColorPresetContentHandler(TpColorPresets& presets);

    bool startDocument() override;
    bool endDocument() override;
    bool startElement(const omString::IString& uri, const omString::IString& localName,
                      const omString::IString& qName, const omXML::SAXAttributes& attributes) override;
    bool endElement(const omString::IString& uri, const omString::IString& localName,
                    const omString::IString& qName) override;

private:
    TpColorPresets& m_presets;
    int m_gradientId = 0;
    TpGradientStops m_stopsBeingRead;
    TpGradientStops m_stops;
};

// Makes the preference files reach TpColorPresets::instance() and a new TpColorPresetIO.
void installColorPresetOwners();
