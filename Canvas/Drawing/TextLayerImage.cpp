// Text-layer pixels from the layer's text object.
#include "Canvas/Drawing/TextLayerImage.h"

#include <algorithm>
#include <cmath>

#include "Commands/Document/ToolSeams.h"
#include "Image/Base/ImageTypes.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Text/LayerTextObj.h"
#include "PaintManager/Manager/PaintManager.h"

namespace {

// Turns a layer's text object into layer pixels. renderTextLayerPixels, reached through the hook
// set at the end, has renderLayerTextImage split the runs into lines, measure them on a small
// scratch image, choose a render scale that fits the size cap, draw, and crop to the ink.
// transformTextImage then applies whatever scale and rotation the drawing did not cover. Red and
// blue are swapped last, just before the pixels replace the layer's. Where an image cannot be
// made, the functions return early and the layer keeps its pixels.
constexpr int32_t kMaxLines = 512;
constexpr float kMaxSide = 4096.0f;

// Finite sizes only: a broken stored value must not steer the renderer (NaN or infinite scale is 1,
// a size is kept within what the 4096-pixel cap can ever show).
float usableScale(float v) {
    // Zero and negative values become 1 as well, so scales derived from this stay positive and can
    // be divided by.
    return std::isfinite(v) && v > 0 ? v : 1.0f;
}
float usableSize(float v) {
    return std::isfinite(v) && v > 0 ? std::min(v, 4096.0f) : 1.0f;
}

struct Measured {
    float width = 0, height = 0;
};

Measured measurePiece(TpDrawImage& scratch, const std::string& text, const TextRunStyle& style, float size) {
    // Handing over a box makes the call measure only, so the scratch image can be far smaller than
    // the text.
    float box[4] = {0, 0, 0, 0};
    scratch.drawTextStyled(text, 0, 0, size, &style.color, 0, style.fontName, box, style.styleFlags[0] != 0,
                           style.styleFlags[1] != 0, style.styleFlags[2] != 0, style.styleFlags[3] != 0, 0);
    return {box[2], box[3]};
}

}  // namespace

void splitTextLines(std::vector<TpTextLine>& lines, const LayerTextObj& text) {
    lines.clear();
    // There is at least one line, even without runs, so lines.back() is valid throughout the loop.
    lines.emplace_back();
    for (int32_t i = 0; i < text.runCount; ++i) {
        const char* run = text.GetRunText(i);
        // Pieces keep this pointer, not a copy, so the style must outlive the lines.
        const TextRunStyle* style = &text.GetRunStyle(i);
        std::string piece;
        for (const char* p = run != nullptr ? run : ""; *p != '\0'; ++p) {
            if (*p == '\n') {
                // Pushed even when empty: "ab\n" followed by a run "cd" gives the lines {"ab"} and
                // {"", "cd"}, and a blank line still carries the style that sets its height.
                lines.back().push_back({piece, style});
                piece.clear();
                lines.emplace_back();
            } else {
                piece.push_back(*p);
            }
        }
        lines.back().push_back({piece, style});
    }
}

