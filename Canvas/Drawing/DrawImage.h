#pragma once
// Draw images: in-memory images of the image library (4 channels, 8 bits, interleaved, bottom row first)
// on which interface code also draws lines, rectangles, ellipses and text. Every coordinate counts x from
// the left edge and y up from the bottom row, in pixels. The shape and text operations write blue-first
// pixels with their coverage; fillRect writes the image library's own red-first order, so whoever hands
// a drawn picture on as layer pixels swaps red and blue first. Main thread only.

#include <cstdint>
#include <string>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Image/Memory/KVMemoryImg.h"

class TpDrawImage : public ilKVMemoryImg {
public:
    // Wraps pixels that the image does not own (width × height × 4 bytes, kept alive by the subclass).
    TpDrawImage(void* pixels, int32_t width, int32_t height);

    const ilTypeRecord* typeRecord() const override;
    static const ilTypeRecord drawImageRecord;
    const char* className() const override { return "DrawBuffer Image"; }

    // Brackets for a run of drawing calls; they carry no state.
    virtual void beginDraw() {}
    virtual void endDraw() {}

    // points holds x, y pairs. Dash lengths are in pixels; none or a count of 0 draws solid. A missing
    // colour is opaque black.
    virtual int32_t drawPolyline(int32_t count, const float* points, const PaintColor* color, float penWidth,
                                 bool closed, const float* dashes, int32_t dashCount) = 0;
    // rect is x, y (the lower-left corner), width, height. Filled with fill when given; outlined when an
    // outline colour is given and also when neither is (then in opaque black).
    virtual int32_t drawRectangle(const float rect[4], const PaintColor* outline, const PaintColor* fill,
                                  float penWidth, const float* dashes, int32_t dashCount) = 0;
    // A rotated ellipse: radius clamped to 0.25..2048, horizontal factor 0.01..10, vertical 0.01..1, pen
    // width 0.5..100; a positive angle (degrees) turns counter-clockwise.
    virtual int32_t drawEllipse(float cx, float cy, float radius, float horizontalFactor, float verticalFactor,
                                float angleDegrees, const PaintColor* outline, const PaintColor* fill,
                                float penWidth, const float* dashes, int32_t dashCount) = 0;
    // The box (x, y of the top in y-up terms, width, height) of the text as drawn at (0, 0), left aligned.
    void measureText(const std::string& text, float size, const char* family, float box[4]);
    int32_t drawText(const std::string& text, float x, float y, float size, const PaintColor* color,
                     int32_t alignment, const char* family, float* boxOut);
    // Alignment 0 near, 1 centre, 2 far (others near), within the part of the image right of x. With a box
    // out the text is measured into it and nothing is drawn. The text's box bottom lies at
    // y − baselineOffset. Size s gives text about s × 96 / 72 pixels high.
    virtual int32_t drawTextStyled(const std::string& text, float x, float y, float size, const PaintColor* color,
                                   int32_t alignment, const char* family, float* boxOut, bool bold, bool italic,
                                   bool underline, bool strikeout, float baselineOffset) = 0;
    // The font's line height and descent in pixels (size in points at the screen's DPI), or −1 and −1.
    virtual void getFontMetrics(float& lineHeight, float& descent, const char* family, float size, bool bold,
                                bool italic, bool underline, bool strikeout) = 0;

    // Fills the rectangle (x, y from the bottom-left, in pixels) with the colour in red-first order.
    void fillRect(int32_t x, int32_t y, int32_t width, int32_t height, const PaintColor& color);
};

// A new draw image of the size (0 becomes 1), its pixels zeroed, holding its bitmap alone.
om::RefPtr<TpDrawImage> createDrawImage(int32_t width, int32_t height);

// A small floating label: a light panel with a dark outline and the text at (4, 4) in "Arial". Without an
// image, one is made to fit the text (its measured box + (23, 8)); either way it ends in the holder.
void drawTextLabel(om::RefPtr<TpDrawImage>& holder, TpDrawImage* image, const std::string& text, float size,
                   int32_t alignment);
void drawScaledTextLabel(om::RefPtr<TpDrawImage>& holder, TpDrawImage* image, const std::string& text,
                         float scale);

// The axis-aligned box of a rectangle (position, size) scaled and then rotated by angle (radians) about
// the pivot.
void rotatedRectBounds(const float position[2], const float size[2], const float scale[2], float angle,
                       const float pivot[2], float minimumOut[2], float extentOut[2]);
