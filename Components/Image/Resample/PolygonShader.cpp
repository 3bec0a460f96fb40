/*
 * Draws textured triangles from a tiled source image into a tiled destination, one destination
 * tile at a time. setImages takes the images over, prepare builds the source reader and one writer
 * per destination tile and binds the filter, and finish undoes that; drawing does nothing outside
 * a preparation. setUp sorts a triangle's corners and finds its tile range, then renderTile
 * rasterises it into each tile, with the filter producing spans of pixels. Larger four-byte
 * drawings go through a queue that the drawing thread and its workers empty together, sharing the
 * tile list, the writers and the per-tile fill states.
 */
#include "Image/Resample/PolygonShader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "Base/SystemInfo.h"
#include "Base/Thread/Thread.h"
#include "Image/Base/TaskRunner.h"
#include "Image/Resample/PolygonShaderWorkers.h"
#include "Image/Tiled/TiledImageAdapter.h"
#include "LayerGeometry/PolygonClipper.h"

using omTiledImage::Rect;

// ---- pixel reader ------------------------------------------------------------------------------------

template <class T>
TypedPixelReader<T>::TypedPixelReader(const omTiledImage::Image& image, const omTiledImage::Rect& box)
    : omTiledImage::PixelReader(image, box) {
    // A tile with a buffer gets the mask kTileSize - 1, so the low coordinate bits select the
    // pixel. A uniform tile gets mask 0, which sends every coordinate to its single stored pixel,
    // and pixelAt can treat both kinds alike.
    access_.reserve(size_t(tilesAcross()) * size_t(tilesDown()));
    for (int32_t i = 0; i < tilesAcross() * tilesDown(); ++i) {
        const omTiledImage::TileNode& node = this->node(i);
        if (node.kind() == omTiledImage::TileKind::Filled)
            access_.push_back({node.tile()->constData(), omTiledImage::kTileSize - 1});
        else
            access_.push_back({node.uniformPixel(image), 0});
    }
    // The grid keeps a raw pointer into access_, so it is taken once the table is complete; a
    // later push_back could move the entries.
    grid_.tiles = access_.data();
    grid_.originX = origin().x;
    grid_.originY = origin().y;
    grid_.across = tilesAcross();
    grid_.down = tilesDown();
    grid_.shift = omTiledImage::kTileShift;
    grid_.bytes = int32_t(sizeof(T));
    grid_.outside = static_cast<const uint8_t*>(image.defaultPixel());
}

template <class T>
const void* TypedPixelReader<T>::pixelAt(int32_t x, int32_t y) const {
    // The unsigned cast lets one comparison catch both sides: a position left of the origin wraps
    // to a huge number and fails the test below. The tile index counts from the origin while the
    // offset in the tile uses the plain coordinate bits, so the origin has to lie on a tile
    // boundary.
    const uint32_t column = uint32_t(x - origin().x) >> omTiledImage::kTileShift;
    const uint32_t row = uint32_t(y - origin().y) >> omTiledImage::kTileShift;
    if (column >= uint32_t(tilesAcross()) || row >= uint32_t(tilesDown()))
        return image().defaultPixel();
    const TileAccess& tile = access_[size_t(row) * size_t(tilesAcross()) + column];
    const int32_t local = ((y & tile.mask) << omTiledImage::kTileShift) + (x & tile.mask);
    return tile.data + int64_t(local) * int64_t(sizeof(T));
}

template <class T>
const uint8_t* TypedPixelReader<T>::blockAt(int32_t x, int32_t y, int32_t w, int32_t h, int64_t& xStep,
                                             int64_t& yStep) const {
    // Gives direct access to a w by h block when a single tile holds all of it, and null when it
    // crosses a tile border or starts outside the grid.
    constexpr int32_t last = omTiledImage::kTileSize - 1;
    if ((x & last) + w > omTiledImage::kTileSize || (y & last) + h > omTiledImage::kTileSize)
        return nullptr;  // the block reaches into the next tile
    const uint32_t column = uint32_t(x - origin().x) >> omTiledImage::kTileShift;
    const uint32_t row = uint32_t(y - origin().y) >> omTiledImage::kTileShift;
    if (column >= uint32_t(tilesAcross()) || row >= uint32_t(tilesDown()))
        return nullptr;
    const TileAccess& tile = access_[size_t(row) * size_t(tilesAcross()) + column];
    // For a uniform tile both steps are 0, so a walk over the block keeps reading the one stored
    // pixel instead of running past it.
    const bool buffer = tile.mask != 0;
    xStep = buffer ? int64_t(sizeof(T)) : 0;
    yStep = buffer ? int64_t(sizeof(T)) * omTiledImage::kTileSize : 0;
    const int32_t local = ((y & tile.mask) << omTiledImage::kTileShift) + (x & tile.mask);
    return tile.data + int64_t(local) * int64_t(sizeof(T));
}

// The member bodies live in this source file, so other sources can link only against these two
// instantiations; prepare picks between them by pixel size.
template class TypedPixelReader<unsigned char>;
template class TypedPixelReader<unsigned int>;

// ---- work split --------------------------------------------------------------------------------------

std::vector<int32_t> planResampleWork(int32_t listed, int32_t processors, bool lanczos) {
    // The shares add up to listed, the first being the calling thread's. With 6 tiles, 8
    // processors and no Lanczos, own is 1 and the minimum of 5 gives the rest to one worker: {1,
    // 5}. With Lanczos the minimum is 2 and the plan is {1, 2, 2, 1}. A single processor yields
    // one share holding everything.
    std::vector<int32_t> shares;
    if (listed <= 0)
        return shares;
    const int32_t least = lanczos ? 2 : 5;
    // One thread per processor, the calling one included: more only queue behind each other.
    const int32_t workers = std::min(listed, std::max(processors, 1) - 1);
    const int32_t own = std::max(listed / (workers + 1), 1);
    shares.push_back(own);
    int32_t remaining = listed - own;
    for (int32_t k = 0; k < workers && remaining > 0; ++k) {
        const int32_t count = std::min(std::max(remaining / (workers - k), least), remaining);
        shares.push_back(count);
        remaining -= count;
    }
    return shares;
}

