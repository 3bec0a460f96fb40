/*
 * Holds the base of the paint operations, which mostly passes each call to an implementation that
 * is itself a PaintOps. Calls travel down a chain of wrappers until an override does the work or
 * an object without an implementation gives the fallback answer. Scale, clip, suspension, colour
 * transform and changed regions therefore live in the innermost object, and a wrapper's own copies
 * of those fields stay at their defaults. attach_image replaces the implementation for a new
 * target and carries the settings across. The free functions at the end walk to the innermost
 * object and work on its fields directly.
 */
#include "PaintOps/PaintOps.h"

#include <algorithm>

#include "Image/Base/Image.h"
#include "PaintKernels/PaintNesting.h"
#include "PaintOps/SoftPaintOps.h"

namespace {

// One count for the whole process, not one per object; begin_batch and end_batch on different
// objects change the same number.
int32_t batchNesting = 0;

void allocateChannelMask(PaintOps& ops) {
    ops.channelMask.reset(new int32_t[4]{1, 1, 1, 1});
}

// Channel i goes to byte i, the first one lowest, and fractions are cut off: (1, 0.5, 0, 1) gives
// 255, 127, 0, 255 and packs to 0xFF007FFF. Expects values from 0 to 1, which set_color_transform
// ensures by clamping first.
uint32_t packColor(const float (&c)[4]) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        word |= (static_cast<uint32_t>(c[i] * 255.0f) & 0xFFu) << (8 * i);
    }
    return word;
}

}  // namespace

PaintOps::PaintOps(ilImage* image, bool create) : targetImage(image) {
    if (create) {
        // The temporary reference lasts until the end of this statement, long enough for
        // setImplementation to take its own. channelMask stays empty in this case, as the flags
        // are asked of the implementation.
        setImplementation(createImplementation(image).get(), true);
    } else {
        allocateChannelMask(*this);
    }
}

// Until an implementation is installed, target() and channel_mask() answer null and the writes
// answer -1.
PaintOps::PaintOps() = default;

PaintOps::~PaintOps() {
    changedRegion = ilTile{0, 0, 0, 0, 0, 1};
    strokeRegion = changedRegion;
    implementation = nullptr;
}

om::RefPtr<PaintOps> PaintOps::createImplementation(ilImage* image) {
    return om::RefPtr<PaintOps>(new SoftPaintOps(image));
}

void PaintOps::setImplementation(PaintOps* ops, bool owned) {
    // The reference is taken whether or not the object is owned; owned sets only the flag. The
    // previous implementation's reference is released here, so nothing may still be using it
    // through a plain pointer.
    implementation = ops;
    ownsImplementation = owned ? 1 : 0;
}

om::RefPtr<PaintOps> PaintOps::take_implementation() {
    // The local reference keeps the object alive while the member is cleared. Afterwards this
    // object gives the fallback answers until another implementation is set.
    om::RefPtr<PaintOps> taken = implementation;
    implementation = nullptr;
    ownsImplementation = 0;
    return taken;
}

int32_t PaintOps::set_channel_mask(int32_t c0, int32_t c1, int32_t c2, int32_t c3) {
    return implementation ? implementation->set_channel_mask(c0, c1, c2, c3) : -1;
}
int32_t PaintOps::set_channel_mask_values(const int32_t* values) {
    return implementation ? implementation->set_channel_mask_values(values) : -1;
}
void PaintOps::set_fine_stroke(bool on) {
    if (implementation) implementation->set_fine_stroke(on);
}
bool PaintOps::fine_stroke() {
    return implementation ? implementation->fine_stroke() : false;
}
// Not forwarded, even when there is an implementation.
void PaintOps::idle() {}

void PaintOps::set_erase(bool on) {
    // The flag stays on this object, while the pair goes through the virtual set_blend_op to the
    // implementation. Erasing drops the source and keeps 1 - alpha of the target: a source alpha
    // of 0.25 leaves 75 percent. Turning it off sets normal painting and does not bring back an
    // earlier pair such as (1, 0).
    eraseFlag = on ? 1 : 0;
    if (on) {
        set_blend_op(kFactorZero, kFactorOneMinusSourceAlpha);
    } else {
        set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
    }
}

