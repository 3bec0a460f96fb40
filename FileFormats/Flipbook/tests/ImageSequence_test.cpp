// The frame walk over frame ranges, and image sequences and stills checked with ImageMagick and cmp.

#include "FileFormats/Flipbook/FrameWalk.h"
#include "FlipbookTestSupport.h"

using namespace flipbooktest;

namespace {

// Opaque premultiplied colours, red in the low byte.
constexpr uint32_t kRed = 0xFF0000FFu;
// Green fills the second byte and alpha the top one, so an exported pixel of this colour reads
// "0,255,0,255" through pixelOf.
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFFFF0000u;

// The pixel at (x, y), y counted from the top as image files store it: "r,g,b,a" in 8 bits.
std::string pixelOf(const std::string& file, int x, int y) {
    // The crop leaves one pixel, which the txt: format prints as a header line and then a line
    // with the values in brackets. Turning alpha on makes an opaque file give four numbers too.
    const std::string text = run("convert " + quoted(file) + " -alpha on -crop 1x1+" + std::to_string(x) + "+" +
                                 std::to_string(y) + " -depth 8 txt:- 2>/dev/null");
    // The search for the bracket starts at the first line break, which skips the header. With no
    // line break both searches start at npos and find nothing.
    const size_t open = text.find('(', text.find('\n'));
    const size_t close = text.find(')', open);
    // Output without a bracketed value comes back whole, so a failed comparison prints what the
    // tool answered.
    return open == std::string::npos || close == std::string::npos ? text : text.substr(open + 1, close - open - 1);
}

// Compares bytes, not pictures: two encodings of the same pixels can differ. cmp answers 0 for
// equal files, 1 for different ones and more than 1 when a file can't be read, so a missing file
// counts as different.
bool sameFile(const std::string& a, const std::string& b) {
    // Starting at -1 keeps an unset status from being taken for a match.
    int status = -1;
    run("cmp -s " + quoted(a) + " " + quoted(b), &status);
    return status == 0;
}

// Tests draw frames first, then either ask walk for the choices or export through exportRange and
// look up the files with seq. The canvas is 24 by 16, as the expected sizes below show.
class ImageSequence : public Flipbook {
protected:
    // Frames at the numbers, each an opaque box of its own colour over the background's paper.
    void drawFrames(const std::vector<uint32_t>& numbers) {
        // The colour goes by position in the list, not by frame number: for {1, 5, 13} frame 1 is
        // red, 5 green and 13 blue. A fifth frame would be red again.
        const uint32_t colours[] = {kRed, kGreen, kBlue, 0xFF00FFFFu};
        for (size_t k = 0; k < numbers.size(); ++k) {
            const int32_t stack = list->CreateFrameLayerStack(document);
            // A failed ASSERT leaves only this helper, and the test that called it carries on.
            ASSERT_TRUE(list->AddFrame(numbers[k], stack, nullptr, false, false));
            // The tests probe two points: column 4, four rows above the bottom row, lies in this
            // box, and column 20, row 3 from the top, lies outside it.
            fillFrame(list->FindFrame(numbers[k]), 2, 2, 8, 6, colours[k % 4]);
        }
    }
    // The walk's choices over the range: "W<frame number>" for a write ("WB" the background), "R" a repeat.
    std::string walk(uint32_t first, uint32_t last) {
        // The walker is made for the first number of the range and then asked for each number in
        // rising order.
        omFrameWalk walker(*list, first);
        std::string out;
        for (uint32_t j = first; j <= last; ++j) {
            const omFrameWalk::Step step = walker.next(j);
            if (!out.empty()) {
                out += ' ';
            }
            // Repeat is looked at first. The step's frame is used only when something is to be
            // written, and written() is told of it then and not after a repeat.
            if (step.repeat) {
                out += 'R';
            } else if (step.frame == list->BackgroundFrame()) {
                out += "WB";
                walker.written(step.frame);
            } else {
                // This is the number of the frame shown, which can be lower or higher than j: with
                // a frame at 5, number 6 gives "W5", and so does number 3 when 5 is the first
                // drawn frame.
                out += "W" + std::to_string(step.frame->GetFrameNumber());
                walker.written(step.frame);
            }
        }
        return out;
    }
    // Calls the plug-in directly, without the image file manager. The tests use kind 0 for PNG
    // sequences and stills and kind 1 for PSD. A scale of 2 asks for 12 by 8 from the 24 by 16
    // canvas.
    bool exportRange(const std::string& file, int32_t first, int32_t last, int32_t kind,
                     omUtil::AsyncTaskProgress* progress = nullptr, bool withColour = true, int32_t scale = 1) {
        om::RefPtr<omImageSequenceFileIO> plugin(omImageSequenceFileIO::instance());
        omImageFileDescriptor d;
        d.fileName = wide(file);
        d.frameMode = true;
        // The descriptor gets a bare pointer; the fixture keeps owning the list during the write.
        d.frames = list.get();
        d.exportRange = omExportRange{first, last, kind};
        d.outputWidth = width / scale;
        d.outputHeight = height / scale;
        d.includeBackgroundColor = withColour;
        d.progress = progress;
        return plugin->write(d);
    }
    // Path of one file of a sequence: seq("late", 3) is late/late.003.png in the test folder. The
    // name must fit in 63 characters, as snprintf cuts off the rest.
    std::string seq(const std::string& base, int n, const char* extension = "png") {
        char name[64];
        std::snprintf(name, sizeof(name), "%s/%s.%03d.%s", base.c_str(), base.c_str(), n, extension);
        return folder.file(name);
    }
};

TEST(FramePicture, ScalingKeepsPixelsAtTheCanvasSizeAndResamplesOtherwise) {
    // Odd sides make the reduction uneven: 37 by 23 becomes 18 by 7, so no whole number of source
    // pixels falls on each target pixel.
    const int32_t w = 37, h = 23;
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (int32_t i = 0; i < w * h; ++i) {
        pixels[size_t(i)] = patternPixel(i % w, i / w, 3);
    }
    om::RefPtr<ilSmartImage> picture(new ilSmartImage(ilPixel()));
    picture->setTile(0, 0, 0, w, h, 1, pixels.data(), 0, 0, 0, w, h, 1, nullptr);
    struct Case {
        int32_t width, height;
    };
    // The sizes are 37 by 23, 74 by 46 and 18 by 7. Their widths all differ, so the width alone
    // tells the cases apart below.
    for (const Case& c : {Case{w, h}, Case{w * 2, h * 2}, Case{w / 2, h / 3}}) {
        om::RefPtr<ilSmartImage> scaled = omScaleFramePicture(picture.get(), w, h, c.width, c.height);
        ASSERT_TRUE(scaled) << c.width;
        std::vector<uint32_t> got(size_t(c.width) * size_t(c.height));
        scaled->getTile(0, 0, 0, c.width, c.height, 1, got.data(), 0, 0, 0, c.width, c.height, 1, nullptr);
        if (c.width == w) {
            EXPECT_EQ(got, pixels) << "the canvas size keeps every pixel";
        } else {
            // Enlarged twice, a pixel's colour lands on its block; reduced, the picture still fills the size.
            const int32_t sx = c.width / 2, sy = c.height / 2;
            // Looks at the alpha of the middle pixel, (37, 23) in the enlarged picture, so a
            // result that was left empty there fails.
            EXPECT_NE(got[size_t(sy) * size_t(c.width) + size_t(sx)] >> 24, 0u) << c.width;
            ilTile bounds;
            // The data must reach across the whole asked size, not just the part the source
            // covered before scaling.
            scaled->getDataBounds(bounds);
            EXPECT_GE(bounds.nx, c.width) << c.width;
            EXPECT_GE(bounds.ny, c.height) << c.width;
        }
    }
    // Reads the source again after all three scalings, as they share one picture.
    uint32_t first = 0;
    picture->getTile(0, 0, 0, 1, 1, 1, &first, 0, 0, 0, 1, 1, 1, nullptr);
    EXPECT_EQ(first, pixels[0]) << "the picture itself is left as it was";
}

TEST_F(ImageSequence, TheFrameWalkShowsTheLastDrawnFrameAtOrBeforeEachNumber) {
    // Must run before any frame is drawn. The background is written once and then repeated like a
    // frame.
    EXPECT_EQ(walk(1, 4), "WB R R R") << "an empty list shows the background";
    drawFrames({1, 5, 13});
    EXPECT_EQ(walk(1, 24), "W1 R R R W5 R R R R R R R W13 R R R R R R R R R R R");
    // A range can start between frames: 6 has no frame of its own, so the first file is written
    // from frame 5 and the next write comes at 13.
    EXPECT_EQ(walk(6, 14), "W5 R R R R R R W13 R");
    EXPECT_EQ(walk(13, 13), "W13");
}

TEST_F(ImageSequence, ARangeBeforeTheFirstDrawnFrameStartsWithIt) {
    drawFrames({5});
    // Numbers 3 and 4 have nothing before them and show frame 5 rather than the background.
    // Reaching 5 itself then brings no new write, so one write serves all eight numbers.
    EXPECT_EQ(walk(3, 10), "W5 R R R R R R R");
    const std::string base = "late";
    ASSERT_TRUE(exportRange(folder.file(base + ".png"), 3, 10, 0));
    std::vector<std::string> names;
    for (int n = 3; n <= 10; ++n) {
        // Builds the three-digit names by hand, without seq: late.003.png up to late.010.png. The
        // two prefixes cover numbers below 100.
        names.push_back(base + "." + (n < 10 ? "00" : "0") + std::to_string(n) + ".png");
        if (n > 3) {
            EXPECT_TRUE(sameFile(seq(base, n), seq(base, 3))) << n;
        }
    }
    // Comparing the whole listing also catches an extra file, or numbering that starts at 1
    // instead of 3.
    EXPECT_EQ(listFolder(folder.file(base)), names);
    // Frames are drawn with y counted from the bottom and files are read from the top. Row 4 from
    // the bottom is row 16 - 1 - 4 = 11 in the file.
    EXPECT_EQ(pixelOf(seq(base, 3), 4, height - 1 - 4), "255,0,0,255") << "frame 5's red box";
}

TEST_F(ImageSequence, APngSequenceCopiesTheFileOfEveryRepeat) {
    drawFrames({1, 5, 13});
    omUtil::AsyncTaskProgress progress;
    ASSERT_TRUE(exportRange(folder.file("walk.png"), 1, 24, 0, &progress, true, 2));
    // Three files are encoded and 21 are repeats, yet the progress has to end at 1.
    EXPECT_FLOAT_EQ(progress.fraction(), 1.0f);
    EXPECT_EQ(listFolder(folder.file("walk")).size(), 24u);
    for (int n = 1; n <= 24; ++n) {
        // The number whose file was written first with the same picture: 1 for 1 to 4, 5 for 5 to
        // 12, and 13 for 13 to 24.
        const int source = n < 5 ? 1 : n < 13 ? 5 : 13;
        if (n != source) {
            EXPECT_TRUE(sameFile(seq("walk", n), seq("walk", source))) << n;
        }
    }
    // Without this, a sequence of 24 equal files would pass the loop above.
    EXPECT_FALSE(sameFile(seq("walk", 1), seq("walk", 5)));
    // Every file a PNG at the output size.
    const std::string sizes = run("identify -format '%m %wx%h\\n' " + quoted(folder.file("walk")) + "/*.png");
    std::string expected;
    for (int n = 0; n < 24; ++n) {
        expected += "PNG 12x8\n";
    }
    EXPECT_EQ(sizes, expected);
    // The typed extension is dropped and the name serves for both folder and file. Three digits
    // are the least, so 1000 keeps all four.
    EXPECT_EQ(omImageSequenceFileIO::sequenceFile(u"/x/walk.png", 1000, "png"), omString::IString(u"/x/walk/walk.1000.png"));
    // A name without a folder is placed under the current one.
    EXPECT_EQ(omImageSequenceFileIO::sequenceFile(u"walk", 7, "psd"), omString::IString(u"./walk/walk.007.psd"));
}

TEST_F(ImageSequence, ProgressCountsFromTheStartOfTheRange) {
    // Keeps each reported value and passes it on to the base class, so the task's own state is
    // still updated.
    struct Recorder : omUtil::AsyncTaskProgress {
        std::vector<float> values;
        void setFraction(float fraction) override {
            values.push_back(fraction);
            omUtil::AsyncTaskProgress::setFraction(fraction);
        }
    } progress;
    drawFrames({1});
    ASSERT_TRUE(exportRange(folder.file("steps.png"), 3, 10, 0, &progress));
    // The range 3 to 10 holds eight numbers, and repeats report as well as writes. The values run
    // from 1/8 = 0.125 to 1, although only one frame is drawn.
    ASSERT_EQ(progress.values.size(), 8u);
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_FLOAT_EQ(progress.values[k], float(k + 1) / 8.0f) << k;
    }
    // The assertion stops the test before detail() is used without a detail behind it.
    ASSERT_TRUE(progress.hasDetail());
    EXPECT_EQ(progress.detail()->count, 8);
}

