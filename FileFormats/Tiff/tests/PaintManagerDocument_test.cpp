// A real paint-manager stack written as a layered TIFF and read back into a fresh stack of the manager:
// paint layers, a clipping mask, a layer in the mask mode, a hidden layer, a moved layer and a collapsed
// group with a labelled member come back with their properties, nesting and pixels, and so do text
// objects and XML metadata; groups nested deeper than the format allows are dissolved into their parents.

#include <cstring>

#include "PaintManagerDocumentFixture.h"

using namespace tiffdocument;

namespace {

// Gives the layers settings away from the defaults, records the source, saves it, reads it into
// the other stack and compares the two records element by element.
TEST_F(PaintManagerDocument, LayersGroupsMasksAndPixelsComeBackInAFreshStack) {
    const int64_t background = addPaint(source, "Background", 0, 0, kCanvas, kCanvas, 1);
    pm.SetLayerUUID(omUUID(0x11111111, 0x2222, 0x3333, 0x4444), background, source);
    const int64_t clipped = addPaint(source, "Clipped \u00e9", 100, 50, 120, 77, 2);
    // The setters differ in how they name a layer: opacity, label, lock, visibility and position
    // take an index, while blend mode and UUID take a handle. Both are integers, so a mix-up would
    // compile.
    pm.SetLayerOpacity(0.5f, indexOf(source, clipped), source);
    pm.SetLayerBlendMode(3, clipped, source);
    pm.SetLayerColorLabel(4, indexOf(source, clipped), source);
    pm.SetLayerPreserveTransparency(1, indexOf(source, clipped), source);
    pm.SetLayerClippingMask(true, indexOf(source, clipped), source, true);
    pm.SetLayerLocked(true, indexOf(source, clipped), source);
    const int64_t masking = addPaint(source, "Mask", 20, 20, 64, 64, 3);
    // This is an ordinary colour layer put in the mask mode, not a one-channel mask layer, which
    // has its own test below.
    pm.SetLayerBlendMode(LayerBlend::kLayerMask, masking, source);
    const int64_t hidden = addPaint(source, "Hidden", 10, 200, 40, 30, 4);
    pm.SetLayerVisible(false, indexOf(source, hidden), source, 1);
    // The group is added above Hidden and filled afterwards. Its members come before it in the
    // list: Labelled is element 4, Inner 5, Group 6 and Moved 7.
    const int64_t group = stackOf(source).AddLayerGroup(text("Group"), 0, stackOf(source).LayerCount(false), false);
    const int64_t labelled = addPaint(source, "Labelled", 150, 150, 50, 40, 5, group);
    // The label is 40 by 30 on a layer of 50 by 40, so a label cut from the layer or stretched to
    // it would not match.
    om::RefPtr<ilKVMemoryImg> label = patternImage(40, 30, 6);
    stackOf(source).FindLayerByHandle(labelled)->SetLabelImage(label.get());
    addPaint(source, "Inner", 0, 100, 80, 30, 7, group);
    pm.SetGroupExpanded(group, false, source);
    pm.SetLayerOpacity(0.75f, indexOf(source, group), source);
    const int64_t moved = addPaint(source, "Moved", 200, 10, 60, 50, 8);
    pm.SetLayerPosition(Transform2D{}, 30, 20, indexOf(source, moved), source, false, true);
    // Comes after the last addPaint, which would make its own layer current. Hidden is neither the
    // bottom nor the top layer, so a read that merely left an end of the stack current would fail
    // the comparison.
    pm.SetCurrentLayer(indexOf(source, hidden), source, false, false, true);
    pm.SetBackgroundColor(PaintColor{0.2f, 0.4f, 0.6f, 1.0f}, false, source, false);

    const std::vector<Seen> before = describe(*access, source);
    // Seven paint layers and one group.
    ASSERT_EQ(before.size(), 8u);
    // The properties took in the source, so the comparison below is not of defaults.
    EXPECT_TRUE(before[1].clipping && before[1].locked && before[1].preserve);
    EXPECT_NEAR(before[1].opacity, 0.5f, 1e-6);
    EXPECT_EQ(before[2].blend, LayerBlend::kLayerMask);
    EXPECT_FALSE(before[3].visible);
    EXPECT_TRUE(before[6].isGroup && before[6].collapsed);
    EXPECT_FALSE(before[4].labelPixels.empty());
    EXPECT_TRUE(before[0].uuid == omUUID(0x11111111, 0x2222, 0x3333, 0x4444));
    ASSERT_TRUE(before[7].box.x == 230 && before[7].box.y == 30);  // the move shows in canvas coordinates
    ASSERT_TRUE(write(source));

    addPaint(target, "Stray", 0, 0, 5, 5, 99);  // replaced by the read
    omImageFileDescriptor in;
    ASSERT_TRUE(read(target, in));
    EXPECT_TRUE(in.layersLoaded);
    EXPECT_EQ(in.canvasSize.width, kCanvas);

    const std::vector<Seen> after = describe(*access, target);
    // Would be nine if the stray layer had survived the read.
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < after.size(); ++k) {
        SCOPED_TRACE(before[k].name);
        const Seen& want = before[k];
        const Seen& got = after[k];
        expectSameProperties(want, got);
        // The box is checked apart from the pixels, because equal pixels at another position would
        // otherwise pass.
        EXPECT_EQ(got.box.x, want.box.x);
        EXPECT_EQ(got.box.y, want.box.y);
        EXPECT_EQ(got.box.nx, want.box.nx);
        EXPECT_EQ(got.box.ny, want.box.ny);
        EXPECT_TRUE(got.pixels == want.pixels);
    }
    EXPECT_EQ(after[6].name, "Group");
    EXPECT_EQ(after[4].name, "Labelled");
    // Index 7 is element 6, the group, since indices start at one.
    EXPECT_EQ(after[4].parentIndex, 7);  // in the group
    EXPECT_EQ(after[4].depth, 2);
    EXPECT_EQ(access->GetCurrentLayerIndex(target), access->GetCurrentLayerIndex(source));
    // Compared as packed pixels rather than floats, so a difference too small to change the packed
    // value is accepted.
    EXPECT_EQ(access->GetBackgroundColor(target).toPixel32(), (PaintColor{0.2f, 0.4f, 0.6f, 1.0f}).toPixel32());
    EXPECT_FALSE(access->IsBackgroundVisible(target));
}

