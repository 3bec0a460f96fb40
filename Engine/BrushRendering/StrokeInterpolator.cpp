/*
 * Turns the input points of a stroke into evenly placed dabs. A stroke opens with begin, which
 * picks the path; each addPoint then feeds the path and resets the ramps, and nextDab is called
 * until it returns false before the next point goes in. The last dab is the shared state: its size
 * sets the spacing to the next one, and nextClosingDab walks on from it once the input has ended.
 */
#include "BrushRendering/StrokeInterpolator.h"

#include <algorithm>
#include <cmath>

#include "BrushRendering/EngineMath.h"
#include "CurveKernel/Walkers/SmoothInterpolate2D.h"

namespace npc {

namespace {

StrokeInterpolator::GuideCurveWalkerFactory g_guideCurveWalkers = nullptr;

// One turn added or taken away.
float wrapOnce(float angle) {
    if (angle >= 360.0f) {
        return angle - 360.0f;
    }
    if (angle < 0.0f) {
        return angle + 360.0f;
    }
    return angle;
}

}  // namespace

// One factory serves every interpolator. It is read in begin, so a stroke already under way keeps
// the path it has.
void StrokeInterpolator::setGuideCurveWalkerFactory(GuideCurveWalkerFactory factory) {
    g_guideCurveWalkers = factory;
}

StrokeInterpolator::StrokeInterpolator() = default;
StrokeInterpolator::~StrokeInterpolator() = default;

void StrokeInterpolator::begin(const StrokeSettings* settings) {
    m_firstPointPending = 1;
    m_segmentParameter = 0.001f;
    m_settings = settings;
    // With null settings the path, the rotation flag and the spacing scale all stay as the
    // previous stroke left them.
    if (settings == nullptr) {
        return;
    }
    m_rotateToStroke = settings->rotateToStroke ? 1 : 0;
    Interpolate2D* path = nullptr;
    switch (settings->interpolate) {
    case 0:
        path = new FltInterpolate2D(true);
        break;
    case 2:
        if (settings->sharedObject && g_guideCurveWalkers != nullptr) {
            path = g_guideCurveWalkers(settings->sharedObject.get());
        }
        break;
    default:
        break;
    }
    // Reached by every other interpolate value, and by a guide curve without a shared object,
    // factory or walker.
    if (path == nullptr) {
        path = new SmoothInterpolate2D(0.9f, 0.921f, 6, 2);
    }
    m_path = path;
    // Any scale set earlier is dropped here, so setSpacingScale has to follow begin.
    m_spacingScale = 1.0f;
}

void StrokeInterpolator::addPoint(DrawStampParams& p) {
    if (m_firstPointPending) {
        m_firstPointPending = 0;
        m_latestPoint = p;
        // Only the first radius is clamped here; later ones enter the ramps raw and nextDab clamps
        // what it reads from them.
        m_latestPoint.radius = clampDabRadius(p.radius);
        m_lastDab = m_latestPoint;
    }
    if (m_path) {
        const float point[2] = {p.x, p.y};
        m_path->addPoint(point);
    }
    const float starts[kRampCount] = {m_latestPoint.radius, m_latestPoint.flow,   m_latestPoint.opacity,
                                      m_latestPoint.angle,  m_latestPoint.scaleX, m_latestPoint.scaleY,
                                      m_latestPoint.textureDepth};
    // The ramp turns the short way round. From 350 to 10 the difference is -340, so the end
    // becomes 370 and the ramp covers 20 degrees; the stored angle is wrapped back to 10
    // afterwards.
    const float diff = p.angle - m_latestPoint.angle;
    if (diff >= 180.0f) {
        p.angle -= 360.0f;
    } else if (diff < -180.0f) {
        p.angle += 360.0f;
    }
    const float ends[kRampCount] = {p.radius, p.flow, p.opacity, p.angle, p.scaleX, p.scaleY, p.textureDepth};
    for (int i = 0; i < kRampCount; ++i) {
        m_ramps[i].start = starts[i];
        m_ramps[i].delta = ends[i] - starts[i];
    }
    p.angle = wrapOnce(p.angle);
    m_latestPoint = p;
    m_segmentParameter = 0.001f;
}

void StrokeInterpolator::updateSpacing(float size) {
    const StrokeSettings* s = m_settings;
    const float noise = s != nullptr ? s->spacingNoise : 0.0f;
    // A noisy spacing is drawn once and held until a dab is placed, or each failed attempt would
    // draw it anew. Setting m_spacing to 0 asks for a new draw.
    if (noise > 0.0f && m_spacing != 0.0f) {
        return;
    }
    float percentage;
    if (size <= 1.05f) {
        percentage = 75.0f;
        size = 1.05f;
    } else if (size >= 20.0f) {
        percentage = 30.0f;
    } else {
        percentage = 75.0f - (size - 1.05f) * 2.37467f;
    }
    percentage *= m_spacingScale;
    if (size < 4.0f) {
        percentage *= 0.5f;
    } else if (size < 20.0f) {
        // The factor climbs from 0.5 at size 4 to 1 at 20, without a jump at either end. For size
        // 10 and scale 1, 53.75 % times 0.6875 is about 36.95 %, a spacing of about 3.7.
        percentage *= 0.5f + (size - 4.0f) * 0.03125f;
    }
    m_spacing = percentage * size / 100.0f;
    if (noise > 0.0f) {
        jitter_symmetric(m_spacing, noise * m_spacing);
    }
    // Written as a negated test so that a NaN also ends up at 0.125.
    if (!(m_spacing >= 0.125f)) {
        m_spacing = 0.125f;
    }
}

// The smoothed path trails the pen and stops short of the last input point, by most of a long last
// segment (a recorded jump, a flick released at once). The rest is walked straight, so that the stroke
// ends where the pen did.
bool StrokeInterpolator::nextClosingDab(DrawStampParams& d) {
    if (m_firstPointPending || !m_path || m_path->kind() != 1) {
        return false;
    }
    const float dx = m_latestPoint.x - m_lastDab.x;
    const float dy = m_latestPoint.y - m_lastDab.y;
    const float gap = std::sqrt(dx * dx + dy * dy);
    const float scaleX = std::max(std::fabs(m_lastDab.scaleX), 1.0f / 32.0f);
    const float size = std::fabs(m_lastDab.scaleY * m_lastDab.scaleY * m_lastDab.radius / scaleX);
    updateSpacing(size);
    if (!(gap >= m_spacing) || !(m_spacing > 0.0f)) {
        return false;
    }
    const float f = m_spacing / gap;
    // The look is that of the last input point, with no ramp and no dab jitter. With a gap of 10
    // and a steady spacing of 4, dabs land at 4 and 8, and the remaining 2 ends the walk.
    d = m_latestPoint;
    d.x = m_lastDab.x + dx * f;
    d.y = m_lastDab.y + dy * f;
    d.radius = clampDabRadius(d.radius);
    if (m_rotateToStroke) {
        d.angle += std::atan2(dy, dx) * 180.0f / 3.1415927f - 90.0f;
    }
    d.angle = wrapOnce(d.angle);
    m_segmentParameter = 1.0f;
    m_spacing = 0.0f;
    updateSpacing(size);
    m_lastDab = d;
    return true;
}

void StrokeInterpolator::direction(float& dx, float& dy) {
    if (m_firstPointPending || !m_path) {
        dx = 0.0f;
        dy = 0.0f;
        return;
    }
    float x = dx;
    float y = dy;
    if (m_path->direction(&x, &y)) {
        dx = x;
        dy = y;
    }
}

bool StrokeInterpolator::nextDab(DrawStampParams& d) {
    if (m_firstPointPending || !m_path) {
        return false;
    }
    // A zero horizontal scale would make the spacing infinite: it counts as 1/32.
    const float scaleX = std::max(std::fabs(m_lastDab.scaleX), 1.0f / 32.0f);
    const float size = std::fabs(m_lastDab.scaleY * m_lastDab.scaleY * m_lastDab.radius / scaleX);
    updateSpacing(size);
    float point[2];
    float t = 0.0f;
    // On false neither d nor the last dab has changed, so the call can be repeated after another
    // point.
    if (!m_path->nextPoint(m_spacing, point, &t)) {
        return false;
    }
    d.x = point[0];
    d.y = point[1];
    m_segmentParameter = t;
    d.radius = clampDabRadius(m_ramps[kRadius].at(t));
    d.flow = m_ramps[kFlow].at(t);
    d.opacity = m_ramps[kOpacity].at(t);
    d.angle = m_ramps[kAngle].at(t);
    d.scaleX = m_ramps[kScaleX].at(t);
    d.scaleY = m_ramps[kScaleY].at(t);
    d.textureDepth = m_ramps[kTextureDepth].at(t);

    if (m_rotateToStroke) {
        float dx = 0.0f;
        float dy = 0.0f;
        direction(dx, dy);
        // A path without a direction leaves both at 0, and the dab keeps its ramped angle.
        // Otherwise a stroke along positive y adds 0 degrees and one along positive x adds -90.
        if (dx != 0.0f || dy != 0.0f) {
            d.angle += std::atan2(dy, dx) * 180.0f / 3.1415927f - 90.0f;
        }
    }
    if (const StrokeSettings* s = m_settings) {
        if (s->radiusJitter > 0.0f) {
            // The amount scales with the radius: a setting of 10 on radius 8 passes 4. Rotation
            // jitter below is passed unscaled.
            jitter_symmetric(d.radius, s->radiusJitter * d.radius / 20.0f);
            d.radius = clampDabRadius(d.radius);
        }
        if (s->flowJitter > 0.0f) {
            jitter_down(d.flow, s->flowJitter * d.flow / 20.0f);
        }
        if (s->strokeOpacityJitter > 0.0f) {
            jitter_down(d.opacity, s->strokeOpacityJitter * d.opacity / 20.0f);
        }
        if (s->rotationJitter > 0.0f) {
            jitter_symmetric(d.angle, s->rotationJitter);
        }
    }
    const float diff = d.angle - m_lastDab.angle;
    if (diff > 180.0f) {
        d.angle -= 360.0f;
    } else if (diff < -180.0f) {
        d.angle += 360.0f;
    }
    // Clears the held value so that the spacing noise is drawn afresh for the next dab.
    m_spacing = 0.0f;
    updateSpacing(size);
    d.angle = wrapOnce(d.angle);
    m_lastDab = d;
    return true;
}

}  // namespace npc
