// The flipbook document over the real paint manager and flipbook formats: a new flipbook's frame list,
// auto keyframe, the shared onion-skin settings, export to stills, GIF and video checked with outside
// readers, and a save that reopens with its frames.

#include <gtest/gtest.h>

#include <QFileInfo>

#include <algorithm>

#include "Session/Documents/tests/DocumentFixture.h"

#include "Session/Documents/FlipbookDocument.h"
#include "Commands/Actions/FileActions.h"
#include "Base/Utility/ThreadedTask.h"
#include "Engine/PaintManager/tests/StrokeFixture.h"

namespace {

using doctest::DocumentTest;
using doctest::listFolder;
using tifftest::run;
using tifftest::wide;

// Adds an undo list and clean flipbook settings to the document fixture. Both are shared by the
// whole process, so they are reset around each test; otherwise one test's onion-skin values or
// undo records would show up in the next.
class FlipbookDocumentTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        strokefixture::undoList();
        pm.ClearUndo();
        PaintManager::SetMaxAnimationFrames(1000);
        TpFlipbookDocument::resetSharedSettings();
    }
    // The order matters: a runner installed by a test goes first, then the base class destroys the
    // documents, and the undo list is removed last, after its records have been cleared.
    void TearDown() override {
        TpThreadedTask::installRunner(nullptr);
        DocumentTest::TearDown();
        TpFlipbookDocument::resetSharedSettings();
        pm.ClearUndo();
        strokefixture::removeUndoList();
    }

    // A new flipbook (or the file at path) loaded into a new stack as the canvas view does it.
    TpFlipbookDocument& flipbook(int32_t width = 48, int32_t height = 32, int32_t length = 12,
                                 const std::string& path = std::string()) {
        auto document = std::make_unique<TpFlipbookDocument>();
        // Only a new flipbook gets its size, its 12 frames per second and its length from the
        // arguments. With a path they are ignored and the file decides.
        if (path.empty())
            document->setupFlipbook(width, height, 12, length);
        document->prepareNew(wide(path));
        // The reference is taken before the pointer moves into the list. It stays valid because
        // the document itself does not move, even when the list grows for a second flipbook.
        TpFlipbookDocument& made = *document;
        attach(made);
        documents.push_back(std::move(document));
        return made;
    }
    // A keyframe at n with a pattern layer of its own.
    void drawFrame(TpFlipbookDocument& document, uint32_t n, int32_t seed) {
        document.goToFrame(n);
        if (!document.isKeyframe(n)) {
            ASSERT_TRUE(document.addKeyframe(n));
        }
        // paint() draws into the stack that layerStackIndex() names at that moment, so the frame
        // is entered again after its keyframe may have been added.
        document.goToFrame(n);
        paint(document, seed);
        document.storeCurrentFrame();
    }
    // The kinds used below are 0 for numbered stills, 4 for video and 5 for GIF. Both ends of the
    // frame range are included, so 1 to 6 covers six frames. The rate matches the 12 per second
    // that flipbook() sets up.
    bool exportTo(TpFlipbookDocument& document, const std::string& path, int32_t kind, int32_t first,
                  int32_t last) {
        TpFileExportAction action;
        action.setFileToSave(omOS::Filename(wide(path)));
        action.settings.fromFrame = first;
        action.settings.toFrame = last;
        action.settings.format = kind;
        action.settings.frameRate = 12;
        return document.exportAnimation(action);
    }
};

// The end of the range is the smaller of the length and 24: 240 gives 24 and 12 gives 12. The
// document is never loaded into a stack, so setupFlipbook() alone has to set these values.
TEST_F(FlipbookDocumentTest, TheTimelineShowsAtMostTheFirst24Frames) {
    const struct {
        int32_t length;
        int32_t end;
    } cases[] = {{240, 24}, {12, 12}, {24, 24}};
    for (const auto& c : cases) {
        TpFlipbookDocument document;
        document.setupFlipbook(1920, 1080, 24, c.length);
        EXPECT_EQ(document.getViewRangeStart(), 1) << c.length;
        EXPECT_EQ(document.getViewRangeEnd(), c.end) << c.length;
        EXPECT_EQ(document.getFrameCount(), c.length);
        EXPECT_EQ(document.getFrameRate(), 24);
    }
}

