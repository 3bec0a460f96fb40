// The images a flipbook shows besides the edited stack: each frame's view, onion and thumbnail images, the
// onion composite, the display image composed from them, the export image, and the view changes that
// reach every stack of the flipbook. Every image here is a cache that the next refresh rebuilds.
#include <algorithm>
#include <cmath>
#include <memory>

#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/GenericBlender.h"
#include "Image/Base/KVDImage.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "LayerGeometry/Transform2D.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "PaintOps/PaintOps.h"

namespace {

using paint_manager_access::pm;

// A null image gives an empty box. An ilKVDImage reports the box of its data, which need not start
// at 0,0; other images count as filled from the origin to their full size.
ilTile boundsOf(ilImage* image) {
    ilTile box{0, 0, 0, 0, 0, 0};
    if (image == nullptr) {
        return box;
    }
    if (auto* kvd = dynamic_cast<ilKVDImage*>(image)) {
        return kvd->getDataBounds(box);
    }
    return ilTile{0, 0, 0, image->size.x, image->size.y, 1};
}

// Width and height are raised to at least 1, so a display size that is not set yet still gives an
// image object. The pixels start as all zeros, which the drawing code relies on for areas no layer
// covers.
om::RefPtr<ilImage> newDisplayImage(int32_t width, int32_t height) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(std::max(width, 1), std::max(height, 1), 1, 4, ilUChar,
                                                      ilInterleaved));
    if (image->validate() == 0 && image->pixelData != nullptr) {
        std::fill_n(static_cast<uint8_t*>(image->pixelData), size_t(image->size.x) * size_t(image->size.y) * 4, 0);
    }
    return om::RefPtr<ilImage>(image.get());
}

om::RefPtr<ilImage> smartCopy(ilImage* image) {
    return om::RefPtr<ilImage>(new ilSmartImage(image));
}

// A smart image is shared; any other image (or any image when forced) is copied into a new smart image.
void setRecord(ViewImageRecord& record, ilImage* image, int32_t modeY, int32_t modeX, bool forceCopy) {
    // The old image is released first, so the caller must hold its own reference to the new one in
    // case both are the same object.
    record.image.reset();
    if (image != nullptr) {
        const bool smart = dynamic_cast<ilSmartImage*>(image) != nullptr;
        record.image = smart && !forceCopy ? om::RefPtr<ilImage>(image) : smartCopy(image);
    }
    record.modeY = modeY;
    record.modeX = modeX;
}

// Compares only the presence of an image and the two modes. It knows nothing of the pixels' age,
// so code that changes content or view has to drop the record.
bool recordValid(const ViewImageRecord& record, int32_t modeY, int32_t modeX) {
    return record.image && record.modeY == modeY && record.modeX == modeX;
}

// Halves go up for either sign: 2.5 becomes 3 and -2.5 becomes -2. Positions on both sides of the
// origin therefore round in the same direction.
int32_t roundedPixel(double value) {
    return static_cast<int32_t>(std::floor(value + 0.5));
}

}  // namespace

// ---- frame images -----------------------------------------------------------------------------------------

bool AnimFrame::IsCompositeValid() const {
    // The version is the stack's modification count at the time of the composite, so a changed
    // count makes the composite stale without anyone dropping it.
    return compositeImage && compositeVersion == GetStackModCount();
}

bool AnimFrame::IsViewImageValid(int32_t modeY, int32_t modeX) const {
    // The view image has no version of its own and is only as good as the composite it was
    // rendered from.
    return recordValid(viewImage, modeY, modeX) && IsCompositeValid();
}

bool AnimFrame::IsThumbnailValid(int32_t width, int32_t height) const {
    return thumbnailImage && thumbnailSize[0] == width && thumbnailSize[1] == height &&
           thumbnailVersion == GetStackModCount();
}

