/*
 * Runs the adjustment preview generator against a paint manager held in memory and checks the
 * pixels it shows. FakeHost keeps stacks and layers in maps and records the calls made to it,
 * while FakeDelegate takes the view image and names the target stack. A test sets up a document
 * stack, makes a generator, calls resize with the pane size and then update with the settings. The
 * result is read from the image last given to the target stack. Small canvases are drawn directly,
 * and other documents go through a reduced copy in a stack of its own.
 */
#include "Image/Adjust/ImageAdjustPreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "Image/Adjust/ColorAdjust.h"
#include "Image/Adjust/ColorAdjustImg.h"
#include "Image/Adjust/ImageAdjustPreviewHost.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"

namespace {

using Host = ImageAdjustPreviewHost;
using Handle = Host::LayerHandle;
using Settings = ImageAdjustPreviewGenerator::PreviewSettings;

// Pixels are 32-bit words with alpha in the top byte, then blue, green and red in the lowest.
// Colours are premultiplied, so the fully transparent pixel is 0.
constexpr uint32_t kClear = 0;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFFFF0000u;
constexpr uint32_t kBlack = 0xFF000000u;

// The pixel callback is a plain function pointer, so lambdas passed here cannot capture anything.
// The image is validated before its pixelData is fetched and written.
om::RefPtr<ilKVMemoryImg> image(int32_t w, int32_t h, uint32_t (*pixel)(int32_t x, int32_t y)) {
    om::RefPtr<ilKVMemoryImg> img(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
    img->validate();
    auto* p = static_cast<uint32_t*>(img->pixelData);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            p[int64_t{y} * w + x] = pixel(x, y);
    return img;
}

// The colour is a template argument because a lambda capturing it would not convert to the
// function pointer that image expects.
template <uint32_t P>
uint32_t solidPixel(int32_t, int32_t) {
    return P;
}
template <uint32_t P>
om::RefPtr<ilKVMemoryImg> solid(int32_t w, int32_t h) {
    return image(w, h, solidPixel<P>);
}

// Returns the rows packed without padding, so pixel (x, y) is at y * width + x. Comparing two of
// these vectors therefore compares whole images.
std::vector<uint32_t> pixelsOf(ilImage* img) {
    img->validate();
    std::vector<uint32_t> out(static_cast<size_t>(img->size.x) * img->size.y);
    img->getTile(0, 0, 0, img->size.x, img->size.y, 1, out.data(), 0, 0, 0, img->size.x, img->size.y, 1, nullptr);
    return out;
}

// Premultiplied source over destination, each byte rounded. With s 0x80402010 on white the
// destination keeps 127/255: red becomes 16 + 127 = 143. The limit of 255 keeps a source colour
// larger than its alpha from spilling into the next byte.
uint32_t over(uint32_t s, uint32_t d) {
    const uint32_t inv = 255 - (s >> 24);
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        const uint32_t c = ((s >> (8 * k)) & 0xFF) + (((d >> (8 * k)) & 0xFF) * inv + 127) / 255;
        out |= std::min(c, 255u) << (8 * k);
    }
    return out;
}

// The box of an image that a write may touch: in-memory images end at their size, smart images do not.
ilTile extentOf(ilImage* img, int32_t x, int32_t y) {
    // The position is ignored here, and the huge box around the origin stands for no limit in
    // practice. paint intersects with it, so it changes nothing for ordinary regions.
    if (ilSmartImage::isSmartImage(img))
        return ilTile{-100000, -100000, 0, 200000, 200000, 1};
    img->validate();
    return ilTile{x, y, 0, img->size.x, img->size.y, 1};
}

// A paint manager with layer stacks held in maps; blends and writes are plain premultiplied painting over.
class FakeHost : public Host {
public:
    struct Stack {
        ilTile canvas;
        std::vector<Handle> layers;  // by position
        Handle current = kNoLayer;
        bool floating = false;
        om::RefPtr<ilImage> below, above;
        bool aboveInUse = false;
        bool backgroundShown = false;
        float background[4] = {0, 0, 0, 0};
    };
    // Holds a copy of the pixels at the moment of the call, so later changes to the same image do
    // not alter what a test reads back.
    struct Replacement {
        int32_t stack;
        int32_t width, height;
        std::vector<uint32_t> pixels;
    };
    // cacheBefore is the analysis pointer as it was on entry. It tells a test whether the
    // generator kept its analysis or started without one.
    struct Adjustment {
        ColorAdjustParm parm;
        const ColorAdjustAnalysis* cacheBefore;
        int32_t width, height;
    };
    struct Blend {
        int32_t mode;
        bool option;
        ilTile region;
    };

    std::map<int32_t, Stack> stacks;
    std::map<Handle, Layer> layers;
    // Counts up and is not reset, so a handle is not given out twice. It also starts well away
    // from the stack indices used here, and the tests put their hand-made handles at 900 and 901.
    Handle nextHandle = 100;
    int32_t currentStack = 0;
    int32_t previewStackToMake = 7;  // -1: the copy is refused
    om::RefPtr<ilImage> reducedLayerImage;

    std::vector<float> previewScales;
    std::vector<Replacement> replaced;
    std::vector<int32_t> setImageStacks, deleted, dropped, madeCurrent;
    std::vector<Adjustment> adjustments;
    std::vector<Blend> blends;
    int renders = 0;

