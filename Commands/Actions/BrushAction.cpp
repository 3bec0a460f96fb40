/*
 * Records pen strokes, hover samples and guide tool operations as events, turns them into property
 * dictionaries and back, and replays them. The add methods convert view to document coordinates
 * and, for moves and hovering, choose a small delta or an absolute event by comparing with m_last.
 * On replay perform waits for each event's time; applyEvent then moves m_last on, converts back to
 * view coordinates and calls the brush tool or the shape tool in charge. Deltas have a meaning
 * only after the events before them, so events must be applied in order.
 */
#include "Commands/Actions/BrushAction.h"

#include <algorithm>
#include <cmath>

#include "Base/DebugOutput.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Brushes/Presets/MediaParameterSet.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/BrushToolServices.h"
#include "Commands/Actions/EventProperties.h"
#include "XML/ValueTree.h"

using namespace omActionProperties;

namespace {

constexpr std::int32_t kFirstShapeToolId = 15;  // line, rectangle, oval, polyline: 15 to 18

// Folds a missing channel and a disabled one into null, so that each trace method needs one test
// and formats nothing while tracing is off.
omDebugTools::omDebugOutput* traceChannel() {
    omDebugTools::omDebugOutput* channel = omDebugTools::debugChannel("actions");
    return channel != nullptr && channel->isEnabled() ? channel : nullptr;
}

// Scales 0 to 1 onto 16 bits and cuts the fraction: 0.5 gives 32767.5 and so 32767. The negated
// test also catches NaN, which gives 0 like a negative pressure; 1 and above give 65535, so the
// cast stays in range.
std::uint16_t toPressure(float pressure) {
    const double value = std::trunc(double(pressure) * 65535.0);
    if (!(value > 0.0))
        return 0;
    return value >= 65535.0 ? 65535 : std::uint16_t(value);
}

// Adds in 64 bits and stops at the limits of int32_t, since a long run of deltas from a file could
// otherwise overflow: 2147483647 plus 10 stays 2147483647.
std::int32_t addFixed(std::int32_t position, std::int32_t delta) {
    return std::int32_t(std::clamp<std::int64_t>(std::int64_t(position) + delta, INT32_MIN, INT32_MAX));
}

// The keys differ from the field names: "tiltX" carries the altitude and "tiltY" the azimuth.
// readAngles must keep the same pairing.
void writeAngles(omDictionary& dictionary, float altitude, float azimuth) {
    setReal(dictionary, u"tiltX", altitude);
    setReal(dictionary, u"tiltY", azimuth);
}

void readAngles(const omDictionary& dictionary, float& altitude, float& azimuth) {
    readFloat(dictionary, u"tiltX", altitude);
    readFloat(dictionary, u"tiltY", azimuth);
}

// Pen-down and pen-up keep the pen's pressure and rotation, so a replayed file starts and ends its strokes
// as recorded; files without the keys keep the defaults.
void writePenEnd(omDictionary& dictionary, std::uint16_t pressure, float rotation) {
    setUInt(dictionary, u"pressure", pressure);
    setReal(dictionary, u"rotation", rotation);
}

void readPenEnd(const omDictionary& dictionary, std::uint16_t& pressure, float& rotation) {
    readInt(dictionary, u"pressure", 0, UINT16_MAX, pressure);
    readFloat(dictionary, u"rotation", rotation);
}

// One brush that every replayed stroke-down copies its brush into, so that the brush tool is handed
// the same object each time.
BrushPreset& replayBrush() {
    static om::RefPtr<BrushPreset> brush(new BrushPreset());
    return *brush;
}

}  // namespace

// ---- TpStrokeDownEvent ------------------------------------------------------------------------------

TpStrokeDownEvent::TpStrokeDownEvent() {
    // Takes a clone of the brush in use, so that later changes to that brush leave the recorded
    // event as it was. With no current brush, brush_ stays null.
    TpBrushToolServices& tools = TpBrushToolServices::current();
    color = tools.brushColor();
    if (om::RefPtr<BrushPreset> current = tools.getCurrentPreset())
        brush_ = BrushPreset::clone(current.get());
}

TpStrokeDownEvent::TpStrokeDownEvent(float x, float y, float pressure, float rotation, float altitude,
                                     float azimuth, std::uint32_t flags)
    : TpStrokeDownEvent() {
    // The delegated constructor has already taken the color and brush. The assignments need this->
    // because the parameters hide the fields of the same names.
    this->x = x;
    this->y = y;
    this->flags = flags;
    this->pressure = toPressure(pressure);
    this->rotation = rotation;
    this->altitude = altitude;
    this->azimuth = azimuth;
}

TpStrokeDownEvent::~TpStrokeDownEvent() = default;

void TpStrokeDownEvent::trace() const {
    if (omDebugTools::omDebugOutput* channel = traceChannel())
        channel->printf("\tStroke Down{ x=%f, y=%f, time=%f }\n", double(x), double(y), double(seconds));
}

omDictionary* TpStrokeDownEvent::writeProperties() const {
    omDictionary* dictionary = new omDictionary();
    setReal(*dictionary, u"x", x);
    setReal(*dictionary, u"y", y);
    setUInt(*dictionary, u"flags", flags);
    setReal(*dictionary, u"timeStamp", seconds);
    writePenEnd(*dictionary, pressure, rotation);
    writeAngles(*dictionary, altitude, azimuth);
    // The absent key is how a stroke without a brush is known on reading: readProperties drops
    // brush_ when it finds no "parameters".
    if (brush_)
        dictionary->setValueForKey(u"parameters", writeBrush());
    return dictionary;
}

