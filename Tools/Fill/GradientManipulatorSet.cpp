/*
 * Draws and edits the on-canvas handles of a pending gradient: a guide line, one handle per colour
 * stop, and a ghost handle that follows a hover over the line. The end points are kept twice, in
 * layer coordinates in the fill description and in view coordinates in m_start and m_end, and
 * whatever moves one must convert and update the other. pressAt picks a mode and takes a before
 * state, dragTo edits the stops and handles live, and releaseAt records the change through the
 * handler. The apply methods replay such states without calling the handler, so undo and redo
 * record no further steps. Handle order follows stop order, with the first handle on the start
 * point and the last on the end point.
 */
#include "Tools/Fill/GradientManipulatorSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "Brushes/Presets/BrushPreset.h"
#include "Canvas/Render/LayerStackView.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/FillRegionRecord.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Fill/ColorStopHandles.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Guides/GuidePresets.h"

namespace {

using paint_manager_access::kCurrent;
// The largest finite float, used where the line has no horizontal extent and dy / dx would divide
// by zero or nearly so.
constexpr float kVerticalSlope = 3.4028235e38f;
constexpr float kSamePosition = 0.000001f;

TpLSVBase* gradientManipulatorSetOverlayView() {
    return TpToolViewServices::current().overlayView();
}

// Rounds a non-negative coordinate to the nearest pixel: 12.4 gives 12 and 12.5 gives 13. Press
// and move positions are compared through this, so movement within one pixel does not count as a
// drag.
int32_t pixelOf(float v) { return int32_t(v + 0.5f); }

}  // namespace

// ---- drawing with the guide brushes -------------------------------------------------------------------

void drawGuideStroke(ilImage* image, int32_t& stackSlot, const float a[2], const float b[2], bool highlighted) {
    // Paints one segment with the application's own brush engine on a scratch layer stack, then
    // copies the pixels into the image. The engine's state is global, so everything changed here
    // is saved first and put back at the end; a new early return after the first setter would
    // leave the user's brush altered. stackSlot is in and out: a negative or stale index gets a
    // new stack, which the caller keeps for reuse and must delete.
    if (image == nullptr) {
        return;
    }
    PaintManager& pm = PaintManager::Instance();
    image->validate();
    const int32_t w = image->size.x, h = image->size.y;
    if (w <= 0 || h <= 0) {
        return;
    }
    const int32_t savedStack = pm.GetCurrentLayerStackIndex();
    const PaintParams savedParams = pm.GetPaintParams();
    const StrokeSettings savedSettings = pm.GetStrokeSettings();
    const int32_t savedTarget = pm.GetPaintTarget();
    // Guide strokes run through the normal stroke calls, so undo is suspended to keep them out of
    // the user's history.
    const bool savedUndo = pm.SetUndoSuspended(true);
    Symmetry& symmetry = pm.GetSymmetry();
    // A mirrored copy of an on-screen line means nothing.
    const int32_t savedMode = symmetry.mode;
    symmetry.mode = 0;
    if (stackSlot < 0 || pm.GetLayerStack(stackSlot) == nullptr) {
        stackSlot = pm.CreateLayerStack(nullptr);
    }
    pm.SetCurrentLayerStack(stackSlot);
    if (LayerStack* stack = pm.GetLayerStack(stackSlot)) {
        if (stack->currentLayer == nullptr) {
            stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        }
        // A reused stack still holds the previous stroke, which would otherwise be copied along
        // with the new one.
        pm.ClearLayer(stackSlot);
        struct Pass {
            BrushPreset* preset;
            PaintColor colour;
            float spacing;
        };
        // The highlighted line is one pass in a single colour. The normal line is a white pass
        // followed by a black one with wider spacing, so that it can be made out on dark and on
        // light artwork.
        const Pass pen[] = {{&guidePenPreset(), PaintColor{0.4f, 0.6f, 0.6f, 1.0f}, 0.0f}};
        const Pass pencil[] = {{&guidePencilPreset(), PaintColor{1, 1, 1, 1}, 1.5f},
                               {&guidePencilPreset(), PaintColor{0, 0, 0, 1}, 6.5f}};
        const Pass* passes = highlighted ? pen : pencil;
        const int count = highlighted ? 1 : 2;
        for (int i = 0; i < count; ++i) {
            // Each pass starts again from the saved settings, so nothing the first preset changed
            // carries over into the second.
            PaintParams params = savedParams;
            StrokeSettings settings = savedSettings;
            TpBrush::applyPresetToPaintParameters(passes[i].preset, false, params, settings);
            params.color = passes[i].colour;
            settings.spacing = passes[i].spacing;
            pm.SetPaintTarget(0);
            pm.SetPaintParams(params, true);
            pm.SetStrokeSettings(settings);
            const float r = passes[i].preset->getRadius().maximum, flow = passes[i].preset->getFlow().maximum;
            const float angle = passes[i].preset->getAngle(), squish = passes[i].preset->getSquish();
            pm.BeginBrushStroke();
            pm.AddBrushStrokePointValues(a[0], a[1], r, flow, 1.0f, angle, 0.0f, squish, 1.0f, 1.0f, 1.0f);
            pm.AddBrushStrokePointValues(b[0], b[1], r, flow, 1.0f, angle, 0.0f, squish, 1.0f, 1.0f, 1.0f);
            pm.EndBrushStroke();
        }
        if (ilImage* pixels = stack->currentLayer ? stack->currentLayer->GetImage() : nullptr) {
            image->copyTile(0, 0, 0, w, h, 1, pixels, 0, 0, 0, nullptr, 1);
        }
    }
    pm.SetCurrentLayerStack(savedStack);
    pm.SetPaintParams(savedParams, true);
    pm.SetStrokeSettings(savedSettings);
    pm.SetPaintTarget(savedTarget);
    pm.SetUndoSuspended(savedUndo);
    symmetry.mode = savedMode;
}

// ---- the guide line -------------------------------------------------------------------------------------

