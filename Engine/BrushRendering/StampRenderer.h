#pragma once
// Draws one brush dab at a time into a destination image. For each dab it builds, or takes from its
// stamp image cache, an 8-bit mask of the rotated, scaled stamp (and a colour image when the brush has
// a colour-source image), rasterising in row bands on the painting worker pool, then blends the dab
// through the blender of the batch's mode over the dab's box.
//
// Calls come in batches on one thread: begin(mode), any number of draw(params), end().

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Base/ReferenceCount.h"
#include "BrushRendering/DrawStampParams.h"
#include "BrushRendering/PaintParams.h"
#include "BrushRendering/Stamp.h"
#include "BrushRendering/StampImageCache.h"
#include "BrushRendering/StampKernels.h"
#include "Image/Base/Image.h"
#include "Image/Memory/KVMemoryImg.h"

namespace npc {

class Blender;
class StampRun;

class StampRenderer {
public:
    static constexpr int32_t kCacheBudget = 67108864;

    // Either image may be empty. The paint parameters start as opaque black, profile 8, radius up to
    // 10, flow up to 1.
    StampRenderer(om::RefPtr<ilImage> target, om::RefPtr<ilImage> targetLow);
    StampRenderer(const StampRenderer&) = delete;
    StampRenderer& operator=(const StampRenderer&) = delete;
    virtual ~StampRenderer();

    // Hooks for subclasses: after the paint parameters changed, at begin with the packed colour, at end.
    virtual void onPaintParamsChanged() {}
    virtual void onBegin(uint32_t packedColor) { (void)packedColor; }
    virtual void onEnd() {}
    // Draws one quantised dab; answers its box (x0, y0, 0, W, H, 1). Needs an open batch.
    virtual ilTile doDraw(const DrawStampParams& q);

    // Opens a batch in the mode (an open batch keeps its mode).
    void begin(int mode);
    // Sets the stamp from the dab, quantises it and draws it. A dab with a value other than the radius
    // that is not finite, or placed farther than kFarthestDab from the origin, is refused: nothing is
    // drawn and the box is empty.
    ilTile draw(const DrawStampParams& p);
    static constexpr float kFarthestDab = 1073741824.0f;  // 2^30: every dab box coordinate fits an int
    static bool drawable(const DrawStampParams& p);
    void end();

    // Copies the record (null: the defaults); an open batch is closed and opened again.
    void setPaintParams(const PaintParams* params);
    void setImages(om::RefPtr<ilImage> target, om::RefPtr<ilImage> targetLow);
    // An extra source and its low plane (blender inputs 2 and 3), placed at the dab box plus the
    // offset, or at the offset in destination coordinates when absolute. No source: no low plane.
    void setSource(om::RefPtr<ilImage> source, om::RefPtr<ilImage> sourceLow, bool absolute, int32_t offsetX,
                   int32_t offsetY);
    void setPreserveAlpha(uint8_t on) { m_preserveAlpha = on; }
    void setCacheEnabled(uint8_t on) { m_cacheEnabled = on; }

    ilImage* getTargetImage() const { return m_target.get(); }
    ilImage* getSecondTargetImage() const { return m_targetLow.get(); }
    ilImage* getSourceImage() const { return m_source.get(); }
    ilImage* getSourceMask() const { return m_sourceLow.get(); }
    // The renderer's own copy: the stroke renderer adjusts its colour and flags.
    PaintParams& getPaintParams() { return m_params; }
    const std::shared_ptr<StampImageCache>& getImageCache() const { return m_imageCache; }
    float getHardness() const { return m_params.effectiveHardness(); }
    Stamp& getStamp() { return *m_stamp; }
    // The stamp's sources at the stamp's own radius and squish.
    om::RefPtr<ilImage> getShapeSourceImage() const;
    om::RefPtr<ilImage> getColorSourceImage() const;
    int mode() const { return m_mode; }
    // The open batch's blender; empty outside a batch.
    const std::shared_ptr<Blender>& getBlender() const { return m_blender; }
    bool batchOpen() const { return m_batchOpen != 0; }
    bool cacheEnabled() const { return m_cacheEnabled != 0; }

