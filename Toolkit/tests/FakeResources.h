#pragma once
// A resource manager for tests: images registered by name, served only at the scale they were made
// for (a "-2x" name above scale 1, the plain name at scale 1), never resampled, so that callers' own
// fall-backs show. It installs itself as the process's manager while it lives.

#include <map>
#include <string>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/ResourceManager.h"

namespace toolkit_test {

// A four-channel image of one colour (bytes r, g, b, a in memory).
inline om::RefPtr<ilKVMemoryImg> solidImage(int width, int height, std::uint32_t rgba) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    auto* p = static_cast<std::uint32_t*>(image->pixelData);
    for (int i = 0; i < width * height; ++i) {
        p[i] = rgba;
    }
    return image;
}

inline std::uint32_t pixelAt(ilKVMemoryImg* image, int x, int y) {
    image->validate();
    return static_cast<const std::uint32_t*>(image->pixelData)[std::size_t(y) * image->size.x + x];
}

class FakeResources final : public omResourceManager {
public:
    FakeResources() : m_previous(omResourceManager::current) { omResourceManager::current = this; }
    ~FakeResources() override { omResourceManager::current = m_previous; }

    void add(const std::string& name, ilImage* image) { images[name] = image; }

    om::RefPtr<ilImage> loadImage(const omString::IString& name, bool plainNameOnly) override {
        std::string key = name.asUTF8();
        loads.push_back(key + "@" + std::to_string(scaleFactor));
        if (isHighDPI()) {
            if (plainNameOnly) {
                return nullptr;
            }
            const auto dot = key.rfind('.');
            key = dot == std::string::npos ? key + "-2x" : key.substr(0, dot) + "-2x" + key.substr(dot);
        }
        auto found = images.find(key);
        return found != images.end() ? found->second : nullptr;
    }
    om::RefPtr<ilImage> loadImage(const omString::IString& name) override { return loadImage(name, false); }
    omString::IString dataText(const omString::IString&) override { return {}; }
    omString::IString localizedString(const omString::IString& key) override { return key; }
    omString::IString localizedString(const omString::IString& key, const omString::IString&) override { return key; }
    omString::IString localizedString(const omString::IString& key, const omStringTableName&) override { return key; }
    omString::IString localizedString(const omString::IString& key, const omStringTableName&,
                                      const omString::IString&) override {
        return key;
    }
    bool isHighDPI() const override { return scaleFactor > 1.0f; }
    void scaledName(omString::IString&) const override {}

    std::map<std::string, om::RefPtr<ilImage>> images;
    std::vector<std::string> loads;

private:
    omResourceManager* m_previous;
};

}  // namespace toolkit_test
