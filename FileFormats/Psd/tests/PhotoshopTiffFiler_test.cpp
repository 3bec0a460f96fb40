// The Photoshop TIFF filer: large tag data read and written through its 1 MiB window, positions inside and
// outside the window, the recognition of Photoshop TIFFs (and the ones refused), and layer data in the
// byte order of a big-endian file.

#include <tiffio.h>

#include "FileFormats/Framework/tests/FakeDocument.h"
#include "FileFormats/Psd/PhotoshopFileExporter.h"
#include "FileFormats/Psd/PhotoshopTiffFiler.h"
#include "FileFormats/Psd/PsdFileIO.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PsdTestSupport.h"

using namespace psdtest;
using Handle = omPaintManagerAccess::Handle;

namespace {

// Exercises one filer class from both ends. For reading it runs over a TIFF that the helpers write
// with libtiff. For writing it runs over a null TIFF, where the flushed bytes are picked up with
// writtenBlock(). The last test joins the two: an exporter fills the two Photoshop tags through a
// filer, writeTiff puts them into a big-endian file, and the layered TIFF reader imports it again.
// The helpers nest: layerInformation() gives the layer block, documentData() wraps it as tag data,
// writeTiff() makes the file.
constexpr size_t kWindow = omPhotoshopTiffFiler::kWindowSize;

omString::IString wide(const std::string& text) {
    return omString::IString(text.c_str(), omString::kUTF8Encoding);
}

// A small RGBA TIFF with the Software tag and the two Photoshop tags as given; mode "w" or "wb".
void writeTiff(const std::string& path, const char* mode, const char* software, uint16_t bits,
               const std::string& resources, const std::string& document) {
    // To libtiff a "b" in the mode means big-endian, not binary; plain "w" takes the host's order.
    // An ASSERT that fails in here returns from this helper alone, and the calling test goes on.
    TIFF* tiff = TIFFOpen(path.c_str(), mode);
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 4u);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2u);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    static const uint16_t kAlpha[] = {EXTRASAMPLE_ASSOCALPHA};
    // RGB accounts for three of the four samples, so the fourth has to be declared as an extra
    // sample, here as alpha premultiplied into the colours.
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), kAlpha);
    // A strip as high as the picture makes strip 0 the whole image, so one write below suffices.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2u);
    TIFFSetField(tiff, TIFFTAG_SOFTWARE, software);
    // An empty string leaves the tag out altogether instead of writing it with no bytes; the case
    // without document data depends on that.
    if (!resources.empty()) {
        TIFFSetField(tiff, TIFFTAG_PHOTOSHOP, uint32_t(resources.size()), resources.data());
    }
    if (!document.empty()) {
        TIFFSetField(tiff, TIFFTAG_IMAGESOURCEDATA, uint32_t(document.size()), document.data());
    }
    // 32 bytes at 8 bits a sample, 64 at 16.
    std::vector<uint8_t> pixels(4 * 2 * 4 * (bits / 8), 0x80);
    ASSERT_GE(TIFFWriteEncodedStrip(tiff, 0, pixels.data(), tmsize_t(pixels.size())), 0);
    // Checked here because TIFFClose returns nothing that could tell of a failed directory.
    ASSERT_EQ(TIFFWriteDirectory(tiff), 1);
    TIFFClose(tiff);
}

// The document data of a Photoshop TIFF around a layer block of the bytes given (big-endian numbers).
std::string documentData(const std::string& layerBlock, int32_t lengthChange = 0) {
    // lengthChange is added to the length stated for the layer block, never to its bytes, so a
    // caller can make the two disagree. The heading is 35 characters and a zero byte; with the 16
    // bytes of the block before it, the layer block's signature starts at byte 52.
    Bytes b;
    b.raw(std::string("Adobe Photoshop Document Data Block", 35)).u8(0);
    b.key("8BIM").key("Patt").u32(4).u32(0xCAFEF00D);  // another block first
    b.key("8BIM").key("Layr").i32(int32_t(layerBlock.size()) + lengthChange).raw(layerBlock);
    return b.str();
}

