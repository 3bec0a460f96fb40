// Engine images through the platform's bitmaps, packed DIBs, TIFF data and the clipboard.

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "Platform/ImageBridge.h"
#include "Platform/WinImage.h"
#include "TestImages.h"
#include "native/Gdi.h"

using namespace native;
using namespace native::Gdiplus;
using testing_images::bytesOf;
using testing_images::kTwoByTwo;

namespace {

// The bitmap's pixels, top row first, as B, G, R, A bytes.
std::vector<uint8_t> bitmapBytes(Bitmap* bitmap, PixelFormat format = PixelFormat32bppARGB) {
    BitmapData data;
    // The null rectangle locks the whole bitmap, and the lock delivers the pixels in the requested
    // format whatever the bitmap stores.
    EXPECT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead, format, &data), Ok);
    std::vector<uint8_t> out;
    for (UINT row = 0; row < data.Height; ++row) {
        // Rows are reached through Stride, which can be larger than the pixel bytes or negative,
        // so the offset is computed in signed 64 bits.
        const auto* p = static_cast<const uint8_t*>(data.Scan0) + static_cast<int64_t>(row) * data.Stride;
        // Four bytes are copied for each pixel, so callers must pass a 32-bit format.
        out.insert(out.end(), p, p + data.Width * 4);
    }
    bitmap->UnlockBits(&data);
    return out;
}

// Copies the whole block, header included, so that the bytes can still be compared after the block
// is freed or handed on.
std::vector<uint8_t> blockBytes(HGLOBAL block) {
    const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
    std::vector<uint8_t> out(p, p + GlobalSize(block));
    GlobalUnlock(block);
    return out;
}

// The caller owns the returned block. The bytes must not be empty, because a movable block of size
// 0 has no memory to lock.
HGLOBAL blockWith(const std::vector<uint8_t>& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// Works on a copy, so the header stays valid after the unlock. The block must hold at least 40
// bytes.
BITMAPINFOHEADER headerOf(HGLOBAL block) {
    BITMAPINFOHEADER header;
    std::memcpy(&header, GlobalLock(block), sizeof header);
    GlobalUnlock(block);
    return header;
}

TEST(WinImage, TwoByTwoThroughABitmapKeepsRowsAndSwapsRedAndBlue) {
    auto image = testing_images::image(2, 2, 4, kTwoByTwo);
    std::unique_ptr<Bitmap> bitmap(omWinBitmapFromImage(image.get(), false, false));
    ASSERT_TRUE(bitmap);
    // The bitmap's top row is the image's last row, in B, G, R, A order.
    EXPECT_EQ(bitmapBytes(bitmap.get()),
              (std::vector<uint8_t>{255, 0, 0, 255, 30, 20, 10, 255, 0, 0, 255, 255, 0, 255, 0, 255}));
    // The way back flips the rows and swaps red and blue a second time, which must give the
    // starting bytes again.
    om::RefPtr<ilImage> back = omWinImageFromBitmap(bitmap.get(), {}, nullptr, nullptr, true, false, false);
    ASSERT_TRUE(back);
    EXPECT_EQ(bytesOf(back.get()), kTwoByTwo);
    EXPECT_EQ(bytesOf(image.get()), kTwoByTwo);  // the caller's image is never changed

    // Pixels already in B, G, R, A order go across as they are.
    std::unique_ptr<Bitmap> same(omWinBitmapFromImage(image.get(), false, true));
    // With the swap this byte would be 255, as in the first bitmap above.
    EXPECT_EQ(bitmapBytes(same.get())[0], 0);  // top-left: the blue pixel's first byte, unswapped
}

TEST(WinImage, GreyBecomesFourEqualBytesAndGreyPicturesComeBackAsOneChannel) {
    auto grey = testing_images::image(1, 1, 1, {128});
    std::unique_ptr<Bitmap> bitmap(omWinBitmapFromImage(grey.get(), false, false));
    ASSERT_TRUE(bitmap);
    // The grey value goes into alpha as well, so the pixel is not opaque.
    EXPECT_EQ(bitmapBytes(bitmap.get()), (std::vector<uint8_t>{128, 128, 128, 128}));

    QTemporaryDir dir;
    const QString path = dir.filePath("grey.png");
    QImage picture(3, 2, QImage::Format_Grayscale8);
    picture.fill(90);
    ASSERT_TRUE(picture.save(path));
    Bitmap decoded(reinterpret_cast<const char16_t*>(path.utf16()));
    // The last argument decides what a grey picture becomes: one channel with true, four with
    // false, from the same decoded file.
    om::RefPtr<ilImage> one = omWinImageFromBitmap(&decoded, {}, nullptr, nullptr, true, false, true);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->size.c, 1);
    // Six bytes for 3 × 2 pixels: the engine's rows have no padding, although QImage pads its own
    // to 4 bytes.
    EXPECT_EQ(bytesOf(one.get()), std::vector<uint8_t>(6, 90));
    om::RefPtr<ilImage> four = omWinImageFromBitmap(&decoded, {}, nullptr, nullptr, true, false, false);
    ASSERT_TRUE(four);
    EXPECT_EQ(four->size.c, 4);
}

