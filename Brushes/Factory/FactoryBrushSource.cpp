// Reading the factory brush source and making its presets.

#include "Brushes/Factory/FactoryBrushSource.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "Brushes/Presets/BrushPreset.h"
#include "Brushes/Presets/MediaParameterSet.h"

namespace {

using omString::IString;
using json = nlohmann::json;

using FieldSetter = std::function<void(BrushPreset&, double)>;

// The stamp fields a record may give, by their brush-table column names.
const std::map<std::string, FieldSetter>& fieldSetters() {
    // The map is built on the first call and then shared. Flag fields take any non-zero number as
    // true, and the integer ones drop the fraction, so 2.7 becomes 2. Setters that take a pair,
    // such as setRadius and setStampBlendType, are handed the preset's present value for the other
    // half; a record that gives only minimumRadius therefore passes back the maximum the preset
    // already had.
    static const std::map<std::string, FieldSetter> setters = {
        {"angle", [](BrushPreset& p, double v) { p.setAngle(float(v)); }},
        {"flowJitter", [](BrushPreset& p, double v) { p.setFlowJitter(float(v)); }},
        {"strokeOpacityJitter", [](BrushPreset& p, double v) { p.setStrokeOpacityJitter(float(v)); }},
        {"radiusJitter", [](BrushPreset& p, double v) { p.setRadiusJitter(float(v)); }},
        {"rotationJitter", [](BrushPreset& p, double v) { p.setRotationJitter(float(v)); }},
        {"spacingNoise", [](BrushPreset& p, double v) { p.setSpacingNoise(float(v)); }},
        {"spacingBias", [](BrushPreset& p, double v) { p.setSpacingBias(float(v)); }},
        {"hardness", [](BrushPreset& p, double v) { p.setHardness(float(v)); }},
        {"rotateToStroke", [](BrushPreset& p, double v) { p.setRotateToStroke(int32_t(v)); }},
        {"squish", [](BrushPreset& p, double v) { p.setSquish(float(v)); }},
        {"subImageOpacity", [](BrushPreset& p, double v) { p.setSubImageOpacity(float(v)); }},
        {"tiltFactor", [](BrushPreset& p, double v) { p.setTiltFactor(float(v)); }},
        {"subMediaType", [](BrushPreset& p, double v) { p.setSubMediaType(int32_t(v)); }},
        {"useStrokeTimer", [](BrushPreset& p, double v) { p.setUseStrokeTimer(v != 0); }},
        {"scaleSaturation", [](BrushPreset& p, double v) { p.setScaleSaturation(v != 0); }},
        {"autoCleanStrokeTip", [](BrushPreset& p, double v) { p.setAutoCleanStrokeTip(v != 0); }},
        {"useHardnessEdge", [](BrushPreset& p, double v) { p.setUseHardnessEdge(v != 0); }},
        {"stampBlendType", [](BrushPreset& p, double v) { p.setStampBlendType(int32_t(v), p.getStrokeBlendMode()); }},
        {"strokeBlendMode", [](BrushPreset& p, double v) { p.setStampBlendType(p.getStampBlendType(), int32_t(v)); }},
        {"minimumRadius", [](BrushPreset& p, double v) { p.setRadius(float(v), p.getRadius().maximum); }},
        {"maximumRadius", [](BrushPreset& p, double v) { p.setRadius(p.getRadius().minimum, float(v)); }},
        {"minimumFlow", [](BrushPreset& p, double v) { p.setFlow(float(v), p.getFlow().maximum); }},
        {"maximumFlow", [](BrushPreset& p, double v) { p.setFlow(p.getFlow().minimum, float(v)); }},
        {"paperTextureScale", [](BrushPreset& p, double v) { p.setPaperTextureScale(float(v)); }},
        {"paperTextureBrightness", [](BrushPreset& p, double v) { p.setPaperTextureBrightness(float(v)); }},
        {"paperTextureContrast", [](BrushPreset& p, double v) { p.setPaperTextureContrast(float(v)); }},
        {"isPaperTextureInvert", [](BrushPreset& p, double v) { p.setIsPaperTextureInvert(v != 0); }},
        {"isPaperTextureEachTip", [](BrushPreset& p, double v) { p.setIsPaperTextureEachTip(v != 0); }},
        {"isPaperTextureOffsetJitter", [](BrushPreset& p, double v) { p.setIsPaperTextureOffsetJitter(v != 0); }},
        {"paperTextureDepthJitter", [](BrushPreset& p, double v) { p.setPaperTextureDepthJitter(float(v)); }},
    };
    return setters;
}

// An absent member is no error and adds nothing to the list, so both lists of a record are
// optional. On a failure the pairs read before the bad one stay in the list; the caller drops the
// whole record then.
bool readPairs(const json& object, const char* member, std::vector<std::pair<std::string, double>>& out,
               std::string& error) {
    if (!object.contains(member)) {
        return true;
    }
    const json& values = object[member];
    if (!values.is_object()) {
        error = std::string("\"") + member + "\" is not an object";
        return false;
    }
    // Plain nlohmann::json keeps an object's members sorted by key, so the pairs arrive in key
    // order and maximumRadius is applied before minimumRadius.
    for (auto it = values.begin(); it != values.end(); ++it) {
        // A JSON true or false is not a number here, so flags must be written as 1 or 0. With
        // "useStrokeTimer": true among the fields, the message names "fields.useStrokeTimer".
        if (!it.value().is_number() || !std::isfinite(it.value().get<double>())) {
            error = std::string("\"") + member + "." + it.key() + "\" is not a finite number";
            return false;
        }
        out.emplace_back(it.key(), it.value().get<double>());
    }
    return true;
}

// Absent, not a string and empty all come back as an empty string, so callers need a single
// empty() test. An object that is really a number or an array also lands here, because contains()
// is false for it.
std::string text(const json& object, const char* member) {
    return object.contains(member) && object[member].is_string() ? object[member].get<std::string>() : std::string();
}

}  // namespace

