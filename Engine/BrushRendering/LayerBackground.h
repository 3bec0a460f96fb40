#pragma once
// The current layer stack's background as the layer-mask blend modes see it. Header-only: the paint
// manager installs its query; until then there is no visible background (transparent).

struct LayerBackgroundHook {
    // True when the current layer stack's background is visible, with its colour (R, G, B, A in 0..1).
    bool (*currentBackground)(float rgba[4]) = nullptr;
};

inline LayerBackgroundHook layerBackgroundHook;

inline bool paintManagerCurrentBackground(float rgba[4]) {
    return layerBackgroundHook.currentBackground != nullptr && layerBackgroundHook.currentBackground(rgba);
}
