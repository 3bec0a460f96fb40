#include "BrushRendering/StampRuns.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <exception>
#include <cstring>
#include <mutex>

#include "BrushRendering/BasicBlenders.h"
#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/GenericBlender.h"
#include "BrushRendering/WorkerPool.h"
#include "Image/Memory/KVMemoryImg.h"

namespace npc {

namespace {

std::atomic<uint64_t> g_bandedRuns{0};
std::atomic<uint64_t> g_streamedRuns{0};
std::atomic<uint64_t> g_combinedRuns{0};
std::atomic<bool> g_combine{true};

// The row spans of this many masks are kept from one run to the next.
constexpr std::size_t kMaskRowsKept = 32;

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

// Per mask row: the nonzero bytes lie in [begin, end), the longest run of 255 in [fullBegin, fullEnd).
// The spans cover the dab's box, the mask's first width bytes of its first height rows: a mask is
// shared by boxes of other sizes, and a span past the box would write past the dab's part of the run.
struct StampRun::MaskRows {
    int32_t width = 0;
    struct Row {
        int32_t begin = 0, fullBegin = 0, fullEnd = 0, end = 0;
    };
    std::vector<Row> rows;
    // Partly covered bytes at most half the nonzero span: the dab is mostly a solid inside.
    bool hard = false;
};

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
        m_dabRows.clear();
        // Trimmed before the run's look-ups, so that every row record the run takes stays.
        if (m_maskRows.size() > kMaskRowsKept) {
            m_maskRows.erase(m_maskRows.begin(), m_maskRows.end() - kMaskRowsKept);
        }
        m_mayCombine = g_combine.load(std::memory_order_relaxed) && mode == 0 && (dab.packedColour >> 24) == 255;
    } else {
        m_bounds = ilTile::unionBox(m_bounds, dab.box);
    }
    m_pixels += int64_t{dab.box.nx} * dab.box.ny;
    if (m_mayCombine) {
        // Each dab's mask is looked at as it comes: a run that stays combinable may grow longer.
        const Dab& first = m_dabs.empty() ? dab : m_dabs.front();
        const MaskRows* rows = nullptr;
        if (!dab.colour && !dab.preserveAlpha && dab.flow >= 1.0f && dab.packedColour == first.packedColour) {
            rows = maskRows(dab.mask, dab.box.nx, dab.box.ny);
        }
        if (rows != nullptr && rows->hard) {
            m_dabRows.push_back(rows);
        } else {
            m_mayCombine = false;
            m_dabRows.clear();
        }
    }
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
    m_dabRows.clear();
    m_mayCombine = false;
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
        } else if (combinable(targetLow)) {
            drawCombined(target, targetLow, m_dabRows);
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

namespace npc {

// ---- Combined coverage -------------------------------------------------------------------------------------


namespace {

// The 16-bit Normal kernel at full flow moves a pixel towards the opaque colour by e of a mask byte m
// below 255: its coverage c = (m × 65535) >> 8 = 256 m - 1 scaled by the colour's alpha, e = (c × 65280)
// >> 16, in 1/65536. A byte of 255 gives the colour exactly. Products of 1 - e are kept in 1/65536.
inline uint32_t effectiveCoverage(uint32_t m) {
    return m == 0 ? 0 : ((256 * m - 1) * 65280) >> 16;
}

// Scales a pixel's product by 1 - e of a mask byte; a byte of 255 marks the pixel fully covered.
inline void coverOne(uint32_t m, uint8_t& full, uint16_t& uncovered) {
    if (m == 255) {
        full = 255;
    } else if (m != 0) {
        uncovered = static_cast<uint16_t>(uncovered - ((uint32_t{uncovered} * effectiveCoverage(m)) >> 16));
    }
}

// The same on eight pixels. Eight pixels already fully covered are left: nothing a dab adds there shows.
inline void coverEight(const uint8_t* mask, uint8_t* full, uint16_t* uncovered) {
    uint64_t done;
    std::memcpy(&done, full, 8);
    if (done == ~uint64_t{0}) {
        return;
    }
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask));
    const __m128i m = _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
    const __m128i c = _mm_sub_epi16(_mm_slli_epi16(m, 8), _mm_min_epi16(m, _mm_set1_epi16(1)));
    const __m128i e = _mm_mulhi_epu16(c, _mm_set1_epi16(static_cast<int16_t>(65280)));
    auto* u = reinterpret_cast<__m128i*>(uncovered);
    const __m128i before = _mm_loadu_si128(u);
    _mm_storeu_si128(u, _mm_sub_epi16(before, _mm_mulhi_epu16(before, e)));
    const __m128i covered = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xFF)));
    const __m128i was = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(full));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(full), _mm_or_si128(was, covered));
}

