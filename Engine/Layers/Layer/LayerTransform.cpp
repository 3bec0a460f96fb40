// Where a layer sits and how its pixels move: the pivot, the interactive transform with its previews
// (always rendered afresh from the saved pixels and undone at the end), the permanent transforms that
// resample the pixels once, the display transform, the transformed render for the proxy view with its
// caches, and the moves of pixel data between the image and the position.
#include <algorithm>
#include <cmath>

#include "Image/Smart/ImagePyramid.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Layer/LayerViewRecord.h"

namespace {

// An image that is null or not an ilSmartImage gives the empty box, so the fill and copy helpers
// below then do nothing.
ilTile layerTransformBoundsOf(ilImage* image) {
    ilTile box{0, 0, 0, 0, 0, 1};
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(box);
    }
    return box;
}

// A copy sharing the pages copy-on-write; none for none. It may still read its source: it stands in
// for images that are left alone while the copy lives.
om::RefPtr<ilImage> layerTransformCopyOf(ilImage* image) {
    if (image == nullptr) {
        return nullptr;
    }
    return om::RefPtr<ilImage>(new ilSmartImage(image));
}

// A copy that keeps today's pixels while its source changes.
om::RefPtr<ilImage> snapshotOf(ilImage* image) {
    ilSmartImage* smart = ilSmartImage::isSmartImage(image);
    if (smart == nullptr) {
        return nullptr;
    }
    // The copy is built from the fill alone and then receives the data box through copyTile, so
    // unlike layerTransformCopyOf it never has its source to read from. BakePosition depends on
    // this, because it clears the source right after taking the copy.
    om::RefPtr<ilSmartImage> copy(new ilSmartImage(smart->fill));
    ilTile box;
    smart->getDataBounds(box);
    if (!box.isEmpty()) {
        smart->copyTile(box.x, box.y, 0, box.nx, box.ny, 1, copy.get(), box.x, box.y, 0, nullptr, 0);
    }
    return om::RefPtr<ilImage>(copy.get());
}

// The pointer leads into the image itself, so it is good only while that image is alive. An image
// that is not smart gives null.
const ilPixel* pixelOf(ilImage* image) {
    ilSmartImage* smart = ilSmartImage::isSmartImage(image);
    return smart != nullptr ? &smart->fill : nullptr;
}

const void* fillOf(ilImage* image) {
    const ilPixel* pixel = pixelOf(image);
    return pixel != nullptr ? pixel->data : nullptr;
}

// NaN gives 0 and the int range saturates, so hostile transforms cannot make the conversion undefined.
int32_t truncated(double v) {
    // NaN is the one value that differs from itself. This test has to come first, since NaN would
    // also fail both range checks and reach the cast.
    if (!(v == v)) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return 2147483647;
    }
    if (v <= -2147483648.0) {
        return int32_t(-2147483647 - 1);
    }
    return int32_t(v);
}

// Rounds towards minus infinity, where truncated alone rounds towards zero: -0.5 gives -1 here and
// 0 there. Box origins need this so that the box still covers a corner at a negative coordinate.
int32_t floored(double v) {
    return truncated(std::floor(v));
}

// A null image, a null value or an empty box is ignored. Callers can therefore pass fillOf of an
// image that may not exist.
void layerTransformFillBox(ilImage* image, const ilTile& box, const void* value) {
    if (image != nullptr && value != nullptr && !box.isEmpty()) {
        image->fillTile(box.x, box.y, 0, box.nx, box.ny, 1, value, nullptr, nullptr);
    }
}

// The box is in from's pixels, and (x, y) is where its top left corner lands in to.
void layerTransformCopyBox(ilImage* from, const ilTile& box, ilImage* to, int32_t x, int32_t y) {
    if (from != nullptr && to != nullptr && !box.isEmpty()) {
        from->copyTile(box.x, box.y, 0, box.nx, box.ny, 1, to, x, y, 0, nullptr, 0);
    }
}

// Transforms from outside (tools, recorded actions) may hold NaN or infinities, which no resampling
// survives: such a transform changes nothing.
bool isFinite(const Transform2D& t) {
    return std::isfinite(t.scaleX) && std::isfinite(t.scaleY) && std::isfinite(t.rotation) &&
           std::isfinite(t.translateX) && std::isfinite(t.translateY);
}

