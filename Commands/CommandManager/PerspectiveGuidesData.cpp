/*
 * Holds the geometry of the perspective guides, fills it with defaults scaled to a rectangle, and
 * converts it to and from one line of text. Points 0 to 6 and the radius are the stored state;
 * points 7 to 10 are derived from point 6 and the radius, so they are recomputed after defaults or
 * parsing and left out of the text.
 */
#include "Commands/CommandManager/PerspectiveGuidesData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

bool inBlock(int32_t m, int32_t j) {
    return m >= 0 && m < TpPerspectiveGuidesData::kModeCount && j >= 0 && j < TpPerspectiveGuidesData::kBlockSize[m];
}

}  // namespace

void TpPerspectiveGuidesData::pointOf(int32_t m, int32_t j, float out[2]) const {
    if (!inBlock(m, j)) {
        out[0] = out[1] = 0;
        return;
    }
    // j counts within the mode's own block; kFirstPoint turns it into an index into the shared
    // array.
    const float* p = points[kFirstPoint[m] + j];
    out[0] = p[0], out[1] = p[1];
}

void TpPerspectiveGuidesData::setPointOf(int32_t m, int32_t j, const float point[2]) {
    if (inBlock(m, j)) {
        float* p = points[kFirstPoint[m] + j];
        p[0] = point[0], p[1] = point[1];
    }
}

void TpPerspectiveGuidesData::updateFisheyeCircle() {
    const float cx = points[6][0], cy = points[6][1];
    // Quarter turns from the positive x axis: centre (100, 100) and radius 40 give about (140,
    // 100), (100, 140), (60, 100) and (100, 60).
    for (int i = 0; i < 4; ++i) {
        const double a = i * (M_PI / 2);
        points[7 + i][0] = float(cx + radius * std::cos(a));
        points[7 + i][1] = float(cy + radius * std::sin(a));
    }
}

void TpPerspectiveGuidesData::initDefaults(int32_t x, int32_t y, int32_t w, int32_t h) {
    w = std::max(w, 1), h = std::max(h, 1);
    const auto set = [this](int i, int32_t px, int32_t py) { points[i][0] = float(px), points[i][1] = float(py); };
    mode = 1;
    // Integer division truncates: a 1005 by 500 rectangle at the origin has its centre at (502,
    // 250), insets of 100 and 50, and radius 200.
    const int32_t cx = x + w / 2, cy = y + h / 2;
    set(0, cx, cy);
    set(6, cx, cy);
    set(1, x + w / 10, cy);
    set(2, x + w - w / 10, cy);
    set(3, x + w / 10, y + h / 10);
    set(4, x + w - w / 10, y + h / 10);
    set(5, cx, y + h - h / 10);
    radius = 0.4f * float(std::min(w, h));
    updateFisheyeCircle();
    initialised = true;
}

std::string TpPerspectiveGuidesData::format(float dx, float dy) const {
    if (!initialised) {
        return {};
    }
    std::string text = std::to_string(mode);
    char field[128];
    for (int i = 0; i < 7; ++i) {
        // The offset shifts only the written text; the stored points and the radius stay as they
        // are.
        std::snprintf(field, sizeof field, ", {%.3f, %.3f}", double(points[i][0] + dx), double(points[i][1] + dy));
        text += field;
    }
    std::snprintf(field, sizeof field, ", %.3f", double(radius));
    return text + field;
}

bool TpPerspectiveGuidesData::parse(const char* text) {
    // Cleared first, so a refused text leaves the record uninitialised, though its old numbers
    // remain.
    initialised = false;
    if (text == nullptr) {
        return false;
    }
    int m = 0;
    float p[7][2] = {};
    float r = 0;
    const int read = std::sscanf(text, "%d, {%f, %f}, {%f, %f}, {%f, %f}, {%f, %f}, {%f, %f}, {%f, %f}, {%f, %f}, %f", &m,
                                 &p[0][0], &p[0][1], &p[1][0], &p[1][1], &p[2][0], &p[2][1], &p[3][0], &p[3][1],
                                 &p[4][0], &p[4][1], &p[5][0], &p[5][1], &p[6][0], &p[6][1], &r);
    // All 16 fields must be read: the mode, seven coordinate pairs and the radius. Locals hold
    // them until every check has passed.
    if (read != 16 || m < 0 || m >= kModeCount || !std::isfinite(r)) {
        return false;
    }
    for (const auto& q : p) {
        if (!std::isfinite(q[0]) || !std::isfinite(q[1])) {
            return false;
        }
    }
    mode = m;
    std::copy(&p[0][0], &p[0][0] + 14, &points[0][0]);
    radius = r;
    updateFisheyeCircle();
    initialised = true;
    return true;
}
