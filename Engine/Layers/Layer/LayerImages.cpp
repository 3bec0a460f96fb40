// The images a layer derives from its colour and stencil images: the stencil and mask composites, the
// display image with opacity, tint and stencils applied, and the change marks that drop them.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Image/Memory/ImageScaling.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/ImagePyramid.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Layer/LayerViewRecord.h"
#include "Layers/Stack/PaintManagerServices.h"
#include "PaintOps/PaintOps.h"

namespace {

// One slot for all layers, holding the display image built last. The next build replaces it, and
// GetImageForCompositing empties it when it can hand out the colour image directly.
om::RefPtr<ilImage> scratchSlot;

ilTile emptyTile() {
    return ilTile{0, 0, 0, 0, 0, 1};
}

// A smart image's data bounds; any other image's whole extent.
ilTile dataBoundsOf(ilImage* image) {
    ilTile box = emptyTile();
    if (image == nullptr) {
        return box;
    }
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(box);
        return box;
    }
    image->validate();
    return ilTile{0, 0, 0, image->size.x, image->size.y, 1};
}

// A fill value alone is not data: a new stencil image filled with 255 counts as empty, so the
// composites skip it.
bool hasData(ilImage* image) {
    return image != nullptr && !dataBoundsOf(image).isEmpty();
}

// round(v × 255), half away from zero; NaN gives 0 and the result stays a byte.
uint8_t opacityByte(double v) {
    if (!(v > 0)) {
        return 0;
    }
    if (v >= 1) {
        return 255;
    }
    // The tests above keep the product within a byte; 0.5 gives 127.5 and so 128.
    return uint8_t(std::lround(v * 255.0));
}

// All channels share one fill value. The pixel is read from a four-byte array, so channels may be
// at most 4.
om::RefPtr<ilSmartImage> newSmart(int32_t channels, uint8_t fillValue) {
    const uint8_t fill[4] = {fillValue, fillValue, fillValue, fillValue};
    return om::RefPtr<ilSmartImage>(new ilSmartImage(ilPixel(ilUChar, channels, fill)));
}

double firstFillChannel(ilImage* image) {
    image->validate();
    return image->fill.channelValue(0);
}

// Limits the value to 0 to 255 and drops the fraction, so 191.75 is stored as 191; NaN fails both
// comparisons and gives 0.
void setOneChannelFill(ilImage* image, double value) {
    const double clamped = value > 255 ? 255 : (value > 0 ? value : 0);
    const uint8_t byte = uint8_t(clamped);
    image->setFill(ilPixel(ilUChar, 1, &byte));
}

// With the factors Zero and SourceAlpha the same call fades instead of filling: the source adds
// nothing and the destination is multiplied by value / 255.
void fillBox(PaintOps& ops, const ilTile& box, uint8_t value) {
    const uint8_t pixel[4] = {value, value, value, value};
    ops.fill_rect(box.x, box.y, box.nx, box.ny, pixel, nullptr);
}

// The box is in the target's coordinates, while sx and sy give the matching corner in the source;
// the two differ when layers with different positions are combined.
void copyBox(PaintOps& ops, const ilTile& box, ilImage* source, int32_t sx, int32_t sy) {
    ops.rect_copy(box.x, box.y, box.nx, box.ny, source, sx, sy, nullptr, 1.0f, 1.0f);
}

}  // namespace

// The pointer is borrowed. It lasts only while the slot or someone else holds a reference, so it
// should not be kept across another build.
ilImage* Layer::ScratchComposite() {
    return scratchSlot.get();
}

void Layer::ReleaseScratchComposite() {
    scratchSlot.reset();
}

ilImage* Layer::GetImage() {
    return colorImage.get();
}

void Layer::RefreshImage(bool, bool) {}

// The image library keeps no chains of linked sources that would need refreshing here.
void Layer::ReleaseCachedPages() {}

