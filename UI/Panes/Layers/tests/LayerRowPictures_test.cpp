// The layer pane controller's row pictures over the real paint manager and the program's own pictures:
// the label badge (word, digits, the "PaintLayer-" rename), the row text's area, the row picture's
// hidden, selected and drop looks, the cached pictures across a scale change, and the rename path that
// needs a label image.

#include <cstdint>
#include <string>

#include "../../../../Commands/tests/DocumentTestSupport.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/ResourceManager.h"
#include "Toolkit/Graphics/UIImages.h"
#include "UI/Panes/Layers/LayerPaneController.h"

namespace {

constexpr int32_t kCurrent = PaintManager::kCurrent;

// The pixel (r, g, b, a bytes) at x and at y counted from the top row.
std::uint32_t pixelFromTop(ilImage* image, int x, int top) {
    auto* memory = dynamic_cast<ilKVMemoryImg*>(image);
    EXPECT_NE(memory, nullptr);
    memory->validate();
    const int y = memory->size.y - 1 - top;
    return static_cast<const std::uint32_t*>(memory->pixelData)[std::size_t(y) * memory->size.x + x];
}

std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}

class LayerRowPicturesTest : public doctest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        TpLayerPaneController::install(&ctl);
        ctl.setLayerStack(slot);
        ctl.resetNameCounters();
    }
    void TearDown() override {
        TpLayerPaneControllerImpl::renameDialog() = nullptr;
        DocumentTest::TearDown();
    }

    int64_t handleAt(int32_t index) const { return pm.GetLayerHandle(index, kCurrent, true); }
    std::string nameAt(int32_t index) const { return pm.GetLayerName(index, kCurrent).asUTF8(); }
    ilImage* labelOf(int32_t index) const { return pm.GetLayerLabelImage(handleAt(index), kCurrent); }
    // The badge's counter made to hand out the number next.
    void nextNumberIs(int32_t number) {
        int32_t got = 0;
        while (got < number - 1) {
            ctl.nextLayerName(got);
        }
    }
    // The row shows its label badge, not the thumbnail, and its name.
    void showLabel(int32_t index) {
        pm.SetLayerFlags((pm.GetLayerFlags(handleAt(index), kCurrent) & ~0x20u) | 0x80u, handleAt(index), kCurrent);
        pm.SetLayerTogglesInitialized(true, index, kCurrent);
    }

    TpLayerPaneControllerImpl ctl;
};

// The badge holds the word picture at (8, 22) and the digit pictures from x 78, each glyph in the left
// half of its picture: two digits for numbers above 9, the hundreds dropped.
TEST_F(LayerRowPicturesTest, BadgeDigitsSitWhereTheNumberSaysAndTheHundredsAreDropped) {
    const struct {
        int32_t number;
        int tens;  // -1 for a single digit
        int units;
    } cases[] = {{7, -1, 7}, {12, 1, 2}, {105, 0, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        pm.SetLayerLabelImage(nullptr, handleAt(2), kCurrent);
        ctl.resetNameCounters();
        nextNumberIs(c.number);
        ctl.makeLabelImage(2);
        ilImage* badge = labelOf(2);
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->size.x, 172);
        EXPECT_EQ(badge->size.y, 66);
        const auto word = ctl.loadPaneImage(u"TextLayerImage.png");
        ASSERT_TRUE(word);
        for (int y = 0; y < 20; y += 3) {
            for (int x = 0; x < 70; x += 3) {  // left of the digits
                EXPECT_EQ(pixelFromTop(badge, 8 + x, 22 + y), pixelFromTop(word.get(), x, y)) << x << "," << y;
            }
        }
        const auto expectDigit = [&](int digit, int left) {
            const auto picture = ctl.digitImage(digit);
            ASSERT_TRUE(picture);
            int inked = 0;
            for (int y = 0; y < 64; ++y) {
                for (int x = 0; x < 16; ++x) {
                    const std::uint32_t expected = pixelFromTop(picture.get(), x, y);
                    inked += expected >> 24 != 0;
                    ASSERT_EQ(pixelFromTop(badge, left + x, y), expected) << digit << " at " << x << "," << y;
                }
            }
            EXPECT_GT(inked, 50) << "digit " << digit << " draws nothing";
        };
        if (c.tens >= 0) {
            expectDigit(c.tens, 78);
            expectDigit(c.units, 94);
        } else {
            expectDigit(c.units, 78);
            for (int y = 0; y < 66; ++y) {
                EXPECT_EQ(pixelFromTop(badge, 100, y) >> 24, 0u) << "nothing right of a single digit";
            }
        }
    }
}

