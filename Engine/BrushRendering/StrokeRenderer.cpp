/*
 * Each stroke runs from beginStroke, which fixes the blend mode and readies the interpolator,
 * through addPoint, which clips the path and hands points to drawSegment, to flush, which draws
 * what remains. drawSegment pulls dabs from the interpolator and brackets their drawing with the
 * stamp renderer's begin and end. The stamp renderer holds the paint parameters and source images,
 * so renderers sharing it see each other's changes to them. The timer callbacks bypass the
 * interpolator and draw around the last input point with the mode and settings still in force.
 */
#include "BrushRendering/StrokeRenderer.h"

#include <algorithm>
#include <cmath>

#include "Base/PlatformHooks.h"
#include "Base/Random.h"
#include "BrushRendering/StampRenderer.h"
#include "Image/Memory/KVMemoryImg.h"

namespace npc {

namespace {

// Stamp blend types of the stroke settings.
enum StampBlendType {
    kNormalType = 0,
    kMarkerType = 1,
    kSmudgeType = 2,
    kAcrylicType = 3,
    kMarkerColorlessType = 4,
    // Has no case of its own in chooseBlendMode, so it takes the default branch together with the
    // normal type.
    kOilPaintingType = 5,
    kPastelType = 6,
    kReplaceType = 7,
    kEraserType = 8,
    kGlowBrushType = 9,
};

// npc blend-mode numbers the strokes draw in.
enum StrokeMode {
    kNormal = 0,
    kReplace = 24,
    kMarker = 25,
    kMarkerColorless = 26,
    // Shared by the smudge and acrylic stamp types; setupPickup looks at the stamp type again to
    // tell them apart.
    kSmudge = 27,
    kGlowBrush = 28,
    kPastel = 29,
    kPaint = 30,
    kSolidColorPaint = 32,
};

// Absolute tolerance, meant for values around 0 to 1 such as the opacities.
bool near(float a, float b) {
    return std::fabs(a - b) <= 1e-6f;
}

void makeOpaqueWhite(PaintColor& colour) {
    colour.fromRGBA8(0xFFFFFFFFu);
    colour.clamp();
}

void makeOpaque(PaintColor& colour) {
    colour.alpha = 1.0f;
    colour.clamp();
}

// Four interleaved 8-bit channels make one pixel exactly one 32-bit word, which pixels, fill and
// the alpha sum in setupPickup rely on.
om::RefPtr<ilKVMemoryImg> strokeRendererNewImage(int side) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(side, side, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    return image;
}

uint32_t* pixels(ilKVMemoryImg* image) {
    return static_cast<uint32_t*>(image->pixelData);
}

// Widened before multiplying, so the product of two large sides is not computed in int.
std::size_t pixelCount(ilKVMemoryImg* image) {
    return static_cast<std::size_t>(image->size.x) * static_cast<std::size_t>(image->size.y);
}

void fill(ilKVMemoryImg* image, uint32_t value) {
    if (uint32_t* p = pixels(image)) {
        std::fill(p, p + pixelCount(image), value);
    }
}

// The target's side × side region with its corner at (x - h + 0.5, y - h + 0.5), truncated.
om::RefPtr<ilKVMemoryImg> copyOfTarget(ilImage* target, float x, float y, int half, int side) {
    // The image is returned even when the target is missing or fails to validate; nothing is
    // copied into it then, so callers still get a source of the requested size.
    om::RefPtr<ilKVMemoryImg> image = strokeRendererNewImage(side);
    if (target != nullptr && target->validate() == 0) {
        const int cx = static_cast<int>(x - static_cast<float>(half) + 0.5f);
        const int cy = static_cast<int>(y - static_cast<float>(half) + 0.5f);
        target->copyTile(cx, cy, 0, side, side, 1, image.get(), 0, 0, 0, nullptr, 0);
    }
    return image;
}

// Pulls values within 0.0001 of either end onto it, so rounding residue after scaling does not
// leave an almost-zero or almost-full channel: 0.00005 becomes 0 and 0.99995 becomes 1.
float snap(float c) {
    if (c < 0.0001f) {
        return 0.0f;
    }
    if (c > 0.9999f) {
        return 1.0f;
    }
    return c;
}

}  // namespace

StrokeRenderer::StrokeRenderer(om::RefPtr<ilImage> target, om::RefPtr<ilImage> targetLow)
    : m_stampRenderer(std::make_shared<StampRenderer>(std::move(target), std::move(targetLow))) {}

StrokeRenderer::StrokeRenderer(std::shared_ptr<StampRenderer> stampRenderer)
    : m_stampRenderer(std::move(stampRenderer)) {}

// The interpolator, tile callback, walk limit and timer id are left at their defaults. Copying the
// id would let two renderers stop the same timer.
StrokeRenderer::StrokeRenderer(const StrokeRenderer& o)
    : m_stampRenderer(o.m_stampRenderer),
      m_settings(o.m_settings),
      m_blendMode(o.m_blendMode),
      m_keepSource(o.m_keepSource),
      m_timerDelay(o.m_timerDelay),
      m_timerInterval(o.m_timerInterval) {}

StrokeRenderer::~StrokeRenderer() {
    // A running timer holds this object's raw address as its context, so it must be stopped before
    // the object goes away.
    stopTimer();
}

std::shared_ptr<StrokeRenderer> StrokeRenderer::clone() const {
    return std::make_shared<StrokeRenderer>(*this);
}

bool StrokeRenderer::setStampRenderer(std::shared_ptr<StampRenderer> stampRenderer) {
    if (stampRenderer != m_stampRenderer) {
        m_stampRenderer = std::move(stampRenderer);
    }
    return true;
}

std::shared_ptr<StampRenderer> StrokeRenderer::getStampRenderer() const {
    return m_stampRenderer;
}

void StrokeRenderer::setSettings(const StrokeSettings& settings, const PaintParams* params) {
    // Assigned in place, so the address the interpolator received from getSettings stays valid
    // when settings change during a stroke.
    m_settings = settings;
    if (params != nullptr && m_stampRenderer) {
        m_stampRenderer->setPaintParams(params);
    }
}

const StrokeSettings& StrokeRenderer::getSettings() const {
    return m_settings;
}

void StrokeRenderer::resetSettings() {
    // Resets the dynamics record only; the paint parameters held by the stamp renderer keep their
    // values.
    m_settings = StrokeSettings{};
}

void StrokeRenderer::setTileCallback(TileCallback callback) {
    m_tileCallback = std::move(callback);
}

void StrokeRenderer::clearTileCallback() {
    m_tileCallback = nullptr;
}

void StrokeRenderer::reportTile(const ilTile& tile) {
    if (m_tileCallback) {
        // The callback gets a reference to a local copy, not to the caller's own box.
        ilTile copy = tile;
        m_tileCallback(copy);
    }
}

void StrokeRenderer::setInterpolator(std::shared_ptr<StrokeInterpolator> interpolator) {
    // A replacement has not been through begin, which runs only in onBeginStroke and when a
    // clipped path re-enters, so install it before beginStroke.
    m_interpolator = interpolator ? std::move(interpolator) : std::make_shared<StrokeInterpolator>();
}

// Outside marker mode, or without a stamp renderer to supply a radius, the spacing is returned
// unscaled.
float StrokeRenderer::effectiveSpacingBias() const {
    const StrokeSettings& s = getSettings();
    if (!s.markerMode || !m_stampRenderer) {
        return s.spacing;
    }
    const float r = m_stampRenderer->getPaintParams().maximumRadius;
    float factor;
    if (r < 8.0f) {
        factor = 0.3f;
    } else if (r < 20.0f) {
        // Rises linearly from 0.3 at radius 8 to 0.8 at radius 20. A radius of 14 gives 0.3 + 0.5
        // * 6 / 12 = 0.55, so a spacing of 0.2 becomes 0.11.
        factor = 0.3f + 0.5f * (r - 8.0f) / 12.0f;
    } else if (r <= 40.0f) {
        factor = 0.8f + 0.2f * (r - 20.0f) / 20.0f;
    } else {
        factor = 0.8f;
    }
    return s.spacing * factor;
}

// Needs a stamp renderer, which beginStroke checks. It works on the stamp renderer's own
// parameters by reference, so colour changes made here outlast the call.
void StrokeRenderer::chooseBlendMode() {
    const StrokeSettings& s = getSettings();
    PaintParams& params = m_stampRenderer->getPaintParams();
    int mode;
    // Marker mode wins over whatever stamp blend type the settings carry.
    if (s.markerMode) {
        mode = kMarker;
    } else {
        switch (s.stampBlendType) {
        case kMarkerType:
            mode = kMarker;
            break;
        case kSmudgeType:
        case kAcrylicType:
            mode = kSmudge;
            makeOpaque(params.color);
            break;
        case kMarkerColorlessType:
            mode = kMarkerColorless;
            makeOpaque(params.color);
            break;
        case kPastelType:
            mode = kPastel;
            break;
        case kReplaceType:
            mode = kReplace;
            break;
        case kEraserType:
            mode = kSolidColorPaint;
            makeOpaqueWhite(params.color);
            break;
        case kGlowBrushType:
            mode = kGlowBrush;
            break;
        default:
            // Plain normal drawing needs full opacity at both pressure ends and no opacity jitter.
            // A minimum opacity of 0.5, for instance, selects kPaint with a secondary paint source
            // and kSolidColorPaint without one.
            if (near(s.maximumStrokeOpacity, 1.0f) && near(s.minimumStrokeOpacity, 1.0f) &&
                near(s.strokeOpacityJitter, 0.0f)) {
                mode = kNormal;
            } else {
                mode = params.secondaryPaintSource ? kPaint : kSolidColorPaint;
            }
            break;
        }
    }
    // Runs before the zero-colour test below: a fully transparent black made opaque here no longer
    // packs to 0, so it does not trigger the switch to white by itself.
    if (params.secondaryPaintSource) {
        makeOpaque(params.color);
    }
    // Once the colour is white it no longer packs to 0, so auxFlag records the case and keeps
    // later strokes with the same parameters in this branch. The mode chosen above is overridden.
    if (params.color.toRGBA8() == 0 || params.auxFlag) {
        makeOpaqueWhite(params.color);
        params.auxFlag = true;
        mode = kSolidColorPaint;
    }
    // The old source images survive only if the caller asked to keep them and the mode is
    // unchanged; images prepared for another mode would not suit this one. Compare before
    // m_blendMode is overwritten.
    if (!(m_keepSource && mode == m_blendMode)) {
        m_stampRenderer->setSource(nullptr, nullptr, false, 0, 0);
    }
    m_blendMode = mode;
}

void StrokeRenderer::beginStroke(bool liveStroke) {
    // A second call during a stroke must not reset the first-point flag or choose the mode again.
    if (m_active) {
        return;
    }
    m_active = 1;
    m_liveStroke = liveStroke ? 1 : 0;
    m_firstPointPending = 1;
    m_walkOutside = false;
    if (m_stampRenderer) {
        // Comes before the first point because setupPickup picks its images by m_blendMode.
        chooseBlendMode();
    }
    if (!m_interpolator) {
        m_interpolator = std::make_shared<StrokeInterpolator>();
    }
    // Called last, since the hook uses the interpolator without a null check.
    onBeginStroke();
}

void StrokeRenderer::onBeginStroke() {
    // The interpolator receives the address of the record, not a copy. The scale is set after
    // begin, in the same order as on re-entry in addPoint.
    m_interpolator->begin(&getSettings());
    m_interpolator->setSpacingScale(effectiveSpacingBias());
}

void StrokeRenderer::onEndStroke() {}

// The limit is not cleared by beginStroke or flush, so it applies to later strokes until
// clearWalkLimit is called.
void StrokeRenderer::setWalkLimit(const ilTile& visible) {
    m_walkLimit = visible;
    m_walkLimited = true;
}

namespace {

DrawStampParams pointBetween(const DrawStampParams& a, const DrawStampParams& b, float t) {
    const auto mix = [t](float u, float v) { return u + (v - u) * t; };
    // Starts from b, so fields not mixed below, the angle among them, are b's. A plain mix of
    // angles would turn the wrong way across the wrap: halfway between 350 and 10 it gives 180.
    DrawStampParams m = b;
    m.x = mix(a.x, b.x);
    m.y = mix(a.y, b.y);
    m.radius = mix(a.radius, b.radius);
    m.flow = mix(a.flow, b.flow);
    m.opacity = mix(a.opacity, b.opacity);
    m.scaleX = mix(a.scaleX, b.scaleX);
    m.scaleY = mix(a.scaleY, b.scaleY);
    m.textureDepth = mix(a.textureDepth, b.textureDepth);
    return m;
}

// The part [t0, t1] of the segment a-b inside the box (Liang-Barsky); false when none is.
bool clipSegment(float ax, float ay, float bx, float by, float x0, float y0, float x1, float y1, float& t0,
                 float& t1) {
    t0 = 0.0f;
    t1 = 1.0f;
    const float dx = bx - ax, dy = by - ay;
    // One entry per edge: left, right, top, bottom. A negative p means the segment enters across
    // that edge and raises t0; a positive p means it leaves and lowers t1. From (-10, 5) to (10,
    // 5) with a box from 0 to 10 on both axes, the left edge gives -10 / -20, so t0 = 0.5 and t1
    // stays 1.
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {ax - x0, x1 - ax, ay - y0, y1 - ay};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge, so there is no crossing to divide for: the segment is rejected if
        // it lies outside the edge. A zero-length segment passes this way for all four edges and
        // keeps the range 0 to 1.
        if (p[i] == 0.0f) {
            if (q[i] < 0.0f) {
                return false;
            }
            continue;
        }
        const float r = q[i] / p[i];
        if (p[i] < 0.0f) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
    }
    return t0 <= t1;
}

}  // namespace

