#include "Platform/WinDIB.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Base/MemoryHooks.h"
#include "Platform/MarchingAntsPhase.h"
#include "native/Gdiplus.h"
#include "native/LastError.h"

using namespace native;

namespace {

// The 16-colour table of 4-bit sections: red, green, blue.
constexpr uint8_t kSixteenColors[16][3] = {
    {0, 0, 0},     {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0}, {128, 0, 128},
    {128, 128, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 255},     {0, 255, 0}, {0, 255, 255},
    {255, 0, 0},   {255, 0, 255},   {255, 255, 0},   {255, 255, 255},
};

PALETTEENTRY cubeEntry(int i) {
    return {static_cast<BYTE>((i % 8) * 32), static_cast<BYTE>(((i / 8) % 8) * 32),
            static_cast<BYTE>((i / 64) * 64), 0};
}

HPALETTE paletteOf(const std::vector<PALETTEENTRY>& entries) {
    std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(bytes.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(entries.size());
    std::memcpy(bytes.data() + offsetof(LOGPALETTE, palPalEntry), entries.data(),
                entries.size() * sizeof(PALETTEENTRY));
    return CreatePalette(palette);
}

BITMAPINFOHEADER headerOf(const void* header) {
    BITMAPINFOHEADER h{};
    std::memcpy(&h, header, sizeof h);
    return h;
}

// A whole file's bytes, or false (a file larger than the packed DIBs of the canvas limits is refused).
bool readFile(const char* path, QByteArray* bytes) {
    QFile file(QString::fromUtf8(path != nullptr ? path : ""));
    if (path == nullptr || !file.open(QIODevice::ReadOnly) || file.size() > kMaxBmpFileBytes) {
        return false;
    }
    *bytes = file.readAll();
    return bytes->size() == file.size();
}

HGLOBAL globalOf(const char* data, uint64_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block != nullptr && size > 0) {
        std::memcpy(GlobalLock(block), data, size);
        GlobalUnlock(block);
    }
    return block;
}

bool writeFile(const char* path, const void* prefix, uint64_t prefixSize, HGLOBAL block) {
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    const uint64_t size = GlobalSize(block);
    if (path == nullptr || (bytes == nullptr && size > 0)) {
        GlobalUnlock(block);
        return false;
    }
    QSaveFile file(QString::fromUtf8(path));
    bool ok = file.open(QIODevice::WriteOnly);
    ok = ok &&
         (prefixSize == 0 || file.write(static_cast<const char*>(prefix), prefixSize) == qint64(prefixSize));
    ok = ok && (size == 0 || file.write(bytes, static_cast<qint64>(size)) == qint64(size));
    GlobalUnlock(block);
    return ok && file.commit();
}

// use(memory) with the section selected into a memory DC compatible with dc; false, without the call,
// when the section cannot be selected.
template <class Use>
bool withSectionSelected(HBITMAP section, HDC dc, Use use) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, section);
    const bool done = previous != nullptr && use(memory);
    if (previous != nullptr) {
        SelectObject(memory, previous);
    }
    DeleteDC(memory);
    return done;
}

// Draws lines or a polygon into the section selected into a memory DC compatible with the target.
template <class Draw>
void drawIntoSection(HBITMAP section, HDC dc, Draw draw) {
    withSectionSelected(section, dc, [&](HDC memory) {
        Gdiplus::Graphics graphics(memory);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeNone);
        draw(graphics);
        return true;
    });
}

std::vector<Gdiplus::PointF> pointsOf(const float* points, int32_t count) {
    std::vector<Gdiplus::PointF> out;
    for (int32_t i = 0; points != nullptr && i < count; ++i) {
        out.push_back({points[2 * i], points[2 * i + 1]});
    }
    return out;
}

constexpr float kDashes[2] = {6, 6};

}  // namespace

omWinDIB::omWinDIB(int32_t depth, int32_t w, int32_t h, void** pixels)
    : width(w), height(h), bitDepth(depth) {
    section = omCreateDIBSection(w, h, depth, &header, &bits);
    if (pixels != nullptr) {
        *pixels = bits;
    }
    drawDib = DrawDibOpen();
}

