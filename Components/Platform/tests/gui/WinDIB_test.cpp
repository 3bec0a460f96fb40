// Off-screen DIB sections: headers per depth, palettes, drawing and BMP files.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

#include "Base/MemoryHooks.h"
#include "Platform/MarchingAntsPhase.h"
#include "Platform/WinDIB.h"

using namespace native;

namespace {

// A table gives the header fields that omCreateDIBSection must fill in for each depth. The 8-bit
// colour cube is then checked twice, in the header's colour table and in a palette object made
// from the section.
TEST(WinDIB, HeadersPerDepth) {
    struct Case {
        int32_t depth;
        DWORD compression;
        DWORD colorsUsed;
        // Expected red, green and blue masks; a case whose first mask is 0 skips the mask check.
        DWORD masks[3];
    };
    const Case cases[] = {
        {1, BI_RGB, 0, {}},   {4, BI_RGB, 16, {}},
        {8, BI_RGB, 256, {}}, {16, BI_BITFIELDS, 0, {0x7c00, 0x03e0, 0x001f}},
        {24, BI_RGB, 0, {}},  {32, BI_RGB, 0, {0xff0000, 0x00ff00, 0x0000ff}},
    };
    for (const Case& c : cases) {
        BITMAPINFO* header = nullptr;
        void* bits = nullptr;
        // The caller gets two things to release: the section through DeleteObject and the header
        // through omFree.
        HBITMAP section = omCreateDIBSection(7, 5, c.depth, &header, &bits);
        ASSERT_NE(section, nullptr) << c.depth;
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(header->bmiHeader.biSize, 40u);
        EXPECT_EQ(header->bmiHeader.biHeight, 5);  // bottom-up rows
        EXPECT_EQ(header->bmiHeader.biBitCount, c.depth);
        EXPECT_EQ(header->bmiHeader.biCompression, c.compression) << c.depth;
        EXPECT_EQ(header->bmiHeader.biClrUsed, c.colorsUsed) << c.depth;
        // Four bytes are counted for each pixel at every depth, so this is an upper bound: 8-bit
        // rows of 7 pixels pad to 8 bytes and would need only 40 of the 140.
        EXPECT_EQ(header->bmiHeader.biSizeImage, 7u * 5u * 4u);
        if (c.masks[0] != 0) {
            DWORD masks[3];
            // The masks are three DWORDs stored where a colour table would begin.
            std::memcpy(masks, dibColorTable(header), sizeof masks);
            EXPECT_EQ(std::vector<DWORD>(masks, masks + 3), std::vector<DWORD>(c.masks, c.masks + 3))
                << c.depth;
        }
        // With BI_BITFIELDS the palette is the three masks, 12 bytes; otherwise it is 4 bytes a
        // colour, so 64 at 4 bits. The 32-bit case stores masks under BI_RGB, and its size still
        // follows the colour count.
        EXPECT_EQ(omDIBPaletteSize(header),
                  c.compression == BI_BITFIELDS ? 12u : 4u * omDIBColorCount(header));
        EXPECT_TRUE(DeleteObject(section));
        omFree(header);
    }
    // The colour cube of 8-bit sections.
    BITMAPINFO* header = nullptr;
    // The bits pointer may be null when only the header is wanted.
    HBITMAP section = omCreateDIBSection(2, 2, 8, &header, nullptr);
    const RGBQUAD* cube = dibColorTable(header);
    // Nine is 00 001 001 in binary: 1 in each three-bit field, which have steps of 32, and 0 in
    // the two-bit blue field. Entry 255 has every field full: 7 × 32 = 224 and 3 × 64 = 192.
    EXPECT_EQ((std::vector<int>{cube[9].rgbRed, cube[9].rgbGreen, cube[9].rgbBlue}),
              (std::vector<int>{32, 32, 0}));
    EXPECT_EQ((std::vector<int>{cube[255].rgbRed, cube[255].rgbGreen, cube[255].rgbBlue}),
              (std::vector<int>{224, 224, 192}));
    HPALETTE palette = omPaletteFromSection(section);
    PALETTEENTRY entry;
    // PALETTEENTRY begins with red and RGBQUAD with blue, so equal values here show that the
    // channels were converted and not copied byte for byte.
    ASSERT_EQ(GetPaletteEntries(palette, 255, 1, &entry), 1u);
    EXPECT_EQ((std::vector<int>{entry.peRed, entry.peGreen, entry.peBlue}),
              (std::vector<int>{224, 224, 192}));
    DeleteObject(palette);
    DeleteObject(section);
    omFree(header);
}

TEST(WinDIB, ReferencesAndTheDrawingHandle) {
    // The count covers more than this object, so the test compares with its starting value instead
    // of a fixed number.
    const int open = openDrawDibCount();
    void* bits = nullptr;
    auto* dib = new omWinDIB(32, 4, 3, &bits);
    ASSERT_NE(bits, nullptr);
    // A new object is not yet retained; the caller must retain it before a release can end it.
    EXPECT_EQ(dib->refCount, 0);
    EXPECT_EQ(openDrawDibCount(), open + 1);
    dib->release();  // a count of 0: nothing happens
    dib->retain();
    dib->setUseGDIBlit(true);
    // The bounds are bottom-up, so top is the height, 3.
    EXPECT_EQ(dib->bounds().top, 3);
    EXPECT_EQ(dib->bounds().right, 4);
    // The count drops from 1 to 0 and the object goes away with its drawing handle; dib is invalid
    // from here on.
    dib->release();
    EXPECT_EQ(openDrawDibCount(), open);  // closed also after switching to GDI blits
}

// Both drawing paths copy the source rectangle of the section into a target section, rows kept.
TEST(WinDIB, DrawingCopiesTheRectangle) {
    for (bool gdi : {false, true}) {
        void* bits = nullptr;
        auto* dib = new omWinDIB(32, 4, 4, &bits);
        dib->retain();
        auto* pixels = static_cast<uint32_t*>(bits);
        for (int i = 0; i < 16; ++i) {
            // The low byte holds the pixel's own memory index, so a copied pixel tells where it
            // came from. The checks below compare this byte alone.
            pixels[i] = 0xff000000u | static_cast<uint32_t>(i);  // memory row 0 is the bottom row
        }
        dib->setUseGDIBlit(gdi);
        BITMAPINFO* targetHeader = nullptr;
        void* targetBits = nullptr;
        HBITMAP target = omCreateDIBSection(4, 4, 32, &targetHeader, &targetBits);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, target);
        // The top-left 2 × 2 (memory rows 3 and 2) to the bottom-right corner (memory rows 1 and 0).
        EXPECT_TRUE(dib->draw(dc, 2, 2, 0, 0, 2, 2)) << gdi;
        const auto* out = static_cast<const uint32_t*>(targetBits);
        EXPECT_EQ(out[2] & 0xff, 8u) << gdi;   // memory row 0, x 2 ← memory row 2, x 0
        EXPECT_EQ(out[7] & 0xff, 13u) << gdi;  // memory row 1, x 3 ← memory row 3, x 1
        // Index 12 is the target's top-left pixel, which keeps the zero that the new section
        // started with.
        EXPECT_EQ(out[12], 0u) << gdi;         // outside the rectangle
        // GDI requires a bitmap to be out of its device context before it is deleted, so the old
        // object goes back first.
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(target);
        omFree(targetHeader);
        dib->release();
    }
}

