#pragma once
// The record of every parameter of one brush: identity and icon, the stamp and stroke parameters the
// brush engine paints with, texture and paper texture, the media type with the preset's copy of its media
// parameters, the named parameters of the material blends, and the images older libraries kept in the row.
//
// Reference-counted and always held by counted references. Not thread-safe: presets are made, changed and
// released on the main thread. The table pointer is not a reference; the library's tables hold theirs.

#include <cstdint>
#include <map>
#include <memory>

#include "Base/ReferenceCount.h"
#include "Base/String.h"

class BrushPresetDatabase;
class BrushPresetTableBase;
class MediaParameterSet;
struct MediaParameter;
class ilImage;
class omData;
struct PaintParams;
struct StrokeSettings;

class BrushPreset : public om::ReferenceCount {
public:
    // Media types, with the words brush files write for them.
    enum MediaType : int32_t {
        kPencil = 0,             // "pencil"
        kPen = 1,                // "pen"
        kBrush = 2,              // "brush"
        kAirbrush = 3,           // "airbrush"
        kMarker = 4,             // "marker"
        kSmear = 5,              // "smear"
        kEraser = 6,             // "eraser"
        kChiselTip = 7,          // "chiselTip"
        kFeltPen = 8,            // "feltPen"
        kSoftEraser = 9,         // "softEraser"
        kFloodFill = 10,         // "floodFill"
        kFloodFillAll = 11,      // "floodFillAll"
        kBlur = 12,              // "blur"
        kSharpen = 13,           // "sharpen"
        kSmudge = 20,            // "Smudge"
        kSyntheticPaint = 21,    // "Synthetic Paint"
        kColorlessBlender = 22,  // "Colorless Blender"
        kGlow = 23,              // "glow"
        kPastel = 24,            // "pastel"
        kShading = 25,           // "shading"
        kInkingPen = 26,         // "inkingPen"
        kCustom = 0x7fffffff,    // "custom"
    };
    // Stamp blend types: how each stamp mixes with the canvas.
    enum StampBlendType : int32_t {
        kNormalBlend = 0,          // "normal"
        kMarkerBlend = 1,          // "marker"
        kSmudgeBlend = 2,          // "smudge"
        kAcrylicBlend = 3,         // "acrylic"
        kColorlessMarkerBlend = 4, // "makerColorless"
        kOilPaintingBlend = 5,     // "oilPainting"
        kPastelBlend = 6,          // "pastel"
        kReplaceBlend = 7,         // "replace"
        kEraserBlend = 8,          // "eraser"
        kGlowBrushBlend = 9,       // "glowBrush"
    };
    // Parts that copyFrom copies.
    enum CopyMask : int32_t {
        kCopyIcon = 1,               // thumbnail and useTextureIcon
        kCopyPersonalizedName = 2,   // unless the personalized name is kept
        kCopyTexture = 4,
        kCopyPaperTexture = 8,
        kCopyParameters = 128,       // every other parameter
        kCopyAll = 255,
    };

    struct Range {
        float minimum;
        float maximum;
    };

    // Fixed value ranges.
    static constexpr Range kRadiusLimits{0.1f, 511.0f};
    static constexpr Range kFlowLimits{0.01f, 1.0f};
    static constexpr Range kPaperTextureDepthLimits{0.0f, 1.0f};
    static constexpr Range kAngleLimits{0.0f, 360.0f};
    static constexpr Range kStrengthLimits{0.01f, 1.0f};
    static constexpr int kStyleCount = 23;

    // Every field at its default, belonging to table (which may be null).
    explicit BrushPreset(BrushPresetTableBase* table = nullptr);
    // The built-in default presets: the radius pair is clamped into the radius limits, the flow pair into
    // the flow limits and squish into 0.01 .. 1; the legacy stamp profile sets the hardness; angle, stamp
    // blend type and stroke blend mode are stored unchecked. Every other field takes its default.
    BrushPreset(float spacingBias, float spacingNoise, float rotationJitter, bool useStrokeTimer,
                int32_t rotateToStroke, int32_t profile, float minimumRadius, float maximumRadius, float minimumFlow,
                float maximumFlow, float squish, float angle, int32_t mediaType, int32_t stampBlendType,
                float subImageOpacity, int32_t strokeBlendMode, bool autoCleanStrokeTip);
    ~BrushPreset() override;
    BrushPreset(const BrushPreset&) = delete;
    BrushPreset& operator=(const BrushPreset&) = delete;