int32_t PaintOps::set_blend_op(int32_t sourceFactor, int32_t destinationFactor) {
    return implementation ? implementation->set_blend_op(sourceFactor, destinationFactor) : -1;
}
int32_t PaintOps::read_rect(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer, const ilPixelLayout* layout) {
    return implementation ? implementation->read_rect(x, y, w, h, buffer, layout) : -1;
}
int32_t PaintOps::write_rect(int32_t x, int32_t y, int32_t w, int32_t h, const void* buffer,
                             const ilPixelLayout* layout) {
    return implementation ? implementation->write_rect(x, y, w, h, buffer, layout) : -1;
}
int32_t PaintOps::rect_copy(int32_t x, int32_t y, int32_t w, int32_t h, ilImage* source, int32_t sourceX,
                            int32_t sourceY, const ilPixelLayout* layout, float sx, float sy) {
    return implementation ? implementation->rect_copy(x, y, w, h, source, sourceX, sourceY, layout, sx, sy) : -1;
}
int32_t PaintOps::status() {
    return implementation ? implementation->status() : -1;
}
int32_t PaintOps::write_image(ilImage* image, int32_t originX, int32_t originY) {
    return implementation ? implementation->write_image(image, originX, originY) : -1;
}

ilImage* PaintOps::target() {
    // The implementation's answer wins over targetImage, which may be null in a wrapper built
    // without a target.
    return implementation ? implementation->target() : targetImage.get();
}

ilTile& PaintOps::bounds(ilTile& out) {
    if (implementation) {
        return implementation->bounds(out);
    }
    // Without an implementation the bounds are the area where the target has data, and an empty
    // box when there is no target.
    out = targetImage ? imageDataRegion(*targetImage) : ilTile{0, 0, 0, 0, 0, 1};
    return out;
}

bool PaintOps::lock_scale(bool on) {
    return implementation ? implementation->lock_scale(on) : false;
}
bool PaintOps::is_unscaled() {
    return implementation ? implementation->is_unscaled() : false;
}
int32_t PaintOps::get_blend_op(int32_t& sourceFactor, int32_t& destinationFactor) {
    return implementation ? implementation->get_blend_op(sourceFactor, destinationFactor) : -1;
}
ilImage* PaintOps::aux_image() {
    return implementation ? implementation->aux_image() : nullptr;
}
int32_t PaintOps::aux_status() {
    return implementation ? implementation->aux_status() : -1;
}

void PaintOps::begin_paint() {
    // Every layer of a chain that runs this body adds one to the depth, so one begin_paint on a
    // wrapper can count more than once. The matching end_paint has to go down the same chain to
    // bring it back.
    paintOperationsInProgress.fetch_add(1, std::memory_order_relaxed);
    if (implementation) implementation->begin_paint();
}

void PaintOps::end_paint() {
    // Load and store are used instead of a subtraction so that the depth stops at 0 on a surplus
    // end. The two steps are not one atomic operation and rely on painting staying on the main
    // thread.
    const int32_t depth = paintOperationsInProgress.load(std::memory_order_relaxed);
    paintOperationsInProgress.store(depth > 0 ? depth - 1 : 0, std::memory_order_relaxed);
    if (implementation) implementation->end_paint();
}

void PaintOps::begin_batch() {
    ++batchNesting;
}
void PaintOps::end_batch() {
    // A surplus end leaves the count at 0 rather than negative, so the next begin_batch still
    // counts as 1.
    batchNesting = std::max(0, batchNesting - 1);
}
int32_t PaintOps::paintDepth() {
    return paintOperationsInProgress.load(std::memory_order_relaxed);
}
int32_t PaintOps::batchDepth() {
    return batchNesting;
}