// Needs brush_ to be set, which writeProperties checks. The color and the color jitter come from
// the event's own fields, the rest from the brush. readBrush looks values up by the same keys, so
// a key must be changed in both places.
omDictionary* TpStrokeDownEvent::writeBrush() const {
    BrushPreset& brush = *brush_;
    omDictionary* p = new omDictionary();
    setReal(*p, u"sm_r", color.red);
    setReal(*p, u"sm_g", color.green);
    setReal(*p, u"sm_b", color.blue);
    setReal(*p, u"sm_a", color.alpha);
    setReal(*p, u"sm_spacingBiasTag", brush.getSpacingBias());
    setReal(*p, u"sm_spacingNoiseTag", brush.getSpacingNoise());
    setReal(*p, u"sm_rotationJitterTag", brush.getRotationJitter());
    setBool(*p, u"sm_useMarkerBlendTag", brush.getStampBlendType() == BrushPreset::kMarkerBlend);
    setBool(*p, u"sm_useStrokeTimerTag", brush.getUseStrokeTimer());
    setInt(*p, u"sm_rotateToStrokeTag", brush.getRotateToStroke());
    setBool(*p, u"sm_scaleSaturationTag", brush.getScaleSaturation());
    setInt(*p, u"sm_profileTag", brush.getProfile());
    setInt(*p, u"sm_stampBlendStyleTag", brush.getStampBlendType());
    setReal(*p, u"sm_colorJitterH", colorJitterH);
    setReal(*p, u"sm_colorJitterS", colorJitterS);
    setReal(*p, u"sm_colorJitterL", colorJitterL);
    setReal(*p, u"sm_subImageOpacity", brush.getSubImageOpacity());
    setInt(*p, u"sm_strokeBlendMode", brush.getStrokeBlendMode());
    const BrushPreset::Range radius = brush.getRadius();
    setReal(*p, u"sm_minRadiusTag", radius.minimum);
    setReal(*p, u"sm_maxRadiusTag", radius.maximum);
    const BrushPreset::Range flow = brush.getFlow();
    setReal(*p, u"sm_minFlowTag", flow.minimum);
    setReal(*p, u"sm_maxFlowTag", flow.maximum);
    const BrushPreset::Range opacity = brush.getStrokeOpacity();
    setReal(*p, u"sm_minStrokeOpacityTag", opacity.minimum);
    setReal(*p, u"sm_maxStrokeOpacityTag", opacity.maximum);
    setReal(*p, u"sm_squishTag", brush.getSquish());
    setReal(*p, u"sm_angleTag", brush.getAngle());
    setBool(*p, u"sm_smearTag", brush.isSmear());
    float value = 0;
    // The optional values are written only when their getter returns true, so a number left in
    // value by the getter before is not written under the wrong key. A key left out has a meaning:
    // readBrush then calls setWetness with true as its second argument.
    if (brush.getWetness(value))
        setReal(*p, u"sm_wetnessTag", value);
    if (brush.getStrength(value))
        setReal(*p, u"sm_strengthTag", value);
    if (brush.getBlending(value))
        setReal(*p, u"sm_blendingTag", value);
    if (brush.getDilution(value))
        setReal(*p, u"sm_dilutionTag", value);
    if (brush.getPersistence(value))
        setReal(*p, u"sm_persistence", value);
    setInt(*p, u"sm_mediavalueTag", brush.getMediaType());
    omDictionary* subParameters = new omDictionary();
    // A brush with custom parameters writes an empty "SubParameters" and a "Count" of 0, so
    // reading it back sets no media parameter.
    const int count = brush.usesCustomParameters() ? 0 : brush.mediaParameterCount();
    for (int i = 0; i < count; ++i) {
        const MediaParameter* parameter = brush.mediaParameterAt(i);
        if (parameter == nullptr)
            continue;
        omDictionary* entry = new omDictionary();
        setString(*entry, u"sm_nameTag", parameter->key);
        setReal(*entry, u"sm_valueTag", parameter->value);
        setReal(*entry, u"sm_minValueTag", parameter->minimum);
        setReal(*entry, u"sm_maxValueTag", parameter->maximum);
        setReal(*entry, u"sm_stepValueTag", parameter->step);
        // Entries are named by their index, starting with "Parameter0"; readBrush builds the same
        // names again from "Count".
        omString::CString name;
        name.sprintf("Parameter%d", i);
        subParameters->setValueForKey(omString::IString(name, omString::kUTF8Encoding), entry);
    }
    p->setValueForKey(u"SubParameters", subParameters);
    setInt(*p, u"Count", count);
    setString(*p, u"sm_personalizednameTag", brush.getPersonalizedName());
    setString(*p, u"sm_iconTag", brush.thumbnail());
    setBool(*p, u"sm_useTextureIconTag", brush.getUseTextureIcon());
    const omString::IString texture = brush.textureName();
    // A brush without a texture writes neither key. Otherwise type 2 becomes the word "texture"
    // and any other type "shape", and the name gains an extension that readBrush takes off again:
    // "grain" is written as "grain.tif".
    if (!texture.isEmpty()) {
        setString(*p, u"sm_textureType", brush.getTextureType() == 2 ? u"texture" : u"shape");
        omString::IString file = texture;
        file.append(u".tif");
        setString(*p, u"sm_textureName", file);
    }
    setReal(*p, u"sm_tiltFactorTag", brush.getTiltFactor());
    return p;
}