// The cached image is built without opacity, so a change of opacity alone does not make it wrong.
// When the downsample levels were refreshed, the transformed image made from the earlier ones is
// dropped.
void Layer::RebuildCachedImage(bool force) {
    if (!cachedComposite) {
        cachedComposite = GetImageForCompositing(nullptr, false, true, false, true);
    }
    ilSmartImage* image = ilSmartImage::isSmartImage(cachedComposite ? cachedComposite.get() : colorImage.get());
    if (RefreshDownsampleCache(image, force) && transformCache) {
        transformCache->image.reset();
    }
}

// Mask blend modes act on the whole canvas, so they report its rectangle unless dataOnly asks for
// the painted area. A layer without a colour image reports an empty box; otherwise a stroke image
// widens the result.
void Layer::GetBounds(ilTile& out, bool, bool dataOnly) {
    if (!dataOnly && (blendMode == LayerBlend::kLayerMask || blendMode == LayerBlend::kLayerMaskInverse)) {
        const ilTile canvas = paintManagerServices().GetCanvasRect(-2);
        out = ilTile{canvas.x, canvas.y, 0, canvas.nx, canvas.ny, 1};
        return;
    }
    if (!colorImage) {
        out = ilTile{0, 0, 0, 0, 0, 0};
        return;
    }
    out = ilTile::unionBox(dataBoundsOf(colorImage.get()), strokeImage ? dataBoundsOf(strokeImage.get()) : emptyTile());
}

// Covers the colour and stencil images, leaving out any that is not smart. The forced argument
// matters only when byPages is false.
void Layer::ShrinkWrap(bool byPages, bool forced) {
    for (ilImage* image : {colorImage.get(), stencilImage.get()}) {
        if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
            if (byPages) {
                smart->tightenBounds();
            } else {
                smart->shrinkWrap(forced);
            }
        }
    }
}

void Layer::EnsureStencilImage() {
    if (!stencilImage) {
        ResetStencil();
    }
}

// A stencil of 255 hides nothing. An existing image is reset in place and needs both steps: the
// fill covers the pixels outside the data, fillTile those inside it.
void Layer::ResetStencil() {
    const uint8_t full = 255;
    if (stencilImage) {
        stencilImage->setFill(ilPixel(ilUChar, 1, &full));
        const ilTile box = dataBoundsOf(stencilImage.get());
        if (!box.isEmpty()) {
            stencilImage->fillTile(box.x, box.y, 0, box.nx, box.ny, 1, &full, nullptr, nullptr);
        }
        return;
    }
    stencilImage = om::RefPtr<ilImage>(newSmart(1, 255).get());
}

// Only swaps the image. The composites and caches made from the former one stay until MarkChanged
// or DropDerivedImages is called.
void Layer::SetColorImage(ilImage* image) {
    if (image != colorImage.get()) {
        colorImage = image;
    }
}

// Takes a one-channel image or null; anything else leaves the present stencil in place. Null ends
// up as a fresh stencil of 255, so the layer has a stencil image after every call.
void Layer::SetStencilImage(ilImage* image) {
    bool accepted = image == nullptr;
    if (image != nullptr) {
        image->validate();
        accepted = image->size.c == 1;
    }
    if (accepted) {
        if (ilSmartImage::isSmartImage(image) == nullptr) {
            std::printf("New Stencil must be smart!\n");
        }
        stencilImage = image;
    }
    cachedComposite.reset();
    EnsureStencilImage();
}

// Asks for an auto-save but drops no composite, since the label image takes no part in the ones
// built here.
void Layer::SetLabelImage(ilImage* image) {
    if (image != labelImage.get()) {
        labelImage = image;
        autoSaveDirty = true;
    }
}

void Layer::SetStrokeImage(ilImage* image, int32_t x, int32_t y) {
    strokeImage = image;
    strokeOffsetX = x;
    strokeOffsetY = y;
}

void Layer::SetStrokeMask(ilImage* image, int32_t x, int32_t y) {
    strokeMaskImage = image;
    strokeMaskOffsetX = x;
    strokeMaskOffsetY = y;
}

