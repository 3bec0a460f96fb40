#include "Tools/Warp/WarpManipView.h"

#include <algorithm>
#include <cmath>

#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Transform/TransformViewServices.h"

namespace {

TpTransformViewServices& services() {
    return TpTransformViewServices::current();
}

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
    const ilTile before = bounds(info);
    bool place = false;
    if (info.current && image != nullptr && info.current.get() != image) {
        // The overlay follows the image: the old one goes and the new one takes its place.
        services().removeOverlay(info.current.get());
        info.hasItem = false;
        info.current = image;
        place = true;
    } else if (force || moved || (!info.current && image != nullptr) || (info.current && !info.hasItem)) {
        if (!info.current) {
            info.current = image;
        }
        place = info.current != nullptr;
    }
    if (place) {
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
    (void)itemId, (void)handleSize, (void)centre, (void)force;
    for (int i = 0; i < 4; ++i) {
        m_frame[size_t(i)] = corners[i];
        m_edges[size_t(i)] = edgeStates[i];
    }
    m_frameVisible = visible;
    drawnRect = frameBounds;
}

void TpWarpManipView::removeFrame() {
    m_frameVisible = false;
}

void TpWarpManipView::removeItem(int itemId, int a, int b) {
    (void)a, (void)b;
    const auto it = m_records.find(itemId);
    if (it == m_records.end()) {
        return;
    }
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
}
