// Reading of the brush XML document (Management/BrushXmlIO.h).

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Base/CharClass.h"
#include "Base/Filename.h"
#include "BrushRendering/PaintParams.h"
#include "BrushRendering/StrokeSettings.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Management/BrushFiles.h"
#include "Brushes/Management/BrushImageChecks.h"
#include "Brushes/Management/BrushMetaParameters.h"
#include "Brushes/Management/BrushXmlIO.h"
#include "Platform/ImageFileManager.h"
#include "Platform/ResourceManager.h"
#include "XML/BrushPresetParameters.h"
#include "XML/MediaTypeWords.h"
#include "XML/PreferenceOwners/BrushManager.h"
#include "XML/SAXContentHandler.h"
#include "XML/ValueText.h"

using omString::IString;
using omXML::parseBool;
using omXML::parseFloat;

// The pending parameters of the brush being read, at the values a brush gets for a missing element.
struct ImportBrushParameters {
    // These two fields belong to StrokeSettings, so the constructor sets them, while the fields
    // below carry their own initial values. They hold when the strokeParameters element is
    // missing. An element that is there but lacks spacingBias gives a spacing of 0, not 1.
    ImportBrushParameters() {
        stroke.spacing = 1.0f;
        stroke.strokeOpacity = 1.0f;  // sub-image opacity
    }

    PaintParams paint;  // radius and flow pairs, hardness, smear, wetness ... dilution: all 0
    StrokeSettings stroke;
    // Stays 255 when the profile word is missing or unknown, because profileOfWord leaves its
    // output untouched on failure.
    std::int32_t profile = 255;
    std::int32_t mediaType = BrushPreset::kCustom;
    float squish = 1.0f;
    float angle = 0.0f;
    float tiltFactor = 1.0f;
    // Tilt type and hardness are kept as text so that finishBrush can tell an absent attribute
    // (empty) from a written "0". An absent one leaves the brush's value alone.
    IString tiltType;
    IString hardness;
    IString profileWord;
    IString personalizedName;
    IString iconName;
    bool useTextureIcon = false;
    IString textureTypeWord;
    IString textureImageTypeWord;
    IString textureFile;
    bool useHardnessEdge = true;
    bool usePaperTexture = false;
    IString paperTextureFile;
    float paperTextureScale = 1.0f;
    bool paperTextureEachTip = true;
    bool paperTextureInvert = false;
    float paperTextureDepthMin = 1.0f;
    float paperTextureDepthMax = 1.0f;
    bool paperTextureOffsetJitter = false;
    float paperTextureBrightness = 0.0f;
    float paperTextureContrast = 0.0f;
    // Keys are lower-cased on entry, so names that differ only in case share one entry and the
    // later value wins.
    std::map<IString, float> metaParameters;
};

namespace {

// equalsIgnoreCase against a constant name without making a string of it: each unit lower-cased on
// its own, ASCII without a table lookup.
char16_t lowerUnit(char16_t unit) {
    // The ASCII branch moves A to Z up by 0x20, so 'A' (0x41) becomes 'a' (0x61). Other units
    // below 0x80 come back as they are.
    if (unit < 0x80) {
        return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 0x20) : unit;
    }
    return omString::toLower(unit);
}

bool sameName(const IString& text, const char16_t* name) {
    const int length = text.length();
    for (int i = 0; i < length; ++i) {
        const char16_t unit = text.charAt(unsigned(i));
        // The test for 0 comes first, so the loop never reads beyond the end of name when text is
        // longer: "brushes" against "brush" stops at index 5.
        if (name[i] == 0 || (unit != name[i] && lowerUnit(unit) != lowerUnit(name[i]))) {
            return false;
        }
    }
    // The units matched so far may be just the start of name. "brush" against "brushPresets"
    // passes the loop but finds 'P' here and is refused.
    return name[length] == 0;
}

using Word = omXML::MediaTypeWord;

