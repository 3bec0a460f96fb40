// The flipbook archive written and read back through the real paint manager and layered TIFF plug-in,
// and checked with the outside ZIP and XML tools.

#include "Native/tests/ZipFixtures.h"
#include "FlipbookTestSupport.h"

#include <random>

using namespace flipbooktest;

namespace {

// Tests save the fixture's own document and open the archive into a Target, then compare the two
// layer by layer. Both live in the same paint manager, under different stacks.
class QSAnimArchive : public Flipbook {
protected:
    // A fresh frame list and document stack to read into; the original stays as it was.
    struct Target {
        // The list is owned here, while the stack is only an index in the paint manager and is not
        // deleted with the Target.
        std::unique_ptr<AnimFrameList> list = std::make_unique<AnimFrameList>();
        int32_t stack = -1;
    };
    Target target() {
        Target t;
        t.stack = pm.CreateLayerStack(&host);
        return t;
    }
    // Reads an archive into the target's list and stack. A failed read answers false and checks
    // nothing more; a successful one must also report loaded layers and the fixture's canvas size.
    bool open(const std::string& path, Target& t) {
        om::RefPtr<omQSAnimFileIO> plugin(omQSAnimFileIO::instance());
        omImageFileDescriptor in;
        in.fileName = wide(path);
        in.workingFolder = wide(work);
        in.frames = t.list.get();
        in.layerStack = t.stack;
        const bool ok = plugin->read(in);
        if (ok) {
            EXPECT_TRUE(in.layersLoaded);
            EXPECT_EQ(in.canvasSize.width, width);
            EXPECT_EQ(in.canvasSize.height, height);
        }
        return ok;
    }
    std::string manifestOf(const std::string& archive) {
        // With -p, unzip sends the bare member to its output without any file names, so the text
        // can be compared as it is.
        return run("unzip -p " + quoted(archive) + " manifest.xml");
    }
    // Temporary files go here, apart from the archives, so a test can list this folder and expect
    // it to be empty after a save or an open.
    std::string work = folder.folder("work");
};

TEST_F(QSAnimArchive, ThirtyFramesComeBackLayerForLayer) {
    // Frames at scattered numbers, some with two painted layers.
    std::vector<uint32_t> numbers;
    for (uint32_t k = 0; k < 30; ++k) {
        // Leaves out every fourth number: 1, 2, 3, 5, 6, 7, 9 and so on up to 1 + 29 + 9 = 39.
        // Position and frame number therefore drift apart.
        numbers.push_back(1 + k + k / 3);
    }
    // The animation is 41 long, two past the last frame, so a length worked out from the frames on
    // reading would be noticed.
    configure(width, height, numbers.back() + 2, 12);
    for (size_t k = 0; k < numbers.size(); ++k) {
        AnimFrame* frame = paintFrame(numbers[k], int32_t(k));
        // Eight of the thirty frames, k = 0, 4 and so on to 28, get a second painted layer. The
        // added 50 gives it another pattern than the first.
        if (k % 4 == 0) {
            addPatternLayer(frame->GetLayerStackIndex(), 1, 2, 5, 7, int32_t(k) + 50, u"ink");
        }
    }
    const std::string path = folder.file("walk.qsan");
    ASSERT_TRUE(save(path, work));
    EXPECT_TRUE(listFolder(work).empty()) << "work files left after the save";

    // The outside tools take it: a sound ZIP whose members lie at the root in the written order, and a
    // well-formed manifest.
    int status = -1;
    // The -t option makes unzip check each member against its stored checksum, and status 0 means
    // that none failed.
    run("unzip -tq " + quoted(path), &status);
    EXPECT_EQ(status, 0);
    std::string expected = "manifest.xml\nbackground.tiff\n";
    for (int i = 1; i <= 30; ++i) {
        char name[32];
        // Members are counted by position from 1, so frame 39, the last, is stored as
        // frame030.tiff.
        std::snprintf(name, sizeof(name), "frame%03d.tiff\n", i);
        expected += name;
    }
    EXPECT_EQ(run("zipinfo -1 " + quoted(path)), expected);
    // The manifest is put in a file of its own for xmllint, which checks only that it is well
    // formed.
    writeBytes(folder.file("manifest.xml"), manifestOf(path));
    run("xmllint --noout " + quoted(folder.file("manifest.xml")) + " 2>&1", &status);
    EXPECT_EQ(status, 0);

    Target t = target();
    ASSERT_TRUE(open(path, t));
    EXPECT_TRUE(listFolder(work).empty()) << "work files left after the open";
    ASSERT_EQ(t.list->FrameCount(), 30);
    EXPECT_EQ(t.list->GetFrameRate(), 12);
    // Comes back as 41, the length that was set, not 39, the last frame's number.
    EXPECT_EQ(t.list->GetAnimationLength(), numbers.back() + 2);
    int32_t w = 0, h = 0;
    t.list->GetCanvasSize(w, h);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    // The loaded list must use the stack it was handed as its background, not one it made itself.
    EXPECT_EQ(t.list->BackgroundLayerStack(), t.stack);
    EXPECT_TRUE(stackState(t.stack) == stackState(document));
    for (int32_t i = 0; i < 30; ++i) {
        // Both lists are walked by position, and the frame numbers are compared on their own, so a
        // frame loaded in the wrong order fails here.
        AnimFrame* original = list->FrameAt(i);
        AnimFrame* loaded = t.list->FrameAt(i);
        EXPECT_EQ(loaded->GetFrameNumber(), original->GetFrameNumber()) << i;
        const std::vector<LayerState> want = stackState(original->GetLayerStackIndex());
        const std::vector<LayerState> got = stackState(loaded->GetLayerStackIndex());
        ASSERT_EQ(got.size(), want.size()) << "frame " << i;
        EXPECT_TRUE(got == want) << "frame " << i;
    }
}

// Random documents come back as they were saved: frames at random numbers, each with a few layers of
// random boxes, opacity, visibility, blend mode, lock, colour label, clipping and kept transparency, some
// of them in a group, over a background of a random colour.
TEST_F(QSAnimArchive, RandomDocumentsComeBackAsTheyWere) {
    // Counts grouped layers over all ten documents, because a single random document may have
    // none.
    int32_t grouped = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        // The seed fixes the engine's numbers, so a failure can be repeated by its seed. How the
        // distribution maps them is left to the standard library, and another one may build other
        // documents.
        std::mt19937 random(seed);
        // Both ends are included: pick(0, 3) gives one of four values.
        auto pick = [&](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };
        // Each round has a new list over the same document stack, so the stack is emptied below
        // before it gets new paper.
        list = std::make_unique<AnimFrameList>();
        list->InitBackground(&host, document, nullptr, false);
        pm.RemoveAllLayers(document);
        addPatternLayer(document, 0, 0, width, height, pick(0, 99), u"paper");
        const uint32_t frameCount = uint32_t(pick(1, 6));
        configure(width, height, 40, pick(1, 30));
        list->SetBackgroundColor(PaintColor{float(pick(0, 255)) / 255, float(pick(0, 255)) / 255, 0.5f, 1},
                                 pick(0, 1) == 1, false);
        std::vector<uint32_t> numbers;
        for (uint32_t k = 0; k < frameCount; ++k) {
            // Each frame picks from its own five numbers, 1 to 5, then 6 to 10 and so on, so
            // numbers rise and never repeat. The highest possible, 1 + 25 + 4 = 30, stays inside
            // the length of 40.
            numbers.push_back(1 + 5 * k + uint32_t(pick(0, 4)));
        }
        omPaintManagerAccess& access = *paintManagerAccess();
        for (uint32_t n : numbers) {
            ASSERT_TRUE(list->AddFrame(n, -1, nullptr, false, false)) << n;
            // AddFrame was given -1 instead of a stack, so the frame has to be asked which one it
            // uses.
            const int32_t stack = list->FindFrame(n)->GetLayerStackIndex();
            for (int32_t layers = pick(1, 3); layers > 0; --layers) {
                const int32_t w = pick(1, width), h = pick(1, height);
                // The position is limited by the size just picked, which keeps the box on the
                // canvas: one 20 wide starts at 0 to 4 on a canvas of 24.
                addPatternLayer(stack, pick(0, width - w), pick(0, height - h), w, h, pick(0, 999), u"ink");
                omLayerList entries;
                access.iterateLayers(stack, entries);
                // The entries are read again after each new layer, and the last one is taken as
                // the layer just added. The settings below go to it alone.
                const omPaintManagerAccess::Handle top = entries.back().handle;
                access.SetLayerOpacity(stack, top, float(pick(1, 100)) / 100.0f);  // the format keeps three decimals
                access.SetLayerVisible(stack, top, pick(0, 3) != 0);
                // The modes the layer pane offers.
                static const int32_t kModes[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15, 16, 21, 22, 23, 34, 35};
                // The upper bound goes with the twenty entries of the table and has to change with
                // it.
                access.SetLayerBlendMode(stack, top, kModes[pick(0, 19)]);
                access.SetLayerLocked(stack, top, pick(0, 3) == 0);
                access.SetLayerColorLabel(stack, top, pick(0, 7));
                access.SetLayerClippingMask(stack, top, pick(0, 3) == 0);
                access.SetLayerPreserveTransparency(stack, top, pick(0, 3) == 0);
                // The accented letter checks that names outside ASCII survive the trip.
                access.SetLayerName(stack, top, omString::IString(u"ink \u00e9") + omString::IString(u"#"));
            }
            if (pick(0, 1) == 1) {
                // The frame's layers so far go into a group.
                omLayerList entries;
                access.iterateLayers(stack, entries);
                std::vector<omPaintManagerAccess::Handle> members;
                for (const omLayerEntry& entry : entries) {
                    // Entries with handle 0 are passed over here and in tree below.
                    if (entry.handle != 0) {
                        members.push_back(entry.handle);
                    }
                }
                const omPaintManagerAccess::Handle group = access.AddLayerGroup(stack, omString::IString(u"folder"));
                // The group goes last on purpose: the parent numbers below depend on that
                // position.
                members.push_back(group);
                // Parents are positions in members counted from 1, and 0 means no parent. For two
                // layers and the group the list is {3, 3, 0}: both layers point at the third
                // entry.
                std::vector<int32_t> parents(members.size(), int32_t(members.size()));
                parents.back() = 0;
                access.AssignLayerParents(stack, members, parents);
                access.FinishLayers(stack);
            }
        }
        // What the layer state leaves out: lock, label, clipping, kept transparency and the group.
        auto tree = [&](int32_t stack) {
            omLayerList entries;
            access.iterateLayers(stack, entries);
            std::vector<std::string> out;
            for (const omLayerEntry& entry : entries) {
                if (entry.handle == 0) {
                    continue;
                }
                const omPaintManagerAccess::Handle h = entry.handle, parent = access.GetLayerParentGroup(stack, h);
                // One text for each layer: lock, label, clipping and kept transparency, then the
                // parent's name. "1500 in folder" is a locked layer with label 5 in the group, and
                // "-" stands for no parent.
                out.push_back(std::to_string(access.IsLayerLocked(stack, h)) + std::to_string(access.GetLayerColorLabel(stack, h)) +
                              std::to_string(access.IsLayerClippingMask(stack, h)) +
                              std::to_string(access.GetLayerPreserveTransparency(stack, h)) + " in " +
                              (parent != 0 ? access.GetLayerName(stack, parent).asUTF8() : std::string("-")));
            }
            return out;
        };
        // The name is the same in each round, so a save also has to replace the archive of the
        // round before.
        const std::string path = folder.file("random.qsan");
        ASSERT_TRUE(save(path, work));
        Target t = target();
        ASSERT_TRUE(open(path, t));
        ASSERT_EQ(t.list->FrameCount(), list->FrameCount());
        EXPECT_EQ(t.list->GetFrameRate(), list->GetFrameRate());
        EXPECT_TRUE(stackState(t.stack) == stackState(document)) << "background";
        EXPECT_EQ(pm.IsBackgroundVisible(t.stack), pm.IsBackgroundVisible(document));
        for (int32_t i = 0; i < list->FrameCount(); ++i) {
            EXPECT_EQ(t.list->FrameAt(i)->GetFrameNumber(), list->FrameAt(i)->GetFrameNumber()) << i;
            const std::vector<LayerState> want = stackState(list->FrameAt(i)->GetLayerStackIndex());
            const std::vector<LayerState> got = stackState(t.list->FrameAt(i)->GetLayerStackIndex());
            ASSERT_EQ(got.size(), want.size()) << "frame " << i;
            const std::vector<std::string> layers = tree(list->FrameAt(i)->GetLayerStackIndex());
            EXPECT_EQ(tree(t.list->FrameAt(i)->GetLayerStackIndex()), layers) << "frame " << i;
            // Matches the text made by tree for a parent named "folder". Only the original's
            // layers are counted.
            grouped += int32_t(std::count_if(layers.begin(), layers.end(),
                                             [](const std::string& l) { return l.find(" in folder") != std::string::npos; }));
            // The fields are compared one by one before the whole state, so a failure says which
            // of them differs.
            for (size_t k = 0; k < want.size(); ++k) {
                EXPECT_EQ(got[k].visible, want[k].visible) << "frame " << i << " layer " << k;
                EXPECT_EQ(got[k].opacity, want[k].opacity) << "frame " << i << " layer " << k;
                EXPECT_EQ(got[k].blendMode, want[k].blendMode) << "frame " << i << " layer " << k;
                EXPECT_TRUE(got[k].pixels == want[k].pixels) << "frame " << i << " layer " << k;
                EXPECT_TRUE(got[k] == want[k]) << "frame " << i << " layer " << k;
            }
        }
        // The list is released before the background stack it was given. Without the delete, each
        // round would leave a stack behind in the shared paint manager.
        t.list.reset();
        pm.DeleteLayerStack(t.stack);
    }
    // If no layer had been in a group, the comparison of parents would have proved nothing.
    EXPECT_GT(grouped, 0) << "no document had a group";
}

