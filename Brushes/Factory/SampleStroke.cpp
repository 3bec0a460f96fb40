// The sample stroke through the paint manager.

#include "Brushes/Factory/SampleStroke.h"

#include <algorithm>
#include <cmath>

#include "Base/Random.h"
#include "BrushRendering/DrawStampParams.h"
#include "BrushRendering/PaintParams.h"
#include "BrushRendering/StrokeSettings.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintSource/ImagePaintObj.h"

namespace {

// Builds one layer stack for one stroke, paints into it through the process-wide paint manager and
// copies the layer's pixels out before deleting the stack. paintSampleStroke holds a
// PaintManagerState for its whole run, so the manager's values are recorded before anything is
// changed and put back after the stack is gone. sampleStrokeGround fills its image with the same
// groundPixels, so its result can be compared pixel by pixel with the painted one. renderBrushIcon
// runs the same stroke and lays it over white.
constexpr float kStrokePi = 3.14159265f;
constexpr int kPoints = 48;
constexpr int32_t kEraserBlend = BrushPreset::kEraserBlend;

// The point loop passes pressure as t: a range of 2 to 10 at 0.25 gives 4. t is not clamped here.
float lerp(const BrushPreset::Range& range, float t) {
    return range.minimum + (range.maximum - range.minimum) * t;
}

// Diagonal stripes of three colours, opaque, in the layer's premultiplied RGBA.
std::vector<std::uint32_t> groundPixels(int width, int height) {
    static const std::uint32_t stripes[3] = {0xFF3050E0u, 0xFF40C0F0u, 0xFF2090FFu};
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    // A height of 80 gives stripes 13 pixels wide. Below 18 rows the division gives 2 or less and
    // the minimum of 3 takes over, which also keeps the divisor below from being zero.
    const int band = std::max(3, height / 6);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // x + y is constant along a rising diagonal. With a band of 13, sums 0 to 12 take the
            // first colour, 13 to 25 the second, and 39 starts the first again.
            pixels[std::size_t(y) * width + x] = stripes[((x + y) / band) % 3];
        }
    }
    return pixels;
}

// Puts back what the stroke changed of the process-wide paint manager.
class PaintManagerState {
public:
    // The members are initialized in the order they are declared. The last one suspends undo and
    // keeps what the call returned, which the destructor passes back, so constructing this object
    // already changes the manager.
    explicit PaintManagerState(PaintManager& pm)
        : m_pm(pm), m_stack(pm.GetCurrentLayerStackIndex()), m_params(pm.GetPaintParams()), m_settings(pm.GetStrokeSettings()),
          m_blur(pm.blurOverlayOn), m_sharpen(pm.sharpenOverlayOn), m_undoSuspended(pm.SetUndoSuspended(true)) {}
    ~PaintManagerState() {
        m_pm.SetBlurOverlay(m_blur, false);
        m_pm.SetSharpenOverlay(m_sharpen, false);
        m_pm.SetPaintParams(m_params, true);
        m_pm.SetStrokeSettings(m_settings);
        m_pm.SetUndoSuspended(m_undoSuspended);
        // A negative index is not passed back; the current stack then stays as deleting the
        // temporary one left it.
        if (m_stack >= 0) {
            m_pm.SetCurrentLayerStack(m_stack);
        }
    }

private:
    PaintManager& m_pm;
    int32_t m_stack;
    PaintParams m_params;
    StrokeSettings m_settings;
    bool m_blur;
    bool m_sharpen;
    bool m_undoSuspended;
};

}  // namespace

bool sampleStrokeNeedsGround(BrushPreset& preset) {
    switch (preset.getMediaType()) {
        case BrushPreset::kEraser:
        case BrushPreset::kSoftEraser:
        case BrushPreset::kSmear:
        case BrushPreset::kBlur:
        case BrushPreset::kSharpen:
        case BrushPreset::kSmudge:
        case BrushPreset::kColorlessBlender:
        case BrushPreset::kPastel:
            return true;
        default:
            // A brush of another medium can still stamp with the eraser blend. It takes paint
            // away, so on an empty layer it would leave nothing to see.
            return preset.getStampBlendType() == kEraserBlend;
    }
}

