#pragma once
// Symmetric strokes: every dab drawn again mirrored about one or two axes, rotated about a centre, or
// both. The symmetry renderer wraps a template stroke renderer; at beginStroke it makes one child, a
// clone of the template, whose interpolator yields each dab and then its copies, so the child draws
// all of them through the template's stamp renderer and its tiles reach this renderer's callback.

#include <cstdint>
#include <memory>
#include <vector>

#include "BrushRendering/StrokeInterpolator.h"
#include "BrushRendering/StrokeRenderer.h"

struct Symmetry;

namespace npc {

// The copy math shared by the interpolator and the renderer's resting dabs.
struct SymmetryCopies {
    int32_t kind = 0;     // 0: mirrors and rotations (odd copies mirrored); otherwise rotations only
    uint32_t copies = 2;  // including the base dab; for kind 0 even; at least 2
    float centerX = 0.0f;
    float centerY = 0.0f;
    float axisAngle = 0.0f;    // radians, of the first mirror axis and of copy 0
    float sectorAngle = 0.0f;  // 2π / copies

    SymmetryCopies() = default;
    SymmetryCopies(int32_t kind, uint32_t copies, float centerX, float centerY, float axisX, float axisY);
    // Copy k (1 ≤ k < copies) of a base dab; its angle is not wrapped.
    DrawStampParams copy(const DrawStampParams& base, uint32_t k) const;
    // The sector (0 .. copies - 1) of a point around the centre, counted from the axis.
    int32_t sectorOf(float x, float y) const;
    // copies for kind 0 rounded down to even, then at least 2.
    static uint32_t normalisedCopies(int32_t kind, uint32_t copies);
};

class SymmetryStrokeInterpolator : public StrokeInterpolator {
public:
    SymmetryStrokeInterpolator(int32_t kind, uint32_t copies, float centerX, float centerY, float axisX,
                               float axisY, uint8_t sectorLock);
    ~SymmetryStrokeInterpolator() override;

    void begin(const StrokeSettings* settings) override;
    void addPoint(DrawStampParams& p) override;
    // The base dab, then its copies 1 .. copies - 1; with the sector lock only base dabs in the first
    // point's sector.
    bool nextDab(DrawStampParams& d) override;
    // The closing dabs that carry the stroke to its last point, each followed by its copies like a base
    // dab, so every copy ends where the stroke ends.
    bool nextClosingDab(DrawStampParams& d) override;

    const SymmetryCopies& symmetry() const { return m_symmetry; }
    int32_t firstSector() const { return m_firstSector; }

private:
    // The next base dab from nextBase (the base interpolator's plain or closing dabs), or the next copy of
    // the last one.
    template <class NextBase>
    bool nextBaseOrCopy(DrawStampParams& d, NextBase nextBase);

    SymmetryCopies m_symmetry;
    uint8_t m_sectorLock;
    int32_t m_firstSector = 0;
    uint32_t m_copyCounter = 0;
    bool m_pointAdded = false;
};

class SymmetryStrokeRenderer : public StrokeRenderer {
public:
    // None: a template with a stamp renderer over two empty images.
    explicit SymmetryStrokeRenderer(std::shared_ptr<StrokeRenderer> strokeTemplate);
    SymmetryStrokeRenderer(const SymmetryStrokeRenderer& other);
    ~SymmetryStrokeRenderer() override;

    void setSymmetry(int32_t kind, uint32_t copies, float centerX, float centerY, float axisX, float axisY,
                     uint8_t sectorLock);
    // The paint manager's set-up for its symmetry settings; the centre is moved by the layer's offset.
    // False when no symmetry mode is on.
    bool setSymmetry(const Symmetry& symmetry, float layerX, float layerY);

    std::shared_ptr<StrokeRenderer> clone() const override;
    bool setStampRenderer(std::shared_ptr<StampRenderer> stampRenderer) override;
    std::shared_ptr<StampRenderer> getStampRenderer() const override;
    void setSettings(const StrokeSettings& settings, const PaintParams* params) override;
    const StrokeSettings& getSettings() const override;
    void resetSettings() override;
    void setTileCallback(TileCallback callback) override;
    void clearTileCallback() override;
    void onBeginStroke() override;
    void onEndStroke() override;
    bool drawSegment(const DrawStampParams& p) override;
    // A dab drawn directly (a resting dab of the stroke timer) goes to every copy as well.
    bool drawDab(const DrawStampParams& p) override;

    int32_t kind() const { return m_kind; }
    uint32_t copies() const { return m_copies; }
    const std::vector<std::shared_ptr<StrokeRenderer>>& children() const { return m_children; }
    const std::shared_ptr<StrokeRenderer>& strokeTemplate() const { return m_template; }

private:
    int32_t m_kind = 0;
    uint32_t m_copies = 2;
    float m_centerX = 0.0f;
    float m_centerY = 0.0f;
    float m_axisX = 1.0f;
    float m_axisY = 0.0f;
    uint8_t m_sectorLock = 0;
    std::vector<std::shared_ptr<StrokeRenderer>> m_children;
    std::shared_ptr<StrokeRenderer> m_template;
};

}  // namespace npc