    // The dab made ready for drawing and caching: the radius is held to 0.0625..511 like the stamp's,
    // then the hardness edge widens it (up to 665) and it is put on a grid with the position (1/16 pixel
    // under 16, 1/4 under 64, else whole pixels); whole degrees in [0, 360); scales floored to 1/32 and
    // at least 1/32 in size.
    static DrawStampParams quantize(const DrawStampParams& p, float hardness, bool factorOn);
    // How much wider a soft edge draws: 1 at hardness 1 (or when none), up to 1.3 at hardness 0.
    static float hardnessRadiusFactor(float hardness, bool none);
    static void buildGaussianTable();
    static void buildCoverageTable();
    // With the renderer's effective hardness.
    void buildFalloffTable(float radius);
    void buildSmallRadiusTable(float radius);

    // Band tasks of every renderer so far, and how many of them a pool worker ran.
    static uint64_t bandsSubmitted();
    static uint64_t bandsOnWorkers();
    // The last measured cost of handing a band to a pool worker; -1 before the first dab that could go.
    static int64_t poolHandOffNanoseconds();

    // ---- Runs of dabs ----
    // With runs on, a dab of a mode that blends into the target pair alone (no extra source) waits in a
    // run instead of being drawn at once; the run is drawn in row bands on the pool (StampRun.h) when
    // it holds kMaxRunDabs dabs (StampRun::kMaxCombinedDabs while it may combine), before a dab that
    // cannot wait, before the images or the source change, and on drawRun. The draw of a waiting dab answers an empty box: the boxes of all dabs drawn while
    // runs are on, waiting or not, come from takeDrawnBoxes in drawing order.
    static constexpr std::size_t kMaxRunDabs = 64;
    // Off draws the waiting run first.
    void setRunsEnabled(bool on);
    bool runsEnabled() const { return m_runsEnabled; }
    bool runPending() const;
    // The union of the waiting dabs' boxes; empty when none waits.
    ilTile pendingBounds() const;
    void drawRun();
    // Drops the waiting dabs undrawn (their boxes are never reported); the workers of a streaming run
    // are waited for, and what they drew stays.
    void discardRun();
    std::vector<ilTile> takeDrawnBoxes();
    // Runs of middling dabs stream to pool workers as they gather (on unless turned off): see StampRun.
    void setStreamingEnabled(bool on) { m_streamingEnabled = on; }

private:
    struct DabGeometry;
    void setModeParameters(int mode);
    void rasterise(const DabGeometry& g, const DrawStampParams& q, ilKVMemoryImg* mask, ilKVMemoryImg* colour,
                   ilImage* shape, ilImage* colourSource);
    ilKVMemoryImg* scratch(om::RefPtr<ilKVMemoryImg>& slot, int width, int height, int channels);
    om::RefPtr<ilImage> applyBrushTexture(ilImage* mask, int x0, int y0, float depth);

    int32_t m_mode = 0;
    std::shared_ptr<Blender> m_blender;
    PaintParams m_params;
    om::RefPtr<Stamp> m_stamp;
    om::RefPtr<ilImage> m_target;
    om::RefPtr<ilImage> m_targetLow;
    om::RefPtr<ilKVMemoryImg> m_scratchMask;
    om::RefPtr<ilKVMemoryImg> m_scratchColor;
    uint32_t m_packedColor = 0xFF000000u;
    uint8_t m_preserveAlpha = 0;
    om::RefPtr<ilImage> m_source;
    om::RefPtr<ilImage> m_sourceLow;
    uint8_t m_sourceAbsolute = 0;
    int32_t m_sourceOffset[2] = {0, 0};
    BilinearPad8 m_shapePad;
    bool m_shapePadValid = false;
    BilinearPad32 m_colorPad;
    bool m_colorPadValid = false;
    uint8_t m_cacheEnabled = 1;
    std::shared_ptr<StampImageCache> m_imageCache;
    uint8_t m_tablesBuilt = 0;
    uint8_t m_batchOpen = 0;

    // ---- Runs of dabs ----
    bool m_runsEnabled = false;
    std::unique_ptr<StampRun> m_run;
    bool m_streamingEnabled = true;
    std::vector<ilTile> m_drawnBoxes;
};

}  // namespace npc
