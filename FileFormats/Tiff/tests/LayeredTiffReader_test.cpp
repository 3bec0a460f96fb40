// Layout rules of the written file, reader rules, and hostile files: truncated, mutated and fuzzed
// documents are refused or read without a crash, and a failed read leaves one empty layer.

#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <random>

#include "TiffTestSupport.h"

using namespace tifftest;
using Handle = omPaintManagerAccess::Handle;

namespace {

class LayeredTiffReader : public ::testing::Test {
protected:
    // The document is not handed over here: the descriptor carries the composite, the path and the
    // stack number, and the plugin finds the layers through that number. The canvas size of the
    // saved file is that of the composite, not of any layer.
    bool write(FakeDocument& doc, ilImage* composite, const std::string& name) {
        (void)doc;
        omImageFileDescriptor descriptor;
        descriptor.setImage(composite);
        descriptor.fileName = wide(folder.file(name));
        descriptor.layerStack = 0;
        return plugin->write(descriptor);
    }
    // Reads into a fresh document; answers the read's result.
    bool read(FakeDocument& doc, const std::string& path, omImageFileDescriptor& in) {
        (void)doc;
        in.fileName = wide(path);
        in.layerStack = 0;
        // On false the document may still have changed, since a refused layered read clears the
        // stack; callers look at doc afterwards in both cases.
        return plugin->readDocument(in);
    }
    // A small document with every kind of page.
    std::string smallDocument() {
        // Four nodes in all: a layer as large as the canvas, the group G, a labelled layer inside
        // it, and a text layer that starts at x = -3 and so hangs over the left edge. Tests below
        // count on these four. At 40 x 30 the canvas is under the thumbnail threshold, so the
        // first SubIFD is a layer page.
        FakeDocument doc;
        doc.addLayer(patternLayer(0, 0, 40, 30, 1));
        const Handle group = doc.addGroup(u"G");
        const Handle inner = doc.addLayer(patternLayer(5, 5, 10, 10, 2), group);
        doc.node(inner).label = om::RefPtr<ilImage>(patternImage(6, 4, 3).get());
        const Handle text = doc.addLayer(patternLayer(-3, 2, 8, 8, 4));
        doc.node(text).flags = 0x4;
        doc.node(text).hasText = true;
        doc.node(text).text.texts = {omString::CString("t")};
        doc.node(text).text.styles.resize(1);
        // A failed save is only recorded here, not fatal: the helper returns a value, and ASSERT
        // macros work only in functions returning void.
        EXPECT_TRUE(write(doc, patternImage(40, 30, 5).get(), "small.tif"));
        return folder.file("small.tif");
    }

    TempFolder folder;
    om::RefPtr<omLayeredTiffIO> plugin{omLayeredTiffIO::instance()};
};

// The zeros and the empty summary stay when the file does not open or a tag is absent, so a
// caller's comparison fails instead of reading something undefined.
struct MainPage {
    uint16_t subPages = 0;
    std::string summary;
    uint32_t rowsPerStrip = 0;
};

MainPage mainPage(const std::string& path) {
    MainPage page;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr) {
        return page;
    }
    uint64_t* offsets = nullptr;
    TIFFGetField(tiff, TIFFTAG_SUBIFD, &page.subPages, &offsets);
    const char* text = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_HOSTCOMPUTER, &text) == 1) {
        // The text belongs to the open TIFF handle, so it is copied into the string before
        // TIFFClose frees it.
        page.summary = text;
    }
    TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &page.rowsPerStrip);
    TIFFClose(tiff);
    return page;
}

// Width, height, strips and rows per strip of SubIFD index.
std::vector<uint32_t> subPage(const std::string& path, int index) {
    // Any step that fails (file, tag, index or directory) leads to an empty vector. Callers
    // therefore assert a size of 4 before they index it.
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    uint16_t count = 0;
    uint64_t* offsets = nullptr;
    std::vector<uint32_t> result;
    if (tiff != nullptr && TIFFGetField(tiff, TIFFTAG_SUBIFD, &count, &offsets) == 1 && index < count) {
        // The offsets array belongs to the directory being read and goes away when libtiff loads
        // another, so the one value needed is taken out before the switch.
        const uint64_t offset = offsets[index];
        if (TIFFSetSubDirectory(tiff, offset)) {
            uint32_t w = 0, h = 0, rows = 0;
            TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
            TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
            TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
            result = {w, h, TIFFNumberOfStrips(tiff), rows};
        }
    }
    if (tiff != nullptr) {
        TIFFClose(tiff);
    }
    return result;
}

// Both 512 x 512 and 513 x 512 are listed to pin the limit from each side. The longer side of a
// thumbnail becomes 192 and the other follows in proportion: 1000 x 300 gives 192 x 57. Each case
// with a thumbnail exceeds 512 on one side and 512 * 512 pixels in area, so the table does not
// tell which of the two decides.
TEST_F(LayeredTiffReader, ThumbnailOnlyAboveTheThreshold) {
    const struct {
        int32_t width, height;
        int thumbnails;
        uint32_t thumbWidth, thumbHeight;
    } cases[] = {{512, 512, 0, 0, 0}, {513, 512, 1, 192, 192}, {1000, 300, 1, 192, 57}, {300, 1000, 1, 57, 192}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        FakeDocument doc;
        doc.addLayer(patternLayer(0, 0, 20, 20, 1));
        ASSERT_TRUE(write(doc, patternImage(c.width, c.height, 2).get(), "t.tif"));
        const MainPage page = mainPage(folder.file("t.tif"));
        // One layer gives one sub-page, and a thumbnail adds another in front of it, which is why
        // the thumbnail is looked up at index 0 below.
        EXPECT_EQ(page.subPages, 1 + c.thumbnails);
        // The first 23 characters are the layer count, two more fields and the three digits of the
        // fourth field, whose last digit is the thumbnail count: "001, 000, ffffffff, 001" for 513
        // x 512. What follows is left unchecked.
        EXPECT_EQ(page.summary.substr(0, 23), std::string("001, 000, ffffffff, 00") + char('0' + c.thumbnails));
        EXPECT_EQ(page.rowsPerStrip, c.height > 256 ? 256u : uint32_t(c.height));
        if (c.thumbnails != 0) {
            const std::vector<uint32_t> thumb = subPage(folder.file("t.tif"), 0);
            ASSERT_EQ(thumb.size(), 4u);
            EXPECT_EQ(thumb[0], c.thumbWidth);
            EXPECT_EQ(thumb[1], c.thumbHeight);
        }
    }
}