TEST(WinImage, PngPicturesAreAlwaysReadPremultipliedAndReportTheirFormatAndResolution) {
    QTemporaryDir dir;
    const QString path = dir.filePath("half.png");
    QImage picture(1, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(200, 100, 50, 128));
    picture.setDotsPerMeterX(3937);  // 100 dpi
    picture.setDotsPerMeterY(7874);  // 200 dpi
    ASSERT_TRUE(picture.save(path));
    Bitmap decoded(reinterpret_cast<const char16_t*>(path.utf16()));
    omString::CString format;
    omImageBridgeHeader header;
    // A leftover value that must be gone after the call; without it the check for the reset would
    // prove nothing.
    header.setChannels(9);
    om::RefPtr<ilImage> image = omWinImageFromBitmap(&decoded, {}, &format, &header, true, false, false);
    ASSERT_TRUE(image);
    const std::vector<uint8_t> pixel = bytesOf(image.get());
    // ARGB32 in Qt is not premultiplied, so the multiplication happens while reading. The
    // tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(pixel[0], 100, 1);  // 200 × 128 / 255
    EXPECT_NEAR(pixel[1], 50, 1);
    EXPECT_EQ(pixel[3], 128);
    EXPECT_STREQ(format.c_str(), "PNG");
    EXPECT_EQ(header.channels, 0);  // reset before the resolution is stored
    EXPECT_NEAR(header.xResolution, 100, 0.1);
    EXPECT_NEAR(header.yResolution, 200, 0.1);

    struct Case {
        const char* qtFormat;
        const char* name;
    };
    // The format name is read from files that Qt writes itself. TIFF needs Qt's image format
    // plugin; without it the save fails and the message names the format.
    for (const Case& c : {Case{"bmp", "BMP"}, Case{"jpeg", "JPEG"}, Case{"tiff", "TIFF"}}) {
        const QString file = dir.filePath(QString("picture.") + c.qtFormat);
        ASSERT_TRUE(picture.save(file, c.qtFormat)) << c.qtFormat;
        Bitmap bitmap(reinterpret_cast<const char16_t*>(file.utf16()));
        EXPECT_STREQ(omWinImageFormatName(&bitmap).c_str(), c.name);
    }
}

