#pragma once
// The software implementation of PaintOps, and the only one: it keeps the settings that the forwarding
// operations reach and does the pixel work page by page on 8-bit pixels (SoftPaintOpsBlend.cpp).
//
// A target painted with 16-bit precision is held as two images of one layout: the target holds the high
// byte of every channel, the low-byte plane (held here) the low byte. begin_paint asks the paint manager
// whether the current stroke needs the plane, making or dropping it.

#include <vector>

#include "BrushRendering/ImagePages.h"
#include "Image/Memory/ConstImg.h"
#include "PaintOps/PaintOps.h"

class SoftPaintOps : public PaintOps {
public:
    explicit SoftPaintOps(ilImage* image);
    ~SoftPaintOps() override;

    int32_t set_channel_mask(int32_t c0, int32_t c1, int32_t c2, int32_t c3) override;
    int32_t set_channel_mask_values(const int32_t* values) override;
    void set_fine_stroke(bool on) override;
    bool fine_stroke() override;
    int32_t set_blend_op(int32_t sourceFactor, int32_t destinationFactor) override;
    int32_t read_rect(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer, const ilPixelLayout* layout) override;
    int32_t write_rect(int32_t x, int32_t y, int32_t w, int32_t h, const void* buffer,
                       const ilPixelLayout* layout) override;
    int32_t rect_copy(int32_t x, int32_t y, int32_t w, int32_t h, ilImage* source, int32_t sourceX, int32_t sourceY,
                      const ilPixelLayout* layout, float scaleX, float scaleY) override;
    int32_t status() override;
    int32_t write_image(ilImage* image, int32_t originX, int32_t originY) override;
    bool lock_scale(bool on) override;
    bool is_unscaled() override;
    int32_t get_blend_op(int32_t& sourceFactor, int32_t& destinationFactor) override;
    void begin_paint() override;
    void end_paint() override;
    ilImage* stencil() override;
    void set_stencil(ilImage* image) override;
    void set_stencil_enabled(bool on) override;
    bool stencil_enabled() override;
    ilImage* texture() override;
    void set_texture(ilImage* image) override;
    int32_t fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, const void* value,
                      const ilPixelLayout* layout) override;
    bool is_marker() override;
    void set_stamp_blend_type(uint8_t type) override;
    float get_wetness() override;
    void set_wetness(float value) override;
    float get_strength() override;
    void set_strength(float value) override;
    float get_blending() override;
    void set_blending(float value) override;
    bool is_glow_brush() override;
    bool is_smudge() override;
    bool is_acrylic() override;
    bool is_pastel() override;
    bool is_marker_colorless() override;
    int32_t stamp_blend_type() override;
    void set_stamp_blend_type_value(int32_t type) override;
    ilImage* low_byte_plane() override;
    // Kept only when there is a target and the image has its channel count; otherwise the plane is none.
    void set_low_byte_plane(ilImage* image) override;
    void set_preserve_transparency(int32_t mode) override;
    int32_t preserve_transparency() override;
    void copy_stamp_settings(PaintOps& other) override;

    // Makes a paged low-byte plane (fill 0, the target's channel count) when the paint manager asks for
    // 16-bit precision and there is none; drops the plane when it does not.
    virtual void prepare_low_byte_plane();
    // Around a normal blend of a page rectangle with preserve-transparency on: keeps the page's rows up to
    // y + h - 1 (both planes), then gives every blended pixel back its alpha, its colour rescaled to it.
    virtual void save_preserve_rows(int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* targetRows,
                                    const uint32_t* lowRows, int32_t stride, int32_t channels);
    virtual void finish_preserve_rows(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* targetRows,
                                      uint32_t* lowRows, int32_t stride);

    int32_t sourceFactor = kFactorOne;
    int32_t destinationFactor = kFactorZero;
    uint32_t writeMask = 0xFFFFFFFFu;
    int32_t scaleLockDepth = 0;
    om::RefPtr<ilConstImg> constantImage;
    float wetness = 0.5f;
    float strength = 0.5f;
    float blending = 0.5f;
    int32_t stampBlendType = 0;
    om::RefPtr<ilImage> lowBytePlane;
    om::RefPtr<ilImage> stencilImage;
    int32_t stencilEnabled = 0;
    int32_t preserveTransparency = 0;
    std::vector<uint32_t> savedDestinationRows;
    std::vector<uint32_t> savedLowRows;
    bool hasSavedRows = false;
    int32_t fineStroke = 0;
    om::RefPtr<ilImage> textureImage;
    std::vector<npc::LockedPage> sourcePages;

private:
    void updateWriteMask();
    int32_t targetChannels();
    struct Walk;
    int32_t blendPipeline(int32_t x, int32_t y, int32_t w, int32_t h, ilImage* source, int32_t sourceX,
                          int32_t sourceY, float zoomX, float zoomY, uint32_t mask, const ilTile& limit);
    // The row stage on the rectangle (tx, ty, w, h) of the walk's target page; a source stride of 0 means
    // one constant pixel. Writes nothing unless the write mask is all ones.
    void runRows(const Walk& walk, int32_t tx, int32_t ty, int32_t w, int32_t h, const uint8_t* source,
                 int32_t sourceStride, uint32_t mask);
    int32_t copyMasked(int32_t x, int32_t y, int32_t w, int32_t h, ilImage& source, int32_t sourceX, int32_t sourceY,
                       const ilPixelLayout* layout);
};

// The part of an image that holds pixels: a smart image's data bounds, else the image's extent (depth 1).
ilTile imageDataRegion(ilImage& image);

// The process-wide pixel of 8 bits and four channels, all 0, that paged images of the painting engine
// take as their fill value.
const ilPixel& paintDefaultPixel();
