// The PSD exporter and importer over the formats' stand-in document: what the exported records say of each
// layer, the colours and orientation of the written pixels, the blend modes both ways, and how files of
// other writers' shapes (groups, deep nesting, protection flags, composites, masks, damage) import.

#include <sys/stat.h>
#include <zlib.h>

#include <functional>

#include "FileFormats/Framework/tests/FakeDocument.h"
#include "FileFormats/Psd/PhotoshopFileExporter.h"
#include "FileFormats/Psd/PhotoshopFileImporter.h"
#include "FileFormats/Psd/PsdFileIO.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PsdTestSupport.h"

using namespace hlvn::libPSD;
using namespace psdtest;
using Handle = omPaintManagerAccess::Handle;

namespace {

// Runs the exporter and importer against a FakeDocument that stands for the program's layer stack.
// Tests fill doc, call exportTo(), and then either open the file with Opened to look at its
// records or call importFile() to load it back into the same document. Files the exporter would
// not write are assembled from Document and Record values and passed to importFile() as bytes. The
// fixture's path links the steps: exporting or passing bytes sets it, and a later import without
// bytes reads it. Colours in the document are premultiplied by alpha, those in a plain PSD are
// not.
omString::IString wide(const std::string& text) {
    return omString::IString(text.c_str(), omString::kUTF8Encoding);
}

// A paged image of one pixel value over the box.
om::RefPtr<ilSmartImage> solid(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b,
                               uint8_t a) {
    ilPixel transparent;
    om::RefPtr<ilSmartImage> image(new ilSmartImage(transparent));
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    for (size_t k = 0; k < pixels.size(); k += 4) {
        pixels[k] = r;
        pixels[k + 1] = g;
        pixels[k + 2] = b;
        pixels[k + 3] = a;
    }
    image->setTile(x, y, 0, w, h, 1, pixels.data(), x, y, 0, w, h, 1, nullptr);
    return image;
}

// A layer's pixels over the canvas (bottom row first), in canvas coordinates.
std::vector<uint8_t> canvasPixels(FakeDocument& doc, Handle h, int32_t width, int32_t height) {
    // Starts out as zeros, so a layer without an image reads as fully transparent.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    int32_t x = 0, y = 0;
    if (om::RefPtr<ilSmartImage> image = doc.GetLayerImage(0, h, x, y)) {
        // GetLayerImage sets x and y to the image's place on the canvas, so the canvas origin lies
        // at (-x, -y) in the image's own coordinates.
        image->getTile(-x, -y, 0, width, height, 1, pixels.data(), -x, -y, 0, width, height, 1, nullptr);
    }
    return pixels;
}

// The array parameter takes four-letter literals with their closing zero. The result points into
// the record and is good only while the opened file is; it is null when the record has no such
// block, which several tests expect.
const PSDAdditionalInfo* block(const PSDLayerRecord& record, const char (&key)[5]) {
    for (const PSDAdditionalInfo& info : record.additionalInfo) {
        if (info.key == fourCC(key)) {
            return &info;
        }
    }
    return nullptr;
}

class PsdExportImport : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 40;
    static constexpr int32_t kHeight = 30;

    bool exportTo(const std::string& name, bool unpremultiply = true, int32_t orientation = 1,
                  omImageFileInfo* info = nullptr) {
        // Set before exporting, so that the test can open the file afterwards and importFile()
        // finds it.
        path = folder.file(name);
        omImageFileDescriptor out;
        om::RefPtr<ilKVMemoryImg> composite(new ilKVMemoryImg(kWidth, kHeight, 1, 4, ilUChar, ilInterleaved));
        out.setImage(composite.get());
        out.layerStack = 0;
        out.orientation = orientation;
        out.info = info;
        omPhotoshopFileExporter exporter(nullptr, 0);
        exporter.setUnpremultiply(unpremultiply);
        return exporter.exportDocumentTo(out, wide(path));
    }
    // Imports the file at path (or the bytes, saved first) into the document.
    bool importFile(bool premultiply = true, const std::string& bytes = "") {
        if (!bytes.empty()) {
            path = folder.file("input.psd");
            writeBytes(path, bytes);
        }
        omImageFileDescriptor in;
        in.layerStack = 0;
        omPhotoshopFileImporter importer;
        importer.setPremultiply(premultiply);
        const bool ok = importer.importFile(in, path.c_str());
        // Copied out because the importer ends with this call. Tests that expect a refusal compare
        // it, the others print it.
        failure = importer.failureText();
        return ok;
    }
    // Opaque and as large as the canvas, so premultiplying has no effect on its colours. With a
    // parent the layer goes into that group.
    Handle layer(const char16_t* name, Handle parent = 0) {
        const Handle h = doc.addLayer(solid(0, 0, kWidth, kHeight, 10, 20, 30, 255), parent);
        doc.node(h).name = name;
        return h;
    }

    FakeDocument doc;
    TempFolder folder;
    std::string path;
    std::string failure;
};

