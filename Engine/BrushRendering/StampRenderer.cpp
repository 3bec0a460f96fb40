/*
 * Turns brush dabs into pixels and blends them into a target image. A dab can only be drawn
 * between begin, which creates the blender for a mode and loads it with the paint parameters, and
 * end, which drops it. In draw the parameters are checked and snapped to a grid; doDraw then takes
 * a mask and an optional colour image from the cache or has rasterise fill them in row bands, on
 * the calling thread or the worker pool. The finished dab is either blended at once or left
 * waiting in a run of dabs, which drawRun draws before anything that must come after it. The
 * lookup tables are shared by the whole process and rewritten for dabs with a hardness edge, so a
 * dab's bands are finished before rasterise returns.
 */
#include "BrushRendering/StampRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "Base/Linear/Affine2.h"
#include "BrushRendering/BasicBlenders.h"
#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/GenericBlender.h"
#include "BrushRendering/StampRuns.h"
#include "BrushRendering/WetMediaBlenders.h"
#include "BrushRendering/WorkerPool.h"

namespace npc {

namespace {

constexpr int kTextureMode = 100;  // MaskMultiply

// Relaxed order is enough for these atomics: they hold counts and cost estimates, and no other
// data is published through them. The second count can stay below the first, because a thread that
// waits for a band may run it itself.
std::atomic<uint64_t> g_bandsSubmitted{0};
std::atomic<uint64_t> g_bandsOnWorkers{0};
// The last measured cost of handing a band to the pool (-1 none yet) and when it was measured.
std::atomic<int64_t> g_handOffNanoseconds{-1};
std::atomic<int64_t> g_handOffMeasuredAt{0};

// Stands in both at construction and when setPaintParams is given null.
PaintParams defaultParams() {
    PaintParams p;
    p.color = PaintColor{0.0f, 0.0f, 0.0f, 1.0f};
    p.stampProfile.profileId = 8;
    p.maximumRadius = 10.0f;
    p.maximumFlow = 1.0f;
    return p;
}

// v floored to a grid of 1/n.
float floorTo(float v, float n) {
    // Rounds towards minus infinity, not towards zero: -0.3 on a grid of 16 becomes floor(-4.8) /
    // 16 = -0.3125, so dabs left of or above the origin snap the same way as the others.
    return std::floor(v * n) / n;
}
float ceilTo(float v, float n) {
    return std::ceil(v * n) / n;
}

// |v| at least 1/32, the sign kept (0 counts as positive).
float atLeastOne32nd(float v) {
    constexpr float kMin = 1.0f / 32.0f;
    // The second test catches NaN, which comes out as +1/32. The result is never 0, which the
    // divisions by the scales in DabGeometry depend on.
    if (std::fabs(v) < kMin || !(v == v)) {
        return v < 0.0f ? -kMin : kMin;
    }
    return v;
}

// For v of 0 or more: 17 to a multiple of 16 gives 32 / 16 * 16 = 32, while 16 stays 16.
int roundUp(int v, int multiple) {
    return (v + multiple - 1) / multiple * multiple;
}

// In these modes a dab leaves cached colour images alone, and the blender gets the wet flag with
// its source.
bool isWetMode(int mode) {
    return mode >= 26 && mode <= 29;
}

// The sine and cosine of an angle in degrees, exact at quarter turns, so that the mirrored and turned
// copies of a symmetric stroke rasterise as exact images of each other.
void sinCosDegrees(float degrees, float& s, float& c) {
    const double r = static_cast<double>(degrees) * 0.017453292519943295;
    s = static_cast<float>(std::sin(r));
    c = static_cast<float>(std::cos(r));
    // The library sine of a rounded half turn is tiny but not 0, so quarter turns come from the
    // table instead. The cosine is the entry one step on: -90 gives -1, wrapped to q = 3, hence
    // sine -1 and cosine 0. Adding 4 before the second remainder keeps the index from going
    // negative.
    if (std::fmod(degrees, 90.0f) == 0.0f) {
        static constexpr float kSin[4] = {0.0f, 1.0f, 0.0f, -1.0f};
        const int q = ((static_cast<int>(degrees / 90.0f) % 4) + 4) % 4;
        s = kSin[q];
        c = kSin[(q + 1) % 4];
    }
}

// m · R(−θ) for the θ of (s, c): the rotation of Affine2f::rotate(−θ) with the given sine and cosine.
void rotateBack(omLinear::Affine2f& m, float s, float c) {
    // The rotation acts on the input side, so the translation passes through unchanged. The new
    // matrix is built in full from the old entries before it is assigned to m.
    m = omLinear::Affine2f(c * m.a - s * m.c, c * m.b - s * m.d, s * m.a + c * m.c, s * m.b + c * m.d, m.tx, m.ty);
}

}  // namespace

// The dab box and its transforms, from the quantised dab.
struct StampRenderer::DabGeometry {
    // Size of the pixel box that holds the turned dab, without the row padding that doDraw adds.
    int W = 0;
    int H = 0;
    // The box pixel that lands on the whole-numbered part of the dab's position; fx and fy carry
    // the remaining fraction into the transforms.
    int cx = 0;
    int cy = 0;
    float fx = 0.0f;
    float fy = 0.0f;
    float sinTheta = 0.0f;
    float cosTheta = 1.0f;
    omLinear::Affine2f boxToStamp;