void TpStrokeDownEvent::readProperties(const omDictionary& properties) {
    readFloat(properties, u"x", x);
    readFloat(properties, u"y", y);
    readInt(properties, u"flags", 0, UINT32_MAX, flags);
    // Read as a double and handed to setTime; without a usable "timeStamp" the event keeps the
    // time it had.
    double time = 0;
    if (readDouble(properties, u"timeStamp", time))
        setTime(time);
    readPenEnd(properties, pressure, rotation);
    readAngles(properties, altitude, azimuth);
    const omDictionary* parameters = properties.dictionaryForKey(u"parameters");
    if (parameters == nullptr) {
        // Written without a brush: it replays without one.
        brush_.reset();
        return;
    }
    // A brush already held is filled in place, so many settings that the file lacks keep that
    // brush's values.
    if (!brush_)
        brush_ = new BrushPreset();
    readBrush(*parameters);
}

// Needs brush_ to be set. Many settings change only when their key is read, but some are set in
// any case: without their keys the personalized name, icon and texture name become empty, and the
// blend types and the tilt factor become 0.
void TpStrokeDownEvent::readBrush(const omDictionary& p) {
    BrushPreset& brush = *brush_;
    float f = 0;
    bool b = false;
    std::int32_t i = 0;
    if (readFloat(p, u"sm_spacingBiasTag", f))
        brush.setSpacingBias(f);
    if (readFloat(p, u"sm_spacingNoiseTag", f))
        brush.setSpacingNoise(f);
    if (readFloat(p, u"sm_rotationJitterTag", f))
        brush.setRotationJitter(f);
    if (readBool(p, u"sm_useStrokeTimerTag", b))
        brush.setUseStrokeTimer(b);
    if (readInt(p, u"sm_rotateToStrokeTag", INT32_MIN, INT32_MAX, i))
        brush.setRotateToStroke(i);
    if (readBool(p, u"sm_scaleSaturationTag", b))
        brush.setScaleSaturation(b);
    if (readInt(p, u"sm_profileTag", INT32_MIN, INT32_MAX, i))
        brush.setProfile(i);

    // The range is opened to its full limits first, so that the recorded radii are set against
    // those and not against a range the brush had before.
    brush.setRadiusRange(BrushPreset::kRadiusLimits.minimum, BrushPreset::kRadiusLimits.maximum);
    BrushPreset::Range pair = brush.getRadius();
    readFloat(p, u"sm_minRadiusTag", pair.minimum);
    readFloat(p, u"sm_maxRadiusTag", pair.maximum);
    brush.setRadius(pair.minimum, pair.maximum);

    pair = brush.getFlow();
    // Each end of the flow falls back to an opacity key when its flow key is missing. If neither
    // is there, that end keeps the brush's own flow, with which pair was filled.
    if (!readFloat(p, u"sm_minFlowTag", pair.minimum))
        readFloat(p, u"sm_minOpacityTag", pair.minimum);
    if (!readFloat(p, u"sm_maxFlowTag", pair.maximum))
        readFloat(p, u"sm_maxOpacityTag", pair.maximum);
    brush.setFlow(pair.minimum, pair.maximum);

    pair = brush.getStrokeOpacity();
    readFloat(p, u"sm_minStrokeOpacityTag", pair.minimum);
    readFloat(p, u"sm_maxStrokeOpacityTag", pair.maximum);
    brush.setStrokeOpacity(pair.minimum, pair.maximum);

    if (readFloat(p, u"sm_squishTag", f))
        brush.setSquish(f);
    if (readFloat(p, u"sm_angleTag", f))
        brush.setAngle(f);
    // "sm_paintOpacityTag" is read by older versions and has no field.
    if (readBool(p, u"sm_smearTag", b) && b)
        brush.setMediaType(BrushPreset::kSmear);
    // Read after the smear flag, so where a file has both, this number decides the media type.
    if (readInt(p, u"sm_mediavalueTag", INT32_MIN, INT32_MAX, i))
        brush.setMediaType(i);

    omString::IString text;
    readString(p, u"sm_personalizednameTag", text);
    brush.setPersonalizedName(text);
    // Emptied again, because a failed read leaves text as it is and a missing icon would otherwise
    // receive the personalized name.
    text = omString::IString();
    readString(p, u"sm_iconTag", text);
    brush.setThumbnail(text);
    if (readBool(p, u"sm_useTextureIconTag", b))
        brush.setUseTextureIcon(b);

    omString::IString texture;
    readString(p, u"sm_textureName", texture);
    // Only the last extension goes: "grain.v2.tif" gives "grain.v2", and a name without a dot is
    // kept whole.
    const int dot = texture.rfind(u'.');
    if (dot >= 0)
        texture.erase(unsigned(dot));
    omString::IString textureType;
    readString(p, u"sm_textureType", textureType);
    // Only the exact word "texture" selects type 2; "shape", a missing key or any other word gives
    // 1.
    brush.setTexture(texture, textureType == omString::IString(u"texture") ? 2 : 1);

    // The count comes from the file: it is held to what the dictionary can hold.
    const omDictionary* subParameters = p.dictionaryForKey(u"SubParameters");
    std::int64_t count = 0;
    readInteger(p, u"Count", 0, INT32_MAX, count);
    if (subParameters != nullptr) {
        count = std::min<std::int64_t>(count, subParameters->count());
        for (std::int64_t n = 0; n < count; ++n) {
            omString::CString name;
            name.sprintf("Parameter%d", int(n));
            const omDictionary* entry =
                subParameters->dictionaryForKey(omString::IString(name, omString::kUTF8Encoding));
            if (entry == nullptr)
                continue;
            omString::IString key;
            float value = 0;
            // An entry needs both its name and a number; one that lacks either is passed over and
            // its parameter stays as it is.
            if (readString(*entry, u"sm_nameTag", key) && readFloat(*entry, u"sm_valueTag", value))
                brush.setMediaParameter(key, value);
        }
    }

    // All four components or none: they go into a separate color first, so a file without "sm_a"
    // leaves the event's color whole instead of half replaced. The new color is clamped before it
    // is kept.
    PaintColor read;
    if (readFloat(p, u"sm_r", read.red) && readFloat(p, u"sm_g", read.green) && readFloat(p, u"sm_b", read.blue) &&
        readFloat(p, u"sm_a", read.alpha)) {
        read.clamp();
        color = read;
    }

    // Both blend types are read before one call sets them together, and each is 0 when its key is
    // missing.
    std::int32_t stampBlend = 0;
    readInt(p, u"sm_stampBlendStyleTag", INT32_MIN, INT32_MAX, stampBlend);
    readFloat(p, u"sm_colorJitterH", colorJitterH);
    readFloat(p, u"sm_colorJitterL", colorJitterL);
    readFloat(p, u"sm_colorJitterS", colorJitterS);
    if (readFloat(p, u"sm_subImageOpacity", f))
        brush.setSubImageOpacity(f);
    std::int32_t strokeBlend = 0;
    readInt(p, u"sm_strokeBlendMode", INT32_MIN, INT32_MAX, strokeBlend);
    brush.setStampBlendType(stampBlend, strokeBlend);

    // A missing value leaves the brush's own map, so that the media type's default applies.
    f = 0;
    // f is set to 0 before the read, since a failed read would leave the previous setting's number
    // in it. The second argument tells a recorded 0 from a missing key: the first gives (0,
    // false), the second (0, true).
    const bool hasWetness = readFloat(p, u"sm_wetnessTag", f);
    brush.setWetness(f, !hasWetness);
    f = 0;
    const bool hasBlending = readFloat(p, u"sm_blendingTag", f);
    brush.setBlending(f, !hasBlending);
    // For a blur or sharpen brush the recorded strength is not looked at, whatever the file holds.
    if (!brush.isBlur() && !brush.isSharpen()) {
        f = 0;
        const bool hasStrength = readFloat(p, u"sm_strengthTag", f);
        brush.setStrength(f, !hasStrength);
    }
    f = 0;
    const bool hasDilution = readFloat(p, u"sm_dilutionTag", f);
    brush.setDilution(f, !hasDilution);
    // Unlike wetness, blending and dilution, a missing persistence makes no call at all, so the
    // brush's own setting stands.
    if (readFloat(p, u"sm_persistence", f))
        brush.setPersistence(f, false);
    f = 0;
    readFloat(p, u"sm_tiltFactorTag", f);
    brush.setTiltFactor(f);
}

