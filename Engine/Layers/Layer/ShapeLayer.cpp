#include "Layers/Layer/ShapeLayer.h"

#include <cstdio>

#include "Image/Memory/MemoryImg.h"
#include "Image/Smart/SmartImage.h"

ShapeLayer::ShapeLayer(ilImage* color, ilImage* stencil, ilImage* source, bool mask, bool stencilLayer,
                       int32_t shapeKind)
    : Layer(color, stencil, mask, stencilLayer, 0, 0, 0), kind(shapeKind) {
    flags = LayerFlags::kShape;
    // Only an image that stores its own pixels can be laid under the shapes.
    if (source != nullptr &&
        (ilSmartImage::isSmartImage(source) != nullptr || source->isKindOf(&ilMemoryImg::memoryRecord) != 0)) {
        sourceImage = source;
    }
    const char* format = isMask                     ? "MaskShapeLayer-%d"
                         : isStencil                ? "StencilShapeLayer-%d"
                         : shapeKind == kWarpKind ? "WarpShapeLayer-%d"
                                                    : "PaintShapeLayer-%d";
    char text[64];
    std::snprintf(text, sizeof text, format, NameCounter() - 2);
    SetName(omString::IString(text, omString::kUTF8Encoding));
}

ShapeLayer::ShapeLayer(const Layer& source) : Layer(source) {
    if (const ShapeLayer* shape = dynamic_cast<const ShapeLayer*>(&source)) {
        shapeCount = shape->shapeCount;
        sourceImage = shape->sourceImage;
        shapesChanged = shape->shapesChanged;
        kind = shape->kind;
    }
    SetFlag(LayerFlags::kShape, true);
}

om::RefPtr<Layer> ShapeLayer::Clone() const {
    return om::RefPtr<Layer>(new ShapeLayer(static_cast<const Layer&>(*this)));
}