omWinDIB::~omWinDIB() {
    if (bits != nullptr && ownsSection) {
        DeleteObject(section);
        omFree(header);
    }
    if (drawDib != nullptr) {
        DrawDibClose(drawDib);
    }
}

void omWinDIB::release() {
    if (refCount <= 0) {
        return;
    }
    if (--refCount == 0) {
        delete this;
    }
}

bool omWinDIB::draw(HDC dc, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h) {
    if (benchmark) {
        stopwatch.reset();
        stopwatch.start();
    }
    bool drawn;
    if (!useGDIBlit) {
        drawn = header != nullptr &&
                DrawDibDraw(drawDib, dc, x, y, w, h, &header->bmiHeader, bits, sx, sy, w, h, DDF_SAME_HDC);
    } else {
        // The halftone palette is made once and kept for the rest of the run.
        static const HPALETTE halftone = CreateHalftonePalette(dc);
        SetStretchBltMode(dc, HALFTONE);
        SelectPalette(dc, halftone, true);
        RealizePalette(dc);
        drawn = withSectionSelected(section, dc, [&](HDC memory) {
            return StretchBlt(dc, x, y, w, h, memory, sx, sy, w, h, SRCCOPY);
        });
    }
    if (benchmark) {
        const double seconds = stopwatch.stop();
        std::printf("Draw rate is %f Megapixels @ %d bpp/s\n",
                    static_cast<double>(width) * height / (seconds * 1000000.0),
                    header != nullptr ? header->bmiHeader.biBitCount : 0);
    }
    if (!drawn) {
        std::printf("Drawing pixels FAILED!\n\n");
    }
    return drawn;
}

bool omWinDIB::drawRect(HDC dc, const RECT& rect) {
    return draw(dc, rect.left, rect.top, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

bool omWinDIB::drawAt(HDC dc, const RECT& destination) {
    return draw(dc, destination.left, destination.top, 0, 0, destination.right - destination.left,
                destination.bottom - destination.top);
}

void omWinDIB::drawOutline(HDC dc, const float* points, int32_t count, const uint8_t* color, int32_t dashed,
                           bool animated, bool closed) {
    if (section == nullptr || color == nullptr || count < 2) {
        return;
    }
    const std::vector<Gdiplus::PointF> line = pointsOf(points, count);
    drawIntoSection(section, dc, [&](Gdiplus::Graphics& graphics) {
        Gdiplus::Pen pen(Gdiplus::Color(color[3], color[0], color[1], color[2]), 1.0f);
        closed ? graphics.DrawPolygon(&pen, line.data(), count)
               : graphics.DrawLines(&pen, line.data(), count);
        if (dashed == 1) {
            Gdiplus::Pen dashes(Gdiplus::Color(color[3], 255, 255, 255), 1.0f);
            dashes.SetDashPattern(kDashes, 2);
            if (animated) {
                dashes.SetDashOffset(gdiMarchingAntsPhase);
            }
            closed ? graphics.DrawPolygon(&dashes, line.data(), count)
                   : graphics.DrawLines(&dashes, line.data(), count);
        }
    });
}

void omWinDIB::drawPolyline(HDC dc, const float* points, int32_t count, const uint8_t* color, int32_t dashed,
                            bool animated) {
    drawOutline(dc, points, count, color, dashed, animated, false);
}

void omWinDIB::drawPolygon(HDC dc, const float* points, int32_t count, const uint8_t* color, int32_t dashed,
                           bool animated) {
    drawOutline(dc, points, count, color, dashed, animated, true);
}

RECT omWinDIB::bounds() const {
    return {0, height, width, 0};
}

void omWinDIB::dumpPixels() const {
    if (bitDepth != 32 || bits == nullptr) {
        return;
    }
    const auto* pixels = static_cast<const uint32_t*>(bits);
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t value = pixels[static_cast<int64_t>(row) * width + x];
            if (x == 0) {
                std::printf("\n%u", static_cast<unsigned>(value));
            } else {
                std::printf("%u ", static_cast<unsigned>(value));
            }
        }
    }
    std::printf("\n");
}