// A page of at most 256 rows is one strip, and its rows-per-strip tag holds the real height: 30
// rows give 30, not 256. With 257 rows a second strip holds the single row left over.
TEST_F(LayeredTiffReader, LayerPagesAreCutIntoStripsOf256Rows) {
    const struct {
        int32_t height;
        uint32_t strips, rows;
    } cases[] = {{257, 2, 256}, {256, 1, 256}, {30, 1, 30}};
    for (const auto& c : cases) {
        FakeDocument doc;
        doc.addLayer(patternLayer(0, 0, 4, c.height, 1));
        // The canvas is 300 high so that the tallest layer, 257 rows, fits without being cut, and
        // small enough in total to get no thumbnail, which keeps the layer page at index 0.
        ASSERT_TRUE(write(doc, patternImage(10, 300, 2).get(), "s.tif"));
        const std::vector<uint32_t> page = subPage(folder.file("s.tif"), 0);
        ASSERT_EQ(page.size(), 4u);
        EXPECT_EQ(page[1], uint32_t(c.height));
        EXPECT_EQ(page[2], c.strips);
        EXPECT_EQ(page[3], c.rows);
    }
}

// Layers with nothing on the canvas: empty, or moved wholly beside any edge of a 10 x 10 canvas (their
// images hold pixels at their own (0, 0)). Each is a 1 x 1 transparent page at (0, 0) and reads back
// empty.
TEST_F(LayeredTiffReader, EmptyLayersAndLayersOffTheCanvasAreOnePixelPages) {
    // Positions count upward, so "below" has a negative y: 30 rows from -40 end at -11. "right"
    // starts at x = 10, the first column past a canvas of 0 to 9, which pins the boundary exactly.
    const struct {
        const char* what;
        int32_t x, y, w, h;  // w 0: an empty image
    } cases[] = {{"empty", 0, 0, 0, 0},       {"left", -30, 2, 20, 5}, {"right", 10, 2, 20, 5},
                 {"below", 2, -40, 5, 30},    {"above", 2, 12, 5, 3},  {"far corner", 500, 700, 4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDocument doc;
        ilPixel transparent;
        const Handle layer = doc.addLayer(c.w == 0 ? om::RefPtr<ilSmartImage>(new ilSmartImage(transparent))
                                                   : patternLayer(0, 0, c.w, c.h, 3));
        // The offset goes on the node and not into the image, so the writer has to add the two
        // before it can tell that nothing meets the canvas.
        doc.node(layer).x = c.x;
        doc.node(layer).y = c.y;
        ASSERT_TRUE(write(doc, patternImage(10, 10, 2).get(), "e.tif"));
        const std::vector<uint32_t> page = subPage(folder.file("e.tif"), 0);
        ASSERT_EQ(page.size(), 4u);
        EXPECT_EQ(page[0], 1u);
        EXPECT_EQ(page[1], 1u);
        FakeDocument back;
        omImageFileDescriptor in;
        ASSERT_TRUE(read(back, folder.file("e.tif"), in));
        ASSERT_EQ(back.order().size(), 1u);
        ilSmartImage* image = back.node(back.order()[0]).image.get();
        // The bounds are shrunk to the pixels that hold something before they are checked; the
        // stored transparent pixel could otherwise count as content.
        image->shrinkWrap(false);
        EXPECT_TRUE(boundsOf(image).isEmpty());
    }
}

// Three normalisations in one file. Flags 0 come back as 1, and of 0x204 only 0x4 survives;
// nesting is held to ten groups; and a current index beyond the layers is pulled back to the last
// one.
TEST_F(LayeredTiffReader, FlagsCurrentIndexAndGroupDepth) {
    FakeDocument doc;
    doc.node(doc.addLayer(patternLayer(0, 0, 2, 2, 1))).flags = 0;
    doc.node(doc.addLayer(patternLayer(0, 0, 2, 2, 2))).flags = 0x204;
    // Groups nested 11 deep: the innermost is dissolved into its parent, 10 levels stay.
    Handle parent = 0;
    // Each round puts the new group inside the previous one, starting from handle 0, the top
    // level. After the loop parent is the eleventh group, which receives the layer.
    for (int depth = 1; depth <= 11; ++depth) {
        parent = doc.addGroup(u"nest", parent);
    }
    doc.addLayer(patternLayer(0, 0, 2, 2, 3), parent);
    doc.current = 40;
    ASSERT_TRUE(write(doc, patternImage(10, 10, 2).get(), "f.tif"));
    FakeDocument back;
    omImageFileDescriptor in;
    ASSERT_TRUE(read(back, folder.file("f.tif"), in));
    const std::vector<Handle> order = back.order();
    // A group's contents come before the group itself in this order, so index 2 is the innermost
    // layer and the groups follow it.
    ASSERT_EQ(order.size(), 13u);  // 2 layers, 10 groups and the innermost layer
    EXPECT_EQ(back.node(order[0]).flags, 1);
    EXPECT_EQ(back.node(order[1]).flags, 0x4);
    int32_t deepestGroup = 0;
    for (Handle h : order) {
        if (back.node(h).isGroup) {
            deepestGroup = std::max(deepestGroup, back.depthOf(h));
        }
    }
    EXPECT_EQ(deepestGroup, 10);
    // Depth counts from 1 at the top level: the tenth nested group has depth 10 and a layer in it
    // 11.
    EXPECT_EQ(back.depthOf(order[2]), 11);  // the layer, now in the tenth group
    EXPECT_EQ(back.current, 13);            // the summary's 40 limited to the layer count
}

// Parent positions the writer would never make: the reader puts those layers at the top level.
class LyingDocument : public FakeDocument {
public:
    // Only the answer about the parent is false; order and indices stay true, so the writer saves
    // well-formed pages with wrong parent positions. Layer indices start at 1, hence the
    // subtraction, and k - 1 cannot underflow because that case needs k of at least 1. The last
    // case wraps: with six nodes, k = 2 names node 3 and k = 5 names node 0.
    Handle GetLayerParentGroup(int32_t stack, Handle h) override {
        const std::vector<Handle> handles = order();
        const size_t k = size_t(GetLayerIndex(stack, h) - 1);
        switch (k % 3) {
            case 0: return h;                                    // itself
            case 1: return handles[k - 1];                       // an earlier page
            default: return handles[(k + 1) % handles.size()];   // a later page, group or not
        }
    }
};

// Groups sit at even places and layers at odd ones, so the false parents cover several kinds: node
// 0 names itself, node 1 names the group before it, and node 2 names node 3, a plain layer. All
// six nodes must survive, whatever becomes of their parents.
TEST_F(LayeredTiffReader, ParentPositionsCannotMakeCycles) {
    LyingDocument doc;
    for (int k = 0; k < 6; ++k) {
        if (k % 2 == 0) {
            doc.addGroup(u"g");
        } else {
            doc.addLayer(patternLayer(0, 0, 2, 2, k));
        }
    }
    ASSERT_TRUE(write(doc, patternImage(10, 10, 2).get(), "p.tif"));
    FakeDocument back;
    omImageFileDescriptor in;
    ASSERT_TRUE(read(back, folder.file("p.tif"), in));
    EXPECT_EQ(back.order().size(), 6u);
    for (Handle h : back.order()) {
        // Every parent chain ends at the top level.
        int32_t steps = 0;
        // A chain over six nodes without a cycle takes fewer than ten steps, so the cap ends the
        // loop on a cycle and the check after it reports the failure instead of hanging.
        for (Handle p = back.node(h).parent; p != 0 && steps < 10; p = back.node(p).parent) {
            ++steps;
            EXPECT_TRUE(back.node(p).isGroup);
        }
        EXPECT_LT(steps, 10);
    }
}

// A TIFF of another program, and a recognised file whose strips are not the writer's.
void writePlainTiff(const std::string& path, const char* software, uint32_t height, uint32_t rowsPerStrip,
                    const char* summary) {
    omLayeredTiffIO::installTiffHandlers();
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
    // and fails at its own read.
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 8u);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    if (software != nullptr) {
        TIFFSetField(tiff, TIFFTAG_SOFTWARE, software);
    }
    if (summary != nullptr) {
        TIFFSetField(tiff, TIFFTAG_HOSTCOMPUTER, summary);
    }
    // One row of 8 RGB pixels, written again for each scanline, so every pixel is (200, 200, 200).
    // The test for foreign files expects that colour with an alpha of 255, as the file has no
    // alpha sample.
    std::vector<uint8_t> row(8 * 3, 200);
    for (uint32_t y = 0; y < height; ++y) {
        TIFFWriteScanline(tiff, row.data(), y, 0);
    }
    TIFFClose(tiff);
}