// A default "PaintLayer-..." name gives way to the badge's name; everything else, "PaintLayer-" itself
// among them, stays.
TEST_F(LayerRowPicturesTest, TheBadgeRenamesOnlyDefaultPaintLayerNames) {
    const struct {
        const char16_t* name;
        const char* after;
    } cases[] = {
        {u"PaintLayer-3", "Layer5"},
        {u"PaintLayer-", "PaintLayer-"},
        {u"PaintLayer", "PaintLayer"},
        {u"My PaintLayer-3", "My PaintLayer-3"},
        {u"Sketch", "Sketch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        ctl.resetNameCounters();
        nextNumberIs(5);
        pm.SetLayerName(omString::IString(c.name), 2, kCurrent);
        pm.SetLayerLabelImage(nullptr, handleAt(2), kCurrent);
        ctl.makeLabelImage(2);
        EXPECT_NE(labelOf(2), nullptr);
        EXPECT_EQ(nameAt(2), c.after);
    }
}

// Text pictures are 24 units high and as wide as the row leaves them: narrower the deeper the layer,
// wider for the current row, none when no room is left.
TEST_F(LayerRowPicturesTest, RowTextAreaFollowsDepthAndTheCurrentRow) {
    const omString::IString text(u"A rather long layer name that cannot fit in any row at all");
    const auto widthAt = [&](int32_t index) {
        const auto picture = ctl.makeRowTextImage(kCurrent, index, text);
        return picture ? picture->size.x : 0;
    };
    ASSERT_EQ(pm.GetCurrentLayerIndex(kCurrent), 2);
    EXPECT_EQ(widthAt(1), 172 - 28 - 4);
    EXPECT_EQ(widthAt(2), 172 - 30 - 28 + 2);
    const auto picture = ctl.makeNameImage(100, text);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size.x, 100);
    EXPECT_EQ(picture->size.y, 24);
    EXPECT_FALSE(ctl.makeNameImage(0, text));

    ctl.setScaleFactor(2.0f);
    EXPECT_EQ(widthAt(1), (172 - 28 - 4) * 2);
    const auto tall = ctl.makeNameImage(40, text);
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->size.y, 48);
}

TEST_F(LayerRowPicturesTest, NestedRowsHaveANarrowerTextArea) {
    const int64_t layer = handleAt(1);
    const int64_t current = handleAt(2);
    const int64_t inner = pm.GroupLayersByHandle({layer}, kCurrent, false);
    const int64_t middle = pm.GroupLayersByHandle({inner}, kCurrent, false);
    pm.GroupLayersByHandle({middle}, kCurrent, false);
    pm.SetCurrentLayer(pm.GetLayerIndex(current, kCurrent, 0, true), kCurrent, false, false, true);
    const int32_t deep = pm.GetLayerIndex(layer, kCurrent, 0, true);
    const int32_t shallow = pm.GetLayerIndex(middle, kCurrent, 0, true);
    ASSERT_EQ(pm.GetLayerDepth(deep, kCurrent, true), 3);
    ASSERT_EQ(pm.GetLayerDepth(shallow, kCurrent, true), 1);
    const omString::IString text(u"name");
    const auto deepText = ctl.makeRowTextImage(kCurrent, deep, text);
    const auto shallowText = ctl.makeRowTextImage(kCurrent, shallow, text);
    ASSERT_TRUE(deepText && shallowText);
    EXPECT_EQ(deepText->size.x, 172 - (3 * 30 + 28) - 4);
    EXPECT_EQ(shallowText->size.x, 172 - (30 + 28) - 4);
}