ilImage* PaintOps::stencil() {
    return implementation ? implementation->stencil() : nullptr;
}
void PaintOps::set_stencil(ilImage* image) {
    // Dropped silently without an implementation, and stencil() then goes on answering null.
    if (implementation) implementation->set_stencil(image);
}
void PaintOps::set_stencil_enabled(bool on) {
    if (implementation) implementation->set_stencil_enabled(on);
}
bool PaintOps::stencil_enabled() {
    return implementation ? implementation->stencil_enabled() : false;
}
ilImage* PaintOps::paint_image(const ilTile& region) {
    return implementation ? implementation->paint_image(region) : targetImage.get();
}
const int32_t* PaintOps::channel_mask() {
    return implementation ? implementation->channel_mask() : channelMask.get();
}
const int32_t* PaintOps::channel_mask_and_count(int32_t& channelCount) {
    if (implementation) {
        return implementation->channel_mask_and_count(channelCount);
    }
    // The count comes from the target and not from the flags: without a target it is 0 even though
    // four flags may exist. The pointer still belongs to this object.
    channelCount = 0;
    if (targetImage) {
        targetImage->validate();
        channelCount = targetImage->size.c;
    }
    return channelMask.get();
}

// Stored only in the last object of the chain, where get_scale looks for it by the same route.
void PaintOps::set_scale(float x, float y) {
    if (implementation) {
        implementation->set_scale(x, y);
    } else {
        scaleX = x;
        scaleY = y;
    }
}
void PaintOps::get_scale(float& x, float& y) {
    if (implementation) {
        implementation->get_scale(x, y);
    } else {
        x = scaleX;
        y = scaleY;
    }
}

// Gives the object a new target. Either the existing implementation is kept and just pointed at
// the image, or a new one is built and receives the old one's settings. swapOnly counts only
// together with keepLowBytePlane, and both are ignored when there is no new image or no previous
// target.
void PaintOps::attach_image(ilImage* image, bool keepLowBytePlane, bool swapOnly) {
    om::RefPtr<ilImage> keep(image);  // the caller may hand over the image it is about to drop
    // Held here so that the plane outlives the old implementation and can be handed to the new
    // one.
    om::RefPtr<ilImage> low(low_byte_plane());
    if (image == nullptr || target() == nullptr) {
        keepLowBytePlane = false;
        swapOnly = false;
    }
    if (low) {
        // No image has -1 channels, so a missing image can never match the plane.
        int32_t channels = -1;
        if (image != nullptr) {
            image->validate();
            low->validate();
            channels = image->size.c;
        }
        // The plane must have as many channels as the image it extends: one of 4 channels is
        // dropped when the new image has 3.
        if (!keepLowBytePlane || low->size.c != channels) {
            set_low_byte_plane(nullptr);
            low = nullptr;
        }
    }
    if (keepLowBytePlane && swapOnly) {
        // Only the target pointers change, so blend pair, channel mask, clip and stamp settings
        // stay in place. Both this object and its implementation must be updated, since target()
        // asks the implementation first.
        PaintOps& holder = implementation ? *implementation : *this;
        holder.targetImage = image;
        targetImage = image;
        return;
    }

    om::RefPtr<PaintOps> fresh = createImplementation(image);
    // The old object has to stay installed until everything below has been read from it; this is a
    // plain reference that does not keep it alive.
    PaintOps& old = implementation ? *implementation : *this;
    // Type 0 has no stamp settings to carry over. The base version of copy_stamp_settings copies
    // nothing, so the transfer depends on an override in the old object.
    if (old.stamp_blend_type() != 0) {
        old.copy_stamp_settings(*fresh);
    }
    int32_t oldCount = 0;
    const int32_t* oldMask = old.channel_mask_and_count(oldCount);
    if (oldMask != nullptr) {
        int32_t newCount = 4;
        if (image != nullptr) {
            image->validate();
            newCount = image->size.c;
        }
        // Channels the new image lacks are left switched on: flags (1, 1, 1, 0) moved to a
        // 3-channel image become (1, 1, 1, 1). At most four flags are read, the size of the array.
        int32_t flags[4] = {1, 1, 1, 1};
        for (int32_t i = 0; i < std::min(newCount, 4); ++i) {
            flags[i] = oldMask[i];
        }
        fresh->set_channel_mask(flags[0], flags[1], flags[2], flags[3]);
    }
    fresh->set_fine_stroke(old.fine_stroke());
    int32_t sourceFactor = 1, destinationFactor = 0;
    // The pair is passed on only if the old object really reported one; a failed call leaves the
    // new implementation's own pair.
    if (old.get_blend_op(sourceFactor, destinationFactor) == 0) {
        fresh->set_blend_op(sourceFactor, destinationFactor);
    }
    fresh->set_stamp_blend_type_value(old.stamp_blend_type());
    fresh->set_stencil_enabled(old.stencil_enabled());
    float sx = 1.0f, sy = 1.0f;
    old.get_scale(sx, sy);
    fresh->set_scale(sx, sy);
    // The clip and its switch are copied as fields and belong together: a clip without clipEnabled
    // would not limit the writes.
    fresh->clip = old.clip;
    fresh->clipEnabled = old.clipEnabled;
    if (low) {
        fresh->set_low_byte_plane(low.get());
    }
    targetImage = image;
    // Must come after the flags were read, because oldMask can point into this very array when
    // there was no implementation before.
    channelMask.reset();
    // The last step, as it releases the old implementation and so ends the life of what old may
    // refer to.
    setImplementation(fresh.get(), true);
}

