// Video and animated-GIF export: the manager's routing, the plug-in's calls to its exporter, and the
// files the exporters write, read back by ffprobe, ffmpeg and gifsicle.

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "FileFormats/Flipbook/AnimationFileManager.h"
#include "FileFormats/Flipbook/WinAnimatedImageExporter.h"
#include "FileFormats/Flipbook/WinVideoExporter.h"
#include "FlipbookTestSupport.h"

using namespace flipbooktest;

namespace {

// Pixels are packed with red in the low byte and alpha in the high one, so 0xFF0000FF is opaque
// red and 0xFFFF0000 would be blue.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFF0000FFu;

// The exporter calls of one export, and the pictures it was given.
class RecordingExporter : public omAnimationExporter {
public:
    // Only the part after the last slash is logged, so the expected strings do not depend on the
    // temporary folder's name. Without a slash, rfind gives npos, and adding 1 wraps to 0, which
    // keeps the whole path.
    bool open(const omString::IString& path, const omImageSizeRecord& size, int32_t fps, int32_t count) override {
        calls += "open(" + std::string(path.asUTF8()).substr(std::string(path.asUTF8()).rfind('/') + 1) + "," +
                 std::to_string(size.width) + "x" + std::to_string(size.height) + "," + std::to_string(fps) + "," +
                 std::to_string(count) + ") ";
        return true;
    }
    bool begin() override {
        calls += "begin ";
        return true;
    }
    bool finish() override {
        calls += "finish";
        return true;
    }
    bool addFrame(ilImage* image) override {
        calls += "add ";
        std::vector<uint32_t> pixels(size_t(image->getWidth()) * size_t(image->getHeight()));
        // The pixels are copied out during the call, so a picture can be checked after the export
        // even if the caller reuses or frees its image.
        image->getTile(0, 0, 0, image->getWidth(), image->getHeight(), 1, pixels.data(), 0, 0, 0, image->getWidth(),
                       image->getHeight(), 1, nullptr);
        pictures.push_back(std::move(pixels));
        return true;
    }
    bool repeatFrame() override {
        calls += "repeat ";
        return true;
    }
    void setLoop(bool loop) override { calls += std::string("setLoop(") + (loop ? "on" : "off") + ") "; }

