#include "BrushRendering/BlenderFactory.h"

#include "BrushRendering/BasicBlenders.h"
#include "BrushRendering/HslBlenders.h"
#include "BrushRendering/MaskBlenders.h"
#include "BrushRendering/ScaledMaskBlender.h"
#include "BrushRendering/SeparableBlenders.h"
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

// The numbers that have a blender.
constexpr BlendMode kModes[] = {
    {0, make<NormalBlender>},            // Normal
    {1, make<MultiplyBlender>},          // Multiply
    {2, make<AddBlender>},               // Linear Dodge (Add)
    {3, make<ScreenBlender>},            // Screen
    {4, make<OverlayBlender>},           // Overlay
    {5, make<LightenBlender>},           // Lighten
    {6, make<DarkenBlender>},            // Darken
    {8, make<ColorBlender>},             // Color
    {9, make<HueBlender>},               // Hue
    {10, make<SaturationBlender>},       // Saturation
    {11, make<LuminosityBlender>},       // Luminosity
    {13, make<ColorBurnBlender>},        // Color Burn
    {14, make<LinearBurnBlender>},       // Linear Burn
    {15, make<HardLightBlender>},        // Hard Light
    {16, make<SoftLightBlender>},        // Soft Light
    {21, make<ColorDodgeBlender>},       // Color Dodge
    {22, make<GlowBlender>},             // Glow
    {23, make<SoftGlowBlender>},         // Soft Glow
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
    {99, make<ScaledMaskBlender>},       // ScaledMask (internal)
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