bool StrokeRenderer::addPoint(const DrawStampParams& p) {
    if (!m_interpolator || !m_stampRenderer) {
        return false;
    }
    DrawStampParams q = p;
    // Wrapped before it is stored, so the resting dabs built from m_lastPoint use the wrapped
    // angle too.
    q.angle = wrapDegrees(q.angle);
    // Making the first point its own predecessor gives the clipping below a zero-length segment.
    // The pick-up images are made here, before any dab is drawn.
    if (m_firstPointPending) {
        m_lastPoint = q;
        m_firstPointPending = 0;
        setupPickup(q.x, q.y);
    }
    DrawStampParams walked = q;
    if (m_walkLimited) {
        // Beyond the margin no dab of the stroke, nor any of its symmetric copies about a centre on the
        // canvas, can reach the canvas.
        const float side = static_cast<float>(std::max(m_walkLimit.nx, m_walkLimit.ny));
        const float reach = 4.0f * std::max({m_lastPoint.radius, q.radius, 1.0f}) *
                            std::max({std::fabs(q.scaleX), std::fabs(q.scaleY), 1.0f});
        // For a 1000 by 800 limit at the origin, radius 10 and scale 1, reach is 40 and the margin
        // 2040, so the path is clipped to x from -2040 to 3040.
        const float margin = 2.0f * side + reach;
        const float x0 = static_cast<float>(m_walkLimit.x) - margin;
        const float y0 = static_cast<float>(m_walkLimit.y) - margin;
        const float x1 = static_cast<float>(m_walkLimit.x + m_walkLimit.nx) + margin;
        const float y1 = static_cast<float>(m_walkLimit.y + m_walkLimit.ny) + margin;
        float t0 = 0.0f, t1 = 0.0f;
        if (!clipSegment(m_lastPoint.x, m_lastPoint.y, q.x, q.y, x0, y0, x1, y1, t0, t1)) {
            m_walkOutside = true;
            // The real position is kept although nothing was drawn, so the next segment is clipped
            // from where the pen actually was.
            m_lastPoint = q;
            return false;
        }
        if (m_walkOutside) {
            // Coming back: the path starts again where it re-enters.
            m_interpolator->begin(&getSettings());
            m_interpolator->setSpacingScale(effectiveSpacingBias());
            // Feeds the entry point first, giving the restarted interpolator a start for the rest
            // of the segment. Its result does not count towards the return value.
            drawSegment(pointBetween(m_lastPoint, q, t0));
            m_walkOutside = false;
        }
        // The segment leaves the box before its end: the walk stops at the crossing, and the next
        // segment that touches the box restarts the path.
        if (t1 < 1.0f) {
            walked = pointBetween(m_lastPoint, q, t1);
            m_walkOutside = true;
        }
    }
    const bool drawn = drawSegment(walked);
    m_tickCount = 0;
    // Stores the unclipped point even if walked was cut short; both the next clip and the resting
    // dabs start from it.
    m_lastPoint = q;
    // Each drawn point restarts the delay, so resting dabs begin only after the points pause for
    // m_timerDelay. The running timer is stopped first because its id is about to be replaced.
    if (drawn && getSettings().useStrokeTimer && m_timerDelay > 0 && m_strokeTimerEnabled) {
        stopTimer();
        m_timerId = platformStartTimer(m_timerDelay, &StrokeRenderer::delayElapsed, this);
    }
    return drawn;
}