TEST_F(PsdExportImport, RecordsSayWhatEachLayerIs) {
    const Handle unnamed = doc.addLayer(solid(0, 0, kWidth, kHeight, 1, 2, 3, 255));
    const Handle named = layer(u"N\u00e4me");
    doc.node(named).opacity = 0.5f;
    doc.node(named).locked = true;
    doc.node(named).visible = false;
    doc.node(named).colorLabel = 3;
    doc.node(named).clipping = true;
    const Handle smud = layer(u"Exclusion");
    doc.node(smud).blendMode = 7;
    const Handle group = doc.addGroup(u"");
    doc.node(group).blendMode = 0xFFFF;
    doc.node(group).collapsed = true;
    layer(u"In group", group);
    // Groups nested to depth 6 (the sixth group and its members are deep sections).
    Handle parent = group;
    // group is depth 1 and each pass nests one more inside the last, so parent ends as the group
    // at depth 6.
    for (int depth = 2; depth <= 6; ++depth) {
        parent = doc.addGroup(u"Deep", parent);
    }
    const Handle deepLayer = layer(u"Deepest", parent);
    doc.node(deepLayer).blendMode = 18;
    (void)unnamed;
    ASSERT_TRUE(exportTo("records.psd"));

    Opened psd(path);
    ASSERT_EQ(psd->errorCode(), kErrorNone) << psd->failureText();
    // Layers, the outer group's marker, the deep groups' markers, members and groups.
    ASSERT_EQ(psd->layerRecordCount(), 17u);
    EXPECT_EQ(psd->documentInfo().layerCount, 17);
    const PSDLayerRecord& first = *psd->layerRecord(0);
    EXPECT_EQ(first.right, kWidth);
    EXPECT_EQ(first.bottom, kHeight);
    // With its length byte the padded name fills 16 bytes. A name the exporter made up gets no
    // Unicode block.
    EXPECT_EQ(first.name.asUTF8(), std::string("Layer 001      "));  // padded to 15 characters
    EXPECT_EQ(block(first, "luni"), nullptr);
    ASSERT_EQ(first.channels.size(), 4u);
    std::vector<uint8_t> plane(size_t(kWidth) * kHeight);
    for (int c = 0; c < 4; ++c) {
        ASSERT_TRUE(readLayerChannel(psd.psd, 0, c, plane.data(), plane.size()));  // lengths match the data
        // Channel 0 is alpha; the layer's colours are 1, 2 and 3, so each colour plane holds its
        // own index.
        EXPECT_EQ(plane[0], c == 0 ? 255 : c);
    }

    const PSDLayerRecord& n = *psd->layerRecord(1);
    EXPECT_EQ(n.name.asUTF8(), std::string("N\u00e4me"));
    EXPECT_NE(block(n, "luni"), nullptr);
    // 0.5 * 255 = 127.5, cut to 127 and not rounded up.
    EXPECT_EQ(n.opacity, 127);
    // 0x02 is the bit for a hidden layer, added to the value that stands for the lock.
    EXPECT_EQ(n.flags, 0x29 | 0x02);
    EXPECT_EQ(n.clipping, 1);
    EXPECT_TRUE(n.locked);
    EXPECT_FALSE(n.transparencyLocked);
    EXPECT_EQ(n.colorLabel, 3);
    EXPECT_EQ(psd->layerRecord(2)->blendKey, fourCC("smud"));

    // The outer group: its marker first, its record after its members.
    const PSDLayerRecord& marker = *psd->layerRecord(3);
    EXPECT_EQ(marker.sectionType, 3u);
    EXPECT_EQ(marker.name.asUTF8(), std::string("</Layer group> "));  // padded like every Pascal name
    // A marker has no pixels, but its channel still carries the two bytes of its compression code.
    EXPECT_EQ(marker.channels[0].length, 2u);
    const PSDLayerRecord& outer = *psd->layerRecord(16);
    EXPECT_EQ(outer.sectionType, 2u);  // collapsed
    EXPECT_EQ(outer.blendKey, fourCC("norm"));
    // Pass-through cannot stand in the record's own key, which says "norm"; it is kept in the
    // section block. That is why the block has 12 bytes: type, signature and blend key, 4 each.
    EXPECT_EQ(outer.blendModeNumber(), kBlendPassThrough);
    ASSERT_NE(block(outer, "lsct"), nullptr);
    EXPECT_EQ(block(outer, "lsct")->length, 12u);
    // Made-up group names count the group records in file order. Inner groups close first, so the
    // outermost is number six.
    EXPECT_EQ(outer.name.asUTF8(), std::string("Group 006      "));  // the sixth group record of the list
    EXPECT_EQ(block(outer, "luni"), nullptr);

    // Depth 6: "lsdk" and "lyvr" 120 on the sixth group's marker and record, "lyvr" on its member.
    const PSDLayerRecord& deepMarker = *psd->layerRecord(9);
    EXPECT_EQ(deepMarker.sectionType, 3u);
    EXPECT_NE(block(deepMarker, "lsdk"), nullptr);
    EXPECT_EQ(block(deepMarker, "lsct"), nullptr);
    const PSDLayerRecord& deepest = *psd->layerRecord(10);
    EXPECT_EQ(deepest.name.asUTF8(), std::string("Deepest"));
    // Mode 18 has no PSD key and is written as normal.
    EXPECT_EQ(deepest.blendKey, fourCC("norm"));
    ASSERT_NE(block(deepest, "lyvr"), nullptr);
    EXPECT_EQ(block(deepest, "lyvr")->data, u32Data({120}));
    EXPECT_NE(block(*psd->layerRecord(11), "lsdk"), nullptr);
    // Bounds the rule from below: the extra blocks start at depth 6.
    EXPECT_EQ(block(*psd->layerRecord(12), "lyvr"), nullptr);  // the fifth group's record, depth 5
}

