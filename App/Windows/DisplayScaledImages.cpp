/*
 * Keeps one process-wide cache of resource images loaded at the current view controller's display
 * scale, and provides the placement record's reset and comparison. Callers fetch the cache first,
 * which also binds it to the current controller, and then ask it for images by name. The
 * controller's scale callback empties the cache when the scale really moves, so later requests
 * load again at the new scale.
 */
#include "App/Windows/DisplayScaledImages.h"

#include <cmath>
#include <memory>

#include "Canvas/View/PindleViewController.h"
#include "Image/Base/Image.h"
#include "Platform/ResourceManager.h"

namespace {

std::unique_ptr<TpScaledImageCache>& cacheOwner() {
    static std::unique_ptr<TpScaledImageCache> cache;
    return cache;
}

}  // namespace

void TpScaledImageCache::displayScaleChanged() {
    TpPindleViewController* controller = TpPindleViewController::current();
    // Without a controller the old scale stands in, so the difference is zero and the images stay.
    const float now = controller != nullptr ? controller->displayScale() : scale;
    // From 1.0 to 1.25 the images are dropped; from 1.0 to 1.05 they stay and only the number
    // changes.
    if (std::fabs(now - scale) > 0.1f) {
        images.clear();
    }
    scale = now;
}

TpScaledImageCache* scaledImageCache() {
    std::unique_ptr<TpScaledImageCache>& cache = cacheOwner();
    TpPindleViewController* controller = TpPindleViewController::current();
    if (controller == nullptr) {
        return nullptr;
    }
    if (!cache) {
        cache = std::make_unique<TpScaledImageCache>();
        cache->scale = controller->displayScale();
    }
    // Follows the current controller (a new one after the last was destroyed).
    // A destroyed controller took its connection along (a new one may live at the same address).
    if (cache->controller != controller || !cache->trackingCallbacks.hasConnections()) {
        // The old connections go first, so the cache is never connected twice.
        cache->trackingCallbacks.clear();
        cache->controller = controller;
        // Called by hand because the connection made next reports only later changes.
        cache->displayScaleChanged();
        controller->displayScaleChanged.connect(
            new omRTB::MemberFunction<TpScaledImageCache>(cache.get(), &TpScaledImageCache::displayScaleChanged),
            cache->trackingCallbacks);
    }
    return cache.get();
}

om::RefPtr<ilImage> scaledImage(TpScaledImageCache* cache, const omString::IString& name) {
    if (cache == nullptr) {
        return nullptr;
    }
    if (auto it = cache->images.find(name); it != cache->images.end()) {
        return it->second;
    }
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    omResourceManager* resources = omResourceManager::current;
    if (resources == nullptr) {
        return nullptr;
    }
    const float previous = resources->scaleFactor;
    // The manager's scale factor is shared state, borrowed for this one load and put back straight
    // after.
    resources->scaleFactor = cache->scale;
    om::RefPtr<ilImage> image = resources->loadImage(name);
    resources->scaleFactor = previous;
    // A failed load leaves no entry, so the next request for the name tries again.
    if (image) {
        cache->images[name] = image;
    }
    return image;
}

void initPlacement(TpDisplayPlacement& record) {
    record.image = nullptr;
    record.x = 0;
    record.y = 0;
    record.region = ilTile{0, 0, 0, 0, 0, 0};
    record.transform = Transform2D{};
    record.transform.updateCache();
    record.valid = 1;
}

bool samePlacement(const TpDisplayPlacement& a, const TpDisplayPlacement& b) {
    const ilTile& r = a.region;
    const ilTile& s = b.region;
    // An invalid record equals nothing, not even itself.
    return a.valid != 0 && b.valid != 0 && a.x == b.x && a.y == b.y && r.x == s.x && r.y == s.y && r.z == s.z &&
           r.nx == s.nx && r.ny == s.ny && r.nz == s.nz;
}
