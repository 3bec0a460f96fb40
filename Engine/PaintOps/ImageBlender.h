#pragma once
// A small facade for code that only draws one image into another: one PaintOps on the target with five
// blend modes by number. 0 (and any number other than 1 to 4) copies, 1 is normal (source over target),
// 2 behind (source under target), 3 keeps the target where the source has alpha, 4 erases the target by
// the source's alpha.

#include "PaintOps/PaintOps.h"

class ImageBlender : public Resource {
public:
    explicit ImageBlender(ilImage* image);
    ~ImageBlender() override;

    // Sets the mode's pair on the paint operations and returns their result.
    int32_t set_blend_op(int32_t mode);
    // The mode of the pair set; any pair outside the table sets mode 0 and answers 0.
    int32_t blend_mode();
    int32_t rect_copy(int32_t x, int32_t y, int32_t w, int32_t h, ilImage* source, int32_t sourceX, int32_t sourceY,
                      const ilPixelLayout* layout);
    int32_t fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, const void* value);
    ilImage* target();

    om::RefPtr<PaintOps> ops;
};