// ---- TpStrokeUpEvent --------------------------------------------------------------------------------

TpStrokeUpEvent::TpStrokeUpEvent(float x, float y, float pressure, float rotation, float altitude, float azimuth)
    : x(x), y(y), pressure(toPressure(pressure)), rotation(rotation), altitude(altitude), azimuth(azimuth) {}

void TpStrokeUpEvent::trace() const {
    if (omDebugTools::omDebugOutput* channel = traceChannel())
        channel->printf("\tStroke Up{ x=%f, y=%f, time=%f }\n", double(x), double(y), double(seconds));
}

// Pen-up, like pen-down, stores its document position as reals, while the stroke moves store whole
// steps of 1/256 unit.
omDictionary* TpStrokeUpEvent::writeProperties() const {
    omDictionary* dictionary = new omDictionary();
    setReal(*dictionary, u"x", x);
    setReal(*dictionary, u"y", y);
    setReal(*dictionary, u"timeStamp", seconds);
    writePenEnd(*dictionary, pressure, rotation);
    writeAngles(*dictionary, altitude, azimuth);
    return dictionary;
}

void TpStrokeUpEvent::readProperties(const omDictionary& properties) {
    readFloat(properties, u"x", x);
    readFloat(properties, u"y", y);
    double time = 0;
    if (readDouble(properties, u"timeStamp", time))
        setTime(time);
    readPenEnd(properties, pressure, rotation);
    readAngles(properties, altitude, azimuth);
}

// ---- deltas and points ------------------------------------------------------------------------------

void TpStrokeDeltaEvent::trace() const {
    if (omDebugTools::omDebugOutput* channel = traceChannel())
        channel->printf("\tTpStrokeDeltaEvent{ dx=%d, dy=%d, pressure=%f dt=%d}\n", int(dx), int(dy),
                        double(pressure) / 65535.0, int(dt));
}

