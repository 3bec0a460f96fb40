#pragma once
// TpSymmetryToolImpl (tool 13, "SymmetryTool"): makes brush strokes symmetric. It is an overlay tool: the
// user keeps painting with the current tool while it keeps the paint manager's shared Symmetry settings,
// which every brush stroke reads when it begins. On the canvas it shows the mirror lines (drawn by the
// canvas view from its line lists) and three handles: the centre, the rotate handle of the free and
// radial modes, and the close handle. Every user change (options bar, handles, activation) is a
// TpSymmetryAction performed through the action recorder, whose perform calls the setters below, so a
// recording replays it; the menu commands call the mode setters directly.
//
// Coordinates: view pixels are those of pen samples times their scale (y from the bottom of the canvas
// window); canvas pixels come through the current stack's view transform; layer-stack pixels are canvas
// pixels plus the stack's canvas origin, and the shared centre is in them.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Commands/Actions/PaintingActions.h"
#include "Commands/Actions/SymmetryTool.h"
#include "Tools/Framework/CanvasTool.h"
#include "Tools/Framework/SymmetryOverlay.h"
#include "Tools/Manipulators/Manipulator.h"
#include "XML/UserPreferences.h"

class TpStillDocument;
class TpSymmetryOptionsController;
struct CallbackConnection;

class TpSymmetryToolImpl : public TpTool,
                           public TpSymmetryTool,
                           public TpSymmetryOverlay,
                           public omPreferenceResetEventHandler {
public:
    enum Handle { kCenter = 0, kRotate = 1, kClose = 2 };
    static constexpr int32_t kMinSectors = 2;
    static constexpr int32_t kMaxSectors = 16;
    static constexpr int32_t kDefaultSectors = 6;
    static constexpr float kUnset = 3.4028235e38f;

    explicit TpSymmetryToolImpl(omToolManager* manager);
    ~TpSymmetryToolImpl() override;

    int32_t id() const override { return 13; }
    const char* name() const override { return "SymmetryTool"; }
    // Both build and submit an action; its perform does the work.
    bool activate() override;
    bool deactivate() override;
    void penDown(const TpPenEvent& event) override;
    void penMove(const TpPenEvent& event) override;
    void penUp(const TpPenEvent& event) override;

    // ---- the action's setters -----------------------------------------------------------------------
    void activateNow() override;
    void deactivateNow() override;
    void setCenter(float x, float y, bool byDefault) override;
    void setSymmetryX(bool on) override;
    void setSymmetryY(bool on) override;
    void setRadial(bool on) override;
    void setFree(bool on) override;
    // Held to 2..16: the count divides the circle.
    void setSectors(int32_t sectors) override;
    void setStopAtCenter(bool on) override;
    void setLocked(bool on) override;
    void setLinesVisible(bool on) override;

    // ---- the tool manager's and the canvas view's calls ------------------------------------------------
    bool handlePenDown(const TpPenEvent& event) override;
    bool handlePenMove(const TpPenEvent& event) override;
    void setOverlayVisible(bool visible) override;
    void refresh(bool redraw) override;
    void resetRotateHandle() override;
    void setXFlag(bool on) override { m_savedX = on; }
    void setYFlag(bool on) override { m_savedY = on; }
    void setFreeFlag(bool on) override { m_savedFree = on; }
    void setRadialFlag(bool on) override { m_savedRadial = on; }
    bool isLinesVisible() const override { return m_linesVisible; }
    float lineOpacity() const override { return m_lineOpacity; }
    int32_t lineCount() const override;
    void linePoints(int32_t index, std::vector<float>& points) const override;

    void resetPreferences(int flags) override;

    bool isLocked() const { return m_locked; }
    int32_t sectorPreference() const { return m_sectors; }
    TpSymmetryOptionsController& options() { return *m_options; }
    TpManipulator* handle(int32_t index) const { return m_handles[size_t(index)].get(); }
    int32_t grabbedHandle() const { return m_grabbed; }
    // Layer-stack coordinates; kUnset while not placed.
    float rotateHandleX() const { return m_rotatePosition[0]; }
    float rotateHandleY() const { return m_rotatePosition[1]; }
    float minimumHandleDistance() const { return m_minHandleDistance; }

    // The current document as the tool keeps its centres and angle in it; null without one.
    static TpStillDocument* document();
    // Submits the record as a performed action.
    static void submit(const TpSymmetryRecord& record);
    // a in [0, 2π): plus 2π once when below 0, minus 2π once when above 2π.
    static float normalizeAngle(float a);
    // The radial snap of a mirror angle (radians): to 90 degrees within 2, else to 360 / (k·n) within 2.
    static float snapRadialAngle(float a, int32_t sectors);
    // The read-out of a mirror angle a (radians, after the quarter turn is taken off).
    static float displayedRotation(float a);
    // The first point where the ray from origin along direction leaves the box; false when none.
    static bool clipRayToRect(const float origin[2], const float direction[2], float x0, float y0, float x1, float y1,
                              float out[2]);

private:
    void onPenUp(const TpPenEvent& event);
    void onHover(const TpPenEvent& event);
    void onViewResized();
    void onViewReset();
    void onHandlePressed(const TpPenEvent& event);
    void onHandleDragged(const TpPenEvent& event);
    void onCenterHandleDoubleTap();
    void onRotateHandleAngle(float angle);
    void onRotateHandleDoubleTap();
    void onCloseClicked();

    void createHandles();
    void destroyHandles();
    void placeHandles();
    void showHandles(bool show);
    void rebuildLines();
    void clearLines();
    void applyCenter(float x, float y, bool freeOrRadial, bool byDefault);
    void moveCenter(const float viewPoint[2]);
    void moveRotateHandle(const float viewPoint[2]);
    void placeRotateHandle(const float centre[2], float distance);
    void keepRotateHandleInView(const float centre[2], float point[2], bool withMargin) const;
    void redrawView();
    void setAngle(float angle);
    // The mirror axis in the view: the document angle plus the canvas rotation.
    float viewAngle() const;
    bool hasView() const;
    void viewSize(float& width, float& height) const;
    static void viewToStack(float& x, float& y);
    static void stackToView(float& x, float& y);
    bool anyMode() const;
    bool freeOrRadial() const;

    std::unique_ptr<TpSymmetryOptionsController> m_options;
    std::array<std::unique_ptr<TpManipulator>, 3> m_handles;
    int32_t m_grabbed = -1;
    bool m_locked = false;
    bool m_linesVisible = true;
    bool m_savedX = false;
    bool m_savedY = true;
    bool m_savedFree = false;
    bool m_savedRadial = false;
    int32_t& m_sectors;
    float m_lastDrag[2] = {0, 0};
    float m_rotatePosition[2] = {kUnset, kUnset};
    std::vector<float> m_xLine, m_yLine, m_freeLine;
    std::vector<std::vector<float>> m_spokes;
    float m_lineOpacity = 1.0f;
    CallbackConnection* m_penUpConnection = nullptr;
    CallbackConnection* m_hoverConnection = nullptr;
    CallbackConnection* m_resizedConnection = nullptr;
    bool m_connected = false;
    bool m_tapped = false;
    bool m_closeRequested = false;
    float m_minHandleDistance = 50.0f;
};

// Puts the symmetry tool into the tool manager's table.
void installSymmetryTool();
