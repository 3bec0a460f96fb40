/*
 * Shows the warp manipulator's handles, pivot marker and frame as overlays of the canvas view,
 * each backed by a record that holds its images and whether it is in the overlay list.
 * setupHandles has to run first: the show calls look their record up by key and place nothing when
 * it is missing. A handle's image is picked by its state, while the frame is drawn with brush
 * strokes on a separate layer stack and copied into one image. Hiding sets an overlay's opacity to
 * zero; removeItem and removeAll take it out of the list, and the destructor removes whatever is
 * left.
 */
#include "Tools/Warp/WarpManipView.h"

#include <algorithm>
#include <cmath>

#include "Brushes/Presets/BrushPreset.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Transform/TransformViewServices.h"

namespace {

TpTransformViewServices& services() {
    return TpTransformViewServices::current();
}

// Rows are kinds, columns the states normal, highlighted and pressed. An empty name loads as null,
// and showHandle then keeps the image it has.
const char16_t* const kNames[4][3] = {
    {u"tool_handle.png", u"tool_handle_over.png", u"tool_handle_over.png"},
    {u"warp_center.png", u"", u""},
    {u"", u"", u""},
    {u"", u"", u""},
};

om::RefPtr<ilImage> load(const char16_t* name) {
    if (name == nullptr || *name == u'\0') {
        return {};
    }
    return services().loadImage(name, services().uiScaleFactor());
}

// An empty box is left out because its corner may be (0, 0): joined with a 16 x 16 box at (200,
// 100) it would stretch the result to 216 x 116 from the origin.
ilTile unite(const ilTile& a, const ilTile& b) {
    if (a.isEmpty()) {
        return b;
    }
    if (b.isEmpty()) {
        return a;
    }
    const int32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int32_t x1 = std::max(a.x + a.nx, b.x + b.nx), y1 = std::max(a.y + a.ny, b.y + b.ny);
    return ilTile{x0, y0, 0, x1 - x0, y1 - y0, 1};
}

}  // namespace

TpWarpManipView::~TpWarpManipView() {
    removeAll();
    releaseOutline();
}

const char16_t* TpWarpManipView::imageName(int kind, int state) {
    return kind >= 0 && kind < 4 && state >= 0 && state < 3 ? kNames[kind][state] : u"";
}

void TpWarpManipView::toView(float& x, float& y) {
    canvasToView(x, y);
}

void TpWarpManipView::toCanvas(float& x, float& y) {
    viewToCanvas(x, y);
}

void TpWarpManipView::invalidate(const ilTile& box, bool now) {
    (void)now;
    if (!box.isEmpty()) {
        services().invalidateBox(box);
    }
}

void TpWarpManipView::showFrameHighlight(bool highlighted, WarpManipPos centre, bool force) {
    (void)highlighted, (void)force;
    showPivot(true, centre);
}

void TpWarpManipView::setupHandles() {
    // The overlays go before the records: a cleared record would take with it the image pointer by
    // which its overlay is removed.
    removeAll();
    m_records.clear();
    for (int key : {0, 1, 2, 3, 4, kOutlineKey, kPivotKey}) {
        om::RefPtr<TpManipInfo> info(new TpManipInfo);
        const int kind = key == kPivotKey ? 1 : 0;
        if (key != kOutlineKey) {
            for (int s = 0; s < 3; ++s) {
                info->images[s] = load(imageName(kind, s));
            }
        }
        // showPivot never picks an image and gives up without one, so the marker's is set here.
        // The corners get theirs at the first showHandle, the frame at the first drawOutline.
        if (key == kPivotKey) {
            info->current = info->images[0];
        }
        m_records[key] = info;
    }
}

const TpManipInfo* TpWarpManipView::record(int key) const {
    const auto it = m_records.find(key);
    return it != m_records.end() ? it->second.get() : nullptr;
}

// Empty for a handle out of the overlay list; one hidden by opacity still has its box.
ilTile TpWarpManipView::bounds(const TpManipInfo& info) const {
    if (!info.hasItem || !info.current) {
        return ilTile{0, 0, 0, 0, 0, 1};
    }
    return ilTile{info.x, info.y, 0, info.current->getWidth(), info.current->getHeight(), 1};
}

void TpWarpManipView::setOpacity(TpManipInfo& info, bool visible) {
    if (!info.hasItem) {
        return;
    }
    info.opacity = visible ? 1.0f : 0.0f;
    services().setOverlayOpacity(info.current.get(), info.opacity);
}

