// PNG blocks of the library's image columns, over LodePNG. The PNG's first row is the image buffer's
// first row: the library stores rows in memory order and flips where a caller asks.

#include <lodepng.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "Image/Memory/KVMemoryImg.h"
#include "Brushes/Database/Sql/SqlHelpers.h"

namespace {

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The header fields of a PNG block, checked before anything is allocated.
struct PngHeader {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int colourType = -1;
};

bool readHeader(const omData& data, PngHeader& header) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data.data() == nullptr || data.length() < 33 || std::memcmp(data.data(), kSignature, 8) != 0 ||
        std::memcmp(data.data() + 12, "IHDR", 4) != 0) {
        return false;
    }
    const std::uint32_t width = bigEndian32(data.data() + 16);
    const std::uint32_t height = bigEndian32(data.data() + 20);
    if (width == 0 || height == 0 || width > kMaxLibraryImageSide || height > kMaxLibraryImageSide ||
        std::int64_t{width} * height > kMaxLibraryImagePixels) {
        return false;
    }
    header.width = static_cast<std::int32_t>(width);
    header.height = static_cast<std::int32_t>(height);
    header.colourType = data.data()[25];
    return true;
}

}  // namespace

namespace {

struct FreeBuffer {
    void operator()(unsigned char* p) const { std::free(p); }
};
using LodeBuffer = std::unique_ptr<unsigned char, FreeBuffer>;

// LodePNG's state, cleaned up on every path.
struct LodeState {
    LodeState() { lodepng_state_init(&state); }
    ~LodeState() { lodepng_state_cleanup(&state); }
    LodeState(const LodeState&) = delete;
    LodeState& operator=(const LodeState&) = delete;
    LodePNGState state;
};

}  // namespace

bool imageToPNGData(ilImage* image, om::RefPtr<omData>& holder, bool flip) {
    if (image == nullptr || image->validate() != 0) {
        return false;
    }
    om::RefPtr<ilImage> keep(image);
    om::RefPtr<ilKVMemoryImg> copy = ilKVMemoryImg::createCopy(image);
    if (!copy || copy->validate() != 0 || copy->pixelData == nullptr || copy->dataType != ilUChar) {
        return false;
    }
    const std::int32_t width = copy->size.x;
    const std::int32_t height = copy->size.y;
    const std::int32_t channels = copy->size.c;
    if (width <= 0 || height <= 0 || copy->size.z != 1 || (channels != 1 && channels != 3 && channels != 4)) {
        return false;
    }
    if (flip) {
        ilKVMemoryImg::flipRows(copy.get());
    }
    const auto* pixels = static_cast<const std::uint8_t*>(copy->pixelData);
    // Three channels are stored as RGBA with an opaque alpha, as the library always has.
    std::unique_ptr<std::uint8_t[]> widened;
    if (channels == 3) {
        const std::size_t count = static_cast<std::size_t>(width) * height;
        widened.reset(new (std::nothrow) std::uint8_t[count * 4]);
        if (!widened) {
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            widened[4 * i] = pixels[3 * i];
            widened[4 * i + 1] = pixels[3 * i + 1];
            widened[4 * i + 2] = pixels[3 * i + 2];
            widened[4 * i + 3] = 255;
        }
        pixels = widened.get();
    }
    unsigned char* encoded = nullptr;
    std::size_t encodedSize = 0;
    // The stored colour type stays the image's own: left to choose, the encoder writes few-colour
    // pictures as palette PNGs, which the reader refuses.
    const LodePNGColorType colourType = channels == 1 ? LCT_GREY : LCT_RGBA;
    LodePNGState state;
    lodepng_state_init(&state);
    state.info_raw.colortype = colourType;
    state.info_raw.bitdepth = 8;
    state.info_png.color.colortype = colourType;
    state.info_png.color.bitdepth = 8;
    state.encoder.auto_convert = 0;
    const unsigned error = lodepng_encode(&encoded, &encodedSize, pixels, static_cast<unsigned>(width),
                                          static_cast<unsigned>(height), &state);
    lodepng_state_cleanup(&state);
    LodeBuffer owned(encoded);
    if (error != 0 || encoded == nullptr || encodedSize == 0) {
        return false;
    }
    om::RefPtr<omData> block(new omData());
    std::uint8_t* target = block->allocate(static_cast<std::uint64_t>(encodedSize));
    if (target == nullptr) {
        return false;
    }
    std::memcpy(target, encoded, encodedSize);
    holder = block;
    return true;
}

bool omDataToImage(const omData* data, om::RefPtr<ilKVMemoryImg>& holder) {
    PngHeader header;
    if (data == nullptr || data->length() == 0 || !readHeader(*data, header)) {
        return false;
    }
    int channels = 0;
    LodePNGColorType wanted = LCT_GREY;
    switch (header.colourType) {
    case 0:
        channels = 1;
        wanted = LCT_GREY;
        break;
    case 2:
    case 6:
        channels = 4;
        wanted = LCT_RGBA;
        break;
    default:
        return false;  // palette and grey with alpha are not library image kinds
    }
    LodeState lode;
    lode.state.info_raw.colortype = wanted;
    lode.state.info_raw.bitdepth = 8;
    // The inflated stream can be no larger than the rows the header allows (16-bit RGBA, filter bytes,
    // interlace passes); a stream that inflates beyond that is refused before it fills memory.
    lode.state.decoder.zlibsettings.max_output_size =
        static_cast<std::size_t>(header.width) * header.height * 8 + static_cast<std::size_t>(header.height) * 8 + 1024;
    unsigned char* decoded = nullptr;
    unsigned width = 0;
    unsigned height = 0;
    const unsigned error = lodepng_decode(&decoded, &width, &height, &lode.state, data->data(), data->length());
    LodeBuffer owned(decoded);
    if (error != 0 || decoded == nullptr || width != static_cast<unsigned>(header.width) ||
        height != static_cast<unsigned>(header.height)) {
        return false;
    }
    // Decoded into a new image: a failure above leaves the holder's image as it was.
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(header.width, header.height, 1, channels, ilUChar,
                                                      ilInterleaved));
    if (image->validate() != 0 || image->pixelData == nullptr) {
        return false;
    }
    std::memcpy(image->pixelData, decoded, static_cast<std::size_t>(header.width) * header.height * channels);
    holder = image;
    return true;
}