TEST_F(FlipbookDocumentTest, ANewFlipbookIsBuiltOverTheDocumentStack) {
    TpFlipbookDocument& document = flipbook(48, 32, 12);
    // The qualified call goes past the flipbook's own layerStackIndex(), which follows the stack
    // being edited, and gets the stack the document was loaded into.
    EXPECT_EQ(document.backgroundFrameLayerStack(), document.TpStillDocument::layerStackIndex());
    int32_t w = 0, h = 0;
    document.canvasSize(w, h);
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 32);
    EXPECT_TRUE(document.isAnimated());
    EXPECT_EQ(document.getCurrentFrame(), 1);
    EXPECT_FALSE(document.isKeyframe(1)) << "the first stroke makes the first keyframe";
    EXPECT_EQ(pm.GetLayerCount(document.backgroundFrameLayerStack(), true), 1);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), document.backgroundFrameLayerStack());
    EXPECT_EQ(document.layerStackIndex(), document.backgroundFrameLayerStack());
    // This is where the editing moves: layerStackIndex() names the background stack before the
    // call and the new keyframe's stack after it. Code that keeps the index across beforePaint()
    // would go on drawing on the background.
    document.beforePaint();
    EXPECT_TRUE(document.isKeyframe(1));
    EXPECT_EQ(document.layerStackIndex(), document.keyframeLayerStack());
    EXPECT_NE(document.keyframeLayerStack(), document.backgroundFrameLayerStack());
}

TEST_F(FlipbookDocumentTest, AutoKeyframeAddsAKeyframeBeforeTheFirstStrokeExceptOnTheBackground) {
    TpFlipbookDocument& document = flipbook();
    document.goToFrame(5);
    EXPECT_FALSE(document.isKeyframe(5));
    document.beforePaint();
    EXPECT_TRUE(document.isKeyframe(5));
    EXPECT_EQ(document.layerStackIndex(), document.keyframeLayerStack());

    document.goToFrame(8);
    // Frame 8 has no keyframe and the automatic keyframe is still on, so the background edit is
    // the only thing that can hold one back here.
    document.setEditBackground(true);
    document.beforePaint();
    EXPECT_FALSE(document.isKeyframe(8)) << "painting on the background adds no keyframe";
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), document.backgroundFrameLayerStack());
    EXPECT_EQ(document.layerStackIndex(), document.backgroundFrameLayerStack());
    // Ended before the next case, so that the missing keyframe at frame 9 is owed to the
    // switched-off setting and not to the background edit.
    document.setEditBackground(false);

    document.setAutoKeyframe(false);
    document.goToFrame(9);
    document.beforePaint();
    EXPECT_FALSE(document.isKeyframe(9));
}

