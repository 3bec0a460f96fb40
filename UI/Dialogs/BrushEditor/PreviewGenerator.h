#pragma once
// TpPreviewGenerator paints small preview images of a brush with the painting engine itself, without a
// document or a layer: a wavy stroke across the whole preview whose size, flow, opacity and texture depth
// follow a pressure that rises to the middle and falls again (the brush editor's stroke preview), or one
// dab in the middle (the brush library's previews). It draws with its own stroke and stamp renderers into
// images of its own and lays the result on a background chosen by the brush's kind: white or black, and
// for smudging, smearing and blurring brushes a black-and-white checkerboard painted into the stroke
// image first, so that the smear shows.
//
// One generator per target image: the caller makes the target (a 4-channel in-memory image) and keeps
// both while the preview size stays. Main thread; the engine's workers finish before a render returns.

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "BrushRendering/PaintParams.h"
#include "BrushRendering/StrokeSettings.h"

class BrushPreset;
class ilImage;
class ilKVMemoryImg;
class PreviewTextureGenerator;

namespace npc {
class StrokeRenderer;
}

class TpPreviewGenerator : public om::ReferenceCount {
public:
    explicit TpPreviewGenerator(ilImage* target);
    ~TpPreviewGenerator() override;
    TpPreviewGenerator(const TpPreviewGenerator&) = delete;
    TpPreviewGenerator& operator=(const TpPreviewGenerator&) = delete;

    // The wavy stroke of the brush tool's current brush into the target.
    void renderBrushPreview();
    // One dab of the brush of the command into the target.
    void renderDabPreview(int32_t brushCommand);
    // A new target of another size (ignored while a render runs).
    void setTargetImage(ilImage* image);

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    // The radius a dab is fitted into: min(width, height) × 0.707 × 0.5 − 1.
    static float fitRadius(int32_t width, int32_t height);
    // The process-wide 40 × 40 tile of 20-pixel squares, black at (0, 0) and (20, 20), white elsewhere.
    static ilKVMemoryImg* checkerboardTile();

private:
    struct Sample {
        float x, y, pressure;
    };

    void setSize(int32_t width, int32_t height);
    bool erases(BrushPreset& preset) const;
    void setPreviewColour(BrushPreset& preset);
    void fillBackground(BrushPreset& preset, bool dabMode);
    void paintCheckerboard();
    // The paper texture of the paint parameters into the paper image; false without one.
    bool preparePaperTexture();
    void renderWaveStroke(BrushPreset& preset);
    void renderSharpenStroke();
    void renderDab(BrushPreset& preset, int32_t x, int32_t y);
    void blurStrokeImage(float strength);
    void beginStroke(bool withSecondImage);
    void endStroke();
    void clearStrokeImages();

    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<Sample> m_wavePoints;  // x, y offset, pressure
    std::vector<Sample> m_circlePoints;  // x, y, pressure
    om::RefPtr<PreviewTextureGenerator> m_textureGenerator;
    om::RefPtr<ilImage> m_target;
    om::RefPtr<ilKVMemoryImg> m_paperImage;
    om::RefPtr<ilKVMemoryImg> m_strokeImage;
    om::RefPtr<ilKVMemoryImg> m_secondImage;
    om::RefPtr<ilKVMemoryImg> m_blurImage;
    float m_blurStrength = 0.0f;
    std::shared_ptr<npc::StrokeRenderer> m_renderer;
    PaintParams m_paintParams;
    StrokeSettings m_strokeSettings;
    bool m_busy = false;
};