// The translation counts too, so a pure move is not an identity and goes through the resampling
// path.
bool isIdentity(const Transform2D& t) {
    return std::fabs(t.rotation) <= 0.0001f && std::fabs(t.scaleX - 1) <= 0.0001f &&
           std::fabs(t.scaleY - 1) <= 0.0001f && std::fabs(t.translateX) <= 0.0001f &&
           std::fabs(t.translateY) <= 0.0001f;
}

// Filter selector A picks the reducing filter, B the enlarging one.
void setFilters(ilSmartImage* source, int32_t filterA, int32_t filterB) {
    source->setMinifyFilter(filterA);
    source->setMagnifyFilter(filterB);
}

// The quad's box and its drawn rectangle (x0, y0, x3 - x0, y1 - y0).
struct QuadBox {
    ilTile box;
    // Measured from the corners without rounding. w and h are zero or negative for a collapsed or
    // mirrored quad, which scaleOntoQuad turns into an image without pixels.
    double x, y, w, h;
};

bool isFiniteQuad(const float q[8]) {
    for (int i = 0; i < 8; ++i) {
        if (!std::isfinite(q[i])) {
            return false;
        }
    }
    return true;
}

// The quad holds four x, y pairs and must be finite. Corner 0 is the origin, corner 3 gives the
// width and corner 1 the height; corner 2 only widens the box. With corners (10.2, 5.5), (10.2,
// 25.5), (40.7, 25.5), (40.7, 5.5) the box starts at (10, 5) and is 31 x 21, while w is 30.5 and h
// is 20.
QuadBox quadBox(const float q[8]) {
    double minX = q[0], maxX = q[0], minY = q[1], maxY = q[1];
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, double(q[2 * i])), maxX = std::max(maxX, double(q[2 * i]));
        minY = std::min(minY, double(q[2 * i + 1])), maxY = std::max(maxY, double(q[2 * i + 1]));
    }
    const int32_t x0 = floored(minX), y0 = floored(minY);
    return {{x0, y0, 0, truncated(std::ceil(maxX)) - x0, truncated(std::ceil(maxY)) - y0, 1},
            q[0],
            q[1],
            double(q[6]) - q[0],
            double(q[3]) - q[1]};
}

// source's data stretched onto the quad's rectangle; the result's (0, 0) lies at the box origin.
om::RefPtr<ilSmartImage> scaleOntoQuad(ilSmartImage* source, const QuadBox& quad, int32_t filter,
                                       const ilPixel* fill) {
    om::RefPtr<ilSmartImage> target(new ilSmartImage(fill != nullptr ? *fill : source->fill));
    const ilTile d = layerTransformBoundsOf(source);
    // Written as !(w > 0) so that NaN is refused along with zero and negative sizes. The caller
    // then gets an image that holds only the fill, not null.
    if (d.isEmpty() || !(quad.w > 0) || !(quad.h > 0) || !std::isfinite(quad.w) || !std::isfinite(quad.h)) {
        return target;
    }
    setFilters(source, filter, filter);
    // The scale is the drawn size over the data size: 100 pixels of data on a width of 30.5 give
    // 0.305. Filters and transform are state of the source image, so both must be set before
    // transformInto reads them.
    source->setTransform(float(quad.w / d.nx), float(quad.h / d.ny), 0, 0, 0);
    source->transformInto(d.x, d.y, d.nx, d.ny, target.get(), quad.box.nx, quad.box.ny, nullptr, nullptr, 0, 1.0f,
                          false);
    return target;
}

}  // namespace

// ---- view records -------------------------------------------------------------------------------------------

namespace {

bool sameTransform(const Transform2D& a, const Transform2D& b) {
    return !transformsDiffer(a, b);
}

}  // namespace

// The clip sizes are compared here before the loop below indexes both lists with one counter.
bool LayerViewRecord::operator==(const LayerViewRecord& o) const {
    if (stack != o.stack || !sameTransform(view, o.view) || width != o.width || height != o.height ||
        floatsDiffer(originX, originY, o.originX, o.originY) || !sameBox(region, o.region) ||
        sampling != o.sampling || clip.size() != o.clip.size() || pageMask != o.pageMask) {
        return false;
    }
    for (size_t i = 0; i < clip.size(); ++i) {
        if (floatsDiffer(clip[i].x, clip[i].y, o.clip[i].x, o.clip[i].y)) {
            return false;
        }
    }
    return true;
}

