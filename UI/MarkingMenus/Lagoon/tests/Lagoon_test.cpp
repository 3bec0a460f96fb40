// The lagoon over a canvas view controller whose window reports a chosen interface scale: its spots and
// hot regions, the opaque test, what a press runs and when, the mirrored and collapsed layouts, and the
// undo buttons following a real undo manager across document switches.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Canvas/MarkingMenus/MMDefinitions.h"
#include "Canvas/MarkingMenus/MarkingMenu.h"
#include "Canvas/View/tests/ViewTestSupport.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/Undo/Undo.h"
#include "UI/MarkingMenus/Lagoon/LagoonOverlays.h"
#include "UI/MarkingMenus/Lagoon/PindleLagoon.h"
#include "XML/UserPreferences.h"

namespace {

// Stands in for the canvas window at a chosen interface scale. Shown tooltip texts and hide calls
// go into the one list in call order, so its last entry tells what the tooltip did most recently;
// "hide now" and "hide" keep the two forms of hiding apart.
struct ScaledCanvasWindow : FakeCanvasWindow {
    float scale = 1.0f;
    std::vector<std::string> tips;
    float displayScale() const override { return scale; }
    void setTooltipText(const omString::IString& text) override { tips.push_back(text.asUTF8()); }
    void hideTooltip(bool now) override { tips.push_back(now ? "hide now" : "hide"); }
};

class LagoonTest : public testing::Test {
protected:
    explicit LagoonTest(float scale = 1.0f, int width = 1000, int height = 600) {
        // Tests in this fixture write both preferences, and the values outlive a fixture, so they
        // are put back before a lagoon exists. Otherwise one test's mirrored or collapsed setting
        // could carry over into the next.
        omUserPreference::lookupBool(u"Left Handed") = false;
        omUserPreference::lookupBool(u"IsNub") = false;
        fillLayerStackViewHookEntries(platformHooks);
        // The window's scale and size are set before it is handed over, so the controller never
        // sees the defaults. Ownership goes to the controller; the fixture keeps a plain pointer
        // that is valid until the controller is reset.
        controller = std::make_unique<TpWinPindleViewController>([&](TpWinPindleViewController& c) {
            auto w = std::make_unique<ScaledCanvasWindow>();
            w->scale = scale;
            w->width = width;
            w->height = height;
            w->controller = &c;
            window = w.get();
            return std::unique_ptr<TpCanvasWindow>(std::move(w));
        });
        controller->canvasWindowResized(width, height);
        TpPindleLagoonHooks hooks;
        hooks.executeCommand = [this](int32_t id) { run.push_back(id); };
        // Index 4 alone has a menu, which lets a test press a spot with a menu and one without.
        // The menu is looked up when the hook runs, so it may be created after the hooks are
        // installed.
        hooks.menu = [this](int32_t index) -> TpMarkingMenu* { return index == 4 ? menu.get() : nullptr; };
        hooks.showMenu = [this](TpMarkingMenu* shown, int32_t, int32_t) {
            // The visibility has to be sampled inside this call: the lagoon shows the items again
            // once the menu closes, so a check after the press would miss that they were hidden.
            // Positions 10, 12 and 14 are the ones expected to be hidden, and 4 is the control.
            for (int32_t position : {10, 12, 14, 4}) {
                visibleWhileOpen.push_back(shown->markMenu().itemAtIndex(position) != nullptr &&
                                           shown->markMenu().itemAtIndex(position)->visible());
            }
            return chosen;
        };
        TpPindleLagoonHooks::install(hooks);
        const int32_t commands[8] = {589, 506, 503, 540, 534, 538, 537, 535};
        menu = std::make_unique<TpMarkingMenu>(nullptr, commands);
        lagoon = new TpPindleLagoon(*controller);
    }
    ~LagoonTest() override {
        // The lagoon goes first because it keeps a reference to the controller. The hooks are then
        // replaced by empty ones, since the installed lambdas capture this fixture and would
        // outlive it.
        lagoon = nullptr;
        controller.reset();
        TpPindleLagoonHooks::install(TpPindleLagoonHooks());
        platformHooks = saved;
    }

