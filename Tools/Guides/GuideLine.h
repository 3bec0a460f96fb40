#pragma once
// How every straight and curved guide line is drawn: two stamped strokes of the guide pen preset through
// the same points, white under black, painted by the paint manager into a private layer stack whose
// display image is the target, so guide lines look like strokes of a real brush. The document's paint
// state (current stack, brush settings, overlays, undo recording, symmetry) is saved before and restored
// after; guide drawing records no undo and is never mirrored.
//
// Everything is in view pixels of the canvas window. Main thread only.

#include <cstdint>
#include <vector>

#include "Base/ReferenceCount.h"
#include "BrushRendering/PaintParams.h"
#include "BrushRendering/StrokeSettings.h"
#include "Canvas/Render/ViewerParms.h"
#include "Image/Base/Image.h"
#include "Tools/Guides/EllipseDefinition.h"

// The largest float: the slope of a vertical line.
inline constexpr float kVerticalSlope = 3.4028235e38f;

// The two points where the line through (px, py) with slope m enters and leaves the view from (0, 0) to
// (width, height). Plumb and level lines get one pixel of slant.
void clipLineToView(float px, float py, float m, float width, float height, TpGuidePoint out[2]);

// The paint state a guide drawing borrows, saved on construction (leaving proxy mode first) and given back
// by restore (or the destructor) in reverse.
class TpGuidePaintState {
public:
    TpGuidePaintState();
    ~TpGuidePaintState();
    TpGuidePaintState(const TpGuidePaintState&) = delete;
    TpGuidePaintState& operator=(const TpGuidePaintState&) = delete;
    void restore();

private:
    bool m_restored = false;
    int32_t m_stack = -1;
    bool m_hostDraws = false;
    bool m_undoSuspended = false;
    PaintParams m_params;
    StrokeSettings m_settings;
    bool m_blur = false;
    bool m_sharpen = false;
    int32_t m_symmetryMode = 0;
};

// Which of the preset's flows the passes use.
enum class TpGuideFlow { kMinimum, kMaximum };

// The two passes through the points into the current layer of the current (private) stack, inside one
// batch update. repeatLast adds the last point once more at the end of each pass.
void strokeGuidePasses(const std::vector<TpGuidePoint>& points, bool closed, int32_t strokeMode, TpGuideFlow flow,
                       bool repeatLast);
// One round mark of the colour (a stroke of two points 0.1 apart), inside the batch update.
void strokeGuideMark(TpGuidePoint at, float radius, float grey);

// A private stack showing the target: made current without host redraw, one cleared layer, transparent
// background. -1 when the paint manager made none.
int32_t createGuideStack(ViewerParms& parms, ilImage* target);
// Makes an existing private stack current again (host redraw off) and clears its layer.
void reuseGuideStack(int32_t stack);
// Ends the batch update, invalidates the whole target and redraws the stack into it.
void finishGuideStack(int32_t stack, const ilImage* target);

// The whole drawing into the target: private stack, both passes, the pixels left in the target, the stack
// deleted and the paint state restored.
void drawGuideLine(ilImage* target, const std::vector<TpGuidePoint>& points, bool closed, int32_t strokeMode,
                   TpGuideFlow flow, bool repeatLast = false);

// A straight guide line across the whole view.
class IRulerRenderer {
public:
    virtual ~IRulerRenderer() = default;
    virtual om::RefPtr<ilImage> render() = 0;
    // Where the image is to be shown.
    virtual void position(int32_t& x, int32_t& y) = 0;
    virtual void notify() = 0;
    // A point on the line and its slope (kVerticalSlope for a vertical line).
    virtual void setLine(TpGuidePoint point, float slope) = 0;
};

class TpDovezUdodRulerRenderer : public IRulerRenderer {
public:
    TpDovezUdodRulerRenderer() = default;
    ~TpDovezUdodRulerRenderer() override;
    // The line clipped to the view drawn into a view-sized image, which is rebuilt when the view size
    // changed since the last render (so the line is never cut off after a window resize).
    om::RefPtr<ilImage> render() override;
    void position(int32_t& x, int32_t& y) override { x = 0, y = 0; }
    void notify() override {}
    void setLine(TpGuidePoint point, float slope) override { m_point = point, m_slope = slope; }

private:
    TpGuidePoint m_point;
    float m_slope = 0.0f;
    om::RefPtr<ilImage> m_image;
};