TEST(WinDIB, OutlinesMoveWithTheMarchingAntsPhase) {
    // Draws one dashed line at the given phase and returns, for each of the 40 columns, whether it
    // is white.
    auto line = [](float phase) {
        void* bits = nullptr;
        auto* dib = new omWinDIB(32, 40, 3, &bits);
        dib->retain();
        HDC screen = GetDC(nullptr);
        // The phase is a global and must be set before the line is drawn. The end of the test puts
        // it back to 0 for the tests that follow.
        gdiMarchingAntsPhase = phase;
        // A y of 1.5 is the centre of the middle of three rows, the same row whether counted from
        // the top or the bottom.
        const float points[] = {0.0f, 1.5f, 40.0f, 1.5f};
        const uint8_t red[4] = {255, 0, 0, 255};
        dib->drawPolyline(screen, points, 2, red, 1, true);
        ReleaseDC(nullptr, screen);
        // The middle memory row: white where a dash is, red between.
        std::vector<bool> white;
        const auto* row = static_cast<const uint8_t*>(bits) + 40 * 4;
        for (int x = 0; x < 40; ++x) {
            // Bytes are in B, G, R, A order. Red leaves blue and green at 0, so both at 255 mean
            // white.
            white.push_back(row[4 * x] == 255 && row[4 * x + 1] == 255);
        }
        EXPECT_EQ(row[4 * 39 + 3], 255);
        // row points into the section's memory, so it is read before this release.
        dib->release();
        return white;
    };
    const std::vector<bool> still = line(0), moved = line(3);
    EXPECT_NE(still, moved);
    // The edges of a pattern of six white and six red pixels: 0 to 5 white, 6 to 11 red, white
    // again from 12.
    EXPECT_TRUE(still[0] && still[5] && !still[6] && !still[11] && still[12]);
    gdiMarchingAntsPhase = 0;
}

