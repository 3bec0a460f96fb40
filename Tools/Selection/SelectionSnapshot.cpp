/*
 * Stores an outline as x, y pairs and maps it by affine matrices, recomputing the integer bounding
 * region after each mapping.
 */
#include "Tools/Selection/SelectionSnapshot.h"

#include <algorithm>

void TpSelectionSnapshot::setPoints(const float* points, int32_t count) {
    m_points.clear();
    if (count > 0 && points != nullptr) {
        m_points.assign(points, points + size_t(count) * 2);
    }
}

// The origin is cut toward zero and the size is the extent plus one, cut likewise: x from 10.2 to
// 19.9 gives x 10 and nx 10, covering pixels 10 to 19.
void TpSelectionSnapshot::updateRegion() {
    if (m_points.empty()) {
        return;
    }
    float minX = m_points[0], maxX = m_points[0], minY = m_points[1], maxY = m_points[1];
    for (size_t i = 2; i + 1 < m_points.size(); i += 2) {
        minX = std::min(minX, m_points[i]), maxX = std::max(maxX, m_points[i]);
        minY = std::min(minY, m_points[i + 1]), maxY = std::max(maxY, m_points[i + 1]);
    }
    m_region.x = int32_t(minX);
    m_region.y = int32_t(minY);
    m_region.nx = int32_t(maxX - minX + 1);
    m_region.ny = int32_t(maxY - minY + 1);
}

void TpSelectionSnapshot::transform(const Affine2D& matrix) {
    if (m_points.empty()) {
        return;
    }
    for (size_t i = 0; i + 1 < m_points.size(); i += 2) {
        matrix.map(m_points[i], m_points[i + 1]);
    }
    updateRegion();
}

void TpSelectionSnapshot::rotateAbout(float cx, float cy, float degrees) {
    // A zero turn skips updateRegion too, so a region given by setRegion survives it.
    if (degrees != 0) {
        transform(Affine2D::rotationAbout(cx, cy, degrees));
    }
}

void TpSelectionSnapshot::scaleAbout(float cx, float cy, float sx, float sy) {
    if (sx != 1 || sy != 1) {
        transform(Affine2D::scaleAbout(cx, cy, sx, sy));
    }
}
