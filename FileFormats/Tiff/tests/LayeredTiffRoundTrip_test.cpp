// A rich document written as a layered TIFF, checked by the post-save check and outside tools, and
// read back into a fresh stack: every attribute and pixel comes back.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>

#include <chrono>
#include <cmath>
#include <random>
#include <cstring>

#include "Base/Utility/AsyncTaskProgress.h"
#include "TiffTestSupport.h"

using namespace tifftest;
using Handle = omPaintManagerAccess::Handle;

namespace {

// The reader tests compare against this constant, but OutsideReadersSeeTheStructure spells the
// size out as "600 600" and (600, 600, 4), so a change here has to be made there too.
constexpr int32_t kCanvas = 600;

// What the fixture must keep from buildDocument besides the document itself. The references hold
// the composite and the label picture, and the handles have meaning only in the FakeDocument they
// were made in.
struct Built {
    om::RefPtr<ilKVMemoryImg> composite;
    om::RefPtr<ilKVMemoryImg> label;
    Handle offLeft = 0;
    Handle text = 0;
};

// Gives each attribute the tests check a value that a dropped tag would not restore by chance. It
// makes seven nodes in all: six layers and one group. The counts in the readInfo checks, the nine
// sub-pages seen by outside tools and the killed-writer test all rest on that number, so a layer
// added here changes them.
Built buildDocument(FakeDocument& doc) {
    Built built;
    built.composite = patternImage(kCanvas, kCanvas, 9);
    doc.node(doc.addLayer(patternLayer(0, 0, kCanvas, kCanvas, 1))).name = u"Background";
    Handle named = doc.addLayer(patternLayer(100, 50, 300, 257, 2));
    FakeDocument::Node& n = doc.node(named);
    // Holds accented Latin letters and characters beyond Latin-1, so a name squeezed into ASCII or
    // one byte per character would not compare equal.
    n.name = u"\u00dcn\u00efc\u00f8d\u00e9 \u540d\u524d";
    n.opacity = 0.5f;
    n.blendMode = 3;
    n.colorLabel = 4;
    n.locked = true;
    n.preserve = true;
    n.clipping = true;
    Handle hidden = doc.addLayer(patternLayer(10, 400, 64, 64, 3));
    doc.node(hidden).name = u"Hidden";
    doc.node(hidden).visible = false;
    doc.node(hidden).hasXml = true;
    doc.node(hidden).xml = "<layer note=\"x\"/>";
    // The largest unsigned 16-bit value. A mode kept in fewer bits, or sign-extended to -1, would
    // show in the comparison.
    doc.node(hidden).blendMode = 65535;
    Handle group = doc.addGroup(u"Group");
    doc.node(group).collapsed = true;
    Handle labelled = doc.addLayer(patternLayer(200, 200, 50, 40, 5), group);
    doc.node(labelled).name = u"Labelled";
    built.label = patternImage(40, 30, 6);
    doc.node(labelled).label = om::RefPtr<ilImage>(built.label.get());
    built.text = doc.addLayer(patternLayer(0, 100, 120, 30, 7), group);
    FakeDocument::Node& t = doc.node(built.text);
    t.name = u"Text";
    t.flags = 0x4;
    // The text layer's image starts at 0 and the node is moved by -40, so it shows from -40 to 80
    // on the canvas. This tells a stored layer offset apart from a position inside the image.
    t.x = -40;
    t.hasText = true;
    t.text.texts = {omString::CString("Hello"), omString::CString("world")};
    // One style for each of the two text runs; the entries must exist before the lines below fill
    // them by index.
    t.text.styles.resize(2);
    std::strcpy(t.text.styles[0].fontName, "Sans");
    t.text.styles[0].size = 12.5f;
    t.text.styles[0].color[0] = 1.0f;
    t.text.styles[0].color[3] = 1.0f;
    t.text.styles[0].styles[1] = 1;
    std::strcpy(t.text.styles[1].fontName, "Serif");
    t.text.styles[1].size = 30;
    t.text.styles[1].value = 7;
    t.text.scaleX = 2;
    t.text.rotation = 0.25f;
    t.text.positionX = 5;
    t.text.width = 120;
    t.text.height = 30;
    // Starts 100 pixels left of the canvas and is 250 wide, so 150 columns are on the canvas. It
    // is the case for cutting a layer's pixels at the edge.
    built.offLeft = doc.addLayer(patternLayer(-100, 300, 250, 20, 8));
    doc.node(built.offLeft).name = u"Off the edge";
    doc.current = 2;
    doc.background = PaintColor{0.2f, 0.4f, 0.6f, 1.0f};
    doc.backgroundVisible = false;
    doc.hasStackXml = true;
    doc.stackXml = "<stack/>";
    return built;
}

// The box is in image coordinates and is applied unchanged to both images. A node's own x and y
// are not added, so they have to be checked apart from the pixels.
bool sameLayerContent(ilSmartImage* a, ilSmartImage* b, const ilTile& box) {
    return pixelsOf(a, box.x, box.y, box.nx, box.ny) == pixelsOf(b, box.x, box.y, box.nx, box.ny);
}

// Writes documents to a file in a temporary folder through the plugin and reads them back through
// a second descriptor. The descriptor does not name the FakeDocument: making one puts it in place
// as the stack the plugin works on, so the order in which a test creates its documents decides
// which is saved and which is filled. SetUp prepares the rich document, and tests that need
// another simply create it before calling write().
class LayeredTiffRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        path = folder.file("document.tif");
        built = buildDocument(*source);
        descriptor.setImage(built.composite.get());
        descriptor.fileName = wide(path);
        descriptor.layerStack = 0;
        descriptor.info = &info;
        descriptor.setPerspectiveText("perspective 1 2 3");
        descriptor.setPerspectiveTextExtended("extended 4 5 6");
        omImageFileInfo::setText(info.artist, "Someone");
        info.xResolution = 300;
        info.yResolution = 300;
        info.resolutionUnit = 2;
        // The product and version given here are what readInfo must report as writerProduct and
        // writerVersion.
        omLayeredTiffIO::setApplicationIdentity("Linux", "Quillstead", "9.0.0.1");
    }

    TempFolder folder;
    std::string path;
    // Held by pointer so that a test can destroy the source document before it reads the file.
    std::unique_ptr<FakeDocument> source = std::make_unique<FakeDocument>();
    Built built;
    omImageFileDescriptor descriptor;
    omImageFileInfo info;
    om::RefPtr<omLayeredTiffIO> plugin{omLayeredTiffIO::instance()};
};