HBITMAP omCreateDIBSection(int32_t width, int32_t height, int32_t bitDepth, BITMAPINFO** header,
                           void** bits) {
    if (header != nullptr) {
        *header = nullptr;
    }
    if (bits != nullptr) {
        *bits = nullptr;
    }
    // What follows the 40-byte header, by depth.
    uint32_t colors = 0, masks = 0;
    if (bitDepth == 16 || bitDepth == 32) {
        masks = 3;
    } else if (bitDepth <= 8 && bitDepth > 0) {
        colors = 1u << bitDepth;
    }
    const size_t size = sizeof(BITMAPINFOHEADER) + 4 * (colors + masks);
    auto* info = static_cast<BITMAPINFO*>(omMalloc(size));
    if (info == nullptr) {
        return nullptr;
    }
    std::memset(info, 0, size);
    info->bmiHeader = {sizeof(BITMAPINFOHEADER),
                       width,
                       height,
                       1,
                       static_cast<WORD>(bitDepth),
                       BI_RGB,
                       static_cast<DWORD>(int64_t{width} * height * 4),
                       0,
                       0,
                       0,
                       0};
    auto* table = reinterpret_cast<uint8_t*>(info) + sizeof(BITMAPINFOHEADER);
    auto setColor = [&](uint32_t i, uint8_t r, uint8_t g, uint8_t b) {
        const RGBQUAD quad{b, g, r, 0};
        std::memcpy(table + 4 * i, &quad, 4);
    };
    auto setMasks = [&](DWORD r, DWORD g, DWORD b) {
        const DWORD values[3] = {r, g, b};
        std::memcpy(table, values, sizeof values);
    };
    if (bitDepth == 1) {
        setColor(1, 255, 255, 255);
    } else if (bitDepth == 4) {
        info->bmiHeader.biClrUsed = 16;
        for (uint32_t i = 0; i < 16; ++i) {
            setColor(i, kSixteenColors[i][0], kSixteenColors[i][1], kSixteenColors[i][2]);
        }
    } else if (bitDepth == 8) {
        info->bmiHeader.biClrUsed = 256;
        for (int i = 0; i < 256; ++i) {
            const PALETTEENTRY e = cubeEntry(i);
            setColor(static_cast<uint32_t>(i), e.peRed, e.peGreen, e.peBlue);
        }
    } else if (bitDepth == 16) {
        info->bmiHeader.biCompression = BI_BITFIELDS;
        setMasks(0x7c00, 0x03e0, 0x001f);
    } else if (bitDepth == 32) {
        setMasks(0xff0000, 0x00ff00, 0x0000ff);  // present, not used: the compression stays BI_RGB
    }
    HDC screen = GetDC(nullptr);
    HBITMAP section = CreateDIBSection(screen, info, DIB_RGB_COLORS, bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (section == nullptr) {
        std::fprintf(stderr, "Error: Error %d\n", static_cast<int>(GetLastError()));
        omFree(info);
        return nullptr;
    }
    if (header != nullptr) {
        *header = info;
    } else {
        omFree(info);
    }
    return section;
}

HPALETTE omCreateColorCubePalette() {
    std::vector<PALETTEENTRY> entries;
    for (int i = 0; i < 256; ++i) {
        entries.push_back(cubeEntry(i));
    }
    return paletteOf(entries);
}

HPALETTE omPaletteFromSection(HBITMAP section) {
    DIBSECTION ds;
    if (GetObject(section, sizeof ds, &ds) != static_cast<int>(sizeof ds)) {
        return nullptr;
    }
    const int bits = ds.dsBm.bmPlanes * ds.dsBm.bmBitsPixel;
    if (bits > 8) {
        return omCreateColorCubePalette();
    }
    std::vector<RGBQUAD> colors(size_t{1} << bits);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, section);
    GetDIBColorTable(memory, 0, static_cast<UINT>(colors.size()), colors.data());
    SelectObject(memory, previous);
    DeleteDC(memory);
    std::vector<PALETTEENTRY> entries;
    for (const RGBQUAD& c : colors) {
        entries.push_back({c.rgbRed, c.rgbGreen, c.rgbBlue, 0});
    }
    return paletteOf(entries);
}