// A mask layer of the paint manager (a one-channel image) is saved and comes back as a mask with its
// values, above the layer it belongs to.
TEST_F(PaintManagerDocument, MaskLayersComeBackAsMasks) {
    addPaint(source, "Paint", 0, 0, kCanvas, kCanvas, 1);
    const uint8_t reveal = 255;
    // The image's fill is 255, so a pixel outside the tile set below reads as 255.
    om::RefPtr<ilSmartImage> values(new ilSmartImage(ilPixel(ilUChar, 1, &reveal)));
    std::vector<uint8_t> ramp(size_t(40) * 30);
    for (size_t k = 0; k < ramp.size(); ++k) {
        // The 1200 values run through 0 to 255 more than four times. A row is 40 wide, so the
        // second row starts at 40 and swapped or shifted rows show.
        ramp[k] = uint8_t(k % 256);
    }
    values->setTile(50, 60, 0, 40, 30, 1, ramp.data(), 50, 60, 0, 40, 30, 1, nullptr);
    LayerStack& stack = stackOf(source);
    stack.AddLayer(values.get(), nullptr, false, false, false, false, 0, stack.LayerCount(false), false, 0, 0, false,
                   0, false);
    // No call here marks the layer as a mask; the manager does so for the one-channel image.
    // Without this assertion the rest could pass or fail for a layer that was never a mask.
    ASSERT_TRUE(stack.currentLayer->isMask);
    ASSERT_TRUE(write(source));

    omImageFileDescriptor in;
    ASSERT_TRUE(read(target, in));
    ASSERT_EQ(stackOf(target).LayerCount(true), 2);
    // LayerAt counts from one at the bottom: 1 is the paint layer and 2 the mask above it.
    const Layer* mask = stackOf(target).LayerAt(2, true);
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(mask->isMask);
    EXPECT_FALSE(stackOf(target).LayerAt(1, true)->isMask);
    ilImage* image = mask->colorImage.get();
    // The size is read as a plain field below, so the image is validated first.
    image->validate();
    ASSERT_EQ(image->size.c, 1);
    // The window spans 40 to 100 across and 50 to 100 down, ten pixels beyond the data on each
    // side, so the fill value is compared along with the ramp.
    EXPECT_EQ(pixelsOf(image, 40, 50, 60, 50), pixelsOf(values.get(), 40, 50, 60, 50));
}