void renderLayerTextImage(const LayerTextObj& text, int32_t& widthOut, int32_t& heightOut,
                          om::RefPtr<TpDrawImage>* holder, float* scaleOut) {
    float sx = 1, sy = 1;
    text.GetScale(sx, sy);
    // The larger axis decides and the result is never below 1: scales 2 and 1 render at 2, scales
    // 0.5 and 0.5 render at 1 and are reduced afterwards by resampling.
    const float s = std::max({usableScale(sx), usableScale(sy), 1.0f});
    std::vector<TpTextLine> lines;
    splitTextLines(lines, text);
    if (lines.size() > size_t(kMaxLines)) {
        lines.resize(kMaxLines);
    }
    // Set before the first early return, so a failed render reports 0 × 0 and leaves the holder
    // and scaleOut untouched.
    widthOut = 0;
    heightOut = 0;
    om::RefPtr<TpDrawImage> scratch = createDrawImage(10, 10);
    if (!scratch) {
        return;
    }
    struct LineMetrics {
        float height = 0, width = 0, descent = 0;
    };
    std::vector<LineMetrics> metrics(lines.size());
    float width = 0, height = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        const TpTextLine& line = lines[l];
        float tallest = 0, lineWidth = 0, descent = 0;
        for (size_t p = 0; p < line.size(); ++p) {
            const TpTextPiece& piece = line[p];
            const TextRunStyle& style = *piece.style;
            std::string measured = piece.text;
            if (measured.empty() || measured == "\n") {
                const bool last = p + 1 == line.size();
                const bool nextEmpty = !last && (line[p + 1].text.empty() || line[p + 1].text == "\n");
                if (!last && !nextEmpty) {
                    continue;
                }
                measured = "Mj|(";
            }
            const float size = usableSize(style.fontSize) * s;
            const Measured m = measurePiece(*scratch, measured, style, size);
            tallest = std::max(tallest, m.height + 10);
            lineWidth += m.width;
            float lineHeight = 0, pieceDescent = 0;
            scratch->getFontMetrics(lineHeight, pieceDescent, style.fontName, size, style.styleFlags[0] != 0,
                                    style.styleFlags[1] != 0, style.styleFlags[2] != 0, style.styleFlags[3] != 0);
            descent = std::max(descent, pieceDescent);
        }
        metrics[l] = {tallest + 10, lineWidth, descent};
        height += metrics[l].height;
        width = std::max(width, lineWidth);
    }

    // A render scale above 1 is lowered until the side fits: s = 2 with a width of 8192 gives s2 =
    // 1 and half the height. At a scale of 1 or less the side is just capped, and text beyond it
    // falls outside the canvas.
    float s2 = s;
    if (width > kMaxSide) {
        if (s2 > 1) {
            s2 = s2 * kMaxSide / width;
            height = height * kMaxSide / width;
        }
        width = kMaxSide;
    }
    if (height > kMaxSide) {
        if (s2 > 1) {
            s2 = s2 * kMaxSide / height;
            width = width * kMaxSide / height;
        }
        height = kMaxSide;
    }

    // Adding 1 before the cut to whole pixels keeps a fractional last column or row: 100.5 becomes
    // 101.
    om::RefPtr<TpDrawImage> canvas = createDrawImage(int32_t(width + 1), int32_t(height + 1));
    if (!canvas) {
        return;
    }
    canvas->fillRect(0, 0, canvas->size.x, canvas->size.y, PaintColor{0, 0, 0, 0});
    canvas->beginDraw();
    // Converts the metrics, taken at scale s, to the scale that is drawn.
    const float k = s2 / s;
    float y = height;
    for (size_t l = 0; l < lines.size(); ++l) {
        const LineMetrics& m = metrics[l];
        // The baseline moves down from the top edge in y-up coordinates. With k = 1, a text box 20
        // high and a descent of 4, the line height is 40 and each step is 40 - 4 - 10 = 26.
        y = y - k * m.height + k * m.descent + k * 10;
        float x = 0;
        for (const TpTextPiece& piece : lines[l]) {
            if (piece.text.empty()) {
                continue;
            }
            const TextRunStyle& style = *piece.style;
            const float size = usableSize(style.fontSize) * s2;
            const bool bold = style.styleFlags[0] != 0, italic = style.styleFlags[1] != 0;
            const bool underline = style.styleFlags[2] != 0, strikeout = style.styleFlags[3] != 0;
            canvas->drawTextStyled(piece.text, x, y, size, &style.color, 0, style.fontName, nullptr, bold, italic,
                                   underline, strikeout, m.descent);
            float box[4] = {0, 0, 0, 0}, space[4] = {0, 0, 0, 0};
            canvas->drawTextStyled(piece.text, x, y, size, &style.color, 0, style.fontName, box, bold, italic,
                                   underline, strikeout, 0);
            canvas->drawTextStyled(" ", x, y, size, &style.color, 0, style.fontName, space, bold, italic, underline,
                                   strikeout, 0);
            x += piece.text.back() == ' ' ? box[2] : box[2] - space[2];
        }
    }
    canvas->endDraw();

    om::RefPtr<ilSmartImage> wrapped = new ilSmartImage(canvas.get());
    wrapped->shrinkWrap(false);
    ilTile bounds;
    wrapped->getDataBounds(bounds);
    // Text without ink reports 0 × 0, yet the holder still receives an image, because
    // createDrawImage raises each side to 1.
    if (bounds.isEmpty()) {
        bounds = ilTile{0, 0, 0, 0, 0, 1};
    }
    widthOut = bounds.nx;
    heightOut = bounds.ny;
    if (holder != nullptr) {
        om::RefPtr<TpDrawImage> inked = createDrawImage(bounds.nx, bounds.ny);
        if (inked) {
            inked->fillRect(0, 0, inked->size.x, inked->size.y, PaintColor{0, 0, 0, 0});
            if (!bounds.isEmpty()) {
                // Moves the inked box to the origin of the new image, so the empty margins of the
                // canvas are dropped.
                canvas->copyTile(bounds.x, bounds.y, 0, bounds.nx, bounds.ny, 1, inked.get(), 0, 0, 0, nullptr, 0);
            }
            *holder = inked;
        }
    }
    if (scaleOut != nullptr) {
        *scaleOut = s2;
    }
}

