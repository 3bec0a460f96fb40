#pragma once
// The geometry of a curve guide: a closed B-spline of the curve kernel, kept scaled, turned and, on
// request, mirrored about its own origin. Coordinates are view pixels relative to that origin; the tool
// that shows the curve adds the curve's place on screen. The shapes come from data providers, each of
// which remembers whether it was mirrored, so a shape comes back as it was left.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "CurveKernel/Objects/OgObjectRef.h"
#include "Tools/Guides/EllipseDefinition.h"

class ICurveDefinition {
public:
    virtual float scale() const = 0;
    // Radians.
    virtual float angle() const = 0;
    virtual float pictureScale() const = 0;
    // Both refuse (false, nothing changed) a change below their thresholds.
    virtual bool setScale(float scale) = 0;
    virtual bool setAngle(float radians) = 0;
    virtual bool resetScale() = 0;
    virtual bool resetAngle() = 0;
    // The kernel's mirror result, 0 on success.
    virtual int32_t flip() = 0;
    virtual bool isFlipped() const = 0;
    // Moves the point onto the curve, then by offset to the left of the curve's direction; false (point
    // unchanged) when the kernel finds no nearest point.
    virtual bool closestPoint(float& x, float& y, float offset) = 0;
    virtual void buildOutline(std::vector<TpGuidePoint>& points, float offset, bool coarse) = 0;
    // Beyond the curve's top, left, right and bottom on its turned axes, margin pixels out.
    virtual void handlePoints(int32_t margin, TpGuidePoint out[4]) = 0;
    virtual ~ICurveDefinition() = default;
};

class TpCurveDefinition : public ICurveDefinition {
public:
    float scale() const override { return m_scale; }
    float angle() const override { return m_angle; }

protected:
    float m_scale = 1.0f;
    float m_angle = 0.0f;
    float m_position[2] = {0.0f, 0.0f};
};

// The source of one shape: a table of control points (x, y, weight) of a closed rational spline.
class TpBSplineDataProvider {
public:
    virtual ~TpBSplineDataProvider() = default;
    virtual int32_t dimension() const = 0;
    virtual int32_t degree() const = 0;
    virtual int32_t controlPointCount() const = 0;
    virtual bool isRational() const = 0;
    virtual const double* controlPoints() const = 0;
    virtual omString::IString pictureName() const = 0;
    virtual float pictureScale() const = 0;
    virtual void setFlipped(int32_t flipped) { m_flipped = flipped; }
    virtual int32_t isFlipped() const { return m_flipped; }

private:
    int32_t m_flipped = 0;
};

// The three French-curve shapes.
class TpFrenchCurve1DataProvider : public TpBSplineDataProvider {
public:
    int32_t dimension() const override { return 2; }
    int32_t degree() const override { return 3; }
    int32_t controlPointCount() const override { return 65; }
    bool isRational() const override { return true; }
    const double* controlPoints() const override;
    omString::IString pictureName() const override { return u"tool_french_curve_1.png"; }
    float pictureScale() const override { return 30.55355f; }
};

class TpFrenchCurve2DataProvider : public TpBSplineDataProvider {
public:
    int32_t dimension() const override { return 2; }
    int32_t degree() const override { return 3; }
    int32_t controlPointCount() const override { return 59; }
    bool isRational() const override { return true; }
    const double* controlPoints() const override;
    omString::IString pictureName() const override { return u"tool_french_curve_2.png"; }
    float pictureScale() const override { return 18.0f; }
};

class TpFrenchCurve3DataProvider : public TpBSplineDataProvider {
public:
    int32_t dimension() const override { return 2; }
    int32_t degree() const override { return 3; }
    int32_t controlPointCount() const override { return 92; }
    bool isRational() const override { return true; }
    const double* controlPoints() const override;
    omString::IString pictureName() const override { return u"tool_french_curve_3.png"; }
    float pictureScale() const override { return 14.938154f; }
};

class TpBSplineCurveDefinition : public TpCurveDefinition {
public:
    TpBSplineCurveDefinition();
    ~TpBSplineCurveDefinition() override;

    float pictureScale() const override { return m_pictureScale; }
    bool setScale(float scale) override;
    bool setAngle(float radians) override;
    bool resetScale() override { return setScale(1.0f); }
    bool resetAngle() override { return setAngle(0.0f); }
    int32_t flip() override;
    bool isFlipped() const override { return m_dataProvider != nullptr && m_dataProvider->isFlipped() != 0; }
    bool closestPoint(float& x, float& y, float offset) override;
    // 200 intervals, 100 when coarse; the first and last points are the curve's closing point.
    void buildOutline(std::vector<TpGuidePoint>& points, float offset, bool coarse) override;
    void handlePoints(int32_t margin, TpGuidePoint out[4]) override;

    bool setPosition(float x, float y) {
        m_position[0] = x, m_position[1] = y;
        return true;
    }
    void resetPosition() { m_position[0] = m_position[1] = 0.0f; }
    // A new reference to the spline holder; null before the first shape.
    om::RefPtr<OgSplineRef> spline() const { return m_spline; }
    const omString::IString& pictureName() const { return m_pictureName; }

    // Makes the provider's shape the curve, keeping the displayed height, the angle and the shape's own
    // mirror state. The provider is not owned.
    void setDataProvider(TpBSplineDataProvider* provider);
    TpBSplineDataProvider* dataProvider() const { return m_dataProvider; }
    // The extent of the untransformed shape, symmetric about the origin; -1 before the first shape.
    float baseWidth() const { return m_baseWidth; }
    float baseHeight() const { return m_baseHeight; }

private:
    void buildSpline(const TpBSplineDataProvider& provider);
    int32_t mirror();

    om::RefPtr<OgSplineRef> m_spline;
    float m_baseWidth = -1.0f;
    float m_baseHeight = -1.0f;
    omString::IString m_pictureName;
    float m_pictureScale = 1.0f;
    TpBSplineDataProvider* m_dataProvider = nullptr;
};
