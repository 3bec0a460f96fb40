/*
 * Blends 8-bit values into one target image, through a blender from the installed factory or,
 * failing that, the software class here. setBlendOp turns a pair of numbers into a blend, which
 * rectCopy and fillRect then apply, so it has to be called before either of them. Plain copies and
 * constant fills go straight to the image's own tile calls. The other blends read the target into
 * a small buffer, pass each byte through blendByte and write the buffer back, one block or band at
 * a time.
 */
#include "Image/Masks/MaskBlending.h"

#include <algorithm>
#include <vector>

#include "Image/Base/Image.h"
#include "Image/Smart/SmartImage.h"
#include "Image/Smart/SmartImagePage.h"
#include "Image/Smart/SmartImagePageCache.h"

namespace {

ilMaskBlenderFactory installedFactory = nullptr;

enum class Blend { None, Copy, Add, Subtract, Invert, Over };

// A pair outside these five becomes None, on which both writes return ilStatusUnsupported without
// touching the target.
Blend blendOf(int32_t op, int32_t mode) {
    if (op == 1 && mode == 0)
        return Blend::Copy;
    if (op == 1 && mode == 1)
        return Blend::Add;
    if (op == 0 && mode == 7)
        return Blend::Subtract;
    if (op == 9 && mode == 0)
        return Blend::Invert;
    if (op == 1 && mode == 7)
        return Blend::Over;
    return Blend::None;
}

// The factor is 256 - c and not 255 - c, so that a shift by 8 can stand in for a division and a
// zero source changes nothing: (256 * m) >> 8 is exactly m.
inline uint8_t blendByte(Blend blend, uint32_t m, uint32_t c) {
    switch (blend) {
        case Blend::Copy:
            return static_cast<uint8_t>(c);
        case Blend::Add:
            // The operands are 32 bits wide, so 200 + 100 reaches the clamp as 300 and gives 255
            // instead of wrapping to 44.
            return static_cast<uint8_t>(std::min<uint32_t>(m + c, 255));
        case Blend::Subtract:
            // With m = 200 and c = 128 this gives (128 * 200) >> 8 = 100, about half of the mask
            // byte.
            return c == 255 ? 0 : static_cast<uint8_t>(((256 - c) * m) >> 8);
        case Blend::Invert:
            // For c = 255 the result is exactly 255 - m (0 gives 255, 100 gives 155), so inverting
            // twice restores the byte.
            return c == 0 || m == 255 ? 0 : static_cast<uint8_t>(((256 - m) * c) >> 8);
        case Blend::Over:
            // The sum cannot pass 255: even with m = 255 the shifted part is at most 255 - c. With
            // m = 100 and c = 128 it is 128 + 50 = 178.
            return c == 255 || m == 0 ? static_cast<uint8_t>(c) : static_cast<uint8_t>(c + (((256 - c) * m) >> 8));
        case Blend::None:
            break;
    }
    return static_cast<uint8_t>(m);
}

// Rows are blended in bands of a page's height, so that the temporary buffers stay small.
constexpr int32_t kBand = 128;

class SoftwareMaskBlender final : public ilMaskBlender {
public:
    // The target is retained for the blender's whole life, so the caller may drop its own
    // reference meanwhile. A null target is accepted here and refused by the writes.
    explicit SoftwareMaskBlender(ilImage* image) : target(image) {
        if (target != nullptr)
            target->retain();
    }
    ~SoftwareMaskBlender() override {
        if (target != nullptr)
            target->release();
    }

    // An unknown pair also discards the blend chosen earlier, so later writes are refused rather
    // than done with the old one.
    bool setBlendOp(int32_t op, int32_t mode) override {
        blend = blendOf(op, mode);
        return blend != Blend::None;
    }

    int32_t rectCopy(int32_t x, int32_t y, int32_t width, int32_t height, ilImage* source, int32_t sx,
                     int32_t sy) override {
        if (target == nullptr || source == nullptr || blend == Blend::None || blend == Blend::Invert)
            return ilStatusUnsupported;
        if (width <= 0 || height <= 0)
            return 0;
        // This comes before the channel check, so a copy is not limited to one-channel targets.
        if (blend == Blend::Copy)  // the images' own copy: paged images share whole pages
            return target->copyTile(x, y, 0, width, height, 1, source, sx, sy, 0, nullptr, 1);
        if (const int32_t result = oneChannelTarget(); result != 0)
            return result;
        // Add, subtract and the ramp merge leave the mask as it is where the source is 0: source pages
        // that are solid 0 (most of a coverage) are skipped whole.
        ilSmartImage* pagedSource = ilSmartImage::isSmartImage(source);
        // The walk follows the source's page grid, not the target's, so each block lies within one
        // source page and solidZero can answer for it. With 128-pixel pages, sy = 100 and height =
        // 200 give bands at 0, 128 and 256, clipped to 28, 128 and 44 rows.
        const int32_t firstPage = floorToPage(sy);
        for (int32_t band = firstPage; band < sy + height; band += kBand) {
            const int32_t top = std::max(band, sy), rows = std::min(band + kBand, sy + height) - top;
            for (int32_t column = floorToPage(sx); column < sx + width; column += kBand) {
                const int32_t left = std::max(column, sx), cols = std::min(column + kBand, sx + width) - left;
                if (pagedSource != nullptr && solidZero(pagedSource, column, band))
                    continue;
                // A failure ends the walk at once; blocks blended before it stay written.
                if (const int32_t result = blendBlock(x + (left - sx), y + (top - sy), cols, rows, source, left, top);
                    result != 0)
                    return result;
            }
        }
        return 0;
    }

