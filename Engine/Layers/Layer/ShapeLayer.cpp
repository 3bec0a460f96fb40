/*
 * Keeps a doubly linked list of shapes and renders it into the layer's colour image. Edits to the
 * list or to a shape's parameters leave marks; RenderShapes checks them through NeedsRender,
 * clears the image, lays the source image down and has the active shapes draw themselves in list
 * order. The list owns its shapes through bottomShape, topShape and the next links, while previous
 * and layer are plain pointers, so relinking must keep both directions, both ends and shapeCount
 * in step. The position setters and transform overrides have empty bodies.
 */
#include "Layers/Layer/ShapeLayer.h"

#include <cstdio>

#include "Base/PlatformHooks.h"
#include "Image/Memory/MemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Shapes/Shape.h"
#include "Layers/Shapes/ShapeImageParms.h"

namespace {

constexpr int32_t kDumpCode = 8214;

ilTile shapeLayerEmptyTile() {
    return ilTile{0, 0, 0, 0, 0, 1};
}

// A smart image's data bounds; any other image's whole extent.
ilTile shapeLayerDataBoundsOf(ilImage* image) {
    // A null image leaves this empty box, which RenderShapes tests for before it fills or copies.
    ilTile box = shapeLayerEmptyTile();
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(box);
    } else if (image != nullptr) {
        image->validate();
        box = ilTile{0, 0, 0, image->size.x, image->size.y, 1};
    }
    return box;
}

}  // namespace

ShapeLayer::ShapeLayer(ilImage* color, ilImage* stencil, ilImage* source, bool mask, bool stencilLayer,
                       int32_t shapeKind)
    : Layer(color, stencil, mask, stencilLayer, 0, 0, 0), kind(shapeKind) {
    // Assignment replaces the whole flag word left by the base constructor; the copy constructor
    // uses SetFlag instead, which adds the bit to what the base copy left.
    flags = LayerFlags::kShape;
    // Only an image that stores its own pixels can be laid under the shapes.
    if (source != nullptr &&
        (ilSmartImage::isSmartImage(source) != nullptr || source->isKindOf(&ilMemoryImg::memoryRecord) != 0)) {
        sourceImage = source;
    }
    // The first match wins: a mask layer of kind 3 is named as a mask, not as a warp layer.
    const char* format = isMask                     ? "MaskShapeLayer-%d"
                         : isStencil                ? "StencilShapeLayer-%d"
                         : shapeKind == kWarpKind ? "WarpShapeLayer-%d"
                                                    : "PaintShapeLayer-%d";
    char text[64];
    std::snprintf(text, sizeof text, format, NameCounter() - 2);
    SetName(omString::IString(text, omString::kUTF8Encoding));
}

// A source that is not a ShapeLayer gives an empty list, no source image and kind 0. Shape copies
// keep the handles of their originals, so a handle alone does not tell a shape from its copy in a
// cloned layer.
ShapeLayer::ShapeLayer(const Layer& source) : Layer(source) {
    if (const ShapeLayer* shapes = dynamic_cast<const ShapeLayer*>(&source)) {
        shapeCount = shapes->shapeCount;
        sourceImage = shapes->sourceImage;
        shapesChanged = shapes->shapesChanged;
        kind = shapes->kind;
        Shape* below = nullptr;
        for (Shape* s = shapes->bottomShape.get(); s != nullptr; s = s->next.get()) {
            om::RefPtr<Shape> copy(new Shape(*s));
            copy->next.reset();  // the copy shares its source's link until it is relinked here
            // Shape's copy constructor also takes over previous and layer, which still point into
            // the source's list until they are set here.
            copy->previous = below;
            copy->layer = this;
            if (below == nullptr) {
                bottomShape = copy;
            } else {
                below->next = copy;
            }
            below = copy.get();
        }
        topShape = below;
    }
    SetFlag(LayerFlags::kShape, true);
}

ShapeLayer::~ShapeLayer() {
    sourceImage.reset();
    // Shapes that outlive the layer (held by undo records) must not point back at it.
    for (Shape* s = bottomShape.get(); s != nullptr; s = s->next.get()) {
        s->layer = nullptr;
    }
    // With topShape released first, the last shape is held by its neighbour's link alone (unless
    // someone outside holds it), and releasing bottomShape lets the chain go.
    topShape.reset();
    bottomShape.reset();
}

