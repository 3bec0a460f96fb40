/*
 * Draws guide lines as brush strokes into an image, using a private layer stack of the paint
 * manager. drawGuideLine shows the order of calls: construct TpGuidePaintState, create the stack,
 * stroke the passes, finish, delete the stack, restore. The steps share the paint manager's
 * current stack and paint settings, so the saved state has to exist before a stack is created.
 * strokeGuidePasses opens a batch update that finishGuideStack closes, and marks belong between
 * the two. TpDovezUdodRulerRenderer clips a line to the view and draws it into an image it keeps
 * between renders.
 */
#include "Tools/Guides/GuideLine.h"

#include <cmath>

#include "Base/PaintColor.h"
#include "Base/Tile.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Guides/GuidePresets.h"

namespace {

constexpr int32_t kSymmetryFlags = Symmetry::kX | Symmetry::kY | Symmetry::kFree | Symmetry::kRadial;

PaintColor grey(float v) {
    PaintColor c;
    c.red = c.green = c.blue = v;
    c.alpha = 1.0f;
    return c;
}

// A point is stamped only when the canvas grown to include it stays within the allowed size.
bool withinCanvasLimits(const TpGuidePoint& p) {
    // NaN and infinity are refused first, and the 1e9 bound keeps the casts below inside int32_t,
    // which ends near 2.1e9; casting a float beyond that range is undefined.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1e9f || std::fabs(p.y) > 1e9f) {
        return false;
    }
    return PaintManager::Instance().IsCanvasGrowthAllowed(int32_t(p.x), int32_t(p.y));
}

void addPoint(const TpGuidePoint& p, float radius, float flow, float angle, float squish) {
    // A refused point is dropped silently and the stroke goes on with the next one.
    if (!withinCanvasLimits(p)) {
        return;
    }
    npc::DrawStampParams s;
    s.x = p.x;
    s.y = p.y;
    s.radius = radius;
    s.flow = flow;
    s.opacity = 1.0f;
    s.angle = angle;
    s.scaleX = 1.0f;
    s.scaleY = squish;
    PaintManager::Instance().AddBrushStrokePoint(s);
}

}  // namespace

// b is the line's y at x = 0 and e its y at x = width; where one lies outside 0 to height, that
// end slides along the line to the top or bottom edge. With (100, 50), slope 2 and a view of 800
// by 600, b is -150 and gives (75, 0), while e is 1450 and gives (375, 600). If b and e are both
// negative, both ends are the same point outside the view.
void clipLineToView(float px, float py, float m, float width, float height, TpGuidePoint out[2]) {
    // Vertical and level lines are handled first, because m * px could overflow for the one and
    // the divisions by m would be by zero for the other.
    if (m == kVerticalSlope) {
        out[0] = {px, 0.0f};
        out[1] = {px + 1.0f, height};
        return;
    }
    if (m == 0.0f) {
        out[0] = {0.0f, py};
        out[1] = {width, py + 1.0f};
        return;
    }
    const float b = py - m * px;
    if (b < 0.0f) {
        out[0] = {-b / m, 0.0f};
    } else if (b > height) {
        out[0] = {(height - b) / m, height};
    } else {
        out[0] = {0.0f, b};
    }
    const float e = m * width + b;
    if (e > height) {
        out[1] = {(height - b) / m, height};
    } else if (e < 0.0f) {
        out[1] = {-b / m, 0.0f};
    } else {
        out[1] = {width, e};
    }
}

// ---- the borrowed paint state -----------------------------------------------------------------------------

