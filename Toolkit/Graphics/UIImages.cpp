/*
 * Loads interface pictures at a wanted scale and derives new ones from them by masking, blending,
 * filling, gradients and stretching. Inputs pass through pixelsOf, which may hand back the
 * caller's own pixels, or copyOf, which makes new ones; code that changes pixels it must not share
 * starts from copyOf. Loading and the resolution test set the scale factor on the shared resource
 * manager for a moment, and ScaleRestorer puts it back. Functions returning an image give null
 * when they cannot get usable pixels for the result, so callers have to test it.
 */
#include "Toolkit/Graphics/UIImages.h"

#include <algorithm>
#include <cstring>

#include "Canvas/View/PindleViewController.h"
#include "Image/Memory/ImageScaling.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintOps/Fill/GradientFill.h"
#include "PaintOps/ImageBlender.h"
#include "Platform/ImageFileManager.h"
#include "Platform/ResourceManager.h"

namespace {

// Puts the manager's scale factor back on every way out.
class ScaleRestorer {
public:
    // The manager is read here at once, so it must not be null. An instance has to be declared
    // before the first write to scaleFactor, or the changed value would be the one saved.
    explicit ScaleRestorer(omResourceManager* manager) : m_manager(manager), m_saved(manager->scaleFactor) {}
    ~ScaleRestorer() { m_manager->scaleFactor = m_saved; }
    ScaleRestorer(const ScaleRestorer&) = delete;
    ScaleRestorer& operator=(const ScaleRestorer&) = delete;

private:
    omResourceManager* m_manager;
    float m_saved;
};

om::RefPtr<ilKVMemoryImg> newImage(std::int32_t width, std::int32_t height, std::int32_t channels) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, channels, ilUChar, ilInterleaved));
    if (image->validate() != 0 || image->pixelData == nullptr) {
        return nullptr;
    }
    return image;
}

// An 8-bit copy of the image in memory, or null when it has no such pixels.
om::RefPtr<ilKVMemoryImg> copyOf(ilImage* image) {
    if (image == nullptr || image->validate() != 0) {
        return nullptr;
    }
    om::RefPtr<ilKVMemoryImg> copy(new ilKVMemoryImg(image));
    if (copy->validate() != 0 || copy->pixelData == nullptr || copy->dataType != ilUChar || copy->size.z != 1) {
        return nullptr;
    }
    return copy;
}

// The image's own pixels when it is an 8-bit in-memory image, else a copy.
om::RefPtr<ilKVMemoryImg> pixelsOf(ilImage* image) {
    auto* memory = dynamic_cast<ilKVMemoryImg*>(image);
    if (memory != nullptr && memory->validate() == 0 && memory->pixelData != nullptr && memory->dataType == ilUChar &&
        memory->size.z == 1) {
        // No copy is made here: writing to the result changes the caller's image. The channel
        // count is left open, and code that needs four asks fourChannels.
        return memory;
    }
    return copyOf(image);
}

std::uint8_t* bytes(ilKVMemoryImg* image) {
    return static_cast<std::uint8_t*>(image->pixelData);
}

// Copies the rectangle (clipped to both images) of one four-channel image into another.
void copyRegion(ilKVMemoryImg* source, std::int32_t sx, std::int32_t sy, std::int32_t width, std::int32_t height,
                ilKVMemoryImg* target, std::int32_t tx, std::int32_t ty) {
    const std::int32_t sw = source->size.x;
    const std::int32_t sh = source->size.y;
    const std::int32_t tw = target->size.x;
    const std::int32_t th = target->size.y;
    for (std::int32_t row = 0; row < height; ++row) {
        const std::int32_t syRow = sy + row;
        const std::int32_t tyRow = ty + row;
        if (syRow < 0 || syRow >= sh || tyRow < 0 || tyRow >= th) {
            continue;
        }
        for (std::int32_t column = 0; column < width; ++column) {
            const std::int32_t x = sx + column;
            const std::int32_t t = tx + column;
            // Clipping is done pixel by pixel, so a rectangle may hang over any edge: with sx 0,
            // tx -2 and width 5, source columns 0 and 1 are skipped and the other three land at 0
            // to 2.
            if (x < 0 || x >= sw || t < 0 || t >= tw) {
                continue;
            }
            // Rows lie without padding, four bytes a pixel: column 3 of row 2 in a target 10 wide
            // starts at byte (2 * 10 + 3) * 4 = 92. The row is widened to size_t first, so large
            // images do not overflow 32 bits.
            std::memcpy(bytes(target) + (std::size_t(tyRow) * tw + t) * 4, bytes(source) + (std::size_t(syRow) * sw + x) * 4,
                        4);
        }
    }
}

