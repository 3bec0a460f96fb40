#pragma once
// The view a layer is rendered through while layers are transformed interactively, and the record of a
// layer's last transformed render. A render is reused only when every field of its view record and the
// layer's display transform equal those it was made with.

#include <cstdint>
#include <vector>

#include "Base/Linear/Vector2.h"
#include "Base/ReferenceCount.h"
#include "Image/Base/ImageTypes.h"
#include "LayerGeometry/Transform2D.h"

class ilImage;
class ilSmartImage;
class LayerStack;

struct LayerViewRecord {
    LayerStack* stack = nullptr;  // whose canvas origin a group hands to its members
    Transform2D view;             // its scale is the zoom
    int32_t width = 0, height = 0;
    // The display offset: renders are placed in zoomed display coordinates, this far from the view's own.
    float originX = 0, originY = 0;
    // The part of the zoomed display plane the resampler draws (the view moved by the origin).
    ilTile region{0, 0, 0, 0, 0, 1};
    uint8_t sampling = 1;                  // 0 draws at one sample per canvas pixel and enlarges
    std::vector<omLinear::Point2f> clip;   // the visible canvas in view coordinates
    std::vector<uint8_t> pageMask;         // one byte a 128-pixel page of the view, row by row

    bool operator==(const LayerViewRecord& other) const;
};

struct LayerTransformCache {
    LayerViewRecord view;
    Transform2D layerTransform;
    om::RefPtr<ilImage> image;

    // Equal records describe the same render (the image is not compared).
    bool Matches(const LayerViewRecord& v, const Transform2D& t) const;
};

// The transformed-image renderer shared by layers, groups and the stack's proxy images: source (its pixel
// u at canvas u + position, its level image read in its place when given) scaled by the transform and the
// zoom and rotated about the pivot, drawn over the view's region; offset receives where the result's
// (0, 0) lies in zoomed display coordinates.
om::RefPtr<ilSmartImage> RenderImageThroughView(ilSmartImage* source, const LayerViewRecord& view,
                                                const Transform2D& t, float pivotX, float pivotY, float baseX,
                                                float baseY, float positionX, float positionY, float canvasOriginX,
                                                float canvasOriginY, ilSmartImage* level, float offset[2]);