    explicit DabGeometry(const DrawStampParams& q) {
        const float r = q.radius;
        // The two extra pixels leave room for the fractional position and the soft rim. Radius 10
        // at scale 1 and angle 0 gives gw = gh = 22, so W = 23 and cx = 11; at 45 degrees 22 *
        // 1.414 + 1 = 32.1, so W = 32 and cx = 15.
        const float gw = std::ceil(std::fabs(q.scaleX) * 2.0f * r) + 2.0f;
        const float gh = std::ceil(std::fabs(q.scaleY) * 2.0f * r) + 2.0f;
        sinCosDegrees(q.angle, sinTheta, cosTheta);
        const float c = std::fabs(cosTheta);
        const float s = std::fabs(sinTheta);
        W = static_cast<int>(gw * c + gh * s + 1.0f);
        H = static_cast<int>(gh * c + gw * s + 1.0f);
        cx = (W - 1) >> 1;
        cy = (H - 1) >> 1;
        fx = q.x - std::floor(q.x);
        fy = q.y - std::floor(q.y);
        boxToStamp.scale(1.0f / q.scaleX, 1.0f / q.scaleY);
        rotateBack(boxToStamp, sinTheta, cosTheta);
        // The added 0.5 makes the kernels sample at pixel centres. A box pixel is first shifted so
        // that the dab's centre is the origin, then turned back, then divided by the scales, which
        // leaves distances in units of the unscaled radius.
        boxToStamp.translate(0.5f - (static_cast<float>(cx) + fx), 0.5f - (static_cast<float>(cy) + fy));
    }