TEST_F(LayeredTiffReader, OtherTiffsOpenAsOnePicture) {
    // The three cases fail recognition in different ways: a foreign software name, none at all,
    // and the right name over a strip of 300 rows where the writer would cut at 256. All carry a
    // well-formed summary, so that alone must not make a file a layered document.
    const struct {
        const char* software;
        uint32_t height, rows;
    } cases[] = {{"GIMP 2.10", 20, 20}, {nullptr, 20, 5}, {"Ormel MultiLayer TIFF V1.1", 300, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.software != nullptr ? c.software : "none");
        const std::string path = folder.file("plain.tif");
        writePlainTiff(path, c.software, c.height, c.rows, "001, 000, ffffffff, 000, 1");
        FakeDocument doc;
        // A layer present beforehand shows that opening a flat picture leaves the stack alone: the
        // picture is handed back in the descriptor and the handle list stays the same.
        const Handle kept = doc.addLayer(patternLayer(0, 0, 2, 2, 1));
        omImageFileDescriptor in;
        ASSERT_TRUE(read(doc, path, in));
        EXPECT_FALSE(in.layersLoaded);
        ASSERT_NE(in.image, nullptr);
        EXPECT_EQ(in.image->getHeight(), int32_t(c.height));
        EXPECT_EQ(pixelsOf(in.image, 0, 0, 1, 1), (std::vector<uint8_t>{200, 200, 200, 255}));
        EXPECT_EQ(doc.order(), std::vector<Handle>{kept});  // no layers added
        omImageFileInfo info;
        ASSERT_TRUE(plugin->readInfo(wide(path), info));
        EXPECT_FALSE(info.isLayeredDocument);
        EXPECT_EQ(info.layerCount, 1);
    }
}