uint32_t omDIBColorCount(const void* header) {
    if (header == nullptr) {
        return 0;
    }
    DWORD size;
    std::memcpy(&size, header, sizeof size);
    WORD bitCount;
    if (size == sizeof(BITMAPINFOHEADER)) {
        const BITMAPINFOHEADER h = headerOf(header);
        if (h.biClrUsed != 0) {
            return h.biClrUsed;
        }
        bitCount = h.biBitCount;
    } else {
        BITMAPCOREHEADER core;
        std::memcpy(&core, header, sizeof core);
        bitCount = core.bcBitCount;
    }
    return bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
}

uint32_t omDIBPaletteSize(const void* header) {
    if (header == nullptr) {
        return 0;
    }
    DWORD size;
    std::memcpy(&size, header, sizeof size);
    if (size == sizeof(BITMAPINFOHEADER)) {
        return headerOf(header).biCompression == BI_BITFIELDS ? 12 : 4 * omDIBColorCount(header);
    }
    return 3 * omDIBColorCount(header);
}

BITMAPINFO* omDIBInfoFromSection(HBITMAP section) {
    DIBSECTION ds;
    if (GetObject(section, sizeof ds, &ds) != static_cast<int>(sizeof ds)) {
        return nullptr;
    }
    const int bits = ds.dsBmih.biBitCount;
    const bool bitfields = ds.dsBmih.biCompression == BI_BITFIELDS;
    const uint32_t colors = bits <= 8 ? (1u << bits) : 256;
    const size_t size = sizeof(BITMAPINFOHEADER) + (bitfields ? 12 : 0) + 4 * colors;
    auto* info = static_cast<BITMAPINFO*>(omMalloc(size));
    if (info == nullptr) {
        return nullptr;
    }
    std::memset(info, 0, size);
    info->bmiHeader = ds.dsBmih;
    auto* after = reinterpret_cast<uint8_t*>(info) + sizeof(BITMAPINFOHEADER);
    if (bitfields) {
        std::memcpy(after, ds.dsBitfields, 12);
        after += 12;
    }
    auto* table = reinterpret_cast<RGBQUAD*>(after);
    if (bits <= 8) {
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(memory, section);
        GetDIBColorTable(memory, 0, colors, table);
        SelectObject(memory, previous);
        DeleteDC(memory);
    } else {
        info->bmiHeader.biClrUsed = 256;
        for (int i = 0; i < 256; ++i) {
            const PALETTEENTRY e = cubeEntry(i);
            table[i] = {e.peBlue, e.peGreen, e.peRed, 0};
        }
    }
    return info;
}

HGLOBAL omPackedDIBFromBitmap(HBITMAP bitmap, HPALETTE palette) {
    BITMAP bm;
    if (GetObject(bitmap, sizeof bm, &bm) < static_cast<int>(sizeof bm)) {
        return nullptr;
    }
    const int planeBits = bm.bmPlanes * bm.bmBitsPixel;
    const WORD bits = planeBits <= 1 ? 1 : planeBits <= 4 ? 4 : planeBits <= 8 ? 8 : 24;
    const uint32_t colors = bits <= 8 ? (1u << bits) : 0;
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 4 * colors + 4, 0);
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    bi->bmiHeader = {sizeof(BITMAPINFOHEADER), bm.bmWidth, bm.bmHeight, 1, bits, BI_RGB, 0, 0, 0, 0, 0};

    HDC screen = GetDC(nullptr);
    HPALETTE used = palette != nullptr ? palette : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    HPALETTE previous = SelectPalette(screen, used, false);
    RealizePalette(screen);
    GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), nullptr, bi, DIB_RGB_COLORS);
    if (bi->bmiHeader.biSizeImage == 0) {
        bi->bmiHeader.biSizeImage =
            static_cast<DWORD>((int64_t{bits} * bm.bmWidth + 31) / 32 * 4 * bm.bmHeight);
    }
    const uint64_t headerBytes = sizeof(BITMAPINFOHEADER) + 4 * colors;
    HGLOBAL block = GlobalAlloc(GHND, headerBytes + bi->bmiHeader.biSizeImage);
    auto* out = static_cast<uint8_t*>(GlobalLock(block));
    bool ok = out != nullptr;
    if (ok) {
        ok = GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), out + headerBytes, bi,
                       DIB_RGB_COLORS) == bm.bmHeight;
        std::memcpy(out, info.data(), headerBytes);
        GlobalUnlock(block);
    }
    if (previous != nullptr) {
        SelectPalette(screen, previous, false);
    }
    ReleaseDC(nullptr, screen);
    if (!ok) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