// The tiles of one drawing, taken one at a time by the drawing thread and the workers until none is
// left: the tiles a rotated triangle covers cost very different amounts, and whoever is free takes the
// next, so no thread idles while another has a queue. Entry i draws tile tiles[i] with the triangles
// order[first[i]] .. order[first[i + 1] - 1] in the order they were given, so each tile ends as the
// calling thread alone would leave it.
struct ShaderTileQueue {
    PolygonShader* shader = nullptr;
    // Points into an array owned by the drawing call, so that call must not return while a thread
    // is still draining.
    const ShaderVertex* sorted = nullptr;  // three corners per triangle
    // first has one element more than tiles, because drain reads first[i + 1] for the last entry
    // as well.
    std::vector<int32_t> tiles, first, order;
    std::atomic<size_t> next{0};

    // Relaxed order is enough for the counter: it only has to give out each index once, and the
    // lists are complete before a thread starts. As a tile appears in one entry only, its pixels
    // are written by one thread and need no lock.
    void drain(ResampleFilter& filter) {
        for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < tiles.size();
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            shader->fillTileOnce(tiles[i]);  // an entry may have no triangle: its tile is only filled
            for (int32_t k = first[i]; k < first[i + 1]; ++k)
                shader->renderTile(tiles[i], sorted + 3 * size_t(order[size_t(k)]), filter);
        }
    }
};

namespace {

// One worker's part. Shared between the worker thread and the drawing thread: the worker's last touch is
// the done flag, after which the drawing thread may let the job go.
struct WorkerJob {
    // Shared ownership keeps the queue object alive for a worker that outlasts its wait; the
    // corner array and the shader are not covered by it.
    std::shared_ptr<ShaderTileQueue> queue;
    ResampleFilter* filter = nullptr;
    std::atomic<bool> done{false};

    void run() {
        queue->drain(*filter);
        // The release store pairs with the acquire load in runQueue, making the worker's pixels
        // visible to the drawing thread even when waiting on the thread itself failed.
        done.store(true, std::memory_order_release);
        done.notify_all();
    }
};

// The callable holds its own reference to the job, so the job lives as long as the running
// function needs it; job_ lets the drawing thread reach the done flag.
class Resample4Thread final : public omThread::Thread {
public:
    explicit Resample4Thread(const std::shared_ptr<WorkerJob>& job)
        : omThread::Thread([job](void*) { job->run(); }, nullptr), job_(job) {}
    const std::shared_ptr<WorkerJob>& job() const { return job_; }

private:
    std::shared_ptr<WorkerJob> job_;
};

// One drawing on the lent workers: every call takes the next filter (the first is the shader's own, the
// others its clones) and drains the shared queue with it. Calls beyond the filters find nothing to do.
struct ShaderLentDraw {
    ShaderTileQueue* queue = nullptr;
    std::vector<ResampleFilter*> filters;
    std::atomic<size_t> taken{0};

    // A static function, because the runner takes a plain function and a context pointer. The
    // counter gives each call its own filter slot, so two calls do not share a clone.
    static void call(void* context) {
        auto* draw = static_cast<ShaderLentDraw*>(context);
        const size_t k = draw->taken.fetch_add(1, std::memory_order_relaxed);
        if (k < draw->filters.size())
            draw->queue->drain(*draw->filters[k]);
    }
};

// draw and the clones belong to this call, so run() has to return only when its calls have ended.
// Where clone() gives null, the slot keeps f itself.
void drainOnLentWorkers(ilTaskRunner& runner, ShaderTileQueue& queue, ResampleFilter* f, bool cloneFilter,
                        int32_t threads) {
    ShaderLentDraw draw;
    draw.queue = &queue;
    draw.filters.assign(size_t(threads), f);
    std::vector<ResampleFilter*> clones;
    if (cloneFilter) {
        for (size_t k = 1; k < draw.filters.size(); ++k) {
            if (ResampleFilter* clone = f->clone()) {
                clones.push_back(clone);
                draw.filters[k] = clone;
            }
        }
    }
    runner.run(threads, &ShaderLentDraw::call, &draw);
    for (ResampleFilter* clone : clones)
        clone->release();
}

// A hook, when set, takes the place of the thread's own start; waitWorker does the same for
// waiting.
omUtil::Error startWorker(omThread::Thread& thread) {
    return resampleWorkerHooks.start != nullptr ? resampleWorkerHooks.start(thread) : thread.start();
}

omUtil::Error waitWorker(omThread::Thread& thread) {
    return resampleWorkerHooks.wait != nullptr ? resampleWorkerHooks.wait(thread) : thread.wait();
}

// Draws the rows [rowBegin, rowEnd) of a triangle between a left and a right edge, each given by its
// start corner and its per-row slopes of x, u and v, into one tile.
struct Edge {
    double x0 = 0, y0 = 0, u0 = 0, v0 = 0;
    double dx = 0, du = 0, dv = 0;