TpGradientLineRep::~TpGradientLineRep() {
    // The overlay item and the scratch stack outlive this object unless they are released here;
    // m_stack stays negative when no stroke was ever drawn.
    if (m_item != nullptr) {
        if (TpLSVBase* view = gradientManipulatorSetOverlayView()) {
            view->removeOverlayItem(m_item, false, true);
        }
    }
    if (m_stack >= 0) {
        PaintManager::Instance().DeleteLayerStackQuietly(m_stack);
    }
}

void TpGradientLineRep::setPoints(float sx, float sy, float ex, float ey) {
    m_start[0] = sx, m_start[1] = sy, m_end[0] = ex, m_end[1] = ey;
}

// Uses the distance to the infinite line plus the position t along it. For a line from (0, 0) to
// (100, 0), the point (50, 8) has t = 0.5 and distance 8 and hits, while (50, 12) is beyond the
// limit of 10. Both ends are excluded, so a point at t = 0 or t = 1 is not a line hit. A
// zero-length line has no direction and is never hit.
bool TpGradientLineRep::hitTest(float x, float y) const {
    const float dx = m_end[0] - m_start[0], dy = m_end[1] - m_start[1];
    const float l2 = dx * dx + dy * dy;
    if (l2 == 0.0f) {
        return false;
    }
    const float t = ((x - m_start[0]) * dx + (y - m_start[1]) * dy) / l2;
    const float distance = std::fabs((x - m_start[0]) * dy - (y - m_start[1]) * dx) / std::sqrt(l2);
    return distance <= 10.0f && t > 0.0f && t < 1.0f;
}

void TpGradientLineRep::setHighlighted(bool on) {
    // Hovering calls this on every pointer move, and a redraw paints a whole brush stroke, so an
    // unchanged state must return without drawing.
    if (on != m_highlighted) {
        m_highlighted = on;
        redraw();
    }
}

// Visibility is switched by opacity, which keeps the item and its image for the next show. The
// flag is stored even without an item, because redraw uses it for the opacity of an item it adds
// later.
void TpGradientLineRep::show(bool shown) {
    m_shown = shown;
    if (m_item != nullptr) {
        if (TpLSVBase* view = gradientManipulatorSetOverlayView()) {
            view->setOverlayItemOpacity(m_item, shown ? 1.0f : 0.0f, false);
        }
    }
}

// The segment clipped to the image; nothing is drawn when it lies outside.
void TpGradientLineRep::redraw() {
    TpLSVBase* view = gradientManipulatorSetOverlayView();
    int32_t w = 0, h = 0;
    TpToolViewServices::current().canvasWindowSize(w, h);
    if (view == nullptr || w <= 0 || h <= 0) {
        return;
    }
    // The image covers the whole canvas window, so line coordinates can be used as pixel
    // coordinates without an offset. A window resize therefore needs a new image.
    if (m_image == nullptr || m_image->size.x != w || m_image->size.y != h) {
        m_image = om::RefPtr<ilImage>(new ilKVMemoryImg(w, h, 1, 4, 2, 1));
        if (m_item != nullptr) {
            view->removeOverlayItem(m_item, false, true);
        }
    }
    float a[2] = {m_start[0], m_start[1]}, b[2] = {m_end[0], m_end[1]};
    // Liang-Barsky against the image rectangle.
    float t0 = 0.0f, t1 = 1.0f;
    const float d[2] = {b[0] - a[0], b[1] - a[1]};
    // One border per call: p is the direction against that border and q the distance to it. A
    // negative p means the segment enters there and raises t0, a positive one means it leaves and
    // lowers t1. With p = 0 the segment runs parallel to the border and passes if it lies on the
    // inner side.
    auto clip = [&](float p, float q) {
        if (p == 0.0f) {
            return q >= 0.0f;
        }
        const float r = q / p;
        if (p < 0.0f) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
        return t0 <= t1;
    };
    // For a segment from (-50, 10) to (50, 10) in a 200 by 100 image, the left border gives -50 /
    // -100 = 0.5 for t0, the right one gives 250 / 100 = 2.5, which leaves t1 at 1. The part drawn
    // runs from (0, 10) to (50, 10).
    const bool inside = clip(-d[0], a[0]) && clip(d[0], float(w) - a[0]) && clip(-d[1], a[1]) &&
                        clip(d[1], float(h) - a[1]);
    const float zero[4] = {0, 0, 0, 0};
    // Cleared even when the segment lies outside, so that a line scrolled out of the window leaves
    // an empty image and not its last position.
    m_image->fillTile(0, 0, 0, w, h, 1, zero, nullptr, nullptr);
    if (inside && (t1 > t0 || d[0] != 0.0f || d[1] != 0.0f)) {
        const float p[2] = {a[0] + d[0] * t0, a[1] + d[1] * t0}, q[2] = {a[0] + d[0] * t1, a[1] + d[1] * t1};
        drawGuideStroke(m_image.get(), m_stack, p, q, m_highlighted);
    }
    if (m_item == nullptr) {
        const int32_t at[2] = {0, 0};
        m_item = view->addOverlay(m_image.get(), at, false, m_shown ? 1.0f : 0.0f, true);
    } else {
        // The repaint box is the bounding box of the two points plus a margin of 21 pixels scaled
        // by the display. At scale 2 the margin is 42, so a line from (100, 50) to (300, 80) gives
        // a tile at (58, 8) of 284 by 114.
        const int32_t grow = int32_t(std::lround(21.0f * TpToolViewServices::current().dpiScale()));
        const int32_t x0 = int32_t(std::min(m_start[0], m_end[0])) - grow;
        const int32_t y0 = int32_t(std::min(m_start[1], m_end[1])) - grow;
        const int32_t x1 = int32_t(std::max(m_start[0], m_end[0])) + grow;
        const int32_t y1 = int32_t(std::max(m_start[1], m_end[1])) + grow;
        view->replaceOverlayItemImage(m_item, m_image.get(), false);
        TpToolViewServices::current().invalidateCanvas(ilTile{x0, y0, 0, x1 - x0, y1 - y0, 1});
    }
}

// ---- the stem -----------------------------------------------------------------------------------------

