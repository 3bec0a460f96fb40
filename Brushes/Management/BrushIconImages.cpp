// Icon scaling and the four-channel conversions the manager hands out.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Brushes/Management/BrushManagerServices.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/ResourceManager.h"

namespace {

// An 8-bit interleaved copy of the image with c channels, or none.
om::RefPtr<ilKVMemoryImg> readable(ilImage* image) {
    // Limits the callers to one 8-bit, non-empty slice, so they can step through pixelData one
    // byte per channel.
    if (image == nullptr || image->validate() != 0 || image->dataType != ilUChar || image->size.z != 1 ||
        image->size.x <= 0 || image->size.y <= 0) {
        return nullptr;
    }
    const int channels = image->size.c;
    // Two-channel images are refused: copyAsRGBA knows only grey, RGB and RGBA layouts.
    if (channels != 1 && channels != 3 && channels != 4) {
        return nullptr;
    }
    // Library images are already in memory: read them in place instead of copying through pages.
    if (auto* memory = dynamic_cast<ilKVMemoryImg*>(image);
        memory != nullptr && memory->pixelData != nullptr && memory->order == ilInterleaved) {
        // This is the caller's own image, not a copy, so the result must only be read.
        return om::RefPtr<ilKVMemoryImg>(memory);
    }
    om::RefPtr<ilKVMemoryImg> copy(new ilKVMemoryImg(image));
    if (copy->validate() != 0 || copy->pixelData == nullptr || copy->order != ilInterleaved) {
        return nullptr;
    }
    return copy;
}

om::RefPtr<ilKVMemoryImg> newRGBA(int width, int height) {
    om::RefPtr<ilKVMemoryImg> made(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    if (made->validate() != 0 || made->pixelData == nullptr) {
        return nullptr;
    }
    return made;
}

}  // namespace

// Asks the resource manager's own high-DPI rule about a given scale by setting scaleFactor for the
// length of one call. The old value must be put back before returning, as the manager is shared.
// Without a manager, any scale above 1 counts as high.
bool useDoubleResolutionIcons(float scale) {
    omResourceManager* resources = omResourceManager::current;
    if (resources == nullptr) {
        return scale > 1.0f;
    }
    const float previous = resources->scaleFactor;
    resources->scaleFactor = scale;
    const bool highDpi = resources->isHighDPI();
    resources->scaleFactor = previous;
    return highDpi;
}

// The result is always a new image, even for RGBA input, so callers may change it freely. Grey is
// repeated into the three colour channels, and input without alpha becomes opaque.
om::RefPtr<ilImage> copyAsRGBA(ilImage* image) {
    om::RefPtr<ilKVMemoryImg> source = readable(image);
    if (!source) {
        return nullptr;
    }
    const int width = source->size.x;
    const int height = source->size.y;
    const int channels = source->size.c;
    om::RefPtr<ilKVMemoryImg> out = newRGBA(width, height);
    if (!out) {
        return nullptr;
    }
    const auto* from = static_cast<const std::uint8_t*>(source->pixelData);
    auto* to = static_cast<std::uint8_t*>(out->pixelData);
    const std::size_t count = std::size_t(width) * std::size_t(height);
    for (std::size_t i = 0; i < count; ++i, from += channels, to += 4) {
        if (channels == 1) {
            to[0] = to[1] = to[2] = from[0];
            to[3] = 255;
        } else {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = channels == 4 ? from[3] : 255;
        }
    }
    return om::RefPtr<ilImage>(out.get());
}

// Shows the alpha channel as grey and keeps alpha itself. An image without alpha comes out white,
// since copyAsRGBA fills in 255.
om::RefPtr<ilImage> alphaToGrey(ilImage* image) {
    om::RefPtr<ilImage> rgba = copyAsRGBA(image);
    if (!rgba) {
        return nullptr;
    }
    // The cast holds because copyAsRGBA returns only images made by newRGBA.
    auto* memory = static_cast<ilKVMemoryImg*>(rgba.get());
    auto* p = static_cast<std::uint8_t*>(memory->pixelData);
    const std::size_t count = std::size_t(memory->size.x) * std::size_t(memory->size.y);
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        p[0] = p[1] = p[2] = p[3];
    }
    return rgba;
}

om::RefPtr<ilImage> scaleIconImage(ilImage* image, bool doubleResolution, float scale) {
    if (image == nullptr) {
        return nullptr;
    }
    // The icon already has the wanted size, so the same image is returned, in whatever format it
    // has; every other path gives a new RGBA image.
    if (scale == (doubleResolution ? 2.0f : 1.0f)) {
        return om::RefPtr<ilImage>(image);
    }
    om::RefPtr<ilImage> rgba = copyAsRGBA(image);
    // Written as !(scale > 0) so that NaN is refused too.
    if (!rgba || !(scale > 0.0f) || scale > 64.0f) {
        return nullptr;
    }
    const auto* source = static_cast<ilKVMemoryImg*>(rgba.get());
    const int sw = source->size.x;
    const int sh = source->size.y;
    // A double-resolution icon already has two pixels per unit: 64 pixels wide at scale 1.5 gives
    // factor 0.75 and 48 pixels.
    const double factor = doubleResolution ? scale / 2.0 : scale;
    // At least one pixel remains: 3 pixels at factor 0.1 would round to 0.
    const int dw = std::max(1, int(std::lround(sw * factor)));
    const int dh = std::max(1, int(std::lround(sh * factor)));
    om::RefPtr<ilKVMemoryImg> out = newRGBA(dw, dh);
    if (!out) {
        return nullptr;
    }
    // Area average: every target pixel takes the weighted mean of the source pixels it covers, which
    // keeps thin strokes of shrunk icons visible.
    const auto* from = static_cast<const std::uint8_t*>(source->pixelData);
    auto* to = static_cast<std::uint8_t*>(out->pixelData);
    // Steps come from the rounded sizes, not from factor, so the target spans the source exactly.
    // 5 pixels at factor 0.5 become 3, with a step of 5/3 instead of 2.
    const double stepX = double(sw) / dw;
    const double stepY = double(sh) / dh;
    for (int y = 0; y < dh; ++y) {
        const double y0 = y * stepY;
        const double y1 = y0 + stepY;
        for (int x = 0; x < dw; ++x) {
            const double x0 = x * stepX;
            const double x1 = x0 + stepX;
            double sum[4] = {0, 0, 0, 0};
            double total = 0;
            // The test against sh keeps the row inside the source when rounding pushes y1 slightly
            // past the last edge.
            for (int sy = int(y0); sy < sh && sy < y1; ++sy) {
                const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                for (int sx = int(x0); sx < sw && sx < x1; ++sx) {
                    // The weight is the overlap area. Shrinking 3 pixels to 2 gives a step of 1.5:
                    // the first target pixel takes source pixel 0 with weight 1 and pixel 1 with
                    // weight 0.5 in this direction.
                    const double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
                    const std::uint8_t* p = from + (std::size_t(sy) * sw + sx) * 4;
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += w * p[c];
                    }
                    total += w;
                }
            }
            std::uint8_t* q = to + (std::size_t(y) * dw + x) * 4;
            for (int c = 0; c < 4; ++c) {
                // Dividing by the weight actually gathered keeps the brightness right at edges
                // where the covered area was cut short.
                q[c] = total > 0 ? std::uint8_t(std::lround(std::clamp(sum[c] / total, 0.0, 255.0))) : 0;
            }
        }
    }
    return om::RefPtr<ilImage>(out.get());
}