    // Every field back to its default; the table and the media parameters become none.
    void reset();
    // A new preset outside any library holding a full copy of source, images included; one reference is
    // already taken for the caller (null for a null source).
    static om::RefPtr<BrushPreset> clone(const BrushPreset* source);
    // Copies the parts of source that mask names; with copyImages the images and blocks are copied deeply,
    // without it this preset drops all of its own. Never copies id, legacy id or table. Null does nothing.
    void copyFrom(const BrushPreset* source, bool copyImages, bool keepPersonalizedName, int32_t mask);
    // copyFrom without images.
    void copyParameters(const BrushPreset* source, bool keepPersonalizedName, int32_t mask);

    // Identity and ownership.
    omString::IString getId() const { return m_fields.id; }
    void setId(const omString::IString& id) { m_fields.id = id; }
    omString::IString getName() const { return m_fields.name; }
    void setName(const omString::IString& name) { m_fields.name = name; }
    omString::IString getPersonalizedName() const { return m_fields.personalizedName; }
    void setPersonalizedName(const omString::IString& name) { m_fields.personalizedName = name; }
    omString::IString getLegacyId() const { return m_fields.legacyId; }
    void setLegacyId(const omString::IString& id) { m_fields.legacyId = id; }
    omString::IString getLegacyType() const { return m_fields.legacyType; }
    void setLegacyType(const omString::IString& type) { m_fields.legacyType = type; }
    const omString::IString& thumbnail() const { return m_fields.thumbnail; }
    void setThumbnail(const omString::IString& name) { m_fields.thumbnail = name; }
    BrushPresetTableBase* getTable() const { return m_table; }
    void setTable(BrushPresetTableBase* table) { m_table = table; }
    bool isCustomBrush() const;
    int32_t getTier() const { return m_fields.tier; }
    void setTier(int32_t tier) { m_fields.tier = tier; }
    bool getIsReserved() const { return m_fields.isReserved; }
    void setIsReserved(bool on) { m_fields.isReserved = on; }
    omString::IString getState() const { return m_fields.state; }
    void setState(const omString::IString& state) { m_fields.state = state; }
    // Restores the brush from the library's default copy; false without a table.
    bool resetFromLibrary(bool keepPersonalizedName, int32_t mask);

    // Images. Borrowed: a caller that keeps one takes its own reference. flip asks for reversed rows and
    // is passed to the library's stores; kind receives the texture kind the store reports.
    ilImage* iconImage(bool byName, bool hd, bool flip);
    ilImage* thumbnailImage(bool hd, bool flip) { return iconImage(true, hd, flip); }
    ilImage* textureImage(bool byName, int32_t& kind, bool flip);
    ilImage* findTextureImage(int32_t& kind, bool flip) { return textureImage(true, kind, flip); }
    ilImage* paperTextureImage(bool byName, int32_t& kind, bool flip);
    ilImage* findPaperTextureImage(int32_t& kind, bool flip) { return paperTextureImage(true, kind, flip); }

    // Stored blocks and images, as the library rows read and write them. Setting a block drops the image
    // decoded from it; a stamp image is set together with a null block.
    omData* legacyTextureData() const;
    omData* legacyIconData() const;
    omData* legacyIconHDData() const;
    void setLegacyTextureData(omData* data);
    void setLegacyIconData(omData* data);
    void setLegacyIconHDData(omData* data);
    static constexpr int kStampCount = 5;
    omData* stampData(int i) const;
    ilImage* stampImage(int i) const;
    void setStampData(int i, omData* data);
    void setStampImage(int i, ilImage* image);
    int32_t getDecodedTextureType() const { return m_fields.decodedTextureType; }