    // Box pixels onto an image of tw × th over the stamp's disc.
    omLinear::Affine2f sourceTransform(const DrawStampParams& q, int tw, int th) const {
        // The dab's centre goes to the middle of the image and its scaled radius to half the
        // image's size. With tw = 64, radius 16 and scaleX 1 the factor is 64 / 32, two image
        // pixels for one box pixel.
        omLinear::Affine2f m;
        m.translate(static_cast<float>(tw) / 2.0f, static_cast<float>(th) / 2.0f);
        m.scale(static_cast<float>(tw) / (2.0f * q.radius * q.scaleX),
                static_cast<float>(th) / (2.0f * q.radius * q.scaleY));
        rotateBack(m, sinTheta, cosTheta);
        m.translate(0.5f - (static_cast<float>(cx) + fx), 0.5f - (static_cast<float>(cy) + fy));
        return m;
    }
};

StampRenderer::StampRenderer(om::RefPtr<ilImage> target, om::RefPtr<ilImage> targetLow)
    : m_params(defaultParams()),
      m_stamp(new Stamp()),
      m_target(std::move(target)),
      m_targetLow(std::move(targetLow)),
      m_imageCache(std::make_shared<StampImageCache>(kCacheBudget)) {
    // The Gaussian table has to exist before the first falloff table, whose soft edge is taken
    // from it.
    if (!m_tablesBuilt) {
        buildGaussianTable();
        m_tablesBuilt = 1;
    }
    buildCoverageTable();
}

StampRenderer::~StampRenderer() = default;

uint64_t StampRenderer::bandsSubmitted() {
    return g_bandsSubmitted.load(std::memory_order_relaxed);
}

uint64_t StampRenderer::bandsOnWorkers() {
    return g_bandsOnWorkers.load(std::memory_order_relaxed);
}

// Gives -1 until a first measurement, and the largest 64-bit value when the pool had no running
// workers at the last one.
int64_t StampRenderer::poolHandOffNanoseconds() {
    return g_handOffNanoseconds.load(std::memory_order_relaxed);
}

void StampRenderer::buildGaussianTable() {
    npc::buildGaussianTable();
}

void StampRenderer::buildCoverageTable() {
    npc::buildCoverageTable();
}

// The hardness comes from the current paint parameters, not from the dab. The radius passed in is
// the drawn one, which quantize may already have widened for that hardness.
void StampRenderer::buildFalloffTable(float radius) {
    npc::buildFalloffTable(radius, m_params.effectiveHardness());
}

void StampRenderer::buildSmallRadiusTable(float radius) {
    npc::buildSmallRadiusTable(radius);
}

// How far the radius is widened so that a softer edge has room to fall off. The points are joined
// by straight lines: hardness 0.5 lies between 0.75 and 0.28 and gives 1.15 + (-0.25) * 0.10 /
// (-0.47), about 1.203.
float StampRenderer::hardnessRadiusFactor(float hardness, bool none) {
    if (none || hardness == 1.0f) {
        return 1.0f;
    }
    struct Point {
        float h, f;
    };
    static constexpr Point kPoints[] = {{1.0f, 1.0f}, {0.88f, 1.07f}, {0.75f, 1.15f}, {0.28f, 1.25f}, {0.0f, 1.3f}};
    const float h = std::max(hardness, 0.0f);
    std::size_t i = 0;
    // Needs the points in order of falling hardness. The bound stops i at the last but one point,
    // so kPoints[i + 1] below always exists.
    while (i + 2 < std::size(kPoints) && h < kPoints[i + 1].h) {
        ++i;
    }
    const Point& a = kPoints[i];
    const Point& b = kPoints[i + 1];
    return a.f + (h - a.h) * (b.f - a.f) / (b.h - a.h);
}

// Snaps a dab so that near-equal dabs become equal; the cache key and the box geometry are both
// taken from the result.
DrawStampParams StampRenderer::quantize(const DrawStampParams& p, float hardness, bool factorOn) {
    DrawStampParams q = p;
    // The stamp's own radius is held first; the hardness factor then widens it past that limit.
    float r = clampDabRadius(p.radius);
    if (factorOn) {
        r = clampDrawnRadius(r * hardnessRadiusFactor(hardness, false));
    }
    // The step grows with the radius: 1/16 pixel below 16, a quarter below 64, whole pixels above.
    // A radius of 20.1 becomes ceil(80.4) / 4 = 20.25, and an x of 10.3 becomes 10.25.
    const float grid = r < 16.0f ? 16.0f : (r < 64.0f ? 4.0f : 1.0f);
    q.x = floorTo(p.x, grid);
    q.y = floorTo(p.y, grid);
    // Rounding up can pass the limit again, hence the second clamp.
    q.radius = clampDrawnRadius(ceilTo(r, grid));
    // Whole degrees let sinCosDegrees meet the quarter turns exactly.
    q.angle = std::floor(wrapDegrees(p.angle));
    float sy = p.scaleY;
    // Keeps a very flat dab from vanishing by raising scaleY to one pixel of half-height over the
    // unwidened radius. With radius 20 and scaleY 0.01 it becomes 0.05, which the 1/32 grid below
    // then takes down to 0.03125.
    if (q.radius > 1.0f && std::fabs(sy) < 1.0f && p.radius > 0.0f && 1.0f / p.radius > std::fabs(p.scaleY)) {
        sy = 1.0f / p.radius;
    }
    q.scaleX = atLeastOne32nd(floorTo(p.scaleX, 32.0f));
    q.scaleY = atLeastOne32nd(floorTo(sy, 32.0f));
    return q;
}

// Does nothing while a batch is open, even for another mode; end has to come first.
void StampRenderer::begin(int mode) {
    if (m_batchOpen) {
        return;
    }
    m_mode = mode;
    m_batchOpen = 1;
    if (!m_blender || m_blender->mode() != mode) {
        m_blender = CreateBlender(mode);
    }
    auto* blender = static_cast<GenericBlender*>(m_blender.get());
    blender->set_output(m_target.get(), 0, 0);
    blender->set_output_low(m_targetLow.get(), 0, 0);
    // Must be set before setModeParameters, which hands the packed colour to the blender of mode
    // 29.
    m_packedColor = m_params.color.toRGBA8();
    setModeParameters(mode);
    m_stamp->SetShapeSource(m_params.paintSource.get());
    m_stamp->SetColorSource(m_params.secondaryPaintSource.get());
    // The pad is otherwise matched by size alone, so a new shape source of equal size would go
    // unnoticed without this.
    m_shapePadValid = false;
    onBegin(m_packedColor);
}

// The material parameters of the wet-media modes, from the paint parameters; other modes have none.
void StampRenderer::setModeParameters(int mode) {
    Blender* blender = m_blender.get();
    // The casts below pick the blender's type from the mode, so both must agree before any of them
    // runs.
    if (blender == nullptr || blender->mode() != mode) {
        return;
    }
    // Falls as strength rises: strength 0 gives 1 - 0.01^0.03, about 0.129, and strength 1 gives 1
    // - 0.65^0.03, about 0.013. The 0.01 keeps the base of the power above 0 at strength 0.
    const float wear = 1.0f - std::pow(m_params.strength * 0.64f + 0.01f, 0.03f);
    switch (mode) {
        case 25:
            static_cast<MarkerBlender*>(blender)->set_amount(m_params.wetness);
            break;
        case 26: {
            auto* b = static_cast<MarkerColorlessBlender*>(blender);
            b->set_amount(0.25f);
            b->set_pickup(std::max(1.0f - m_params.strength, 0.05f));
            break;
        }
        case 27:
            static_cast<SmudgeBlender*>(blender)->set_pickup_rate(wear);
            break;
        case 28:
            static_cast<GlowBrushBlender*>(blender)->set_amount(wear);
            break;
        case 29: {
            auto* b = static_cast<PastelBlender*>(blender);
            // The small exponents bend the response strongly: blending 0.5 already gives a share
            // of about 0.93, and dilution 0.5 leaves a deposit of about 0.07.
            b->set_canvas_share(std::pow(m_params.blending, 0.1f));
            b->set_mix_rate(1.0f - std::pow(m_params.strength * 0.85f, 0.03f));
            b->set_deposit(1.0f - std::pow(m_params.dilution, 0.1f));
            b->set_color(m_packedColor);
            break;
        }
        default:
            break;
    }
}

void StampRenderer::end() {
    if (!m_batchOpen) {
        return;
    }
    // Called first, while the blender and the pads still exist. Dropping them afterwards frees
    // their memory and makes the next begin build everything anew.
    onEnd();
    m_shapePad = BilinearPad8{};
    m_shapePadValid = false;
    m_colorPad = BilinearPad32{};
    m_colorPadValid = false;
    m_blender.reset();
    m_batchOpen = 0;
}

// An open batch is closed and reopened in the same mode, because begin is where the colour, the
// sources and the mode's material values are read from the parameters. Null restores the defaults.
void StampRenderer::setPaintParams(const PaintParams* params) {
    const bool wasOpen = m_batchOpen != 0;
    if (wasOpen) {
        end();
    }
    m_params = params != nullptr ? *params : defaultParams();
    onPaintParamsChanged();
    if (wasOpen) {
        begin(m_mode);
    }
}

void StampRenderer::setImages(om::RefPtr<ilImage> target, om::RefPtr<ilImage> targetLow) {
    // Waiting dabs belong to the old images, so they are drawn before those are replaced.
    drawRun();
    m_target = std::move(target);
    m_targetLow = std::move(targetLow);
}

void StampRenderer::setSource(om::RefPtr<ilImage> source, om::RefPtr<ilImage> sourceLow, bool absolute,
                              int32_t offsetX, int32_t offsetY) {
    // Dabs wait only while no source is set, so the ones already waiting are drawn before that
    // changes.
    drawRun();
    m_source = std::move(source);
    // The low image is kept only together with a main source.
    m_sourceLow = m_source ? std::move(sourceLow) : nullptr;
    m_sourceAbsolute = absolute ? 1 : 0;
    m_sourceOffset[0] = offsetX;
    m_sourceOffset[1] = offsetY;
}

// Asks for the image at the size of the dab before quantising, so draw must have set the stamp's
// radius and squish first. Radius 10.3 and squish 0.5 ask for 21 by 11 pixels.
om::RefPtr<ilImage> StampRenderer::getShapeSourceImage() const {
    ImagePaintObj* source = m_stamp->GetShapeSource();
    if (source == nullptr) {
        return nullptr;
    }
    const float r = m_stamp->GetRadius();
    return source->GetImage(static_cast<int>(std::ceil(2.0f * r)),
                                   static_cast<int>(std::ceil(2.0f * r * m_stamp->GetSquish())));
}

om::RefPtr<ilImage> StampRenderer::getColorSourceImage() const {
    ImagePaintObj* source = m_stamp->GetColorSource();
    if (source == nullptr) {
        return nullptr;
    }
    const float r = m_stamp->GetRadius();
    return source->GetImage(static_cast<int>(std::ceil(2.0f * r)),
                                   static_cast<int>(std::ceil(2.0f * r * m_stamp->GetSquish())));
}

bool StampRenderer::drawable(const DrawStampParams& p) {
    // The radius is held by clampDabRadius, NaN included.
    for (float v : {p.x, p.y, p.flow, p.opacity, p.angle, p.scaleX, p.scaleY, p.textureDepth}) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    // Bounds the position before doDraw turns it into integers.
    return std::fabs(p.x) <= kFarthestDab && std::fabs(p.y) <= kFarthestDab;
}

// Returns the box that was blended. An empty tile means that the dab was refused, had no memory,
// or is waiting in a run.
ilTile StampRenderer::draw(const DrawStampParams& p) {
    if (!drawable(p)) {
        return ilTile{};
    }
    m_stamp->SetRadius(clampDabRadius(p.radius));
    m_stamp->SetSquish(p.scaleY);
    m_stamp->SetFlow(p.flow);
    // The radius is widened only for a hardness edge, and not when smearing.
    const DrawStampParams q = quantize(p, m_params.effectiveHardness(), m_params.useHardnessEdge && !m_params.smear);
    return doDraw(q);
}

// Reuses the slot's image only at the exact size. The channel count is not compared, so a slot has
// to be used with one count throughout, as the mask and colour slots are. The slot keeps
// ownership, old pixels stay in place, and the next dab may overwrite them.
ilKVMemoryImg* StampRenderer::scratch(om::RefPtr<ilKVMemoryImg>& slot, int width, int height, int channels) {
    if (!slot || slot->size.x != width || slot->size.y != height) {
        slot = om::RefPtr<ilKVMemoryImg>(new ilKVMemoryImg(width, height, 1, channels, ilUChar, ilInterleaved));
        slot->validate();
    }
    return slot.get();
}

namespace {

om::RefPtr<ilKVMemoryImg> newImage(int width, int height, int channels) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, channels, ilUChar, ilInterleaved));
    image->validate();
    return image;
}