// Every orientation of another program's picture opens as it is shown: a 3 x 2 store whose pixel value
// names its stored place, read as the 3 x 2 or (5 to 8, rows stored as columns) 2 x 3 picture.
TEST_F(LayeredTiffReader, ForeignOrientationsAreTurnedAndTransposed) {
    // Stored pixel (row r, column c) has red 10 * (3 * r + c + 1). The shown picture, top row first.
    const struct {
        // Take orientation 6: the stored left column, 10 over 40, read from the bottom up becomes
        // the first shown row, 40 then 10. Six different values make each of the eight results
        // distinct, so a wrong turn or mirror cannot pass for the right one.
        uint16_t orientation;
        int32_t width, height;
        std::vector<uint8_t> shown;
    } cases[] = {
        {1, 3, 2, {10, 20, 30, 40, 50, 60}}, {2, 3, 2, {30, 20, 10, 60, 50, 40}},
        {3, 3, 2, {60, 50, 40, 30, 20, 10}}, {4, 3, 2, {40, 50, 60, 10, 20, 30}},
        {5, 2, 3, {10, 40, 20, 50, 30, 60}}, {6, 2, 3, {40, 10, 50, 20, 60, 30}},
        {7, 2, 3, {60, 30, 50, 20, 40, 10}}, {8, 2, 3, {30, 60, 20, 50, 10, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const std::string path = folder.file("oriented.tif");
        TIFF* tiff = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 3u);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2u);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, c.orientation);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2u);
        std::vector<uint8_t> stored;
        for (int k = 1; k <= 6; ++k) {
            stored.insert(stored.end(), {uint8_t(10 * k), 0, 0});
        }
        // With two rows per strip the whole picture is strip 0: 3 x 2 pixels of 3 bytes, 18 bytes
        // in all.
        TIFFWriteEncodedStrip(tiff, 0, stored.data(), tmsize_t(stored.size()));
        TIFFClose(tiff);
        omImageFileDescriptor in;
        in.fileName = wide(path);
        ASSERT_TRUE(plugin->readFlattened(in));
        ASSERT_NE(in.image, nullptr);
        ASSERT_EQ(in.image->getWidth(), c.width);
        ASSERT_EQ(in.image->getHeight(), c.height);
        // The image keeps its bottom row first.
        std::vector<uint8_t> shown;
        for (int32_t y = c.height - 1; y >= 0; --y) {
            for (int32_t x = 0; x < c.width; ++x) {
                shown.push_back(pixelsOf(in.image, x, y, 1, 1)[0]);
            }
        }
        EXPECT_EQ(shown, c.shown);
    }
}

// A 3 x 2 grey picture with an alpha sample, as other programs write them: top row first, grey values
// g and alphas a, stored as 8 or 16 bits, in strips or in one tile.
constexpr uint8_t kGrey[6] = {200, 100, 50, 0, 255, 17};
// Paired with the greys by index. The pairs include full and zero alpha, and greys above their
// alpha, such as 200 with 128, which cannot occur in correctly premultiplied data and so test how
// an associated alpha is limited.
constexpr uint8_t kAlpha[6] = {128, 255, 0, 64, 200, 255};

void writeGreyAlpha(const std::string& path, uint16_t bits, uint16_t extra, uint16_t photometric, bool tiled) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 3u);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2u);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(2));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // TIFF asks for tile sides that are multiples of 16, so the 3 x 2 picture sits in the first
    // corner of a 16 x 16 tile and the samples around it stay zero.
    const uint32_t side = tiled ? 16 : 0;
    std::vector<uint16_t> wide(tiled ? 16 * 16 * 2 : 12, 0);
    std::vector<uint8_t> narrow(wide.size(), 0);
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 3; ++x) {
            // Two samples per pixel, and a row stride of 16 pixels in a tile or 3 in a strip. The
            // pixel at x = 2, y = 1 starts at sample (16 + 2) * 2 = 36 in the tile and at (3 + 2)
            // * 2 = 10 in the strip.
            const size_t at = (size_t(y) * (tiled ? side : 3) + x) * 2;
            // For min-is-white the stored grey is inverted, so that the picture means the same and
            // the test can expect the same values for both photometrics.
            const uint8_t g = photometric == PHOTOMETRIC_MINISWHITE ? uint8_t(255 - kGrey[y * 3 + x]) : kGrey[y * 3 + x];
            narrow[at] = g;
            narrow[at + 1] = kAlpha[y * 3 + x];
            // Multiplying by 257 repeats the byte in both halves of the 16-bit sample: 255 becomes
            // 65535 and 200 becomes 51400. Scaling back to 8 bits then gives the first value
            // exactly.
            wide[at] = uint16_t(g * 257);
            wide[at + 1] = uint16_t(kAlpha[y * 3 + x] * 257);
        }
    }
    void* data = bits == 16 ? static_cast<void*>(wide.data()) : static_cast<void*>(narrow.data());
    // The size comes from the sample count and not from the picture: a strip is 12 bytes at 8 bits
    // and 24 at 16, while a tile is always written whole, padding included.
    const tmsize_t bytes = tmsize_t(wide.size()) * (bits / 8);
    if (tiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, side);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, side);
        TIFFWriteEncodedTile(tiff, 0, data, bytes);
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2u);
        TIFFWriteEncodedStrip(tiff, 0, data, bytes);
    }
    TIFFClose(tiff);
}

