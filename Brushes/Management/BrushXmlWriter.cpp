// Writing of the brush XML document (Management/BrushXmlIO.h).

#include "Brushes/Database/Sets/BrushPresetSet.h"
#include "Brushes/Management/BrushCommandMap.h"
#include "Brushes/Management/BrushXmlIO.h"
#include "Brushes/Management/CommandItemTable.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Brushes/Presets/MediaParameterSet.h"
#include "Platform/ResourceManager.h"
#include "XML/BrushPresetParameters.h"
#include "XML/PreferenceOwners/BrushManager.h"
#include "XML/ValueText.h"
#include "XML/XMLWriter.h"

using omString::IString;

namespace {

// Passed to formatFloat for each number attribute, so the floats in the document share one
// precision.
constexpr int kFloatPrecision = 6;

// Formats values by type and passes them to the XML writer. It keeps just a reference, so the
// writer must outlive it. Attributes belong to the element started last and have to be written
// before a child element begins.
class AttributeWriter {
public:
    explicit AttributeWriter(omXML::XMLWriter& writer) : m_writer(writer) {}
    void text(const char16_t* name, const IString& value) { m_writer.writeAttribute(name, value); }
    void number(const char16_t* name, float value) {
        m_writer.writeAttribute(name, omXML::formatFloat(value, kFloatPrecision));
    }
    void flag(const char16_t* name, bool value) { m_writer.writeAttribute(name, omXML::formatBool(value)); }
    void integer(const char16_t* name, std::int32_t value) { m_writer.writeAttribute(name, omXML::formatInt(value)); }

private:
    omXML::XMLWriter& m_writer;
};

// Without a resource manager the key comes back unchanged, which exportBrushSet takes as having no
// translation.
IString brushXmlWriterLocalized(const IString& key) {
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
}

}  // namespace

TpDbBrushIO::TpDbBrushIO(TpBrushManager* manager) : m_manager(manager) {
    setFileName(u"brushPresets.xml");
}

TpDbBrushIO::~TpDbBrushIO() = default;

// Writing and reading through the registry is declined, and the registry is left untouched. Brush
// documents go through exportBrushSet, exportBrush and importFile.
bool TpDbBrushIO::write(const omPersistentDataRegistry&, bool, int) {
    return false;
}

bool TpDbBrushIO::read(omPersistentDataRegistry&) {
    return false;
}

// Writes one set as a group. False is returned for a missing manager, an unknown index or an empty
// path before any output is begun, and otherwise when starting or finishing the output fails.
bool TpDbBrushIO::exportBrushSet(int index, const IString& path) {
    BrushPresetSet* found = m_manager != nullptr ? m_manager->brushSetAt(index) : nullptr;
    if (found == nullptr || path.isEmpty()) {
        return false;
    }
    // Holds a reference for the whole export, since brushSetAt gives a bare pointer.
    const om::RefPtr<BrushPresetSet> set(found);
    IString displayName = set->personalizedName;
    if (displayName.isEmpty()) {
        const IString translated = brushXmlWriterLocalized(set->name);
        // A translation equal to the key means there is none. The display name is then written
        // empty, and the name attribute alone identifies the set.
        if (!(translated == set->name)) {
            displayName = translated;
        }
    }
    omXML::XMLWriter writer;
    // The reader takes "2.0" as major 2, minor 0, so none of its rules for documents before 1.4
    // apply to what is written here.
    if (!beginWrite(writer, omOS::Filename(path), u"brushPresets", u"2.0")) {
        return false;
    }
    writer.startElement(u"group");
    writer.writeAttribute(u"name", set->name);
    writer.writeAttribute(u"displayName", displayName);
    // These two values are the same for every exported set, and the reader in importFile does not
    // look at them.
    writer.writeAttribute(u"collapsed", u"false");
    writer.writeAttribute(u"maxCount", u"18");
    for (std::size_t i = 0; i < set->brushCount(); ++i) {
        // A brush that no longer loads is left out; the rest of the set is still exported.
        const om::RefPtr<BrushPreset> brush = set->brushAt(i);
        if (!brush) {
            continue;
        }
        om::RefPtr<BrushPreset> defaults(m_manager->defaultBrush(brush->getId()));
        // A brush without stored defaults serves as its own, so the default block is always
        // written.
        if (!defaults) {
            defaults = brush;
        }
        writeBrush(writer, *brush, *defaults);
    }
    writer.endElement();
    return endWrite(writer);
}