    // An existing stack with this index keeps its layers and flags and merely gets a new canvas,
    // so a test that wants a fresh one erases it first. The returned reference stays valid when
    // other stacks are added, as std::map does not move its elements.
    Stack& addStack(int32_t index, int32_t w, int32_t h) {
        Stack& s = stacks[index];
        s.canvas = ilTile{0, 0, 0, w, h, 1};
        return s;
    }
    // Layers are appended, so the last one added has the highest position. The links next and
    // group are not set here; tests fill them in by handle.
    Handle addLayer(int32_t stack, Layer info, bool current = false) {
        const Handle h = nextHandle++;
        layers[h] = std::move(info);
        stacks[stack].layers.push_back(h);
        if (current)
            stacks[stack].current = h;
        return h;
    }
    static Layer layerOf(om::RefPtr<ilImage> img) {
        Layer l;
        l.image = img;
        img->validate();
        l.bounds = ilTile{0, 0, 0, img->size.x, img->size.y, 1};
        return l;
    }
    // Searches from the newest entry back. The pointer refers into the vector and is valid until
    // the next image replacement adds to it.
    const Replacement* lastShownOn(int32_t stack) const {
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it)
            if (it->stack == stack)
                return &*it;
        return nullptr;
    }

    bool getLayerStack(int32_t stack) override { return stacks.count(stack) != 0; }
    int32_t getCurrentLayerStackIndex() override { return currentStack; }
    void setCurrentLayerStack(int32_t stack) override {
        currentStack = stack;
        madeCurrent.push_back(stack);
    }
    // Removes the stack but not its layers, which stay reachable by handle. The index is recorded
    // even if no such stack existed, so a needless deletion shows up in a test.
    void deleteLayerStack(int32_t stack) override {
        stacks.erase(stack);
        deleted.push_back(stack);
    }
    int32_t createPreviewStack(void*, float scale, int32_t source) override {
        // Recorded before the refusal below, so an attempt that yields no copy is counted as well.
        previewScales.push_back(scale);
        if (previewStackToMake == -1)
            return -1;
        const ilTile c = stacks.at(source).canvas;
        // A side never falls below one pixel: a canvas of 2000 x 1 at scale 0.4 becomes 800 x 1,
        // where plain truncation would give a height of 0.
        addStack(previewStackToMake, std::max(1, static_cast<int32_t>(c.nx * scale)),
                 std::max(1, static_cast<int32_t>(c.ny * scale)));
        om::RefPtr<ilImage> img = reducedLayerImage;
        if (!img)
            img = solid<kClear>(stacks[previewStackToMake].canvas.nx, stacks[previewStackToMake].canvas.ny);
        addLayer(previewStackToMake, layerOf(img), true);
        return previewStackToMake;
    }
    // Uses at, as most queries here do, which throws when the stack is missing. A generator that
    // asked about a deleted stack would make the test fail instead of quietly receiving defaults.
    om::RefPtr<ilImage> getCurrentLayerImage(int32_t stack) override {
        const Stack& s = stacks.at(stack);
        return s.current == kNoLayer ? nullptr : layers.at(s.current).image;
    }
    int32_t getLayerCount(int32_t stack) override { return static_cast<int32_t>(stacks.at(stack).layers.size()); }
    Handle getLayerHandle(int32_t stack, int32_t index) override {
        const Stack& s = stacks.at(stack);
        // The special index must be tested before the range check, which would otherwise treat it
        // as an ordinary position.
        if (index == kCurrentLayer)
            return s.current;
        return index >= 0 && index < static_cast<int32_t>(s.layers.size()) ? s.layers[index] : kNoLayer;
    }
    // The pixels are read out now for later comparison, while the layer itself just refers to the
    // image that was passed in.
    void replaceLayerImage(int32_t stack, Handle layer, ilImage* img) override {
        img->validate();
        replaced.push_back({stack, img->size.x, img->size.y, pixelsOf(img)});
        layers.at(layer).image = img;
    }
    bool adjustImageColors(ilImage* img, const ColorAdjustParm& parm, ColorAdjustAnalysis** cache) override {
        img->validate();
        const int32_t w = img->size.x, h = img->size.y;
        // Logged before the work, because adjust receives the address of the cache pointer and may
        // fill it in.
        adjustments.push_back({parm, *cache, w, h});
        // The adjustment runs on a working image that is then copied back over img. The caller's
        // image is thus changed in place, and a generator that wants to keep its snapshot has to
        // pass a copy.
        om::RefPtr<ilColorAdjustImg> work(new ilColorAdjustImg(w, h, 1, 4, ilUChar, ilInterleaved));
        work->validate();
        work->copyTile(0, 0, 0, w, h, 1, img, 0, 0, 0, nullptr, 1);
        work->adjust(&parm, cache);
        img->copyTile(0, 0, 0, w, h, 1, work.get(), 0, 0, 0, nullptr, 1);
        return true;
    }
    ilTile getCanvasRect(int32_t stack) override { return stacks.at(stack).canvas; }
    bool hasActiveFloatingLayer(int32_t stack) override { return stacks.at(stack).floating; }
    void dropFloatingLayerCache(int32_t stack) override { dropped.push_back(stack); }
    void setLayerImage(int32_t stack, ilImage* img, Handle layer) override {
        setImageStacks.push_back(stack);
        layers.at(layer).image = img;
    }
    om::RefPtr<ilImage> belowComposite(int32_t stack) override { return stacks.at(stack).below; }
    om::RefPtr<ilImage> aboveComposite(int32_t stack) override { return stacks.at(stack).above; }
    bool aboveCompositeInUse(int32_t stack) override { return stacks.at(stack).aboveInUse; }
    bool backgroundColor(int32_t stack, float rgba[4]) override {
        // The colour is written even when the result is false, so a caller has to go by the return
        // value and not by the array.
        std::copy_n(stacks.at(stack).background, 4, rgba);
        return stacks.at(stack).backgroundShown;
    }
    bool getLayer(Handle layer, Layer& out) override {
        auto it = layers.find(layer);
        if (it == layers.end())
            return false;
        out = it->second;
        return true;
    }
    void renderLayer(Handle layer, const ilTile& rect, ilImage* target) override {
        ++renders;
        // The corner of rect lands on the target's (0, 0). Opacity and blend mode are left out,
        // since a test looks at those in the recorded blends.
        target->copyTile(0, 0, 0, rect.nx, rect.ny, 1, layers.at(layer).image.get(), rect.x, rect.y, 0, nullptr, 1);
    }
    void blendImage(ilImage* target, ilImage* source, int32_t mode, bool option, const ilTile& region, int32_t sx,
                    int32_t sy) override {
        // Mode and option are recorded only; the painting is the same for all modes. The expected
        // pixels can thus be worked out by hand while the records show which mode was asked for.
        blends.push_back({mode, option, region});
        paint(target, region, source, sx, sy, 0, true);
    }
    void fillRect(ilImage* target, int32_t sf, int32_t df, const ilTile& rect, uint32_t pixel) override {
        // The pair 1 and 7 paints over what is there, and any other pair replaces it, alpha
        // included.
        paint(target, rect, nullptr, 0, 0, pixel, sf == 1 && df == 7);
    }
    void rectCopy(ilImage* target, int32_t sf, int32_t df, const ilTile& rect, ilImage* source, int32_t sx,
                  int32_t sy) override {
        // Here (sx, sy) is the source pixel that belongs at the corner of rect, whereas paint
        // wants the place of the source's own origin. With rect.x 50 and sx 10 the origin is at
        // 40.
        paint(target, rect, source, rect.x - sx, rect.y - sy, 0, sf == 1 && df == 7);
    }

private:
    // The source (its pixel (0, 0) at (sx, sy)) or the constant over or into the target's region.
    static void paint(ilImage* target, ilTile region, ilImage* source, int32_t sx, int32_t sy, uint32_t constant,
                      bool paintOver) {
        // Clips to the target and then to the source, so neither is read or written outside its
        // extent. What remains may be empty, in which case nothing is done.
        region = ilTile::intersection(region, extentOf(target, 0, 0));
        if (source != nullptr)
            region = ilTile::intersection(region, extentOf(source, sx, sy));
        if (region.isEmpty())
            return;
        // Both buffers are sized after clipping and cover exactly the region. A fill needs no
        // source read because src already holds the constant everywhere.
        const size_t n = static_cast<size_t>(region.nx) * region.ny;
        std::vector<uint32_t> src(n, constant), dst(n);
        if (source != nullptr)
            source->getTile(region.x - sx, region.y - sy, 0, region.nx, region.ny, 1, src.data(), region.x - sx,
                            region.y - sy, 0, region.nx, region.ny, 1, nullptr);
        target->getTile(region.x, region.y, 0, region.nx, region.ny, 1, dst.data(), region.x, region.y, 0, region.nx,
                        region.ny, 1, nullptr);
        for (size_t i = 0; i < n; ++i)
            dst[i] = paintOver ? over(src[i], dst[i]) : src[i];
        target->setTile(region.x, region.y, 0, region.nx, region.ny, 1, dst.data(), region.x, region.y, 0, region.nx,
                        region.ny, 1, nullptr);
    }
};

