#pragma once
// The selection of the open document: a one-channel 8-bit paged image whose bytes say how much of each
// canvas pixel is selected, a pending displacement, and the flags that tell the canvas view to redraw.
// The process-wide manager owns the current mask and what the selection tools and the canvas view share
// with it: the outline polylines, the floating-point selection polygons and a mask built from them.
// Main thread only.

#include <cstdint>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/Tree.h"
#include "Base/TypedArray.h"
#include "Image/Base/ImageTypes.h"
#include "Image/Masks/SelectionMaskGenerator.h"

class ilImage;
class ilSmartImage;

namespace Masking {
// How a coverage merges into the mask: replaces it, adds to it or is taken from it.
enum MaskCombineMode : int32_t { Replace = 0, Add = 1, Subtract = 2 };
}  // namespace Masking
using Masking::MaskCombineMode;

// A polyline of count (x, y) float pairs; copied shallowly, its buffer (new[]) owned by the manager.
struct OutlinePolyline {
    float* points = nullptr;
    int32_t count = 0;
};

class MaskImage;

namespace Masking {
// The canvas tile {x, y, 0, width, height, 1} of the current layer stack.
ilTile currentCanvasTile();
// The mask's outlines as closed polygons over the pixel corners, (x, y) pairs in canvas coordinates with
// the pending offset applied; filled again, they give back the mask's selected pixels. Empty for an empty
// mask.
std::vector<std::vector<float>> traceOutlines(MaskImage& mask);
}  // namespace Masking

class MaskImage : public om::ReferenceCount {
public:
    MaskImage() = default;
    ~MaskImage() override;

    // The image, created empty (and the mask marked changed) on the first call.
    om::RefPtr<ilSmartImage> getImage();
    // Takes over the holder's image; the offset goes back to (0, 0).
    void setImage(om::RefPtr<ilSmartImage>& image);
    void getOffset(int32_t& dx, int32_t& dy) const {
        dx = offsetX;
        dy = offsetY;
    }
    void setOffset(int32_t dx, int32_t dy);
    // The canvas tile cut to the image's data bounds (the pending offset not applied).
    ilTile bounds();
    bool isEmpty();
    void clear();
    void clearImage();
    void selectAll();
    void invert();
    // Inverts the image inside the canvas and drops everything outside it (the holder may be replaced).
    static void invertInCanvas(om::RefPtr<ilSmartImage>& image);
    // Folds the pending offset into the image.
    void applyOffset();
    // Merges the coverage into the mask (the holder is taken over).
    void combine(om::RefPtr<ilSmartImage>& coverage, int32_t mode);
    // Fills the polygon into a coverage, smoothed when asked, and combines it.
    void fillPolygon(const PolygonEdgeList& edges, int32_t mode, uint8_t smooth);
    void fillPolygons(const std::vector<PolygonEdgeList>& polygons, int32_t mode, uint8_t smooth);

    bool hasChanged() const { return changed != 0; }
    void clearChanged() { changed = 0; }
    void markChanged() {
        changed = 1;
        wholeCanvas = 0;
    }
    bool isWholeCanvas() const { return wholeCanvas != 0; }

    om::RefPtr<ilSmartImage> image;
    int32_t offsetX = 0, offsetY = 0;
    uint8_t changed = 0;
    uint8_t wholeCanvas = 0;
};

class MaskImageManager : public om::ReferenceCount {
public:
    static constexpr int32_t kSelectionKey = 1;

    MaskImageManager() = default;
    ~MaskImageManager() override;

    // The process-wide manager. A reference to the one kept pointer, so that a question asked of it
    // costs no count.
    static const om::RefPtr<MaskImageManager>& instance();

    om::RefPtr<MaskImage> findMask(int32_t key) const;
    // The current selection mask, created on the first call; never null.
    om::RefPtr<MaskImage> getMask();
    // The same mask without a counted reference, for questions asked of it at once; valid until the
    // manager's masks change.
    MaskImage& selectionMask();
    bool hasSelection();

    omArrayOf<OutlinePolyline>& outlines() { return outlineList; }
    omArrayOf<OutlinePolyline>& polygons() { return polygonList; }
    void clearOutlines() { clearPolylines(outlineList); }
    void clearPolygons() { clearPolylines(polygonList); }
    void releasePolygonImage() { polygonImageCache.reset(); }

    // The box of the polygons' rounded points ({0, 0, 0, 0, 0, 1} unless the first has more than 2 points).
    ilTile polygonBounds() const;
    // One closed edge list per polygon of more than 2 points, the points rounded.
    void polygonEdges(std::vector<PolygonEdgeList>& out) const;
    // The mask of the polygons, built once and kept until releasePolygonImage; null without polygons.
    om::RefPtr<ilSmartImage> polygonImage();

    uint8_t maskFromPolygons() const { return fromPolygons; }
    void setMaskFromPolygons(uint8_t on) { fromPolygons = on; }
    uint8_t keepPolygons() const { return keep; }
    void setKeepPolygons(uint8_t on) { keep = on; }
    uint8_t reloadFromSelectionLayer() const { return reload; }
    void setReloadFromSelectionLayer(uint8_t on) { reload = on; }

private:
    static void clearPolylines(omArrayOf<OutlinePolyline>& list);

    omMapOf<int32_t, om::RefPtr<MaskImage>> masks;
    // The selection's entry of masks, kept from its creation: entries are only ever added, so the
    // questions asked before every command need not search the map.
    MaskImage* selection = nullptr;
    omArrayOf<OutlinePolyline> outlineList;
    omArrayOf<OutlinePolyline> polygonList;
    om::RefPtr<ilSmartImage> polygonImageCache;
    uint8_t fromPolygons = 0;
    uint8_t keep = 0;
    uint8_t reload = 0;
};