// Every kind of layer through a save and a read: paint, mask, a group with a member, a text layer with
// a 200,000-character run, a labelled layer and a layer wholly off the canvas.
TEST_F(PaintManagerDocument, EveryKindOfLayerComesBack) {
    // The list ends up as Paint, the mask, Member, Group, Words, Labelled and Away, with indices 1
    // to 7. The lookups after the read depend on this order.
    addPaint(source, "Paint", 0, 0, kCanvas, kCanvas, 1);
    const uint8_t hide = 0;
    om::RefPtr<ilSmartImage> maskValues(new ilSmartImage(ilPixel(ilUChar, 1, &hide)));
    std::vector<uint8_t> ramp(size_t(30) * 20);
    for (size_t k = 0; k < ramp.size(); ++k) {
        // Values run from 1 to 255 and leave out 0, the fill, so data that was lost cannot pass
        // for data that was kept.
        ramp[k] = uint8_t(1 + k % 255);
    }
    maskValues->setTile(10, 10, 0, 30, 20, 1, ramp.data(), 10, 10, 0, 30, 20, 1, nullptr);
    LayerStack& stack = stackOf(source);
    stack.AddLayer(maskValues.get(), nullptr, false, false, false, false, 0, stack.LayerCount(false), false, 0, 0,
                   false, 0, false);
    const int64_t group = stack.AddLayerGroup(text("Group"), 0, stack.LayerCount(false), false);
    addPaint(source, "Member", 40, 40, 20, 20, 2, group);
    const int64_t words = addPaint(source, "Words", 50, 200, 80, 20, 3);
    // The flag is added to those the layer already has. It does not attach any text; the text
    // object is set separately below.
    pm.SetLayerFlags(pm.GetLayerFlags(words, source) | LayerFlags::kText, words, source);
    // Too long for a 16-bit length: 200,000 cut to 16 bits would be 3,392, and the length check
    // after the read would fail.
    const std::string run(200000, 'q');
    TextRunStyle style;
    const char* runs[1] = {run.c_str()};
    const float at[2] = {50, 200};
    om::RefPtr<LayerTextObj> object(new LayerTextObj(runs, &style, 1, 1, 1, 0, at));
    pm.SetLayerTextObj(object.get(), words, source);
    const int64_t labelled = addPaint(source, "Labelled", 100, 100, 30, 30, 4);
    om::RefPtr<ilKVMemoryImg> label = patternImage(12, 8, 5);
    stack.FindLayerByHandle(labelled)->SetLabelImage(label.get());
    const int64_t away = addPaint(source, "Away", 0, 0, 40, 40, 6);
    // The layer's 40 by 40 pixels move to -500 to -460 across and 900 to 940 down, outside the
    // 300-pixel canvas in both directions.
    pm.SetLayerPosition(Transform2D{}, -500, 900, indexOf(source, away), source, false, true);
    const std::vector<Seen> before = describe(*access, source);
    ASSERT_EQ(before.size(), 7u);
    ASSERT_TRUE(write(source));

    omImageFileDescriptor in;
    ASSERT_TRUE(read(target, in));
    const std::vector<Seen> after = describe(*access, target);
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < after.size(); ++k) {
        SCOPED_TRACE(before[k].name);
        EXPECT_EQ(after[k].name, before[k].name);
        EXPECT_EQ(after[k].isGroup, before[k].isGroup);
        EXPECT_EQ(after[k].depth, before[k].depth);
        EXPECT_EQ(after[k].flags, before[k].flags);
        // Away is left out because its pixels are expected not to return; its name, depth and
        // flags still must. The end of the test checks its image.
        if (before[k].name != "Away") {
            EXPECT_TRUE(after[k].pixels == before[k].pixels);
            EXPECT_TRUE(after[k].labelPixels == before[k].labelPixels);
        }
    }
    LayerStack& back = stackOf(target);
    const Layer* mask = back.LayerAt(2, true);
    ASSERT_TRUE(mask->isMask);
    // The window from 0, 0 to 60, 60 surrounds the data, which lies at 10 to 40 across and 10 to
    // 30 down, so the fill of 0 is compared too.
    EXPECT_EQ(pixelsOf(mask->colorImage.get(), 0, 0, 60, 60), pixelsOf(maskValues.get(), 0, 0, 60, 60));
    // Member is element 2 and its parent, index 4, is element 3, the group.
    EXPECT_TRUE(after[2].parentIndex == 4 && after[3].isGroup);
    const LayerTextObj* got = pm.GetLayerTextObj(back.LayerAt(5, true)->handle, target);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->runCount, 1);
    EXPECT_EQ(std::strlen(got->GetRunText(0)), run.size());
    // Guards the loop's comparison of labels, which would also hold if both were empty.
    EXPECT_FALSE(after[5].labelPixels.empty());
    // Nothing of the layer off the canvas was on it: it comes back empty, not as a stray pixel.
    Layer* gone = back.LayerAt(7, true);
    ilSmartImage* image = ilSmartImage::isSmartImage(gone->colorImage.get());
    // isSmartImage gives null for another kind of image, so this comes before the pointer is used.
    ASSERT_NE(image, nullptr);
    image->shrinkWrap(false);
    EXPECT_TRUE(boundsOf(image).isEmpty());
}

