/*
 * Grows a one-channel mask from a seed pixel over similar colours, then paints a colour through it
 * or blends the mask itself into an image. fill() takes seeds off a stack, widens each into a
 * horizontal span and queues new seeds in the two neighbouring rows; past the tolerance a step may
 * only go to a larger distance, which leaves a soft ramp at the border. A mask with too many
 * isolated jumps is rebuilt with smoothed edges. The mask, its inclusive bounds and the seed
 * colour outlive fill(), and the painting methods depend on them.
 */
#include "PaintOps/Fill/PindleFloodFill.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Image/Adjust/ConvolutionImg.h"
#include "Image/Smart/PageAccessCache.h"
#include "Image/Smart/SmartImage.h"
#include "PaintOps/PaintOps.h"

// The summed colour difference is weighted by the seed's alpha, so a fully transparent seed
// compares alpha alone. For an opaque black seed and an opaque pixel with channels 16, 32 and 48
// the result is 96.
int32_t floodColourDistance(uint32_t s, uint32_t p) {
    auto ch = [](uint32_t v, int shift) { return static_cast<int32_t>((v >> shift) & 0xFF); };
    const float alphaFactor = static_cast<float>(ch(s, 24)) * 0.003921569f;
    const int32_t sum = std::abs(ch(s, 0) - ch(p, 0)) + std::abs(ch(s, 8) - ch(p, 8)) + std::abs(ch(s, 16) - ch(p, 16));
    const int32_t colour = std::min(255, static_cast<int32_t>(static_cast<float>(sum) * alphaFactor));
    return std::max(colour, std::abs(ch(s, 24) - ch(p, 24)));
}

namespace {

constexpr float kByteScale = 0.003921569f;

// a -> b is an outward step: across the region (both 0) or up a border ramp.
inline bool outward(int32_t a, int32_t b) {
    // Equal non-zero distances fail the test, so a plateau on the ramp is not crossed sideways.
    return (a == 0 && b == 0) || a < b;
}

uint32_t packPindleColour(const PaintColor& c) {
    auto byte = [](float v) { return static_cast<uint32_t>(static_cast<int32_t>(v * 255.0f + 0.5f)) & 0xFFu; };
    return byte(c.red) | byte(c.green) << 8 | byte(c.blue) << 16 | byte(c.alpha) << 24;
}

}  // namespace

PindleFloodFillOperation::PindleFloodFillOperation(const ilTile& canvasRect, const ilTile& dataBounds, int32_t lx,
                                                   int32_t ly, bool oneChannel, bool merged, bool forceBasic)
    : sourceOneChannel(oneChannel), sampleMerged(merged), forceBasicFill(forceBasic), layerX(lx), layerY(ly) {
    // The limits are inclusive and leave a margin round the data, so the fill can run round the
    // outside of the content. Data at x 0 to 99 gives -2 to 104.
    limX0 = dataBounds.x - 2;
    limY0 = dataBounds.y - 2;
    limX1 = dataBounds.x + dataBounds.nx + 4;
    limY1 = dataBounds.y + dataBounds.ny + 4;
    int32_t ax = canvasRect.x, ay = canvasRect.y;
    // Unmerged fills work in layer coordinates, merged ones in canvas coordinates; the mask and
    // all bounds follow the same choice.
    if (!sampleMerged) {
        ax -= layerX;
        ay -= layerY;
    }
    areaX0 = ax;
    areaY0 = ay;
    areaX1 = ax + canvasRect.nx;
    areaY1 = ay + canvasRect.ny;
    clipX0 = std::max(limX0, areaX0);
    clipY0 = std::max(limY0, areaY0);
    clipX1 = std::min(limX1, areaX1);
    clipY1 = std::min(limY1, areaY1);
    const uint8_t zero = 0;
    maskImg = om::RefPtr<ilSmartImage>(new ilSmartImage(ilPixel(ilUChar, 1, &zero)));
    mask = new ilPageAccessCache(maskImg.get(), 0, 0);
    clearMask();
}

PindleFloodFillOperation::~PindleFloodFillOperation() {
    // The cache goes first: maskImg is a member and is released only after this body has run.
    delete source;
    delete mask;
}

