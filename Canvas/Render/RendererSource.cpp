// The renderer's sources: a paint-manager stack by slot, and a document that answers with its stack.
#include "Canvas/Render/RendererSource.h"

#include <algorithm>
#include <cmath>

#include "Canvas/Render/MappedBounds.h"
#include "Image/Memory/MemoryImg.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManagerAccess.h"

namespace {

using paint_manager_access::pm;

const ilTile kRendererSourceEmptyBox{0, 0, 0, 0, 0, 1};

// Built once, on first use, with its cache already computed: callers get a const reference and
// could not update it themselves. Being static, it outlives every source that hands it out.
const Transform2D& identityTransform() {
    static const Transform2D identity = [] {
        Transform2D t;
        t.updateCache();
        return t;
    }();
    return identity;
}

// tileManager() returns a reference, so a missing stack still needs an object to refer to; this
// one never gets any pages.
const ilPageTileManager& emptyTileManager() {
    static const ilPageTileManager empty;
    return empty;
}

// The cast drops the fraction after the half is added: 2.4 gives 2, 2.5 gives 3.
int32_t roundHalfUp(float v) {
    return int32_t(v + 0.5f);
}

}  // namespace

// ---- a stack of the paint manager -------------------------------------------------------------------------

ilMemoryImg* TpRendererSourceLayerStack::compositeImage(int32_t flag) {
    // The cast gives null both for a null result and for an image of another kind, so callers have
    // one test to make.
    return dynamic_cast<ilMemoryImg*>(pm().RenderLayerStackDisplay(m_stackIndex, flag != 0));
}

const Transform2D& TpRendererSourceLayerStack::viewTransform() {
    // The reference leads to the paint manager's own transform, not to a copy, so it should be
    // read at once rather than kept across changes to the stack.
    const Transform2D* t = pm().GetViewTransform(m_stackIndex);
    return t != nullptr ? *t : identityTransform();
}

void TpRendererSourceLayerStack::canvasOrigin(int32_t& x, int32_t& y) {
    // Set before the call, so that both are defined even if the call leaves them alone.
    x = y = 0;
    pm().GetCanvasOrigin(x, y, m_stackIndex);
}

ilTile TpRendererSourceLayerStack::updateRect() {
    LayerStack* stack = pm().GetLayerStack(m_stackIndex);
    return stack != nullptr ? ilTile::intersection(stack->dirtyRect, stack->GetCanvasRect())
                            : kRendererSourceEmptyBox;
}

ilTile TpRendererSourceLayerStack::pendingViewRect() {
    LayerStack* stack = pm().GetLayerStack(m_stackIndex);
    return stack != nullptr ? stack->pendingRect : kRendererSourceEmptyBox;
}

// Not cut to the display plane: the view (a window) is usually larger than the canvas.
ilTile TpRendererSourceLayerStack::canvasViewRect() {
    int32_t x = 0, y = 0, w = 0, h = 0;
    if (pm().GetLayerStack(m_stackIndex) == nullptr) {
        return kRendererSourceEmptyBox;
    }
    pm().GetCanvasRect(x, y, w, h, m_stackIndex);
    // All the corners are mapped, not just two, because under a rotated view any of them may be
    // the outermost.
    const TpMappedBounds b = mappedCornerBounds(ilTile{x, y, 0, w, h, 1}, [&](float& px, float& py) {
        pm().CanvasToView(px, py, m_stackIndex);
    });
    const int32_t ix = roundHalfUp(b.x0), iy = roundHalfUp(b.y0);
    // Both edges are rounded and the size is their difference, which keeps the right and top edges
    // where they belong. Edges 10.4 and 20.6 become 10 and 21, width 11; rounding the width 10.2
    // by itself would give 10 and end the box at 20.
    return ilTile{ix, iy, 0, roundHalfUp(b.x1) - ix, roundHalfUp(b.y1) - iy, 1};
}

const ilPageTileManager& TpRendererSourceLayerStack::tileManager() {
    const ilPageTileManager* pages = pm().GetDirtyPages(m_stackIndex);
    return pages != nullptr ? *pages : emptyTileManager();
}

void TpRendererSourceLayerStack::canvasToDisplay(float& x, float& y) {
    pm().CanvasToDisplay(m_stackIndex, x, y);
}

void TpRendererSourceLayerStack::setDisplayBitmap(void* pixels, int32_t width, int32_t height) {
    pm().SetDisplayBitmap(pixels, width, height, m_stackIndex);
}

// The view rectangle's corners mapped back to the canvas; their bounding box joins the pending rectangle,
// which the next frame redraws.
void TpRendererSourceLayerStack::invalidateViewRect(const ilTile& rect) {
    LayerStack* stack = pm().GetLayerStack(m_stackIndex);
    if (stack == nullptr || rect.isEmpty()) {
        return;
    }
    const ilTile box = mappedCornerBounds(rect, [&](float& x, float& y) { stack->ViewToCanvas(x, y); }).covering();
    // An empty pending box is replaced, not united, so its 0, 0 position takes no part in the
    // result.
    stack->pendingRect = stack->pendingRect.isEmpty() ? box : ilTile::unionBox(stack->pendingRect, box);
}