// The source rectangle resampled into the target rectangle.
void copyScaled(ilKVMemoryImg* source, std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh,
                ilKVMemoryImg* target, std::int32_t tx, std::int32_t ty, std::int32_t tw, std::int32_t th) {
    // The stretching functions rely on this: a cap of 0, or a middle left with no room, simply
    // draws nothing.
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) {
        return;
    }
    if (sw == tw && sh == th) {
        copyRegion(source, sx, sy, sw, sh, target, tx, ty);
        return;
    }
    // ilScaleImage works on a whole image, so the part is cut out first, which also keeps pixels
    // beside it out of the resampling.
    om::RefPtr<ilKVMemoryImg> part = newImage(sw, sh, 4);
    if (!part) {
        return;
    }
    copyRegion(source, sx, sy, sw, sh, part.get(), 0, 0);
    om::RefPtr<ilKVMemoryImg> scaled = ilScaleImage(part.get(), tw, th);
    if (scaled && scaled->validate() == 0 && scaled->pixelData != nullptr) {
        copyRegion(scaled.get(), 0, 0, tw, th, target, tx, ty);
    }
}

om::RefPtr<ilKVMemoryImg> fourChannels(ilImage* image) {
    // The result may be the input's own pixels, so it is to be read, not written.
    om::RefPtr<ilKVMemoryImg> pixels = pixelsOf(image);
    return pixels && pixels->size.c == 4 ? pixels : nullptr;
}

}  // namespace

// ---- scale ----------------------------------------------------------------------------------------------

omResourceManager* uiResourceManager() {
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    return omResourceManager::current;
}

float uiScaleFactor() {
    TpPindleViewController* controller = TpPindleViewController::current();
    return controller != nullptr ? controller->uiScaleFactor() : 1.0f;
}

bool isHighResolutionScale(float scale) {
    omResourceManager* manager = uiResourceManager();
    const ScaleRestorer restore(manager);
    manager->scaleFactor = scale;
    // The answer is worked out before restore is destroyed, so the manager still holds the scale
    // under test.
    return manager->isHighDPI();
}

bool isHighResolutionUI() {
    return isHighResolutionScale(uiScaleFactor());
}

// ---- loading --------------------------------------------------------------------------------------------

om::RefPtr<ilKVMemoryImg> loadUIImage(const omString::IString& name) {
    return loadUIImageAtScale(name, uiScaleFactor());
}

om::RefPtr<ilKVMemoryImg> loadUIImageAtScale(const omString::IString& name, float scale) {
    omResourceManager* manager = uiResourceManager();
    const ScaleRestorer restore(manager);
    manager->scaleFactor = scale;
    // A picture found at the wanted scale is used at the size it comes in; only when there is none
    // is the plain one loaded and resampled.
    if (om::RefPtr<ilImage> found = manager->loadImage(name, false)) {
        return pixelsOf(found.get());
    }
    manager->scaleFactor = 1.0f;
    om::RefPtr<ilImage> plain = manager->loadImage(name, false);
    if (!plain) {
        return nullptr;
    }
    return scaleUIImage(plain.get(), false, scale);
}