ilImage* PaintOps::texture() {
    return implementation ? implementation->texture() : nullptr;
}
void PaintOps::set_texture(ilImage* image) {
    if (implementation) implementation->set_texture(image);
}
int32_t PaintOps::fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, const void* value,
                            const ilPixelLayout* layout) {
    return implementation ? implementation->fill_rect(x, y, w, h, value, layout) : -1;
}
bool PaintOps::is_marker() {
    return implementation ? implementation->is_marker() : false;
}
void PaintOps::set_stamp_blend_type(uint8_t type) {
    if (implementation) implementation->set_stamp_blend_type(type);
}
// Wetness, strength and blending read as 0.5 without an implementation, and their setters then
// drop the value, so a value set in that state is not read back.
float PaintOps::get_wetness() {
    return implementation ? implementation->get_wetness() : 0.5f;
}
void PaintOps::set_wetness(float value) {
    if (implementation) implementation->set_wetness(value);
}
float PaintOps::get_strength() {
    return implementation ? implementation->get_strength() : 0.5f;
}
void PaintOps::set_strength(float value) {
    if (implementation) implementation->set_strength(value);
}
float PaintOps::get_blending() {
    return implementation ? implementation->get_blending() : 0.5f;
}
void PaintOps::set_blending(float value) {
    if (implementation) implementation->set_blending(value);
}
bool PaintOps::is_special_blend() {
    return implementation ? implementation->is_special_blend() : false;
}
bool PaintOps::is_glow_brush() {
    return implementation ? implementation->is_glow_brush() : false;
}
bool PaintOps::is_smudge() {
    return implementation ? implementation->is_smudge() : false;
}
bool PaintOps::is_acrylic() {
    return implementation ? implementation->is_acrylic() : false;
}
bool PaintOps::is_pastel() {
    return implementation ? implementation->is_pastel() : false;
}
bool PaintOps::is_marker_colorless() {
    return implementation ? implementation->is_marker_colorless() : false;
}
int32_t PaintOps::stamp_blend_type() {
    return implementation ? implementation->stamp_blend_type() : 0;
}
void PaintOps::set_stamp_blend_type_value(int32_t type) {
    if (implementation) implementation->set_stamp_blend_type_value(type);
}

