/*
 * Holds one vector shape: its curves, its image parameters and the renderers that draw them.
 * Setters leave changed and mask-dirty marks on the parameters, NeedsRedraw reports them, and
 * Render passes mask dirt on to the renderers, draws, then clears the marks. The shape frees its
 * three curves itself, while layer and previous are plain pointers maintained by ShapeLayer.
 * Without parameters a shape has no bounds, draws nothing and never asks for a redraw.
 */
#include "Layers/Shapes/Shape.h"

#include <cstdio>
#include <cstring>

#include "Base/PlatformHooks.h"
#include "Layers/Layer/ShapeLayer.h"
#include "Layers/Shapes/ShapeCurves.h"
#include "Layers/Shapes/ShapeFillRenderer.h"
#include "Layers/Shapes/ShapeImageParms.h"
#include "Layers/Shapes/ShapeStrokeRenderer.h"
#include "Layers/Shapes/ShapeWarpRenderer.h"
#include "Layers/Stack/PaintManagerServices.h"

namespace {

int32_t shapeCounter = 0;
constexpr int32_t kShapeDumpCode = 8214;

}  // namespace

int32_t Shape::HandleCounter() {
    return shapeCounter;
}

// Takes over both curves, which the destructor frees, and keeps its own copy of the stroke as the
// reference curve. Storing the owner does not link the shape; ShapeLayer::InsertShape does that.
// Handles start at 1.
Shape::Shape(ShapeLayer* owner, og_curve* fill, og_curve* stroke, ShapeImageParms* parameters)
    : handle(++shapeCounter),
      fillCurve(fill),
      strokeCurve(stroke),
      referenceCurve(shapecurves::Copy(stroke)),
      parms(parameters),
      layer(owner),
      fillRenderer(std::make_unique<ShapeFillRenderer>()),
      strokeRenderer(std::make_unique<ShapeStrokeRenderer>()) {
    std::snprintf(name, sizeof name, "Shape-%d", handle);
}

// Curves and parameters are copied in depth, but the handle is repeated without advancing the
// counter, and next, previous and layer still refer to the source's list. The caller has to relink
// the copy, as ShapeLayer's copy constructor does.
Shape::Shape(const Shape& source)
    : Resource(),
      next(source.next),
      previous(source.previous),
      handle(source.handle),
      fillCurve(shapecurves::Copy(source.fillCurve)),
      strokeCurve(shapecurves::Copy(source.strokeCurve)),
      referenceCurve(shapecurves::Copy(source.referenceCurve)),
      parms(source.parms ? new ShapeImageParms(*source.parms) : nullptr),
      active(source.active),
      layer(source.layer),
      fillRenderer(std::make_unique<ShapeFillRenderer>(source.fillRenderer.get())),
      strokeRenderer(std::make_unique<ShapeStrokeRenderer>(source.strokeRenderer.get())) {
    std::memcpy(name, source.name, sizeof name);
    name[sizeof name - 1] = '\0';
}

Shape::~Shape() {
    fillRenderer.reset();
    strokeRenderer.reset();
    previous = nullptr;
    // A long chain of shapes goes one at a time, never by recursion.
    om::RefPtr<Shape> rest = std::move(next);
    // For a chain A, B, C, each shape's link is moved out before that shape dies, so its own
    // destructor finds nothing to follow. The walk stops at the first shape someone else also
    // holds, which keeps the rest of its chain.
    while (rest && rest->refCount() == 1) {
        om::RefPtr<Shape> after = std::move(rest->next);
        rest = std::move(after);
    }
    rest.reset();
    shapecurves::Free(fillCurve);
    shapecurves::Free(strokeCurve);
    shapecurves::Free(referenceCurve);
    layer = nullptr;
    parms.reset();
}

void Shape::SetFillCurve(og_curve* curve, bool markDirty) {
    // Passing the current curve again, after editing it in place, must not free it; the mask is
    // still marked dirty if asked.
    if (curve != fillCurve) {
        shapecurves::Free(fillCurve);
    }
    fillCurve = curve;
    if (parms && markDirty) {
        parms->MarkMaskDirty();
    }
}

void Shape::SetStrokeCurve(og_curve* curve, bool markDirty) {
    // Only the first stroke curve given to a shape without a reference curve becomes the
    // reference; later strokes leave it as it was.
    if (referenceCurve == nullptr && curve != nullptr) {
        referenceCurve = shapecurves::Copy(curve);
    }
    if (curve != strokeCurve) {
        shapecurves::Free(strokeCurve);
    }
    strokeCurve = curve;
    if (parms && markDirty) {
        parms->MarkMaskDirty();
    }
}

