/*
 * Implements a layer as a node in a stack: it holds the layer above through a counted pointer, and
 * points down and to its group through plain ones. New layers are set up by Init, which takes a
 * handle and a name number; copies go through CopyFrom, which shares whole colour and stencil
 * pages copy-on-write. Setters such as SetOpacity mark the layer for saving and auto-saving and
 * invalidate the group composites. During a transform the original images and the base position
 * are kept aside, and EndTransform puts them back.
 */
#include "Layers/Layer/Layer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Base/PlatformHooks.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Layer/LayerViewRecord.h"
#include "Layers/Text/LayerTextObj.h"
#include "PaintOps/PaintOps.h"

namespace {

int32_t nameCounter = 1;
// The next handle to give out, not the last one given.
int64_t handleCounter = 0;

// The copy comes from malloc, so its owner releases it with std::free, as the destructor and
// SetObjectString do. Null stays null.
char* duplicateText(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy == nullptr) {
        throw std::bad_alloc();
    }
    std::memcpy(copy, text, n);
    return copy;
}

// A new smart image with image's pixels over its data bounds and its fill value, standing on no source:
// its whole pages are shared copy-on-write with image's (a write on either side copies the page first),
// so copying a large layer moves no pixels; only pages the bounds cut are copied.
om::RefPtr<ilImage> detachedCopy(ilImage* image) {
    if (image == nullptr) {
        return nullptr;
    }
    om::RefPtr<ilSmartImage> shared(new ilSmartImage(image));
    // Built from the fill value alone, so the copy keeps no link to the source. When the bounds
    // are empty nothing is copied, and the result is an empty image with the same fill.
    om::RefPtr<ilSmartImage> copy(new ilSmartImage(shared->fill));
    ilTile box;
    shared->getDataBounds(box);
    if (!box.isEmpty()) {
        copy->copyTile(box.x, box.y, box.z, box.nx, box.ny, box.nz, shared.get(), box.x, box.y, box.z, nullptr, 1);
    }
    return om::RefPtr<ilImage>(copy.get());
}

bool differs(float a, float b) {
    return !(a == b);  // a NaN on either side counts as different
}

}  // namespace

Layer::Layer(Empty) {}

Layer::Layer(ilImage* colorImage, ilImage* stencilImage, bool isMask, bool isStencil, uint32_t flags, int32_t x,
             int32_t y)
    : Layer(Empty{}) {
    Init(colorImage, stencilImage, flags, isMask, isStencil);
    // Init has put the layer at 0, 0. The flags decide whether this call moves it: without
    // kPositionable it stays there.
    SetPosition(float(x), float(y));
}

// Init is not run here, so a clone uses up neither a handle nor a name number and keeps the
// source's handle and identifier.
Layer::Layer(const Layer& source) : Layer(Empty{}) {
    objectString = duplicateText(source.objectString);
    if (source.inTransform) {
        // CopyFrom does not take over the saved originals of a running transform. Ending it first
        // gives the copy the restored images and base position, but it also changes the source,
        // caches included.
        const_cast<Layer&>(source).EndTransform(false);
    }
    CopyFrom(source);
    changeCount = 0;
    modified = source.modified;
    // The same layer (same identifier), so the same file in the auto-save folder: a copy is changed for
    // the next auto-save only when its source is.
    autoSaveDirty = source.autoSaveDirty;
}

Layer::~Layer() {
    ReleaseScratchComposite();
    textObject.reset();
    cachedComposite.reset();
    paintOps.reset();
    thumbnail.reset();
    savedStencilImage.reset();
    savedColorImage.reset();
    transformSourceStencil.reset();
    transformSourceColor.reset();
    strokeTextureImage.reset();
    strokeMaskImage.reset();
    strokeImage.reset();
    labelImage.reset();
    stencilCache.reset();
    stencilImage.reset();
    colorImage.reset();
    // The layers above go with this one when nothing else holds them: one at a time, not by recursion.
    om::RefPtr<Layer> chain = std::move(next);
    // With B and C above this layer and held by nothing else, chain starts as B. C is taken out of
    // B and loses its back pointer, then B is freed with an empty next, and C follows in the next
    // round. Left to the destructors, each layer would free the one above from within its own
    // destructor, and a tall stack would nest as many calls.
    while (chain && chain->refCount() == 1) {
        om::RefPtr<Layer> above = std::move(chain->next);
        if (above) {
            above->previous = nullptr;
        }
        chain = std::move(above);
    }
    // A layer that something else still holds ends the loop. If it stood directly above, its back
    // pointer still leads here and must be cleared; for layers further up the loop has done that.
    if (chain && chain->previous == this) {
        chain->previous = nullptr;
    }
    std::free(objectString);
}