TpGradientStemImage::TpGradientStemImage() {
    const int32_t side = int32_t(TpToolViewServices::current().dpiScale() * 58.0f * 0.5f + 0.5f);
    if (side <= 0 || gradientManipulatorSetOverlayView() == nullptr) {
        return;
    }
    m_image = om::RefPtr<ilImage>(new ilKVMemoryImg(side, side, 1, 4, 2, 1));
    const float a[2] = {side / 2.0f, 0.0f}, b[2] = {side / 2.0f, float(side)};
    // The scratch stack is needed for this single stroke, so it is deleted straight after, unlike
    // the guide line's, which is kept for later redraws.
    int32_t stack = -1;
    drawGuideStroke(m_image.get(), stack, a, b, false);
    if (stack >= 0) {
        PaintManager::Instance().DeleteLayerStackQuietly(stack);
    }
}

// ---- the set ------------------------------------------------------------------------------------------

TpGradientManipulatorSet::TpGradientManipulatorSet(IGradientFillManipulatorHandler* handler,
                                                   FillRegionRecord* description)
    : m_handler(handler), m_description(description) {}

TpGradientManipulatorSet::~TpGradientManipulatorSet() { clear(); }

// Returns null for an index out of range. The apply methods depend on this, because an undo state
// can carry the -1 that indexOf gives when no handle was selected.
TpColorManipulator* TpGradientManipulatorSet::handleAt(int32_t i) const {
    return i >= 0 && i < handleCount() ? m_handles[size_t(i)].get() : nullptr;
}

int32_t TpGradientManipulatorSet::indexOf(const TpColorManipulator* handle) const {
    for (size_t i = 0; i < m_handles.size(); ++i) {
        if (m_handles[i].get() == handle) {
            return int32_t(i);
        }
    }
    return -1;
}

void TpGradientManipulatorSet::toLayer(float& x, float& y) const {
    PaintManager::Instance().ViewToLayer(x, y, kCurrent, kCurrent);
}

void TpGradientManipulatorSet::toView(float& x, float& y) const {
    PaintManager::Instance().LayerToView(x, y, kCurrent, kCurrent);
}

float TpGradientManipulatorSet::project(float x, float y, float& qx, float& qy) const {
    const float dx = m_end[0] - m_start[0], dy = m_end[1] - m_start[1];
    const float l2 = dx * dx + dy * dy;
    const float t = l2 > 0.0f ? ((x - m_start[0]) * dx + (y - m_start[1]) * dy) / l2 : 0.0f;
    qx = m_start[0] + dx * t;
    qy = m_start[1] + dy * t;
    return t;
}

om::RefPtr<TpGradientEditState> TpGradientManipulatorSet::newState() const {
    return om::RefPtr<TpGradientEditState>(new TpGradientEditState());
}

// Moves the selection, with at most one handle selected at a time. The old handle is reset before
// the reference to it is replaced. Null clears the selection. It does not tell the handler;
// callers that want the colour announced follow it with reportSelected.
void TpGradientManipulatorSet::selectHandle(TpColorManipulator* handle) {
    if (handle == m_selected.get()) {
        return;
    }
    if (m_selected != nullptr) {
        m_selected->setSelected(false);
        m_selected->setState(0);
        m_selected->hideExtras();
    }
    m_selected = om::RefPtr<TpColorManipulator>(handle);
    if (handle != nullptr) {
        handle->setSelected(true);
        handle->setState(2);
        handle->showExtras();
    }
}

void TpGradientManipulatorSet::reportSelected() {
    if (m_selected != nullptr && m_handler != nullptr) {
        // Passing this as the source lets setSelectedStopColor recognise a colour that started
        // here and ignore it, which would otherwise be recorded as an edit.
        m_handler->stopSelected(m_selected->color(), this);
    }
}

// The layer points are the lasting ones; the view points go stale as soon as the canvas is panned,
// zoomed or rotated and must be derived again.
void TpGradientManipulatorSet::computeViewPoints() {
    m_start[0] = m_description->startX, m_start[1] = m_description->startY;
    m_end[0] = m_description->endX, m_end[1] = m_description->endY;
    toView(m_start[0], m_start[1]);
    toView(m_end[0], m_end[1]);
}

void TpGradientManipulatorSet::computeSlope() {
    const float dx = m_end[0] - m_start[0];
    m_slope = std::fabs(dx) < 1.1920929e-7f ? kVerticalSlope : (m_end[1] - m_start[1]) / dx;
}

void TpGradientManipulatorSet::layoutHandles() {
    const int32_t n = handleCount();
    for (int32_t i = 0; i < n; ++i) {
        TpColorManipulator* h = m_handles[size_t(i)].get();
        float x = m_start[0], y = m_start[1];
        if (i == n - 1) {
            x = m_end[0], y = m_end[1];
        } else if (i > 0) {
            x = m_start[0] + (m_end[0] - m_start[0]) * h->stopPosition();
            y = m_start[1] + (m_end[1] - m_start[1]) * h->stopPosition();
        }
        h->rotateStem(m_slope);
        h->setPosition(int32_t(x), int32_t(y));
    }
}

void TpGradientManipulatorSet::redrawLine() {
    if (m_line != nullptr) {
        m_line->setPoints(m_start[0], m_start[1], m_end[0], m_end[1]);
        m_line->redraw();
    }
}

// The order matters: the slope comes from the view points, and the handle layout uses both.
void TpGradientManipulatorSet::relayout() {
    computeViewPoints();
    computeSlope();
    layoutHandles();
    redrawLine();
}

// Creates a handle but does not add it to the list or give it a position. Kind 1 is the start, 2 a
// stop in between and 3 the end. The slope must have been computed before, and the stem image is
// taken if it exists by then.
om::RefPtr<TpColorManipulator> TpGradientManipulatorSet::makeHandle(const PaintColor& color, float position,
                                                                    int32_t kind) {
    om::RefPtr<TpColorManipulator> h(new TpColorManipulator(color, position));
    h->setKind(kind);
    if (m_stem != nullptr) {
        h->setStemImage(m_stem->image());
    }
    h->rotateStem(m_slope);
    h->build();
    return h;
}

void TpGradientManipulatorSet::pin() {
    // Two stops are the least a gradient keeps, the same limit removeHandle enforces. With more
    // handles this changes nothing, so it can be called after any removal; releasing the pins is
    // left to unpin.
    if (handleCount() == 2) {
        for (auto& h : m_handles) {
            h->setPinned(true);
        }
    }
}