// ---- the shape list ---------------------------------------------------------------------------------------

Shape* ShapeLayer::ShapeAt(int32_t position) const {
    // Both named ends are tested before the range check, because kBottomPosition is negative and
    // would otherwise be refused as below 1.
    if (position == kBottomPosition) {
        return bottomShape.get();
    }
    if (position == kTopPosition) {
        return topShape.get();
    }
    if (position < 1) {
        return nullptr;
    }
    Shape* s = bottomShape.get();
    // Position 1 takes no step and position 3 takes two. A position past the end runs off the list
    // and gives null, which InsertShape treats as "insert at the bottom".
    for (int32_t i = 1; s != nullptr && i < position; ++i) {
        s = s->next.get();
    }
    return s;
}

int32_t ShapeLayer::InsertShape(Shape* shape, int32_t position) {
    if (shape == nullptr) {
        return -1;
    }
    // A shape already linked into a list (this one or another) would be linked twice: a cycle.
    if (shape->layer != nullptr) {
        // Naming a layer does not prove that a shape is linked, since Shape's constructor already
        // stores its owner. The list itself is searched, so a new shape made for this layer is
        // still accepted.
        for (const Shape* s = shape->layer->bottomShape.get(); s != nullptr; s = s->next.get()) {
            if (s == shape) {
                return -1;
            }
        }
    }
    om::RefPtr<Shape> keep(shape);
    Shape* anchor = ShapeAt(position);
    if (anchor != nullptr && bottomShape) {
        if (anchor == topShape.get()) {
            shape->previous = anchor;
            anchor->next = keep;
            topShape = keep;
        } else {
            // The new shape must take over the anchor's upward link before anchor->next is
            // overwritten, as that link holds a reference to the shapes above. The anchor is not
            // the top here, so its next is not null.
            shape->next = anchor->next;
            shape->previous = anchor;
            anchor->next->previous = shape;
            anchor->next = keep;
        }
    } else {
        shape->previous = nullptr;
        // The old bottom is referenced from the new shape before bottomShape lets go of it; in the
        // other order the chain could be released.
        shape->next = bottomShape;
        if (bottomShape) {
            bottomShape->previous = shape;
        } else {
            topShape = keep;
        }
        bottomShape = keep;
    }
    shape->layer = this;
    ++shapeCount;
    shapesChanged = true;
    DropCachedImages(true);
    return shape->handle;
}

bool ShapeLayer::RemoveShape(om::RefPtr<Shape>& shape) {
    // Moving the reference out empties the caller's pointer even when the call fails, and keeps
    // the shape alive while the list drops its own references below.
    om::RefPtr<Shape> held = std::move(shape);
    shapesChanged = true;
    Shape* s = held.get();
    if (s == nullptr || s->layer != this) {
        return false;
    }
    if (s == bottomShape.get()) {
        // Noted before bottomShape moves on: a shape that is both ends leaves an empty list, so
        // topShape must be cleared too.
        const bool alsoTop = s == topShape.get();
        bottomShape = s->next;
        if (bottomShape) {
            bottomShape->previous = nullptr;
        }
        if (alsoTop) {
            topShape.reset();
        }
    } else if (s == topShape.get()) {
        topShape = s->previous;
        topShape->next.reset();
    } else {
        // A shape that names this layer but was never linked into it has no neighbour pointing at it.
        if (s->previous == nullptr || s->previous->next.get() != s) {
            return false;
        }
        s->previous->next = s->next;
        if (s->next) {
            s->next->previous = s->previous;
        }
    }
    // The removed shape may live on elsewhere, so it gives up its hold on the shapes above it.
    // With layer null it can be inserted again without the list search.
    s->next.reset();
    s->previous = nullptr;
    s->layer = nullptr;
    --shapeCount;
    return true;
}

bool ShapeLayer::NeedsRender() const {
    if (shapesChanged) {
        return true;
    }
    // Inactive shapes are passed over. Their marks stay set, since rendering skips them as well,
    // and count again once the shape is active.
    for (Shape* s = bottomShape.get(); s != nullptr; s = s->next.get()) {
        if (s->active && s->NeedsRedraw()) {
            return true;
        }
    }
    return false;
}

