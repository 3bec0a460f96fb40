// PSD and Photoshop TIFF against other programs: our PSD as psd-tools and ImageMagick read it (layers,
// groups, modes, opacity, visibility, and psd-tools' own composite of the layers against ours), PSDs that
// ImageMagick and psd-tools write imported with their layers, and our Photoshop TIFF as tiffdump lists it.
// A test whose checker is not installed says so and skips.

#include <nlohmann/json.hpp>

#include "Engine/PaintManager/tests/PaintManagerTestHost.h"
#include "FileFormats/Framework/PaintManagerAccessImpl.h"
#include "FileFormats/Psd/PsdFileIO.h"
#include "FileFormats/Tiff/tests/TiffTestSupport.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PsdTestSupport.h"

namespace {

using Handle = omPaintManagerAccess::Handle;

// The build supplies this directory. It holds psd_tools_read.py, which lists a PSD as JSON and
// takes a path for the raw composite, and psd_tools_make.py, which writes a PSD. The tools below
// are absolute paths, so PATH plays no part in which one runs.
const std::string kScripts = QS_PSD_TEST_DIR;
const std::string kPython = "/usr/bin/python3";
const std::string kConvert = "/usr/bin/convert";
const std::string kIdentify = "/usr/bin/identify";
const std::string kTiffdump = "/usr/bin/tiffdump";

omString::IString text(const std::string& s) {
    return omString::IString(s.c_str(), omString::kUTF8Encoding);
}

// The colour parameter is a reference to an array of exactly four bytes, so a call can pass a
// braced list such as {255, 0, 0, 255}. The rectangle is placed at (x, y) in the image's own
// coordinates, and everything outside it keeps the transparent fill.
om::RefPtr<ilSmartImage> solid(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t (&rgba)[4]) {
    ilPixel transparent;
    om::RefPtr<ilSmartImage> image(new ilSmartImage(transparent));
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    for (size_t k = 0; k < pixels.size(); ++k) {
        pixels[k] = rgba[k % 4];
    }
    // The source rectangle repeats the destination rectangle, so the buffer is taken to begin at
    // the tile's own first pixel and not at the image's origin.
    image->setTile(x, y, 0, w, h, 1, pixels.data(), x, y, 0, w, h, 1, nullptr);
    return image;
}

class PsdInterop : public ::testing::Test {
protected:
    // The plug-in is handed only a stack number, and the fixture reads layers back through the
    // installed access object, so both must exist before a test body runs. TearDown clears the
    // global pointer so that it doesn't carry over into the next test.
    void SetUp() override {
        installPaintManagerAccess();
        access = paintManagerAccess();
        stack = pm.CreateLayerStack(nullptr);
    }
    void TearDown() override { setPaintManagerAccess(nullptr); }

    // Appends a layer. The insertion index is the current child count of the group, or of the
    // stack when group is 0, so layers added in sequence keep that sequence in the file. The tests
    // compare by position and depend on this.
    int64_t addLayer(const char* name, om::RefPtr<ilSmartImage> image, int64_t group = 0) {
        LayerStack& s = *pm.GetLayerStack(stack);
        const int32_t index = group != 0 ? s.GroupChildCount(group, false) : s.LayerCount(false);
        s.AddLayer(image.get(), nullptr, false, false, false, false, 0, index, false, 0, 0, false, group, false);
        // The new layer is picked up as the stack's current layer, so nothing that changes the
        // current layer may come between AddLayer and this line.
        Layer* layer = s.currentLayer.get();
        layer->SetName(text(name));
        return layer->handle;
    }
    // The opacity and visibility setters are called with an index, while the blend mode setter is
    // called with the handle itself. Indices shift as layers are added, so look one up right
    // before using it and keep only handles.
    int32_t indexOf(int64_t handle) { return pm.GetLayerStack(stack)->IndexOfHandle(handle, true); }