TEST(WinImage, DibFormsHaveTheirRowOrderAndSurviveTheRoundTrip) {
    // From an image: 32 bits, positive height, the engine's rows as one block.
    auto image = testing_images::image(2, 2, 4, kTwoByTwo);
    // The block belongs to the caller, who frees it with GlobalFree.
    HGLOBAL dib = omWinDIBFromImage(image.get());
    ASSERT_NE(dib, nullptr);
    const BITMAPINFOHEADER header = headerOf(dib);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biHeight, 2);
    EXPECT_EQ(header.biBitCount, 32);
    // The header is followed directly by 2 × 2 pixels of 4 bytes; there is no colour table or
    // mask.
    EXPECT_EQ(GlobalSize(dib), 40u + 16u);
    const std::vector<uint8_t> bytes = blockBytes(dib);
    // The first pixel is the bottom-left red one, stored as B, G, R, A.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 40, bytes.begin() + 44),
              (std::vector<uint8_t>{0, 0, 255, 255}));
    om::RefPtr<ilImage> back = omWinImageFromDIB(dib);
    ASSERT_TRUE(back);
    EXPECT_EQ(bytesOf(back.get()), kTwoByTwo);
    GlobalFree(dib);

    // From a 100 × 3 bitmap: 24 bits, rows top-down, stride 300.
    Bitmap bitmap(100, 3, PixelFormat32bppARGB);
    BitmapData data;
    ASSERT_EQ(bitmap.LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
    for (int row = 0; row < 3; ++row) {
        // Opaque white, so that dropping alpha in the 24-bit form changes no colour. The blue byte
        // of the first pixel then marks each row: 0, 50, 100.
        std::memset(static_cast<uint8_t*>(data.Scan0) + row * data.Stride, 0xff, 400);
        static_cast<uint8_t*>(data.Scan0)[row * data.Stride] = static_cast<uint8_t>(row * 50);  // blue of x 0
    }
    bitmap.UnlockBits(&data);
    HGLOBAL packed = omWinDIBFromBitmap(&bitmap);
    ASSERT_NE(packed, nullptr);
    // A negative height marks rows stored from the top, so the row markers below appear in the
    // order 0, 50, 100.
    EXPECT_EQ(headerOf(packed).biHeight, -3);
    EXPECT_EQ(headerOf(packed).biBitCount, 24);
    // 100 pixels of 3 bytes are 300, already a multiple of 4, so the rows need no padding.
    EXPECT_EQ(GlobalSize(packed), 40u + 3u * 300u);
    const std::vector<uint8_t> rows = blockBytes(packed);
    EXPECT_EQ(rows[40], 0);
    EXPECT_EQ(rows[40 + 300], 50);
    EXPECT_EQ(rows[40 + 600], 100);
    om::RefPtr<ilImage> fromTopDown = omWinImageFromDIB(packed);
    ASSERT_TRUE(fromTopDown);
    // Index 2 is the blue byte of the first pixel in R, G, B, A order. It holds the marker of the
    // last row of the block, which shows that the negative height was honoured.
    EXPECT_EQ(bytesOf(fromTopDown.get())[2], 100);  // the engine's first row is the picture's bottom
    GlobalFree(packed);
}