// Only the origin goes through the whole view mapping. The size is divided by the scale and
// truncated, with no rotation applied: a width of 10 at scaleX 4 gives 2. A zero scale gives size
// 0 instead of a division by zero; z and depth are kept from the argument.
ilTile TpRendererSourceLayerStack::mapRectOriginToView(const ilTile& rect) {
    const Transform2D& t = viewTransform();
    float x = float(rect.x), y = float(rect.y);
    pm().CanvasToView(x, y, m_stackIndex);
    ilTile out = rect;
    out.x = roundHalfUp(x);
    out.y = roundHalfUp(y);
    out.nx = t.scaleX != 0 ? int32_t(float(rect.nx) / t.scaleX) : 0;
    out.ny = t.scaleY != 0 ? int32_t(float(rect.ny) / t.scaleY) : 0;
    return out;
}

// Unlike mapRectOriginToView this maps the corners, so the result encloses the rectangle under a
// rotation too, and it goes through CanvasToDisplay rather than CanvasToView.
ilTile TpRendererSourceLayerStack::rectToViewBounds(const ilTile& rect) {
    return mappedCornerBounds(rect, [&](float& x, float& y) { canvasToDisplay(x, y); }).covering();
}

// Leaves the pending rectangle in place, so it can still be read while the frame is drawn;
// endUpdate clears it.
void TpRendererSourceLayerStack::beginUpdate() {
    if (LayerStack* stack = pm().GetLayerStack(m_stackIndex)) {
        stack->BeginRender();
    }
}

// The drawn dirty pages and the pending rectangle are done with.
void TpRendererSourceLayerStack::endUpdate() {
    if (LayerStack* stack = pm().GetLayerStack(m_stackIndex)) {
        stack->EndRender();
        // This also drops what invalidateViewRect added since beginUpdate; a rectangle meant for
        // the next frame has to be added after this call.
        stack->pendingRect = kRendererSourceEmptyBox;
    }
}

bool TpRendererSourceLayerStack::isBackgroundVisible() {
    return pm().IsBackgroundVisible(m_stackIndex);
}

PaintColor TpRendererSourceLayerStack::backgroundColor() {
    const PaintColor* c = pm().GetBackgroundColor(m_stackIndex);
    return c != nullptr ? *c : PaintColor{0, 0, 0, 0};
}

// ---- a document --------------------------------------------------------------------------------------------

TpRendererSourceLayerStack* TpRendererSourceDoc::stack() {
    if (m_document == nullptr) {
        return nullptr;
    }
    // Made anew on each call, because the document may show another stack than last time. The
    // pointer leads to a member that the next call overwrites, so it is not to be kept or deleted.
    m_stack = TpRendererSourceLayerStack(m_document->layerStackIndex());
    return &m_stack;
}

TpRendererSourceLayerStack* TpRendererSourceDoc::overlay() {
    const int32_t index = m_document != nullptr ? m_document->overlayStackIndex() : -1;
    // The order matters: without a document the index is -1, and the first test ends the condition
    // before m_document is used. An overlay equal to the document's own stack counts as none, so
    // beginUpdate and endUpdate never handle one stack twice.
    if (index < 0 || index == m_document->layerStackIndex() || pm().GetLayerStack(index) == nullptr) {
        return nullptr;
    }
    m_overlay = TpRendererSourceLayerStack(index);
    return &m_overlay;
}

// The display plane of a document that composes its own (a flipbook: background, onion skins and the
// shown frame, whose stacks all draw into one shared display bitmap) is that composition.
ilMemoryImg* TpRendererSourceDoc::compositeImage(int32_t flag) {
    TpRendererSourceLayerStack* s = stack();
    if (flag != 0 && m_document != nullptr) {
        // What the view asked the document's own stack to redraw (a whole-window refresh), the stack drawn
        // over it redraws too: the composition takes only that stack's changed area.
        TpRendererSourceLayerStack* over = overlay();
        if (over != nullptr && s != nullptr && !s->tileManager().pages().empty()) {
            // Has to come before composedDisplayImage, or the composition would miss this area.
            pm().InvalidateCanvasRect(s->tileManager().bounds(), over->stackIndex());
        }
        if (auto* composed = dynamic_cast<ilMemoryImg*>(m_document->composedDisplayImage())) {
            return composed;
        }
    }
    // Reached for flag 0, and also when the document composes nothing or its picture is not an
    // in-memory image.
    return s != nullptr ? s->compositeImage(flag) : nullptr;
}

