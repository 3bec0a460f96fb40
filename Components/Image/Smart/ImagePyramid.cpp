/*
 * Builds and serves a chain of ever smaller copies of an image, and compares the records of draws.
 * build fills the chain front to back, each copy drawn by makeLevel from the one before, and notes
 * the stamp and data bounds that needsRebuild later checks. pickLevel only reads the chain, so it
 * answers from whatever the last build left. The comparison functions below share no state with
 * the pyramid.
 */
#include "Image/Smart/ImagePyramid.h"

#include <algorithm>

#include "Base/PlatformHooks.h"
#include "Image/Smart/SmartImage.h"

namespace {

// Widened before multiplying, as 50000 x 50000 exceeds 32 bits. An empty box counts as 0, which
// keeps build's loop from starting.
int64_t areaOf(const ilTile& box) {
    return box.nx > 0 && box.ny > 0 ? int64_t(box.nx) * box.ny : 0;
}

}  // namespace

ilImagePyramid::~ilImagePyramid() {
    clear();
}

void ilImagePyramid::clear() {
    levels_.clear();
    stamp_ = 0;
    bounds_ = {0, 0, 0, 0, 0, 1};
}

bool ilImagePyramid::needsRebuild(ilSmartImage* image, uint64_t stamp) {
    if (image == nullptr)
        return false;
    // Only a larger stamp counts, not a merely different one. build stores level 0 even for an
    // image with no data, so an empty list means cleared or never built.
    if (stamp > stamp_ || levels_.empty())
        return true;
    ilTile bounds;
    image->getDataBounds(bounds);
    return !sameBox(bounds, bounds_);
}

bool ilImagePyramid::build(ilSmartImage* image, uint64_t stamp, bool force) {
    if (image == nullptr)
        return false;
    ilTile bounds;
    image->getDataBounds(bounds);
    if (!force && !needsRebuild(image, stamp))
        return false;
    // Must precede the two assignments below, because it resets both the stamp and the bounds.
    clear();
    stamp_ = stamp;
    bounds_ = bounds;
    int32_t width = 1920, height = 1280;
    if (platformHooks.displaySize != nullptr)
        platformHooks.displaySize(width, height);
    levels_.push_back({nullptr, 1.0f});
    float f = 0.5f;
    if (bounds.nx > 0 && bounds.ny > 0)
        f = std::min({0.5f, float(width) / float(bounds.nx), float(height) / float(bounds.ny)});
    float g = f;
    ilSmartImage* current = image;  // the levels hold what it points to
    ilTile currentBounds = bounds;
    // f is the scale against the full image, g the step from the previous level. For 8000 x 4000
    // on a 1920 x 1280 display, f starts at 0.24, then 0.12, 0.06 and so on, while g is 0.24 once
    // and 0.5 afterwards. The area tested is that of the level being reduced, so the last level
    // can fall below the limit.
    while (areaOf(currentBounds) > kSmallestArea && f > 0) {
        om::RefPtr<ilSmartImage> level = makeLevel(current, g);
        ilTile levelBounds;
        level->getDataBounds(levelBounds);
        if (areaOf(levelBounds) >= areaOf(currentBounds))
            break;  // nothing was reduced: a further round would not end
        levels_.push_back({level, f});
        current = level.get();
        currentBounds = levelBounds;
        f *= 0.5f;
        g = 0.5f;
    }
    return true;
}

om::RefPtr<ilSmartImage> ilImagePyramid::makeLevel(ilSmartImage* source, float g) {
    // These settings stay on source after the return, including on the image passed to build.
    source->setMinifyFilter(0);
    source->setMagnifyFilter(0);
    source->setTransform(g, g, 0, 0, 0);
    ilTile b;
    source->getDataBounds(b);
    source->validate();
    // The level keeps the source's channels (a mask stays one channel).
    const ilPixel fill(ilUChar, source->size.c == 1 ? 1 : 4, source->fill.data);
    int32_t a, bb, c, d;
    source->transformedBounds(float(b.x), float(b.y), float(b.nx), float(b.ny), a, bb, c, d);
    om::RefPtr<ilSmartImage> first(new ilSmartImage(fill));
    first->fillTile(a, bb, 0, c, d, 1, fill.data, nullptr, nullptr);
    source->transformInto(b.x, b.y, b.nx, b.ny, first.get(), c, d, nullptr, nullptr, 0, 1.0f, false);
    ilTile drawn;
    first->getDataBounds(drawn);
    if (sameBox(drawn, {a, bb, 0, c, d, 1}))
        return first;
    om::RefPtr<ilSmartImage> second(new ilSmartImage(fill));
    second->fillTile(a, bb, 0, c, d, 1, fill.data, nullptr, nullptr);
    second->copyTile(0, 0, 0, c, d, 1, first.get(), 0, 0, 0, nullptr, 1);
    return second;
}

ilSmartImage* ilImagePyramid::pickLevel(float x, float& scaleOut) const {
    const size_t n = levels_.size();
    if (n == 0) {
        scaleOut = 1.0f;
        return nullptr;
    }
    // Used when no interval contains x: the smallest level below the last scale, the full image
    // above 1.
    size_t chosen = x < 1.0f ? n - 1 : 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        const float upper = levels_[i].scale, lower = levels_[i + 1].scale;
        // Between 1.0 and 0.5 the switch is at about 0.667: 0.7 gives 0.4 > 0.3 and takes the
        // finer level, 0.6 gives 0.2 < 0.4 and takes the coarser.
        if (upper >= x && x >= lower) {
            // The finer level unless x lies in the lower third of the interval.
            chosen = 2 * (x - lower) > upper - x ? i : i + 1;
            break;
        }
    }
    scaleOut = levels_[chosen].scale;
    ilSmartImage* image = levels_[chosen].image.get();
    if (image != nullptr)
        image->retain();
    return image;
}

bool floatsDiffer(float a0, float a1, float b0, float b1) {
    return !(a0 == b0) || !(a1 == b1);
}

bool transformsDiffer(const Transform2D& a, const Transform2D& b) {
    return floatsDiffer(a.translateX, a.translateY, b.translateX, b.translateY) ||
           floatsDiffer(a.scaleX, a.scaleY, b.scaleX, b.scaleY) || floatsDiffer(a.pivotX, a.pivotY, b.pivotX, b.pivotY) ||
           !(a.rotation == b.rotation);
}

bool LayerDrawKey::equals(const LayerDrawKey& a, const LayerDrawKey& b) {
    if (transformsDiffer(a.layerTransform, b.layerTransform) || transformsDiffer(a.viewTransform, b.viewTransform))
        return false;
    if (!sameBox(a.sourceBox, b.sourceBox) || !sameBox(a.targetBox, b.targetBox))
        return false;
    if (floatsDiffer(a.values[0], a.values[1], b.values[0], b.values[1]) || a.option != b.option)
        return false;
    // The sizes must match before the loop, which indexes both lists by a's length.
    if (a.points.size() != b.points.size())
        return false;
    for (size_t i = 0; i < a.points.size(); ++i)
        if (floatsDiffer(a.points[i].x, a.points[i].y, b.points[i].x, b.points[i].y))
            return false;
    return true;
}
