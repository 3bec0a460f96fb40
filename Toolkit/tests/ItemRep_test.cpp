/*
 * Checks how a layout item's rep chooses and stores what it draws. The generic rep keeps image and
 * colour entries per state, and update() copies the entry for the current state into the current
 * image and colour, so setters alone leave the old picture in place. A dirty flag links the two
 * halves: changes raise it and update() clears it. The last test follows the red/blue swap into
 * pixel memory that the test itself owns.
 */
#include "Toolkit/Layout/GenericLayoutItemRep.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Image/Base/ImageTypes.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"

namespace {

using omUI::GenericLayoutItemRep;
using omUI::WindowLayoutItemRep;

// Makes a small image with no pixel data of its own supplied; the tests compare only its address.
om::RefPtr<omUI::Image> picture() {
    return omUI::Image::create(2, 2);
}

// The four states and their fallback to the normal entry, read after each update.
TEST(GenericRep, UpdatePicksTheCurrentStateOrFallsBackToNormal) {
    om::RefPtr<GenericLayoutItemRep> rep(new GenericLayoutItemRep("rep"));
    EXPECT_TRUE(rep->isDirty());
    EXPECT_TRUE(rep->isGeneric());
    EXPECT_FALSE(rep->isNative());
    // These references keep the objects alive, so the raw pointers in the table below stay valid
    // through the loop.
    const auto normal = picture(), over = picture(), disabled = picture();
    const auto red = omUI::Color::create(255, 0, 0, 255), grey = omUI::Color::create(9, 9, 9, 255);
    rep->setStateImages(normal.get(), over.get(), nullptr, disabled.get());
    rep->setStateColors(red.get(), nullptr, nullptr, grey.get());

    // State 1 has an image but no colour, so it shows its own image with the normal red. State 2
    // has neither and takes both from normal. State 7 lies outside the four states and is also
    // expected to give the normal entries.
    const struct {
        int state;
        omUI::Image* image;
        omUI::Color* color;
    } cases[] = {{0, normal.get(), red.get()}, {1, over.get(), red.get()}, {2, normal.get(), red.get()},
                 {3, disabled.get(), grey.get()}, {7, normal.get(), red.get()}};
    for (const auto& c : cases) {
        rep->setState(c.state);
        rep->update(nullptr);
        EXPECT_FALSE(rep->isDirty());
        EXPECT_EQ(rep->currentImage(), c.image) << c.state;
        EXPECT_EQ(rep->currentColor(), c.color) << c.state;
    }

    // State changes mark the rep dirty; nothing is re-read until the next update.
    rep->setState(2);
    // The typed null tells the compiler which setStateImages overload is meant, since the call
    // also accepts il images and a bare nullptr would have no type to choose by.
    omUI::Image* none = nullptr;
    rep->setStateImages(none, none, none, none);
    EXPECT_EQ(rep->currentImage(), normal.get());
    rep->update(nullptr);
    EXPECT_EQ(rep->currentImage(), nullptr) << "with neither entry the image is null";
    // Images and colours are separate sets of entries, so emptying the images leaves red in place
    // for state 2.
    EXPECT_EQ(rep->currentColor(), red.get()) << "colours stay";
}

TEST(GenericRep, WrapsIlImagesAndResetsThem) {
    om::RefPtr<GenericLayoutItemRep> rep(new GenericLayoutItemRep("rep"));
    // The il image is 3 x 3 with one slice and four interleaved byte channels. The rep wraps it in
    // an omUI::Image that refers to this same object, at scale 1.
    om::RefPtr<ilKVMemoryImg> pixels(new ilKVMemoryImg(3, 3, 1, 4, ilUChar, ilInterleaved));
    rep->setStateImages(pixels.get(), nullptr, nullptr, nullptr);
    ASSERT_NE(rep->stateImage(0), nullptr);
    EXPECT_EQ(rep->stateImage(0)->image(), pixels.get());
    EXPECT_FLOAT_EQ(rep->stateImage(0)->scale(), 1.0f);
    EXPECT_EQ(rep->stateImage(1), nullptr);
    // Makes the wrapped image current, so that the reset below has something to clear.
    rep->update(nullptr);
    ASSERT_NE(rep->currentImage(), nullptr);

    // Unlike setting null entries, which waits for update(), a reset empties the current image at
    // once as well as the entries.
    rep->resetImages();
    EXPECT_TRUE(rep->isDirty());
    EXPECT_EQ(rep->currentImage(), nullptr);
    EXPECT_EQ(rep->stateImage(0), nullptr);
    rep->setImageMode(GenericLayoutItemRep::kImageTiled);
    EXPECT_EQ(rep->imageMode(), 1);
    rep->setAuxValue(1);
    EXPECT_EQ(rep->auxValue(), 1);
}

TEST(ItemRep, StatesDirtyFlagAndHiding) {
    om::RefPtr<WindowLayoutItemRep> rep(new WindowLayoutItemRep("rep"));
    EXPECT_EQ(rep->state(), 0);
    // Clears the dirty flag first, so the next check depends on setState(0) alone.
    rep->update(nullptr);
    rep->setState(0);
    EXPECT_FALSE(rep->isDirty()) << "the same state does not mark the rep dirty";
    rep->setState(1);
    EXPECT_TRUE(rep->isDirty());
    rep->setDisabled(false, nullptr);
    EXPECT_EQ(rep->state(), 0) << "enabling leaves state 1 for 0";
    rep->setDisabled(true, nullptr);
    EXPECT_TRUE(rep->isDisabled());
    // Clears the flag again: a rep that is not hidden must stay unflagged by setHidden(false), and
    // only the real change to hidden raises it.
    rep->update(nullptr);
    rep->setHidden(false);
    EXPECT_FALSE(rep->isDirty());
    rep->setHidden(true);
    EXPECT_TRUE(rep->isHidden());
    EXPECT_TRUE(rep->isDirty());
    EXPECT_FALSE(rep->hasHitShape(omLinear::Point2d(1, 1)));
    EXPECT_FALSE(rep->hitTestLocal(nullptr, 0, 0));
}

// The swap reaches the current colour's byte order and the current image's pixels, once per change.
TEST(ItemRep, RedBlueSwapReachesColourAndImageOnce) {
    // The image is created over this vector's memory, so swaps show up directly in it. The vector
    // has to outlive the image.
    std::vector<std::uint32_t> pixels(4, 0xFF0000AAu);
    om::RefPtr<omUI::Image> image = omUI::Image::create(2, 2, pixels.data());
    const auto color = omUI::Color::create(1, 2, 3, 4);
    om::RefPtr<GenericLayoutItemRep> rep(new GenericLayoutItemRep("rep"));
    rep->setImage(image.get());
    rep->setColor(color.get());
    EXPECT_EQ(color->bgrOrder(), 0);

    rep->setSwapRedBlue(true);
    // The repeat must do nothing. A second exchange would bring 0xFFAA0000 back to 0xFF0000AA and
    // fail the check below, while alpha and green stay put either way.
    rep->setSwapRedBlue(true);
    EXPECT_EQ(pixels[0], 0xFFAA0000u);
    EXPECT_EQ(color->bgrOrder(), 1);
    // Switching off exchanges the bytes once more, which restores the original pixels and order
    // flag.
    rep->setSwapRedBlue(false);
    EXPECT_EQ(pixels[0], 0xFF0000AAu);
    EXPECT_EQ(color->bgrOrder(), 0);

    // What reaches a swapping rep later is swapped on arrival.
    rep->setSwapRedBlue(true);
    std::vector<std::uint32_t> more(4, 0xFF0000BBu);
    om::RefPtr<omUI::Image> second = omUI::Image::create(2, 2, more.data());
    const auto other = omUI::Color::create(0, 0, 0, 0);
    rep->setImage(second.get());
    rep->setColor(other.get());
    // The last pixel is read here, which shows that the swap goes beyond the first one.
    EXPECT_EQ(more[3], 0xFFBB0000u);
    EXPECT_EQ(other->bgrOrder(), 1);
}

}  // namespace