void PindleFloodFillOperation::clearMask() {
    if (clipX1 < clipX0 || clipY1 < clipY0)
        return;
    // The cache is flushed before maskImg is used directly, here and in the other methods that
    // bypass it.
    mask->flush();
    const uint8_t zero = 0;
    om::RefPtr<PaintOps> ops(new PaintOps(maskImg.get(), true));
    ops->fill_rect(clipX0, clipY0, clipX1 - clipX0 + 1, clipY1 - clipY0 + 1, &zero, nullptr);
}

int32_t PindleFloodFillOperation::fillDistance(int32_t x, int32_t y) {
    const uint8_t* p = source != nullptr ? source->pixelAt(x, y) : nullptr;
    int32_t d;
    if (sourceOneChannel) {
        d = std::abs(static_cast<int32_t>(p != nullptr ? *p : 0) - static_cast<int32_t>(seedColour & 0xFF));
    } else {
        uint32_t v = 0;
        if (p != nullptr)
            std::memcpy(&v, p, 4);
        d = floodColourDistance(seedColour, v);
    }
    // Everything within the tolerance collapses to 0, while larger distances keep their raw value:
    // with tolerance 32, 32 becomes 0 and 33 stays 33.
    return d <= tolerance ? 0 : d;
}

bool PindleFloodFillOperation::marked(int32_t x, int32_t y) {
    const uint8_t* p = mask->pixelAt(x, y);
    // A pixel the mask cannot hold counts as marked, so that nothing walks into it.
    return p == nullptr || *p != 0;
}

void PindleFloodFillOperation::mark(int32_t x, int32_t y) {
    uint8_t* p = mask->pixelAt(x, y);
    if (p == nullptr)
        return;
    const int32_t d = fillDistance(x, y);
    if (d == 0) {
        *p = 255;
        return;
    }
    // Coverage falls as the distance grows but never reaches 0, because marked() reads 0 as
    // unvisited. A distance of 255 is therefore stored as 1.
    const int32_t v = static_cast<int32_t>((1.0f - static_cast<float>(d) * kByteScale) * 255.0f);
    *p = static_cast<uint8_t>(v > 0 ? v : 1);
}

// Queues as few seeds as will cover the unmarked run of row r that starts at a, entered from the
// filled row c. Returns the first position not handled, which is either marked or beyond right.
// With row c all 0 and distances 0 0 50 60 0 in row r (tolerance below 50), the seeds are
// positions 1, 2 and 4: 1 spreads back to 0, and 4 climbs back to 3.
int32_t PindleFloodFillOperation::seedRun(int32_t a, int32_t r, int32_t c, int32_t right) {
    int32_t d, i;
    // Skips cells that cannot be entered from row c; a run without any entry queues nothing.
    for (;;) {
        d = fillDistance(a, r);
        i = a + 1;
        if (outward(fillDistance(a, c), d))
            break;
        if (i > right)
            return i;
        a = i;
        if (marked(a, r))
            return i;
    }
    if (i > right) {
        seeds.emplace_back(a, r);
        return i;
    }
    bool pending = true;
    for (; i <= right && !marked(i, r); ++i) {
        const int32_t f = fillDistance(i, r);
        const bool g = outward(fillDistance(i, c), f);
        // When the step from i back to its left neighbour is outward, a seed further right can
        // still spread over the earlier cells, so the pending seed just moves along. Otherwise it
        // has to be queued here, before a new stretch begins.
        if (outward(f, d)) {
            if (!pending && g)
                pending = true;
        } else {
            if (pending)
                seeds.emplace_back(a, r);
            pending = g;
        }
        if (g)
            a = i;
        d = f;
    }
    if (pending)
        seeds.emplace_back(a, r);
    return i;
}

void PindleFloodFillOperation::scanRow(int32_t r, int32_t c, int32_t left, int32_t right) {
    for (int32_t x = left; x <= right; ++x) {
        // The loop's own increment steps over the position seedRun() returns, which loses nothing
        // since that cell is marked or outside the span.
        if (!marked(x, r))
            x = seedRun(x, r, c, right);
    }
}

