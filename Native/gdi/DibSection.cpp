// DIB sections and the checked reading of packed DIB headers.
#include <QFile>

#include <cstdlib>
#include <cstring>

#include "Native/gdi/GdiObjects.h"
#include "native/Constants.h"
#include "native/LastError.h"

namespace native {

namespace {

// Checks bitmap headers, builds bitmaps from them and presents their pixels as QImages.
// checkHeader is the common gate: the sizes it works out are what checkPackedDib, wrapDib and
// CreateDIBSection use for their bounds, copies and allocations. Loading a file runs from
// LoadImageW through checkBmpFile and checkPackedDib to CreateDIBSection, and the pixels are
// copied last. memoryImage then gives either a view that shares the bitmap's memory or, for
// layouts with no matching Qt format, a converted copy. Both keep rows in memory order and leave
// bottomUp to the caller.
bool standardMasks(const BitmapObject& b, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    if (b.header().biCompression != BI_BITFIELDS) {
        return false;
    }
    std::uint32_t masks[3];
    // With BI_BITFIELDS the three channel masks take the place of the colour table, right after
    // the header; checkHeader reserves 12 bytes for them.
    std::memcpy(masks, b.info.data() + sizeof(BITMAPINFOHEADER), sizeof masks);
    return masks[0] == red && masks[1] == green && masks[2] == blue;
}

// The header fields, checked against the limits; the sizes of the table and the pixels.
bool checkHeader(const BITMAPINFOHEADER& h, PackedDibLayout* out) {
    // Only the plain info header is accepted; longer header variants have another biSize and fail
    // here.
    if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biPlanes != 1) {
        return false;
    }
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return false;
    }
    const bool bitfields = h.biCompression == BI_BITFIELDS;
    // Bit masks are allowed for 16 and 32 bits only, so the other depths never need a mask check
    // later.
    if (h.biCompression != BI_RGB && !(bitfields && (bits == 16 || bits == 32))) {
        return false;
    }
    const std::int64_t width = h.biWidth;
    // Widened before negating, because the lowest 32-bit value has no positive 32-bit counterpart;
    // as 64 bits it becomes a large number that the side limit can refuse.
    const std::int64_t rows = h.biHeight < 0 ? -std::int64_t{h.biHeight} : std::int64_t{h.biHeight};
    if (width <= 0 || rows == 0 || width > kMaxBitmapSide || rows > kMaxBitmapSide ||
        width * rows > kMaxBitmapArea) {
        return false;
    }
    const std::uint32_t maxColors = bits <= 8 ? (1u << bits) : 256u;
    if (h.biClrUsed > maxColors) {
        return false;
    }
    out->header = h;
    // For depths up to 8 a count of 0 means the full table: 4 bits give 16 colours and 64 table
    // bytes. Deeper bitmaps may carry an optional table, and with masks the count is 0.
    out->colorCount =
        bits <= 8 ? (h.biClrUsed != 0 ? h.biClrUsed : 1u << bits) : (bitfields ? 0 : h.biClrUsed);
    out->tableBytes = bitfields ? 12u : out->colorCount * 4u;
    // Rounds each row up to 4 bytes: 33 pixels at 1 bit give (33 + 31) / 32 = 2 words, so 8 bytes.
    out->stride = static_cast<std::uint64_t>((bits * width + 31) / 32) * 4;
    out->pixelBytes = out->stride * static_cast<std::uint64_t>(rows);
    // Writes the implied count into the header copy, so code that reads it later need not know the
    // meaning of 0.
    if (bits <= 8 && out->header.biClrUsed == 0) {
        out->header.biClrUsed = out->colorCount;
    }
    if (out->header.biSizeImage == 0) {
        out->header.biSizeImage = static_cast<DWORD>(out->pixelBytes);
    }
    return true;
}

void* allocatePixels(std::uint64_t bytes) {
    // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes become 128. The
    // block must be released with std::free, as ~BitmapObject does.
    const std::uint64_t rounded = (bytes + 63) / 64 * 64;
    void* bits = std::aligned_alloc(64, rounded);
    if (bits != nullptr) {
        std::memset(bits, 0, rounded);
    }
    return bits;
}