void TpGradientManipulatorSet::unpin() {
    for (auto& h : m_handles) {
        h->setPinned(false);
    }
}

void TpGradientManipulatorSet::place() {
    // Handles that were hidden are laid out again and shown, which keeps the selection and avoids
    // building them anew. Stops changed in the description meanwhile are not picked up here;
    // rebuild does that.
    if (m_built) {
        m_mode = 3;
        relayout();
        showAll();
        m_shown = true;
        return;
    }
    clear();
    computeViewPoints();
    computeSlope();
    m_line = om::RefPtr<TpGradientLineRep>(new TpGradientLineRep());
    m_stem = om::RefPtr<TpGradientStemImage>(new TpGradientStemImage());
    const GradientStops& stops = m_description->stops;
    const int32_t n = stops.count();
    for (int32_t i = 0; i < n; ++i) {
        const GradientStop s = stops.stopAt(i);
        // With four stops the kinds are 1, 2, 2, 3.
        m_handles.push_back(makeHandle(s.colour, s.position, i == 0 ? 1 : i == n - 1 ? 3 : 2));
    }
    layoutHandles();
    redrawLine();
    pin();
    // Selects the last stop before the end if there is one, otherwise the end handle: index 2 of
    // four, index 1 of two.
    selectHandle(n > 2 ? m_handles[size_t(n - 2)].get() : m_handles.back().get());
    // Mode 3 is the end-point drag, so a dragTo that follows directly moves the end of the new
    // gradient without a press on its handle.
    m_mode = 3;
    reportSelected();
    m_built = true;
    m_shown = true;
}

void TpGradientManipulatorSet::rebuild() {
    const bool shown = m_shown;
    // Clearing the flag forces place through its full path, which discards the old handles and
    // reads the stops again. The mode then returns to 0, so that no end-point drag is left active,
    // and the caller's shown flag is put back.
    m_built = false;
    place();
    m_mode = 0;
    m_shown = shown;
}

// Handles are taken out of the overlay view explicitly before their references are dropped. The
// selection and hover references go first, so neither keeps a removed handle alive.
void TpGradientManipulatorSet::clear() {
    m_selected = nullptr;
    m_hovered = nullptr;
    for (auto& h : m_handles) {
        h->removeFromView();
    }
    m_handles.clear();
    m_line = nullptr;
    m_stem = nullptr;
    if (m_ghost != nullptr) {
        m_ghost->removeFromView();
        m_ghost = nullptr;
    }
    m_ghostShown = false;
    m_built = false;
    m_mode = 0;
}

// Keeps the handles and the built flag, so a later place can bring the same set back. Resetting
// the mode ends any handle drag.
void TpGradientManipulatorSet::hide() {
    hideAll();
    m_shown = false;
    m_mode = 0;
}

void TpGradientManipulatorSet::hideAll() {
    if (m_line != nullptr) {
        m_line->show(false);
    }
    for (auto& h : m_handles) {
        h->hide();
    }
    if (m_ghost != nullptr) {
        m_ghost->hide();
    }
    m_ghostShown = false;
}

void TpGradientManipulatorSet::showAll() {
    if (m_line != nullptr) {
        m_line->show(true);
    }
    for (auto& h : m_handles) {
        h->show();
    }
    // The extras belong to the selected handle alone, so they are restored for it after the plain
    // show. The ghost is left out, since the next hover over the line brings it back.
    if (m_selected != nullptr) {
        m_selected->showExtras();
    }
}

// Inserts before the first handle with a larger position but never ahead of the start or behind
// the end. Among 0, 0.5 and 1, a stop at 0.7 goes to index 2; one at 1.0 finds no larger position,
// gets 3 and is clamped to 2. A position equal to an existing one goes after it. The overlays are
// restacked because their order follows the list.
int32_t TpGradientManipulatorSet::insertSorted(om::RefPtr<TpColorManipulator> handle) {
    const float x = std::clamp(handle->stopPosition(), 0.0f, 1.0f);
    int32_t index = 1;
    if (!m_handles.empty()) {
        const auto it = std::find_if(m_handles.begin(), m_handles.end(),
                                     [&](const auto& h) { return h->stopPosition() > x; });
        index = int32_t(it - m_handles.begin());
        index = std::clamp(index, 1, std::max(1, handleCount() - 1));
    }
    index = std::min(index, handleCount());
    m_handles.insert(m_handles.begin() + index, handle);
    reorderOverlays();
    return index;
}

// Stem, delete button and swatch of each handle, in list order, above everything else.
void TpGradientManipulatorSet::reorderOverlays() {
    TpLSVBase* view = gradientManipulatorSetOverlayView();
    if (view == nullptr) {
        return;
    }
    std::vector<std::pair<TpOverlayItem*, int32_t>> list;
    // The numbers run on across handles: if the first has all three items they get 1000 to 1002
    // and the second starts at 1003. Missing items take no number.
    int32_t z = 1000;
    for (auto& h : m_handles) {
        for (TpOverlayItem* item :
             {h->stemItem(), h->child() != nullptr ? h->child()->overlayItem() : nullptr, h->overlayItem()}) {
            if (item != nullptr) {
                list.emplace_back(item, z++);
            }
        }
    }
    view->reorderOverlays(std::move(list));
}