    // Expects a to be the upper corner. A horizontal edge keeps slopes of 0, which avoids dividing
    // by zero.
    static Edge between(const ShaderVertex& a, const ShaderVertex& b) {
        Edge e{a.x, a.y, a.u, a.v};
        const double dy = b.y - a.y;
        if (dy > 0) {
            e.dx = (b.x - a.x) / dy;
            e.du = (b.u - a.u) / dy;
            e.dv = (b.v - a.v) / dy;
        }
        return e;
    }
};

template <int Bytes>
void drawRows(const Edge& left, const Edge& right, int32_t rowBegin, int32_t rowEnd, const ShaderTile& tile,
              int32_t xBegin, int32_t xEnd, uint8_t* data, ResampleFilter& filter) {
    for (int32_t r = rowBegin; r < rowEnd; ++r) {
        // Rows and columns are sampled at pixel centres.
        const double yc = r + 0.5;
        const double tl = yc - left.y0, tr = yc - right.y0;
        const double xl = left.x0 + tl * left.dx, xr = right.x0 + tr * right.dx;
        // Written as a negation so that NaN is skipped along with empty rows; it also keeps the
        // divisor of the u and v slopes above zero.
        if (!(xr > xl))
            continue;
        const double ul = left.u0 + tl * left.du, vl = left.v0 + tl * left.dv;
        const double ur = right.u0 + tr * right.du, vr = right.v0 + tr * right.dv;
        // A pixel belongs to the span if its centre is at or right of the left edge and strictly
        // left of the right edge. Edges at 2.3 and 5.5 give first 2 and last 5, so pixels 2 to 4
        // are drawn and the centre at 5.5 is left to the neighbouring triangle. Triangles sharing
        // an edge thus do not draw a pixel twice.
        const int32_t first = std::max(int32_t(std::ceil(xl - 0.5)), xBegin);
        const int32_t last = std::min(int32_t(std::ceil(xr - 0.5)), xEnd);
        if (first >= last)
            continue;
        const double dudx = (ur - ul) / (xr - xl), dvdx = (vr - vl) / (xr - xl);
        // Moves u and v from the edge to the first pixel's centre; when the tile's border has cut
        // the span, this also skips the part lying in tiles to the left.
        double u = ul + (first + 0.5 - xl) * dudx, v = vl + (first + 0.5 - xl) * dvdx;
        uint8_t* pixel = data + (int64_t(r - tile.originY) * tile.stride + (first - tile.originX)) * Bytes;
        if constexpr (Bytes == 1)
            filter.sampleSpan1(pixel, last - first, u, v, dudx, dvdx);
        else
            filter.sampleSpan4(pixel, last - first, u, v, dudx, dvdx);
    }
}

// Needs the corners sorted by y, as setUp leaves them. The long edge runs from top to bottom, and
// the middle corner splits the other side into two short edges drawn one after the other.
template <int Bytes>
void rasterise(const ShaderVertex* s, const ShaderTile& tile, int32_t offsetX, int32_t offsetY, uint8_t* data,
               ResampleFilter& filter) {
    const ShaderVertex& top = s[0];
    const ShaderVertex& mid = s[1];
    const ShaderVertex& bot = s[2];
    // Rejects a triangle without height, and one whose top or bottom y is NaN.
    if (!(bot.y > top.y))
        return;
    // Which side the middle corner lies on decides whether the long edge is the left one.
    const double cross = (mid.x - top.x) * (bot.y - top.y) - (mid.y - top.y) * (bot.x - top.x);
    if (cross == 0 || std::isnan(cross))
        return;
    const bool longIsLeft = cross > 0;
    // The tile's rows and columns in the triangles' frame.
    const int32_t ys = tile.y + offsetY, ye = ys + tile.ny;
    const int32_t xs = tile.x + offsetX, xe = xs + tile.nx;
    const int32_t rt = std::max(int32_t(std::ceil(top.y - 0.5)), ys);
    const int32_t rb = std::min(int32_t(std::ceil(bot.y - 0.5)), ye);
    // A tile of the range the triangle misses (the range reaches one tile past its end on each axis,
    // which is most of a fine mesh's tiles): no row, or every pixel centre left or right of the tile,
    // with half a pixel to spare for the rounding of the edges.
    if (rt >= rb)
        return;
    const double minX = std::min({top.x, mid.x, bot.x}), maxX = std::max({top.x, mid.x, bot.x});
    if (minX >= xe || maxX <= xs - 1)
        return;
    // The first row of the lower part, clamped to the tile. With corners at y 0, 3.5 and 8 it is
    // 3, so rows 0 to 2 use the upper short edge and 3 to 7 the lower one. If the middle corner is
    // above the tile the upper part is empty; if it is below, the lower part is.
    const int32_t rm = std::min(std::max(int32_t(std::ceil(mid.y - 0.5)), ys), ye);
    // Edges are computed from the corners and not from the tile's borders, so neighbouring tiles
    // evaluate the same line and the triangle has no seam between them.
    const Edge longEdge = Edge::between(top, bot);
    if (rt < rm && mid.y > top.y) {
        const Edge shortEdge = Edge::between(top, mid);
        drawRows<Bytes>(longIsLeft ? longEdge : shortEdge, longIsLeft ? shortEdge : longEdge, rt, rm, tile, xs, xe,
                        data, filter);
    }
    const int32_t lowerBegin = std::max(rm, rt);
    if (lowerBegin < rb && bot.y > mid.y) {
        const Edge shortEdge = Edge::between(mid, bot);
        drawRows<Bytes>(longIsLeft ? longEdge : shortEdge, longIsLeft ? shortEdge : longEdge, lowerBegin, rb, tile,
                        xs, xe, data, filter);
    }
}

}  // namespace

// ---- shader ------------------------------------------------------------------------------------------

