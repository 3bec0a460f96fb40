#include "BrushRendering/StampRuns.h"

#include <algorithm>
#include <exception>

#include "BrushRendering/BasicBlenders.h"
#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/GenericBlender.h"
#include "BrushRendering/WorkerPool.h"

namespace npc {

namespace {

std::atomic<uint64_t> g_bandedRuns{0};

// Ends the deferred pieces of every blender opened so far, on every way out.
class PiecesScope {
public:
    explicit PiecesScope(std::vector<GenericBlender*>& blenders) : m_blenders(blenders) {}
    ~PiecesScope() {
        for (GenericBlender* b : m_blenders) {
            b->end_pieces();
        }
    }
    PiecesScope(const PiecesScope&) = delete;
    PiecesScope& operator=(const PiecesScope&) = delete;

private:
    std::vector<GenericBlender*>& m_blenders;
};

}  // namespace

StampRun::StampRun() = default;

StampRun::~StampRun() = default;

uint64_t StampRun::bandedRuns() {
    return g_bandedRuns.load(std::memory_order_relaxed);
}

bool StampRun::modeMayWait(int mode) {
    // Normal, Replace, Paint, SolidColorPaint.
    return mode == 0 || mode == 24 || mode == 30 || mode == 32;
}

void StampRun::configure(GenericBlender& blender, int mode, const Dab& dab) {
    blender.set_mask(dab.mask.get(), dab.box.x, dab.box.y, false);
    if (dab.colour) {
        blender.set_source(dab.colour.get(), dab.box.x, dab.box.y, false);
        blender.set_source_low(nullptr, 0, 0, false);
    } else {
        blender.set_source(nullptr, 0, 0, false);
        blender.set_source_low(nullptr, 0, 0, false);
        blender.set_colour(dab.packedColour);
    }
    blender.set_opacity(dab.flow);
    blender.set_preserve_alpha(dab.preserveAlpha);
    if (mode == 30) {
        if (auto* paint = dynamic_cast<PaintBlender*>(&blender)) {
            paint->set_alpha_limit(dab.alphaLimit);
        }
    } else if (mode == 32) {
        if (auto* paint = dynamic_cast<SolidColorPaintBlender*>(&blender)) {
            paint->set_alpha_limit(dab.alphaLimit);
        }
    }
}

void StampRun::add(int mode, Dab dab) {
    if (m_dabs.empty()) {
        m_mode = mode;
        m_bounds = dab.box;
    } else {
        m_bounds = ilTile::unionBox(m_bounds, dab.box);
    }
    m_pixels += int64_t{dab.box.nx} * dab.box.ny;
    m_dabs.push_back(std::move(dab));
}

void StampRun::clear() {
    m_dabs.clear();
    m_bounds = ilTile{};
    m_pixels = 0;
}

GenericBlender& StampRun::blender(std::size_t index, ilImage* target, ilImage* targetLow) {
    if (m_blenderMode != m_mode) {
        m_blenders.clear();
        m_blenderMode = m_mode;
    }
    while (m_blenders.size() <= index) {
        m_blenders.push_back(CreateBlender(m_mode));
    }
    m_blendersUsed = std::max(m_blendersUsed, index + 1);
    auto* b = static_cast<GenericBlender*>(m_blenders[index].get());
    b->set_output(target, 0, 0);
    b->set_output_low(targetLow, 0, 0);
    return *b;
}

void StampRun::draw(ilImage* target, ilImage* targetLow, std::vector<ilTile>& drawn) {
    if (m_dabs.empty()) {
        return;
    }
    const std::size_t workers = WorkerPool::instance().worker_count();
    const int bands = static_cast<int>(
        std::min<int64_t>(static_cast<int64_t>(workers + 1), m_bounds.ny / kMinBandRows));
    std::exception_ptr failure;
    try {
        if (workers > 0 && m_pixels >= kBandedPixels && bands >= 2) {
            drawInBands(target, targetLow, bands);
        } else {
            drawOneByOne(target, targetLow);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The dabs may have changed their boxes even when drawing failed part way.
    for (const Dab& dab : m_dabs) {
        drawn.push_back(dab.box);
    }
    // The blenders keep no image alive between runs.
    for (std::size_t i = 0; i < m_blendersUsed && i < m_blenders.size(); ++i) {
        Blender& b = *m_blenders[i];
        b.reset();
        b.set_output(nullptr, 0, 0);
        static_cast<GenericBlender&>(b).set_output_low(nullptr, 0, 0);
    }
    m_blendersUsed = 0;
    clear();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void StampRun::drawOneByOne(ilImage* target, ilImage* targetLow) {
    GenericBlender& b = blender(0, target, targetLow);
    for (const Dab& dab : m_dabs) {
        configure(b, m_mode, dab);
        b.blend_rect(dab.box);
    }
}

// Every dab's pieces are recorded band by band on this thread (locking its pages), then each band
// processes its pieces of every dab in order on the pool.
void StampRun::drawInBands(ilImage* target, ilImage* targetLow, int bands) {
    const std::size_t dabs = m_dabs.size();
    const std::size_t stride = static_cast<std::size_t>(bands) + 1;
    std::vector<std::size_t> ranges(dabs * stride, 0);
    std::vector<GenericBlender*> open;
    open.reserve(dabs);
    PiecesScope scope(open);
    std::vector<int32_t> edges(stride);
    for (int k = 0; k <= bands; ++k) {
        edges[static_cast<std::size_t>(k)] = m_bounds.y + static_cast<int32_t>(int64_t{m_bounds.ny} * k / bands);
    }
    for (std::size_t i = 0; i < dabs; ++i) {
        const Dab& dab = m_dabs[i];
        GenericBlender& b = blender(i, target, targetLow);
        configure(b, m_mode, dab);
        b.begin_pieces();
        open.push_back(&b);
        b.add_pieces_in_bands(dab.box, edges.data(), bands, ranges.data() + i * stride);
    }
    g_bandedRuns.fetch_add(1, std::memory_order_relaxed);

    WorkerPool& pool = WorkerPool::instance();
    std::vector<TaskFuture> tasks;
    // Outlives every task: they are all waited for below.
    const auto band = [&open, &ranges, stride](int k) {
        for (std::size_t i = 0; i < open.size(); ++i) {
            const std::size_t* r = ranges.data() + i * stride;
            open[i]->process_pieces(r[k], r[k + 1]);
        }
    };
    std::exception_ptr failure;
    try {
        tasks.reserve(static_cast<std::size_t>(bands));
        for (int k = 1; k < bands; ++k) {
            tasks.push_back(pool.submit([&band, k] { band(k); }));
        }
        band(0);  // this thread takes the first band
    } catch (...) {
        failure = std::current_exception();
    }
    // Every band must end before the pages are released, whatever failed.
    waitForAll(tasks, failure);
}

}  // namespace npc