bool TpDbBrushIO::exportBrush(BrushPreset* brush, BrushPreset* defaults, const IString& path) {
    if (brush == nullptr || path.isEmpty()) {
        return false;
    }
    const om::RefPtr<BrushPreset> keep(brush);
    // Null defaults mean that the brush stands in for them. Both references last until the output
    // is finished.
    const om::RefPtr<BrushPreset> keepDefaults(defaults != nullptr ? defaults : brush);
    omXML::XMLWriter writer;
    if (!beginWrite(writer, omOS::Filename(path), u"brushPresets", u"2.0")) {
        return false;
    }
    // No group element is written here. On import the reader makes a nameless set to hold the
    // brush.
    writeBrush(writer, *brush, *keepDefaults);
    return endWrite(writer);
}

// Writes the current values first and then the same elements again inside a default element. The
// reader tells the two apart by that wrapper alone, so the second block must stay within it.
void TpDbBrushIO::writeBrush(omXML::XMLWriter& writer, BrushPreset& brush, BrushPreset& defaults) {
    writer.startElement(u"brush");
    const std::uint32_t number = TpBrushCommandMap::instance().commandForBrush(brush.getId());
    std::uint32_t commandId = 0;
    // If the number cannot be turned into a command id, it is used as it is.
    if (!commandIdFromBrushCommand(number, commandId)) {
        commandId = number;
    }
    IString name = brush.getId();
    if (commandId >= TpBrushCommandMap::kFirstCommand) {
        // From kFirstCommand on the name is built from the command id, not the brush id. Ids
        // shorter than three digits are padded with zeros and longer ones are kept whole.
        name.sprintf(u"Custom %03d", int(commandId));
    }
    writer.writeAttribute(u"name", name);
    writeBrushParameters(writer, brush, commandId);
    writer.startElement(u"default");
    writeBrushParameters(writer, defaults, commandId);
    writer.endElement();
    writer.endElement();
}

