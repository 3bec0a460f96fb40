#pragma once
// ShapeImageParms: what a shape is and how it looks. Its kind (image, mask, stencil or warp shape), which
// of fill and stroke are drawn and in which order, the fill opacity, the stroke's stamp values and brush
// parameters, an optional clipping region, the inversion of filled mask shapes, the warp grid, and the
// fill and stroke generators. The two dirty flags drive the shape's render cycle: `changed` (composite
// again) and `maskDirty` (rebuild the masks); every setter that changes a value sets both.

#include <cstdint>

#include "Base/Resource.h"
#include "BrushRendering/PaintParams.h"
#include "Image/Base/ImageTypes.h"
#include "Layers/Shapes/ImageGenerator.h"

class ilImage;

class ShapeImageParms : public Resource {
public:
    static constexpr int32_t kImageShape = 0;
    static constexpr int32_t kMaskShape = 1;
    static constexpr int32_t kStencilShape = 2;
    static constexpr int32_t kWarpShape = 3;

    explicit ShapeImageParms(int32_t kind);
    // Every value of source except the two dirty flags, which start set; the generators are copied.
    ShapeImageParms(const ShapeImageParms& source);
    ~ShapeImageParms() override;
    ShapeImageParms& operator=(const ShapeImageParms&) = delete;

    // The defaults of every value but kind, region, regionEnabled and inverted; both flags set.
    virtual void ResetToDefaults();

    // Each stores the value and sets changed and maskDirty when it differs (a NaN always differs).
    void SetFillEnabled(bool on);
    void SetStrokeEnabled(bool on);
    void SetFillOverStroke(bool on);
    void SetFillOpacity(float value);
    void SetStrokeFlow(float value);
    void SetStrokeStampParamA(float value);
    void SetStrokeStampParamB(float value);
    void SetStrokeParamC(float value);
    void SetShowWarpGrid(bool on);
    void SetWarpGridDensity(float value);
    void SetInverted(bool on);
    void SetRegionEnabled(bool on);
    // A change of x, y, width or height replaces the whole region.
    void SetRegion(const ilTile& value);
    // Always assigns; the flags only when the records differ.
    void SetPaintParams(const PaintParams& value);

    void MarkMaskDirty() { changed = maskDirty = true; }
    void MarkChanged() { changed = true; }
    void ClearChanged() { changed = false; }
    void ClearMaskDirty() { maskDirty = false; }

    // Either generator changed, or the parameters did.
    bool NeedsRedraw() const;
    // Whether other differs in a way that changes the masks; false for null.
    bool DiffersForMask(const ShapeImageParms* other) const;
    // The last step of a mask build: a filled (isFill) inverted shape's mask is inverted over its data
    // pages, its fill value flipped and its data bounds extended to the region.
    void FinishMask(ilImage* mask, bool isFill) const;

    ilImage* GenerateFill(int32_t width, int32_t height) { return fillGenerator.Generate(width, height); }
    ilImage* GenerateStroke(int32_t width, int32_t height) { return strokeGenerator.Generate(width, height); }

    float fillParamX = 0.0f, fillParamY = 0.0f;
    float fillOpacity = 1.0f;
    float warpGridDensity = 40.0f;
    bool showWarpGrid = false;
    float strokeParamX = 0.0f, strokeParamY = 0.0f;
    float strokeFlow = 1.0f;
    float strokeStampParamA = 1.0f;
    float strokeStampParamB = 0.0f;
    float strokeParamC = 1.0f;
    PaintParams paintParams;
    bool fillOverStroke = false;
    bool fillEnabled = true;
    bool strokeEnabled = true;
    bool regionEnabled = false;
    ilTile region{0, 0, 0, 0, 0, 1};
    bool changed = true;
    bool maskDirty = true;
    int32_t kind = 0;
    bool inverted = false;
    ImageGntrController fillGenerator;
    ImageGntrController strokeGenerator;
};

// The comparison of brush parameter records that shape rendering uses: stroke or colour fields differ.
bool PaintParamsDiffer(const PaintParams& a, const PaintParams& b);