class FakeDelegate : public ImageAdjustPreviewGeneratorDelegate {
public:
    void setViewImage(void* params, om::RefPtr<ilKVMemoryImg> img) override {
        paramsSeen = params;
        slot = std::move(img);
    }
    om::RefPtr<ilImage> viewImage(void*) override {
        // A test that sets rendered supplies the finished picture itself. Otherwise the generator
        // gets back the view image it handed over, or null if there was none.
        return rendered ? rendered : om::RefPtr<ilImage>(slot.get());
    }
    int32_t targetStackIndex() override { return target; }

    void* paramsSeen = nullptr;
    om::RefPtr<ilKVMemoryImg> slot;
    om::RefPtr<ilImage> rendered;  // what the dialog would render of the reduced document
    int32_t target = 0;
};

constexpr int32_t kDocument = 0;
constexpr int32_t kTarget = 5;

class ImageAdjustPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The host is installed as a global pointer to a member of this fixture. TearDown has to
        // clear it, or it would point to a destroyed object once the test ends.
        setImageAdjustPreviewHost(&host);
        // The target stack needs a current layer before any update, because showing a picture
        // means replacing that layer's image.
        host.addStack(kTarget, 10, 10);
        host.addLayer(kTarget, FakeHost::layerOf(solid<kClear>(10, 10)), true);
        delegate.target = kTarget;
    }
    void TearDown() override { setImageAdjustPreviewHost(nullptr); }

    // A document stack whose current layer holds img.
    Handle document(int32_t w, int32_t h, om::RefPtr<ilImage> img) {
        host.addStack(kDocument, w, h);
        return host.addLayer(kDocument, FakeHost::layerOf(img), true);
    }
    // The choice between direct drawing and a reduced copy is already made when this returns, so
    // the document stack and its flags must be complete before the call.
    om::RefPtr<ImageAdjustPreviewGenerator> make(int32_t w, int32_t h, om::RefPtr<ilImage> overlay = nullptr,
                                                 om::RefPtr<ilImage> backdrop = nullptr) {
        return new ImageAdjustPreviewGenerator(w, h, &viewParams, kDocument, &delegate, std::move(overlay),
                                               std::move(backdrop));
    }
    // The pixel at (x, y) of what the target stack was last given.
    uint32_t shown(int32_t x, int32_t y) const {
        // If nothing was shown, a marker colour that no test expects is returned, so the
        // comparison fails instead of reading through a null pointer. Coordinates are not checked
        // and must lie within the pane.
        const FakeHost::Replacement* r = host.lastShownOn(kTarget);
        return r == nullptr ? 0xDEADBEEFu : r->pixels[static_cast<size_t>(y) * r->width + x];
    }

    FakeHost host;
    FakeDelegate delegate;
    int viewParams = 0;
};