// Converts rows of any checked layout into premultiplied ARGB32 (for 4-bit pixels and unusual masks).
QImage convertedImage(const BitmapObject& b) {
    QImage out(b.width, b.height, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) {
        return out;
    }
    // Without BI_BITFIELDS, 16-bit pixels are 5-5-5 and 32-bit pixels have 8 bits per channel;
    // masks stored in the bitmap replace these defaults.
    std::uint32_t masks[3] = {0x7c00, 0x03e0, 0x001f};
    if (b.bitCount == 32) {
        masks[0] = 0xff0000;
        masks[1] = 0xff00;
        masks[2] = 0xff;
    }
    if (b.header().biCompression == BI_BITFIELDS) {
        std::memcpy(masks, b.info.data() + sizeof(BITMAPINFOHEADER), sizeof masks);
    }
    auto channel = [](std::uint32_t value, std::uint32_t mask) -> std::uint32_t {
        // A zero mask has no lowest bit to find and would make max 0, a division by zero; the
        // channel reads as 0 instead.
        if (mask == 0) {
            return 0;
        }
        // Shifts the channel down and scales it to 0 to 255. For mask 0x07e0 and value 0x0400,
        // shift is 5, max is 63 and the field is 32, which gives 32 * 255 / 63 = 129.
        const int shift = __builtin_ctz(mask);
        const std::uint32_t max = mask >> shift;
        return ((value & mask) >> shift) * 255u / max;
    };
    const RGBQUAD* colors = b.colors();
    const std::uint32_t colorCount = b.colorCount();
    for (int32_t row = 0; row < b.height; ++row) {
        const std::uint8_t* in = b.bits + row * b.stride;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
        for (int32_t x = 0; x < b.width; ++x) {
            if (b.bitCount == 4) {
                // Two pixels share a byte, the even one in the high half: x = 3 reads the low half
                // of byte 1.
                const std::uint32_t index = (x & 1) ? (in[x / 2] & 0x0f) : (in[x / 2] >> 4);
                // The table may be shorter than 16 colours, so an index past its end becomes black
                // instead of reading beyond it.
                const RGBQUAD c = index < colorCount ? colors[index] : RGBQUAD{0, 0, 0, 0};
                line[x] = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
            } else {
                // Starts at zero because a 16-bit pixel fills only two of the four bytes.
                std::uint32_t v = 0;
                std::memcpy(&v, in + x * (b.bitCount / 8), b.bitCount / 8);
                line[x] = qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]));
            }
        }
    }
    return out;
}

}  // namespace

BitmapObject::~BitmapObject() {
    // Pixels wrapped from a caller, or held by the default bitmap, have ownsBits false and are
    // left alone.
    if (ownsBits) {
        std::free(bits);
    }
}

bool checkBmpFile(const void* bytes, std::uint64_t size, PackedDibLayout* layout) {
    BITMAPFILEHEADER header;
    if (bytes == nullptr || size < sizeof header) {
        return false;
    }
    // Copied out because the bytes may not be aligned for direct access through the struct.
    std::memcpy(&header, bytes, sizeof header);
    // The file counts the offset from its own start; 0 puts the pixels right after the table.
    const std::uint64_t offset = header.bfOffBits > sizeof header ? header.bfOffBits - sizeof header : 0;
    // A non-zero offset that points inside the file header also comes out as 0 above; it is
    // refused here so that it is not taken for the default. With the 14-byte file header,
    // bfOffBits = 54 gives 40, the end of an info header without a table.
    if (header.bfType != BMP_FILE_TYPE || (header.bfOffBits != 0 && offset == 0)) {
        return false;
    }
    return checkPackedDib(static_cast<const std::uint8_t*>(bytes) + sizeof header, size - sizeof header,
                          layout, offset);
}

// Succeeds only if the header, the table and all pixel rows fit within size. The layout may
// already be partly filled in when the result is false.
bool checkPackedDib(const void* block, std::uint64_t size, PackedDibLayout* layout,
                    std::uint64_t pixelOffset) {
    if (block == nullptr || layout == nullptr || size < sizeof(BITMAPINFOHEADER)) {
        return false;
    }
    BITMAPINFOHEADER header;
    std::memcpy(&header, block, sizeof header);
    if (!checkHeader(header, layout)) {
        return false;
    }
    const std::uint64_t tableEnd = sizeof(BITMAPINFOHEADER) + layout->tableBytes;
    // The pixels may start after a gap but not inside the table.
    if (pixelOffset != 0 && pixelOffset < tableEnd) {
        return false;
    }
    layout->pixelOffset = pixelOffset != 0 ? pixelOffset : tableEnd;
    // The offset is compared with size before the subtraction, which would otherwise wrap in
    // unsigned arithmetic and let an oversized block pass.
    return tableEnd <= size && layout->pixelOffset <= size &&
           layout->pixelBytes <= size - layout->pixelOffset;
}