    std::string calls;
    std::vector<std::vector<uint32_t>> pictures;
};

// Puts the recorder in place of the exporter that the plug-in would pick, so write runs its real
// frame loop but no file is encoded.
class RecordingPlugin : public omWinAnimationFileIO {
public:
    RecordingExporter recorder;

protected:
    omAnimationExporter* exporter() override { return &recorder; }
};

class AnimationExport : public Flipbook {
protected:
    void SetUp() override {
        Flipbook::SetUp();
        // Nothing of the background shows: its layer is empty and its colour hidden.
        pm.RemoveAllLayers(document);
        addPatternLayer(document, 0, 0, 1, 1, 1, u"speck");
        pm.SetBackgroundVisible(false, document, false);
    }
    // Gives each number its own stack with the left half of the canvas painted. The right half
    // stays transparent, and the tests rely on it coming out white. Set the canvas with configure
    // first, since width and height are read here.
    void drawFrames(const std::vector<uint32_t>& numbers, uint32_t colour = kRed) {
        for (uint32_t n : numbers) {
            const int32_t stack = list->CreateFrameLayerStack(document);
            ASSERT_TRUE(list->AddFrame(n, stack, nullptr, false, false));
            fillFrame(list->FindFrame(n), 0, 0, width / 2, height, colour);
        }
    }
    // A width or height of 0 means the canvas size. The descriptor gets a bare pointer to the
    // fixture's frame list, so it must not be used after TearDown resets that list.
    void describe(omImageFileDescriptor& d, const std::string& file, int32_t first, int32_t last, int32_t w = 0,
                  int32_t h = 0) {
        d.fileName = wide(file);
        d.formatTag = omImageFileManager::formatTagOf(d.fileName);
        d.frameMode = true;
        d.frames = list.get();
        // The third field stays 4, the value that brings up the MP4 filter in the routing test,
        // even for .gif and .wmv targets. Those exports still get their own format, so the file
        // name decides.
        d.exportRange = omExportRange{first, last, 4};
        d.outputWidth = w > 0 ? w : width;
        d.outputHeight = h > 0 ? h : height;
        d.frameRate = fps;
    }
    // Runs the full path through the shared manager, which finds the plug-in and its exporter from
    // the file name.
    bool exportTo(const std::string& file, int32_t first, int32_t last, int32_t w = 0, int32_t h = 0,
                  bool loop = true) {
        omImageFileDescriptor d;
        describe(d, file, first, last, w, h);
        d.loopPlayback = loop;
        return omAnimationFileManager::createInstance()->write(d);
    }
    // With -count_frames ffprobe decodes the stream, so nb_read_frames is a real count and not a
    // header value. The key=value lines come in ffprobe's own order, not the order of the entries
    // asked for, and expected strings must follow that.
    std::string probe(const std::string& file, const std::string& entries) {
        return run("ffprobe -v error -count_frames -select_streams v:0 -show_entries " + entries +
                   " -of default=noprint_wrappers=1 " + quoted(file));
    }
    // The delays (hundredths) and whether the loop extension is there, as gifsicle reads the file.
    std::vector<int> gifDelays(const std::string& file, bool& loops, int& images) {
        const std::string info = run("gifsicle --info " + quoted(file));
        loops = info.find("loop forever") != std::string::npos;
        std::smatch match;
        // An image count of -1 means that gifsicle printed no count, for instance because it could
        // not read the file, which keeps that case apart from a real number.
        images = std::regex_search(info, match, std::regex("(\\d+) images?")) ? std::stoi(match[1]) : -1;
        std::vector<int> delays;
        const std::regex delay("delay (\\d+)\\.(\\d\\d)s");
        for (auto it = std::sregex_iterator(info.begin(), info.end(), delay); it != std::sregex_iterator(); ++it) {
            // "delay 0.16s" gives 0 * 100 + 16 = 16. An image for which gifsicle prints no delay
            // adds no entry, so the vector can be shorter than the image count.
            delays.push_back(std::stoi((*it)[1]) * 100 + std::stoi((*it)[2]));
        }
        return delays;
    }
};

TEST_F(AnimationExport, TheManagerRoutesByExtension) {
    omAnimationFileManager* manager = omAnimationFileManager::createInstance();
    EXPECT_EQ(animationFileManager(), manager);
    struct Tag {
        const char16_t* name;
        const char* tag;
    };
    // The match ignores case and looks at the last path component only: "/dir.mp4/plain" has its
    // dot in the folder name and gets no tag. A .gif gets none either, though it can be exported.
    for (const Tag& t : {Tag{u"a.mov", "MOV"}, Tag{u"/x/A.WMV", "WMV"}, Tag{u"b.Mp4", "MP4"}, Tag{u"c.gif", ""},
                         Tag{u"/dir.mp4/plain", ""}, Tag{u"none", ""}}) {
        EXPECT_EQ(std::string(manager->formatTag(t.name).c_str()), t.tag) << omString::IString(t.name).asUTF8();
    }
    omImageFileDescriptor d;
    // With an empty format tag the extension falls back to .wmv, while a GIF tag is turned into
    // its own extension.
    EXPECT_EQ(std::string(manager->exportExtension(d).c_str()), ".wmv") << "mp4 and wmv have no image format tag";
    d.formatTag = omString::CString("GIF");
    EXPECT_EQ(std::string(manager->exportExtension(d).c_str()), ".gif");
    // These general queries answer no even for formats the export can produce, so they cannot be
    // used to find out whether write will take a file.
    EXPECT_FALSE(manager->canWriteExtension("gif"));
    EXPECT_FALSE(manager->canReadExtension("mp4"));

    ASSERT_EQ(manager->pluginCount(), 1);
    omAnimationFileIO* plugin = manager->pluginAt(0);
    EXPECT_EQ(manager->pluginAt(1), nullptr);
    // The third field selects the file type: 3 for WMV, 4 for MP4, 5 for GIF. With 0 the plug-in
    // offers no filter.
    const omExportRange wmv{1, 9, 3}, mp4{1, 9, 4}, gif{1, 9, 5}, png{1, 9, 0};
    EXPECT_EQ(plugin->exportFilter(wmv, 0), omString::IString(u"Windows Video Files (*.wmv)|*.wmv|"));
    // Index 7 lies beyond the single filter and still gives the MP4 text, so the type in the range
    // decides and not the index.
    EXPECT_EQ(plugin->exportFilter(mp4, 7), omString::IString(u"MP4 Video Files (*.mp4)|*.mp4|"));
    EXPECT_EQ(plugin->exportFilter(gif, 0), omString::IString(u"Animated GIF Files (*.gif)|*.gif|"));
    EXPECT_EQ(plugin->exportFilterCount(gif), 1);
    EXPECT_EQ(plugin->exportFilterCount(png), 0);
    // The range passed here has type 0, for which there is no filter, yet the extensions are
    // accepted: the answer rests on the extension alone, in upper or lower case.
    for (const char* e : {".wmv", ".MP4", ".Gif"}) {
        EXPECT_TRUE(plugin->acceptsExportExtension(e, png)) << e;
    }
    EXPECT_FALSE(plugin->acceptsExportExtension(".mov", png));
    plugin->selectExporter(".GIF");
    EXPECT_EQ(plugin->exporterKind(), omAnimationFileIO::kAnimatedImageExporter);
    plugin->selectExporter(".wmv");
    EXPECT_EQ(plugin->exporterKind(), omAnimationFileIO::kVideoExporter);
    // An unknown extension clears the earlier choice instead of keeping it. The GIF export further
    // down still succeeds after this, because write selects the exporter again for its own file.
    plugin->selectExporter(".avi");
    EXPECT_EQ(plugin->exporterKind(), omAnimationFileIO::kNoExporter);

    drawFrames({1});
    omImageFileDescriptor unframed;
    describe(unframed, folder.file("no.gif"), 1, 2);
    // Without frame mode the manager refuses the export even though the extension is one it
    // handles.
    unframed.frameMode = false;
    EXPECT_FALSE(manager->write(unframed));
    omImageFileDescriptor other;
    describe(other, folder.file("still.png"), 1, 2);
    EXPECT_FALSE(manager->write(other)) << "no plug-in takes .png";
    omImageFileDescriptor capitals;
    describe(capitals, folder.file("LOUD.GIF"), 1, 2);
    ASSERT_TRUE(manager->write(capitals));
    // After a write the descriptor names the plug-in that took it. The identify check then looks
    // at the file's content, so a wrong format under a .GIF name would show.
    EXPECT_EQ(capitals.animationPlugin, plugin);
    EXPECT_EQ(run("identify -format '%m ' " + quoted(folder.file("LOUD.GIF"))), "GIF ");
}

TEST_F(AnimationExport, ThePluginCallsItsExporterOncePerFrameNumber) {
    configure(width, height, 10, 24);
    drawFrames({1, 3});
    RecordingPlugin plugin;
    // The plug-in is reference counted but lives on the stack. This extra reference keeps the
    // count above zero, so matched retains and releases during write never try to delete it.
    plugin.retain();
    omImageFileDescriptor d;
    describe(d, folder.file("calls.mp4"), 1, 4);
    d.loopPlayback = false;
    EXPECT_TRUE(plugin.write(d));
    // Numbers 1 to 4 with drawings at 1 and 3 give add, repeat, add, repeat: a number without its
    // own drawing holds the one before. The loop setting has to reach the exporter before open.
    EXPECT_EQ(plugin.recorder.calls, "setLoop(off) open(calls.mp4,24x16,24,2) begin add repeat add repeat finish");

    // Transparent areas show white; the frame's own pixels stay.
    ASSERT_EQ(plugin.recorder.pictures.size(), 2u);
    const std::vector<uint32_t>& first = plugin.recorder.pictures[0];
    // Row 2 is checked at column 2, inside the painted half (index 2 * 24 + 2 = 50), and at column
    // 22, inside the empty half (index 70).
    EXPECT_EQ(first[size_t(2) * size_t(width) + 2], kRed);
    EXPECT_EQ(first[size_t(2) * size_t(width) + size_t(width) - 2], 0xFFFFFFFFu);

    // A range of one frame number writes a one-frame file; one that ends before it starts writes nothing.
    plugin.recorder.calls.clear();
    describe(d, folder.file("one.mp4"), 3, 3);
    d.loopPlayback = true;
    EXPECT_TRUE(plugin.write(d));
    // The count given to open is 2 again although one picture follows. It matches the two drawings
    // in the flipbook, not the length of the range.
    EXPECT_EQ(plugin.recorder.calls, "setLoop(on) open(one.mp4,24x16,24,2) begin add finish");
    plugin.recorder.calls.clear();
    describe(d, folder.file("none.mp4"), 4, 3);
    EXPECT_FALSE(plugin.write(d));
    // A reversed range is refused before the exporter is touched; not even setLoop is called.
    EXPECT_EQ(plugin.recorder.calls, "");
    plugin.selectExporter(".avi");
    omWinAnimationFileIO none;
    none.retain();
    none.selectExporter(".avi");
    describe(d, folder.file("x.avi"), 1, 2);
    EXPECT_FALSE(none.write(d));
}

TEST_F(AnimationExport, Mp4VideoHasTheSizeFramesAndRateAsked) {
    configure(width, height, 24, 24);
    drawFrames({1, 5, 13});
    const std::string file = folder.file("walk.mp4");
    // Three drawings held over 24 numbers must give 24 samples. The odd size 641x481 is rounded up
    // to 642x482, and the tags tv and smpte170m stand for limited-range BT.601, matching the
    // values the converter writes.
    ASSERT_TRUE(exportTo(file, 1, 24, 641, 481));
    EXPECT_EQ(probe(file, "stream=codec_name,width,height,r_frame_rate,color_range,color_space,nb_read_frames:"
                          "format=format_name"),
              "codec_name=h264\nwidth=642\nheight=482\ncolor_range=tv\ncolor_space=smpte170m\nr_frame_rate=24/1\n"
              "nb_read_frames=24\nformat_name=mov,mp4,m4a,3gp,3g2,mj2\n");
    std::vector<std::string> leftovers = listFolder(folder.path());
    // The video is built under a temporary name that starts with a dot, so a dot file left in the
    // folder would mean that finish did not rename or remove it.
    EXPECT_EQ(std::count_if(leftovers.begin(), leftovers.end(), [](const std::string& n) { return n[0] == '.'; }), 0)
        << "no temporary file stays beside the video";
}

TEST_F(AnimationExport, WmvTakesTheAsfContainerWithH264) {
    fps = 25;
    configure(width, height, 6, 25);
    drawFrames({1, 4});
    const std::string file = folder.file("walk.wmv");
    // Numbers 1 to 3 show the first drawing and 4 to 6 the second, which makes six samples. The
    // 24x16 canvas is already even and keeps its size.
    ASSERT_TRUE(exportTo(file, 1, 6));
    EXPECT_EQ(probe(file, "stream=codec_name,width,height,nb_read_frames:format=format_name"),
              "codec_name=h264\nwidth=24\nheight=16\nnb_read_frames=6\nformat_name=asf\n");
}

// Guards the range tags. If a player took the studio-range values as full range, black would
// decode to about 16 and white to about 235, both outside the tolerance of 4.
TEST_F(AnimationExport, WhiteAndBlackDecodeAsWritten) {
    configure(32, 16, 4, 24);
    drawFrames({1}, kBlack);
    const std::string file = folder.file("bw.mp4");
    ASSERT_TRUE(exportTo(file, 1, 2, 32, 16));
    // The first frame decoded to RGB: black on the left half, white (the empty right half) on the right.
    const std::string rgb = run("ffmpeg -v error -i " + quoted(file) + " -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    // The lambda below indexes without a bounds check, so a short or failed decode has to stop the
    // test here.
    ASSERT_EQ(rgb.size(), size_t(32) * 16 * 3);
    // The cast to uint8_t matters where char is signed: a white byte would otherwise read as -1
    // instead of 255.
    auto at = [&](int x, int y, int c) { return int(uint8_t(rgb[(size_t(y) * 32 + size_t(x)) * 3 + size_t(c)])); };
    for (int c = 0; c < 3; ++c) {
        // Columns 3 and 28 lie well away from the edge at column 16, where lossy coding mixes the
        // two halves.
        EXPECT_NEAR(at(3, 8, c), 0, 4) << c;
        EXPECT_NEAR(at(28, 8, c), 255, 4) << c;
    }
}

TEST(VideoExporter, ConvertsToStudioRangeUYVY) {
    struct Case {
        std::vector<uint8_t> rgba;
        std::vector<uint8_t> uyvy;
    };
    // Bytes come out as U, Y of the left pixel, V, Y of the right. In the usual integer BT.601
    // form red's luma is ((66 * 255 + 128) >> 8) + 16 = 82 and blue's ((25 * 255 + 128) >> 8) + 16
    // = 41. Alpha plays no part: the odd-width case has alphas 0 and 9 and still gives plain black
    // and white.
    const std::vector<Case> cases = {
        {{255, 255, 255, 255, 255, 255, 255, 255}, {128, 235, 128, 235}},
        {{0, 0, 0, 255, 0, 0, 0, 255}, {128, 16, 128, 16}},
        // Red and blue share U = (90 + 240) / 2 and V = (240 + 110) / 2.
        {{255, 0, 0, 255, 0, 0, 255, 255}, {165, 82, 175, 41}},
        // An odd width: the last macro-pixel repeats the single pixel's Y.
        {{0, 0, 0, 255, 0, 0, 0, 0, 255, 255, 255, 9}, {128, 16, 128, 16, 128, 235, 128, 235}},
    };
    for (const Case& c : cases) {
        const int32_t w = int32_t(c.rgba.size() / 4);
        // The output row is as long as the even width, two bytes per pixel: a width of 3 needs 4 *
        // 2 = 8 bytes. A buffer sized by the odd width would be overrun.
        std::vector<uint8_t> out(size_t(omWinVideoExporter::roundUpToMultiple(w)) * 2, 0);
        omWinVideoExporter::convertToUYVY(c.rgba.data(), w, 1, out.data());
        EXPECT_EQ(out, c.uyvy) << w;
    }
    EXPECT_EQ(omWinVideoExporter::averageTimePerFrame(25), 400000);
    // 10,000,000 / 24 is 416,666.67, rounded to the nearest unit and not cut off. A rate of 0
    // gives 0 instead of a division by zero.
    EXPECT_EQ(omWinVideoExporter::averageTimePerFrame(24), 416667);
    EXPECT_EQ(omWinVideoExporter::averageTimePerFrame(0), 0);
}

TEST(VideoExporter, KeepsItsTimingAndRefusesOutOfOrderCalls) {
    omWinVideoExporter video;
    EXPECT_TRUE(video.finish()) << "a finish without begin releases nothing";
    EXPECT_FALSE(video.open(u"/nonexistent/x.mp4", omImageSizeRecord{8, 8, 1, 4}, 0, 1)) << "no frame rate";
    // Opening succeeds though the folder is missing, because open only takes the sizes and timing;
    // the path is first needed in begin.
    ASSERT_TRUE(video.open(u"/nonexistent/x.mp4", omImageSizeRecord{641, 481, 1, 4}, 24, 3));
    EXPECT_EQ(video.evenWidth(), 642);
    EXPECT_EQ(video.evenHeight(), 482);
    EXPECT_EQ(video.sampleDuration(), 416667);
    EXPECT_FALSE(video.isStarted());
    EXPECT_FALSE(video.begin()) << "the folder does not exist";
    // A failed begin still counts as started, so finish is called after it as well. It answers
    // true, and the same object can then be opened again.
    EXPECT_TRUE(video.isStarted());
    EXPECT_FALSE(video.repeatFrame()) << "no picture to repeat";
    EXPECT_TRUE(video.finish());

    TempFolder folder;
    const std::string file = folder.file("timed.mp4");
    ASSERT_TRUE(video.open(wide(file), omImageSizeRecord{16, 9, 1, 4}, 24, 3));
    ASSERT_TRUE(video.begin());
    // Repeating needs a picture added since this begin, so the first call of an export has to be
    // addFrame.
    EXPECT_FALSE(video.repeatFrame());
    om::RefPtr<ilKVMemoryImg> picture(new ilKVMemoryImg(16, 9, 1, 4, ilUChar, ilInterleaved));
    const uint32_t grey = 0xFF808080u;
    picture->fillTile(0, 0, 0, 16, 9, 1, &grey, nullptr, nullptr);
    om::RefPtr<ilKVMemoryImg> wrong(new ilKVMemoryImg(8, 8, 1, 4, ilUChar, ilInterleaved));
    EXPECT_FALSE(video.addFrame(wrong.get())) << "a picture of another size";
    for (int k = 0; k < 48; ++k) {
        // New pictures come at 0, 16 and 32, and the other 45 calls repeat them.
        ASSERT_TRUE(k % 16 == 0 ? video.addFrame(picture.get()) : video.repeatFrame()) << k;
    }
    // Each accepted call moves the time on by one sample: 48 * 416,667 = 20,000,016 units, about
    // two seconds. The refused calls above must not have moved it.
    EXPECT_EQ(video.nextSampleTime(), 48 * video.sampleDuration());
    ASSERT_TRUE(video.finish());
    EXPECT_EQ(run("ffprobe -v error -count_frames -show_entries stream=nb_read_frames,height -of csv=p=0 " +
                  quoted(file)),
              "10,48\n") << "an odd height is rounded up to even";
}

TEST_F(AnimationExport, GifDelaysFollowTheFramesAndTheLoopSetting) {
    configure(width, height, 24, 24);
    drawFrames({1, 5, 13});
    const std::string looping = folder.file("loop.gif");
    ASSERT_TRUE(exportTo(looping, 1, 24));
    bool loops = false;
    int images = 0;
    // The drawings are held for 4, 8 and 12 numbers. At 24 fps that is 16.67, 33.33 and 50
    // hundredths; the fraction is cut off, and the single-precision sum of twelve 1/24 steps ends
    // just under 0.5, hence 49.
    EXPECT_EQ(gifDelays(looping, loops, images), (std::vector<int>{16, 33, 49}));
    EXPECT_EQ(images, 3);
    EXPECT_TRUE(loops);
    const std::string once = folder.file("once.gif");
    ASSERT_TRUE(exportTo(once, 1, 24, 0, 0, false));
    EXPECT_EQ(gifDelays(once, loops, images), (std::vector<int>{16, 33, 49}));
    EXPECT_FALSE(loops) << "a single pass writes no loop extension";

    // Numbers that all show one drawing give one frame without a delay.
    const std::string still = folder.file("still.gif");
    // Numbers 6 to 12 all fall between the drawings at 5 and 13, so they all show drawing 5.
    ASSERT_TRUE(exportTo(still, 6, 12));
    EXPECT_TRUE(gifDelays(still, loops, images).empty());
    EXPECT_EQ(images, 1);
    EXPECT_EQ(run("identify -format '%wx%h ' " + quoted(still)), "24x16 ");
}

// A new export takes the mode the umask gives, a re-export keeps the file's own (never mkstemp's 0600).
TEST_F(AnimationExport, ExportsTakeTheUmaskAndKeepTheModeOfTheFileTheyReplace) {
    configure(width, height, 6, 24);
    drawFrames({1, 4});
    // The umask belongs to the whole process, so the old value is kept and put back at the end for
    // the tests that follow.
    const mode_t previous = umask(002);
    for (const char* name : {"modes.gif", "modes.mp4", "modes.wmv"}) {
        SCOPED_TRACE(name);
        const std::string file = folder.file(name);
        ASSERT_TRUE(exportTo(file, 1, 6));
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        // A new file gets 0666 without the bits of umask 002, which is 0664. The mask 07777 drops
        // the file-type bits that st_mode also carries.
        EXPECT_EQ(info.st_mode & 07777, 0664u);
        // 0640 differs from both the umask's 0664 and mkstemp's 0600, so the second export can
        // pass only by carrying over the mode of the file it replaces.
        ASSERT_EQ(chmod(file.c_str(), 0640), 0);
        ASSERT_TRUE(exportTo(file, 1, 6));
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
    }
    umask(previous);
}

TEST(AnimatedImageExporter, DelaysAreSinglePrecisionSumsTruncatedToHundredths) {
    // Each case: frames per second and how many numbers each picture is held.
    struct Case {
        int32_t fps;
        std::vector<int> holds;
        std::vector<int> delays;
    };
    // Exact arithmetic would give 50 for 12 numbers at 24 fps and 240 for 24 numbers at 10 fps.
    // Adding the rounded frame time step by step ends slightly below, so 49 and 239 are expected;
    // a change of precision or summing order would show here.
    const std::vector<Case> cases = {
        {24, {1, 3, 6, 12}, {4, 12, 25, 49}},
        {10, {1, 24}, {10, 239}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        omWinAnimatedImageExporter& gif = *omWinAnimatedImageExporter::instance();
        const std::string file = folder.file("sums" + std::to_string(c.fps) + ".gif");
        gif.setLoop(true);
        ASSERT_TRUE(gif.open(wide(file), omImageSizeRecord{4, 4, 1, 4}, c.fps, int32_t(c.holds.size())));
        // Both calls are refused before begin and must leave no trace, since the delay list below
        // has exactly one entry per hold.
        EXPECT_FALSE(gif.addFrame(nullptr));
        EXPECT_FALSE(gif.repeatFrame()) << "not begun";
        ASSERT_TRUE(gif.begin());
        om::RefPtr<ilKVMemoryImg> picture(new ilKVMemoryImg(4, 4, 1, 4, ilUChar, ilInterleaved));
        uint32_t colour = 0xFF000000u;
        for (int hold : c.holds) {
            // Only the red byte changes, from 0x30 up to 0xC0 for four pictures, so neighbouring
            // pictures differ and nothing carries into green.
            colour += 0x30;
            picture->fillTile(0, 0, 0, 4, 4, 1, &colour, nullptr, nullptr);
            ASSERT_TRUE(gif.addFrame(picture.get()));
            // The count starts at 1 because addFrame already covers the first number of the hold.
            for (int k = 1; k < hold; ++k) {
                ASSERT_TRUE(gif.repeatFrame());
            }
        }
        ASSERT_TRUE(gif.finish());
        const std::string info = run("gifsicle --info " + quoted(file));
        std::vector<int> delays;
        const std::regex delay("delay (\\d+)\\.(\\d\\d)s");
        for (auto it = std::sregex_iterator(info.begin(), info.end(), delay); it != std::sregex_iterator(); ++it) {
            delays.push_back(std::stoi((*it)[1]) * 100 + std::stoi((*it)[2]));
        }
        EXPECT_EQ(delays, c.delays) << c.fps;
    }
}

// A picture of many colours comes out of the GIF at least as close to itself as Pillow's and
// ImageMagick's reductions to 256 colours bring it (mean difference per channel, as Pillow reads both).
TEST(AnimatedImageExporter, ReducedColoursAreAsCloseAsPillowAndImageMagickMakeThem) {
    if (system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0 || system("which convert >/dev/null") != 0) {
        GTEST_SKIP() << "needs Pillow and ImageMagick";
    }
    TempFolder folder;
    constexpr int32_t w = 160, h = 120;
    // Smooth ramps with a ripple and a patch of hard-edged hues: thousands of colours.
    std::vector<uint8_t> shown(size_t(w) * h * 3);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = &shown[(size_t(y) * w + size_t(x)) * 3];
            p[0] = uint8_t(x * 255 / (w - 1));
            p[1] = uint8_t(y * 255 / (h - 1));
            // The sine is scaled to stay within 0 to 255, so the conversion to a byte never leaves
            // its range.
            p[2] = uint8_t(127.5 + 127.5 * std::sin(double(x + 2 * y) / 9.0));
            if (x > 110 && y > 80) {
                // The masks leave red in steps of 32 and green in steps of 64, which makes hard
                // edges. Blue runs from 119 down to 81 over these rows and cannot go negative.
                p[0] = uint8_t((x * 37) & 0xE0), p[1] = uint8_t((y * 53) & 0xC0), p[2] = uint8_t(200 - y);
            }
        }
    }
    const std::string source = folder.file("source.ppm");
    {
        // The inner scope closes the stream, so the whole file is on disk before convert and
        // Python read it.
        std::ofstream out(source, std::ios::binary);
        out << "P6\n" << w << " " << h << "\n255\n";
        out.write(reinterpret_cast<const char*>(shown.data()), std::streamsize(shown.size()));
    }
    // The exporter takes premultiplied opaque pixels, bottom row first.
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Turns the picture upside down: row 0 of the exporter's image is row 119 of the
            // source. Without this the comparison would measure a flipped picture.
            const uint8_t* p = &shown[(size_t(h - 1 - y) * w + size_t(x)) * 3];
            pixels[size_t(y) * w + size_t(x)] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
    om::RefPtr<ilKVMemoryImg> picture(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
    picture->setTile(0, 0, 0, w, h, 1, pixels.data(), 0, 0, 0, w, h, 1, nullptr);
    omWinAnimatedImageExporter& gif = *omWinAnimatedImageExporter::instance();
    const std::string ours = folder.file("ours.gif");
    ASSERT_TRUE(gif.open(wide(ours), omImageSizeRecord{w, h, 1, 4}, 12, 1));
    ASSERT_TRUE(gif.begin());
    ASSERT_TRUE(gif.addFrame(picture.get()));
    ASSERT_TRUE(gif.finish());
    const std::string magick = folder.file("magick.gif");
    // In ImageMagick +dither switches dithering off, so its result is a plain reduction to the
    // nearest palette colours.
    run("convert " + quoted(source) + " +dither -colors 256 " + quoted(magick));
    const std::string script =
        "import sys\n"
        "from PIL import Image, ImageStat, ImageChops\n"
        "src = Image.open(sys.argv[1]).convert('RGB')\n"
        "def error(image):\n"
        "    return sum(ImageStat.Stat(ImageChops.difference(src, image.convert('RGB'))).mean) / 3\n"
        "print('%.3f %.3f %.3f' % (error(Image.open(sys.argv[2])), error(src.quantize(256)),"
        " error(Image.open(sys.argv[3]))))\n";
    const std::string scriptPath = folder.file("error.py");
    // The unnamed stream is destroyed at the end of this statement, which flushes the script
    // before Python starts.
    std::ofstream(scriptPath) << script;
    std::istringstream errors(run("/usr/bin/python3 " + quoted(scriptPath) + " " + quoted(source) + " " +
                                  quoted(ours) + " " + quoted(magick)));
    // If Python prints nothing the values stay at -1 and the checks below stop the test, so a
    // broken script cannot pass as a perfect score.
    double mine = -1, pillow = -1, imagemagick = -1;
    errors >> mine >> pillow >> imagemagick;
    ASSERT_GE(mine, 0.0);
    ASSERT_GT(pillow, 0.0);
    ASSERT_GT(imagemagick, 0.0);
    RecordProperty("mean_errors", std::to_string(mine) + " " + std::to_string(pillow) + " " + std::to_string(imagemagick));
    EXPECT_LE(mine, pillow) << "ours " << mine << ", Pillow " << pillow << ", ImageMagick " << imagemagick;
    EXPECT_LE(mine, imagemagick) << "ours " << mine << ", Pillow " << pillow << ", ImageMagick " << imagemagick;
}

TEST(AnimatedImageExporter, ManyColoursAreReducedAndAFailedWriteIsReported) {
    TempFolder folder;
    omWinAnimatedImageExporter& gif = *omWinAnimatedImageExporter::instance();
    const std::string file = folder.file("rich.gif");
    ASSERT_TRUE(gif.open(wide(file), omImageSizeRecord{64, 64, 1, 4}, 12, 1));
    ASSERT_TRUE(gif.begin());
    om::RefPtr<ilKVMemoryImg> picture(new ilKVMemoryImg(64, 64, 1, 4, ilUChar, ilInterleaved));
    std::vector<uint32_t> pixels(64 * 64);
    for (int i = 0; i < 64 * 64; ++i) {
        // Red holds the low six bits of i and green the high eight, so together they identify i:
        // all 4096 pixels have different colours, far more than the 256 a GIF palette can hold.
        pixels[size_t(i)] = 0xFF000000u | uint32_t(i * 4 % 256) | uint32_t(i / 16) << 8 | uint32_t(i % 7 * 30) << 16;
    }
    picture->setTile(0, 0, 0, 64, 64, 1, pixels.data(), 0, 0, 0, 64, 64, 1, nullptr);
    ASSERT_TRUE(gif.addFrame(picture.get()));
    ASSERT_TRUE(gif.finish());
    EXPECT_EQ(run("identify -format '%m %wx%h' " + quoted(file)), "GIF 64x64");

    ASSERT_TRUE(gif.open(u"/nonexistent/folder/out.gif", omImageSizeRecord{4, 4, 1, 4}, 12, 1));
    // Unlike the video exporter, this one begins even when the folder is missing. The failure
    // appears only in finish, so callers have to check that result.
    ASSERT_TRUE(gif.begin());
    om::RefPtr<ilKVMemoryImg> small(new ilKVMemoryImg(4, 4, 1, 4, ilUChar, ilInterleaved));
    ASSERT_TRUE(gif.addFrame(small.get()));
    EXPECT_FALSE(gif.finish()) << "a file that cannot be written fails the export";
    EXPECT_TRUE(gif.open(wide(folder.file("next.gif")), omImageSizeRecord{4, 4, 1, 4}, 12, 1))
        << "the failed export released its pictures";
    // Finishing after open without begin answers true and leaves the shared exporter ready for the
    // next export.
    EXPECT_TRUE(gif.finish());
}

}  // namespace
