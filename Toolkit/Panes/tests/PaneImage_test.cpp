/*
 * Draws through TpPaneImage into small in-memory images and judges the result by reading pixels
 * back. A Surface pairs a transparent 16 x 16 target with the TpPaneImage bound to it, patternItem
 * and pattern supply something to draw, and at returns one packed pixel. The clipping tests draw
 * twice and use the unclipped draw as the reference, so no expected colours are spelled out.
 * Elsewhere a pixel of 0 means not drawn, which depends on the transparent clear in Surface.
 */
#include "Toolkit/Panes/PaneImage.h"

#include <gtest/gtest.h>

#include "Image/Memory/KVMemoryImg.h"
#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Layout/GenericLayoutItemRep.h"
#include "Toolkit/Layout/WindowLayoutItem.h"
#include "Toolkit/tests/FakeResources.h"

namespace {

using omUI::Rectangle;
using toolkit_test::pixelAt;

constexpr int kSide = 16;

// A 4 x 4 pattern whose every pixel differs, opaque.
om::RefPtr<ilKVMemoryImg> pattern() {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(4, 4, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    auto* p = static_cast<std::uint32_t*>(image->pixelData);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The low byte encodes the column and the next one the row: x = 2, y = 1 gives 90 and
            // 50, so 0xff00325a. The largest value is 130, so neither spills into its neighbour.
            p[y * 4 + x] = 0xff000000u | std::uint32_t(x * 40 + 10) | std::uint32_t(y * 40 + 10) << 8;
        }
    }
    return image;
}

std::uint32_t at(omUI::Image* image, int x, int y) {
    return pixelAt(static_cast<ilKVMemoryImg*>(image->image()), x, y);
}

// The target is declared first, so it exists when the constructor body binds it, and on
// destruction this reference to it is given up last.
struct Surface {
    Surface() : target(omUI::Image::create(kSide, kSide)) {
        omUI::Color clear(0, 0, 0, 0);
        target->fill(clear, true);
        surface->bind(target.get());
    }
    om::RefPtr<omUI::Image> target;
    om::RefPtr<TpPaneImage> surface{new TpPaneImage};
};

// An item of 12 x 10 pixels whose generic rep shows the pattern, tiled or once.
om::RefPtr<omUI::WindowLayoutItem> patternItem(bool tiled) {
    om::RefPtr<omUI::WindowLayoutItem> item(new omUI::WindowLayoutItem("item"));
    item->setSize(12, 10);
    om::RefPtr<omUI::GenericLayoutItemRep> rep(new omUI::GenericLayoutItemRep("rep"));
    rep->setImageMode(tiled ? omUI::GenericLayoutItemRep::kImageTiled : omUI::GenericLayoutItemRep::kImageOnce);
    om::RefPtr<ilKVMemoryImg> image = pattern();
    rep->setStateImages(image.get(), nullptr, nullptr, nullptr);
    item->setRep(rep.get());
    // Runs after the size, image mode and images are set, so the update sees their final values.
    // At 12 x 10 the 4 x 4 tile fits three times across and two and a half times in height.
    rep->update(item.get());
    return item;
}

TEST(PaneImage, BindingFollowsTheTargetImage) {
    // Both images have the same size, so isBoundTo has to tell them apart by identity, not by
    // dimensions.
    om::RefPtr<omUI::Image> a = omUI::Image::create(2, 2);
    om::RefPtr<omUI::Image> b = omUI::Image::create(2, 2);
    om::RefPtr<TpPaneImage> surface(new TpPaneImage);
    EXPECT_TRUE(surface->isBoundTo(nullptr));
    surface->bind(a.get());
    EXPECT_TRUE(surface->isBoundTo(a.get()));
    EXPECT_FALSE(surface->isBoundTo(b.get()));
    surface->bind(b.get());
    EXPECT_TRUE(surface->isBoundTo(b.get()));
    surface->bind(nullptr);
    EXPECT_TRUE(surface->isBoundTo(nullptr));
    // Unbound, everything is a no-op that succeeds.
    om::RefPtr<omUI::Color> red = omUI::Color::create(255, 0, 0, 255);
    EXPECT_TRUE(surface->fillRect(red.get(), 0, 0, 2, 2));
    EXPECT_TRUE(surface->drawImage(a.get(), 0, 0));
}