TEST_F(PsdExportImport, ColoursAreWrittenStraightUnlessTheQspFormKeepsThem) {
    // Premultiplied red 128 at alpha 128 is full red: 128 * 255 / 128 = 255.
    doc.addLayer(solid(0, 0, kWidth, kHeight, 128, 0, 0, 128));
    for (const bool straight : {true, false}) {
        SCOPED_TRACE(straight);
        ASSERT_TRUE(exportTo("colours.psd", straight));
        Opened psd(path);
        std::vector<uint8_t> plane(size_t(kWidth) * kHeight);
        ASSERT_TRUE(readLayerChannel(psd.psd, 0, 1, plane.data(), plane.size()));
        EXPECT_EQ(plane[0], straight ? 255 : 128);
        ASSERT_TRUE(readLayerChannel(psd.psd, 0, 0, plane.data(), plane.size()));
        EXPECT_EQ(plane[0], 128);
    }
    // And back: premultiplied again on import, kept as stored by the qsp form.
    ASSERT_TRUE(exportTo("colours.psd", true));
    ASSERT_TRUE(importFile(true));
    EXPECT_EQ(canvasPixels(doc, doc.order()[0], kWidth, kHeight)[0], 128);
    ASSERT_TRUE(exportTo("colours.psd", true));
    ASSERT_TRUE(importFile(false));
    // A red above its alpha of 128 cannot be premultiplied, which shows that the stored value was
    // taken over unchanged.
    EXPECT_EQ(canvasPixels(doc, doc.order()[0], kWidth, kHeight)[0], 255);
}

TEST_F(PsdExportImport, OrientationSixExchangesRowsAndColumns) {
    // One marked pixel at the bottom-left corner and one just above it.
    ilPixel transparent;
    om::RefPtr<ilSmartImage> image(new ilSmartImage(transparent));
    // Opaque pixels, so the values reach the file without being divided by alpha. The document
    // counts rows from the bottom, which puts (0, 0) in the bottom-left corner.
    const uint8_t a[4] = {200, 0, 0, 255};
    const uint8_t b[4] = {0, 100, 0, 255};
    image->setTile(0, 0, 0, 1, 1, 1, a, 0, 0, 0, 1, 1, 1, nullptr);
    image->setTile(0, 1, 0, 1, 1, 1, b, 0, 1, 0, 1, 1, 1, nullptr);
    doc.addLayer(image);
    omImageFileInfo info;
    // Two different resolutions, so the test can see them change places along with the sides.
    info.resolutionUnit = 2;
    info.xResolution = 300;
    info.yResolution = 150;
    ASSERT_TRUE(exportTo("turned.psd", true, 6, &info));
    Opened psd(path);
    const PSDDocumentInfo& document = psd->documentInfo();
    // The 40 x 30 canvas becomes a file of 40 rows with 30 columns, and the file's horizontal
    // resolution is the document's vertical one.
    EXPECT_EQ(document.rows, uint32_t(kWidth));
    EXPECT_EQ(document.columns, uint32_t(kHeight));
    EXPECT_FLOAT_EQ(document.horizontalResolution(), 150.0f);
    EXPECT_FLOAT_EQ(document.verticalResolution(), 300.0f);
    std::vector<uint8_t> red(size_t(kWidth) * kHeight);
    std::vector<uint8_t> green(red.size());
    ASSERT_TRUE(readLayerChannel(psd.psd, 0, 1, red.data(), red.size()));
    ASSERT_TRUE(readLayerChannel(psd.psd, 0, 2, green.data(), green.size()));
    // Both pixels stood one above the other in the document and now lie side by side in the top
    // row, at columns 0 and 1.
    EXPECT_EQ(red[0], 200);  // the first row runs up the picture's first column
    EXPECT_EQ(green[1], 100);
}