bool omStretchDIBSection(HDC dc, HBITMAP section, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    HPALETTE palette = nullptr, previous = nullptr;
    if ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0) {
        palette = omPaletteFromSection(section);
        previous = SelectPalette(dc, palette, true);
        RealizePalette(dc);
    }
    bool drawn;
    if (GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY) {
        drawn = withSectionSelected(section, dc, [&](HDC memory) {
            return StretchBlt(dc, x, y, width, height, memory, sx, sy, sw, sh, SRCCOPY);
        });
    } else {
        // Printers take the pixels with their header.
        DIBSECTION ds;
        BITMAPINFO* info = omDIBInfoFromSection(section);
        drawn = info != nullptr && GetObject(section, sizeof ds, &ds) == static_cast<int>(sizeof ds) &&
                StretchDIBits(dc, x, y, width, height, sx, sy, sw, sh, ds.dsBm.bmBits, info, DIB_RGB_COLORS,
                              SRCCOPY) != 0;
        omFree(info);
    }
    if (palette != nullptr) {
        SelectPalette(dc, previous, true);
        DeleteObject(palette);
    }
    return drawn;
}

bool omDrawDIBSectionInRect(HDC dc, HBITMAP section, const RECT& rect) {
    BITMAP bm;
    if (GetObject(section, sizeof bm, &bm) < static_cast<int>(sizeof bm)) {
        return false;
    }
    return omStretchDIBSection(dc, section, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, 0, 0, bm.bmWidth, bm.bmHeight);
}

bool omLoadBMPFile(const char16_t* path, HBITMAP* section, HPALETTE* palette) {
    if (section == nullptr) {
        return false;
    }
    *section = static_cast<HBITMAP>(LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0,
                                               LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_DEFAULTSIZE));
    if (*section == nullptr) {
        return false;
    }
    if (palette != nullptr) {
        *palette = omPaletteFromSection(*section);
    }
    return true;
}

HGLOBAL omReadPackedDIB(const char* path) {
    QByteArray file;
    PackedDibLayout layout;
    if (!readFile(path, &file) ||
        !checkBmpFile(file.constData(), static_cast<uint64_t>(file.size()), &layout)) {
        return nullptr;
    }
    const char* dib = file.constData() + sizeof(BITMAPFILEHEADER);
    // Header (colours used and image size filled in), colour table, pixels.
    const uint64_t tableEnd = sizeof(BITMAPINFOHEADER) + layout.tableBytes;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, tableEnd + layout.pixelBytes);
    auto* out = static_cast<uint8_t*>(GlobalLock(block));
    if (out == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(out, &layout.header, sizeof(BITMAPINFOHEADER));
    std::memcpy(out + sizeof(BITMAPINFOHEADER), dib + sizeof(BITMAPINFOHEADER), layout.tableBytes);
    std::memcpy(out + tableEnd, dib + layout.pixelOffset, layout.pixelBytes);
    GlobalUnlock(block);
    return block;
}

HGLOBAL omReadFileToGlobal(const char* path) {
    QByteArray file;
    return readFile(path, &file) ? globalOf(file.constData(), static_cast<uint64_t>(file.size())) : nullptr;
}

bool omWritePackedDIBAsBMP(const char* path, HGLOBAL dib) {
    const void* bytes = GlobalLock(dib);
    const uint64_t size = GlobalSize(dib);
    if (bytes == nullptr || size < sizeof(BITMAPINFOHEADER)) {
        GlobalUnlock(dib);
        return false;
    }
    DWORD headerSize;
    std::memcpy(&headerSize, bytes, sizeof headerSize);
    const BITMAPFILEHEADER file{
        BMP_FILE_TYPE, static_cast<DWORD>(size + sizeof(BITMAPFILEHEADER)), 0, 0,
        static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + headerSize + omDIBPaletteSize(bytes))};
    GlobalUnlock(dib);
    return writeFile(path, &file, sizeof file, dib);
}

