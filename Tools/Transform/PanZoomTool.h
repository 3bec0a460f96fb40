#pragma once
// TpPanZoomTool (tool 5): moves, zooms and rotates the view with the pan/zoom puck that follows the pen.
// A drag on the puck's inner disc zooms, on its outer ring pans, on the lower segment of the inner disc
// rotates (when the canvas may rotate); its close button ends the tool. Usually the temporary tool while
// the pan/zoom key is held.
//
// Every gesture goes through the recordable TpPanZoomAction: the tool feeds it pen samples, and the
// action, when it performs them (live or in playback), calls the tool's drag operations, so a recording
// replays the same view changes.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "Base/ReferenceCount.h"
#include "Commands/Actions/GestureActions.h"
#include "LayerGeometry/Transform2D.h"
#include "Tools/Framework/CanvasTool.h"
#include "Tools/Framework/ToolOptionsPanel.h"
#include "Tools/Transform/Puck.h"

class ilImage;
class TpGestureTool;

class TpPanZoomOptionsController : public IToolOptionsPanelDelegate {
public:
    void show();
    void hide();
    void buttonClicked(int32_t itemId) override { (void)itemId; }
    void regulatorChanged(int32_t itemId, int32_t value) override;

private:
    IToolOptionRegulator* m_regulator = nullptr;
};

class TpPanZoomTool : public TpTool, public TpLagoonHoverTool {
public:
    explicit TpPanZoomTool(omToolManager* manager);
    ~TpPanZoomTool() override;

    bool activate() override;
    bool deactivate() override;
    void updateCursor() override;
    int32_t id() const override { return 5; }
    const char* name() const override { return "PanZoomTool"; }
    void penDown(const TpPenEvent& event) override;
    void penMove(const TpPenEvent& event) override;
    void penUp(const TpPenEvent& event) override;

    // False during playback, else whether the last hover sample was over the lagoon.
    bool isOverLagoon() const;
    bool penOverLagoon() const override { return isOverLagoon(); }
    void hoverAt(float x, float y);

    // What the action calls when it performs its events.
    void beginSession(TpPanZoomAction& action);
    void dragBegin(float x, float y);
    void dragMove(float x, float y);
    void dragEnd(float x, float y);
    void disengagePuck();

    // The zoom clamp of the tool and of wheel and gesture zoom.
    static void clampZoom(float& zoom);
    // A copy of T scaled to the clamped zoom about the view point: the canvas point under it stays there.
    static Transform2D zoomAboutPoint(const Transform2D& T, float& zoom, int32_t x, int32_t y);
    // Snapping to multiples of 5 within 5 degrees of a right angle, then wrapping past a full turn.
    static float snapRotation(float rotation);

    TpPanZoomPuck* puck() const { return m_puck.get(); }
    TpPanZoomAction* panZoomAction() const { return m_panZoomAction; }
    // The tool made by the tool manager, or null.
    static TpPanZoomTool* instance();

private:
    void feedAction(int8_t kind, float x, float y);
    void onPenDown(const TpPenEvent& event);
    void onPenMove(const TpPenEvent& event);
    void onPenUp(const TpPenEvent& event);
    void onHover(const TpPenEvent& event);
    void onLagoonHover(const TpPenEvent& event);

    void zoomBegin(float x, float y);
    void zoomMove(float x, float y);
    void zoomEnd();
    void panBegin(float x, float y);
    void panMove(float x, float y);
    void panEnd();
    void rotateBegin(float x, float y);
    void rotateMove(float x, float y);
    void rotateEnd();
    float angleAt(float x, float y) const;
    void setInteraction(bool on);
    void symmetryHandles(bool show);
    void showZoomHud();
    void showRotationIndicator();
    void hideRotationIndicator();

    CallbackConnection* m_connections[7] = {};
    // What TpPanZoomAction drives, installed under tool id 5.
    std::unique_ptr<TpGestureTool> m_gesture;
    std::unique_ptr<TpPanZoomPuck> m_puck;
    TpPanZoomAction* m_panZoomAction = nullptr;
    bool m_overLagoon = false;
    float m_lastPoint[2] = {0, 0};
    float m_dragStart[2] = {0, 0};
    float m_zoomStart[2] = {0, 0};
    float m_translationAtStart[2] = {0, 0};
    float m_rotationAtStart = 0;
    float m_rotation = 0;
    float m_rotationPivot[2] = {0, 0};
    float m_zoomAtStart = 1.0f;
    int32_t m_zoomAxis = 0;
    int32_t m_dragPart = 0;
    om::RefPtr<ilImage> m_rotationIndicator;
    int32_t m_indicatorPosition[2] = {0, 0};
    std::unique_ptr<TpPanZoomOptionsController> m_options;
};
