/*
 * Turns a picture into a palette of up to 256 colours and writes it through giflib to a QIODevice.
 * encodeGif converts to ARGB32, lets buildPalette choose the colours and one index per pixel, pads
 * the table to a power of two and then emits the screen, an optional transparency block and the
 * rows, in the order the format demands. giflib reaches the device through writeBytes, which notes
 * a refusal in the shared Output so that it can be told from giflib's own errors at the end.
 */
#include "Native/image/GifEncoder.h"

#include <gif_lib.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace native::Gdiplus {

namespace {

// Lives on encodeGif's stack and must outlast the GifFileType that points to it.
struct Output {
    QIODevice* device;
    bool failed = false;
};

int writeBytes(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<Output*>(gif->UserData);
    // After one failed or short write nothing more is sent, as later bytes would follow a gap.
    // giflib takes a count other than the one it asked for as an error.
    if (out->failed || out->device->write(reinterpret_cast<const char*>(bytes), count) != count) {
        out->failed = true;
        return 0;
    }
    return count;
}

// Bits of a colour table that holds count entries (giflib wants 2 to 256 entries, a power of two).
int tableBits(int count) {
    // Starts at 1 for the minimum of two entries. For 5 colours it stops at 3, a table of 8.
    int bits = 1;
    while ((1 << bits) < count) {
        ++bits;
    }
    return bits;
}

struct Palette {
    std::vector<GifColorType> colors;
    std::vector<GifByteType> indices;  // one per pixel, rows top-down
    int transparent = -1;
};

// The exact colours when they fit, else a median-cut reduction of the opaque pixels; false when giflib
// cannot reduce them.
bool buildPalette(const QImage& image, Palette& out) {
    const int width = image.width(), height = image.height();
    const size_t count = size_t(width) * size_t(height);
    // These zeros are placeholders; the last loop sets every index.
    out.indices.assign(count, 0);
    std::vector<uint32_t> opaque;  // 0x00RRGGBB of each opaque pixel, in pixel order
    opaque.reserve(count);
    bool anyTransparent = false;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (qAlpha(row[x]) < 128) {
                anyTransparent = true;
            } else {
                opaque.push_back(row[x] & 0xFFFFFFu);
            }
        }
    }
    // Transparency takes one entry, so that the indices still end at 255 and fit a byte.
    const size_t room = anyTransparent ? 255 : 256;
    std::unordered_map<uint32_t, GifByteType> exact;
    for (const uint32_t c : opaque) {
        // One colour too many settles that the exact palette is impossible, so counting stops
        // there.
        if (exact.size() > room) {
            break;
        }
        exact.emplace(c, GifByteType(0));
    }
    std::vector<GifByteType> opaqueIndex(opaque.size());
    if (exact.size() <= room) {
        // The colours get their index here, in the map's iteration order, which is not the order
        // of the pixels.
        for (auto& [c, index] : exact) {
            index = GifByteType(out.colors.size());
            out.colors.push_back({GifByteType(c >> 16), GifByteType(c >> 8), GifByteType(c)});
        }
        for (size_t i = 0; i < opaque.size(); ++i) {
            opaqueIndex[i] = exact[opaque[i]];
        }
    } else {
        std::vector<GifByteType> r(opaque.size()), g(opaque.size()), b(opaque.size());
        for (size_t i = 0; i < opaque.size(); ++i) {
            r[i] = GifByteType(opaque[i] >> 16);
            g[i] = GifByteType(opaque[i] >> 8);
            b[i] = GifByteType(opaque[i]);
        }
        // Goes in as the number of colours wanted and comes back as the number giflib produced.
        int size = int(room);
        out.colors.assign(room, GifColorType{0, 0, 0});
        // One row of the opaque pixels: giflib reduces any buffer of width × height colours.
        if (GifQuantizeBuffer(unsigned(opaque.size()), 1, &size, r.data(), g.data(), b.data(), opaqueIndex.data(),
                              out.colors.data()) != GIF_OK) {
            return false;
        }
        out.colors.resize(size_t(size));
    }
    if (anyTransparent) {
        // The transparent entry follows the real colours: with 3 of them it gets index 3.
        out.transparent = int(out.colors.size());
        out.colors.push_back({0, 0, 0});
    }
    // A picture of one colour, or one that is fully transparent, has a single entry so far.
    if (out.colors.size() < 2) {
        out.colors.resize(2, GifColorType{0, 0, 0});
    }
    // opaqueIndex has no entries for transparent pixels, so next advances on opaque ones alone.
    // This works because both loops visit the pixels in the same order.
    size_t next = 0;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            out.indices[size_t(y) * width + x] =
                qAlpha(row[x]) < 128 ? GifByteType(out.transparent) : opaqueIndex[next++];
        }
    }
    return true;
}

}  // namespace

Status encodeGif(const QImage& source, QIODevice* device) {
    if (source.isNull() || device == nullptr || source.width() > 65535 || source.height() > 65535) {
        return InvalidParameter;
    }
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        return OutOfMemory;
    }
    Palette palette;
    if (!buildPalette(image, palette)) {
        return OutOfMemory;
    }
    const int bits = tableBits(int(palette.colors.size()));
    // giflib refuses a colour map whose size is not a power of two.
    palette.colors.resize(size_t(1) << bits, GifColorType{0, 0, 0});

    Output output{device};
    int error = 0;
    GifFileType* gif = EGifOpen(&output, writeBytes, &error);
    if (gif == nullptr) {
        return OutOfMemory;
    }
    // Selects GIF89a, the version that has the transparency block.
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(1 << bits, palette.colors.data());
    bool ok = map != nullptr && EGifPutScreenDesc(gif, image.width(), image.height(), bits, 0, map) == GIF_OK;
    if (ok && palette.transparent >= 0) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.UserInputFlag = false;
        control.DelayTime = 0;
        control.TransparentColor = palette.transparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < image.height(); ++y) {
        ok = EGifPutLine(gif, palette.indices.data() + size_t(y) * image.width(), image.width()) == GIF_OK;
    }
    // Closing writes the trailer and frees the file record and the screen's colour map.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    // The screen descriptor took its own copy of the map, so this one is still ours to free.
    GifFreeMapObject(map);
    // Checked first because a refused write also makes the giflib calls fail, which would
    // otherwise be reported as OutOfMemory.
    if (output.failed) {
        return Win32Error;
    }
    return ok ? Ok : OutOfMemory;
}

}  // namespace native::Gdiplus