omDictionary* TpStrokeDeltaEvent::writeProperties() const {
    omDictionary* dictionary = new omDictionary();
    // dx and dy count steps of 1/256 document unit from the point before, and dt counts
    // milliseconds, so an entry has no position by itself. A dx of 384 means 1.5 units to the
    // right of the last point.
    setInt(*dictionary, u"dx", dx);
    setInt(*dictionary, u"dy", dy);
    setUInt(*dictionary, u"pressure", pressure);
    writeAngles(*dictionary, altitude, azimuth);
    setUInt(*dictionary, u"dt", dt);
    return dictionary;
}

void TpStrokeDeltaEvent::readProperties(const omDictionary& properties) {
    // The limits given with each number are those of the 16-bit field it is read into.
    readInt(properties, u"dx", INT16_MIN, INT16_MAX, dx);
    readInt(properties, u"dy", INT16_MIN, INT16_MAX, dy);
    readInt(properties, u"pressure", 0, UINT16_MAX, pressure);
    readAngles(properties, altitude, azimuth);
    readInt(properties, u"dt", 0, UINT16_MAX, dt);
}

void TpStrokePointEvent::trace() const {
    if (omDebugTools::omDebugOutput* channel = traceChannel())
        channel->printf("\tTpStrokePointEvent{ x=%f, y=%f, pressure=%f, time=%f }\n", double(x) / 256.0,
                        double(y) / 256.0, double(pressure) / 65535.0, time());
}

// Kept in whole milliseconds, the unit in which deltas add their dt: 1.25 seconds becomes 1250.
void TpStrokePointEvent::setTime(double seconds) {
    timeMs = toMilliseconds(seconds);
}

omDictionary* TpStrokePointEvent::writeProperties() const {
    omDictionary* dictionary = new omDictionary();
    setInt(*dictionary, u"x", x);
    setInt(*dictionary, u"y", y);
    setUInt(*dictionary, u"pressure", pressure);
    writeAngles(*dictionary, altitude, azimuth);
    setReal(*dictionary, u"timeStamp", time());
    return dictionary;
}

void TpStrokePointEvent::readProperties(const omDictionary& properties) {
    readInt(properties, u"x", INT32_MIN, INT32_MAX, x);
    readInt(properties, u"y", INT32_MIN, INT32_MAX, y);
    readInt(properties, u"pressure", 0, UINT16_MAX, pressure);
    readAngles(properties, altitude, azimuth);
    double time = 0;
    if (readDouble(properties, u"timeStamp", time))
        setTime(time);
    // Hover points share this reader but have no pressure, so a number found in the file is
    // overridden with 0.
    if (isPreview())
        pressure = 0;
}

void TpPreviewPointEvent::trace() const {
    if (omDebugTools::omDebugOutput* channel = traceChannel())
        channel->printf("\tTpPreviewPointEvent{ x=%f, y=%f, time=%f }\n", double(x) / 256.0, double(y) / 256.0,
                        time());
}

void TpPreviewDeltaEvent::trace() const {
    if (omDebugTools::omDebugOutput* channel = traceChannel())
        channel->printf("\tTpPreviewDeltaEvent{ dx=%d, dy=%d, dt=%f}\n", int(dx), int(dy), double(dt) / 1000.0);
}

omDictionary* TpPreviewDeltaEvent::writeProperties() const {
    omDictionary* dictionary = new omDictionary();
    setInt(*dictionary, u"dx", dx);
    setInt(*dictionary, u"dy", dy);
    setUInt(*dictionary, u"dt", dt);
    return dictionary;
}

void TpPreviewDeltaEvent::readProperties(const omDictionary& properties) {
    readInt(properties, u"dx", INT16_MIN, INT16_MAX, dx);
    readInt(properties, u"dy", INT16_MIN, INT16_MAX, dy);
    readInt(properties, u"dt", 0, UINT16_MAX, dt);
}

void TpGuidesToolEvent::trace() const {
    if (omDebugTools::omDebugOutput* channel = traceChannel())
        channel->printf("\tGuidesTool{ tool type=%d, operation type=%d, mode=%d }\n", int(toolType),
                        int(operationType), int(mode));
}

// operationType is the code that applyEvent switches on: 0 activates the tool, 1 deactivates it, 2
// finishes its shape and 3 sets its mode. Only 3 uses mode; the add methods store -1 there for the
// others.
omDictionary* TpGuidesToolEvent::writeProperties() const {
    omDictionary* dictionary = new omDictionary();
    setInt(*dictionary, u"toolType", toolType);
    setInt(*dictionary, u"operationType", operationType);
    setInt(*dictionary, u"mode", mode);
    return dictionary;
}

void TpGuidesToolEvent::readProperties(const omDictionary& properties) {
    readInt(properties, u"toolType", INT32_MIN, INT32_MAX, toolType);
    readInt(properties, u"operationType", INT32_MIN, INT32_MAX, operationType);
    readInt(properties, u"mode", INT32_MIN, INT32_MAX, mode);
}

// ---- TpBrushAction ----------------------------------------------------------------------------------

TpBrushAction::TpBrushAction(bool pending) : omPersistentAction(pending) {}