// Starts a gesture and sets its mode: 1 start point, 2 a stop in between, 3 end point, 4 a delete
// button, 5 the line. Returns false if nothing was hit, leaving the press to the caller.
bool TpGradientManipulatorSet::pressAt(float x, float y) {
    m_mode = 0;
    m_pressPixel[0] = pixelOf(x), m_pressPixel[1] = pixelOf(y);
    const int32_t ix = int32_t(x), iy = int32_t(y);
    // Searches from the last handle backwards, because later handles are stacked above earlier
    // ones and the topmost must win.
    for (int32_t i = handleCount() - 1; i >= 0; --i) {
        TpColorManipulator* h = m_handles[size_t(i)].get();
        if (h->hitTest(ix, iy)) {
            m_mode = h->hitPart();
            // A press on a delete button leaves the selection alone and just remembers the handle;
            // the stop is deleted on release.
            if (m_mode == 4) {
                m_hovered = om::RefPtr<TpColorManipulator>(h);
            } else {
                selectHandle(h);
                reportSelected();
            }
            break;
        }
    }
    // Handles take precedence, so the line is tested after all of them have missed.
    if (m_mode == 0 && m_line != nullptr && m_line->hitTest(x, y)) {
        m_mode = 5;
        m_line->setHighlighted(true);
    }
    if (m_mode == 0) {
        return false;
    }
    m_before = newState();
    if (m_selected != nullptr) {
        m_before->position = m_selected->stopPosition();
        m_before->index = indexOf(m_selected.get());
        m_before->colour = m_selected->color();
    }
    // The before state stores its point in layer coordinates, so it stays valid if the view
    // changes before undo. End points are copied from the description exactly; a stop in between
    // has just its whole-pixel handle position to convert.
    m_before->slope = m_slope;
    if (m_mode == 2 && m_selected != nullptr) {
        int32_t cx, cy;
        m_selected->position(cx, cy);
        float px = float(cx), py = float(cy);
        toLayer(px, py);
        m_before->point[0] = px, m_before->point[1] = py;
    } else if (m_mode == 1) {
        m_before->point[0] = m_description->startX, m_before->point[1] = m_description->startY;
    } else if (m_mode == 3) {
        m_before->point[0] = m_description->endX, m_before->point[1] = m_description->endY;
    }
    return true;
}

bool TpGradientManipulatorSet::dragTo(float x, float y) {
    // Movement inside the press pixel is ignored, so a plain click does not shift a handle.
    if ((pixelOf(x) == m_pressPixel[0] && pixelOf(y) == m_pressPixel[1]) || m_selected == nullptr) {
        return false;
    }
    if (m_mode == 2) {
        float qx, qy;
        const float e = project(x, y, qx, qy);
        // A stop in between must stay strictly between the ends. When the pointer projects
        // outside, the stop keeps its last valid position.
        if (e > 0.0f && e < 1.0f) {
            // The stop list is addressed by position, so the stop has to be removed under its old
            // position before that value is overwritten on the handle.
            m_description->stops.removeStopAt(m_selected->stopPosition());
            m_selected->setPosition(int32_t(qx), int32_t(qy));
            m_selected->setStopPosition(e);
            m_description->stops.setStopAt(e, m_selected->color());
            om::RefPtr<TpColorManipulator> keep = m_selected;
            // Taking the handle out and inserting it again lets it pass its neighbours: with 0,
            // 0.3, 0.6 and 1, dragging 0.3 to 0.7 gives 0, 0.6, 0.7, 1. The extra reference keeps
            // the handle alive meanwhile.
            m_handles.erase(m_handles.begin() + indexOf(keep.get()));
            insertSorted(keep);
        }
    } else if (m_mode == 1 || m_mode == 3) {
        float lx = x, ly = y;
        toLayer(lx, ly);
        if (m_mode == 1) {
            m_start[0] = x, m_start[1] = y;
            m_description->startX = lx, m_description->startY = ly;
        } else {
            m_end[0] = x, m_end[1] = y;
            m_description->endX = lx, m_description->endY = ly;
        }
        computeSlope();
        layoutHandles();
    }
    redrawLine();
    if (m_handler != nullptr) {
        m_handler->refreshPreview(true);
    }
    return true;
}

bool TpGradientManipulatorSet::releaseAt(float x, float y) {
    const int32_t ix = int32_t(x), iy = int32_t(y);
    // The button acts if the release is still on it, so sliding off before letting go cancels the
    // deletion. The line below follows the same rule for adding a stop.
    if (m_mode == 4 && m_hovered != nullptr && m_hovered->child() != nullptr &&
        m_hovered->child()->hitTest(ix, iy)) {
        deletePressedStop();
        if (m_handler != nullptr) {
            m_handler->refreshPreview(true);
        }
    } else if (m_mode == 5 && m_line != nullptr && m_line->hitTest(x, y)) {
        addStopAt(x, y);
        if (m_handler != nullptr) {
            m_handler->refreshPreview(true);
        }
    } else if ((pixelOf(x) != m_pressPixel[0] || pixelOf(y) != m_pressPixel[1]) && m_mode >= 1 && m_mode <= 3 &&
               m_selected != nullptr && m_before != nullptr) {
        m_after = newState();
        m_after->position = m_selected->stopPosition();
        m_after->slope = m_slope;
        // Taken after the drag has re-sorted the list, so this index can differ from the one in
        // the before state.
        m_after->index = indexOf(m_selected.get());
        m_after->colour = m_selected->color();
        int32_t cx, cy;
        m_selected->position(cx, cy);
        float px = float(cx), py = float(cy);
        if (m_mode == 1) {
            px = m_description->startX, py = m_description->startY;
        } else if (m_mode == 3) {
            px = m_description->endX, py = m_description->endY;
        } else {
            toLayer(px, py);
        }
        m_after->point[0] = px, m_after->point[1] = py;
        if (m_handler != nullptr) {
            // The kinds passed to recordChange are 1 for moving the whole gradient, 2 for moving
            // one handle, 3 for a colour, 4 for an added stop and 5 for a removed one.
            m_handler->recordChange(2, m_before.get(), m_after.get());
            m_handler->refreshPreview(true);
        }
    }
    if (m_line != nullptr) {
        m_line->setHighlighted(false);
    }
    m_mode = 0;
    return true;
}

void TpGradientManipulatorSet::addStopAt(float x, float y) {
    float qx, qy;
    const float a = project(x, y, qx, qy);
    // Rejects the end points and a position that is already taken, since the stop list is keyed by
    // position. The negated form also turns away a NaN.
    if (!(a > 0.0f && a < 1.0f) || m_description->stops.hasStopAt(a)) {
        return;
    }
    unpin();
    // The gradient's own colour at that place is read before the stop is added, so the new stop
    // starts from the colour already there.
    const PaintColor colour = m_description->stops.colourAt(a);
    m_description->stops.setStopAt(a, colour);
    om::RefPtr<TpColorManipulator> h = makeHandle(colour, a, 2);
    h->setPosition(int32_t(qx), int32_t(qy));
    const int32_t index = insertSorted(h);
    selectHandle(h.get());
    reportSelected();
    om::RefPtr<TpGradientEditState> after = newState();
    after->position = a;
    after->colour = colour;
    // Truncated like the handle position above, so a redo puts the handle back from the same
    // pixel.
    float lx = float(int32_t(qx)), ly = float(int32_t(qy));
    toLayer(lx, ly);
    after->point[0] = lx, after->point[1] = ly;
    after->index = index;
    if (m_handler != nullptr) {
        m_handler->recordChange(4, m_before.get(), after.get());
    }
}

