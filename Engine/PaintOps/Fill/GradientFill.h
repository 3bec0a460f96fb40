#pragma once
// The solid, linear and radial fills of the fill tool: the colour stops, the description of one fill with
// the selection mask it goes through, and the process-wide renderer that draws a fill through an
// 8192-entry colour table (optionally dithered) before it is blended into the layer.

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Image/Base/ImageTypes.h"

class ilImage;
class ilPageAccessCache;

struct GradientStop {
    PaintColor colour;
    float position = 0.0f;
};

class GradientStops {
public:
    // Opaque white at 0, 50 % grey at 1.
    GradientStops();
    // Takes the stops (the given array is emptied).
    explicit GradientStops(std::vector<GradientStop>& given);

    // Positions match within 0.000001.
    int32_t indexOfStop(float t) const;
    bool hasStopAt(float t) const { return indexOfStop(t) >= 0; }
    // Recolours the stop at t, or inserts one before the first stop beyond t (at the end when none is).
    int32_t setStopAt(float t, const PaintColor& colour);
    void setColourAt(float t, const PaintColor& colour);
    void setColourAtIndex(int32_t i, const PaintColor& colour);
    // Squeeze the stops into 0 .. 1 / (x + 1) (x / (x + 1) .. 1) and add one at 1 (at 0).
    void appendStop(float x, const PaintColor& colour);
    void prependStop(float x, const PaintColor& colour);
    // At 0 or 1 the stops are stretched to the new ends; never fewer than two stops.
    void removeStopAt(float t);
    void reverse();
    GradientStop stopAt(int32_t i) const { return stops[static_cast<size_t>(i)]; }
    int32_t count() const { return static_cast<int32_t>(stops.size()); }

    // The eased colour at t over the stops as edited, and over the premultiplied render copies.
    PaintColor colourAt(float t) const { return evaluate(stops, t); }
    PaintColor renderColourAt(float t) const { return evaluate(renderStops, t); }
    void prepareRender();

    std::vector<GradientStop> stops;
    std::vector<GradientStop> renderStops;

private:
    static PaintColor evaluate(const std::vector<GradientStop>& list, float t);
};

class GradientFillParams {
public:
    GradientFillParams();
    ~GradientFillParams();
    GradientFillParams(const GradientFillParams&) = delete;
    GradientFillParams& operator=(const GradientFillParams&) = delete;

    void setRegion(const ilTile& region);
    // Holds the one-channel mask and its data bounds; null removes it.
    void setMask(ilImage* image);
    void releaseMaskCache();
    // Whether the mask is set at the view point, mapped into the current layer.
    bool maskContains(float viewX, float viewY);
    // Renders the fill and blends it into target through the mask; false (nothing changed) when the region
    // is empty or the rendered image gets no pixels.
    bool render(ilImage* target);

    float startX = 0.0f, startY = 0.0f, endX = 0.0f, endY = 0.0f;
    GradientStops stops;
    int32_t mode = 0;  // 0 solid, 1 linear, 2 radial
    uint32_t solidColour = 0;
    ilTile fillRegion{0, 0, 0, 0, 0, 1};
    ilTile maskBounds{0, 0, 0, 0, 0, 1};
    int32_t clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
    om::RefPtr<ilImage> maskImage;
    ilPageAccessCache* maskCache = nullptr;
    bool dither = true;

private:
    // The linear and radial renders' band of rows, kept for the next render of the same size.
    std::unique_ptr<uint32_t[]> renderPixels;
    size_t renderPixelCount = 0;
};

// The process-wide renderer: one fill at a time, from the painting thread.
class FillAlgorithm {
public:
    static FillAlgorithm& instance();
    virtual ~FillAlgorithm();
    // Binds the parameters and the image of one render; (null, null) releases them.
    virtual void setup(const GradientFillParams* params, ilImage* image);
    virtual void render();
    // Renders the fill's rows from firstRow into the image (its rows), the tables built anew or kept
    // from the last render of the same parameters.
    void renderRows(int32_t firstRow, bool freshTables);

    static constexpr int32_t tableSize = 8192;
    static constexpr int32_t tableChannels = 4;
    const GradientFillParams* params = nullptr;
    om::RefPtr<ilImage> image;
    std::vector<uint32_t> colourTable;
    // Red, green, blue, alpha per entry, each lifted for the dither; two more entries hold the ends.
    std::vector<uint16_t> ditherTable;
    uint32_t colourAtStart = 0, colourAtEnd = 0;
    // Every colour of the tables has full alpha.
    bool opaque = false;

    // Restarts the dither's noise: a render after a reset repeats the pixels of the last one.
    static void resetRandom();

    // The instruction sets the rows are written with. Each gives the same pixels, noise included.
    enum class RowForm { Plain, Sse2, Avx2 };
    // The widest set the rows may use (by default the widest, where the processor has it); answers the one
    // they will use. For the tests that compare them.
    static RowForm limitRowForm(RowForm widest);
    static RowForm rowForm();

private:
    FillAlgorithm() = default;
    void buildTables();
};