// Each enclosing group's cached image contains this layer, so the marks go all the way to the
// root. The page sets of the groups are not touched; InvalidateGroupComposites looks after those.
void Layer::MarkChanged() {
    for (Layer* layer = this; layer != nullptr; layer = layer->parent) {
        ++layer->changeCount;
        layer->thumbnailDirty = true;
        layer->cachedComposite.reset();
        layer->modified = true;
        layer->autoSaveDirty = true;
    }
}

// The combined stencil is kept on the owning layer, so a stencil layer sets the stale flag there,
// where UpdateStencilCache tests it. The cached composite is dropped on this layer alone.
void Layer::DropCachedImages(bool stale) {
    if (isStencil) {
        if (Layer* owner = OwnerOf()) {
            owner->compositeStale = stale;
        }
    } else {
        compositeStale = stale;
    }
    cachedComposite.reset();
}

// Empties the caches but keeps their objects, so they can be filled again without being allocated.
void Layer::DropDerivedImages() {
    cachedComposite.reset();
    if (downsampleCache) {
        downsampleCache->clear();
    }
    if (transformCache) {
        transformCache->image.reset();
    }
}

// Multiplies the colour image by the stencil within the stencil's data box: a value of 200 under a
// stencil of 128 becomes about 100. The stencil is then reset, or the next composite would apply
// it a second time.
void Layer::ApplyStencil() {
    if (hasData(stencilImage.get()) && colorImage) {
        const ilTile box = dataBoundsOf(stencilImage.get());
        PaintOps ops(colorImage.get(), true);
        ops.set_blend_op(kFactorZero, kFactorSourceAlpha);
        copyBox(ops, box, stencilImage.get(), box.x, box.y);
    }
    MarkChanged();
    ResetStencil();
}

// Moves the opacity into the pixels and sets it back to 1, so that it is not applied twice. From
// 0.998 upwards the pixels stay as they are and only the setting changes.
void Layer::BakeOpacity() {
    if (colorImage && opacity < 0.998f && hasData(colorImage.get())) {
        const ilTile box = dataBoundsOf(colorImage.get());
        PaintOps ops(colorImage.get(), true);
        ops.set_blend_op(kFactorZero, kFactorSourceAlpha);
        // Truncated, unlike the other opacity passes; NaN and negative opacities give 0.
        const float scaled = opacity * 255.0f;
        // At 0.5 this gives 127, where opacityByte gives 128.
        fillBox(ops, box, scaled > 0 ? uint8_t(int32_t(scaled)) : 0);
    }
    MarkChanged();
    opacity = 1.0f;
}

float Layer::GetEffectiveOpacity() const {
    float value = opacity;
    for (const Layer* group = parent; group != nullptr && group->blendMode == LayerBlend::kPassThrough;
         group = group->parent) {
        value *= group->opacity;
    }
    return value;
}