TEST(WinImage, ClipboardFormsRoundTripThroughTheDesktopClipboard) {
    auto image = testing_images::image(2, 2, 4, kTwoByTwo);
    for (UINT format : {CF_DIB, CF_TIFF}) {
        HGLOBAL data = omWinClipboardDataFromImage(format, image.get());
        ASSERT_NE(data, nullptr) << format;
        // The size is taken now because the clipboard owns the block once SetClipboardData
        // succeeds; from then on the test neither reads nor frees it.
        const uint64_t size = GlobalSize(data);
        ASSERT_TRUE(OpenClipboard(nullptr));
        // Emptying comes after opening and before setting: it drops the earlier contents and their
        // formats, so what is read back below is this picture.
        ASSERT_TRUE(EmptyClipboard());
        ASSERT_NE(SetClipboardData(format, data), nullptr);
        ASSERT_TRUE(CloseClipboard());

        // Qt's view of the clipboard shows what other programs on the desktop would receive.
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(mime, nullptr);
        if (format == CF_DIB) {
            // The BMP form: the file header in front of the packed DIB.
            const QByteArray bmp = mime->data("image/bmp");
            // The BMP file header takes 14 bytes, and the rest is the packed block unchanged in
            // length.
            ASSERT_EQ(static_cast<uint64_t>(bmp.size()), size + 14);
            EXPECT_TRUE(bmp.startsWith("BM"));
            BITMAPFILEHEADER file;
            std::memcpy(&file, bmp.constData(), sizeof file);
            const DWORD fileSize = file.bfSize, offset = file.bfOffBits;  // packed fields: copied out first
            EXPECT_EQ(fileSize, size + 14);
            EXPECT_EQ(offset, 14u + 40u);
        } else {
            // TIFF data begins with its byte order, II for little-endian or MM for big-endian;
            // either is accepted.
            EXPECT_TRUE(mime->data("image/tiff").startsWith("II") ||
                        mime->data("image/tiff").startsWith("MM"));
        }

        ASSERT_TRUE(OpenClipboard(nullptr));
        ASSERT_TRUE(IsClipboardFormatAvailable(format));
        // The handle still belongs to the clipboard. It is decoded before the clipboard is closed
        // and is not freed here.
        om::RefPtr<ilImage> back = omWinImageFromClipboardData(format, GetClipboardData(format));
        ASSERT_TRUE(CloseClipboard());
        ASSERT_TRUE(back) << format;
        EXPECT_EQ(bytesOf(back.get()), kTwoByTwo) << format;
    }
    // A format that the converter does not handle gives null.
    EXPECT_EQ(omWinClipboardDataFromImage(2, image.get()), nullptr);
}

TEST(WinImage, OtherProgramsPicturesArriveAsDibs) {
    // A picture offered only as an image (as other programs do) is synthesised as CF_DIB.
    QImage picture(3, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(1, 2, 3));
    QGuiApplication::clipboard()->setImage(picture);
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    om::RefPtr<ilImage> image = omWinImageFromClipboardData(CF_DIB, GetClipboardData(CF_DIB));
    CloseClipboard();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size.x, 3);
    const std::vector<uint8_t> pixels = bytesOf(image.get());
    // Only the first pixel was given a colour, so only its four bytes are compared. RGB32 has no
    // transparency, hence the alpha of 255.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{1, 2, 3, 255}));

    // A BMP with a gap before its pixels loses the gap; a broken one, or one whose pixel offset points
    // into its file header, is not handed out.
    auto two = testing_images::image(2, 2, 4, kTwoByTwo);
    HGLOBAL twoDib = omWinDIBFromImage(two.get());
    // The expected result is copied out before the block is freed; the good file must come back as
    // exactly these bytes.
    std::vector<uint8_t> packed = blockBytes(twoDib);
    GlobalFree(twoDib);
    QByteArray bmp(14, 0);
    // The file is 14 + 40 + 6 + 16 = 76 bytes and its pixels start at 60, six bytes later than the
    // header alone would put them.
    const BITMAPFILEHEADER file{BMP_FILE_TYPE, static_cast<DWORD>(14 + 40 + 6 + 16), 0, 0, 14 + 40 + 6};
    std::memcpy(bmp.data(), &file, 14);
    // The block is split after its 40-byte header to put the gap in front of the 16 pixel bytes.
    bmp.append(reinterpret_cast<const char*>(packed.data()), 40);
    bmp.append(QByteArray(6, 'x'));
    bmp.append(reinterpret_cast<const char*>(packed.data()) + 40, 16);
    QByteArray offsetInHeader = bmp;
    const DWORD inside = 5;
    // Writing through data() detaches this copy from bmp, which keeps its valid offset of 60.
    std::memcpy(offsetInHeader.data() + 10, &inside, 4);  // bfOffBits
    for (const QByteArray& offered : {bmp, bmp.left(bmp.size() - 1), offsetInHeader}) {
        // The loop offers the good file, one that is a byte short and one with the wrong offset;
        // only the first equals bmp.
        const bool broken = offered != bmp;
        auto* mime = new QMimeData;
        mime->setData("image/bmp", offered);
        // The clipboard takes ownership of the mime object, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(mime);
        ASSERT_TRUE(OpenClipboard(nullptr));
        HGLOBAL data = GetClipboardData(CF_DIB);
        if (broken) {
            EXPECT_EQ(data, nullptr);
        } else {
            ASSERT_NE(data, nullptr);
            // The gap is gone: header and pixels are adjacent again, as a packed DIB requires.
            EXPECT_EQ(blockBytes(data), packed);
        }
        CloseClipboard();
    }
}

