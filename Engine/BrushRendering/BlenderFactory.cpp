#include "BrushRendering/BlenderFactory.h"

#include "BrushRendering/BasicBlenders.h"
#include "BrushRendering/MaskBlenders.h"
#include "BrushRendering/WetMediaBlenders.h"

namespace npc {

namespace {

template <class T>
std::shared_ptr<Blender> make() {
    return std::make_shared<T>();
}

struct BlendMode {
    int number;
    std::shared_ptr<Blender> (*create)();
};

// The numbers that have a blender. Modes whose classes are not built yet make a Normal blender.
constexpr BlendMode kModes[] = {
    {0, make<NormalBlender>},            // Normal
    {1, make<NormalBlender>},            // Multiply
    {2, make<NormalBlender>},            // Linear Dodge (Add)
    {3, make<NormalBlender>},            // Screen
    {4, make<NormalBlender>},            // Overlay
    {5, make<NormalBlender>},            // Lighten
    {6, make<NormalBlender>},            // Darken
    {8, make<NormalBlender>},            // Color
    {9, make<NormalBlender>},            // Hue
    {10, make<NormalBlender>},           // Saturation
    {11, make<NormalBlender>},           // Luminosity
    {13, make<NormalBlender>},           // Color Burn
    {14, make<NormalBlender>},           // Linear Burn
    {15, make<NormalBlender>},           // Hard Light
    {16, make<NormalBlender>},           // Soft Light
    {21, make<NormalBlender>},           // Color Dodge
    {22, make<NormalBlender>},           // Glow
    {23, make<NormalBlender>},           // Soft Glow
    {24, make<ReplaceBlender>},          // Replace (brush)
    {25, make<MarkerBlender>},           // Marker (brush)
    {26, make<MarkerColorlessBlender>},  // MarkerColorless (brush)
    {27, make<SmudgeBlender>},           // Smudge (brush)
    {28, make<GlowBrushBlender>},        // GlowBrush (brush)
    {29, make<PastelBlender>},           // Pastel (brush)
    {30, make<PaintBlender>},            // Paint (brush)
    {32, make<SolidColorPaintBlender>},  // SolidColorPaint (brush)
    {33, make<ClearBlender>},            // Clear (internal)
    {34, make<LayerMaskBlender>},        // Alpha Mask
    {35, make<LayerMaskInverseBlender>}, // Inverse Alpha Mask
    {99, make<NormalBlender>},           // ScaledMask (internal)
    {100, make<MaskMultiplyBlender>},    // MaskMultiply (internal)
};

const BlendMode* find(int number) {
    for (const BlendMode& mode : kModes) {
        if (mode.number == number) {
            return &mode;
        }
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<Blender> CreateBlender(int number) {
    const BlendMode* mode = find(number);
    return mode != nullptr ? mode->create() : make<NormalBlender>();
}

bool IsBlendModeSupported(int number) {
    return find(number) != nullptr;
}

std::shared_ptr<Blender> BlenderSet::get(int number) {
    if (static_cast<unsigned>(number) >= static_cast<unsigned>(kSize)) {
        return nullptr;
    }
    std::shared_ptr<Blender>& slot = m_blenders[number];
    if (slot == nullptr) {
        if (const BlendMode* mode = find(number)) {
            slot = mode->create();
        }
    }
    return slot;
}

BlenderSet& BlenderSet::global() {
    static BlenderSet set;
    return set;
}

}  // namespace npc