TEST_F(PsdExportImport, BlendModesComeBackExceptThoseWithoutACounterpart) {
    const std::vector<int32_t> modes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                        21, 22, 23, 34};
    for (const int32_t mode : modes) {
        // All layers share one name, so the check below tells them apart by position alone.
        doc.node(layer(u"L")).blendMode = mode;
    }
    const Handle pass = doc.addGroup(u"Pass");
    doc.node(pass).blendMode = 0xFFFF;
    layer(u"In", pass);
    ASSERT_TRUE(exportTo("modes.psd"));
    ASSERT_TRUE(importFile());
    const std::vector<Handle> order = doc.order();
    // The import replaced the stack: 25 layers with modes, the layer in the group, and the group
    // itself.
    ASSERT_EQ(order.size(), modes.size() + 2);
    for (size_t k = 0; k < modes.size(); ++k) {
        const int32_t mode = modes[k];
        // 18 and the modes beyond the table have no key of their own.
        const bool lost = mode == 18 || mode >= 22;
        // A lost mode comes back as 0, normal. Mode 21 is the last that survives.
        EXPECT_EQ(doc.node(order[k]).blendMode, lost ? 0 : mode) << "mode " << mode;
    }
    EXPECT_TRUE(doc.node(order.back()).isGroup);
    // The group stands last because the order lists members before their group. Its 0xFFFF returns
    // by way of the section block, as the record's key has no room for it.
    EXPECT_EQ(doc.node(order.back()).blendMode, 0xFFFF);
}

TEST_F(PsdExportImport, GroupsImportWithTheirMembersInOrderAndTooDeepOnesFlatten) {
    Document file;
    // Dividers and group records cover an empty rectangle; the section block alone tells them from
    // a layer. Type 3 ends a group, 1 is an open group and 2 a collapsed one.
    auto dividerRecord = [](const std::string& name) {
        Record r = solidRecord(0, 0, 0, 0, 0, 0, 0, 0, name);
        r.blocks = {divider(3)};
        return r;
    };
    auto groupRecord = [](const std::string& name, uint32_t type) {
        Record r = solidRecord(0, 0, 0, 0, 0, 0, 0, 0, name);
        r.blocks = {divider(type)};
        return r;
    };
    // Records run from the bottom up, so a group starts with its divider and its own record
    // follows the members.
    file.records = {dividerRecord("</Layer group>"), solidRecord(0, 0, 2, 2, 1, 1, 1, 255, "A"),
                    solidRecord(0, 0, 2, 2, 2, 2, 2, 255, "B"), groupRecord("G", 2)};
    ASSERT_TRUE(importFile(true, file.build())) << failure;
    std::vector<Handle> order = doc.order();
    // The divider is used up by the group and leaves no layer of its own.
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(doc.node(order[0]).name.asUTF8(), std::string("A"));
    EXPECT_EQ(doc.node(order[1]).name.asUTF8(), std::string("B"));
    EXPECT_EQ(doc.node(order[0]).parent, order[2]);
    EXPECT_EQ(doc.node(order[1]).parent, order[2]);
    EXPECT_TRUE(doc.node(order[2]).isGroup && doc.node(order[2]).collapsed);

    // Eleven groups inside each other, a layer in the innermost.
    Document deep;
    for (int k = 0; k < 11; ++k) {
        deep.records.push_back(dividerRecord("end " + std::to_string(k)));
    }
    deep.records.push_back(solidRecord(0, 0, 2, 2, 5, 5, 5, 255, "inner"));
    // Counts down because the innermost group closes first; "end 10" and "group 10" therefore
    // belong together.
    for (int k = 10; k >= 0; --k) {
        deep.records.push_back(groupRecord("group " + std::to_string(k), 1));
    }
    ASSERT_TRUE(importFile(true, deep.build())) << failure;
    order = doc.order();
    int32_t groups = 0;
    int32_t deepest = 0;
    std::vector<std::string> plain;
    for (const Handle h : order) {
        groups += doc.node(h).isGroup ? 1 : 0;
        deepest = std::max(deepest, doc.depthOf(h));
        if (!doc.node(h).isGroup) {
            plain.push_back(doc.node(h).name.asUTF8());
        }
    }
    // Ten groups take depths 1 to 10, so the layers inside the tenth lie at depth 11. The eleventh
    // group is the one that is given up.
    EXPECT_EQ(groups, 10);
    EXPECT_EQ(deepest, 11);
    // The innermost group's divider and record become empty plain layers around its layer.
    EXPECT_EQ(plain, (std::vector<std::string>{"end 10", "inner", "group 10"}));
}

TEST_F(PsdExportImport, ProtectionNeedsTheFlagAndTheBlock) {
    // Flag bit 0x01 says that protection applies, and the block says which kind: the top bit locks
    // the layer, the lowest preserves its transparency. Row two has the flag without a block, row
    // four both bits of the block without the flag (0x28), and neither protects anything.
    const struct {
        uint8_t flags;
        std::vector<uint8_t> lspf;
        bool locked;
        bool preserve;
    } cases[] = {
        {0x29, u32Data({0x80000000u}), true, false},
        {0x01, {}, false, false},
        {0x01, u32Data({0x00000001u}), false, true},
        {0x28, u32Data({0x80000001u}), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.flags));
        Document file;
        Record r = solidRecord(0, 0, 2, 2, 1, 1, 1, 255, "P");
        r.flags = c.flags;
        if (!c.lspf.empty()) {
            r.blocks = {{"lspf", c.lspf}};
        }
        file.records = {r};
        ASSERT_TRUE(importFile(true, file.build())) << failure;
        const FakeDocument::Node& n = doc.node(doc.order()[0]);
        EXPECT_EQ(n.locked, c.locked);
        EXPECT_EQ(n.preserve, c.preserve);
    }
}