namespace {

// Three corners by y, stable: the steps of an insertion sort, the order std::sort gives three elements
// (NaN included), without its calls to memmove for every small mesh triangle.
void sortByY(ShaderVertex* s) {
    for (int i = 1; i < 3; ++i) {
        const ShaderVertex value = s[i];
        int j = i;
        // A value below the first element moves everything up. Otherwise s[0] stops the inner
        // loop, which therefore needs no bounds check. Heights 3, 1, 2 become 1, 3, 2 and then 1,
        // 2, 3.
        if (value.y < s[0].y) {
            for (; j > 0; --j)
                s[j] = s[j - 1];
        } else {
            for (; value.y < s[j - 1].y; --j)
                s[j] = s[j - 1];
        }
        s[j] = value;
    }
}

}  // namespace

struct PolygonShader::Setup {
    ShaderVertex sorted[3];
    // Inclusive tile range relative to the first tile of the destination box; the defaults
    // describe an empty range, for which tileCount gives 0.
    int32_t column0 = 0, column1 = -1, row0 = 0, row1 = -1;
    int32_t tileCount() const { return std::max(0, column1 - column0 + 1) * std::max(0, row1 - row0 + 1); }
};

// The bilinear filter serves until prepare is given another one.
PolygonShader::PolygonShader(bool debugDraw) : filter_(createResampleFilter(ResampleFilter::kBilinear, 0)),
                                               debugDraw_(debugDraw) {}

PolygonShader::~PolygonShader() {
    // Must come before the images are released: finish still fills destination tiles and lets go
    // of the source reader.
    finish();
    if (filter_ != nullptr)
        filter_->release();
    releaseImages();
}

// Each member is set to null before its image is released, so a repeated call releases nothing
// twice.
void PolygonShader::releaseImages() {
    for (ilImage* image : {static_cast<ilImage*>(std::exchange(tiledSource_, nullptr)),
                           static_cast<ilImage*>(std::exchange(tiledDestination_, nullptr)),
                           std::exchange(otherSource_, nullptr), std::exchange(otherDestination_, nullptr)})
        if (image != nullptr)
            image->release();
}

// Takes over the caller's references and sets the caller's pointers to null, also when it returns
// false. The previous preparation ends first, as its reader and writers refer to the images about
// to be released.
bool PolygonShader::setImages(ilImage*& source, const ilTile& sourceBox, ilImage*& destination,
                              const ilTile& destinationBox, std::span<const omLinear::Point2f> clipPolygon) {
    finish();
    releaseImages();
    ilImage* src = std::exchange(source, nullptr);
    ilImage* dst = std::exchange(destination, nullptr);
    sourceBox_ = sourceBox;
    destinationBox_ = destinationBox;
    clipPolygon_.assign(clipPolygon.begin(), clipPolygon.end());
    ilOMTiledImage* tiledSrc = ilOMTiledImage::isTiledImage(src);
    ilOMTiledImage* tiledDst = ilOMTiledImage::isTiledImage(dst);
    tiled_ = tiledSrc != nullptr && tiledDst != nullptr;
    if (!tiled_) {
        // Held without usable views, released with the shader.
        otherSource_ = src;
        otherDestination_ = dst;
        // A pixel size of 0 matches none of the drawing paths, so later draw calls return without
        // touching anything.
        pixelSize_ = 0;
        return false;
    }
    tiledSource_ = tiledSrc;
    tiledDestination_ = tiledDst;
    pixelSize_ = tiledSrc->tiledImage().bytesPerPixel();
    return true;
}

