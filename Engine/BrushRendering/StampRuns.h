#pragma once
// A run of consecutive dabs waiting to be drawn, for the stamp renderer. Each dab blends through its own
// mask (and colour image, when it has one) into the target pair alone, pixel by pixel, so a run may be
// drawn in row bands at once: every band draws every dab of the run in order, clipped to its rows, and
// each pixel sees the dabs in the order they came, as when they are drawn one after another.
//
// The pages of every dab are locked (and copied on first write) on the calling thread; the bands only
// blend pixels. Small runs are drawn dab by dab on the calling thread.
//
// A run of middling dabs may instead stream: each dab is handed to a few pool workers as it comes, so
// that they blend while the calling thread makes the next dabs. Rows are dealt out in stripes of
// kStripeRows, stripe s to worker s mod W: each pixel belongs to one worker, which blends the dabs in
// the order they came, so the pixels are those of drawing the dabs one by one.

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Image/Base/Image.h"

namespace npc {

class Blender;
class GenericBlender;

class StampRun {
public:
    struct Dab {
        ilTile box;
        om::RefPtr<ilImage> mask;
        om::RefPtr<ilImage> colour;  // the dab's colour image; none: the packed colour
        uint32_t packedColour = 0;
        float flow = 1.0f;
        float alphaLimit = 1.0f;  // the dab opacity of the paint modes
        bool preserveAlpha = false;
    };

    // Runs of fewer pixels, or fewer rows, are drawn dab by dab on the calling thread: below this, waking
    // the workers costs more than the bands save.
    static constexpr int64_t kBandedPixels = 131072;
    static constexpr int32_t kMinBandRows = 8;

    StampRun();
    StampRun(const StampRun&) = delete;
    StampRun& operator=(const StampRun&) = delete;
    ~StampRun();

    // Whether a stamp of the blend mode may wait in a run (the modes that read nothing but the target
    // pair, the dab's own mask and colour image).
    static bool modeMayWait(int mode);
    // The blender set-up of one waiting dab: as the renderer sets up a dab without an extra source.
    static void configure(GenericBlender& blender, int mode, const Dab& dab);

    // The run holds dabs of one mode: a dab of another mode must wait for the run to be drawn.
    void add(int mode, Dab dab);
    bool empty() const { return m_dabs.empty(); }
    // Whether every dab so far could go into one combined mask: such a run may hold kMaxCombinedDabs.
    bool mayCombine() const { return m_mayCombine && !m_streaming; }
    std::size_t size() const { return m_dabs.size(); }
    int mode() const { return m_mode; }
    const ilTile& bounds() const { return m_bounds; }
    // Draws the run into the target pair and empties it; the boxes of its dabs go to drawn in order.
    // A failure (allocation) is rethrown after every band has ended.
    void draw(ilImage* target, ilImage* targetLow, std::vector<ilTile>& drawn);
    void clear();

    // Runs drawn in bands so far, by every renderer.
    static uint64_t bandedRuns();

    // ---- Combined coverage ----
    // A run of hard dabs in Normal mode under one opaque colour at full flow, into a 16-bit target pair,
    // whose dabs overlap at least kCombinedOverlap deep, is drawn as one mask: a pixel's coverage is
    // 1 - prod(1 - c) over the dabs' coverages c, and any dab that covers it fully makes it the colour
    // exactly. That is within 1/255 of drawing the dabs one by one, and blends each pixel once.
    static constexpr int64_t kCombinedOverlap = 2;
    static constexpr int64_t kCombinedMaxPixels = 4 << 20;
    // Blending each pixel once per run, a longer run blends the overlap of consecutive runs fewer times.
    static constexpr std::size_t kMaxCombinedDabs = 256;
    // On by default; off draws every run dab by dab (the comparison of the tests).
    static void setCombinedEnabled(bool on);
    // Runs drawn through one combined mask so far, by every renderer.
    static uint64_t combinedRuns();

    // ---- Streaming ----
    static constexpr int32_t kStripeRows = 32;
    static constexpr std::size_t kMaxStreamDabs = 64;
    // Dabs of fewer pixels cost less to blend here than to hand over; from kStreamMaxPixels on a run
    // soon holds enough pixels to be drawn in bands by every thread.
    static constexpr int64_t kStreamMinPixels = 2048;
    static constexpr int64_t kStreamMaxPixels = 32768;
    // Whether a run that starts with this dab should stream (it needs at least two pool workers).
    static bool shouldStream(const ilTile& box);
    // Adds the dab to the run and hands it to the stream workers at once, starting them on an empty
    // run; its pages are locked here. Until the run is drawn or cleared its target pair must be neither
    // read nor written but through it (the images are not safe for use from several threads at once).
    // Past kMaxStreamDabs dabs, or after a failure, dabs wait to be drawn here.
    void stream(int mode, Dab dab, ilImage* target, ilImage* targetLow);
    bool streaming() const;
    // Runs streamed so far, by every renderer.
    static uint64_t streamedRuns();

private:
    struct MaskRows;
    void drawOneByOne(ilImage* target, ilImage* targetLow);
    // Whether the run may be drawn through one combined mask (the rows of each dab's mask are in m_dabRows).
    bool combinable(ilImage* targetLow) const;
    void drawCombined(ilImage* target, ilImage* targetLow, const std::vector<const MaskRows*>& rows);
    const MaskRows* maskRows(const om::RefPtr<ilImage>& mask, int width, int height);
    void drawInBands(ilImage* target, ilImage* targetLow, int bands);
    GenericBlender& blender(std::size_t index, ilImage* target, ilImage* targetLow);

    std::vector<Dab> m_dabs;
    int m_mode = 0;
    ilTile m_bounds{};
    int64_t m_pixels = 0;
    // One blender per dab slot, of the run's mode.
    std::vector<std::shared_ptr<Blender>> m_blenders;
    int m_blenderMode = -1;
    std::size_t m_blendersUsed = 0;

    // ---- Combined coverage ----
    // The row spans of the masks seen lately (a stroke's dabs share a few cached masks), newest last.
    std::vector<std::pair<om::RefPtr<ilImage>, std::unique_ptr<MaskRows>>> m_maskRows;
    struct Span {
        int32_t begin, end;
    };
    std::vector<Span> m_solid;           // per row of the run's bounds, a span known fully covered
    std::vector<uint8_t> m_full;         // 255 where a dab covers the pixel fully, over the run's bounds
    std::vector<uint16_t> m_uncovered;   // prod(1 - c) of the partly covering dabs, 65535 for 1
    std::vector<uint8_t> m_combined;     // the combined mask's bytes
    std::vector<uint8_t> m_second;       // the bytes of the second blend, where one is needed
    std::vector<ilTile> m_parts;         // the run's bounds on each page its dabs reach
    std::vector<ilTile> m_cellParts;     // the same over every cell of the bounds' grid, empty where none
    std::vector<const MaskRows*> m_dabRows;  // the rows of each dab's mask while the run may combine
    bool m_mayCombine = false;

    // ---- Streaming ----
    struct Stream;
    // Waits for the stream workers and releases the pages of every streamed dab, then draws here the
    // dabs that did not go out when asked; the first failure (a worker's, or one recording a dab here)
    // is rethrown after that. Nothing when not streaming.
    void finishStream(bool drawRest);
    void releaseBlenders();
    std::unique_ptr<Stream> m_stream;
    bool m_streaming = false;
    std::size_t m_streamed = 0;  // dabs handed to the workers
};

}  // namespace npc
