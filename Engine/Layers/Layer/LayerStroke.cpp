// The pending stroke of a layer: shown over a copy of the layer image through the same blenders that
// commit it, so that the preview and the committed pixels are the same.
#include <memory>

#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/GenericBlender.h"
#include "Image/Smart/SmartImage.h"
#include "Image/Tiled/PageTileManager.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Layer/LayerComposite.h"

namespace {

om::RefPtr<ilImage> copyOf(ilImage* image) {
    return om::RefPtr<ilImage>(new ilSmartImage(image));
}

om::RefPtr<ilImage> emptySmart() {
    return om::RefPtr<ilImage>(new ilSmartImage(nullptr));
}

// Where the passes run: over recorded pages or over one rectangle.
struct StrokeArea {
    const ilPageTileManager* tiles = nullptr;
    ilTile rect{0, 0, 0, 0, 0, 1};

    void run(npc::Blender& blender) const {
        if (tiles != nullptr) {
            blender.blend_tiles(*tiles);
        } else {
            blender.blend_rect(rect);
        }
    }
};

}  // namespace

void Layer::SetStrokeTexture(om::RefPtr<ilImage>& image, int32_t x, int32_t y) {
    strokeTextureImage = std::move(image);
    image.reset();
    strokeTextureOffsetX = x;
    strokeTextureOffsetY = y;
}

// The texture pass (mask multiply into a fresh image) and the stroke pass into out. (sx, sy) is added to
// every input offset, (ox, oy) places out and the textured image.
static void runStrokePasses(Layer& layer, ilImage* out, ilImage* textured, int32_t sx, int32_t sy, int32_t ox,
                            int32_t oy, const StrokeArea& area) {
    ilImage* source = layer.strokeImage.get();
    if (layer.strokeTextureImage) {
        auto multiply = LayerBlender(100);
        multiply->set_output(textured, ox, oy);
        multiply->set_source(layer.strokeImage.get(), sx + layer.strokeOffsetX, sy + layer.strokeOffsetY, false);
        multiply->set_mask(layer.strokeTextureImage.get(), sx + layer.strokeTextureOffsetX,
                           sy + layer.strokeTextureOffsetY, false);
        multiply->set_factor1(layer.strokeTextureAmount);
        area.run(*multiply);
        source = textured;
    }
    auto stroke = LayerBlender(layer.strokeBlendMode);
    stroke->set_output(out, ox, oy);
    stroke->set_source(source, sx + layer.strokeOffsetX, sy + layer.strokeOffsetY, false);
    if (layer.strokeMaskImage) {
        stroke->set_mask(layer.strokeMaskImage.get(), sx + layer.strokeMaskOffsetX, sy + layer.strokeMaskOffsetY,
                         false);
    }
    stroke->set_opacity(layer.strokeOpacity);
    stroke->set_preserve_alpha(layer.preserveTransparency != 0);
    stroke->set_option(layer.HasOnlyPassThroughParents());
    area.run(*stroke);
}

om::RefPtr<ilImage> Layer::CompositeStrokeOver(const ilPageTileManager* tiles) {
    om::RefPtr<ilImage> out = copyOf(GetImage());
    if (!strokeImage || tiles == nullptr) {
        return out;
    }
    const int32_t px = GetPositionX(), py = GetPositionY();
    om::RefPtr<ilImage> textured = strokeTextureImage ? emptySmart() : om::RefPtr<ilImage>();
    StrokeArea area;
    area.tiles = tiles;
    runStrokePasses(*this, out.get(), textured.get(), px, py, px, py, area);
    return out;
}

// The textured image starts as a copy of the layer image here, as a fresh one in the other two forms;
// the stroke pass only reads it where the stroke has pixels.
om::RefPtr<ilImage> Layer::CompositeStrokeInRegion(ilTile* region) {
    om::RefPtr<ilImage> out = copyOf(GetImage());
    const int32_t px = GetPositionX(), py = GetPositionY();
    if (region != nullptr) {
        region->x -= px;
        region->y -= py;
    }
    if (!strokeImage || region == nullptr) {
        return out;
    }
    om::RefPtr<ilImage> textured = strokeTextureImage ? copyOf(out.get()) : om::RefPtr<ilImage>();
    StrokeArea area;
    area.rect = *region;
    runStrokePasses(*this, out.get(), textured.get(), 0, 0, 0, 0, area);
    return out;
}

void Layer::CommitStroke(const ilPageTileManager* tiles) {
    if (!strokeImage || !colorImage || tiles == nullptr) {
        return;
    }
    om::RefPtr<ilImage> textured = strokeTextureImage ? emptySmart() : om::RefPtr<ilImage>();
    StrokeArea area;
    area.tiles = tiles;
    runStrokePasses(*this, colorImage.get(), textured.get(), 0, 0, 0, 0, area);
}