void PolygonShader::prepare(int32_t offsetX, int32_t offsetY, bool normalisedUV, ResampleFilter* filter) {
    finish();
    offsetX_ = offsetX;
    offsetY_ = offsetY;
    normalisedUV_ = normalisedUV;
    // A filter passed in becomes the shader's own, and null keeps the present one. Since finish
    // drops the filter of a completed preparation, passing null after that leaves none, and
    // prepare returns with the shader unprepared.
    if (filter != nullptr) {
        if (filter_ != nullptr)
            filter_->release();
        filter_ = filter;
    }
    if (!tiled_ || filter_ == nullptr)
        return;
    const Rect sourceRect(sourceBox_);
    const omTiledImage::Image& sourceImage = tiledSource_->tiledImage();
    if (pixelSize_ == 4) {
        auto* reader = new TypedPixelReader<unsigned int>(sourceImage, sourceRect);
        reader_ = reader;
        samplerReader_ = reader;
    } else if (pixelSize_ == 1) {
        auto* reader = new TypedPixelReader<unsigned char>(sourceImage, sourceRect);
        reader_ = reader;
        samplerReader_ = reader;
    }
    // This reference is given back in finish, after the filter has been unbound.
    if (reader_ != nullptr)
        reader_->retain();

    omTiledImage::Image& destination = tiledDestination_->tiledImage();
    const Rect box(destinationBox_);
    destination.setBounds(box);
    firstTileColumn_ = omTiledImage::tileCoordinate(box.x);
    firstTileRow_ = omTiledImage::tileCoordinate(box.y);
    tileColumns_ = tileRows_ = 0;
    if (!box.isEmpty()) {
        // Uses the last pixel inside the box, not the one after it, so a box ending exactly on a
        // tile border does not take in an extra column. With 256-pixel tiles, x 200 and width 100
        // end at pixel 299, which makes two columns.
        tileColumns_ = omTiledImage::tileCoordinate(box.x + box.width - 1) - firstTileColumn_ + 1;
        tileRows_ = omTiledImage::tileCoordinate(box.y + box.height - 1) - firstTileRow_ + 1;
    }
    omTiledImage::TileContainer& tiles = destination.tiles();
    const size_t tileCount = size_t(tileRows_) * size_t(tileColumns_);
    writers_.reserve(tileCount);
    tiles_.reserve(tileCount);
    const bool fillLater = (pixelSize_ == 1 || pixelSize_ == 4) && destination.bytesPerPixel() == pixelSize_;
    if (fillLater) {
        // One state per tile: 1 means its buffer still needs its starting pixels, 2 that a thread
        // is writing them, 0 that it can be drawn on. Filling is put off to the first use, so that
        // the workers can share it.
        unfilled_.reset(new std::atomic<uint8_t>[tileCount]);
        unfilledPixel_.assign(tileCount, 0);
    }
    for (int32_t i = 0; i < tileRows_; ++i) {
        for (int32_t j = 0; j < tileColumns_; ++j) {
            const int32_t tx = j + firstTileColumn_, ty = i + firstTileRow_;
            writers_.emplace_back(tiles.node(tiles.indexOf(tx, ty)));
            omTiledImage::TileNode& node = writers_.back().node();
            if (fillLater) {
                // What the node reads as now is what its new buffer must hold where no triangle draws.
                const size_t k = writers_.size() - 1;
                const bool filled = node.kind() == omTiledImage::TileKind::Filled;
                // The uniform pixel has to be copied before setKind turns the node into a buffer
                // tile and it can no longer be read from there. A tile that already had a buffer
                // keeps its pixels and starts in state 0.
                if (!filled)
                    std::memcpy(&unfilledPixel_[k], node.uniformPixel(destination), size_t(pixelSize_));
                node.setKind(omTiledImage::TileKind::Filled, destination, filled);
                unfilled_[k].store(filled ? 0 : 1, std::memory_order_relaxed);
            } else {
                node.setKind(omTiledImage::TileKind::Filled, destination, true);
            }
            // Tiles at the border of the box are cut to it, which keeps drawing inside the
            // destination box.
            const Rect part = box.intersection(omTiledImage::tilePixels(tx, ty));
            ShaderTile t;
            t.x = part.x, t.y = part.y, t.z = 0, t.nx = part.width, t.ny = part.height, t.nz = 1;
            t.stride = tileSize_;
            // The buffer origin includes the drawing offset, since drawRows subtracts it from
            // coordinates in the triangles' frame; x and y above stay in the destination's frame,
            // and rasterise adds the offset to them.
            t.originX = tx * tileSize_ + offsetX_;
            t.originY = ty * tileSize_ + offsetY_;
            tiles_.push_back(t);
        }
    }
    if (samplerReader_ != nullptr)
        filter_->begin(samplerReader_, sourceRect.x, sourceRect.y, sourceRect.x + sourceRect.width,
                       sourceRect.y + sourceRect.height);
    prepared_ = true;
}

void PolygonShader::finish() {
    // Unbinds the filter only if it is bound to this shader's reader, and does so before that
    // reader is released.
    if (filter_ != nullptr && filter_->isBound() && filter_->reader() == samplerReader_)
        filter_->end();
    if (prepared_ && filter_ != nullptr) {
        // The filter belongs to this preparation: the next one installs its own.
        filter_->release();
        filter_ = nullptr;
    }
    prepared_ = false;
    if (reader_ != nullptr)
        reader_->release();
    reader_ = nullptr;
    samplerReader_ = nullptr;
    // Tiles no triangle reached still have to receive their starting pixels, and this needs the
    // writers, which are cleared just below.
    if (unfilled_ != nullptr)
        for (size_t k = 0; k < writers_.size(); ++k)
            fillTileOnce(int32_t(k));
    unfilled_.reset();
    unfilledPixel_.clear();
    writers_.clear();
    tiles_.clear();
}

// Gives a tile its starting pixels once, whichever thread comes first. The thread that moves the
// state from 1 to 2 fills the tile, and others wait for 0, because drawing earlier would let the
// fill overwrite their pixels. A null unfilled_ means nothing was put off.
void PolygonShader::fillTileOnce(int32_t index) {
    if (unfilled_ == nullptr)
        return;
    std::atomic<uint8_t>& state = unfilled_[size_t(index)];
    uint8_t seen = state.load(std::memory_order_acquire);
    if (seen == 0)
        return;
    if (seen == 1 && state.compare_exchange_strong(seen, 2, std::memory_order_acquire)) {
        writers_[size_t(index)].node().fill(&unfilledPixel_[size_t(index)]);
        state.store(0, std::memory_order_release);
        state.notify_all();
        return;
    }
    // After a failed exchange, seen holds the state found, so the loop ends at once if the fill is
    // already complete. The acquire load makes the filled pixels visible before this thread draws
    // over them.
    while (seen != 0) {
        state.wait(seen, std::memory_order_acquire);
        seen = state.load(std::memory_order_acquire);
    }
}

