// The portable part of draw images: measuring on top of drawing, fills, labels and rotated boxes.
#include "Canvas/Drawing/DrawImage.h"

#include <algorithm>
#include <cmath>

#include "Canvas/Drawing/Win32DrawImage.h"
#include "Image/Base/ImageTypes.h"
#include "Platform/WinDIB.h"

// Builds a draw image's simple calls on its abstract ones and adds the factory, the floating label
// and a box helper. The short text forms all end in drawTextStyled, which measures when it gets a
// box and draws when it gets none. createDrawImage supplies the concrete image; drawTextLabel
// measures on one such image and draws on a second, sized from the result, unless the caller
// brings its own.
const ilTypeRecord TpDrawImage::drawImageRecord = {ilImage::imageRecord.identifier, &ilKVMemoryImg::kvMemoryRecord};

TpDrawImage::TpDrawImage(void* pixels, int32_t width, int32_t height)
    : ilKVMemoryImg(pixels, width, height, 1, 4, ilUChar, ilInterleaved) {}

const ilTypeRecord* TpDrawImage::typeRecord() const {
    return &drawImageRecord;
}

void TpDrawImage::measureText(const std::string& text, float size, const char* family, float box[4]) {
    drawTextStyled(text, 0, 0, size, nullptr, 0, family, box, false, false, false, false, 0);
}

int32_t TpDrawImage::drawText(const std::string& text, float x, float y, float size, const PaintColor* color,
                              int32_t alignment, const char* family, float* boxOut) {
    return drawTextStyled(text, x, y, size, color, alignment, family, boxOut, false, false, false, false, 0);
}

void TpDrawImage::fillRect(int32_t x, int32_t y, int32_t width, int32_t height, const PaintColor& color) {
    // Red sits in the word's lowest byte; fillTile gets this one pixel as the value for the whole
    // area.
    const uint32_t word = color.toRGBA8();
    fillTile(x, y, 0, width, height, 1, &word, nullptr, nullptr);
}

om::RefPtr<TpDrawImage> createDrawImage(int32_t width, int32_t height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    void* bits = nullptr;
    auto* dib = new omWinDIB(32, width, height, &bits);
    // This reference keeps the bitmap alive until the image's constructor has taken its own.
    // Without bits no image is made and the result is null.
    dib->retain();
    dib->setUseGDIBlit(false);
    om::RefPtr<TpDrawImage> image;
    if (bits != nullptr) {
        image = new TpWin32DrawImage(dib);
    }
    dib->release();  // the image holds the bitmap alone
    return image;
}

void drawTextLabel(om::RefPtr<TpDrawImage>& holder, TpDrawImage* image, const std::string& text, float size,
                   int32_t alignment) {
    om::RefPtr<TpDrawImage> label = image;
    if (!label) {
        om::RefPtr<TpDrawImage> scratch = createDrawImage(32, 32);
        // Stays zero when no scratch image can be made, which gives a label of 23 × 8.
        float box[4] = {0, 0, 0, 0};
        if (scratch) {
            scratch->drawText(text, 0, 0, size, nullptr, alignment, "Arial", box);
        }
        // A measured box of 40.2 × 17.5 gives 41 + 23 = 64 by 18 + 8 = 26 pixels.
        label = createDrawImage(int32_t(std::ceil(box[2])) + 23, int32_t(std::ceil(box[3])) + 8);
        if (!label) {
            return;
        }
    }
    const PaintColor clear{0, 0, 0, 0};
    // A passed-in image may hold an older picture; clearing also leaves the rim outside the panel
    // transparent.
    label->fillRect(0, 0, label->size.x, label->size.y, clear);
    const PaintColor panel{222 / 255.0f, 230 / 255.0f, 235 / 255.0f, 1};
    const PaintColor edge{92 / 255.0f, 103 / 255.0f, 109 / 255.0f, 1};
    const float rect[4] = {1, 1, float(label->size.x - 2), float(label->size.y - 2)};
    label->beginDraw();
    label->drawRectangle(rect, &edge, &panel, 1, nullptr, 0);
    label->drawText(text, 4, 4, size, &edge, alignment, "Arial", nullptr);
    label->endDraw();
    holder = label;
}

void drawScaledTextLabel(om::RefPtr<TpDrawImage>& holder, TpDrawImage* image, const std::string& text,
                         float scale) {
    drawTextLabel(holder, image, text, scale * 18, 1);
}

void rotatedRectBounds(const float position[2], const float size[2], const float scale[2], float angle,
                       const float pivot[2], float minimumOut[2], float extentOut[2]) {
    // Corners are taken relative to the pivot before scaling, so the pivot itself stays in place.
    const float xs[2] = {(position[0] - pivot[0]) * scale[0], (position[0] + size[0] - pivot[0]) * scale[0]};
    const float ys[2] = {(position[1] - pivot[1]) * scale[1], (position[1] + size[1] - pivot[1]) * scale[1]};
    const float c = std::cos(angle), s = std::sin(angle);
    // Any corner can become the extreme one after a turn, so all four are tried. Position (0, 0),
    // size (4, 2), scale 1, pivot (2, 1) and a quarter turn give minimum (1, -1) and extent (2,
    // 4).
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (const float X : xs) {
        for (const float Y : ys) {
            const float px = c * X - s * Y + pivot[0];
            const float py = s * X + c * Y + pivot[1];
            lo[0] = std::min(lo[0], px);
            lo[1] = std::min(lo[1], py);
            hi[0] = std::max(hi[0], px);
            hi[1] = std::max(hi[1], py);
        }
    }
    minimumOut[0] = lo[0];
    minimumOut[1] = lo[1];
    extentOut[0] = hi[0] - lo[0];
    extentOut[1] = hi[1] - lo[1];
}