// The shared words and the brush XML's "custom".
constexpr auto kMediaTypeWords = [] {
    std::array<Word, std::size(omXML::kMediaTypeWords) + 1> words{};
    std::copy(std::begin(omXML::kMediaTypeWords), std::end(omXML::kMediaTypeWords), words.begin());
    // The added word sits last. Both lookups below go from front to back and stop at the first
    // match, so a shared word with the same number or text would win over it.
    words.back() = {BrushPreset::kCustom, u"custom"};
    return words;
}();

// The words of an enumeration (every number from first to last whose text is not the "unrecognised"
// one), made once from its text function.
struct WordTable {
    template <class TextOf>
    WordTable(std::int32_t first, std::int32_t last, TextOf textOf) {
        // The number just below first must be one the text function does not know, since its
        // answer is taken as the "unrecognised" text. With a first of 0, that is the text for -1.
        const IString unrecognised(textOf(first - 1));
        for (std::int32_t number = first; number <= last; ++number) {
            IString text(textOf(number));
            if (!(text == unrecognised)) {
                words.emplace_back(number, std::move(text));
            }
        }
    }
    // The number of word, ignoring case; false (out untouched) for any other word.
    bool find(const IString& word, std::int32_t& out) const {
        // Numbers were added in ascending order, so if two of them share a text, the lower one is
        // found.
        for (const auto& [number, text] : words) {
            if (sameName(word, text.c_str())) {
                out = number;
                return true;
            }
        }
        return false;
    }
    std::vector<std::pair<std::int32_t, IString>> words;
};

bool profileOfWord(const IString& word, std::int32_t& out) {
    // The table is built on the first call and kept, so later calls cost a search but no new
    // strings. Numbers from 0 to 255 that have no name are left out of it.
    static const WordTable table(0, 255, omProfileTypeName);
    return table.find(word, out);
}

std::int32_t stampBlendOfWord(const IString& word) {
    static const WordTable table(0, 9, omStampBlendStyleName);
    std::int32_t number = 0;
    // A missing or unknown word gives 0, so the caller cannot tell it from the word for number 0.
    // The stroke blend lookup below works the same way.
    return table.find(word, number) ? number : 0;
}

std::int32_t strokeBlendOfWord(const IString& word) {
    static const WordTable table(0, 24, omStrokeBlendModeName);
    std::int32_t number = 0;
    return table.find(word, number) ? number : 0;
}

// "texture" 2, "shape" 1, anything else 0.
std::int32_t textureKindOfWord(const IString& word) {
    if (sameName(word, u"texture")) {
        return 2;
    }
    if (sameName(word, u"shape")) {
        return 1;
    }
    return 0;
}

IString brushXmlReaderLocalized(const IString& key) {
    if (omResourceManager::current == nullptr) {
        // The result of instance() is dropped because the call is made for its effect on current.
        // If current is still null afterwards, the key itself serves as the text.
        omResourceManager::instance();
    }
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
}

// The base name of a file name as written: no folder ('/' or '\'), no extension.
IString baseNameOf(const IString& fileName) {
    return omOS::Filename(fileName).baseName();
}

// The image of the file named inside folder, or null when the name leaves the folder, no image-file
// manager is installed, or the file does not read.
om::RefPtr<ilImage> readImageInside(const IString& folder, const IString& name) {
    IString path;
    omImageFileManager* manager = omImageFileManager::createInstance();
    // brushFileInside both checks the name against the folder and fills path, so path must not be
    // used before this test has passed.
    if (manager == nullptr || !brushFileInside(folder, name, path)) {
        return nullptr;
    }
    omImageFileDescriptor descriptor;
    descriptor.fileName = path;
    if (!manager->readFlattened(descriptor) || descriptor.image == nullptr) {
        return nullptr;
    }
    return om::RefPtr<ilImage>(descriptor.image);
}

// parseFloat, with infinities and NaN ("1e999", "nan") taken as text that does not parse: no brush
// parameter has a meaning for them.
float finiteFloat(const IString& text, float missing) {
    // The same fallback covers text that does not parse and values that are not finite: with
    // missing set to 1, both "abc" and "1e999" give 1.
    const float value = parseFloat(text, missing);
    return std::isfinite(value) ? value : missing;
}