// The layer information of one 2 x 2 layer in raw channels.
std::string layerInformation() {
    // Written in the order of a PSD layer record: rectangle as top, left, bottom, right, then the
    // channel list, blend data, extra data and last the channel data. Each channel is stated as 6
    // bytes, 2 for the compression code and 4 samples, and must match what the last loop writes.
    Bytes b;
    b.u16(1);
    b.i32(0).i32(0).i32(2).i32(2).u16(4);
    for (int id = -1; id <= 2; ++id) {
        b.i16(id).u32(6);
    }
    b.key("8BIM").key("norm").u8(255).u8(0).u8(0).u8(0);
    // The extra data start with their own length, which is known once they are written: 4 bytes of
    // empty mask data, 4 of empty blending ranges and 4 of name. The length byte and "Two" fill
    // four bytes exactly, so the name needs no padding.
    const size_t extra = b.mark();
    b.u32(0).u32(0).u8(3).raw("Two");
    b.close(extra);
    for (int id = -1; id <= 2; ++id) {
        // The last sample tells the channels apart: 0x44 for alpha (id -1), then 0x45, 0x46 and
        // 0x47 for red, green and blue.
        b.u16(0).u32(0x11223344u + uint32_t(id + 1));
    }
    return b.str();
}

// Keeps the open TIFF in a member so that TearDown closes it even when an ASSERT leaves the test
// early. A filer local to the test is gone by then, and the folder is removed after the file was
// closed.
class PhotoshopTiffFiler : public ::testing::Test {
protected:
    TIFF* open(const std::string& path) {
        tiff = TIFFOpen(path.c_str(), "r");
        return tiff;
    }
    void TearDown() override {
        if (tiff != nullptr) {
            TIFFClose(tiff);
        }
    }
    TempFolder folder;
    TIFF* tiff = nullptr;
};

TEST_F(PhotoshopTiffFiler, LargeDataIsReadWindowByWindow) {
    std::string data(3 * kWindow + kWindow / 2, '\0');
    for (size_t k = 0; k < data.size(); ++k) {
        data[k] = char(k * 7 + k / 4096);
    }
    const std::string path = folder.file("large.tif");
    writeTiff(path, "w", "Adobe Photoshop CS3 Windows", 8, "", data);
    ASSERT_NE(open(path), nullptr);
    // The tag's bytes are of undefined type, which libtiff hands over unswapped, so the last
    // argument alone decides how numbers in them are read: 1 is big-endian, whatever the order of
    // the file around them.
    omPhotoshopTiffFiler filer(tiff, omTiffTagEntry{TIFFTAG_IMAGESOURCEDATA, TIFF_UNDEFINED, uint32_t(data.size()), 0},
                               hlvn::libPSD::PSDHeaderRecord{}, true, 1);
    std::string read(data.size(), '\0');
    ASSERT_TRUE(filer.readBytes(read.data(), read.size()));
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 3.5 MiB.
    EXPECT_TRUE(read == data);
    // Three windows of 1 MiB went before the last, which holds the remainder.
    EXPECT_EQ(filer.windowStart(), int64_t(3 * kWindow));
    EXPECT_EQ(filer.windowLength(), kWindow / 2);
    EXPECT_TRUE(filer.atEnd());

    // Back inside the window: the position moves, nothing is fetched.
    ASSERT_TRUE(filer.seek(int64_t(3 * kWindow + 100), 0));
    EXPECT_EQ(filer.windowStart(), int64_t(3 * kWindow));
    EXPECT_EQ(filer.tell(), int64_t(3 * kWindow + 100));
    // Before it: the window is fetched from there; numbers are big-endian.
    ASSERT_TRUE(filer.seek(-int64_t(2 * kWindow), 1));
    // Origin 1 counts from the current position: 3 windows + 100 less 2 windows is 1 window + 100,
    // or 1048676. The new window starts at that very byte, not at a multiple of the window size.
    EXPECT_EQ(filer.windowStart(), int64_t(kWindow + 100));
    uint32_t value = 0;
    ASSERT_TRUE(filer.readUInt(value));
    const size_t at = kWindow + 100;
    EXPECT_EQ(value, uint32_t(uint8_t(data[at])) << 24 | uint32_t(uint8_t(data[at + 1])) << 16 |
                         uint32_t(uint8_t(data[at + 2])) << 8 | uint8_t(data[at + 3]));
    EXPECT_FALSE(filer.seek(-1, 0));  // before the entry
    // Origin 2 counts from the end. Standing there is allowed; reading a byte there is what fails.
    ASSERT_TRUE(filer.seek(0, 2));
    uint8_t byte = 0;
    EXPECT_FALSE(filer.readByte(byte));
}