TEST_F(LayeredTiffRoundTrip, EveryAttributeAndPixelComesBack) {
    ASSERT_TRUE(plugin->write(descriptor));
    ASSERT_TRUE(plugin->verify(descriptor));

    // The original's attributes, then a fresh stack read from the file.
    struct Expected {
        FakeDocument::Node node;
        int32_t parentIndex;
    };
    std::vector<Expected> expected;
    for (Handle h : source->order()) {
        // Handles belong to one stack and cannot be compared with those of another, so the parent
        // is kept as a layer index, with 0 for a node that has no parent. The node is copied
        // whole, which keeps its attributes and images for comparison after the source is gone.
        expected.push_back({source->node(h), source->node(h).parent ? source->GetLayerIndex(0, source->node(h).parent) : 0});
    }
    const std::vector<Handle> sourceOrder = source->order();
    // From here on the fixture's source is null. With the old stack destroyed, nothing found below
    // can come from it instead of the file.
    auto keep = std::move(source);
    keep.reset();  // the reader fills a stack of its own

    FakeDocument read;
    // If the read added to the stack instead of replacing it, this 3 by 3 layer would remain and
    // the count below would be 8, not 7.
    read.addLayer(patternLayer(0, 0, 3, 3, 99));  // replaced by the read
    omImageFileDescriptor in;
    omImageFileInfo readInfo;
    in.fileName = wide(path);
    in.layerStack = 0;
    in.info = &readInfo;
    ASSERT_TRUE(plugin->readDocument(in));
    EXPECT_TRUE(in.layersLoaded);
    EXPECT_EQ(in.canvasSize.width, kCanvas);
    EXPECT_EQ(in.canvasSize.height, kCanvas);
    ASSERT_NE(in.image, nullptr);  // a size-only image
    EXPECT_EQ(in.image->getWidth(), kCanvas);
    EXPECT_EQ(in.image->getHeight(), kCanvas);
    EXPECT_STREQ(in.perspectiveText().c_str(), "perspective 1 2 3");
    EXPECT_STREQ(in.perspectiveTextExtended().c_str(), "extended 4 5 6");
    EXPECT_STREQ(readInfo.artist, "Someone");
    EXPECT_EQ(readInfo.xResolution, 300);
    EXPECT_EQ(read.current, 2);
    // Compared as packed 32-bit colours, so float differences too small to change the packed value
    // are accepted.
    EXPECT_EQ(read.background.toPixel32(), (PaintColor{0.2f, 0.4f, 0.6f, 1.0f}).toPixel32());
    EXPECT_FALSE(read.backgroundVisible);
    EXPECT_TRUE(read.hasStackXml);
    EXPECT_STREQ(read.stackXml.c_str(), "<stack/>");

    const std::vector<Handle> order = read.order();
    ASSERT_EQ(order.size(), expected.size());
    for (size_t k = 0; k < order.size(); ++k) {
        SCOPED_TRACE(k);
        const FakeDocument::Node& want = expected[k].node;
        FakeDocument::Node& got = read.node(order[k]);
        EXPECT_EQ(got.isGroup, want.isGroup);
        EXPECT_TRUE(got.name == want.name);
        // The tolerance allows for rounding but is finer than an 8-bit step: 0.5 stored as 128/255
        // would come back as about 0.50196, which is off by 0.00196 and fails.
        EXPECT_NEAR(got.opacity, want.opacity, 0.0005);
        EXPECT_EQ(got.visible, want.visible);
        EXPECT_EQ(got.locked, want.locked);
        EXPECT_EQ(got.collapsed, want.collapsed);
        EXPECT_EQ(got.preserve, want.preserve);
        EXPECT_EQ(got.clipping, want.clipping);
        EXPECT_EQ(got.flags, want.flags);
        EXPECT_EQ(got.blendMode, want.blendMode);
        EXPECT_EQ(got.colorLabel, want.colorLabel);
        EXPECT_EQ(got.hasXml, want.hasXml);
        EXPECT_STREQ(got.xml.c_str(), want.xml.c_str());
        EXPECT_TRUE(got.uuid == want.uuid);
        EXPECT_EQ(got.parent ? read.GetLayerIndex(0, got.parent) : 0, expected[k].parentIndex);
        // A group has no image, so the pixel, text and label checks below do not apply to it.
        if (want.isGroup) {
            continue;
        }
        ilTile box = boundsOf(want.image.get());
        // Layers with flag 0x4 keep their whole image, even where it lies outside the canvas. For
        // the others the expected box is cut: the one from x -100 with width 250 becomes x 0 with
        // width 150.
        if ((want.flags & 0x4) == 0) {
            // Pixels off the canvas are not stored.
            box = ilTile::intersection(box, ilTile{0, 0, 0, kCanvas, kCanvas, 1});
        }
        const ilTile gotBox = boundsOf(got.image.get());
        EXPECT_EQ(gotBox.x, box.x);
        EXPECT_EQ(gotBox.y, box.y);
        EXPECT_EQ(gotBox.nx, box.nx);
        EXPECT_EQ(gotBox.ny, box.ny);
        EXPECT_TRUE(sameLayerContent(want.image.get(), got.image.get(), box));
        EXPECT_EQ(got.hasText, want.hasText);
        if (want.hasText) {
            EXPECT_EQ(got.x, -40);  // dx of the block
            ASSERT_EQ(got.text.texts.size(), 2u);
            EXPECT_STREQ(got.text.texts[1].c_str(), "world");
            EXPECT_STREQ(got.text.styles[1].fontName, "Serif");
            EXPECT_EQ(got.text.styles[1].value, 7);
            // The float values checked here, such as 12.5 and 0.25, are exact in binary, so plain
            // equality is right. A value like 0.1 would need more care if it passed through
            // another precision.
            EXPECT_EQ(got.text.styles[0].size, 12.5f);
            EXPECT_EQ(got.text.styles[0].color[0], 1.0f);
            EXPECT_EQ(got.text.styles[0].styles[1], 1);
            EXPECT_EQ(got.text.scaleX, 2.0f);
            EXPECT_EQ(got.text.rotation, 0.25f);
            EXPECT_EQ(got.text.width, 120.0f);
        }
        // Checks both directions: a lost label fails, and so does a label that appears on a layer
        // that had none.
        EXPECT_EQ(bool(got.label), bool(want.label));
        if (want.label) {
            ASSERT_EQ(got.label->getWidth(), 40);
            ASSERT_EQ(got.label->getHeight(), 30);
            EXPECT_EQ(pixelsOf(got.label.get(), 0, 0, 40, 30), pixelsOf(want.label.get(), 0, 0, 40, 30));
        }
    }

    omImageFileInfo information;
    ASSERT_TRUE(plugin->readInfo(wide(path), information));
    EXPECT_TRUE(information.isLayeredDocument);
    EXPECT_EQ(information.formatVersion, 11);
    // The group counts as a layer here, so six layers and one group give 7.
    EXPECT_EQ(information.layerCount, 7);
    EXPECT_EQ(information.groupCount, 1);
    EXPECT_EQ(information.textLayerCount, 1);
    EXPECT_TRUE(information.anyLayerHidden);
    EXPECT_TRUE(information.anyLayerLocked);
    EXPECT_TRUE(information.anyLayerPreservesTransparency);
    EXPECT_EQ(information.blendModeCounts[3], 1);
    EXPECT_EQ(information.blendModeCounts[65535], 1);
    EXPECT_STREQ(information.writerProduct.c_str(), "Quillstead");
    EXPECT_STREQ(information.writerVersion.c_str(), "9.0.0.1");
}