void TpWarpManipView::showHandle(int itemId, int state, WarpManipPos position, bool visible, bool moved,
                                 bool force, ilTile& drawnRect) {
    drawnRect = ilTile{0, 0, 0, 0, 0, 1};
    const auto it = m_records.find(itemId);
    if (it == m_records.end()) {
        return;
    }
    TpManipInfo& info = *it->second;
    ilImage* image = info.images[std::clamp(state, 0, 2)].get();
    // Taken before any switch, so the redraw box also covers the old image at the old place.
    const ilTile before = bounds(info);
    bool place = false;
    if (info.current && image != nullptr && info.current.get() != image) {
        // The overlay follows the image: the old one goes and the new one takes its place.
        services().removeOverlay(info.current.get());
        info.hasItem = false;
        info.current = image;
        // If none of this holds, the handle keeps its place and just has its opacity set.
        place = true;
    } else if (force || moved || (!info.current && image != nullptr) || (info.current && !info.hasItem)) {
        if (!info.current) {
            info.current = image;
        }
        place = info.current != nullptr;
    }
    if (place) {
        // The position is the handle's middle; the overlay wants its corner. At x 100.4 with an
        // image 17 wide: 100 - 8 = 92.
        info.x = int32_t(std::lround(position.x)) - (info.current->getWidth() >> 1);
        info.y = int32_t(std::lround(position.y)) - (info.current->getHeight() >> 1);
        if (!info.hasItem) {
            services().addOverlay(info.current.get(), info.x, info.y, 1.0f);
            info.hasItem = true;
            info.opacity = 1.0f;
        } else {
            services().moveOverlay(info.current.get(), info.x, info.y);
        }
    }
    setOpacity(info, visible);
    const ilTile after = bounds(info);
    drawnRect = unite(before, after);
}

void TpWarpManipView::showPivot(bool visible, WarpManipPos point) {
    const auto it = m_records.find(kPivotKey);
    if (it == m_records.end() || !it->second->current) {
        return;
    }
    TpManipInfo& info = *it->second;
    info.x = int32_t(std::lround(point.x)) - info.current->getWidth() / 2;
    info.y = int32_t(std::lround(point.y)) - info.current->getHeight() / 2;
    if (!info.hasItem) {
        services().addOverlay(info.current.get(), info.x, info.y, 1.0f);
        info.hasItem = true;
    } else {
        services().moveOverlay(info.current.get(), info.x, info.y);
    }
    setOpacity(info, visible);
}

void TpWarpManipView::showFrame(int itemId, int handleSize, const WarpManipPos corners[4],
                                WarpManipPos centre, const int32_t edgeStates[4], bool visible, bool force,
                                const ilTile& frameBounds, ilTile& drawnRect) {
    (void)handleSize, (void)centre, (void)force;
    // Kept before the record is looked up, so the getters answer with the latest frame even when
    // nothing can be drawn.
    for (int i = 0; i < 4; ++i) {
        m_frame[size_t(i)] = corners[i];
        m_edges[size_t(i)] = edgeStates[i];
    }
    m_frameVisible = visible;
    drawnRect = frameBounds;
    const auto it = m_records.find(itemId);
    if (it == m_records.end()) {
        return;
    }
    TpManipInfo& info = *it->second;
    drawOutline(corners[0], corners[1], corners[2], corners[3], edgeStates, info.current);
    if (!info.current) {
        return;
    }
    // The outline image is in view pixels, hence the place (0, 0). Once on show its pixels change
    // under the same pointer, so the frame's box has to be invalidated explicitly.
    if (!info.hasItem) {
        info.x = info.y = 0;
        services().addOverlay(info.current.get(), 0, 0, 1.0f);
        info.hasItem = true;
        info.opacity = 1.0f;
        drawnRect = ilTile{0, 0, 0, 0, 0, 1};
    } else if (frameBounds.nx > 0 && frameBounds.ny > 0) {
        services().invalidateBox(frameBounds);
    }
    setOpacity(info, visible);
}