    // Reads the file into the stack with the PSD plug-in; the stack's layers in order.
    std::vector<Handle> import(const std::string& path) {
        omImageFileDescriptor in;
        in.fileName = text(path);
        in.layerStack = stack;
        // An ASSERT can't be used in a function that returns a value. After a failed read the list
        // simply comes back short, and the callers' ASSERT on its size stops the test.
        EXPECT_TRUE(plugin->read(in));
        omLayerList entries;
        access->iterateLayers(stack, entries);
        std::vector<Handle> handles;
        for (const omLayerEntry& entry : entries) {
            // Entries with handle 0 are dropped so that position k in the result lines up with row
            // k of a test's table.
            if (entry.handle != 0) {
                handles.push_back(entry.handle);
            }
        }
        return handles;
    }
    // One pixel of a layer at canvas coordinates counted from the bottom.
    std::vector<uint8_t> pixelAt(Handle h, int32_t x, int32_t y) {
        std::vector<uint8_t> pixel(4);
        int32_t ox = 0, oy = 0;
        om::RefPtr<ilSmartImage> image = access->GetLayerImage(stack, h, ox, oy);
        // The image has its own origin at (ox, oy) on the canvas, so the offset is subtracted
        // first: with ox = 3, canvas column 5 is image column 2. A position outside the layer's
        // pixels reads as alpha 0, which the tests use to check a layer's extent.
        image->getTile(x - ox, y - oy, 0, 1, 1, 1, pixel.data(), x - ox, y - oy, 0, 1, 1, 1, nullptr);
        return pixel;
    }