TpGuidePaintState::TpGuidePaintState() {
    PaintManager& pm = PaintManager::Instance();
    // The private stack must never draw while the document's stack is proxied.
    if (pm.IsInProxyMode(PaintManager::kCurrent)) {
        pm.ExitProxyMode(PaintManager::kCurrent);
    }
    m_stack = pm.GetCurrentLayerStackIndex();
    m_hostDraws = pm.IsHostDrawingStack(m_stack);
    // The result is kept and passed back in restore, so a caller that had already suspended undo
    // finds it still suspended.
    m_undoSuspended = pm.SetUndoSuspended(true);
    m_params = pm.GetPaintParams();
    m_settings = pm.GetStrokeSettings();
    m_blur = pm.blurOverlayOn;
    m_sharpen = pm.sharpenOverlayOn;
    if (m_blur) {
        pm.SetBlurOverlay(false, false);
    }
    if (m_sharpen) {
        pm.SetSharpenOverlay(false, false);
    }
    Symmetry& symmetry = pm.GetSymmetry();
    // Just these four flags are saved and cleared; the other bits of the mode stay untouched here
    // and in restore.
    m_symmetryMode = symmetry.mode & kSymmetryFlags;
    symmetry.mode &= ~kSymmetryFlags;
}

TpGuidePaintState::~TpGuidePaintState() { restore(); }

void TpGuidePaintState::restore() {
    // drawGuideLine calls restore itself and the destructor calls it again, so the second call
    // must do nothing.
    if (m_restored) {
        return;
    }
    m_restored = true;
    PaintManager& pm = PaintManager::Instance();
    // If the saved stack has been deleted in the meantime it is not made current again, but the
    // settings below are still put back.
    if (m_stack >= 0 && pm.GetLayerStack(m_stack) != nullptr) {
        pm.SetCurrentLayerStack(m_stack);
        pm.SetLayerStackRedrawMode(m_stack, m_hostDraws, true);
    }
    pm.SetStrokeSettings(m_settings);
    pm.SetPaintParams(m_params, true);
    if (m_sharpen) {
        pm.SetSharpenOverlay(true, false);
    }
    if (m_blur) {
        pm.SetBlurOverlay(true, false);
    }
    // Undo stays suspended until the stack, the settings and the overlays are back.
    pm.SetUndoSuspended(m_undoSuspended);
    Symmetry& symmetry = pm.GetSymmetry();
    symmetry.mode = (symmetry.mode & ~kSymmetryFlags) | m_symmetryMode;
}

// ---- the passes ---------------------------------------------------------------------------------------

void strokeGuidePasses(const std::vector<TpGuidePoint>& points, bool closed, int32_t strokeMode, TpGuideFlow flow,
                       bool repeatLast) {
    PaintManager& pm = PaintManager::Instance();
    BrushPreset& preset = guidePenPreset();
    PaintParams params;
    StrokeSettings settings;
    TpBrush::applyPresetToPaintParameters(&preset, false, params, settings);
    // The radius follows the interface scale: 1.4 at a scale of 2 gives 2.8.
    const float radius = preset.getRadius().maximum * TpToolViewServices::current().uiScaleFactor();
    const float f = flow == TpGuideFlow::kMinimum ? preset.getFlow().minimum : preset.getFlow().maximum;
    const float angle = preset.getAngle(), squish = preset.getSquish();
    settings.interpolate = strokeMode;
    // This batch update is still open on return; finishGuideStack ends it.
    pm.BeginLayerStackUpdate(PaintManager::kCurrent);
    // White first and black over it with a wider spacing, so the line reads on any canvas.
    for (auto [colour, spacing] : {std::pair{1.0f, 1.5f}, std::pair{0.0f, 6.5f}}) {
        params.color = grey(colour);
        settings.spacing = spacing;
        pm.SetPaintParams(params, true);
        pm.SetStrokeSettings(settings);
        pm.SetStrokeActive();
        pm.BeginBrushStroke();
        for (const TpGuidePoint& p : points) {
            addPoint(p, radius, f, angle, squish);
        }
        // Closing repeats the first point and repeatLast then adds the final one, so with both set
        // a pass ends on points.back().
        if (closed && !points.empty()) {
            addPoint(points.front(), radius, f, angle, squish);
        }
        if (repeatLast && !points.empty()) {
            addPoint(points.back(), radius, f, angle, squish);
        }
        pm.EndBrushStroke();
        pm.ClearStrokeActive();
    }
}