void Shape::SetParms(ShapeImageParms* value) {
    bool differs = false;
    if (parms) {
        // The comparison has to come before the assignment, which may release the old parameters.
        // A shape that had none is marked changed but not mask-dirty.
        differs = parms->DiffersForMask(value);
    }
    parms = value;
    if (parms) {
        parms->MarkChanged();
        if (differs) {
            parms->MarkMaskDirty();
        }
    }
}

void Shape::MarkMaskDirty() {
    if (parms) {
        parms->MarkMaskDirty();
    }
}

void Shape::MarkChanged() {
    if (parms) {
        parms->MarkChanged();
    }
}

bool Shape::NeedsRedraw() const {
    return parms && parms->NeedsRedraw();
}

ilTile Shape::LayerCanvasBox() const {
    if (layer == nullptr) {
        return ilTile{0, 0, 0, 0, 0, 1};
    }
    return paintManagerServices().GetLayerCanvasBox(layer->handle);
}

bool Shape::GetBounds(ilTile& out) {
    if (!parms) {
        return false;
    }
    ilTile fillBox{0, 0, 0, 0, 0, 1};
    ilTile strokeBox{0, 0, 0, 0, 0, 1};
    if (parms->kind == ShapeImageParms::kWarpShape) {
        // Warp shapes are measured by a warp renderer made for the occasion.
        out = ShapeWarpRenderer().GetBounds(this);
        return true;
    }
    if (parms->fillEnabled) {
        // With neither fill nor stroke enabled the result is false and out is left untouched. Warp
        // shapes have already returned by then, whatever those two switches say.
        fillBox = fillRenderer->GetBounds(this);
    } else if (!parms->strokeEnabled) {
        return false;
    }
    if (parms->strokeEnabled) {
        strokeBox = strokeRenderer->GetBounds(this);
    }
    if (parms->fillEnabled && parms->strokeEnabled) {
        out = ilTile::unionBox(fillBox, strokeBox);
    } else {
        out = parms->fillEnabled ? fillBox : strokeBox;
    }
    if (parms->fillEnabled && parms->inverted) {
        // An inverted fill covers what lies outside its curve. A 40 x 40 box at (10, 10) on a 100
        // x 80 canvas box at the origin therefore grows to the whole 100 x 80.
        out = ilTile::unionBox(out, LayerCanvasBox());
    }
    return true;
}

void Shape::Render(PaintOps* target, bool forceMask, bool useCanvasRegion) {
    // An early return keeps the change marks, so a shape switched off while dirty still asks for a
    // redraw once it is active.
    if (!active || !parms) {
        return;
    }
    if (parms->maskDirty || forceMask) {
        fillRenderer->maskDirty = true;
        strokeRenderer->maskDirty = true;
    }
    if (useCanvasRegion) {
        parms->SetRegionEnabled(true);
        parms->SetRegion(LayerCanvasBox());
    } else {
        // Switched off explicitly, because the parameters would otherwise keep the region of an
        // earlier render.
        parms->SetRegionEnabled(false);
    }
    if (parms->kind != ShapeImageParms::kWarpShape) {
        // Whatever is drawn second lies on top, so fillOverStroke draws the stroke first.
        if (parms->fillOverStroke) {
            strokeRenderer->Render(target, this);
            fillRenderer->Render(target, this);
        } else {
            fillRenderer->Render(target, this);
            strokeRenderer->Render(target, this);
        }
    } else {
        ShapeWarpRenderer().Render(target, this);
    }
    // Cleared only after drawing, since maskDirty is read above and the renderers are handed this
    // shape with its marks still set.
    parms->ClearChanged();
    parms->ClearMaskDirty();
}

void Shape::RenderIntoLayer(bool forceMask, bool useCanvasRegion) {
    // A shape whose layer is gone has no target; it draws nothing and keeps its marks.
    if (layer != nullptr) {
        Render(layer->GetPaintOps(), forceMask, useCanvasRegion);
    }
}

void Shape::Dump() const {
    if (platformDiagnosticsCode() == kShapeDumpCode) {
        std::printf("\tShape[%p][%s] handle[%d] active[%d] next[%p] prev[%p]\n", static_cast<const void*>(this), name,
                    handle, active ? 1 : 0, static_cast<void*>(next.get()), static_cast<void*>(previous));
    }
}