// A read builds the stack quietly and refreshes it once: the layer pane hears of the new layers as
// often for forty layers as for four, so reading stays linear in the layers.
TEST_F(PaintManagerDocument, AReadRefreshesTheStackOnceWhateverItsLayerCount) {
    std::vector<int> notices;
    for (const int32_t count : {4, 40}) {
        SCOPED_TRACE(count);
        // Only the source is emptied. The target keeps the six layers of the first round, so the
        // second read also has to replace a filled stack.
        pm.GetLayerStack(source)->RemoveAllLayers();
        for (int32_t k = 0; k < count; ++k) {
            const int64_t h = addPaint(source, ("L" + std::to_string(k)).c_str(), k, k, 8, 8, k);
            // Blend mode and opacity give the read more to set on each layer, so a notice sent for
            // each property would show in the count as well.
            pm.SetLayerBlendMode(k % 3, h, source);
            pm.SetLayerOpacity(0.5f, indexOf(source, h), source);
        }
        const int64_t group = stackOf(source).AddLayerGroup(text("G"), 0, stackOf(source).LayerCount(false), false);
        addPaint(source, "In", 0, 0, 4, 4, 1, group);
        ASSERT_TRUE(write(source));
        // Taken after the save, so the notices sent while the source was built and written are
        // left out.
        const int before = host.structuralChanges + host.stackChanges;
        omImageFileDescriptor in;
        ASSERT_TRUE(read(target, in));
        notices.push_back(host.structuralChanges + host.stackChanges - before);
        // The two extra are the group and its one member, so the rounds expect 6 and 42.
        ASSERT_EQ(stackOf(target).LayerCount(true), count + 2);
        // The member lies just below its group: with four layers, the member has index 5 and the
        // group index 6.
        EXPECT_EQ(stackOf(target).LayerAt(count + 1, true)->parent, stackOf(target).LayerAt(count + 2, true));
    }
    // Only equality is required, not a particular number, so a fixed number of further refreshes
    // in a read would not break the test.
    EXPECT_EQ(notices[0], notices[1]);
}