// Each frame's picture holds its own strokes only. The pen hovers where it then goes down (the brush
// preview shows a dab there) on a frame without a keyframe of its own; the stroke's automatic keyframe
// moves the editing to a new stack. Frame 2 gets a keyframe and a stroke of its own elsewhere: its picture
// and the background's hold nothing of frame 1's stroke, nor of either hover.
TEST_F(FlipbookDocumentTest, AFramesPictureHoldsNothingOfAnotherFramesStrokeOrOfTheBrushPreview) {
    TpFlipbookDocument& document = flipbook(48, 32, 12);
    // The canvas shows what a refresh asks for at once and is then done with the stack's dirty area, as the
    // program's canvas view does.
    platformHooks.refreshDirtyRegion = [](void*) {
        // The hook has no captures, so it fetches the manager itself and refreshes whichever stack
        // is current when the refresh is asked for.
        PaintManager& manager = PaintManager::Instance();
        if (LayerStack* stack = manager.GetLayerStack(manager.GetCurrentLayerStackIndex())) {
            stack->BeginRender();
            stack->CompositeDirtyRegion();
            stack->EndRender();
        }
    };
    pm.SetLayerStackRedrawMode(document.backgroundFrameLayerStack(), true, true);
    PaintParams params;
    params.color = PaintColor{0.0f, 0.0f, 0.0f, 1.0f};
    params.hardness = 1.0f;
    // Equal minimum and maximum radii keep the dabs at one size, so the area a stroke can touch is
    // known in advance and the quarter test below holds.
    params.minimumRadius = params.maximumRadius = 2.0f;
    params.minimumFlow = params.maximumFlow = 1.0f;
    pm.SetPaintParams(params, true);
    pm.SetStrokeSettings(StrokeSettings());
    const auto stroke = [&](float x0, float y0, float x1, float y1) {
        // The hover has to come before beforePaint(): the preview dab then belongs to the stack
        // that was current without a keyframe, and the stroke goes to the new one. The other way
        // round, the test would not cover a dab left behind on the background.
        pm.BrushPreviewPoint(strokefixture::point(x0, y0, 2.0f), true);  // the hover before the press
        document.beforePaint();
        pm.BeginBrushStroke();
        // Nine points, both ends included. For the first stroke x runs 6, 7.5, 9 and so on up to
        // 18.
        for (int i = 0; i <= 8; ++i)
            pm.AddBrushStrokePoint(strokefixture::point(x0 + (x1 - x0) * float(i) / 8.0f,
                                                        y0 + (y1 - y0) * float(i) / 8.0f, 2.0f));
        pm.EndBrushStroke();
        document.storeCurrentFrame();
    };
    // Frame 1's stroke across the top left, frame 2's across the bottom right.
    stroke(6, 6, 18, 8);
    document.goToFrame(2);
    // If frame 2 already had a keyframe, its hover would not fall on the stack that the frames
    // share and the checks below would prove less.
    ASSERT_FALSE(document.isKeyframe(2));
    stroke(30, 24, 42, 26);
    ASSERT_TRUE(document.isKeyframe(2));

    // Inked: unlike the paper at the top right corner, which no stroke comes near. Frame 1's stroke (its
    // dabs reach 2 px and a soft edge beyond the line) and both hovers lie in the top left quarter.
    const auto inked = [](ilImage* image, const char* what, bool ownStroke) {
        ASSERT_NE(image, nullptr) << what;
        image->validate();
        const std::vector<uint8_t> px = tifftest::pixelsOf(image, 0, 0, 48, 32);
        // Four bytes per pixel in rows of 48, so the paper sample at (47, 0) starts at byte 188.
        const auto at = [&](int32_t x, int32_t y) { return &px[(size_t(y) * 48 + size_t(x)) * 4]; };
        int firstQuarter = 0, rest = 0;
        // A pixel that differs from the paper in any of its four bytes is counted in one of two
        // places. One at (10, 7) on frame 1's stroke goes to firstQuarter, one at (36, 25) on
        // frame 2's stroke goes to rest.
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 48; ++x)
                if (!std::equal(at(x, y), at(x, y) + 4, at(47, 0)))
                    ++(x < 24 && y < 16 ? firstQuarter : rest);
        EXPECT_EQ(firstQuarter, 0) << what << ": pixels of frame 1's stroke or of a hover";
        // This works in both directions: frame 2 must show its own stroke, so an empty picture
        // fails, and the background must show none.
        EXPECT_EQ(rest > 0, ownStroke) << what;
    };
    // The export call takes a position in the frame list, not a frame number, so the number is
    // looked up first. A number that is not in the list gives -1.
    const auto position = [&](uint32_t n) {
        for (int32_t i = 0; i < document.frameList().FrameCount(); ++i)
            if (document.frameList().FrameAt(i)->GetFrameNumber() == n)
                return i;
        return -1;
    };
    inked(document.frameList().GetFrameExportImageAt(position(2)).get(), "frame 2 exported", true);
    inked(document.backgroundFrameCompositeImage().get(), "the background, never painted", false);
    // Leaving the frame and coming back must not bring the foreign pixels in either, so the same
    // picture is checked a second time.
    document.goToFrame(1);
    document.goToFrame(2);
    inked(document.frameList().GetFrameExportImageAt(position(2)).get(), "frame 2 after going to frame 1 and back",
          true);
}

TEST_F(FlipbookDocumentTest, TheCommandsSeeTheBackgroundEditNotAScrubOfTheFrameList) {
    TpFlipbookDocument& document = flipbook();
    // The commands know the document only through this base type, so the question is asked through
    // it as well.
    const TpAnimDocument& seen = document;
    document.beginTimelinePreview();
    EXPECT_FALSE(seen.isEditingBackground()) << "a scrub of the frame list refuses no frame command";
    document.endTimelinePreview();
    document.setEditBackground(true);
    EXPECT_TRUE(seen.isEditingBackground());
    document.setEditBackground(false);
    EXPECT_FALSE(seen.isEditingBackground());
}