// No buffer size is passed, so the caller must guarantee that the table follows the header and
// that bits holds stride times height bytes. The pixels are borrowed and must outlive out.
bool wrapDib(const BITMAPINFO* info, const void* bits, BitmapObject* out) {
    PackedDibLayout layout;
    if (info == nullptr || bits == nullptr || !checkHeader(info->bmiHeader, &layout)) {
        return false;
    }
    out->width = layout.header.biWidth;
    out->height = layout.header.biHeight < 0 ? -layout.header.biHeight : layout.header.biHeight;
    out->bottomUp = layout.header.biHeight > 0;
    out->bitCount = layout.header.biBitCount;
    out->stride = static_cast<std::int64_t>(layout.stride);
    // The const is cast away to fit the field; a wrapped bitmap is meant to be read, as
    // StretchDIBits does by using it as a source.
    out->bits = static_cast<std::uint8_t*>(const_cast<void*>(bits));
    out->ownsBits = false;
    out->dibSection = true;
    const auto* table = reinterpret_cast<const std::uint8_t*>(info) + sizeof(BITMAPINFOHEADER);
    out->info.resize(sizeof(BITMAPINFOHEADER) + layout.tableBytes);
    // Stores the checked header copy, in which the colour count and image size are already filled
    // in.
    std::memcpy(out->info.data(), &layout.header, sizeof(BITMAPINFOHEADER));
    std::memcpy(out->info.data() + sizeof(BITMAPINFOHEADER), table, layout.tableBytes);
    return true;
}

// A returned view does not own its pixels, so it must not be used after the bitmap is gone, and
// painting on it changes the bitmap directly.
QImage memoryImage(const BitmapObject& b) {
    const bool plain = b.header().biCompression == BI_RGB;
    switch (b.bitCount) {
        case 32:
            if (plain || standardMasks(b, 0xff0000, 0xff00, 0xff)) {
                // The fourth byte of each pixel is taken as alpha, with the colours already
                // multiplied by it.
                return QImage(b.bits, b.width, b.height, b.stride, QImage::Format_ARGB32_Premultiplied);
            }
            break;
        // No mask test is needed, as checkHeader refuses BI_BITFIELDS at this depth.
        case 24:
            return QImage(b.bits, b.width, b.height, b.stride, QImage::Format_BGR888);
        case 16:
            if (plain || standardMasks(b, 0x7c00, 0x03e0, 0x001f)) {
                return QImage(b.bits, b.width, b.height, b.stride, QImage::Format_RGB555);
            }
            if (standardMasks(b, 0xf800, 0x07e0, 0x001f)) {
                return QImage(b.bits, b.width, b.height, b.stride, QImage::Format_RGB16);
            }
            break;
        case 8:
        case 1: {
            QImage view(b.bits, b.width, b.height, b.stride,
                        b.bitCount == 8 ? QImage::Format_Indexed8 : QImage::Format_Mono);
            // Every index must name a colour: the table is padded with black.
            QList<QRgb> table(b.bitCount == 8 ? 256 : 2, qRgb(0, 0, 0));
            for (std::uint32_t i = 0; i < b.colorCount() && i < static_cast<std::uint32_t>(table.size());
                 ++i) {
                table[i] = qRgb(b.colors()[i].rgbRed, b.colors()[i].rgbGreen, b.colors()[i].rgbBlue);
            }
            view.setColorTable(table);
            return view;
        }
        default:
            break;
    }
    // Reached by 4-bit pixels and by 16-bit or 32-bit pixels with other masks.
    return convertedImage(b);
}

// The output pointer is cleared first, so it is null after every failure. On success it points
// into memory the bitmap holds, valid until the object is deleted.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
    if (bits != nullptr) {
        *bits = nullptr;
    }
    PackedDibLayout layout;
    if (info == nullptr || !checkHeader(info->bmiHeader, &layout)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* bitmap = new BitmapObject;
    bitmap->width = layout.header.biWidth;
    bitmap->height = layout.header.biHeight < 0 ? -layout.header.biHeight : layout.header.biHeight;
    bitmap->bottomUp = layout.header.biHeight > 0;
    bitmap->bitCount = layout.header.biBitCount;
    bitmap->stride = static_cast<std::int64_t>(layout.stride);
    bitmap->dibSection = true;
    // The section keeps the caller's header fields (only the table size is implied by them).
    BITMAPINFOHEADER header = info->bmiHeader;
    // The image size stays as the caller gave it, possibly 0; GetObject works it out when asked.
    header.biClrUsed = layout.header.biClrUsed;
    bitmap->info.resize(sizeof(BITMAPINFOHEADER) + layout.tableBytes);
    std::memcpy(bitmap->info.data(), &header, sizeof header);
    // Reads tableBytes past the header, so info must include its whole table or its three masks.
    std::memcpy(bitmap->info.data() + sizeof header,
                reinterpret_cast<const std::uint8_t*>(info) + sizeof header, layout.tableBytes);
    bitmap->bits = static_cast<std::uint8_t*>(allocatePixels(layout.pixelBytes));
    if (bitmap->bits == nullptr) {
        // The bitmap is not registered yet, so no handle to it exists and a plain delete is
        // enough.
        delete bitmap;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    registerObject(bitmap);
    if (bits != nullptr) {
        *bits = bitmap->bits;
    }
    return bitmap;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    BITMAPINFO info{};
    // A positive height makes the bitmap bottom-up. checkHeader judges the size, so a width of 0
    // or less gives null.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HBITMAP handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    if (BitmapObject* bitmap = bitmapFromHandle(handle)) {
        // Makes GetObject report a plain BITMAP with no pixel pointer, even for a buffer big
        // enough for a DIBSECTION.
        bitmap->dibSection = false;
    }
    return handle;
}

