#pragma once
// The fill tool's flood fill: a coverage mask (one byte, 255 inside, partial on soft borders, 0 outside)
// computed from a source image first and applied with a colour afterwards, so that the same fill can be
// shown again in another colour or recomputed with another tolerance from the same seed. A noisy soft mask
// (or a forced one) falls back to the hard tolerance mask with smoothed, slightly blurred edges.

#include <cstdint>
#include <deque>
#include <utility>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Image/Base/ImageTypes.h"

class ilImage;
class ilSmartImage;
class ilPageAccessCache;

class PindleFloodFillOperation {
public:
    // canvasRect and dataBounds are (x, y, w, h) boxes; the data bounds are the current layer's, in the
    // fill's coordinates (canvas coordinates when sampleMerged, else the layer's own).
    PindleFloodFillOperation(const ilTile& canvasRect, const ilTile& dataBounds, int32_t layerX, int32_t layerY,
                             bool sourceOneChannel, bool sampleMerged, bool forceBasicFill);
    ~PindleFloodFillOperation();
    PindleFloodFillOperation(const PindleFloodFillOperation&) = delete;
    PindleFloodFillOperation& operator=(const PindleFloodFillOperation&) = delete;

    // Computes the mask from the seed; a seed outside the canvas leaves the mask as it was.
    void fill(int32_t seedX, int32_t seedY, float tolerance, ilImage* sourceImage);
    // Blends the colour through the mask into a four-channel layer image (a one-channel one is left alone).
    void applyColour(const PaintColor& colour, ilImage* layerImage);
    // The mask over its box, written into image at the same coordinates with the blend pair (6, 0).
    void writeMaskBlended(ilImage* image);
    // The inclusive box of the marked pixels as a region.
    ilTile maskBounds() const;

    ilSmartImage* maskImage() const { return maskImg.get(); }
    // The fill distance of a pixel: 0 within the tolerance, else its colour distance (1..255).
    int32_t fillDistance(int32_t x, int32_t y);

    int32_t tolerance = 0;
    int32_t seedX = 0, seedY = 0;
    uint32_t seedColour = 0;
    PaintColor lastColour;
    ilPageAccessCache* source = nullptr;
    bool sourceOneChannel = false, sampleMerged = false, forceBasicFill = false;
    ilPageAccessCache* mask = nullptr;
    int32_t layerX = 0, layerY = 0;
    int32_t limX0 = 0, limY0 = 0, limX1 = 0, limY1 = 0;
    int32_t areaX0 = 0, areaY0 = 0, areaX1 = 0, areaY1 = 0;
    int32_t clipX0 = 0, clipY0 = 0, clipX1 = -1, clipY1 = -1;
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::deque<std::pair<int32_t, int32_t>> seeds;
    // Whether the last fill fell back to the basic fill.
    bool usedBasicFill = false;

private:
    om::RefPtr<ilSmartImage> maskImg;

    bool marked(int32_t x, int32_t y);
    void mark(int32_t x, int32_t y);
    void clearMask();
    void scanRow(int32_t r, int32_t parent, int32_t left, int32_t right);
    int32_t seedRun(int32_t a, int32_t r, int32_t parent, int32_t right);
    void fillSurroundings();
    bool maskIsClean();
    void basicFill();
};

// The soft fills' colour distance of pixel p from the seed s (four channels, red in the low byte): the
// alpha-weighted sum of the colour differences, at most 255, or the alpha difference when larger.
int32_t floodColourDistance(uint32_t seed, uint32_t pixel);