bool StrokeRenderer::addPointValues(float x, float y, float radius, float flow, float angle, float scaleX,
                                    float scaleY, float opacity, float textureDepth) {
    // The arguments are reordered: opacity comes before angle in the record but near the end of
    // the parameter list. All are floats, so a mix-up would compile without complaint.
    return addPoint(DrawStampParams{x, y, radius, flow, opacity, angle, scaleX, scaleY, textureDepth});
}

bool StrokeRenderer::drawDabAt(const DrawStampParams& p) {
    if (!m_stampRenderer) {
        return false;
    }
    // Pick-up images are prepared again for each direct dab, so a smudge dab takes the canvas as
    // it is now, including earlier resting dabs.
    setupPickup(p.x, p.y);
    return drawDab(p);
}

bool StrokeRenderer::drawDabAtValues(float x, float y, float radius, float flow, float angle, float scaleX,
                                     float scaleY, float opacity, float textureDepth) {
    return drawDabAt(DrawStampParams{x, y, radius, flow, opacity, angle, scaleX, scaleY, textureDepth});
}

void StrokeRenderer::flush() {
    if (!m_active) {
        return;
    }
    // Closing dabs may join a run that is still waiting, so they come before drawPendingDabs. The
    // stroke stays marked active until onEndStroke has returned, and a further flush does nothing.
    drawClosingDabs();
    drawPendingDabs();
    stopTimer();
    onEndStroke();
    m_active = 0;
    m_liveStroke = 0;
}