TEST_F(ImageSequence, UncoveredAreasShowTheBackgroundColourOnlyWhereTheDocumentShowsIt) {
    // The background stack holds nothing opaque: what shows where no frame covers is its colour, or nothing.
    pm.RemoveAllLayers(document);
    // One pixel in the corner keeps the background stack from being empty while leaving the probed
    // points uncovered.
    addPatternLayer(document, 0, 0, 1, 1, 1, u"speck");
    list->SetBackgroundColor(PaintColor{0, 0, 1, 1}, true, false);
    drawFrames({1});
    ASSERT_TRUE(exportRange(folder.file("shown.png"), 1, 2, 0, nullptr, true));
    EXPECT_EQ(pixelOf(seq("shown", 1), 20, 3), "0,0,255,255");
    list->SetBackgroundVisible(false, false);
    // The first export composited with the blue showing. The caches and the background's own
    // composite are dropped so that the second one has to be built with the colour hidden.
    list->DropDisplayCaches();
    list->BackgroundFrame()->compositeImage.reset();
    ASSERT_TRUE(exportRange(folder.file("hidden.png"), 1, 2, 0, nullptr, true));
    // The export still asks for the background colour, but the document hides it, and that
    // decides.
    EXPECT_EQ(pixelOf(seq("hidden", 1), 20, 3), "0,0,0,0");
    EXPECT_EQ(pixelOf(seq("hidden", 1), 4, height - 1 - 4), "255,0,0,255");
}