TEST_F(PsdExportImport, FilesWithoutLayersImportTheirCompositeInGreyOrColour) {
    Document colour;
    colour.layerSection = false;
    colour.rows = 2;
    colour.columns = 2;
    // Planes follow one another, four samples each, top row first: red 1 to 4, green 5 to 8, blue
    // 9 to 12.
    colour.merged = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(importFile(true, colour.build())) << failure;
    ASSERT_EQ(doc.order().size(), 1u);
    const FakeDocument::Node& n = doc.node(doc.order()[0]);
    EXPECT_EQ(n.name.asUTF8(), std::string("CompositeImage"));
    EXPECT_FLOAT_EQ(n.opacity, 1.0f);
    std::vector<uint8_t> pixels = canvasPixels(doc, doc.order()[0], 2, 2);
    // The bottom-left pixel is the file's third: red 3, green 7, blue 11.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{3, 7, 11, 255}));

    Document grey = colour;
    grey.channels = 1;
    grey.mode = 1;
    // One plane for three colours: the bottom-left sample, 60, fills red, green and blue, and
    // alpha is opaque.
    grey.merged = {40, 50, 60, 70};
    ASSERT_TRUE(importFile(true, grey.build())) << failure;
    pixels = canvasPixels(doc, doc.order()[0], 2, 2);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{60, 60, 60, 255}));

    // Composites the program cannot show are refused without touching the stack.
    Document many = colour;
    many.channels = 56;
    // As many samples as 56 planes of 2 x 2 need, so the channel count is the sole ground for
    // refusing the file.
    many.merged.assign(56 * 4, 1);
    layer(u"Kept");
    const std::vector<Handle> before = doc.order();
    EXPECT_FALSE(importFile(true, many.build()));
    EXPECT_EQ(failure, "merged image with other than 1, 3 or 4 channels");
    // The same handles in the same order: the refusal comes before the old layers are removed, not
    // after a rebuild.
    EXPECT_EQ(doc.order(), before);
}

TEST_F(PsdExportImport, RefusedDocumentsLeaveTheStackAsItWas) {
    const Handle kept = layer(u"Kept");
    // Has the group's closing record without the divider that should come before its members.
    Document unbalanced;
    Record open = solidRecord(0, 0, 0, 0, 0, 0, 0, 0, "G");
    open.blocks = {divider(1)};
    unbalanced.records = {solidRecord(0, 0, 2, 2, 1, 1, 1, 255, "A"), open};
    const struct {
        const char* name;
        Document document;
        const char* reason;
    } cases[] = {
        {"16 bits", [] { Document d; d.depth = 16; d.records = {solidRecord(0, 0, 2, 2, 1, 1, 1, 255, "A")}; return d; }(),
         "only 8-bit documents are imported"},
        {"32 bits", [] { Document d; d.depth = 32; d.records = {solidRecord(0, 0, 2, 2, 1, 1, 1, 255, "A")}; return d; }(),
         "only 8-bit documents are imported"},
        {"a group without its divider", unbalanced, "unbalanced section dividers"},
        {"version 2", [] { Document d; d.version = 2; return d; }(), "large document format (version 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(importFile(true, c.document.build()));
        EXPECT_EQ(failure, c.reason);
        // kept was added once, before the loop, so each later row also shows that the refusals
        // before it changed nothing.
        EXPECT_EQ(doc.order(), std::vector<Handle>{kept});
    }
}

TEST_F(PsdExportImport, MasksAreDroppedAndUnknownCompressionLeavesAChannelEmpty) {
    Document file;
    Record first = solidRecord(0, 0, 4, 4, 90, 90, 90, 255, "first");
    // Id -2 is a layer's user mask. Its 16 samples of 33 must not find their way into colour or
    // alpha.
    first.channels.push_back({-2, rawChannel(std::vector<uint8_t>(16, 33))});  // a user mask
    Record unknown = solidRecord(0, 0, 4, 4, 7, 50, 60, 255, "unknown");
    // Index 1 is red, after alpha. A channel's block starts with a big-endian compression code, so
    // byte 1 is its low byte.
    unknown.channels[1].block[1] = 5;  // red in a compression this library does not know
    // The intact layer comes first on purpose of the check below: a plane buffer carried over from
    // it would show red 90 where 0 is expected.
    file.records = {first, unknown};
    ASSERT_TRUE(importFile(true, file.build())) << failure;
    const std::vector<Handle> order = doc.order();
    ASSERT_EQ(order.size(), 2u);
    std::vector<uint8_t> pixels = canvasPixels(doc, order[0], 4, 4);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{90, 90, 90, 255}));
    // The red plane holds nothing, not the layer before's red.
    pixels = canvasPixels(doc, order[1], 4, 4);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{0, 50, 60, 255}));
}