// The image's pixels as rows of its own width; false when it has none.
template <class T>
bool readPixels(ilImage* image, std::vector<T>& out) {
    // One element of T holds a whole pixel, so T must match the image's channels: a byte for one
    // channel, a 32-bit word for four.
    if (image->validate() != 0 || image->size.x <= 0 || image->size.y <= 0) {
        return false;
    }
    const int w = image->size.x;
    const int h = image->size.y;
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    return image->getTile(0, 0, 0, w, h, 1, out.data(), 0, 0, 0, w, h, 1, nullptr) == 0;
}

int64_t nanosecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

// What handing a band to the pool costs: from submitting an empty task until a worker has finished it,
// the median of a few round trips, measured again when older than ten seconds (the load of the machine
// changes it). Waking a sleeping worker dominates it.

int64_t handOffNanoseconds(WorkerPool& pool) {
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    const int64_t known = g_handOffNanoseconds.load(std::memory_order_relaxed);
    if (known >= 0 && now - g_handOffMeasuredAt.load(std::memory_order_relaxed) < 10'000'000'000) {
        return known;
    }
    // With no running worker the cost stays at the maximum, so no saving can exceed it and the
    // dabs remain on the calling thread.
    int64_t cost = INT64_MAX;
    if (pool.worker_count() > 0 && pool.is_running()) {
        int64_t trips[5];
        for (int64_t& trip : trips) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));  // let the workers fall asleep
            const auto start = std::chrono::steady_clock::now();
            TaskFuture task = pool.submit([] {});
            // Polls instead of waiting on the task, since a waiting thread may run an unstarted
            // task itself and would then measure no hand-off at all. After 5 ms the trip is taken
            // as it stands, and the wait below still sees the task finished.
            while (!task.state()->is_done() && nanosecondsSince(start) < 5'000'000) {
                std::this_thread::yield();
            }
            trip = nanosecondsSince(start);
            task.wait();
        }
        std::sort(std::begin(trips), std::end(trips));
        cost = trips[2];
    }
    g_handOffNanoseconds.store(cost, std::memory_order_relaxed);
    g_handOffMeasuredAt.store(now, std::memory_order_relaxed);
    return cost;
}

