#pragma once
// TpRulerTool (tool 11, "RulerTool"): the straight ruler. While it is shown every brush stroke is moved
// onto the infinite line through its two ends. A move handle at its middle, a handle at each end and a
// close handle place it; double taps recentre it or straighten it to the nearest axis. The picture is the
// guide line across the whole view, a mark at each end and a strip showing a ruler along the line.
//
// The geometry is in view pixels of the canvas window, as the pen samples give them (y from the bottom), so
// the ruler stays put on the screen while the canvas moves under it. It survives hiding for the rest of
// the run. Main thread only.

#include <array>
#include <memory>

#include "Base/ReferenceCount.h"
#include "Canvas/Render/ViewerParms.h"
#include "Image/Base/Image.h"
#include "Tools/Brush/SnapTool.h"
#include "Tools/Guides/GuideHandles.h"
#include "Tools/Guides/GuideLine.h"
#include "Tools/Guides/SnapGuideTool.h"
#include "Tools/Manipulators/Manipulator.h"

struct CallbackConnection;

// The handle at each end of the ruler: a drag reports the pen position through `positionChanged`
// (TpManipulatorPoint), pushed off the pivot by the handle's size, then the angle about the pivot.
class TpRulerRotateManipulator : public TpRotateManipulator {
public:
    ~TpRulerRotateManipulator() override;
    CallbackList positionChanged;

protected:
    const char16_t* imageName(int state) const override;
    void onPenDrag(const TpPenEvent& event) override;
};

class TpRulerTool : public TpSnapGuideTool {
public:
    enum Handle { kMove = 0, kStart = 1, kEnd = 2, kClose = 3 };

    explicit TpRulerTool(omToolManager* manager);
    ~TpRulerTool() override;

    int32_t id() const override { return 11; }
    const char* name() const override { return "RulerTool"; }

    void show() override;
    void hide() override;
    void penUp(const TpPenEvent& event) override;

    int32_t snapKind() const override { return kStraight; }
    // The foot of the perpendicular on the infinite line; the ends do not bound it.
    void snapPoint(float& x, float& y, og_spline* curve) override;
    void dismiss() override { deactivate(); }
    void snapStrokeDown(const TpPenEvent& pen) override;
    void snapStrokeMove(const TpPenEvent& pen) override;
    void snapStrokeUp(const TpPenEvent& pen) override;
    bool isOnHandle(const TpPenEvent& pen) override { return handleAt(pen) != -1; }

    // ---- geometry and state, for the program's read-outs and for tests ------------------------------
    TpGuidePoint start() const { return m_start; }
    TpGuidePoint end() const { return m_end; }
    TpGuidePoint centre() const { return m_centre; }
    float slope() const { return m_slope; }
    int32_t minimumLength() const { return m_minimumLength; }
    int32_t length() const;
    // Sets both ends as a drag would leave them (slope, centre and handles follow).
    void setEnds(TpGuidePoint start, TpGuidePoint end);
    TpManipulator* handle(int index) const {
        return index >= 0 && index < 4 ? m_handles[size_t(index)].get() : nullptr;
    }
    int32_t activeHandle() const { return m_activeHandle; }
    ilImage* overlayImage() const { return m_overlayImage.get(); }
    ilImage* shownImage() const { return m_shownImage.get(); }
    ilImage* rotatedStripImage() const { return m_rotatedStripImage.get(); }
    // The rotation the strip was last given, degrees in [0, 360).
    float stripRotation() const { return m_stripRotation; }
    bool isPaintingMode() const { return m_paintingMode; }
    int32_t privateStack() const { return m_layerStack; }
    omString::IString hudText() const;

    // ---- drawing ------------------------------------------------------------------------------------
    void drawOverlay();
    void buildStrip();
    void buildRotatedStrip();
    void stripOffset(int32_t& dx, int32_t& dy) const;
    void setPaintingMode(bool on);
    void setOverlayOpacity(float opacity);
    bool viewRectChanged() const;
    void releaseOverlay();

    CallbackList trackingConnections;

private:
    int handleAt(const TpPenEvent& pen) const;
    void updateSlope();
    void updateCentre();
    void recentre();
    void updateMinimumLength();
    void ensureMinimumLength();
    TpManipulatorPoint offsetFromLine(TpManipulatorPoint point, int32_t d) const;
    void placeHandles();
    void refresh();
    void commitRedraw();
    void updateHUDText();
    void createHandles();
    void deleteHandles();
    void showHandles(bool on);
    void setSnapOpacity(float opacity);

    void onHandlePressed(const TpPenEvent& event);
    void onHandleReleased(const TpPenEvent& event);
    void onMoveHandleDragged(const TpManipulatorPoint& pen);
    void onEndHandleDragged(const TpManipulatorPoint& pen);
    void onMoveHandleDoubleTap();
    void straighten(int endHandle);
    void straightenStart() { straighten(kStart); }
    void straightenEnd() { straighten(kEnd); }
    void onCloseClicked() { deactivate(); }
    void onHover(const TpPenEvent& event);
    void onPenUpList(const TpPenEvent& event) { feedPenUp(event); }
    void onViewResized();
    void onViewNotified();

    std::array<std::unique_ptr<TpManipulator>, 4> m_handles;
    int32_t m_activeHandle = -1;
    TpGuideHandles handleSet() override { return TpGuideHandles(*this, m_handles, kClose, m_activeHandle, -1); }
    TpGuidePoint m_start{400.0f, 400.0f};
    TpGuidePoint m_end{700.0f, 700.0f};
    TpGuidePoint m_closeAnchor{570.0f, 530.0f};
    TpGuidePoint m_centre{550.0f, 550.0f};
    int32_t m_minimumLength = 0;
    float m_slope = 1.0f;
    int32_t m_overlayPosition[2] = {0, 0};
    TpManipulatorPoint m_dragOrigin;
    TpManipulatorPoint m_penDownPosition;
    bool m_suppressStrip = true;
    CallbackConnection* m_penUpConnection = nullptr;
    CallbackConnection* m_hoverConnection = nullptr;
    CallbackConnection* m_viewResizedConnection = nullptr;
    CallbackConnection* m_viewNotifyConnection = nullptr;
    int32_t m_layerStack = -1;
    om::RefPtr<ilImage> m_overlayImage;
    om::RefPtr<ilImage> m_plainOverlayImage;
    om::RefPtr<ilImage> m_stripImage;
    om::RefPtr<ilImage> m_rotatedStripImage;
    om::RefPtr<ilImage> m_shownImage;
    ViewerParms m_viewerParms;
    int32_t m_stripViewRect[4] = {0, 0, 0, 0};
    float m_stripRotation = 0.0f;
    bool m_paintingMode = false;
};
