// PNG blocks of the library's image columns, over Qt's PNG codec. The PNG's first row is the image
// buffer's first row: the library stores rows in memory order and flips where a caller asks.

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>

#include <cstring>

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
    if (flip && channels != 3) {
        ilKVMemoryImg::flipRows(copy.get());
    }
    const auto* pixels = static_cast<const std::uint8_t*>(copy->pixelData);
    QImage picture(width, height, channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGBA8888);
    if (picture.isNull()) {
        return false;
    }
    for (std::int32_t y = 0; y < height; ++y) {
        const std::int32_t sourceRow = (flip && channels == 3) ? height - 1 - y : y;
        const std::uint8_t* source = pixels + static_cast<std::size_t>(sourceRow) * width * channels;
        std::uint8_t* target = picture.scanLine(y);
        if (channels == 3) {
            for (std::int32_t x = 0; x < width; ++x) {
                target[4 * x] = source[3 * x];
                target[4 * x + 1] = source[3 * x + 1];
                target[4 * x + 2] = source[3 * x + 2];
                target[4 * x + 3] = 255;
            }
        } else {
            std::memcpy(target, source, static_cast<std::size_t>(width) * channels);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture) || bytes.isEmpty()) {
        return false;
    }
    om::RefPtr<omData> block(new omData());
    std::uint8_t* target = block->allocate(static_cast<std::uint64_t>(bytes.size()));
    if (target == nullptr) {
        return false;
    }
    std::memcpy(target, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    holder = block;
    return true;
}

bool omDataToImage(const omData* data, om::RefPtr<ilKVMemoryImg>& holder) {
    PngHeader header;
    if (data == nullptr || data->length() == 0 || !readHeader(*data, header)) {
        return false;
    }
    int channels = 0;
    QImage::Format format = QImage::Format_Invalid;
    switch (header.colourType) {
    case 0:
        channels = 1;
        format = QImage::Format_Grayscale8;
        break;
    case 2:
    case 6:
        channels = 4;
        format = QImage::Format_RGBA8888;
        break;
    default:
        return false;  // palette and grey with alpha are not library image kinds
    }
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data->data()),
                                               static_cast<qsizetype>(data->length()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    QImage picture;
    if (!reader.read(&picture) || picture.isNull() || picture.width() != header.width ||
        picture.height() != header.height) {
        return false;
    }
    picture = picture.convertToFormat(format);
    if (picture.isNull()) {
        return false;
    }
    // Decoded into a new image: a failure above leaves the holder's image as it was.
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(header.width, header.height, 1, channels, ilUChar,
                                                      ilInterleaved));
    if (image->validate() != 0 || image->pixelData == nullptr) {
        return false;
    }
    auto* pixels = static_cast<std::uint8_t*>(image->pixelData);
    const std::size_t rowBytes = static_cast<std::size_t>(header.width) * channels;
    for (std::int32_t y = 0; y < header.height; ++y) {
        std::memcpy(pixels + y * rowBytes, picture.constScanLine(y), rowBytes);
    }
    holder = image;
    return true;
}