void Layer::Init(ilImage* color, ilImage* stencil, uint32_t flagWord, bool mask, bool stencilLayer) {
    maskColor = PaintColor{1, 0, 0, 1};
    maskColor.clamp();
    maskDisplayOpacity = 0.5f;
    handle = handleCounter++;
    positionX = positionY = 0;
    transformBaseX = transformBaseY = 0;
    transformOffsetX = transformOffsetY = 0;
    resampleParamA = resampleParamB = 0;
    pivotX = pivotY = 0;
    pivotSet = false;
    visible = maskEnabled = stencilEnabled = true;
    locked = false;
    visibilityKind = 1;
    clippingMask = false;
    preserveTransparency = 0;
    isMask = mask;
    isStencil = stencilLayer;
    previous = nullptr;
    next.reset();
    opacity = 1.0f;
    thumbnail.reset();
    thumbnailWidth = 50;
    thumbnailHeight = 40;
    thumbnailDirty = true;
    thumbnailRequestA = thumbnailRequestB = 0;
    blendMode = LayerBlend::kNormal;
    colorLabel = 0;
    savedColorImage.reset();
    transformSourceStencil.reset();
    savedStencilImage.reset();
    inTransform = false;
    colorImage = color;
    stencilImage = stencil;
    labelImage.reset();
    paintOps.reset();
    flags = flagWord;
    compositeStale = true;
    stencilCache.reset();
    strokeTextureImage.reset();
    strokeOffsetX = strokeOffsetY = strokeMaskOffsetX = strokeMaskOffsetY = 0;
    strokeTextureOffsetX = strokeTextureOffsetY = 0;
    strokeTextureAmount = 1.0f;
    strokeBlendMode = 0;
    strokeOpacity = 1.0f;
    // An image of another kind is only reported; the layer keeps it all the same.
    if (color != nullptr && ilSmartImage::isSmartImage(color) == nullptr) {
        std::printf("Color Img must be a smart image!\n");
    }
    if (stencil != nullptr && ilSmartImage::isSmartImage(stencil) == nullptr) {
        std::printf("Stencil must be a smart image!\n");
    }
    EnsureStencilImage();
    ++nameCounter;
    // A layer flagged as both mask and stencil is named as a mask.
    const char* format = isMask ? "MaskLayer-%d" : isStencil ? "StencilLayer-%d" : "PaintLayer-%d";
    char text[64];
    // The counter starts at 1 and has just been raised to 2, so the first layer is "PaintLayer-0".
    // The three kinds share the counter: a mask created next is "MaskLayer-1".
    std::snprintf(text, sizeof text, format, nameCounter - 2);
    textObject.reset();
    parent = nullptr;
    thumbnailRegion = ilTile{0, 0, 0, 0, 0, 1};
    changeCount = 0;
    uuid.generate();
    // SetName also marks the layer modified and due for auto-save when the text differs from the
    // current name.
    SetName(omString::IString(text, omString::kUTF8Encoding));
}