TEST(PaneImage, AClippedTiledDrawShowsThePixelsOfTheFullDraw) {
    om::RefPtr<omUI::WindowLayoutItem> item = patternItem(true);
    Surface full;
    full.surface->drawItem(item.get(), 1, 2);
    Surface clipped;
    // The clip is relative to the item's origin: drawn at (1, 2) it covers columns 6 to 11 and
    // rows 5 to 9 of the target. Its offset of 5 is no multiple of the tile width, so a draw that
    // restarted the pattern at the clip's edge would show column 0 where the full draw shows
    // column 1.
    const Rectangle clip(5, 3, 6, 5);
    clipped.surface->drawItemClipped(item.get(), 1, 2, clip);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool inside = x >= 1 + 5 && x < 1 + 11 && y >= 2 + 3 && y < 2 + 8;
            SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y);
            EXPECT_EQ(at(clipped.target.get(), x, y), inside ? at(full.target.get(), x, y) : 0u);
        }
    }
    // The full draw covers the item only.
    EXPECT_NE(at(full.target.get(), 1, 2), 0u);
    // Column 13 is the first one past the item, 1 + 12.
    EXPECT_EQ(at(full.target.get(), 13, 2), 0u);
}

TEST(PaneImage, ClipOriginsLeftOfOrBelowTheItemKeepThePatternAnchored) {
    om::RefPtr<ilKVMemoryImg> tile = pattern();
    om::RefPtr<omUI::Image> image(new omUI::Image(tile.get(), 1.0f));
    Surface whole;
    whole.surface->drawTiled(image.get(), 0, 0, Rectangle(0, 0, kSide, kSide));
    Surface part;
    // Anchored at (8, 8), a multiple of the tile: the same phase as the whole draw.
    part.surface->drawTiled(image.get(), 8, 8, Rectangle(-3, -2, 6, 5));
    for (int y = 6; y < 11; ++y) {
        for (int x = 5; x < 11; ++x) {
            EXPECT_EQ(at(part.target.get(), x, y), at(whole.target.get(), x, y)) << x << "," << y;
        }
    }
    // A zero-size image draws nothing and does not fail.
    om::RefPtr<omUI::Image> empty(new omUI::Image(nullptr, 1.0f));
    EXPECT_TRUE(part.surface->drawTiled(empty.get(), 0, 0, Rectangle(1, 1, 4, 4)));
}

TEST(PaneImage, ColoursHiddenRepsAndInvisibleItems) {
    om::RefPtr<omUI::Color> green = omUI::Color::create(0, 255, 0, 255);
    struct Case {
        const char* what;
        bool hidden;
        bool visible;
        bool painted;
    };
    const Case cases[] = {
        {"a colour without an image fills the item", false, true, true},
        {"a hidden rep draws nothing", true, true, false},
        {"an invisible item draws nothing", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        om::RefPtr<omUI::WindowLayoutItem> item(new omUI::WindowLayoutItem("coloured"));
        item->setSize(3, 2);
        om::RefPtr<omUI::GenericLayoutItemRep> rep(new omUI::GenericLayoutItemRep("rep"));
        rep->setStateColors(green.get(), nullptr, nullptr, nullptr);
        item->setRep(rep.get());
        rep->update(item.get());
        rep->setHidden(c.hidden);
        item->setVisible(c.visible);
        Surface s;
        // The call succeeds in all three cases; drawing nothing is not a failure.
        EXPECT_TRUE(s.surface->drawItem(item.get(), 4, 4));
        EXPECT_EQ(at(s.target.get(), 4, 4) != 0u, c.painted);
        // The 3 x 2 item at (4, 4) ends at (6, 5), so this is its far corner, and column 7 below
        // is just outside.
        EXPECT_EQ(at(s.target.get(), 6, 5) != 0u, c.painted);
        EXPECT_EQ(at(s.target.get(), 7, 4), 0u);
    }
}

TEST(PaneImage, AnOverlayReplacesThePixelsOfItsRectangle) {
    toolkit_test::FakeResources resources;
    resources.add("overlay.png", toolkit_test::solidImage(2, 2, 0x80102030u).get());
    Surface s;
    om::RefPtr<omUI::Color> red = omUI::Color::create(255, 0, 0, 255);
    s.surface->fillRect(red.get(), 0, 0, kSide, kSide);
    s.surface->drawOverlay(omString::IString(u"overlay.png"), Rectangle(2, 2, 4, 4));
    const std::uint32_t inside = at(s.target.get(), 3, 3);
    // Blending over the opaque red would leave an alpha of 0xff, so 0x80 shows that the overlay's
    // own alpha was written.
    EXPECT_EQ(inside >> 24, 0x80u) << "replaced, not blended";
    EXPECT_EQ(at(s.target.get(), 0, 0), at(s.target.get(), 10, 10));
    EXPECT_NE(at(s.target.get(), 0, 0), inside);
}

}  // namespace