    // A pen event at a lagoon pixel (the origin added).
    TpPenEvent at(int32_t x, int32_t y) const {
        return TpPenEvent(float(x + lagoon->originX()), float(y + lagoon->originY()), 1.0f, 0.0f, 90.0f, 0.0f, 0, 0,
                          1.0f);
    }
    // The composite pixel's alpha set directly (a point of the picture's transparent corner).
    void setAlpha(int32_t x, int32_t y, uint8_t alpha) {
        // Writes straight into the composed picture, four bytes a pixel with alpha last. The
        // change lasts until the composite renders again, so the press under test must follow
        // without anything that marks the composite dirty.
        auto* image = dynamic_cast<ilKVMemoryImg*>(lagoon->composite(lagoon->setInUse())->image());
        ASSERT_NE(image, nullptr);
        static_cast<uint8_t*>(image->pixelData)[(size_t(y) * image->size.x + x) * 4 + 3] = alpha;
    }
    // The id is the spot index plus 1: id 1 is MM0 and id 5 is MM4. Null means the current layout
    // has no region for that spot.
    const omHotRegion::Region* region(int32_t set, int32_t id) const {
        for (const omHotRegion::Region& r : lagoon->hotRegions(set).regions()) {
            if (r.id == id) {
                return &r;
            }
        }
        return nullptr;
    }

