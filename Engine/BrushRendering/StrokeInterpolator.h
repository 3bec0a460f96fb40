#pragma once
// Decides where the dabs of a stroke go and what each looks like. Input points go in one at a time;
// dabs come out while the path added so far reaches them. Positions follow a path walker of the curve
// kernel (straight segments, the smoothed path or a guide curve); radius, flow, opacity, angle, scales
// and texture depth ramp linearly between input points. The spacing follows the previous dab's size
// and the brush's spacing settings, and the brush's jitters apply to every dab.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "BrushRendering/DrawStampParams.h"
#include "BrushRendering/StrokeSettings.h"
#include "CurveKernel/Walkers/Interpolate2D.h"

namespace npc {

class StrokeInterpolator {
public:
    // The walker along a guide curve, made from the stroke settings' shared object; the curve
    // kernel's curve walker installs it. While none is installed (or it answers null), guide-curve
    // strokes take the smoothed path.
    using GuideCurveWalkerFactory = Interpolate2D* (*)(Resource* guideCurve);
    static void setGuideCurveWalkerFactory(GuideCurveWalkerFactory factory);

    StrokeInterpolator();
    StrokeInterpolator(const StrokeInterpolator&) = delete;
    StrokeInterpolator& operator=(const StrokeInterpolator&) = delete;
    virtual ~StrokeInterpolator();

    // Starts a stroke read through the settings (kept by address, not owned); null keeps the path.
    virtual void begin(const StrokeSettings* settings);
    // May rewrite p.angle (the caller passes its own copy).
    virtual void addPoint(DrawStampParams& p);
    // The next dab; false when the path added so far does not reach it.
    virtual bool nextDab(DrawStampParams& d);
    // At the stroke's end: the next dab on the straight way from the last dab to the last input point,
    // when the path is the smoothed one; false once that point is nearer than the spacing.
    virtual bool nextClosingDab(DrawStampParams& d);
    // The path's unit direction at the current position; unchanged when it has none, 0 before the
    // first point.
    virtual void direction(float& dx, float& dy);

    void setSpacingScale(float scale) { m_spacingScale = scale; }
    float spacingScale() const { return m_spacingScale; }
    float spacing() const { return m_spacing; }
    float segmentParameter() const { return m_segmentParameter; }
    const DrawStampParams& lastDab() const { return m_lastDab; }
    const DrawStampParams& latestPoint() const { return m_latestPoint; }
    Interpolate2D* path() const { return m_path.get(); }

    // The spacing percentage of a dab size (75 % at 1.05 and below, falling to 30 % at 20) times the
    // spacing scale and a small-dab factor, then the spacing noise; at least 0.125 pixel.
    void updateSpacing(float size);

protected:
    const StrokeSettings* settings() const { return m_settings; }

private:
    struct Ramp {
        float start = 0.0f;
        float delta = 0.0f;
        float at(float t) const { return start + delta * t; }
    };
    enum { kRadius, kFlow, kOpacity, kAngle, kScaleX, kScaleY, kTextureDepth, kRampCount };

    om::RefPtr<Interpolate2D> m_path;
    const StrokeSettings* m_settings = nullptr;
    DrawStampParams m_latestPoint;
    DrawStampParams m_lastDab;
    Ramp m_ramps[kRampCount];
    uint8_t m_rotateToStroke = 0;
    float m_segmentParameter = 0.001f;
    float m_spacing = 0.0f;
    float m_spacingScale = 1.0f;
    uint8_t m_firstPointPending = 1;
};

}  // namespace npc