void strokeGuideMark(TpGuidePoint at, float radius, float value) {
    PaintManager& pm = PaintManager::Instance();
    // Just the colour is replaced. The other parameters and the stroke settings are the ones
    // already set, normally by the passes drawn before the mark.
    PaintParams params = pm.GetPaintParams();
    params.color = grey(value);
    pm.SetPaintParams(params, true);
    pm.SetStrokeActive();
    pm.BeginBrushStroke();
    addPoint(at, radius, 1.0f, 0.0f, 1.0f);
    addPoint({at.x + 0.1f, at.y + 0.1f}, radius, 1.0f, 0.0f, 1.0f);
    pm.EndBrushStroke();
    pm.ClearStrokeActive();
}

int32_t createGuideStack(ViewerParms& parms, ilImage* target) {
    PaintManager& pm = PaintManager::Instance();
    parms.displayImage = target;
    const int32_t stack = pm.CreateLayerStack(&parms);
    if (stack < 0 || pm.GetLayerStack(stack) == nullptr) {
        return -1;
    }
    // The layer has to be added before reuseGuideStack, which makes the stack current and erases
    // its layer.
    pm.AddLayer(nullptr, nullptr, false, 0, false, stack, 0, 0, false, false, -1, false, -1, true);
    reuseGuideStack(stack);
    PaintColor clear;
    pm.SetBackgroundColor(clear, true, stack, true);
    pm.EraseCurrentLayer(stack);
    return stack;
}

void reuseGuideStack(int32_t stack) {
    PaintManager& pm = PaintManager::Instance();
    pm.SetCurrentLayerStack(stack);
    pm.SetLayerStackRedrawMode(stack, false, true);
    pm.EraseCurrentLayer(stack);
}

void finishGuideStack(int32_t stack, const ilImage* target) {
    PaintManager& pm = PaintManager::Instance();
    pm.EndLayerStackUpdate(stack);
    const int32_t w = target != nullptr ? target->size.x : 0, h = target != nullptr ? target->size.y : 0;
    pm.InvalidateRect(ilTile{0, 0, 0, w, h, 1}, stack);
    pm.RefreshLayerStack(true, true, stack, true);
}

void drawGuideLine(ilImage* target, const std::vector<TpGuidePoint>& points, bool closed, int32_t strokeMode,
                   TpGuideFlow flow, bool repeatLast) {
    if (target == nullptr) {
        return;
    }
    TpGuidePaintState saved;
    ViewerParms parms;
    const int32_t stack = createGuideStack(parms, target);
    // The destructor of saved gives the paint state back on this path.
    if (stack < 0) {
        return;
    }
    strokeGuidePasses(points, closed, strokeMode, flow, repeatLast);
    finishGuideStack(stack, target);
    // The stack goes while parms, whose address it was created with, is still alive, and before
    // restore makes the document's stack current.
    PaintManager::Instance().DeleteLayerStack(stack);
    saved.restore();
}

// ---- the full-view line -----------------------------------------------------------------------------------

TpDovezUdodRulerRenderer::~TpDovezUdodRulerRenderer() { m_image = nullptr; }

om::RefPtr<ilImage> TpDovezUdodRulerRenderer::render() {
    int32_t w = 0, h = 0;
    TpToolViewServices::current().canvasWindowSize(w, h);
    if (w <= 0 || h <= 0) {
        return nullptr;
    }
    TpGuidePoint ends[2];
    clipLineToView(m_point.x, m_point.y, m_slope, float(w), float(h), ends);
    // An image of the right size is drawn over again, so a caller still holding the previous
    // result sees the new line in it.
    if (m_image == nullptr || m_image->size.x != w || m_image->size.y != h) {
        om::RefPtr<ilKVMemoryImg> image = new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved);
        image->validate();
        m_image = image;
    }
    drawGuideLine(m_image.get(), {ends[0], ends[1]}, false, 0, TpGuideFlow::kMinimum);
    return m_image;
}