    // Copied by its initializer, before the constructor body fills in the hook entries, so the
    // destructor restores the table as it was before the fixture.
    PlatformHookTable saved = platformHooks;
    ScaledCanvasWindow* window = nullptr;
    std::unique_ptr<TpWinPindleViewController> controller;
    std::unique_ptr<TpMarkingMenu> menu;
    om::RefPtr<TpPindleLagoon> lagoon;
    std::vector<int32_t> run;
    std::vector<bool> visibleWhileOpen;
    int32_t chosen = -1;
};

class ScaledLagoonTest : public LagoonTest {
protected:
    ScaledLagoonTest() : LagoonTest(1.5f) {}
};

TEST_F(ScaledLagoonTest, SpotsOfTheScaledSetAreTheLayoutTimesTheScaleRoundedHalfAway) {
    ASSERT_EQ(lagoon->setInUse(), 1);
    const omHotRegion::Region* mm0 = region(1, 1);
    ASSERT_NE(mm0, nullptr);
    // The plain spot at 55, 135 times 1.5 gives 82.5 and 202.5, and both halves go up, to 83 and
    // 203. Truncation would give 82 and 202. The width follows the same rule: 251 times 1.5 is
    // 376.5, so 377.
    EXPECT_EQ(mm0->x, 83);
    EXPECT_EQ(mm0->y, 203);
    EXPECT_EQ(mm0->radiusSquared, 33u * 33u);
    const omHotRegion::Region* plain = region(0, 1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->x, 55);
    EXPECT_EQ(plain->y, 135);
    // The lagoon is the double-size picture resampled to 1.5.
    EXPECT_EQ(lagoon->width(), 377);
}

TEST_F(LagoonTest, APressRunsItsSpotsCommandAtOnceOrAtPenUpAndAnOpaquePressOffTheSpotsRunsNothing) {
    struct Case {
        const char* what;
        int32_t x, y;
        // Both lists are what has run so far, not what ran at that step. 559 in both columns means
        // it ran at the press and the release added nothing; an empty first list with 682 in the
        // second means the command waited for the release.
        std::vector<int32_t> atDown, atUp;
        bool taken;
    };
    const Case cases[] = {
        {"colour swatch", 15, 60, {559}, {559}, true},
        {"tool indicator", 15, 87, {513}, {513}, true},
        {"save spot (hidden)", 16, 16, {}, {682}, true},
        {"undo", 94, 16, {532}, {532}, true},
        {"redo", 128, 16, {533}, {533}, true},
        {"opaque ring between spots", 120, 135, {}, {}, true},
        {"transparent middle", 60, 60, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run.clear();
        EXPECT_EQ(lagoon->onPenDown(at(c.x, c.y)), c.taken);
        EXPECT_EQ(run, c.atDown);
        EXPECT_EQ(lagoon->isHoldingPress(), c.taken);
        // The release is answered the same way as its press, so a refused press leaves its release
        // to the tools as well.
        EXPECT_EQ(lagoon->onPenUp(at(c.x, c.y)), c.taken);
        EXPECT_EQ(run, c.atUp);
        EXPECT_FALSE(lagoon->isHoldingPress());
    }
}

TEST_F(LagoonTest, AHiddenLagoonTakesNoPenEventsUntilShownAgain) {
    lagoon->setHidden(true);
    EXPECT_FALSE(lagoon->onPenDown(at(15, 60)));
    EXPECT_FALSE(lagoon->containsViewPoint(15, 60));
    lagoon->setHidden(false);
    EXPECT_TRUE(lagoon->onPenDown(at(15, 60)));
    // One single 559 also proves that the press made while hidden was neither run nor kept for
    // later.
    EXPECT_EQ(run, std::vector<int32_t>{559});
}

TEST_F(LagoonTest, ADefinitionReadWithoutItsFourImageNamesGivesASpotWithoutThosePictures) {
    // The definition is shared and outlives the lagoon, so its image names are saved here and put
    // back at the end; later fixtures build their spots from it.
    TpMMDefinition* edit = definitionFor("MM3");
    const std::vector<std::string> saved = edit->overlayImages;
    edit->overlayImages = {"EditMM.png"};
    lagoon->rebuildMenuOverlays();
    EXPECT_NE(lagoon->menuSpot(0, 3)->stateImage(0), nullptr);
    EXPECT_EQ(lagoon->menuSpot(0, 3)->stateImage(2), nullptr);
    edit->overlayImages.clear();
    lagoon->rebuildMenuOverlays();
    EXPECT_EQ(lagoon->menuSpot(0, 3)->stateImage(0), nullptr);
    // Seven menu spots, the swatch, the tool and save indicators, and the undo and redo buttons
    // make 12. A spot that has lost all its pictures still counts as an overlay.
    EXPECT_EQ(lagoon->composite(0)->overlayCount(), 12u);
    edit->overlayImages = saved;
}

TEST_F(LagoonTest, TheOpaqueTestTakesAlphaAbove25) {
    // 25 and 26 are the two sides of the limit. The pixel lies off the spots, so the accepted
    // press and its release run nothing.
    setAlpha(240, 190, 25);
    EXPECT_FALSE(lagoon->onPenDown(at(240, 190)));
    setAlpha(240, 190, 26);
    EXPECT_TRUE(lagoon->onPenDown(at(240, 190)));
    EXPECT_TRUE(lagoon->onPenUp(at(240, 190)));
    EXPECT_TRUE(run.empty());
}

TEST_F(LagoonTest, TheEditMenuHidesItsLowerItemsWhileOpenAndItsChoiceRunsWithTheSelectAliases) {
    const omHotRegion::Region* mm4 = region(0, 5);
    ASSERT_NE(mm4, nullptr);
    struct Case {
        int32_t chosen;
        std::vector<int32_t> run;
    };
    // The answers 506 and 503 come out as 688 and 689, 540 passes through unchanged, and 0 runs
    // nothing, just like -1. Going round four times also shows that the items are hidden anew at
    // every opening, not just the first.
    for (const Case& c : {Case{506, {688}}, Case{503, {689}}, Case{0, {}}, Case{540, {540}}}) {
        run.clear();
        visibleWhileOpen.clear();
        chosen = c.chosen;
        EXPECT_TRUE(lagoon->onPenDown(at(mm4->x, mm4->y)));
        EXPECT_EQ(run, c.run);
        EXPECT_EQ(visibleWhileOpen, (std::vector<bool>{false, false, false, true}));
        // The menu runs its course inside the press, so no hold is left when onPenDown returns,
        // unlike a press on a command spot, which is held until its release.
        EXPECT_FALSE(lagoon->isHoldingPress());
        EXPECT_TRUE(menu->markMenu().itemAtIndex(12)->visible());
    }
    // A menu that does not exist still takes the press.
    const omHotRegion::Region* mm1 = region(0, 2);
    run.clear();
    EXPECT_TRUE(lagoon->onPenDown(at(mm1->x, mm1->y)));
    EXPECT_TRUE(run.empty());
}

TEST_F(LagoonTest, LeftHandedTheLagoonMirrorsToTheRightEdgeAndCollapsedOnlyTheNubAndTheButtonsRemain) {
    lagoon->setLeftHanded(true);
    EXPECT_TRUE(omUserPreference::lookupBool(u"Left Handed"));
    // The right edge at 1000 less the width 251 puts the origin at 749. Mirroring takes MM0 from x
    // 55 to 251 - 55 = 196, which is the opaque point tested next.
    EXPECT_EQ(lagoon->originX(), 1000 - 251);
    EXPECT_TRUE(lagoon->containsViewPoint(1000 - 251 + 196, 134));
    EXPECT_EQ(lagoon->menuSpot(0, 5)->getState(), kLagoonOverlayHidden);
    EXPECT_EQ(lagoon->menuSpot(0, 6)->getState(), kLagoonOverlayNormal);

    struct Case {
        bool leftHanded;
        std::vector<int32_t> ids;
    };
    // Id 6 is MM5 and id 7 is MM6, the corner button for each hand; 11 and 12 are undo and redo.
    // The list comparison checks the order of the regions too.
    for (const Case& c : {Case{false, {6, 11, 12}}, Case{true, {7, 11, 12}}}) {
        // The lagoon is opened before the hand changes, so each case collapses from a full layout
        // of the right handedness and not from the previous case's nub.
        lagoon->setCollapsed(false);
        lagoon->setLeftHanded(c.leftHanded);
        lagoon->setCollapsed(true);
        EXPECT_TRUE(omUserPreference::lookupBool(u"IsNub"));
        std::vector<int32_t> ids;
        for (const omHotRegion::Region& r : lagoon->hotRegions(0).regions()) {
            ids.push_back(r.id);
        }
        EXPECT_EQ(ids, c.ids);
        // This includes the corner button's own menu spot: collapsed, its overlay is hidden while
        // its hot region stays, so it can still be pressed.
        for (int32_t i = 0; i < 7; ++i) {
            EXPECT_EQ(lagoon->menuSpot(0, i)->getState(), kLagoonOverlayHidden) << i;
        }
    }
    lagoon->setCollapsed(false);
    lagoon->setLeftHanded(false);
    EXPECT_EQ(lagoon->originX(), 0);
}

TEST_F(LagoonTest, HoveringASpotRollsItOverWithItsTooltipAndAnOpaquePartOffTheSpotsHidesTheTooltip) {
    EXPECT_TRUE(lagoon->onPenHover(at(15, 60)));
    EXPECT_EQ(lagoon->colorSwatch(0)->getState(), kLagoonOverlayRolledOver);
    EXPECT_EQ(window->tips.back(), "Current Color");
    EXPECT_TRUE(lagoon->onPenHover(at(120, 135)));
    // Moving off a spot has to bring the old one back to rest, or it would stay lit. The tooltip
    // is hidden in the gentler form here, recorded as "hide" and not "hide now".
    EXPECT_EQ(lagoon->colorSwatch(0)->getState(), kLagoonOverlayNormal);
    EXPECT_EQ(window->tips.back(), "hide");
    // The disabled undo button shows disabled, not rolled over.
    EXPECT_TRUE(lagoon->onPenHover(at(94, 16)));
    EXPECT_EQ(lagoon->undoButton(0)->getState(), kLagoonOverlayDisabled);
    // The hover is refused over the transparent middle, yet the rollover is still cleared; a spot
    // must not stay rolled over because the pen left through a gap.
    EXPECT_FALSE(lagoon->onPenHover(at(60, 60)));
    EXPECT_EQ(lagoon->rolledOverSpot(), int32_t(TpPindleLagoon::kNoSpot));
}

TEST_F(LagoonTest, TheSwatchPacksTheColourClampedAndRedrawsOnlyOnAChange) {
    TpLagoonComposite* composite = lagoon->composite(0);
    lagoon->setColor(PaintColor{1.0f, 0.0f, 0.0f, 1.0f});
    const int32_t red = lagoon->colorSwatch(0)->getValue();
    // Rendering happens on demand, so the pending change to red is drawn before the count is
    // taken. Without this call the later image() would raise the count even if the second colour
    // changed nothing.
    composite->image();
    const int32_t renders = composite->renderCount();
    // Out of range components are held to 1 rather than wrapping.
    lagoon->setColor(PaintColor{1.5f, -0.2f, 0.0f, 1.0f});
    EXPECT_EQ(lagoon->colorSwatch(0)->getValue(), red);
    composite->image();
    EXPECT_EQ(composite->renderCount(), renders);
    lagoon->setColor(PaintColor{0.0f, 0.0f, 0.0f, 0.0f});
    // Fully transparent black packs to 0, the value for which the swatch shows its transparent
    // picture. Both sets are updated, including the one not in use, so a change of scale shows the
    // right colour.
    EXPECT_EQ(lagoon->colorSwatch(0)->getValue(), 0);
    EXPECT_EQ(lagoon->colorSwatch(1)->getValue(), 0);
}

// The undo buttons follow the document's undo manager; a document switch replaces the manager.
class LagoonUndoTest : public LagoonTest {
protected:
    // The base fixture has already made the lagoon by now, without a document, so these tests must
    // call connectUndoState themselves.
    LagoonUndoTest() { currentDocumentSlot()->document = &document; }
    ~LagoonUndoTest() override {
        // Runs before the base destructor, while the lagoon is still alive. The slot is emptied
        // before the document member is destroyed, and dropping the manager lets the lagoon see
        // its connection end.
        currentDocumentSlot()->document = nullptr;
        omUndo::setCurrentManager(nullptr);
    }
    FakeDocument document;
};

TEST_F(LagoonUndoTest, TheButtonsFollowARealUndoManagerAcrossDocumentSwitchesWithOneConnection) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        omUndo::Manager* manager = omUndo::createManager();
        omUndo::setCurrentManager(manager);
        EXPECT_FALSE(lagoon->isUndoConnected());
        // The manager may have callbacks of its own, so the count is compared with this baseline.
        // Three connect calls must add one callback; more would repeat every update.
        const int before = manager->changedCallbacks.count();
        for (int i = 0; i < 3; ++i) {
            lagoon->connectUndoState();
        }
        EXPECT_TRUE(lagoon->isUndoConnected());
        EXPECT_EQ(manager->changedCallbacks.count(), before + 1);
        EXPECT_EQ(lagoon->undoButton(0)->getState(), kLagoonOverlayDisabled);

        manager->newGroup("stroke", false, false);
        // The buttons are updated from the manager's notification, so it is sent by hand after the
        // new group and again after the undo.
        manager->notifyChanged();
        EXPECT_EQ(lagoon->undoButton(0)->getState(), kLagoonOverlayNormal);
        EXPECT_EQ(lagoon->undoButton(1)->getState(), kLagoonOverlayNormal);
        EXPECT_EQ(lagoon->redoButton(0)->getState(), kLagoonOverlayDisabled);
        manager->undoIt(nullptr);
        manager->notifyChanged();
        EXPECT_EQ(lagoon->undoButton(0)->getState(), kLagoonOverlayDisabled);
        // The next document's manager takes this one's place and deletes it.
        omUndo::setCurrentManager(nullptr);
        // The connection must be forgotten when the manager is deleted. A stale one would make the
        // second round's connectUndoState do nothing and leave the buttons on a dead manager.
        EXPECT_FALSE(lagoon->isUndoConnected());
    }
}

