#pragma once
// The content of a text layer as the document formats store it: styled runs and the block's layout.
// The paint manager converts it to and from the layer's text object.

#include <cstdint>
#include <vector>

#include "Base/String.h"

// The 128-byte style of one run.
struct omTextRunStyle {
    char fontName[100] = {};  // at most 99 characters and a NUL
    float size = 0;
    float color[4] = {0, 0, 0, 0};
    uint8_t styles[4] = {0, 0, 0, 0};
    int32_t value = 0;
};
static_assert(sizeof(omTextRunStyle) == 128);

struct omTextLayerRecord {
    std::vector<omString::CString> texts;  // one per run, 8-bit
    std::vector<omTextRunStyle> styles;    // as many as texts
    float scaleX = 1;
    float scaleY = 1;
    float rotation = 0;  // radians
    float positionX = 0;
    float positionY = 0;
    float width = 0;
    float height = 0;
};
