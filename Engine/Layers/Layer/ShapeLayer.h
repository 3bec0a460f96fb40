#pragma once
// ShapeLayer: a layer whose pixels are rendered from a list of vector shapes. Four kinds: paint, mask and
// stencil shape layers (by the mask and stencil flags) and warp shape layers (kind 3), whose source image
// is the picture their shapes deform. The flag word is exactly 0x100, so the layer never moves and is
// never transformed as pixels: its colour image is only a cache of the rendered shapes.
//
// The shapes are linked from bottomShape (rendered first) through their `next` links to topShape; each
// link holds one reference. Positions are 1-based from the bottom; kBottomPosition and kTopPosition name
// the two ends.

#include "Layers/Layer/Layer.h"

class Shape;

class ShapeLayer : public Layer {
public:
    static constexpr int32_t kWarpKind = 3;
    static constexpr int32_t kBottomPosition = -3;
    static constexpr int32_t kTopPosition = 0x7FFFFFFF;

    ShapeLayer(ilImage* colorImage, ilImage* stencilImage, ilImage* sourceImage, bool isMask, bool isStencil,
               int32_t kind);
    // The base copy; a shape layer source also gives its source image (shared), change flag and copies of
    // its shapes in the same order.
    explicit ShapeLayer(const Layer& source);
    ~ShapeLayer() override;

    // Links the shape directly above the shape at position (at the bottom when there is none) and returns
    // its handle; -1 for a null shape or one already linked into a shape layer's list.
    int32_t InsertShape(Shape* shape, int32_t position);
    // Unlinks the shape when it is in this layer's list. The caller's reference is released either way.
    bool RemoveShape(om::RefPtr<Shape>& shape);
    Shape* ShapeAt(int32_t position) const;
    bool NeedsRender() const;
    // Clears the colour image, lays down the source image and renders every active shape bottom up;
    // without force only when something changed.
    void RenderShapes(bool force, bool useCanvasRegion);
    // The source image's data and every active shape with content.
    ilTile ShapeBounds();

    // ---- overrides ------------------------------------------------------------------------------------
    void NormalizeOrigin() override;
    void GetPositionF(float& x, float& y) override;
    int32_t GetPosition(int32_t& x, int32_t& y) override;
    void SetPosition(float x, float y) override;
    void SetPositionFor(const Transform2D& t, float x, float y) override;
    void SetPositionForInt(const Transform2D& t, int32_t x, int32_t y) override;
    // With shapeBounds set, ShapeBounds(); otherwise the base bounds of the pixels.
    void GetBounds(ilTile& out, bool shapeBounds, bool dataOnly) override;
    void BeginTransform(int32_t mode, int32_t option, bool propagate) override;
    void TransformBy(const Transform2D& t, int32_t filterA, int32_t filterB) override;
    void PreviewTransform(const Transform2D& t, int32_t filterA, int32_t filterB, bool displayOnly) override;
    // A mask shape layer inverts its shapes and renders them again; other kinds ignore it.
    void InvertMask() override;
    void RefreshImage(bool force, bool useCanvasRegion) override;
    om::RefPtr<Layer> Clone() const override;
    void Dump() override;

    int32_t shapeCount = 0;
    om::RefPtr<Shape> topShape;
    om::RefPtr<Shape> bottomShape;
    bool shapesChanged = false;
    om::RefPtr<ilImage> sourceImage;
    int32_t kind = 0;
};