// A hidden layer's row is the visible one at 70 %; a selected row has the selection colour along its
// edges; a drop above marks the top edge, one below the bottom edge; a row without layer is the plain
// background at 70 %.
TEST_F(LayerRowPicturesTest, HiddenSelectedAndDropRowsLookTheirPart) {
    showLabel(1);
    const auto visible = ctl.makeRowPicture(kCurrent, 1, 0, false, false, false);
    ASSERT_TRUE(visible);
    EXPECT_EQ(visible->size.x, 172);
    EXPECT_EQ(visible->size.y, 66);
    const int x = 171;
    const int y = 33;
    const std::uint32_t shown = pixelFromTop(visible.get(), x, y);
    ASSERT_EQ(shown >> 24, 255u);

    pm.SetLayerVisible(false, 1, kCurrent, 0);
    const auto hidden = ctl.makeRowPicture(kCurrent, 1, 0, false, false, false);
    ASSERT_TRUE(hidden);
    EXPECT_EQ(pixelFromTop(hidden.get(), x, y) >> 24, 179u);
    EXPECT_NEAR(double(pixelFromTop(hidden.get(), x, y) & 0xFF), (shown & 0xFF) * 0.7, 1.0);
    pm.SetLayerVisible(true, 1, kCurrent, 0);

    const std::uint32_t blue = rgba(24, 141, 251, 255);
    const auto selected = ctl.makeRowPicture(kCurrent, 1, 0, false, true, false);
    ASSERT_TRUE(selected);
    for (const auto& [px, py] : {std::pair{0, 33}, {171, 33}, {86, 0}, {86, 65}}) {
        EXPECT_EQ(pixelFromTop(selected.get(), px, py), blue) << px << "," << py;
    }
    EXPECT_EQ(pixelFromTop(selected.get(), x - 1, y), pixelFromTop(visible.get(), x - 1, y));

    const auto above = ctl.makeRowPicture(kCurrent, 1, 1, false, false, false);
    const auto below = ctl.makeRowPicture(kCurrent, 1, 3, false, false, false);
    ASSERT_TRUE(above && below);
    EXPECT_EQ(pixelFromTop(above.get(), 86, 1), blue);
    EXPECT_NE(pixelFromTop(above.get(), 86, 64), blue);
    EXPECT_EQ(pixelFromTop(below.get(), 86, 64), blue);
    EXPECT_NE(pixelFromTop(below.get(), 86, 1), blue);

    const auto none = ctl.makeRowPicture(-1, -1, 0, false, false, false);
    ASSERT_TRUE(none);
    EXPECT_EQ(pixelFromTop(none.get(), x, y) >> 24, 179u);
    EXPECT_FALSE(ctl.makeRowPicture(kCurrent, 40, 0, false, false, false));
}

// A drag picture is the row drawn on its card (6-unit corners stretched to the row's width), with one
// card behind it for each further selected layer; without the pane's rows the selection is the current
// layer alone, so no card lies behind.
TEST_F(LayerRowPicturesTest, ADragPictureLiesOnItsCard) {
    const auto card = ctl.reorderBackground();
    ASSERT_TRUE(card);
    const auto drag = ctl.makeRowPicture(kCurrent, 1, 0, true, false, false);
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->size.x, ctl.rowWidth());
    EXPECT_EQ(drag->size.y, card->size.y);
    EXPECT_EQ(pixelFromTop(drag.get(), 0, 0), pixelFromTop(card.get(), 0, 0));
    EXPECT_GE(pixelFromTop(drag.get(), 86, 35) >> 24, pixelFromTop(card.get(), 86, 35) >> 24);

    ctl.setScaleFactor(2.0f);
    const auto wide = ctl.makeDragStackImage();
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->size.x, 344);
    EXPECT_EQ(wide->size.y, ctl.reorderBackground()->size.y);
}

// A row picture makes the badge a layer lacks and settles the layer's display toggles.
TEST_F(LayerRowPicturesTest, ARowPictureGivesTheLayerItsBadgeAndToggles) {
    ASSERT_EQ(labelOf(1), nullptr);
    ASSERT_FALSE(pm.AreLayerTogglesInitialized(1, kCurrent));
    ASSERT_TRUE(ctl.makeRowPicture(kCurrent, 1, 0, false, false, false));
    EXPECT_NE(labelOf(1), nullptr);
    EXPECT_TRUE(pm.AreLayerTogglesInitialized(1, kCurrent));
    EXPECT_EQ(pm.GetLayerFlags(handleAt(1), kCurrent) & 0xA0u, 0xA0u);
}


