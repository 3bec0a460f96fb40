/*
 * Keeps the selection as a one-channel 8-bit mask, edits it through the mask blender, and converts
 * between polygons and masks. A polygon is filled into a separate coverage image, optionally
 * smoothed, and then merged into the mask by combine. Moving a mask only records an offset; edits
 * that depend on pixel positions first fold it in with applyOffset. Edits finish by marking the
 * mask changed, which also clears its whole-canvas flag. The manager creates the selection mask on
 * first use and caches an image built from its floating-point polygons, while traceOutlines goes
 * the other way, from mask to polygons.
 */
#include "Image/Masks/MaskImage.h"

#include <cmath>
#include <memory>

#include "Image/Base/CanvasBounds.h"
#include "Image/Masks/LineSegments.h"
#include "Image/Masks/MarchingAnts.h"
#include "Image/Masks/MaskBlending.h"
#include "Image/Smart/PageAccessCache.h"
#include "Image/Smart/SmartImage.h"

namespace {

om::RefPtr<ilSmartImage> newMaskImage() {
    return om::RefPtr<ilSmartImage>(new ilSmartImage(ilZeroGreyPixel()));
}

ilTile dataBoundsOf(ilSmartImage* image) {
    ilTile b;
    return image->getDataBounds(b);
}

void fillBox(ilSmartImage* image, const ilTile& box, uint8_t value) {
    if (box.isEmpty())
        return;
    ilPixelLayout one;
    ilPixelLayout::init(one, ilUChar, ilInterleaved, 1, nullptr, 0, 0, 0);
    image->fillTile(box.x, box.y, box.z, box.nx, box.ny, box.nz, &value, &one, nullptr);
}

// Half away from zero, in double precision.
int32_t roundPoint(float v) {
    // The sum is taken in double because the float just below 0.5 plus 0.5f would round up to 1.
    // Examples: 2.5 gives 3, -2.5 gives -3, and 0 takes the second branch and gives 0.
    const double x = v;
    return x > 0 ? static_cast<int32_t>(x + 0.5) : -static_cast<int32_t>(0.5 - x);
}

}  // namespace

ilTile Masking::currentCanvasTile() {
    const CanvasRect r = canvasRectOf(kCurrentLayerStack);
    return {r.x, r.y, 0, r.width, r.height, 1};
}

// ---- MaskImage ---------------------------------------------------------------------------------------------

MaskImage::~MaskImage() = default;

om::RefPtr<ilSmartImage> MaskImage::getImage() {
    if (!image) {
        om::RefPtr<ilSmartImage> fresh = newMaskImage();
        // Going through setImage marks the mask changed and resets the offset, so an offset set
        // before the image exists is lost here.
        setImage(fresh);
    }
    return image;
}

void MaskImage::setImage(om::RefPtr<ilSmartImage>& replacement) {
    image = std::move(replacement);
    // The offset described the previous image's pixels. applyOffset relies on this reset: it has
    // already moved the pixels, and a surviving offset would move them again.
    offsetX = offsetY = 0;
    markChanged();
}

void MaskImage::setOffset(int32_t dx, int32_t dy) {
    offsetX = dx;
    offsetY = dy;
    markChanged();
}

ilTile MaskImage::bounds() {
    const ilTile data = image ? dataBoundsOf(image.get()) : ilTile{0, 0, 0, 0, 0, 1};
    return ilTile::intersection(Masking::currentCanvasTile(), data);
}

// Not a passive question: it creates a missing image and trims the existing one before reading its
// bounds. The canvas plays no part, so data lying wholly outside it still counts as not empty.
bool MaskImage::isEmpty() {
    om::RefPtr<ilSmartImage> held = getImage();
    held->shrinkWrap(true);
    const ilTile b = dataBoundsOf(held.get());
    return b.nx < 1 || b.ny < 1 || b.nz < 1;
}

void MaskImage::clear() {
    om::RefPtr<ilSmartImage> held = getImage();
    offsetX = offsetY = 0;
    // Pages that are absent read as the fill value, so the fill is reset along with the stored
    // data. clearImage leaves the fill alone.
    held->setFill(ilZeroGreyPixel());
    fillBox(held.get(), dataBoundsOf(held.get()), 0);
    markChanged();
}

