#pragma once
// Shared helpers of the flipbook format tests: a flipbook of the real paint manager with painted frames,
// a private folder, the outside checkers run as commands, and the plug-ins registered once.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Base/String.h"
#include "Engine/PaintManager/tests/PaintManagerTestHost.h"
#include "Engine/PaintManager/tests/StrokeFixture.h"
#include "FileFormats/Flipbook/ImageSequenceFileIO.h"
#include "FileFormats/Flipbook/QSAnimFileIO.h"
#include "FileFormats/Framework/PaintManagerAccessImpl.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "FileFormats/Framework/WinZIPFile.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "Base/Utility/AsyncTaskProgress.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "PaintManager/Manager/PaintManager.h"

namespace flipbooktest {

inline omString::IString wide(const std::string& text) {
    return omString::IString(text.c_str(), omString::kUTF8Encoding);
}

class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/qsflipXXXXXX";
        m_path = mkdtemp(pattern.data());
    }
    ~TempFolder() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }
    // A new empty folder inside.
    std::string folder(const std::string& name) const {
        const std::string path = file(name);
        mkdir(path.c_str(), 0700);
        return path;
    }

private:
    std::string m_path;
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline bool fileExists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// Names in a folder, sorted; "." and ".." left out.
inline std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs a command and answers its standard output; status receives the exit code.
inline std::string run(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        output.append(buffer, n);
    }
    const int code = pclose(pipe);
    if (status != nullptr) {
        *status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
    }
    return output;
}

inline std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

// The PSD plug-in's place in the image-file manager, taken by a recorder: each write is noted and
// leaves a small file naming its frame range.
class RecordingPsdPlugin : public omImageFileIO {
public:
    struct Write {
        std::string fileName;
        omExportRange range;
        std::string formatTag;
        bool frameMode = false;
        float progressShare = 0;
        int32_t imageWidth = 0;
    };
    static RecordingPsdPlugin& instance() {
        static RecordingPsdPlugin* plugin = [] {
            auto* made = new RecordingPsdPlugin;
            made->retain();
            return made;
        }();
        return *plugin;
    }
    bool canRead() override { return false; }
    bool canWrite() override { return false; }
    bool isInterchangeFormat() override { return false; }
    bool read(omImageFileDescriptor&) override { return false; }
    bool write(omImageFileDescriptor& d) override {
        writes.push_back({d.fileName.asUTF8(), d.exportRange, d.formatTag.c_str(), d.frameMode, d.progressShare,
                          d.image != nullptr ? d.image->getWidth() : 0});
        std::ofstream(d.fileName.asUTF8()) << "psd " << d.exportRange.firstFrame << "\n";
        return true;
    }
    bool isDocumentFormat() override { return true; }
    bool imageSize(const omString::IString&, int32_t, int32_t&, int32_t&) override { return false; }
    bool readFlattened(omImageFileDescriptor&) override { return false; }
    bool verify(omImageFileDescriptor&) override { return true; }

    std::vector<Write> writes;
};

// The plug-ins and archives as the program registers them, before the image-file manager's first use.
inline void registerFormats() {
    omWinImageFileManager::setPluginMaker(omWinImageFileManager::kPsd,
                                          []() -> omImageFileIO* { return &RecordingPsdPlugin::instance(); });
    omLayeredTiffIO::registerPlugin();
    omQSAnimFileIO::registerPlugin();
    omImageSequenceFileIO::registerPlugin();
    installZIPFiles();
}

// A pixel of a pattern that differs in every channel and frame, premultiplied.
inline uint32_t patternPixel(int32_t x, int32_t y, int32_t seed) {
    const uint32_t alpha = 128u + uint32_t((x * 7 + y * 3 + seed * 11) & 127);
    const uint32_t r = uint32_t(x * 13 + seed * 5) % (alpha + 1);
    const uint32_t g = uint32_t(y * 5 + seed * 3) % (alpha + 1);
    const uint32_t b = uint32_t(x + y + seed * 7) % (alpha + 1);
    return r | g << 8 | b << 16 | alpha << 24;
}

// One layer's identity and pixels as the formats see them.
struct LayerState {
    omString::IString name;
    bool isGroup = false;
    bool visible = true;
    float opacity = 1;
    int32_t blendMode = 0;
    int32_t x = 0, y = 0;
    ilTile bounds{0, 0, 0, 0, 0, 1};
    std::vector<uint32_t> pixels;
    bool operator==(const LayerState& o) const {
        return name == o.name && isGroup == o.isGroup && visible == o.visible && opacity == o.opacity &&
               blendMode == o.blendMode && x == o.x && y == o.y && bounds.x == o.bounds.x && bounds.y == o.bounds.y &&
               bounds.nx == o.bounds.nx && bounds.ny == o.bounds.ny && pixels == o.pixels;
    }
};

// Every layer of a stack, bottom first, with its pixels over its data bounds.
inline std::vector<LayerState> stackState(int32_t stack) {
    omPaintManagerAccess& access = *paintManagerAccess();
    omLayerList entries;
    access.iterateLayers(stack, entries);
    std::vector<LayerState> out;
    for (const omLayerEntry& entry : entries) {
        if (entry.handle == 0) {
            continue;
        }
        LayerState state;
        state.name = access.GetLayerName(stack, entry.handle);
        state.isGroup = access.IsLayerGroup(stack, entry.handle);
        state.visible = access.IsLayerVisible(stack, entry.handle);
        state.opacity = access.GetLayerOpacity(stack, entry.handle);
        state.blendMode = access.GetLayerBlendMode(stack, entry.handle);
        om::RefPtr<ilSmartImage> image = access.GetLayerImage(stack, entry.handle, state.x, state.y);
        if (image && !state.isGroup) {
            image->shrinkWrap(false);
            image->getDataBounds(state.bounds);
            if (state.bounds.nx > 0 && state.bounds.ny > 0) {
                state.pixels.resize(size_t(state.bounds.nx) * size_t(state.bounds.ny));
                image->getTile(state.bounds.x, state.bounds.y, 0, state.bounds.nx, state.bounds.ny, 1,
                               state.pixels.data(), state.bounds.x, state.bounds.y, 0, state.bounds.nx,
                               state.bounds.ny, 1, nullptr);
            }
        }
        out.push_back(std::move(state));
    }
    return out;
}