bool omWriteGlobalToFile(const char* path, HGLOBAL block) {
    return writeFile(path, nullptr, 0, block);
}

void omDrawDashedPolyline(HBITMAP section, HDC dc, const float* points, int32_t count) {
    if (count < 2) {
        return;
    }
    const std::vector<Gdiplus::PointF> line = pointsOf(points, count);
    drawIntoSection(section, dc, [&](Gdiplus::Graphics& graphics) {
        Gdiplus::Pen pen(Gdiplus::Color(255, 0, 0, 0), 1.0f);
        pen.SetDashPattern(kDashes, 2);
        graphics.DrawLines(&pen, line.data(), count);
    });
}

void omDrawOutlinedPolygon(HBITMAP section, HDC dc, const float* points, int32_t count) {
    if (count < 2) {
        return;
    }
    const std::vector<Gdiplus::PointF> line = pointsOf(points, count);
    drawIntoSection(section, dc, [&](Gdiplus::Graphics& graphics) {
        Gdiplus::Pen black(Gdiplus::Color(255, 0, 0, 0), 1.0f);
        graphics.DrawPolygon(&black, line.data(), count);
        Gdiplus::Pen white(Gdiplus::Color(255, 255, 255, 255), 1.0f);
        white.SetDashPattern(kDashes, 2);
        white.SetDashOffset(gdiMarchingAntsPhase);
        graphics.DrawPolygon(&white, line.data(), count);
    });
}

void omDrawTextOnSection(HBITMAP section, HDC dc, const char16_t* text, int32_t length, int32_t x,
                         int32_t y) {
    if (text == nullptr || length == 0 || text[0] == 0) {
        return;
    }
    drawIntoSection(section, dc, [&](Gdiplus::Graphics& graphics) {
        Gdiplus::Font arial(u"Arial", 12, Gdiplus::FontStyleRegular, Gdiplus::UnitPoint);
        const Gdiplus::Font font = arial.GetLastStatus() == Gdiplus::Ok
                                       ? arial
                                       : Gdiplus::Font::genericSansSerif(12, Gdiplus::FontStyleRegular);
        Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
        graphics.DrawString(text, length, &font, {static_cast<float>(x), static_cast<float>(y)}, &black);
    });
}

void omPremultiplySection(HBITMAP section) {
    DIBSECTION ds;
    if (GetObject(section, sizeof ds, &ds) != static_cast<int>(sizeof ds) || ds.dsBm.bmBitsPixel != 32 ||
        ds.dsBm.bmBits == nullptr) {
        return;
    }
    auto* p = static_cast<uint8_t*>(ds.dsBm.bmBits);
    const int64_t count = int64_t{ds.dsBm.bmWidth} * ds.dsBm.bmHeight;
    for (int64_t i = 0; i < count; ++i, p += 4) {
        const double alpha = p[3];
        for (int c = 0; c < 3; ++c) {
            p[c] = static_cast<uint8_t>(static_cast<int>(p[c] * alpha * 0.003921569));
        }
    }
}

bool omTestDrawDib(HDC dc) {
    BITMAPINFO* info = nullptr;
    void* bits = nullptr;
    HBITMAP section = omCreateDIBSection(50, 50, 24, &info, &bits);
    if (section == nullptr) {
        return false;
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, section);
    BitBlt(dc, 120, 120, 50, 50, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
    HDRAWDIB drawDib = DrawDibOpen();
    bool ok = true;
    if (!DrawDibSetPalette(drawDib, nullptr)) {
        std::fprintf(stderr, "Error: DrawDibSetPalette Failed\n");
        ok = false;
    }
    if (!DrawDibDraw(drawDib, dc, 0, 0, 50, 50, &info->bmiHeader, bits, 0, 0, 50, 50, 0)) {
        std::fprintf(stderr, "Error: DrawDibDraw Failed\n");
        ok = false;
    }
    DrawDibClose(drawDib);
    DeleteObject(section);
    omFree(info);
    return ok;
}