// The offset is added in canvas coordinates, so the view mapping has to come first. penPosition
// undoes both steps in the opposite order, and a change here needs the matching one there.
void TpBrushAction::toDocument(float& x, float& y) {
    TpBrushToolServices& tools = TpBrushToolServices::current();
    tools.viewToCanvas(x, y);
    tools.addCanvasOffset(x, y);
}

void TpBrushAction::setLastPoint(std::int32_t x, std::int32_t y, std::uint16_t pressure, float rotation,
                                 float altitude, float azimuth, std::uint32_t timeMs) {
    // m_last is the pen's latest state, with the position in steps of 1/256 unit and the time in
    // milliseconds. Recording measures deltas from it and replay adds them to it, so an absolute
    // event must replace every part; a stale time or position would shift all deltas after it.
    m_last.x = x;
    m_last.y = y;
    m_last.pressure = pressure;
    m_last.rotation = rotation;
    m_last.altitude = altitude;
    m_last.azimuth = azimuth;
    m_last.timeMs = timeMs;
}

// Turns steps of 1/256 into a document position and adds half a unit: 2560 gives 10.5. Then the
// canvas offset comes off and the result is mapped to the view. The sum is done in double, because
// a float cannot hold every 32-bit position exactly.
void TpBrushAction::penPosition(const TpPreviewPointEvent& point, float& x, float& y) {
    x = float(double(point.x) / 256.0 + 0.5);
    y = float(double(point.y) / 256.0 + 0.5);
    TpBrushToolServices& tools = TpBrushToolServices::current();
    tools.removeCanvasOffset(x, y);
    tools.canvasToView(x, y);
}

void TpBrushAction::addStrokeDown(float x, float y, float pressure, float rotation, float altitude, float azimuth,
                                  std::uint32_t flags) {
    // Makes the next hover sample carry its full position, rather than a difference from a point
    // of this stroke.
    m_nextPreviewAbsolute = true;
    toDocument(x, y);
    addEvent(new TpStrokeDownEvent(x, y, pressure, rotation, altitude, azimuth, flags));
}

void TpBrushAction::addStrokeMove(float x, float y, float pressure, float rotation, float altitude,
                                  float azimuth) {
    toDocument(x, y);
    const std::int64_t fx = toFixed(x, 256.0);
    const std::int64_t fy = toFixed(y, 256.0);
    // The clock is read once and passed on to addEvent, so that the event's time is the same
    // moment that dt is measured to.
    const double now = eventClock();
    const std::int64_t dt = std::int64_t(toMilliseconds(now)) - std::int64_t(m_last.timeMs);
    const std::int64_t dx = fx - m_last.x;
    const std::int64_t dy = fy - m_last.y;
    const double p = std::trunc(double(pressure) * 65535.0);
    // A delta is used only when every part fits its 16-bit field. A move of 100 units is 25600
    // steps and fits; 200 units are 51200, beyond 32767, and become an absolute point. So do a gap
    // of more than 65535 ms, a clock that went back, and a pressure that is NaN or out of range,
    // which toPressure then brings into 0 to 65535.
    if (dx >= INT16_MIN && dx <= INT16_MAX && dy >= INT16_MIN && dy <= INT16_MAX && p >= 0.0 && p <= 65535.0 &&
        dt >= 0 && dt <= UINT16_MAX) {
        addEvent(new TpStrokeDeltaEvent(std::int16_t(dx), std::int16_t(dy), std::uint16_t(p), rotation, altitude,
                                        azimuth, std::uint16_t(dt)),
                 now);
    } else {
        addEvent(new TpStrokePointEvent(std::int32_t(fx), std::int32_t(fy), toPressure(pressure), rotation,
                                        altitude, azimuth),
                 now);
    }
}

void TpBrushAction::addStrokeUp(float x, float y, float pressure, float rotation, float altitude, float azimuth) {
    toDocument(x, y);
    addEvent(new TpStrokeUpEvent(x, y, pressure, rotation, altitude, azimuth));
}

void TpBrushAction::addPreviewPoint(float x, float y, float rotation, float altitude, float azimuth) {
    toDocument(x, y);
    const std::int64_t fx = toFixed(x, 256.0);
    const std::int64_t fy = toFixed(y, 256.0);
    // After a stroke-down or a split the sample is absolute; later ones are stored as differences
    // from m_last while they fit 16 bits. A jump too large for that falls through to the absolute
    // form below.
    if (!m_nextPreviewAbsolute) {
        const std::int64_t dt = std::int64_t(toMilliseconds(eventClock())) - std::int64_t(m_last.timeMs);
        const std::int64_t dx = fx - m_last.x;
        const std::int64_t dy = fy - m_last.y;
        if (dx >= INT16_MIN && dx <= INT16_MAX && dy >= INT16_MIN && dy <= INT16_MAX && dt <= UINT16_MAX) {
            // A negative dt (a clock that went back) wraps as it does in the 16-bit field.
            addEvent(new TpPreviewDeltaEvent(std::int16_t(dx), std::int16_t(dy), std::uint16_t(dt), rotation,
                                             altitude, azimuth));
            return;
        }
    }
    m_nextPreviewAbsolute = false;
    addEvent(new TpPreviewPointEvent(std::int32_t(fx), std::int32_t(fy), rotation, altitude, azimuth));
}