om::RefPtr<ilKVMemoryImg> scaleUIImage(ilImage* image, bool doubleResolution, float scale) {
    if (image == nullptr) {
        return nullptr;
    }
    // The flag says that the image was drawn for scale 2.0. Such an image 64 wide, wanted at 1.5,
    // gets the factor 0.75 and becomes 48 wide; without the flag it would become 96.
    const float native = doubleResolution ? 2.0f : 1.0f;
    if (scale == native) {
        // At its native scale the image may come back itself, not as a copy.
        return pixelsOf(image);
    }
    // Written as a negation, the scale test also turns away NaN.
    if (image->validate() != 0 || image->size.x < 1 || image->size.y < 1 || !(scale > 0.0f)) {
        return nullptr;
    }
    const float factor = doubleResolution ? scale / 2.0f : scale;
    // At least one pixel stays: 3 wide at factor 0.1 rounds to 0 and is raised to 1.
    const std::int32_t width = std::max(1, std::int32_t(image->size.x * factor + 0.5f));
    const std::int32_t height = std::max(1, std::int32_t(image->size.y * factor + 0.5f));
    return ilScaleImage(image, width, height);
}

// ---- composition ----------------------------------------------------------------------------------------

om::RefPtr<ilKVMemoryImg> imageWithOpacity(ilImage* image, float opacity) {
    om::RefPtr<ilKVMemoryImg> copy = copyOf(image);
    if (!copy) {
        return nullptr;
    }
    // An opacity of 0.5 becomes 128, and values outside 0 to 1 end at 0 or 255.
    const int value = std::clamp(int(opacity * 255.0f + 0.5f), 0, 255);
    std::uint8_t* p = bytes(copy.get());
    const std::size_t count = std::size_t(copy->size.x) * copy->size.y * copy->size.c;
    for (std::size_t i = 0; i < count; ++i) {
        // Colour bytes shrink together with alpha, as premultiplied pixels need. Adding 127 rounds
        // to the nearest: 200 at 128 gives 25727 / 255 = 100, while a value of 255 leaves each
        // byte unchanged.
        p[i] = std::uint8_t((p[i] * value + 127) / 255);
    }
    return copy;
}

om::RefPtr<ilKVMemoryImg> composeImageOver(ilImage* image, ilImage* background) {
    if (image == nullptr || background == nullptr) {
        return nullptr;
    }
    om::RefPtr<ilKVMemoryImg> result = copyOf(background);
    om::RefPtr<ilKVMemoryImg> source = fourChannels(image);
    // An image that is not four-channel is not drawn: the caller gets the bare background copy, or
    // null if the background could not be copied.
    if (!result || !source || result->size.c != 4) {
        return result;
    }
    om::RefPtr<ImageBlender> blender(new ImageBlender(result.get()));
    blender->set_blend_op(1);
    blender->rect_copy(0, 0, source->size.x, source->size.y, source.get(), 0, 0, nullptr);
    return result;
}

om::RefPtr<ilKVMemoryImg> blendedCopy(ilImage* source, ilImage* base) {
    return composeImageOver(source, base);
}

om::RefPtr<ilKVMemoryImg> maskedImage(ilImage* image, ilImage* mask) {
    om::RefPtr<ilKVMemoryImg> result = copyOf(image);
    om::RefPtr<ilKVMemoryImg> maskPixels = pixelsOf(mask);
    // Without a usable mask the result is the unmasked copy, not null.
    if (!result || !maskPixels) {
        return result;
    }
    // Only the area both images cover is masked; pixels of the image beyond the mask keep their
    // values.
    const std::int32_t width = std::min(result->size.x, maskPixels->size.x);
    const std::int32_t height = std::min(result->size.y, maskPixels->size.y);
    const std::int32_t channels = result->size.c;
    const std::int32_t maskChannels = maskPixels->size.c;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            // A four-channel mask masks by its alpha.
            const int m = bytes(maskPixels.get())[(std::size_t(y) * maskPixels->size.x + x) * maskChannels +
                                                  (maskChannels - 1)];
            std::uint8_t* p = bytes(result.get()) + (std::size_t(y) * result->size.x + x) * channels;
            for (std::int32_t c = 0; c < channels; ++c) {
                p[c] = std::uint8_t((p[c] * m + 127) / 255);
            }
        }
    }
    return result;
}