// A new layer's badge is made as it is added: the rows' pictures drawn between two adds take no number,
// so the names follow one another and each badge's number is its layer's.
TEST_F(LayerRowPicturesTest, LayersAddedBetweenRowPicturesAreNumberedOneAfterAnother) {
    const auto drawRows = [this] {
        for (int32_t i = 1; i <= pm.GetLayerCount(kCurrent, true); ++i) {
            ASSERT_TRUE(ctl.makeRowPicture(kCurrent, i, 0, false, false, false));
        }
    };
    drawRows();
    const auto addOnTop = [this] {
        ctl.executeLayersEditorOperation(590, {pm.GetLayerCount(kCurrent, true)}, slot, omString::IString());
        const int32_t added = pm.GetCurrentLayerIndex(kCurrent);
        EXPECT_NE(labelOf(added), nullptr);
        return nameAt(added);
    };
    const std::string first = addOnTop();
    drawRows();
    const std::string second = addOnTop();
    drawRows();
    ASSERT_EQ(first.rfind("Layer", 0), 0u) << first;
    EXPECT_EQ(second, "Layer" + std::to_string(std::stoi(first.substr(5)) + 1));
}
// The fifteen cached pictures load once each, and all again, once, when the scale changes.
TEST_F(LayerRowPicturesTest, AScaleChangeReloadsTheFifteenPicturesOnce) {
    const auto background = ctl.rowBackground();
    ASSERT_TRUE(background);
    EXPECT_EQ(background->size.x, 172);
    ctl.rowBackground();
    EXPECT_EQ(ctl.cachedPictureLoads(), 1);
    ctl.setScaleFactor(2.0f);
    EXPECT_EQ(ctl.cachedPictureLoads(), 16);
    ctl.setScaleFactor(2.0f);
    ctl.menuMarker();
    EXPECT_EQ(ctl.cachedPictureLoads(), 16);
    EXPECT_EQ(ctl.rowBackground()->size.x, 344);
    EXPECT_EQ(ctl.rowHeight(), 132);
    EXPECT_EQ(ctl.textInset(), 4);
    // Every picture the table names is one of the program's own.
    EXPECT_TRUE(ctl.groupSelectBackground() && ctl.selectBackground() && ctl.overlay3D() && ctl.textOverlay() &&
                ctl.reorderHandle() && ctl.groupReorderHandle() && ctl.leftShadow() && ctl.groupMark() &&
                ctl.reorderBackground() && ctl.menuMarker());
    EXPECT_EQ(uiResourceManager()->scaleFactor, 1.0f) << "the resources' scale is put back";
}

TEST_F(LayerRowPicturesTest, LockOverlayChoosesByBothLocks) {
    EXPECT_FALSE(ctl.lockOverlay(false, false, false));
    EXPECT_EQ(ctl.lockOverlay(true, true, false), ctl.lockOverlay(true, true, true));
    EXPECT_NE(ctl.lockOverlay(true, false, false), ctl.lockOverlay(true, false, true));
    EXPECT_TRUE(ctl.lockOverlay(false, true, false));
    EXPECT_NE(ctl.lockOverlay(false, true, false), ctl.lockOverlay(true, true, false));
}

// Renaming a layer that has no label image yet shows the dialog with the badge its row picture made.
TEST_F(LayerRowPicturesTest, RenameWithoutALabelImageUsesTheRowPictures) {
    ASSERT_EQ(labelOf(2), nullptr);
    int asked = 0;
    TpLayerPaneControllerImpl::renameDialog() = [&](TpRenameLayerRequest& request) {
        ++asked;
        EXPECT_NE(request.labelImage, nullptr);
        if (request.labelImage != nullptr) {
            EXPECT_EQ(request.labelImage->size.x, 172);
            EXPECT_NE(request.labelImage, labelOf(2)) << "the dialog edits a copy";
        }
        request.name = omString::IString(u"Ink");
        return true;
    };
    ctl.renameCurrentLayer();
    EXPECT_EQ(asked, 1);
    EXPECT_NE(labelOf(2), nullptr);
    EXPECT_EQ(nameAt(2), "Ink");
}

}  // namespace