TEST_F(ImageAdjustPreviewTest, ChoosesDirectDrawingOrReducedCopy) {
    struct Case {
        const char* name;
        int32_t a, b;
        bool floating;
        bool groupAtOne;    // a group at position 1
        bool currentInside;  // the current layer lies inside that group
        int32_t groupAboveMode;  // the group follows the current layer with this mode; -1 it does not
        bool refuse;         // the paint manager makes no copy
        bool reduced;
        float scale;
        int32_t viewW, viewH;  // 0: no view image handed over
    };
    // A longer side above 800 is scaled down to 800: 1000 x 400 gives 0.8 and 800 x 320, while 800
    // x 800 is still drawn directly. A floating layer, a group with its own mode above, or a
    // current layer inside a group calls for a copy even at scale 1. After a refusal the
    // document's stack is used, though scale and view image stay as for a copy.
    const Case cases[] = {
        {"wide", 1000, 400, false, false, false, -1, false, true, 0.8f, 800, 320},
        {"one row", 2000, 1, false, false, false, -1, false, true, 0.4f, 800, 1},
        {"largest direct", 800, 800, false, false, false, -1, false, false, 1.0f, 0, 0},
        {"floating layer", 500, 300, true, false, false, -1, false, true, 1.0f, 500, 300},
        {"group of normal mode above", 300, 300, false, true, false, 0, false, false, 1.0f, 0, 0},
        {"group of its own mode above", 300, 300, false, true, false, 3, false, true, 1.0f, 300, 300},
        {"current inside a group", 300, 300, false, true, true, -1, false, true, 1.0f, 300, 300},
        {"copy refused", 1000, 400, false, false, false, -1, true, false, 0.8f, 800, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the layers of the previous case would stay in the stack and affect the
        // choice.
        host.stacks.erase(kDocument);
        host.previewStackToMake = c.refuse ? -1 : 7;
        host.previewScales.clear();
        delegate.slot = nullptr;
        // The layer is just 4 x 4, which shows that the canvas size and not the layer size
        // decides.
        const Handle current = document(c.a, c.b, solid<kRed>(4, 4));
        host.stacks[kDocument].floating = c.floating;
        if (c.groupAtOne) {
            FakeHost::Layer group;
            group.isGroup = true;
            group.blendMode = std::max(c.groupAboveMode, 0);
            const Handle g = host.addLayer(kDocument, group);
            if (c.currentInside)
                host.layers[current].group = g;
            if (c.groupAboveMode >= 0)
                host.layers[current].next = g;
        }
        {
            // The inner scope ends the generator before the host is changed for the next case, so
            // its destructor still finds the copy.
            om::RefPtr<ImageAdjustPreviewGenerator> gen = make(50, 50);
            EXPECT_EQ(gen->isReduced(), c.reduced);
            EXPECT_FLOAT_EQ(gen->getPreviewScale(), c.scale);
            EXPECT_EQ(gen->getStackIndex(), c.reduced ? 7 : kDocument);
            // One request is expected for the refused copy as well, since the generator has to ask
            // before it can be turned down.
            EXPECT_EQ(host.previewScales.size(), c.viewW != 0 ? 1u : 0u);
            if (c.viewW != 0) {
                ASSERT_TRUE(delegate.slot);
                EXPECT_EQ(delegate.paramsSeen, &viewParams);
                EXPECT_EQ(delegate.slot->size.x, c.viewW);
                EXPECT_EQ(delegate.slot->size.y, c.viewH);
                EXPECT_EQ(delegate.slot->size.c, 4);
            } else {
                EXPECT_FALSE(delegate.slot);
            }
        }
        host.stacks.erase(7);
    }
}

// What the target shows at scale 1: the layer as it is, or exactly the layer adjusted.
TEST_F(ImageAdjustPreviewTest, DirectPreviewShowsTheSnapshotAdjustedOnlyWhenAsked) {
    // Columns 0 to 3 are opaque greys, for instance 35 at (3, 5). Column 4 is half transparent and
    // the rest is clear, so a change to alpha or to empty pixels would be noticed.
    const auto layer = image(8, 6, [](int32_t x, int32_t y) -> uint32_t {
        return x < 4 ? 0xFF000000u | (static_cast<uint32_t>(10 * x + y) * 0x010101u) : x == 4 ? 0x80402010u : 0;
    });
    document(8, 6, layer);
    om::RefPtr<ImageAdjustPreviewGenerator> gen = make(8, 6);
    // The pane has the size of the canvas, so the scale is 1 and pixels can be compared one to one
    // without any resampling.
    gen->resize(8, 6);
    EXPECT_FLOAT_EQ(gen->getScaleX(), 1.0f);

    Settings off;
    off.preview = false;
    off.value1 = 1.0f;  // brightness 2
    gen->update(off);
    EXPECT_TRUE(host.adjustments.empty());
    ASSERT_NE(host.lastShownOn(kTarget), nullptr);
    EXPECT_EQ(host.lastShownOn(kTarget)->pixels, pixelsOf(layer.get()));

    Settings on = off;
    on.preview = true;
    gen->update(on);
    ASSERT_EQ(host.adjustments.size(), 1u);
    // Repeats the adjustment on a separate copy with the very record the host received. This
    // checks where the adjustment is applied, not its colour arithmetic.
    om::RefPtr<ilColorAdjustImg> expected(new ilColorAdjustImg(8, 6, 1, 4, ilUChar, ilInterleaved));
    expected->validate();
    expected->copyTile(0, 0, 0, 8, 6, 1, layer.get(), 0, 0, 0, nullptr, 1);
    expected->adjust(&host.adjustments[0].parm, nullptr);
    EXPECT_EQ(host.lastShownOn(kTarget)->pixels, pixelsOf(expected.get()));
    // Guards the comparison above: if the record had no effect, an unadjusted picture would pass
    // as well.
    EXPECT_NE(pixelsOf(expected.get()), pixelsOf(layer.get()));
    EXPECT_EQ(pixelsOf(layer.get())[0], 0xFF000000u) << "the document's layer is never adjusted";
}

TEST_F(ImageAdjustPreviewTest, DirectPreviewCentresTheScaledCanvas) {
    document(100, 50, solid<kRed>(100, 50));
    om::RefPtr<ImageAdjustPreviewGenerator> gen = make(50, 50);
    // The scale is the smaller of 50/100 and 50/50. The 25 rows of the picture leave 25 over, so
    // it begins near row 12 and ends near row 37. The probes at rows 14 and 35 keep clear of the
    // exact rounding.
    gen->resize(50, 50);
    EXPECT_FLOAT_EQ(gen->getScaleX(), 0.5f);
    Settings s;
    s.preview = false;
    gen->update(s);
    // The canvas becomes 50 x 25 pixels in the middle rows of the pane.
    EXPECT_EQ(shown(25, 25), kRed);
    EXPECT_EQ(shown(0, 14), kRed);
    EXPECT_EQ(shown(49, 35), kRed);
    EXPECT_EQ(shown(25, 3), kClear);
    EXPECT_EQ(shown(25, 46), kClear);

    // The geometry stays the same, but the area beside the canvas is now white instead of
    // transparent, and the composed picture fills the whole pane.
    s.showAll = true;
    gen->update(s);
    EXPECT_EQ(gen->getComposedImage()->size.x, 50);
    EXPECT_EQ(shown(25, 25), kRed);
    EXPECT_EQ(shown(25, 3), kWhite);
    EXPECT_EQ(shown(25, 46), kWhite);
}

TEST_F(ImageAdjustPreviewTest, SlidersBecomeTheAdjustmentRecord) {
    document(8, 8, solid<kRed>(8, 8));
    om::RefPtr<ImageAdjustPreviewGenerator> gen = make(8, 8);
    gen->resize(8, 8);
    struct Case {
        Settings settings;
        bool applied;
        void (*check)(const ColorAdjustParm&);
    };
    // An adjustment is expected only when a value differs from neutral and the kind is known: kind
    // 1 with three zeros and kind 3 with any values both leave the host without a call.
    const Case cases[] = {
        {{1, true, false, false, 0, 0, 0}, false, nullptr},
        {{1, true, false, false, 30, 0, 0}, true,
         [](const ColorAdjustParm& p) {
             EXPECT_EQ(p.type, ColorAdjustParm::kHueSaturationLightness);
             EXPECT_EQ(p.hslMode, 2);
             // The hue value goes in with its sign reversed, 30 becoming -30.
             EXPECT_FLOAT_EQ(p.hue[1], -30.0f);
             EXPECT_FLOAT_EQ(p.saturation[1], 0.0f);
             // While the third value is 0 the lightness is 0.01 and not 0. A value that is set,
             // such as the -0.25 two cases further on, is passed on as it is.
             EXPECT_FLOAT_EQ(p.lightness[1], 0.01f);
             EXPECT_FALSE(p.rangeModelHsv);
         }},
        {{1, true, false, false, 0, 0.5f, 0}, true,
         [](const ColorAdjustParm& p) {
             EXPECT_FLOAT_EQ(p.saturation[1], 0.5f);
             EXPECT_FLOAT_EQ(p.lightness[1], 0.01f);
         }},
        {{1, true, false, false, 0, 0, -0.25f}, true,
         [](const ColorAdjustParm& p) {
             EXPECT_FLOAT_EQ(p.hue[1], 0.0f);
             EXPECT_FLOAT_EQ(p.lightness[1], -0.25f);
         }},
        {{0, true, false, false, 0.25f, -0.5f, 0}, true,
         [](const ColorAdjustParm& p) {
             EXPECT_EQ(p.type, ColorAdjustParm::kTonalBrightnessContrast);
             for (int k = 0; k < 3; ++k) {
                 // For kind 0 the values are offsets from 1: 0.25 gives 1.25 and -0.5 gives 0.5,
                 // the same in all three entries.
                 EXPECT_FLOAT_EQ(p.brightness[k], 1.25f);
                 EXPECT_FLOAT_EQ(p.contrast[k], 0.5f);
             }
         }},
        {{2, true, false, true, 0.5f, -0.5f, 0}, true,
         [](const ColorAdjustParm& p) {
             EXPECT_EQ(p.type, ColorAdjustParm::kColorBalance);
             EXPECT_TRUE(p.applyHueToGray);
             for (int k = 0; k < 3; ++k) {
                 // The sign picks the side of each colour pair, and the amount is always stored as
                 // positive. A positive first value is halved, 0.5 to 0.25, while the second value
                 // -0.5 arrives in full as 0.5 of magenta.
                 EXPECT_FLOAT_EQ(p.balance[k][ColorAdjustParm::kRed], 0.25f);
                 EXPECT_FLOAT_EQ(p.balance[k][ColorAdjustParm::kMagenta], 0.5f);
                 EXPECT_FLOAT_EQ(p.balance[k][ColorAdjustParm::kYellow], 0.0f);
             }
         }},
        {{2, true, false, false, -0.2f, 0, 0.4f}, true,
         [](const ColorAdjustParm& p) {
             EXPECT_FALSE(p.applyHueToGray);
             // Towards cyan the first value is multiplied by 0.6, so -0.2 gives 0.12. The third
             // value goes to blue unscaled.
             EXPECT_NEAR(p.balance[1][ColorAdjustParm::kCyan], 0.12f, 1e-6);
             EXPECT_FLOAT_EQ(p.balance[1][ColorAdjustParm::kBlue], 0.4f);
         }},
        {{3, true, false, false, 1, 1, 1}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.settings.kind << " values " << c.settings.value1 << ", "
                                        << c.settings.value2 << ", " << c.settings.value3);
        // One generator serves all cases, so the log is emptied to make entry 0 belong to the
        // current one.
        host.adjustments.clear();
        gen->update(c.settings);
        ASSERT_EQ(host.adjustments.size(), c.applied ? 1u : 0u);
        if (c.applied)
            c.check(host.adjustments[0].parm);
    }
}

TEST_F(ImageAdjustPreviewTest, AnalysisCacheLastsUntilThePaneSizeOrSnapshotsChange) {
    document(8, 8, solid<kRed>(8, 8));
    om::RefPtr<ImageAdjustPreviewGenerator> gen = make(8, 8);
    gen->resize(8, 8);
    Settings balance;
    balance.kind = 2;
    balance.value1 = 0.5f;
    gen->update(balance);
    ASSERT_EQ(host.adjustments.size(), 1u);
    EXPECT_EQ(host.adjustments[0].cacheBefore, nullptr);
    // A borrowed pointer, used below to recognise the same analysis. It must not be read after the
    // pane size changes, because the generator then drops its cache.
    const ColorAdjustAnalysis* cached = gen->getAnalysisCache();
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->pixelCount, 64);

    gen->update(balance);
    // Asking for the size the pane already has must not discard the analysis, so the third update
    // still starts with the first one's cache.
    gen->resize(8, 8);
    gen->update(balance);
    EXPECT_EQ(host.adjustments[1].cacheBefore, cached);
    EXPECT_EQ(host.adjustments[2].cacheBefore, cached);

    // A different width makes the cached analysis useless, as it describes the pixels at the old
    // size. The next update starts from null and builds one for 6 columns.
    gen->resize(6, 8);
    EXPECT_EQ(gen->getAnalysisCache(), nullptr);
    gen->update(balance);
    EXPECT_EQ(host.adjustments[3].cacheBefore, nullptr);
    EXPECT_EQ(host.adjustments[3].width, 6);
    EXPECT_NE(gen->getAnalysisCache(), nullptr);
    gen->refreshSnapshots();
    EXPECT_EQ(gen->getAnalysisCache(), nullptr);
}