TEST_F(LagoonTest, WithoutADocumentConnectingDoesNothing) {
    omUndo::Manager* manager = omUndo::createManager();
    omUndo::setCurrentManager(manager);
    // A current manager is not enough: with no document in the slot the call leaves the lagoon
    // unconnected and the button disabled.
    lagoon->connectUndoState();
    EXPECT_FALSE(lagoon->isUndoConnected());
    EXPECT_EQ(lagoon->undoButton(0)->getState(), kLagoonOverlayDisabled);
    omUndo::setCurrentManager(nullptr);
}

// ---- the composite and its overlays ----------------------------------------------------------------------

om::RefPtr<ilKVMemoryImg> solid(int32_t w, int32_t h, uint8_t value) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    // Every byte gets the value, alpha included, so 255 makes an opaque white picture and 0 a
    // fully transparent one.
    std::memset(image->pixelData, value, size_t(w) * h * 4);
    return image;
}

uint8_t alphaAt(ilImage* image, int32_t x, int32_t y) {
    // The cast is unchecked: the picture must be an ilKVMemoryImg with four interleaved bytes a
    // pixel and rows without padding.
    return static_cast<uint8_t*>(static_cast<ilKVMemoryImg*>(image)->pixelData)[(size_t(y) * image->size.x + x) * 4 + 3];
}