// The attributes of one start tag, looked up by name ignoring case; the first of a name wins and a
// missing one reads as empty text, as in the reader's own lookup, in one copy of the list.
class AttributeList {
public:
    // The names and values are copied here once, so the many lookups for a wide element such as
    // strokeParameters search this list and do not go back to the parser's attributes.
    explicit AttributeList(const omXML::SAXAttributes& attributes) {
        const int count = attributes.getLength();
        // A negative count cast straight to size_t would become a huge number and make reserve
        // throw, so it is taken as 0.
        m_entries.reserve(std::size_t(count > 0 ? count : 0));
        for (int i = 0; i < count; ++i) {
            m_entries.emplace_back(attributes.getLocalName(i), attributes.getValue(i));
        }
    }
    // Returns a reference into the list, or to m_empty for a missing name, so the result must not
    // outlive the list. Since m_empty is a member, the reference for a missing name stays valid as
    // well.
    const IString& value(const char16_t* name) const {
        for (const auto& [key, value] : m_entries) {
            if (sameName(key, name)) {
                return value;
            }
        }
        return m_empty;
    }

private:
    std::vector<std::pair<IString, IString>> m_entries;
    IString m_empty;
};

// Makes the key form used for meta parameters, icons and textures. Storing and looking up must
// both go through it, or names that differ in case would count as different.
IString brushXmlReaderLowered(const IString& text) {
    IString key = text;
    key.toLower();
    return key;
}

}  // namespace

// Returns static text that the caller must not free. A number without a word gets a fixed message,
// not null, so the result can be written out directly.
const char16_t* mediaTypeName(std::int32_t mediaType) {
    for (const Word& word : kMediaTypeWords) {
        if (word.number == mediaType) {
            return word.text;
        }
    }
    return u"Unrecognized media type";
}

// Missing and unknown words both become kCustom. finishBrush then skips the meta parameters for
// that brush.
std::int32_t mediaTypeFromName(const IString& text) {
    for (const Word& word : kMediaTypeWords) {
        if (sameName(text, word.text)) {
            return word.number;
        }
    }
    return BrushPreset::kCustom;
}

// ---- TpDbBrushIO::importFile ----------------------------------------------------------------------

namespace {

// More attributes in one tag than any brush document has (its widest element has about twenty). The
// parser's test for repeated attributes takes time quadratic in their number, so such a tag is
// refused before the parser sees it.
constexpr int kMostAttributesInATag = 256;

// Whether a tag of the document has more than the limit: its '=' signs outside quoted values are
// counted, with comments, processing instructions and declarations skipped.
bool hasTagWithTooManyAttributes(const std::string& bytes) {
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while ((i = bytes.find('<', i)) != std::string::npos) {
        if (bytes.compare(i, 4, "<!--") == 0) {
            const std::size_t end = bytes.find("-->", i + 4);
            // An unclosed comment moves i to the end, where the next find fails and the scan
            // stops. Otherwise the search goes on just after "-->", so tags inside a comment are
            // not counted.
            i = end == std::string::npos ? size : end + 3;
            continue;
        }
        if (i + 1 < size && (bytes[i + 1] == '?' || bytes[i + 1] == '!')) {
            // Steps past the '<' alone. The search then goes on from the '?' or '!' to the next
            // '<', so the '=' signs of an XML declaration are not counted.
            ++i;
            continue;
        }
        int attributes = 0;
        char quote = 0;
        for (++i; i < size; ++i) {
            const char c = bytes[i];
            if (quote != 0) {
                // Inside quotes only the same quote sign ends the value. In a="x=y>'z" the second
                // '=', the '>' and the single quote are all part of the value, and the tag counts
                // one attribute.
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                // Exactly 256 attributes still pass; the 257th '=' makes the tag too wide.
                if (++attributes > kMostAttributesInATag) {
                    return true;
                }
            } else if (c == '>' || c == '<') {
                // i is left on the sign that ended the tag. If that is a '<', the outer find
                // returns the same position and it opens the next tag, so a tag without its '>'
                // does not hide the one after it.
                break;
            }
        }
    }
    return false;
}

}  // namespace

