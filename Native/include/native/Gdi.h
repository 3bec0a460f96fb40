#pragma once
// Device-independent bitmaps, device contexts and palettes: the off-screen drawing surfaces of the
// program's native windows. A DIB section is a block of pixels with the header record that describes it
// (the same bytes that BMP files and clipboard bitmaps carry); a device context draws into the section
// selected into it, or into a window's surface. The display is true-colour: palettes are data that are
// selected and realised without effect.
//
// Main thread only, like the windows that use it (the handle tables are locked, the objects are not).

#include <cstdint>

#include "native/Types.h"

namespace native {

struct GdiObject;  // bitmaps and palettes
struct DeviceContext;
using HGDIOBJ = GdiObject*;
using HBITMAP = GdiObject*;
using HPALETTE = GdiObject*;
using HDC = DeviceContext*;
using COLORREF = DWORD;  // 0x00BBGGRR
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
inline constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
using HANDLE = void*;

using BYTE = std::uint8_t;
using WORD = std::uint16_t;

// The header records, byte for byte as files and the clipboard store them (little-endian).
#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;  // "BM" = 19778
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // positive: rows bottom-up; negative: top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct BITMAPCOREHEADER {
    DWORD bcSize;  // 12
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};
static_assert(sizeof(BITMAPCOREHEADER) == 12);

struct RGBQUAD {
    BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};

// A header followed by its colour table or bit masks. Allocated at the size the table needs; reach the
// table through dibColorTable, never past bmiColors[0].
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

inline RGBQUAD* dibColorTable(BITMAPINFO* info) {
    return reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(info) + info->bmiHeader.biSize);
}

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

struct PALETTEENTRY {
    BYTE peRed, peGreen, peBlue, peFlags;
};

// A logical palette: version, count and that many entries (allocated at its full size).
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr WORD BMP_FILE_TYPE = 0x4D42;  // "BM"

// Raster operation and stretch modes.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

// GetDeviceCaps indices and answers.
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int RASTERCAPS = 38;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int DT_RASPRINTER = 2;
inline constexpr int RC_BITBLT = 0x0001;
inline constexpr int RC_PALETTE = 0x0100;
inline constexpr int RC_DI_BITMAP = 0x0080;
inline constexpr int RC_STRETCHBLT = 0x0800;
inline constexpr int RC_STRETCHDIB = 0x2000;

// Stock objects.
inline constexpr int DEFAULT_PALETTE = 15;

// LoadImageW.
inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT LR_LOADFROMFILE = 0x0010;
inline constexpr UINT LR_DEFAULTSIZE = 0x0040;
inline constexpr UINT LR_CREATEDIBSECTION = 0x2000;

// Limits that every header read from outside data is held to (files, clipboard, other processes):
// the canvas limits of the program.
inline constexpr std::int64_t kMaxBitmapSide = 30000;
inline constexpr std::int64_t kMaxBitmapArea = 100000000;
// The largest BMP file a bitmap within those limits needs: the headers, a full colour table and
// 32-bit pixels with their row padding.
inline constexpr std::int64_t kMaxBmpFileBytes = 14 + 40 + 1024 + kMaxBitmapArea * 4 + 4 * kMaxBitmapSide;

// Where the parts of a packed DIB (header, colour table or masks, pixels) lie, as checked by
// checkPackedDib.
struct PackedDibLayout {
    BITMAPINFOHEADER header;        // as read, with biClrUsed and biSizeImage filled in
    std::uint32_t colorCount = 0;   // entries of the colour table (0 above 8 bits)
    std::uint32_t tableBytes = 0;   // colour table or the three masks
    std::uint64_t stride = 0;       // bytes per row, a multiple of 4
    std::uint64_t pixelBytes = 0;   // stride × rows
    std::uint64_t pixelOffset = 0;  // from the start of the block
};

// Checks a packed DIB of `size` bytes before any field is used: a 40-byte header; planes 1; width above
// 0 and height not 0, within the limits above; 1, 4, 8, 16, 24 or 32 bits; BI_RGB, or BI_BITFIELDS at
// 16 or 32 bits; colours used at most 2^bits and 256; and header, table and pixels inside the block,
// the pixels at pixelOffset when it is not 0 (it must lie past the table), else right after the table.
// Sizes are computed in 64 bits. False for anything else.
bool checkPackedDib(const void* block, std::uint64_t size, PackedDibLayout* layout,
                    std::uint64_t pixelOffset = 0);

// Checks BMP file bytes: the 14-byte file header with the type "BM" and a pixel offset that is 0 or
// lies past the file header, then a packed DIB (checkPackedDib) with its pixels at that offset. The
// layout counts from the end of the file header, where the packed DIB starts.
bool checkBmpFile(const void* bytes, std::uint64_t size, PackedDibLayout* layout);

// Device contexts. GetDC(nullptr) is the screen: it answers device queries, and what is drawn into it
// goes nowhere (the layer has no screen surface of its own). A memory DC draws into the bitmap
// selected into it.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
bool DeleteDC(HDC dc);
// Selects a bitmap into a memory DC (a bitmap is selected into at most one DC); answers the previous
// one, or null on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
bool DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int which);
// The colour text is drawn in; answers the previous one (CLR_INVALID for a dead DC). The controls
// read what a WM_CTLCOLOR* handler set.
COLORREF SetTextColor(HDC dc, COLORREF color);
int GetDeviceCaps(HDC dc, int index);
int SetStretchBltMode(HDC dc, int mode);
// The bitmap selected into a memory DC, or null.
HBITMAP currentBitmap(HDC dc);

// DIB sections: pixels zero-filled, owned by the section. 16- and 32-bit sections with masks keep them.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// A device-dependent bitmap of the display's format (32 bits per pixel), zero-filled.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// BITMAP (any bitmap) or DIBSECTION (sections only) by the size asked for; a palette answers its entry
// count as a WORD. Bytes written, 0 on failure.
int GetObject(HGDIOBJ object, int bytes, void* out);
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
// Scan lines of a bitmap in the format of info's header (bits null: fills in the header only). Depths
// up to 8 take the colours of the DC's selected palette (nearest entry) and write that colour table.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
// A bitmap from a BMP file (LR_LOADFROMFILE): a DIB section of the file's depth and colours.
HANDLE LoadImageW(HANDLE instance, const char16_t* name, UINT type, int width, int height, UINT flags);

// Palettes.
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE CreateHalftonePalette(HDC dc);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool forceBackground);
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);

// Copies between DCs; the stretching forms scale the source rectangle onto the destination rectangle
// (smoothly in HALFTONE mode).
bool BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                DWORD rop);
// Draws DIB pixels given as header and bits; answers the number of scan lines drawn, 0 on failure.
int StretchDIBits(HDC dest, int x, int y, int width, int height, int sx, int sy, int sw, int sh,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

}  // namespace native