// False means there is nothing to draw, and the setup is then not to be used. On success the
// corners are ordered by y, which the row range below and rasterise both depend on.
bool PolygonShader::setUp(const ShaderVertex& a, const ShaderVertex& b, const ShaderVertex& c, Setup& setup) const {
    if (!prepared_ || tiles_.empty())
        return false;
    ShaderVertex* s = setup.sorted;
    s[0] = a, s[1] = b, s[2] = c;
    sortByY(s);
    // Maps 0..1 onto the source box: with nx 200 and x 10, u = 0.5 becomes 110.
    if (normalisedUV_) {
        for (ShaderVertex& corner : setup.sorted) {
            corner.u = corner.u * sourceBox_.nx + sourceBox_.x;
            corner.v = corner.v * sourceBox_.ny + sourceBox_.y;
        }
    }
    const float minX = float(std::min({s[0].x, s[1].x, s[2].x}) - offsetX_);
    const float maxX = float(std::max({s[0].x, s[1].x, s[2].x}) - offsetX_);
    const float size = float(tileSize_);
    // Negative values and NaN become 0, and values past the end become the last tile, all before
    // the conversion to an integer could overflow. A triangle outside the box therefore still gets
    // a border tile, where rasterise finds no pixels for it.
    auto clampTo = [](float value, int32_t count) {
        if (!(value >= 0))
            return 0;
        return value >= float(count - 1) ? count - 1 : int32_t(value);
    };
    // A pixel drawn lies left of and above the largest corner, so its tile is at most the corner's: the
    // rounding to float cannot take a corner below a tile's first pixel, which floats hold exactly. Debug
    // drawing keeps the range one tile wider, the tiles it outlines.
    const auto last = [this](float v) { return debugDraw_ ? std::ceil(v) : std::floor(v); };
    setup.column0 = clampTo(std::floor(minX / size - float(firstTileColumn_)), tileColumns_);
    setup.column1 = clampTo(last(maxX / size - float(firstTileColumn_)), tileColumns_);
    setup.row0 = clampTo(std::floor(float(s[0].y - offsetY_) / size - float(firstTileRow_)), tileRows_);
    setup.row1 = clampTo(last(float(s[2].y - offsetY_) / size - float(firstTileRow_)), tileRows_);
    return true;
}

void PolygonShader::renderTile(int32_t index, const ShaderVertex* sorted, ResampleFilter& filter) {
    // Comes before drawing, as the triangle may cover only part of the tile and the rest must hold
    // the starting pixel.
    fillTileOnce(index);
    const ShaderTile& tile = tiles_[size_t(index)];
    uint8_t* data = writers_[size_t(index)].node().tile()->data();
    if (pixelSize_ == 4)
        rasterise<4>(sorted, tile, offsetX_, offsetY_, data, filter);
    else if (pixelSize_ == 1)
        rasterise<1>(sorted, tile, offsetX_, offsetY_, data, filter);
}

void PolygonShader::drawTriangles(std::span<const ShaderVertex> corners) {
    // Several four-byte triangles share one start of the workers: starting threads for each one costs
    // more than a small view takes to draw.
    if (pixelSize_ == 4 && threaded_ && !debugDraw_ && corners.size() >= 6 && filter_ != nullptr) {
        drawTriangles4(corners);
        return;
    }
    // Corners left over after the last full triple are ignored: five corners draw one triangle.
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
        drawTriangle(corners[i], corners[i + 1], corners[i + 2]);
}

void PolygonShader::drawTriangles4(std::span<const ShaderVertex> corners) {
    const bool lanczos = filter_->kind() == ResampleFilter::kLanczos;
    const int32_t least = lanczos ? 2 : 5;
    const size_t count = corners.size() / 3;
    // Indexed by triangle number, so a triangle that setUp rejects leaves an unused gap and the
    // numbers in pairs stay valid.
    std::vector<ShaderVertex> sorted(3 * count);
    // (tile, triangle) pairs; a triangle too small to start workers on its own keeps every tile of its
    // box, as drawTriangle4 draws it, a larger one only those the clip polygon reaches.
    std::vector<std::pair<int32_t, int32_t>> pairs;
    bool threads = false;
    std::vector<omLinear::Point2f> clipped;
    for (size_t t = 0; t < count; ++t) {
        Setup setup;
        if (!setUp(corners[3 * t], corners[3 * t + 1], corners[3 * t + 2], setup))
            continue;
        std::copy(setup.sorted, setup.sorted + 3, sorted.begin() + 3 * std::ptrdiff_t(t));
        // One triangle above the limit is enough to put the whole drawing on workers.
        const bool large = setup.tileCount() > least;
        threads = threads || large;
        for (int32_t row = setup.row0; row <= setup.row1; ++row) {
            for (int32_t column = setup.column0; column <= setup.column1; ++column) {
                const int32_t index = row * tileColumns_ + column;
                if (large && !clipPolygon_.empty()) {
                    const ShaderTile& tile = tiles_[size_t(index)];
                    PolygonClipper clipper(float(tile.x), float(tile.y), float(tile.x + tile.nx),
                                           float(tile.y + tile.ny));
                    clipper.Clip(clipPolygon_, clipped);
                    if (clipped.empty())
                        continue;
                }
                pairs.emplace_back(index, int32_t(t));
            }
        }
    }
    if (pairs.empty())
        return;
    auto queue = std::make_shared<ShaderTileQueue>();
    queue->shader = this;
    queue->sorted = sorted.data();
    // Grouped by tile, each tile's triangles kept in drawing order.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
    // Turns the sorted pairs into the queue's lists. Pairs (2, 0), (5, 0), (2, 1) sort to (2, 0),
    // (2, 1), (5, 0) and give tiles {2, 5}, first {0, 2, 3} and order {0, 1, 0}.
    for (size_t k = 0; k < pairs.size(); ++k) {
        if (k == 0 || pairs[k].first != pairs[k - 1].first) {
            queue->tiles.push_back(pairs[k].first);
            queue->first.push_back(int32_t(k));
        }
        queue->order.push_back(pairs[k].second);
    }
    queue->first.push_back(int32_t(pairs.size()));
    if (threads && unfilled_ != nullptr) {
        // The tiles no triangle reaches are filled on the workers too, as entries without triangles.
        const size_t listed = queue->tiles.size();
        // The first listed entries are sorted by tile, so i only moves forward and the search is
        // one pass over both lists. Entries appended here lie beyond listed and are not looked at.
        for (size_t k = 0, i = 0; k < tiles_.size(); ++k) {
            while (i < listed && size_t(queue->tiles[i]) < k)
                ++i;
            if ((i == listed || size_t(queue->tiles[i]) != k) &&
                unfilled_[k].load(std::memory_order_relaxed) != 0) {
                queue->tiles.push_back(int32_t(k));
                // Repeating the last bound gives the new entry an empty triangle range.
                queue->first.push_back(queue->first.back());
            }
        }
    }
    // Without a large triangle the calling thread draws everything; tiles not listed keep their
    // state until finish fills them.
    if (!threads) {
        queue->drain(*filter_);
        return;
    }
    runQueue(queue, filter_, true, lanczos);
}