void fillFull(uint8_t* p, int32_t n) {
    if (n >= 16 && n <= 64) {
        // Overlapping 16-byte stores: rows of a dab's inside are a few dozen bytes.
        const __m128i ones = _mm_set1_epi8(static_cast<char>(0xFF));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), ones);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + (n - 16)), ones);
        if (n > 32) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), ones);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + (n - 32)), ones);
        }
    } else if (n > 0) {
        std::memset(p, 255, static_cast<std::size_t>(n));
    }
}

void coverSpan(const uint8_t* mask, uint8_t* full, uint16_t* uncovered, int32_t x0, int32_t x1) {
    for (int32_t x = x0; x < x1; ++x) {
        coverOne(mask[x], full[x], uncovered[x]);
    }
}

// The pixels of a mask row outside [fullBegin, fullEnd), a span already fully covered: [begin, fullBegin)
// and [fullEnd, end), each widened into that span to whole groups of eight (what a covered pixel takes
// never shows); the two never overlap, and never leave [begin, end), so that each pixel is taken once.
void coverRow(const uint8_t* mask, uint8_t* full, uint16_t* uncovered, int32_t begin, int32_t fullBegin,
              int32_t fullEnd, int32_t end) {
    const int32_t left = std::min(end, begin + ((fullBegin - begin + 7) & ~7));
    const int32_t right = std::max(left, end - ((end - fullEnd + 7) & ~7));
    int32_t x = begin;
    for (; x + 8 <= left; x += 8) {
        coverEight(mask + x, full + x, uncovered + x);
    }
    coverSpan(mask, full, uncovered, x, left);
    x = right + (end - right) % 8;
    coverSpan(mask, full, uncovered, right, x);
    for (; x + 8 <= end; x += 8) {
        coverEight(mask + x, full + x, uncovered + x);
    }
}

// One mask byte moves a pixel by e(m) ~ 255 m - 1 for m below 255, so the byte nearest a product u is
// round((65535 - u) / 255), which a single blend gives within half a step (1/510) of the colour. Above
// 254 the step to the full colour is three times that: a product below kSplitBelow is drawn in two
// blends instead, kFirstSplit and then the byte of the rest.
constexpr uint32_t kSplitBelow = 1536;
constexpr uint32_t kFirstSplit = 230;

// The combined mask bytes of sixteen pixels: 255 where fully covered, else the byte nearest the product;
// answers whether one of them needs the second blend.
inline bool combineSixteen(const uint8_t* full, const uint16_t* uncovered, uint8_t* out) {
    const __m128i split = _mm_set1_epi16(static_cast<int16_t>(kSplitBelow));
    const auto byteOf = [](__m128i u) {
        // floor((65535 - u + 127) / 255) = mulhi(65535 - u + 128, 257), capped at 254.
        const __m128i t = _mm_adds_epu16(_mm_xor_si128(u, _mm_set1_epi16(-1)), _mm_set1_epi16(128));
        return _mm_min_epi16(_mm_mulhi_epu16(t, _mm_set1_epi16(257)), _mm_set1_epi16(254));
    };
    const auto* u = reinterpret_cast<const __m128i*>(uncovered);
    const __m128i u0 = _mm_loadu_si128(u), u1 = _mm_loadu_si128(u + 1);
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(full));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_packus_epi16(byteOf(u0), byteOf(u1)), f));
    // u < split, as a signed compare of u - 32768 against split - 32768.
    const __m128i bias = _mm_set1_epi16(static_cast<int16_t>(0x8000));
    const __m128i low = _mm_packs_epi16(_mm_cmplt_epi16(_mm_xor_si128(u0, bias), _mm_xor_si128(split, bias)),
                                        _mm_cmplt_epi16(_mm_xor_si128(u1, bias), _mm_xor_si128(split, bias)));
    return _mm_movemask_epi8(_mm_andnot_si128(f, low)) != 0;
}

