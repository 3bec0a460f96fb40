// The XML form of one omBrushPresetParameters record: the writer of its run of elements and the
// readers of each element. The attributes of the two block elements are tables walked by one
// reader and one writer each.

#include <span>
#include <utility>

#include "XML/BrushPresetFile.h"
#include "XML/BrushPresetTexts.h"
#include "XML/SAXContentHandler.h"
#include "XML/ValueText.h"
#include "XML/XMLWriter.h"

using omString::IString;
namespace detail = omXML::detail;

namespace {

// Digits after the point for the floats this code writes, so a value comes back rounded:
// 0.12345678 is written as 0.123457.
constexpr int kDecimals = 6;

// Tells readBlock and writeBlock which member pointer of an Attribute row to follow. A new form
// needs a case in both switches and a pointer to go with it.
enum class Form : std::uint8_t {
    number,       // float, "%.6f"
    flag,         // "true" / "false"
    enumeration,  // one of the texts of an enumeration
};

// What an enumeration attribute takes when its text is absent or matches no text.
enum class Unknown : std::uint8_t { keep, reset };

// One attribute of a block element, in the order written. readDefault is the value taken when the
// attribute is absent or unreadable (for a flag, non-zero is true; for an enumeration with
// Unknown::reset, the number).
template <class Block>
struct Attribute {
    const char16_t* name;
    Form form;
    // Of number, flag and code, a row sets the one that matches its form and leaves the others
    // null. The switches go through the pointer without testing it, so form and pointer have to
    // agree; the small factory functions below see to that.
    float Block::*number = nullptr;
    bool Block::*flag = nullptr;
    std::int32_t Block::*code = nullptr;
    // Set for enumeration rows alone. It points to a table held elsewhere, which must outlive the
    // row.
    const detail::EnumTexts* texts = nullptr;
    float readDefault = 0;
    Unknown unknown = Unknown::reset;
    // When false, writeBlock skips the row while readBlock still takes it, so files that carry the
    // attribute are understood without it being written again.
    bool written = true;
};

using Stroke = omStrokeParameters;
using Brush = omBrushParameters;

// The type of the field pointer picks the overload, so the Stroke and Brush tables can share the
// names number and flag, and a field of the wrong block does not compile.
constexpr Attribute<Stroke> number(const char16_t* name, float Stroke::*field, float readDefault = 0) {
    return {.name = name, .form = Form::number, .number = field, .readDefault = readDefault};
}
constexpr Attribute<Stroke> flag(const char16_t* name, bool Stroke::*field) {
    return {.name = name, .form = Form::flag, .flag = field};
}
// Keeps the address of texts, so the argument must be an object with static storage; a temporary
// could not be used in the constexpr table. No readDefault is set, hence Unknown::reset means the
// number 0.
constexpr Attribute<Stroke> enumeration(const char16_t* name, std::int32_t Stroke::*field,
                                        const detail::EnumTexts& texts, Unknown unknown) {
    return {.name = name, .form = Form::enumeration, .code = field, .texts = &texts, .unknown = unknown};
}

// Adding a row here is enough to have a field both written and read. The opacities with 1.0f read
// as fully opaque when a file lacks them, where the plain rows fall back to 0.
constexpr Attribute<Stroke> kStrokeAttributes[] = {
    number(u"spacingBias", &Stroke::spacingBias),
    number(u"spacingNoise", &Stroke::spacingNoise),
    number(u"colorJitterH", &Stroke::colorJitterH),
    number(u"colorJitterS", &Stroke::colorJitterS),
    number(u"colorJitterL", &Stroke::colorJitterL),
    number(u"opacityJitter", &Stroke::opacityJitter),
    number(u"radiusJitter", &Stroke::radiusJitter),
    number(u"rotationJitter", &Stroke::rotationJitter),
    flag(u"useMarkerBlend", &Stroke::useMarkerBlend),
    flag(u"useStrokeTimer", &Stroke::useStrokeTimer),
    flag(u"rotateToStroke", &Stroke::rotateToStroke),
    flag(u"scaleSaturation", &Stroke::scaleSaturation),
    enumeration(u"profile", &Stroke::profile, detail::kProfileTexts, Unknown::keep),
    enumeration(u"stampBlendStyle", &Stroke::stampBlendStyle, detail::kStampBlendTexts, Unknown::reset),
    number(u"strokeBlendOpacity", &Stroke::strokeBlendOpacity, 1.0f),
    enumeration(u"strokeBlendMode", &Stroke::strokeBlendMode, detail::kStrokeBlendTexts, Unknown::reset),
    flag(u"autoCleanStrokeTip", &Stroke::autoCleanStrokeTip),
    number(u"minStrokeOpacity", &Stroke::minStrokeOpacity, 1.0f),
    number(u"maxStrokeOpacity", &Stroke::maxStrokeOpacity, 1.0f),
};

// Unlike the Stroke overload this one can make a row that is read but not written, by passing
// false for written.
constexpr Attribute<Brush> number(const char16_t* name, float Brush::*field, float readDefault = 0,
                                  bool written = true) {
    return {
        .name = name, .form = Form::number, .number = field, .readDefault = readDefault, .written = written};
}
constexpr Attribute<Brush> flag(const char16_t* name, bool Brush::*field) {
    return {.name = name, .form = Form::flag, .flag = field};
}

// eraser is neither written nor read; tiltFactor is read only.
constexpr Attribute<Brush> kBrushAttributes[] = {
    number(u"minRadius", &Brush::minRadius),
    number(u"maxRadius", &Brush::maxRadius),
    number(u"minOpacity", &Brush::minOpacity),
    number(u"maxOpacity", &Brush::maxOpacity),
    number(u"squish", &Brush::squish),
    number(u"angle", &Brush::angle),
    number(u"paintOpacity", &Brush::paintOpacity),
    flag(u"smear", &Brush::smear),
    number(u"wetness", &Brush::wetness, 1.0f),
    number(u"strength", &Brush::strength, 1.0f),
    number(u"blending", &Brush::blending, 1.0f),
    number(u"dilution", &Brush::dilution, 1.0f),
    number(u"tiltFactor", &Brush::tiltFactor, 1.0f, false),
};

// Goes by the table and not by the attributes found, so number and flag fields are assigned even
// when the element lacks them. An element without strength or squish sets strength to 1 and squish
// to 0, whatever the block held before.
template <class Block>
void readBlock(std::span<const Attribute<Block>> table, const omXML::SAXAttributes& attributes,
               Block& block) {
    for (const Attribute<Block>& a : table) {
        // Looked up by name, so the order of attributes in the file does not matter, and
        // attributes without a row are ignored.
        const IString text = attributes.value(a.name);
        switch (a.form) {
            case Form::number:
                block.*a.number = omXML::parseFloat(text, a.readDefault);
                break;
            case Form::flag:
                block.*a.flag = omXML::parseBool(text, a.readDefault != 0);
                break;
            case Form::enumeration:
                // numberOf stores the number itself when the text matches, and its result says
                // whether it did. With Unknown::keep a failed match ends here: an unknown profile
                // text leaves the profile the record came with, while an unknown stampBlendStyle
                // goes on to be reset.
                if (!detail::numberOf(a.texts->entries, text, block.*a.code) && a.unknown == Unknown::reset) {
                    block.*a.code = static_cast<std::int32_t>(a.readDefault);
                }
                break;
        }
    }
}

// Writes one element that holds attributes and no children. Values equal to their read defaults
// are written too, so the output does not depend on those defaults.
template <class Block>
void writeBlock(omXML::XMLWriter& writer, const char16_t* element, std::span<const Attribute<Block>> table,
                const Block& block) {
    writer.startElement(element);
    for (const Attribute<Block>& a : table) {
        if (!a.written) {
            continue;
        }
        switch (a.form) {
            case Form::number:
                writer.writeAttribute(a.name, omXML::formatFloat(block.*a.number, kDecimals));
                break;
            case Form::flag:
                writer.writeAttribute(a.name, omXML::formatBool(block.*a.flag));
                break;
            case Form::enumeration:
                writer.writeAttribute(a.name, detail::textOf(*a.texts, block.*a.code));
                break;
        }
    }
    writer.endElement();
}

}  // namespace

