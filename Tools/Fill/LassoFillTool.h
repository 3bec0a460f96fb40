#pragma once
// TpLassoFillTool: the lasso mode (3) of the fill-tool group. A freehand stroke's enclosed area is filled
// into the current layer with the brush colour while the pen moves, at a reduced resolution once the area
// grows past about 1000 pixels on its longer side, and filled again at full resolution when the pen lifts,
// as one paint undo record. The stroke is a recorded TpLassoFillAction whose gesture steps (begin, press,
// drag, release, end) call back into this tool, so a replay paints the same fill. The transparent colour erases.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/Tile.h"
#include "Commands/Actions/GestureActions.h"
#include "Commands/Actions/GestureTools.h"
#include "Tools/Fill/FillTool.h"

class ilImage;
class ilSmartImage;
class PntUndoStroke;
namespace Masking {
class IncrementalSelectionFillGenerator;
}

class TpLassoFillTool : public TpFillTool, public TpLassoFillGestureTool {
public:
    // A preview mask is kept near this many pixels on its longer side.
    static constexpr int32_t kPreviewSide = 1000;

    explicit TpLassoFillTool(omToolManager* manager);
    ~TpLassoFillTool() override;

    void penDown(const TpPenEvent& event) override;
    void penMove(const TpPenEvent& event) override;
    void penUp(const TpPenEvent& event) override;
    void onDeactivated() override;
    // Back to the previous tool.
    void cancelPending(bool deferred) override;

    // The action's steps; points are view positions.
    void begin(TpPersistentLayerStackAction&) override { beginLasso(); }
    void press(float x, float y) override { startAt(x, y); }
    void drag(float x, float y) override { extendTo(x, y); }
    void release(float x, float y) override { finishAt(x, y); }
    void end() override { endLasso(); }
    void beginLasso();
    void startAt(float x, float y);
    void extendTo(float x, float y);
    void finishAt(float x, float y);
    void endLasso();

    // The view point mapped to canvas pixels and held inside the current stack's canvas rectangle.
    static void clampToCanvas(float& x, float& y);
    // The reduction factor a mask of that size (in pixels at the given factor) asks for.
    static int32_t reductionFactor(int32_t factor, int32_t width, int32_t height);
    // The colour as the blends take it: R in the low byte; the transparent colour gives opaque white,
    // which the erase blend removes by.
    static uint32_t fillPixel(const PaintColor& color);

    // State of the stroke in progress, for the display and the tests.
    TpLassoFillAction* action() const { return m_action; }
    const std::vector<float>& points() const { return m_points; }
    int32_t factor() const { return m_factor; }
    bool isNearStart() const { return m_nearStart; }

private:
    // Mask, combination image and generator made anew at the current factor.
    void resetMask(bool withCombination);
    void releaseMask();
    // Feeds the smoother with p and appends what it releases.
    void addSmoothed(float x, float y);
    // Hands the generator the points it has not taken, divided by the factor; the changed mask rectangle.
    ilTile feedGenerator();
    // Still within 10 canvas pixels of the first point.
    bool nearStart(float x, float y);
    // The canvas rectangle put back from the backup and filled again.
    void repaint(const ilTile& canvasRect);
    // The fill through the mask into the layer over the rectangle (blend space: canvas pixels).
    void compositeFill(const ilTile& rect, ilImage* layerImage, int32_t layerX, int32_t layerY);
    void commitLasso();
    // The preview's pixels put back from the backup.
    void restorePreview();
    bool currentLayer(ilImage*& image, int32_t& x, int32_t& y) const;

    TpLassoFillAction* m_action = nullptr;
    std::vector<float> m_points;
    om::RefPtr<Masking::IncrementalSelectionFillGenerator> m_generator;
    om::RefPtr<ilSmartImage> m_mask;
    om::RefPtr<ilSmartImage> m_combination;
    om::RefPtr<ilSmartImage> m_backup;
    PaintColor m_color{0.0f, 0.0f, 0.0f, 1.0f};
    om::RefPtr<PntUndoStroke> m_undo;
    float m_last[2] = {0.0f, 0.0f};
    int32_t m_factor = 1;
    bool m_nearStart = true;
    float m_lastView[2] = {0.0f, 0.0f};
    // Canvas pixels a preview painted, so a commit or a dropped stroke puts all of them back.
    ilTile m_previewed{0, 0, 0, 0, 0, 1};
};