void blendImageInto(ilImage* source, ilImage* destination) {
    om::RefPtr<ilKVMemoryImg> pixels = fourChannels(source);
    if (!pixels) {
        // A one-channel mask (createAlphaMask's) masks by its value, as the alpha of a four-channel one does.
        om::RefPtr<ilKVMemoryImg> mask = pixelsOf(source);
        om::RefPtr<ilKVMemoryImg> target = pixelsOf(destination);
        // If pixelsOf had to copy the destination, the masking would land in that copy and be
        // lost, so the function leaves instead.
        if (!mask || mask->size.c != 1 || !target || target.get() != destination) {
            return;
        }
        const std::int32_t width = std::min(mask->size.x, target->size.x);
        const std::int32_t height = std::min(mask->size.y, target->size.y);
        const std::int32_t channels = target->size.c;
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                const int m = bytes(mask.get())[std::size_t(y) * mask->size.x + x];
                std::uint8_t* p = bytes(target.get()) + (std::size_t(y) * target->size.x + x) * channels;
                for (std::int32_t c = 0; c < channels; ++c) {
                    p[c] = std::uint8_t((p[c] * m + 127) / 255);
                }
            }
        }
        return;
    }
    if (destination == nullptr || destination->validate() != 0) {
        return;
    }
    const std::int32_t width = std::min(pixels->size.x, destination->size.x);
    const std::int32_t height = std::min(pixels->size.y, destination->size.y);
    om::RefPtr<ImageBlender> blender(new ImageBlender(destination));
    blender->set_blend_op(3);
    blender->rect_copy(0, 0, width, height, pixels.get(), 0, 0, nullptr);
}

om::RefPtr<ilKVMemoryImg> createAlphaMask(ilImage* image) {
    om::RefPtr<ilKVMemoryImg> pixels = pixelsOf(image);
    if (!pixels) {
        return nullptr;
    }
    om::RefPtr<ilKVMemoryImg> mask = newImage(pixels->size.x, pixels->size.y, 1);
    if (!mask) {
        return nullptr;
    }
    const std::size_t count = std::size_t(pixels->size.x) * pixels->size.y;
    if (pixels->size.c == 1) {
        std::memcpy(bytes(mask.get()), bytes(pixels.get()), count);
    } else if (pixels->size.c == 4) {
        for (std::size_t i = 0; i < count; ++i) {
            bytes(mask.get())[i] = bytes(pixels.get())[i * 4 + 3];
        }
    }
    return mask;
}

om::RefPtr<ilKVMemoryImg> blankImageLike(ilImage* image) {
    if (image == nullptr || image->validate() != 0) {
        return nullptr;
    }
    // Only the size is carried over; a one-channel image also yields four channels.
    return newImage(image->size.x, image->size.y, 4);
}

void fillImage(ilImage* image, const PaintColor& colour) {
    if (image == nullptr || image->validate() != 0) {
        return;
    }
    auto byte = [](float value) { return std::uint8_t(std::clamp(int(value * 255.0f + 0.5f), 0, 255)); };
    std::uint8_t pixel[4];
    // The flag decides where red and blue go: opaque red is stored as 0, 0, 255, 255 when it is
    // set and as 255, 0, 0, 255 otherwise.
    if (PaintColor::isBGRAOrder) {
        auto clamp = [](float v) { return v < 0.0001f ? 0.0f : (v > 0.9999f ? 1.0f : v); };
        pixel[0] = byte(clamp(colour.blue));
        pixel[1] = byte(clamp(colour.green));
        pixel[2] = byte(clamp(colour.red));
        pixel[3] = byte(clamp(colour.alpha));
    } else {
        pixel[0] = byte(colour.red);
        pixel[1] = byte(colour.green);
        pixel[2] = byte(colour.blue);
        pixel[3] = byte(colour.alpha);
    }
    om::RefPtr<ImageBlender> blender(new ImageBlender(image));
    // Mode 0 replaces the pixels, so a translucent colour is stored as it is and not blended with
    // the old content.
    blender->set_blend_op(0);
    blender->fill_rect(0, 0, image->size.x, image->size.y, pixel);
}