TEST_F(FlipbookDocumentTest, KeyframeEditsAreRecordedForUndo) {
    TpFlipbookDocument& document = flipbook();
    // Starts from an empty history, so that the newest record after addKeyframe() can only be the
    // keyframe's.
    pm.ClearUndo();
    bool refresh = false;
    ASSERT_TRUE(document.addKeyframe(4));
    ASSERT_NE(strokefixture::newestRecord(), nullptr);
    // The handle is kept because the same record is first undone and then redone by it.
    int handle = strokefixture::newestRecord()->GetUndoHandle();
    ASSERT_TRUE(strokefixture::undoList().UndoByHandle(handle, &refresh));
    EXPECT_FALSE(document.isKeyframe(4));
    ASSERT_TRUE(strokefixture::undoList().RedoByHandle(handle, &refresh));
    EXPECT_TRUE(document.isKeyframe(4));

    document.setFrameCount(30);
    EXPECT_EQ(document.getFrameCount(), 30);
    handle = strokefixture::newestRecord()->GetUndoHandle();
    ASSERT_TRUE(strokefixture::undoList().UndoByHandle(handle, &refresh));
    // 12 is the length that flipbook() gives by default, so the undo restores the earlier count
    // and not merely some smaller one.
    EXPECT_EQ(document.getFrameCount(), 12);

    // Compared as a difference because the edits above have left entries of their own. Exactly one
    // more means that the automatic keyframe is a single undo step.
    const int32_t before = int32_t(strokefixture::undoList().GetEntries().size());
    document.goToFrame(6);
    document.beforePaint();
    EXPECT_EQ(int32_t(strokefixture::undoList().GetEntries().size()), before + 1) << "the automatic keyframe is undoable";
}

TEST_F(FlipbookDocumentTest, OnionSkinSettingsAreSharedByLaterFlipbooks) {
    {
        TpFlipbookDocument& first = flipbook();
        // The count is the length of the opacity list: 5 gives five entries of 0.2, while the next
        // side stays at its two.
        first.setOnionSkinPreviousCount(5);
        std::vector<float> previous, next;
        first.frameList().GetOnionSkinOpacities(previous, next);
        EXPECT_EQ(previous, std::vector<float>(5, 0.2f));
        EXPECT_EQ(next, std::vector<float>(2, 0.2f)) << "the other side keeps its list";
        // On and then off again, so the side ends up disabled with its two entries intact. The
        // later flipbook has to show both facts.
        first.setOnionSkinNext(true);
        first.setOnionSkinNext(false);
        EXPECT_EQ(first.onionSkinNextCount(), 2) << "turning a side off keeps its count";
        first.setOnionSkinPrevious(true);
        first.setOnionTintPrevious(true);
        first.setOnionColorPrevious(0xFF00FF00u);
    }
    // Neither set up nor loaded, so whatever it reports was taken over from the shared settings
    // when it was constructed.
    TpFlipbookDocument later;
    // Both start as the opposite of what is expected, so a getter that wrote nothing would fail
    // the test.
    bool previousOn = false, nextOn = true;
    later.frameList().GetOnionSkinEnabled(previousOn, nextOn);
    EXPECT_TRUE(previousOn);
    EXPECT_FALSE(nextOn);
    std::vector<float> previous, next;
    later.frameList().GetOnionSkinOpacities(previous, next);
    EXPECT_EQ(previous.size(), 5u);
    EXPECT_EQ(next.size(), 2u);
    EXPECT_EQ(later.onionSkinPreviousCount(), 5);
}

TEST_F(FlipbookDocumentTest, ExportsStillsGifAndVideoThroughThePrivateFolder) {
    TpFlipbookDocument& document = flipbook(48, 32, 12);
    // Drawings on frames 1, 3 and 5 leave 2, 4 and 6 without a keyframe; those go on showing the
    // drawing before them.
    drawFrame(document, 1, 3);
    drawFrame(document, 3, 11);
    drawFrame(document, 5, 19);

    const std::string gif = files.file("walk.gif");
    ASSERT_TRUE(exportTo(document, gif, 5, 1, 6));
    // Three drawings, each held for two frames at 12 per second.
    const std::string info = run("gifsicle --info '" + gif + "'");
    EXPECT_NE(info.find("3 images"), std::string::npos) << info;
    EXPECT_NE(info.find("logical screen 48x32"), std::string::npos) << info;
    // Two frames at 12 per second last 0.1667 s. GIF delays count in hundredths, and the fraction
    // is dropped, which leaves 0.16. grep -c counts the matching lines, so all three images must
    // carry that delay.
    EXPECT_EQ(tifftest::run("gifsicle --info '" + gif + "' | grep -c 'delay 0.16s'"), "3\n") << info;

    const std::string mp4 = files.file("walk.mp4");
    ASSERT_TRUE(exportTo(document, mp4, 4, 1, 6));
    // Video gets one picture per timeline frame, so the count is 6 where the GIF holds 3. ffprobe
    // prints the fields in its own order, with the rate ahead of the frame count, whatever the
    // order of the request.
    EXPECT_EQ(run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                  "stream=codec_name,width,height,nb_read_frames,r_frame_rate -of csv=p=0 '" +
                  mp4 + "'"),
              "h264,48,32,12/1,6\n");
    EXPECT_TRUE(listFolder(data.file("saving")).empty()) << "the temporary files went with their exports";

    ASSERT_TRUE(exportTo(document, files.file("still.png"), 0, 2, 3));
    // Stills go into a folder named after the file without its extension, and carry their timeline
    // number in three digits. Frame 2 is exported although it has no drawing of its own.
    EXPECT_EQ(listFolder(files.file("still")), (std::vector<std::string>{"still.002.png", "still.003.png"}));
    EXPECT_EQ(run("identify -format '%w %h %m\\n' '" + files.file("still/still.002.png") + "'"), "48 32 PNG\n");
}