// Every handle takes the colour and position of the stop of its index.
void TpGradientManipulatorSet::renormaliseHandles() {
    const GradientStops& stops = m_description->stops;
    for (int32_t i = 0; i < handleCount() && i < stops.count(); ++i) {
        const GradientStop s = stops.stopAt(i);
        m_handles[size_t(i)]->setColor(s.colour);
        m_handles[size_t(i)]->setStopPosition(s.position);
    }
}

// Removes a handle together with its stop, refusing to go below two. Removing an end shortens the
// gradient: the neighbour becomes the new end and the end point moves to it. It neither records
// the change nor picks a new selection, so callers clear m_selected first if it is this handle.
bool TpGradientManipulatorSet::removeHandle(int32_t index) {
    const int32_t n = handleCount();
    if (n < 3 || index < 0 || index >= n) {
        return false;
    }
    om::RefPtr<TpColorManipulator> h = m_handles[size_t(index)];
    if (index == 0) {
        TpColorManipulator* next = m_handles[1].get();
        int32_t cx, cy;
        next->position(cx, cy);
        // Computed from the stop position and not from the whole-pixel handle position, so no
        // rounding enters the end point. With the line from x = 0 to 400 and the next stop at
        // 0.25, the new start is x = 100.
        float lx = m_start[0] + (m_end[0] - m_start[0]) * next->stopPosition();
        float ly = m_start[1] + (m_end[1] - m_start[1]) * next->stopPosition();
        m_start[0] = lx, m_start[1] = ly;
        toLayer(lx, ly);
        m_description->startX = lx, m_description->startY = ly;
        // The neighbour has to change kind, because undo of a move decides by kind whether it is
        // an end point or a stop in between.
        next->setKind(1);
        m_description->stops.removeStopAt(0.0f);
    } else if (index == n - 1) {
        TpColorManipulator* previous = m_handles[size_t(n - 2)].get();
        float lx = m_start[0] + (m_end[0] - m_start[0]) * previous->stopPosition();
        float ly = m_start[1] + (m_end[1] - m_start[1]) * previous->stopPosition();
        m_end[0] = lx, m_end[1] = ly;
        toLayer(lx, ly);
        m_description->endX = lx, m_description->endY = ly;
        previous->setKind(3);
        m_description->stops.removeStopAt(1.0f);
    } else {
        m_description->stops.removeStopAt(h->stopPosition());
    }
    h->removeFromView();
    m_handles.erase(m_handles.begin() + index);
    if (m_hovered == h) {
        m_hovered = nullptr;
    }
    // The remaining positions refer to the new, shorter line, so the handles take them from the
    // stop list again before they are laid out. Removing a stop in between leaves the line and the
    // other handles as they are.
    if (index == 0 || index == n - 1) {
        renormaliseHandles();
        computeSlope();
        layoutHandles();
        redrawLine();
    }
    return true;
}

void TpGradientManipulatorSet::deletePressedStop() {
    if (handleCount() < 3 || m_hovered == nullptr) {
        return;
    }
    // Holds the handle through the removal, which drops the list's reference and may clear
    // m_hovered.
    om::RefPtr<TpColorManipulator> h = m_hovered;
    const int32_t index = indexOf(h.get());
    if (index < 0) {
        return;
    }
    TpColorManipulator* select = m_selected.get();
    if (h == m_selected) {
        // The selection passes to the next handle, or to the previous one if the last is deleted:
        // deleting index 3 of four selects index 2. With at least three handles one of the two
        // exists.
        select = index + 1 < handleCount() ? m_handles[size_t(index + 1)].get() : m_handles[size_t(index - 1)].get();
    }
    om::RefPtr<TpColorManipulator> keep(select);
    // Must be filled before removeHandle, which moves the end point and shifts the indices.
    om::RefPtr<TpGradientEditState> before = newState();
    before->position = h->stopPosition();
    before->colour = h->color();
    int32_t cx, cy;
    h->position(cx, cy);
    float lx = float(cx), ly = float(cy);
    toLayer(lx, ly);
    // An end handle sits on the end point itself: undo puts that point back, not the rounded centre.
    if (index == 0) {
        lx = m_description->startX, ly = m_description->startY;
    } else if (index == handleCount() - 1) {
        lx = m_description->endX, ly = m_description->endY;
    }
    before->point[0] = lx, before->point[1] = ly;
    before->index = index;
    if (h == m_selected) {
        // Cleared first so that selectHandle does not later reset and hide parts of a handle that
        // has left the view.
        m_selected = nullptr;
    }
    removeHandle(index);
    if (m_handler != nullptr) {
        m_handler->recordChange(5, before.get(), nullptr);
    }
    pin();
    selectHandle(keep.get());
    reportSelected();
}

// Starts a move of the whole gradient, separate from the handle modes. The before state holds both
// end points in layer coordinates, and endMove compares against it.
void TpGradientManipulatorSet::beginMove(float x, float y) {
    m_lastMove[0] = x, m_lastMove[1] = y;
    m_moving = true;
    m_pressPixel[0] = pixelOf(x), m_pressPixel[1] = pixelOf(y);
    m_before = newState();
    m_before->start[0] = m_description->startX, m_before->start[1] = m_description->startY;
    m_before->end[0] = m_description->endX, m_before->end[1] = m_description->endY;
}