// Rasterising cost per dab pixel on the calling thread, by kind of dab (edge kernel, shape, colour
// source), from dabs large enough for the per-dab overhead not to count; 0 until one was measured.
constexpr int kDabKinds = 12;
// The area of a 128 by 128 box.
constexpr int64_t kMeasuredPixels = 16384;
std::atomic<float> g_nanosecondsPerPixel[kDabKinds];

}  // namespace

// Row bands of at least 32768 pixels, about three per worker; each band is one pool task that fills
// its mask rows with 255, applies the falloff and the shape, or fills its colour rows.
void StampRenderer::rasterise(const DabGeometry& g, const DrawStampParams& q, ilKVMemoryImg* mask,
                              ilKVMemoryImg* colour, ilImage* shape, ilImage* colourSource) {
    WorkerPool& pool = WorkerPool::instance();
    const int n = static_cast<int>(pool.worker_count());
    // With 4 workers a box of 1000 by 1000 gets 1000 / 12 + 1 = 84 rows a band, 12 bands. A box of
    // 200 by 200 would get 17, but the pixel minimum raises that to 164, so 2 bands.
    int rowsPerBand = 3 * n < 1 ? g.H : g.H / (3 * n) + 1;
    rowsPerBand = std::max(rowsPerBand, 32768 / std::max(g.W, 1) + 1);

    const bool edge = m_params.useHardnessEdge;
    bool small = false;
    if (edge) {
        // Both tables must be complete before a band is submitted, as the bands read them without
        // a lock.
        buildFalloffTable(q.radius);
        // Judged by the scaled size: radius 20 at scales of 0.25 measures 5 pixels and takes the
        // small kernel.
        small = std::max(std::fabs(q.radius * q.scaleY), std::fabs(q.radius * q.scaleX)) < 8.0f;
        if (q.radius < 8.0f || small) {
            buildSmallRadiusTable(q.radius);
        }
    }

    const BilinearPad8* shapePad = nullptr;
    omLinear::Affine2f shapeTransform;
    if (shape != nullptr && shape->validate() == 0 && shape->size.c == 1) {
        const int tw = shape->size.x;
        const int th = shape->size.y;
        // The pad outlives the dab: within a batch, a shape of unchanged size is not read again.
        if (!m_shapePadValid || m_shapePad.width != tw || m_shapePad.height != th) {
            std::vector<uint8_t> pixels;
            if (readPixels(shape, pixels)) {
                padForBilinear8(pixels.data(), tw, th, tw, m_shapePad);
                m_shapePadValid = true;
            }
        }
        if (m_shapePadValid) {
            shapePad = &m_shapePad;
            shapeTransform = g.sourceTransform(q, tw, th);
        }
    }

    const BilinearPad32* colourPad = nullptr;
    omLinear::Affine2f colourTransform;
    // A colour image is passed only when doDraw has found a valid four-channel source, so
    // colourSource is not null here.
    if (colour != nullptr) {
        const int tw = colourSource->size.x;
        const int th = colourSource->size.y;
        if (!m_colorPadValid || m_colorPad.width != tw || m_colorPad.height != th) {
            std::vector<uint32_t> pixels;
            m_colorPadValid = readPixels(colourSource, pixels);
            if (m_colorPadValid) {
                padForBilinear32(pixels.data(), tw, th, tw, m_colorPad);
            }
        }
        if (m_colorPadValid) {
            colourPad = &m_colorPad;
            colourTransform = g.sourceTransform(q, tw, th);
        }
    }

    uint8_t* maskRows = static_cast<uint8_t*>(mask->pixelData);
    const int64_t maskStride = mask->size.x;
    uint32_t* colourRows = colour != nullptr ? static_cast<uint32_t*>(colour->pixelData) : nullptr;
    const int64_t colourStride = colour != nullptr ? colour->size.x : 0;
    const omLinear::Affine2f m = g.boxToStamp;
    const float radius = q.radius;
    const int width = g.W;

    // A dab goes to the pool only when the time the workers save, by the measured cost of this kind of
    // dab on this thread, is well above the measured cost of handing bands over; otherwise, and until
    // that cost is known, it is rasterised here. Either way the bands give the same pixels.
    const int maskBands = (g.H + rowsPerBand - 1) / rowsPerBand;
    // Edge type, shape and colour give 3 * 2 * 2 combinations, numbered 0 to 11; a small edge with
    // both images is 2 + 3 + 6 = 11.
    const int kind = (edge ? (small ? 2 : 1) : 0) + (shapePad != nullptr ? 3 : 0) + (colourPad != nullptr ? 6 : 0);
    const int64_t pixels = int64_t{g.W} * g.H;
    const double perPixel = g_nanosecondsPerPixel[kind].load(std::memory_order_relaxed);
    bool onPool = false;
    if (maskBands > 1 && perPixel > 0.0) {
        const int parallel = std::min(maskBands, n + 1);  // the waiting thread runs unstarted bands too
        // At 2 ns per pixel, a million pixels, 12 bands and 4 workers, five threads share the work
        // and save 2 ms * 0.8 = 1.6 ms. The pool is then used if a hand-off costs less than 0.8
        // ms.
        const double saved = perPixel * static_cast<double>(pixels) * (1.0 - 1.0 / parallel);
        onPool = saved > 2.0 * static_cast<double>(handOffNanoseconds(pool));
    }
    const auto started = std::chrono::steady_clock::now();
    std::vector<TaskFuture> tasks;
    auto submit = [&](std::function<void()> band) {
        if (!onPool) {
            band();
            return;
        }
        g_bandsSubmitted.fetch_add(1, std::memory_order_relaxed);
        tasks.push_back(pool.submit([band = std::move(band), &pool] {
            if (pool.worker_index_of_current_thread() >= 0) {
                g_bandsOnWorkers.fetch_add(1, std::memory_order_relaxed);
            }
            band();
        }));
    };
    for (int y = 0; y < g.H; y += rowsPerBand) {
        const int count = std::min(rowsPerBand, g.H - y);
        // Captures pointers and transforms by value. The images, the pad and the tables they refer
        // to stay unchanged until the waits below are over.
        submit([=] {
            uint8_t* rows = maskRows + y * maskStride;
            // Starting from 255 makes a dab without edge or shape a full rectangle, and gives the
            // shape kernel, which multiplies, its neutral start: (255 * (255 + 1)) >> 8 = 255. The
            // edge therefore has to be applied before the shape.
            std::memset(rows, 255, static_cast<std::size_t>(count * maskStride));
            if (edge) {
                (small ? stampMaskKernelSmall : stampMaskKernel)(rows, width, count, maskStride, 0, y, radius, m);
            }
            if (shapePad != nullptr) {
                stampShapeKernel(rows, width, count, maskStride, 0, y, *shapePad, shapeTransform);
            }
        });
    }
    if (colourPad != nullptr) {
        for (int y = 0; y < g.H; y += rowsPerBand) {
            const int count = std::min(rowsPerBand, g.H - y);
            submit([=] {
                stampColorKernel(colourRows + y * colourStride, width, count, colourStride, 0, y, *colourPad,
                                 colourTransform);
            });
        }
    } else if (colour != nullptr) {
        // The source could not be read. The image may be a scratch one with the previous dab's
        // pixels, so it is made transparent.
        std::memset(colourRows, 0, static_cast<std::size_t>(colourStride * g.H) * 4);
    }
    // No band may outlast this call: the caller uses the images next, and a later dab rewrites the
    // tables.
    for (const TaskFuture& task : tasks) {
        task.wait();
    }
    // Only runs on the calling thread are timed, so the figure stays a single-thread cost. A new
    // value counts for a quarter: 2 ns known and 4 ns measured give 2.5 ns.
    if (!onPool && pixels >= kMeasuredPixels) {
        const float measured = static_cast<float>(nanosecondsSince(started)) / static_cast<float>(pixels);
        g_nanosecondsPerPixel[kind].store(perPixel > 0.0 ? 0.75f * static_cast<float>(perPixel) + 0.25f * measured
                                                          : measured,
                                          std::memory_order_relaxed);
    }
}