void transformTextImage(om::RefPtr<ilKVMemoryImg>& out, ilKVMemoryImg* image, float scaleX, float scaleY,
                        float rotation, float centreX, float centreY, int32_t& originX, int32_t& originY,
                        int32_t optionA, int32_t optionB) {
    (void)optionA;
    (void)optionB;  // both read options are the resampled read's defaults here
    out = nullptr;
    originX = originY = 0;
    if (image == nullptr) {
        return;
    }
    // A view of the source carries the read transform, so the source itself stays untouched.
    om::RefPtr<ilKVMemoryImg> source = new ilKVMemoryImg(static_cast<ilImage*>(image));
    // Radians become degrees and are brought into 0..360 by at most one turn: -π/2 becomes -90 and
    // then 270.
    double degrees = double(rotation) * 180.0 / 3.14159265358979323846;
    if (degrees < 0) {
        degrees += 360;
    } else if (degrees > 360) {
        degrees -= 360;
    }
    ilImage::setReadTransform(source.get(), scaleX, scaleY, degrees < 0.001 ? 0.0f : float(degrees), centreX,
                              centreY);
    const int32_t w = image->size.x, h = image->size.y;
    int32_t boxWidth = 0, boxHeight = 0, boxX = 0, boxY = 0;
    source->transformedBounds(0, 0, float(w), float(h), boxWidth, boxHeight, boxX, boxY);
    // Written before the size check, so the caller gets the origin even when the result stays
    // null.
    originX = boxX;
    originY = boxY;
    // The extra column and row count towards the limit, so the transformed box itself may be at
    // most 4095 a side.
    const int32_t nx = boxWidth + 1, ny = boxHeight + 1;
    if (boxWidth <= 0 || boxHeight <= 0 || nx > 4096 || ny > 4096) {
        return;
    }
    om::RefPtr<ilKVMemoryImg> result = new ilKVMemoryImg(nx, ny, 1, image->size.c, ilUChar, ilInterleaved);
    result->fillTile(0, 0, 0, nx, ny, 1, nullptr, nullptr, nullptr);
    source->destOrigin[0] = source->destOrigin[1] = 0.0f;
    result->validate();
    source->readResampledToOrigin(0, 0, float(w), float(h), result->pixelData, nx, ny);
    // The read above wrote straight into pixelData, so the image has to be told that its pixels
    // changed.
    result->mark(ilPixelsChanged);
    out = result;
}

void renderTextLayerPixels(int64_t layerHandle) {
    PaintManager& pm = PaintManager::Instance();
    LayerTextObj* text = pm.GetLayerTextObj(layerHandle, -2);
    if (text == nullptr) {
        // Only a text layer is blanked; a paint layer's pixels have no text to come back from.
        if ((pm.GetLayerFlags(layerHandle, -2) & LayerFlags::kText) == 0) {
            return;
        }
        int32_t x = 0, y = 0, w = 0, h = 0;
        pm.GetCanvasRect(x, y, w, h, -2);
        om::RefPtr<TpDrawImage> blank = createDrawImage(w, h);
        if (blank) {
            blank->fillRect(0, 0, blank->size.x, blank->size.y, PaintColor{0, 0, 0, 0});
            pm.ReplaceLayerImage(blank.get(), layerHandle, 0, false, false);
        }
        return;
    }
    int32_t w = 0, h = 0;
    float s2 = 1;
    om::RefPtr<TpDrawImage> drawn;
    renderLayerTextImage(*text, w, h, &drawn, &s2);
    // Nothing was drawn, so the layer keeps the pixels it has.
    if (!drawn) {
        return;
    }
    om::RefPtr<ilKVMemoryImg> image = drawn.get();
    float sx = 1, sy = 1;
    text->GetScale(sx, sy);
    sx = usableScale(sx);
    sy = usableScale(sy);
    const float r = std::isfinite(text->GetRotation()) ? text->GetRotation() : 0.0f;
    // Only what the render scale did not cover is left: scales 2 and 1 drawn at 2 leave 1 and 0.5.
    // When nothing is left the resampling, which would soften the text, is skipped.
    if (sx / s2 != 1.0f || sy / s2 != 1.0f || r != 0.0f) {
        om::RefPtr<ilKVMemoryImg> turned;
        int32_t ox = 0, oy = 0;
        transformTextImage(turned, drawn.get(), sx / s2, sy / s2, r, float(w) * 0.5f, float(h) * 0.5f, ox, oy, 1,
                           1);
        // A result that is too large or empty also leaves the old layer pixels in place.
        if (!turned) {
            return;
        }
        image = turned;
    }
    // Swaps in place; the image was made during this call, so no other picture is changed.
    ilKVMemoryImg::swapRedBlue(image.get());  // drawn pixels are blue-first, layers red-first
    pm.ReplaceLayerImage(image.get(), layerHandle, 0, false, false);
}

void installTextLayerRendering() {
    // Sets this one hook and leaves the others in the table as they are.
    textLayerHooks.refreshTextLayerImage = &renderTextLayerPixels;
}
