#pragma once
// Shape: one vector item of a shape layer. A closed outline that is filled (fillCurve), a path that is
// stroked (strokeCurve, with referenceCurve the first stroke curve it was given), or for a warp shape the
// pair of curves the picture moves between. The curves are curve-kernel objects the shape owns; its
// parameters say how it looks. Each shape owns a fill and a stroke renderer that keep its masks.
//
// Shapes are counted Resources held by their layer's list (`next` holds the shape above). Handles come
// from one process-wide counter starting at 1; a copy keeps the source's handle.

#include <cstdint>
#include <memory>

#include "Base/ReferenceCount.h"
#include "Base/Resource.h"
#include "Image/Base/ImageTypes.h"

struct og_curve;
class PaintOps;
class ShapeFillRenderer;
class ShapeImageParms;
class ShapeLayer;
class ShapeStrokeRenderer;

class Shape : public Resource {
public:
    // Takes ownership of both curves; referenceCurve becomes a copy of strokeCurve. parms is required.
    Shape(ShapeLayer* layer, og_curve* fillCurve, og_curve* strokeCurve, ShapeImageParms* parms);
    // Same handle, name, activity and layer; deep copies of the curves and the parameters; the renderers
    // share the source's masks. next is shared (the layer's copy relinks the copies).
    Shape(const Shape& source);
    ~Shape() override;
    Shape& operator=(const Shape&) = delete;

    ShapeImageParms* GetParms() const { return parms.get(); }
    og_curve* GetFillCurve() const { return fillCurve; }
    og_curve* GetStrokeCurve() const { return strokeCurve; }
    og_curve* GetReferenceCurve() const { return referenceCurve; }
    ShapeFillRenderer* GetFillRenderer() const { return fillRenderer.get(); }
    ShapeStrokeRenderer* GetStrokeRenderer() const { return strokeRenderer.get(); }

    void SetActive(bool on) { active = on; }
    // Frees the old curve and takes the new one; with markDirty the masks are marked stale.
    void SetFillCurve(og_curve* curve, bool markDirty);
    // As SetFillCurve; the first curve given is also copied into referenceCurve.
    void SetStrokeCurve(og_curve* curve, bool markDirty);
    // Takes new parameters; they are marked changed, and mask-dirty when they differ for the masks.
    void SetParms(ShapeImageParms* value);
    void MarkMaskDirty();
    void MarkChanged();
    bool NeedsRedraw() const;

    // The box of the enabled parts (and of the layer's canvas for an inverted fill); false when neither
    // part is enabled.
    bool GetBounds(ilTile& out);
    void Render(PaintOps* target, bool forceMask, bool useCanvasRegion);
    // Render into the owning layer's paint operations.
    void RenderIntoLayer(bool forceMask, bool useCanvasRegion);
    void Dump() const;

    // The value the next shape's handle will be one above.
    static int32_t HandleCounter();

    om::RefPtr<Shape> next;
    Shape* previous = nullptr;
    int32_t handle = 0;
    og_curve* fillCurve = nullptr;
    og_curve* strokeCurve = nullptr;
    og_curve* referenceCurve = nullptr;
    om::RefPtr<ShapeImageParms> parms;
    bool active = true;
    ShapeLayer* layer = nullptr;
    std::unique_ptr<ShapeFillRenderer> fillRenderer;
    std::unique_ptr<ShapeStrokeRenderer> strokeRenderer;
    char name[65] = {};

private:
    // The canvas box of the layer's stack in the layer's coordinates; empty without one.
    ilTile LayerCanvasBox() const;
};
