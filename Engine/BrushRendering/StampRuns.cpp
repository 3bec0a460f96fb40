#include "BrushRendering/StampRuns.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "BrushRendering/BasicBlenders.h"
#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/GenericBlender.h"
#include "BrushRendering/WorkerPool.h"

namespace npc {

namespace {

std::atomic<uint64_t> g_bandedRuns{0};
std::atomic<uint64_t> g_streamedRuns{0};

// How long the join waits on the workers' last dabs before it sleeps.
constexpr std::chrono::microseconds kJoinSpin{500};

int32_t stampRunsFloorDiv(int32_t v, int32_t step) {
    const int32_t q = v / step;
    return (v % step != 0 && v < 0) ? q - 1 : q;
}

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

StampRun::~StampRun() {
    try {
        finishStream(false);  // the workers use this run's blenders
    } catch (...) {
        // Nobody is left to hear of it; the pages are released either way.
    }
}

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
    if (m_streaming) {
        try {
            finishStream(false);
        } catch (...) {
            // The run is dropped: what its workers failed to draw is dropped with it.
        }
        releaseBlenders();
    }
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
        if (m_streaming) {
            finishStream(true);
        } else if (workers > 0 && m_pixels >= kBandedPixels && bands >= 2) {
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
    releaseBlenders();
    clear();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void StampRun::releaseBlenders() {
    // The blenders keep no image alive between runs.
    for (std::size_t i = 0; i < m_blendersUsed && i < m_blenders.size(); ++i) {
        Blender& b = *m_blenders[i];
        b.reset();
        b.set_output(nullptr, 0, 0);
        static_cast<GenericBlender&>(b).set_output_low(nullptr, 0, 0);
    }
    m_blendersUsed = 0;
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

// ---- Streaming ----------------------------------------------------------------------------------------------

// The dabs handed out so far and the workers blending them. Only this thread writes an item, before it
// publishes it; a worker reads the items below `published`.
struct StampRun::Stream {
    struct Item {
        GenericBlender* blender = nullptr;
        int32_t firstStripe = 0;
        std::vector<std::size_t> ranges;  // the pieces of stripe firstStripe + k: [ranges[k], ranges[k + 1])
    };

    int workers = 0;
    ilImage* target = nullptr;
    ilImage* targetLow = nullptr;
    std::array<Item, kMaxStreamDabs> items;
    std::size_t opened = 0;  // items whose blender has begun recording pieces
    std::atomic<std::size_t> published{0};
    std::atomic<bool> closed{false};
    std::atomic<int> sleepers{0};
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<TaskFuture> tasks;
    std::exception_ptr failure;  // from recording a dab here
    std::vector<int32_t> edges;  // scratch: the stripe edges of the dab being recorded

    void start(int count) {
        workers = count;
        opened = 0;
        published.store(0);
        closed.store(false);
        failure = nullptr;
        begun.store(0);
        ended.store(0);
        tasks.clear();
        tasks.reserve(static_cast<std::size_t>(count));  // every submitted task is kept, to be waited for
        WorkerPool& pool = WorkerPool::instance();
        // The same workers for every run: between runs they are still spinning, not asleep.
        const int last = static_cast<int>(pool.worker_count()) - 1;
        for (int k = 0; k < count; ++k) {
            tasks.push_back(pool.submit([this, k] { work(k); }, 0, last - k));
        }
    }

    // A sleeping worker is woken under the mutex, so that it cannot miss a change made between its
    // last look and its wait: both sides order their flag and counter in one total order.
    void signal() {
        if (sleepers.load() > 0) {
            std::lock_guard lock(mutex);
        }
        wake.notify_all();
    }

    void publish(std::size_t count) {
        published.store(count);
        signal();
    }

    // False once the stream is closed and every item up to `done` is taken.
    bool waitBeyond(std::size_t done) {
        if (spinUntil(WorkerPool::kIdleSpin, [&] {
                return published.load(std::memory_order_acquire) > done || closed.load(std::memory_order_acquire);
            })) {
            return published.load(std::memory_order_acquire) > done;
        }
        std::unique_lock lock(mutex);
        sleepers.fetch_add(1);
        wake.wait(lock, [&] { return published.load() > done || closed.load(); });
        sleepers.fetch_sub(1);
        return published.load() > done;
    }

    // Workers that have begun and ended work: the join spins on them, as a sleeping joiner would wake
    // long after the last dab is blended.
    std::atomic<int> begun{0};
    std::atomic<int> ended{0};

    struct EndMark {
        std::atomic<int>& ended;
        ~EndMark() { ended.fetch_add(1); }
    };

    void work(int k) {
        begun.fetch_add(1);
        const EndMark mark{ended};
        std::size_t done = 0;
        while (waitBeyond(done)) {
            const std::size_t ready = published.load(std::memory_order_acquire);
            for (; done < ready; ++done) {
                const Item& item = items[done];
                const std::size_t stripes = item.ranges.size() - 1;
                // The first of this dab's stripes that is worker k's.
                std::size_t s = static_cast<std::size_t>(((k - item.firstStripe) % workers + workers) % workers);
                for (; s < stripes; s += static_cast<std::size_t>(workers)) {
                    item.blender->process_pieces(item.ranges[s], item.ranges[s + 1]);
                }
            }
        }
    }
};

uint64_t StampRun::streamedRuns() {
    return g_streamedRuns.load(std::memory_order_relaxed);
}

bool StampRun::shouldStream(const ilTile& box) {
    const int64_t pixels = int64_t{box.nx} * box.ny;
    return pixels >= kStreamMinPixels && pixels < kStreamMaxPixels && WorkerPool::instance().worker_count() >= 2;
}

bool StampRun::streaming() const {
    return m_streaming;
}

void StampRun::stream(int mode, Dab dab, ilImage* target, ilImage* targetLow) {
    if (!m_dabs.empty() && !m_streaming) {
        add(mode, std::move(dab));  // a waiting run stays one
        return;
    }
    const ilTile box = dab.box;
    add(mode, std::move(dab));
    if (!m_streaming) {
        if (!m_stream) {
            m_stream = std::make_unique<Stream>();
        }
        // Two workers keep up with a thread making dabs of a few thousand pixels; larger dabs take more.
        const int64_t pixels = int64_t{box.nx} * box.ny;
        const int wanted = pixels < 8192 ? 2 : (pixels < 16384 ? 3 : 4);
        const int workers = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(wanted),
                                                                   WorkerPool::instance().worker_count()));
        m_streaming = true;
        m_streamed = 0;
        m_stream->target = target;
        m_stream->targetLow = targetLow;
        try {
            m_stream->start(std::max(workers, 1));
        } catch (...) {
            m_stream->failure = std::current_exception();
        }
        g_streamedRuns.fetch_add(1, std::memory_order_relaxed);
    }
    Stream& s = *m_stream;
    if (s.failure || m_streamed >= kMaxStreamDabs) {
        return;  // drawn here once the workers are done
    }
    const std::size_t index = m_streamed;
    try {
        GenericBlender& b = blender(index, target, targetLow);
        configure(b, m_mode, m_dabs[index]);
        b.begin_pieces();
        s.opened = index + 1;
        Stream::Item& item = s.items[index];
        item.blender = &b;
        item.firstStripe = stampRunsFloorDiv(box.y, kStripeRows);
        const bool empty = box.nx <= 0 || box.ny <= 0;
        const int stripes = empty ? 0 : stampRunsFloorDiv(box.y + (box.ny - 1), kStripeRows) - item.firstStripe + 1;
        std::vector<int32_t>& edges = s.edges;
        edges.resize(static_cast<std::size_t>(stripes) + 1);
        for (int k = 0; k <= stripes; ++k) {
            const int64_t edge = (int64_t{item.firstStripe} + k) * kStripeRows;
            edges[static_cast<std::size_t>(k)] = static_cast<int32_t>(std::clamp<int64_t>(edge, INT32_MIN, INT32_MAX));
        }
        item.ranges.assign(edges.size(), 0);
        if (!empty) {
            b.add_pieces_in_bands(box, edges.data(), stripes, item.ranges.data());
        }
        m_streamed = index + 1;
        s.publish(m_streamed);
    } catch (...) {
        s.failure = std::current_exception();
    }
}

void StampRun::finishStream(bool drawRest) {
    if (!m_streaming) {
        return;
    }
    m_streaming = false;
    Stream& s = *m_stream;
    s.closed.store(true);
    s.signal();
    std::exception_ptr failure = s.failure;
    spinUntil(kJoinSpin, [&s] { return s.ended.load() >= s.begun.load(); });
    try {
        // A task no worker took runs here, over every dab: the stream is closed.
        waitForAll(s.tasks, nullptr);
    } catch (...) {
        if (!failure) {
            failure = std::current_exception();
        }
    }
    s.tasks.clear();
    for (std::size_t i = 0; i < s.opened; ++i) {
        s.items[i].blender->end_pieces();
    }
    s.opened = 0;
    // Dabs past the limit are drawn here, in order, after the workers' (after a failure nothing more is).
    if (drawRest && !failure && m_streamed < m_dabs.size()) {
        GenericBlender& b = blender(0, s.target, s.targetLow);
        for (std::size_t i = m_streamed; i < m_dabs.size(); ++i) {
            configure(b, m_mode, m_dabs[i]);
            b.blend_rect(m_dabs[i].box);
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace npc