const Transform2D& TpRendererSourceDoc::viewTransform() {
    TpRendererSourceLayerStack* s = stack();
    return s != nullptr ? s->viewTransform() : identityTransform();
}

void TpRendererSourceDoc::canvasOrigin(int32_t& x, int32_t& y) {
    x = y = 0;
    if (TpRendererSourceLayerStack* s = stack()) {
        s->canvasOrigin(x, y);
    }
}

ilTile TpRendererSourceDoc::updateRect() {
    TpRendererSourceLayerStack* s = stack();
    return s != nullptr ? s->updateRect() : kRendererSourceEmptyBox;
}

ilTile TpRendererSourceDoc::pendingViewRect() {
    TpRendererSourceLayerStack* s = stack();
    ilTile box = s != nullptr ? s->pendingViewRect() : kRendererSourceEmptyBox;
    if (TpRendererSourceLayerStack* over = overlay()) {
        const ilTile more = over->pendingViewRect();
        // An empty side is passed over rather than united, so its 0, 0 position cannot enter the
        // box; with both empty the result is empty.
        box = box.isEmpty() ? more : more.isEmpty() ? box : ilTile::unionBox(box, more);
    }
    return box;
}

ilTile TpRendererSourceDoc::canvasViewRect() {
    TpRendererSourceLayerStack* s = stack();
    return s != nullptr ? s->canvasViewRect() : kRendererSourceEmptyBox;
}

// The overlay's dirty pages while it has any (a stroke on the key frame), else the document's.
const ilPageTileManager& TpRendererSourceDoc::tileManager() {
    // The pages may come from either stack, while stackIndex() names the overlay whenever there is
    // one, even if it has no dirty pages. Callers must not assume that the two belong together.
    if (TpRendererSourceLayerStack* over = overlay()) {
        const ilPageTileManager& pages = over->tileManager();
        if (!pages.pages().empty()) {
            return pages;
        }
    }
    TpRendererSourceLayerStack* s = stack();
    return s != nullptr ? s->tileManager() : emptyTileManager();
}

// Without a document the point stays as it was.
void TpRendererSourceDoc::canvasToDisplay(float& x, float& y) {
    if (TpRendererSourceLayerStack* s = stack()) {
        s->canvasToDisplay(x, y);
    }
}

// Goes to the document, not to the stack's slot, so that a document with several stacks can pass
// the bitmap on to them.
void TpRendererSourceDoc::setDisplayBitmap(void* pixels, int32_t width, int32_t height) {
    if (m_document != nullptr) {
        m_document->setDisplayBitmap(pixels, width, height);
    }
}

// Recorded on the document's own stack only; pendingViewRect() joins it with the overlay's.
void TpRendererSourceDoc::invalidateViewRect(const ilTile& rect) {
    if (TpRendererSourceLayerStack* s = stack()) {
        s->invalidateViewRect(rect);
    }
}

// Without a document the rectangle comes back unchanged, not empty as from the box queries.
ilTile TpRendererSourceDoc::mapRectOriginToView(const ilTile& rect) {
    TpRendererSourceLayerStack* s = stack();
    return s != nullptr ? s->mapRectOriginToView(rect) : rect;
}

ilTile TpRendererSourceDoc::rectToViewBounds(const ilTile& rect) {
    TpRendererSourceLayerStack* s = stack();
    return s != nullptr ? s->rectToViewBounds(rect) : rect;
}

void TpRendererSourceDoc::beginUpdate() {
    if (TpRendererSourceLayerStack* s = stack()) {
        s->beginUpdate();
    }
    if (TpRendererSourceLayerStack* over = overlay()) {
        over->beginUpdate();
    }
}

// Clears the pending rectangles of both stacks, which pendingViewRect() had joined. The stacks are
// looked up afresh here, so the document must answer with the same ones as at beginUpdate for the
// calls to pair up.
void TpRendererSourceDoc::endUpdate() {
    if (TpRendererSourceLayerStack* s = stack()) {
        s->endUpdate();
    }
    if (TpRendererSourceLayerStack* over = overlay()) {
        over->endUpdate();
    }
}

// The overlay's while there is one: its strokes are what the view refreshes.
int32_t TpRendererSourceDoc::stackIndex() {
    if (TpRendererSourceLayerStack* over = overlay()) {
        return over->stackIndex();
    }
    return m_document != nullptr ? m_document->layerStackIndex() : -1;
}

// The background is asked of the document's own stack alone, since the overlay is drawn over it.
bool TpRendererSourceDoc::isBackgroundVisible() {
    TpRendererSourceLayerStack* s = stack();
    return s != nullptr && s->isBackgroundVisible();
}

PaintColor TpRendererSourceDoc::backgroundColor() {
    TpRendererSourceLayerStack* s = stack();
    return s != nullptr ? s->backgroundColor() : PaintColor{0, 0, 0, 0};
}
