/*
 * Runs the render cycle shared by the parts of a shape and supplies the mask tools that subclasses
 * call. Render rebuilds a dirty mask through the virtual BuildMask, clips it if a region is
 * enabled, and hands over to the virtual Composite. A subclass can pass its mask and generated
 * image to CompositeThroughMask, which multiplies them and draws the product over the target.
 * maskDirty and maskImage carry the state from one Render to the next.
 */
#include "Layers/Shapes/ShapeRenderer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Base/PlatformHooks.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Shapes/Shape.h"
#include "Layers/Shapes/ShapeImageParms.h"
#include "PaintOps/PaintOps.h"

namespace {

constexpr int32_t kShapeTraceCode = 8110;
int32_t liveRenderers = 0;

// A smart image answers the box of its stored data, any other image its full extent from the
// origin, and null an empty box.
ilTile rendererDataBoundsOf(ilImage* image) {
    ilTile box{0, 0, 0, 0, 0, 1};
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(box);
    } else if (image != nullptr) {
        image->validate();
        box = ilTile{0, 0, 0, image->size.x, image->size.y, image->size.z};
    }
    return box;
}

// The luminance of one packed pixel; an all-ones pixel stays full.
uint8_t luminance(const uint8_t* p) {
    // The weights add up to 256, but each term is cut down separately, so white would come to 76 +
    // 150 + 27 = 253 without this case. Alpha is otherwise ignored.
    if (p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255) {
        return 255;
    }
    return static_cast<uint8_t>(((p[0] * 77) >> 8) + ((p[1] * 151) >> 8) + ((p[2] * 28) >> 8));
}

}  // namespace

om::RefPtr<ilImage> NewShapeMask() {
    return om::RefPtr<ilImage>(new ilSmartImage(ilZeroGreyPixel()));
}

ShapeRenderer::ShapeRenderer() {
    ++liveRenderers;
    if (platformDiagnosticsCode() == kShapeTraceCode) {
        std::printf("Creating shape Renderer - count = %d\n", liveRenderers);
    }
}

ShapeRenderer::~ShapeRenderer() {
    maskDirty = false;
    maskImage.reset();
    --liveRenderers;
    if (platformDiagnosticsCode() == kShapeTraceCode) {
        std::printf("Destroying shape Renderer - count = %d\n", liveRenderers);
    }
}

int32_t ShapeRenderer::LiveCount() {
    return liveRenderers;
}

void ShapeRenderer::BuildMask(Shape*) {}

void ShapeRenderer::Composite(PaintOps*, Shape*) {}

ilTile ShapeRenderer::GetBounds(Shape*) {
    return ilTile{0, 0, 0, 0, 0, 0};
}

void ShapeRenderer::Render(PaintOps* target, Shape* shape) {
    if (shape == nullptr || target == nullptr) {
        return;
    }
    if (platformDiagnosticsCode() == kShapeTraceCode) {
        std::printf("Rendering Shape %p -- MaskDirty=%d\n", static_cast<void*>(this), maskDirty ? 1 : 0);
    }
    if (maskDirty) {
        // Render does not lower maskDirty itself; that is left to BuildMask. A build that returns
        // with the flag still set is tried again at the next Render.
        BuildMask(shape);
        ShapeImageParms* parms = shape->GetParms();
        if (parms != nullptr && parms->regionEnabled) {
            // Needed only after a build, as the clipped mask is kept for later calls.
            ClipMaskToRegion(parms->region);
        }
    }
    Composite(target, shape);
}

void ShapeRenderer::CopyStateFrom(const ShapeRenderer* source) {
    if (source != nullptr) {
        maskDirty = source->maskDirty;
        // Both renderers now hold the same image, not a copy, so drawing into it through one shows
        // in the other. A rebuild should start from NewShapeMask, as the stroke's does.
        maskImage = source->maskImage;
    } else {
        maskDirty = false;
        maskImage.reset();
    }
}

void ShapeRenderer::SetMaskImage(ilImage* image) {
    if (image == nullptr || image == maskImage.get()) {
        return;
    }
    maskImage = image;
}

