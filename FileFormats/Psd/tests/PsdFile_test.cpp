// The PSD file library on hand-made files: the sections it parses, the records and blocks it keeps, the
// channel data it decodes, and the hostile files it refuses before reading or allocating for them.

#include <zlib.h>

#include "PsdTestSupport.h"

using namespace hlvn::libPSD;
using namespace psdtest;

namespace {

// GoogleTest builds a new fixture for each test, so each test gets its own folder member. Within
// one test, saves that keep the default name go to the same path.
class PsdFileTest : public ::testing::Test {
protected:
    std::string save(const std::string& bytes, const char* name = "file.psd") {
        const std::string path = folder.file(name);
        writeBytes(path, bytes);
        return path;
    }
    TempFolder folder;
};

// Builds one image resource: signature, id, an empty name as two zero bytes, the data length, then
// the data. The length counts the data without its pad byte, so 3 bytes are stored with length 3
// but take up 4, and the next resource starts on an even offset.
std::vector<uint8_t> resource(uint16_t id, const std::vector<uint8_t>& data) {
    Bytes b;
    b.key("8BIM").u16(id).u16(0).u32(uint32_t(data.size())).raw(data);
    if (data.size() % 2 != 0) {
        b.u8(0);
    }
    return b.data;
}

// Writes the version info layout: version, a flag byte, the writer's name as a count of UTF-16
// units followed by those units, an empty reader's name and a file version. A name of 14 units
// gives 4 + 1 + 4 + 28 + 4 + 4 = 45 bytes, an odd size that resource() pads.
std::vector<uint8_t> versionInfo(const std::u16string& writer) {
    Bytes b;
    b.u32(1).u8(1).u32(uint32_t(writer.size()));
    for (char16_t unit : writer) {
        b.u16(unit);
    }
    b.u32(0).u32(1);
    return b.data;
}

TEST_F(PsdFileTest, SectionsAreParsedIntoTheDocument) {
    Document doc;
    Bytes resolution;
    // The resolutions are 16.16 fixed point, hence the shift by 16. The first u16 after each is
    // its unit: with unit 1 the 300 comes back unchanged, with unit 2 the 118 comes back divided
    // by 2.54, about 46.46.
    resolution.u32(300u << 16).u16(1).u16(1).u32(118u << 16).u16(2).u16(2);
    doc.resources = resource(1005, resolution.data);
    // The two bytes are a big-endian 1, which targetLayer() must return below.
    const std::vector<uint8_t> state = resource(1024, {0, 1});
    const std::vector<uint8_t> other = resource(2000, {1, 2, 3});
    const std::vector<uint8_t> version = resource(1057, versionInfo(u"Quillstead 9.0"));
    for (const auto* block : {&state, &other, &version}) {
        // The order of appending fixes the indexes checked below: 1005, 1024, 2000, 1057, so
        // otherResources[2] is the block of three bytes. The count of 4 shows that resources with
        // a parsed meaning are kept in the list as well.
        doc.resources.insert(doc.resources.end(), block->begin(), block->end());
    }
    doc.records.push_back(solidRecord(1, 0, 3, 2, 10, 20, 30, 255, "bottom"));
    doc.records.push_back(solidRecord(0, 0, 4, 4, 1, 2, 3, 4, "top"));
    doc.layerCountSign = -1;  // the same records as a positive count
    Opened psd(save(doc.build()));
    ASSERT_EQ(psd->errorCode(), kErrorNone) << psd->failureText();
    const PSDDocumentInfo& info = psd->documentInfo();
    EXPECT_EQ(info.columns, 4u);
    EXPECT_EQ(info.layerCount, 2);
    EXPECT_FLOAT_EQ(info.horizontalResolution(), 300.0f);
    EXPECT_NEAR(info.verticalResolution(), 118.0f / 2.54f, 1e-3);
    EXPECT_EQ(info.targetLayer(), 1);
    EXPECT_TRUE(info.isOwnFile());
    ASSERT_EQ(info.otherResources.size(), 4u);
    EXPECT_EQ(info.otherResources[2].data, (std::vector<uint8_t>{1, 2, 3, 0}));  // rounded up to even
    ASSERT_EQ(psd->layerRecordCount(), 2u);
    EXPECT_EQ(psd->layerRecord(0)->name.asUTF8(), std::string("bottom"));
    EXPECT_EQ(psd->layerRecord(0)->width, 2);
    EXPECT_EQ(psd->layerRecord(1)->pixelCount, 16);

    std::vector<uint8_t> plane(16);
    // The channel argument is a position in the record's channel list, not a channel id. In a
    // solidRecord the colours 1, 2, 3 start at position 1, so position 3 holds the value 3.
    ASSERT_TRUE(readLayerChannel(psd.psd, 1, 3, plane.data(), plane.size()));
    EXPECT_EQ(plane, std::vector<uint8_t>(16, 3));
    std::vector<uint8_t> merged(48);
    // The buffer takes the planes one after another: 3 channels of 4 x 4 samples are 48 bytes.
    ASSERT_TRUE(readMergedImage(psd.psd, 3, 4, 4, merged.data(), merged.size()));
    EXPECT_EQ(merged, std::vector<uint8_t>(48, 7));
}

TEST_F(PsdFileTest, AFileWithoutLayersHasItsMergedImageRightAfterTheSectionLength) {
    Document doc;
    doc.layerSection = false;
    Opened psd(save(doc.build()));
    ASSERT_EQ(psd->errorCode(), kErrorNone);
    EXPECT_EQ(psd->layerRecordCount(), 0u);
    // Header 26, colour mode length 4, resources length 4, layer section length 4.
    EXPECT_EQ(psd->mergedImagePosition(), 38);
}

TEST_F(PsdFileTest, BlocksOfARecordAreReadWithinItsExtraData) {
    Document doc;
    Record group = solidRecord(0, 0, 0, 0, 0, 0, 0, 0, "norm name");
    group.channels.clear();
    Bytes unicode;
    // The block holds 14 bytes: the count and five units. The reader has to limit the count of 50
    // to those five and then stop at the zero unit, so the name becomes three characters without
    // the 'x'. It also replaces the record's own "norm name".
    unicode.u32(50).u16('G').u16('r').u16(0x00E9).u16(0).u16('x');  // the count exceeds the block
    // The unknown key with an odd length comes first on purpose of order: the five blocks behind
    // it are found only if the reader steps over it correctly. It still counts among the six
    // entries of additionalInfo.
    group.blocks = {{"abcd", {9, 9, 9}},
                    divider(1, "pass"),
                    {"luni", unicode.data},
                    {"lspf", u32Data({0x80000001u})},
                    {"lclr", {0, 5, 0, 0, 0, 0, 0, 0}},
                    {"lyid", u32Data({77})}};
    // Records are stored from the bottom layer up, so the marker that closes a group (section type
    // 3) comes before the record of the group itself.
    Record divider3 = solidRecord(0, 0, 0, 0, 0, 0, 0, 0, "</Layer group>");
    divider3.channels.clear();
    divider3.blocks = {divider(3)};
    // A block whose length passes its record's extra data ends the block list, not the record.
    Record after = solidRecord(0, 0, 1, 1, 1, 2, 3, 4, "after");
    after.blocks = {{"lyid", u32Data({5})}};
    doc.records = {divider3, group, after};
    std::string bytes = doc.build();
    const std::string lyid = std::string("8BIMlyid") + std::string("\0\0\0\4", 4);
    // The group's record contains the same twelve bytes, so the search runs from the end to hit
    // the block of the last record. The explicit length of 4 keeps the zero bytes in the string.
    const size_t at = bytes.rfind(lyid);
    ASSERT_NE(at, std::string::npos);
    // The key takes bytes 0 to 7 and the big-endian length bytes 8 to 11, so byte 11 is the low
    // one. The block now claims 64 bytes where it has 4.
    bytes[at + 11] = char(0x40);  // the length becomes 64
    Opened psd(save(bytes));
    ASSERT_EQ(psd->errorCode(), kErrorNone) << psd->failureText();
    ASSERT_EQ(psd->layerRecordCount(), 3u);
    const PSDLayerRecord& g = *psd->layerRecord(1);
    EXPECT_EQ(g.sectionType, 1u);
    EXPECT_EQ(g.blendKey, fourCC("norm"));
    // The record's own key stays "norm"; the "pass" in the divider block takes precedence when the
    // blend mode is worked out.
    EXPECT_EQ(g.blendModeNumber(), kBlendPassThrough);
    EXPECT_EQ(g.name.asUTF8(), std::string("Gr\u00e9"));
    EXPECT_TRUE(g.locked && g.transparencyLocked);
    EXPECT_EQ(g.colorLabel, 5);
    EXPECT_EQ(g.layerId, 77u);
    EXPECT_EQ(g.additionalInfo.size(), 6u);
    EXPECT_EQ(psd->layerRecord(0)->sectionType, 3u);
    const PSDLayerRecord& last = *psd->layerRecord(2);
    EXPECT_EQ(last.name.asUTF8(), std::string("after"));
    // The damaged block is dropped, so the id stays 0 instead of 5. The name and the channel data
    // below still read correctly, as neither depends on where the block list ended.
    EXPECT_EQ(last.layerId, 0u);
    std::vector<uint8_t> plane(1);
    ASSERT_TRUE(readLayerChannel(psd.psd, 2, 1, plane.data(), 1));
    EXPECT_EQ(plane[0], 1);
}

TEST_F(PsdFileTest, ChannelDataDecodesOrFailsWithoutLeavingAnythingUndecoded) {
    Document doc;
    Record r = solidRecord(0, 0, 4, 2, 0, 0, 0, 0, "channels");
    r.channels.clear();
    Bytes packBits;  // two rows: 4 x 9, and 1 2 3 4
    // After the method come the byte counts of the rows, 2 and 6. In PackBits 253 means -3, so the
    // next byte is repeated 1 + 3 = 4 times; 3 means that 4 literal bytes follow; 128 does nothing
    // but still counts, which makes the second row 1 + 4 + 1 = 6 bytes.
    packBits.u16(1).u16(2).u16(6).u8(253).u8(9).u8(3).raw(std::string("\1\2\3\4", 4)).u8(128);
    Bytes zeroRow;
    // A row of 0 bytes cannot produce its 4 samples, so the read must fail instead of leaving them
    // undecoded.
    zeroRow.u16(1).u16(0).u16(2).u8(253).u8(9);
    Bytes longRow;  // the second row's count passes the data
    longRow.u16(1).u16(2).u16(40).u8(253).u8(9).u8(253).u8(9);
    Bytes overflow;  // a row of 8 bytes into a plane of 8 after a full first row
    // 249 means -7, a run of 8. With 4 samples already written, it would end at 12 in a plane of
    // 8.
    overflow.u16(1).u16(2).u16(2).u8(253).u8(9).u8(249).u8(1);
    Bytes unknown;
    unknown.u16(5).u32(0xDEADBEEF);
    const std::vector<uint8_t> samples = {1, 2, 3, 4, 5, 6, 7, 8};
    // compress() takes the buffer's capacity in size and returns the real length there, so the
    // buffer is cut to it afterwards. Otherwise unused bytes would follow the stream.
    uLongf size = compressBound(8);
    std::vector<uint8_t> zipped(size);
    compress(zipped.data(), &size, samples.data(), 8);
    zipped.resize(size);
    Bytes zip;
    zip.u16(2).raw(zipped);
    // The reads below go by position in this list: position 3 is the channel with id -1, and
    // position 5 is the one with id 3 and no bytes at all.
    r.channels = {{0, packBits.data}, {1, zeroRow.data}, {2, longRow.data}, {-1, overflow.data},
                  {-2, unknown.data}, {3, {}}, {4, zip.data}};
    doc.records = {r};
    Opened psd(save(doc.build()));
    ASSERT_EQ(psd->errorCode(), kErrorNone) << psd->failureText();
    std::vector<uint8_t> plane(8, 0xEE);
    ASSERT_TRUE(readLayerChannel(psd.psd, 0, 0, plane.data(), 8));
    EXPECT_EQ(plane, (std::vector<uint8_t>{9, 9, 9, 9, 1, 2, 3, 4}));
    EXPECT_FALSE(readLayerChannel(psd.psd, 0, 1, plane.data(), 8));  // a row count of 0
    EXPECT_FALSE(readLayerChannel(psd.psd, 0, 2, plane.data(), 8));  // a row past the channel data
    EXPECT_FALSE(readLayerChannel(psd.psd, 0, 3, plane.data(), 8));  // a row past the plane
    // Refilling with 0xEE proves that the zeros expected next were written by the read and are not
    // left from an earlier one.
    std::fill(plane.begin(), plane.end(), 0xEE);
    ASSERT_TRUE(readLayerChannel(psd.psd, 0, 4, plane.data(), 8));  // an unknown method: no data
    EXPECT_EQ(plane, std::vector<uint8_t>(8, 0));
    std::fill(plane.begin(), plane.end(), 0xEE);
    ASSERT_TRUE(readLayerChannel(psd.psd, 0, 5, plane.data(), 8));  // length 0: an empty layer
    EXPECT_EQ(plane, std::vector<uint8_t>(8, 0));
    ASSERT_TRUE(readLayerChannel(psd.psd, 0, 6, plane.data(), 8));
    EXPECT_EQ(plane, samples);
    // Seven channels end at position 6 and the file has one layer, so this read and the next are
    // each one past the end.
    EXPECT_FALSE(readLayerChannel(psd.psd, 0, 7, plane.data(), 8));
    EXPECT_FALSE(readLayerChannel(psd.psd, 1, 0, plane.data(), 8));
}

// A channel of its compression field alone on a layer with pixels is damaged in every method: nothing is
// read from the data it does not have.
TEST_F(PsdFileTest, ACompressionFieldAloneIsNoChannelOfALayerWithPixels) {
    Document doc;
    Record r = solidRecord(0, 0, 4, 2, 0, 0, 0, 0, "bare");
    for (uint16_t method : {0, 1, 2, 3}) {
        Bytes bare;
        bare.u16(method);
        // solidRecord already supplies four channels, so these land at positions 4 to 7, where the
        // loop below reads them. Each is 2 bytes long, unlike the channel of length 0 in the
        // previous test, which reads successfully as zeros.
        r.channels.push_back({int16_t(3 + method), bare.data});
    }
    doc.records = {r};
    Opened psd(save(doc.build()));
    ASSERT_EQ(psd->errorCode(), kErrorNone) << psd->failureText();
    for (int32_t c = 4; c < 8; ++c) {
        std::vector<uint8_t> plane(8, 0xEE);
        EXPECT_FALSE(readLayerChannel(psd.psd, 0, c, plane.data(), 8)) << "method " << c - 4;
        // Even a failed read leaves the plane zeroed, so a caller that ignores the result does not
        // see old buffer contents.
        EXPECT_EQ(plane, std::vector<uint8_t>(8, 0));
    }
}

TEST_F(PsdFileTest, ZipMergedImageFillsEveryPlane) {
    Document doc;
    doc.layerSection = false;
    std::vector<uint8_t> planes(48);
    for (size_t k = 0; k < planes.size(); ++k) {
        // The largest value is 47 * 5 = 235, which fits a byte, so the 48 samples all differ and a
        // shifted or swapped plane would show.
        planes[k] = uint8_t(k * 5);
    }
    uLongf size = compressBound(48);
    doc.merged.resize(size);
    // The three planes are compressed as one zlib stream, not as one stream per channel.
    compress(doc.merged.data(), &size, planes.data(), 48);
    doc.merged.resize(size);
    doc.mergedMethod = 2;
    Opened psd(save(doc.build()));
    std::vector<uint8_t> out(48);
    ASSERT_TRUE(readMergedImage(psd.psd, 3, 4, 4, out.data(), out.size()));
    EXPECT_EQ(out, planes);
}

TEST_F(PsdFileTest, OpeningWhatIsNoPsdSaysWhy) {
    // A failed open still returns an object, which carries the error and has to be closed like any
    // other.
    PSDFile* missing = openFile(-1, folder.file("none.psd").c_str(), false);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(errorCode(missing), kErrorCannotOpen);
    closeFile(missing);
    EXPECT_EQ(errorCode(nullptr), kErrorNoObject);

    Document doc;
    doc.version = 2;
    Opened large(save(doc.build()));
    EXPECT_EQ(large->errorCode(), kErrorNotPsd);
    EXPECT_STREQ(large->failureText(), "large document format (version 2)");
    EXPECT_EQ(large->documentInfo().rows, 0u);  // nothing parsed
    Opened text(save("just some text, not a picture"));
    EXPECT_EQ(text->errorCode(), kErrorNotPsd);
}

// One hostile change to a valid file (to the document or to its bytes), and the reason it is refused for.
// Offsets in the bytes: colour mode length 26, layer and mask length 34, layer count 42.
struct Hostile {
    const char* name;
    // A change here is made before build(), one in bytes after it, on the finished file. The
    // second kind can make a length or count disagree with the data around it. A null pointer
    // skips that step.
    void (*document)(Document&);
    void (*bytes)(std::string&);
    const char* reason;
};

// Overwrites four bytes in place, high byte first, so offsets behind them stay valid. The caller
// must pass an offset with four bytes left in the string.
void put32(std::string& bytes, size_t at, uint32_t value) {
    for (int k = 0; k < 4; ++k) {
        bytes[at + size_t(k)] = char(value >> (24 - 8 * k));
    }
}

// The channel length case searches for id -1 followed by length 18, which is 2 bytes of method
// plus 16 raw samples of the 4 x 4 layer; adding 2 skips the id. In the version info case the
// count is 0x40000000, whose size in bytes, 0x80000000, no longer fits a signed 32-bit number.
const Hostile kHostile[] = {
    {"no channels", [](Document& d) { d.channels = 0; }, nullptr, "channel count outside 1 to 56"},
    {"57 channels", [](Document& d) { d.channels = 57; }, nullptr, "channel count outside 1 to 56"},
    {"a side over 30000", [](Document& d) { d.columns = 30001; }, nullptr, "image size outside 1 to 30000"},
    {"depth 7", [](Document& d) { d.depth = 7; }, nullptr, "bit depth other than 1, 8, 16 or 32"},
    {"right < left", [](Document& d) { d.records[0].right = -5; }, nullptr,
     "layer rectangle with right < left or bottom < top"},
    {"a rectangle over 30000", [](Document& d) { d.records[0].bottom = 30001; }, nullptr,
     "layer rectangle over 30000 pixels"},
    {"a rectangle far away",
     [](Document& d) {
         // Both sides move by the same amount, so the width stays 4 and the size check passes; it
         // is the position that must be refused.
         d.records[0].left += 1 << 25;
         d.records[0].right += 1 << 25;
     },
     nullptr, "layer rectangle far outside any canvas"},
    {"a channel length past the end", nullptr,
     [](std::string& b) { put32(b, b.find(std::string("\xFF\xFF\0\0\0\x12", 6)) + 2, 0x7FFFFFF0); },
     "channel data lengths past the end"},
    {"more layer records than the file holds", nullptr,
     [](std::string& b) {
         // The two bytes make the count 0x7FFF, or 32767, the largest positive value of the signed
         // field, while the file holds one record.
         b[42] = char(0x7F);
         b[43] = char(0xFF);
     },
     "more layer records than the file holds"},
    {"a huge name count in the version info",
     [](Document& d) { d.resources = resource(1057, {0, 0, 0, 1, 1, 0x40, 0, 0, 0, 0, 0}); }, nullptr,
     "version info name count larger than its resource"},
    {"a negative resource length",
     [](Document& d) {
         Bytes b;
         // Read as a signed number this length is -16, which a plain comparison with the file's
         // end would let through.
         b.key("8BIM").u16(2000).u16(0).u32(0xFFFFFFF0u).u32(0);
         d.resources = b.data;
     },
     nullptr, "image resource length past the end"},
    {"a layer section past the end", nullptr, [](std::string& b) { put32(b, 34, 0x00FFFFFF); },
     "layer and mask section past the end"},
    {"colour mode data past the end", nullptr, [](std::string& b) { put32(b, 26, 0x10000000); },
     "colour mode data past the end"},
};

TEST_F(PsdFileTest, HostileFilesAreRefusedForTheirFault) {
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.name);
        Document doc;
        // The table relies on this one record: its entries edit records[0] or search for its
        // channel of 18 bytes.
        doc.records.push_back(solidRecord(0, 0, 4, 4, 1, 2, 3, 255, "layer"));
        if (h.document != nullptr) {
            h.document(doc);
        }
        std::string bytes = doc.build();
        if (h.bytes != nullptr) {
            h.bytes(bytes);
        }
        Opened psd(save(bytes));
        EXPECT_NE(psd->errorCode(), kErrorNone);
        // Comparing the exact reason shows that the intended check refused the file, not another
        // one that happened to fail first.
        EXPECT_STREQ(psd->failureText(), h.reason);
    }
}

TEST_F(PsdFileTest, MergedImagesThatPassTheirDataAreRefused) {
    const struct {
        const char* name;
        uint16_t method;
        std::vector<uint8_t> data;
        const char* reason;
    } cases[] = {
        {"raw data short of the planes", 0, std::vector<uint8_t>(10, 1), "merged image data past the end"},
        {"a row table past the end", 1, {0, 2, 0, 2}, "merged image row table past the end"},
        {"rows past the end", 1, std::vector<uint8_t>(24, 0x40), "merged image rows past the end"},
        {"an unknown method", 9, std::vector<uint8_t>(48, 0), "merged image compression unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        doc.layerSection = false;
        doc.mergedMethod = c.method;
        doc.merged = c.data;
        Opened psd(save(doc.build()));
        // Opening succeeds in these cases; the damage is reported by the read, which sets the
        // failure text on the same object.
        ASSERT_EQ(psd->errorCode(), kErrorNone);
        std::vector<uint8_t> out(48);
        EXPECT_FALSE(readMergedImage(psd.psd, 3, 4, 4, out.data(), out.size()));
        EXPECT_STREQ(psd->failureText(), c.reason);
    }
}

}  // namespace