// A layer whose pixels cannot be read whole refuses the file with its name: opened blank or in part, a
// save would replace the user's file with what was lost.
TEST_F(PsdExportImport, DamagedLayersRefuseTheFileNamingTheLayer) {
    // An intact layer below the damaged one, so that a message naming the first layer, or none,
    // would be noticed.
    const Record sky = solidRecord(0, 0, 4, 4, 90, 90, 90, 255, "Sky");
    // Applies the damage to the record before the file is built around it; the undamaged layer and
    // the rest stay the same in each case.
    auto withTree = [&](const std::function<void(Record&)>& damage) {
        Document file;
        Record tree = solidRecord(0, 0, 4, 4, 7, 50, 60, 255, "Tree");
        damage(tree);
        file.records = {sky, tree};
        return file.build();
    };
    Bytes emptyRows;
    // Code 1 is PackBits, followed by the packed length of each of the four rows.
    emptyRows.u16(1).u16(0).u16(0).u16(0).u16(0);  // a PackBits table of empty rows
    Bytes shortRows;  // every row a literal run of 2 samples where the layer is 4 wide
    shortRows.u16(1).u16(3).u16(3).u16(3).u16(3);
    for (int row = 0; row < 4; ++row) {
        // Header 1 means two literal bytes, so a row takes 3 packed bytes, as the table says, but
        // fills half of the layer's width.
        shortRows.u8(1).u8(7).u8(7);
    }
    std::vector<uint8_t> zipped(64);
    uLongf zippedSize = uLongf(zipped.size());
    const std::vector<uint8_t> plane(16, 50);
    ASSERT_EQ(compress(zipped.data(), &zippedSize, plane.data(), uLong(plane.size())), Z_OK);
    Bytes cutZip;
    // Code 2 is zip without prediction. A zlib stream ends with a 4-byte checksum, so cutting 6
    // bytes also takes the last 2 of the compressed data.
    cutZip.u16(2).raw(std::vector<uint8_t>(zipped.begin(), zipped.begin() + long(zippedSize) - 6));

    // The whole file with Tree's last channel cut off at the end.
    std::string truncated = withTree([](Record&) {});
    {
        writeBytes(folder.file("whole.psd"), truncated);
        Opened psd(folder.file("whole.psd"));
        // Channel data lie one after another in record order, so their start plus all stated
        // lengths is their end. Five bytes less falls into the last channel of the last record,
        // which is Tree's.
        int64_t end = int64_t(psd->channelDataPosition());
        for (size_t k = 0; k < psd->layerRecordCount(); ++k) {
            for (const PSDChannelInfo& channel : psd->layerRecord(k)->channels) {
                end += channel.length;
            }
        }
        truncated.resize(size_t(end - 5));
    }
    // Channels 0 to 3 are alpha, red, green and blue, and the cases spread the damage over all
    // four. A 4 x 4 plane has 16 samples, so 9 are too few. One byte cannot even hold the 2-byte
    // compression code and gets a message of its own, as does data running past the end of the
    // file.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"PackBits rows that decode nothing", withTree([&](Record& r) { r.channels[1].block = emptyRows.data; }),
         "The layer \"Tree\" is damaged: its pixel data could not be read."},
        {"PackBits rows shorter than the layer", withTree([&](Record& r) { r.channels[2].block = shortRows.data; }),
         "The layer \"Tree\" is damaged: its pixel data could not be read."},
        {"a raw channel shorter than the layer",
         withTree([](Record& r) { r.channels[3].block = rawChannel(std::vector<uint8_t>(9, 60)); }),
         "The layer \"Tree\" is damaged: its pixel data could not be read."},
        {"a zip stream cut short", withTree([&](Record& r) { r.channels[0].block = cutZip.data; }),
         "The layer \"Tree\" is damaged: its pixel data could not be read."},
        {"a channel of one byte", withTree([](Record& r) { r.channels[1].block = {0}; }),
         "The layer \"Tree\" is damaged: its pixel data is shorter than the layer."},
        {"a file cut inside the channel data", truncated,
         "The layer \"Tree\" is damaged: its pixel data runs past the end of the file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        path = folder.file("damaged.psd");
        writeBytes(path, c.bytes);
        omPsdFileIO::registerPlugin();
        om::RefPtr<omPsdFileIO> reader(omPsdFileIO::instance());
        omImageFileDescriptor in;
        in.fileName = wide(path);
        in.layerStack = 0;
        // Goes through the plug-in rather than the importer, because the reason has to reach the
        // descriptor that the caller sees.
        EXPECT_FALSE(reader->read(in));
        EXPECT_EQ(std::string(in.failureReason.asUTF8()), c.reason);
        EXPECT_FALSE(in.layersLoaded);
    }
    // The question asked before opening (the file's summary) already names the cut layer.
    {
        path = folder.file("damaged.psd");
        writeBytes(path, truncated);
        om::RefPtr<omPsdFileIO> reader(omPsdFileIO::instance());
        omImageFileDescriptor in;
        in.fileName = wide(path);
        // No layer stack is given: the summary reads the file's records and finds the missing data
        // from the stated lengths.
        omImageFileInfo info;
        EXPECT_FALSE(reader->readInfo(in, info));
        EXPECT_EQ(std::string(in.failureReason.asUTF8()),
                  "The layer \"Tree\" is damaged: its pixel data runs past the end of the file.");
    }
    // Undamaged, the same two layers open, and no reason is given.
    path = folder.file("whole.psd");
    omImageFileDescriptor in;
    in.fileName = wide(path);
    in.layerStack = 0;
    om::RefPtr<omPsdFileIO> reader(omPsdFileIO::instance());
    EXPECT_TRUE(reader->read(in));
    EXPECT_TRUE(in.failureReason.isEmpty());
    EXPECT_EQ(doc.order().size(), 2u);
}