void PindleFloodFillOperation::fill(int32_t sx, int32_t sy, float tol, ilImage* sourceImage) {
    if (sx < areaX0 || sx > areaX1 || sy < areaY0 || sy > areaY1 || sourceImage == nullptr)
        return;
    // A click on the canvas far from the data is moved to the margin, where fillSurroundings() can
    // later extend the result.
    sx = std::clamp(sx, limX0, limX1);
    sy = std::clamp(sy, limY0, limY1);
    // A layer wholly off the canvas leaves no place for the seed.
    if (sx < clipX0 || sx > clipX1 || sy < clipY0 || sy > clipY1)
        return;
    delete source;
    source = new ilPageAccessCache(sourceImage, 0, 0);
    usedBasicFill = false;
    minX = maxX = seedX = sx;
    minY = maxY = seedY = sy;
    {
        const uint8_t* p = source->pixelAt(sx, sy);
        seedColour = 0;
        if (p != nullptr) {
            if (sourceOneChannel)
                seedColour = *p;
            else
                std::memcpy(&seedColour, p, 4);
        }
    }
    source->flush();
    // The negated comparison also sends NaN to 0. A tolerance of 0.125 gives 31.875, rounded to
    // 32.
    tolerance = [](float t) {
        const float v = t * 255.0f;
        return !(v > 0.0f) ? 0 : v >= 255.0f ? 255 : static_cast<int32_t>(v + 0.5f);
    }(tol);
    clearMask();

    seeds.clear();
    seeds.emplace_back(sx, sy);
    while (!seeds.empty()) {
        const auto [x, y] = seeds.back();
        seeds.pop_back();
        // An earlier span may already have reached this seed; marking it again writes the same
        // value, as that depends only on the source, seed colour and tolerance.
        mark(x, y);
        int32_t right = x, left = x;
        while (right < clipX1 && !marked(right + 1, y) && outward(fillDistance(right, y), fillDistance(right + 1, y))) {
            ++right;
            mark(right, y);
        }
        while (left > clipX0 && !marked(left - 1, y) && outward(fillDistance(left, y), fillDistance(left - 1, y))) {
            --left;
            mark(left, y);
        }
        minX = std::min(minX, left);
        maxX = std::max(maxX, right);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        if (y < clipY1)
            scanRow(y + 1, y, left, right);
        if (y > clipY0)
            scanRow(y - 1, y, left, right);
    }

    // Touching a limit means the fill got out into the margin, so it continues to the canvas edge
    // without visiting those pixels one by one.
    if (minX <= limX0 || minY <= limY0 || maxX >= limX1 || maxY >= limY1)
        fillSurroundings();
    if (forceBasicFill || !maskIsClean())
        basicFill();
    // The source cache has to live until here because basicFill() measures distances again.
    mask->flush();
    delete source;
    source = nullptr;
}

void PindleFloodFillOperation::fillSurroundings() {
    // Taken before the bounds grow, so it still describes the area the traversal covered. A side
    // is widened only if its limit lies within the canvas, since the traversal is clipped to both.
    const ilTile inner{minX, minY, 0, maxX - minX + 1, maxY - minY + 1, 1};
    if (minX <= limX0)
        minX = areaX0;
    if (minY <= limY0)
        minY = areaY0;
    if (maxX >= limX1)
        maxX = areaX1;
    if (maxY >= limY1)
        maxY = areaY1;
    mask->flush();
    const uint8_t full = 255;
    maskImg->fillTile(minX, minY, 0, maxX - minX + 1, maxY - minY + 1, 1, &full, nullptr, &inner);
}

// Counts pixels that differ by more than 128 from both neighbours along a line, with one total for
// rows and columns together. A lone 255 among zeros counts twice, so 20 of them pass (40) and 21
// fail. The pixel before each line is taken as 0.
bool PindleFloodFillOperation::maskIsClean() {
    int32_t spikes = 0;
    auto walk = [&](bool vertical, int32_t line, int32_t from, int32_t to) {
        int32_t previous = 0;
        for (int32_t k = from; k <= to; ++k) {
            const uint8_t* p = vertical ? mask->pixelAt(line, k) : mask->pixelAt(k, line);
            const uint8_t* n = vertical ? mask->pixelAt(line, k + 1) : mask->pixelAt(k + 1, line);
            const int32_t v = p != nullptr ? *p : 0, next = n != nullptr ? *n : 0;
            if (std::abs(v - previous) > 128 && std::abs(v - next) > 128 && ++spikes > 40)
                return false;
            previous = v;
        }
        return true;
    };
    for (int32_t y = minY; y <= maxY; ++y)
        if (!walk(false, y, minX, maxX))
            return false;
    for (int32_t x = minX; x <= maxX; ++x)
        if (!walk(true, x, minY, maxY))
            return false;
    return true;
}