void TpGradientManipulatorSet::moveTo(float x, float y) {
    if (!m_moving || (pixelOf(x) == m_pressPixel[0] && pixelOf(y) == m_pressPixel[1])) {
        return;
    }
    // The step is taken from the previous event and added to both ends, so the line keeps its
    // length and direction and the slope needs no update.
    const float dx = x - m_lastMove[0], dy = y - m_lastMove[1];
    m_start[0] += dx, m_start[1] += dy, m_end[0] += dx, m_end[1] += dy;
    float sx = m_start[0], sy = m_start[1], ex = m_end[0], ey = m_end[1];
    toLayer(sx, sy);
    toLayer(ex, ey);
    m_description->startX = sx, m_description->startY = sy;
    m_description->endX = ex, m_description->endY = ey;
    m_lastMove[0] = x, m_lastMove[1] = y;
    layoutHandles();
    redrawLine();
    if (m_handler != nullptr) {
        // The stops are untouched by a move, so the palette is not asked to update.
        m_handler->refreshPreview(false);
    }
}

void TpGradientManipulatorSet::endMove() {
    // A release without a beginMove ends here, so no step is recorded for it.
    if (!m_moving) {
        return;
    }
    m_moving = false;
    if (m_handler != nullptr) {
        m_handler->refreshPreview(false);
    }
    m_lastMove[0] = m_lastMove[1] = 0.0f;
    m_after = newState();
    m_after->start[0] = m_description->startX, m_after->start[1] = m_description->startY;
    m_after->end[0] = m_description->endX, m_after->end[1] = m_description->endY;
    // A press without a move changes nothing worth an undo step.
    if (m_before != nullptr && m_handler != nullptr &&
        (m_before->start[0] != m_after->start[0] || m_before->start[1] != m_after->start[1] ||
         m_before->end[0] != m_after->end[0] || m_before->end[1] != m_after->end[1])) {
        m_handler->recordChange(1, m_before.get(), m_after.get());
    }
}

void TpGradientManipulatorSet::hoverAt(float x, float y) {
    // Hovering overwrites the gesture mode, so calling this between a press and its release would
    // lose the drag.
    m_mode = 0;
    const int32_t ix = int32_t(x), iy = int32_t(y);
    TpColorManipulator* hit = nullptr;
    for (int32_t i = handleCount() - 1; i >= 0; --i) {
        TpColorManipulator* h = m_handles[size_t(i)].get();
        h->hoverAt(ix, iy);
        if (h->hitTest(ix, iy)) {
            hit = h;
            m_mode = h->hitPart();
            break;
        }
    }
    if (hit != nullptr && hit != m_hovered.get()) {
        // The handle left behind drops its hover look unless it is selected, in which case it
        // keeps its extras.
        if (m_hovered != nullptr && !m_hovered->isSelected()) {
            m_hovered->setState(0);
            m_hovered->hideExtras();
        }
        m_hovered = om::RefPtr<TpColorManipulator>(hit);
    }
    if (hit == nullptr && m_line != nullptr && m_line->hitTest(x, y)) {
        float qx, qy;
        project(x, y, qx, qy);
        // The ghost is created on first use and kept. It is not in the handle list, so it is
        // neither hit-tested nor counted as a stop; it shows where a press on the line would add
        // one.
        if (m_ghost == nullptr) {
            m_ghost = om::RefPtr<TpColorManipulator>(new TpStartColorManipulator(PaintColor{0, 0, 0, 0}, -1.0f));
            m_ghost->build();
        }
        m_ghost->setPosition(int32_t(qx), int32_t(qy));
        m_ghost->show();
        m_ghostShown = true;
        m_mode = 5;
    } else if (m_ghost != nullptr) {
        m_ghost->hide();
        m_ghostShown = false;
    }
    if (m_line != nullptr) {
        m_line->setHighlighted(m_mode == 5);
    }
}

// Selects a handle without starting a gesture: the mode and the before state stay as they are, so
// nothing can be recorded from it.
bool TpGradientManipulatorSet::tapAt(float x, float y) {
    const int32_t ix = int32_t(x), iy = int32_t(y);
    for (auto& h : m_handles) {
        if (h->hitTest(ix, iy)) {
            selectHandle(h.get());
            reportSelected();
            return true;
        }
    }
    return false;
}

PaintColor TpGradientManipulatorSet::selectedColor() const {
    return m_selected != nullptr ? m_selected->color() : PaintColor{0, 0, 0, 0};
}

int32_t TpGradientManipulatorSet::selectedIndex() const { return indexOf(m_selected.get()); }

// The fixed point for a constrained drag, in view coordinates: the end opposite to the one being
// dragged. Other modes have none.
std::optional<std::pair<float, float>> TpGradientManipulatorSet::constraintAnchor() const {
    if (m_mode == 1) {
        return std::make_pair(m_end[0], m_end[1]);
    }
    if (m_mode == 3) {
        return std::make_pair(m_start[0], m_start[1]);
    }
    return std::nullopt;
}

// Turns p around o to the nearest multiple of 45 degrees and keeps its distance. From (0, 0), the
// point (10, 3) lies at about 16.7 degrees; (16.7 + 22.5) / 45 truncates to 0, so it becomes about
// (10.44, 0). The ninth entry is needed for angles from 337.5 up: 350 gives index 8, which is 360
// and the same direction as 0.
void TpGradientManipulatorSet::snapToOctant(const float o[2], float p[2]) {
    static constexpr float kAngles[9] = {0, 45, 90, 135, 180, 225, 270, 315, 360};
    const float dx = p[0] - o[0], dy = p[1] - o[1];
    float angle = float(std::atan2(double(dy), double(dx)) * 180.0 / std::numbers::pi);
    if (angle < 0.0f) {
        angle += 360.0f;
    }
    const int32_t index = std::clamp(int32_t((angle + 22.5f) / 45.0f), 0, 8);
    const double r = std::sqrt(double(dx) * dx + double(dy) * dy);
    const double a = double(kAngles[index]) * std::numbers::pi / 180.0;
    p[0] = o[0] + float(r * std::cos(a));
    p[1] = o[1] + float(r * std::sin(a));
}