// The stand-in document with a flipbook: the frame shown at a frame number is one picture.
class FrameDocument : public FakeDocument {
public:
    int32_t backgroundFrameLayerStack(AnimFrameList*) override { return 0; }
    om::RefPtr<ilImage> frameExportImage(AnimFrameList*, int32_t frameNumber) override {
        // Frames count from 1; below that there is no picture, and an export of such a frame has
        // to fail.
        if (frameNumber < 1) {
            return {};
        }
        om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(4, 2, 1, 4, ilUChar, ilInterleaved));
        // White, while the test's layer is 10, 20, 30, so the written pixels tell which of the two
        // was used.
        const std::vector<uint8_t> white(4 * 2 * 4, 255);
        image->setTile(0, 0, 0, 4, 2, 1, white.data(), 0, 0, 0, 4, 2, 1, nullptr);
        return om::RefPtr<ilImage>(image.get());
    }
};

TEST(PsdFrameExport, ASingleFrameIsOfferedAndWrittenAsItsShownPicture) {
    om::RefPtr<omPsdFileIO> plugin(omPsdFileIO::instance());
    // First frame, last frame, step. A range counts as a single picture when first and last agree;
    // 3 to 9 is a sequence and gets no filter.
    const omExportRange single{3, 3, 1};
    const omExportRange range{3, 9, 1};
    EXPECT_EQ(plugin->exportFilterCount(single), 2);
    EXPECT_EQ(plugin->exportFilter(single, 1).asUTF8(),
              std::string("Adobe Photoshop TIFF Files (*.tif,*.tiff)|*.tif;*.tiff|"));
    EXPECT_EQ(plugin->exportFilterCount(range), 0);
    // The extension is matched without regard to case, and the range matters as much as the name:
    // ".psd" is refused for the sequence.
    EXPECT_TRUE(plugin->acceptsExportExtension(omString::CString(".TIFF"), single));
    EXPECT_FALSE(plugin->acceptsExportExtension(omString::CString(".psd"), range));
    EXPECT_FALSE(plugin->acceptsExportExtension(omString::CString(".png"), single));

    FrameDocument doc;
    doc.addLayer(solid(0, 0, 4, 2, 10, 20, 30, 255));
    TempFolder folder;
    const std::string path = folder.file("frame.psd");
    int dummy = 0;
    omImageFileDescriptor out;
    // Makes write() take the picture of the frame in exportRange; no image is set on the
    // descriptor, as the document supplies it.
    out.frameMode = true;
    out.frames = reinterpret_cast<AnimFrameList*>(&dummy);  // never read by the stand-in
    out.exportRange = single;
    out.fileName = wide(path);
    out.formatTag = omString::CString("PSD");
    ASSERT_TRUE(plugin->write(out));
    Opened psd(path);
    ASSERT_EQ(psd->errorCode(), kErrorNone);
    EXPECT_EQ(psd->documentInfo().columns, 4u);
    std::vector<uint8_t> merged(4 * 2 * 3);
    // Three planes of 4 x 2 samples, 24 bytes.
    ASSERT_TRUE(readMergedImage(psd.psd, 3, 4, 2, merged.data(), merged.size()));
    EXPECT_EQ(merged, std::vector<uint8_t>(24, 255));  // the shown picture, not the layers
    out.exportRange = {0, 0, 1};  // no frame to show
    // Frame 0 gives an empty image, which has to surface as a failed write.
    EXPECT_FALSE(plugin->write(out));
}

