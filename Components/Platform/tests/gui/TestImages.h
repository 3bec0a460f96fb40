#pragma once
// Small images and files for the bitmap tests.

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Image/Memory/KVMemoryImg.h"

namespace testing_images {

// An in-memory image with the given bytes (rows bottom-up, R, G, B, A or grey).
inline om::RefPtr<ilKVMemoryImg> image(int32_t width, int32_t height, int32_t channels,
                                       const std::vector<uint8_t>& bytes) {
    om::RefPtr<ilKVMemoryImg> out(new ilKVMemoryImg(width, height, 1, channels, ilUChar, ilInterleaved));
    if (out->validate() == 0) {
        std::memcpy(out->pixelData, bytes.data(), bytes.size());
    }
    return out;
}

inline std::vector<uint8_t> bytesOf(ilImage* image) {
    auto* memory = dynamic_cast<ilKVMemoryImg*>(image);
    if (memory == nullptr || memory->validate() != 0) {
        return {};
    }
    const auto* p = static_cast<const uint8_t*>(memory->pixelData);
    return {p, p + static_cast<size_t>(memory->size.x) * memory->size.y * memory->size.c};
}

// Bottom row red, green; top row blue, dark grey-blue. Opaque, so that every form keeps them (32-bit
// DIBs carry no alpha).
inline const std::vector<uint8_t> kTwoByTwo = {
    255, 0, 0,   255, 0,  255, 0,  255,  // bottom row: red, green
    0,   0, 255, 255, 10, 20,  30, 255,  // top row: blue, a dark grey-blue
};

}  // namespace testing_images
