#pragma once
// The geometry of the ellipse guide, in view pixels of the canvas window (y from the bottom) so that the
// guide stays put on screen while the canvas is zoomed or panned: the two axis ends before rotation, the
// rotation (the ellipse is drawn turned by -rotation degrees), the box of its guide image, the handle
// positions, and the projection that holds stroke points on the ellipse.

#include <cstdint>
#include <vector>

#include "Base/String.h"

struct TpGuidePoint {
    float x = 0.0f;
    float y = 0.0f;
};

class TpEllipseDefinition {
public:
    TpEllipseDefinition() = default;
    virtual ~TpEllipseDefinition() = default;

    virtual float scaleX() const { return m_scaleX; }
    virtual float scaleY() const { return m_scaleY; }
    virtual float rotation() const { return m_rotation; }
    virtual const TpGuidePoint& center() const { return m_center; }
    virtual TpGuidePoint& center() { return m_center; }
    virtual const TpGuidePoint& xAxisEnd() const { return m_xAxisEnd; }
    virtual TpGuidePoint& xAxisEnd() { return m_xAxisEnd; }
    virtual const TpGuidePoint& yAxisEnd() const { return m_yAxisEnd; }
    virtual TpGuidePoint& yAxisEnd() { return m_yAxisEnd; }
    virtual const TpGuidePoint& xAxisFarEnd() const { return m_xAxisFarEnd; }
    virtual TpGuidePoint& xAxisFarEnd() { return m_xAxisFarEnd; }
    virtual const TpGuidePoint& yAxisFarEnd() const { return m_yAxisFarEnd; }
    virtual TpGuidePoint& yAxisFarEnd() { return m_yAxisFarEnd; }
    virtual void boxPosition(int32_t& x, int32_t& y) const { x = m_boxPosition[0], y = m_boxPosition[1]; }
    virtual void setScaleX(float v) { m_scaleX = v; }
    virtual void setScaleY(float v) { m_scaleY = v; }
    virtual void setRotation(float degrees) { m_rotation = degrees; }
    virtual void setCenter(const TpGuidePoint& p) { m_center = p; }
    virtual void setXAxisEnd(const TpGuidePoint& p) { m_xAxisEnd = p; }
    virtual void setYAxisEnd(const TpGuidePoint& p) { m_yAxisEnd = p; }
    virtual void setXAxisFarEnd(const TpGuidePoint& p) { m_xAxisFarEnd = p; }
    virtual void setYAxisFarEnd(const TpGuidePoint& p) { m_yAxisFarEnd = p; }
    virtual void setReferenceHalfAxisX(float v) { m_referenceHalfAxisX = v; }
    virtual void setReferenceHalfAxisY(float v) { m_referenceHalfAxisY = v; }
    // Moves the point onto the ellipse along the ray from the centre. The centre itself stays where it
    // is, and a flat ellipse (no second half-axis) takes the point onto its first axis.
    virtual void projectPoint(float& x, float& y) const;
    // The closed outline polyline, in coordinates of the guide image's box.
    virtual void buildOutline(std::vector<TpGuidePoint>& points) const;
    // Proportion, scale, rotate and close handle positions, margin m beyond the axis ends.
    virtual void handlePoints(int32_t m, TpGuidePoint out[4]);
    virtual omString::IString pictureName() const { return u"tool_ellipse_curve.png"; }
    virtual void computeBoxSize(int32_t& width, int32_t& height);

    void updateDerivedPoints();
    void updateBoxPosition();
    // Installs the default geometry when the box is no allowed canvas size.
    void validateSize();
    bool fitsTripleSize() const;
    void applyProportion(float factor);
    void applyScale(float factor);
    void saveState();
    void restoreState();
    TpGuidePoint rotateAboutCenter(const TpGuidePoint& p, float degrees) const;

    float halfAxisX() const;
    float halfAxisY() const;
    float referenceHalfAxisX() const { return m_referenceHalfAxisX; }
    float referenceHalfAxisY() const { return m_referenceHalfAxisY; }
    int32_t boxWidth() const { return m_boxWidth; }
    int32_t boxHeight() const { return m_boxHeight; }

    // Both sides positive, each within the longest side and the area within the largest canvas.
    static bool isAllowedSize(int64_t width, int64_t height);

private:
    // The unenlarged extent of the turned rectangle around the ellipse.
    void extent(float& width, float& height) const;

    TpGuidePoint m_xAxisEnd{400, 500};
    TpGuidePoint m_yAxisEnd{700, 600};
    TpGuidePoint m_center{700, 500};
    TpGuidePoint m_savedAxisEnds[2];
    TpGuidePoint m_savedCenter;
    float m_rotation = 0.0f;
    float m_savedRotation = 0.0f;
    TpGuidePoint m_xAxisFarEnd{1000, 500};
    TpGuidePoint m_yAxisFarEnd{700, 400};
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_referenceHalfAxisX = 300.0f;
    float m_referenceHalfAxisY = -100.0f;
    int32_t m_boxWidth = 0;
    int32_t m_boxHeight = 0;
    int32_t m_boxPosition[2] = {0, 0};
    int32_t m_savedBoxPosition[2] = {0, 0};
};