void ShapeRenderer::ClipMaskToRegion(const ilTile& region) {
    ilSmartImage* smart = ilSmartImage::isSmartImage(maskImage.get());
    if (smart == nullptr) {
        return;
    }
    smart->shrinkWrap(false);
    ilTile b{0, 0, 0, 0, 0, 1};
    smart->getDataBounds(b);
    if (b.isEmpty()) {
        return;
    }
    // The overlap of mask data and region. Data from 10 to 110 and a region from 50 to 250 keep 50
    // to 110; a region starting at 200 gives a negative width, which counts as empty.
    ilTile keep{std::max(region.x, b.x), std::max(region.y, b.y), b.z, 0, 0, b.nz};
    keep.nx = std::min(b.x + b.nx, region.x + region.nx) - keep.x;
    keep.ny = std::min(b.y + b.ny, region.y + region.ny) - keep.y;
    // Without an overlap no box is spared and all of the data is set to the fill value.
    smart->fillTile(b.x, b.y, b.z, b.nx, b.ny, b.nz, smart->fill.data, nullptr, keep.isEmpty() ? nullptr : &keep);
    smart->shrinkWrap(false);
}

void ShapeRenderer::CompositeThroughMask(ilImage* mask, ilImage* generated, PaintOps* target) {
    if (mask == nullptr || generated == nullptr || target == nullptr) {
        return;
    }
    const ilTile b = rendererDataBoundsOf(mask);
    if (b.isEmpty()) {
        return;
    }
    generated->validate();
    const int32_t channels = generated->size.c == 1 ? 1 : 4;
    om::RefPtr<ilImage> product(new ilKVMemoryImg(b.nx, b.ny, 1, channels, ilUChar, ilInterleaved));
    product->copyTile(0, 0, 0, b.nx, b.ny, 1, generated, 0, 0, 0, nullptr, 1);
    {
        om::RefPtr<PaintOps> multiply(new PaintOps(product.get(), true));
        // Nothing of the source is added and the product is scaled by the mask's coverage, in all
        // its channels, which leaves it premultiplied.
        multiply->set_blend_op(kFactorZero, kFactorSourceAlpha);
        multiply->rect_copy(0, 0, b.nx, b.ny, mask, b.x, b.y, nullptr, 1.0f, 1.0f);
    }
    ilImage* targetImage = target->target();
    if (targetImage != nullptr) {
        targetImage->validate();
        if (targetImage->size.c == 1 && channels == 4) {
            // A one-channel target takes the luminance of the already multiplied colours, so white
            // at coverage 128 arrives as 127.
            product = ConvertToSingleChannel(product.get());
        }
    }
    if (!product) {
        return;
    }
    // The over operator for premultiplied pixels; another source factor would apply the coverage
    // twice.
    target->set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
    target->rect_copy(b.x, b.y, b.nx, b.ny, product.get(), 0, 0, nullptr, 1.0f, 1.0f);
    // Leaves the caller's target on plain replacement, whatever operator it had before.
    target->set_blend_op(kFactorOne, kFactorZero);
}

om::RefPtr<ilImage> ShapeRenderer::ConvertToSingleChannel(ilImage* image) {
    if (image == nullptr) {
        return {};
    }
    image->validate();
    const int32_t w = image->size.x, h = image->size.y, d = image->size.z;
    om::RefPtr<ilImage> grey(new ilKVMemoryImg(w, h, d, 1, ilUChar, ilInterleaved));
    uint8_t fillBytes[4] = {};
    for (int32_t c = 0; c < 4 && c < image->fill.count; ++c) {
        fillBytes[c] = static_cast<uint8_t>(image->fill.channelValue(c));
    }
    const uint8_t fillGrey = image->fill.count == 4 ? luminance(fillBytes) : fillBytes[0];
    grey->setFill(ilPixel(ilUChar, 1, &fillGrey));
    // An image without area or without four channels yields just the fill value, with no pixels
    // converted.
    if (w <= 0 || h <= 0 || image->size.c != 4) {
        return grey;
    }
    // Widened before multiplying, as the byte count of a large image can exceed 32 bits.
    std::vector<uint8_t> packed(size_t(w) * size_t(h) * 4);
    std::vector<uint8_t> out(size_t(w) * size_t(h));
    image->getTile(0, 0, 0, w, h, 1, packed.data(), 0, 0, 0, w, h, 1, nullptr);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = luminance(&packed[i * 4]);
    }
    grey->setTile(0, 0, 0, w, h, 1, out.data(), 0, 0, 0, w, h, 1, nullptr);
    return grey;
}