// A one-channel mask image: a gradient in the box over the fill value.
om::RefPtr<ilSmartImage> maskLayer(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t fill) {
    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilPixel(ilUChar, 1, &fill)));
    std::vector<uint8_t> values(size_t(w) * size_t(h));
    for (size_t k = 0; k < values.size(); ++k) {
        // The values run from 0 to 250 and repeat after 251 pixels, so neighbouring rows differ
        // and a shifted or swapped row is noticed. 255 never occurs, which keeps the gradient
        // apart from a fill of 255.
        values[k] = uint8_t(k * 7 % 251);
    }
    image->setTile(x, y, 0, w, h, 1, values.data(), x, y, 0, w, h, 1, nullptr);
    return image;
}

// Mask layers are stored as grey pages that any TIFF reader opens, and come back as one-channel masks
// with their pixels and fill value.
TEST_F(LayeredTiffRoundTrip, MaskLayersComeBackWithTheirPixels) {
    // Replaces the fixture's source as the document that write() saves, although the descriptor
    // stays the same. The FakeDocument made further down takes over in turn and receives the
    // layers.
    FakeDocument doc;
    doc.addLayer(patternLayer(0, 0, 100, 80, 1));
    const struct {
        int32_t x, y, w, h;
        // Three cases: a tall mask inside the canvas, one that starts 20 pixels left of it, and
        // one without any pixels that consists of its fill value alone.
        uint8_t fill;
    } masks[] = {{10, 20, 60, 300, 255}, {-20, 5, 50, 10, 0}, {0, 0, 0, 0, 255}};
    for (const auto& m : masks) {
        // The empty mask is built directly, because maskLayer would otherwise set a tile of no
        // size.
        const Handle h = doc.addLayer(m.w > 0 ? maskLayer(m.x, m.y, m.w, m.h, m.fill)
                                              : om::RefPtr<ilSmartImage>(new ilSmartImage(ilPixel(ilUChar, 1, &m.fill))));
        doc.node(h).isMask = true;
        doc.node(h).blendMode = 34;
    }
    const std::vector<Handle> sourceOrder = doc.order();
    ASSERT_TRUE(plugin->write(descriptor));
    EXPECT_TRUE(plugin->verify(descriptor));

    FakeDocument read;
    omImageFileDescriptor in;
    in.fileName = wide(path);
    in.layerStack = 0;
    ASSERT_TRUE(plugin->readDocument(in));
    const std::vector<Handle> order = read.order();
    ASSERT_EQ(order.size(), sourceOrder.size());
    EXPECT_FALSE(read.node(order[0]).isMask);
    // Starts at 1 because the first node is the ordinary layer, checked just above.
    for (size_t k = 1; k < order.size(); ++k) {
        SCOPED_TRACE(k);
        FakeDocument::Node& want = doc.node(sourceOrder[k]);
        FakeDocument::Node& got = read.node(order[k]);
        EXPECT_TRUE(got.isMask);
        EXPECT_EQ(got.blendMode, 34);
        ASSERT_TRUE(got.image);
        got.image->validate();
        ASSERT_EQ(got.image->size.c, 1);
        EXPECT_EQ(got.image->fill.data[0], want.image->fill.data[0]);
        // Pixels on the canvas, the fill beside the stored box included (a mask's bounds are not trimmed).
        EXPECT_EQ(pixelsOf(got.image.get(), 0, 0, 120, 330), pixelsOf(want.image.get(), 0, 0, 120, 330));
    }
    // Other readers: tiffinfo reads every page, tifffile sees an RGB page with alpha, and libtiff's RGBA
    // interface decodes the first mask as an opaque grey picture.
    if (haveTool("/usr/bin/tiffinfo")) {
        int status = 0;
        run("/usr/bin/tiffinfo -D '" + path + "' >/dev/null 2>&1", &status);
        EXPECT_EQ(status, 0);
    }
    // Error output is captured as well, so an empty result means that the import worked. Without
    // Python or the module this check is skipped and the test goes on.
    if (haveTool("/usr/bin/python3") && run("/usr/bin/python3 -c 'import tifffile' 2>&1").empty()) {
        // Sub-page 0 is the thumbnail and 1 the ordinary layer, so entry 2 of tag 330 is the first
        // mask. The shape is printed with rows first, which makes a mask 60 wide and 300 high
        // (300, 60, 4). The extra sample value 1 is associated alpha in TIFF.
        const std::string script =
            "import tifffile,sys\n"
            "t=tifffile.TiffFile(sys.argv[1])\n"
            "t.filehandle.seek(t.pages[0].tags[330].value[2])\n"
            "s=tifffile.TiffPage(t, index=2)\n"
            "print(s.shape, s.photometric.name, [int(x) for x in s.extrasamples])\n";
        writeBytes(folder.file("mask.py"), script);
        const std::string text = run("/usr/bin/python3 '" + folder.file("mask.py") + "' '" + path + "' 2>&1");
        EXPECT_EQ(text, "(300, 60, 4) RGB [1]\n");
    }
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint16_t count = 0;
    uint64_t* offsets = nullptr;
    // The array belongs to libtiff and must not be freed here; the offset needed is taken from it
    // before the directory changes.
    ASSERT_EQ(TIFFGetField(tiff, TIFFTAG_SUBIFD, &count, &offsets), 1);
    ASSERT_EQ(TIFFSetSubDirectory(tiff, offsets[2]), 1);
    std::vector<uint32_t> raster(60 * 300);
    // A bottom-left origin makes index k name the same pixel in the raster and in the values from
    // pixelsOf, whose first row is the lowest y.
    ASSERT_EQ(TIFFReadRGBAImageOriented(tiff, 60, 300, raster.data(), ORIENTATION_BOTLEFT, 1), 1);
    TIFFClose(tiff);
    const std::vector<uint8_t> values = pixelsOf(doc.node(sourceOrder[1]).image.get(), 10, 20, 60, 300);
    for (size_t k = 0; k < raster.size(); ++k) {
        // Multiplying by 0x010101 copies the grey byte into all three colour channels, and the top
        // byte is full alpha. For k = 61, the pixel at x 11, y 21, the value is 427 % 251 = 176,
        // so 0xFFB0B0B0 is expected. ASSERT stops at the first wrong pixel instead of reporting up
        // to 18,000.
        ASSERT_EQ(raster[k], 0xFF000000u | uint32_t(values[k]) * 0x010101u) << k;
    }
}

