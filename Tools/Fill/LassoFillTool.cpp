/*
 * Turns a pen stroke into a filled area of the current layer. The pen handlers only feed an
 * action, whose steps come back as beginLasso, startAt, extendTo, finishAt and endLasso, in that
 * order. Stroke points go through the path smoother into m_points, from there through the
 * generator into m_mask, and compositeFill blends the colour through that mask. Both the preview
 * and the commit first copy the layer's old pixels back from m_backup, so that copy has to live
 * from beginLasso until the commit or the end of the stroke.
 */
#include "Tools/Fill/LassoFillTool.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/GenericBlender.h"
#include "BrushRendering/ScaledMaskBlender.h"
#include "Canvas/Input/PenEvent.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Image/Masks/IncrementalSelectionFill.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Stack/PixelEditMasks.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolCoordinates.h"

namespace {

using paint_manager_access::kCurrent;
constexpr int32_t kNormalBlend = 0;
constexpr int32_t kEraseBlend = 33;
constexpr int32_t kScaledBlend = 99;
// Squared canvas distance below which the stroke still counts as at its first point.
constexpr float kNearStartSquared = 100.0f;
// Rows and columns around the final mask that a commit puts back from the backup and fills again.
constexpr int32_t kCommitMargin = 50;
// An empty box with a depth of one: the starting value for m_previewed and the answer when there
// are no bounds or no changed area.
constexpr ilTile kNoRect{0, 0, 0, 0, 0, 1};

using paint_manager_access::pm;

bool lassoFillToolDocumentOpen() { return slotDocument(currentDocumentSlot()) != nullptr; }

om::RefPtr<ilSmartImage> newImage(int32_t channels) {
    // Four zero bytes cover the one-channel masks and four-channel colour images made here; more
    // channels would need a longer array.
    const uint8_t zero[4] = {0, 0, 0, 0};
    return om::RefPtr<ilSmartImage>(new ilSmartImage(ilPixel(ilUChar, channels, zero)));
}

ilTile dataBounds(ilSmartImage* image) {
    ilTile box = kNoRect;
    if (image != nullptr) {
        image->getDataBounds(box);
    }
    return box;
}

// Shifts between canvas and layer coordinates. With a layer at (30, 10), a canvas box at (100, 50)
// moved by (-30, -10) starts at (70, 40) in the layer's image.
ilTile moved(const ilTile& t, int32_t dx, int32_t dy) { return ilTile{t.x + dx, t.y + dy, 0, t.nx, t.ny, 1}; }

// Widens the box on all four sides: 100 x 60 at (20, 20) with a margin of 50 becomes 200 x 160 at
// (-30, -30). The origin may go negative.
ilTile grown(const ilTile& t, int32_t margin) {
    return ilTile{t.x - margin, t.y - margin, 0, t.nx + 2 * margin, t.ny + 2 * margin, 1};
}

std::shared_ptr<npc::GenericBlender> blender(int32_t mode) {
    return std::dynamic_pointer_cast<npc::GenericBlender>(npc::CreateBlender(mode));
}

}  // namespace

TpLassoFillTool::TpLassoFillTool(omToolManager* manager) : TpFillTool(manager, 3) {}

TpLassoFillTool::~TpLassoFillTool() {
    // A stroke cut off by the tool's end leaves nothing behind: its action is withdrawn with it.
    delete m_action;
    m_action = nullptr;
}

// ---- pen -------------------------------------------------------------------------------------------

void TpLassoFillTool::penDown(const TpPenEvent& event) {
    if (colorPuckTakes(event, 0) || !canPaintOnCurrentLayer()) {
        return;
    }
    const float x = event.x * event.pixelScale, y = event.y * event.pixelScale;
    m_lastView[0] = x, m_lastView[1] = y;
    // The action lives from the first press to the release. A further press while it exists joins
    // the same action, and startAt then restarts the point list.
    if (m_action == nullptr) {
        m_action = new TpLassoFillAction(true);
        m_action->recordBegin(x, y);
    }
    m_action->recordPress(TpGesturePen{x, y});
}