    int32_t fillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t value) override {
        if (target == nullptr || blend == Blend::None)
            return ilStatusUnsupported;
        if (width <= 0 || height <= 0)
            return 0;
        // Here the channel check precedes the Copy branch, so even a plain constant fill needs a
        // one-channel unsigned 8-bit target, unlike a copy in rectCopy.
        if (const int32_t result = oneChannelTarget(); result != 0)
            return result;
        ilPixelLayout one;
        ilPixelLayout::init(one, ilUChar, ilInterleaved, 1, nullptr, 0, 0, 0);
        const uint32_t v = value & 0xff;
        if (blend == Blend::Copy) {
            const uint8_t byte = static_cast<uint8_t>(v);
            return target->fillTile(x, y, 0, width, height, 1, &byte, &one, nullptr);
        }
        // One buffer of full width serves all bands; a height of 300 takes 128, 128 and 44 rows.
        // The cast to size_t keeps the product from overflowing 32 bits.
        std::vector<uint8_t> m(static_cast<size_t>(width) * kBand);
        for (int32_t row = 0; row < height; row += kBand) {
            const int32_t rows = std::min(kBand, height - row);
            int32_t result = target->getTile(x, y + row, 0, width, rows, 1, m.data(), x, y + row, 0, width, rows, 1, &one);
            if (result != 0)
                return result;
            const size_t n = static_cast<size_t>(width) * rows;
            for (size_t i = 0; i < n; ++i)
                m[i] = blendByte(blend, m[i], v);
            result = target->setTile(x, y + row, 0, width, rows, 1, m.data(), x, y + row, 0, width, rows, 1, &one);
            if (result != 0)
                return result;
        }
        return 0;
    }

private:
    // An absent page reads as the image's fill value, so that value decides for it. A page that is
    // not in the Solid state answers false even if its bytes are all 0; it is then blended with
    // the same result, only more slowly.
    static bool solidZero(ilSmartImage* image, int32_t px, int32_t py) {
        SmartImageLock hold;
        const SmartImagePage* page = *image->pageMap.pageAt(px, py, false);
        if (page == nullptr)
            return (image->pageMap.fillValue & 0xff) == 0;
        return page->state == Solid && (page->solidValue & 0xff) == 0;
    }

    // One block of at most a page, blended through the images' tile reads and writes.
    int32_t blendBlock(int32_t x, int32_t y, int32_t width, int32_t height, ilImage* source, int32_t sx, int32_t sy) {
        ilPixelLayout one;
        ilPixelLayout::init(one, ilUChar, ilInterleaved, 1, nullptr, 0, 0, 0);
        // The two buffers take 16384 bytes each on the stack, so width and height must not exceed
        // kBand; rectCopy's clipping ensures that.
        uint8_t m[kBand * kBand], c[kBand * kBand];
        int32_t result = target->getTile(x, y, 0, width, height, 1, m, x, y, 0, width, height, 1, &one);
        if (result == 0)
            result = source->getTile(sx, sy, 0, width, height, 1, c, sx, sy, 0, width, height, 1, &one);
        // Both reads must succeed before anything is written, so a failed read leaves this block
        // of the target as it was.
        if (result != 0)
            return result;
        const int32_t n = width * height;
        for (int32_t i = 0; i < n; ++i)
            m[i] = blendByte(blend, m[i], c[i]);
        return target->setTile(x, y, 0, width, height, 1, m, x, y, 0, width, height, 1, &one);
    }

    // The byte blends are defined for one-channel unsigned 8-bit targets only; a four-channel target
    // takes no byte blend (the merge of a one-channel ramp into it writes nothing).
    int32_t oneChannelTarget() {
        if (const int32_t result = target->validate(); result != 0)
            return result;
        return target->size.c == 1 && target->dataType == ilUChar ? 0 : ilStatusUnsupported;
    }

    ilImage* target;
    // Starts as None, so a write before setBlendOp is refused.
    Blend blend = Blend::None;
};

}  // namespace

// Affects only blenders created afterwards; existing ones carry on unchanged.
void ilInstallMaskBlenderFactory(ilMaskBlenderFactory factory) {
    installedFactory = factory;
}

std::unique_ptr<ilMaskBlender> ilCreateMaskBlender(ilImage* target) {
    if (installedFactory != nullptr) {
        // The factory may decline a target by returning null, and the software blender then takes
        // over.
        if (ilMaskBlender* blender = installedFactory(target))
            return std::unique_ptr<ilMaskBlender>(blender);
    }
    return std::unique_ptr<ilMaskBlender>(ilCreateSoftwareMaskBlender(target));
}

// The caller owns the returned object; ilCreateMaskBlender wraps it in a unique_ptr.
ilMaskBlender* ilCreateSoftwareMaskBlender(ilImage* target) {
    return new SoftwareMaskBlender(target);
}
