// The GDI renderer: frames of a known two-layer stack composed in the DIB and checked pixel by pixel
// against the paint manager's composite, with the checkerboard and the grey surround computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Canvas/Render/MarchingAnts.h"
#include "Canvas/Render/RendererGDI.h"
#include "RenderTestHost.h"

namespace {

using Pixel = std::array<uint8_t, 4>;

// Gives each test its own host, because gtest builds a new fixture object per test. The expected
// image is computed from the host's composite at the moment of the call, so a test must compare
// before it changes the layers again.
class RendererGDITest : public testing::Test {
protected:
    // The boxes overlap on purpose. Red covers canvas x 10 to 69, y 10 to 59 and half blue covers
    // x 40 to 119, y 30 to 89, so a frame holds bare canvas, red alone, blue alone and, from (40,
    // 30) to (69, 59), blue over red.
    void SetUp() override {
        Layer* bottom = host.addLayer();
        const uint8_t red[4] = {255, 0, 0, 255};
        host.paintBox(bottom, ilTile{10, 10, 0, 60, 50, 1}, red);
        Layer* top = host.addLayer();
        // Premultiplied: blue is already scaled by the alpha, so 128 here is full blue at about
        // half coverage.
        const uint8_t halfBlue[4] = {0, 0, 128, 128};
        host.paintBox(top, ilTile{40, 30, 0, 80, 60, 1}, halfBlue);
    }

    // What the frame shows at a window pixel: the composite over the 20-pixel checkerboard anchored at
    // the canvas corner inside the canvas, grey 128 outside.
    Pixel expected(int32_t x, int32_t y, bool checker) const {
        // A plain offset is enough only while the view stays at zoom 1 with no rotation, as the
        // host sets it up. A test that calls setView needs another mapping.
        const int32_t cx = x - RenderTestHost::kCanvasX, cy = y - RenderTestHost::kCanvasY;
        if (cx < 0 || cy < 0 || cx >= RenderTestHost::kCanvasWidth || cy >= RenderTestHost::kCanvasHeight) {
            return {128, 128, 128, 255};
        }
        const uint8_t* c = host.composite(cx, cy);
        Pixel out{c[0], c[1], c[2], c[3]};
        if (checker) {
            // Squares are 10 pixels wide, two to a 20-pixel period. Canvas (0, 0) has both
            // coordinates in the first half and gives 204; (15, 0) has them in different halves
            // and gives 255.
            const uint32_t square = ((cx % 20) < 10) == ((cy % 20) < 10) ? 204 : 255;
            for (int k = 0; k < 3; ++k) {
                // Premultiplied "over" with rounding: half blue on a 204 square gives red (204 *
                // 127 + 127) / 255 = 102 and blue 128 + 102 = 230. With alpha 255 the added term
                // is 0, so opaque pixels hide the checker.
                out[size_t(k)] = uint8_t(std::min<uint32_t>(255, out[size_t(k)] + (square * (255 - c[3]) + 127) / 255));
            }
            out[3] = 255;
        }
        return out;
    }