void Layer::CopyFrom(const Layer& sourceLayer) {
    Layer& source = const_cast<Layer&>(sourceLayer);  // the thumbnail moves out of the source
    // Copying a layer onto itself would unlink it from its stack and lose its thumbnail further
    // down.
    if (&source == this) {
        return;
    }
    colorImage = detachedCopy(source.colorImage.get());
    stencilImage = detachedCopy(source.stencilImage.get());
    if (source.labelImage) {
        // The label image is copied in full, unlike the colour and stencil images, which share
        // pages.
        labelImage = om::RefPtr<ilImage>(ilKVMemoryImg::createCopy(source.labelImage.get()).get());
    } else {
        labelImage.reset();
    }
    EnsureStencilImage();
    flags = source.flags;
    // The copy starts outside a transform, because the saved originals do not come along. The
    // offsets and base position below are copied as plain values.
    inTransform = false;
    positionX = source.positionX;
    positionY = source.positionY;
    transformBaseX = source.transformBaseX;
    transformBaseY = source.transformBaseY;
    transformOffsetX = source.transformOffsetX;
    transformOffsetY = source.transformOffsetY;
    resampleParamA = source.resampleParamA;
    resampleParamB = source.resampleParamB;
    pivotX = source.pivotX;
    pivotY = source.pivotY;
    pivotSet = source.pivotSet;
    opacity = source.opacity;
    isMask = source.isMask;
    isStencil = source.isStencil;
    visible = source.visible;
    maskEnabled = source.maskEnabled;
    stencilEnabled = source.stencilEnabled;
    locked = source.locked;
    preserveTransparency = source.preserveTransparency;
    paneFlag = source.paneFlag;
    visibilityKind = 1;
    // The copy belongs to no stack or group until the caller links it in.
    previous = nullptr;
    next.reset();
    parent = nullptr;
    thumbnailWidth = source.thumbnailWidth;
    thumbnailHeight = source.thumbnailHeight;
    thumbnailDirty = source.thumbnailDirty;
    maskColor = source.maskColor;
    maskDisplayOpacity = source.maskDisplayOpacity;
    handle = source.handle;
    layerlinks::changed();  // a numbering finds layers by handle
    // Paint operations are bound to one image, so they are dropped here, and GetPaintOps makes new
    // ones for the copied image on demand.
    paintOps.reset();
    blendMode = source.blendMode;
    colorLabel = source.colorLabel;
    clippingMask = source.clippingMask;
    // The three stroke images are shared by reference, not detached, so both layers see the same
    // pixels.
    strokeImage = source.strokeImage;
    strokeMaskImage = source.strokeMaskImage;
    strokeTextureImage = source.strokeTextureImage;
    strokeOffsetX = source.strokeOffsetX;
    strokeOffsetY = source.strokeOffsetY;
    strokeMaskOffsetX = source.strokeMaskOffsetX;
    strokeMaskOffsetY = source.strokeMaskOffsetY;
    strokeTextureOffsetX = source.strokeTextureOffsetX;
    strokeTextureOffsetY = source.strokeTextureOffsetY;
    strokeTextureAmount = source.strokeTextureAmount;
    strokeBlendMode = source.strokeBlendMode;
    strokeOpacity = source.strokeOpacity;
    compositeStale = source.compositeStale;
    stencilCache = detachedCopy(source.stencilCache.get());
    name = source.name;
    flags = source.flags;
    thumbnailRegion = source.thumbnailRegion;
    thumbnailRequestA = source.thumbnailRequestA;
    thumbnailRequestB = source.thumbnailRequestB;
    // The thumbnail changes hands: the source gives up its picture and its region is emptied to
    // match.
    thumbnail = source.thumbnail;
    source.thumbnail.reset();
    source.thumbnailRegion = ilTile{0, 0, 0, 0, 0, 1};
    if (source.textObject) {
        // The text object is cloned, so editing the text of one layer leaves the other alone.
        textObject = om::RefPtr<LayerTextObj>(new LayerTextObj(*source.textObject));
    } else {
        textObject.reset();
    }
    uuid = source.uuid;
}

om::RefPtr<Layer> Layer::Clone() const {
    return om::RefPtr<Layer>(new Layer(*this));
}

// Makes an independent layer, where Clone makes the same layer again. The constructor runs Init
// and so draws a fresh handle; CopyFrom overwrites it with the source's, which is why it is saved
// and put back, and the identifier is generated anew. The name stays that of the source.
om::RefPtr<Layer> Layer::Duplicate() {
    ShrinkWrap(true, false);
    om::RefPtr<Layer> copy(new Layer(nullptr, nullptr, isMask, isStencil, flags, 0, 0));
    const int64_t ownHandle = copy->handle;
    copy->CopyFrom(*this);
    copy->handle = ownHandle;
    copy->uuid.generate();
    return copy;
}