// The writer stores positions on the canvas, origin included; a stack read with an origin of its own
// holds each layer and text block where it shows on that canvas.
TEST_F(LayeredTiffRoundTrip, PositionsAreTakenBackIntoTheReadingStacksOrigin) {
    FakeDocument doc;
    // The two origins differ, so x and y mixed up would be noticed.
    doc.originX = 7;
    doc.originY = 3;
    const Handle paint = doc.addLayer(patternLayer(20, 30, 40, 50, 1));
    const Handle text = doc.addLayer(patternLayer(60, 70, 30, 10, 2));
    doc.node(text).flags = 0x4;
    doc.node(text).hasText = true;
    doc.node(text).text.texts = {omString::CString("t")};
    doc.node(text).text.styles.resize(1);
    doc.node(text).text.positionX = 61;
    doc.node(text).text.positionY = 72;
    ASSERT_TRUE(plugin->write(descriptor));
    const ilTile paintBox = boundsOf(doc.node(paint).image.get());
    const ilTile textBox = boundsOf(doc.node(text).image.get());

    // The first origin equals the source's in x but not in y, 0 is a stack without an origin, and
    // -4 tests a negative one. The paint layer at x 20 shows at 27 on the canvas, so in a stack
    // with origin -4 its node and image positions must add up to 31.
    for (const int32_t origin : {7, 0, -4}) {
        SCOPED_TRACE(origin);
        FakeDocument read;
        read.originX = origin;
        read.originY = origin;
        omImageFileDescriptor in;
        in.fileName = wide(path);
        in.layerStack = 0;
        ASSERT_TRUE(plugin->readDocument(in));
        ASSERT_EQ(read.order().size(), 2u);
        const FakeDocument::Node& gotPaint = read.node(read.order()[0]);
        const FakeDocument::Node& gotText = read.node(read.order()[1]);
        // Canvas position = layer position + image position + origin, as in the source.
        EXPECT_EQ(boundsOf(gotPaint.image.get()).x + gotPaint.x + origin, paintBox.x + 7);
        EXPECT_EQ(boundsOf(gotPaint.image.get()).y + gotPaint.y + origin, paintBox.y + 3);
        EXPECT_EQ(boundsOf(gotText.image.get()).x + gotText.x + origin, textBox.x + 7);
        EXPECT_EQ(boundsOf(gotText.image.get()).y + gotText.y + origin, textBox.y + 3);
        // The text block has a position of its own that must move along with the layer: 61 + 7 =
        // 68 on the canvas, which is 72 in a stack with origin -4.
        EXPECT_EQ(gotText.text.positionX + float(origin), 61.0f + 7);
        EXPECT_EQ(gotText.text.positionY + float(origin), 72.0f + 3);
    }
}