// A flipbook of the process's paint manager: the background stack with its one layer and frames made
// through the frame list. Canvas size and frame rate are the test's.
class Flipbook : public ::testing::Test {
protected:
    static std::pair<int32_t, int32_t>& displaySize() {
        static std::pair<int32_t, int32_t> size{0, 0};
        return size;
    }

    void SetUp() override {
        registerFormats();
        strokefixture::undoList();
        pm.ClearUndo();
        PaintManager::SetMaxAnimationFrames(1000);
        installPaintManagerAccess();
        // The views show the canvas at its own size: the stacks' images are canvas-sized.
        host.width = width;
        host.height = height;
        host.pixels.assign(size_t(width) * size_t(height) * 4, 0);
        displaySize() = {width, height};
        platformHooks.displaySize = [](int32_t& w, int32_t& h) {
            w = displaySize().first;
            h = displaySize().second;
        };
        list = std::make_unique<AnimFrameList>();
        // The document's stack becomes the background, with one painted layer and no frame yet.
        document = pm.CreateLayerStack(&host);
        ASSERT_GE(document, 0);
        list->InitBackground(&host, document, nullptr, false);
        list->Configure(width, height, length, fps);
        if (pm.GetLayerCount(document, true) == 0) {
            addPatternLayer(document, 0, 0, width, height, 99, u"paper");
        }
    }
    void TearDown() override {
        setPaintManagerAccess(nullptr);
        list.reset();
        pm.ClearUndo();
        strokefixture::removeUndoList();
    }

    // Resizes the canvas of the list (before frames are added).
    void configure(int32_t w, int32_t h, uint32_t n, int32_t rate) {
        width = w, height = h, length = n, fps = rate;
        list->Configure(w, h, n, rate);
    }

    // A new frame at n with a painted layer whose pattern depends on seed (a box of its own size and place).
    AnimFrame* paintFrame(uint32_t n, int32_t seed) {
        if (list->FindFrame(n) == nullptr || list->FindFrame(n)->GetFrameNumber() != n) {
            EXPECT_TRUE(list->AddFrame(n, -1, nullptr, false, false)) << n;
        }
        AnimFrame* frame = list->FindFrame(n);
        const int32_t x = seed % (width / 2), y = (seed * 3) % (height / 2);
        addPatternLayer(frame->GetLayerStackIndex(), x, y, width / 2, height / 2, seed, u"drawing");
        return frame;
    }

    // A layer of the pattern in the box, added on top of the stack.
    void addPatternLayer(int32_t stack, int32_t x, int32_t y, int32_t w, int32_t h, int32_t seed,
                         const char16_t* name) {
        ilPixel transparent;
        om::RefPtr<ilSmartImage> image(new ilSmartImage(transparent));
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        for (int32_t j = 0; j < h; ++j) {
            for (int32_t i = 0; i < w; ++i) {
                pixels[size_t(j) * size_t(w) + size_t(i)] = patternPixel(x + i, y + j, seed);
            }
        }
        image->setTile(x, y, 0, w, h, 1, pixels.data(), x, y, 0, w, h, 1, nullptr);
        omPaintManagerAccess& access = *paintManagerAccess();
        const omPaintManagerAccess::Handle layer = access.AddLayer(stack, image.get());
        ASSERT_NE(layer, 0u);
        access.SetLayerName(stack, layer, omString::IString(name));
    }

    // A box of one colour (premultiplied RGBA, red low) as a new top layer of the frame.
    void fillFrame(AnimFrame* frame, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
        ilPixel transparent;
        om::RefPtr<ilSmartImage> image(new ilSmartImage(transparent));
        image->fillTile(x, y, 0, w, h, 1, &colour, nullptr, nullptr);
        ASSERT_NE(paintManagerAccess()->AddLayer(frame->GetLayerStackIndex(), image.get()), 0u);
    }

    // Brings the composites of the background and of every frame up to date.
    void refreshComposites() {
        list->EnsureFrameComposite(list->BackgroundFrame());
        for (int32_t i = 0; i < list->FrameCount(); ++i) {
            list->EnsureFrameComposite(list->FrameAt(i));
        }
    }

    // The archive of the list written to path through a fresh working folder.
    bool save(const std::string& path, const std::string& work, omUtil::AsyncTaskProgress* progress = nullptr) {
        om::RefPtr<omQSAnimFileIO> plugin(omQSAnimFileIO::instance());
        omImageFileDescriptor out;
        om::RefPtr<ilImage> image(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
        out.setImage(image.get());
        out.fileName = wide(path);
        out.workingFolder = wide(work);
        out.frames = list.get();
        out.progress = progress;
        return plugin->write(out);
    }

    int32_t width = 24;
    int32_t height = 16;
    int32_t fps = 24;
    uint32_t length = 40;
    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    std::unique_ptr<AnimFrameList> list;
    int32_t document = -1;
    TempFolder folder;
};

}  // namespace flipbooktest