// Compares only the key. Whether an image is stored, and whether the pixels changed since, is for
// the caller to check, as RenderTransformed does.
bool LayerTransformCache::Matches(const LayerViewRecord& v, const Transform2D& t) const {
    return view == v && sameTransform(layerTransform, t);
}

om::RefPtr<ilSmartImage> RenderImageThroughView(ilSmartImage* source, const LayerViewRecord& view,
                                                const Transform2D& t, float pivotX, float pivotY, float baseX,
                                                float baseY, float positionX, float positionY, float canvasOriginX,
                                                float canvasOriginY, ilSmartImage* level, float offset[2]) {
    // Cleared first, so the caller reads a defined offset even when null is returned.
    offset[0] = offset[1] = 0;
    if (source == nullptr || !isFinite(t) || !isFinite(view.view)) {
        return nullptr;
    }
    om::RefPtr<ilSmartImage> target(new ilSmartImage(source->fill));
    const float zoomX = view.view.scaleX, zoomY = view.view.scaleY;
    source->setTransform(t.scaleX * zoomX, t.scaleY * zoomX, t.rotation, pivotX - baseX + canvasOriginX,
                         pivotY - baseY + canvasOriginY);
    const double offX = (double(positionX) * t.scaleX + t.translateX) * zoomX;
    const double offY = (double(positionY) * t.scaleY + t.translateY) * zoomY;
    // With sampling set the step is 1 and the snapping at the end is skipped; otherwise one step
    // is one zoomed source pixel.
    const double step = view.sampling ? 1.0 : double(zoomX);
    int32_t px = 0, py = 0;
    // An empty region stands for the whole view, starting at the truncated origin.
    const ilTile region = view.region.isEmpty()
                              ? ilTile{truncated(view.originX), truncated(view.originY), 0, view.width, view.height, 1}
                              : view.region;
    source->transformWholeInto(target.get(), region, canvasOriginX, canvasOriginY, float(offX), float(offY), px, py,
                               level, float(step), false);
    const double v[2] = {px + offX, py + offY};
    for (int i = 0; i < 2; ++i) {
        double w = v[i];
        // When zoomed in, the offset snaps to the middle of a step. With a step of 4, 11 becomes
        // (3 - 0.5) * 4 = 10, and so does 13, while 14 stays 14.
        if (step > 1) {
            w = (truncated(w / step + 0.5) - 0.5) * step;
        }
        offset[i] = float(truncated(w + 0.5));
    }
    return target;
}

// ---- the downsample cache ---------------------------------------------------------------------------------

bool Layer::IsDownsampleCacheCurrent(ilSmartImage* image) const {
    // Current means built from this very image at the present changeCount. A true result also
    // proves that downsampleCache exists, so callers may use it without another check.
    return image != nullptr && downsampleCache && downsampleCache->levelCount() > 0 &&
           !downsampleCache->needsRebuild(image, changeCount);
}

// Tells only that levels exist; they may belong to an older state of the pixels.
bool Layer::HasDownsampleLevels() const {
    return downsampleCache && downsampleCache->levelCount() > 0;
}

bool Layer::RefreshDownsampleCache(ilSmartImage* image, bool force) {
    if (image == nullptr) {
        return false;
    }
    if (!downsampleCache) {
        // The pyramid is created on first use. The delete is written here, where ilImagePyramid is
        // a complete type.
        downsampleCache = {new ilImagePyramid, [](ilImagePyramid* p) { delete p; }};
    }
    return downsampleCache->build(image, changeCount, force);
}

// ---- pivot and display transform ------------------------------------------------------------------------

LayerPivot Layer::GetPivot() {
    // A default pivot is never marked as set, so it is computed again on each call and follows the
    // layer's pixels and position. Other methods call this just to bring pivotX and pivotY up to
    // date.
    if (!pivotSet) {
        ComputeDefaultPivot();
    }
    return LayerPivot{pivotX, pivotY, pivotSet ? 1 : 0};
}

// The bounds are shrunk first, so the centre is that of the drawing. The halves are integer
// divisions: a box at 10 with width 25 in a layer at 100 gives 10 + 100 + 12 = 122.
void Layer::ComputeDefaultPivot() {
    ShrinkWrap(false, false);
    ilTile b;
    GetBounds(b, false, false);
    pivotX = float(b.x) + positionX + float(b.nx / 2);
    pivotY = float(b.y) + positionY + float(b.ny / 2);
    pivotSet = false;
}

