#pragma once
// The perspective guides' geometry as the open document keeps it, so that it is saved with the document
// and survives switching tools. Points are canvas coordinates; each mode owns a block of them. The text
// form is what the document file stores.

#include <cstdint>
#include <string>

struct TpPerspectiveGuidesData {
    static constexpr int32_t kModeCount = 4;
    static constexpr int32_t kPointCount = 11;
    // Blocks: one-point 0; two-point 1-2; three-point 3-5; fisheye 6 (centre) and 7-10 (circle points).
    static constexpr int32_t kFirstPoint[kModeCount] = {0, 1, 3, 6};
    static constexpr int32_t kBlockSize[kModeCount] = {1, 2, 3, 5};

    int32_t mode = 0;
    float points[kPointCount][2] = {};
    float radius = 0;
    bool initialised = false;

    // Point j of mode m's block; out-of-range indices read (0, 0) and write nothing.
    void guidesPoint(int32_t m, int32_t j, float out[2]) const;
    void setGuidesPoint(int32_t m, int32_t j, const float point[2]);
    // Points 7 to 10 from the fisheye centre and the radius.
    void updateFisheyeCircle();
    // The defaults over the canvas rectangle (sides at least 1), with integer arithmetic; initialised.
    void initDefaults(int32_t x, int32_t y, int32_t w, int32_t h);

    // "mode, {x, y} x 7, radius" with (dx, dy) added to the points; empty while not initialised. The text
    // grows with the numbers, so far-off vanishing points are never cut.
    std::string formatGuidesData(float dx, float dy) const;
    // Accepts only all 16 fields, a mode 0 to 3 and finite numbers; then the circle points are rebuilt and
    // the record is initialised. Any other text leaves it not initialised.
    bool parseGuidesData(const char* text);
};