TEST(LagoonCompositeTest, OverlaysLandByTheirCentreWithHalvesRoundedDownAndHiddenOnesAddNothing) {
    om::RefPtr<ilKVMemoryImg> base = solid(251, 200, 0);
    TpLagoonComposite composite(base.get(), base.get(), base.get(), base.get(), 0u);
    struct Case {
        int32_t side;
        int32_t left, bottom;
    };
    // Half the side, rounded down, is taken from the centre 55, 135. Side 48 gives 55 - 24 = 31
    // and 135 - 24 = 111; side 47 has a half of 23, giving 32 and 112.
    for (const Case& c : {Case{48, 31, 111}, Case{47, 32, 112}}) {
        om::RefPtr<ilKVMemoryImg> picture = solid(c.side, c.side, 255);
        TpMMLagoonOverlay overlay(picture.get(), nullptr, nullptr, nullptr);
        overlay.setPosition(55, 135);
        composite.addOverlay(&overlay);
        ilImage* image = composite.image();
        EXPECT_EQ(alphaAt(image, c.left, c.bottom), 255) << c.side;
        EXPECT_EQ(alphaAt(image, c.left - 1, c.bottom), 0) << c.side;
        EXPECT_EQ(alphaAt(image, c.left, c.bottom - 1), 0) << c.side;
        EXPECT_EQ(alphaAt(image, c.left + c.side - 1, c.bottom + c.side - 1), 255) << c.side;
        overlay.setState(kLagoonOverlayHidden);
        EXPECT_EQ(alphaAt(composite.image(), c.left, c.bottom), 0) << c.side;
        // The composite refers to an overlay that lives for one pass of the loop, so it must be
        // removed before the pass ends.
        EXPECT_TRUE(composite.removeOverlay(&overlay));
    }
}