// The check compares the file with the stack the descriptor names, whichever stack is current.
TEST_F(PaintManagerDocument, TheCheckComparesTheWrittenStackNotTheCurrentOne) {
    addPaint(source, "One", 0, 0, 20, 20, 1);
    addPaint(source, "Two", 5, 5, 20, 20, 2);
    addPaint(target, "Other", 0, 0, 4, 4, 3);
    // The current stack now holds one layer and the source two, so a check that looked at the
    // current stack would find a mismatch and fail.
    pm.SetCurrentLayerStack(target);
    omImageFileDescriptor out;
    om::RefPtr<ilKVMemoryImg> composite = patternImage(kCanvas, kCanvas, 9);
    out.setImage(composite.get());
    out.fileName = wide(path);
    out.layerStack = source;
    ASSERT_TRUE(plugin->write(out));
    EXPECT_TRUE(plugin->verify(out));
    // A stack that no longer matches the file fails the check.
    addPaint(source, "Three", 0, 0, 4, 4, 4);
    // The file is not written again: it still holds two layers while the source now has three.
    EXPECT_FALSE(plugin->verify(out));
}

// The first layer is left without text or a tag, so the read is also tested for not inventing
// them.
TEST_F(PaintManagerDocument, TextObjectsAndXMLMetadataComeBack) {
    addPaint(source, "Plain", 0, 0, kCanvas, kCanvas, 1);
    const int64_t textLayer = addPaint(source, "Words", 40, 60, 90, 30, 2);
    pm.SetLayerFlags(pm.GetLayerFlags(textLayer, source) | LayerFlags::kText, textLayer, source);
    // The first style keeps its defaults and the second is changed, so a read that gave both runs
    // one style would be noticed.
    TextRunStyle styles[2];
    std::strcpy(styles[1].fontName, "Serif Bold");
    styles[1].fontSize = 12.5f;
    styles[1].color = PaintColor{0.25f, 0.5f, 0.75f, 1.0f};
    styles[1].styleFlags[0] = 1;
    styles[1].styleFlags[2] = 1;
    styles[1].styleValue = 2.6f;  // the file keeps a whole number
    // The first run ends in a space, which has to survive, as the two runs are compared separately
    // and exactly.
    const char* runs[2] = {"Hello, ", "world"};
    // The fractions are exact in a float, so a position rounded to whole pixels would fail.
    const float position[2] = {40.5f, 61.25f};
    om::RefPtr<LayerTextObj> words(new LayerTextObj(runs, styles, 2, 1.5f, 0.75f, 0.3f, position));
    // Slightly smaller than the layer's 90 by 30 box, so a size taken from the layer instead of
    // the text object would not match.
    words->SetSize(88.0f, 29.0f);
    pm.SetLayerTextObj(words.get(), textLayer, source);
    // The document's XML travels as the stack's name and the layer's as its tag.
    pm.SetLayerStackName("<document kind=\"sketch\"/>", source);
    // The text has to return as written, with the ampersand still escaped; a read that handed back
    // the parsed value would differ.
    pm.SetLayerTag("<layer note=\"ink &amp; wash\"/>", textLayer, source);
    ASSERT_TRUE(write(source));

    omImageFileDescriptor in;
    ASSERT_TRUE(read(target, in));
    ASSERT_NE(pm.GetLayerStackName(target), nullptr);
    EXPECT_STREQ(pm.GetLayerStackName(target), "<document kind=\"sketch\"/>");
    // Handles are looked up afresh in the target, by index: 2 is the text layer and 1 the plain
    // one.
    const int64_t back = pm.GetLayerHandle(2, target, true);
    ASSERT_NE(pm.GetLayerTag(back, target), nullptr);
    EXPECT_STREQ(pm.GetLayerTag(back, target), "<layer note=\"ink &amp; wash\"/>");
    EXPECT_EQ(pm.GetLayerTag(pm.GetLayerHandle(1, target, true), target), nullptr);  // none written, none made
    EXPECT_EQ(pm.GetLayerTextObj(pm.GetLayerHandle(1, target, true), target), nullptr);

    const LayerTextObj* got = pm.GetLayerTextObj(back, target);
    ASSERT_NE(got, nullptr);
    // Shows that the read made an object of its own instead of handing back the one given to the
    // source.
    EXPECT_NE(got, words.get());
    ASSERT_EQ(got->runCount, 2);
    EXPECT_STREQ(got->GetRunText(0), "Hello, ");
    EXPECT_STREQ(got->GetRunText(1), "world");
    EXPECT_STREQ(got->GetRunStyle(0).fontName, styles[0].fontName);
    const TextRunStyle& style = got->GetRunStyle(1);
    EXPECT_STREQ(style.fontName, "Serif Bold");
    EXPECT_FLOAT_EQ(style.fontSize, 12.5f);
    // Half of 255 is 127.5, so the file holds 127 or 128 and the value is off by about 0.002,
    // within the one step of about 0.004 allowed here.
    EXPECT_NEAR(style.color.green, 0.5f, 1.0 / 255);  // the file keeps 8 bits a channel
    EXPECT_NEAR(style.color.blue, 0.75f, 1.0 / 255);
    EXPECT_EQ(style.styleFlags[0], 1);
    EXPECT_EQ(style.styleFlags[2], 1);
    // 2.6 is rounded to the nearest whole number; cutting off the fraction would give 2.
    EXPECT_FLOAT_EQ(style.styleValue, 3.0f);
    float sx = 0, sy = 0;
    got->GetScale(sx, sy);
    EXPECT_FLOAT_EQ(sx, 1.5f);
    EXPECT_FLOAT_EQ(sy, 0.75f);
    EXPECT_FLOAT_EQ(got->GetRotation(), 0.3f);
    EXPECT_FLOAT_EQ(got->positionX, 40.5f);
    EXPECT_FLOAT_EQ(got->positionY, 61.25f);
    EXPECT_FLOAT_EQ(got->width, 88.0f);
    EXPECT_FLOAT_EQ(got->height, 29.0f);
    // The flag has to return as well as the text object, since the two are set separately.
    EXPECT_NE(pm.GetLayerFlags(back, target) & LayerFlags::kText, 0u);
}

