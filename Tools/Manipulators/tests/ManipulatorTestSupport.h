/*
 * Lets handles run against in-memory services: HandleScene points the tool view services and the
 * current resource manager at its own members, so createOverlay loads from `resources` and adds
 * its item to `view`. A test sets sizes, missing names, window size or UI scale before the overlay
 * is created, then feeds samples from pen() and inspects the results. Handles should be destroyed
 * before the scene, because their destructor still asks the installed services for the view.
 */
#pragma once
// A stand-in view and resource manager for handle tests: an overlay view that only keeps its overlay list,
// a canvas window of a chosen size, and handle images made on the spot (20 by 10 pixels unless a name's
// size is given), so tests see exactly which image each state shows.

#include <map>
#include <stdexcept>
#include <string>

#include "Canvas/Input/PenEvent.h"
#include "Canvas/Render/LayerStackView.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/ResourceManager.h"
#include "Tools/Framework/ToolViewServices.h"

namespace manipulator_test {

// The overlay calls that handles make are not overridden here, so they run the code inherited from
// TpLSVBase; the overrides mostly do nothing.
class FakeOverlayView : public TpLSVBase {
public:
    void refreshFromStack() override {}
    void drawFrame(const ilTile&, bool, bool, TpDisplayPlacement*) override {}
    int32_t refreshScreenRect() override { return 0; }
    void startRefreshTimer(int32_t) override {}
    void stopRefreshTimer() override {}
    bool isNativeView() override { return false; }
    void setPlacedImage(ilImage*, const int32_t[2]) override {}
    void setUnderImage(ilImage*) override {}
    void setOverImage(ilImage*) override {}
    void setSpareImage1(ilImage*) override {}
    void setSpareImage2(ilImage*) override {}
    void setImagePosition(int32_t, int32_t) override {}
    void setHoldDisplay(bool) override {}
    bool holdDisplay() override { return false; }
    ilImage* displayImage() override { return nullptr; }
    // This 100 by 100 box does not limit handles: their clamping asks
    // FakeViewServices::canvasWindowSize instead.
    ilTile clientBox() override { return ilTile{0, 0, 0, 100, 100, 1}; }
    void invalidate(const ilTile&, bool) override { ++invalidations; }
    void advanceDashes() override {}
    ilImage* parkDisplayImage() override { return nullptr; }
    void restoreDisplayImage() override {}
    void dropDisplayImage() override {}
    void displaySize(int32_t size[3]) override { size[0] = size[1] = 100, size[2] = 1; }
    int32_t clientHeight() override { return 100; }
    // There is no renderer to return a reference to, so a test that reaches this call fails at
    // once.
    TpRenderer& renderer() override { throw std::logic_error("no renderer in handle tests"); }

    // Null both for an empty list and for more than one item, so a non-null result also proves
    // that nothing was added twice.
    TpOverlayItem* only() const { return m_overlays.size() == 1 ? m_overlays.front() : nullptr; }
    int invalidations = 0;
};

class FakeResources : public omResourceManager {
public:
    om::RefPtr<ilImage> loadImage(const omString::IString& name, bool) override {
        const std::u16string key(name.c_str(), size_t(name.length()));
        // Logged before the missing check, so failed requests appear in `loads` too.
        loads.push_back(key);
        // Only the presence of the key matters; a name mapped to 0 is missing as well.
        if (missing.count(key) != 0) {
            return nullptr;
        }
        int w = 20, h = 10;
        if (auto it = sizes.find(key); it != sizes.end()) {
            w = it->second.first, h = it->second.second;
        }
        // A new image for each call, so two states that share a name still get distinct pointers.
        auto* image = new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved);
        image->validate();
        return image;
    }
    om::RefPtr<ilImage> loadImage(const omString::IString& name) override { return loadImage(name, false); }
    omString::IString dataText(const omString::IString&) override { return {}; }
    omString::IString localizedString(const omString::IString& key) override { return key; }
    omString::IString localizedString(const omString::IString& key, const omString::IString&) override {
        return key;
    }
    omString::IString localizedString(const omString::IString& key, const omStringTableName&) override {
        return key;
    }
    omString::IString localizedString(const omString::IString& key, const omStringTableName&,
                                      const omString::IString&) override {
        return key;
    }
    bool isHighDPI() const override { return scaleFactor > 1; }
    void scaledName(omString::IString&) const override {}

    std::vector<std::u16string> loads;
    std::map<std::u16string, std::pair<int, int>> sizes;
    std::map<std::u16string, int> missing;
};

class FakeViewServices : public TpToolViewServices {
public:
    TpLSVBase* overlayView() override { return view; }
    void canvasWindowSize(int32_t& w, int32_t& h) override { w = width, h = height; }
    // createOverlay copies this into the resource manager's scaleFactor during loading; the fake
    // image sizes do not change with it.
    float uiScaleFactor() override { return uiScale; }

    // Set to null, it exercises the path where images load but no overlay item is added.
    TpLSVBase* view = nullptr;
    int32_t width = 1000, height = 800;
    float uiScale = 1.0f;
};

// Installs the fakes for one test and takes them out again.
struct HandleScene {
    HandleScene() {
        services.view = &view;
        TpToolViewServices::install(&services);
        // Saved before it is replaced, so the destructor can put it back.
        previousResources = omResourceManager::current;
        omResourceManager::current = &resources;
    }
    // The body runs before the members are destroyed, so neither global is left pointing at a dead
    // fake. The services are reset to null rather than to an earlier value, so scenes should not
    // be nested.
    ~HandleScene() {
        TpToolViewServices::install(nullptr);
        omResourceManager::current = previousResources;
    }
    FakeOverlayView view;
    FakeResources resources;
    FakeViewServices services;
    omResourceManager* previousResources = nullptr;
};

// Handles read only the position and the pixel scale, so the other arguments are fixed. pen(10, 5,
// 2) lands on view pixel (20, 10).
inline TpPenEvent pen(float x, float y, float scale = 1.0f) {
    return TpPenEvent(x, y, 1.0f, 0.0f, 90.0f, 0.0f, 0, TpPenDevice::kPen, scale);
}

}  // namespace manipulator_test