bool StrokeRenderer::drawSegment(const DrawStampParams& p) {
    StampRenderer& stamps = *m_stampRenderer;
    const bool smear = stamps.getPaintParams().smear;
    DrawStampParams q = p;
    if (smear) {
        // The point is quantized before the interpolator sees it, so the dab path itself is built
        // from quantized points.
        q = StampRenderer::quantize(q, stamps.getHardness(), false);
    }
    m_interpolator->addPoint(q);
    if (smear) {
        // Must precede begin, which takes the mode. It also replaces the mode chosen in
        // beginStroke, so closing and resting dabs of the stroke use it too.
        m_blendMode = kReplace;
    }
    stamps.begin(m_blendMode);
    bool drawn = false;
    DrawStampParams d;
    while (m_interpolator->nextDab(d)) {
        if (smear) {
            // Refreshes the source before each draw, so a dab picks up the canvas behind its own
            // position, not that of the dab before.
            smearPickup(d);
        }
        const ilTile box = stamps.draw(d);
        // With runs on, draw may only queue the dab; its box is reported after end through
        // takeDrawnBoxes, once the pixels exist.
        if (!stamps.runsEnabled()) {
            reportTile(box);
        }
        drawn = true;
    }
    stamps.end();
    if (stamps.runsEnabled()) {
        reportDrawnDabs(stamps);
    }
    return drawn;
}