void MaskImage::clearImage() {
    om::RefPtr<ilSmartImage> held = getImage();
    fillBox(held.get(), dataBoundsOf(held.get()), 0);
    offsetX = offsetY = 0;
    markChanged();
}

void MaskImage::selectAll() {
    clear();
    image->setFill(ilZeroGreyPixel());
    fillBox(image.get(), Masking::currentCanvasTile(), 255);
    markChanged();
    // Has to come after markChanged, which sets this flag back to 0.
    wholeCanvas = 1;
}

void MaskImage::invert() {
    // The inversion works on a canvas rectangle, so the pixels must already be at their displaced
    // positions.
    applyOffset();
    // applyOffset does nothing without an image, and invertInCanvas ignores a null holder.
    // Creating the image here makes inverting an empty selection select the whole canvas.
    getImage();
    invertInCanvas(image);
    markChanged();
}

void MaskImage::invertInCanvas(om::RefPtr<ilSmartImage>& target) {
    if (!target)
        return;
    const ilTile c = Masking::currentCanvasTile();
    {
        // The blender keeps a reference to the target, so this block ends its life before the
        // holder may be given another image.
        std::unique_ptr<ilMaskBlender> ops = ilCreateMaskBlender(target.get());
        ops->setBlendOp(9, 0);
        ops->fillRect(c.x, c.y, c.nx, c.ny, 255);
    }
    // The fill did not touch pixels outside the canvas. Unless the data box equals the canvas, the
    // canvas part is copied into a fresh image, which leaves the rest behind; equal boxes spare
    // the copy.
    if (!sameBox(dataBoundsOf(target.get()), c)) {
        om::RefPtr<ilSmartImage> inside = newMaskImage();
        if (!c.isEmpty())
            inside->copyTile(c.x, c.y, 0, c.nx, c.ny, 1, target.get(), c.x, c.y, 0, nullptr, 1);
        target = inside;
    }
}

void MaskImage::applyOffset() {
    if ((offsetX == 0 && offsetY == 0) || !image)
        return;
    const ilTile b = dataBoundsOf(image.get());
    // The pixels go to a new image because the old and new positions may overlap. With data
    // starting at x = 10 and an offset of 5 they land at 15. An empty box still swaps in an empty
    // image, which clears the offset.
    om::RefPtr<ilSmartImage> moved = newMaskImage();
    if (!b.isEmpty())
        moved->copyTile(b.x + offsetX, b.y + offsetY, 0, b.nx, b.ny, 1, image.get(), b.x, b.y, 0, nullptr, 1);
    setImage(moved);
}

void MaskImage::combine(om::RefPtr<ilSmartImage>& coverage, int32_t mode) {
    om::RefPtr<ilSmartImage> source = std::move(coverage);
    const ilTile b = source ? dataBoundsOf(source.get()) : ilTile{0, 0, 0, 0, 0, 1};
    // Replace throws the old pixels and their offset away, so only the other modes need to fold
    // the offset in. Without that, the coverage, which is in canvas coordinates, would meet the
    // mask's bytes at the wrong places.
    if (mode == Masking::Replace)
        clearImage();
    else
        applyOffset();
    om::RefPtr<ilSmartImage> target = getImage();
    std::unique_ptr<ilMaskBlender> ops = ilCreateMaskBlender(target.get());
    const bool known = mode == Masking::Replace   ? ops->setBlendOp(1, 0)
                       : mode == Masking::Add      ? ops->setBlendOp(1, 1)
                       : mode == Masking::Subtract ? ops->setBlendOp(0, 7)
                                                   : false;
    // A null or empty coverage merges nothing, so with Replace the mask ends up cleared. An
    // unknown mode merges nothing either, but the offset has been folded in and the mask is still
    // marked changed.
    if (known && source && !b.isEmpty())
        ops->rectCopy(b.x, b.y, b.nx, b.ny, source.get(), b.x, b.y);
    markChanged();
}

