#pragma once
// TpCurveRulerTool (tool 35, "CurveRulerTool"): the curve ruler. While it is shown every brush stroke is
// pulled onto the nearest point of a smooth curve through three points, extended at both ends until it
// leaves the view. Three control-point handles bend it; move, scale, rotate and flip handles place it and a
// close handle turns it off. A shape whose arms are shorter than 150 pixels or whose bend is too sharp is
// refused, or the edit stops at the last acceptable step.
//
// The geometry is in view pixels of the canvas window, as the pen samples give them (y from the bottom), and
// survives hiding for the rest of the run. Main thread only.

#include <array>
#include <memory>
#include <vector>

#include "Base/ReferenceCount.h"
#include "CurveKernel/Objects/OgObjectRef.h"
#include "Image/Base/Image.h"
#include "PaintOps/Warp/CurveRulerGeometry.h"
#include "Tools/Brush/SnapTool.h"
#include "Tools/Guides/GuideHandles.h"
#include "Tools/Guides/GuideLine.h"
#include "Tools/Guides/SnapGuideTool.h"
#include "Tools/Manipulators/Manipulator.h"

struct CallbackConnection;

// Clamps value in place into [low, high]; answers the value it had before.
float clampToRange(float& value, float low, float high);

// The curve's picture: 201 samples, trimmed to the view grown by 1000 pixels, drawn as a guide line into an
// image from the view origin to 56 pixels past the furthest sample.
class TpCurveRulerRenderer {
public:
    virtual ~TpCurveRulerRenderer() = default;
    // Null when no sample is near the view or the picture would exceed the canvas size limits.
    om::RefPtr<ilImage> render(og_spline* spline, int32_t width, int32_t height);

    static void sampleCurve(og_spline* spline, std::vector<TpGuidePoint>& points);
    static void trimToRect(std::vector<TpGuidePoint>& points, float x0, float y0, float x1, float y1);
};

// The big handle on a control point.
class TpCurveRulerControlPtManipulator : public TpMoveManipulator {
protected:
    const char16_t* imageName(int state) const override;
};

// The small dot where a control point really is while its big handle is held away from it.
class TpCurveRulerDotManipulator : public TpMoveManipulator {
protected:
    const char16_t* imageName(int state) const override;
};

class TpCurveRulerTool : public TpSnapGuideTool {
public:
    enum Handle {
        kPoint0 = 0, kPoint1 = 1, kPoint2 = 2, kDot0 = 3, kDot1 = 4, kDot2 = 5,
        kMove = 6, kScale = 7, kRotate = 8, kFlip = 9, kClose = 10, kNone = 11
    };

    explicit TpCurveRulerTool(omToolManager* manager);
    ~TpCurveRulerTool() override;

    int32_t id() const override { return 35; }
    const char* name() const override { return "CurveRulerTool"; }

    void show() override;
    void hide() override;

    int32_t snapKind() const override { return kAlongCurve; }
    og_spline* guideCurve() override { return m_spline != nullptr ? m_spline->get() : nullptr; }
    // A new reference holding a copy of the extended curve; null without one.
    om::RefPtr<OgSplineRef> copySpline() const;
    // The nearest point of the extended curve; left unchanged when the kernel finds none.
    void snapPoint(float& x, float& y, og_spline* curve) override;
    void dismiss() override { deactivate(); }
    void snapStrokeDown(const TpPenEvent& pen) override;
    void snapStrokeMove(const TpPenEvent& pen) override;
    void snapStrokeUp(const TpPenEvent& pen) override;
    bool isOnHandle(const TpPenEvent& pen) override { return handleAt(pen) != kNone; }

    // ---- geometry and state, for read-outs and tests -------------------------------------------------
    CurveRulerPoint point(int index) const { return m_curve.points()[index]; }
    // Sets the three points as an accepted edit would (no validity test).
    void setPoints(CurveRulerPoint p0, CurveRulerPoint p1, CurveRulerPoint p2);
    static bool isValidShape(CurveRulerPoint p0, CurveRulerPoint p1, CurveRulerPoint p2);
    TpManipulator* handle(int index) const {
        return index >= 0 && index < kNone ? m_handles[size_t(index)].get() : nullptr;
    }
    int32_t activeHandle() const { return m_activeHandle; }
    float totalScale() const { return m_totalScale * m_dragScale; }
    ilImage* overlayImage() const { return m_overlayImage.get(); }
    omString::IString hudText() const;

    // ---- overlay and handles ------------------------------------------------------------------------
    void showOverlay();
    void rerender();
    void removeOverlay();
    void setOverlayOpacity(float opacity);
    void createHandles();
    void deleteHandles();
    void placeHandles(int index, TpManipulatorPoint penPoint);

    void reset();
    void flip();

    CallbackList receiverConnections;

private:
    int handleAt(const TpPenEvent& pen) const;
    void resetPoints();
    void rebuild();
    void buildSpline();
    void commitRedraw();
    void updateHUDText();
    bool outwardNormal(float& nx, float& ny) const;
    bool nearCurve(float x, float y);
    void showHandles(bool on);
    bool scalePoints(float factor, float previous, float& applied);
    void rotatePoints(float radians);

    void onHandlePressed(const TpPenEvent& event);
    void onHandleReleased(const TpPenEvent& event);
    void onHandleDragged(const TpManipulatorPoint& pen);
    void onScale(float factor);
    void onRotate(float radians);
    void undoScale();
    void undoRotation();
    void onCloseClicked() { deactivate(); }
    void onHover(const TpPenEvent& event);
    void onPenUpList(const TpPenEvent& event) { feedPenUp(event); }
    void onViewChanged();

    CallbackConnection* m_penUpConnection = nullptr;
    CallbackConnection* m_hoverConnection = nullptr;
    CallbackConnection* m_viewResizedConnection = nullptr;
    CallbackConnection* m_viewNotifyConnection = nullptr;
    om::RefPtr<ilImage> m_overlayImage;
    TpCurveRulerRenderer m_renderer;
    std::array<std::unique_ptr<TpManipulator>, 11> m_handles;
    int32_t m_activeHandle = kNone;
    TpGuideHandles handleSet() override { return TpGuideHandles(*this, m_handles, kClose, m_activeHandle, kNone); }
    TpManipulatorPoint m_penDownPosition;
    TpManipulatorPoint m_totalOffset;
    TpManipulatorPoint m_dragOffset;
    float m_totalScale = 1.0f;
    float m_dragScale = 1.0f;
    bool m_rotationStarted = false;
    float m_totalRotation = 0.0f;
    float m_dragStartAngle = 0.0f;
    float m_dragAngle = 0.0f;
    CurveRulerPoint m_dragSnapshot[3];
    CurveRulerGeometry m_curve;
    om::RefPtr<OgSplineRef> m_spline;
    // The view had no size when the default points were laid out: lay them out again at the first show.
    bool m_resetAtShow = false;
};