void StrokeRenderer::drawClosingDabs() {
    if (!m_interpolator || !m_stampRenderer) {
        return;
    }
    StampRenderer& stamps = *m_stampRenderer;
    const bool smear = stamps.getPaintParams().smear;
    DrawStampParams d;
    // The first dab is fetched before begin, so a stroke with nothing left to close opens no
    // drawing pass.
    if (!m_interpolator->nextClosingDab(d)) {
        return;
    }
    stamps.begin(m_blendMode);
    do {
        if (smear) {
            smearPickup(d);
        }
        const ilTile box = stamps.draw(d);
        if (!stamps.runsEnabled()) {
            reportTile(box);
        }
    } while (m_interpolator->nextClosingDab(d));
    stamps.end();
    if (stamps.runsEnabled()) {
        reportDrawnDabs(stamps);
    }
}

// The canvas one pixel behind the dab along the stroke, copied into the source image's corner.
void StrokeRenderer::smearPickup(const DrawStampParams& d) {
    StampRenderer& stamps = *m_stampRenderer;
    ilImage* source = stamps.getSourceImage();
    ilImage* target = stamps.getTargetImage();
    if (source == nullptr || target == nullptr || source->validate() != 0 || target->validate() != 0) {
        return;
    }
    float dx = 0.0f;
    float dy = 0.0f;
    m_interpolator->direction(dx, dy);
    // The square covers the dab plus a small border, capped by the source image. Radius 10 gives n
    // = 23 and h = 11; at d.x = 50 with direction (1, 0) the copy starts at x = 38 and is centred
    // on 49, one pixel behind.
    const int n = std::min({static_cast<int>(std::ceil(2.0f * d.radius)) + 3, source->size.x, source->size.y});
    const int h = (n - 1) >> 1;
    const int x = static_cast<int>(std::floor(d.x - static_cast<float>(h) - dx));
    const int y = static_cast<int>(std::floor(d.y - static_cast<float>(h) - dy));
    target->copyTile(x, y, 0, n, n, 1, source, 0, 0, 0, nullptr, 0);
}