TEST(LagoonCompositeTest, RendersOnlyWhenDirtyAndRemovingAnAbsentOverlayLeavesItClean) {
    om::RefPtr<ilKVMemoryImg> base = solid(251, 200, 0);
    om::RefPtr<ilKVMemoryImg> nub = solid(60, 170, 0);
    TpLagoonComposite composite(base.get(), base.get(), nub.get(), nub.get(), 0u);
    TpMMLagoonOverlay overlay(nullptr, nullptr, nullptr, nullptr);
    composite.image();
    const int32_t renders = composite.renderCount();
    composite.image();
    EXPECT_FALSE(composite.removeOverlay(&overlay));
    composite.image();
    EXPECT_EQ(composite.renderCount(), renders);
    EXPECT_EQ(overlay.imageName(4), "");
    // Handedness in lagoon mode keeps the composed picture; in nub mode it is made again.
    ilImage* picture = composite.image();
    composite.setLeftHanded(true);
    EXPECT_EQ(composite.image(), picture);
    // The picture object is the same, but it was drawn again: changing the hand marks the
    // composite dirty even in lagoon mode.
    EXPECT_EQ(composite.renderCount(), renders + 1);
    composite.showNub();
    ilImage* nubPicture = composite.image();
    EXPECT_EQ(nubPicture->size.y, 170);
    composite.setLeftHanded(false);
    EXPECT_NE(composite.image(), nubPicture);
}