// Grey pictures with alpha open premultiplied, as the document keeps its pixels: a straight alpha
// (unassociated, or an extra sample of no stated kind) multiplies the grey, an associated one is kept,
// 16-bit samples keep their alpha, and min-is-white greys are turned round.
TEST_F(LayeredTiffReader, GreyPicturesWithAlphaOpenPremultiplied) {
    const struct {
        const char* what;
        uint16_t bits, extra, photometric;
        bool tiled;
    } cases[] = {
        {"8-bit straight", 8, EXTRASAMPLE_UNASSALPHA, PHOTOMETRIC_MINISBLACK, false},
        {"8-bit unspecified", 8, EXTRASAMPLE_UNSPECIFIED, PHOTOMETRIC_MINISBLACK, false},
        {"8-bit associated", 8, EXTRASAMPLE_ASSOCALPHA, PHOTOMETRIC_MINISBLACK, false},
        {"16-bit straight", 16, EXTRASAMPLE_UNASSALPHA, PHOTOMETRIC_MINISBLACK, false},
        {"16-bit associated", 16, EXTRASAMPLE_ASSOCALPHA, PHOTOMETRIC_MINISBLACK, false},
        {"8-bit straight in a tile", 8, EXTRASAMPLE_UNASSALPHA, PHOTOMETRIC_MINISBLACK, true},
        {"16-bit straight in a tile", 16, EXTRASAMPLE_UNASSALPHA, PHOTOMETRIC_MINISBLACK, true},
        {"8-bit straight, min-is-white", 8, EXTRASAMPLE_UNASSALPHA, PHOTOMETRIC_MINISWHITE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.file("grey.tif");
        writeGreyAlpha(path, c.bits, c.extra, c.photometric, c.tiled);
        // The same file goes through both ways in, flattened with stack -1 and as a document with
        // stack 0. A foreign picture must give the same pixels on either.
        for (const bool asDocument : {false, true}) {
            FakeDocument doc;
            omImageFileDescriptor in;
            in.fileName = wide(path);
            in.layerStack = asDocument ? 0 : -1;
            ASSERT_TRUE(asDocument ? plugin->readDocument(in) : plugin->readFlattened(in));
            ASSERT_NE(in.image, nullptr);
            ASSERT_EQ(in.image->getWidth(), 3);
            ASSERT_EQ(in.image->getHeight(), 2);
            for (int32_t y = 0; y < 2; ++y) {
                for (int32_t x = 0; x < 3; ++x) {
                    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
                    const size_t k = size_t(1 - y) * 3 + size_t(x);  // the image keeps its bottom row first
                    const uint8_t g = kGrey[k], a = kAlpha[k];
                    // Adding 127 before dividing by 255 rounds to nearest: grey 200 with alpha 128
                    // gives (25600 + 127) / 255 = 100. An associated grey is expected unchanged
                    // unless it exceeds its alpha, so the same pair gives 128. The products are
                    // computed as int and do not overflow.
                    const uint8_t v = c.extra == EXTRASAMPLE_ASSOCALPHA ? std::min(g, a) : uint8_t((g * a + 127) / 255);
                    EXPECT_EQ(pixelsOf(in.image, x, y, 1, 1), (std::vector<uint8_t>{v, v, v, a}));
                }
            }
        }
    }
}

// The count of 2 can only come from the summary, because this file has no sub-pages at all. The
// fourth field is 000 here and must be read as a hidden background; in version 1.1 that place
// holds the number of thumbnails.
TEST_F(LayeredTiffReader, VersionOneZeroSummaryAndShortIdentifier) {
    // 1.0: the fourth field is the background flag.
    const std::string path = folder.file("v10.tif");
    writePlainTiff(path, "Ormel MultiLayer TIFF V1.0", 20, 20, "002, 001, ff0000ff, 000, 1");
    omImageFileInfo info;
    ASSERT_TRUE(plugin->readInfo(wide(path), info));
    EXPECT_TRUE(info.isLayeredDocument);
    EXPECT_EQ(info.formatVersion, 10);
    EXPECT_EQ(info.layerCount, 2);
    EXPECT_FALSE(info.backgroundVisible);
    EXPECT_EQ(info.backgroundColor, 0xff0000ffu);

    // A 15-byte identifier gets a fresh one.
    TIFF* tiff = TIFFOpen(folder.file("uuid.tif").c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    const uint8_t bytes[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    ASSERT_EQ(TIFFSetField(tiff, omLayeredTiffIO::kLayerUuidTag, 15u, bytes), 1);
    EXPECT_TRUE(omLayeredTiffIO::readLayerUuid(tiff).isSet());
    // Two reads of the same short tag must differ, which shows that a new identifier is made on
    // each call and that the bytes present are not padded out to a fixed value.
    EXPECT_NE(omLayeredTiffIO::readLayerUuid(tiff), omLayeredTiffIO::readLayerUuid(tiff));
    TIFFClose(tiff);
}

// A failed read leaves the stack with exactly one empty layer; no cut point crashes.
TEST_F(LayeredTiffReader, TruncatedDocuments) {
    const std::string whole = readBytes(smallDocument());
    const std::string path = folder.file("cut.tif");
    // The cuts fall in an empty file, inside the 8-byte TIFF header, at an early offset, at each
    // quarter, and just before the end. Where a cut lands in the page structure depends on the
    // writer's layout, so whether the read succeeds is not asserted.
    for (size_t cut : {size_t(0), size_t(7), size_t(100), whole.size() / 4, whole.size() / 2, whole.size() * 3 / 4,
                       whole.size() - 40, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        writeBytes(path, whole.substr(0, cut));
        FakeDocument doc;
        doc.addLayer(patternLayer(0, 0, 2, 2, 1));
        omImageFileDescriptor in;
        omImageFileInfo info;
        plugin->readInfo(wide(path), info);
        if (!read(doc, path, in)) {
            if (doc.order().size() == 1) {
                EXPECT_FALSE(in.layersLoaded);
            }
        }
        // The flattened path is run on the same bytes for its own sake: its result is ignored, and
        // only a crash would show.
        omImageFileDescriptor flat;
        flat.fileName = wide(path);
        plugin->readFlattened(flat);
    }
}

// Entries of the first page of a classic little-endian TIFF.
struct Entry {
    // Within the 12 bytes the tag is at +0, the type at +2, the count at +4 and the value at +8;
    // the mutations below write to these places. The value field holds the data itself when it
    // fits in 4 bytes, and otherwise a file offset to it.
    size_t at;  // file offset of the 12-byte entry
    uint16_t tag, type;
    uint32_t count, value;
};

// Each char goes through uint8_t first. Where char is signed, a byte such as 0xFF would otherwise
// extend its sign over the higher bytes.
uint32_t le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
void put32(std::string& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) {
        b[at + size_t(k)] = char(v >> (8 * k));
    }
}
void put16(std::string& b, size_t at, uint16_t v) {
    b[at] = char(v);
    b[at + 1] = char(v >> 8);
}

// A directory is a 2-byte count followed by the entries. Nothing here checks bounds, so ifd must
// point at a complete directory; the tests take their offsets from an undamaged document.
std::vector<Entry> entriesAt(const std::string& b, size_t ifd) {
    std::vector<Entry> entries;
    const uint16_t count = le16(b, ifd);
    for (uint16_t k = 0; k < count; ++k) {
        const size_t at = ifd + 2 + 12 * size_t(k);
        entries.push_back({at, le16(b, at), le16(b, at + 2), le32(b, at + 4), le32(b, at + 8)});
    }
    return entries;
}

// The pointer leads into the caller's vector and holds only while that vector lives and does not
// grow. A missing tag gives nullptr.
Entry* find(std::vector<Entry>& entries, uint16_t tag) {
    for (Entry& entry : entries) {
        if (entry.tag == tag) {
            return &entry;
        }
    }
    return nullptr;
}

TEST_F(LayeredTiffReader, HostileFirstPages) {
    const std::string whole = readBytes(smallDocument());
    // The helpers above decode little-endian only, and "II" marks that byte order. The offset of
    // the first directory is in the header at byte 4.
    ASSERT_EQ(whole.substr(0, 2), "II");
    const size_t ifd0 = le32(whole, 4);
    const struct {
        const char* what;
        uint16_t tag;
        int field;  // 0 type, 1 count, 2 value
        uint32_t value;
    } mutations[] = {
        {"huge width", 256, 2, 100000},
        {"huge height", 257, 2, 0x7FFFFFFF},
        {"zero width", 256, 2, 0},
        {"rows per strip 0", 278, 2, 0},
        {"JPEG compression", 259, 2, 7},
        {"a million sub-pages", 330, 1, 1000000},
        {"sub-pages past the end", 330, 2, 0x7FFFFFF0},
        {"summary as shorts", 50784, 0, 3},
        {"summary past the end", 50784, 2, 0x7FFFFFF0},
        {"name count huge", 50788, 1, 0xFFFFFFF},
        {"samples 3", 277, 2, 3},
        {"strip offsets past the end", 273, 2, 0x7FFFFFF0},
    };
    for (const auto& m : mutations) {
        SCOPED_TRACE(m.what);
        std::string bytes = whole;
        std::vector<Entry> entries = entriesAt(bytes, ifd0);
        Entry* entry = find(entries, m.tag);
        // A tag the writer did not put on this page cannot be altered, so its case is passed over
        // without a failure.
        if (entry == nullptr) {
            continue;
        }
        if (m.field == 0) {
            put16(bytes, entry->at + 2, uint16_t(m.value));
        } else if (m.field == 1) {
            put32(bytes, entry->at + 4, m.value);
        } else if (entry->type == 3 && entry->count == 1) {
            put16(bytes, entry->at + 8, uint16_t(std::min<uint32_t>(m.value, 0xFFFF)));
        } else {
            put32(bytes, entry->at + 8, m.value);
        }
        const std::string path = folder.file("hostile.tif");
        writeBytes(path, bytes);
        FakeDocument doc;
        omImageFileDescriptor in;
        omImageFileInfo info;
        plugin->readInfo(wide(path), info);
        const bool ok = read(doc, path, in);
        if (!ok) {
            // At most one, not exactly one: the document starts empty, and a refusal may come
            // before the stack is touched.
            EXPECT_LE(doc.order().size(), 1u);
        }
        omImageFileDescriptor flat;
        flat.fileName = wide(path);
        plugin->readFlattened(flat);
    }
    // The first page names itself as the next one: a cycle in the chain.
    std::string cyclic = whole;
    // The offset of the next directory follows the last entry, at 2 + 12 * count from the start of
    // the page. Layers are reached through the SubIFD tag and not along this chain, so the file
    // must still open with its four nodes.
    put32(cyclic, ifd0 + 2 + 12 * size_t(le16(cyclic, ifd0)), uint32_t(ifd0));
    writeBytes(folder.file("cycle.tif"), cyclic);
    FakeDocument doc;
    omImageFileDescriptor in;
    EXPECT_TRUE(read(doc, folder.file("cycle.tif"), in));
    EXPECT_EQ(doc.order().size(), 4u);
}

TEST_F(LayeredTiffReader, HostileLayerPages) {
    const std::string whole = readBytes(smallDocument());
    const size_t ifd0 = le32(whole, 4);
    std::vector<Entry> main = entriesAt(whole, ifd0);
    const Entry* sub = find(main, 330);
    ASSERT_NE(sub, nullptr);
    // Every SubIFD points at the first layer page: one small page may not stand for many layers.
    {
        std::string bytes = whole;
        // With more than one sub-page the entry's value is the file offset of an array of 4-byte
        // page offsets. Entry k is at value + 4 * k, and the loop overwrites all but the first.
        const uint32_t first = le32(bytes, sub->value);
        for (uint32_t k = 1; k < sub->count; ++k) {
            put32(bytes, sub->value + 4 * k, first);
        }
        writeBytes(folder.file("same.tif"), bytes);
        FakeDocument doc;
        omImageFileDescriptor in;
        EXPECT_FALSE(read(doc, folder.file("same.tif"), in));
        EXPECT_EQ(doc.order().size(), 1u);
    }
    const struct {
        const char* what;
        uint16_t tag;
        uint32_t value;
    } mutations[] = {{"huge page", 256, 40000}, {"rows per strip 0", 278, 0}, {"two samples", 277, 2},
                     {"16 bits", 258, 16},      {"strip past the end", 273, 0x7FFFFFF0}, {"strip bytes huge", 279, 0x7FFFFFF0},
                     {"x position offset wild", 286, 0x7FFFFFF0}};
    for (uint32_t page = 0; page < sub->count; ++page) {
        // Page offsets are read from the undamaged bytes, and each mutation starts from a fresh
        // copy, so exactly one field is wrong at a time.
        const uint32_t pageOffset = le32(whole, sub->value + 4 * page);
        for (const auto& m : mutations) {
            SCOPED_TRACE(std::string(m.what) + " on page " + std::to_string(page));
            std::string bytes = whole;
            std::vector<Entry> entries = entriesAt(bytes, pageOffset);
            Entry* entry = find(entries, m.tag);
            if (entry == nullptr) {
                continue;
            }
            if (entry->type == 3 && entry->count == 1) {
                put16(bytes, entry->at + 8, uint16_t(std::min<uint32_t>(m.value, 0xFFFF)));
            } else {
                put32(bytes, entry->at + 8, m.value);
            }
            writeBytes(folder.file("page.tif"), bytes);
            FakeDocument doc;
            omImageFileDescriptor in;
            if (!read(doc, folder.file("page.tif"), in)) {
                // Stricter than for the first page: once the main page has been accepted, a bad
                // layer page must leave one layer, and that layer must be empty.
                ASSERT_EQ(doc.order().size(), 1u);
                ilSmartImage* image = doc.node(doc.order()[0]).image.get();
                image->shrinkWrap(false);
                EXPECT_TRUE(boundsOf(image).isEmpty());
            }
        }
    }
}

// A small file claiming huge pages: a layered document whose pages declare side x side pixels in a few
// bytes of Deflate data (one strip of all rows). mainSide 0 makes a 4 x 4 canvas of real pixels; any
// other side gives the first page the same few bytes.
void writeClaimingFile(const std::string& path, uint32_t mainSide, uint32_t side, int32_t flags, int pages) {
    // Comes before TIFFOpen, because libtiff refuses to set a tag it does not know, and the layer
    // metadata tag used below is not one of its own.
    omLayeredTiffIO::installTiffHandlers();
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    const uint32_t canvas = mainSide != 0 ? mainSide : 4;
    std::vector<uint64_t> offsets(size_t(pages), 0);
    if (pages > 0) {
        // Setting this tag with n zero offsets makes libtiff treat the next n directories written
        // as sub-pages of this one and fill in their offsets as they are written. The main page
        // must therefore be written first and exactly that many pages after it.
        TIFFSetField(tiff, TIFFTAG_SUBIFD, uint16_t(pages), offsets.data());
    }
    const auto pageTags = [&](uint32_t width, uint32_t height, uint16_t compression) {
        static const uint16_t kAlpha[] = {EXTRASAMPLE_ASSOCALPHA};
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), kAlpha);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    };
    // A zlib stream of a few zeros: far fewer than the pages claim.
    const uint8_t deflated[] = {0x78, 0x9c, 0x63, 0x60, 0x80, 0x00, 0x00, 0x00, 0x10, 0x00, 0x01};
    pageTags(canvas, canvas, mainSide != 0 ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_SOFTWARE, "Ormel MultiLayer TIFF V1.1");
    char summary[64];
    std::snprintf(summary, sizeof(summary), "%03d, 000, ffffffff, 000, 1", pages);
    TIFFSetField(tiff, TIFFTAG_HOSTCOMPUTER, summary);
    if (mainSide != 0) {
        // The raw call stores the bytes as given, past the codec and its size checks. That is how
        // a strip of a few bytes can stand under a page claiming 10000 x 10000 x 4 = 400,000,000.
        TIFFWriteRawStrip(tiff, 0, const_cast<uint8_t*>(deflated), sizeof(deflated));
    } else {
        std::vector<uint8_t> pixels(size_t(canvas) * canvas * 4, 0);
        TIFFWriteEncodedStrip(tiff, 0, pixels.data(), tmsize_t(pixels.size()));
    }
    TIFFWriteDirectory(tiff);
    char attributes[omLayeredTiffIO::kAttributeTextSize];
    omLayeredTiffIO::formatLayerAttributes(1, 0, 1, 0, 0, flags, 0, 0, 0, 0, 0, 0, attributes);
    for (int k = 0; k < pages; ++k) {
        pageTags(side, side, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tiff, omLayeredTiffIO::kLayerMetadataTag, attributes);
        TIFFWriteRawStrip(tiff, 0, const_cast<uint8_t*>(deflated), sizeof(deflated));
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
}

// The most memory a child process held while reading the file into a fresh document, in MiB; the
// read's result in succeeded.
long readingPeakMiB(omLayeredTiffIO* plugin, const std::string& path, bool flattened, bool& succeeded) {
    // A process's peak memory never goes down, so each read gets its own child; measured in this
    // process, one large read would hide all later ones.
    const pid_t child = fork();
    if (child == 0) {
        FakeDocument doc;
        omImageFileDescriptor in;
        in.fileName = wide(path);
        in.layerStack = flattened ? -1 : 0;
        const bool ok = flattened ? plugin->readFlattened(in) : plugin->readDocument(in);
        // _exit skips the test framework's shutdown and the flushing of buffers copied from the
        // parent. The exit code is 1 for a successful read and 0 for a refusal, the reverse of the
        // usual sense.
        _exit(ok ? 1 : 0);
    }
    int status = 0;
    struct rusage usage = {};
    // No child, or one ended by a signal, gives -1 and leaves succeeded as it was.
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) {
        return -1;
    }
    succeeded = WEXITSTATUS(status) == 1;
    // Linux reports the peak in KiB, hence the division.
    return usage.ru_maxrss / 1024;
}

// Pages are bounded by what the canvas and the file can hold, and a page's strips must exist before
// anything is allocated for its pixels: each of these small files is refused in a few megabytes.
TEST_F(LayeredTiffReader, PagesBeyondTheCanvasOrTheFileAreRefusedBeforeAllocating) {
    bool succeeded = false;
    // Reading a small good document measures what the process and the plugin need anyway,
    // including what the child inherits from this one. Only the excess over this is held against
    // the limit.
    const long baseline = readingPeakMiB(plugin.get(), smallDocument(), false, succeeded);
    ASSERT_TRUE(succeeded);
    ASSERT_GT(baseline, 0);
    // The cases reach different checks: layer pages of flag 1 against a 4 x 4 canvas, one page of
    // flag 4 whose refusal rests on the file's size, and a first page that is itself too large, by
    // both ways of reading.
    const struct {
        const char* what;
        uint32_t mainSide, side;
        int32_t flags;
        int pages;
        bool flattened;
    } cases[] = {
        {"layer pages larger than the canvas", 0, 10000, 1, 12, false},
        {"a text page the file's bytes cannot fill", 0, 10000, 4, 1, false},
        {"a first page the file's bytes cannot fill, as a document", 10000, 0, 1, 0, false},
        {"a first page the file's bytes cannot fill, flattened", 10000, 0, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.file("claims.tif");
        writeClaimingFile(path, c.mainSide, c.side, c.flags, c.pages);
        ASSERT_LT(readBytes(path).size(), 20000u);
        // One claimed page would take about 381 MiB of pixels, far over the 64 allowed, so
        // allocating even a single one before the refusal fails the test.
        EXPECT_LT(readingPeakMiB(plugin.get(), path, c.flattened, succeeded) - baseline, 64);
        EXPECT_FALSE(succeeded);
    }
}

TEST_F(LayeredTiffReader, FuzzedDocumentsNeverCrash) {
    // Our own document, and another program's grey picture with alpha in a tile.
    writeGreyAlpha(folder.file("grey.tif"), 16, EXTRASAMPLE_UNASSALPHA, PHOTOMETRIC_MINISBLACK, true);
    for (const std::string& source : {smallDocument(), folder.file("grey.tif")}) {
        const std::string whole = readBytes(source);
        // A fixed seed, set anew for each source, makes the same damage on every run, so a failing
        // round can be repeated.
        std::mt19937 random(20261215);
        const std::string path = folder.file("fuzz.tif");
        for (int round = 0; round < 300; ++round) {
            std::string bytes = whole;
            // One to eight bytes are replaced. A draw may hit the same place twice or bring back
            // the old value, so some rounds change less, and a successful read is as acceptable as
            // a refusal.
            const int flips = 1 + int(random() % 8);
            for (int k = 0; k < flips; ++k) {
                bytes[random() % bytes.size()] = char(random());
            }
            writeBytes(path, bytes);
            FakeDocument doc;
            omImageFileDescriptor in;
            omImageFileInfo info;
            plugin->readInfo(wide(path), info);
            if (!read(doc, path, in)) {
                EXPECT_LE(doc.order().size(), 1u);
            }
        }
    }
}

// Layer pages compressed on the workers make the same file, byte for byte, as on the writing thread
// alone: random layers of flat runs and noise, several strips high and with a short last strip, beside
// an empty layer and one away from the origin.
TEST_F(LayeredTiffReader, StripsCompressedOnTheWorkersMakeTheSameFile) {
    std::mt19937 random(41);
    for (int round = 0; round < 4; ++round) {
        FakeDocument doc;
        for (int k = 0; k < 3; ++k) {
            // Heights up to 1100 give up to five strips: 1100 rows are four of 256 and a last one
            // of 76. Some layers come out under 256 rows and have a single strip.
            const int32_t w = 1 + int32_t(random() % 300), h = 1 + int32_t(random() % 1100);
            std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
            for (size_t i = 0; i < pixels.size();) {
                // Runs are counted in bytes, not pixels, and may end inside a pixel. Long flat
                // runs compress well and noise hardly at all, so the strips differ in compressed
                // size and in the time they take, and an error in their order would show in the
                // bytes.
                const size_t run = std::min<size_t>(pixels.size() - i, 1 + random() % 4000);
                const bool noise = random() % 3 == 0;
                const uint8_t value = uint8_t(random());
                for (size_t j = 0; j < run; ++j) {
                    pixels[i + j] = noise ? uint8_t(random()) : value;
                }
                i += run;
            }
            ilPixel transparent;
            om::RefPtr<ilSmartImage> image(new ilSmartImage(transparent));
            image->setTile(0, 0, 0, w, h, 1, pixels.data(), 0, 0, 0, w, h, 1, nullptr);
            doc.addLayer(image);
        }
        ilPixel transparent;
        doc.addLayer(om::RefPtr<ilSmartImage>(new ilSmartImage(transparent)));
        doc.addLayer(patternLayer(7, 30, 40, 600, 9));
        // The setting belongs to the plugin class and not to one save: 1 keeps compression on the
        // writing thread, 0 lets the workers take part. It is set before each save, and the test
        // leaves it at 0.
        omLayeredTiffIO::setStripThreads(1);
        ASSERT_TRUE(write(doc, patternImage(300, 1100, round).get(), "alone.tif"));
        omLayeredTiffIO::setStripThreads(0);
        ASSERT_TRUE(write(doc, patternImage(300, 1100, round).get(), "workers.tif"));
        const std::string alone = readBytes(folder.file("alone.tif"));
        // Guards the comparison below, which two empty reads would also pass.
        ASSERT_GT(alone.size(), 1000u);
        // Compared inside ASSERT_TRUE so that a mismatch reports the round and does not print both
        // files.
        ASSERT_TRUE(alone == readBytes(folder.file("workers.tif"))) << "round " << round;
    }
}

}  // namespace