TEST_F(QSAnimArchive, ManifestNamesMembersByPositionAndFramesByNumber) {
    configure(width, height, 9, 15);
    paintFrame(5, 1);
    paintFrame(7, 2);
    addPatternLayer(list->FindFrame(7)->GetLayerStackIndex(), 0, 0, 4, 4, 3, u"second");
    // Makes frame 7 the current one, which the manifest records as current="7".
    list->GoToFrame(7, false, false, false, -1, -2, true, true);
    // The manifest writes the colour as alpha, blue, green, red: opaque orange becomes 0xFF0080FF,
    // where 0.5 * 255 = 127.5 is rounded up to 0x80.
    list->SetBackgroundColor(PaintColor{1.0f, 0.5f, 0.0f, 1.0f}, true, false);
    const std::string path = folder.file("named.qsan");
    ASSERT_TRUE(save(path, work));
    const int32_t backgroundLayers = list->BackgroundFrame()->GetLayerCount();
    // The frameNumber attribute holds the animation length of 9, not the two frames. Index is the
    // frame's number, while the file name counts positions, so frame 5 is in frame001.tiff.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<content version=\"3.0\">\n"
        "  <summary width=\"24\" height=\"16\" fps=\"15\" frameNumber=\"9\" current=\"7\"/>\n"
        "  <background color=\"0xFF0080FF\" file=\"background.tiff\" numLayers=\"" +
        std::to_string(backgroundLayers) +
        "\"/>\n"
        "  <frames>\n"
        "    <frame index=\"5\" file=\"frame001.tiff\" numLayers=\"2\"/>\n"
        "    <frame index=\"7\" file=\"frame002.tiff\" numLayers=\"3\"/>\n"
        "  </frames>\n"
        "</content>\n";
    // The text is compared as a whole, so attribute order, indentation and line ends count too.
    EXPECT_EQ(manifestOf(path), expected);
    // Three digits are the least width, so a longer number is not cut.
    EXPECT_EQ(omQSAnimFileIO::frameMemberName(1200), omString::IString(u"frame1200.tiff"));

    omImageFileInfo info;
    omImageFileDescriptor in;
    in.fileName = wide(path);
    in.workingFolder = wide(work);
    om::RefPtr<omQSAnimFileIO> plugin(omQSAnimFileIO::instance());
    // Only the path and work folder are given: the information is read without a frame list or a
    // layer stack to load into.
    ASSERT_TRUE(plugin->readInfo(in, info));
    EXPECT_EQ(info.width, 24u);
    EXPECT_EQ(info.height, 16u);
    // Stays 1 although the frames hold two and three layers.
    EXPECT_EQ(info.layerCount, 1);
    EXPECT_TRUE(info.isAnimation);
    EXPECT_EQ(info.formatVersion, 3);
    EXPECT_TRUE(listFolder(work).empty());
}