TEST_F(PhotoshopTiffFiler, WritesGoOutWindowByWindowAndTheRestOnFinishing) {
    // With no TIFF behind it the filer collects what it flushes, and the tests read that back by
    // tag number.
    omPhotoshopTiffFiler filer(nullptr, omTiffTagEntry{TIFFTAG_IMAGESOURCEDATA, TIFF_UNDEFINED, 0, 0}, false, 0);
    const std::string bytes(kWindow + 10, 'w');
    ASSERT_TRUE(filer.writeBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(filer.writtenBlock(TIFFTAG_IMAGESOURCEDATA).size(), kWindow);  // one window flushed
    EXPECT_EQ(filer.windowLength(), 10u);
    // The size counts flushed and waiting bytes alike: 1048576 + 10.
    EXPECT_EQ(filer.fileSize(), int64_t(kWindow + 10));
    ASSERT_TRUE(filer.finishWriting());
    // Finishing flushes the 10 bytes that were left and brings the entry's count up to the full
    // 1048586.
    EXPECT_EQ(filer.currentEntry().count, 1048586u);
    EXPECT_EQ(filer.writtenBlock(TIFFTAG_IMAGESOURCEDATA).size(), 1048586u);

    // Back into a flushed window to patch a value, then on at the end.
    ASSERT_TRUE(filer.seek(16, 0));
    ASSERT_TRUE(filer.writeUInt(0x01020304u));  // little-endian data (byte order 0)
    ASSERT_TRUE(filer.seek(0, 2));
    ASSERT_TRUE(filer.writeByte('!'));
    ASSERT_TRUE(filer.finishWriting());
    const std::vector<uint8_t>& block = filer.writtenBlock(TIFFTAG_IMAGESOURCEDATA);
    // The four patched bytes replaced old ones, so the block grew by the one byte appended at the
    // end and no more.
    ASSERT_EQ(block.size(), 1048587u);
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 16, block.begin() + 20), (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(block[15], 'w');
    EXPECT_EQ(block.back(), '!');
}

TEST_F(PhotoshopTiffFiler, OnlyPhotoshopTiffsWithAnIntactLayerBlockGiveAFiler) {
    const std::string layers = layerInformation();
    // Each refused row departs from the first in one respect. The length raised by 64 points past
    // the tag's end; the negative one comes out as -5. Cut at 40 bytes, the layer records stop
    // inside the fourth channel's entry, after its id. Cut at 48, the data end after the length of
    // the block that precedes the layers.
    const struct {
        const char* name;
        const char* software;
        uint16_t bits;
        std::string document;
        bool filer;
    } cases[] = {
        {"a Photoshop TIFF", "Adobe Photoshop CS3 Windows", 8, documentData(layers), true},
        {"another writer", "Some Other Program", 8, documentData(layers), false},
        {"16 bits a sample", "Adobe Photoshop CS3 Windows", 16, documentData(layers), false},
        {"no document data", "Adobe Photoshop CS3 Windows", 8, "", false},
        {"a layer block past the tag", "Adobe Photoshop CS3 Windows", 8, documentData(layers, 64), false},
        {"a negative block length", "Adobe Photoshop CS3 Windows", 8, documentData(layers, -int32_t(layers.size()) - 5),
         false},
        {"damaged layer records", "Adobe Photoshop CS3 Windows", 8, documentData(layers.substr(0, 40), 0), false},
        {"no layer block", "Adobe Photoshop CS3 Windows", 8, documentData("", 0).substr(0, 48), false},
    };
    Bytes resolution;
    // Resource 1005 holds the resolution as 16.16 fixed-point numbers, so 72 is stored as 72 << 16
    // and has to come back as 72.0 below.
    resolution.key("8BIM").u16(1005).u16(0).u32(16).u32(72u << 16).u16(1).u16(1).u32(72u << 16).u16(1).u16(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("case.tif");
        writeTiff(path, "wb", c.software, c.bits, resolution.str(), c.document);
        TIFF* t = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(t, nullptr);
        std::unique_ptr<omPhotoshopTiffFiler> filer(omLayeredTiffIO::createPhotoshopFiler(t));
        EXPECT_EQ(filer != nullptr, c.filer);
        if (filer) {
            ASSERT_EQ(filer->layerRecordCount(), 1u);
            EXPECT_EQ(filer->layerRecord(0)->name.asUTF8(), std::string("Two"));
            EXPECT_EQ(filer->documentInfo().columns, 4u);
            EXPECT_FLOAT_EQ(filer->documentInfo().horizontalResolution(), 72.0f);
            std::vector<uint8_t> plane(4);
            ASSERT_TRUE(hlvn::libPSD::readLayerChannel(filer.get(), 0, 2, plane.data(), 4));
            // Channel index 2 is id 1, green, because alpha comes first; its last sample is 0x44 +
            // 2 = 0x46.
            EXPECT_EQ(plane, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x46}));
        }
        // The filer was made over this TIFF handle, so it goes before the handle is closed.
        filer.reset();
        TIFFClose(t);
    }
}