void MaskImage::fillPolygon(const PolygonEdgeList& edges, int32_t mode, uint8_t smooth) {
    om::RefPtr<ilSmartImage> coverage = newMaskImage();
    {
        ilImage* holder = coverage.get();
        holder->retain();  // the generator takes this reference over
        Masking::SelectionMaskGenerator generator(holder);
        generator.fillEdges(edges);
    }  // its pages go back before the coverage is read
    // Smoothing runs on the coverage alone, so edges already in the mask are not softened again.
    // The cache ends with this block, before combine reads the image.
    if (smooth != 0) {
        ilPageAccessCache cache(coverage.get(), 0, 0);
        cache.smoothEdges(1, dataBoundsOf(coverage.get()));
    }
    combine(coverage, mode);
}

// Each polygon is combined on its own. With Add they unite and overlaps saturate at 255; with
// Replace each pass clears the mask first, so only the last polygon remains.
void MaskImage::fillPolygons(const std::vector<PolygonEdgeList>& polygons, int32_t mode, uint8_t smooth) {
    for (const PolygonEdgeList& edges : polygons)
        fillPolygon(edges, mode, smooth);
}

// ---- MaskImageManager --------------------------------------------------------------------------------------

MaskImageManager::~MaskImageManager() {
    clearOutlines();
    clearPolygons();
    polygonImageCache.reset();
    // This plain pointer refers to a mask owned by the map, so it is dropped before the map lets
    // go of its entries.
    selection = nullptr;
    masks.clear();
}

const om::RefPtr<MaskImageManager>& MaskImageManager::instance() {
    static const om::RefPtr<MaskImageManager> manager(new MaskImageManager);
    return manager;
}

// Looks without creating: an unknown key gives null, whereas selectionMask inserts the missing
// selection entry.
om::RefPtr<MaskImage> MaskImageManager::findMask(int32_t key) const {
    auto found = masks.find(key);
    return found != masks.end() ? found.value() : om::RefPtr<MaskImage>();
}

om::RefPtr<MaskImage> MaskImageManager::getMask() {
    return om::RefPtr<MaskImage>(&selectionMask());
}

MaskImage& MaskImageManager::selectionMask() {
    if (selection == nullptr) {
        auto found = masks.find(kSelectionKey);
        if (found == masks.end()) {
            // The map holds only masks, never null: the new entry keeps this one alive.
            found = masks.insert(kSelectionKey, om::RefPtr<MaskImage>(new MaskImage)).first;
        }
        selection = found.value().get();
    }
    return *selection;
}

bool MaskImageManager::hasSelection() {
    // A mask without data has no part on any canvas: the canvas is asked only when the mask holds some.
    // Commands ask this before every Copy and Cut, mostly with nothing selected.
    const MaskImage& mask = selectionMask();
    // The image is read directly and not through getImage, so asking neither creates an image nor
    // marks the mask changed.
    const ilTile data = mask.image ? dataBoundsOf(mask.image.get()) : ilTile{0, 0, 0, 0, 0, 1};
    if (!data.isEmpty() && !ilTile::intersection(Masking::currentCanvasTile(), data).isEmpty())
        return true;
    // Polygons count as a selection by themselves, even while the mask holds no data on the
    // canvas.
    return !polygonList.empty();
}

// Frees the point buffers before emptying the list. Entries are shallow copies, so one kept
// elsewhere must not be used after this.
void MaskImageManager::clearPolylines(omArrayOf<OutlinePolyline>& list) {
    for (OutlinePolyline& line : list)
        delete[] line.points;
    list.clear();
}