TEST_F(QSAnimArchive, AFlipbookWithoutFramesHoldsManifestAndBackgroundOnly) {
    const std::string path = folder.file("empty.qsan");
    ASSERT_TRUE(save(path, work));
    EXPECT_EQ(run("zipinfo -1 " + quoted(path)), "manifest.xml\nbackground.tiff\n");
    // Without frames the element is closed in itself and not written as an empty pair.
    EXPECT_NE(manifestOf(path).find("  <frames/>\n"), std::string::npos) << manifestOf(path);
    Target t = target();
    ASSERT_TRUE(open(path, t));
    EXPECT_EQ(t.list->FrameCount(), 0);
    EXPECT_TRUE(stackState(t.stack) == stackState(document));
}

TEST_F(QSAnimArchive, FailedAndCancelledSavesLeaveNoWorkFilesAndKeepTheTarget) {
    paintFrame(1, 1);
    paintFrame(2, 2);
    // The target's folder does not exist: every file is written, the archive cannot be made.
    EXPECT_FALSE(save(folder.file("missing/out.qsan"), work));
    // Files already written for the archive must go even though the save failed at its last step.
    EXPECT_TRUE(listFolder(work).empty());

    // A cancelled save answers true, as the save task expects, and writes no archive over the target.
    const std::string path = folder.file("kept.qsan");
    writeBytes(path, "old contents");
    omUtil::AsyncTaskProgress progress;
    // Cancelled before the save starts, so it has to notice the flag by itself.
    progress.cancel();
    EXPECT_TRUE(save(path, work, &progress));
    EXPECT_TRUE(progress.isCancelled());
    // The target must hold its former bytes, not a partial or empty archive.
    EXPECT_EQ(readBytes(path), "old contents");
    EXPECT_TRUE(listFolder(work).empty());

    // The document image comes back as it was after the composites went through it.
    om::RefPtr<omQSAnimFileIO> plugin(omQSAnimFileIO::instance());
    omImageFileDescriptor out;
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    // A value the image can only still hold if it was restored or left alone, since the save puts
    // composites into the same image.
    const uint32_t marker = 0x80402010u;
    image->fillTile(0, 0, 0, width, height, 1, &marker, nullptr, nullptr);
    out.setImage(image.get());
    out.fileName = wide(path);
    out.workingFolder = wide(work);
    out.frames = list.get();
    // This save is not cancelled and does write over the target.
    ASSERT_TRUE(plugin->write(out));
    uint32_t pixel = 0;
    // Reads one pixel at (3, 3) as a sample of the whole image.
    image->getTile(3, 3, 0, 1, 1, 1, &pixel, 3, 3, 0, 1, 1, 1, nullptr);
    EXPECT_EQ(pixel, marker);
}