void TpLassoFillTool::penMove(const TpPenEvent& event) {
    if (colorPuckTakes(event, 1) || m_action == nullptr) {
        return;
    }
    m_lastView[0] = event.x * event.pixelScale, m_lastView[1] = event.y * event.pixelScale;
    m_action->recordDrag(TpGesturePen{m_lastView[0], m_lastView[1]});
}

void TpLassoFillTool::penUp(const TpPenEvent& event) {
    if (colorPuckTakes(event, 2) || m_action == nullptr) {
        return;
    }
    const float x = event.x * event.pixelScale, y = event.y * event.pixelScale;
    TpLassoFillAction* action = m_action;
    // Detached before the last steps run, so an onDeactivated arriving during them finds no stroke
    // to end a second time.
    m_action = nullptr;
    action->recordRelease(TpGesturePen{x, y});
    action->recordEnd(x, y);
    // Already performed event by event: kept while recording, else deleted.
    omActionRecorder::instance().submit(action, false);
}

// Leaving the tool mid-stroke ends the stroke where the pen last was, as a pen up there would.
void TpLassoFillTool::onDeactivated() {
    if (TpLassoFillAction* action = m_action) {
        m_action = nullptr;
        if (TpFillToolServices::current() == nullptr) {
            // The group is going: its steps are out of reach, so the stroke is dropped.
            delete action;
            // The action's own end step is not run on this path, so the preview, the backup and
            // the recorder's flag are dealt with directly.
            endLasso();
            omActionRecorder::instance().setOperationInProgress(false);
            return;
        }
        action->recordRelease(TpGesturePen{m_lastView[0], m_lastView[1]});
        action->recordEnd(m_lastView[0], m_lastView[1]);
        omActionRecorder::instance().submit(action, false);
    }
}

void TpLassoFillTool::cancelPending(bool deferred) {
    (void)deferred;
    toolManager()->swapToPreviousTool();
}

// ---- mapping and the point list -------------------------------------------------------------------

void TpLassoFillTool::clampToCanvas(float& x, float& y) {
    viewToCanvas(x, y);
    int32_t left = 0, top = 0, width = 0, height = 0;
    // The rectangle is in canvas pixels, so the point has to be mapped first. Both edges are
    // included: on a canvas 800 wide starting at 0, an x of -12 becomes 0 and 805 becomes 800.
    pm().GetCanvasRect(left, top, width, height, kCurrent);
    x = std::clamp(x, float(left), float(left + width));
    y = std::clamp(y, float(top), float(top + height));
}

int32_t TpLassoFillTool::reductionFactor(int32_t factor, int32_t width, int32_t height) {
    // Measures the longer side in canvas pixels, then divides as integers. At factor 1 a side of
    // 999 keeps factor 1 and 1000 asks for 2; at factor 2 a mask side of 500 is again 1000 canvas
    // pixels and stays at 2.
    return std::max(factor * width, factor * height) / kPreviewSide + 1;
}

uint32_t TpLassoFillTool::fillPixel(const PaintColor& c) {
    const uint32_t word = packFillColor(c);
    return word == 0 ? 0xFFFFFFFFu : word;
}

bool TpLassoFillTool::nearStart(float x, float y) {
    // The flag is a latch: once the pen has gone 10 pixels away it stays false for the rest of the
    // stroke, so coming back to close the loop near the first point still adds points.
    if (!m_nearStart || m_points.size() < 2) {
        return false;
    }
    const float dx = x - m_points[0], dy = y - m_points[1];
    m_nearStart = dx * dx + dy * dy < kNearStartSquared;
    return m_nearStart;
}

void TpLassoFillTool::addSmoothed(float x, float y) {
    const float point[2] = {x, y};
    std::vector<float> out;
    const int32_t n = pm().SmoothPathPoint(point, out);
    // The smoother answers with a flat list of x, y pairs and may release no point or several for
    // one input. The size test keeps a count larger than the list from reading past its end.
    for (int32_t i = 0; i < n && size_t(2 * i + 1) < out.size(); ++i) {
        m_points.push_back(out[size_t(2 * i)]);
        m_points.push_back(out[size_t(2 * i + 1)]);
    }
}