SampleStrokeImage sampleStrokeGround(BrushPreset& preset, int width, int height) {
    SampleStrokeImage out;
    out.width = width;
    out.height = height;
    out.pixels = sampleStrokeNeedsGround(preset) ? groundPixels(width, height)
                                                 : std::vector<std::uint32_t>(std::size_t(width) * height, 0u);
    return out;
}

SampleStrokeImage paintSampleStroke(BrushPreset& preset, int width, int height, const PaintColor& color) {
    SampleStrokeImage out;
    out.width = width;
    out.height = height;
    // Sized and cleared before the first early return, so a caller gets width * height transparent
    // pixels when the stroke can't be painted.
    out.pixels.assign(std::size_t(width) * height, 0u);
    PaintManager& pm = PaintManager::Instance();
    if (width < 8 || height < 8 || pm.IsBrushStrokeInProgress()) {
        return out;
    }
    // Has to come before SetCurrentLayerStack, or it would record the temporary stack as the one
    // to return to.
    PaintManagerState kept(pm);
    const int32_t slot = pm.CreateLayerStack(nullptr);
    if (slot < 0) {
        return out;
    }
    pm.SetCurrentLayerStack(slot);
    // The icon reads the layer, not the display. Without a host the stack would composite its display
    // plane (the default 2024 x 2024, all of it dirty from the layer add, and never cleared without a
    // render cycle) at every stroke point: it is marked as drawn by its host, of which there is none.
    pm.SetLayerStackRedrawMode(slot, true, true);
    LayerStack* stack = pm.GetLayerStack(slot);
    stack->SetCanvasRect(ilTile{0, 0, 0, width, height, 1}, 0);
    stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    ilImage* image = stack->currentLayer ? stack->currentLayer->GetImage() : nullptr;
    if (image == nullptr) {
        pm.DeleteLayerStack(slot);
        return out;
    }
    const bool ground = sampleStrokeNeedsGround(preset);
    if (ground) {
        // The stripes go in before the stroke begins, so that the brush finds them on the layer.
        std::vector<std::uint32_t> pixels = groundPixels(width, height);
        image->setTile(0, 0, 0, width, height, 1, pixels.data(), 0, 0, 0, width, height, 1, nullptr);
    }

    // The paint parameters as the brush tool installs them for this preset.
    PaintParams params = pm.GetPaintParams();
    StrokeSettings settings = pm.GetStrokeSettings();
    preset.applyToPaint(params, settings);
    // Wider than the media type alone: the eraser blend counts too. All three cases get the eraser
    // blend and a fully transparent colour below.
    const bool eraser = preset.getMediaType() == BrushPreset::kEraser ||
                        preset.getMediaType() == BrushPreset::kSoftEraser || preset.getStampBlendType() == kEraserBlend;
    if (eraser) {
        settings.stampBlendType = kEraserBlend;
    }
    params.useHardnessEdge = preset.getUseHardnessEdge();
    // The parameters start as a copy of the manager's, so both sources are cleared first; a brush
    // without a texture would otherwise paint with the one set before it.
    params.setPaintSource(nullptr);
    params.setSecondaryPaintSource(nullptr);
    if (const int32_t type = preset.getTextureType(); type != 0) {
        int32_t kind = 0;
        if (ilImage* texture = preset.findTextureImage(kind, false)) {
            // The paint source works on its own memory copy, not on the image the preset handed
            // out.
            om::RefPtr<ilImage> copy = new ilKVMemoryImg(texture);
            om::RefPtr<ImagePaintObj> source = new ImagePaintObj(copy.get(), type == 1);
            if (type == 1) {
                params.setPaintSource(source.get());
            } else {
                params.setSecondaryPaintSource(source.get());
            }
        }
    }
    // Radii pressed into the stroke's band: small brushes keep their size, large ones approach the
    // band's width without reaching it, so that their sizes still tell them apart.
    const float widest = std::max(preset.getRadius().maximum, 0.5f);
    const float cap = height * 0.22f;
    // At a height of 80 the cap is 17.6: a radius of 2 stays at about 1.99, 17.6 becomes about
    // 13.4, and 100 comes out just under 17.6.
    const float scale = std::tanh(widest / cap) * cap / widest;
    params.minimumRadius *= scale;
    params.maximumRadius *= scale;
    settings.maximumRadius *= scale;
    params.color = eraser ? PaintColor{0.0f, 0.0f, 0.0f, 0.0f} : color;
    settings.interpolate = 1;

    // Both overlays go off first, so one that was on before the call doesn't take part in this
    // stroke.
    pm.SetBlurOverlay(false, false);
    pm.SetSharpenOverlay(false, false);
    if (preset.getMediaType() == BrushPreset::kBlur) {
        float strength = 0.1f;
        preset.mediaStrength(strength);
        // The blur radius is a length, so it shrinks by the same factor as the dabs. For
        // sharpening only the radius is scaled; the amount is not a length.
        pm.SetBlurRadius(strength * scale);
        pm.SetBlurOverlay(true, true);
    } else if (preset.getMediaType() == BrushPreset::kSharpen) {
        float strength = 0.1f, sharpness = 0.1f;
        preset.mediaStrength(strength);
        preset.mediaSharpness(sharpness);
        pm.SetSharpenAmount(strength);
        pm.SetSharpenRadius(sharpness * scale);
        pm.SetSharpenOverlay(true, true);
    }
    pm.SetPaintTarget(0);
    pm.SetPaintParams(params, true);
    pm.SetStrokeSettings(settings);
    // Seeded right before the stroke, so random numbers drawn earlier in the process don't shift
    // the jitter.
    omSrand(0x5EEDu);
    pm.SetStrokeActive();
    pm.BeginBrushStroke();
    const float margin = height * 0.25f;
    for (int i = 0; i < kPoints; ++i) {
        const float t = float(i) / float(kPoints - 1);
        const float pressure = 0.25f + 0.75f * std::pow(std::sin(kStrokePi * t), 0.6f);
        npc::DrawStampParams dab;
        dab.x = margin + (width - 2 * margin) * t;
        // y grows downwards, so the first half of the path bends up and the second down: at a
        // height of 80 it reaches 22.4 and 57.6 around the middle at 40.
        dab.y = height * 0.5f - height * 0.22f * std::sin(2 * kStrokePi * t);
        // Only the radius takes the scale; flow, opacity and texture depth are not lengths.
        dab.radius = lerp(preset.getRadius(), pressure) * scale;
        dab.flow = lerp(preset.getFlow(), pressure);
        dab.opacity = lerp(preset.getStrokeOpacity(), pressure);
        dab.textureDepth = lerp(preset.paperTextureDepth(), pressure);
        dab.angle = preset.getAngle();
        dab.scaleX = 1.0f;
        dab.scaleY = preset.getSquish();
        pm.AddBrushStrokePoint(dab);
    }
    pm.EndBrushStroke();
    pm.FlushStampRenderer();
    // The layer is asked for its image again after the flush; the pointer from before the stroke
    // is not reused. Without an image the result stays transparent.
    image = stack->currentLayer ? stack->currentLayer->GetImage() : nullptr;
    if (image != nullptr) {
        image->getTile(0, 0, 0, width, height, 1, out.pixels.data(), 0, 0, 0, width, height, 1, nullptr);
    }
    pm.SetBlurOverlay(false, false);
    pm.SetSharpenOverlay(false, false);
    pm.RemoveOverlay();
    pm.DeleteLayerStack(slot);
    return out;
}

// Returns none when the image can't be made. A stroke that couldn't be painted comes back
// transparent and gives a plain white icon.
om::RefPtr<ilKVMemoryImg> renderBrushIcon(BrushPreset& preset, int width, int height, const PaintColor& color) {
    const SampleStrokeImage stroke = paintSampleStroke(preset, width, height, color);
    om::RefPtr<ilKVMemoryImg> icon(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    if (icon->validate() != 0 || icon->pixelData == nullptr) {
        return nullptr;
    }
    auto* out = static_cast<std::uint8_t*>(icon->pixelData);
    for (std::size_t i = 0; i < stroke.pixels.size(); ++i) {
        const std::uint32_t p = stroke.pixels[i];
        const int a = int(p >> 24);
        // Premultiplied over white.
        for (int c = 0; c < 3; ++c) {
            const int v = int((p >> (8 * c)) & 0xFF);
            // White shows through by what alpha leaves: a value of 64 at alpha 128 becomes 64 +
            // 127 = 191. The minimum keeps a colour value above its alpha from wrapping round in 8
            // bits.
            out[i * 4 + c] = std::uint8_t(std::min(255, v + (255 - a)));
        }
        out[i * 4 + 3] = 255;
    }
    return icon;
}
