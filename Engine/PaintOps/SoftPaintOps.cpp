#include "PaintOps/SoftPaintOps.h"

#include <algorithm>
#include <cstring>

#include "Image/Smart/SmartImage.h"
#include "PaintKernels/SpanKernels.h"
#include "PaintOps/LowBytePlaneQuery.h"

const ilPixel& paintDefaultPixel() {
    static const ilPixel pixel;  // 8 bits, four channels, all 0
    return pixel;
}

SoftPaintOps::SoftPaintOps(ilImage* image) : PaintOps(image, false), constantImage(new ilConstImg()) {
    updateWriteMask();
}

SoftPaintOps::~SoftPaintOps() = default;

int32_t SoftPaintOps::targetChannels() {
    if (!targetImage) {
        return 0;
    }
    targetImage->validate();
    return targetImage->size.c;
}

void SoftPaintOps::updateWriteMask() {
    writeMask = 0xFFFFFFFFu;
    const int32_t channels = std::min(targetChannels(), 4);
    for (int32_t i = 0; i < channels; ++i) {
        if (channelMask[i] == 0) {
            writeMask &= ~(0xFFu << (8 * (3 - i)));
        }
    }
}

int32_t SoftPaintOps::set_channel_mask(int32_t c0, int32_t c1, int32_t c2, int32_t c3) {
    channelMask[0] = c0;
    if (targetChannels() == 4) {
        channelMask[1] = c1;
        channelMask[2] = c2;
        channelMask[3] = c3;
    }
    updateWriteMask();
    return 0;
}

int32_t SoftPaintOps::set_channel_mask_values(const int32_t* values) {
    const int32_t channels = std::min(targetChannels(), 4);
    for (int32_t i = 0; i < channels; ++i) {
        channelMask[i] = values[i];
    }
    updateWriteMask();
    return 0;
}

void SoftPaintOps::set_fine_stroke(bool on) {
    fineStroke = on ? 1 : 0;
}
bool SoftPaintOps::fine_stroke() {
    return fineStroke != 0;
}

int32_t SoftPaintOps::set_blend_op(int32_t source, int32_t destination) {
    sourceFactor = source;
    destinationFactor = destination;
    return 0;
}

int32_t SoftPaintOps::status() {
    return 0;
}

bool SoftPaintOps::lock_scale(bool on) {
    if (on) {
        if (!is_unscaled()) {
            return false;
        }
        ++scaleLockDepth;
        return true;
    }
    if (scaleLockDepth > 0) {
        --scaleLockDepth;
    }
    return true;
}

bool SoftPaintOps::is_unscaled() {
    return scaleX == 1.0f && scaleY == 1.0f;
}

int32_t SoftPaintOps::get_blend_op(int32_t& source, int32_t& destination) {
    source = sourceFactor;
    destination = destinationFactor;
    return 0;
}

void SoftPaintOps::begin_paint() {
    PaintOps::begin_paint();
    prepare_low_byte_plane();
}

void SoftPaintOps::end_paint() {
    PaintOps::end_paint();
}

ilImage* SoftPaintOps::stencil() {
    return stencilImage.get();
}
void SoftPaintOps::set_stencil(ilImage* image) {
    stencilImage = image != nullptr && ilSmartImage::isSmartImage(image) != nullptr ? image : nullptr;
}
void SoftPaintOps::set_stencil_enabled(bool on) {
    stencilEnabled = on ? 1 : 0;
}
bool SoftPaintOps::stencil_enabled() {
    return stencilEnabled != 0;
}
ilImage* SoftPaintOps::texture() {
    return textureImage.get();
}
void SoftPaintOps::set_texture(ilImage* image) {
    textureImage = image;
}

bool SoftPaintOps::is_marker() {
    return stampBlendType == 1;
}
void SoftPaintOps::set_stamp_blend_type(uint8_t type) {
    stampBlendType = type;
}
float SoftPaintOps::get_wetness() {
    return wetness;
}
void SoftPaintOps::set_wetness(float value) {
    wetness = value;
}
float SoftPaintOps::get_strength() {
    return strength;
}
void SoftPaintOps::set_strength(float value) {
    strength = value;
}
float SoftPaintOps::get_blending() {
    return blending;
}
void SoftPaintOps::set_blending(float value) {
    blending = value;
}
bool SoftPaintOps::is_glow_brush() {
    return stampBlendType == 9;
}
bool SoftPaintOps::is_smudge() {
    return stampBlendType == 2;
}
bool SoftPaintOps::is_acrylic() {
    return stampBlendType == 3;
}
bool SoftPaintOps::is_pastel() {
    return stampBlendType == 6;
}
bool SoftPaintOps::is_marker_colorless() {
    return stampBlendType == 4;
}
int32_t SoftPaintOps::stamp_blend_type() {
    return stampBlendType;
}
void SoftPaintOps::set_stamp_blend_type_value(int32_t type) {
    stampBlendType = type;
}

ilImage* SoftPaintOps::low_byte_plane() {
    return lowBytePlane.get();
}

void SoftPaintOps::set_low_byte_plane(ilImage* image) {
    if (image == lowBytePlane.get()) {
        return;
    }
    lowBytePlane = nullptr;
    if (image != nullptr && targetImage) {
        image->validate();
        if (image->size.c == targetChannels()) {
            lowBytePlane = image;
        }
    }
}

void SoftPaintOps::prepare_low_byte_plane() {
    const bool wanted = paintManagerUsesLowBytePlane();
    if (!lowBytePlane && wanted && targetImage) {
        const uint8_t zeros[4] = {0, 0, 0, 0};
        const int32_t channels = targetChannels();
        if (channels == 1 || channels == 4) {
            lowBytePlane = om::RefPtr<ilImage>(new ilSmartImage(ilPixel(ilUChar, channels, zeros)));
        }
    } else if (lowBytePlane && !wanted) {
        lowBytePlane = nullptr;
    }
}

void SoftPaintOps::set_preserve_transparency(int32_t mode) {
    preserveTransparency = mode;
}
int32_t SoftPaintOps::preserve_transparency() {
    return preserveTransparency;
}

void SoftPaintOps::copy_stamp_settings(PaintOps& other) {
    other.set_wetness(wetness);
    other.set_stamp_blend_type_value(stampBlendType);
}

void SoftPaintOps::save_preserve_rows(int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* targetRows,
                                      const uint32_t* lowRows, int32_t stride, int32_t channels) {
    (void)x;
    hasSavedRows = false;
    if (channels != 4 || preserveTransparency != 1 || w <= 0 || h <= 0 || targetRows == nullptr) {
        return;
    }
    const size_t count = static_cast<size_t>(stride) * static_cast<size_t>(y + h);
    savedDestinationRows.assign(targetRows, targetRows + count);
    savedLowRows.clear();
    if (lowRows != nullptr) {
        savedLowRows.assign(lowRows, lowRows + count);
    }
    hasSavedRows = true;
}

void SoftPaintOps::finish_preserve_rows(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* targetRows,
                                        uint32_t* lowRows, int32_t stride) {
    if (!hasSavedRows) {
        return;
    }
    setAlphaSplit16(x, y, w, h, stride, stride, targetRows, lowRows, savedDestinationRows.data(),
                    savedLowRows.empty() ? nullptr : savedLowRows.data());
    hasSavedRows = false;
    savedDestinationRows.clear();
    savedLowRows.clear();
}