void Layer::Dump() {
    if (platformDiagnosticsCode() == 8214) {
        std::printf("Layer[%s] lh[%p] active[%d]\n", name.asUTF8(), reinterpret_cast<void*>(handle), visible ? 1 : 0);
    }
}

// ---- position and bounds ----------------------------------------------------------------------------------

void Layer::NormalizeOrigin() {
    // Moves the pixels so that their bounds begin at 0, 0 and shifts the position by the same
    // amount, so the picture stays where it was. With bounds starting at 30, -10 and position 5,
    // 5, the position becomes 35, -5.
    ShrinkWrap(false, false);
    ilSmartImage* image = ilSmartImage::isSmartImage(colorImage.get());
    if (image == nullptr) {
        return;
    }
    ilTile d;
    image->getDataBounds(d);
    if (d.isEmpty() || (d.x == 0 && d.y == 0)) {
        return;
    }
    // The old and new places can overlap, so the pixels travel through a separate block.
    om::RefPtr<ilSmartImage> block(new ilSmartImage(image->fill));
    image->copyTile(d.x, d.y, 0, d.nx, d.ny, 1, block.get(), 0, 0, 0, nullptr, 0);
    // Clearing the union removes the old pixels that the new place does not cover. For a 200 × 100
    // block at 30, -10 the union starts at 0, -10 and measures 230 × 110.
    const ilTile both = ilTile::unionBox(d, ilTile{0, 0, 0, d.nx, d.ny, 1});
    image->fillTile(both.x, both.y, 0, both.nx, both.ny, 1, image->fill.data, nullptr, nullptr);
    block->copyTile(0, 0, 0, d.nx, d.ny, 1, image, 0, 0, 0, nullptr, 0);
    ShrinkWrap(false, false);
    // Written directly, not through SetPosition, so the shift also applies to a layer without
    // kPositionable and does not drop cached images.
    positionX += float(d.x);
    positionY += float(d.y);
}

// The cast cuts toward zero: 3.9 gives 3 and -0.5 gives 0. GetPositionF returns the exact values.
int32_t Layer::GetPositionX() {
    return int32_t(positionX);
}

int32_t Layer::GetPositionY() {
    return int32_t(positionY);
}

void Layer::GetPositionF(float& x, float& y) {
    x = positionX;
    y = positionY;
}

int32_t Layer::GetPosition(int32_t& x, int32_t& y) {
    x = int32_t(positionX);
    y = int32_t(positionY);
    return y;
}

void Layer::SetPosition(float x, float y) {
    SetPositionFor(Transform2D{}, x, y);
}

void Layer::SetPositionFor(const Transform2D& t, float x, float y) {
    // A layer that may not be moved, or a NaN or infinite coordinate, leaves everything as it was.
    // Finite values beyond the limit are clamped instead.
    if ((flags & LayerFlags::kPositionable) == 0 || !std::isfinite(x) || !std::isfinite(y)) {
        return;
    }
    x = std::clamp(x, -kLargestLayerPosition, kLargestLayerPosition);
    y = std::clamp(y, -kLargestLayerPosition, kLargestLayerPosition);
    // Cached images are dropped only for a real move, while MarkChanged below runs even when the
    // position is the same.
    if (differs(x, positionX) || differs(y, positionY)) {
        DropCachedImages(true);
    }
    positionX = x;
    positionY = y;
    if (inTransform) {
        // Solves position = (base - pivot) * scale + pivot + offset for the base, so that
        // EndTransform lands where this move implies. With pivot 100, offset 10, scale 2 and x =
        // 150, the base is (150 - 100 - 10) / 2 + 100 = 120. The scale must not be zero.
        transformBaseX = (x - pivotX - float(transformOffsetX)) / t.scaleX + pivotX;
        transformBaseY = (y - pivotY - float(transformOffsetY)) / t.scaleY + pivotY;
    }
    MarkChanged();
}

void Layer::SetPositionForInt(const Transform2D& t, int32_t x, int32_t y) {
    SetPositionFor(t, float(x), float(y));
}

