/*
 * Checks how text and image items of a pane turn their settings into pixels. Text tests give an
 * item a size and a text, ask its rep for the state 0 image, then look at that image's bytes or at
 * the text the rep says it drew. The image item test does the same with named state pictures, and
 * the last test drives the fitting function directly with generated names. A fake resource object
 * in the fixture supplies pictures and the scale factor, so both must be set before the image is
 * asked for.
 */
#include "Toolkit/Panes/PanItems.h"

#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "Canvas/Drawing/DrawImage.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/tests/FakeResources.h"

namespace {

using omString::IString;
using toolkit_test::FakeResources;

// The rows and columns that hold ink (any alpha) in an image, bottom row 0.
struct Ink {
    // The start values lie beyond any real column or row, so the first inked pixel replaces both
    // ends through min and max. An image without ink leaves right at -1, which is what any()
    // tests.
    int left = 1 << 30;
    int right = -1;
    int bottom = 1 << 30;
    int top = -1;
    bool any() const { return right >= 0; }
};

// Reads the alpha byte of four-byte pixels in tightly packed rows. In an image 200 wide, the pixel
// at x 3, y 1 has its alpha at (200 + 3) * 4 + 3 = 815. The image must be backed by an
// ilKVMemoryImg, since the cast result is used unchecked, and validate() comes before pixelData is
// read.
Ink inkOf(omUI::Image* image) {
    Ink ink;
    auto* pixels = dynamic_cast<ilKVMemoryImg*>(image->image());
    pixels->validate();
    const auto* p = static_cast<const std::uint8_t*>(pixels->pixelData);
    for (int y = 0; y < pixels->size.y; ++y) {
        for (int x = 0; x < pixels->size.x; ++x) {
            if (p[(std::size_t(y) * pixels->size.x + x) * 4 + 3] != 0) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::min(ink.bottom, y);
                ink.top = std::max(ink.top, y);
            }
        }
    }
    return ink;
}