    // Plain accessors; the setters clamp where noted.
    float getAngle() const { return m_fields.angle; }
    void setAngle(float angle);  // 0 .. 360
    float getFlowJitter() const { return m_fields.flowJitter; }
    void setFlowJitter(float v) { m_fields.flowJitter = v; }
    float getStrokeOpacityJitter() const { return m_fields.strokeOpacityJitter; }
    void setStrokeOpacityJitter(float v) { m_fields.strokeOpacityJitter = v; }
    float getRadiusJitter() const { return m_fields.radiusJitter; }
    void setRadiusJitter(float v) { m_fields.radiusJitter = v; }
    float getRotationJitter() const { return m_fields.rotationJitter; }
    void setRotationJitter(float v) { m_fields.rotationJitter = v; }
    float getSpacingNoise() const { return m_fields.spacingNoise; }
    void setSpacingNoise(float v) { m_fields.spacingNoise = v; }
    float getSpacingBias() const { return m_fields.spacingBias; }
    void setSpacingBias(float v) { m_fields.spacingBias = v; }
    float getHardness() const { return m_fields.hardness; }
    void setHardness(float v) { m_fields.hardness = v; }
    int32_t getRotateToStroke() const { return m_fields.rotateToStroke; }
    void setRotateToStroke(int32_t v) { m_fields.rotateToStroke = v; }
    float getSquish() const { return m_fields.squish; }
    void setSquish(float v);  // 0.01 .. 1
    float getSubImageOpacity() const { return m_fields.subImageOpacity; }
    void setSubImageOpacity(float v);  // 0.01 .. 1
    float getTiltFactor() const { return m_fields.tiltFactor; }
    void setTiltFactor(float v);  // at least 1
    int32_t getSubMediaType() const { return m_fields.subMediaType; }
    void setSubMediaType(int32_t v) { m_fields.subMediaType = v; }
    bool getUseStrokeTimer() const { return m_fields.useStrokeTimer; }
    void setUseStrokeTimer(bool on) { m_fields.useStrokeTimer = on; }
    bool getScaleSaturation() const { return m_fields.scaleSaturation; }
    void setScaleSaturation(bool on) { m_fields.scaleSaturation = on; }
    bool getAutoCleanStrokeTip() const { return m_fields.autoCleanStrokeTip; }
    void setAutoCleanStrokeTip(bool on) { m_fields.autoCleanStrokeTip = on; }
    bool getUseTextureIcon() const { return m_fields.useTextureIcon; }
    void setUseTextureIcon(bool on) { m_fields.useTextureIcon = on; }
    // True whenever no texture is used.
    bool getUseHardnessEdge() const { return !m_fields.useTexture || m_fields.useHardnessEdge; }
    void setUseHardnessEdge(bool on) { m_fields.useHardnessEdge = on; }
    bool getIsPaperTextureEachTip() const { return m_fields.isPaperTextureEachTip; }
    void setIsPaperTextureEachTip(bool on) { m_fields.isPaperTextureEachTip = on; }
    bool getIsPaperTextureInvert() const { return m_fields.isPaperTextureInvert; }
    void setIsPaperTextureInvert(bool on) { m_fields.isPaperTextureInvert = on; }
    float getPaperTextureScale() const { return m_fields.paperTextureScale; }
    void setPaperTextureScale(float v) { m_fields.paperTextureScale = v; }
    float getPaperTextureBrightness() const { return m_fields.paperTextureBrightness; }
    void setPaperTextureBrightness(float v) { m_fields.paperTextureBrightness = v; }
    float getPaperTextureContrast() const { return m_fields.paperTextureContrast; }
    void setPaperTextureContrast(float v) { m_fields.paperTextureContrast = v; }
    int32_t getPaperTextureBlendMode() const { return m_fields.paperTextureBlendMode; }
    void setPaperTextureBlendMode(int32_t v) { m_fields.paperTextureBlendMode = v; }
    float getPaperTextureDepthJitter() const { return m_fields.paperTextureDepthJitter; }
    void setPaperTextureDepthJitter(float v) { m_fields.paperTextureDepthJitter = v; }
    bool getIsPaperTextureOffsetJitter() const { return m_fields.isPaperTextureOffsetJitter; }
    void setIsPaperTextureOffsetJitter(bool on) { m_fields.isPaperTextureOffsetJitter = on; }
    int32_t getStampBlendType() const { return m_fields.stampBlendType; }
    int32_t getStrokeBlendMode() const { return m_fields.strokeBlendMode; }
    int32_t getMediaType() const { return m_fields.mediaType; }
    // 0 whenever no texture is used.
    int32_t getTextureType() const { return m_fields.useTexture ? m_fields.textureType : 0; }
    bool getCustomizable() const { return m_fields.customizable; }