// Since c_str() is passed, the text ends at its first null character.
IString factoryText(const std::string& text) {
    return IString(text.c_str(), omString::kUTF8Encoding);
}

// A linear search with exact, case-sensitive comparison. The pointer refers to an element of the
// textures vector, so it holds only until that vector is changed; the parser finishes the textures
// before it looks any up.
const FactoryTextureRecord* FactoryBrushSource::findTexture(const std::string& id) const {
    for (const FactoryTextureRecord& texture : textures) {
        if (texture.id == id) {
            return &texture;
        }
    }
    return nullptr;
}

// The words must match exactly, with their case and spaces: "Smudge" is found and "smudge" gives
// -1. Callers must test for -1 before using the result as a media type.
int32_t factoryMediaType(const std::string& word) {
    static const std::map<std::string, int32_t> words = {
        {"pencil", BrushPreset::kPencil},     {"pen", BrushPreset::kPen},
        {"brush", BrushPreset::kBrush},       {"airbrush", BrushPreset::kAirbrush},
        {"marker", BrushPreset::kMarker},     {"smear", BrushPreset::kSmear},
        {"eraser", BrushPreset::kEraser},     {"chiselTip", BrushPreset::kChiselTip},
        {"feltPen", BrushPreset::kFeltPen},   {"softEraser", BrushPreset::kSoftEraser},
        {"blur", BrushPreset::kBlur},         {"sharpen", BrushPreset::kSharpen},
        {"Smudge", BrushPreset::kSmudge},     {"Synthetic Paint", BrushPreset::kSyntheticPaint},
        {"Colorless Blender", BrushPreset::kColorlessBlender},
        {"glow", BrushPreset::kGlow},         {"pastel", BrushPreset::kPastel},
        {"shading", BrushPreset::kShading},   {"inkingPen", BrushPreset::kInkingPen},
    };
    const auto found = words.find(word);
    return found != words.end() ? found->second : -1;
}