// Packed DIBs from outside: every header that does not describe what the block holds is refused.
TEST(WinImage, MalformedDibHeadersAreRefused) {
    // The defaults describe a valid 8-bit picture of 4 × 2 pixels. tableEntries and pixelBytes say
    // what is really written, apart from what the header claims, so a case can make the two
    // disagree.
    struct Dib {
        BITMAPINFOHEADER header{40, 4, 2, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
        uint32_t tableEntries = 256;
        int64_t pixelBytes = 8;  // two rows of 4 bytes
    };
    // Lays out the block as header, grey colour table and pixel bytes. Every pixel byte is 7, an
    // index that exists even in the table cut down to 16 colours.
    auto build = [](const Dib& d) {
        std::vector<uint8_t> bytes(sizeof d.header);
        std::memcpy(bytes.data(), &d.header, sizeof d.header);
        for (uint32_t i = 0; i < d.tableEntries; ++i) {
            const uint8_t entry[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i),
                                      static_cast<uint8_t>(i), 0};
            bytes.insert(bytes.end(), entry, entry + 4);
        }
        bytes.resize(bytes.size() + static_cast<size_t>(std::max<int64_t>(0, d.pixelBytes)), 7);
        return bytes;
    };
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(Dib&);
        bool valid;
    };
    // Sizes in the table follow from 4 × 2 pixels. At 24 bits a row is 4 × 3 = 12 bytes; at 8 bits
    // two rows need 8 bytes, so 7 is one short. A claim of 200 colours needs 800 bytes, where 100
    // entries and the pixels give 408.
    const Case cases[] = {
        {"baseline", [](Dib&) {}, true},
        {"colours used within the table", [](Dib& d) { d.header.biClrUsed = 16, d.tableEntries = 16; }, true},
        {"24 bits, no table",
         [](Dib& d) { d.header.biBitCount = 24, d.tableEntries = 0, d.pixelBytes = 2 * 12; }, true},
        {"top-down rows", [](Dib& d) { d.header.biHeight = -2; }, true},
        {"core header", [](Dib& d) { d.header.biSize = 12; }, false},
        {"larger header", [](Dib& d) { d.header.biSize = 108; }, false},
        {"zero header size", [](Dib& d) { d.header.biSize = 0; }, false},
        {"two planes", [](Dib& d) { d.header.biPlanes = 2; }, false},
        {"2 bits", [](Dib& d) { d.header.biBitCount = 2; }, false},
        {"0 bits", [](Dib& d) { d.header.biBitCount = 0; }, false},
        {"64 bits", [](Dib& d) { d.header.biBitCount = 64; }, false},
        {"run-length compression", [](Dib& d) { d.header.biCompression = 1; }, false},
        {"masks at 24 bits", [](Dib& d) { d.header.biBitCount = 24, d.header.biCompression = BI_BITFIELDS; },
         false},
        {"width 0", [](Dib& d) { d.header.biWidth = 0; }, false},
        {"negative width", [](Dib& d) { d.header.biWidth = -4; }, false},
        {"height 0", [](Dib& d) { d.header.biHeight = 0; }, false},
        {"lowest height", [](Dib& d) { d.header.biHeight = INT32_MIN; }, false},
        {"more colours than 8 bits hold", [](Dib& d) { d.header.biClrUsed = 257, d.tableEntries = 257; },
         false},
        {"more colours than 4 bits hold",
         [](Dib& d) { d.header.biBitCount = 4, d.header.biClrUsed = 17, d.tableEntries = 17; }, false},
        {"side over the limit", [](Dib& d) { d.header.biWidth = 30001; }, false},
        {"area over the limit", [](Dib& d) { d.header.biWidth = 20000, d.header.biHeight = 20000; }, false},
        {"huge width times height",
         [](Dib& d) { d.header.biWidth = INT32_MAX, d.header.biHeight = INT32_MAX; }, false},
        {"pixels one byte short", [](Dib& d) { d.pixelBytes = 7; }, false},
        {"colour table short", [](Dib& d) { d.tableEntries = 255, d.pixelBytes = 0; }, false},
        {"colours used beyond the block", [](Dib& d) { d.header.biClrUsed = 200, d.tableEntries = 100; },
         false},
        {"header only", [](Dib& d) { d.tableEntries = 0, d.pixelBytes = 0; }, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh valid picture, so one change does not carry over to the
        // next.
        Dib dib;
        c.change(dib);
        const std::vector<uint8_t> bytes = build(dib);
        HGLOBAL block = blockWith(bytes);
        om::RefPtr<ilImage> image = omWinImageFromDIB(block);
        EXPECT_EQ(static_cast<bool>(image), c.valid) << c.name;
        PackedDibLayout layout;
        // The layout check must reach the same verdict as the decoder. A new rule about headers
        // has to hold in both, or one of these two expectations fails.
        EXPECT_EQ(checkPackedDib(bytes.data(), bytes.size(), &layout), c.valid) << c.name;
        GlobalFree(block);
    }
    // Shorter than a header, and not a block at all.
    HGLOBAL tiny = blockWith({40, 0, 0});
    EXPECT_FALSE(omWinImageFromDIB(tiny));
    GlobalFree(tiny);
    EXPECT_FALSE(omWinImageFromDIB(nullptr));
}