    // Writes the stack as a PSD over a blank composite of the size.
    void writePsd(const std::string& path, int32_t width, int32_t height) {
        // The callers look only at the layers, so the composite's content doesn't matter, but its
        // size sets the canvas. The ASSERT at the end leaves only this helper, and the calling
        // test carries on.
        om::RefPtr<ilKVMemoryImg> composite(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
        omImageFileDescriptor out;
        out.setImage(composite.get());
        out.fileName = text(path);
        out.formatTag = omString::CString("PSD");
        out.layerStack = stack;
        ASSERT_TRUE(plugin->write(out));
    }
    // The layers as psd-tools reads them.
    nlohmann::json psdToolsLayers(const std::string& path) {
        int status = -1;
        // Stderr is not merged into the output here, because a warning from Python would make the
        // JSON unparsable.
        const std::string output = psdtest::run(
            kPython + " '" + kScripts + "/psd_tools_read.py' '" + path + "' '" + path + ".raw'", &status);
        EXPECT_EQ(status, 0) << output;
        // After a failure the output may not be JSON and parsing it would throw. An empty array
        // makes the caller's size check fail instead.
        return status == 0 ? nlohmann::json::parse(output)["layers"] : nlohmann::json::array();
    }

    // Members are built in this order and destroyed in reverse, so the host exists before
    // PaintManager::Instance() is called here and outlives the plug-in and the folder.
    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    omPaintManagerAccess* access = nullptr;
    int32_t stack = -1;
    psdtest::TempFolder folder;
    om::RefPtr<omPsdFileIO> plugin{omPsdFileIO::instance()};
};

TEST_F(PsdInterop, OurPsdOpensInPsdToolsAndImageMagickWithItsLayers) {
    if (!psdtest::havePsdTools()) {
        GTEST_SKIP() << "python3-psd-tools is not installed (scripts/setup installs it)";
    }
    // An opaque background under layers of three modes, an opacity, a hidden layer and a group.
    const int32_t width = 200;
    const int32_t height = 150;
    addLayer("Background", solid(0, 0, width, height, {230, 220, 200, 255}));
    const int64_t half = addLayer("Half", tifftest::patternLayer(20, 30, 90, 60, 1));
    // PSD stores opacity as a byte: 0.6 * 255 = 153, the value the table below expects for this
    // layer.
    pm.SetLayerOpacity(0.6f, indexOf(half), stack);
    const int64_t hidden = addLayer("Hidden", solid(0, 0, 50, 50, {255, 0, 0, 255}));
    pm.SetLayerVisible(false, indexOf(hidden), stack, 1);
    // Index 3 puts the group after the three layers added so far. Its handle is then passed to
    // addLayer to make the next two layers its members.
    const int64_t group = pm.GetLayerStack(stack)->AddLayerGroup(text("Folder"), 0, 3, false);
    const int64_t multiply = addLayer("Multiply", solid(60, 40, 80, 50, {200, 100, 50, 255}), group);
    pm.SetLayerBlendMode(1, multiply, stack);
    const int64_t screen = addLayer("Screen", solid(100, 70, 70, 60, {20, 40, 120, 128}), group);
    pm.SetLayerBlendMode(3, screen, stack);
    // Mode 0 is Normal, so the group is blended as a unit and is not pass-through. This is why the
    // table expects no blend name for it.
    pm.SetLayerBlendMode(0, group, stack);
    // Our composite of the stack, over the canvas.
    om::RefPtr<ilImage> flattened = pm.FlattenLayerStack(stack, 0);
    ASSERT_TRUE(flattened);
    std::vector<uint8_t> mine(size_t(width) * height * 4);
    // This buffer serves twice: as the merged image written to the file, and as the reference for
    // the composite that psd-tools computes from the layers alone.
    flattened->getTile(0, 0, 0, width, height, 1, mine.data(), 0, 0, 0, width, height, 1, nullptr);
    om::RefPtr<ilKVMemoryImg> composite(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    composite->setTile(0, 0, 0, width, height, 1, mine.data(), 0, 0, 0, width, height, 1, nullptr);
    const std::string path = folder.file("ours.psd");
    omImageFileDescriptor out;
    out.setImage(composite.get());
    out.fileName = text(path);
    out.formatTag = omString::CString("PSD");
    out.layerStack = stack;
    ASSERT_TRUE(plugin->write(out));

    const std::string raw = folder.file("composite.raw");
    int status = -1;
    const std::string output =
        psdtest::run(kPython + " '" + kScripts + "/psd_tools_read.py' '" + path + "' '" + raw + "'", &status);
    ASSERT_EQ(status, 0) << output;
    const nlohmann::json seen = nlohmann::json::parse(output);
    EXPECT_EQ(seen["width"], width);
    EXPECT_EQ(seen["depth"], 8);
    const nlohmann::json& layers = seen["layers"];
    // Five pixel layers and the group. The fatal check also keeps the loop from indexing past the
    // table.
    ASSERT_EQ(layers.size(), 6u);
    // Rows follow psd-tools' walk, from the bottom up with a group before its members. Our own
    // layer list puts the group after them, as the import test further down shows.
    const struct {
        const char* name;
        const char* kind;
        const char* blend;
        int opacity;
        bool visible;
        const char* parent;
    } expected[] = {
        {"Background", "pixel", "NORMAL", 255, true, ""}, {"Half", "pixel", "NORMAL", 153, true, ""},
        // A group's divider carries a blend key only for pass-through: psd-tools then names none.
        {"Hidden", "pixel", "NORMAL", 255, false, ""},    {"Folder", "group", "None", 255, true, ""},
        {"Multiply", "pixel", "MULTIPLY", 255, true, "Folder"}, {"Screen", "pixel", "SCREEN", 255, true, "Folder"},
    };
    for (size_t k = 0; k < layers.size(); ++k) {
        SCOPED_TRACE(expected[k].name);
        EXPECT_EQ(layers[k]["name"], expected[k].name);
        EXPECT_EQ(layers[k]["kind"], expected[k].kind);
        EXPECT_EQ(layers[k]["blend"], expected[k].blend);
        EXPECT_EQ(layers[k]["opacity"], expected[k].opacity);
        EXPECT_EQ(layers[k]["visible"], expected[k].visible);
        EXPECT_EQ(layers[k]["parent"], expected[k].parent);
    }

    // psd-tools composes the layers itself; the picture is ours within rounding.
    const std::string theirs = psdtest::readBytes(raw);
    ASSERT_EQ(theirs.size(), size_t(width) * height * 4);
    int worst = 0;
    // The raw composite starts with the top row and ours with the bottom one, so the rows are
    // matched in reverse: y = 0 here pairs with row 149 there. Only the largest difference is
    // kept, so a mismatch gives one failure and not up to 120000.
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* a = reinterpret_cast<const uint8_t*>(theirs.data()) + (size_t(height - 1 - y) * width + x) * 4;
            const uint8_t* b = mine.data() + (size_t(y) * width + x) * 4;
            for (int c = 0; c < 4; ++c) {
                worst = std::max(worst, std::abs(int(a[c]) - int(b[c])));
            }
        }
    }
    EXPECT_LE(worst, 2);