    void expectFrame(const ilTile& box, bool checker) {
        int mismatches = 0;
        for (int32_t y = box.y; y < box.y + box.ny; ++y) {
            for (int32_t x = box.x; x < box.x + box.nx; ++x) {
                const Pixel want = expected(x, y, checker), got = host.dibPixel(x, y);
                // Every mismatch is counted but only the first five are printed, so a wholly wrong
                // frame doesn't flood the log.
                if (want != got && ++mismatches <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): got " << int(got[0]) << "," << int(got[1])
                                  << "," << int(got[2]) << "," << int(got[3]) << " want " << int(want[0]) << ","
                                  << int(want[1]) << "," << int(want[2]) << "," << int(want[3]);
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }

    RenderTestHost host;
};

TEST_F(RendererGDITest, FrameIsTheCompositeOverCheckerOrBackgroundInsideGreySurround) {
    const ilTile whole{0, 0, 0, RenderTestHost::kWindowWidth, RenderTestHost::kWindowHeight, 1};
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "background hidden" : "background white");
        // The checkerboard is expected just when the background is hidden; otherwise the composite
        // is compared as it stands, alpha included.
        host.pm.SetBackgroundVisible(!hidden, host.slot, false);
        host.stack->Refresh(true, true);
        host.drawWholeFrame();
        expectFrame(whole, hidden);
        // A half-covered pixel shows what lies under it.
        const Pixel corner = host.dibPixel(RenderTestHost::kCanvasX + 100, RenderTestHost::kCanvasY + 50);
        EXPECT_EQ(corner[3], 255);
        EXPECT_GT(corner[2], 0);
    }
}

TEST_F(RendererGDITest, DirtyRedrawChangesOnlyTheRepaintedBox) {
    host.pm.SetBackgroundVisible(false, host.slot, false);
    host.stack->Refresh(true, true);
    host.drawWholeFrame();
    // viewPixels has four bytes per window pixel, the same as the 32-bit DIB, so its size serves
    // as the length of the copy.
    std::vector<uint8_t> before(static_cast<uint8_t*>(host.dib->bits),
                                static_cast<uint8_t*>(host.dib->bits) + host.viewPixels.size());
    // A dab-sized change of the top layer, redrawn with the box it dirtied.
    const uint8_t green[4] = {0, 200, 0, 200};
    const ilTile dab{100, 70, 0, 12, 9, 1};
    host.paintBox(host.stack->currentLayer.get(), dab, green);
    // The layer box is in canvas coordinates and the frame box in window coordinates: (100, 70)
    // becomes (140, 100).
    const ilTile frame{dab.x + RenderTestHost::kCanvasX, dab.y + RenderTestHost::kCanvasY, 0, dab.nx, dab.ny, 1};
    host.drawFrame(frame);
    expectFrame(frame, true);
    const auto* after = static_cast<const uint8_t*>(host.dib->bits);
    for (int32_t y = 0; y < RenderTestHost::kWindowHeight; ++y) {
        for (int32_t x = 0; x < RenderTestHost::kWindowWidth; ++x) {
            const bool inside = x >= frame.x && x < frame.x + frame.nx && y >= frame.y && y < frame.y + frame.ny;
            const size_t at = (size_t(y) * RenderTestHost::kWindowWidth + size_t(x)) * 4;
            if (!inside) {
                ASSERT_EQ(std::memcmp(&before[at], after + at, 4), 0) << "(" << x << ", " << y << ")";
            }
        }
    }
    EXPECT_EQ(host.dibPixel(frame.x + 3, frame.y + 3)[1], expected(frame.x + 3, frame.y + 3, true)[1]);
}

TEST_F(RendererGDITest, FrameWithoutRefreshPaintsTheRegionGrey) {
    host.stack->Refresh(true, true);
    host.drawWholeFrame();
    host.view->setHoldDisplay(true);
    // Window (50, 40) is canvas (10, 10), the corner of the red box, so grey here has to replace
    // canvas content and can't be mistaken for the surround.
    const ilTile box{50, 40, 0, 30, 20, 1};
    host.drawFrame(box);
    for (int32_t y = box.y; y < box.y + box.ny; ++y) {
        for (int32_t x = box.x; x < box.x + box.nx; ++x) {
            ASSERT_EQ(host.dibPixel(x, y), (Pixel{128, 128, 128, 255}));
        }
    }
    // The pixel just left of the box must still show the earlier frame, which proves that the grey
    // fill stops at the box edge.
    EXPECT_EQ(host.dibPixel(box.x - 1, box.y), expected(box.x - 1, box.y, false));
}

TEST_F(RendererGDITest, SnapshotOfTheDibSizeIsCopiedAndAnyOtherSizeIgnored) {
    TpRenderer& r = host.view->renderer();
    const int32_t w = RenderTestHost::kWindowWidth, h = RenderTestHost::kWindowHeight;
    TpDisplayPlacement snapshot;
    snapshot.image = om::RefPtr<ilImage>(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
    snapshot.image->validate();
    // One value in all four channels makes the check independent of channel order and of row
    // direction.
    std::memset(static_cast<ilMemoryImg*>(snapshot.image.get())->pixelData, 0x5A, size_t(w) * h * 4);
    r.beginFrame(ilTile{0, 0, 0, w, h, 1});
    r.drawCanvas(true, false, false, &snapshot);
    r.endFrame();
    // Pixel (7, 9) lies in the surround, where an ordinary frame would leave grey 128, so 0x5A can
    // only come from the snapshot. The alpha is 0x5A too: the pixels are copied, not blended.
    EXPECT_EQ(host.dibPixel(7, 9), (Pixel{0x5A, 0x5A, 0x5A, 0x5A}));

    TpDisplayPlacement small;
    // One column narrower is enough to be refused. The DIB then keeps the 0x5A left by the first
    // frame.
    small.image = om::RefPtr<ilImage>(new ilKVMemoryImg(w - 1, h, 1, 4, ilUChar, ilInterleaved));
    r.beginFrame(ilTile{0, 0, 0, w, h, 1});
    r.drawCanvas(true, false, false, &small);
    r.endFrame();
    EXPECT_EQ(host.dibPixel(7, 9), (Pixel{0x5A, 0x5A, 0x5A, 0x5A}));
}

TEST_F(RendererGDITest, OverlayImageAndShadeCompositeOverTheFrame) {
    host.pm.SetBackgroundVisible(true, host.slot, false);
    host.stack->Refresh(true, true);
    TpRenderer& r = host.view->renderer();
    const ilTile whole{0, 0, 0, RenderTestHost::kWindowWidth, RenderTestHost::kWindowHeight, 1};
    om::RefPtr<ilKVMemoryImg> overlay(new ilKVMemoryImg(4, 3, 1, 4, ilUChar, ilInterleaved));
    overlay->validate();
    auto* p = static_cast<uint8_t*>(overlay->pixelData);
    for (int i = 0; i < 12; ++i) {
        p[i * 4 + 0] = 0;
        p[i * 4 + 1] = 0;
        p[i * 4 + 2] = 255;  // opaque blue, RGBA
        p[i * 4 + 3] = 255;
    }
    r.beginFrame(whole);
    r.drawCanvas(true, false, false, nullptr);
    // Of the overlay's columns -2 to 1 only 0 and 1 are visible, on rows 5 to 7, so (2, 5) is the
    // first pixel to its right and stays grey. That grey also shows that the shade leaves the
    // surround alone.
    const int32_t at[2] = {-2, 5};  // partly left of the window
    r.drawImage(overlay.get(), at, 1.0f);
    r.shadeOutside(ilTile{RenderTestHost::kCanvasX, RenderTestHost::kCanvasY, 0, 10, 10, 1}, false);
    r.endFrame();
    EXPECT_EQ(host.dibPixel(0, 5), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(host.dibPixel(1, 7), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(host.dibPixel(2, 5), (Pixel{128, 128, 128, 255}));
    // Inside the canvas and outside the kept rectangle the frame is darkened by 166/255; inside it is not.
    const int32_t sx = RenderTestHost::kCanvasX + 150, sy = RenderTestHost::kCanvasY + 110;
    const Pixel plain = expected(sx, sy, false);
    const Pixel shaded = host.dibPixel(sx, sy);
    for (int k = 0; k < 3; ++k) {
        // 255 - 166 = 89 is the share that remains, so a channel of 255 drops to about 89. The
        // tolerance of 1 allows for rounding.
        EXPECT_NEAR(shaded[size_t(k)], plain[size_t(k)] * 89 / 255, 1);
    }
    EXPECT_EQ(host.dibPixel(RenderTestHost::kCanvasX + 2, RenderTestHost::kCanvasY + 2),
              expected(RenderTestHost::kCanvasX + 2, RenderTestHost::kCanvasY + 2, false));
}

TEST_F(RendererGDITest, DashedOutlinesAndThePhaseCycle) {
    TpRenderer& r = host.view->renderer();
    const ilTile whole{0, 0, 0, RenderTestHost::kWindowWidth, RenderTestHost::kWindowHeight, 1};
    // Row 190 is above the canvas, which ends at row 149, so the line lies on grey 128 and the
    // background counts as neither white nor dark.
    const float line[4] = {5.0f, 190.0f, 35.0f, 190.0f};  // y up: 10 pixels below the top
    const auto whiteAlong = [&] {
        int white = 0, dark = 0;
        for (int32_t x = 5; x < 35; ++x) {
            const Pixel p = host.dibPixel(x, 190);
            white += p[0] == 255 && p[1] == 255 && p[2] == 255;
            dark += p[0] == 0 && p[1] == 0 && p[2] == 0;
        }
        return std::pair<int, int>(white, dark);
    };
    for (int32_t kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        // The whole frame is redrawn for each kind, so that pixels of the previous line aren't
        // counted.
        host.stack->Refresh(true, true);
        r.beginFrame(whole);
        r.drawCanvas(true, false, false, nullptr);
        TpLineStyle style;
        style.kind = kind;
        r.drawPolyline(line, 2, false, style, true);
        r.endFrame();
        const auto [white, dark] = whiteAlong();
        EXPECT_GT(dark, 8);
        if (kind == 1) {
            // The 30 sampled pixels hold two full 12-pixel periods and half of another, so each
            // colour gets at least 12 whatever the phase.
            EXPECT_GT(white, 8);  // 6 on, 6 off
        } else {
            EXPECT_EQ(white, 0);  // solid
        }
    }
    // The phase is a global that outlives a test, so it is reset to give a known start. Thirteen
    // steps go once past the wrap: the twelfth returns to 0 and the thirteenth gives 1.
    gdiMarchingAntsPhase = 0;
    std::vector<int> phases;
    for (int i = 0; i < 13; ++i) {
        r.advanceDashes();
        phases.push_back(int(gdiDashPhase()));
    }
    EXPECT_EQ(phases, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}));
}

// Runs without the host. The parameters carry no DIB, so beginFrame must not open a frame, and
// drawCanvas and endFrame must cope with being called anyway.
TEST(RendererGDIAlone, NoSourceNoDibAndCheckerTile) {
    TpRendererGDI r;
    EXPECT_EQ(r.sourceStackIndex(), -1);
    ViewerParms parms;
    r.attachLayerStack(&parms, 7);
    EXPECT_EQ(r.sourceStackIndex(), 7);
    r.beginFrame(ilTile{0, 0, 0, 10, 10, 1});
    EXPECT_FALSE(r.isFrameOpen());
    r.drawCanvas(true, false, false, nullptr);
    r.endFrame();

    ilImage* tile = gdiCheckerTile();
    ASSERT_EQ(tile->size.x, 20);
    const auto* p = static_cast<const uint8_t*>(static_cast<ilMemoryImg*>(tile)->pixelData);
    // Reads the first channel only, taking rows as 20 four-byte pixels without padding. The four
    // samples cover one point in each 10-pixel square of the tile.
    const auto grey = [&](int x, int y) { return p[(y * 20 + x) * 4]; };
    EXPECT_EQ(grey(0, 0), 204);
    EXPECT_EQ(grey(15, 15), 204);
    EXPECT_EQ(grey(15, 0), 255);
    EXPECT_EQ(grey(0, 19), 255);
}

}  // namespace