void TpWarpManipView::drawOutline(WarpManipPos c0, WarpManipPos c1, WarpManipPos c2, WarpManipPos c3,
                                  const int32_t edgeStates[4], om::RefPtr<ilImage>& image) {
    PaintManager& pm = PaintManager::Instance();
    int32_t w = 0, h = 0;
    services().viewSize(w, h);
    // With no image and no view to size one by, image stays null and the caller puts up no
    // overlay. This return comes before any state is saved or changed.
    if (!image && (w < 1 || h < 1)) {
        return;
    }
    // The paint manager is shared with the document, so what the strokes below change is saved
    // here and put back at the end. A return added in between would leave the user's painting on
    // the outline's stack with undo suspended.
    const int32_t savedStack = pm.GetCurrentLayerStackIndex();
    const PaintParams savedParams = pm.GetPaintParams();
    const StrokeSettings savedSettings = pm.GetStrokeSettings();
    const int32_t savedTarget = pm.GetPaintTarget();
    const bool savedUndo = pm.SetUndoSuspended(true);
    Symmetry& symmetry = pm.GetSymmetry();
    // The outline belongs to the screen: a mirrored copy of it would be meaningless.
    const int32_t savedMode = symmetry.mode;
    symmetry.mode = 0;

    if (!image) {
        image = om::RefPtr<ilImage>(new ilKVMemoryImg(w, h, 1, 4, 2, 1));
    }
    image->validate();
    // Read back because a reused image keeps the size it was made at, whatever the view measures
    // now.
    w = image->getWidth();
    h = image->getHeight();
    if (m_outlineStack < 0 || pm.GetLayerStack(m_outlineStack) == nullptr) {
        m_outlineStack = pm.CreateLayerStack(nullptr);
    }
    pm.SetCurrentLayerStack(m_outlineStack);
    if (LayerStack* stack = pm.GetLayerStack(m_outlineStack)) {
        if (stack->currentLayer == nullptr) {
            stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        }
        pm.ClearLayer(m_outlineStack);

        om::RefPtr<BrushPreset> preset(new BrushPreset());
        const float radius = 1.0f * services().uiScaleFactor();
        preset->setRadius(radius, radius);
        preset->setFlow(1.0f, 1.0f);
        preset->setSquish(1.0f);
        PaintParams params = savedParams;
        StrokeSettings settings = savedSettings;
        TpBrush::applyPresetToPaintParameters(preset.get(), false, params, settings);
        pm.SetPaintTarget(0);
        pm.SetStrokeSettings(settings);
        const float r = preset->getRadius().maximum, flow = preset->getFlow().maximum;

        auto segment = [&](WarpManipPos a, WarpManipPos b, const PaintColor& colour) {
            params.color = colour;
            pm.SetPaintParams(params, true);
            pm.BeginBrushStroke();
            pm.AddBrushStrokePointValues(a.x, a.y, r, flow, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
            pm.AddBrushStrokePointValues(b.x, b.y, r, flow, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
            pm.EndBrushStroke();
        };
        auto colourOf = [](int32_t state) {
            return state == 0   ? PaintColor{0.1f, 0.1f, 0.1f, 1.0f}
                   : state == 1 ? PaintColor{0.4f, 0.6f, 0.6f, 1.0f}
                                : PaintColor{0.5f, 0.7f, 0.7f, 1.0f};
        };
        const WarpManipPos c[4] = {c0, c1, c2, c3};
        // Edge i runs from corner i to the next; the states come in the manipulator's own order.
        const int32_t states[4] = {edgeStates[0], edgeStates[3], edgeStates[2], edgeStates[1]};
        // With corners left-top, left-bottom, right-bottom, right-top the loop strokes left,
        // bottom, right, top, while the states come as left, top, right, bottom. So edgeStates[1]
        // = 1 colours the fourth stroke, from c3 to c0.
        for (int i = 0; i < 4; ++i) {
            segment(c[i], c[(i + 1) % 4], colourOf(states[i]));
        }
        // A white companion keeps an idle edge visible over dark pixels.
        const PaintColor white{1.0f, 1.0f, 1.0f, 1.0f};
        for (int i = 0; i < 4; ++i) {
            if (states[i] != 0) {
                continue;
            }
            // Beside the edge, not along it: the shift is across the edge's main direction.
            WarpManipPos a = c[i], b = c[(i + 1) % 4];
            // From (10, 20) to (110, 40) the edge is mainly horizontal, so y shifts: the companion
            // runs from (10, 21.5) to (110, 41.5). Shifted along x it would nearly cover the dark
            // line.
            const bool flat = std::fabs(b.x - a.x) >= std::fabs(b.y - a.y);
            float& da = flat ? a.y : a.x;
            float& db = flat ? b.y : b.x;
            da += 1.5f, db += 1.5f;
            segment(a, b, white);
        }
        // One layer at full opacity over nothing: its pixels are the stack's composite. The stack's own
        // canvas is its host's display plane, not the view, so it is not flattened.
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

void TpWarpManipView::releaseOutline() {
    // The index is reset, so a further call does nothing and the next drawOutline makes a new
    // stack.
    if (m_outlineStack >= 0) {
        PaintManager::Instance().DeleteLayerStackQuietly(m_outlineStack);
        m_outlineStack = -1;
    }
}

// The frame's overlay belongs to its record and goes through removeItem.
void TpWarpManipView::removeFrame() {
    m_frameVisible = false;
    releaseOutline();
}

void TpWarpManipView::removeItem(int itemId, int a, int b) {
    (void)a, (void)b;
    const auto it = m_records.find(itemId);
    if (it == m_records.end()) {
        return;
    }
    // The record and its image stay, so a later show call can add the overlay again, and removeAll
    // can call this while walking the map.
    if (it->second->hasItem) {
        services().removeOverlay(it->second->current.get());
        it->second->hasItem = false;
    }
}

void TpWarpManipView::removeAll() {
    for (auto& [key, info] : m_records) {
        removeItem(key, 0, 0);
    }
    m_frameVisible = false;
    releaseOutline();
}
