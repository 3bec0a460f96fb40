#pragma once
// The process-wide settings the view rendering of every stack reads: set by the document and the view
// tools (viewChanging, while the view is being panned, zoomed or turned) and by the preferences (pixel
// preview and the display filter). Main thread only.

#include <cstdint>

struct LayerViewSettings {
    bool viewChanging = false;
    bool pixelPreview = false;     // zoomed views unfiltered
    int32_t displayFilterX = 1;    // resampling filter of zoomed views (0 nearest, 1 bilinear; 2 reads as 1)
    int32_t displayFilterY = 1;
    bool displayFilterOff = false;
};

inline LayerViewSettings layerViewSettings;