bool StrokeRenderer::drawDab(const DrawStampParams& p) {
    StampRenderer& stamps = *m_stampRenderer;
    stamps.begin(m_blendMode);
    const ilTile box = stamps.draw(p);
    if (stamps.runsEnabled()) {
        stamps.drawRun();  // a single dab (a resting one) is shown at once
        stamps.end();
        reportDrawnDabs(stamps);
        return true;
    }
    reportTile(box);
    stamps.end();
    return true;
}

void StrokeRenderer::reportDrawnDabs(StampRenderer& stamps) {
    for (const ilTile& box : stamps.takeDrawnBoxes()) {
        reportTile(box);
    }
}

void StrokeRenderer::drawPendingDabs() {
    // Holding a shared pointer keeps the stamp renderer alive if a tile callback replaces it
    // during the loop.
    const std::shared_ptr<StampRenderer> stamps = getStampRenderer();
    if (!stamps) {
        return;
    }
    stamps->drawRun();
    reportDrawnDabs(*stamps);
}

void StrokeRenderer::setupPickup(float x, float y) {
    const std::shared_ptr<StampRenderer>& stamps = m_stampRenderer;
    if (!stamps) {
        return;
    }
    const StrokeSettings& s = getSettings();
    const PaintParams& params = stamps->getPaintParams();
    const float r = std::max(params.minimumRadius, params.maximumRadius);
    // The largest radius jitter is allowed for, so the images fit every dab. With radius 32,
    // jitter 10, tilt factor 1 and g = 1, side is 48, small is 98, and large is 2 * 67 + 2 = 136.
    // The factor 1.414 leaves room for a square stamp turned by 45 degrees.
    const int e = static_cast<int>(std::ceil((s.radiusJitter / 20.0f + 1.0f) * r));
    const int side = static_cast<int>(static_cast<float>(e) * s.tiltFactor);
    const float g = StampRenderer::hardnessRadiusFactor(stamps->getHardness(), !params.useHardnessEdge);
    const int halfSmall = static_cast<int>(static_cast<float>(side) * g);
    const int small = 2 * halfSmall + 2;
    const int halfLarge = static_cast<int>(1.414f * static_cast<float>(side) * g);
    const int large = 2 * halfLarge + 2;
    const uint32_t colour = params.color.toRGBA8();
    ilImage* target = stamps->getTargetImage();

    om::RefPtr<ilKVMemoryImg> source;
    om::RefPtr<ilKVMemoryImg> sourceLow;
    switch (m_blendMode) {
    case kSmudge:
        if (s.stampBlendType == kSmudgeType) {
            source = copyOfTarget(target, x, y, halfSmall, small);
            sourceLow = strokeRendererNewImage(small);
        } else if (s.stampBlendType == kAcrylicType) {
            source = strokeRendererNewImage(large);
            fill(source.get(), colour);
            sourceLow = strokeRendererNewImage(large);
        } else {
            // Reached if the settings changed to another stamp type after the mode was chosen; the
            // current source is left alone.
            return;
        }
        break;
    case kPastel: {
        source = copyOfTarget(target, x, y, halfLarge, large);
        uint64_t alphaSum = 0;
        if (const uint32_t* p = pixels(source.get())) {
            for (std::size_t i = 0, n = pixelCount(source.get()); i < n; ++i) {
                alphaSum += p[i] >> 24;
            }
        }
        // Mean alpha of the copied area, 0 to 255. The sum and divisor are 64-bit, so large images
        // do not overflow them.
        const uint32_t m = static_cast<uint32_t>(alphaSum / (static_cast<uint64_t>(large) * large)) & 255u;
        const float d = 1.0f - std::pow(params.dilution, 0.1f);
        // Scales the paint by how covered the canvas is. With dilution 1, d is 0 and f is m / 255,
        // so a mean alpha of 51 gives 0.2; with dilution 0, f is 1 whatever the canvas holds.
        const float f = d + (1.0f - d) * static_cast<float>(m) / 255.0f;
        PaintColor c = params.color;
        c.red = snap(c.red * f);
        c.green = snap(c.green * f);
        c.blue = snap(c.blue * f);
        c.alpha = snap(c.alpha * f);
        // The copied canvas pixels served only to measure alpha; a single flat colour replaces
        // them.
        fill(source.get(), c.toRGBA8());
        sourceLow = strokeRendererNewImage(large);
        break;
    }
    case kGlowBrush:
        source = strokeRendererNewImage(large);
        fill(source.get(), colour);
        break;
    case kMarkerColorless: {
        auto* current = dynamic_cast<ilKVMemoryImg*>(stamps->getSourceImage());
        auto* currentLow = dynamic_cast<ilKVMemoryImg*>(stamps->getSourceMask());
        // Existing images are reused when large enough, so paint on the stroke tip can carry over
        // between calls, and between strokes if chooseBlendMode kept the source. dynamic_cast
        // gives null for a missing or different image type, which leads to new images.
        if (current != nullptr && currentLow != nullptr && current->size.x >= large && current->size.y >= large) {
            source = current;
            sourceLow = currentLow;
        } else {
            source = strokeRendererNewImage(large);
            sourceLow = strokeRendererNewImage(large);
        }
        if (s.autoCleanStrokeTip) {
            fill(source.get(), 0);
            fill(sourceLow.get(), 0);
        }
        break;
    }
    default:
        // Other modes need no pick-up image and keep the current source. Smear gets an image here
        // that smearPickup fills before each dab.
        if (!params.smear) {
            return;
        }
        source = strokeRendererNewImage(small);
        break;
    }
    // sourceLow is still empty for glow and smear, so those pass a null second image. The new
    // references keep the images alive after the local ones go.
    stamps->setSource(om::RefPtr<ilImage>(source.get()), om::RefPtr<ilImage>(sourceLow.get()), false, 0, 0);
}

