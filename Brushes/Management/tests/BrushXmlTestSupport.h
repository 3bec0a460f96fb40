/*
 * Tests fill the public tables of the brush manager fake, hand its address to the XML code, and
 * then write or read documents inside a scratch folder that lives exactly as long as its object.
 * The image-file fake installs itself as the factory's answer when constructed and withdraws when
 * destroyed, so it has to exist before the code that needs images runs. Its factory reaches it
 * through one static pointer, which means one live instance at a time. Paths and ids arrive as
 * library strings and are turned into UTF-8 before they are used as table keys.
 */
#pragma once
// Shared pieces of the brush XML tests: a scratch folder, whole-file reads and writes, an image-file
// manager that serves prepared images by path and records every path asked for, and a brush manager
// that answers the library's questions from small tables.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Base/String.h"
#include "Brushes/Database/Sets/BrushPresetSet.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/ImageFileManager.h"
#include "XML/PreferenceOwners/BrushManager.h"

namespace brushxmltest {

inline std::string utf8(const omString::IString& text) {
    return text.asUTF8();
}

inline omString::IString wide(const std::string& text) {
    return omString::IString(text.c_str(), omString::kUTF8Encoding);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The temporary stream closes at the end of the statement, so the bytes can be read back on the
// next line. An existing file is replaced.
inline void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class ScratchFolder {
public:
    // An empty TMPDIR counts as unset and gives /tmp. mkdtemp replaces the six X in the string
    // itself, so the pattern holds the real folder name afterwards. If it fails, the path stays
    // empty and the destructor removes nothing.
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/qs-brushxml-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~ScratchFolder() {
        if (!m_path.empty()) {
            const std::string command = "rm -rf '" + m_path + "'";
            if (std::system(command.c_str()) != 0) {
                ADD_FAILURE() << "could not remove " << m_path;
            }
        }
    }
    // A copy would remove the same folder a second time, or while the first object still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return m_path; }
    // Builds the path only, so a name such as missing/one.xml can point into a folder that does
    // not exist.
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// An image of w x h RGBA pixels, all of the given colour (premultiplied bytes as given).
inline om::RefPtr<ilImage> solidImage(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    auto* pixel = static_cast<std::uint8_t*>(image->pixelData);
    // Walks the pixels as one unbroken run, which relies on four bytes per pixel and no padding
    // between rows: a 3 x 2 image takes 24 bytes.
    for (int i = 0; i < w * h; ++i, pixel += 4) {
        pixel[0] = r, pixel[1] = g, pixel[2] = b, pixel[3] = a;
    }
    return om::RefPtr<ilImage>(image.get());
}

// Serves the images of `files` by full path; every path asked for lands in `asked`.
class FakeImageFiles : public omImageFileManager {
public:
    FakeImageFiles() {
        current = this;
        omImageFileManager::installFactory([]() -> omImageFileManager* { return current; });
    }
    // The factory goes first, so it is not left installed with a null pointer to hand out.
    ~FakeImageFiles() override {
        omImageFileManager::installFactory(nullptr);
        current = nullptr;
    }

    bool readFlattened(omImageFileDescriptor& descriptor) override {
        const std::string path = utf8(descriptor.fileName);
        // Recorded before the lookup, so paths without a prepared image are listed too.
        asked.push_back(path);
        const auto found = files.find(path);
        if (found == files.end()) {
            return false;
        }
        descriptor.setImage(found->second.get());
        return true;
    }
    bool imageSize(const omString::IString&, int32_t, int32_t&, int32_t&) override { return false; }
    bool writeWithGdiPlus(omImageFileDescriptor&) override { return false; }

    std::map<std::string, om::RefPtr<ilImage>> files;
    std::vector<std::string> asked;
    static inline FakeImageFiles* current = nullptr;
};

// A manager without a library beyond what the brush XML asks.
class FakeBrushManager : public TpBrushManager {
public:
    bool initializeLibrary(const omOS::Filename&) override { return false; }
    void saveBrushCommands(const omOS::Filename&) override {}
    void loadLegacyBrushPresets(const omOS::Filename&) override {}

    // An index outside the table gives null, which is how a test asks for a set that does not
    // exist.
    BrushPresetSet* brushSetAt(int index) override {
        return index >= 0 && index < int(sets.size()) ? sets[std::size_t(index)].get() : nullptr;
    }
    BrushPreset* defaultBrush(const omString::IString& id) override {
        const auto found = defaults.find(utf8(id));
        return found != defaults.end() ? found->second.get() : nullptr;
    }
    bool hasIcon(const omString::IString& id) override { return libraryIcons.count(utf8(id)) != 0; }
    bool isBuiltInIcon(const omString::IString& id) override { return builtInIcons.count(utf8(id)) != 0; }
    // A texture without an entry has type 0.
    int textureImageType(const omString::IString& id) override {
        const auto found = textureTypes.find(utf8(id));
        return found != textureTypes.end() ? found->second : 0;
    }

    std::vector<om::RefPtr<BrushPresetSet>> sets;
    std::map<std::string, om::RefPtr<BrushPreset>> defaults;
    std::set<std::string> libraryIcons;
    std::set<std::string> builtInIcons;
    std::map<std::string, int> textureTypes;
};

}  // namespace brushxmltest