// Returns the number of bytes written, or 0 on failure. A palette gives its entry count as 2
// bytes; a bitmap gives a DIBSECTION when it is a section and the buffer is large enough, and
// otherwise a BITMAP.
int GetObject(HGDIOBJ object, int bytes, void* out) {
    if (out == nullptr) {
        return 0;
    }
    if (PaletteObject* palette = paletteFromHandle(object)) {
        if (bytes < 2) {
            return 0;
        }
        const auto count = static_cast<WORD>(palette->entries.size());
        std::memcpy(out, &count, 2);
        return 2;
    }
    const BitmapObject* bitmap = bitmapFromHandle(object);
    if (bitmap == nullptr || bytes < static_cast<int>(sizeof(BITMAP))) {
        return 0;
    }
    DIBSECTION ds{};
    ds.dsBm = {0,
               bitmap->width,
               bitmap->height,
               static_cast<LONG>(bitmap->stride),
               1,
               static_cast<WORD>(bitmap->bitCount),
               bitmap->dibSection ? bitmap->bits : nullptr};
    if (bitmap->dibSection && bytes >= static_cast<int>(sizeof(DIBSECTION))) {
        ds.dsBmih = bitmap->header();
        // The sign tells the row order, positive for bottom-up, while the height in dsBm is always
        // positive.
        ds.dsBmih.biHeight = bitmap->bottomUp ? bitmap->height : -bitmap->height;
        if (ds.dsBmih.biSizeImage == 0) {
            ds.dsBmih.biSizeImage = static_cast<DWORD>(bitmap->stride * bitmap->height);
        }
        if (bitmap->header().biCompression == BI_BITFIELDS) {
            std::memcpy(ds.dsBitfields, bitmap->info.data() + sizeof(BITMAPINFOHEADER),
                        sizeof ds.dsBitfields);
        }
        std::memcpy(out, &ds, sizeof ds);
        return sizeof ds;
    }
    std::memcpy(out, &ds.dsBm, sizeof ds.dsBm);
    return sizeof ds.dsBm;
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors) {
    const BitmapObject* bitmap = bitmapFromHandle(currentBitmap(dc));
    if (bitmap == nullptr || colors == nullptr || start >= bitmap->colorCount()) {
        return 0;
    }
    // For a table of 16 colours, start 14 and count 5, n is 2.
    const UINT n = std::min(count, bitmap->colorCount() - start);
    std::memcpy(colors, bitmap->colors() + start, n * sizeof(RGBQUAD));
    return n;
}

HANDLE LoadImageW(HANDLE, const char16_t* name, UINT type, int, int, UINT flags) {
    if (name == nullptr || type != IMAGE_BITMAP || (flags & LR_LOADFROMFILE) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    QFile file(QString::fromUtf16(name));
    // The size is tested before readAll, so an oversized file is not brought into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBmpFileBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const QByteArray data = file.readAll();
    PackedDibLayout layout;
    if (!checkBmpFile(data.constData(), static_cast<std::uint64_t>(data.size()), &layout)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto* dib = reinterpret_cast<const std::uint8_t*>(data.constData()) + sizeof(BITMAPFILEHEADER);
    // The extra RGBQUAD keeps the buffer as large as a BITMAPINFO, which includes one colour, even
    // when there is no table.
    std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + layout.tableBytes + sizeof(RGBQUAD));
    // The checked header goes in rather than the file's own, with counts filled in, so
    // CreateDIBSection arrives at the same table and pixel sizes.
    std::memcpy(info.data(), &layout.header, sizeof(BITMAPINFOHEADER));
    std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), dib + sizeof(BITMAPINFOHEADER), layout.tableBytes);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        // checkBmpFile has shown that this range lies within the file, and the section was
        // allocated for at least pixelBytes.
        std::memcpy(bits, dib + layout.pixelOffset, layout.pixelBytes);
    }
    return bitmap;
}

}  // namespace native