TEST_F(PhotoshopTiffFiler, LayerDataInABigEndianFileImports) {
    // The Photoshop TIFF writer's steps, on a big-endian file: the layer data follow its byte order.
    FakeDocument doc;
    ilPixel transparent;
    om::RefPtr<ilSmartImage> image(new ilSmartImage(transparent));
    // Unpremultiplied at alpha 200 these colours are 51, 102 and 153 without a remainder, so
    // dividing by alpha on export and multiplying on import can return them exactly.
    const uint8_t pixel[4] = {40, 80, 120, 200};
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            image->setTile(x, y, 0, 1, 1, 1, pixel, x, y, 0, 1, 1, 1, nullptr);
        }
    }
    doc.node(doc.addLayer(image)).name = u"Big end";
    omImageFileDescriptor out;
    om::RefPtr<ilKVMemoryImg> composite(new ilKVMemoryImg(4, 2, 1, 4, ilUChar, ilInterleaved));
    out.setImage(composite.get());
    out.layerStack = 0;
    omPhotoshopTiffFiler* filer =
        new omPhotoshopTiffFiler(nullptr, omTiffTagEntry{TIFFTAG_PHOTOSHOP, TIFF_UNDEFINED, 0, 0}, false, 1);
    omPhotoshopFileExporter exporter(filer, 0);
    ASSERT_TRUE(exporter.prepare(out));
    exporter.writeImageResources();
    // Flushes the end of the resources while the filer still stands on their tag; the next call
    // turns the same filer to the document data.
    filer->finishWriting();
    filer->resetEntry(omTiffTagEntry{TIFFTAG_IMAGESOURCEDATA, TIFF_UNDEFINED, 0, 0}, 1);
    // 36 bytes take in the literal's closing zero, which belongs to the heading.
    filer->writeBytes("Adobe Photoshop Document Data Block", 36);
    // Keys go out as numbers and so follow the filer's byte order. Big-endian gives the text
    // "8BIM"; in the other order the same call would give "MIB8".
    filer->writeUInt(hlvn::libPSD::fourCC("8BIM"));
    filer->writeUInt(hlvn::libPSD::fourCC("Layr"));
    ASSERT_TRUE(exporter.writeLayerSection(0.5f, nullptr));
    // The lengths lie in records already written, so they are patched before the final flush.
    ASSERT_TRUE(exporter.patchChannelLengths());
    ASSERT_TRUE(filer->finishWriting());
    // Copies, not references: the exporter is reset below, and the bytes are needed after that.
    const std::vector<uint8_t> resources = filer->writtenBlock(TIFFTAG_PHOTOSHOP);
    const std::vector<uint8_t> document = filer->writtenBlock(TIFFTAG_IMAGESOURCEDATA);
    exporter.reset();
    EXPECT_EQ(std::string(document.begin() + 36, document.begin() + 44), "8BIMLayr");
    const std::string path = folder.file("big.tif");
    // The file must be big-endian too, since the reader takes the byte order of the layer data
    // from the file.
    writeTiff(path, "wb", "Adobe Photoshop CS3 Macintosh", 8, std::string(resources.begin(), resources.end()),
              std::string(document.begin(), document.end()));

    omPsdFileIO::registerPlugin();
    // Empties the stack, so the layer found below can only come from the file.
    doc.RemoveAllLayers(0);
    omImageFileDescriptor in;
    in.fileName = wide(path);
    in.layerStack = 0;
    om::RefPtr<omLayeredTiffIO> reader(omLayeredTiffIO::instance());
    ASSERT_TRUE(reader->readDocument(in));
    // Shows that the Photoshop branch read the file and not the reader's own layered form.
    EXPECT_TRUE(in.readAsPhotoshopTiff);
    ASSERT_EQ(doc.order().size(), 1u);
    const Handle h = doc.order()[0];
    EXPECT_EQ(doc.node(h).name.asUTF8(), std::string("Big end"));
    uint8_t back[4];
    doc.node(h).image->getTile(3, 1, 0, 1, 1, 1, back, 3, 1, 0, 1, 1, 1, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(pixel, pixel + 4));
}

}  // namespace