// A triple with an index beyond the corners is skipped, and the following ones are still drawn.
void PolygonShader::drawIndexedTriangles(std::span<const uint32_t> indexTriples, std::span<const ShaderVertex> corners) {
    for (size_t i = 0; i + 2 < indexTriples.size(); i += 3) {
        const uint32_t a = indexTriples[i], b = indexTriples[i + 1], c = indexTriples[i + 2];
        if (a < corners.size() && b < corners.size() && c < corners.size())
            drawTriangle(corners[a], corners[b], corners[c]);
    }
}

void PolygonShader::drawTriangle(const ShaderVertex& a, const ShaderVertex& b, const ShaderVertex& c) {
    if (pixelSize_ == 1)
        drawTriangle1(a, b, c, nullptr);
    else if (pixelSize_ == 4)
        drawTriangle4(a, b, c, nullptr);
    else
        return;
    if (debugDraw_) {
        drawLine(a.x, a.y, b.x, b.y, triangleColour_);
        drawLine(b.x, b.y, c.x, c.y, triangleColour_);
        drawLine(a.x, a.y, c.x, c.y, triangleColour_);
    }
}

// One-byte triangles are drawn on the calling thread, and the clip polygon is not consulted for
// them. A null filter selects the shader's own.
void PolygonShader::drawTriangle1(const ShaderVertex& a, const ShaderVertex& b, const ShaderVertex& c,
                                  ResampleFilter* filter) {
    Setup setup;
    ResampleFilter* f = filter != nullptr ? filter : filter_;
    if (f == nullptr || pixelSize_ != 1 || !setUp(a, b, c, setup))
        return;
    for (int32_t row = setup.row0; row <= setup.row1; ++row)
        for (int32_t column = setup.column0; column <= setup.column1; ++column)
            renderTile(row * tileColumns_ + column, setup.sorted, *f);
    if (debugDraw_)
        drawClipOutline();
}

void PolygonShader::drawTriangle4(const ShaderVertex& a, const ShaderVertex& b, const ShaderVertex& c,
                                  ResampleFilter* filter) {
    Setup setup;
    ResampleFilter* f = filter != nullptr ? filter : filter_;
    if (f == nullptr || pixelSize_ != 4 || !setUp(a, b, c, setup))
        return;
    const bool lanczos = filter_ != nullptr && filter_->kind() == ResampleFilter::kLanczos;
    const int32_t n = setup.tileCount();
    // A small range is drawn here without starting workers: without Lanczos, 5 tiles stay on this
    // thread and 6 go to the queue.
    if (!threaded_ || n <= (lanczos ? 2 : 5)) {
        for (int32_t row = setup.row0; row <= setup.row1; ++row)
            for (int32_t column = setup.column0; column <= setup.column1; ++column)
                renderTile(row * tileColumns_ + column, setup.sorted, *f);
        if (debugDraw_)
            drawClipOutline();
        return;
    }
    auto queue = std::make_shared<ShaderTileQueue>();
    queue->shader = this;
    // Points at a local array, which works because runQueue returns only after the workers it
    // started have finished drawing.
    queue->sorted = setup.sorted;
    std::vector<omLinear::Point2f> clipped;
    for (int32_t row = setup.row0; row <= setup.row1; ++row) {
        for (int32_t column = setup.column0; column <= setup.column1; ++column) {
            const int32_t index = row * tileColumns_ + column;
            if (!clipPolygon_.empty()) {
                const ShaderTile& t = tiles_[size_t(index)];
                PolygonClipper clipper(float(t.x), float(t.y), float(t.x + t.nx), float(t.y + t.ny));
                clipper.Clip(clipPolygon_, clipped);
                if (clipped.empty()) {
                    if (debugDraw_)
                        drawTileOutline(t, true);
                    continue;
                }
            }
            // With a single triangle each entry has exactly one order element, 0, so first[i] is
            // simply i.
            queue->first.push_back(int32_t(queue->tiles.size()));
            queue->tiles.push_back(index);
            queue->order.push_back(0);
        }
    }
    if (queue->tiles.empty())
        return;
    queue->first.push_back(int32_t(queue->tiles.size()));
    // Only the shader's own filter is cloned per worker; one supplied by the caller is used by all
    // threads as it is.
    runQueue(queue, f, filter == nullptr, lanczos);
    // Outlines wait until the workers are done, since they write into the same tile buffers.
    if (debugDraw_) {
        for (int32_t index : queue->tiles)
            drawTileOutline(tiles_[size_t(index)], false);
        drawClipOutline();
    }
}