    // Pairs (minimum, maximum). The getters raise the minimum into the range and return the maximum as
    // stored; the setters clamp both values into the range.
    Range getRadius() const;
    void setRadius(float minimum, float maximum);
    Range getFlow() const;
    void setFlow(float minimum, float maximum);
    Range getStrokeOpacity() const;
    void setStrokeOpacity(float minimum, float maximum);
    Range getRadiusRange() const { return {m_fields.minimumRadiusRange, m_fields.maximumRadiusRange}; }
    void setRadiusRange(float minimum, float maximum);  // into the radius limits; the pair is not re-clamped
    Range getFlowRange() const { return {m_fields.minimumFlowRange, m_fields.maximumFlowRange}; }
    void setFlowRange(float minimum, float maximum);
    Range paperTextureDepth() const { return {m_fields.minimumPaperTextureDepth, m_fields.maximumPaperTextureDepth}; }
    void setPaperTextureDepth(float minimum, float maximum);
    // x (clamped into the range) becomes the maximum and the minimum keeps its ratio to it; returns the
    // unclamped new minimum.
    float scaleRadius(float x);
    float scaleFlow(float x);
    float scaleStrokeOpacity(float x);

    // Stamp blend, texture and media type rules.
    void setStampBlendType(int32_t type, int32_t mode);
    void setStampBlendChecked(int32_t type, int32_t mode);
    bool allowsTextureType2() const;
    bool isPlainStampBlend() const;
    int getStyleIndex() const;
    void setStyleIndex(int i);
    void setTextureType(int32_t type);
    void setTextureTypeChecked(int32_t type);
    bool getUseTexture() const { return m_fields.useTexture; }
    void setUseTexture(bool on);
    const omString::IString& textureName();
    void setTextureName(const omString::IString& name);
    void setTexture(const omString::IString& name, int32_t type);
    bool getUsePaperTexture() const { return m_fields.usePaperTexture; }
    void setUsePaperTexture(bool on);
    const omString::IString& paperTextureName();
    void setPaperTexture(const omString::IString& name) { m_fields.paperTexture = name; }
    void setMediaType(int32_t type);
    void setCustomizable(bool on);
    void setProfile(int32_t profile);
    int32_t getProfile() const;
    bool isBlur() const { return m_fields.mediaType == kBlur; }
    bool isSharpen() const { return m_fields.mediaType == kSharpen; }
    bool isSmear() const { return m_fields.mediaType == kSmear; }
    bool isEraser() const { return m_fields.stampBlendType == kEraserBlend; }
    bool isMarkerBlend() const { return m_fields.stampBlendType == kMarkerBlend; }
    // The tilt factor held so that a tilted stamp stays within 2000 pixels.
    float effectiveTiltFactor() const;

    // Media parameters. A preset that uses custom parameters has none: these then read and write nothing.
    // The set is copied from the media type's static set on first use.
    bool usesCustomParameters() const;
    MediaParameterSet* mediaParameterSet();
    int mediaParameterCount();
    MediaParameter* mediaParameterAt(int i);
    Range mediaParameterRange(int i);
    float mediaParameterValueAt(int i);
    void setMediaParameterAt(int i, float x);  // clamped into the parameter's range
    bool mediaParameterValue(const omString::IString& key, float& out);
    void setMediaParameter(const omString::IString& key, float x);  // unclamped
    void applyMediaTypeRules();
    static void invokeMediaTypeRules(BrushPreset& preset);
    bool mediaStrength(float& out) { return mediaParameterValue(u"strength", out); }
    bool mediaSharpness(float& out) { return mediaParameterValue(u"sharpness", out); }
    bool mediaSize(float& out) { return mediaParameterValue(u"size", out); }
    void setMediaStrength(float x) { setMediaParameter(u"strength", x); }
    void setMediaSharpness(float x) { setMediaParameter(u"sharpness", x); }
    void setMediaSize(float x) { setMediaParameter(u"size", x); }

    // The own map of named values.
    using ParameterMap = std::map<omString::IString, float>;
    const ParameterMap& namedParameters() const { return m_fields.parameters; }
    bool namedParameterValue(const omString::IString& name, float& out) const;
    void setNamedParameter(const omString::IString& name, float x, bool remove);

    // The five named brush parameters: the media parameter first, then the own map, then the stamp blend
    // type's default (defaulted set); otherwise the fallback and false.
    bool getStrength(float& out, bool* defaulted = nullptr);
    bool getBlending(float& out, bool* defaulted = nullptr);
    bool getWetness(float& out, bool* defaulted = nullptr);
    bool getPersistence(float& out, bool* defaulted = nullptr);
    bool getDilution(float& out, bool* defaulted = nullptr);
    // With remove the name leaves the own map; otherwise each applies only where the stamp blend uses it.
    void setStrength(float x, bool remove);
    void setBlending(float x, bool remove);
    void setWetness(float x, bool remove);
    void setPersistence(float x, bool remove);
    void setDilution(float x, bool remove);
    bool usesStrength() const;
    bool usesBlending() const { return m_fields.stampBlendType == kPastelBlend; }
    bool usesWetness() const { return m_fields.stampBlendType == kMarkerBlend; }
    bool usesPersistence() const { return m_fields.stampBlendType == kPastelBlend; }
    bool usesDilution() const { return m_fields.stampBlendType == kPastelBlend; }