void ShapeLayer::RenderShapes(bool force, bool useCanvasRegion) {
    if (!force && !NeedsRender()) {
        return;
    }
    if (colorImage) {
        const ilTile d = shapeLayerDataBoundsOf(colorImage.get());
        if (!d.isEmpty()) {
            // Old pixels go back to the image's fill value over its data bounds, so a shape that
            // moved or was removed leaves nothing behind. This is also why all active shapes are
            // drawn again when only one changed.
            colorImage->fillTile(d.x, d.y, 0, d.nx, d.ny, 1, colorImage->fill.data, nullptr, nullptr);
        }
        if (sourceImage) {
            const ilTile s = shapeLayerDataBoundsOf(sourceImage.get());
            if (!s.isEmpty()) {
                // Source pixels land at the same coordinates they have in the source image.
                sourceImage->copyTile(s.x, s.y, 0, s.nx, s.ny, 1, colorImage.get(), s.x, s.y, 0, nullptr, 0);
            }
        }
    }
    for (Shape* s = bottomShape.get(); s != nullptr; s = s->next.get()) {
        if (s->active) {
            s->RenderIntoLayer(force, useCanvasRegion);
        }
    }
    shapesChanged = false;
    ShrinkWrap(false, false);
    DropCachedImages(true);
}

ilTile ShapeLayer::ShapeBounds() {
    ilTile out = shapeLayerEmptyTile();
    if (sourceImage) {
        out = shapeLayerDataBoundsOf(sourceImage.get());
    }
    for (Shape* s = bottomShape.get(); s != nullptr; s = s->next.get()) {
        ilTile box = shapeLayerEmptyTile();
        if (s->active && s->GetBounds(box)) {
            out = ilTile::unionBox(out, box);
        }
    }
    return out;
}

// ---- overrides ----------------------------------------------------------------------------------------------

void ShapeLayer::NormalizeOrigin() {
    ShrinkWrap(false, false);
}

void ShapeLayer::GetPositionF(float& x, float& y) {
    x = 0;
    y = 0;
}

int32_t ShapeLayer::GetPosition(int32_t& x, int32_t& y) {
    x = 0;
    y = 0;
    return 0;
}

void ShapeLayer::SetPosition(float, float) {}
void ShapeLayer::SetPositionFor(const Transform2D&, float, float) {}
void ShapeLayer::SetPositionForInt(const Transform2D&, int32_t, int32_t) {}

void ShapeLayer::GetBounds(ilTile& out, bool shapeBounds, bool dataOnly) {
    if (shapeBounds) {
        out = ShapeBounds();
    } else {
        Layer::GetBounds(out, false, dataOnly);
    }
}

void ShapeLayer::BeginTransform(int32_t, int32_t, bool) {}
void ShapeLayer::TransformBy(const Transform2D&, int32_t, int32_t) {}
void ShapeLayer::PreviewTransform(const Transform2D&, int32_t, int32_t, bool) {}

void ShapeLayer::InvertMask() {
    if (!isMask) {
        return;
    }
    for (Shape* s = bottomShape.get(); s != nullptr; s = s->next.get()) {
        // Shapes without parameters have nothing to invert and are skipped.
        if (s->active && s->GetParms() != nullptr) {
            s->GetParms()->SetInverted(!s->GetParms()->inverted);
        }
    }
    // The canvas region is asked for because an inverted fill reaches across the layer's canvas
    // box, as Shape::GetBounds also counts it. Without force, this renders only if NeedsRender
    // reports a change.
    RenderShapes(false, true);
    ShrinkWrap(false, false);
}

void ShapeLayer::RefreshImage(bool force, bool useCanvasRegion) {
    RenderShapes(force, useCanvasRegion);
}

om::RefPtr<Layer> ShapeLayer::Clone() const {
    // The cast selects the constructor taking a Layer, which copies each shape. Passing *this
    // uncast would pick the implicit copy constructor, and both layers would then share one list.
    return om::RefPtr<Layer>(new ShapeLayer(static_cast<const Layer&>(*this)));
}

void ShapeLayer::Dump() {
    if (platformDiagnosticsCode() != kDumpCode) {
        return;
    }
    Layer::Dump();
    std::printf("\t ShapeLayer-> numShape[%d] topShape[%p] bottomShape[%p]\n", shapeCount,
                static_cast<void*>(topShape.get()), static_cast<void*>(bottomShape.get()));
    for (Shape* s = bottomShape.get(); s != nullptr; s = s->next.get()) {
        s->Dump();
    }
    std::printf("\n");
}
