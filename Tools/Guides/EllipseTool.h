#pragma once
// TpEllipseTool (tool 12, "EllipseTool"): the ellipse guide. While it is shown the brush stays the
// painting tool and every stroke is pulled onto the ellipse; five handles move, turn, scale and reshape it
// or close it, and a double tap on a handle resets what it edits. The geometry lives in view pixels and
// survives hiding the guide for the rest of the run.
//
// Main thread only.

#include <array>
#include <memory>

#include "Base/ReferenceCount.h"
#include "Image/Base/Image.h"
#include "Tools/Brush/SnapTool.h"
#include "Tools/Guides/EllipseDefinition.h"
#include "Tools/Guides/GuideHandles.h"
#include "Tools/Guides/SnapGuideTool.h"
#include "Tools/Manipulators/Manipulator.h"

struct CallbackConnection;

// The guide image of an ellipse definition, and the outline alone.
class IEllipseRenderer {
public:
    virtual ~IEllipseRenderer() = default;
    virtual om::RefPtr<ilImage> render() = 0;
    virtual om::RefPtr<ilImage> outlineImage() = 0;
    virtual void setDragging(bool on) = 0;
};

// The ellipse outline painted through the paint core as a white line under a black one on a transparent
// box of the definition's size, with the ellipse picture scaled and turned to match laid under the line.
// While a handle drags only the outline is painted.
class TpDovezUdodEllipseRenderer : public IEllipseRenderer {
public:
    explicit TpDovezUdodEllipseRenderer(TpEllipseDefinition& definition) : m_definition(definition) {}
    ~TpDovezUdodEllipseRenderer() override;
    om::RefPtr<ilImage> render() override;
    om::RefPtr<ilImage> outlineImage() override { return m_outline; }
    void setDragging(bool on) override { m_dragging = on; }
    // The definition's picture from the program's images.
    void loadPicture();

    ilImage* transformedPicture() const { return m_transformedPicture.get(); }

private:
    void drawPicture();

    TpEllipseDefinition& m_definition;
    om::RefPtr<ilImage> m_picture;
    om::RefPtr<ilImage> m_transformedPicture;
    om::RefPtr<ilImage> m_outline;
    bool m_dragging = false;
};

// The handle beyond the second axis: drags report the pen's distance from the pivot over its distance at
// pen-down through `proportionChanged` (float), and nothing else.
class TpEllipseProportionManipulator : public TpTransformManipulator {
public:
    TpEllipseProportionManipulator() : TpTransformManipulator(true) {}
    ~TpEllipseProportionManipulator() override;
    void reset() override { resetRequested.emitVoid(); }

    CallbackList proportionChanged;
    CallbackList resetRequested;

protected:
    const char16_t* imageName(int state) const override;
    void onPenDown(const TpPenEvent& event) override;
    void onPenDrag(const TpPenEvent& event) override;

    float m_startFactor = 1.0f;
};

class TpEllipseTool : public TpPictureGuideTool {
public:
    enum Handle { kMove = 0, kRotate = 1, kScale = 2, kProportion = 3, kClose = 4 };

    explicit TpEllipseTool(omToolManager* manager);
    ~TpEllipseTool() override;

    int32_t id() const override { return 12; }
    const char* name() const override { return "EllipseTool"; }

    void show() override;
    void hide() override;

    int32_t snapKind() const override { return kAlongCurve; }
    void snapPoint(float& x, float& y, og_spline* curve) override;
    void dismiss() override { deactivate(); }
    void snapStrokeDown(const TpPenEvent& pen) override;
    void snapStrokeMove(const TpPenEvent& pen) override;
    void snapStrokeUp(const TpPenEvent& pen) override;

    // Null until the first show.
    TpEllipseDefinition* definition() const { return m_definition.get(); }
    TpManipulator* handle(int index) const { return index >= 0 && index < 5 ? m_handles[size_t(index)].get() : nullptr; }
    int32_t activeHandle() const { return m_activeHandle; }
    // The read-out text of the current geometry.
    omString::IString readoutText() const;
    // Tests give their own renderer before the first show; owned.
    void setRenderer(IEllipseRenderer* renderer) { m_renderer.reset(renderer); }

    CallbackList trackingConnections;

private:
    om::RefPtr<ilImage> outlinePicture() override { return m_renderer->outlineImage(); }
    void buildHandles();
    void deleteHandles();
    void layoutHandles();
    void centerInView();
    void rerender();
    void updateReadout();
    void showAllHandles(bool on);
    void onHandlePressed(const TpPenEvent& event);
    void onHandleReleased(const TpPenEvent& event);
    void onMoved(const TpManipulatorPoint& point);
    void onMoveStarted();
    void onMoveEnded();
    void onMoveReset();
    void onRotated(float radians);
    void onRotateReset();
    void onScaled(float ratio);
    void onScaleReset();
    void onProportionChanged(float factor);
    void onProportionReset();
    void onCloseClicked();
    // Keeps a drag step when three times the guide still fits the canvas limits, else undoes it.
    void acceptOrUndo();
    void onPenUpList(const TpPenEvent& event);
    void highlightHandles(const TpPenEvent& event);
    void onViewChanged();

    std::unique_ptr<TpEllipseDefinition> m_definition;
    std::unique_ptr<IEllipseRenderer> m_renderer;
    std::array<std::unique_ptr<TpManipulator>, 5> m_handles;
    int32_t m_activeHandle = -1;
    TpGuideHandles handleSet() override { return TpGuideHandles(*this, m_handles, kClose, m_activeHandle, -1); }
    bool m_firstShow = true;
    bool m_changed = false;
    bool m_dragging = false;
    CallbackConnection* m_penUpConnection = nullptr;
    CallbackConnection* m_hoverConnection = nullptr;
    CallbackConnection* m_viewChangedConnection = nullptr;
};

// Puts the guide tools into the program's tool table; the shell calls it before the tool manager is made.
void installGuideTools();