void PaintOps::set_color_transform(float mulR, float mulG, float mulB, float mulA, float addR, float addG,
                                   float addB, float addA) {
    if (implementation) {
        implementation->set_color_transform(mulR, mulG, mulB, mulA, addR, addG, addB, addA);
        return;
    }
    const float values[8] = {mulR, mulG, mulB, mulA, addR, addG, addB, addA};
    for (int i = 0; i < 4; ++i) {
        // Values outside 0 to 1 are clamped, so a factor of 1.5 is stored as 1. The packed words
        // below are built from the clamped values and have to be renewed whenever these change.
        colorMultiply[i] = std::clamp(values[i], 0.0f, 1.0f);
        colorAdd[i] = std::clamp(values[4 + i], 0.0f, 1.0f);
    }
    packedMultiply = packColor(colorMultiply);
    packedAdd = packColor(colorAdd);
}

// Looks at this object's own fields and does not forward. On a wrapper that passed its transform
// down it still answers true, so it tells something only on the innermost object. Exact comparison
// works because the defaults and the clamped limits are exactly 1 and 0.
bool PaintOps::identityColorTransform() const {
    for (int i = 0; i < 4; ++i) {
        if (colorMultiply[i] != 1.0f || colorAdd[i] != 0.0f) {
            return false;
        }
    }
    return true;
}

ilImage* PaintOps::low_byte_plane() {
    return implementation ? implementation->low_byte_plane() : nullptr;
}
void PaintOps::set_low_byte_plane(ilImage* image) {
    if (implementation) implementation->set_low_byte_plane(image);
}
void PaintOps::set_preserve_transparency(int32_t mode) {
    if (implementation) implementation->set_preserve_transparency(mode);
}
int32_t PaintOps::preserve_transparency() {
    return implementation ? implementation->preserve_transparency() : 0;
}
int32_t PaintOps::painting_suspended() {
    return implementation ? implementation->painting_suspended() : paintingSuspended;
}
// Kept in the innermost object, so every wrapper around it reports the same value.
void PaintOps::set_painting_suspended(int32_t value) {
    if (implementation) {
        implementation->set_painting_suspended(value);
    } else {
        paintingSuspended = value;
    }
}
// Nothing to copy at this level; attach_image calls it on the old implementation with the new one
// as other.
void PaintOps::copy_stamp_settings(PaintOps& other) {
    (void)other;
}

// An object without an implementation is its own innermost one. The chain must not contain a loop,
// or the walk would not end, and the result stays valid only while the chain is unchanged.
PaintOps& innermostPaintOps(PaintOps& ops) {
    PaintOps* inner = &ops;
    while (inner->implementation) {
        inner = inner->implementation.get();
    }
    return *inner;
}

// Both regions grow together but are emptied separately. A region with no width takes the
// rectangle as it is, which keeps the placeholder box at (0, 0) out of the union. Adding x 10 to
// 15 and then x 20 to 25 gives one box from 10 to 25, including the gap.
void addChangedRect(PaintOps& ops, const ilTile& rect) {
    PaintOps& inner = innermostPaintOps(ops);
    for (ilTile* region : {&inner.changedRegion, &inner.strokeRegion}) {
        *region = region->nx <= 0 ? rect : ilTile::unionBox(*region, rect);
    }
}

// New limits replace the earlier ones and are not intersected with them. A caller that needs
// limits only for a while has to save clip and clipEnabled and put them back, as
// MaskingPaintOps::coverageWrite does.
void setPaintLimits(PaintOps& ops, const ilTile& limits) {
    PaintOps& inner = innermostPaintOps(ops);
    inner.clip = limits;
    inner.clipEnabled = 1;
}

// Leaves changedRegion alone, so the total change goes on growing across strokes. The zero width
// makes the next addChangedRect start afresh.
void clearStrokeRegion(PaintOps& ops) {
    innermostPaintOps(ops).strokeRegion = ilTile{0, 0, 0, 0, 0, 1};
}

void resetPageTiles(PaintOps& ops) {
    innermostPaintOps(ops).pageTiles.clear();
}