void TpLassoFillTool::resetMask(bool withCombination) {
    m_mask = newImage(1);
    ilImage* holder = m_mask.get();
    // Two owners share the image: m_mask keeps its own reference for the blends, and the generator
    // needs one of its own.
    holder->retain();  // the generator takes this reference over
    m_generator = new Masking::IncrementalSelectionFillGenerator(holder, 1);
    if (withCombination) {
        m_combination = newImage(4);
    }
}

void TpLassoFillTool::releaseMask() {
    m_generator.reset();
    m_mask.reset();
    m_combination.reset();
}

ilTile TpLassoFillTool::feedGenerator() {
    if (!m_generator) {
        return kNoRect;
    }
    omArrayOf<LassoPoint> fresh;
    const float f = float(m_factor);
    // pointCount is in points while m_points holds two floats for each. After 12 points taken,
    // reading starts at index 24, the x of the thirteenth. A new generator therefore gets the
    // whole stroke again.
    for (size_t i = size_t(m_generator->pointCount) * 2; i + 1 < m_points.size(); i += 2) {
        LassoPoint p;
        // Adding a half before the cut to an integer rounds to the nearest mask pixel: x = 25 at
        // factor 2 gives 12.5 + 0.5 = 13.
        p.x = int32_t(m_points[i] / f + 0.5f);
        p.y = int32_t(m_points[i + 1] / f + 0.5f);
        fresh.append(p);
    }
    return m_generator->update(fresh, 0);
}

bool TpLassoFillTool::currentLayer(ilImage*& image, int32_t& x, int32_t& y) const {
    const int64_t handle = pm().GetLayerHandle(kCurrent, kCurrent, true);
    // Without a layer the image is null and x and y keep the caller's values, so callers set them
    // to zero beforehand and test the result.
    image = handle >= 0 ? pm().GetLayerImage(handle, x, y, kCurrent) : nullptr;
    return image != nullptr;
}

// ---- the action's steps ---------------------------------------------------------------------------

void TpLassoFillTool::beginLasso() {
    m_undo.reset();
    m_backup.reset();
    if (pm().IsUndoEnabled()) {
        // Installs the layer's copy-on-write images, so the backup below is taken from those.
        m_undo = pm().RecordStrokeUndo(kCurrent, kCurrent, false);
    }
    m_nearStart = true;
    m_factor = 1;
    m_previewed = kNoRect;
    resetMask(true);
    pm().ResetPathSmoother();
    m_points.clear();
    ilImage* image = nullptr;
    int32_t x = 0, y = 0;
    if (currentLayer(image, x, y) && lassoFillToolDocumentOpen()) {
        // The colour is taken once for the whole stroke, so previews and commit agree. Opaque
        // black stands in when no brush tool is found.
        m_color = PaintColor{0.0f, 0.0f, 0.0f, 1.0f};
        if (auto* brush = dynamic_cast<TpBrush*>(toolManager()->getTool(TpToolId::kBrush))) {
            m_color = brush->brushColor();
        }
        // Without this copy, repaint does nothing and commitLasso drops the undo record, so a
        // stroke begun with no layer or no open document changes no pixels.
        m_backup = new ilSmartImage(image);
    }
}

void TpLassoFillTool::startAt(float x, float y) {
    if (!m_generator) {
        return;
    }
    clampToCanvas(x, y);
    m_last[0] = x, m_last[1] = y;
    m_points.assign({x, y});
    // The smoother must know the first point to shape the ones that follow. Its output is dropped
    // because m_points already holds that point.
    std::vector<float> ignored;
    const float point[2] = {x, y};
    pm().SmoothPathPoint(point, ignored);
}