// Replaces the target's pixels in the box, then multiplies them step by step by opacity, display
// opacity and stencil. Each later step uses the factors Zero and SourceAlpha, so it can only lower
// what is there. A null region means the source's data box, and a null source leaves the target
// untouched.
void Layer::ComposeLayerImage(const ilTile* region, PaintOps& target, ilImage* source, ilImage* stencil,
                              float layerOpacity, bool tintAsMask, bool tintAsStencil, const PaintColor& tint,
                              float displayOpacity) {
    if (source == nullptr) {
        return;
    }
    const ilTile box = region != nullptr ? *region : dataBoundsOf(source);
    target.set_blend_op(kFactorOne, kFactorZero);
    // A stencil is shown as yellow whose strength follows the stencil's values. This case wins
    // over the mask tint and replaces the caller's opacity with 0.5.
    if (tintAsStencil) {
        const uint8_t yellow[4] = {255, 255, 0, 255};
        target.fill_rect(box.x, box.y, box.nx, box.ny, yellow, nullptr);
        target.set_blend_op(kFactorZero, kFactorSourceAlpha);
        layerOpacity = 0.5f;
    } else if (tintAsMask) {
        // The tint is unpacked with the lowest byte first and laid down as a flat colour; the copy
        // below then multiplies it by the mask's values.
        const uint32_t word = tint.toRGBA8();
        const uint8_t colour[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
        target.fill_rect(box.x, box.y, box.nx, box.ny, colour, nullptr);
        target.set_blend_op(kFactorZero, kFactorSourceAlpha);
    }
    copyBox(target, box, source, box.x, box.y);
    if (double(layerOpacity) < kLayerOpaqueOpacity) {
        target.set_blend_op(kFactorZero, kFactorSourceAlpha);
        fillBox(target, box, opacityByte(layerOpacity));
    }
    if (double(displayOpacity) < kLayerOpaqueOpacity) {
        target.set_blend_op(kFactorZero, kFactorSourceAlpha);
        fillBox(target, box, opacityByte(displayOpacity));
    }
    if (stencil != nullptr) {
        // Outside the stencil's data box nothing is multiplied, so those pixels stay fully
        // visible.
        const ilTile b = ilTile::intersection(dataBoundsOf(stencil), box);
        if (!b.isEmpty()) {
            target.set_blend_op(kFactorZero, kFactorSourceAlpha);
            copyBox(target, b, stencil, b.x, b.y);
        }
    }
}

namespace {

struct DisplayValues {
    float opacity;
    float displayOpacity;
};

}  // namespace

// A value of 1 means "leave as is", so an opacity that was not asked for costs no pass. The
// display opacity concerns only mask and stencil layers.
static DisplayValues displayValuesOf(const Layer& layer, bool applyOpacity, bool effectiveOpacity) {
    DisplayValues v{1.0f, 1.0f};
    if (applyOpacity) {
        v.opacity = effectiveOpacity ? layer.GetEffectiveOpacity() : layer.opacity;
    }
    if (layer.isMask || layer.isStencil) {
        v.displayOpacity = layer.maskDisplayOpacity;
    }
    return v;
}

// Builds a new image on every call and also leaves it in the scratch slot. The combined stencil is
// used as it stands, so a caller that needs it current has to run UpdateStencilCache first, as
// GetImageForCompositing does.
om::RefPtr<ilImage> Layer::BuildDisplayImage(const ilTile* region, bool applyOpacity, bool effectiveOpacity) {
    om::RefPtr<ilImage> image(newSmart(4, 0).get());
    scratchSlot = image;
    PaintOps ops(image.get(), true);
    RefreshImage(false, true);
    const DisplayValues v = displayValuesOf(*this, applyOpacity, effectiveOpacity);
    ComposeLayerImage(region, ops, colorImage.get(), stencilImage.get(), v.opacity, isMask, isStencil, maskColor,
                      v.displayOpacity);
    if (stencilCache) {
        ilTile area;
        if (region != nullptr) {
            area = *region;
        } else {
            GetBounds(area, false, false);
        }
        const ilTile c = ilTile::intersection(dataBoundsOf(stencilCache.get()), area);
        if (!c.isEmpty()) {
            ops.set_blend_op(kFactorZero, kFactorSourceAlpha);
            copyBox(ops, c, stencilCache.get(), c.x, c.y);
        }
    }
    return image;
}

// Differs from BuildDisplayImage in two ways: the stencil comes from the caller, with null for
// none, and the combined stencil is brought up to date here.
om::RefPtr<ilImage> Layer::GetCompositeImage(const ilTile* region, ilImage* stencilOverride, bool applyOpacity,
                                             bool effectiveOpacity) {
    om::RefPtr<ilImage> image(newSmart(4, 0).get());
    scratchSlot = image;
    PaintOps ops(image.get(), true);
    RefreshImage(false, true);
    const DisplayValues v = displayValuesOf(*this, applyOpacity, effectiveOpacity);
    ComposeLayerImage(region, ops, colorImage.get(), stencilOverride, v.opacity, isMask, isStencil, maskColor,
                      v.displayOpacity);
    ilTile area;
    if (region != nullptr) {
        area = *region;
    } else {
        GetBounds(area, false, false);
    }
    UpdateStencilCache(&area);
    if (stencilCache) {
        const ilTile c = ilTile::intersection(dataBoundsOf(stencilCache.get()), area);
        if (!c.isEmpty()) {
            ops.set_blend_op(kFactorZero, kFactorSourceAlpha);
            copyBox(ops, c, stencilCache.get(), c.x, c.y);
        }
    }
    return image;
}

// When there is no opacity, tint or stencil to apply, the colour image itself is returned, so
// writing into the result would change the layer. Otherwise the caller gets a separate image from
// BuildDisplayImage.
om::RefPtr<ilImage> Layer::GetImageForCompositing(const ilTile* region, bool refreshForce, bool refreshCanvasRegion,
                                                  bool applyOpacity, bool effectiveOpacity) {
    if (!isMask && !isStencil) {
        ilTile area;
        if (region != nullptr) {
            area = *region;
        } else {
            GetBounds(area, false, false);
        }
        UpdateStencilCache(&area);
    }
    const DisplayValues v = displayValuesOf(*this, applyOpacity, effectiveOpacity);
    if (double(v.opacity) < kLayerOpaqueOpacity || isMask || isStencil || hasData(stencilImage.get()) ||
        hasData(stencilCache.get())) {
        return BuildDisplayImage(region, applyOpacity, effectiveOpacity);
    }
    // Nothing was built for this request, so an image from an earlier one must not be taken for
    // its result.
    scratchSlot.reset();
    RefreshImage(refreshForce, refreshCanvasRegion);
    return colorImage;
}

// Applies this layer's opacity and stencils to what the target already holds; the layer's own
// colour image is not drawn. The source is a separate image object made from the target, because
// ComposeLayerImage overwrites the target while it reads the source.
void Layer::RenderInto(const ilTile* region, PaintOps* target, bool applyOpacity, bool effectiveOpacity) {
    if (target == nullptr || target->target() == nullptr) {
        return;
    }
    om::RefPtr<ilImage> copy(new ilSmartImage(target->target()));
    ilTile area;
    if (region != nullptr) {
        area = *region;
    } else {
        GetBounds(area, false, false);
    }
    UpdateStencilCache(&area);
    const DisplayValues v = displayValuesOf(*this, applyOpacity, effectiveOpacity);
    ComposeLayerImage(region, *target, copy.get(), stencilImage.get(), v.opacity, false, false, maskColor,
                      v.displayOpacity);
    if (stencilCache) {
        const ilTile c = ilTile::intersection(dataBoundsOf(stencilCache.get()), area);
        if (!c.isEmpty()) {
            target->set_blend_op(kFactorZero, kFactorSourceAlpha);
            copyBox(*target, c, stencilCache.get(), c.x, c.y);
        }
    }
}

// Combines the stencil layers that follow into one image on the owner, inverted so that the
// composites can simply multiply by it. Runs only while the owner is marked stale. With no usable
// stencil it stores null, which also removes an earlier result.
void Layer::UpdateStencilCache(const ilTile* region) {
    Layer* owner = OwnerOf();
    if (owner == nullptr || !owner->compositeStale || owner->isMask || owner->isStencil) {
        return;
    }
    Layer* first = next.get();
    while (first != nullptr && first->isMask) {
        first = first->next.get();
    }
    om::RefPtr<ilSmartImage> cache;
    if (first != nullptr && first->isStencil) {
        cache = newSmart(1, 0);
        om::RefPtr<ilSmartImage> temp = newSmart(1, 0);
        PaintOps p(cache.get(), true);
        PaintOps q(temp.get(), true);
        p.set_blend_op(kFactorOne, kFactorZero);
        q.set_blend_op(kFactorOne, kFactorZero);
        ilTile area;
        owner->GetBounds(area, false, false);
        (void)region;  // the cache always covers the owner's bounds
        fillBox(p, area, 0);
        for (Layer* s = first; s != nullptr && (s->isStencil || s->isMask); s = s->next.get()) {
            if (!s->isStencil || !(double(s->opacity) > kLayerInvisibleOpacity) || !s->IsEffectivelyVisible() ||
                !s->stencilEnabled || !s->colorImage) {
                continue;
            }
            s->GetImageForCompositing(nullptr, false, true, true, true);
            s->ShrinkWrap(false, false);
            ilTile sb;
            s->GetBounds(sb, false, false);
            const double v = firstFillChannel(s->colorImage.get());
            const double f = firstFillChannel(cache.get());
            // Gives pixels outside the data the same combination as painted ones. With v and f
            // both 128 it is 127 / 255 × 128 + 128, about 191.75, stored as 191; a v of 0 keeps f
            // and a v of 255 gives 255.
            setOneChannelFill(cache.get(), (255.0 - v) * double(0.003921569f) * f + v);
            // The combined image is laid out relative to this layer: a stencil whose box starts at
            // 300, over a layer at 100, goes to 200.
            const int32_t dx = sb.x - GetPositionX();
            const int32_t dy = sb.y - GetPositionY();
            const ilTile at{dx, dy, 0, sb.nx, sb.ny, 1};
            if (double(s->opacity) < kLayerOpaqueOpacity) {
                // A translucent stencil is faded in the temporary image first, since fading it in
                // the combined one would weaken the stencils already there. The factors are set
                // again because the previous round left them on fading.
                q.set_blend_op(kFactorOne, kFactorZero);
                copyBox(q, at, s->colorImage.get(), sb.x, sb.y);
                q.set_blend_op(kFactorZero, kFactorSourceAlpha);
                fillBox(q, at, opacityByte(s->opacity));
                copyBox(p, at, temp.get(), dx, dy);
            } else {
                copyBox(p, at, s->colorImage.get(), sb.x, sb.y);
            }
            // The first stencil replaces the cleared area; later ones are laid over it, so the
            // result is the union of all of them.
            p.set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
        }
        cache->shrinkWrap(false);
        cache->growToPages(1);
        const uint8_t full = 255;
        // Beyond the data the inverted image must let everything through, hence a fill of 255. The
        // pass below turns each value d into 255 - d, so a stencil of 255 becomes 0 and hides the
        // layer there.
        cache->setFill(ilPixel(ilUChar, 1, &full));
        p.set_blend_op(kFactorOneMinusDestinationAlpha, kFactorZero);
        ilTile data;
        cache->getDataBounds(data);
        if (!data.isEmpty()) {
            fillBox(p, data, 255);
        }
        cache->shrinkWrap(false);
    }
    // An image without data would change nothing, and null lets the composites skip the step.
    if (cache && !hasData(cache.get())) {
        cache.reset();
    }
    owner->stencilCache = om::RefPtr<ilImage>(cache.get());
    owner->compositeStale = false;
}

// Combines the run of masks that starts at this layer or, without fromSelf, at the first mask
// after it; stencils in between are passed over. The result is in canvas coordinates. Null means
// there is no mask to apply: none was found, none was enabled with a visible opacity, or the
// outcome holds no data.
om::RefPtr<ilSmartImage> Layer::BuildMaskComposite(const ilTile* region, bool fromSelf) {
    if (isMask && !fromSelf) {
        return nullptr;
    }
    Layer* start = this;
    if (!fromSelf) {
        start = next.get();
        while (start != nullptr && start->isStencil) {
            start = start->next.get();
        }
    }
    if (start == nullptr || !start->isMask) {
        return nullptr;
    }
    om::RefPtr<ilSmartImage> output = newSmart(1, 0);
    om::RefPtr<ilSmartImage> temp = newSmart(1, 0);
    PaintOps q(output.get(), true);
    PaintOps r(temp.get(), true);
    q.set_blend_op(kFactorOne, kFactorZero);
    r.set_blend_op(kFactorOne, kFactorZero);
    bool contributed = false;
    for (Layer* m = start; m != nullptr && (m->isMask || m->isStencil); m = m->next.get()) {
        if (!m->isMask || !(double(m->opacity) > kLayerInvisibleOpacity) || !m->maskEnabled) {
            continue;
        }
        m->GetImageForCompositing(nullptr, false, true, true, true);
        ilTile s;
        m->GetBounds(s, false, false);
        if (m->colorImage) {
            const double mf = firstFillChannel(m->colorImage.get());
            const double f = firstFillChannel(output.get());
            setOneChannelFill(output.get(), (255.0 - mf) * double(0.003921569f) * f + mf);
            if (region != nullptr) {
                s = *region;
                // The region arrives in canvas coordinates and is read in the mask's: a region at
                // 500 over a mask at 200 starts at 300. The sum below leads back to 500 for the
                // place in the output.
                s.x -= m->GetPositionX();
                s.y -= m->GetPositionY();
            }
        }
        if (m->colorImage && !s.isEmpty()) {
            const int32_t gx = s.x + m->GetPositionX();
            const int32_t gy = s.y + m->GetPositionY();
            const ilTile at{gx, gy, 0, s.nx, s.ny, 1};
            if (double(m->opacity) >= kLayerOpaqueOpacity && !hasData(m->stencilImage.get())) {
                copyBox(q, at, m->colorImage.get(), s.x, s.y);
            } else {
                // Stencil and opacity are applied in the temporary image, so they affect this mask
                // alone and not those already combined.
                r.set_blend_op(kFactorOne, kFactorZero);
                copyBox(r, at, m->colorImage.get(), s.x, s.y);
                r.set_blend_op(kFactorZero, kFactorSourceAlpha);
                if (hasData(m->stencilImage.get())) {
                    copyBox(r, at, m->stencilImage.get(), s.x, s.y);
                }
                if (double(m->opacity) < kLayerOpaqueOpacity) {
                    fillBox(r, at, opacityByte(m->opacity));
                }
                // The temporary image uses the output's coordinates, so it is read at gx and gy,
                // not at the mask's own s.x and s.y.
                copyBox(q, at, temp.get(), gx, gy);
            }
        }
        // From the second mask on, values are laid over the earlier ones instead of replacing
        // them.
        q.set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
        contributed = true;
    }
    temp.reset();
    output->shrinkWrap(false);
    if (!contributed || !hasData(output.get())) {
        return nullptr;
    }
    return output;
}

void Layer::InvertMask() {
    if (!isMask || !colorImage) {
        return;
    }
    ShrinkWrap(false, false);
    ilSmartImage* image = ilSmartImage::isSmartImage(colorImage.get());
    const ilTile d = dataBoundsOf(colorImage.get());
    if (!d.isEmpty()) {
        PaintOps ops(colorImage.get(), true);
        // With these factors a fill of 255 leaves 255 - d in each pixel, so 200 becomes 55,
        // without reading the image back.
        ops.set_blend_op(kFactorOneMinusDestinationAlpha, kFactorZero);
        fillBox(ops, d, 255);
        if (image != nullptr) {
            image->setBounds(d, true);
        }
    }
    // Pixels outside the data box take their value from the fill, so it has to be inverted as
    // well; a fill of 0 becomes 255.
    const uint8_t inverted = uint8_t(~uint8_t(firstFillChannel(colorImage.get())));
    colorImage->setFill(ilPixel(ilUChar, 1, &inverted));
    MarkChanged();
    ShrinkWrap(false, false);
}

// The two extra numbers belong to the key along with the region, and without a region the
// thumbnail never counts as current. The scale is not part of the key, since GetThumbnail applies
// it to each request separately.
bool Layer::IsThumbnailCurrent(const ilTile* region, int32_t a, int32_t b) const {
    if (thumbnailDirty || !thumbnail || region == nullptr) {
        return false;
    }
    const ilTile& t = thumbnailRegion;
    return region->x == t.x && region->y == t.y && region->z == t.z && region->nx == t.nx && region->ny == t.ny &&
           region->nz == t.nz && a == thumbnailRequestA && b == thumbnailRequestB;
}

void Layer::UpdateThumbnail(const ilTile* region, int32_t a, int32_t b) {
    if (next && (next->flags & LayerFlags::kTemporary) != 0 && thumbnail) {
        return;  // not refreshed while a temporary layer follows
    }
    // Cleared before the work starts, so a layer that has no colour image, or one without four
    // channels, is not taken up again for the same request until something marks it changed.
    thumbnailDirty = false;
    if (region != nullptr) {
        thumbnailRegion = *region;
        thumbnailRegion.nx = std::max(thumbnailRegion.nx, 16);
        thumbnailRegion.ny = std::max(thumbnailRegion.ny, 16);
    }
    thumbnailRequestA = a;
    thumbnailRequestB = b;
    if (!thumbnail) {
        om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(thumbnailWidth, thumbnailHeight, 1, 4, ilUChar, ilInterleaved));
        if (image->validate() != 0) {
            return;
        }
        thumbnail = om::RefPtr<ilImage>(image.get());
        thumbnail->fillTile(0, 0, 0, thumbnailWidth, thumbnailHeight, 1, "\0\0\0\0", nullptr, nullptr);
    }
    if (!colorImage) {
        return;
    }
    colorImage->validate();
    if (colorImage->size.c != 4) {
        return;  // mask and stencil layers keep a cleared thumbnail
    }
    ShrinkWrap(false, false);
    ilTile d = dataBoundsOf(colorImage.get());
    if (d.isEmpty()) {
        // An empty layer is treated as a single pixel, which keeps the divisions below defined.
        d = ilTile{0, 0, 0, 1, 1, 1};
    }
    // The smaller ratio fits both sides. For a 64 by 64 thumbnail, data of 256 by 128 gives 0.25
    // and a size of 64 by 32. The 0.5 rounds to the nearest pixel, and the lower limit of 1 keeps
    // a very thin image from vanishing.
    const float k = std::min(float(thumbnailWidth) / float(d.nx), float(thumbnailHeight) / float(d.ny));
    const int32_t tw = int32_t(std::max(1.0f, k * float(d.nx) + 0.5f));
    const int32_t th = int32_t(std::max(1.0f, k * float(d.ny) + 0.5f));
    om::RefPtr<ilKVMemoryImg> block(new ilKVMemoryImg(d.nx, d.ny, 1, 4, ilUChar, ilInterleaved));
    if (block->validate() != 0) {
        return;
    }
    colorImage->copyTile(d.x, d.y, 0, d.nx, d.ny, 1, block.get(), 0, 0, 0, nullptr, 0);
    om::RefPtr<ilKVMemoryImg> source = block;
    // Content is only ever made smaller; data that already fits keeps its size.
    if (k < 1) {
        om::RefPtr<ilKVMemoryImg> small(new ilKVMemoryImg(tw, th, 1, 4, ilUChar, ilInterleaved));
        if (small->validate() != 0 || !fitImageInto(block.get(), small.get())) {
            return;
        }
        source = small;
    }
    source->validate();
    const int32_t w = std::min(source->size.x, thumbnailWidth), h = std::min(source->size.y, thumbnailHeight);
    thumbnail->fillTile(0, 0, 0, thumbnailWidth, thumbnailHeight, 1, "\0\0\0\0", nullptr, nullptr);
    // Centres the picture: with a height of 32 in 64 it starts at 16, and the bands around it stay
    // cleared.
    source->copyTile(0, 0, 0, w, h, 1, thumbnail.get(), (thumbnailWidth - w) / 2, (thumbnailHeight - h) / 2, 0,
                     nullptr, 0);
}

// The stored thumbnail keeps its full size and every call scales it anew. A scale that is zero,
// negative or NaN gives null, but only after the stored thumbnail has been refreshed, so a caller
// may come for the refresh alone.
om::RefPtr<ilImage> Layer::GetThumbnail(const ilTile* region, int32_t a, int32_t b, float scale) {
    if (!IsThumbnailCurrent(region, a, b)) {
        UpdateThumbnail(region, a, b);
    }
    if (!thumbnail || !(scale > 0)) {
        return nullptr;
    }
    return om::RefPtr<ilImage>(ilScaleImage(thumbnail.get(), scale, scale).get());
}