void TpBrushAction::setShapeTool(std::int32_t toolId) {
    TpBrushToolServices& tools = TpBrushToolServices::current();
    // A tool that is missing or does not modify strokes leaves the present choice alone. A
    // modifier outside 15 to 18 clears it to -1, and one inside becomes an index: 17 gives 2, to
    // which applyEvent adds 15 again.
    if (!tools.hasTool(toolId) || !tools.isStrokeModifier(toolId))
        return;
    m_shapeTool = toolId >= kFirstShapeToolId && toolId < kFirstShapeToolId + 4 ? toolId - kFirstShapeToolId : -1;
}

void TpBrushAction::addGuideToolActivated(std::int32_t toolId) {
    addEvent(new TpGuidesToolEvent(toolId, 0, -1));
}

void TpBrushAction::addGuideToolDeactivated(std::int32_t toolId) {
    addEvent(new TpGuidesToolEvent(toolId, 1, -1));
}

void TpBrushAction::addPolylineFinished(std::int32_t toolId) {
    addEvent(new TpGuidesToolEvent(toolId, 2, -1));
}

void TpBrushAction::addGuideMode(std::int32_t toolId, std::int32_t mode) {
    addEvent(new TpGuidesToolEvent(toolId, 3, mode));
}

omAction* TpBrushAction::split() {
    // Set before the action is divided, so that the next hover sample recorded here carries a full
    // position and does not depend on a point from before the split.
    m_nextPreviewAbsolute = true;
    return omPersistentAction::split();
}