// Viewers show the merged image as it stands: the composite goes over the paper colour, or over white
// with its transparency as a fourth channel (and a negative layer count saying so) when the paper is hidden.
TEST_F(PsdExportImport, TheMergedImageIsTheCompositeOverThePaper) {
    doc.addLayer(solid(0, 0, kWidth, kHeight, 128, 0, 0, 128));
    // The left half stays fully transparent; the loop fills the right half, columns 20 to 39.
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4, 0);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = kWidth / 2; x < kWidth; ++x) {
            uint8_t* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
            p[0] = 128, p[3] = 128;  // premultiplied half-transparent red
        }
    }
    // The composite is premultiplied, so the paper is weighted by 255 - alpha and added. On the
    // right over blue: red 128, blue 255 * 127 / 255 = 127. Over white: red 128 + 127 = 255, green
    // and blue 127, with alpha 128 as the fourth plane. On the left the paper shows unchanged.
    const struct {
        bool paperShown;
        uint16_t channels;
        std::vector<uint8_t> left, right;  // red, green, blue (, alpha) of each half
    } cases[] = {
        {true, 3, {0, 0, 255}, {128, 0, 127}},
        {false, 4, {255, 255, 255, 0}, {255, 127, 127, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paperShown ? "paper shown" : "paper hidden");
        // Blue differs from white, so a hidden paper that still coloured the picture would be
        // seen.
        doc.background = PaintColor{0, 0, 1, 1};
        doc.backgroundVisible = c.paperShown;
        path = folder.file(c.paperShown ? "shown.psd" : "hidden.psd");
        omImageFileDescriptor out;
        om::RefPtr<ilKVMemoryImg> composite(new ilKVMemoryImg(kWidth, kHeight, 1, 4, ilUChar, ilInterleaved));
        composite->setTile(0, 0, 0, kWidth, kHeight, 1, pixels.data(), 0, 0, 0, kWidth, kHeight, 1, nullptr);
        out.setImage(composite.get());
        out.layerStack = 0;
        omPhotoshopFileExporter exporter(nullptr, 0);
        ASSERT_TRUE(exporter.exportDocumentTo(out, wide(path)));
        const std::string bytes = readBytes(path);
        ASSERT_GT(bytes.size(), 40u);
        // The header has the channel count at byte 12, after the signature (4), version (2) and
        // reserved bytes (6).
        EXPECT_EQ((uint8_t(bytes[12]) << 8) | uint8_t(bytes[13]), c.channels);
        // Header, colour mode data, image resources, then the layer section's two lengths and the count.
        const auto u32 = [&](size_t at) {
            return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
                   uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
        };
        // Header 26, an empty colour mode section of 4, the resources' length field of 4 at offset
        // 30, the resources, and two 4-byte lengths: the count stands at 42 plus the resources'
        // length.
        const size_t count = 26 + 4 + 4 + u32(30) + 8;
        const int16_t layers = int16_t((uint8_t(bytes[count]) << 8) | uint8_t(bytes[count + 1]));
        EXPECT_EQ(layers, c.paperShown ? 1 : -1);
        Opened psd(path);
        ASSERT_EQ(psd->errorCode(), kErrorNone);
        // The reader gives the count without its sign, so the sign had to be checked in the raw
        // bytes above.
        EXPECT_EQ(psd->documentInfo().layerCount, 1);
        std::vector<uint8_t> merged(size_t(kWidth) * kHeight * c.channels);
        ASSERT_TRUE(readMergedImage(psd.psd, c.channels, kWidth, kHeight, merged.data(), merged.size()));
        const size_t plane = size_t(kWidth) * kHeight;
        std::vector<uint8_t> left, right;
        for (size_t k = 0; k < c.channels; ++k) {
            // The first sample of a plane is in the transparent half, the last one in the red
            // half, whichever row comes first.
            left.push_back(merged[k * plane]);
            right.push_back(merged[k * plane + plane - 1]);
        }
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

// A new PSD takes the mode the umask gives, a re-saved one keeps its own (the file beside it is made
// 0600 and renamed over it).
TEST_F(PsdExportImport, NewFilesTakeTheUmaskAndReplacedFilesKeepTheirMode) {
    layer(u"One");
    // With this mask a new file gets 0666 less 002, which is 0664.
    const mode_t previous = umask(002);
    ASSERT_TRUE(exportTo("modes.psd"));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    // Neither 0600 nor the 0664 of the mask, so finding 0640 after the second export shows that
    // the mode came from the replaced file.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(exportTo("modes.psd"));
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The umask belongs to the whole process, so it is put back for the tests that follow.
    umask(previous);
}

TEST_F(PsdExportImport, QspFilesKeepTheirColoursAsStored) {
    doc.addLayer(solid(0, 0, kWidth, kHeight, 128, 0, 0, 128));
    path = folder.file("document.qsp");
    omImageFileDescriptor out;
    om::RefPtr<ilKVMemoryImg> composite(new ilKVMemoryImg(kWidth, kHeight, 1, 4, ilUChar, ilInterleaved));
    out.setImage(composite.get());
    out.layerStack = 0;
    out.fileName = wide(path);
    om::RefPtr<omQspFileIO> qsp(new omQspFileIO);
    // canWrite() says no, yet a direct call to write() still produces the file.
    EXPECT_FALSE(qsp->canWrite());
    ASSERT_TRUE(qsp->write(out));
    {
        Opened psd(path);
        std::vector<uint8_t> plane(size_t(kWidth) * kHeight);
        ASSERT_TRUE(readLayerChannel(psd.psd, 0, 1, plane.data(), plane.size()));
        // Premultiplied red as it stood in the document; a plain PSD of this layer would hold 255.
        EXPECT_EQ(plane[0], 128);
    }
    omImageFileDescriptor in;
    in.fileName = wide(path);
    in.layerStack = 0;
    ASSERT_TRUE(qsp->read(in));
    const std::vector<uint8_t> pixels = canvasPixels(doc, doc.order()[0], kWidth, kHeight);
    // Neither direction converts, so the pixel returns unchanged. A conversion on import alone
    // would have darkened red to about 64.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{128, 0, 0, 128}));
}

}  // namespace