void PolygonShader::runQueue(const std::shared_ptr<ShaderTileQueue>& queue, ResampleFilter* f, bool cloneFilter,
                             bool lanczos) {
    ilTaskRunner* runner = imageTaskRunner;
    // The count comes from the hook if set, then from the lent runner, and only then from the
    // system.
    const int32_t processors = resampleWorkerHooks.processors != nullptr ? resampleWorkerHooks.processors()
                               : runner != nullptr                       ? runner->threads()
                                                                         : omSystemInfo::instance().processorCount();
    // The plan sets how many threads take part; the tiles go to whoever is free.
    const std::vector<int32_t> shares = planResampleWork(int32_t(queue->tiles.size()), processors, lanczos);
    if (runner != nullptr) {
        if (shares.size() > 1)
            drainOnLentWorkers(*runner, *queue, f, cloneFilter, int32_t(shares.size()));
        else
            queue->drain(*f);
        return;
    }
    // Workers and their filters are made here: a filter that keeps caches gets one clone per worker.
    std::vector<std::unique_ptr<Resample4Thread>> workers;
    std::vector<ResampleFilter*> clones;
    // Starts at 1 because share 0 stands for the drawing thread, which drains the queue itself
    // further down.
    for (size_t k = 1; k < shares.size(); ++k) {
        auto job = std::make_shared<WorkerJob>();
        job->queue = queue;
        job->filter = f;
        if (cloneFilter) {
            if (ResampleFilter* clone = f->clone()) {
                clones.push_back(clone);
                job->filter = clone;
            }
        }
        auto worker = std::make_unique<Resample4Thread>(job);
        if (startWorker(*worker).details() == nullptr)
            workers.push_back(std::move(worker));  // one that fails to start leaves its tiles to the others
    }
    // The drawing thread works before it waits, so the queue is emptied even if no worker could be
    // started.
    queue->drain(*f);
    for (auto& worker : workers) {
        if (waitWorker(*worker).details() != nullptr) {
            // The thread may still run: its job says when it is done with the shared state.
            const std::shared_ptr<WorkerJob>& job = worker->job();
            while (!job->done.load(std::memory_order_acquire))
                job->done.wait(false, std::memory_order_acquire);
        }
    }
    // The thread objects go first, and only then the clones that their jobs point to.
    workers.clear();
    for (ResampleFilter* clone : clones)
        clone->release();
}

// ---- debug drawing -----------------------------------------------------------------------------------

void PolygonShader::debugPixel(int32_t x, int32_t y, uint32_t colour) {
    const Rect box(destinationBox_);
    // Pixels outside the destination box are dropped, so lines may run past it without being
    // clipped beforehand.
    if (!box.contains({x, y}) || tiles_.empty())
        return;
    const int32_t column = omTiledImage::tileCoordinate(x) - firstTileColumn_;
    const int32_t row = omTiledImage::tileCoordinate(y) - firstTileRow_;
    fillTileOnce(row * tileColumns_ + column);
    uint8_t* data = writers_[size_t(row * tileColumns_ + column)].node().tile()->data();
    // Masking with tileSize_ - 1 gives the position in the tile only because the tile size is a
    // power of two; it holds for negative coordinates as well.
    const int64_t local = int64_t(y & (tileSize_ - 1)) * tileSize_ + (x & (tileSize_ - 1));
    // Copies as many bytes of the colour as a pixel has, so a one-byte image receives just the
    // first byte in memory.
    std::memcpy(data + local * pixelSize_, &colour, size_t(pixelSize_));
}

// An integer Bresenham line with both ends included; equal ends give one pixel. The end points
// arrive in the triangles' frame and are moved to the destination's by taking off the offset.
void PolygonShader::drawLine(double x0, double y0, double x1, double y1, uint32_t colour) {
    int32_t ax = int32_t(std::ceil(x0 - 0.5)) - offsetX_, ay = int32_t(std::ceil(y0 - 0.5)) - offsetY_;
    const int32_t bx = int32_t(std::ceil(x1 - 0.5)) - offsetX_, by = int32_t(std::ceil(y1 - 0.5)) - offsetY_;
    const int32_t dx = std::abs(bx - ax), dy = -std::abs(by - ay);
    const int32_t sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    int32_t error = dx + dy;
    for (;;) {
        debugPixel(ax, ay, colour);
        if (ax == bx && ay == by)
            break;
        const int32_t twice = 2 * error;
        // Both tests use the same doubled error, so one pass can step on both axes. From (0, 0) to
        // (4, 2) the line visits (1, 1), (2, 1), (3, 2) and (4, 2).
        if (twice >= dy) {
            error += dy;
            ax += sx;
        }
        if (twice <= dx) {
            error += dx;
            ay += sy;
        }
    }
}

void PolygonShader::drawTileOutline(const ShaderTile& t, bool diagonals) {
    // The offset is added because drawLine subtracts it again. Pixel centres are used, and the far
    // corner is the last pixel inside the tile, one less than its size away.
    const double x0 = t.x + offsetX_ + 0.5, y0 = t.y + offsetY_ + 0.5;
    const double x1 = x0 + t.nx - 1, y1 = y0 + t.ny - 1;
    drawLine(x0, y0, x1, y0, tileColour_);
    drawLine(x1, y0, x1, y1, tileColour_);
    drawLine(x1, y1, x0, y1, tileColour_);
    drawLine(x0, y1, x0, y0, tileColour_);
    // The diagonals mark a tile that the clip polygon does not reach and that was therefore not
    // drawn.
    if (diagonals) {
        drawLine(x0, y0, x1, y1, tileColour_);
        drawLine(x1, y0, x0, y1, tileColour_);
    }
}

void PolygonShader::drawClipOutline() {
    const size_t n = clipPolygon_.size();
    for (size_t i = 0; i < n; ++i) {
        const omLinear::Point2f& p = clipPolygon_[i];
        // The remainder joins the last corner back to the first; an empty polygon does not enter
        // the loop, so n is not 0 here.
        const omLinear::Point2f& q = clipPolygon_[(i + 1) % n];
        drawLine(double(int32_t(p.x)) + 0.5, double(int32_t(p.y)) + 0.5, double(int32_t(q.x)) + 0.5,
                 double(int32_t(q.y)) + 0.5, clipColour_);
    }
}