void PindleFloodFillOperation::basicFill() {
    std::printf("Reverting to BasicFill!\n");
    std::fflush(stdout);
    usedBasicFill = true;
    // Drops the ramp and keeps only pixels within the tolerance; the soft edge is then made anew
    // by the smoothing and the convolution.
    for (int32_t y = minY; y <= maxY; ++y)
        for (int32_t x = minX; x <= maxX; ++x) {
            uint8_t* p = mask->pixelAt(x, y);
            if (p != nullptr && *p != 0 && fillDistance(x, y) != 0)
                *p = 0;
        }
    const int32_t w = maxX - minX + 1, h = maxY - minY + 1;
    mask->smoothEdges(1, ilTile{minX, minY, 0, w, h, 1});
    mask->flush();
    source->flush();
    // The convolution runs on a copy of the bounds moved to origin 0, 0, and the second copyTile()
    // puts the result back.
    om::RefPtr<ilConvolutionImg> blur(new ilConvolutionImg(w, h, 1, 1, ilUChar, ilInterleaved));
    maskImg->copyTile(minX, minY, 0, w, h, 1, blur.get(), 0, 0, 0, nullptr, 0);
    ConvolutionKernel kernel(-1.0f, 1.5f, 0.33333334f);
    blur->convolve(kernel);
    maskImg->copyTile(minX, minY, 0, w, h, 1, blur.get(), 0, 0, 0, nullptr, 1);
}

void PindleFloodFillOperation::applyColour(const PaintColor& colour, ilImage* layerImage) {
    lastColour = colour;
    if (layerImage == nullptr || maxX < minX || maxY < minY)
        return;
    // Validated before the channel count and data type are read; anything but four 8-bit channels
    // is left unpainted.
    layerImage->validate();
    if (layerImage->size.c != 4 || layerImage->dataType != ilUChar)
        return;
    const uint32_t packed = packPindleColour(colour);
    ilPageAccessCache layer(layerImage, 0, 0);
    for (int32_t y = minY; y <= maxY; ++y)
        for (int32_t x = minX; x <= maxX; ++x) {
            const uint8_t* mp = mask->pixelAt(x, y);
            const int32_t m = mp != nullptr ? *mp : 0;
            if (m == 0)
                continue;
            // A merged mask is in canvas coordinates, so the layer offset comes off; otherwise
            // mask and layer already agree.
            uint8_t* p = sampleMerged ? layer.pixelAt(x - layerX, y - layerY) : layer.pixelAt(x, y);
            if (p == nullptr)
                continue;
            // Full coverage overwrites the pixel, which also removes the small differences the
            // tolerance let in.
            if (m == 255) {
                std::memcpy(p, &packed, 4);
                continue;
            }
            const float k = static_cast<float>(m) * kByteScale;
            for (int c = 0; c < 4; ++c) {
                const float o = p[c], s = static_cast<float>((seedColour >> (8 * c)) & 0xFF),
                            n = static_cast<float>((packed >> (8 * c)) & 0xFF);
                // Takes out the seed colour's share and adds the same share of the new colour.
                // With o 200, s 200, n 100 and m 128 this is 200 - 100.4 + 50.2, stored as 149.
                // The inner clamp keeps a pixel darker than the removed share from eating into the
                // new colour.
                const float v = std::min(255.0f, std::max(0.0f, o - s * k) + n * k);
                p[c] = static_cast<uint8_t>(v);
            }
        }
    mask->flush();
}

void PindleFloodFillOperation::writeMaskBlended(ilImage* image) {
    if (image == nullptr || maxX < minX || maxY < minY)
        return;
    mask->flush();
    om::RefPtr<PaintOps> ops(new PaintOps(image, true));
    ops->set_blend_op(6, 0);
    ops->begin_paint();
    // Source and target positions are the same, so the image must share the mask's coordinates; no
    // layer offset is applied.
    ops->rect_copy(minX, minY, maxX - minX + 1, maxY - minY + 1, maskImg.get(), minX, minY, nullptr, 1.0f, 1.0f);
    ops->end_paint();
}

ilTile PindleFloodFillOperation::maskBounds() const {
    // The inclusive bounds become an origin and a size: 3 to 7 gives a width of 5.
    return ilTile{minX, minY, 0, maxX - minX + 1, maxY - minY + 1, 1};
}
