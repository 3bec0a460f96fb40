#pragma once
// TpFrenchCurveTool (tool 20, "FrenchCurveTool"): the French-curve guide. While it is shown the brush
// stays the painting tool and every stroke is pulled onto the nearest point of the curve; six handles
// move, turn, scale and mirror the curve, switch to the next of the three shapes and close the guide, and
// a double tap on the turn or scale handle resets what it edits. The curve's place, shape, size, angle
// and mirror states survive hiding it for the rest of the run.
//
// Main thread only.

#include <array>
#include <memory>

#include "Base/ReferenceCount.h"
#include "CurveKernel/Objects/OgObjectRef.h"
#include "Image/Base/Image.h"
#include "Tools/Brush/SnapTool.h"
#include "Tools/Guides/CurveDefinition.h"
#include "Tools/Guides/CurveRenderer.h"
#include "Tools/Guides/GuideHandles.h"
#include "Tools/Guides/SnapGuideTool.h"
#include "Tools/Manipulators/Manipulator.h"

struct CallbackConnection;

// The handle that switches shapes: it shows the next shape's image and emits `clicked` on a pen-up
// inside its box, then its pen-up listeners.
class TpFrenchCurveSwitchManipulator : public TpManipulator {
public:
    TpFrenchCurveSwitchManipulator() : TpManipulator(false) {}
    ~TpFrenchCurveSwitchManipulator() override;

    // Loads the three state images of every shape and shows the current shape's.
    void createOverlay() override;
    void releaseImages() override;
    virtual void setCurveIndex(int32_t index);
    int32_t curveIndex() const { return m_curveIndex; }

    CallbackList clicked;

protected:
    const char16_t* imageName(int state) const override;
    void onPenUp(const TpPenEvent& event) override;

private:
    om::RefPtr<ilImage> m_shapeImages[9];
    int32_t m_curveIndex = 1;
};

class TpFrenchCurveTool : public TpPictureGuideTool {
public:
    enum Handle { kMove = 0, kRotate = 1, kScale = 2, kSwitch = 3, kClose = 4, kFlip = 5 };

    explicit TpFrenchCurveTool(omToolManager* manager);
    ~TpFrenchCurveTool() override;

    int32_t id() const override { return 20; }
    const char* name() const override { return "FrenchCurveTool"; }

    void show() override;
    void hide() override;

    int32_t snapKind() const override { return kAlongCurve; }
    // The curve in view coordinates; the tool keeps the copy until the next call.
    og_spline* guideCurve() override;
    void snapPoint(float& x, float& y, og_spline* curve) override;
    void dismiss() override { deactivate(); }
    void snapStrokeDown(const TpPenEvent& pen) override;
    void snapStrokeMove(const TpPenEvent& pen) override;
    void snapStrokeUp(const TpPenEvent& pen) override;

    TpBSplineCurveDefinition& definition() { return *m_definition; }
    int32_t curveIndex() const { return m_curveIndex; }
    // The curve's origin in the view; (-1, -1) until the first show.
    int32_t positionX() const { return m_position[0]; }
    int32_t positionY() const { return m_position[1]; }
    TpManipulator* handle(int index) const {
        return index >= 0 && index < 6 ? m_handles[size_t(index)].get() : nullptr;
    }
    int32_t activeHandle() const { return m_activeHandle; }
    ilImage* guideImage() const { return m_guideImage.get(); }
    // Tests give their own renderer; owned.
    void setRenderer(ICurveRenderer* renderer) { m_renderer.reset(renderer); }
    // The next shape, wrapping from the third to the first.
    void nextShape();

    CallbackList trackingConnections;

private:
    void ensurePosition();
    void renderGuide();
    om::RefPtr<ilImage> outlinePicture() override { return m_renderer->outlineImage(); }
    void buildHandles();
    void deleteHandles();
    void layoutHandles();
    void rerender();
    void showAllHandles(bool on);
    void clearGuideSnap();
    void showInSelector(bool on);
    void overlayPosition(int32_t at[2]) const;
    void onHandlePressed(const TpPenEvent& event);
    void onHandleReleased(const TpPenEvent& event);
    void onMoved(const TpManipulatorPoint& point);
    void onMoveStarted();
    void onMoveEnded();
    void onRotated(float radians);
    void onRotateReset();
    void onScaled(float ratio);
    void onScaleReset();
    void onFlipClicked();
    void onCloseClicked();
    void onPenUpList(const TpPenEvent& event);
    void highlightHandles(const TpPenEvent& event);
    void onViewChanged();
    void onDisplayScaleChanged();

    int32_t m_curveIndex = 1;
    TpFrenchCurve1DataProvider m_shape1;
    TpFrenchCurve2DataProvider m_shape2;
    TpFrenchCurve3DataProvider m_shape3;
    std::array<TpBSplineDataProvider*, 3> m_shapes{&m_shape1, &m_shape2, &m_shape3};
    std::unique_ptr<TpBSplineCurveDefinition> m_definition;
    std::unique_ptr<ICurveRenderer> m_renderer;
    std::array<std::unique_ptr<TpManipulator>, 6> m_handles;
    int32_t m_activeHandle = -1;
    TpGuideHandles handleSet() override { return TpGuideHandles(*this, m_handles, kClose, m_activeHandle, -1); }
    int32_t m_position[2] = {-1, -1};
    om::RefPtr<OgSplineRef> m_guideCurveCopy;
    float m_startScale = 1.0f;
    bool m_changed = true;
    bool m_dragging = false;
    CallbackConnection* m_penUpConnection = nullptr;
    CallbackConnection* m_hoverConnection = nullptr;
    CallbackConnection* m_viewChangedConnection = nullptr;
    CallbackConnection* m_displayScaleConnection = nullptr;
};

// Puts the French curve into the program's tool table.
void installFrenchCurveTool();