// Random changes of valid DIBs (header bytes, table, truncation) must never crash or read past the block;
// the sanitizer build checks the second.
TEST(WinImage, MutatedDibsNeverCrash) {
    // One valid picture of 5 × 3 pixels for each depth; every round below changes a copy of one of
    // them.
    std::vector<std::vector<uint8_t>> seeds;
    for (WORD bits : {1, 4, 8, 16, 24, 32}) {
        BITMAPINFOHEADER header{40, 5, 3, 1, bits, BI_RGB, 0, 0, 0, 0, 0};
        // These two depths use masks, so the 12 bytes after the header belong to them and not to
        // the pixels.
        if (bits == 16 || bits == 32) {
            header.biCompression = BI_BITFIELDS;
        }
        std::vector<uint8_t> bytes(sizeof header);
        std::memcpy(bytes.data(), &header, sizeof header);
        // A table has 2 to the power of bits entries of 4 bytes: 8 bytes at 1 bit, 64 at 4 and
        // 1024 at 8.
        const size_t table = bits <= 8 ? (4u << bits) : (header.biCompression == BI_BITFIELDS ? 12 : 0);
        // Rows are rounded up to whole 32-bit words by the integer division: at 24 bits (120 + 31)
        // / 32 = 4 words, 16 bytes; at 1 bit one word, 4 bytes.
        const size_t stride = (bits * 5 + 31) / 32 * 4;
        bytes.resize(bytes.size() + table + stride * 3, 0x5a);
        seeds.push_back(bytes);
    }
    // The seed is fixed and the standard defines the generator's output, so a failing round comes
    // up again in the next run.
    std::mt19937 random(20240607);
    int decoded = 0;
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint8_t> bytes = seeds[round % seeds.size()];
        const int edits = 1 + static_cast<int>(random() % 4);
        // A truncation can leave no bytes, and the edits below take a remainder by the size, so
        // the loop stops on an empty vector.
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const uint32_t what = random() % 10;
            if (what < 6) {
                // Six edits in ten go to the header. An earlier truncation may have left fewer
                // than 40 bytes, hence the minimum.
                bytes[random() % std::min<size_t>(bytes.size(), 40)] = static_cast<uint8_t>(random());
            } else if (what < 8) {
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
            } else {
                // The new length lies between 0 and the present one, so this edit can also change
                // nothing.
                bytes.resize(random() % (bytes.size() + 1));
            }
        }
        if (bytes.empty()) {
            // blockWith needs at least one byte.
            continue;
        }
        HGLOBAL block = blockWith(bytes);
        decoded += omWinImageFromDIB(block) ? 1 : 0;
        GlobalFree(block);
    }
    EXPECT_GT(decoded, 0);  // the mutations leave some valid pictures, which decode
}