// Writes sibling elements without a parent of their own, so the caller must have an element open.
// It serves twice for a brush: directly inside it for the run, and inside its "default" element.
void omBrushPresetIO::writeParameters(omXML::XMLWriter& writer, const omBrushPresetParameters& record) {
    writeBlock<Stroke>(writer, u"strokeParameters", kStrokeAttributes, record.stroke);
    writeBlock<Brush>(writer, u"brushParameters", kBrushAttributes, record.brush);

    writer.startElement(u"mediaType");
    writer.writeAttribute(u"value", record.mediaTypeName());
    writer.writeAttribute(u"cmdId", omXML::formatInt(record.cmdId));
    writer.endElement();

    // There is no enclosing list: an entry is an element of its own, which readMetaParameter adds
    // to the record separately. An empty map writes nothing.
    for (auto entry = record.metaParameters.begin(); entry != record.metaParameters.end(); ++entry) {
        const omMetaParameterValue& meta = entry.value();
        writer.startElement(u"metaParameter");
        writer.writeAttribute(u"name", entry.key());
        writer.writeAttribute(u"value", omXML::formatFloat(meta.value, kDecimals));
        writer.writeAttribute(u"minValue", omXML::formatFloat(meta.minValue, kDecimals));
        writer.writeAttribute(u"maxValue", omXML::formatFloat(meta.maxValue, kDecimals));
        writer.writeAttribute(u"stepValue", omXML::formatFloat(meta.stepValue, kDecimals));
        writer.endElement();
    }

    // One non-empty text is enough to write the element, the other then being an empty attribute.
    // With both empty useTextureIcon is left out as well, and a reader keeps the value its record
    // started with.
    if (!record.personalizedName.isEmpty() || !record.personalizedIcon.isEmpty()) {
        writer.startElement(u"personalized");
        writer.writeAttribute(u"name", record.personalizedName);
        writer.writeAttribute(u"icon", record.personalizedIcon);
        writer.writeAttribute(u"useTextureIcon", omXML::formatBool(record.useTextureIcon));
        writer.endElement();
    }

    // The name decides alone: a customBrushType without a name is not written.
    if (!record.customBrushName.isEmpty()) {
        writer.startElement(u"customBrush");
        writer.writeAttribute(u"type", record.customBrushType);
        writer.writeAttribute(u"name", record.customBrushName);
        writer.endElement();
    }
}