// Walks UTF-16 units: a high half must be followed at once by a low half, and a low half met on
// its own is an error. D83D DE00 passes, while D83D followed by a dot fails.
bool hasLoneSurrogate(const IString& text) {
    for (int i = 0; i < text.length(); ++i) {
        const char16_t u = text.c_str()[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= text.length() || text.c_str()[i + 1] < 0xDC00 || text.c_str()[i + 1] > 0xDFFF) {
                return true;
            }
            // Steps over the low half just matched, which the next turn would otherwise report as
            // lone.
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

// Compares the last three UTF-8 bytes. A dot is one byte there, so text of wide characters before
// the dots does not disturb the test.
bool endsInDots(const IString& text) {
    const std::string s = text.asUTF8();
    return s.size() >= 3 && s.compare(s.size() - 3, 3, "...") == 0;
}

class TextItemTest : public ::testing::Test {
protected:
    // The size is set here and the text later by the test, so the first image is made with both
    // known.
    om::RefPtr<TpPanTextItem> item(double width, double height) {
        om::RefPtr<TpPanTextItem> made = new TpPanTextItem("label");
        made->setSize(width, height);
        return made;
    }
    // Asks for the image of state 0. Tests read lastDrawnText after this call, since it tells what
    // the last drawing put out.
    omUI::Image* render(TpPanTextItem& label) { return label.textRep()->stateImage(0); }

    FakeResources resources;
};

TEST_F(TextItemTest, ATextThatFitsIsDrawnWholeAndOneCharacterTooWideEndsInDots) {
    const IString text(u"Layer Options");
    const int width = textWidth(text, 10.0f, u"");
    ASSERT_GT(width, 20);
    om::RefPtr<TpPanTextItem> fits = item(width + 2, 20);
    fits->setText(text, 0);
    omUI::Image* whole = render(*fits);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->pixelWidth(), width + 2);
    EXPECT_STREQ(fits->textRep()->lastDrawnText.asUTF8(), "Layer Options");
    EXPECT_TRUE(inkOf(whole).any());

    // The width lies halfway between the text with and without its last letter. With widths of 60
    // and 66 the item is 63 wide: the whole text is too wide by 3, although it would fit with one
    // letter less, so the dots have to replace more than that letter.
    const int shorter = textWidth(u"Layer Option", 10.0f, u"");
    om::RefPtr<TpPanTextItem> narrow = item((shorter + width) / 2, 20);
    narrow->setText(text, 0);
    render(*narrow);
    const IString& shown = narrow->textRep()->lastDrawnText;
    EXPECT_TRUE(endsInDots(shown)) << shown.asUTF8();
    EXPECT_LE(textWidth(shown, 10.0f, u""), (shorter + width) / 2);
    // The rep takes its name from the item: "label" plus "Rep".
    EXPECT_EQ(narrow->rep()->name(), omString::CString("labelRep"));
}

TEST_F(TextItemTest, TextIsCentredVertically) {
    om::RefPtr<TpPanTextItem> label = item(200, 36);
    label->setText(u"Brush", 0);
    const Ink ink = inkOf(render(*label));
    ASSERT_TRUE(ink.any());
    const omUI::Rectangle box = measureText(u"Brush", 10.0f, u"");
    // Row 0 is the bottom, so the space left over is halved below the text. A box 12 high in 36
    // starts at 12, and ink is accepted from row 11 to row 25, one row of slack for rounding and
    // soft edges.
    const double bottom = (36 - box.height()) * 0.5;
    EXPECT_GE(ink.bottom, int(bottom) - 1);
    EXPECT_LE(ink.top, int(bottom + box.height()) + 1);
    EXPECT_GT(ink.bottom, 0);
    EXPECT_LT(ink.top, 35);
}

TEST_F(TextItemTest, AlignmentPlacesTheTextInItsWidth) {
    int lefts[3] = {0, 0, 0};
    // 0, 1 and 2 put the text at the left, centre and right, and the value doubles as the index
    // into lefts.
    for (int alignment : {0, 1, 2}) {
        om::RefPtr<TpPanTextItem> label = item(200, 20);
        label->setText(u"Opacity", alignment);
        lefts[alignment] = inkOf(render(*label)).left;
    }
    EXPECT_LT(lefts[0], 5);
    EXPECT_GT(lefts[1], lefts[0] + 40);
    EXPECT_GT(lefts[2], lefts[1] + 40);
    om::RefPtr<TpPanTextItem> other = item(200, 20);
    // An alignment outside 0 to 2 falls back to left.
    other->setText(u"Opacity", 7);
    EXPECT_EQ(inkOf(render(*other)).left, lefts[0]);
}

TEST_F(TextItemTest, TinyItemsAndSurrogatePairsEndWithoutSplitting) {
    // Not even one letter fits in a single pixel. The fitting then stops at the bare dots, though
    // they are wider than the item, and the image keeps the item's width.
    om::RefPtr<TpPanTextItem> tiny = item(1, 1);
    tiny->setText(u"Anything at all", 0);
    omUI::Image* image = render(*tiny);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 1);
    EXPECT_STREQ(tiny->textRep()->lastDrawnText.asUTF8(), "...");

    om::RefPtr<TpPanTextItem> unsized = new TpPanTextItem("unsized");
    unsized->setText(u"No size", 0);
    // The comma runs render() before lastDrawnText is read. An item without a size ends in the
    // bare dots too, instead of failing.
    EXPECT_STREQ((render(*unsized), unsized->textRep()->lastDrawnText.asUTF8()), "...");

    IString faces;
    for (int i = 0; i < 12; ++i) {
        // Both characters take two UTF-16 units, so the text is 48 units long and a cut after an
        // odd number of units would split a pair.
        faces += u"\U0001F600";
        faces += u"\U00010437";
    }
    // Several widths move the cut to different places in the text.
    for (int width : {30, 45, 60, 75}) {
        om::RefPtr<TpPanTextItem> label = item(width, 20);
        label->setText(faces, 0);
        render(*label);
        const IString& shown = label->textRep()->lastDrawnText;
        EXPECT_TRUE(endsInDots(shown)) << width;
        EXPECT_FALSE(hasLoneSurrogate(shown)) << width;
    }
}

TEST_F(TextItemTest, SettersKeepTheColourAndTheSwapGivesBlueFirstPixels) {
    om::RefPtr<TpPanTextItem> label = item(120, 24);
    auto red = omUI::Color::create(255, 0, 0, 255);
    label->setText(u"Red", 14.0f, u"Arial", red.get(), 0);
    // The short form puts size and font back to the defaults but leaves the colour of the long
    // form in place.
    label->setText(u"Again", 2);
    TpPanTextItemRep* rep = label->textRep();
    EXPECT_EQ(rep->textColor.get(), red.get());
    EXPECT_EQ(rep->fontSize, 10.0f);
    EXPECT_STREQ(rep->fontName.asUTF8(), "Microsoft Sans Serif");
    // The item switched its rep's red/blue swap on: the picture is blue, green, red, alpha in memory.
    ASSERT_TRUE(rep->swapRedBlue());
    omUI::Image* image = render(*label);
    auto* pixels = dynamic_cast<ilKVMemoryImg*>(image->image());
    const auto* p = static_cast<const std::uint8_t*>(pixels->pixelData);
    int redBytes = 0;
    int blueBytes = 0;
    for (int i = 0; i < pixels->size.x * pixels->size.y; ++i) {
        redBytes += p[i * 4 + 2];
        // Pure red ink must leave the first byte of every pixel at 0. If the swap were not
        // applied, the red would be summed here and both checks would fail.
        blueBytes += p[i * 4];
    }
    EXPECT_GT(redBytes, 0);
    EXPECT_EQ(blueBytes, 0);

    // The image is made once per setter; a new text empties the cache.
    EXPECT_EQ(render(*label), image);
    label->setStyledText(u"Bold", 10.0f, u"Tahoma", red.get(), 0, 1, 0, 0, 0, 0.0f);
    EXPECT_NE(render(*label), nullptr);
    EXPECT_TRUE(label->textRep()->styled);
}