// The same transform is handed to the parent as well, so setting it on one child also changes the
// group around it.
void Layer::SetTransform2D(const Transform2D& t) {
    transform = t;
    if (parent != nullptr) {
        parent->SetTransform2D(transform);
    }
}

// ---- interactive transform -------------------------------------------------------------------------------

void Layer::BeginTransform(int32_t mode, int32_t option, bool propagate) {
    // A second begin is ignored. Otherwise the saved images would be overwritten with the preview
    // and the original pixels would be lost.
    if (inTransform) {
        return;
    }
    transformMode = mode;
    transformOption = option;
    EnsureStencilImage();
    // The saved members take over the original images, and the layer goes on with copies. Previews
    // can then replace colorImage without touching the originals.
    savedColorImage = colorImage;
    savedStencilImage = stencilImage;
    if (mode != 0) {
        colorImage = layerTransformCopyOf(savedColorImage.get());
        stencilImage = layerTransformCopyOf(savedStencilImage.get());
        // A separate source for the previews, which set filters and a transform on the image they
        // read.
        transformSourceColor = layerTransformCopyOf(savedColorImage.get());
        transformSourceStencil = layerTransformCopyOf(savedStencilImage.get());
    } else {
        // Runs while colorImage is still the saved image, before the working copies are made from
        // it.
        ShrinkWrap(false, true);
        colorImage = layerTransformCopyOf(savedColorImage.get());
        stencilImage = layerTransformCopyOf(savedStencilImage.get());
        transformSourceColor.reset();
    }
    // The position at the start is kept because previews overwrite positionX and positionY, yet
    // must place the pivot relative to where the saved pixels lay.
    transformBaseX = positionX;
    transformBaseY = positionY;
    transformOffsetX = transformOffsetY = 0;
    inTransform = true;
    if (parent != nullptr) {
        parent->BeginTransform(mode, option, propagate);
    }
}

// Ends the running transform and begins it again with the stored mode and option. Each preview
// thus starts from the saved pixels, and neither resampling loss nor position shifts add up from
// one to the next.
void Layer::RestartTransform() {
    EndTransform(true);
    BeginTransform(transformMode, transformOption, true);
}

// Previews read the transform source; a transform begun with mode 0 has none, and the saved pixels
// stand in for it. Outside a transform there is nothing to preview from.
void Layer::PreviewScaleToQuad(const float quad[8], int32_t filter, int32_t, double, double) {
    if (inTransform) {
        RestartTransform();
    }
    // Fetched only after the restart, which replaces transformSourceColor; a pointer taken earlier
    // could refer to a released image.
    ilSmartImage* source = ilSmartImage::isSmartImage(transformSourceColor ? transformSourceColor.get()
                                                                            : savedColorImage.get());
    if (!inTransform || source == nullptr || !isFiniteQuad(quad)) {
        return;
    }
    const ilPixel* fill = pixelOf(savedColorImage.get());
    // Must precede the change of position and image, because a default pivot is derived from both.
    GetPivot();
    const QuadBox q = quadBox(quad);
    positionX = float(q.box.x);
    positionY = float(q.box.y);
    colorImage.reset();
    colorImage = om::RefPtr<ilImage>(scaleOntoQuad(source, q, filter, fill).get());
    DropCachedImages(true);
}

