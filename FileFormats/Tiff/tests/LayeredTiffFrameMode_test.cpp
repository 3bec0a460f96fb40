// A two-frame flipbook written in frame mode with no composite given: the file holds the background
// frame's layers and those of the frame shown at the first exported frame, and its composite is that
// frame over the background.

#include <tiffio.h>

#include <memory>

#include "Engine/PaintManager/tests/PaintManagerTestHost.h"
#include "Engine/PaintManager/tests/StrokeFixture.h"
#include "FileFormats/Framework/PaintManagerAccessImpl.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "PaintManager/Manager/PaintManager.h"
#include "TiffTestSupport.h"

using namespace tifftest;

namespace {

constexpr int32_t kSize = 32;

class LayeredTiffFrameMode : public ::testing::Test {
protected:
    void SetUp() override {
        strokefixture::undoList();
        pm.ClearUndo();
        PaintManager::SetMaxAnimationFrames(1000);
        installPaintManagerAccess();
        list = std::make_unique<AnimFrameList>();
        list->InitBackground(&host, -1, nullptr, true);
        list->Configure(kSize, kSize, 2, 24);
        ASSERT_TRUE(list->AddFrame(2, -1, nullptr, false, false));
        list->GoToFrame(1, false, false, false, -1, -2, true, true);
        path = folder.file("frames.tif");
    }
    void TearDown() override {
        setPaintManagerAccess(nullptr);
        list.reset();
        pm.ClearUndo();
        strokefixture::removeUndoList();
    }

    // A layer holding an opaque box on the frame's stack; the frame's cached composite stands in for what
    // painting it leaves there.
    void fill(AnimFrame* frame, int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t colour[4]) {
        LayerStack& layers = *pm.GetLayerStack(frame->GetLayerStackIndex());
        om::RefPtr<ilSmartImage> image = patternLayer(x, y, w, h, 1);
        image->fillTile(x, y, 0, w, h, 1, colour, nullptr, nullptr);
        layers.AddLayer(image.get(), nullptr, false, false, false, false, 0, layers.LayerCount(false), false, 0, 0,
                        false, 0, false);
        frame->compositeImage = om::RefPtr<ilImage>(new ilSmartImage(image.get()));
        frame->compositeVersion = frame->GetStackModCount();
        list->DropDisplayCaches();
    }

    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    std::unique_ptr<AnimFrameList> list;
    TempFolder folder;
    std::string path;
};

TEST_F(LayeredTiffFrameMode, CompositeIsTheExportedFrameOverTheBackground) {
    const uint8_t blue[4] = {0, 0, 255, 255};
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t green[4] = {0, 255, 0, 255};
    const int32_t background = list->BackgroundLayerStack();
    ASSERT_GE(background, 0);
    fill(list->BackgroundFrame(), 0, 0, kSize, kSize, blue);
    fill(list->FindFrame(1), 0, 0, 8, 8, green);
    fill(list->FindFrame(2), 4, 4, 8, 8, red);
    const int32_t backgroundLayers = pm.GetLayerStack(background)->LayerCount(false);
    const int32_t frameLayers = pm.GetLayerStack(list->FindFrame(2)->GetLayerStackIndex())->LayerCount(false);

    omImageFileDescriptor out;
    out.fileName = wide(path);
    out.frameMode = true;
    out.frames = list.get();
    out.exportRange.firstFrame = 2;
    out.verifyWrite = true;  // the check knows the frame's stack and the composite made for it
    om::RefPtr<omLayeredTiffIO> plugin{omLayeredTiffIO::instance()};
    ASSERT_TRUE(plugin->write(out));

    // Both stacks' layers come back in one stack.
    const int32_t target = pm.CreateLayerStack(nullptr);
    omImageFileDescriptor in;
    in.fileName = wide(path);
    in.layerStack = target;
    ASSERT_TRUE(plugin->readDocument(in));
    EXPECT_EQ(pm.GetLayerStack(target)->LayerCount(false), backgroundLayers + frameLayers);

    // The file's first page is the composite: frame 2 (not frame 1's green) over the background.
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    std::vector<uint32_t> raster(size_t(kSize) * kSize);
    const bool decoded = width == uint32_t(kSize) && height == uint32_t(kSize) &&
                         TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0) == 1;
    TIFFClose(tiff);
    ASSERT_TRUE(decoded) << width << "x" << height;
    // Images keep their bottom row first; the file stores the top row first.
    auto at = [&](int32_t x, int32_t y) { return raster[size_t(kSize - 1 - y) * kSize + size_t(x)]; };
    auto packed = [](const uint8_t c[4]) {
        return (uint32_t(c[3]) << 24) | (uint32_t(c[2]) << 16) | (uint32_t(c[1]) << 8) | c[0];
    };
    EXPECT_EQ(at(6, 6), packed(red));
    EXPECT_EQ(at(1, 1), packed(blue));
    EXPECT_EQ(at(20, 20), packed(blue));
}

}  // namespace