// Every exported frame is composited from its own stack: a half-transparent band over an empty, hidden
// background comes out at alpha 128 (no ghost of another frame under it), and over opaque white paper
// it comes out opaque and exact.
TEST_F(ImageSequence, EveryFrameIsCompositedFromItsOwnStackOnly) {
    pm.RemoveAllLayers(document);
    addPatternLayer(document, 0, 0, 1, 1, 1, u"speck");
    list->SetBackgroundColor(PaintColor{1, 1, 1, 1}, false, false);
    constexpr uint32_t kHalfRed = 0x80000080u;  // premultiplied red at alpha 128
    // Both frames have the same band in the same place. If one lay under the other, the alpha
    // would rise from 128 to about 192, and the checks below would see it.
    for (uint32_t n : {1u, 5u}) {
        const int32_t stack = list->CreateFrameLayerStack(document);
        ASSERT_TRUE(list->AddFrame(n, stack, nullptr, false, false));
        fillFrame(list->FindFrame(n), 2, 2, 8, 6, kHalfRed);
    }
    // Frame 5 is the one drawn last and shown.
    list->GoToFrame(5, false, false, false, list->FindFrame(5)->GetLayerStackIndex(), -2, false, false);
    // Composites are made before the export, while frame 5 is the current one, so a left-over
    // picture would show up in the files.
    refreshComposites();
    ASSERT_TRUE(exportRange(folder.file("band.png"), 1, 5, 0, nullptr, true));
    for (int n : {1, 5}) {
        SCOPED_TRACE(n);
        // PNG stores colour without the alpha multiplied in, so premultiplied red 128 at alpha 128
        // becomes 128 / 128 * 255 = 255.
        EXPECT_EQ(pixelOf(seq("band", n), 4, height - 1 - 4), "255,0,0,128");
        EXPECT_EQ(pixelOf(seq("band", n), 20, 3), "0,0,0,0");
    }
    list->SetBackgroundVisible(true, false);
    // The same frames are exported again over white, so pictures made with the background hidden
    // must not be reused.
    list->DropDisplayCaches();
    ASSERT_TRUE(exportRange(folder.file("paper.png"), 1, 5, 0, nullptr, true));
    for (int n : {1, 5}) {
        SCOPED_TRACE(n);
        // White shows through by 255 - 128 = 127: red is 128 + 127 = 255, and green and blue are 0
        // + 127.
        EXPECT_EQ(pixelOf(seq("paper", n), 4, height - 1 - 4), "255,127,127,255");
        EXPECT_EQ(pixelOf(seq("paper", n), 20, 3), "255,255,255,255");
    }
}