om::RefPtr<ilKVMemoryImg> solidColorImage(std::int32_t width, std::int32_t height, const PaintColor& colour) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    om::RefPtr<ilKVMemoryImg> image = newImage(width, height, 4);
    if (image) {
        fillImage(image.get(), colour);
    }
    return image;
}

void fillWithGradient(ilImage* image, GradientFillParams& gradient, const GradientStops& stops) {
    if (image == nullptr || image->validate() != 0) {
        return;
    }
    // The caller supplies the geometry; stops, mode and region in its gradient are overwritten
    // here. Preparation has to follow the assignment, since it works on the gradient's own stops.
    gradient.stops = stops;
    gradient.stops.prepareRender();
    gradient.mode = 1;
    gradient.setRegion(ilTile{0, 0, 0, image->size.x, image->size.y, 1});
    FillAlgorithm& engine = FillAlgorithm::instance();
    engine.setup(&gradient, image);
    engine.render();
    // The engine is a shared instance and was given pointers to the gradient and the image.
    // Clearing them keeps it from holding on to objects such as linearGradientImage's local
    // gradient, which ends with that call.
    engine.setup(nullptr, nullptr);
}

om::RefPtr<ilKVMemoryImg> linearGradientImage(std::int32_t width, std::int32_t height, float fromX, float fromY,
                                              float toX, float toY, const GradientStops& stops) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    om::RefPtr<ilKVMemoryImg> image = newImage(width, height, 4);
    if (!image) {
        return nullptr;
    }
    GradientFillParams gradient;
    gradient.startX = fromX;
    gradient.startY = fromY;
    gradient.endX = toX;
    gradient.endY = toY;
    fillWithGradient(image.get(), gradient, stops);
    return image;
}

om::RefPtr<ilKVMemoryImg> diagonalGradientImage(std::int32_t width, std::int32_t height, const GradientStops& stops) {
    // A 100 x 50 image runs from (0, 49) to (99, 0); with the bottom row first, that is from top
    // left to bottom right.
    return linearGradientImage(width, height, 0.0f, float(height - 1), float(width - 1), 0.0f, stops);
}

bool saveImageAsPNG(ilImage* image, const omString::IString& path) {
    omImageFileManager* manager = omImageFileManager::createInstance();
    if (image == nullptr || manager == nullptr) {
        return false;
    }
    omImageFileDescriptor descriptor;
    descriptor.setImage(image);
    descriptor.fileName = path;
    descriptor.formatTag = "PNG";
    return manager->writeWithGdiPlus(descriptor);
}

// ---- stretching -----------------------------------------------------------------------------------------