TEST_F(TextItemTest, TextIsDrawnAtTheResourceScale) {
    // The scale multiplies the item's size into pixels: 50 x 12 becomes 100 x 24. It is set before
    // the item draws, as the image is cached afterwards.
    resources.scaleFactor = 2.0f;
    om::RefPtr<TpPanTextItem> label = item(50, 12);
    label->setText(u"Size", 0);
    omUI::Image* image = render(*label);
    EXPECT_EQ(image->pixelWidth(), 100);
    EXPECT_EQ(image->pixelHeight(), 24);
    EXPECT_GT(textHeight(u"Size", 20.0f, u""), textHeight(u"Size", 10.0f, u""));
}

TEST_F(TextItemTest, ImageItemsShowOnlyTheirNamedStates) {
    resources.add("icon.png", toolkit_test::solidImage(3, 3, 0xff112233u).get());
    om::RefPtr<TpPanImageItem> icon = new TpPanImageItem("icon");
    icon->setImages(u"icon.png", u"", u"", u"");
    // Naming the pictures loads nothing; the load waits until an image is asked for.
    EXPECT_TRUE(resources.loads.empty());
    TpPanImageItemRep* rep = icon->imageRep();
    ASSERT_NE(rep, nullptr);
    EXPECT_NE(rep->stateImage(0), nullptr);
    // An empty name gives no image for its state, and the normal picture does not stand in for it.
    EXPECT_EQ(rep->stateImage(1), nullptr);
    rep->setState(3);
    // update() comes after setState() so that currentImage() is checked for state 3.
    rep->update(icon.get());
    EXPECT_EQ(rep->currentImage(), nullptr);
}

}  // namespace

// Over random names and widths the fitted text is never wider than its width, unless only the dots are
// left; it is the whole name when that fits, else a head of the name and the dots.
TEST(FitTextToWidth, NeverWiderThanItsWidth) {
    om::RefPtr<TpDrawImage> surface = createDrawImage(10, 10);
    ASSERT_TRUE(surface);
    const IString font(kPaneDefaultFont);
    // Measures with the same surface, font and size as the fitting call below, otherwise the two
    // widths could not be compared. The width is the third value of the box.
    const auto widthOf = [&](const IString& text) {
        float box[4] = {0, 0, 0, 0};
        surface->measureText(text.asUTF8(), 9.0f, "Microsoft Sans Serif", box);
        return box[2];
    };
    // Mixes narrow and wide letters, spaces, dots and characters of two and three UTF-8 bytes.
    const char16_t alphabet[] = u"abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789-_WMil.\u00e9\u4e2d";
    // std::size counts the closing null, which must not be picked as a letter.
    const int letters = int(std::size(alphabet)) - 1;
    // The fixed seed repeats the same names and widths on each run, so a failing round can be
    // reproduced.
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles, so they are shifted out
        // before the remainder is taken.
        return (seed >> 8) % range;
    };
    for (int round = 0; round < 300; ++round) {
        IString name;
        const int length = 1 + int(next(40));
        for (int i = 0; i < length; ++i) {
            name += IString(std::u16string(1, alphabet[next(std::uint32_t(letters))]).c_str());
        }
        const float width = float(1 + next(200));
        const IString shown = fitTextToWidth(*surface, name, width, 9.0f, font, 0);
        SCOPED_TRACE(std::string(name.asUTF8()) + " in " + std::to_string(width));
        // Bare dots are the one result that may be wider than the width, for example at width 1.
        if (std::string(shown.asUTF8()) == "...") {
            continue;
        }
        EXPECT_LE(widthOf(shown), width);
        if (std::string(shown.asUTF8()) != std::string(name.asUTF8())) {
            // This must stop the test on failure: a text shorter than three units would make
            // length() - 3 negative and the unsigned length huge.
            ASSERT_TRUE(endsInDots(shown));
            const IString head = shown.substr(0, unsigned(shown.length() - 3));
            EXPECT_EQ(std::string(name.substr(0, unsigned(head.length())).asUTF8()), std::string(head.asUTF8()));
            // Shortening is allowed only if the whole name was really too wide.
            EXPECT_GT(widthOf(name), width);
        }
    }
}