void TpLassoFillTool::extendTo(float x, float y) {
    if (!m_generator || m_points.empty()) {
        return;  // no start: a recording that lost its press
    }
    clampToCanvas(x, y);
    if (nearStart(x, y)) {
        return;
    }
    const float dx = x - m_last[0], dy = y - m_last[1];
    // Steps shorter than one canvas pixel are skipped, but m_last stays at the last accepted
    // point, so slow movement adds up: with steps of 0.4 pixels the third, at 1.2, is taken.
    if (dx * dx + dy * dy >= 1.0f) {
        m_last[0] = x, m_last[1] = y;
        addSmoothed(x, y);
    }
    // Five floats or fewer are less than three points, which enclose no area.
    if (m_points.size() <= 5) {
        return;
    }
    const ilTile changed = feedGenerator();
    if (changed.nx <= 0 || changed.ny <= 0) {
        return;
    }
    const int32_t f = m_factor;
    // The changed box is in mask pixels: (10, 20) sized 30 x 40 at factor 2 covers (20, 40) sized
    // 60 x 80 on the canvas. This has to come before the factor changes below, since mask and
    // factor must belong together while blending.
    repaint(ilTile{changed.x * f, changed.y * f, 0, changed.nx * f, changed.ny * f, 1});
    const ilTile mask = dataBounds(m_mask.get());
    const int32_t next = reductionFactor(f, mask.nx, mask.ny);
    if (next > f) {
        // The next update fills every point again at the coarser scale.
        m_factor = next;
        resetMask(m_combination.get() != nullptr);
    }
}

void TpLassoFillTool::finishAt(float x, float y) {
    pm().ResetPathSmoother();
    // A stroke that never left the start's surroundings, such as a tap, commits nothing; endLasso
    // then discards its undo record.
    if (m_nearStart || !m_generator || m_points.empty()) {
        return;
    }
    clampToCanvas(x, y);
    const float dx = x - m_last[0], dy = y - m_last[1];
    if (dx * dx + dy * dy >= 1.0f) {
        m_last[0] = x, m_last[1] = y;
        addSmoothed(x, y);
    }
    // The fresh generator has taken no points, so the next feed hands it the complete stroke at
    // one mask pixel per canvas pixel.
    m_factor = 1;
    resetMask(m_combination.get() != nullptr);
    feedGenerator();
    // A large lasso's generator drops its edge smoothing while it grows; the final pass restores it.
    m_generator->update(omArrayOf<LassoPoint>(), 1);
    // Rows the generator cleared but never covered do not count as filled.
    m_mask->shrinkWrap(false);
    commitLasso();
}

void TpLassoFillTool::restorePreview() {
    ilImage* image = nullptr;
    int32_t lx = 0, ly = 0;
    // After a commit the backup is gone and the preview box is empty, so the call from endLasso
    // leaves the committed fill alone.
    if (m_backup && !m_previewed.isEmpty() && currentLayer(image, lx, ly)) {
        const ilTile r = moved(m_previewed, -lx, -ly);
        image->copyTile(r.x, r.y, 0, r.nx, r.ny, 1, m_backup.get(), r.x, r.y, 0, nullptr, 1);
        pm().MarkLayerChanged(pm().GetLayerHandle(kCurrent, kCurrent, true), kCurrent);
        pm().InvalidateRect(m_previewed, kCurrent);
        pm().RefreshCurrentLayerStack();
    }
    m_previewed = kNoRect;
}

void TpLassoFillTool::endLasso() {
    // A stroke that never committed (its release lost) puts its preview back and drops its record.
    restorePreview();
    m_backup.reset();
    m_undo.reset();
    m_previewed = kNoRect;
    releaseMask();
    m_points.clear();
    m_factor = 1;
}

// ---- painting ---------------------------------------------------------------------------------------

void TpLassoFillTool::repaint(const ilTile& canvasRect) {
    ilImage* image = nullptr;
    int32_t lx = 0, ly = 0;
    if (!m_backup || canvasRect.isEmpty() || !currentLayer(image, lx, ly)) {
        return;
    }
    const ilTile r = moved(canvasRect, -lx, -ly);
    // The old pixels go back first because each pass blends over what is there; without this a
    // half-transparent colour would grow denser with every preview.
    image->copyTile(r.x, r.y, 0, r.nx, r.ny, 1, m_backup.get(), r.x, r.y, 0, nullptr, 1);
    compositeFill(canvasRect, image, lx, ly);
    m_previewed = ilTile::unionBox(m_previewed, canvasRect);
    pm().MarkLayerChanged(pm().GetLayerHandle(kCurrent, kCurrent, true), kCurrent);
    pm().InvalidateRect(canvasRect, kCurrent);
    pm().RefreshCurrentLayerStack();
}