TEST_F(QSAnimArchive, VersionOneFramesGainAnEmptyBottomLayer) {
    // Frames of one layer each, then the manifest rewritten as version 1.
    for (uint32_t n = 1; n <= 2; ++n) {
        const int32_t stack = list->CreateFrameLayerStack(document);
        ASSERT_TRUE(list->AddFrame(n, stack, nullptr, false, false));
        // The stack is emptied first, so that the painted layer is the only one in it. A second
        // layer in the file would hide whether the reader added one.
        pm.RemoveAllLayers(stack);
        addPatternLayer(stack, 0, 0, 6, 6, int32_t(n), u"only");
    }
    const std::string path = folder.file("v3.qsan");
    ASSERT_TRUE(save(path, work));
    std::vector<testing_support::ZipMember> members;
    std::string manifest = manifestOf(path);
    // The text searched for is 13 characters long, the count replaced below. The assertion stops
    // the test if the version is written in another way.
    const size_t at = manifest.find("version=\"3.0\"");
    ASSERT_NE(at, std::string::npos);
    manifest.replace(at, 13, "version=\"1.0\"");
    members.push_back({"manifest.xml", manifest});
    for (const char* name : {"background.tiff", "frame001.tiff", "frame002.tiff"}) {
        // The TIFF members are taken over as they were saved, so the two archives differ in the
        // version alone.
        members.push_back({name, run("unzip -p " + quoted(path) + " " + name)});
    }
    const std::string old = folder.file("v1.qsan");
    ASSERT_TRUE(testing_support::writeZip(old, members));

    Target t = target();
    ASSERT_TRUE(open(old, t));
    ASSERT_EQ(t.list->FrameCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t stack = t.list->FrameAt(i)->GetLayerStackIndex();
        const std::vector<LayerState> layers = stackState(stack);
        // One layer was saved and two come back: the reader has put an empty one under it.
        ASSERT_EQ(layers.size(), 2u) << i;
        EXPECT_TRUE(layers[0].pixels.empty()) << "the bottom layer is the empty one";
        EXPECT_EQ(layers[1].name, omString::IString(u"only"));
        // Layer indexes count from 1 here, so 2 is the loaded layer, layers[1] above. Adding the
        // bottom layer must not make that one current.
        EXPECT_EQ(pm.GetCurrentLayerIndex(stack), 2) << "the loaded layer stays current";
    }
}

}  // namespace