// Loads the whole file as bytes and leaves all checking to parseFactoryBrushSource, adding the
// path in front of its message. An empty file gives an empty string, which the parser refuses as
// no brush source.
bool readFactoryBrushSource(const std::string& path, FactoryBrushSource& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (!parseFactoryBrushSource(buffer.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Works in one pass that stops at the first fault: textures first, because brushes refer to them
// by id, then the sets with their brushes. The output is cleared at the start and filled along the
// way, so after a false return it may hold part of the source and must not be used.
bool parseFactoryBrushSource(const std::string& source, FactoryBrushSource& out, std::string& error) {
    out = FactoryBrushSource();
    // The last argument turns parse exceptions off. Malformed text then yields a discarded value
    // for which is_object() is false, so syntax errors end in the message below.
    const json root = json::parse(source, nullptr, false);
    if (!root.is_object() || !root.contains("sets") || !root["sets"].is_array()) {
        error = "not a brush source: no \"sets\" array";
        return false;
    }
    std::set<std::string> textureIds;
    // Textures are optional: a source whose brushes name none can leave the array out.
    if (root.contains("textures") && root["textures"].is_array()) {
        for (const json& t : root["textures"]) {
            FactoryTextureRecord texture;
            texture.id = text(t, "id");
            texture.kind = text(t, "kind");
            texture.pattern = text(t, "pattern");
            texture.size = t.value("size", 64);
            texture.seed = t.value("seed", 1u);
            // The insert reports a repeat through its second member. The empty test comes first,
            // so an empty id never enters the set.
            if (texture.id.empty() || !textureIds.insert(texture.id).second) {
                error = "texture \"" + texture.id + "\": missing or repeated id";
                return false;
            }
            if (texture.kind != "shape" && texture.kind != "texture" && texture.kind != "paper") {
                error = "texture \"" + texture.id + "\": kind must be shape, texture or paper";
                return false;
            }
            if (texture.size < 8 || texture.size > 1024) {
                error = "texture \"" + texture.id + "\": size outside 8 to 1024";
                return false;
            }
            out.textures.push_back(texture);
        }
    }
    // Both sets of ids live outside the loop, so a brush id must be unique over all the sets and
    // not only within its own.
    std::set<std::string> brushIds, setIds;
    for (const json& s : root["sets"]) {
        FactorySetRecord set;
        set.uuid = text(s, "uuid");
        set.name = text(s, "name");
        // Only the uuid has to be unique; two sets may carry the same name.
        if (set.uuid.empty() || set.name.empty() || !setIds.insert(set.uuid).second) {
            error = "set \"" + set.name + "\": missing name, or missing or repeated uuid";
            return false;
        }
        if (!s.contains("brushes") || !s["brushes"].is_array() || s["brushes"].empty()) {
            error = "set \"" + set.name + "\" holds no brush";
            return false;
        }
        for (const json& b : s["brushes"]) {
            FactoryBrushRecord brush;
            brush.id = text(b, "id");
            brush.media = text(b, "media");
            brush.paperTexture = text(b, "paperTexture");
            brush.iconColour = text(b, "iconColour");
            // Ids collide in the library without regard to case.
            IString lower = factoryText(brush.id);
            lower.toLower();
            // Only the lowered copy goes into the set of ids. "Soft Pen" and "soft pen" therefore
            // collide, while the record keeps its own spelling for the library.
            if (brush.id.empty() || !brushIds.insert(lower.asUTF8()).second) {
                error = "brush \"" + brush.id + "\" in set \"" + set.name + "\": missing or repeated id";
                return false;
            }
            // Once the member is present it must be complete: a missing type reads as 0 and is
            // refused below, as is an id that names a paper texture.
            if (b.contains("texture")) {
                const json& t = b["texture"];
                brush.texture = text(t, "id");
                brush.textureType = t.value("type", 0);
                const FactoryTextureRecord* found = out.findTexture(brush.texture);
                if (found == nullptr || found->kind == "paper" || (brush.textureType != 1 && brush.textureType != 2)) {
                    error = "brush \"" + brush.id + "\": texture must name a shape or texture with type 1 or 2";
                    return false;
                }
            }
            // Paper is given by id alone, so an absent or non-string member simply means a brush
            // without paper.
            if (!brush.paperTexture.empty()) {
                const FactoryTextureRecord* found = out.findTexture(brush.paperTexture);
                if (found == nullptr || found->kind != "paper") {
                    error = "brush \"" + brush.id + "\": paperTexture must name a paper texture";
                    return false;
                }
            }
            std::string why;
            if (!readPairs(b, "params", brush.params, why) || !readPairs(b, "fields", brush.fields, why)) {
                error = "brush \"" + brush.id + "\": " + why;
                return false;
            }
            // Made once here so that a bad record fails the read, not the writing half way.
            if (!makeFactoryBrush(brush, why)) {
                error = "brush \"" + brush.id + "\": " + why;
                return false;
            }
            set.brushes.push_back(std::move(brush));
        }
        out.sets.push_back(std::move(set));
    }
    return true;
}

// Builds the preset in layers, where a later step may overwrite an earlier one: defaults, media
// parameters, the medium's rules, textures, then fields. The record is only read, so the parser
// can call this as a check and the library writer can call it again for the preset it stores.
om::RefPtr<BrushPreset> makeFactoryBrush(const FactoryBrushRecord& record, std::string& error) {
    const int32_t media = factoryMediaType(record.media);
    // The sign test keeps -1 away from the lookup, and a known medium without a set also gives
    // null, so both cases share one message.
    const MediaParameterSet* table = media >= 0 ? mediaTypeParameterSet(media) : nullptr;
    if (table == nullptr) {
        error = "media \"" + record.media + "\" has no parameter set";
        return nullptr;
    }
    om::RefPtr<BrushPreset> preset(new BrushPreset());
    // The record's id serves as id, name and thumbnail alike. The library writer later reads the
    // thumbnail back as the id under which it stores the icon.
    preset->setId(factoryText(record.id));
    preset->setName(factoryText(record.id));
    preset->setThumbnail(factoryText(record.id));
    preset->setMediaType(media);

    // A new preset's dab is flattened to a sliver; a factory dab is round unless its medium's rules (the
    // pencil's, marker's and chisel tip's size tables) or its record's fields flatten it.
    preset->setSquish(1.0f);

    // The rules derive the stamp from the medium's values; a medium the preset keeps custom parameters
    // for still starts from them, through a copy of its set.
    MediaParameterSet values(*table);
    for (const auto& [key, value] : record.params) {
        // Looked up in the working copy and not in the table, so the value written below is the
        // one the rules are given.
        MediaParameter* parameter = values.find(factoryText(key));
        if (parameter == nullptr) {
            error = "media \"" + record.media + "\" has no parameter \"" + key + "\"";
            return nullptr;
        }
        // Both ends of the range are allowed. The test is written as a negated "inside" because
        // comparisons with NaN are false, so a NaN in a record built elsewhere is refused too.
        if (!(value >= parameter->minimum && value <= parameter->maximum)) {
            error = "parameter \"" + key + "\" outside [" + std::to_string(parameter->minimum) + ", " +
                    std::to_string(parameter->maximum) + "]";
            return nullptr;
        }
        // The value goes to two places: the working set, which the rules receive, and the preset's
        // own media parameters.
        parameter->value = float(value);
        preset->setMediaParameter(factoryText(key), float(value));
    }
    // A medium may have no rules; its parameters then reach the preset only through
    // setMediaParameter above.
    if (values.rules != nullptr) {
        values.rules(*preset, values);
    }
    // Set after the rules, so the record's own texture is the one applied last. Without one, the
    // preset keeps what it has.
    if (!record.texture.empty()) {
        preset->setTexture(factoryText(record.texture), record.textureType);
    }
    if (!record.paperTexture.empty()) {
        preset->setPaperTexture(factoryText(record.paperTexture));
        preset->setUsePaperTexture(true);
    }
    // Fields come after the rules so that a record can override a derived value: a "squish" of 0.4
    // is applied over both the round default and whatever the rules made of it.
    for (const auto& [name, value] : record.fields) {
        const auto setter = fieldSetters().find(name);
        if (setter == fieldSetters().end()) {
            error = "unknown field \"" + name + "\"";
            return nullptr;
        }
        setter->second(*preset, value);
    }
    // Called after the last setter, so that it works from the finished values.
    preset->writeMetaParams();
    return preset;
}