// Fits the composite's data box into w by h and centres it; the composite is used as it stands, so
// the caller refreshes it first. A box of 400 by 200 in a 100 by 100 thumbnail gets scale 0.25,
// becomes 100 by 50 and lands at 0,25.
om::RefPtr<ilImage> AnimFrame::GetThumbnail(int32_t w, int32_t h) {
    if (w < 1 || h < 1) {
        return {};
    }
    if (IsThumbnailValid(w, h)) {
        return thumbnailImage;
    }
    ilTile region = boundsOf(compositeImage.get());
    const bool hasSource = compositeImage && !region.isEmpty();
    if (!hasSource) {
        region = ilTile{0, 0, 0, 1, 1, 1};
    }
    const float scale = std::min(float(w) / float(region.nx), float(h) / float(region.ny));
    // The lower limit of 1 keeps very flat content visible: 1000 by 2 in 100 by 100 has scale 0.1,
    // and its height of 0.2 would otherwise round to 0.
    const int32_t tw = std::max(1, int32_t(scale * float(region.nx) + 0.5f));
    const int32_t th = std::max(1, int32_t(scale * float(region.ny) + 0.5f));
    om::RefPtr<ilImage> source = hasSource ? compositeImage : om::RefPtr<ilImage>();
    int32_t sx = region.x, sy = region.y, sw = region.nx, sh = region.ny;
    // Content is only ever reduced. A 40 by 20 box in a 100 by 100 thumbnail skips this step and
    // is copied at its own size to 30,40.
    if (scale < 1 && hasSource) {
        // The region brought to the origin, then reduced into the thumbnail's size.
        const uint8_t zero[4] = {0, 0, 0, 0};
        om::RefPtr<ilSmartImage> moved(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
        compositeImage->copyTile(region.x, region.y, 0, region.nx, region.ny, 1, moved.get(), 0, 0, 0, nullptr, 0);
        om::RefPtr<ilImage> reduced = newDisplayImage(tw, th);
        moved->renderThumbnail(static_cast<ilKVMemoryImg*>(reduced.get()));
        source = reduced;
        sx = sy = 0;
        sw = tw;
        sh = th;
    }
    const uint8_t zero[4] = {0, 0, 0, 0};
    om::RefPtr<ilSmartImage> thumb(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
    if (source) {
        source->copyTile(sx, sy, 0, sw, sh, 1, thumb.get(), (w - sw) / 2, (h - sh) / 2, 0, nullptr, 0);
    }
    thumbnailImage = om::RefPtr<ilImage>(thumb.get());
    // Stamped with the composite's version, not the stack's present count, so a thumbnail made
    // from a stale composite fails IsThumbnailValid and is made again on the next request.
    thumbnailVersion = compositeVersion;
    thumbnailSize[0] = w;
    thumbnailSize[1] = h;
    thumbnailSize[2] = 1;
    thumbnailSize[3] = 4;
    return thumbnailImage;
}

// Takes a frame number, not a list position; an unknown number gives a null image.
om::RefPtr<ilImage> AnimFrameList::GetThumbnailAt(uint32_t n, int32_t width, int32_t height) {
    AnimFrame* frame = FindFrame(n);
    if (frame == nullptr) {
        return {};
    }
    if (!frame->IsCompositeValid()) {
        EnsureFrameComposite(frame);
    }
    return frame->GetThumbnail(width, height);
}

// ---- composites ---------------------------------------------------------------------------------------------

void AnimFrameList::EnsureFrameComposite(AnimFrame* frame) {
    if (frame == nullptr) {
        return;
    }
    PaintManager& manager = pm();
    AnimFrame* shown = GetShownFrame();
    // Rendering a composite means visiting the frame and coming back, which is only done from the
    // normal state where the shown frame's stack is the current one.
    const bool shownIsCurrent = shown != nullptr && shown->layerStackIndex == manager.GetCurrentLayerStackIndex();
    if (frame->compositeImage && (!shownIsCurrent || transient)) {
        // Outside that state an existing composite is accepted as it is. Stamping it with the
        // present count makes IsCompositeValid true without rendering anything.
        frame->compositeVersion = frame->GetStackModCount();
        return;
    }
    // No frame switch happens during a stroke. The composite may therefore still be null or stale
    // on return, and callers have to cope with that.
    if (manager.IsStrokeActive() || frame->layerStackIndex < 0) {
        return;
    }
    // The visit below changes the current frame and stack, so the number, the stack and the
    // pending dirty areas are saved first. The pages are copied by value because the pointer
    // refers to the manager's own set.
    const uint32_t keptNumber = currentFrameNumber;
    const int32_t keptStack = manager.GetCurrentLayerStackIndex();
    ilPageTileManager dirty;
    if (const ilPageTileManager* pages = manager.GetDirtyPages(keptStack)) {
        dirty = *pages;
    }
    const ilTile update = manager.GetUpdateRect(keptStack);
    // The frame becomes current just long enough for SyncFrameCaches to fill its composite.
    GoToFrame(frame->frameNumber, false, false, false, frame->layerStackIndex, -2, false, false);
    SyncFrameCaches(true, false, true);
    // The view image was rendered from the earlier composite, so it is dropped and the next
    // refresh renders it again.
    if (manager.GetCurrentLayerStackIndex() != keptStack) {
        frame->viewImage.Drop();
    }
    GoToFrame(keptNumber, false, false, false, keptStack, -2, false, false);
    // The saved dirty areas are handed back to the stack we return to; without this, changes
    // waiting to be drawn there could be lost in the round trip.
    for (const auto& [key, part] : dirty.pages()) {
        (void)key;
        manager.InvalidateRect(part, keptStack);
    }
    manager.AddDirtyRect(update, keptStack);
}

// Composes the frame over the background when the background is shown; otherwise the result is the
// frame's own cached composite, not a copy, so writing to it would alter the cache.
om::RefPtr<ilImage> AnimFrameList::GetFrameExportImage(AnimFrame* frame, bool withBackground) {
    if (frame == nullptr) {
        return {};
    }
    if (!frame->IsCompositeValid()) {
        EnsureFrameComposite(frame);
    }
    AnimFrame* background = backgroundFrame.get();
    if (background != nullptr && !background->IsCompositeValid()) {
        EnsureFrameComposite(background);
    }
    om::RefPtr<ilImage> result = frame->compositeImage;
    if (background != nullptr && background->compositeImage && frame->compositeImage && showBackground) {
        // The base is the background's composite. Its flattened form replaces it only when the
        // caller asks for the background and the stack's background is visible.
        ilImage* under = background->compositeImage.get();
        const int32_t stack = background->layerStackIndex;
        if (withBackground && stack >= 0 && pm().IsBackgroundVisible(stack)) {
            // Kept until the background's composite is next refreshed.
            if (!background->flattenedImage) {
                background->flattenedImage = pm().FlattenLayerStack(stack, 0x8000);
            }
            if (background->flattenedImage) {
                under = background->flattenedImage.get();
            }
        }
        // The base is copied because the frame is drawn onto it, and the cached background must
        // stay as it is for the other frames.
        om::RefPtr<ilImage> base = smartCopy(under);
        // When the background itself is exported, the base already is the whole picture, and
        // drawing it again would double translucent pixels.
        if (frame != background) {
            const ilTile box = boundsOf(frame->compositeImage.get());
            PaintOps ops(base.get(), true);
            ops.set_blend_op(1, 7);
            ops.rect_copy(box.x, box.y, box.nx, box.ny, frame->compositeImage.get(), box.x, box.y, nullptr, 1.0f,
                          1.0f);
        }
        result = base;
    }
    return result;
}

// Takes a position in the list counted from 0, unlike GetThumbnailAt, and returns null when it is
// out of range.
om::RefPtr<ilImage> AnimFrameList::GetFrameExportImageAt(int32_t position) {
    if (position < 0 || position >= FrameCount()) {
        return {};
    }
    return GetFrameExportImage(frames[size_t(position)].get(), false);
}

// ---- view images ----------------------------------------------------------------------------------------------

void AnimFrameList::GetViewResampleModes(const Transform2D* view, int32_t& modeY, int32_t& modeX) const {
    const PaintManager& manager = pm();
    // Guide snapping, pixel preview, a missing view and a zero scale all force mode 0 on both
    // axes.
    if (manager.guideSnapActive || manager.pixelPreview || view == nullptr || view->scaleX == 0 ||
        view->scaleY == 0) {
        modeY = modeX = 0;
        return;
    }
    // Mode 2 is lowered to 1 and other modes pass unchanged, so manager modes 2 and 0 come out as
    // 1 and 0. Cached records are compared with these results, not with the manager's raw
    // settings.
    modeY = manager.resampleModeY == 2 ? 1 : manager.resampleModeY;
    modeX = manager.resampleModeX == 2 ? 1 : manager.resampleModeX;
}

// Copies the image into a scratch image at its canvas position, then scales and shifts it into a
// new image of the display's size. A null or empty image gives a blank one, so callers get an
// image of the display's size either way.
om::RefPtr<ilImage> AnimFrameList::RenderToView(ilImage* image, const Transform2D& view, int32_t modeY,
                                                int32_t modeX) {
    if (image == nullptr) {
        return newDisplayImage(displayWidth, displayHeight);
    }
    const ilTile bounds = boundsOf(image);
    // The scratch image reaches from the canvas origin to the far edge of the data, so pixels keep
    // their canvas coordinates: data at x 10 with width 30 needs a width of 40.
    const int32_t width = bounds.x + bounds.nx, height = bounds.y + bounds.ny;
    // Data starting at a negative coordinate has no place in the scratch image, which begins at
    // 0,0.
    if (bounds.isEmpty() || bounds.x < 0 || bounds.y < 0) {
        return newDisplayImage(displayWidth, displayHeight);
    }
    // The scratch image is kept between calls, since the frames of one refresh often have the same
    // extent; CollectDisplayLayers frees it at the end.
    if (!scratchImage || scratchImage->size.x != width || scratchImage->size.y != height) {
        scratchImage = newDisplayImage(width, height);
    }
    image->copyTile(bounds.x, bounds.y, 0, bounds.nx, bounds.ny, 1, scratchImage.get(), bounds.x, bounds.y, 0,
                    nullptr, 0);
    auto* scratch = static_cast<ilKVMemoryImg*>(scratchImage.get());
    // modeX ends up as the minify filter and modeY as the magnify filter.
    scratch->minifyFilter = modeX;
    scratch->magnifyFilter = modeY;
    ilImage::setReadScale(scratch, view.scaleX, view.scaleY);

    om::RefPtr<ilImage> out = newDisplayImage(displayWidth, displayHeight);
    auto* target = static_cast<ilKVMemoryImg*>(out.get());
    const double tx = double(view.translateX) + displayOffsetX;
    const double ty = double(view.translateY) + displayOffsetY;
    // At scale 1 whole pixels are copied without resampling, so the image stays sharp.
    if (view.scaleX == 1 && view.scaleY == 1) {
        const int32_t dx = bounds.x - roundedPixel(tx), dy = bounds.y - roundedPixel(ty);
        // Clipped by hand to the display. With bounds.x 10, width 100 and tx 30, dx is -20, so 80
        // columns land at 0 and are read from scratch column 30.
        const ilTile dest = ilTile::intersection(ilTile{dx, dy, 0, bounds.nx, bounds.ny, 1},
                                                 ilTile{0, 0, 0, out->size.x, out->size.y, 1});
        if (!dest.isEmpty()) {
            scratchImage->copyTile(dest.x + (bounds.x - dx), dest.y + (bounds.y - dy), 0, dest.nx, dest.ny, 1,
                                   out.get(), dest.x, dest.y, 0, nullptr, 0);
        }
    } else if (view.scaleX > 0 && view.scaleY > 0) {
        // The scaled position and the translation are rounded separately, so the shift is the same
        // whole number of pixels whatever the data box. With bounds.x 10, scale 0.25 and tx 1.4
        // this is 3 - 1 = 2.
        const int32_t destX = roundedPixel(double(bounds.x) * view.scaleX) - roundedPixel(tx);
        const int32_t destY = roundedPixel(double(bounds.y) * view.scaleY) - roundedPixel(ty);
        scratch->readResampled(float(bounds.x), float(bounds.y), float(bounds.nx), float(bounds.ny),
                               target->pixelData, destX, destY, out->size.x, out->size.y);
    }
    return out;
}

// Renders from the composite as it stands, without refreshing it; a null composite gives a blank
// view image.
void AnimFrameList::RefreshFrameViewImage(AnimFrame* frame) {
    const Transform2D identity;
    const Transform2D* vt = frame->layerStackIndex >= 0 ? pm().GetViewTransform(frame->layerStackIndex) : nullptr;
    if (vt == nullptr) {
        vt = &identity;
    }
    int32_t modeY = 0, modeX = 0;
    GetViewResampleModes(vt, modeY, modeX);
    om::RefPtr<ilImage> view = RenderToView(frame->compositeImage.get(), *vt, modeY, modeX);
    setRecord(frame->viewImage, view.get(), modeY, modeX, false);
    // The onion image is derived from the view image, so it must go whenever that is replaced.
    frame->onionImage.reset();
}

void AnimFrameList::RefreshBackgroundViewImage() {
    if (!backgroundFrame) {
        backgroundViewImage.Drop();
        return;
    }
    PaintManager& manager = pm();
    const int32_t stack = backgroundFrame->layerStackIndex;
    const Transform2D identity;
    const Transform2D* vt = stack >= 0 ? manager.GetViewTransform(stack) : nullptr;
    if (vt == nullptr) {
        vt = &identity;
    }
    int32_t modeY = 0, modeX = 0;
    GetViewResampleModes(vt, modeY, modeX);
    // While the background's own stack is the edited one, its live rendering is used and the
    // cached composite is bypassed. This is repeated on each call, since strokes change the pixels
    // without changing the modes.
    if (liveImages && stack >= 0 && stack == manager.GetCurrentLayerStackIndex()) {
        ilImage* live = manager.RenderLayerStackDisplay(stack, true);
        // A live image of another type leaves the record empty, and GetDisplayImage then skips
        // that layer.
        backgroundViewImage.image = om::RefPtr<ilImage>(dynamic_cast<ilKVMemoryImg*>(live));
        backgroundViewImage.modeY = modeY;
        backgroundViewImage.modeX = modeX;
        return;
    }
    // The composite comes first, because the view image below is rendered from it.
    if (!backgroundFrame->IsCompositeValid()) {
        EnsureFrameComposite(backgroundFrame.get());
    }
    if (!recordValid(backgroundViewImage, modeY, modeX)) {
        om::RefPtr<ilImage> view = RenderToView(backgroundFrame->compositeImage.get(), *vt, modeY, modeX);
        setRecord(backgroundViewImage, view.get(), modeY, modeX, false);
    }
}

void AnimFrameList::RefreshShownFrameViewImage() {
    AnimFrame* shown = GetShownFrame();
    if (shown == nullptr) {
        shownFrameViewImage.Drop();
        return;
    }
    PaintManager& manager = pm();
    const Transform2D identity;
    const Transform2D* vt = shown->layerStackIndex >= 0 ? manager.GetViewTransform(shown->layerStackIndex) : nullptr;
    if (vt == nullptr) {
        vt = &identity;
    }
    int32_t modeY = 0, modeX = 0;
    GetViewResampleModes(vt, modeY, modeX);
    // As for the background, the frame being edited is shown from its live rendering, not from its
    // cached composite.
    if (liveImages && shown->layerStackIndex >= 0 && shown->layerStackIndex == manager.GetCurrentLayerStackIndex()) {
        ilImage* live = manager.RenderLayerStackDisplay(shown->layerStackIndex, true);
        shownFrameViewImage.image = om::RefPtr<ilImage>(dynamic_cast<ilKVMemoryImg*>(live));
        shownFrameViewImage.modeY = modeY;
        shownFrameViewImage.modeX = modeX;
        return;
    }
    if (!shown->IsCompositeValid()) {
        EnsureFrameComposite(shown);
    }
    if (!recordValid(shownFrameViewImage, modeY, modeX)) {
        // A view image already rendered for this frame, for instance for the onion skin, is shared
        // instead of being rendered again.
        if (shown->IsViewImageValid(modeY, modeX)) {
            shownFrameViewImage.image = shown->viewImage.image;
        } else {
            om::RefPtr<ilImage> view = RenderToView(shown->compositeImage.get(), *vt, modeY, modeX);
            setRecord(shownFrameViewImage, view.get(), modeY, modeX, false);
            // The forced copy gives the frame an image of its own, separate from the one in the
            // shown-frame record.
            setRecord(shown->viewImage, view.get(), modeY, modeX, true);
        }
        // The sharing branch sets only the image, so the modes are stored here for both branches;
        // without them the next validity test would fail.
        shownFrameViewImage.modeY = modeY;
        shownFrameViewImage.modeX = modeX;
    }
}

// ---- onion skin -------------------------------------------------------------------------------------------------

void AnimFrameList::BuildOnionImage(AnimFrame* frame, float opacity, bool tint, uint32_t rgba) {
    ilImage* view = frame->viewImage.image.get();
    // Without a view image the onion image is left as it was, so BuildOnionSkin has to refresh the
    // view image first.
    if (view == nullptr) {
        return;
    }
    om::RefPtr<ilImage> copy = smartCopy(view);
    const ilTile b = boundsOf(copy.get());
    if (tint) {
        // The tint colour kept where the frame is opaque, at the opacity.
        const uint8_t zero[4] = {0, 0, 0, 0};
        om::RefPtr<ilImage> fill(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
        // The lowest byte becomes the first channel: 0x80112233 gives 0x33, 0x22, 0x11, 0x80.
        const uint8_t colour[4] = {uint8_t(rgba & 0xFF), uint8_t((rgba >> 8) & 0xFF), uint8_t((rgba >> 16) & 0xFF),
                                   uint8_t(rgba >> 24)};
        if (!b.isEmpty()) {
            fill->fillTile(b.x, b.y, 0, b.nx, b.ny, 1, colour, nullptr, nullptr);
            auto blender = std::dynamic_pointer_cast<npc::GenericBlender>(npc::CreateBlender(34));
            if (blender) {
                blender->set_source(copy.get(), 0, 0, false);
                blender->set_output(fill.get(), 0, 0);
                blender->set_opacity(opacity);
                blender->blend_rect(b);
            }
        }
        frame->onionImage = fill;
    } else {
        const double scaled = double(opacity) * 255.0;
        // Rounds to the nearest step and clamps before the cast, which would otherwise be
        // undefined for values outside a byte. Opacity 0.5 gives 127.5 and so 128; 1.5 gives 383
        // and is clamped to 255.
        const uint8_t v = uint8_t(std::clamp(scaled < 0 ? -std::floor(-scaled + 0.5) : std::floor(scaled + 0.5),
                                             0.0, 255.0));
        if (!b.isEmpty()) {
            PaintOps ops(copy.get(), true);
            ops.set_blend_op(0, 6);
            const uint8_t pixel[4] = {v, v, v, v};
            ops.fill_rect(b.x, b.y, b.nx, b.ny, pixel, nullptr);
        }
        frame->onionImage = copy;
    }
    // Stored so that BuildOnionSkin notices a changed opacity. The tint and its colour are not
    // stored, so a change of those has to reset the onion image.
    frame->onionOpacity = opacity;
}

// Rebuilds the onion composite only if one of its inputs changed: the resample modes, the chosen
// neighbours, their view images or their opacities.
void AnimFrameList::BuildOnionSkin() {
    if (!onionPrevious && !onionNext) {
        onionComposite.Drop();
        onionPreviousIndices.clear();
        onionNextIndices.clear();
        return;
    }
    const std::vector<OnionEntry> entries = OnionSkinFrames();
    if (entries.empty()) {
        onionComposite.Drop();
        return;
    }
    std::vector<int32_t> previousIndices, nextIndices;
    for (const OnionEntry& entry : entries) {
        (entry.previous ? previousIndices : nextIndices).push_back(entry.position);
    }
    int32_t modeY = 0, modeX = 0;
    // One pair of modes, taken from the current stack's view, is the measure for each frame's view
    // image and for the composite.
    GetViewResampleModes(pm().GetViewTransform(PaintManager::kCurrent), modeY, modeX);
    bool keep = recordValid(onionComposite, modeY, modeX) && previousIndices == onionPreviousIndices &&
                nextIndices == onionNextIndices;
    // Equal positions are not enough, since the frame at a position may have been edited or
    // replaced; each frame's own images are checked too.
    for (size_t i = 0; keep && i < entries.size(); ++i) {
        const AnimFrame* frame = frames[size_t(entries[i].position)].get();
        keep = frame->IsViewImageValid(modeY, modeX) && frame->onionImage &&
               frame->onionOpacity == entries[i].opacity;
    }
    if (keep) {
        return;
    }
    om::RefPtr<ilImage> image = newDisplayImage(displayWidth, displayHeight);
    PaintOps ops(image.get(), true);
    ops.set_blend_op(1, 7);
    // Entries are drawn in the order OnionSkinFrames returns them, so that order decides how
    // overlapping neighbours stack up.
    for (const OnionEntry& entry : entries) {
        AnimFrame* frame = frames[size_t(entry.position)].get();
        if (!frame->IsViewImageValid(modeY, modeX)) {
            // This also resets the frame's onion image, so the test below is sure to build a new
            // one.
            RefreshFrameViewImage(frame);
        }
        if (!frame->onionImage || frame->onionOpacity != entry.opacity) {
            BuildOnionImage(frame, entry.opacity, entry.previous ? tintPrevious : tintNext,
                            entry.previous ? tintColorPrevious : tintColorNext);
        }
        if (frame->onionImage) {
            const ilTile box = boundsOf(frame->onionImage.get());
            if (!box.isEmpty()) {
                ops.rect_copy(box.x, box.y, box.nx, box.ny, frame->onionImage.get(), box.x, box.y, nullptr, 1.0f,
                              1.0f);
            }
        }
    }
    // The positions are recorded together with the new composite, because the next call compares
    // against both.
    onionPreviousIndices = previousIndices;
    onionNextIndices = nextIndices;
    setRecord(onionComposite, image.get(), modeY, modeX, false);
}

// ---- the display image ----------------------------------------------------------------------------------------

void AnimFrameList::CollectDisplayLayers(std::vector<om::RefPtr<ilImage>>& out) {
    // Brings the layer images up to date and lists them from bottom to top: background, onion
    // skin, shown frame. The list may hold null images, which the caller must skip.
    RefreshBackgroundViewImage();
    if (onionVisible && (onionPrevious || onionNext)) {
        BuildOnionSkin();
    }
    RefreshShownFrameViewImage();
    // All view rendering is done by now, so the canvas-sized scratch image need not stay in
    // memory.
    scratchImage.reset();
    if (showBackground) {
        out.push_back(backgroundViewImage.image);
    }
    // While the background is being edited it is shown alone, without the frame and its
    // neighbours.
    if (backgroundEditMode) {
        return;
    }
    if (onionVisible) {
        out.push_back(onionComposite.image);
    }
    if (shownFrameViewImage.image) {
        out.push_back(shownFrameViewImage.image);
    }
}

// Returns the cached display image after repainting just the part that changed; null without a
// background frame. The returned image is the cache itself, so a later call changes its pixels.
om::RefPtr<ilImage> AnimFrameList::GetDisplayImage() {
    if (!backgroundFrame) {
        return {};
    }
    PaintManager& manager = pm();
    // Until a display size has been set, the size and offset are taken from the background stack.
    if (displayWidth <= 0 || displayHeight <= 0) {
        if (const LayerStack* background = manager.GetLayerStack(backgroundFrame->layerStackIndex)) {
            displayWidth = background->bitmapWidth;
            displayHeight = background->bitmapHeight;
            displayOffsetX = background->viewOffsetX;
            displayOffsetY = background->viewOffsetY;
        }
        // Dropping the image forces a full repaint below, at the size just found.
        displayImage.reset();
    }
    // The changed area is read before the layers are collected, because collecting may switch
    // frames and renders the current stack.
    ilTile area = manager.GetUpdateRect(PaintManager::kCurrent);
    if (const ilPageTileManager* pages = manager.GetDirtyPages(PaintManager::kCurrent)) {
        for (const auto& [key, part] : pages->pages()) {
            (void)key;
            // An empty area is replaced by the first page, not joined with it, so its 0,0 corner
            // does not stretch the box.
            area = area.isEmpty() ? part : ilTile::unionBox(area, part);
        }
    }
    ilTile viewBox{0, 0, 0, 0, 0, 1};
    if (!area.isEmpty()) {
        float x0 = float(area.x), y0 = float(area.y);
        float x1 = float(area.x + area.nx), y1 = float(area.y + area.ny);
        // Dirty areas are in canvas coordinates; converting two opposite corners gives the box on
        // the display.
        manager.CanvasToDisplay(PaintManager::kCurrent, x0, y0);
        manager.CanvasToDisplay(PaintManager::kCurrent, x1, y1);
        viewBox = ilTile{int32_t(x0), int32_t(y0), 0, int32_t(x1 - x0), int32_t(y1 - y0), 1};
    }
    if (manager.IsInProxyMode(PaintManager::kCurrent)) {
        const ilTile previous = proxyViewBox;
        proxyViewBox = viewBox;
        // In proxy mode the box of the previous call is repainted as well, so that what was drawn
        // there is renewed. A previous box covering 0 to 10 and a new one covering 20 to 30 give 0
        // to 30, but only the new box is remembered for the next call.
        viewBox = previous.isEmpty() ? viewBox : viewBox.isEmpty() ? previous : ilTile::unionBox(viewBox, previous);
    } else {
        proxyViewBox = ilTile{0, 0, 0, 0, 0, 1};
    }
    std::vector<om::RefPtr<ilImage>> layers;
    CollectDisplayLayers(layers);
    ilTile box;
    if (displayImage) {
        // An existing image is repainted only inside the changed box; a new one is painted in
        // full, whatever the dirty area says.
        box = ilTile::intersection(boundsOf(displayImage.get()), viewBox);
    } else {
        displayImage = newDisplayImage(displayWidth, displayHeight);
        box = ilTile{0, 0, 0, displayImage->size.x, displayImage->size.y, 1};
    }
    // With nothing to repaint the cached image is returned unchanged.
    if (box.nx > 0 && box.ny > 0 && box.nz > 0) {
        const uint8_t zero[4] = {0, 0, 0, 0};
        // The box is cleared first because the layers are blended over what is there; otherwise
        // translucent pixels would build up with each repaint.
        displayImage->fillTile(box.x, box.y, 0, box.nx, box.ny, 1, zero, nullptr, nullptr);
        auto blender = std::dynamic_pointer_cast<npc::GenericBlender>(npc::CreateBlender(0));
        for (const om::RefPtr<ilImage>& layer : layers) {
            if (!layer || !blender) {
                continue;
            }
            // Each layer is clipped to the box, so pixels outside it, which were not cleared, are
            // not blended a second time.
            const ilTile part = ilTile::intersection(boundsOf(layer.get()), box);
            if (part.isEmpty()) {
                continue;
            }
            // One blender serves all layers, so its state is reset and both images are set again
            // each time.
            blender->reset();
            blender->set_output(displayImage.get(), 0, 0);
            blender->set_source(layer.get(), 0, 0, false);
            blender->blend_rect(part);
        }
    }
    return displayImage;
}

// ---- cache drops and view changes -------------------------------------------------------------------------------

void AnimFrameList::DropFrameViewImages() {
    for (const om::RefPtr<AnimFrame>& frame : frames) {
        frame->viewImage.Drop();
    }
}

// Drops what depends on the view or the display size. The composites stay, since they are in
// canvas coordinates and do not depend on either, so a view change needs no new rendering of the
// stacks.
void AnimFrameList::DropDisplayCaches() {
    backgroundViewImage.Drop();
    shownFrameViewImage.Drop();
    onionComposite.Drop();
    displayImage.reset();
    if (backgroundFrame) {
        backgroundFrame->viewImage.Drop();
    }
    DropOnionCaches();
    DropFrameViewImages();
}

// Gives the background and the frames the same origin so that they stay aligned; frames without a
// stack only lose their view image.
void AnimFrameList::SetCanvasOrigin(int32_t x, int32_t y) {
    PaintManager& manager = pm();
    if (BackgroundLayerStack() >= 0) {
        manager.SetCanvasOrigin(x, y, BackgroundLayerStack());
    }
    for (const om::RefPtr<AnimFrame>& frame : frames) {
        if (frame->layerStackIndex >= 0) {
            manager.SetCanvasOrigin(x, y, frame->layerStackIndex);
        }
        frame->viewImage.Drop();
    }
}

void AnimFrameList::SetViewTransform(const Transform2D& view) {
    PaintManager& manager = pm();
    // The argument may refer to the view of one of the stacks set below, as
    // GetBackgroundViewTransform returns such a reference, so a copy is used throughout.
    const Transform2D copy = view;
    if (BackgroundLayerStack() >= 0) {
        manager.SetViewTransform(copy, BackgroundLayerStack());
    }
    for (const om::RefPtr<AnimFrame>& frame : frames) {
        if (frame->layerStackIndex >= 0) {
            manager.SetViewTransform(copy, frame->layerStackIndex);
        }
        frame->viewImage.Drop();
    }
    DropDisplayCaches();
}

void AnimFrameList::SetLayerVisible(int32_t stack, int32_t layer, bool visible) {
    PaintManager& manager = pm();
    const int32_t current = manager.GetCurrentLayerStackIndex();
    constexpr int32_t kPlainVisibility = 1;  // the layer's default visibility kind
    // The current stack is drawn live, so the manager's call is enough and no cache is touched.
    if (stack == current) {
        manager.SetLayerVisible(visible, layer, stack, kPlainVisibility);
        return;
    }
    AnimFrame* shown = GetShownFrame();
    // The background and the shown frame are on display through cached images when they are not
    // current, so those caches must go for the change to appear.
    if (stack >= 0 && stack == BackgroundLayerStack()) {
        backgroundFrame->compositeImage.reset();
        backgroundFrame->viewImage.Drop();
        backgroundViewImage.Drop();
    } else if (shown != nullptr && stack >= 0 && stack == shown->layerStackIndex) {
        shown->compositeImage.reset();
        shown->viewImage.Drop();
        shownFrameViewImage.Drop();
    } else {
        // Any other stack supplies neither of these two images, so the current stack needs no
        // redraw.
        manager.SetLayerVisible(visible, layer, stack, kPlainVisibility);
        return;
    }
    manager.SetLayerVisible(visible, layer, stack, kPlainVisibility);
    int32_t x = 0, y = 0, w = 0, h = 0;
    manager.GetCanvasRect(x, y, w, h, current);
    // GetDisplayImage takes its repaint area from the current stack only. The whole canvas of that
    // stack is therefore marked dirty, though the changed layer belongs to another one.
    manager.AddDirtyRect(ilTile{x, y, 0, w, h, 1}, current);
    manager.RenderLayerStackDisplay(current, true);
}

void AnimFrameList::SetDisplayBitmap(void* bitmap, const int32_t size[2], const int32_t offset[2],
                                     const int32_t viewSize[2]) {
    // Compared before the new values are stored. The caches depend on size and offset, so a new
    // bitmap pointer or view size alone keeps them.
    if (size[0] != displayWidth || size[1] != displayHeight || offset[0] != displayOffsetX ||
        offset[1] != displayOffsetY) {
        DropDisplayCaches();
    }
    // The pointer is stored as given and not freed here; the memory stays the caller's.
    displayBitmap = bitmap;
    displayWidth = size[0];
    displayHeight = size[1];
    displayOffsetX = offset[0];
    displayOffsetY = offset[1];
    displayViewSize[0] = viewSize[0];
    displayViewSize[1] = viewSize[1];
    PaintManager& manager = pm();
    // The background and the frames get the same bitmap and geometry, so switching frames does not
    // change where the picture is drawn.
    if (BackgroundLayerStack() >= 0) {
        manager.IsDisplayBitmapBound(bitmap, size, offset, viewSize, BackgroundLayerStack());
    }
    for (const om::RefPtr<AnimFrame>& frame : frames) {
        if (frame->layerStackIndex >= 0) {
            manager.IsDisplayBitmapBound(bitmap, size, offset, viewSize, frame->layerStackIndex);
        }
    }
}

// The plain form for a display without an offset: the offsets are set to zero, and each stack is
// given the same pixels and size.
void AnimFrameList::SetDisplaySize(void* pixels, int32_t width, int32_t height) {
    if (width != displayWidth || height != displayHeight) {
        DropDisplayCaches();
    }
    displayBitmap = pixels;
    displayWidth = width;
    displayHeight = height;
    displayOffsetX = displayOffsetY = 0;
    PaintManager& manager = pm();
    if (BackgroundLayerStack() >= 0) {
        manager.SetDisplayBitmap(pixels, width, height, BackgroundLayerStack());
    }
    for (const om::RefPtr<AnimFrame>& frame : frames) {
        if (frame->layerStackIndex >= 0) {
            manager.SetDisplayBitmap(pixels, width, height, frame->layerStackIndex);
        }
    }
}