TEST_F(FlipbookDocumentTest, ACancelledExportCountsAsDoneAndAFailedOneAsFailed) {
    TpFlipbookDocument& document = flipbook();
    // The user cancels before the body starts: the body sees a cancelled progress.
    TpThreadedTask::installRunner([](TpThreadedTaskWithProgress& body) {
        // Stands in for the usual runner: it cancels first and runs the body afterwards, then
        // hands back the state the body ended in.
        om::RefPtr<TpThreadedTask> task(new TpThreadedTask(body));
        task->progress().cancel();
        task->run();
        return int(task->progress().state());
    });
    const std::string gif = files.file("stopped.gif");
    // A cancel is the user's wish and not an error, so the result is true. Only cancelled() tells
    // it from a finished export.
    EXPECT_TRUE(exportTo(document, gif, 5, 1, 4));
    EXPECT_TRUE(document.cancelled());
    EXPECT_FALSE(doctest::listFolder(files.path()).size() > 0) << "nothing reaches the target";
    TpThreadedTask::installRunner(nullptr);

    // With the runner gone this export really runs, and it fails because the folder does not
    // exist. cancelled() has to read false again, or the failure would pass for the cancel before
    // it.
    EXPECT_FALSE(exportTo(document, files.file("missing/folder.gif"), 5, 1, 4));
    EXPECT_FALSE(document.cancelled());
    TpFileExportAction unnamed;
    EXPECT_FALSE(document.exportAnimation(unnamed));
    TpStillDocument still;
    EXPECT_FALSE(still.exportAnimation(unnamed)) << "a still document has nothing to export";
}

TEST_F(FlipbookDocumentTest, ASavedFlipbookReopensWithItsFrames) {
    TpFlipbookDocument& document = flipbook(48, 32, 20);
    drawFrame(document, 1, 5);
    drawFrame(document, 7, 9);
    const std::string path = files.file("book.qsan");
    ASSERT_TRUE(document.saveAs(wide(path))) << document.lastSaveProblem().asUTF8();
    // The expected picture is taken from the first flipbook after its save, by a lambda called on
    // the spot.
    const std::vector<uint8_t> seventh = [&] {
        document.goToFrame(7);
        return composite(document);
    }();

    // The zeros are unused because a path is given. The first flipbook stays open beside this one,
    // each in its own stack.
    TpFlipbookDocument& reopened = flipbook(0, 0, 0, path);
    ASSERT_TRUE(lastLoaded);
    // The file was saved with frame 7 current, so starting at frame 1 is a rule of opening and not
    // a leftover of the saved state.
    EXPECT_EQ(reopened.getCurrentFrame(), 1);
    EXPECT_EQ(reopened.getFrameCount(), 20);
    EXPECT_TRUE(reopened.isKeyframe(1));
    EXPECT_TRUE(reopened.isKeyframe(7));
    EXPECT_FALSE(reopened.isKeyframe(4));
    reopened.goToFrame(7);
    // Zero means every byte is equal. difference() answers 256 for empty or unequally sized lists,
    // so two missing pictures do not count as a match.
    EXPECT_EQ(difference(composite(reopened), seventh), 0);
}

// A flipbook whose save the archive refuses says why: here a frame that was left without any layer.
TEST_F(FlipbookDocumentTest, AFailedSaveSaysWhy) {
    TpFlipbookDocument& document = flipbook(48, 32, 20);
    drawFrame(document, 1, 5);
    drawFrame(document, 6, 9);
    // Frame 6 stays in the list as a keyframe while its stack is emptied, which is the state the
    // save refuses.
    pm.RemoveAllLayers(document.layerStackOfFrame(6));
    const std::string path = files.file("book.qsan");
    EXPECT_FALSE(document.saveAs(wide(path)));
    EXPECT_EQ(std::string(document.lastSaveProblem().asUTF8()), "The frame at 6 holds no layer.");
    // The refusal must leave nothing at the target path, not even a partial file.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
}

}  // namespace