// Tags longer than 16-bit counts can say: a text run and a layer name past 65,535 units.
TEST_F(LayeredTiffRoundTrip, LongTextRunsAndNamesComeBackWhole) {
    // A count cut to 16 bits would turn 70,000 into 4,464 and 200,000 into 3,392, and the length
    // checks below would fail.
    for (const size_t length : {size_t(70000), size_t(200000)}) {
        SCOPED_TRACE(length);
        FakeDocument doc;
        const Handle layer = doc.addLayer(patternLayer(10, 10, 30, 20, 1));
        FakeDocument::Node& n = doc.node(layer);
        n.flags = 0x4;
        n.hasText = true;
        n.text.texts = {omString::CString(std::string(length, 'w').c_str())};
        n.text.styles.resize(1);
        std::u16string name(length, u'\u00e9');
        // The last character differs from the rest, so the comparison also notices a name of the
        // right length with a wrong end.
        name[length - 1] = u'Z';
        n.name = omString::IString(name.c_str());
        ASSERT_TRUE(plugin->write(descriptor));

        FakeDocument read;
        omImageFileDescriptor in;
        in.fileName = wide(path);
        in.layerStack = 0;
        ASSERT_TRUE(plugin->readDocument(in));
        ASSERT_EQ(read.order().size(), 1u);
        const FakeDocument::Node& got = read.node(read.order()[0]);
        ASSERT_TRUE(got.hasText);
        ASSERT_EQ(got.text.texts.size(), 1u);
        EXPECT_EQ(size_t(got.text.texts[0].length()), length);
        EXPECT_EQ(size_t(got.name.length()), length);
        EXPECT_TRUE(got.name == n.name);
    }
}