void Layer::PreviewTransform(const Transform2D& t, int32_t filterA, int32_t filterB, bool displayOnly) {
    if (inTransform) {
        RestartTransform();
    }
    // The transform is only recorded for display, and no pixels are rendered. The restart above
    // has already taken back an earlier pixel preview.
    if (displayOnly) {
        SetTransform2D(t);
        return;
    }
    ilSmartImage* source = ilSmartImage::isSmartImage(transformSourceColor ? transformSourceColor.get()
                                                                            : savedColorImage.get());
    if (!inTransform || source == nullptr || !isFinite(t)) {
        return;
    }
    const ilPixel* fill = pixelOf(savedColorImage.get());
    GetPivot();
    // The pivot in source pixels. The base position is truncated to whole pixels, so the pivot
    // keeps its own fraction but not that of the layer position.
    const float originX = pivotX - float(truncated(transformBaseX));
    const float originY = pivotY - float(truncated(transformBaseY));
    setFilters(source, filterA, filterB);
    source->setTransform(t.scaleX, t.scaleY, t.rotation, originX, originY);
    const ilTile d = layerTransformBoundsOf(source);
    int32_t ox = 0, oy = 0, w = 0, h = 0;
    // Uses the transform set on the source just above, so the order matters. The box origin comes
    // back in ox and oy and later goes into the position.
    source->transformedBounds(float(d.x), float(d.y), float(d.nx), float(d.ny), ox, oy, w, h);
    transformOffsetX = ox;
    transformOffsetY = oy;
    om::RefPtr<ilSmartImage> target(new ilSmartImage(fill != nullptr ? *fill : source->fill));
    colorImage.reset();
    if (!d.isEmpty()) {
        source->transformInto(d.x, d.y, d.nx, d.ny, target.get(), w + 1, h + 1, nullptr, nullptr, 0, 1.0f, false);
    }
    // Puts the scaled pixels back around the pivot. With the pivot at 50, a base of 10 and scale
    // 2, originX is 40 and the position becomes 50 - 80 = -30 plus the box offset: what lay 40
    // left of the pivot now lies 80 left.
    positionX = pivotX - originX * t.scaleX + float(transformOffsetX);
    positionY = pivotY - originY * t.scaleY + float(transformOffsetY);
    colorImage = om::RefPtr<ilImage>(target.get());
    // The translation goes only into the position, so its fraction survives and the pixels are not
    // resampled for it.
    positionX += t.translateX;
    positionY += t.translateY;
    DropCachedImages(true);
}

// ---- permanent transforms ---------------------------------------------------------------------------------

om::RefPtr<ilSmartImage> Layer::PaddedSnapshot(int32_t pad) {
    if (inTransform) {
        EndTransform(true);
        // If the transform is still running after it was ended, the permanent change is given up
        // before anything is modified.
        if (inTransform) {
            return nullptr;
        }
    }
    ShrinkWrap(false, true);
    ApplyStencil();
    // The pivot is settled before the position moves below, since a default pivot is computed from
    // the position.
    GetPivot();
    ilSmartImage* color = ilSmartImage::isSmartImage(colorImage.get());
    if (color == nullptr) {
        return nullptr;
    }
    ilTile d = layerTransformBoundsOf(color);
    // Grown by pad on all sides. With data at 30, pad 2 and position 100 the box starts at 28 and
    // the position becomes 128; the pixel from 30 is now at 2 and still lies at canvas 130.
    d = ilTile{d.x - pad, d.y - pad, 0, d.nx + 2 * pad, d.ny + 2 * pad, 1};
    om::RefPtr<ilSmartImage> snapshot(new ilSmartImage(color->fill));
    layerTransformCopyBox(color, d, snapshot.get(), 0, 0);
    positionX += float(d.x);
    positionY += float(d.y);
    return snapshot;
}

namespace {

// The rendering steps shared by the permanent transforms and the transformed copy: source's pixel u lies
// at canvas u + position; the result's pixel q at canvas q + the position written back.
om::RefPtr<ilSmartImage> renderTransformed(ilSmartImage* source, float& positionX, float& positionY, float pivotX,
                                           float pivotY, int32_t pad, const Transform2D& t, int32_t filterA,
                                           int32_t filterB, ilSmartImage* sourceOverride) {
    // The whole-pixel canvas origin of the source, moved out by pad. The position's fraction is
    // dropped here and does not reach the result.
    const int32_t qx = truncated(positionX) - pad, qy = truncated(positionY) - pad;
    setFilters(source, filterA, filterB);
    source->setTransform(t.scaleX, t.scaleY, t.rotation, pivotX - float(qx), pivotY - float(qy));
    const ilTile d = layerTransformBoundsOf(source);
    int32_t rx = 0, ry = 0, w = 0, h = 0;
    source->transformedBounds(float(d.x), float(d.y), float(d.nx), float(d.ny), rx, ry, w, h);
    // The result holds the drawing relative to the transformed box, whose origin goes into the position.
    om::RefPtr<ilSmartImage> target(new ilSmartImage(source->fill));
    if (!d.isEmpty()) {
        // With sourceOverride the bounds, pivot and scale are still those of the full-size source;
        // the override is only handed on to the resampler.
        source->transformInto(d.x, d.y, d.nx, d.ny, target.get(), w, h, sourceOverride, nullptr, 0, 1.0f, false);
    }
    // Truncated, but a sum that misses a whole number only by the float scale's rounding (0.4f x 20 is
    // 8.0000001) counts as that number: otherwise the pixels would land one off.
    const auto whole = [](double v) {
        // 7.9995 is within 0.001 of 8 and gives 8, while 7.99 is not and gives 7.
        const double r = std::round(v);
        return truncated(std::fabs(v - r) < 1e-3 ? r : v);
    };
    // With pivot 50, qx 10, scale 2, box offset 0 and translation 3.7 this is 50 - 80 + 0 + 3 =
    // -27. The translation is truncated by itself before it is added.
    positionX = float(whole(double(pivotX) - (double(pivotX) - qx) * t.scaleX + rx + truncated(t.translateX)));
    positionY = float(whole(double(pivotY) - (double(pivotY) - qy) * t.scaleY + ry + truncated(t.translateY)));
    return target;
}

}  // namespace