// Applies one event at once; the waiting is done in perform. Each stroke or hover case first
// brings m_last up to date, then works out the view position, and then calls either the shape tool
// or the brush tool, never both.
void TpBrushAction::applyEvent(omActionEvent& event) {
    TpBrushToolServices& tools = TpBrushToolServices::current();
    // With a shape tool in charge the strokes go to its hooks; an id that names no such tool (a
    // hostile recording) drops them rather than painting.
    TpGuidesToolBase* shape = nullptr;
    // Guide tool events skip this lookup, so a recording can still switch tools when the shape
    // tool in charge is not found.
    if (m_shapeTool >= 0 && event.typeId() != kGuidesToolEventId) {
        shape = tools.guidesTool(kFirstShapeToolId + m_shapeTool);
        if (shape == nullptr)
            return;
    }
    float x = 0, y = 0;
    switch (event.typeId()) {
    case kStrokeDownEventId: {
        const auto& down = static_cast<const TpStrokeDownEvent&>(event);
        // The real position is turned into steps of 1/256, so that the deltas that follow add to a
        // start in their own unit. A down at x = 10 gives 2560, and a delta of 128 then leads to
        // 2688, which is 10.5.
        setLastPoint(std::int32_t(toFixed(down.x, 256.0)), std::int32_t(toFixed(down.y, 256.0)), down.pressure,
                     down.rotation, down.altitude, down.azimuth, toMilliseconds(down.seconds));
        penPosition(m_last, x, y);
        if (shape != nullptr)
            shape->applyStrokeDown(x, y, down.flags);
        else
            tools.beginStroke(x, y, float(down.pressure) / 65535.0f, down.rotation, down.altitude, down.azimuth,
                              down.flags);
        break;
    }
    case kStrokeDeltaEventId:
    case kStrokePointEventId: {
        // Both kinds end in the same state in m_last, so the code below serves either. A delta
        // adds to position and time but replaces pressure and angles, which it carries as full
        // values.
        if (event.typeId() == kStrokeDeltaEventId) {
            const auto& delta = static_cast<const TpStrokeDeltaEvent&>(event);
            m_last.x = addFixed(m_last.x, delta.dx);
            m_last.y = addFixed(m_last.y, delta.dy);
            m_last.timeMs += delta.dt;
            m_last.pressure = delta.pressure;
            m_last.rotation = delta.rotation;
            m_last.altitude = delta.altitude;
            m_last.azimuth = delta.azimuth;
        } else {
            const auto& point = static_cast<const TpStrokePointEvent&>(event);
            setLastPoint(point.x, point.y, point.pressure, point.rotation, point.altitude, point.azimuth,
                         point.timeMs);
        }
        penPosition(m_last, x, y);
        const float pressure = float(m_last.pressure) / 65535.0f;
        if (shape != nullptr)
            shape->applyStrokeMove(x, y, pressure);
        else
            tools.addStrokePoint(x, y, pressure, m_last.rotation, m_last.altitude, m_last.azimuth);
        break;
    }
    case kPreviewDeltaEventId:
    case kPreviewPointEventId: {
        // A hover delta moves only the position and time of m_last and leaves its pressure and
        // angles alone. The event's own angles therefore travel to the tool in these locals.
        float rotation = 0, altitude = 0, azimuth = 0;
        if (event.typeId() == kPreviewDeltaEventId) {
            const auto& delta = static_cast<const TpPreviewDeltaEvent&>(event);
            m_last.x = addFixed(m_last.x, delta.dx);
            m_last.y = addFixed(m_last.y, delta.dy);
            m_last.timeMs += delta.dt;
            rotation = delta.rotation;
            altitude = delta.altitude;
            azimuth = delta.azimuth;
        } else {
            const auto& point = static_cast<const TpPreviewPointEvent&>(event);
            setLastPoint(point.x, point.y, point.pressure, point.rotation, point.altitude, point.azimuth,
                         point.timeMs);
            rotation = point.rotation;
            altitude = point.altitude;
            azimuth = point.azimuth;
        }
        penPosition(m_last, x, y);
        if (shape != nullptr)
            shape->applyPreview(x, y);
        else
            tools.previewPoint(x, y, rotation, altitude, azimuth);
        break;
    }
    case kStrokeUpEventId: {
        const auto& up = static_cast<const TpStrokeUpEvent&>(event);
        setLastPoint(std::int32_t(toFixed(up.x, 256.0)), std::int32_t(toFixed(up.y, 256.0)), up.pressure,
                     up.rotation, up.altitude, up.azimuth, toMilliseconds(up.seconds));
        // Taken from the event's own reals rather than through penPosition, so neither the steps
        // of 1/256 nor the added half unit enter the end position. m_last is still updated above,
        // for hover deltas that may follow.
        x = up.x;
        y = up.y;
        tools.removeCanvasOffset(x, y);
        tools.canvasToView(x, y);
        if (shape != nullptr)
            shape->applyStrokeUp(x, y);
        else
            tools.endStroke(x, y, float(up.pressure) / 65535.0f, up.rotation, up.altitude, up.azimuth);
        break;
    }
    case kGuidesToolEventId: {
        const auto& guides = static_cast<const TpGuidesToolEvent&>(event);
        // The tool number may come from a file, so an event that names no guide tool is dropped
        // here.
        TpGuidesToolBase* tool = tools.guidesTool(guides.toolType);
        if (tool == nullptr)
            break;
        switch (guides.operationType) {
        case 0:
            tool->applyActivate();
            // From here on strokes and hovering go to this tool if it is one of the four shape
            // tools.
            setShapeTool(guides.toolType);
            break;
        case 1: {
            // Asked before the tool is deactivated, so that the answer describes it as it was
            // while in charge. Deactivating a guide that does not modify strokes leaves the shape
            // tool in place.
            const bool wasModifier = tools.isStrokeModifier(guides.toolType);
            tool->applyDeactivate();
            if (wasModifier)
                m_shapeTool = -1;
            break;
        }
        case 2:
            tool->applyFinish();
            break;
        case 3:
            tool->applyMode(guides.mode);
            break;
        // The operation is read from the file without a check of its meaning, so an unknown number
        // has to do nothing.
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

bool TpBrushAction::perform() {
    // Drops a shape tool left from an earlier replay, so that strokes go to the brush tool until
    // an event of this action activates a shape tool.
    m_shapeTool = -1;
    // A lone hover sample replays nothing; a lone stroke event (the rest of a stroke split off just
    // before its pen-up) must still reach the tool, or the stroke would never end.
    if (m_events.empty() || (m_events.size() == 1 && m_events[0]->isPreview()))
        return true;
    omActionRecorder& recorder = omActionRecorder::instance();
    TpBrushToolServices& tools = TpBrushToolServices::current();
    // Keeps the replay time apart from m_last, because the wait needs an event's time before
    // applyEvent moves m_last on. A down at 2 s followed by deltas of 8 and 12 ms gives waits
    // until 2.000, 2.008 and 2.020 s.
    TpPreviewPointEvent timeline;
    omEventPlayback playback(recorder);
    for (int32_t i = 0; i < m_events.size(); ++i) {
        omActionEvent& event = *m_events[i];
        switch (event.typeId()) {
        case kStrokeDownEventId: {
            const auto& down = static_cast<const TpStrokeDownEvent&>(event);
            // Color and brush must be in place before applyEvent begins the stroke. An event
            // without a brush sets the color alone and paints with whatever brush is current.
            tools.setCurrentColor(down.color);
            if (down.brush() != nullptr) {
                // The tool is handed a copy, so that changes made to it do not reach the event's
                // brush, and replaying the action again starts from the recorded settings.
                replayBrush().copyFrom(down.brush(), true, false, BrushPreset::kCopyAll);
                tools.setCurrentPreset(&replayBrush(), true);
            }
            timeline.timeMs = toMilliseconds(down.seconds);
            break;
        }
        // Pen-up, like pen-down and the points, sets the time outright, while deltas add to it.
        case kStrokeUpEventId:
            timeline.timeMs = toMilliseconds(static_cast<const TpStrokeUpEvent&>(event).seconds);
            break;
        case kStrokeDeltaEventId:
            timeline.timeMs += static_cast<const TpStrokeDeltaEvent&>(event).dt;
            break;
        case kPreviewDeltaEventId:
            timeline.timeMs += static_cast<const TpPreviewDeltaEvent&>(event).dt;
            break;
        case kStrokePointEventId:
        case kPreviewPointEventId:
            // Hover points are read through the stroke point type too, since both keep their time
            // in timeMs.
            timeline.timeMs = static_cast<const TpStrokePointEvent&>(event).timeMs;
            break;
        // Guide events leave the time unchanged, so they are applied right after the event before
        // them.
        default:
            break;
        }
        // The wait comes before applyEvent, so that an event does not take effect ahead of its
        // time. Milliseconds go back to seconds here: 2008 gives 2.008.
        playback.waitUntil(double(timeline.timeMs) / 1000.0);
        applyEvent(event);
    }
    // The answer is true even when applyEvent dropped events, so strokes for a missing tool do not
    // count as a failed replay.
    return true;
}