// The mask multiplied by the paper texture at the dab's place, scaled by the texture depth.
om::RefPtr<ilImage> StampRenderer::applyBrushTexture(ilImage* mask, int x0, int y0, float depth) {
    const std::shared_ptr<Blender> textureBlender = BlenderSet::global().get(kTextureMode);
    if (!textureBlender || textureBlender->mode() != kTextureMode) {
        return nullptr;  // no mask-multiply blender yet: the dab keeps its mask
    }
    const BrushTextureParameters& texture = *m_params.textureParameters;
    // Writes to a new image, because the mask may belong to the cache and must stay free of the
    // texture.
    om::RefPtr<ilKVMemoryImg> out = newImage(mask->size.x, mask->size.y, 1);
    auto* b = static_cast<GenericBlender*>(textureBlender.get());
    b->set_output(out.get(), 0, 0);
    // The negated position fixes the texture to the canvas instead of to the dab: with x0 = 100
    // and an offset of 5 the texture starts at -105, so mask column 0 meets texture column 105.
    b->set_mask(m_params.textureImage.get(), -(x0 + texture.getOffsetX()), -(y0 + texture.getOffsetY()), false);
    b->set_source(mask, 0, 0, false);
    b->set_factor1(depth);
    b->blend_rect(ilTile{0, 0, 0, mask->size.x, mask->size.y, 1});
    return om::RefPtr<ilImage>(out.get());
}