// The two blends of the pixels of sixteen whose product is below kSplitBelow (and that are not fully
// covered): kFirstSplit first, then the byte nearest the rest u / r1, where r1 is what kFirstSplit leaves;
// a rest within half the last step of full takes 255. The other pixels keep their byte and get 0 second.
inline void splitSixteen(const uint8_t* full, const uint16_t* uncovered, uint8_t* first, uint8_t* second) {
    constexpr uint32_t firstRest = 65536 - (((256 * kFirstSplit - 1) * 65280) >> 16);
    // u / r1 in 1/65536 as mulhi(u << 5, 65536 × 2048 / r1): u < 1536 keeps u << 5 in 16 bits.
    constexpr uint32_t scale = (65536u * 2048u + firstRest / 2) / firstRest;
    static_assert(kSplitBelow << 5 <= 65536 && scale < 65536);
    constexpr uint32_t nearFull = (65536u - (((256u * 254u - 1u) * 65280u) >> 16)) / 2;
    const __m128i bias = _mm_set1_epi16(static_cast<int16_t>(0x8000));
    const __m128i split = _mm_xor_si128(_mm_set1_epi16(static_cast<int16_t>(kSplitBelow)), bias);
    const __m128i near = _mm_xor_si128(_mm_set1_epi16(static_cast<int16_t>(nearFull + 1)), bias);
    const auto* u = reinterpret_cast<const __m128i*>(uncovered);
    __m128i take[2], rest[2];
    for (int h = 0; h < 2; ++h) {
        const __m128i v = _mm_loadu_si128(u + h);
        take[h] = _mm_cmplt_epi16(_mm_xor_si128(v, bias), split);
        const __m128i r = _mm_mulhi_epu16(_mm_slli_epi16(v, 5), _mm_set1_epi16(static_cast<int16_t>(scale)));
        const __m128i t = _mm_adds_epu16(_mm_xor_si128(r, _mm_set1_epi16(-1)), _mm_set1_epi16(128));
        const __m128i byte = _mm_min_epi16(_mm_mulhi_epu16(t, _mm_set1_epi16(257)), _mm_set1_epi16(254));
        const __m128i isFull = _mm_cmplt_epi16(_mm_xor_si128(r, bias), near);
        rest[h] = _mm_or_si128(byte, _mm_and_si128(isFull, _mm_set1_epi16(255)));
    }
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(full));
    const __m128i lanes = _mm_andnot_si128(f, _mm_packs_epi16(take[0], take[1]));
    const __m128i was = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
    const __m128i firstByte = _mm_set1_epi8(static_cast<char>(kFirstSplit));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(first),
                     _mm_or_si128(_mm_and_si128(lanes, firstByte), _mm_andnot_si128(lanes, was)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(second), _mm_and_si128(lanes, _mm_packus_epi16(rest[0], rest[1])));
}

}  // namespace

void StampRun::setCombinedEnabled(bool on) {
    g_combine.store(on, std::memory_order_relaxed);
}

uint64_t StampRun::combinedRuns() {
    return g_combinedRuns.load(std::memory_order_relaxed);
}

const StampRun::MaskRows* StampRun::maskRows(const om::RefPtr<ilImage>& mask, int width, int height) {
    for (auto it = m_maskRows.rbegin(); it != m_maskRows.rend(); ++it) {
        if (it->first.get() == mask.get() && it->second->width == width &&
            it->second->rows.size() == static_cast<std::size_t>(height)) {
            return it->second.get();
        }
    }
    const auto* image = dynamic_cast<const ilMemoryImg*>(mask.get());
    if (image == nullptr || image->pixelData == nullptr || image->size.c != 1 || image->dataType != ilUChar ||
        width <= 0 || height <= 0 || image->size.x < width || image->size.y < height) {
        return nullptr;
    }
    auto rows = std::make_unique<MaskRows>();
    rows->width = width;
    rows->rows.resize(static_cast<std::size_t>(height));
    const auto* bytes = static_cast<const uint8_t*>(image->pixelData);
    int64_t partial = 0;
    int64_t nonzero = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* m = bytes + static_cast<std::size_t>(y) * static_cast<std::size_t>(image->size.x);
        MaskRows::Row& r = rows->rows[static_cast<std::size_t>(y)];
        int32_t begin = 0;
        while (begin < width && m[begin] == 0) {
            ++begin;
        }
        int32_t end = width;
        while (end > begin && m[end - 1] == 0) {
            --end;
        }
        int32_t bestBegin = begin, bestEnd = begin;
        for (int32_t x = begin; x < end;) {
            if (m[x] != 255) {
                ++x;
                continue;
            }
            const int32_t start = x;
            while (x < end && m[x] == 255) {
                ++x;
            }
            if (x - start > bestEnd - bestBegin) {
                bestBegin = start;
                bestEnd = x;
            }
        }
        r = MaskRows::Row{begin, bestBegin, bestEnd, end};
        partial += (bestBegin - begin) + (end - bestEnd);
        nonzero += end - begin;
    }
    rows->hard = nonzero > 0 && 2 * partial <= nonzero;
    m_maskRows.emplace_back(mask, std::move(rows));
    return m_maskRows.back().second.get();
}