TEST_F(ImageSequence, AStillIsEncodedAsItsNameSays) {
    drawFrames({1, 5});
    struct Case {
        const char* name;
        const char* format;
    };
    // The extension picks the encoder whatever its case. The format names are the ones identify
    // prints.
    for (const Case& c : {Case{"still.png", "PNG"}, Case{"still.jpg", "JPEG"}, Case{"still.JPEG", "JPEG"},
                          Case{"still.bmp", "BMP3"}}) {
        SCOPED_TRACE(c.name);
        // A range of one number writes to the given name itself, with no folder and no number. The
        // scale of 2 asks for 12 by 8, which a still does not follow.
        ASSERT_TRUE(exportRange(folder.file(c.name), 7, 7, 0, nullptr, true, 2));
        EXPECT_EQ(run("identify -format '%m %wx%h' " + quoted(folder.file(c.name))),
                  std::string(c.format) + " 24x16") << "a still keeps the canvas size";
    }
    EXPECT_EQ(pixelOf(folder.file("still.png"), 4, height - 1 - 4), "0,255,0,255") << "frame 5 shows at 7";
}

TEST_F(ImageSequence, APsdSequenceWritesEveryNumberThroughThePsdPlugin) {
    drawFrames({1, 5, 13});
    RecordingPsdPlugin& psd = RecordingPsdPlugin::instance();
    // The recording plug-in is one shared instance, so writes from an earlier test have to be
    // cleared before counting.
    psd.writes.clear();
    ASSERT_TRUE(exportRange(folder.file("layers.psd"), 1, 24, 1));
    // Unlike a PNG sequence, repeats are not copied: three drawn frames still give 24 separate
    // writes, each for a range of one number.
    ASSERT_EQ(psd.writes.size(), 24u);
    for (int n = 1; n <= 24; ++n) {
        const RecordingPsdPlugin::Write& w = psd.writes[size_t(n - 1)];
        EXPECT_EQ(w.fileName, seq("layers", n, "psd"));
        EXPECT_EQ(w.range.firstFrame, n);
        EXPECT_EQ(w.range.lastFrame, n);
        // exportRange sets no format tag, so the sequence has to fill it in for the PSD plug-in.
        EXPECT_EQ(w.formatTag, "PSD");
        EXPECT_TRUE(w.frameMode);
        EXPECT_EQ(w.imageWidth, width);
        EXPECT_GT(w.progressShare, 0.0f);
    }
    EXPECT_EQ(readBytes(seq("layers", 24, "psd")), "psd 24\n");
}