// A 4 x 4 canvas in a 6 x 4 pane: the canvas takes columns 1 to 4, white beside it.
class DirectComposition : public ImageAdjustPreviewTest {
protected:
    void SetUp() override {
        // The base part has to run first: it installs the host and creates the target stack used
        // by everything below.
        ImageAdjustPreviewTest::SetUp();
        current = document(4, 4, image(4, 4, [](int32_t x, int32_t) { return x < 2 ? kRed : kClear; }));
        host.layers[current].blendMode = 2;
        auto aboveImage = image(4, 4, [](int32_t x, int32_t y) { return x == 3 && y == 0 ? kGreen : kClear; });
        FakeHost::Layer visible = FakeHost::layerOf(aboveImage);
        visible.blendMode = 5;
        // Three fully black layers that must not appear: one excluded, one invisible, one with an
        // opacity of 0.002. If any of them were drawn, it would blacken the whole canvas.
        FakeHost::Layer excluded = FakeHost::layerOf(solid<kBlack>(4, 4));
        excluded.excluded = true;
        FakeHost::Layer hidden = FakeHost::layerOf(solid<kBlack>(4, 4));
        hidden.visible = false;
        FakeHost::Layer faint = FakeHost::layerOf(solid<kBlack>(4, 4));
        faint.opacity = 0.002f;
        const Handle a = host.addLayer(kDocument, visible);
        const Handle b = host.addLayer(kDocument, excluded);
        const Handle c = host.addLayer(kDocument, hidden);
        const Handle d = host.addLayer(kDocument, faint);
        // The layers above are found by following next from the current layer, so the chain has to
        // run current, a, b, c, d. A missing link would end it early and leave the later layers
        // untested.
        host.layers[current].next = a;
        host.layers[a].next = b;
        // Enclosing groups that are in no position of the stack: the current layer's has a mode of its own,
        // the visible layer's passes its layers through.
        FakeHost::Layer ownMode, passThrough;
        ownMode.isGroup = passThrough.isGroup = true;
        ownMode.blendMode = 1;
        passThrough.blendMode = 0xFFFF;
        // Written straight into the map so that these groups are known by handle without taking a
        // position in the stack. A group found at a position could lead to the reduced copy
        // instead of direct drawing.
        host.layers[900] = ownMode;
        host.layers[901] = passThrough;
        host.layers[current].group = 900;
        host.layers[a].group = 901;
        host.layers[b].next = c;
        host.layers[c].next = d;
    }
    // With the adjustment off, the expected pixels follow from the layers alone. The generator is
    // gone when this returns, but the pictures it showed remain in the host's log.
    void run(om::RefPtr<ilImage> overlay = nullptr, om::RefPtr<ilImage> backdrop = nullptr) {
        om::RefPtr<ImageAdjustPreviewGenerator> gen = make(6, 4, std::move(overlay), std::move(backdrop));
        gen->resize(6, 4);
        Settings s;
        s.preview = false;
        s.showAll = true;
        gen->update(s);
        ASSERT_NE(gen->getComposedImage(), nullptr);
    }
    // The shown canvas pixels, row by row from the bottom; the two outer columns must be white.
    std::vector<uint32_t> canvasShown() const {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < 4; ++y) {
            EXPECT_EQ(shown(0, y), kWhite);
            EXPECT_EQ(shown(5, y), kWhite);
            // The canvas begins at pane column 1, so canvas pixel (x, y) is shown at x + 1 and
            // ends up at index y * 4 + x.
            for (int32_t x = 1; x <= 4; ++x)
                out.push_back(shown(x, y));
        }
        return out;
    }
    Handle current = 0;
};