TEST_F(PaintManagerDocument, GroupsDeeperThanTheLimitAreDissolvedKeepingTheirLayers) {
    // Twelve groups, each inside the one before, each holding one paint layer.
    int64_t parent = 0;
    for (int32_t depth = 1; depth <= 12; ++depth) {
        LayerStack& stack = stackOf(source);
        // From the second round on, the parent already holds its paint layer, so the index is 1
        // and the new group goes above that layer.
        const int32_t index = parent != 0 ? stack.GroupChildCount(parent, false) : stack.LayerCount(false);
        const int64_t group = stack.AddLayerGroup(text(("G" + std::to_string(depth)).c_str()), parent, index, false);
        addPaint(source, ("L" + std::to_string(depth)).c_str(), depth * 10, depth * 10, 8, 8, depth, group);
        parent = group;
    }
    // Twelve groups and twelve paint layers, before anything is dissolved.
    ASSERT_EQ(stackOf(source).LayerCount(true), 24);
    ASSERT_TRUE(write(source));
    omImageFileDescriptor in;
    ASSERT_TRUE(read(target, in));

    const std::vector<Seen> after = describe(*access, target);
    int32_t deepest = 0, groups = 0;
    std::vector<std::string> leaves;
    for (const Seen& s : after) {
        deepest = std::max(deepest, s.depth);
        groups += s.isGroup ? 1 : 0;
        if (!s.isGroup) {
            leaves.push_back(s.name);
            // Each layer keeps its full 8 by 8 pixels of four bytes, 256 in all, also when the
            // group around it was dissolved.
            EXPECT_EQ(s.pixels.size(), size_t(8 * 8 * 4));
        }
    }
    // The count shows that only the groups beyond the limit went: the layers inside them move up
    // and the groups within the limit stay.
    EXPECT_EQ(groups, omLayeredTiffIO::kMaxGroupDepth);
    EXPECT_EQ(deepest, omLayeredTiffIO::kMaxGroupDepth + 1);  // the members of the deepest group kept
    // Every layer is kept, the dissolved groups' members in their place: each group's layer lies below
    // the group it holds.
    EXPECT_EQ(leaves, (std::vector<std::string>{"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10",
                                                "L11", "L12"}));
}

