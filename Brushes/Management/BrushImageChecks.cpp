/*
 * Decides whether an image is fully opaque and purely grey. It works on a memory copy, rejects
 * layouts it cannot read, then walks the pixels and stops at the first one that fails.
 */
#include "Brushes/Management/BrushImageChecks.h"

#include <cstddef>
#include <cstdint>

#include "Image/Base/Image.h"
#include "Image/Memory/KVMemoryImg.h"

bool isGreyOpaque(ilImage* image) {
    if (image == nullptr || image->validate() != 0) {
        return false;
    }
    // Holds a reference to the caller's image while the copy is made and tested.
    om::RefPtr<ilImage> keep(image);
    const om::RefPtr<ilKVMemoryImg> copy = ilKVMemoryImg::createCopy(image);
    if (!copy || copy->validate() != 0 || copy->pixelData == nullptr || copy->dataType != ilUChar) {
        return false;
    }
    const std::int32_t channels = copy->size.c;
    // Empty images are refused here, so the loop cannot report true for an image without pixels.
    // The channel limits also guarantee that the switch below meets only 1 to 4.
    if (copy->size.x <= 0 || copy->size.y <= 0 || copy->size.z <= 0 || channels < 1 || channels > 4) {
        return false;
    }
    // The factors are widened before multiplying: 50000 x 50000 pixels is 2.5 billion, more than a
    // 32-bit signed product can hold.
    const std::size_t count = std::size_t(copy->size.x) * std::size_t(copy->size.y) * std::size_t(copy->size.z);
    const auto* pixel = static_cast<const std::uint8_t*>(copy->pixelData);
    for (std::size_t i = 0; i < count; ++i, pixel += channels) {
        switch (channels) {
            case 2:  // grey and alpha
                if (pixel[1] != 255) {
                    return false;
                }
                break;
            case 3:
                if (pixel[0] != pixel[1] || pixel[1] != pixel[2]) {
                    return false;
                }
                break;
            case 4:
                if (pixel[0] != pixel[1] || pixel[1] != pixel[2] || pixel[3] != 255) {
                    return false;
                }
                break;
            // Only one channel is left here; a single value is grey by itself and has no alpha to
            // test.
            default:
                break;
        }
    }
    return true;
}