TEST_F(DirectComposition, LayersBelowTheAdjustedLayerAndTheVisibleLayersAbove) {
    host.stacks[kDocument].below = solid<kBlue>(4, 4);
    run(image(4, 4, [](int32_t x, int32_t y) { return x == 3 && y == 3 ? kBlack : kClear; }));
    const uint32_t R = kRed, B = kBlue;
    // Row 0 comes first. The red layer covers the blue below it, green comes from the visible
    // layer above at (3, 0), and the overlay lies on top of everything at (3, 3).
    EXPECT_EQ(canvasShown(), (std::vector<uint32_t>{R, R, B, kGreen,  //
                                                    R, R, B, B,       //
                                                    R, R, B, B,       //
                                                    R, R, B, kBlack}));
    EXPECT_EQ(host.renders, 1) << "only the visible, included, opaque-enough layer is rendered";
    ASSERT_GE(host.blends.size(), 3u);
    // The adjusted layer is the last but one blend and the visible layer above it is the last, so
    // the overlay does not go through blendImage. The option is false for the layer in the group
    // with its own mode and true for the one in the pass-through group.
    const FakeHost::Blend& adjusted = host.blends[host.blends.size() - 2];
    EXPECT_EQ(adjusted.mode, 2);
    EXPECT_FALSE(adjusted.option);
    // The blend covers the width of the pane, 6, not just the 4 columns of the canvas.
    EXPECT_EQ(adjusted.region.nx, 6);
    EXPECT_EQ(host.blends.back().mode, 5);
    EXPECT_TRUE(host.blends.back().option);
}