// ---- Stroke timer ------------------------------------------------------------------------------------------

void StrokeRenderer::stopTimer() {
    if (m_timerId != -1) {
        platformStopTimer(m_timerId);
        // Back to -1, the value for no timer, so repeated calls stop a timer only once.
        m_timerId = -1;
    }
}

void StrokeRenderer::delayElapsed(void* context) {
    auto* self = static_cast<StrokeRenderer*>(context);
    // The delay timer is stopped before the interval timer takes over m_timerId. An interval of 0
    // or less means no resting dabs.
    self->stopTimer();
    if (self->m_timerInterval > 0) {
        self->m_timerId = platformStartTimer(self->m_timerInterval, &StrokeRenderer::tickElapsed, self);
    }
}

// A resting dab: half a pixel of jitter around the last point, growing 0.005 pixel a tick.
void StrokeRenderer::tickElapsed(void* context) {
    auto* self = static_cast<StrokeRenderer*>(context);
    // Each tick starts from the unchanged last point, so jitter does not accumulate into drift.
    // Growth follows the tick count, which addPoint resets: the first tick adds 0 and the 101st
    // adds 0.5 to the radius.
    DrawStampParams t = self->m_lastPoint;
    t.x = self->m_lastPoint.x + (static_cast<float>(omRand()) / 32767.0f - 0.5f);
    t.y = self->m_lastPoint.y + (static_cast<float>(omRand()) / 32767.0f - 0.5f);
    t.radius = self->m_lastPoint.radius + 0.005f * static_cast<float>(self->m_tickCount);
    self->drawDabAt(t);
    ++self->m_tickCount;
}

}  // namespace npc