ilTile StampRenderer::doDraw(const DrawStampParams& q) {
    if (!m_batchOpen || !m_blender) {
        return ilTile{};
    }
    const DabGeometry g(q);
    const bool wet = isWetMode(m_mode);
    // A waiting dab keeps its mask and colour image: it never takes the scratch images.
    const bool waits = m_runsEnabled && !m_source && StampRun::modeMayWait(m_mode);
    // Both roundings make a row a multiple of 16 bytes: a box 23 wide gets 32 mask bytes or 24
    // colour pixels. Only g.W columns are blended.
    const int maskWidth = roundUp(g.W, 16);
    const int colourWidth = roundUp(g.W, 4);

    om::RefPtr<ilImage> maskImage;
    om::RefPtr<ilImage> colourImage;
    bool fromCache = false;
    uint64_t key = 0;
    std::shared_ptr<StampImageCacheItem> item;
    if (m_cacheEnabled) {
        key = StampImageCache::keyOf(q);
        item = m_imageCache->lookup(key);
        if (item && !StampImageCache::sameGeometry(item->params, q)) {
            m_imageCache->erase(key);  // another dab on the same key: draw this one afresh
            item.reset();
        }
        if (item) {
            fromCache = true;
            maskImage = item->mask;
            if (item->color && !m_source && !wet) {
                colourImage = item->color;
            }
        }
    }

    if (!fromCache) {
        ilKVMemoryImg* mask = nullptr;
        om::RefPtr<ilKVMemoryImg> fresh;
        if (m_cacheEnabled) {
            item = std::make_shared<StampImageCacheItem>();
            item->params = q;
            fresh = newImage(maskWidth, g.H, 1);
            mask = fresh.get();
            item->mask = om::RefPtr<ilImage>(mask);
        } else if (waits) {
            fresh = newImage(maskWidth, g.H, 1);
            mask = fresh.get();
        } else {
            mask = scratch(m_scratchMask, maskWidth, g.H, 1);
        }
        maskImage = om::RefPtr<ilImage>(mask);

        om::RefPtr<ilImage> shape = getShapeSourceImage();
        ilKVMemoryImg* colour = nullptr;
        om::RefPtr<ilImage> colourSource;
        if (!m_source) {
            colourSource = getColorSourceImage();
            if (colourSource && colourSource->validate() == 0 && colourSource->size.c == 4) {
                if (m_cacheEnabled && !wet) {
                    om::RefPtr<ilKVMemoryImg> freshColour = newImage(colourWidth, g.H, 4);
                    colour = freshColour.get();
                    item->color = om::RefPtr<ilImage>(colour);
                } else if (waits) {
                    om::RefPtr<ilKVMemoryImg> freshColour = newImage(colourWidth, g.H, 4);
                    colour = freshColour.get();
                    colourImage = om::RefPtr<ilImage>(colour);
                } else {
                    colour = scratch(m_scratchColor, colourWidth, g.H, 4);
                }
                colourImage = om::RefPtr<ilImage>(colour);
            }
        }
        // Leaves before the insert below, so an item without pixels never enters the cache.
        if (mask->pixelData == nullptr || (colour != nullptr && colour->pixelData == nullptr)) {
            return ilTile{};  // no pixel memory for the dab
        }
        rasterise(g, q, mask, colour, shape.get(), colourSource.get());
        if (m_cacheEnabled) {
            m_imageCache->insert(item, key);
        }
    }

    // Puts box pixel cx on the floored position; the fraction is already in the transforms. For x
    // = 100.25 and cx = 11 the box starts at 89.
    const int x0 = static_cast<int>(std::floor(q.x)) - g.cx;
    const int y0 = static_cast<int>(std::floor(q.y)) - g.cy;
    const ilTile box{x0, y0, 0, g.W, g.H, 1};

    // Applied after the cache insert, since the texture depends on where the dab lies while a
    // cached mask serves any place.
    if (m_params.usePaperTexture && m_params.textureParameters && m_params.textureParameters->getEachTip() &&
        m_params.textureImage) {
        if (om::RefPtr<ilImage> textured = applyBrushTexture(maskImage.get(), x0, y0, q.textureDepth)) {
            maskImage = textured;
        }
    }

    if (waits) {
        // A run holds dabs of one mode, so a change of mode draws the waiting ones first.
        if (m_run && !m_run->empty() && m_run->mode() != m_mode) {
            drawRun();
        }
        if (!m_run) {
            m_run = std::make_unique<StampRun>();
        }
        StampRun::Dab dab;
        dab.box = box;
        dab.mask = maskImage;
        dab.colour = colourImage;
        dab.packedColour = m_packedColor;
        dab.flow = q.flow;
        dab.alphaLimit = q.opacity;
        dab.preserveAlpha = m_preserveAlpha != 0;
        // The first dab decides whether the run streams, and the later dabs follow that choice
        // until the run is empty again.
        if (m_streamingEnabled && (m_run->empty() ? StampRun::shouldStream(box) : m_run->streaming())) {
            m_run->stream(m_mode, std::move(dab), m_target.get(), m_targetLow.get());
        } else {
            m_run->add(m_mode, std::move(dab));
        }
        if (m_run->size() >= (m_run->mayCombine() ? StampRun::kMaxCombinedDabs : kMaxRunDabs)) {
            drawRun();
        }
        // Nothing is reported as drawn yet; the box list handed to the run's draw is the one
        // takeDrawnBoxes empties.
        return ilTile{};
    }
    if (m_runsEnabled) {
        drawRun();  // the waiting dabs come first
        m_drawnBoxes.push_back(box);
    }

    auto* blender = static_cast<GenericBlender*>(m_blender.get());
    blender->set_mask(maskImage.get(), x0, y0, false);
    if (m_source) {
        // A relative source moves with the dab, an absolute one stays put: with x0 = 89 and an
        // offset of -20 it lies at 69 or at -20.
        const int sx = (m_sourceAbsolute ? 0 : x0) + m_sourceOffset[0];
        const int sy = (m_sourceAbsolute ? 0 : y0) + m_sourceOffset[1];
        blender->set_source(m_source.get(), sx, sy, wet);
        blender->set_source_low(m_sourceLow.get(), sx, sy, wet);
    } else if (colourImage) {
        blender->set_source(colourImage.get(), x0, y0, wet);
        // The blender lives on between dabs, so a low source left from an earlier dab has to be
        // cleared.
        blender->set_source_low(nullptr, 0, 0, false);
    } else {
        blender->set_source(nullptr, 0, 0, false);
        blender->set_source_low(nullptr, 0, 0, false);
        blender->set_colour(m_packedColor);
    }
    // Mind the names: the dab's flow becomes the blender's opacity, while the dab's opacity is
    // only a limit on alpha, used here by modes 30 and 32. The waiting dabs above carry the same
    // pairing.
    blender->set_opacity(q.flow);
    blender->set_preserve_alpha(m_preserveAlpha != 0);
    if (m_mode == 30) {
        if (auto* paint = dynamic_cast<PaintBlender*>(blender)) {
            paint->set_alpha_limit(q.opacity);
        }
    } else if (m_mode == 32) {
        if (auto* paint = dynamic_cast<SolidColorPaintBlender*>(blender)) {
            paint->set_alpha_limit(q.opacity);
        }
    }
    blender->blend_rect(box);
    return box;
}

// ---- Runs of dabs ------------------------------------------------------------------------------------------

void StampRenderer::setRunsEnabled(bool on) {
    if (!on) {
        drawRun();
    } else if (!m_runsEnabled) {
        m_drawnBoxes.clear();
    }
    m_runsEnabled = on;
}

bool StampRenderer::runPending() const {
    return m_run && !m_run->empty();
}

ilTile StampRenderer::pendingBounds() const {
    return runPending() ? m_run->bounds() : ilTile{};
}

// Harmless when nothing waits, so callers need not check first.
void StampRenderer::drawRun() {
    if (runPending()) {
        m_run->draw(m_target.get(), m_targetLow.get(), m_drawnBoxes);
    }
}

// Drops the waiting dabs without drawing them.
void StampRenderer::discardRun() {
    if (m_run) {
        m_run->clear();
    }
}

std::vector<ilTile> StampRenderer::takeDrawnBoxes() {
    std::vector<ilTile> boxes;
    // The swap leaves the member empty, so a box is handed out once.
    boxes.swap(m_drawnBoxes);
    return boxes;
}

}  // namespace npc