TEST_F(LayeredTiffRoundTrip, OutsideReadersSeeTheStructure) {
    ASSERT_TRUE(plugin->write(descriptor));
    if (haveTool("/usr/bin/tiffdump")) {
        const std::string dump = run("/usr/bin/tiffdump '" + path + "'");
        // 7 layer pages, one label page and the thumbnail.
        EXPECT_NE(dump.find("SubIFD (330) IFD (13) 9<"), std::string::npos) << dump.substr(0, 2000);
    }
    if (haveTool("/usr/bin/tiffinfo")) {
        int status = 0;
        const std::string text = run("/usr/bin/tiffinfo -D '" + path + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << text.substr(0, 2000);
        EXPECT_NE(text.find("Ormel MultiLayer TIFF V1.1"), std::string::npos);
    }
    if (haveTool("/usr/bin/identify")) {
        // "[0]" selects the main page. Only the first eight characters of the output are compared,
        // so anything printed after the size does not matter.
        const std::string text = run("/usr/bin/identify -format '%w %h\\n' '" + path + "[0]' 2>/dev/null");
        EXPECT_EQ(text.substr(0, 8), "600 600\n");
    }
    if (haveTool("/usr/bin/python3") && run("/usr/bin/python3 -c 'import tifffile' 2>&1").empty()) {
        // Sub-pages are not in the file's ordinary page list, so the script seeks to each offset
        // in tag 330 and reads the page there. It then joins the tags of the main page and all
        // sub-pages.
        const std::string script =
            "import tifffile,sys\n"
            "t=tifffile.TiffFile(sys.argv[1])\n"
            "p=t.pages[0]\n"
            "subs=[]\n"
            "for i,o in enumerate(p.tags[330].value):\n"
            "    t.filehandle.seek(o)\n"
            "    subs.append(tifffile.TiffPage(t, index=i))\n"
            "tags=set(p.tags.keys())\n"
            "for s in subs: tags|=set(s.tags.keys())\n"
            "print(len(subs), subs[0].shape, subs[1].shape, subs[1].compression.name,\n"
            "      sorted(x for x in tags if x>=50784))\n";
        writeBytes(folder.file("check.py"), script);
        const std::string text = run("/usr/bin/python3 '" + folder.file("check.py") + "' '" + path + "' 2>&1");
        // The list of tags from 50784 up must match exactly, so a new tag in that range fails this
        // test as surely as a lost one. Sub-page 0 is the thumbnail and 1 the bottom layer.
        EXPECT_EQ(text, "9 (192, 192, 4) (600, 600, 4) LZW "
                        "[50784, 50785, 50786, 50787, 50788, 50789, 50790, 50792, 50793]\n");
    }
}

TEST_F(LayeredTiffRoundTrip, FailedWriteKeepsTheOldDocument) {
    const std::string old = "an older document";
    writeBytes(path, old);
    // The file may grow to 64 KiB only, far less than the document needs.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ would end the process when the limit is reached. Ignored, it lets the
        // file write fail with an error that the plugin has to handle and report.
        signal(SIGXFSZ, SIG_IGN);
        // The limit holds for the whole process, which is why the write runs in a child: the
        // parent and later tests keep their own limit.
        struct rlimit limit = {65536, 65536};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The exit code is 0 when write() returned false, the result wanted here. _exit skips
        // destructors and exit handlers, so the child does not clean up its copy of the fixture.
        _exit(plugin->write(descriptor) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success";
    EXPECT_EQ(readBytes(path), old);
    // ls -A lists names that start with a dot too, so a hidden temporary file left by the failed
    // write would show.
    EXPECT_EQ(run("ls -A '" + folder.path() + "'"), "document.tif\n");
}

// Saves killed at random moments: each leaves the old document or a whole new one, never a part of one,
// and the next save leaves no temporary file behind.
TEST_F(LayeredTiffRoundTrip, KilledWriterLeavesTheOldDocumentWhole) {
    const std::string old = "an older document";
    // Kill moments from the start of the first save to about three saves later, however fast a save is
    // on this machine and build.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(plugin->write(descriptor));
    const auto once = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    // The fixed seed gives the same series of numbers in each run, though the delays made from
    // them still scale with the measured time of a save.
    std::mt19937 random(71);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        writeBytes(path, old);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves again and again until killed, so the kill can also fall between two saves or
            // inside a later one, when the target is already a new document.
            for (;;) {
                plugin->write(descriptor);
            }
        }
        // If the first save took 20,000 microseconds, the wait is between 0 and 60,000. The added
        // 1 includes the upper end and avoids a division by zero when the measured time is 0.
        usleep(useconds_t(random() % uint64_t(3 * once.count() + 1)));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so that the file can no longer change while it is read
        // below, and no dead process is left over.
        waitpid(child, &status, 0);
        const std::string now = readBytes(path);
        // Unchanged content means that no save was finished in time. Anything else must be a
        // complete document, which is tested by reading all seven layers back.
        if (now != old) {
            FakeDocument fresh;
            omImageFileDescriptor in;
            in.fileName = wide(path);
            in.layerStack = 0;
            EXPECT_TRUE(plugin->readDocument(in));
            EXPECT_EQ(fresh.order().size(), 7u);
        }
        // Reading made the fresh document the current one, and it has been destroyed by now. The
        // source must be put back before the next child or the last save writes.
        setPaintManagerAccess(source.get());  // the document the next save writes
    }
    // The kills may have left temporary files, so the folder is checked only after one more
    // complete save, which has to clear them.
    ASSERT_TRUE(plugin->write(descriptor));
    EXPECT_EQ(run("ls -A '" + folder.path() + "'"), "document.tif\n");
}

TEST_F(LayeredTiffRoundTrip, CancelledWriteKeepsTheTargetAndReportsTrue) {
    writeBytes(path, "old");
    omUtil::AsyncTaskProgress progress;
    // Cancelled before the write begins, so the target must not be touched at all.
    progress.cancel();
    descriptor.progress = &progress;
    // A cancelled write returns true, while the failed one in the file-size test returns false.
    // The result alone therefore does not say that a file was saved; a caller has to ask
    // isCancelled() as well.
    EXPECT_TRUE(plugin->write(descriptor));
    EXPECT_TRUE(progress.isCancelled());
    EXPECT_EQ(readBytes(path), "old");
}

}  // namespace