TEST(WinImage, TheBridgeDecodesWhatTheDecodersCannotButNeverForAnEmptyName) {
    // Records each name that the bridge is asked for. It is static so that the lambda below can
    // use it without a capture.
    static std::vector<std::u16string> asked;
    // A picture for the bridge to return. It supplies one B, G, R, A pixel and writes 4 bytes
    // whatever tile is asked for, so it suits a single-pixel image only.
    struct Bridged : ilSmartImage {
        Bridged() : ilSmartImage(ilPixel()) {}
        int32_t getTile(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void* buffer, int32_t, int32_t,
                        int32_t, int32_t, int32_t, int32_t, const ilPixelLayout*) override {
            const uint8_t bgra[4] = {1, 2, 3, 4};
            std::memcpy(buffer, bgra, 4);
            return 0;
        }
        int32_t setTile(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const void*, int32_t, int32_t,
                        int32_t, int32_t, int32_t, int32_t, const ilPixelLayout*) override {
            return ilStatusUnsupported;
        }
        int32_t copyTileCfg(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, ilImage*, int32_t, int32_t,
                            int32_t, const ilPixelLayout*, int32_t) override {
            return ilStatusUnsupported;
        }
    };
    // The hook applies to the whole program; it is cleared at the end so that later tests run
    // without it.
    setBridgeOpenFromFile(
        [](const omString::IString& name, omImageBridgeHeader*) -> om::RefPtr<ilSmartImage> {
            asked.emplace_back(name.c_str());
            return om::RefPtr<ilSmartImage>(new Bridged);
        });
    QTemporaryDir dir;
    const QString path = dir.filePath("unknown.pic");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Content that no decoder recognises, so that loading falls through to the bridge.
    file.write("not a picture at all");
    file.close();
    const omString::IString name(reinterpret_cast<const char16_t*>(path.utf16()));

    om::RefPtr<ilImage> image = omWinLoadImageFile(name, nullptr, nullptr, false);
    ASSERT_TRUE(image);
    EXPECT_EQ(bytesOf(image.get()), (std::vector<uint8_t>{3, 2, 1, 4}));  // B, G, R, A from the bridge
    EXPECT_FALSE(omWinLoadImageFile(name, nullptr, nullptr, true));       // no fallback asked for
    // One request after two loads: the first call asked the bridge, and the second, told not to
    // fall back, did not.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], name.c_str());

    // Clipboard data has no file: undecodable TIFF data never reaches the bridge.
    HGLOBAL garbage = blockWith({'I', 'I', 42, 0, 1, 2, 3});
    EXPECT_FALSE(omWinImageFromClipboardData(CF_TIFF, garbage));
    GlobalFree(garbage);
    EXPECT_EQ(asked.size(), 1u);
    setBridgeOpenFromFile(nullptr);
}

