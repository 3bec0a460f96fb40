#pragma once
// Off-screen device-independent bitmaps: the buffers that the native windows draw into and copy to the
// screen, with the helpers around them (sections with their headers and palettes, outlines and text
// drawn into a section, BMP files read and written as packed DIBs). The display is true colour:
// palettes are built and selected as data and change nothing. Main thread only.

#include <cstdint>

#include "Base/Stopwatch.h"
#include "native/DrawDib.h"
#include "native/Gdi.h"
#include "native/GlobalMemory.h"

// A DIB section shared by reference counting; deleted only through release().
class omWinDIB {
public:
    // A section of the depth and size; bits receives its pixel memory (null when it cannot be made).
    // The reference count starts at 0: the creator retains it at once.
    omWinDIB(int32_t bitDepth, int32_t width, int32_t height, void** bits);
    omWinDIB(const omWinDIB&) = delete;
    omWinDIB& operator=(const omWinDIB&) = delete;

    void retain() { ++refCount; }
    // Nothing at a count of 0 or less; the release that reaches 0 deletes the object.
    void release();

    void setUseGDIBlit(bool on) { useGDIBlit = on; }
    void setBenchmark(bool on) { benchmark = on; }
    // Copies the source rectangle (top-down coordinates) to the same-sized destination rectangle.
    bool draw(native::HDC dc, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t width, int32_t height);
    bool drawRect(native::HDC dc, const native::RECT& rect);
    bool drawAt(native::HDC dc, const native::RECT& destination);
    // Selection outlines: lines (or the closed polygon) of width 1 in the colour (R, G, B, A bytes),
    // without smoothing; dashed 1 draws white dashes 6 on, 6 off over them, moving with the canvas's
    // marching-ants phase when animated.
    void drawPolyline(native::HDC dc, const float* points, int32_t count, const uint8_t* color,
                      int32_t dashed, bool animated);
    void drawPolygon(native::HDC dc, const float* points, int32_t count, const uint8_t* color, int32_t dashed,
                     bool animated);
    // Left 0, top height, right width, bottom 0.
    native::RECT bounds() const;
    // The pixel values of a 32-bit section as unsigned decimal numbers, row by row, on the standard output.
    void dumpPixels() const;

    native::HBITMAP section = nullptr;
    native::BITMAPINFO* header = nullptr;  // from omMalloc, owned
    void* bits = nullptr;
    native::HDRAWDIB drawDib = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitDepth = 0;
    bool useGDIBlit = false;
    bool benchmark = false;
    bool ownsSection = true;
    omStopwatch stopwatch;
    int32_t refCount = 0;

private:
    ~omWinDIB();
    void drawOutline(native::HDC dc, const float* points, int32_t count, const uint8_t* color, int32_t dashed,
                     bool animated, bool closed);
};

// A section of the size and depth with the header of its depth (40-byte header, then the colour table
// or masks: 1 bit black and white, 4 bits the 16-colour table, 8 bits the colour cube, 16 bits 5-5-5
// masks with BI_BITFIELDS, 32 bits the masks with BI_RGB); header receives the header (from omMalloc,
// the caller's). Null on failure, with the line "Error %d" on the standard error.
native::HBITMAP omCreateDIBSection(int32_t width, int32_t height, int32_t bitDepth,
                                   native::BITMAPINFO** header, void** bits);
// The 256-colour cube: red (i mod 8) × 32, green ((i ÷ 8) mod 8) × 32, blue (i ÷ 64) × 64.
native::HPALETTE omCreateColorCubePalette();
// The colour cube above 8 bits per pixel, else a palette of the section's colour table.
native::HPALETTE omPaletteFromSection(native::HBITMAP section);
uint32_t omDIBColorCount(const void* header);
uint32_t omDIBPaletteSize(const void* header);
// The section's header, masks and colour table (the cube above 8 bits), from omMalloc.
native::BITMAPINFO* omDIBInfoFromSection(native::HBITMAP section);
// A packed DIB of the bitmap at 1, 4, 8 or 24 bits per pixel, colours through the palette (the default
// palette when null).
native::HGLOBAL omPackedDIBFromBitmap(native::HBITMAP bitmap, native::HPALETTE palette);
bool omStretchDIBSection(native::HDC dc, native::HBITMAP section, int32_t x, int32_t y, int32_t width,
                         int32_t height, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
bool omDrawDIBSectionInRect(native::HDC dc, native::HBITMAP section, const native::RECT& rect);
bool omLoadBMPFile(const char16_t* path, native::HBITMAP* section, native::HPALETTE* palette);
// A BMP file as a packed DIB: checked against the file before use (native::checkPackedDib); null for
// anything else, a short file included.
native::HGLOBAL omReadPackedDIB(const char* path);
native::HGLOBAL omReadFileToGlobal(const char* path);
// Writes the 14-byte file header and the block; the file is replaced only when all of it was written.
bool omWritePackedDIBAsBMP(const char* path, native::HGLOBAL dib);
bool omWriteGlobalToFile(const char* path, native::HGLOBAL block);
void omDrawDashedPolyline(native::HBITMAP section, native::HDC dc, const float* points, int32_t count);
void omDrawOutlinedPolygon(native::HBITMAP section, native::HDC dc, const float* points, int32_t count);
void omDrawTextOnSection(native::HBITMAP section, native::HDC dc, const char16_t* text, int32_t length,
                         int32_t x, int32_t y);
// 32-bit sections: every colour byte becomes (int)(byte × alpha × 0.003921569).
void omPremultiplySection(native::HBITMAP section);
bool omTestDrawDib(native::HDC dc);
