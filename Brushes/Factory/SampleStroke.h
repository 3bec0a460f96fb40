#pragma once
// A brush's sample stroke: one S-shaped stroke with a rising and falling pressure, painted by the brush
// engine through the paint manager into a fresh layer, as the brush tool paints it. Brushes that rework
// what is there (erasers, smudge, smear, blenders, pastel, blur and sharpen) paint over a striped ground. The
// factory library's icons are these strokes on paper; the same stroke checks the brushes.
//
// Runs on the main thread, with no stroke in progress; the paint manager's current stack, paint
// parameters, stroke settings and undo state are put back afterwards.

#include <cstdint>
#include <vector>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"

class BrushPreset;
class ilKVMemoryImg;

struct SampleStrokeImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // the layer's RGBA as it holds them, rows from the top
};

// True for a brush whose sample stroke paints over the striped ground.
bool sampleStrokeNeedsGround(BrushPreset& preset);

// The layer as the stroke finds it: transparent, or the stripes.
SampleStrokeImage sampleStrokeGround(BrushPreset& preset, int width, int height);

// The layer after the stroke. The brush's radii are scaled down to fit a stroke of the given height;
// jitter is seeded, so that the same brush always paints the same pixels.
SampleStrokeImage paintSampleStroke(BrushPreset& preset, int width, int height, const PaintColor& color);

// The stroke laid on white paper: an opaque four-channel image of the size, rows from the top.
om::RefPtr<ilKVMemoryImg> renderBrushIcon(BrushPreset& preset, int width, int height, const PaintColor& color);
