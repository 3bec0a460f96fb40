#pragma once
// TpSelectionSnapshot: a self-contained copy of an older selection tool's shape (outline points in canvas
// coordinates, bounding region, state and float-on-select mode), kept by the "Select" undo command and by
// the selection transformers to remember and re-apply a selection. A plain owned object.

#include <cstdint>
#include <vector>

#include "Base/Tile.h"
#include "Commands/Document/Affine2D.h"

class TpSelectionSnapshot {
public:
    TpSelectionSnapshot() = default;
    TpSelectionSnapshot* clone() const { return new TpSelectionSnapshot(*this); }

    // x, y pairs; pointCount pairs.
    const float* points() const { return m_points.empty() ? nullptr : m_points.data(); }
    int32_t pointCount() const { return int32_t(m_points.size() / 2); }
    // Copies count pairs; no points when count <= 0.
    void setPoints(const float* points, int32_t count);
    void clear() { m_points.clear(); }

    const ilTile& region() const { return m_region; }
    void setRegion(const ilTile& region) { m_region = region; }
    // The truncated bounding box of the points (z and depth kept); nothing without points.
    void updateRegion();

    // Maps every point, then updateRegion; nothing without points.
    void transform(const Affine2D& matrix);
    void rotateAbout(float cx, float cy, float degrees);
    void scaleAbout(float cx, float cy, float sx, float sy);

    int32_t state = 0;
    uint8_t floatOnSelect = 1;

private:
    std::vector<float> m_points;
    ilTile m_region{0, 0, 0, 0, 0, 1};
};