TEST_F(DirectComposition, BackgroundColourOrBackdropWithoutTheComposite) {
    host.stacks[kDocument].backgroundShown = true;
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    std::copy_n(grey, 4, host.stacks[kDocument].background);
    run();
    // Index 6 is canvas pixel (2, 1), where the current layer is clear, so the background shows
    // through. 0.5 becomes 0x80 in each colour.
    EXPECT_EQ(canvasShown()[6], 0xFF808080u);

    host.stacks[kDocument].backgroundShown = false;
    host.renders = 0;
    run(nullptr, solid<kBlue>(4, 4));
    // Index 2 is a clear pixel in row 0 and shows the backdrop. Index 4 is the first pixel of row
    // 1, where the layer's red covers it.
    EXPECT_EQ(canvasShown()[2], kBlue);
    EXPECT_EQ(canvasShown()[4], kRed);
}

TEST_F(DirectComposition, AboveCompositeInUseReplacesTheLayersAbove) {
    host.stacks[kDocument].aboveInUse = true;
    host.stacks[kDocument].above = image(4, 4, [](int32_t x, int32_t y) { return x == 2 && y == 1 ? kBlue : kClear; });
    run();
    // The ready-made composite stands in for all layers above, so none of them is rendered. Index
    // 3, which would be green if the visible layer had been drawn, stays white.
    EXPECT_EQ(host.renders, 0);
    const std::vector<uint32_t> c = canvasShown();
    EXPECT_EQ(c[4 + 2], kBlue);
    EXPECT_EQ(c[3], kWhite) << "no layers below and no background: white under the clear pixels";
}

// A 1600 x 800 document is previewed through an 800 x 400 copy whose current layer is red on the left.
class ReducedPreview : public ImageAdjustPreviewTest {
protected:
    void SetUp() override {
        ImageAdjustPreviewTest::SetUp();
        host.currentStack = kDocument;
        // The copy's layer is supplied ready-made at 800 x 400, so the 16 x 16 image of the
        // document's own layer has no influence on the colours. The edge between red and clear is
        // at column 400.
        host.reducedLayerImage = image(800, 400, [](int32_t x, int32_t) { return x < 400 ? kRed : kClear; });
        document(1600, 800, solid<kRed>(16, 16));
    }
};

