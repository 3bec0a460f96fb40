// The stroke and dab previews painted by the engine: the background each kind of brush gets, the
// stroke's thickness along its pressure curve and its scaling into the preview, the sharpen brush's bar,
// the dab's size, and the preview against the same stroke painted on a layer through the paint manager.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "BrushRendering/DrawStampParams.h"
#include "BrushRendering/WorkerPool.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "UI/Dialogs/BrushEditor/PreviewGenerator.h"
#include "UI/Dialogs/BrushEditor/tests/BrushEditorFakes.h"

using namespace brusheditortest;

namespace {

constexpr int32_t kWidth = 304;
constexpr int32_t kHeight = 124;

// The values are ints, not bytes, so that differences between two pixels can go below zero without
// wrapping.
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// GoogleTest finds this operator through the type's namespace and prints a failing pixel as (255,
// 255, 255, 255) instead of a dump of its bytes.
std::ostream& operator<<(std::ostream& out, const Rgba& p) {
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

// Reading into a byte array keeps the channels in stored order, so this helper does not depend on
// the machine's byte order.
Rgba pixel(ilImage* image, int32_t x, int32_t y) {
    uint8_t v[4] = {};
    image->getTile(x, y, 0, 1, 1, 1, v, x, y, 0, 1, 1, 1, nullptr);
    return {v[0], v[1], v[2], v[3]};
}

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

// The pixels are not filled here, so the backgrounds the tests look for have to be painted by the
// generator.
om::RefPtr<ilKVMemoryImg> target(int32_t width = kWidth, int32_t height = kHeight) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    return image;
}

// The rows of the column that differ from the background by more than a little.
int inkedRows(ilImage* image, int32_t x, const Rgba& background) {
    int n = 0;
    for (int32_t y = 0; y < image->getHeight(); ++y) {
        const Rgba p = pixel(image, x, y);
        // The three colour differences are added up and alpha is left out. Against white, a grey
        // of 245 gives 3 * 10 = 30 and does not count, while 244 gives 33 and does. This keeps the
        // faint rim of a soft stroke out of the thickness.
        n += std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b) > 30 ? 1 : 0;
    }
    return n;
}

void saveForPeople(ilImage* image, const char* name) {
    QImage picture(image->getWidth(), image->getHeight(), QImage::Format_RGBA8888_Premultiplied);
    for (int32_t y = 0; y < image->getHeight(); ++y) {
        // Row y goes to scan line height - 1 - y: the engine's row 0 is the bottom of the picture,
        // while QImage's is the top. Without the flip the saved picture would stand on its head.
        image->getTile(0, y, 0, image->getWidth(), 1, 1, picture.scanLine(image->getHeight() - 1 - y), 0, y, 0,
                       image->getWidth(), 1, 1, nullptr);
    }
    QDir().mkpath(QS_TEST_ARTIFACTS);
    picture.save(QString(QS_TEST_ARTIFACTS) + "/" + name);
}

class PreviewGeneratorTest : public ::testing::Test {
protected:
    // The painting workers end with the suite, so that the program exits with no thread of its own left.
    static void TearDownTestSuite() { npc::WorkerPool::instance().stop(); }

    // The generator is not handed a brush, so a test chooses one by storing it under key 1 and
    // making that key current. Calling this again replaces the previous brush.
    om::RefPtr<BrushPreset> use(om::RefPtr<BrushPreset> brush) {
        services.brushes[1] = brush;
        services.current = 1;
        return brush;
    }
    // Starts from a default preset and sets only its id and media type, so what the preview does
    // differently comes from the media type. The blend helper below varies the stamp blend on a
    // round brush instead.
    om::RefPtr<BrushPreset> media(int32_t type) {
        om::RefPtr<BrushPreset> brush(new BrushPreset());
        brush->setId(u"media");
        brush->setMediaType(type);
        return use(brush);
    }
    om::RefPtr<BrushPreset> blend(int32_t stampBlendType, float maximumRadius = 12.0f) {
        om::RefPtr<BrushPreset> brush = roundBrush(maximumRadius);
        brush->setStampBlendType(stampBlendType, 0);
        return use(brush);
    }

    FakeServices services;
};