    // The JSON texts of the own map and of the media parameter values, numbers always with a full stop.
    const omString::IString& extraParams() const { return m_fields.extraParams; }
    void setExtraParams(const omString::IString& text) { m_fields.extraParams = text; }
    const omString::IString& metaParams() const { return m_fields.metaParams; }
    void setMetaParams(const omString::IString& text) { m_fields.metaParams = text; }
    void writeExtraParams();
    void writeMetaParams();
    void readExtraParams();
    void readMetaParams();

    // The paint parameters and stroke settings of a stroke with this brush, and back.
    void applyToPaint(PaintParams& paint, StrokeSettings& stroke);
    void takeFromPaint(const PaintParams& paint, const StrokeSettings& stroke);

private:
    // The brush library's row readers and writers fill and store the fields as the columns hold them.
    friend class BrushPresetRows;

    // One stored block with the image decoded from it (or set directly).
    struct ImageSlot {
        om::RefPtr<omData> data;
        om::RefPtr<ilImage> image;
    };

    BrushPresetDatabase* library() const;
    int32_t libraryVersion() const;
    ilImage* findInLibraries(bool icon, const omString::IString& name, bool hd, int32_t& kind, bool flip);
    ilImage* decodedImage(ImageSlot& slot);
    void releaseImages();

    // The plain fields, with their defaults; copyFrom copies them together.
    struct Fields {
        omString::IString id;
        int32_t mediaType = kCustom;
        omString::IString legacyId;
        omString::IString legacyType;
        omString::IString name;
        float minimumRadiusRange = 0.1f;
        float maximumRadiusRange = 511.0f;
        float minimumFlowRange = 0.01f;
        float maximumFlowRange = 1.0f;
        float minimumRadius = 0.1f;
        float maximumRadius = 511.0f;
        float minimumFlow = 1.0f;
        float maximumFlow = 1.0f;
        float minimumStrokeOpacity = 1.0f;
        float maximumStrokeOpacity = 1.0f;
        int32_t stampBlendType = kNormalBlend;
        int32_t strokeBlendMode = 0;
        float angle = 0.0f;
        float strokeOpacityJitter = 0.0f;
        float flowJitter = 0.0f;
        float radiusJitter = 0.0f;
        float rotationJitter = 0.0f;
        float spacingNoise = 0.0f;
        int32_t rotateToStroke = 0;
        bool useTexture = false;
        bool useHardnessEdge = true;
        bool usePaperTexture = false;
        bool isPaperTextureEachTip = true;
        bool isPaperTextureInvert = false;
        float paperTextureScale = 1.0f;
        float paperTextureBrightness = 0.0f;
        float paperTextureContrast = 0.0f;
        int32_t paperTextureBlendMode = 100;
        float minimumPaperTextureDepth = 1.0f;
        float maximumPaperTextureDepth = 1.0f;
        float paperTextureDepthJitter = 0.0f;
        bool isPaperTextureOffsetJitter = false;
        bool useStrokeTimer = false;
        bool scaleSaturation = false;
        bool autoCleanStrokeTip = false;
        float spacingBias = 0.0f;
        float squish = 0.01f;
        float subImageOpacity = 1.0f;
        float tiltFactor = 1.0f;
        float hardness = 1.0f;
        int32_t textureType = 0;
        int32_t decodedTextureType = 0;
        omString::IString state = u"[common]";
        omString::IString extraParams;
        ParameterMap parameters;
        int32_t tier = 20;
        bool isReserved = false;
        omString::IString texture;
        omString::IString paperTexture;
        omString::IString thumbnail;
        bool useTextureIcon = false;
        omString::IString personalizedName;
        omString::IString metaParams;
        int32_t subMediaType = 0;
        bool customizable = false;
    };

    Fields m_fields;
    ImageSlot m_legacyTexture;
    ImageSlot m_legacyIcon;
    ImageSlot m_legacyIconHD;
    ImageSlot m_stamps[kStampCount];
    std::unique_ptr<MediaParameterSet> m_mediaParameters;
    BrushPresetTableBase* m_table = nullptr;
};