TEST(WinDIB, BmpFilesWrittenAndReadBack) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("picture.bmp").toStdString();
    // An 8-bit packed DIB from a section of the colour cube, rows of 3 pixels padded to 4 bytes.
    BITMAPINFO* header = nullptr;
    void* bits = nullptr;
    HBITMAP section = omCreateDIBSection(3, 2, 8, &header, &bits);
    // The fourth byte of each row is padding. The length is given as a number because the literal
    // contains zero bytes.
    std::memcpy(bits, "\x09\x00\xff\x00\x01\x02\x03\x00", 8);
    HPALETTE cube = omCreateColorCubePalette();
    HGLOBAL packed = omPackedDIBFromBitmap(section, cube);
    // The palette can go at once, since the packed block carries its own colour table.
    DeleteObject(cube);
    ASSERT_NE(packed, nullptr);
    ASSERT_TRUE(omWritePackedDIBAsBMP(path.c_str(), packed));

    HGLOBAL read = omReadPackedDIB(path.c_str());
    ASSERT_NE(read, nullptr);
    // Equal sizes are required first, or the comparison below could run past the shorter block.
    ASSERT_EQ(GlobalSize(read), GlobalSize(packed));
    EXPECT_EQ(0, std::memcmp(GlobalLock(read), GlobalLock(packed), GlobalSize(read)));
    // Pixels follow the 40-byte header and 256 colours of 4 bytes each.
    const auto* pixels = static_cast<const uint8_t*>(GlobalLock(read)) + 40 + 1024;
    EXPECT_EQ(pixels[0], 9);  // the cube entry comes back as itself
    EXPECT_EQ(pixels[2], 255);
    GlobalUnlock(read);
    GlobalUnlock(packed);

    // The file is a BMP another reader accepts: header fields as a plain parser sees them.
    QProcess python;
    // The script reads both headers as little-endian fields, checks the file size and the pixel
    // offset of 1078, and prints width, height, bit count and colours used. It needs python3 on
    // the path.
    python.start("python3", {"-c",
                             "import struct,sys\n"
                             "d=open(sys.argv[1],'rb').read()\n"
                             "t,size,_,_,off=struct.unpack('<2sIHHI',d[:14])\n"
                             "h=struct.unpack('<IiiHHIIiiII',d[14:54])\n"
                             "assert t==b'BM' and size==len(d) and off==14+40+1024, (t,size,len(d),off)\n"
                             "print(h[1],h[2],h[4],h[9])\n",
                             QString::fromStdString(path)});
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(), "3 2 8 256");

    // The file loads as a section of its own depth.
    HBITMAP loaded = nullptr;
    HPALETTE palette = nullptr;
    ASSERT_TRUE(omLoadBMPFile(reinterpret_cast<const char16_t*>(QString::fromStdString(path).utf16()),
                              &loaded, &palette));
    DIBSECTION ds;
    // GetObject returns the size of a DIBSECTION only for a DIB section; for other bitmaps it
    // fills in just the smaller BITMAP.
    ASSERT_EQ(GetObject(loaded, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 8);
    EXPECT_EQ(static_cast<const uint8_t*>(ds.dsBm.bmBits)[0], 9);
    DeleteObject(loaded);
    DeleteObject(palette);

    // A truncated file is refused, and so is one whose offset points into its header.
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The complete contents are kept, so that the second broken file differs from the good one in
    // its offset alone.
    QByteArray bytes = file.readAll();
    file.resize(bytes.size() - 1);
    file.close();
    EXPECT_EQ(omReadPackedDIB(path.c_str()), nullptr);
    // Bytes 10 to 13 are the little-endian pixel offset; 20 lies inside the info header, which
    // covers bytes 14 to 53.
    bytes[10] = 20;
    bytes[11] = bytes[12] = bytes[13] = 0;
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    EXPECT_EQ(omReadPackedDIB(path.c_str()), nullptr);
    EXPECT_EQ(omReadPackedDIB((path + ".missing").c_str()), nullptr);

    GlobalFree(read);
    GlobalFree(packed);
    DeleteObject(section);
    omFree(header);
}