TEST_F(PreviewGeneratorTest, EachKindOfBrushGetsTheBackgroundItShowsOn) {
    const PaintColor black{0, 0, 0, 1}, white{1, 1, 1, 1}, transparent{0, 0, 0, 0};
    struct Case {
        const char* name;
        // A function rather than a finished brush: there is one current brush at a time, so each
        // case has to install its own just before it renders.
        std::function<void()> brush;
        PaintColor colour;
        Rgba corner;
    };
    // The colour decides the background for normal and glow brushes: black paint gets white, while
    // white or fully transparent paint gets black. Sharpen stays white even with white paint, and
    // the erasers get black although the colour here is black as well.
    const std::vector<Case> cases = {
        {"a normal brush in black", [&] { blend(BrushPreset::kNormalBlend); }, black, kWhite},
        {"a normal brush in white", [&] { blend(BrushPreset::kNormalBlend); }, white, kBlack},
        {"the transparent colour", [&] { blend(BrushPreset::kNormalBlend); }, transparent, kBlack},
        {"an eraser", [&] { blend(BrushPreset::kEraserBlend); }, black, kBlack},
        {"an eraser by its media type", [&] { media(BrushPreset::kEraser); }, black, kBlack},
        {"a glow brush in white", [&] { blend(BrushPreset::kGlowBrushBlend); }, white, kBlack},
        {"a glow brush in black", [&] { blend(BrushPreset::kGlowBrushBlend); }, black, kWhite},
        {"a sharpen brush in white", [&] { media(BrushPreset::kSharpen); }, white, kWhite},
        // Smudging, smearing and blurring brushes move a checkerboard: black at the corner square.
        {"a smudge brush", [&] { blend(BrushPreset::kSmudgeBlend); }, black, kBlack},
        {"a colourless marker", [&] { blend(BrushPreset::kColorlessMarkerBlend); }, black, kBlack},
        {"a blur brush", [&] { media(BrushPreset::kBlur); }, black, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brush and colour are both in place before the generator is made and renders, and a new
        // target keeps one case's pixels out of the next.
        c.brush();
        services.colour = c.colour;
        om::RefPtr<ilKVMemoryImg> image = target();
        om::RefPtr<TpPreviewGenerator> generator(new TpPreviewGenerator(image.get()));
        generator->renderBrushPreview();
        // The stroke runs around mid-height, row 62, so the corner pixel shows background and no
        // paint.
        EXPECT_EQ(pixel(image.get(), 2, 2), c.corner);
    }
    // An eraser's stroke shows white on its black background, whichever way it is an eraser.
    for (const auto& eraser : {std::function<void()>([&] { blend(BrushPreset::kEraserBlend); }),
                               std::function<void()>([&] { media(BrushPreset::kSoftEraser); })}) {
        eraser();
        services.colour = black;
        om::RefPtr<ilKVMemoryImg> image = target();
        om::RefPtr<TpPreviewGenerator> generator(new TpPreviewGenerator(image.get()));
        generator->renderBrushPreview();
        // At x = 152, half the width, the wave crosses its centre line and the pressure peaks, so
        // the stroke surely covers this pixel. The test asks for more than 128 instead of full
        // white to leave room for partial coverage.
        EXPECT_GT(pixel(image.get(), kWidth / 2, kHeight / 2).r, 128);
    }
    // The checkerboard's 20-pixel squares: white next to the black corner square, on the rows below it.
    blend(BrushPreset::kSmudgeBlend);
    services.colour = black;
    om::RefPtr<ilKVMemoryImg> image = target();
    om::RefPtr<TpPreviewGenerator> generator(new TpPreviewGenerator(image.get()));
    generator->renderBrushPreview();
    // A square is black when its column and row numbers add up to an even number. Pixel (22, 2) is
    // in square (1, 0) and is white; (22, 22) is in square (1, 1) and is black again.
    EXPECT_EQ(pixel(image.get(), 22, 2), kWhite);
    EXPECT_EQ(pixel(image.get(), 2, 22), kWhite);
    EXPECT_EQ(pixel(image.get(), 22, 22), kBlack);
    saveForPeople(image.get(), "brush-preview-smudge.png");
    // The dab of a smudging brush is a white dab on black.
    om::RefPtr<ilKVMemoryImg> dab = target(80, 80);
    om::RefPtr<TpPreviewGenerator> dabs(new TpPreviewGenerator(dab.get()));
    dabs->renderDabPreview(1);
    EXPECT_EQ(pixel(dab.get(), 2, 2), kBlack);
    EXPECT_EQ(pixel(dab.get(), 40, 40), kWhite);
}

TEST_F(PreviewGeneratorTest, TheStrokeIsThickestInTheMiddleAndLargeBrushesAreScaledIntoThePreview) {
    om::RefPtr<BrushPreset> brush = blend(BrushPreset::kNormalBlend);
    brush->setRadius(5.0f, 30.0f);
    om::RefPtr<ilKVMemoryImg> image = target();
    om::RefPtr<TpPreviewGenerator> generator(new TpPreviewGenerator(image.get()));
    generator->renderBrushPreview();
    saveForPeople(image.get(), "brush-preview-round.png");
    const int middle = inkedRows(image.get(), kWidth / 2, kWhite);
    // Near the ends the pressure is low: at x = 8 it is sin(pi * 8 / 304), about 0.08, so the
    // radius is about 5 + 25 * 0.08 = 7 and the column has some 14 inked rows. Three times that
    // stays below the 60 of the middle.
    const int start = inkedRows(image.get(), 8, kWhite);
    const int end = inkedRows(image.get(), kWidth - 8, kWhite);
    EXPECT_NEAR(middle, 60, 4) << "the full radius of 30 in the middle";
    EXPECT_GT(start, 0);
    EXPECT_LT(start * 3, middle);
    EXPECT_LT(end * 3, middle);

    // A radius range of 10..200 is shown as 2..40.
    brush->setRadius(10.0f, 200.0f);
    // Renders again into the same image. The first stroke was at least 10 rows thick at its ends,
    // so finding fewer than 10 at column 2 also shows that the background was painted afresh.
    generator->renderBrushPreview();
    EXPECT_NEAR(inkedRows(image.get(), kWidth / 2, kWhite), 80, 4);
    EXPECT_LT(inkedRows(image.get(), 2, kWhite), 10);

    // One dab in the middle of its 0.707-fitted square, whatever the brush's size.
    om::RefPtr<ilKVMemoryImg> dab = target(80, 80);
    om::RefPtr<TpPreviewGenerator> dabs(new TpPreviewGenerator(dab.get()));
    dabs->renderDabPreview(1);
    EXPECT_FLOAT_EQ(TpPreviewGenerator::fitRadius(80, 80), 80 * 0.707f * 0.5f - 1);
    // The fitted radius is 80 * 0.707 / 2 - 1 = 27.28, and the dab uses 100 / 135 of it, about
    // 20.2. Column 40 should therefore have about 40 inked rows, and the pixel at x = 5, 35 away
    // from the centre, stays white.
    const float r = TpPreviewGenerator::fitRadius(80, 80) * 100.0f / 135.0f;
    EXPECT_NEAR(inkedRows(dab.get(), 40, kWhite), 2 * r, 3);
    EXPECT_EQ(pixel(dab.get(), 40, 40), kBlack);
    EXPECT_EQ(pixel(dab.get(), 5, 40), kWhite);
    saveForPeople(dab.get(), "brush-dab-round.png");
}

TEST_F(PreviewGeneratorTest, TheSharpenBrushDrawsItsBarOnlyWhereThePreviewIsWideEnough) {
    media(BrushPreset::kSharpen);
    services.colour = PaintColor{1, 1, 1, 1};
    om::RefPtr<ilKVMemoryImg> wide = target();
    om::RefPtr<TpPreviewGenerator> generator(new TpPreviewGenerator(wide.get()));
    generator->renderBrushPreview();
    saveForPeople(wide.get(), "brush-preview-sharpen.png");
    // Dabs of radius 60 from x = 55 to width - 51 at mid-height: a black bar with round ends.
    EXPECT_EQ(pixel(wide.get(), kWidth / 2, kHeight / 2), kBlack);
    // The end dab's centre is (55, 62). This pixel is 53 away from it, inside the radius of 60;
    // the corner (2, 2) is about 80 away and stays white, which is what makes the end round.
    EXPECT_EQ(pixel(wide.get(), 2, kHeight / 2), kBlack);
    EXPECT_EQ(pixel(wide.get(), kWidth - 3, kHeight / 2), kBlack);
    EXPECT_EQ(pixel(wide.get(), 2, 2), kWhite);
    EXPECT_EQ(pixel(wide.get(), kWidth - 3, kHeight - 3), kWhite);
    // At width 105 the dabs would run from 55 to 54, an empty range, so no bar appears. At 110
    // they run from 55 to 59 and ink column 55.
    for (int32_t width : {105, 110}) {
        om::RefPtr<ilKVMemoryImg> narrow = target(width, kHeight);
        om::RefPtr<TpPreviewGenerator> g(new TpPreviewGenerator(narrow.get()));
        g->renderBrushPreview();
        EXPECT_EQ(inkedRows(narrow.get(), 55, kWhite) > 0, width == 110) << width;
    }
}

// The preview paints what the brush tool would: the same wavy stroke through the paint manager on a layer
// of the preview's size, laid on white, is the same picture.
TEST_F(PreviewGeneratorTest, ThePreviewMatchesTheSameStrokePaintedOnALayer) {
    // Radius and flow both vary with pressure, the edge is soft and the colour is mixed, so a
    // mismatch in any of these would show in the comparison.
    om::RefPtr<BrushPreset> brush = blend(BrushPreset::kNormalBlend);
    brush->setRadius(4.0f, 16.0f);
    brush->setFlow(0.4f, 0.9f);
    brush->setHardness(0.6f);
    services.colour = PaintColor{0.2f, 0.3f, 0.8f, 1.0f};
    om::RefPtr<ilKVMemoryImg> preview = target();
    om::RefPtr<TpPreviewGenerator> generator(new TpPreviewGenerator(preview.get()));
    generator->renderBrushPreview();

    PaintManager& pm = PaintManager::Instance();
    const int32_t slot = pm.CreateLayerStack(nullptr);
    ASSERT_GE(slot, 0);
    pm.SetCurrentLayerStack(slot);
    LayerStack* stack = pm.GetLayerStack(slot);
    stack->SetCanvasRect(ilTile{0, 0, 0, kWidth, kHeight, 1}, 0);
    stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    // These are local copies. The preset is applied to them, the colour is added, and they take
    // effect once they are handed back to the paint manager below.
    PaintParams params = pm.GetPaintParams();
    StrokeSettings settings = pm.GetStrokeSettings();
    services.applyPresetToPaintParameters(brush.get(), params, settings);
    params.color = services.colour;
    pm.SetPaintTarget(0);
    pm.SetPaintParams(params, true);
    pm.SetStrokeSettings(settings);
    // The previous undo state is kept and put back after the stroke, because the paint manager is
    // a single shared instance that outlives this test.
    const bool undo = pm.SetUndoSuspended(true);
    pm.SetStrokeActive();
    pm.BeginBrushStroke();
    const float pi = 3.14159265358979f;
    // One dab per column. Pressure follows half a sine, 0 at the left edge and 1 at x = 152, and
    // the clamp keeps rounding from pushing it out of 0 to 1. The height follows a full sine: row
    // 46 at x = 76, row 78 at x = 228.
    for (int32_t i = 0; i < kWidth; ++i) {
        const float t = float(i);
        const float p = std::clamp(std::sin(pi * t / float(kWidth)), 0.0f, 1.0f);
        npc::DrawStampParams dab;
        dab.x = t;
        dab.y = float(kHeight) * 0.5f - 16.0f * std::sin(2.0f * pi * t / float(kWidth));
        // Repeats by hand the ranges set on the brush above: 4 to 16 for the radius and, on the
        // next line, 0.4 to 0.9 for the flow. If one side changes, the other has to follow or the
        // pictures drift apart.
        dab.radius = 4.0f + 12.0f * p;
        dab.flow = 0.4f + 0.5f * p;
        dab.opacity = 1.0f;
        dab.angle = 0.0f;
        dab.scaleX = 1.0f;
        dab.scaleY = brush->getSquish();
        dab.textureDepth = 1.0f;
        pm.AddBrushStrokePoint(dab);
    }
    pm.EndBrushStroke();
    // The stroke is ended and the stamp renderer flushed before the layer's pixels are read, so
    // that the comparison sees the finished stroke.
    pm.FlushStampRenderer();
    pm.ClearStrokeActive();
    pm.SetUndoSuspended(undo);
    ilImage* layer = stack->currentLayer->GetImage();

    int64_t difference = 0, inked = 0;
    int largest = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const Rgba a = pixel(preview.get(), x, y);
            // Premultiplied colour goes over white by adding the uncovered share, 255 - alpha, to
            // each channel: black at alpha 128 becomes 127 and an untouched pixel becomes 255.
            const Rgba l = pixel(layer, x, y);
            // The layer's premultiplied pixel over white.
            const Rgba b{l.r + 255 - l.a, l.g + 255 - l.a, l.b + 255 - l.a, 255};
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            difference += d;
            largest = std::max(largest, d);
            inked += l.a > 0 ? 1 : 0;
        }
    }
    // The layer belongs to the stack, so its pixels are compared first and the results kept in
    // plain numbers. The checks follow the deletion and need nothing from the stack.
    pm.DeleteLayerStack(slot);
    // Guards against an empty success: if the layer stroke painted nothing, an equally blank
    // preview would match it perfectly.
    EXPECT_GT(inked, 3000) << "the layer stroke painted";
    EXPECT_LE(largest, 2);
    // The average runs over all 304 * 124 = 37696 pixels, background included, so the summed
    // differences must stay below about 1885 levels.
    EXPECT_LT(double(difference) / (kWidth * kHeight), 0.05);
}

}  // namespace