TEST(LagoonCompositeTest, TheToolIconIsCentredRoundingXUpAndTheSwatchShowsItsColourOrTheTransparentFrame) {
    TpToolIndicatorLagoonOverlay tool;
    om::RefPtr<ilKVMemoryImg> ground = solid(40, 40, 0);
    om::RefPtr<ilKVMemoryImg> icon = solid(31, 31, 255);
    tool.setRolledOverImage(ground.get());
    tool.setIconImage(icon.get());
    om::RefPtr<ilImage> out = tool.render();
    ASSERT_TRUE(out);
    // The spare 9 pixels split into 4.5 a side; x goes up to 5 and y down to 4. The two empty
    // neighbours, left and below, pin both roundings.
    EXPECT_EQ(alphaAt(out.get(), 5, 4), 255);
    EXPECT_EQ(alphaAt(out.get(), 4, 4), 0);
    EXPECT_EQ(alphaAt(out.get(), 5, 3), 0);

    // The program's swatch pictures: a colour disc under a ring, or the checkered transparent disc.
    TpColorIndicatorLagoonOverlay swatch(0, 0, 1.0f, "CurrentColour.png", "CurrentColour_over.png",
                                         "CurrentColourMask.png", "CurrentColourTransparency.png",
                                         "CurrentColourTransparency_over.png");
    const uint8_t bytes[4] = {0xFF, 0x00, 0x00, 0xFF};
    int32_t packed = 0;
    // Copying the bytes keeps red first in memory on any byte order, which is how the pixels are
    // read back below.
    std::memcpy(&packed, bytes, 4);
    swatch.setValue(packed);
    om::RefPtr<ilImage> coloured = swatch.render();
    ASSERT_TRUE(coloured);
    const auto* px = static_cast<uint8_t*>(static_cast<ilKVMemoryImg*>(coloured.get())->pixelData);
    const size_t centre = (size_t(15) * coloured->size.x + 15) * 4;
    EXPECT_EQ(px[centre + 0], 0xFF);
    EXPECT_EQ(px[centre + 3], 0xFF);
    // Outside the disc the mask cut the colour away.
    EXPECT_EQ(alphaAt(coloured.get(), 0, 0), 0);
    swatch.setValue(0);
    om::RefPtr<ilImage> transparent = swatch.render();
    const auto* tp = static_cast<uint8_t*>(static_cast<ilKVMemoryImg*>(transparent.get())->pixelData);
    // The checker's light squares show where the colour would be (off its red slash).
    const size_t offSlash = (size_t(15) * transparent->size.x + 10) * 4;
    // Green is the channel to test: it is high on a light square and low on the red slash, while
    // red would be high on both.
    EXPECT_GT(tp[offSlash + 1], 150);
    EXPECT_EQ(tp[offSlash + 3], 255);
}

}  // namespace