ilTile MaskImageManager::polygonBounds() const {
    ilTile result{0, 0, 0, 0, 0, 1};
    if (polygonList.empty() || polygonList[0].count <= 2)
        return result;
    // Starting from a real point keeps the origin out of the box. The points are pixel corners, so
    // the size is a plain difference: 10 to 20 is a width of 10.
    int32_t minX = roundPoint(polygonList[0].points[0]), minY = roundPoint(polygonList[0].points[1]);
    int32_t maxX = minX, maxY = minY;
    for (const OutlinePolyline& line : polygonList) {
        for (int32_t i = 0; i < line.count; ++i) {
            const int32_t x = roundPoint(line.points[2 * i]), y = roundPoint(line.points[2 * i + 1]);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    return {minX, minY, 0, maxX - minX, maxY - minY, 1};
}

void MaskImageManager::polygonEdges(std::vector<PolygonEdgeList>& out) const {
    for (const OutlinePolyline& line : polygonList) {
        if (line.count <= 2)
            continue;
        PolygonEdgeList edges;
        for (int32_t i = 0; i < line.count; ++i) {
            const int32_t j = i + 1 < line.count ? i + 1 : 0;  // the last edge closes the polygon
            const int32_t x = roundPoint(line.points[2 * i]), y = roundPoint(line.points[2 * i + 1]);
            const int32_t nx = roundPoint(line.points[2 * j]), ny = roundPoint(line.points[2 * j + 1]);
            // Both ends are rounded as absolute points before subtracting, so consecutive edges
            // meet exactly. From 0.4 to 0.8 the edge runs from 0 to 1, while rounding the
            // difference would give 0 and leave a gap.
            edges.append({x, y, nx - x, ny - y});
        }
        out.push_back(edges);
    }
}

// clearPolygons does not drop the cached image, so changes to the polygon list show up only after
// releasePolygonImage.
om::RefPtr<ilSmartImage> MaskImageManager::polygonImage() {
    if (!polygonImageCache && !polygonList.empty()) {
        std::vector<PolygonEdgeList> edges;
        polygonEdges(edges);
        om::RefPtr<MaskImage> scratch(new MaskImage);
        // A scratch mask leaves the real selection untouched, and Add unites the polygons in it.
        // Its bounds are then cut to the canvas, so parts of polygons beyond it do not reach the
        // cached image.
        scratch->fillPolygons(edges, Masking::Add, 1);
        const ilTile b = scratch->bounds();
        // One channel like every mask image, so that combining it into the selection copies bytes.
        polygonImageCache = newMaskImage();
        if (!b.isEmpty())
            polygonImageCache->copyTile(b.x, b.y, 0, b.nx, b.ny, 1, scratch->getImage().get(), b.x, b.y, 0, nullptr, 1);
    }
    return polygonImageCache;
}

// Boundary records are made from a box the size of the mask's bounds and joined into closed paths,
// and each usable path becomes one polygon.
std::vector<std::vector<float>> Masking::traceOutlines(MaskImage& mask) {
    std::vector<std::vector<float>> polygons;
    // This check also trims the image, so the bounds read next are those of the trimmed data.
    if (mask.isEmpty()) {
        return polygons;
    }
    const ilTile b = mask.bounds();
    int32_t dx = 0, dy = 0;
    mask.getOffset(dx, dy);
    om::RefPtr<ilSmartImage> region(new ilSmartImage(ilZeroGreyPixel()));
    om::RefPtr<ilSmartImage> image = mask.getImage();
    image->copyTile(b.x, b.y, 0, b.nx, b.ny, 1, region.get(), 0, 0, 0, nullptr, 0);
    ImageToLineSegsConvertor convertor(region, ilTile{0, 0, 0, b.nx, b.ny, 1});
    om::RefPtr<LineSegments> segments(new LineSegments);
    segments->lists = convertor.convert(b.nx, b.ny, true);
    OutlinePathList paths;
    MarchingAntDrawAlg().draw(*segments, paths);
    for (const OutlinePath& path : paths) {
        int32_t count = 0;
        // xyPairs hands over a new[] buffer; the array form of unique_ptr frees it, also when the
        // path is skipped.
        std::unique_ptr<float[]> xy(path.xyPairs(&count));
        if (xy == nullptr || count < 2) {
            continue;
        }
        std::vector<float>& polygon = polygons.emplace_back(size_t(count) * 2);
        for (int32_t i = 0; i < count; ++i) {
            // The paths count from the box's corner, and bounds leaves the pending offset out, so
            // both are added here: a vertex at 3 with b.x = 40 and dx = 5 becomes 48.
            polygon[size_t(i) * 2] = xy[size_t(i) * 2] + float(dx + b.x);
            polygon[size_t(i) * 2 + 1] = xy[size_t(i) * 2 + 1] + float(dy + b.y);
        }
    }
    return polygons;
}
