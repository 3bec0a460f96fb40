/*
 * Turns a mode number into a pair of blend factors and hands every drawing call to one PaintOps on
 * the target image. The row index in the table is the mode number, so setting and reading back
 * both depend on the row order. The mode is not stored here; it is worked out from the pair that
 * PaintOps reports.
 */
#include "PaintOps/ImageBlender.h"

namespace {

struct ModePair {
    int32_t sourceFactor, destinationFactor;
};

constexpr ModePair kModes[5] = {
    {kFactorOne, kFactorZero},
    {kFactorOne, kFactorOneMinusSourceAlpha},
    {kFactorOneMinusDestinationAlpha, kFactorOne},
    {kFactorZero, kFactorSourceAlpha},
    {kFactorZero, kFactorOneMinusSourceAlpha},
};

}  // namespace

ImageBlender::ImageBlender(ilImage* image) : ops(new PaintOps(image, true)) {}

ImageBlender::~ImageBlender() = default;

int32_t ImageBlender::set_blend_op(int32_t mode) {
    // A number outside 1 to 4, such as -1 or 7, takes row 0, so the table is not indexed out of
    // range.
    const ModePair pair = mode >= 1 && mode <= 4 ? kModes[mode] : kModes[0];
    return ops->set_blend_op(pair.sourceFactor, pair.destinationFactor);
}

int32_t ImageBlender::blend_mode() {
    int32_t sourceFactor = -1, destinationFactor = -1;
    ops->get_blend_op(sourceFactor, destinationFactor);
    for (int32_t mode = 0; mode < 5; ++mode) {
        if (kModes[mode].sourceFactor == sourceFactor && kModes[mode].destinationFactor == destinationFactor) {
            return mode;
        }
    }
    // ops is public, so a pair may have been set on it directly; asking for the mode then changes
    // the blending of later draws.
    set_blend_op(0);
    return 0;
}

int32_t ImageBlender::rect_copy(int32_t x, int32_t y, int32_t w, int32_t h, ilImage* source, int32_t sourceX,
                                int32_t sourceY, const ilPixelLayout* layout) {
    return ops->rect_copy(x, y, w, h, source, sourceX, sourceY, layout, 1.0f, 1.0f);
}

int32_t ImageBlender::fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, const void* value) {
    return ops->fill_rect(x, y, w, h, value, nullptr);
}

ilImage* ImageBlender::target() {
    return ops->target();
}