namespace {

// The two caps along the axis copied, the middle resampled to fill the rest.
om::RefPtr<ilKVMemoryImg> stretchAlong(ilImage* image, std::int32_t firstCap, std::int32_t secondCap,
                                       std::int32_t newLength, bool horizontal) {
    om::RefPtr<ilKVMemoryImg> source = fourChannels(image);
    if (!source || newLength <= 0) {
        return nullptr;
    }
    const std::int32_t w = source->size.x;
    const std::int32_t h = source->size.y;
    const std::int32_t length = horizontal ? w : h;
    om::RefPtr<ilKVMemoryImg> result = horizontal ? newImage(newLength, h, 4) : newImage(w, newLength, 4);
    if (!result) {
        return nullptr;
    }
    // (position along the axis, extent along it) in source and target, across the whole other side.
    auto copy = [&](std::int32_t from, std::int32_t fromLength, std::int32_t to, std::int32_t toLength) {
        if (horizontal) {
            copyScaled(source.get(), from, 0, fromLength, h, result.get(), to, 0, toLength, h);
        } else {
            copyScaled(source.get(), 0, from, w, fromLength, result.get(), 0, to, w, toLength);
        }
    };
    // With length 30, caps 10 and 8 and a new length of 50, source 0 to 9 goes to 0 to 9, the 12
    // pixels from 10 are stretched to 32, and the last 8 go to 42 to 49.
    copy(0, firstCap, 0, firstCap);
    // When the caps use up the whole source, one pixel is still taken as the middle.
    copy(firstCap, std::max(1, length - firstCap - secondCap), firstCap, newLength - firstCap - secondCap);
    // The second cap is drawn last, so it covers part of the first when the new length is shorter
    // than both together.
    copy(length - secondCap, secondCap, newLength - secondCap, secondCap);
    return result;
}

}  // namespace

om::RefPtr<ilKVMemoryImg> stretchImageHorizontally(ilImage* image, std::int32_t firstCap, std::int32_t secondCap,
                                                   std::int32_t newWidth) {
    return stretchAlong(image, firstCap, secondCap, newWidth, true);
}

om::RefPtr<ilKVMemoryImg> stretchImageVertically(ilImage* image, std::int32_t firstCap, std::int32_t secondCap,
                                                 std::int32_t newHeight) {
    return stretchAlong(image, firstCap, secondCap, newHeight, false);
}

// The new height comes before the new width in the parameters. nearCap counts from row 0 and
// farCap from the last row.
om::RefPtr<ilKVMemoryImg> nineSliceImage(ilImage* image, std::int32_t left, std::int32_t right, std::int32_t farCap,
                                         std::int32_t nearCap, std::int32_t newHeight, std::int32_t newWidth) {
    om::RefPtr<ilKVMemoryImg> source = fourChannels(image);
    if (!source || newWidth <= 0 || newHeight <= 0) {
        return nullptr;
    }
    om::RefPtr<ilKVMemoryImg> result = newImage(newWidth, newHeight, 4);
    if (!result) {
        return nullptr;
    }
    const std::int32_t w = source->size.x;
    const std::int32_t h = source->size.y;
    const std::int32_t mw = w - left - right;
    const std::int32_t mh = h - nearCap - farCap;
    // The stretched middles are read one pixel inside their band, so the caps' edges do not bleed in.
    const std::int32_t midX = mw > 1 ? left + 1 : left;
    // A middle of 10 from x 10 is read as 8 pixels from 11; a middle of 2 gives 1 pixel, and one
    // of 1 or less falls back to a single pixel at left.
    const std::int32_t midW = mw > 1 ? std::max(1, mw - 2) : 1;
    const std::int32_t midY = mh > 1 ? nearCap + 1 : nearCap;
    const std::int32_t midH = mh > 1 ? std::max(1, mh - 2) : 1;
    const std::int32_t sourceX[3] = {0, midX, w - right};
    const std::int32_t sourceW[3] = {left, midW, right};
    const std::int32_t sourceY[3] = {0, midY, h - farCap};
    const std::int32_t sourceH[3] = {nearCap, midH, farCap};
    const std::int32_t targetX[3] = {0, left, newWidth - right};
    const std::int32_t targetW[3] = {left, newWidth - left - right, right};
    const std::int32_t targetY[3] = {0, nearCap, newHeight - farCap};
    const std::int32_t targetH[3] = {nearCap, newHeight - nearCap - farCap, farCap};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Corners have equal source and target sizes and are copied unchanged, edges stretch
            // along one axis, and the centre along both.
            copyScaled(source.get(), sourceX[column], sourceY[row], sourceW[column], sourceH[row], result.get(),
                       targetX[column], targetY[row], targetW[column], targetH[row]);
        }
    }
    return result;
}