// Writes the new position straight into the layer and uses pivotX and pivotY as they stand, so the
// pivot must be settled before the call. When it returns null, the position is unchanged.
om::RefPtr<ilSmartImage> Layer::RenderTransformedImage(ilSmartImage* source, int32_t pad, const Transform2D& t,
                                                       int32_t filterA, int32_t filterB,
                                                       ilSmartImage* sourceOverride) {
    if (source == nullptr || !isFinite(t)) {
        return nullptr;
    }
    return renderTransformed(source, positionX, positionY, pivotX, pivotY, pad, t, filterA, filterB, sourceOverride);
}

void Layer::ReplacePixels(ilImage*, ilImage* newPixels) {
    ilImage* color = colorImage.get();
    if (color == nullptr || newPixels == nullptr) {
        return;
    }
    // The pixels are replaced inside the existing image, so whoever shares that image sees the
    // change. The old data box is first filled with the new image's fill; otherwise old pixels
    // outside the new drawing would remain.
    layerTransformFillBox(color, layerTransformBoundsOf(color), fillOf(newPixels));
    const ilTile n = layerTransformBoundsOf(newPixels);
    layerTransformCopyBox(newPixels, n, color, n.x, n.y);
    ShrinkWrap(false, true);
    // For the two mask modes the position is moved into the pixels, which leaves the layer at (0,
    // 0).
    if (blendMode == LayerBlend::kLayerMask || blendMode == LayerBlend::kLayerMaskInverse) {
        BakePosition();
    }
    DropCachedImages(true);
}

void Layer::ScaleToQuad(const float quad[8], int32_t filter, int32_t, double, double) {
    // Checked before PaddedSnapshot, which already changes the layer; leaving after it would keep
    // the moved position with the old pixels. TransformBy tests its transform first for the same
    // reason.
    if (!isFiniteQuad(quad)) {
        return;
    }
    om::RefPtr<ilSmartImage> snapshot = PaddedSnapshot(0);
    if (!snapshot) {
        return;
    }
    const QuadBox q = quadBox(quad);
    // Replaces the position that PaddedSnapshot wrote, because the quad is given in canvas
    // coordinates and fixes the place by itself.
    positionX = float(q.box.x);
    positionY = float(q.box.y);
    om::RefPtr<ilSmartImage> target = scaleOntoQuad(snapshot.get(), q, filter, &snapshot->fill);
    MarkChanged();
    ReplacePixels(snapshot.get(), target.get());
}

void Layer::TransformBy(const Transform2D& t, int32_t filterA, int32_t filterB) {
    if (!isFinite(t)) {
        return;
    }
    om::RefPtr<ilSmartImage> snapshot = PaddedSnapshot(0);
    if (!snapshot) {
        return;
    }
    om::RefPtr<ilSmartImage> target = RenderTransformedImage(snapshot.get(), 0, t, filterA, filterB, nullptr);
    MarkChanged();
    ReplacePixels(snapshot.get(), target.get());
    DropDerivedImages();
}