TEST_F(ImageSequence, APsdSequenceOfOneFrameIsThatFramesPsdFile) {
    drawFrames({1, 5});
    RecordingPsdPlugin& psd = RecordingPsdPlugin::instance();
    psd.writes.clear();
    ASSERT_TRUE(exportRange(folder.file("one.psd"), 7, 7, 1));
    // Checked with ASSERT because the lines below index the first write.
    ASSERT_EQ(psd.writes.size(), 1u);
    // As with a still, one number goes to the chosen name and not into a numbered folder. Kind 1
    // alone sends it to the PSD plug-in.
    EXPECT_EQ(psd.writes[0].fileName, folder.file("one.psd"));
    EXPECT_EQ(psd.writes[0].range.firstFrame, 7);
    EXPECT_EQ(psd.writes[0].formatTag, "PSD");
    EXPECT_EQ(readBytes(folder.file("one.psd")), "psd 7\n") << "no PNG data in a .psd file";
}

TEST_F(ImageSequence, FiltersExtensionsAndRefusals) {
    om::RefPtr<omImageSequenceFileIO> plugin(omImageSequenceFileIO::instance());
    // Each range is first, last and kind. The still and the PNG sequence share kind 0 and differ
    // only in whether first equals last.
    const omExportRange still{4, 4, 0}, png{1, 9, 0}, psd{1, 9, 1}, video{1, 9, 4};
    EXPECT_EQ(plugin->exportFilterCount(still), 3);
    EXPECT_EQ(plugin->exportFilter(still, 1), omString::IString(u"JPEG Files (*.jpg,*.jpeg,*.jpe)|*.jpg;*.jpeg;*.jpe|"));
    EXPECT_EQ(plugin->exportFilterCount(png), 1);
    // The index lies past the single filter, and the PNG filter is still given.
    EXPECT_EQ(plugin->exportFilter(png, 5), omString::IString(u"PNG Sequence (*.png)|*.png|"));
    EXPECT_EQ(plugin->exportFilter(psd, 0), omString::IString(u"PSD Sequence(*.psd)|*.psd|"));
    EXPECT_EQ(plugin->exportFilterCount(video), 0);
    for (const char* e : {".png", ".JPG", ".jpeg", ".bmp"}) {
        EXPECT_TRUE(plugin->acceptsExportExtension(e, still)) << e;
    }
    EXPECT_FALSE(plugin->acceptsExportExtension(".jpe", still));
    EXPECT_TRUE(plugin->acceptsExportExtension(".PSD", png)) << "the kind alone decides what is written";
    EXPECT_FALSE(plugin->acceptsExportExtension(".gif", png));
    // Both answers are false although write() works for frame exports: general reading and writing
    // of images is not offered.
    EXPECT_FALSE(plugin->canRead());
    EXPECT_FALSE(plugin->canWrite());

    drawFrames({1});
    // A last number below the first is refused rather than swapped.
    EXPECT_FALSE(exportRange(folder.file("backwards.png"), 9, 3, 0));
    EXPECT_FALSE(exportRange(folder.file("gif.png"), 1, 3, 5)) << "no sequence of another kind";
    om::RefPtr<omImageSequenceFileIO> again(omImageSequenceFileIO::instance());
    omImageFileDescriptor d;
    d.fileName = wide(folder.file("plain.png"));
    d.frames = list.get();
    // The range and kind would do for a PNG sequence, but frameMode is not set.
    d.exportRange = omExportRange{1, 3, 0};
    EXPECT_FALSE(again->write(d)) << "frame mode is required";
}

TEST_F(ImageSequence, TheImageFileManagerRoutesAFrameExportToTheSequence) {
    drawFrames({1, 2});
    omImageFileDescriptor d;
    d.fileName = wide(folder.file("routed.png"));
    // The tag is taken from the file name, so the name has to be set first.
    d.formatTag = omImageFileManager::formatTagOf(d.fileName);
    d.frameMode = true;
    d.frames = list.get();
    d.exportRange = omExportRange{1, 3, 0};
    d.outputWidth = width;
    d.outputHeight = height;
    // Goes through the manager, which must find the sequence plug-in by itself. Number 3 has no
    // frame and still gets its file.
    ASSERT_TRUE(winImageFileManager()->write(d));
    EXPECT_EQ(listFolder(folder.file("routed")),
              (std::vector<std::string>{"routed.001.png", "routed.002.png", "routed.003.png"}));
}

}  // namespace