TEST_F(PaintManagerDocument, UngroupingPutsTheMembersInTheGroupsPlace) {
    using Handle = omPaintManagerAccess::Handle;
    // Builds A, then Outer holding B, Inner with C and D, and E, then F on top. The index 1 given
    // to each group places it above the one sibling already there.
    addPaint(source, "A", 0, 0, 4, 4, 1);
    const int64_t outer = stackOf(source).AddLayerGroup(text("Outer"), 0, 1, false);
    addPaint(source, "B", 0, 0, 4, 4, 2, outer);
    const int64_t inner = stackOf(source).AddLayerGroup(text("Inner"), outer, 1, false);
    addPaint(source, "C", 0, 0, 4, 4, 3, inner);
    addPaint(source, "D", 0, 0, 4, 4, 4, inner);
    addPaint(source, "E", 0, 0, 4, 4, 5, outer);
    addPaint(source, "F", 0, 0, 4, 4, 6);
    // Describes the stack anew at each call, writing each name with its depth from the bottom up,
    // so one string shows both order and nesting.
    auto names = [&] {
        std::string out;
        for (const Seen& s : describe(*access, source)) {
            out += s.name + ":" + std::to_string(s.depth) + " ";
        }
        return out;
    };
    ASSERT_EQ(names(), "A:1 B:2 C:3 D:3 Inner:2 E:2 Outer:1 F:1 ");

    // Inner goes first: C and D rise from depth 3 to 2 and stay between B and E. The access
    // interface has its own handle type, hence the conversion.
    access->UngroupLayers(source, PaintManagerAccessImpl::toAccessHandle(inner));
    EXPECT_EQ(names(), "A:1 B:2 C:2 D:2 E:2 Outer:1 F:1 ");
    // Outer now holds B, C, D and E directly, and all four move to the top level between A and F.
    access->UngroupLayers(source, PaintManagerAccessImpl::toAccessHandle(outer));
    EXPECT_EQ(names(), "A:1 B:1 C:1 D:1 E:1 F:1 ");
    EXPECT_EQ(stackOf(source).LayerCount(false), 6);
    // A group handle of 0 stands for the top level of the stack.
    EXPECT_EQ(access->GetGroupChildCount(source, 0), 6);
    // Child positions start at zero, unlike the layer indices, so 1 is the second child, B.
    const Handle second = access->GetGroupChildHandle(source, 0, 1);
    EXPECT_EQ(access->GetLayerName(source, second).asUTF8(), std::string("B"));
    // With six children the last position is 5; one past it gives the zero handle.
    EXPECT_EQ(access->GetGroupChildHandle(source, 0, 6), Handle(0));
}

}  // namespace