// Unlike TransformBy this takes no snapshot, does not end a running transform and does not refresh
// the pivot. The caller sets the pivot first, as TransformWithPivot does.
void Layer::TransformFromImage(const Transform2D& t, ilSmartImage* downsampled, int32_t filterA, int32_t filterB) {
    ShrinkWrap(false, true);
    ApplyStencil();
    ilSmartImage* color = ilSmartImage::isSmartImage(colorImage.get());
    if (color == nullptr || !isFinite(t)) {
        return;
    }
    // Holds the image for as long as the raw pointer color is used below.
    om::RefPtr<ilImage> keep(color);
    om::RefPtr<ilSmartImage> target = RenderTransformedImage(color, 0, t, filterA, filterB, downsampled);
    MarkChanged();
    ReplacePixels(color, target.get());
    DropDerivedImages();
}

om::RefPtr<ilSmartImage> Layer::TransformedCopy(const Transform2D& t, int32_t filterA, int32_t filterB,
                                                int32_t* position) {
    ilSmartImage* source = ilSmartImage::isSmartImage(colorImage.get());
    // During a transform the working image can be absent, and the saved one is used then.
    if (source == nullptr && inTransform) {
        source = ilSmartImage::isSmartImage(savedColorImage.get());
    }
    if (source == nullptr || !isFinite(t)) {
        return nullptr;
    }
    // Works on local copies of the position, and the snapshot below takes the filters and the
    // transform, so the layer keeps its own state.
    float x = positionX, y = positionY;
    const ilTile d = layerTransformBoundsOf(source);
    om::RefPtr<ilSmartImage> snapshot(new ilSmartImage(source->fill));
    layerTransformCopyBox(source, d, snapshot.get(), 0, 0);
    x += float(d.x);
    y += float(d.y);
    om::RefPtr<ilSmartImage> result = renderTransformed(snapshot.get(), x, y, pivotX, pivotY, 0, t, filterA, filterB,
                                                        nullptr);
    if (position != nullptr) {
        position[0] = truncated(x);
        position[1] = truncated(y);
    }
    return result;
}

bool Layer::TransformWithPivot(Layer* source, const LayerPivot& pivot, const Transform2D& t, const int32_t offset[2],
                               bool allowDownsampled) {
    if (source == nullptr) {
        return false;
    }
    pivotX = pivot.x;
    pivotY = pivot.y;
    // Only the low byte of valid counts, so 256 means not set. If the pivot is not set,
    // TransformBy replaces it with the default centre, while the path through the reduced copies
    // uses the given values.
    pivotSet = (pivot.valid & 0xFF) != 0;
    ilSmartImage* sourceImage = ilSmartImage::isSmartImage(source->colorImage.get());
    // Reduced copies are considered only when both axes shrink to half or less and the source is
    // practically opaque: 0.5 by 0.4 qualifies, 0.5 by 0.6 does not.
    const bool downsampled =
        allowDownsampled && t.scaleX <= 0.5f && t.scaleY <= 0.5f && source->opacity >= 0.998f;
    if (downsampled && sourceImage != nullptr && source->parent == nullptr) {
        // A top-level layer's reduced copies are made by the first strong reduction that reads them, as
        // the cached-image timer used to make them for every top-level layer; it now only keeps them.
        source->RebuildCachedImage(false);
    }
    // The levels come from source but are drawn with this layer's bounds and position, so this
    // layer has to hold the same pixels as source.
    if (downsampled && source->IsDownsampleCacheCurrent(sourceImage)) {
        float levelScale = 1;
        ilSmartImage* raw = source->downsampleCache->pickLevel(std::max(t.scaleX, t.scaleY), levelScale);
        om::RefPtr<ilSmartImage> level(raw);
        if (raw != nullptr) {
            // pickLevel hands over a reference of its own. The RefPtr has taken another, so this
            // one is given back or the level would leak.
            raw->release();
            TransformFromImage(t, level.get(), 0, 1);
            positionX += float(offset[0]);
            positionY += float(offset[1]);
            return true;
        }
    }
    if (!isIdentity(t)) {
        TransformBy(Transform2D(t), 0, 1);
    } else if (ilSmartImage* color = ilSmartImage::isSmartImage(colorImage.get())) {
        // Without a real transform nothing is resampled; the data only moves to start at pixel (0,
        // 0). Data at 30 in a layer at 100 ends up at 0 in a layer at 130.
        ShrinkWrap(false, true);
        const ilTile d = layerTransformBoundsOf(color);
        if (!d.isEmpty()) {
            om::RefPtr<ilSmartImage> block(new ilSmartImage(color->fill));
            layerTransformCopyBox(color, d, block.get(), 0, 0);
            // The old place is cleared after the copy into block and before the write back,
            // because the two places can overlap.
            layerTransformFillBox(color, d, color->fill.data);
            positionX += float(d.x);
            positionY += float(d.y);
            layerTransformCopyBox(block.get(), ilTile{0, 0, 0, d.nx, d.ny, 1}, color, 0, 0);
            ShrinkWrap(false, true);
        }
    }
    // Added last, since the transforms above write the position anew.
    positionX += float(offset[0]);
    positionY += float(offset[1]);
    return true;
}