TEST(WinDIB, PremultiplyAndTextAndTheDeviceDependentForm) {
    BITMAPINFO* header = nullptr;
    void* bits = nullptr;
    HBITMAP section = omCreateDIBSection(2, 1, 32, &header, &bits);
    std::memcpy(bits, "\xff\x80\x40\x80\x10\x20\x30\x00", 8);
    omPremultiplySection(section);
    const auto* p = static_cast<const uint8_t*>(bits);
    // Colours are multiplied by alpha / 255 and alpha is kept: 255 × 128 / 255 = 128 and 128 × 128
    // / 255 ≈ 64. The second pixel has alpha 0, so its colour becomes 0.
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3], p[4], p[7]}),
              (std::vector<int>{128, 64, 32, 128, 0, 0}));

    HDC screen = GetDC(nullptr);
    omDrawTextOnSection(section, screen, u"", 0, 0, 0);  // nothing for empty text
    BITMAPINFO* textHeader = nullptr;
    void* textBits = nullptr;
    HBITMAP text = omCreateDIBSection(60, 30, 32, &textHeader, &textBits);
    // On a white background, text pixels show as a blue byte below 128. The test asks only for
    // more than five of them, because the glyph shapes depend on the font.
    std::memset(textBits, 0xff, 60 * 30 * 4);
    omDrawTextOnSection(text, screen, u"Ag", 2, 2, 2);
    int dark = 0;
    for (int i = 0; i < 60 * 30; ++i) {
        dark += static_cast<const uint8_t*>(textBits)[4 * i] < 128 ? 1 : 0;
    }
    EXPECT_GT(dark, 5);
    EXPECT_TRUE(omTestDrawDib(screen));
    ReleaseDC(nullptr, screen);

    // A device-dependent bitmap of the display becomes a 24-bit packed DIB.
    HBITMAP ddb = CreateCompatibleBitmap(screen, 5, 2);
    HGLOBAL packed = omPackedDIBFromBitmap(ddb, nullptr);
    ASSERT_NE(packed, nullptr);
    BITMAPINFOHEADER h;
    std::memcpy(&h, GlobalLock(packed), sizeof h);
    GlobalUnlock(packed);
    EXPECT_EQ(h.biBitCount, 24);
    // Five pixels of 3 bytes make 15, padded to 16 for each of the two rows. No colour table
    // stands between the header and the pixels at 24 bits.
    EXPECT_EQ(h.biSizeImage, 16u * 2u);
    EXPECT_EQ(GlobalSize(packed), 40u + 32u);
    GlobalFree(packed);
    DeleteObject(ddb);
    DeleteObject(text);
    DeleteObject(section);
    omFree(textHeader);
    omFree(header);
}

}  // namespace