// Returns the layer to its untransformed images and base position. The flag is cleared before the
// call goes on to the parent, and a layer that is not in a transform does not pass the call on.
void Layer::EndTransform(bool keepCaches) {
    if (inTransform) {
        positionX = transformBaseX;
        positionY = transformBaseY;
        transformOffsetX = transformOffsetY = 0;
        // An image that was never saved has not been set aside, so the current one stays.
        if (savedColorImage) {
            colorImage = savedColorImage;
        }
        if (savedStencilImage) {
            stencilImage = savedStencilImage;
        }
        savedColorImage.reset();
        savedStencilImage.reset();
        transformSourceColor.reset();
        transformSourceStencil.reset();
        transformBaseX = transformBaseY = 0;
        inTransform = false;
        if (parent != nullptr) {
            parent->EndTransform(keepCaches);
        }
    }
    // This part runs even when no transform was active, so a call with false also serves to drop
    // the caches and reset the matrix.
    if (!keepCaches) {
        cachedComposite.reset();
        if (transformCache) {
            transformCache->image.reset();
        }
        Transform2D identity;
        identity.updateCache();
        SetTransform2D(identity);
    }
}

// ---- properties --------------------------------------------------------------------------------------------

void Layer::SetOpacity(float value) {
    // A NaN never equals the current value, so it is not filtered out here.
    if (!differs(value, opacity)) {
        return;
    }
    DropCachedImages(true);
    opacity = value;
    modified = true;
    autoSaveDirty = true;
    NotifyChanged(true);
}

void Layer::SetVisible(bool value, int32_t kind) {
    // There is no early return for an unchanged value, because the kind may differ even when the
    // visibility does not.
    visible = value;
    visibilityKind = kind;
    modified = true;
    autoSaveDirty = true;
    NotifyChanged(true);
}

bool Layer::SetLocked(bool value, bool force) {
    // Only the direct parent is asked. A refused call returns false and changes nothing; force
    // skips the check.
    if (!force && parent != nullptr && parent->locked) {
        return false;
    }
    locked = value;
    modified = true;
    autoSaveDirty = true;
    return true;
}

void Layer::SetBlendMode(int32_t mode) {
    // Pass-through has a meaning only for groups, so any other layer falls back to normal.
    blendMode = (mode == LayerBlend::kPassThrough && !IsGroup()) ? LayerBlend::kNormal : mode;
    modified = true;
    autoSaveDirty = true;
    NotifyChanged(true);
}

void Layer::SetColorLabel(int32_t label) {
    // The cast turns negative labels into huge numbers, so one comparison admits just 0 to 7: -1
    // becomes 4294967295 and is ignored.
    if (uint32_t(label) <= 7) {
        colorLabel = label;
        modified = true;
        autoSaveDirty = true;
    }
}

void Layer::SetPivot(const LayerPivot& pivot) {
    pivotX = pivot.x;
    pivotY = pivot.y;
    pivotSet = pivot.valid != 0;
}

void Layer::SetClippingMask(bool on) {
    if (on == clippingMask) {
        return;
    }
    clippingMask = on;
    modified = true;
    autoSaveDirty = true;
    NotifyChanged(true);
}

void Layer::SetName(const omString::IString& text) {
    if (!(text == name)) {
        name = text;
        modified = true;
        autoSaveDirty = true;
    }
}

void Layer::SetFlag(uint32_t bits, bool on) {
    flags = on ? (flags | bits) : (flags & ~bits);
    layerlinks::changed();  // the stack's settled flags no longer hold
    modified = true;
    autoSaveDirty = true;
}

void Layer::SetObjectString(const char* text) {
    // Copying before freeing lets text point into the current string, and keeps the old string if
    // the allocation throws.
    char* copy = duplicateText(text);
    std::free(objectString);
    objectString = copy;
}

// ---- navigation --------------------------------------------------------------------------------------------

Layer* Layer::NextVisible(bool skipMasks) const {
    for (Layer* layer = next.get(); layer != nullptr; layer = layer->next.get()) {
        // This looks at the layer's own flag only; a hidden group around it does not count.
        if (layer->visible && !(skipMasks && layer->isMask)) {
            return layer;
        }
    }
    return nullptr;
}