// Checks the raw file first, then parses it with a handler that fills data as elements arrive.
// When this returns false, data can still hold sets that were read before the failure.
bool TpDbBrushIO::importFile(ImportBrushData& data, const IString& path) {
    if (path.isEmpty()) {
        return false;
    }
    {
        // The inner block closes the stream and frees the bytes before the parser opens the file
        // again. A file that cannot be opened gives empty bytes, passes the check and is left for
        // readWith to report.
        std::ifstream in(path.asUTF8(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (hasTagWithTooManyAttributes(bytes)) {
            IString text;
            text.sprintf(u"The brush file %S has a tag with more than %d attributes.", path.c_str(),
                         kMostAttributesInATag);
            BrushPresetDatabase::setLastError(text);
            return false;
        }
    }
    // The handler gets the folder of the XML file because icons and textures are looked up
    // relative to it.
    TpDbBrushContentHandler handler(data, omOS::Filename(path).directory());
    return readWith(handler, omOS::Filename(path));
}

// ---- TpDbBrushContentHandler ----------------------------------------------------------------------

TpDbBrushContentHandler::TpDbBrushContentHandler(ImportBrushData& data, const IString& folder)
    : m_data(data), m_folder(folder), m_pending(std::make_unique<ImportBrushParameters>()) {}

// Defined here because destroying m_pending needs the complete ImportBrushParameters, which this
// source file defines.
TpDbBrushContentHandler::~TpDbBrushContentHandler() = default;

// Runs at the start of the document and again at the root element. The pending parameters need no
// clearing here, since each brush tag replaces them with fresh ones.
void TpDbBrushContentHandler::reset() {
    m_insideDefault = false;
    m_rootSeen = false;
    m_brush.reset();
}

bool TpDbBrushContentHandler::startDocument() {
    reset();
    return true;
}

// Accepts "1" alone or text starting with "1." or "2.". For example "1.3" gives 1 and 3, "2."
// gives 2 and 0, while "2", "3.0" and a missing version are refused.
bool TpDbBrushContentHandler::readVersion(const IString& version) {
    if (version.length() == 1) {
        if (omXML::parseInt(version, 0) == 1) {
            m_data.majorVersion = 1;
            m_data.minorVersion = 0;
            return true;
        }
        return false;
    }
    std::int32_t major = 0;
    if (version.find(u"1.") == 0) {
        major = 1;
    } else if (version.find(u"2.") == 0) {
        major = 2;
    } else {
        return false;
    }
    m_data.majorVersion = major;
    m_data.minorVersion = version.length() > 2 ? omXML::parseInt(version.substr(2), 0) : 0;
    return true;
}

// True for 1.0 to 1.3, where the plain "1" counts as 1.0. The minor number is compared as a whole
// number, so 1.10 is later than 1.4. It relies on readVersion having run, which the root check in
// startElement ensures.
bool TpDbBrushContentHandler::isBeforeVersion14() const {
    return m_data.majorVersion < 2 && m_data.minorVersion < 4;
}

// Takes one start tag. Structural elements change the handler's state, and parameter elements just
// fill m_pending, which finishBrush applies at the closing brush tag, so their order inside a
// brush does not matter. Unknown elements are accepted and ignored. False comes back only for a
// wrong root or version.
bool TpDbBrushContentHandler::startElement(const IString&, const IString& name, const IString&,
                                           const omXML::SAXAttributes& attributes) {
    ImportBrushParameters& p = *m_pending;
    if (sameName(name, u"brushPresets")) {
        reset();
        m_rootSeen = true;
        if (!readVersion(attributes.value(u"version"))) {
            m_data.errorCode = ImportBrushData::kUnsupportedVersion;
            setErrorText(u"unsupported brush file version");
            return false;
        }
        return true;
    }
    if (!m_rootSeen) {
        // Any other document is not a brush file, whatever brush elements it may hold.
        m_data.errorCode = ImportBrushData::kUnsupportedVersion;
        setErrorText(u"not a brush file");
        return false;
    }
    if (sameName(name, u"groups")) {
        return true;
    }
    if (sameName(name, u"group")) {
        om::RefPtr<ImportBrushSet> set(new ImportBrushSet);
        set->name = attributes.value(u"name");
        set->displayName = attributes.value(u"displayName");
        // The set is listed as soon as its tag opens, so a group without brushes still yields a
        // set. m_set refers to the same object, and brushes added later show up in data.
        m_data.sets.push_back(set);
        m_set = set;
        return true;
    }
    if (sameName(name, u"brush")) {
        const IString brushName = attributes.value(u"name");
        const IString displayName = attributes.value(u"displayName");
        m_brush = om::RefPtr<BrushPreset>(new BrushPreset);
        // The display name comes first, then the plain name, then a localized stock name. With
        // displayName empty and name "Custom 012" the brush starts as "Custom 012"; a name in the
        // personalized element replaces it later.
        m_brush->setPersonalizedName(!displayName.isEmpty() ? displayName
                                     : !brushName.isEmpty()
                                         ? brushName
                                         : brushXmlReaderLocalized(u"Do-It-Yourself Brush"));
        *m_pending = ImportBrushParameters();
        return true;
    }
    if (sameName(name, u"default")) {
        m_insideDefault = true;
        return true;
    }
    // The default block repeats the same element names as the brush itself. Without this test its
    // values, which come later in the document, would overwrite the brush's own.
    if (m_insideDefault || !m_brush) {
        return true;
    }
    const AttributeList list(attributes);
    const auto text = [&](const char16_t* attribute) -> const IString& { return list.value(attribute); };
    // The missing values passed below apply to an absent attribute inside a present element. Some
    // differ from the values for an absent element: tiltFactor gives 0 here but stays 1 without
    // strokeParameters.
    const auto number = [&](const char16_t* attribute, float missing) { return finiteFloat(text(attribute), missing); };
    const auto flag = [&](const char16_t* attribute, bool missing) { return parseBool(text(attribute), missing); };

    if (sameName(name, u"strokeParameters")) {
        p.stroke.spacing = number(u"spacingBias", 0);
        p.stroke.spacingNoise = number(u"spacingNoise", 0);
        p.stroke.rotationJitter = number(u"rotationJitter", 0);
        p.stroke.radiusJitter = number(u"radiusJitter", 0);
        // The document says opacity where the paint structures say flow: opacityJitter goes to
        // flowJitter, and minOpacity and maxOpacity below go to the flow pair. The stroke's own
        // opacity has separate attributes.
        p.stroke.flowJitter = number(u"opacityJitter", 0);
        p.stroke.strokeOpacityJitter = number(u"strokeOpacityJitter", 0);
        p.stroke.markerMode = flag(u"useMarkerBlend", false);
        p.stroke.useStrokeTimer = flag(u"useStrokeTimer", false);
        p.stroke.rotateToStroke = flag(u"rotateToStroke", false);
        p.tiltType = text(u"tiltType");
        p.stroke.scaleSaturation = flag(u"scaleSaturation", false);
        p.profileWord = text(u"profile");
        // The result is ignored on purpose: an unknown word leaves the profile at 255.
        profileOfWord(p.profileWord, p.profile);
        p.hardness = text(u"hardness");
        p.stroke.stampBlendType = stampBlendOfWord(text(u"stampBlendStyle"));
        p.stroke.strokeBlendMode = strokeBlendOfWord(text(u"strokeBlendMode"));
        p.stroke.strokeOpacity = number(u"subImageOpacity", 1);
        p.stroke.autoCleanStrokeTip = flag(u"autoCleanStrokeTip", true);
        p.tiltFactor = number(u"tiltFactor", 0);
        p.stroke.minimumStrokeOpacity = number(u"minStrokeOpacity", 1);
        p.stroke.maximumStrokeOpacity = number(u"maxStrokeOpacity", 1);
    } else if (sameName(name, u"brushParameters")) {
        p.paint.minimumRadius = number(u"minRadius", 0);
        p.paint.maximumRadius = number(u"maxRadius", 0);
        // Documents before 1.4 may hold the radii in reverse, so 8 and 3 are read as 3 and 8. From
        // 1.4 on the pair is kept as written.
        if (isBeforeVersion14() && p.paint.minimumRadius > p.paint.maximumRadius) {
            std::swap(p.paint.minimumRadius, p.paint.maximumRadius);
        }
        p.paint.minimumFlow = number(u"minOpacity", 0);
        p.paint.maximumFlow = number(u"maxOpacity", 0);
        p.squish = number(u"squish", 0);
        p.angle = number(u"angle", 0);
        p.paint.smear = flag(u"smear", false);
        p.paint.wetness = number(u"wetness", 1);
        p.paint.strength = number(u"strength", 1);
        p.paint.blending = number(u"blending", 1);
        p.paint.dilution = number(u"dilution", 1);
    } else if (sameName(name, u"mediaType")) {
        p.mediaType = mediaTypeFromName(text(u"value"));
    } else if (sameName(name, u"metaParameter")) {
        p.metaParameters[brushXmlReaderLowered(text(u"name"))] = number(u"value", 0);
    } else if (sameName(name, u"personalized")) {
        p.personalizedName = text(u"name");
        p.iconName = text(u"icon");
        p.useTextureIcon = flag(u"useTextureIcon", false);
    } else if (sameName(name, u"customBrush")) {
        p.textureTypeWord = text(u"type");
        p.textureImageTypeWord = text(u"textureImageType");
        p.textureFile = text(u"name");
        // Falls back to texturePath when name is absent or empty. If both are, the brush gets no
        // texture.
        if (p.textureFile.isEmpty()) {
            p.textureFile = text(u"texturePath");
        }
        const IString edge = text(u"hardnessEdge");
        // An absent attribute means true, but text that is there and does not parse means false,
        // so a single default for flag would not do.
        p.useHardnessEdge = edge.isEmpty() || parseBool(edge, false);
    } else if (sameName(name, u"paperTexture")) {
        p.usePaperTexture = flag(u"paperTextureEnabled", false);
        p.paperTextureFile = text(u"name");
        p.paperTextureScale = number(u"paperTextureScale", 0);
        p.paperTextureEachTip = flag(u"paperTextureEachTip", false);
        p.paperTextureInvert = flag(u"paperTextureInvert", false);
        const IString depthMin = text(u"paperTextureDepthMin");
        const IString depthMax = text(u"paperTextureDepthMax");
        // An absent depth is 1, while one that is written but unreadable is 0. That is why the
        // text is tested before it is parsed.
        p.paperTextureDepthMin = depthMin.isEmpty() ? 1.0f : finiteFloat(depthMin, 0);
        p.paperTextureDepthMax = depthMax.isEmpty() ? 1.0f : finiteFloat(depthMax, 0);
        p.paperTextureOffsetJitter = flag(u"paperTextureOffsetJitter", false);
        p.paperTextureBrightness = number(u"paperTextureBrightness", 0);
        p.paperTextureContrast = number(u"paperTextureContrast", 0);
    }
    return true;
}

bool TpDbBrushContentHandler::endElement(const IString&, const IString& name, const IString&) {
    if (sameName(name, u"group")) {
        m_set.reset();
    } else if (sameName(name, u"brush")) {
        if (!m_insideDefault && m_brush) {
            // Must come before the media type and parameter count are read below, since it puts
            // both on the brush from the pending values.
            finishBrush();
            // Marking a brush customizable drops its media parameters, so a brush that brought its
            // own keeps them and stays as it was written.
            const std::int32_t media = m_brush->getMediaType();
            // Both halves are needed: the document must have given meta parameters and the brush
            // must have ended up with some. A custom brush skips them in finishBrush.
            const bool ownParameters = !m_pending->metaParameters.empty() && m_brush->mediaParameterCount() > 0;
            if (media != BrushPreset::kSmear && media != BrushPreset::kBlur && media != BrushPreset::kSharpen &&
                !ownParameters) {
                m_brush->setCustomizable(true);
            }
            // A brush outside any group gets a nameless set. m_set keeps it, so further ungrouped
            // brushes join the same set until a group begins.
            if (!m_set) {
                m_set = om::RefPtr<ImportBrushSet>(new ImportBrushSet);
                m_data.sets.push_back(m_set);
            }
            m_set->brushes.push_back(m_brush);
        }
        // The set holds its own reference. Clearing this one makes startElement ignore parameter
        // elements that stand between two brushes.
        m_brush.reset();
    } else if (sameName(name, u"default")) {
        m_insideDefault = false;
    }
    return true;
}

void TpDbBrushContentHandler::finishBrush() {
    BrushPreset& brush = *m_brush;
    ImportBrushParameters& p = *m_pending;

    brush.setMediaType(p.mediaType);
    // The smear flag overrides the media type word, and a brush read as custom also becomes
    // customizable. p.mediaType keeps the document's own type, and the tests further down use
    // that, not kSmear.
    if (p.paint.smear) {
        brush.setMediaType(BrushPreset::kSmear);
        if (p.mediaType == BrushPreset::kCustom) {
            brush.setCustomizable(true);
        }
    }
    brush.takeFromPaint(p.paint, p.stroke);
    brush.setSquish(p.squish);
    brush.setAngle(p.angle);
    brush.takeFromPaint(p.paint, p.stroke);
    // After the last copy of the paint parameters, which carries the style word's blend. Only a brush
    // whose document names no other style takes its media type's own blend: one written with another
    // style would otherwise change on every write and read.
    const bool plainStyle = p.stroke.stampBlendType == BrushPreset::kNormalBlend;
    if (p.mediaType == BrushPreset::kSmudge && plainStyle) {
        brush.setStampBlendType(BrushPreset::kSmudgeBlend, 0);
    } else if (p.mediaType == BrushPreset::kSyntheticPaint && plainStyle) {
        brush.setStampBlendType(BrushPreset::kAcrylicBlend, 0);
    }
    brush.setTiltFactor(p.tiltFactor);
    // A custom type, which also stands for a missing or unknown word, takes no meta parameters
    // from the document.
    if (p.mediaType != BrushPreset::kCustom) {
        applyMetaParameters(p.metaParameters, &brush);
    }

    if (!p.iconName.isEmpty()) {
        brush.setThumbnail(p.iconName);
        TpBrushManager* manager = m_data.manager;
        // An icon counts as shipped when the manager both knows the name as built in and has the
        // icon. Any other is read from the brush folder, once per name ignoring case, so brushes
        // that share an icon share one entry.
        const bool shipped = manager != nullptr && manager->isBuiltInIcon(p.iconName) && manager->hasIcon(p.iconName);
        if (!shipped && m_data.icons.count(brushXmlReaderLowered(p.iconName)) == 0) {
            importIcon(p.iconName);
        }
    }
    if (!p.personalizedName.isEmpty()) {
        brush.setPersonalizedName(p.personalizedName);
    }

    // The brush and the texture table know a texture by base name, while reading needs the name as
    // written: "sub/Leaf.tif" is read under that path and stored as "Leaf".
    const IString textureName = baseNameOf(p.textureFile);
    const std::int32_t textureType = textureKindOfWord(p.textureTypeWord);
    if (!textureName.isEmpty()) {
        importBrushTexture(p.textureFile, textureName, textureType, textureKindOfWord(p.textureImageTypeWord));
        brush.setUseTextureIcon(p.useTextureIcon);
        // The name is set even if the image could not be read, so the brush still refers to it.
        brush.setTexture(textureName, textureType);
    }
    brush.setUseHardnessEdge(p.useHardnessEdge);

    IString paperName = baseNameOf(p.paperTextureFile);
    // Paper texture switched on without a file falls back to this named paper, and nothing is
    // imported. Switched off without a file, the name stays empty.
    if (paperName.isEmpty() && p.usePaperTexture) {
        paperName = u"Designer 1";
    } else if (!paperName.isEmpty()) {
        importPaperTexture(p.paperTextureFile, paperName);
    }
    brush.setUsePaperTexture(p.usePaperTexture);
    brush.setPaperTexture(paperName);
    brush.setPaperTextureScale(p.paperTextureScale);
    brush.setIsPaperTextureEachTip(p.paperTextureEachTip);
    brush.setIsPaperTextureInvert(p.paperTextureInvert);
    brush.setPaperTextureDepth(p.paperTextureDepthMin, p.paperTextureDepthMax);
    brush.setIsPaperTextureOffsetJitter(p.paperTextureOffsetJitter);
    brush.setPaperTextureBrightness(p.paperTextureBrightness);
    brush.setPaperTextureContrast(p.paperTextureContrast);

    // A hardness number takes precedence over the profile word. The writer puts both in the
    // document, so its profile word counts only where hardness is missing. If neither is given,
    // nothing is set here.
    if (!p.hardness.isEmpty()) {
        brush.setHardness(finiteFloat(p.hardness, 0));
    } else if (!p.profileWord.isEmpty()) {
        brush.setProfile(p.profile);
    }
    // Comes after takeFromPaint, which was handed the plain rotateToStroke flag, so that the
    // integer has the last word. It can hold values other than the flag's two.
    if (!p.tiltType.isEmpty()) {
        brush.setRotateToStroke(omXML::parseInt(p.tiltType, 0));
    }
}

void TpDbBrushContentHandler::importIcon(const IString& name) {
    const om::RefPtr<ilImage> normal = readImageInside(m_folder, name + IString(u".png"));
    const om::RefPtr<ilImage> doubled = readImageInside(m_folder, name + IString(u"@2x.png"));
    // Must come before the map access below, which creates an entry. Otherwise a missing icon
    // would leave an empty one behind and count as imported.
    if (!normal && !doubled) {
        return;
    }
    om::RefPtr<ImportBrushIcon>& icon = m_data.icons[brushXmlReaderLowered(name)];
    if (!icon) {
        icon = om::RefPtr<ImportBrushIcon>(new ImportBrushIcon);
    }
    if (normal) {
        icon->image = normal;
    }
    if (doubled) {
        icon->image2x = doubled;
    }
}

void TpDbBrushContentHandler::importBrushTexture(const IString& fileName, const IString& baseName,
                                                 std::int32_t textureType, std::int32_t imageType) {
    const IString key = brushXmlReaderLowered(baseName);
    // The first texture of a name wins. Brush and paper textures share this map, so a paper named
    // like an earlier brush texture is not imported again.
    if (m_data.textures.count(key) != 0) {
        return;
    }
    const om::RefPtr<ilImage> image = readImageInside(m_folder, fileName);
    if (!image) {
        return;
    }
    // Before 1.4 a "shape" texture forces a shape image, and any other type keeps the number it
    // came with, even 0. From 1.4 on a missing or unknown word is settled by the pixels: a grey
    // opaque image is a shape, any other a texture.
    if (isBeforeVersion14()) {
        if (textureType == ImportBrushTexture::kShape) {
            imageType = ImportBrushTexture::kShape;
        }
    } else if (imageType != ImportBrushTexture::kShape && imageType != ImportBrushTexture::kTexture) {
        imageType = isGreyOpaque(image.get()) ? ImportBrushTexture::kShape : ImportBrushTexture::kTexture;
    }
    om::RefPtr<ImportBrushTexture> texture(new ImportBrushTexture);
    texture->image = image;
    texture->imageType = imageType;
    texture->kind = ImportBrushTexture::kBrushTexture;
    m_data.textures[key] = texture;
}

// Works like importBrushTexture, but the image type is fixed, so neither the version nor the
// pixels matter. An unreadable file adds nothing to data.
void TpDbBrushContentHandler::importPaperTexture(const IString& fileName, const IString& baseName) {
    const IString key = brushXmlReaderLowered(baseName);
    if (m_data.textures.count(key) != 0) {
        return;
    }
    const om::RefPtr<ilImage> image = readImageInside(m_folder, fileName);
    if (!image) {
        return;
    }
    om::RefPtr<ImportBrushTexture> texture(new ImportBrushTexture);
    texture->image = image;
    texture->imageType = ImportBrushTexture::kTexture;
    texture->kind = ImportBrushTexture::kPaperTexture;
    m_data.textures[key] = texture;
}