// Called twice per brush, for the current values and for the defaults, with the same command id.
// The attribute names must match those in startElement, or the reader falls back to its value for
// a missing attribute.
void TpDbBrushIO::writeBrushParameters(omXML::XMLWriter& writer, BrushPreset& brush, std::uint32_t commandId) {
    AttributeWriter a(writer);

    writer.startElement(u"strokeParameters");
    a.number(u"spacingBias", brush.getSpacingBias());
    a.number(u"spacingNoise", brush.getSpacingNoise());
    a.number(u"opacityJitter", brush.getFlowJitter());
    a.number(u"strokeOpacityJitter", brush.getStrokeOpacityJitter());
    a.number(u"radiusJitter", brush.getRadiusJitter());
    a.number(u"rotationJitter", brush.getRotationJitter());
    a.flag(u"useMarkerBlend", brush.isMarkerBlend());
    a.flag(u"useStrokeTimer", brush.getUseStrokeTimer());
    // The flag can tell just 1 from the rest, so the full number follows as tiltType. A value of 2
    // is written as false and 2, and the reader ends up with 2 because it applies tiltType last.
    a.flag(u"rotateToStroke", brush.getRotateToStroke() == 1);
    a.integer(u"tiltType", brush.getRotateToStroke());
    a.flag(u"scaleSaturation", brush.getScaleSaturation());
    a.text(u"profile", omProfileTypeName(brush.getProfile()));
    a.number(u"hardness", brush.getHardness());
    a.text(u"stampBlendStyle", omStampBlendStyleName(brush.getStampBlendType()));
    a.number(u"subImageOpacity", brush.getSubImageOpacity());
    a.text(u"strokeBlendMode", omStrokeBlendModeName(brush.getStrokeBlendMode()));
    a.flag(u"autoCleanStrokeTip", brush.getAutoCleanStrokeTip());
    a.number(u"tiltFactor", brush.getTiltFactor());
    const BrushPreset::Range strokeOpacity = brush.getStrokeOpacity();
    a.number(u"minStrokeOpacity", strokeOpacity.minimum);
    a.number(u"maxStrokeOpacity", strokeOpacity.maximum);
    writer.endElement();

    writer.startElement(u"brushParameters");
    const BrushPreset::Range radius = brush.getRadius();
    const BrushPreset::Range flow = brush.getFlow();
    a.number(u"minRadius", radius.minimum);
    a.number(u"maxRadius", radius.maximum);
    a.number(u"minOpacity", flow.minimum);
    a.number(u"maxOpacity", flow.maximum);
    a.number(u"squish", brush.getSquish());
    a.number(u"angle", brush.getAngle());
    a.flag(u"smear", brush.isSmear());
    float value = 0;
    brush.getWetness(value);
    a.number(u"wetness", value);
    // A brush that reports no strength has its persistence written under the strength name, so the
    // attribute serves both.
    if (!brush.getStrength(value)) {
        brush.getPersistence(value);
    }
    a.number(u"strength", value);
    brush.getBlending(value);
    a.number(u"blending", value);
    brush.getDilution(value);
    a.number(u"dilution", value);
    writer.endElement();

    writer.startElement(u"mediaType");
    a.text(u"value", mediaTypeName(brush.getMediaType()));
    // The reader takes the media type from the word alone and ignores this id.
    writer.writeAttribute(u"cmdId", omXML::formatInt(std::int32_t(commandId)));
    writer.endElement();

    const int parameterCount = brush.mediaParameterCount();
    for (int i = 0; i < parameterCount; ++i) {
        const MediaParameter* parameter = brush.mediaParameterAt(i);
        // A null entry is skipped, so the document may hold fewer metaParameter elements than the
        // count.
        if (parameter == nullptr) {
            continue;
        }
        writer.startElement(u"metaParameter");
        a.text(u"name", parameter->key);
        a.number(u"value", parameter->value);
        // The reader uses just the name and value; the limits and the step are not read back.
        a.number(u"minValue", parameter->minimum);
        a.number(u"maxValue", parameter->maximum);
        a.number(u"stepValue", parameter->step);
        writer.endElement();
    }

    const IString personalizedName = brush.getPersonalizedName();
    const IString icon = brush.thumbnail();
    // The element is left out when it would carry nothing. The reader then keeps the name from the
    // brush tag, no icon, and no texture icon.
    if (brush.getUseTextureIcon() || !personalizedName.isEmpty() || !icon.isEmpty()) {
        writer.startElement(u"personalized");
        a.text(u"name", personalizedName);
        a.text(u"icon", icon);
        // On import this word is not consulted. The reader asks its own manager whether the icon
        // is built in.
        const bool builtIn = m_manager != nullptr && m_manager->isBuiltInIcon(icon);
        a.text(u"iconType", builtIn ? u"internal" : u"custom");
        a.flag(u"useTextureIcon", brush.getUseTextureIcon());
        writer.endElement();
    }

    writer.startElement(u"customBrush");
    const std::int32_t textureType = brush.getTextureType();
    // Type 0 is "off", 2 is "texture", and any other number becomes "shape". The reader turns
    // these back into 0, 2 and 1.
    a.text(u"type", textureType == 2 ? u"texture" : textureType == 0 ? u"off" : u"shape");
    const IString texture = brush.textureName();
    // Without a manager, or for any image type other than 2, the image is described as a shape.
    const bool textureIsTexture = m_manager != nullptr && m_manager->textureImageType(texture) == 2;
    a.text(u"textureImageType", textureIsTexture ? u"texture" : u"shape");
    if (!texture.isEmpty()) {
        // The extension is added here and removed again by baseNameOf on import: "Leaf" is written
        // as "Leaf.tif" and comes back as "Leaf". An empty name is not written, as the extension
        // alone would look like a file.
        a.text(u"name", texture + IString(u".tif"));
    }
    a.flag(u"hardnessEdge", brush.getUseHardnessEdge());
    writer.endElement();

    writer.startElement(u"paperTexture");
    a.flag(u"paperTextureEnabled", brush.getUsePaperTexture());
    const IString paper = brush.paperTextureName();
    // A paper texture that is enabled but has no name is written without one, and the reader then
    // fills in its own default paper.
    if (!paper.isEmpty()) {
        a.text(u"name", paper + IString(u".tif"));
    }
    a.number(u"paperTextureScale", brush.getPaperTextureScale());
    a.flag(u"paperTextureEachTip", brush.getIsPaperTextureEachTip());
    a.flag(u"paperTextureInvert", brush.getIsPaperTextureInvert());
    const BrushPreset::Range depth = brush.paperTextureDepth();
    // Both depths are written even at their usual values, because the reader would take an absent
    // one as 1.
    a.number(u"paperTextureDepthMin", depth.minimum);
    a.number(u"paperTextureDepthMax", depth.maximum);
    a.flag(u"paperTextureOffsetJitter", brush.getIsPaperTextureOffsetJitter());
    a.number(u"paperTextureBrightness", brush.getPaperTextureBrightness());
    a.number(u"paperTextureContrast", brush.getPaperTextureContrast());
    writer.endElement();
}