// ---- the transformed render for the proxy view ----------------------------------------------------------

om::RefPtr<ilImage> Layer::RenderTransformed(const LayerViewRecord& view, float offset[2], ilImage*) {
    if (!cachedComposite) {
        cachedComposite = GetImageForCompositing(nullptr, false, false, true, true);
    }
    ilSmartImage* source = ilSmartImage::isSmartImage(cachedComposite.get());
    if (source == nullptr) {
        source = ilSmartImage::isSmartImage(colorImage.get());
    }
    if (source == nullptr) {
        return nullptr;
    }
    // Has to be tested before the refresh below. The refresh makes the reduced copies current
    // again, and a render from before a pixel change would then pass as valid.
    if (IsDownsampleCacheCurrent(source) && transformCache && transformCache->image &&
        transformCache->Matches(view, transform)) {
        offset[0] = transformCacheOffset[0];
        offset[1] = transformCacheOffset[1];
        return transformCache->image;
    }
    RefreshDownsampleCache(source, false);
    float levelScale = 1;
    // The larger of the two combined scales picks the level, so the axis that keeps more detail
    // decides.
    ilSmartImage* raw = downsampleCache->pickLevel(
        std::max(view.view.scaleX * transform.scaleX, view.view.scaleY * transform.scaleY), levelScale);
    om::RefPtr<ilSmartImage> level(raw);
    if (raw != nullptr) {
        raw->release();
    }
    Transform2D t = transform;
    // Only the local copy is truncated. The cache stores the transform as set, because the next
    // call compares against that.
    t.translateX = float(truncated(t.translateX));
    t.translateY = float(truncated(t.translateY));
    om::RefPtr<ilSmartImage> image = RenderImageThroughView(
        source, view, t, pivotX, pivotY, float(truncated(transformBaseX)), float(truncated(transformBaseY)),
        float(truncated(positionX)), float(truncated(positionY)), float(resampleParamA), float(resampleParamB),
        level.get(), offset);
    if (!transformCache) {
        transformCache = {new LayerTransformCache, [](LayerTransformCache* c) { delete c; }};
    }
    transformCache->view = view;
    transformCache->layerTransform = transform;
    // A failed render stores null, which the test above does not accept, so the next call renders
    // again.
    transformCache->image = om::RefPtr<ilImage>(image.get());
    transformCacheOffset[0] = offset[0];
    transformCacheOffset[1] = offset[1];
    return transformCache->image;
}

// ---- moving pixel data and position ---------------------------------------------------------------------

void Layer::BakePosition() {
    if (positionX == 0 && positionY == 0) {
        return;
    }
    ShrinkWrap(true, false);
    // Both snapshots and both boxes are taken before the clearing below, which overwrites the
    // pixels and can change the data bounds. A missing stencil gives null and an empty box, and
    // the helpers skip it.
    om::RefPtr<ilImage> cc = snapshotOf(colorImage.get());
    om::RefPtr<ilImage> sc = snapshotOf(stencilImage.get());
    const ilTile cd = layerTransformBoundsOf(colorImage.get());
    const ilTile sd = layerTransformBoundsOf(stencilImage.get());
    layerTransformFillBox(colorImage.get(), cd, fillOf(colorImage.get()));
    layerTransformFillBox(stencilImage.get(), sd, fillOf(stencilImage.get()));
    // Position and box origin are added first and truncated once: a box at 5 with position 2.75
    // lands at 7, and the fraction is lost.
    layerTransformCopyBox(cc.get(), cd, colorImage.get(), truncated(double(cd.x) + positionX), truncated(double(cd.y) + positionY));
    layerTransformCopyBox(sc.get(), sd, stencilImage.get(), truncated(double(sd.x) + positionX), truncated(double(sd.y) + positionY));
    ShrinkWrap(true, false);
    // Cleared only now, since the copies above still read it.
    positionX = positionY = 0;
}
