#pragma once
// The reduced copies a layer keeps of its smart image for drawing at small scales (ilImagePyramid), and
// the records with which the layer and the layer stack recognise a draw they have already made.
//
// Level 0 stands for the full-resolution image itself; the first reduction jumps to the scale at which
// the image fits the display (at most one half), each further level halves the one before, down to about
// 128 x 128 pixels' worth of area.

#include <cstdint>
#include <vector>

#include "Base/Linear/Vector2.h"
#include "Base/ReferenceCount.h"
#include "Image/Base/Image.h"
#include "LayerGeometry/Transform2D.h"

class ilSmartImage;
class LayerStack;

struct ilImagePyramidLevel {
    om::RefPtr<ilSmartImage> image;  // null for the full-resolution level
    float scale = 1.0f;              // the level's size relative to the full-resolution image
};

class ilImagePyramid {
public:
    // Levels smaller than this area (in pixels) are not made.
    static constexpr int64_t kSmallestArea = 16384;

    ilImagePyramid() = default;
    ~ilImagePyramid();
    ilImagePyramid(const ilImagePyramid&) = delete;
    ilImagePyramid& operator=(const ilImagePyramid&) = delete;

    void clear();
    // Whether the pyramid no longer describes the image: a larger stamp, no levels, or other data bounds.
    // False for a null image.
    bool needsRebuild(ilSmartImage* image, uint64_t stamp);
    // Rebuilds unless nothing changed (see needsRebuild) and force is off; false when nothing was done.
    bool build(ilSmartImage* image, uint64_t stamp, bool force);
    // The level that best fits a drawing scale, with one reference for the caller; null for level 0 (the
    // full-resolution image itself) and for an empty pyramid. scaleOut receives the level's scale.
    ilSmartImage* pickLevel(float scale, float& scaleOut) const;

    int32_t levelCount() const { return int32_t(levels_.size()); }
    const ilImagePyramidLevel& level(int32_t i) const { return levels_[size_t(i)]; }
    const ilTile& bounds() const { return bounds_; }
    uint64_t stamp() const { return stamp_; }

    // One level: source reduced by g with nearest sampling, over its reduced data box.
    static om::RefPtr<ilSmartImage> makeLevel(ilSmartImage* source, float g);

private:
    std::vector<ilImagePyramidLevel> levels_;
    ilTile bounds_{0, 0, 0, 0, 0, 1};
    uint64_t stamp_ = 0;
};

// Float comparisons of draw records: numeric, so a NaN never matches.
bool floatsDiffer(float a0, float a1, float b0, float b1);
// The first seven floats of the records: translation, scales, pivot and rotation; caches are not compared.
bool transformsDiffer(const Transform2D& a, const Transform2D& b);

// The parameters of a layer's last transformed draw with the image it produced.
struct LayerDrawKey {
    Transform2D layerTransform;
    Transform2D viewTransform;
    ilTile sourceBox{0, 0, 0, 0, 0, 1};
    ilTile targetBox{0, 0, 0, 0, 0, 1};
    float values[2] = {0, 0};
    int32_t option = 0;
    std::vector<omLinear::Point2f> points;
    om::RefPtr<ilImage> result;  // not compared

    // Equal when a draw with b would produce a's result.
    static bool equals(const LayerDrawKey& a, const LayerDrawKey& b);
};

// What the layer stack asks of a draw; the stack fills the rest itself.
struct LayerStackDrawRequest {
    LayerStack* owner = nullptr;
    Transform2D transform;
    ilTile sourceBox{0, 0, 0, 0, 0, 1};
    ilTile targetBox{0, 0, 0, 0, 0, 1};
    std::vector<omLinear::Point2f> points;
    int32_t stackValue = 0;
    uint8_t flag = 0;
    std::vector<uint64_t> words;  // copied as plain bytes
};