void TpLassoFillTool::compositeFill(const ilTile& rect, ilImage* layerImage, int32_t layerX, int32_t layerY) {
    if (!m_mask) {
        return;
    }
    const uint32_t pixel = fillPixel(m_color);
    // Tested on the packed colour itself, since fillPixel has already turned the transparent word
    // into opaque white.
    const bool erase = packFillColor(m_color) == 0;
    // The lasso's colour through its mask: one mask pixel covers factor x factor canvas pixels.
    auto throughLasso = [&](ilImage* target, int32_t x, int32_t y) {
        if (m_factor > 1) {
            auto scaled = std::dynamic_pointer_cast<npc::ScaledMaskBlender>(npc::CreateBlender(kScaledBlend));
            scaled->set_output(target, x, y);
            scaled->set_colour(pixel);
            scaled->set_mask(m_mask.get(), 0, 0, false);
            scaled->blend_rect(rect, m_factor);
        } else {
            auto normal = blender(kNormalBlend);
            normal->set_output(target, x, y);
            normal->set_colour(pixel);
            normal->set_mask(m_mask.get(), 0, 0, false);
            normal->blend_rect(rect);
        }
    };
    LayerStack* stack = pm().GetCurrentLayerStack();
    Layer* selection = stack != nullptr ? stack->selectionLayer.get() : nullptr;
    const bool selected = selection != nullptr && selection->maskEnabled && pm().HasSelection(kCurrent);
    // With neither a selection nor erasing, one blend through the lasso mask is enough. Otherwise
    // the lasso shape is first drawn into an image of its own, which leaves the second blend's
    // mask free for the selection.
    if (!selected && !erase) {
        throughLasso(layerImage, layerX, layerY);
        return;
    }
    // Made new for every pass, so colour from an earlier preview cannot show through in this one.
    // It is laid out in canvas coordinates, hence the zero offsets.
    m_combination = newImage(4);
    throughLasso(m_combination.get(), 0, 0);
    auto into = blender(erase ? kEraseBlend : kNormalBlend);
    into->set_output(layerImage, layerX, layerY);
    into->set_source(m_combination.get(), 0, 0, false);
    // Declared outside the branch so that the coverage image is still alive when blend_rect runs.
    om::RefPtr<ilSmartImage> free;
    if (selected) {
        // The selection layer holds how much each pixel is masked off; the fill goes where it is free.
        ilImage* mask = selection->GetImage();
        int32_t sx = 0, sy = 0;
        selection->GetPosition(sx, sy);
        free = pixeledit::freeCoverage(mask, moved(rect, -sx, -sy));
        into->set_mask(free.get(), sx, sy, false);
    }
    into->blend_rect(rect);
}

void TpLassoFillTool::commitLasso() {
    ilImage* image = nullptr;
    int32_t lx = 0, ly = 0;
    const ilTile mask = dataBounds(m_mask.get());
    if (!m_backup || !currentLayer(image, lx, ly)) {
        m_undo.reset();
        return;
    }
    if (mask.isEmpty()) {
        // Nothing enclosed at full resolution: a coarse preview is put back and the layer is unchanged,
        // so no undo step.
        m_undo.reset();
        restorePreview();
        m_backup.reset();
        return;
    }
    // The record joins the undo list only here, once the mask is known to hold something. With
    // undo off or no list, the fill still goes ahead.
    if (m_undo) {
        if (PntUndoList* list = GetPntUndoDatabase()) {
            list->Add(om::RefPtr<PntUndoOper>(m_undo.get()));
        }
        m_undo.reset();
    }
    // A coarse preview can reach beyond the exact mask, so its box is included; otherwise its
    // outer pixels would stay in the layer.
    const ilTile rect = ilTile::unionBox(grown(mask, kCommitMargin), m_previewed);
    const ilTile r = moved(rect, -lx, -ly);
    image->copyTile(r.x, r.y, 0, r.nx, r.ny, 1, m_backup.get(), r.x, r.y, 0, nullptr, 1);
    compositeFill(rect, image, lx, ly);
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->shrinkWrap(false);
    }
    pm().MarkLayerChanged(pm().GetLayerHandle(kCurrent, kCurrent, true), kCurrent);
    pm().InvalidateRect(rect, kCurrent);
    pm().RefreshCurrentLayerStack();
    m_backup.reset();
    m_previewed = kNoRect;
}
