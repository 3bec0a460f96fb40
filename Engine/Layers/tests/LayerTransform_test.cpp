// Layer geometry against per-pixel models: quarter turns and mirrors (exact, page by page, solid pages
// untouched), the permanent transforms against a brute-force inverse mapping, the interactive transform
// returning exactly to its start, the downsampled path, and the position, pivot and bounds rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Image/Smart/ImagePyramid.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Layer/LayerComposite.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Layer/LayerViewRecord.h"

namespace {

using LayerRef = om::RefPtr<Layer>;

// The z origin is 0 and the depth 1, because layer images are flat. Arguments are a corner and a
// size, not two corners.
ilTile box(int x, int y, int w, int h) {
    return ilTile{x, y, 0, w, h, 1};
}

// The fill value is zero in every channel, so a pixel that was never written reads as 0. The
// model's answer outside its box and the checks for empty surroundings depend on this.
om::RefPtr<ilImage> smart(int channels) {
    const uint8_t f[4] = {0, 0, 0, 0};
    return om::RefPtr<ilImage>(new ilSmartImage(ilPixel(ilUChar, channels, f)));
}

// The flags 0xA1 include 0x01, one of the bits that let SetPosition take effect. Without such a
// bit the tests that place a layer would silently run at (0, 0).
LayerRef paintLayer(int channels = 4) {
    om::RefPtr<ilImage> image = smart(channels);
    return LayerRef(new Layer(image.get(), nullptr, false, false, 0xA1, 0, 0));
}

// The box is in the layer's own pixel coordinates and leaves out its position. The cast holds only
// for layers whose colour image is an ilSmartImage, as paintLayer makes them.
ilTile dataBounds(Layer* layer) {
    ilTile b{0, 0, 0, 0, 0, 1};
    static_cast<ilSmartImage*>(layer->colorImage.get())->getDataBounds(b);
    return b;
}

// Pixels as 32-bit words (or bytes for one channel), row by row from b.y upward.
std::vector<uint32_t> read(ilImage* image, const ilTile& b) {
    image->validate();
    const int c = image->size.c;
    std::vector<uint8_t> bytes(size_t(b.nx) * b.ny * c);
    image->getTile(b.x, b.y, 0, b.nx, b.ny, 1, bytes.data(), b.x, b.y, 0, b.nx, b.ny, 1, nullptr);
    // Channel k goes to bits 8k to 8k + 7, so the first channel is the lowest byte: the bytes 0,
    // 200, 0, 255 become 0xFF00C800. Expected words in the tests are written in this order.
    std::vector<uint32_t> out(size_t(b.nx) * b.ny);
    for (size_t i = 0; i < out.size(); ++i) {
        uint32_t v = 0;
        for (int k = 0; k < c; ++k) v |= uint32_t(bytes[i * c + k]) << (8 * k);
        out[i] = v;
    }
    return out;
}

// Inverse of read, with the same packing. The words must number exactly b.nx * b.ny, since the
// loop runs over the words while the byte buffer is sized from the box.
void write(ilImage* image, const ilTile& b, const std::vector<uint32_t>& words) {
    image->validate();
    const int c = image->size.c;
    std::vector<uint8_t> bytes(size_t(b.nx) * b.ny * c);
    for (size_t i = 0; i < words.size(); ++i)
        for (int k = 0; k < c; ++k) bytes[i * c + k] = uint8_t(words[i] >> (8 * k));
    image->setTile(b.x, b.y, 0, b.nx, b.ny, 1, bytes.data(), b.x, b.y, 0, b.nx, b.ny, 1, nullptr);
}

// Opaque random pixels (never the fill value).
std::vector<uint32_t> randomWords(std::mt19937& rng, const ilTile& b, int channels) {
    std::vector<uint32_t> out(size_t(b.nx) * b.ny);
    for (uint32_t& v : out) v = channels == 1 ? 1 + rng() % 255 : (rng() & 0x00FFFFFFu) | 0xFF000000u;
    return out;
}

// The expected image in layer coordinates, kept apart from the layer so that it survives whatever
// is done to the pixels. Rows follow each other from b.y upward.
struct Picture {
    std::vector<uint32_t> words;
    ilTile b;
    uint32_t at(int x, int y) const {
        // Outside the box the answer is the fill value, so a test may ask for a whole page-aligned
        // area around the content without special cases. The far edges are exclusive.
        if (x < b.x || y < b.y || x >= b.x + b.nx || y >= b.y + b.ny) return 0;
        return words[size_t(y - b.y) * b.nx + (x - b.x)];
    }
};

Picture paint(Layer* layer, std::mt19937& rng, const ilTile& b) {
    Picture p{randomWords(rng, b, layer->colorImage->size.c), b};
    write(layer->colorImage.get(), b, p.words);
    return p;
}

// As paint, then of the pages wholly inside b every third is made solid of a colour and the next one
// solid of the fill value, so that varying, coloured and empty pages alternate.
Picture paintSparse(Layer* layer, std::mt19937& rng, const ilTile& b) {
    Picture p = paint(layer, rng, b);
    ilImage* image = layer->colorImage.get();
    const uint32_t colour = image->size.c == 1 ? 77u : 0xFF4080C0u;
    int k = 0;
    // Rounding up finds the first page boundary inside the box, and dividing by a double keeps
    // that right for negative origins: -301 / 128 is -2.35, which rounds up to -2 and gives -256.
    // The loop condition leaves out a last page that sticks out, so the rim of the box keeps its
    // random pixels and still defines the data bounds.
    for (int py = int(std::ceil(b.y / 128.0)) * 128; py + 128 <= b.y + b.ny; py += 128) {
        for (int px = int(std::ceil(b.x / 128.0)) * 128; px + 128 <= b.x + b.nx; px += 128, ++k) {
            // k runs on across rows: 0 is coloured, 1 is the fill value, 2 stays random, then it
            // repeats. With five whole pages in a row the next row starts at k = 5, so the pattern
            // shifts from row to row.
            if (k % 3 == 2) continue;
            const uint32_t value = k % 3 == 0 ? colour : 0u;
            // The fill reads the word's bytes in memory order and takes the first one for a single
            // channel. It matches the packing of read on a little-endian host.
            image->fillTile(px, py, 0, 128, 128, 1, &value, nullptr, nullptr);
            for (int y = py; y < py + 128; ++y)
                for (int x = px; x < px + 128; ++x) p.words[size_t(y - b.y) * b.nx + (x - b.x)] = value;
        }
    }
    return p;
}

// Start of the page holding v. Integer division would round toward zero and put -140 on the page
// at -128; floor gives -2 and so -256.
int floorPage(int v) {
    return int(std::floor(v / 128.0)) * 128;
}

// Runs the action and returns what it printed, which is how the tests see which route the pixel
// code took. Googletest allows one capture of stdout at a time, so the action must not call this
// function itself.
std::string captured(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

// ---- quarter turns and mirrors ------------------------------------------------------------------------

struct TurnCase {
    const char* name;
    ilTile content;
    int channels;
    bool sparse = false;
};

class QuarterTurnTest : public testing::TestWithParam<TurnCase> {};

TEST_P(QuarterTurnTest, TurnsMatchTheModelAndComposeToTheIdentity) {
    const TurnCase& c = GetParam();
    std::mt19937 rng(7);
    LayerRef layer = paintLayer(c.channels);
    layer->SetPosition(3, -4);
    const Picture original = c.sparse ? paintSparse(layer.get(), rng, c.content) : paint(layer.get(), rng, c.content);
    // A turn works on the page-aligned box around the content, not on the content itself. For the
    // box (10, 20, 150, 70) the origin is (0, 0), the right edge 160 rounds up to 256 and the top
    // 90 to 128, so w is 256 and h is 128.
    const int ax = floorPage(c.content.x), ay = floorPage(c.content.y);
    const int w = floorPage(c.content.x + c.content.nx + 127) - ax;
    const int h = floorPage(c.content.y + c.content.ny + 127) - ay;

    for (bool direction : {true, false}) {
        LayerRef turned = layer->Clone();
        const std::string out = captured([&] { turned->Rotate90(direction); });
        // A page-by-page turn must not report the slow path. Correct pixels alone would not reveal
        // that the fallback had been taken.
        EXPECT_EQ(out.find("slow path"), std::string::npos) << out;
        // The corner stays where it was, while width and height change places.
        const ilTile result = box(ax, ay, h, w);
        const std::vector<uint32_t> got = read(turned->colorImage.get(), result);
        for (int y = 0; y < w; ++y) {
            for (int x = 0; x < h; ++x) {
                // Inverse of (x, y) -> (y, W - 1 - x) and of (x, y) -> (H - 1 - y, x), box-relative.
                const int sx = direction ? w - 1 - y : y;
                // With w = 256 and h = 128, output pixel (0, 0) comes from source (255, 0) for
                // direction true and from (0, 127) for false. Both are offsets from the aligned
                // corner, hence ax and ay in the lookup.
                const int sy = direction ? x : h - 1 - x;
                ASSERT_EQ(got[size_t(y) * h + x], original.at(ax + sx, ay + sy))
                    << c.name << " direction " << direction << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(turned->GetPositionX(), 3);  // the position stays
        EXPECT_EQ(turned->GetPositionY(), -4);
    }

    // Four turns either way, and a turn undone by the other, give the pixels and the data box back.
    for (int sequence = 0; sequence < 3; ++sequence) {
        LayerRef copy = layer->Clone();
        // Sequence 0 is four turns with direction true, 1 is four with false, and 2 is one turn
        // and its opposite.
        if (sequence == 2) {
            copy->Rotate90(true);
            copy->Rotate90(false);
        } else {
            for (int i = 0; i < 4; ++i) copy->Rotate90(sequence == 0);
        }
        // Reading the content box alone would miss stray pixels left elsewhere by a turn;
        // comparing the data boxes catches them.
        EXPECT_TRUE(sameBox(dataBounds(copy.get()), dataBounds(layer.get()))) << c.name << " sequence " << sequence;
        EXPECT_EQ(read(copy->colorImage.get(), c.content), original.words) << c.name << " sequence " << sequence;
    }
}

TEST_P(QuarterTurnTest, MirrorsKeepTheDataBoxAndComposeToTheIdentity) {
    const TurnCase& c = GetParam();
    std::mt19937 rng(11);
    LayerRef layer = paintLayer(c.channels);
    const Picture original = c.sparse ? paintSparse(layer.get(), rng, c.content) : paint(layer.get(), rng, c.content);
    for (bool columns : {true, false}) {
        LayerRef flipped = layer->Clone();
        // The first argument reverses the columns and the second the rows; exactly one is set in
        // each pass.
        const std::string out = captured([&] { flipped->Flip(columns, !columns); });
        EXPECT_EQ(out, "") << c.name;
        // The mirror axis is the middle of the data box, not of the pages around it, so even an
        // unaligned box stays in place. In the sparse cases the random rim keeps the data box
        // equal to the content box.
        EXPECT_TRUE(sameBox(dataBounds(flipped.get()), c.content)) << c.name;
        const std::vector<uint32_t> got = read(flipped->colorImage.get(), c.content);
        for (int y = 0; y < c.content.ny; ++y) {
            for (int x = 0; x < c.content.nx; ++x) {
                // For a content width of 150, output column 0 must show source column 149. The
                // offsets are relative to the content box, unlike the page-aligned ones of the
                // turn test.
                const int sx = columns ? c.content.nx - 1 - x : x;
                const int sy = columns ? y : c.content.ny - 1 - y;
                ASSERT_EQ(got[size_t(y) * c.content.nx + x], original.words[size_t(sy) * c.content.nx + sx])
                    << c.name << " columns " << columns << " at " << x << "," << y;
            }
        }
        // A mirror is its own inverse, so repeating the same call must bring the painted words
        // back.
        flipped->Flip(columns, !columns);
        EXPECT_EQ(read(flipped->colorImage.get(), c.content), original.words) << c.name;
    }
}

// The cases differ in alignment, in the sign of the origin and in channel count. The sparse boxes
// are large enough to hold whole pages: five by five for the four-channel one, four by two for the
// single-channel one.
INSTANTIATE_TEST_SUITE_P(Layers, QuarterTurnTest,
                         testing::Values(TurnCase{"one page", box(0, 0, 128, 128), 4},
                                         TurnCase{"unaligned", box(10, 20, 150, 70), 4},
                                         TurnCase{"negative origin", box(-140, -30, 300, 200), 4},
                                         TurnCase{"one channel", box(5, -3, 200, 129), 1},
                                         TurnCase{"sparse", box(-301, -259, 775, 649), 4, true},
                                         TurnCase{"sparse one channel", box(-131, 3, 533, 391), 1, true}),
                         [](const testing::TestParamInfo<TurnCase>& info) {
                             // Googletest accepts only letters, digits and underscores in a
                             // parameter's name, so the spaces of the readable names are replaced.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

// The turn happens inside the 128 x 128 page, taking (x, y) to (y, 127 - x). Columns 0 to 99
// therefore become rows 28 to 127, and rows 0 to 49 become columns 0 to 49. A caller that wants
// the block back at the page's origin has to move it.
TEST(LayerQuarterTurns, SmallBlockLandsAtTheEndOfItsPage) {
    LayerRef layer = paintLayer();
    std::mt19937 rng(3);
    paint(layer.get(), rng, box(0, 0, 100, 50));
    layer->Rotate90(true);
    EXPECT_TRUE(sameBox(dataBounds(layer.get()), box(0, 28, 50, 100)));
}

TEST(LayerQuarterTurns, SolidPagesMoveWithoutTouchingPixels) {
    LayerRef layer = paintLayer();
    // This pointer is used again after the turn and the mirror, so the test also depends on both
    // working in place on the same image object.
    ilSmartImage* image = static_cast<ilSmartImage*>(layer->colorImage.get());
    const uint8_t green[4] = {0, 200, 0, 255};
    // Two by three whole pages. Sides of different length make the exchange of width and height
    // visible in the bounds below.
    image->fillTile(0, 0, 0, 256, 384, 1, green, nullptr, nullptr);
    ASSERT_TRUE(image->allPagesSolid(box(0, 0, 256, 384), false));
    EXPECT_EQ(captured([&] { layer->Rotate90(false); }), "");
    EXPECT_TRUE(sameBox(dataBounds(layer.get()), box(0, 0, 384, 256)));
    EXPECT_TRUE(image->allPagesSolid(box(0, 0, 384, 256), true));  // still solid: never expanded
    EXPECT_EQ(captured([&] { layer->Flip(true, false); }), "");
    EXPECT_TRUE(image->allPagesSolid(box(0, 0, 384, 256), true));
    // The far corner is read last, because reading pixels before the checks for solid pages could
    // disturb what they measure. The word holds 200 (0xC8) in its second byte and full alpha in
    // the top one.
    EXPECT_EQ(read(image, box(383, 255, 1, 1))[0], 0xFF00C800u);
}

TEST(LayerQuarterTurns, FlipWithoutFlagsOnlyMarksTheLayerChanged) {
    LayerRef layer = paintLayer();
    std::mt19937 rng(5);
    const Picture p = paint(layer.get(), rng, box(10, 10, 10, 10));
    const uint64_t before = layer->changeCount;
    layer->Flip(false, false);
    EXPECT_GT(layer->changeCount, before);
    EXPECT_EQ(read(layer->colorImage.get(), p.b), p.words);
}

// ---- position, pivot and bounds ---------------------------------------------------------------------

TEST(LayerGeometry, PositionSetterActsOnlyWithAPositionableFlag) {
    // The bits 0x01, 0x02, 0x04 and 0x40 each suffice alone. 0xA1 moves because it contains 0x01,
    // while 0x100 has none of them.
    struct Case {
        uint32_t flags;
        bool moves;
    } cases[] = {{0x100, false}, {0x0, false}, {0x01, true}, {0x02, true}, {0x04, true}, {0x40, true}, {0xA1, true}};
    for (const Case& c : cases) {
        // The layer has no images at all, so setting and reading a position must not need one.
        LayerRef layer(new Layer(nullptr, nullptr, false, false, c.flags, 0, 0));
        layer->SetPosition(-1e6f, 2.5f);  // never clamped
        float x = 0, y = 0;
        layer->GetPositionF(x, y);
        EXPECT_EQ(x, c.moves ? -1e6f : 0.0f) << std::hex << c.flags;
        EXPECT_EQ(y, c.moves ? 2.5f : 0.0f) << std::hex << c.flags;
    }
    LayerRef layer = paintLayer();
    layer->SetPosition(-0.75f, 0);
    EXPECT_EQ(layer->GetPositionX(), 0);  // truncated toward zero
}

TEST(LayerGeometry, DefaultPivotFollowsTheLayerAndIsNotLatched) {
    LayerRef layer = paintLayer();
    std::mt19937 rng(1);
    paint(layer.get(), rng, box(10, 20, 101, 51));
    layer->SetPosition(5, 5);
    LayerPivot p = layer->GetPivot();
    // Without a set pivot the centre is position plus box origin plus half the size, halved as
    // integers: 5 + 10 + 50 = 65 for a width of 101, and 5 + 20 + 25 = 50 for a height of 51.
    EXPECT_EQ(p.x, 65.0f);
    EXPECT_EQ(p.y, 50.0f);
    // The flag stays 0 because the centre is worked out for this call and not stored; that is why
    // the next move shifts it to 75.
    EXPECT_EQ(p.valid, 0);
    layer->SetPosition(15, 5);
    EXPECT_EQ(layer->GetPivot().x, 75.0f);
    // The third field marks the pivot as set. From here on it is a fixed canvas point, and moving
    // the layer no longer carries it along.
    layer->SetPivot(LayerPivot{1, 2, 1});
    layer->SetPosition(0, 0);
    EXPECT_EQ(layer->GetPivot().x, 1.0f);  // a set pivot stays
}

TEST(LayerGeometry, BakePositionMovesThePixelsByTheTruncatedSums) {
    LayerRef layer = paintLayer();
    std::mt19937 rng(2);
    const Picture p = paint(layer.get(), rng, box(10, 10, 5, 5));
    layer->BakePosition();  // at (0, 0): nothing
    EXPECT_TRUE(sameBox(dataBounds(layer.get()), p.b));
    // The sum is truncated, not the offset: 10 + 2.7 gives 12 and 10 - 1.2 = 8.8 gives 8.
    // Truncating -1.2 first would give 9, so these values tell the two rules apart.
    layer->SetPosition(2.7f, -1.2f);
    layer->BakePosition();
    EXPECT_TRUE(sameBox(dataBounds(layer.get()), box(12, 8, 5, 5)));
    EXPECT_EQ(read(layer->colorImage.get(), box(12, 8, 5, 5)), p.words);
    // The position has to be cleared once it is in the pixels, or the layer would be displaced
    // twice.
    EXPECT_EQ(layer->positionX, 0.0f);
    EXPECT_EQ(layer->positionY, 0.0f);
}

// ---- permanent transforms ------------------------------------------------------------------------------

namespace {

// The canvas picture of a layer: pixel (X, Y) of the canvas.
uint32_t canvasPixel(Layer* layer, int X, int Y) {
    // A canvas point minus the layer's whole-number position is a point in its image. Places
    // without data read as 0, so this can also check that nothing was drawn.
    const int lx = layer->GetPositionX(), ly = layer->GetPositionY();
    return read(layer->colorImage.get(), box(X - lx, Y - ly, 1, 1))[0];
}

// Rotation is in degrees and translation in canvas pixels; scale and rotation act about the pivot.
struct TransformCase {
    const char* name;
    float scaleX, scaleY, rotation, translateX, translateY;
};

}  // namespace

// Nearest sampling: each canvas pixel centre mapped back through the transform names the source pixel.
// Only centres that land clear of source pixel edges are compared, so rounding cannot decide the answer.
TEST(LayerTransforms, TransformByMatchesTheBruteForceInverseMapping) {
    const TransformCase cases[] = {{"translation", 1, 1, 0, 7, -3},
                                   {"enlarge", 2, 2, 0, 0, 0},
                                   {"stretch and move", 3, 1, 0, -5, 4},
                                   {"quarter turn", 1, 1, 90, 0, 0},
                                   {"reduce", 0.4f, 0.4f, 0, 2, 2}};
    for (const TransformCase& c : cases) {
        std::mt19937 rng(9);
        LayerRef layer = paintLayer();
        // A position other than zero keeps canvas and layer coordinates apart, so a mix-up between
        // them fails the test. The picture covers canvas 20 to 60 by 10 to 40, which puts the
        // pivot (40, 25) at its centre.
        layer->SetPosition(20, 10);
        const Picture source = paint(layer.get(), rng, box(0, 0, 40, 30));
        const float P[2] = {40, 25};  // canvas pivot
        layer->SetPivot(LayerPivot{P[0], P[1], 1});
        Transform2D t;
        t.scaleX = c.scaleX, t.scaleY = c.scaleY, t.rotation = c.rotation;
        t.translateX = c.translateX, t.translateY = c.translateY;
        // The fields are written directly, so the values derived from them are refreshed before
        // the transform is used.
        t.updateCache();
        layer->TransformBy(t, 0, 0);
        // The angle is negated because the loop goes from the output back to the source. For the
        // quarter turn the cosine is 0 and the sine -1, so (qx, qy) goes back to (qy, -qx).
        const double a = -c.rotation * 3.14159265358979323846 / 180, cs = std::cos(a), sn = std::sin(a);
        int compared = 0;
        // The scanned window is larger than the drawn result in every case: the widest, a stretch
        // by 3 moved by -5, spans canvas columns -25 to 95.
        for (int Y = -40; Y < 120; ++Y) {
            for (int X = -40; X < 160; ++X) {
                // Canvas point = P + R(s (src - P)) + T, inverted at the pixel centre.
                const double qx = X + 0.5 - c.translateX - P[0], qy = Y + 0.5 - c.translateY - P[1];
                const double rx = qx * cs - qy * sn, ry = qx * sn + qy * cs;
                // After undoing scale and pivot the point is still on the canvas; subtracting the
                // starting position (20, 10) makes it a source pixel coordinate.
                const double sx = rx / c.scaleX + P[0] - 20, sy = ry / c.scaleY + P[1] - 10;
                const double fx = sx - std::floor(sx), fy = sy - std::floor(sy);
                if (fx < 0.05 || fx > 0.95 || fy < 0.05 || fy > 0.95) continue;
                const int ix = int(std::floor(sx)), iy = int(std::floor(sy));
                // The drawn area's rim may be cut or widened by an output pixel; compare inside it, and
                // expect nothing clear of it.
                const int m = int(std::ceil(1.5 / std::min(c.scaleX, c.scaleY)));
                // The outermost source pixels are not compared. Beyond them a margin of m source
                // pixels is left open as well, which is 1 when enlarging by 2 and ceil(1.5 / 0.4)
                // = 4 for the reduction; farther out the canvas must be empty.
                if (ix < 1 || iy < 1 || ix >= 39 || iy >= 29) {
                    if (ix < -m || iy < -m || ix >= 40 + m || iy >= 30 + m) {
                        ASSERT_EQ(canvasPixel(layer.get(), X, Y), 0u) << c.name << " outside at " << X << "," << Y;
                    }
                    continue;
                }
                ASSERT_EQ(canvasPixel(layer.get(), X, Y), source.at(ix, iy)) << c.name << " at " << X << "," << Y;
                ++compared;
            }
        }
        // Skipping centres near pixel edges could leave nothing to compare and let a case pass
        // without a check; this sets a lower limit.
        EXPECT_GT(compared, 100) << c.name;
    }
}

TEST(LayerTransforms, ScaleToQuadStretchesTheDataOntoTheRectangle) {
    std::mt19937 rng(4);
    LayerRef layer = paintLayer();
    const Picture source = paint(layer.get(), rng, box(5, 5, 10, 10));
    // Corners are x, y pairs in the order (left, low y), (left, high y), (right, high y), (right,
    // low y).
    const float quad[8] = {100, 50, 100, 90, 140, 90, 140, 50};  // 40 x 40 at (100, 50)
    layer->ScaleToQuad(quad, 0, 0, 1, 1);
    EXPECT_EQ(layer->GetPositionX(), 100);
    EXPECT_EQ(layer->GetPositionY(), 50);
    // Ten source pixels spread over forty, so each fills a 4 x 4 block: output column 7 shows
    // source column 5 + 7 / 4 = 6. Exact equality shows that nothing is blended at the block
    // edges.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(canvasPixel(layer.get(), 100 + x, 50 + y), source.at(5 + x / 4, 5 + y / 4)) << x << "," << y;
    // Columns 99 and 140 lie just outside the half-open span from 100 to 140, so a result one
    // pixel too wide is caught on either side.
    EXPECT_EQ(canvasPixel(layer.get(), 99, 60), 0u);
    EXPECT_EQ(canvasPixel(layer.get(), 140, 60), 0u);
}

TEST(LayerTransforms, TransformWithPivotAtIdentityNormalisesTheOriginAndMoves) {
    std::mt19937 rng(6);
    LayerRef layer = paintLayer();
    const Picture source = paint(layer.get(), rng, box(30, 40, 8, 8));
    const int32_t offset[2] = {3, -2};
    EXPECT_FALSE(layer->TransformWithPivot(nullptr, LayerPivot{}, Transform2D{}, offset, false));
    // The layer is its own source here, so its pixels must be taken before they are replaced.
    EXPECT_TRUE(layer->TransformWithPivot(layer.get(), LayerPivot{4, 4, 1}, Transform2D{}, offset, false));
    EXPECT_TRUE(sameBox(dataBounds(layer.get()), box(0, 0, 8, 8)));
    // The data's origin (30, 40) moves from the image into the position and the offset is added:
    // 30 + 3 = 33 and 40 - 2 = 38. On the canvas the picture shifts by the offset alone.
    EXPECT_EQ(layer->GetPositionX(), 33);
    EXPECT_EQ(layer->GetPositionY(), 38);
    EXPECT_EQ(read(layer->colorImage.get(), box(0, 0, 8, 8)), source.words);
    EXPECT_EQ(layer->GetPivot().x, 4.0f);
}

TEST(LayerTransforms, StrongReductionsOfOpaqueLayersReadTheDownsampledLevel) {
    for (const bool opaque : {true, false}) {
        for (const bool allowed : {true, false}) {
            LayerRef layer = paintLayer();
            ilSmartImage* image = static_cast<ilSmartImage*>(layer->colorImage.get());
            const uint8_t red[4] = {255, 0, 0, 255};
            image->fillTile(0, 0, 0, 512, 512, 1, red, nullptr, nullptr);
            // 0.99 is just below opaque, so it separates a test for full opacity from one that
            // merely asks for a nearly opaque layer.
            layer->opacity = opaque ? 1.0f : 0.99f;
            // Builds the reduced levels from the red pixels. This must come before the level is
            // painted blue, since a later rebuild would overwrite the mark.
            layer->RebuildCachedImage(true);
            ASSERT_TRUE(layer->IsDownsampleCacheCurrent(image));
            ASSERT_GE(layer->downsampleCache->levelCount(), 2);
            // Marks the reduced copy so that reading it shows.
            ilSmartImage* level = layer->downsampleCache->level(1).image.get();
            ilTile lb;
            level->getDataBounds(lb);
            const uint8_t blue[4] = {0, 0, 255, 255};
            level->fillTile(lb.x, lb.y, 0, lb.nx, lb.ny, 1, blue, nullptr, nullptr);
            // The copy receives the result while the original is passed as the source, so the
            // marked level belongs to the source and not to the layer being changed.
            LayerRef copy = layer->Duplicate();
            Transform2D t;
            t.scaleX = t.scaleY = 0.5f;
            t.updateCache();
            const int32_t offset[2] = {0, 0};
            ASSERT_TRUE(copy->TransformWithPivot(layer.get(), LayerPivot{0, 0, 1}, t, offset, allowed));
            const ilTile b = dataBounds(copy.get());
            ASSERT_FALSE(b.isEmpty());
            const uint32_t centre = read(copy->colorImage.get(), box(b.x + b.nx / 2, b.y + b.ny / 2, 1, 1))[0];
            // The first channel is the lowest byte, so 0xFFFF0000 is the blue of the marked level
            // and 0xFF0000FF the red of the full-size pixels. Blue may appear only when the layer
            // is opaque and the caller allows the reduced level.
            EXPECT_EQ(centre, opaque && allowed ? 0xFFFF0000u : 0xFF0000FFu) << opaque << allowed;
            // 512 pixels at half scale give about 256 whichever level was read, so a scale not
            // corrected for the reduced level would show here.
            EXPECT_NEAR(b.nx, 256, 2);
        }
    }
}

// ---- interactive transform ---------------------------------------------------------------------------

TEST(LayerTransforms, PreviewsRenderFromTheSavedPixelsAndEndRestoresThem) {
    std::mt19937 rng(8);
    LayerRef layer = paintLayer();
    layer->SetPosition(12, 7);
    const Picture source = paint(layer.get(), rng, box(0, 0, 20, 16));
    // The centre of the 20 x 16 picture on the canvas: 12 + 10 and 7 + 8.
    layer->SetPivot(LayerPivot{22, 15, 1});
    // Kept only to compare identities: the layer works on another image during the transform, and
    // this very object must be back at the end.
    ilImage* saved = layer->colorImage.get();
    layer->BeginTransform(1, 1, false);
    ASSERT_TRUE(layer->inTransform);
    EXPECT_NE(layer->colorImage.get(), saved);

    Transform2D t;
    t.scaleX = t.scaleY = 2;
    t.translateX = 4;
    t.updateCache();
    // Three calls with the same transform must look like one. If each started from the last
    // preview, the scale would reach 8 instead of 2.
    for (int i = 0; i < 3; ++i) layer->PreviewTransform(t, 0, 0, false);  // never cumulative
    // Pixel (x, y) at canvas P + 2 (x + 12 - P) + (4, 0).
    const auto previewAt = [&](int x, int y) {
        // Gives the lowest corner of the 2 x 2 block drawn for a source pixel: (1, 1) lands at 22
        // + 2 * (13 - 22) + 4 = 8 and 15 + 2 * (8 - 15) = 1.
        return canvasPixel(layer.get(), int(22 + 2 * (x + 12 - 22) + 4), int(15 + 2 * (y + 7 - 15)));
    };
    for (int y = 1; y < 15; ++y)
        for (int x = 1; x < 19; ++x) ASSERT_EQ(previewAt(x, y), source.at(x, y)) << x << "," << y;

    // The rectangle is 40 x 32 at the origin, twice the size of the saved picture, so canvas (3,
    // 3) shows source (1, 1). It replaces the earlier preview instead of stretching it further.
    const float quad[8] = {0, 0, 0, 32, 40, 32, 40, 0};
    layer->PreviewScaleToQuad(quad, 0, 0, 1, 1);
    EXPECT_EQ(canvasPixel(layer.get(), 3, 3), source.at(1, 1));

    t.rotation = 30;
    t.updateCache();
    layer->PreviewTransform(t, 0, 0, true);  // display only: the pixels are the saved ones again
    EXPECT_EQ(layer->transform.rotation, 30.0f);
    EXPECT_EQ(read(layer->colorImage.get(), source.b), source.words);

    // The argument decides about the display transform alone: true keeps its rotation, false
    // resets it. Pixels and position come back from the saved state, and a further call with no
    // transform running must still be able to reset the rotation.
    layer->EndTransform(true);
    EXPECT_FALSE(layer->inTransform);
    EXPECT_EQ(layer->colorImage.get(), saved);
    EXPECT_EQ(layer->GetPositionX(), 12);
    EXPECT_EQ(layer->GetPositionY(), 7);
    EXPECT_EQ(read(layer->colorImage.get(), source.b), source.words);
    EXPECT_EQ(layer->transform.rotation, 30.0f);  // kept
    layer->EndTransform(false);
    EXPECT_EQ(layer->transform.rotation, 0.0f);
}

TEST(LayerTransforms, PreviewsWithoutATransformSourceDoNothingHarmful) {
    std::mt19937 rng(10);
    LayerRef layer = paintLayer();
    const Picture source = paint(layer.get(), rng, box(0, 0, 8, 8));
    Transform2D t;
    t.scaleX = 2;
    t.updateCache();
    layer->PreviewTransform(t, 0, 0, false);  // not transforming: nothing
    EXPECT_EQ(read(layer->colorImage.get(), source.b), source.words);
    // With the pivot at the origin and only x doubled, source column 3 begins at canvas column 6,
    // which is the pixel read below.
    layer->SetPivot(LayerPivot{0, 0, 1});
    layer->BeginTransform(0, 1, false);  // mode 0 keeps no transform source: the saved pixels stand in
    layer->PreviewTransform(t, 0, 0, false);
    EXPECT_EQ(canvasPixel(layer.get(), 2 * 3, 3), source.at(3, 3));
    layer->EndTransform(false);
    EXPECT_EQ(read(layer->colorImage.get(), source.b), source.words);
}

// Everything is called on the child and checked on the group: start, display transform and end all
// travel up to the parent. Ending with false must clear the group's rotation too, or the group
// would stay turned after its child had finished.
TEST(LayerTransforms, BeginTransformReachesTheEnclosingGroups) {
    om::RefPtr<LayerGroup> group(new LayerGroup(omString::IString("G", omString::kUTF8Encoding)));
    LayerRef child = paintLayer();
    group->InsertChild(child.get(), 0, nullptr, false);
    child->BeginTransform(1, 0, false);
    EXPECT_TRUE(group->inTransform);
    Transform2D t;
    t.rotation = 45;
    t.updateCache();
    child->SetTransform2D(t);
    EXPECT_EQ(group->transform.rotation, 45.0f);
    child->EndTransform(false);
    EXPECT_FALSE(group->inTransform);
    EXPECT_EQ(group->transform.rotation, 0.0f);
}

TEST(LayerTransforms, GroupTransformRebuildsItsChildrenFromTheSource) {
    om::RefPtr<LayerGroup> source(new LayerGroup(omString::IString("G", omString::kUTF8Encoding)));
    std::mt19937 rng(12);
    std::vector<Picture> pictures;
    for (int i = 0; i < 2; ++i) {
        LayerRef child = paintLayer();
        // The two 6 x 6 blocks start at x = 5 and x = 15, so each child has a data origin of its
        // own that must end up in its own position.
        pictures.push_back(paint(child.get(), rng, box(10 * i + 5, 5, 6, 6)));
        source->InsertChild(child.get(), -1, nullptr, false);
    }
    om::RefPtr<Layer> copy = source->Duplicate();
    LayerRef plain = paintLayer();
    const int32_t offset[2] = {3, -2};
    // A group cannot be rebuilt from a plain layer: the call reports false, and the copy is then
    // used for the real transform.
    EXPECT_FALSE(copy->TransformWithPivot(plain.get(), LayerPivot{}, Transform2D{}, offset, false));
    ASSERT_TRUE(copy->TransformWithPivot(source.get(), LayerPivot{}, Transform2D{}, offset, false));
    LayerGroup* group = LayerGroup::AsGroup(copy.get());
    ASSERT_EQ(group->CountChildren(false), 2);
    EXPECT_TRUE(group->needsFullComposite);
    int i = 0;
    for (Layer* child = group->firstChild.get(); child != nullptr; child = child->next.get(), ++i) {
        EXPECT_EQ(child->parent, group);
        // The rebuilt children are new layers with handles of their own, so a handle from the
        // source does not address them. ChildAt counts from 1, hence i + 1.
        EXPECT_NE(child->handle, source->ChildAt(i + 1, false)->handle);
        // As for a single layer, the data origin moves into the position: the second child starts
        // at 15 and ends at 15 + 3 = 18, with its pixels at (0, 0).
        EXPECT_EQ(child->GetPositionX(), 10 * i + 5 + 3);
        EXPECT_EQ(child->GetPositionY(), 5 - 2);
        EXPECT_EQ(read(child->colorImage.get(), box(0, 0, 6, 6)), pictures[size_t(i)].words);
    }
    // The source's own chain, transformed in place, survives its replacement.
    ASSERT_TRUE(source->TransformWithPivot(source.get(), LayerPivot{}, Transform2D{}, offset, false));
    EXPECT_EQ(source->CountChildren(false), 2);
}

TEST(LayerTransforms, NonFiniteTransformsAndQuadsChangeNothing) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 rng(13);
    LayerRef layer = paintLayer();
    const Picture source = paint(layer.get(), rng, box(0, 0, 16, 16));
    for (float bad : {inf, -inf, nan}) {
        // One field at a time is made bad while the others keep their defaults, so each has to be
        // checked by itself: three values in five fields make fifteen transforms, all on the same
        // layer.
        for (int field = 0; field < 5; ++field) {
            Transform2D t;
            float* fields[5] = {&t.scaleX, &t.scaleY, &t.rotation, &t.translateX, &t.translateY};
            *fields[field] = bad;
            layer->TransformBy(t, 1, 1);
            // The copying variant reports the refusal by returning null instead of an unchanged
            // copy.
            EXPECT_FALSE(layer->TransformedCopy(t, 1, 1));
            // The preview is tried inside a running transform, where it has saved pixels to draw
            // from; outside one it would do nothing anyway and the check would prove little.
            layer->BeginTransform(1, 0, false);
            layer->PreviewTransform(t, 1, 1, false);
            layer->EndTransform(false);
        }
        const float quad[8] = {0, 0, 0, bad, bad, bad, bad, 0};
        layer->ScaleToQuad(quad, 1, 0, 1, 1);
        EXPECT_TRUE(sameBox(dataBounds(layer.get()), source.b));
    }
    // One comparison at the end is enough, because the layer is never repainted and damage from an
    // earlier pass would still be there.
    EXPECT_EQ(read(layer->colorImage.get(), source.b), source.words);
}

// A translucent isolated group previews as translucent whether it is drawn as one image or child by
// child.
TEST(LayerTransforms, GroupRendersThroughTheViewWithItsOpacityEitherWay) {
    om::RefPtr<LayerGroup> group(new LayerGroup(omString::IString("G", omString::kUTF8Encoding)));
    group->SetBlendMode(LayerBlend::kNormal);
    LayerRef child = paintLayer();
    const uint8_t red[4] = {255, 0, 0, 255};
    child->colorImage->validate();
    child->colorImage->fillTile(0, 0, 0, 32, 32, 1, red, nullptr, nullptr);
    group->InsertChild(child.get(), 0, nullptr, false);
    group->SetOpacity(0.5f);
    ilPageTileManager pages;
    // The page list and the region name the same 64 x 64 area. The red child fills only its lower
    // 32 x 32 corner, so (10, 10) tests the drawn part and (40, 40) the empty one.
    pages.addTile(box(0, 0, 64, 64));
    CompositeParams params;
    params.region = box(0, 0, 64, 64);
    params.dirtyPages = &pages;
    // The group is composited once up front, before the view asks for its image.
    group->Composite(params);

    LayerViewRecord view;
    view.width = view.height = 64;
    view.region = box(0, 0, 64, 64);
    uint32_t centre[2] = {};
    for (int unit = 0; unit < 2; ++unit) {
        if (unit == 1) {
            // Naming the child in the transform set switches the group to being drawn as a unit,
            // which the next assertion confirms; the first pass draws child by child.
            group->MarkTransformSet({child->handle});
        }
        ASSERT_EQ(group->transformAsUnit, unit == 1);
        // Without this the second pass could be handed the first pass's image, and the two ways of
        // drawing would agree without being compared.
        group->transformCache.reset();
        // Starts at a value the call should not produce, so the 0 read back shows that the offset
        // was really written.
        float offset[2] = {-1, -1};
        om::RefPtr<ilImage> image = group->RenderTransformed(view, offset, nullptr);
        ASSERT_TRUE(image);
        EXPECT_EQ(offset[0], 0.0f);
        centre[unit] = read(image.get(), box(10, 10, 1, 1))[0];
        // The top byte is alpha: half of 255 is 127.5, so 128 give or take 1. Opacity applied
        // twice would give about 64, and left out 255.
        EXPECT_NEAR(int(centre[unit] >> 24), 128, 1) << unit;
        EXPECT_EQ(read(image.get(), box(40, 40, 1, 1))[0], 0u) << unit;
    }
    EXPECT_EQ(centre[0], centre[1]);
}