TEST_F(ReducedPreview, LayerAlonePutsTheAdjustedCopyIntoTheReducedStack) {
    {
        // The scope ends the generator before the checks at the bottom, which look at what its
        // destructor did.
        om::RefPtr<ImageAdjustPreviewGenerator> gen = make(200, 100);
        ASSERT_TRUE(gen->isReduced());
        EXPECT_FLOAT_EQ(gen->getPreviewScale(), 0.5f);
        EXPECT_EQ(host.previewScales, std::vector<float>{0.5f});
        gen->resize(200, 100);
        // Relative to the reduced copy, not to the document: 200 of 800 columns. Together with the
        // preview scale of 0.5 this is an eighth of the document.
        EXPECT_FLOAT_EQ(gen->getScaleX(), 0.25f);

        Settings s;
        s.preview = false;
        gen->update(s);
        // Two pictures are handed out per update: the layer at the copy's full 800 columns into
        // stack 7, and the one fitted to the pane into the target stack.
        const FakeHost::Replacement* layer = host.lastShownOn(7);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->width, 800);
        EXPECT_EQ(layer->pixels, pixelsOf(host.reducedLayerImage.get()));
        // Pane column 50 is column 200 of the copy, in the red half, and pane column 150 is column
        // 600, in the clear half.
        EXPECT_EQ(shown(50, 50), kRed);
        EXPECT_EQ(shown(150, 50), kClear);
        EXPECT_TRUE(host.setImageStacks.empty());

        // The adjustment runs on the reduced copy; the floating layer's original goes back first.
        host.stacks[7].floating = true;
        s.preview = true;
        s.value1 = -1.0f;  // brightness 0: red becomes (127, 0, 0)
        gen->update(s);
        ASSERT_EQ(host.adjustments.size(), 1u);
        EXPECT_EQ(host.adjustments[0].width, 800);
        // The image is put back just once and in the reduced stack, so the document's own layer is
        // not touched. The earlier update without a floating layer made no such call.
        EXPECT_EQ(host.setImageStacks, std::vector<int32_t>{7});
        EXPECT_EQ(shown(50, 50), 0xFF00007Fu);
    }
    // Ending the generator makes the document's stack current again, deletes the reduced copy and
    // drops the floating layer cache of the document last.
    EXPECT_EQ(host.madeCurrent, std::vector<int32_t>{kDocument});
    EXPECT_EQ(host.deleted, std::vector<int32_t>{7});
    EXPECT_EQ(host.dropped.back(), kDocument);
}

TEST_F(ReducedPreview, ShowAllFitsTheRenderedDocumentBetweenBackdropAndOverlay) {
    delegate.rendered = image(800, 400, [](int32_t x, int32_t) { return x < 400 ? kClear : kBlue; });
    // Overlay and backdrop have the size of the document, twice that of the rendered copy, so they
    // need half the scale to cover the same 200 columns of the pane.
    auto overlay = image(1600, 800, [](int32_t x, int32_t) { return x >= 1200 ? kBlack : kClear; });
    om::RefPtr<ImageAdjustPreviewGenerator> gen = make(300, 100, overlay, solid<kGreen>(1600, 800));
    gen->resize(300, 100);
    Settings s;
    s.preview = false;
    s.showAll = true;
    gen->update(s);
    ASSERT_NE(host.lastShownOn(7), nullptr) << "the layer goes into the reduced stack to be rendered";
    // fit 0.25: the 200 x 100 picture at column 50.
    EXPECT_EQ(shown(10, 50), kWhite);
    EXPECT_EQ(shown(290, 50), kWhite);
    // Less the 50 columns in front, pane column 60 is copy column 40, clear, so the backdrop
    // shows. Column 170 is copy column 480, blue. Column 220 is document column 1360, where the
    // overlay is black.
    EXPECT_EQ(shown(60, 50), kGreen);
    EXPECT_EQ(shown(170, 50), kBlue);
    EXPECT_EQ(shown(220, 50), kBlack);
}

TEST_F(ImageAdjustPreviewTest, NothingHappensOnceTheStackIsGone) {
    document(8, 8, solid<kRed>(8, 8));
    Settings s;
    s.kind = 2;
    s.value1 = 0.5f;
    s.showAll = true;
    {
        om::RefPtr<ImageAdjustPreviewGenerator> gen = make(8, 8);
        gen->resize(8, 8);
        // The stack disappears while the generator is alive. Each later call has to notice this
        // first, since most of the host's queries throw for a missing stack.
        host.stacks.erase(kDocument);
        gen->update(s);
        gen->refreshSnapshots();
        gen->resize(4, 4);
        gen->update(s);
    }
    // The target stack still exists, so an empty log shows that the generator stopped altogether
    // and did not draw an empty picture there.
    EXPECT_TRUE(host.replaced.empty());
    EXPECT_TRUE(host.adjustments.empty());

    // A reduced copy deleted behind the preview's back is not deleted again.
    host.addStack(kDocument, 1000, 1000);
    host.addLayer(kDocument, FakeHost::layerOf(solid<kRed>(8, 8)), true);
    {
        om::RefPtr<ImageAdjustPreviewGenerator> gen = make(8, 8);
        ASSERT_TRUE(gen->isReduced());
        // The erase bypasses deleteLayerStack, so the deletion log stays empty unless the
        // generator itself asks for one.
        host.stacks.erase(7);
        gen->update(s);
    }
    EXPECT_TRUE(host.replaced.empty());
    EXPECT_TRUE(host.deleted.empty());
    // The current stack is restored even though the copy was already gone. The one entry comes
    // from this block, as the direct preview before it left the current stack alone.
    EXPECT_EQ(host.madeCurrent, std::vector<int32_t>{kDocument});

    // Without a host nothing is asked of anyone.
    setImageAdjustPreviewHost(nullptr);
    {
        // Construction, resize, update and destruction all have to cope with a null host here.
        om::RefPtr<ImageAdjustPreviewGenerator> gen = make(8, 8);
        gen->resize(8, 8);
        gen->update(s);
    }
    EXPECT_TRUE(host.replaced.empty());
}

}  // namespace