Layer* Layer::OwnerOf() {
    Layer* layer = this;
    // Masks and stencils stand above the layer they belong to, so the walk goes down. It returns
    // null if it runs off the bottom.
    while (layer != nullptr && (layer->isMask || layer->isStencil)) {
        layer = layer->previous;
    }
    return layer;
}

// Differs from OwnerOf in two cases: a stencil layer returns itself, and a mask with no ordinary
// layer below also returns itself instead of null.
Layer* Layer::MaskOwnerOrSelf() {
    if (!isMask) {
        return this;
    }
    for (Layer* layer = previous; layer != nullptr; layer = layer->previous) {
        if (!layer->isMask && !layer->isStencil) {
            return layer;
        }
    }
    return this;
}

// The last parent reached on the way up, or null for a layer outside any group.
Layer* Layer::OutermostGroup() const {
    Layer* group = nullptr;
    for (Layer* layer = parent; layer != nullptr; layer = layer->parent) {
        group = layer;
    }
    return group;
}

// The return value is the layer's own flag, and effective tells only whether the groups show it,
// so callers need both. With the stop set, the climb ends before the first group that is not
// pass-through, and that group's own visibility is not read. A layer in a hidden normal group thus
// reports effective as true with the stop and false without it.
bool Layer::IsVisible(bool* effective, bool stopAtNonPassThrough) const {
    bool shown = true;
    for (const Layer* group = parent; group != nullptr; group = group->parent) {
        if (stopAtNonPassThrough && group->blendMode != LayerBlend::kPassThrough) {
            break;
        }
        if (!group->visible) {
            shown = false;
            break;
        }
    }
    if (effective != nullptr) {
        *effective = shown;
    }
    return visible;
}

bool Layer::IsEffectivelyVisible() const {
    bool effective = true;
    return IsVisible(&effective, true) && effective;
}

bool Layer::HasOnlyPassThroughParents() const {
    for (const Layer* group = parent; group != nullptr; group = group->parent) {
        if (group->blendMode != LayerBlend::kPassThrough) {
            return false;
        }
    }
    return true;
}

bool Layer::IsMaskAllRevealing() {
    if (!isMask || !colorImage) {
        return false;
    }
    // The fill is read directly from the image, so the image is brought up to date first. The
    // answer rests on the fill value alone, compared with a single channel of 255.
    colorImage->validate();
    const uint8_t full = 255;
    return colorImage->fill.equals(ilPixel(ilUChar, 1, &full)) != 0;
}

Layer* Layer::AsShapeLayer(Layer* layer) {
    return layer != nullptr && (layer->flags & LayerFlags::kShape) != 0 ? layer : nullptr;
}

void Layer::NotifyChanged(bool markAncestorsChanged) {
    InvalidateGroupComposites(this, markAncestorsChanged, true, true, true);
}

void Layer::InvalidateGroupComposites(Layer* layer, bool markAncestorsChanged, bool climb, bool siblings,
                                      bool descend) {
    InvalidateGroupComposites(layer, markAncestorsChanged, nullptr, climb, siblings, descend);
}

PaintOps* Layer::GetPaintOps() {
    ilImage* image = GetImage();
    if (paintOps) {
        // The layer's image can be replaced, for instance by EndTransform, so an existing object
        // is attached again when its target is no longer the current image. The layer keeps
        // ownership of the returned object.
        if (paintOps->target() != image) {
            paintOps->attach_image(image, false, true);
        }
    } else {
        paintOps = om::RefPtr<PaintOps>(new PaintOps(image, true));
    }
    return paintOps.get();
}

int32_t Layer::NameCounter() {
    // Init raises the counter and then subtracts 2, so the next default name carries this value
    // minus 1.
    return nameCounter;
}

int64_t Layer::HandleCounter() {
    return handleCounter;
}

// ---- handle counter reset -------------------------------------------------------------------------------

void Layer::SetHandleCounter(int64_t value) {
    // The next new layer gets exactly this value. It has to lie above the handles in use, since
    // layers are found by handle and a lower value would give some out twice.
    handleCounter = value;
}