    // Skipping this late leaves out only the checks below; a failure already recorded above still
    // fails the test.
    if (!psdtest::haveTool(kIdentify)) {
        GTEST_SKIP() << "ImageMagick's identify is not installed";
    }
    const std::string frames = psdtest::run(kIdentify + " -format '%w %h\\n' '" + path + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << frames;
    // Identify prints one line per picture. The first is the merged image, so it must have the
    // canvas size and not that of a layer.
    EXPECT_EQ(frames.substr(0, frames.find('\n')), std::to_string(width) + " " + std::to_string(height));
    EXPECT_EQ(std::count(frames.begin(), frames.end(), '\n'), 6);  // the composite and the five layers
}

// Every layer mode with a PSD counterpart is written with its key, as psd-tools names it; the modes
// without one are Normal.
TEST_F(PsdInterop, EveryLayerModeIsWrittenWithItsKey) {
    if (!psdtest::havePsdTools()) {
        GTEST_SKIP() << "python3-psd-tools is not installed (scripts/setup installs it)";
    }
    // Row k becomes the k-th layer from the bottom, so the table's order is also the order of
    // comparison. Modes 18 and 22 are the two that fall back to Normal.
    const struct {
        int32_t mode;
        const char* blend;  // psd-tools' name of the key
    } modes[] = {
        {0, "NORMAL"},      {1, "MULTIPLY"},     {2, "LINEAR_DODGE"}, {3, "SCREEN"},      {4, "OVERLAY"},
        {5, "LIGHTEN"},     {6, "DARKEN"},       {7, "EXCLUSION"},    {8, "COLOR"},       {9, "HUE"},
        {10, "SATURATION"}, {11, "LUMINOSITY"},  {12, "DIFFERENCE"},  {13, "COLOR_BURN"}, {14, "LINEAR_BURN"},
        {15, "HARD_LIGHT"}, {16, "SOFT_LIGHT"},  {17, "VIVID_LIGHT"}, {18, "NORMAL"},     {19, "PIN_LIGHT"},
        {20, "HARD_MIX"},   {21, "COLOR_DODGE"}, {22, "NORMAL"},
    };
    for (const auto& m : modes) {
        const int64_t layer =
            addLayer(("Mode " + std::to_string(m.mode)).c_str(), solid(0, 0, 4, 4, {90, 60, 30, 255}));
        pm.SetLayerBlendMode(m.mode, layer, stack);
    }
    const std::string path = folder.file("modes.psd");
    writePsd(path, 16, 8);
    const nlohmann::json layers = psdToolsLayers(path);
    ASSERT_EQ(layers.size(), std::size(modes));
    for (size_t k = 0; k < std::size(modes); ++k) {
        EXPECT_EQ(layers[k]["blend"], modes[k].blend) << "layer mode " << modes[k].mode;
    }
}

// Opening a PSD and writing it again keeps every key that the export writes: Exclusion, Difference and
// the lights without a blender here come back as themselves (they draw as Normal), never as Normal.
TEST_F(PsdInterop, KeysWithoutABlenderSurviveOpeningAndWritingAgain) {
    if (!psdtest::havePsdTools()) {
        GTEST_SKIP() << "python3-psd-tools is not installed (scripts/setup installs it)";
    }
    // The name is both the argument for the script and the key expected after writing. Mode 0
    // marks keys that import as plain Normal, so LINEAR_LIGHT and DISSOLVE are not preserved.
    const struct {
        const char* blend;  // psd-tools' name of the key
        int32_t mode;
    } modes[] = {
        {"EXCLUSION", 7}, {"DIFFERENCE", 12}, {"VIVID_LIGHT", 17}, {"PIN_LIGHT", 19},
        {"HARD_MIX", 20}, {"MULTIPLY", 1},    {"LINEAR_LIGHT", 0}, {"DISSOLVE", 0},
    };
    // Each name gets a leading space, so the list can be appended straight after the quoted path
    // as separate arguments.
    std::string names;
    for (const auto& m : modes) {
        names += std::string(" ") + m.blend;
    }
    const std::string made = folder.file("keys.psd");
    int status = -1;
    std::string output = psdtest::run(
        kPython + " '" + kScripts + "/psd_tools_make.py' '" + made + "'" + names + " 2>&1", &status);
    ASSERT_EQ(status, 0) << output;
    const std::vector<Handle> layers = import(made);
    ASSERT_EQ(layers.size(), std::size(modes));
    for (size_t k = 0; k < layers.size(); ++k) {
        EXPECT_EQ(access->GetLayerBlendMode(stack, layers[k]), modes[k].mode) << modes[k].blend;
    }

    const std::string again = folder.file("again.psd");
    // The import filled the fixture's own stack, so this writes back the layers just read.
    writePsd(again, 4, 4);
    const nlohmann::json seen = psdToolsLayers(again);
    ASSERT_EQ(seen.size(), std::size(modes));
    for (size_t k = 0; k < std::size(modes); ++k) {
        // A row with a mode must return under its own name, such as PIN_LIGHT for 19; a row with
        // mode 0 must return as NORMAL.
        EXPECT_EQ(seen[k]["blend"], std::string(modes[k].mode != 0 ? modes[k].blend : "NORMAL"))
            << modes[k].blend;
    }
}

TEST_F(PsdInterop, APsdThatImageMagickWroteImportsWithItsLayers) {
    if (!psdtest::haveTool(kConvert)) {
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
    const std::string a = folder.file("a.png");
    const std::string b = folder.file("b.png");
    const std::string c = folder.file("c.png");
    const std::string psd = folder.file("magick.psd");
    int status = -1;
    // The && chain stops at the first command that fails, so one status covers all four. The
    // pictures differ in size, which lets the pixel checks tell the layers apart.
    const std::string made = psdtest::run(
        kConvert + " -size 20x10 gradient:red-yellow -depth 8 'PNG32:" + a + "' && " + kConvert +
            " -size 16x12 xc:'rgba(0,0,255,0.5)' -depth 8 'PNG32:" + b + "' && " + kConvert +
            " -size 8x6 xc:'rgb(10,200,30)' -depth 8 'PNG32:" + c + "' && " + kConvert + " '" + a + "' '" + b +
            "' '" + c + "' '" + psd + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0) << made;
    // The first picture is the composite, the others are the layers (their channels zip-compressed).
    const std::vector<Handle> layers = import(psd);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(access->GetLayerName(stack, layers[0]).asUTF8(), std::string("L1"));
    EXPECT_EQ(access->GetLayerName(stack, layers[1]).asUTF8(), std::string("L2"));
    // Top-left pixels, at the canvas's top row (row 9 from the bottom); L1 is premultiplied.
    const std::vector<uint8_t> blue = pixelAt(layers[0], 0, 9);
    // Half alpha is 0.5 * 255 = 127.5, rounded to 128. Full blue multiplied by that alpha is also
    // about 128, where an image that is not premultiplied would give 255.
    EXPECT_EQ(blue[3], 128);
    EXPECT_EQ(blue[0], 0);
    EXPECT_NEAR(blue[2], 128, 1);
    EXPECT_EQ(pixelAt(layers[1], 0, 9), (std::vector<uint8_t>{10, 200, 30, 255}));
    EXPECT_EQ(pixelAt(layers[1], 8, 9)[3], 0);  // past its 8 columns
}

TEST_F(PsdInterop, APsdThatPsdToolsWroteImportsWithItsGroupModesAndEveryCompression) {
    if (!psdtest::havePsdTools()) {
        GTEST_SKIP() << "python3-psd-tools is not installed (scripts/setup installs it)";
    }
    const std::string path = folder.file("made.psd");
    int status = -1;
    const std::string made = psdtest::run(kPython + " '" + kScripts + "/psd_tools_make.py' '" + path + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << made;
    const std::vector<Handle> layers = import(path);
    ASSERT_EQ(layers.size(), 5u);
    // Members precede their group here: Folder is fourth, and the two layers before it name 4 as
    // their parent. Colours are premultiplied, so red 10 at alpha 128 stands for about 20.
    const struct {
        const char* name;
        bool group;
        int32_t blend;
        float opacity;
        bool visible;
        int32_t parent;  // position in the list, 0 for the top level
        int32_t x, y;    // a pixel inside the layer, from the canvas's bottom
        std::vector<uint8_t> pixel;
    } expected[] = {
        {"Background", false, 0, 1.0f, true, 0, 0, 0, {250, 240, 230, 255}},
        {"Multiply zip", false, 1, 128 / 255.0f, true, 4, 3, 15 - 2, {200, 100, 50, 255}},      // zip
        {"Screen predicted", false, 3, 1.0f, true, 4, 19, 16 - 15, {10, 20, 120, 128}},         // zip, predicted
        {"Folder", true, 0xFFFF, 200 / 255.0f, true, 0, 0, 0, {}},
        {"Hidden raw", false, 0, 1.0f, false, 0, 0, 15, {1, 2, 3, 255}},
    };
    for (size_t k = 0; k < layers.size(); ++k) {
        SCOPED_TRACE(expected[k].name);
        const Handle h = layers[k];
        EXPECT_EQ(access->GetLayerName(stack, h).asUTF8(), std::string(expected[k].name));
        EXPECT_EQ(access->IsLayerGroup(stack, h), expected[k].group);
        EXPECT_EQ(access->GetLayerBlendMode(stack, h), expected[k].blend);
        // One step of the stored byte is 1/255, about 0.0039, so this tolerance accepts float
        // rounding but not an opacity that is off by one.
        EXPECT_NEAR(access->GetLayerOpacity(stack, h), expected[k].opacity, 1e-3);
        EXPECT_EQ(access->IsLayerVisible(stack, h), expected[k].visible);
        // For a top-level layer the parent lookup must lead to index 0, which is how the table
        // writes "no group".
        EXPECT_EQ(access->GetLayerIndex(stack, access->GetLayerParentGroup(stack, h)), expected[k].parent);
        if (!expected[k].pixel.empty()) {
            const std::vector<uint8_t> got = pixelAt(h, expected[k].x, expected[k].y);
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(got[size_t(c)], expected[k].pixel[size_t(c)], 1) << "channel " << c;
            }
        }
    }
}

TEST_F(PsdInterop, OurPhotoshopTiffCarriesBothTagsForTiffdump) {
    if (!psdtest::haveTool(kTiffdump)) {
        GTEST_SKIP() << "libtiff-tools' tiffdump is not installed";
    }
    addLayer("Only", tifftest::patternLayer(0, 0, 64, 48, 3));
    om::RefPtr<ilKVMemoryImg> composite = tifftest::patternImage(64, 48, 4);
    const std::string path = folder.file("photoshop.tif");
    omImageFileDescriptor out;
    out.setImage(composite.get());
    out.fileName = text(path);
    // The same plug-in writes both formats, and this tag selects the TIFF form, with the layers
    // carried in a private tag beside the flat picture.
    out.formatTag = omString::CString("TIFF");
    out.layerStack = stack;
    ASSERT_TRUE(plugin->write(out));
    int status = -1;
    const std::string dump = psdtest::run(kTiffdump + " '" + path + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << dump;
    // Tag 34377 holds the Photoshop image resources and 37724 the layer data. Matching number, hex
    // form and type together avoids a chance hit elsewhere in the dump.
    EXPECT_NE(dump.find("34377 (0x8649) "), std::string::npos) << dump;
    // The document data starts with its text: "Adob".
    EXPECT_NE(dump.find("37724 (0x935c) UNDEFINED (7)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("<0x41 0x64 0x6f 0x62 "), std::string::npos) << dump;
    EXPECT_NE(dump.find("Adobe Photoshop CS3"), std::string::npos) << dump;
    // Identify is an extra here, so its absence doesn't skip a test whose tag checks are done. Its
    // stderr is discarded because the output is compared as exact text, and a warning about a
    // private tag would break that.
    if (psdtest::haveTool(kIdentify)) {
        // The flat picture, and the layer that ImageMagick finds in the Photoshop data.
        EXPECT_EQ(psdtest::run(kIdentify + " -format '%w %h %[channels]\\n' '" + path + "' 2>/dev/null"),
                  "64 48 srgba\n64 48 srgba\n");
    }
}

}  // namespace