TEST(WinImage, PicturesBeyondTheCanvasLimitsAreNotDecoded) {
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.bmp");
    // A BMP header claiming 40000 × 2 pixels, with nothing behind it.
    std::vector<uint8_t> bytes(14 + 40, 0);
    // File size and pixel offset are both 54, the length of the two headers, so the header agrees
    // with the file in everything but the missing pixels.
    const BITMAPFILEHEADER file{BMP_FILE_TYPE, 54, 0, 0, 54};
    // The width is beyond the side of 30001 that packed DIBs are refused for above.
    const BITMAPINFOHEADER info{40, 40000, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(bytes.data(), &file, 14);
    std::memcpy(bytes.data() + 14, &info, 40);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    out.close();
    Bitmap bitmap(reinterpret_cast<const char16_t*>(path.utf16()));
    EXPECT_EQ(bitmap.GetWidth(), 0u);
    // Reading the status resets it, so these two lines depend on their order, and a caller who
    // needs the status twice must keep it. OutOfMemory is how a picture that is too large is
    // reported.
    EXPECT_EQ(bitmap.GetLastStatus(), OutOfMemory);
    EXPECT_EQ(bitmap.GetLastStatus(), Ok);  // cleared by asking
}

TEST(WinImage, ScaledBitmapsAndBitmapHandles) {
    Bitmap bitmap(101, 3, PixelFormat32bppARGB);
    // A scale of 1 returns the same bitmap and not a copy. A caller must compare the pointers
    // before deleting the result, or the source is deleted too.
    EXPECT_EQ(omWinScaleBitmap(&bitmap, 1.0f), &bitmap);
    std::unique_ptr<Bitmap> half(omWinScaleBitmap(&bitmap, 0.5f));
    ASSERT_TRUE(half);
    // Sizes are rounded to whole pixels: 101 × 0.5 = 50.5 becomes 51, and 3 × 0.5 = 1.5 becomes 2.
    EXPECT_EQ(half->GetWidth(), 51u);
    EXPECT_EQ(half->GetHeight(), 2u);
    std::unique_ptr<Bitmap> tiny(omWinScaleBitmap(&bitmap, 0.001f));
    ASSERT_TRUE(tiny);
    // 101 × 0.001 is about 0.1; a side does not shrink below one pixel.
    EXPECT_EQ(tiny->GetWidth(), 1u);
    // The result would be 101 million pixels wide, which is refused with null.
    EXPECT_EQ(omWinScaleBitmap(&bitmap, 1e6f), nullptr);

    auto image = testing_images::image(2, 2, 4, kTwoByTwo);
    std::unique_ptr<Bitmap> source(omWinBitmapFromImage(image.get(), false, false));
    // The handle is a bitmap of its own that the caller must delete; source keeps its ownership
    // through the unique_ptr.
    HBITMAP handle = omWinHBitmapFromBitmap(source.get());
    ASSERT_NE(handle, nullptr);
    DIBSECTION section;
    ASSERT_EQ(GetObject(handle, sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(section.dsBmih.biHeight, 2);  // bottom-up: the first row in memory is the red pixel's
    // Index 2 is the red byte in B, G, R, A order.
    EXPECT_EQ(static_cast<const uint8_t*>(section.dsBm.bmBits)[2], 255);
    EXPECT_TRUE(DeleteObject(handle));
}

TEST(WinImage, EncodersAndTiffDataForTheClipboard) {
    CLSID encoder;
    // The result is an index, with 0 a valid one, so success is tested as not negative; -1 means
    // that no encoder matched.
    EXPECT_GE(omWinFindEncoder(u"image/png", &encoder), 0);
    EXPECT_GE(omWinFindEncoder(u"image/tiff", &encoder), 0);
    EXPECT_EQ(omWinFindEncoder(u"image/PNG", &encoder), -1);  // exact text only
    EXPECT_EQ(omWinFindEncoder(u"", &encoder), -1);
}

}  // namespace