bool StampRun::combinable(ilImage* targetLow) const {
    if (!m_mayCombine || !g_combine.load(std::memory_order_relaxed) || targetLow == nullptr || m_dabs.size() < 2) {
        return false;
    }
    const int64_t area = int64_t{m_bounds.nx} * m_bounds.ny;
    return area > 0 && area <= kCombinedMaxPixels && m_pixels >= kCombinedOverlap * area;
}

// The combined mask over the run's bounds, blended once per page the dabs reach, clipped to the box of the
// dabs' parts on it: the pages written (and copied for the history) are those the dabs would write.
void StampRun::drawCombined(ilImage* target, ilImage* targetLow, const std::vector<const MaskRows*>& rows) {
    const ilTile& b = m_bounds;
    const std::size_t stride = (static_cast<std::size_t>(b.nx) + 15) / 16 * 16;
    const std::size_t size = stride * static_cast<std::size_t>(b.ny);
    m_full.assign(size, 0);
    m_uncovered.assign(size, 65535);
    // Per row of the run, one span of pixels known to be fully covered: the solid insides of the dabs'
    // rows that meet it grow it, and go into the bytes with it once all are in; a row apart from it goes
    // in at once (or takes its place, when longer). A stroke's dabs overlap deeply, so that nearly every
    // inside meets its row's span.
    m_solid.assign(static_cast<std::size_t>(b.ny), Span{0, 0});
    const auto fillSpan = [this, stride](std::size_t y, const Span& span) {
        fillFull(m_full.data() + y * stride + static_cast<std::size_t>(span.begin), span.end - span.begin);
    };
    for (std::size_t i = 0; i < m_dabs.size(); ++i) {
        const Dab& dab = m_dabs[i];
        const int32_t dx = dab.box.x - b.x;
        const auto top = static_cast<std::size_t>(dab.box.y - b.y);
        const std::vector<MaskRows::Row>& dabRows = rows[i]->rows;
        Span* solid = m_solid.data() + top;
        for (std::size_t y = 0; y < dabRows.size(); ++y) {
            const MaskRows::Row& r = dabRows[y];
            const Span inside{dx + r.fullBegin, dx + r.fullEnd};
            Span& known = solid[y];
            if (inside.begin >= inside.end) {
                continue;
            }
            if (inside.begin <= known.end && inside.end >= known.begin) {
                known = Span{std::min(inside.begin, known.begin), std::max(inside.end, known.end)};
            } else if (inside.end - inside.begin > known.end - known.begin) {
                fillSpan(top + y, known);
                known = inside;
            } else {
                fillSpan(top + y, inside);
            }
        }
    }
    for (std::size_t y = 0; y < m_solid.size(); ++y) {
        fillSpan(y, m_solid[y]);
    }
    // The edges: each dab's nonzero span less the row's solid span, in the dab's own columns. Pixels of
    // the solid span the groups of eight reach are fully covered already, so that what they take there
    // never shows.
    for (std::size_t i = 0; i < m_dabs.size(); ++i) {
        const Dab& dab = m_dabs[i];
        const auto* mask = static_cast<const ilMemoryImg*>(dab.mask.get());
        const auto* bytes = static_cast<const uint8_t*>(mask->pixelData);
        const auto maskStride = static_cast<std::size_t>(mask->size.x);
        const int32_t dx = dab.box.x - b.x;
        const std::size_t offset =
            static_cast<std::size_t>(dab.box.y - b.y) * stride + static_cast<std::size_t>(dx);
        const std::vector<MaskRows::Row>& dabRows = rows[i]->rows;
        const Span* solid = m_solid.data() + (dab.box.y - b.y);
        for (std::size_t y = 0; y < dabRows.size(); ++y) {
            const MaskRows::Row& r = dabRows[y];
            const Span& known = solid[y];
            const int32_t skipBegin = std::clamp(known.begin - dx, r.begin, r.end);
            const int32_t skipEnd = std::clamp(known.end - dx, skipBegin, r.end);
            if (skipBegin == r.begin && skipEnd == r.end) {
                continue;
            }
            coverRow(bytes + y * maskStride, m_full.data() + offset + y * stride,
                     m_uncovered.data() + offset + y * stride, r.begin, skipBegin, skipEnd, r.end);
        }
    }
    m_combined.resize(size);
    bool second = false;
    ilTile secondBox{};
    for (std::size_t k = 0; k < size; k += 16) {
        if (!combineSixteen(m_full.data() + k, m_uncovered.data() + k, m_combined.data() + k)) {
            continue;
        }
        if (!second) {
            m_second.assign(size, 0);
            second = true;
        }
        splitSixteen(m_full.data() + k, m_uncovered.data() + k, m_combined.data() + k, m_second.data() + k);
        // The second blend covers the rows of such pixels, across the groups of sixteen they lie in.
        const auto x = static_cast<int32_t>(k % stride), y = static_cast<int32_t>(k / stride);
        secondBox = ilTile::unionBox(secondBox, ilTile{b.x + x, b.y + y, 0, 16, 1, 1});
    }
    g_combinedRuns.fetch_add(1, std::memory_order_relaxed);

    const int32_t pw = target->pageSize.x > 0 ? target->pageSize.x : b.nx;
    const int32_t ph = target->pageSize.y > 0 ? target->pageSize.y : b.ny;
    // Each dab meets the few cells of the grid its box reaches; the parts go out row of cells by row.
    const int32_t firstCellX = stampRunsFloorDiv(b.x, pw), firstCellY = stampRunsFloorDiv(b.y, ph);
    const int32_t cellsX = stampRunsFloorDiv(b.x + b.nx - 1, pw) - firstCellX + 1;
    const int32_t cellsY = stampRunsFloorDiv(b.y + b.ny - 1, ph) - firstCellY + 1;
    m_cellParts.assign(static_cast<std::size_t>(cellsX) * static_cast<std::size_t>(cellsY), ilTile{});
    for (const Dab& dab : m_dabs) {
        if (dab.box.isEmpty()) {
            continue;
        }
        const int32_t x0 = stampRunsFloorDiv(dab.box.x, pw), x1 = stampRunsFloorDiv(dab.box.x + dab.box.nx - 1, pw);
        const int32_t y0 = stampRunsFloorDiv(dab.box.y, ph), y1 = stampRunsFloorDiv(dab.box.y + dab.box.ny - 1, ph);
        for (int32_t cy = y0; cy <= y1; ++cy) {
            for (int32_t cx = x0; cx <= x1; ++cx) {
                const ilTile t = ilTile::intersection(dab.box, ilTile{cx * pw, cy * ph, 0, pw, ph, 1});
                ilTile& part = m_cellParts[static_cast<std::size_t>(cy - firstCellY) * static_cast<std::size_t>(cellsX) +
                                           static_cast<std::size_t>(cx - firstCellX)];
                part = part.isEmpty() ? t : ilTile::unionBox(part, t);
            }
        }
    }
    m_parts.clear();
    for (const ilTile& part : m_cellParts) {
        if (!part.isEmpty()) {
            m_parts.push_back(part);
        }
    }
    GenericBlender& blender = this->blender(0, target, targetLow);
    for (std::vector<uint8_t>* bytes : {&m_combined, &m_second}) {
        if (bytes == &m_second && !second) {
            break;
        }
        om::RefPtr<ilKVMemoryImg> mask(
            new ilKVMemoryImg(bytes->data(), static_cast<int32_t>(stride), b.ny, 1, 1, ilUChar, ilInterleaved));
        mask->validate();
        Dab combined;
        combined.box = b;
        combined.mask = om::RefPtr<ilImage>(mask.get());
        combined.packedColour = m_dabs.front().packedColour;
        configure(blender, m_mode, combined);
        for (const ilTile& part : m_parts) {
            const ilTile box = bytes == &m_second ? ilTile::intersection(part, secondBox) : part;
            if (!box.isEmpty()) {
                blender.blend_rect(box);
            }
        }
    }
}

}  // namespace npc