void TpGradientManipulatorSet::setSelectedStopColor(const PaintColor& color, const void* source) {
    // Ignores colours this set announced itself through reportSelected, so selecting a stop does
    // not count as recolouring it.
    if (source == this || m_selected == nullptr) {
        return;
    }
    om::RefPtr<TpGradientEditState> before = newState(), after = newState();
    before->colour = m_selected->color();
    before->position = after->position = m_selected->stopPosition();
    before->index = after->index = indexOf(m_selected.get());
    after->colour = color;
    m_selected->setColor(color);
    m_description->stops.setColourAt(m_selected->stopPosition(), color);
    if (m_handler != nullptr) {
        m_handler->refreshPreview(false);
        m_handler->recordChange(3, before.get(), after.get());
    }
}

// ---- the undo states ------------------------------------------------------------------------------------

void TpGradientManipulatorSet::applyInsertStop(const TpGradientEditState& t) {
    float qx = t.point[0], qy = t.point[1];
    toView(qx, qy);
    om::RefPtr<TpColorManipulator> h = makeHandle(t.colour, t.position, 2);
    h->setPosition(int32_t(qx), int32_t(qy));
    unpin();
    GradientStops& stops = m_description->stops;
    const auto distance = [](float ax, float ay, float bx, float by) {
        return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
    };
    if (t.index == 0 && !m_handles.empty()) {
        const float span = distance(m_end[0], m_end[1], m_start[0], m_start[1]);
        // The distance from the restored point to the current start, in units of the current
        // length. If the line now runs from x = 100 to 400 and the removed start was at 0, this is
        // 100 / 300, about 0.33. It must be computed before m_start is overwritten.
        const float d = span > 0.0f ? distance(qx, qy, m_start[0], m_start[1]) / span : 0.0f;
        stops.prependStop(d, t.colour);
        h->setKind(1);
        m_handles.front()->setKind(2);
        m_handles.insert(m_handles.begin(), h);
        m_start[0] = qx, m_start[1] = qy;
        // The stored layer point is used directly, since converting the view point back could
        // introduce rounding.
        m_description->startX = t.point[0], m_description->startY = t.point[1];
        renormaliseHandles();
        reorderOverlays();
    } else if (t.index >= handleCount() && !m_handles.empty()) {
        const float span = distance(m_end[0], m_end[1], m_start[0], m_start[1]);
        const float d = span > 0.0f ? distance(qx, qy, m_end[0], m_end[1]) / span : 0.0f;
        stops.appendStop(d, t.colour);
        h->setKind(3);
        m_handles.back()->setKind(2);
        m_handles.push_back(h);
        m_end[0] = qx, m_end[1] = qy;
        m_description->endX = t.point[0], m_description->endY = t.point[1];
        renormaliseHandles();
        reorderOverlays();
    } else {
        stops.setStopAt(t.position, t.colour);
        insertSorted(h);
    }
    computeSlope();
    layoutHandles();
    redrawLine();
    selectHandle(h.get());
}

// Unlike setSelectedStopColor, it finds the stop by index and need not have it selected
// beforehand; the recoloured handle becomes the selected one.
void TpGradientManipulatorSet::applyStopColor(const TpGradientEditState& t) {
    TpColorManipulator* h = handleAt(t.index);
    if (h == nullptr) {
        return;
    }
    h->setColor(t.colour);
    m_description->stops.setColourAtIndex(t.index, t.colour);
    selectHandle(h);
}

void TpGradientManipulatorSet::applyEndPoints(const TpGradientEditState& t) {
    m_description->startX = t.start[0], m_description->startY = t.start[1];
    m_description->endX = t.end[0], m_description->endY = t.end[1];
    relayout();
}

void TpGradientManipulatorSet::applyMove(const TpGradientEditState& t) {
    // The handle is looked up by the index it has before this step, because a move can change its
    // place in the list.
    TpColorManipulator* h = handleAt(t.oldIndex());
    if (h == nullptr) {
        return;
    }
    selectHandle(h);
    if (h->kind() == 1 || h->kind() == 3) {
        m_slope = t.slope;
        float vx = t.point[0], vy = t.point[1];
        toView(vx, vy);
        if (h->kind() == 1) {
            m_start[0] = vx, m_start[1] = vy;
            m_description->startX = t.point[0], m_description->startY = t.point[1];
        } else {
            m_end[0] = vx, m_end[1] = vy;
            m_description->endX = t.point[0], m_description->endY = t.point[1];
        }
        computeSlope();
        layoutHandles();
    } else if (m_description->stops.hasStopAt(h->stopPosition())) {
        const float g = t.newPosition();
        h->setPosition(int32_t(m_start[0] + (m_end[0] - m_start[0]) * g),
                       int32_t(m_start[1] + (m_end[1] - m_start[1]) * g));
        // The same order as in dragTo: remove under the old position, change the handle, add under
        // the new one, then re-sort.
        m_description->stops.removeStopAt(h->stopPosition());
        h->setStopPosition(g);
        m_description->stops.setStopAt(g, h->color());
        om::RefPtr<TpColorManipulator> keep(h);
        m_handles.erase(m_handles.begin() + indexOf(h));
        insertSorted(keep);
    }
    redrawLine();
}

// The replayed form of deletePressedStop, working from the index in the state instead of the
// hovered handle. It follows the same selection rule and likewise clears m_selected before the
// handle is removed.
void TpGradientManipulatorSet::applyRemoveStop(const TpGradientEditState& t) {
    TpColorManipulator* h = handleAt(t.index);
    if (h == nullptr || handleCount() < 3) {
        return;
    }
    TpColorManipulator* select = m_selected.get();
    if (h == select) {
        select = t.index + 1 < handleCount() ? handleAt(t.index + 1) : handleAt(t.index - 1);
    }
    // Keeps the next selection alive across the removal; it can be null if nothing was selected.
    om::RefPtr<TpColorManipulator> keep(select);
    if (h == m_selected.get()) {
        m_selected = nullptr;
    }
    removeHandle(t.index);
    pin();
    selectHandle(keep.get());
}

void TpGradientManipulatorSet::print() const {
    std::printf("\n----Color Manipulator %d---\n", handleCount());
    for (int32_t i = 0; i < handleCount(); ++i) {
        std::printf("#%d--Pos = %f.\n", i, double(m_handles[size_t(i)]->stopPosition()));
    }
}
