#pragma once
// The object through which the painting engine writes into one image (its target): copies and blends of
// pixel rectangles, rectangle fills, the blend operation, the channel mask, the stencil, the low-byte plane,
// the paper texture and the stamp-blend settings that the brush renderers read back.
//
// The base keeps a little state of its own and forwards almost every operation to an implementation,
// itself a PaintOps: made with the create flag it is always a SoftPaintOps on the same target. Without an
// implementation the forwarding operations answer -1 for the writes, none, false, 0 or 0.5.
//
// Blend operations are pairs of factors (kFactor*): source × first + destination × second, on
// premultiplied pixels; (1, 7) paints normally, (0, 7) erases, (1, 0) copies. Writes answer 0 on success.
// Main thread only.

#include <cstdint>
#include <memory>

#include "Base/ReferenceCount.h"
#include "Base/Resource.h"
#include "Image/Base/ImageTypes.h"
#include "Image/Tiled/PageTileManager.h"

class ilImage;

constexpr int32_t kFactorZero = 0;
constexpr int32_t kFactorOne = 1;
constexpr int32_t kFactorSourceAlpha = 6;
constexpr int32_t kFactorOneMinusSourceAlpha = 7;
constexpr int32_t kFactorDestinationAlpha = 8;
constexpr int32_t kFactorOneMinusDestinationAlpha = 9;

class PaintOps : public Resource {
public:
    // Retains image as the target; with create, installs a SoftPaintOps on it as the owned implementation,
    // otherwise this object keeps its own channel mask (1, 1, 1, 1).
    PaintOps(ilImage* image, bool create);
    // No target and no implementation (a wrapper installs one later).
    PaintOps();
    ~PaintOps() override;

    // A new SoftPaintOps on image.
    static om::RefPtr<PaintOps> createImplementation(ilImage* image);
    void setImplementation(PaintOps* ops, bool owned);
    PaintOps* implementationObject() const { return implementation.get(); }

    // Detaches and returns the implementation (none without one).
    virtual om::RefPtr<PaintOps> take_implementation();
    virtual int32_t set_channel_mask(int32_t c0, int32_t c1, int32_t c2, int32_t c3);
    // One flag per target channel.
    virtual int32_t set_channel_mask_values(const int32_t* values);
    virtual void set_fine_stroke(bool on);
    virtual bool fine_stroke();
    virtual void idle();
    // Stores the flag and sets (0, 7) to erase, (1, 7) otherwise.
    virtual void set_erase(bool on);
    virtual int32_t set_blend_op(int32_t sourceFactor, int32_t destinationFactor);
    virtual int32_t read_rect(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer, const ilPixelLayout* layout);
    virtual int32_t write_rect(int32_t x, int32_t y, int32_t w, int32_t h, const void* buffer,
                               const ilPixelLayout* layout);
    // Writes the source rectangle at (sourceX, sourceY) into the target rectangle (x, y, w, h); the scale
    // factors are the call's source-to-target zoom (1, 1 for a plain copy).
    virtual int32_t rect_copy(int32_t x, int32_t y, int32_t w, int32_t h, ilImage* source, int32_t sourceX,
                              int32_t sourceY, const ilPixelLayout* layout, float scaleX, float scaleY);
    virtual int32_t status();
    // The whole image written with its pixel (originX, originY) at the target's origin.
    virtual int32_t write_image(ilImage* image, int32_t originX, int32_t originY);
    virtual ilImage* target();
    virtual ilTile& bounds(ilTile& out);
    virtual bool lock_scale(bool on);
    virtual bool is_unscaled();
    virtual int32_t get_blend_op(int32_t& sourceFactor, int32_t& destinationFactor);
    virtual ilImage* aux_image();
    virtual int32_t aux_status();
    // Raise and lower the process-wide paint depth (never below 0), then forward.
    virtual void begin_paint();
    virtual void end_paint();
    virtual void begin_batch();
    virtual void end_batch();
    virtual ilImage* stencil();
    virtual void set_stencil(ilImage* image);
    virtual void set_stencil_enabled(bool on);
    virtual bool stencil_enabled();
    virtual ilImage* paint_image(const ilTile& region);
    virtual const int32_t* channel_mask();
    virtual const int32_t* channel_mask_and_count(int32_t& channelCount);
    virtual void set_scale(float x, float y);
    virtual void get_scale(float& x, float& y);
    // Replaces the target; see PaintOps.cpp for what the new implementation takes over.
    virtual void attach_image(ilImage* image, bool keepLowBytePlane, bool swapOnly);
    virtual ilImage* texture();
    virtual void set_texture(ilImage* image);
    // value: the pixel's channel bytes in the target's format (or the layout's).
    virtual int32_t fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, const void* value,
                              const ilPixelLayout* layout);
    virtual bool is_marker();
    virtual void set_stamp_blend_type(uint8_t type);
    virtual float get_wetness();
    virtual void set_wetness(float value);
    virtual float get_strength();
    virtual void set_strength(float value);
    virtual float get_blending();
    virtual void set_blending(float value);
    virtual bool is_special_blend();
    virtual bool is_glow_brush();
    virtual bool is_smudge();
    virtual bool is_acrylic();
    virtual bool is_pastel();
    virtual bool is_marker_colorless();
    virtual int32_t stamp_blend_type();
    virtual void set_stamp_blend_type_value(int32_t type);
    virtual void set_color_transform(float mulR, float mulG, float mulB, float mulA, float addR, float addG,
                                     float addB, float addA);
    virtual ilImage* low_byte_plane();
    virtual void set_low_byte_plane(ilImage* image);
    virtual void set_preserve_transparency(int32_t mode);
    virtual int32_t preserve_transparency();
    virtual int32_t painting_suspended();
    virtual void set_painting_suspended(int32_t value);
    virtual void copy_stamp_settings(PaintOps& other);

    // Process-wide: begin_paint calls not yet ended (shared with the image library's page store) and
    // begin_batch calls not yet ended.
    static int32_t paintDepth();
    static int32_t batchDepth();

    // Whether the colour transform is the identity (multiply all 1, add all 0).
    bool identityColorTransform() const;

    float colorMultiply[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float colorAdd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t packedMultiply = 0xFFFFFFFFu;
    uint32_t packedAdd = 0;
    om::RefPtr<ilImage> targetImage;
    std::unique_ptr<int32_t[]> channelMask;  // four flags; only without an implementation
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int32_t eraseFlag = 0;
    ilTile clip{-2000, -2000, 0, 4000, 4000, 1};
    int32_t paintingSuspended = 0;
    om::RefPtr<PaintOps> implementation;
    int32_t ownsImplementation = 0;
    ilTile changedRegion{0, 0, 0, 0, 0, 1};
    ilTile strokeRegion{0, 0, 0, 0, 0, 1};
    ilPageTileManager pageTiles;

    // ---- paint limits ----------------------------------------------------------------------------------
    // Whether the software writes keep inside clip. Only limits set through setPaintLimits do: the box a
    // new object starts with would cut every image larger than it that plain paint operations draw.
    int32_t clipEnabled = 0;
};

// Region helpers; each works on the innermost implementation.
// rect unioned into the changed and stroke regions (an empty region takes the rectangle).
void addChangedRect(PaintOps& ops, const ilTile& rect);
void clearStrokeRegion(PaintOps& ops);
void resetPageTiles(PaintOps& ops);
PaintOps& innermostPaintOps(PaintOps& ops);
// The innermost implementation's clip becomes limits (target coordinates) and its writes honour it:
// whatever lies outside is dropped, and only what lands counts as changed.
void setPaintLimits(PaintOps& ops, const ilTile& limits);
