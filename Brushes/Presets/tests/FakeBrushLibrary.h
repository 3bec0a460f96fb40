/*
 * Backs preset tests with services whose answers are whatever the test has put into the table and
 * library records. A FakeLibraryServices registers itself on construction and installs null on
 * destruction, so it must be alive while the code under test looks images up. A table leads to its
 * database, which can lead on to an owner and a user library. The log then shows what was asked
 * and in which order, and a counter shows how often a decode was tried.
 */
#pragma once
// A stand-in for the brush library a preset belongs to: tables and libraries as plain records, and
// services that answer from them and log every image look-up.

#include <map>
#include <string>
#include <vector>

#include "Base/Data.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Brushes/Presets/BrushPresetLibrary.h"
#include "Image/Memory/KVMemoryImg.h"

class BrushPresetDatabase {
public:
    explicit BrushPresetDatabase(std::string name = "") : label(std::move(name)) {}

    std::string label;
    int32_t version = 103;
    // Neither library is owned here; whoever sets these pointers keeps the records alive.
    BrushPresetDatabase* owner = nullptr;
    BrushPresetDatabase* user = nullptr;
    std::map<std::u16string, om::RefPtr<ilImage>> icons;
    std::map<std::u16string, om::RefPtr<ilImage>> textures;
    int32_t textureKind = 0;
};

class BrushPresetTableBase {
public:
    explicit BrushPresetTableBase(BrushPresetDatabase* db = nullptr, bool isCustom = false)
        : database(db), custom(isCustom) {}

    BrushPresetDatabase* database = nullptr;
    bool custom = false;
    om::RefPtr<ilImage> defaultIcon;
    om::RefPtr<ilImage> defaultTexture;
    om::RefPtr<ilImage> defaultPaperTexture;
};

// A 2 x 2 one-channel image filled with value.
inline om::RefPtr<ilKVMemoryImg> filledImage(uint8_t value) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(2, 2, 1, 1, ilUChar, ilInterleaved));
    image->validate();
    auto* p = static_cast<uint8_t*>(image->pixelData);
    for (int i = 0; i < 4; ++i) {
        p[i] = value;
    }
    return image;
}

// The cast is unchecked: image must be a non-null ilKVMemoryImg such as filledImage() makes, where
// one pixel stands for all four.
inline uint8_t firstPixel(ilImage* image) {
    return static_cast<const uint8_t*>(static_cast<ilKVMemoryImg*>(image)->pixelData)[0];
}

// A block of bytes; the fake decoder turns a block starting with 'P' into an image filled with its second
// byte, and refuses anything else.
inline om::RefPtr<omData> block(const std::string& bytes) {
    // The length is the string's size, so a zero byte inside it counts; a literal that holds one
    // has to be built with an explicit length.
    om::RefPtr<omData> data(new omData());
    data->append(bytes.data(), bytes.size());
    return data;
}

class FakeLibraryServices : public BrushPresetLibraryServices {
public:
    FakeLibraryServices() { installBrushPresetLibraryServices(this); }
    // Installs null and not an earlier instance, so two fakes should not overlap.
    ~FakeLibraryServices() override { installBrushPresetLibraryServices(nullptr); }

    BrushPresetDatabase* database(const BrushPresetTableBase& table) override { return table.database; }
    bool isCustom(const BrushPresetTableBase& table) override { return table.custom; }
    bool resetBrush(BrushPresetTableBase&, BrushPreset&, bool keep, int32_t mask) override {
        // A true keep is logged as 1, so keep with mask 5 reads "reset 1 5"; the preset itself is
        // left as it was.
        log.push_back("reset " + std::to_string(keep) + " " + std::to_string(mask));
        return true;
    }
    ilImage* libraryIconImage(BrushPresetTableBase& table, BrushPreset&, bool, bool) override {
        log.push_back("default icon");
        return table.defaultIcon.get();
    }
    ilImage* libraryTextureImage(BrushPresetTableBase& table, BrushPreset&, int32_t& kind, bool) override {
        log.push_back("default texture");
        // Set even when the table has no default texture. It differs from the textureKind default
        // of 0, so a test can tell which source answered.
        kind = 7;
        return table.defaultTexture.get();
    }
    ilImage* libraryPaperTextureImage(BrushPresetTableBase& table, BrushPreset&, int32_t& kind, bool) override {
        log.push_back("default paper");
        kind = 7;
        return table.defaultPaperTexture.get();
    }
    int32_t version(const BrushPresetDatabase& library) override { return library.version; }
    BrushPresetDatabase* ownerLibrary(const BrushPresetDatabase& library) override { return library.owner; }
    BrushPresetDatabase* userLibrary(const BrushPresetDatabase& library) override { return library.user; }
    ilImage* findIconImage(BrushPresetDatabase& library, const omString::IString& name, bool hd, bool flip) override {
        // Written before the search, so misses are logged as well; name "a" in library "user" with
        // hd gives "icon user a hd".
        log.push_back("icon " + library.label + " " + name.asUTF8() + (hd ? " hd" : "") + (flip ? " flip" : ""));
        const auto it = library.icons.find(name.c_str());
        return it != library.icons.end() ? it->second.get() : nullptr;
    }
    ilImage* findTextureImage(BrushPresetDatabase& library, const omString::IString& name, int32_t& kind,
                              bool flip) override {
        log.push_back("texture " + library.label + " " + name.asUTF8() + (flip ? " flip" : ""));
        const auto it = library.textures.find(name.c_str());
        if (it == library.textures.end()) {
            // A miss leaves kind as the caller had it.
            return nullptr;
        }
        kind = library.textureKind;
        return it->second.get();
    }
    om::RefPtr<ilImage> decodeImage(const omData& data) override {
        // Counts refused blocks too.
        ++decodes;
        // The length is tested first, so both bytes read here exist; a lone 'P' is refused.
        if (data.length() < 2 || data.data()[0] != 'P') {
            return nullptr;
        }
        return filledImage(data.data()[1]);
    }

    std::vector<std::string> log;
    int decodes = 0;
};