// A null record makes this reader and the ones after it do nothing.
void omBrushPresetContentHandler::readStrokeParameters(const omXML::SAXAttributes& attributes,
                                                       omBrushPresetParameters* record) {
    if (record) {
        readBlock<Stroke>(kStrokeAttributes, attributes, record->stroke);
    }
}

void omBrushPresetContentHandler::readBrushParameters(const omXML::SAXAttributes& attributes,
                                                      omBrushPresetParameters* record) {
    if (!record) {
        return;
    }
    omBrushParameters& brush = record->brush;
    readBlock<Brush>(kBrushAttributes, attributes, brush);
    // Runs after the whole block is read, since both radii must be known. Radii of 8 and 3 become
    // 3 and 8; a minRadius of 5 with no maxRadius reads as 5 and 0 and ends up as 0 and 5. The
    // opacities are not ordered this way.
    if (brush.minRadius > brush.maxRadius) {
        std::swap(brush.minRadius, brush.maxRadius);
    }
}

void omBrushPresetContentHandler::readMediaType(const omXML::SAXAttributes& attributes,
                                                omBrushPresetParameters* record) {
    if (!record) {
        return;
    }
    const IString value = attributes.value(u"value");
    if (detail::numberOf(detail::kMediaTypeTexts.entries, value, record->mediaType)) {
        // An eraser medium overrides the stampBlendStyle read from strokeParameters. This relies
        // on the order writeParameters uses, with mediaType after strokeParameters; in the reverse
        // order readStrokeParameters would assign the field again.
        if (record->mediaType == omMediaEraser || record->mediaType == omMediaSoftEraser) {
            record->stroke.stampBlendStyle = omStampBlendEraser;
        }
    } else {
        // Second chance for texts that are not in the main table, which therefore wins when both
        // know a text. The result is not needed, as nothing further depends on a match.
        detail::numberOf(detail::kMediaTypeAliases, value, record->mediaType);
    }
    record->cmdId = omXML::parseInt(attributes.value(u"cmdId"), 0);
}

void omBrushPresetContentHandler::readMetaParameter(const omXML::SAXAttributes& attributes,
                                                    omBrushPresetParameters* record) {
    if (!record) {
        return;
    }
    IString key = attributes.value(u"name");
    // Keys are stored in lower case, so "Size" and "size" are the same parameter and the later
    // element replaces the earlier one.
    key.toLower();
    record->metaParameters[key] = omMetaParameterValue(omXML::parseFloat(attributes.value(u"value"), 0),
                                                       omXML::parseFloat(attributes.value(u"minValue"), 0),
                                                       omXML::parseFloat(attributes.value(u"maxValue"), 0),
                                                       omXML::parseFloat(attributes.value(u"stepValue"), 0));
}

void omBrushPresetContentHandler::readPersonalized(const omXML::SAXAttributes& attributes,
                                                   omBrushPresetParameters* record) {
    if (!record) {
        return;
    }
    record->personalizedName = attributes.value(u"name");
    record->personalizedIcon = attributes.value(u"icon");
    record->useTextureIcon = omXML::parseBool(attributes.value(u"useTextureIcon"), false);
}

void omBrushPresetContentHandler::readCustomBrush(const omXML::SAXAttributes& attributes,
                                                  omBrushPresetParameters* record) {
    if (!record) {
        return;
    }
    record->customBrushType = attributes.value(u"type");
    record->customBrushName = attributes.value(u"name");
    // texturePath is accepted as another source of the name, but a non-empty name attribute takes
    // precedence. writeParameters writes the result back as name.
    if (record->customBrushName.isEmpty()) {
        record->customBrushName = attributes.value(u"texturePath");
    }
}
