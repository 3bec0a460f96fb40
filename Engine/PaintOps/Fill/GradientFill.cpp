#include "PaintOps/Fill/GradientFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "BrushRendering/Blender.h"
#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/GenericBlender.h"
#include "BrushRendering/ImagePages.h"
#include "BrushRendering/StrokeSymmetry.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/PageAccessCache.h"
#include "Image/Smart/SmartImage.h"

namespace {

constexpr float kSame = 0.000001f;

PaintColor rgba(float r, float g, float b, float a) {
    PaintColor c;
    c.red = r;
    c.green = g;
    c.blue = b;
    c.alpha = a;
    return c;
}

uint32_t packGradientColour(const PaintColor& c) {
    auto byte = [](float v) { return static_cast<uint32_t>(static_cast<int32_t>(v * 255.0f + 0.5f)) & 0xFFu; };
    return byte(c.red) | byte(c.green) << 8 | byte(c.blue) << 16 | byte(c.alpha) << 24;
}

}  // namespace

// ---- GradientStops ---------------------------------------------------------------------------------------

GradientStops::GradientStops() {
    stops.push_back({rgba(1, 1, 1, 1), 0.0f});
    stops.push_back({rgba(0.5f, 0.5f, 0.5f, 1), 1.0f});
}

GradientStops::GradientStops(std::vector<GradientStop>& given) : stops(std::move(given)) {
    given.clear();
    given.shrink_to_fit();
}

int32_t GradientStops::indexOfStop(float t) const {
    for (size_t i = 0; i < stops.size(); ++i)
        if (std::fabs(stops[i].position - t) <= kSame)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t GradientStops::setStopAt(float t, const PaintColor& colour) {
    const int32_t at = indexOfStop(t);
    if (at >= 0) {
        stops[static_cast<size_t>(at)].colour = colour;
        return at;
    }
    size_t i = 0;
    while (i < stops.size() && !(stops[i].position > t))
        ++i;
    stops.insert(stops.begin() + static_cast<std::ptrdiff_t>(i), GradientStop{colour, t});
    return static_cast<int32_t>(i);
}

void GradientStops::setColourAt(float t, const PaintColor& colour) {
    setColourAtIndex(indexOfStop(t), colour);
}

void GradientStops::setColourAtIndex(int32_t i, const PaintColor& colour) {
    if (i >= 0 && i < count())
        stops[static_cast<size_t>(i)].colour = colour;
}

void GradientStops::appendStop(float x, const PaintColor& colour) {
    for (GradientStop& s : stops)
        s.position /= x + 1.0f;
    stops.push_back({colour, 1.0f});
}

void GradientStops::prependStop(float x, const PaintColor& colour) {
    for (GradientStop& s : stops)
        s.position = (x + s.position) / (x + 1.0f);
    stops.insert(stops.begin(), GradientStop{colour, 0.0f});
}

void GradientStops::removeStopAt(float t) {
    if (stops.size() <= 2)
        return;
    if (std::fabs(t) <= kSame) {
        stops.erase(stops.begin());
        const float a = stops.front().position;
        if (1.0f - a > kSame)
            for (GradientStop& s : stops)
                s.position = (s.position - a) / (1.0f - a);
        return;
    }
    if (std::fabs(t - 1.0f) <= kSame) {
        stops.pop_back();
        const float last = stops.back().position;
        if (last > kSame)
            for (GradientStop& s : stops)
                s.position /= last;
        return;
    }
    const int32_t at = indexOfStop(t);
    if (at >= 0)
        stops.erase(stops.begin() + at);
}

void GradientStops::reverse() {
    std::reverse(stops.begin(), stops.end());
    for (GradientStop& s : stops)
        s.position = 1.0f - s.position;
}

PaintColor GradientStops::evaluate(const std::vector<GradientStop>& list, float t) {
    if (list.empty())
        return PaintColor{};
    if (t <= 0.0f || list.size() == 1)
        return list.front().colour;
    if (t >= 1.0f)
        return list.back().colour;
    size_t i = 0;
    while (i < list.size() && !(list[i].position > t))
        ++i;
    if (i == list.size())
        return PaintColor{};
    if (i == 0)
        return list.front().colour;
    const GradientStop& p = list[i - 1];
    const GradientStop& s = list[i];
    const float span = s.position - p.position;
    const float f = span > 0.0f ? (t - p.position) / span : 1.0f;
    const float w = (std::cos((f + 1.0f) * 3.1415927f) + 1.0f) / 2.0f;
    PaintColor c = rgba(p.colour.red + (s.colour.red - p.colour.red) * w,
                        p.colour.green + (s.colour.green - p.colour.green) * w,
                        p.colour.blue + (s.colour.blue - p.colour.blue) * w,
                        p.colour.alpha + (s.colour.alpha - p.colour.alpha) * w);
    c.clamp();
    return c;
}

void GradientStops::prepareRender() {
    renderStops.clear();
    for (const GradientStop& s : stops) {
        GradientStop r = s;
        r.colour.red *= s.colour.alpha;
        r.colour.green *= s.colour.alpha;
        r.colour.blue *= s.colour.alpha;
        if (PaintColor::isBGRAOrder)
            std::swap(r.colour.red, r.colour.blue);
        renderStops.push_back(r);
    }
}

// ---- GradientFillParams ----------------------------------------------------------------------------------

GradientFillParams::GradientFillParams() = default;

GradientFillParams::~GradientFillParams() {
    releaseMaskCache();
}

void GradientFillParams::setRegion(const ilTile& region) {
    fillRegion = region;
    clipX0 = region.x;
    clipY0 = region.y;
    clipX1 = region.x + region.nx - 1;
    clipY1 = region.y + region.ny - 1;
}

void GradientFillParams::releaseMaskCache() {
    delete maskCache;
    maskCache = nullptr;
}

void GradientFillParams::setMask(ilImage* image) {
    releaseMaskCache();
    maskImage = om::RefPtr<ilImage>(image);
    maskBounds = ilTile{0, 0, 0, 0, 0, 1};
    if (image == nullptr)
        return;
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(maskBounds);
    } else {
        image->validate();
        maskBounds = ilTile{0, 0, 0, image->size.x, image->size.y, 1};
    }
    maskCache = new ilPageAccessCache(image, 0, 0);
}

bool GradientFillParams::maskContains(float viewX, float viewY) {
    if (maskCache == nullptr)
        return false;
    float point[2] = {viewX, viewY};
    paintManagerViewToLayer(point, -2, -2);
    if (!std::isfinite(point[0]) || !std::isfinite(point[1]) || std::fabs(point[0]) > 1e9f ||
        std::fabs(point[1]) > 1e9f)
        return false;
    const uint8_t* p = maskCache->pixelAt(static_cast<int32_t>(std::floor(point[0])),
                                          static_cast<int32_t>(std::floor(point[1])));
    return p != nullptr && *p != 0;
}

namespace {

// How far v lies into its page of the given size, for negative v too.
int32_t offsetInPage(int32_t v, int32_t size) {
    const int32_t r = v % size;
    return r < 0 ? r + size : r;
}

// Whether the one-channel mask holds 255 throughout its page at (x, y); without a mask everything is
// covered. A mask paged otherwise than the layer answers no.
bool fullMaskPage(ilImage* mask, const npc::PageGeometry& pages, int32_t x, int32_t y) {
    if (mask == nullptr)
        return true;
    ilSmartImage* smart = ilSmartImage::isSmartImage(mask);
    npc::PageGeometry g;
    if (smart == nullptr || !npc::page_geometry(*mask, g) || g.width != pages.width || g.height != pages.height ||
        g.pixelBytes != 1)
        return false;
    uint32_t value = 0;
    if (smart->solidPageValue(x, y, value))
        return value == 255;
    npc::LockedPage page;
    if (!npc::lock_page(*mask, x, y, npc::kPageRead, page))
        return false;
    bool full = page.valid() && page.x == x && page.y == y;
    const size_t bytes = static_cast<size_t>(g.width) * static_cast<size_t>(g.height);
    constexpr size_t kChunk = 64;
    for (size_t i = 0; full && i < bytes; i += kChunk) {
        uint8_t all = 255;
        for (size_t j = i; j < std::min(bytes, i + kChunk); ++j)
            all &= page.data[j];
        full = all == 255;
    }
    npc::unlock_page(*mask, page);
    return full;
}

// Rows of width pixels (stride pixels apart in from) into out, one after the other. A new page is not
// read before it is written whole, so streaming stores spare fetching it first.
void copyRows(uint32_t* out, const uint32_t* from, int32_t width, int32_t rows, int32_t stride) {
#if defined(__SSE2__)
    if (reinterpret_cast<uintptr_t>(out) % 16 == 0 && width % 4 == 0) {
        for (int32_t r = 0; r < rows; ++r) {
            const uint32_t* in = from + static_cast<size_t>(r) * static_cast<size_t>(stride);
            uint32_t* to = out + static_cast<size_t>(r) * static_cast<size_t>(width);
            for (int32_t i = 0; i < width; i += 4)
                _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
        }
        _mm_sfence();
        return;
    }
#endif
    for (int32_t r = 0; r < rows; ++r)
        std::memcpy(out + static_cast<size_t>(r) * static_cast<size_t>(width),
                    from + static_cast<size_t>(r) * static_cast<size_t>(stride), static_cast<size_t>(width) * 4u);
}

// One band of an opaque fill, a row of the layer's pages tall from top, its rows in band (width w from
// x0): each whole page of it under a full mask takes the rows as they are (an opaque pixel through a full
// mask replaces what was there); blend(x, y, nx, ny) blends the rest.
template <class Blend>
void replacePages(ilSmartImage& layer, ilImage* mask, const npc::PageGeometry& pages, const uint32_t* band,
                  int32_t x0, int32_t w, int32_t top, Blend&& blend) {
    const int64_t end = int64_t{x0} + w;
    int64_t pending = x0;
    for (int64_t px = int64_t{x0} - offsetInPage(x0, pages.width); px < end; px += pages.width) {
        if (px < x0 || px + pages.width > end || !fullMaskPage(mask, pages, int32_t(px), top))
            continue;
        const uint32_t* from = band + (px - x0);
        const bool replaced = layer.overwritePage(int32_t(px), top, [&](void* data) {
            copyRows(static_cast<uint32_t*>(data), from, pages.width, pages.height, w);
        });
        if (!replaced)
            continue;
        if (px > pending)
            blend(int32_t(pending), top, int32_t(px - pending), pages.height);
        pending = px + pages.width;
    }
    if (end > pending)
        blend(int32_t(pending), top, int32_t(end - pending), pages.height);
}

}  // namespace

bool GradientFillParams::render(ilImage* target) {
    FillAlgorithm& renderer = FillAlgorithm::instance();
    renderer.setup(nullptr, nullptr);
    const int32_t w = clipX1 - clipX0 + 1, h = clipY1 - clipY0 + 1;
    if (target == nullptr || w <= 0 || h <= 0 || fillRegion.nx <= 0 || fillRegion.ny <= 0)
        return false;
    stops.prepareRender();
    // Pages held by the mask's cache would stay locked through the blend.
    if (maskCache != nullptr)
        maskCache->flush();
    std::shared_ptr<npc::Blender> blender = npc::CreateBlender(mode == 0 ? 24 : 0);
    auto* generic = dynamic_cast<npc::GenericBlender*>(blender.get());
    if (generic != nullptr) {
        generic->set_output(target, 0, 0);
        if (maskImage)
            generic->set_mask(maskImage.get(), 0, 0, false);
    }
    if (mode != 1 && mode != 2) {
        om::RefPtr<ilKVMemoryImg> rendered(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
        rendered->validate();
        if (rendered->pixelData == nullptr)
            return false;
        renderer.setup(this, rendered.get());
        renderer.render();
        if (generic != nullptr) {
            generic->set_source(rendered.get(), maskBounds.x, maskBounds.y, false);
            generic->blend_rect(ilTile{maskBounds.x, maskBounds.y, 0, w, h, 1});
        }
        renderer.setup(nullptr, nullptr);
        return true;
    }
    // Linear and radial fills write every pixel: they are rendered and blended a band of rows at a time
    // through one kept buffer (a drag renders one fill a step), so a band is still in the cache when it
    // is blended. The noise runs on from band to band, as over the whole region.
    // On a paged layer the bands are its rows of pages: an opaque fill through a full mask replaces a
    // whole page, which then takes the rendered rows as they are, without being filled and blended.
    npc::PageGeometry pages;
    ilSmartImage* paged = ilSmartImage::isSmartImage(target);
    if (generic == nullptr || paged == nullptr || !npc::page_geometry(*target, pages) || pages.pixelBytes != 4)
        paged = nullptr;
    constexpr size_t kBandBytes = size_t(1) << 20;  // about a page of rows of a wide canvas
    const int32_t bandRows = paged != nullptr ? std::min(pages.height, h)
                                              : static_cast<int32_t>(std::clamp<size_t>(
                                                    kBandBytes / (static_cast<size_t>(w) * 4u), 1, static_cast<size_t>(h)));
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(bandRows);
    if (count != renderPixelCount) {
        renderPixels.reset();
        renderPixelCount = 0;
        renderPixels.reset(new (std::nothrow) uint32_t[count]);
        if (renderPixels == nullptr)
            return false;
        renderPixelCount = count;
    }
    auto blend = [&](int32_t x, int32_t y, int32_t nx, int32_t ny) {
        generic->blend_rect(ilTile{x, y, 0, nx, ny, 1});
    };
    for (int32_t first = 0; first < h;) {
        const int32_t top = maskBounds.y + first;
        // Paged, a band ends where the layer's row of pages does.
        const int32_t rows = std::min(paged != nullptr ? pages.height - offsetInPage(top, pages.height) : bandRows,
                                      h - first);
        om::RefPtr<ilKVMemoryImg> band(new ilKVMemoryImg(renderPixels.get(), w, rows, 1, 4, ilUChar, ilInterleaved));
        band->validate();
        renderer.setup(this, band.get());
        renderer.renderRows(first, first == 0);
        if (generic != nullptr) {
            generic->set_source(band.get(), maskBounds.x, top, false);
            if (paged != nullptr && rows == pages.height && renderer.opaque) {
                replacePages(*paged, maskImage.get(), pages, renderPixels.get(), maskBounds.x, w, top, blend);
            } else {
                blend(maskBounds.x, top, w, rows);
            }
        }
        first += rows;
    }
    renderer.setup(nullptr, nullptr);
    return true;
}

// ---- FillAlgorithm ---------------------------------------------------------------------------------------

FillAlgorithm& FillAlgorithm::instance() {
    static FillAlgorithm renderer;
    return renderer;
}

FillAlgorithm::~FillAlgorithm() = default;

void FillAlgorithm::setup(const GradientFillParams* p, ilImage* i) {
    params = p;
    image = om::RefPtr<ilImage>(i);
}

namespace {

// The dither's noise: xorshift128+ on four 64-bit lanes, stepped together once for each block of eight
// pixels of a row (the row's last block may be shorter). In a block, pixels 0-1 take lane 0, 2-3 lane 2,
// 4-5 lane 1 and 6-7 lane 3, the first of a pair its lane's low four bytes and the second the high four:
// the order in which the eight-wide form unpacks them, so that every form gives the same pixels.
// Each byte is uniform over 0..255, as the one generator's bytes were.
struct Noise {
    uint64_t a[4], b[4];
};
void seedNoise(Noise& n) {
    // splitmix64 of fixed seeds: a render after a reset repeats its pixels.
    uint64_t x = 0x1234ABCDull;
    auto next = [&x] {
        uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    for (int lane = 0; lane < 4; ++lane) {
        n.a[lane] = next();
        n.b[lane] = next();
    }
}

Noise seededNoise() {
    Noise n;
    seedNoise(n);
    return n;
}

Noise g_noise = seededNoise();

FillAlgorithm::RowForm g_widestForm = FillAlgorithm::RowForm::Avx2;

// Lanes of the vector forms, in the compiler's vector types: the generator step and the table index below
// are written once, for one lane and for vectors of them.
using Lanes2 = uint64_t __attribute__((vector_size(16)));
using Lanes4 = uint64_t __attribute__((vector_size(32)));
using Ints4 = int32_t __attribute__((vector_size(16)));
using Ints8 = int32_t __attribute__((vector_size(32)));

// One generator step of each lane; the lanes' values go to out. By reference: a 32-byte vector passed by
// value changes the calling convention outside the AVX2 code.
template <class V>
[[gnu::always_inline]] inline void stepNoise(V& a, V& b, V& out) {
    V s1 = a;
    const V s0 = b;
    a = s0;
    s1 ^= s1 << 23;
    b = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    out = b + s0;
}

// The colour table's entries of positions (t x 8192): 0 for no number and for 0 or less, the last from
// 8191 on. Held inside the table before the conversion, which is undefined past an int's range.
template <class F, class I>
[[gnu::always_inline]] inline void tableIndex(const F& k, I& index) {
    const F zero{};
    const F high = zero + 8191.0f;
    const F held = k >= high ? high : (k > zero ? k : zero);
    if constexpr (std::is_arithmetic_v<F>) {
        index = static_cast<I>(held);
    } else {
        index = __builtin_convertvector(held, I);
    }
}

// The dither table's entries: the two ends, undithered, are past the table.
template <class F, class I>
[[gnu::always_inline]] inline void ditherIndex(const F& k, I& index) {
    const F zero{};
    tableIndex(k, index);
    index = k >= zero + 8191.0f ? I{} + (FillAlgorithm::tableSize + 1) : index;
    index = k > zero ? index : I{} + FillAlgorithm::tableSize;
}

// A dithered channel: the lifted 16-bit value less the noise byte, in whole units (zero below none).
inline uint32_t ditherChannel(uint32_t lifted, uint32_t noise) {
    return lifted > noise ? (lifted - noise) >> 8 : 0u;
}

}  // namespace

void FillAlgorithm::resetRandom() {
    seedNoise(g_noise);
}

FillAlgorithm::RowForm FillAlgorithm::limitRowForm(RowForm widest) {
    g_widestForm = widest;
    return rowForm();
}

void FillAlgorithm::buildTables() {
    const GradientStops& s = params->stops;
    colourAtStart = packGradientColour(s.renderColourAt(0.0f));
    colourAtEnd = packGradientColour(s.renderColourAt(1.0f));
    opaque = colourAtStart >> 24 == 255u && colourAtEnd >> 24 == 255u;
    if (params->dither) {
        // Each channel lifted by 127 (held at 65535), so that less a noise byte of 0..255 and shifted
        // it rounds up or down by the fraction. The two entries past the table are the ends, undithered:
        // a byte v lifted to v * 256 + 255 shifts back to v whatever the noise.
        ditherTable.resize(static_cast<size_t>(tableSize + 2) * tableChannels);
        auto lift = [](float v) {
            const uint32_t u = static_cast<uint32_t>(static_cast<uint16_t>(v * 65535.0f));
            return static_cast<uint16_t>(u >= 65409u ? 65535u : u + 127u);
        };
        for (int32_t i = 0; i < tableSize; ++i) {
            const PaintColor c = s.renderColourAt(static_cast<float>(i) / 8192.0f);
            uint16_t* e = &ditherTable[static_cast<size_t>(i) * 4];
            e[0] = lift(c.red);
            e[1] = lift(c.green);
            e[2] = lift(c.blue);
            e[3] = lift(c.alpha);  // alpha takes no noise
            opaque = opaque && e[3] >= 0xFF00u;
        }
        for (int32_t k = 0; k < 2; ++k) {
            const uint32_t packed = k == 0 ? colourAtStart : colourAtEnd;
            uint16_t* e = &ditherTable[static_cast<size_t>(tableSize + k) * 4];
            for (int32_t c = 0; c < 4; ++c)
                e[c] = static_cast<uint16_t>(((packed >> (8 * c)) & 0xFFu) * 256u + 255u);
        }
    } else {
        colourTable.resize(tableSize);
        for (int32_t i = 0; i < tableSize; ++i) {
            colourTable[static_cast<size_t>(i)] =
                packGradientColour(s.renderColourAt(static_cast<float>(i) / 8192.0f));
            opaque = opaque && colourTable[static_cast<size_t>(i)] >> 24 == 255u;
        }
    }
}

namespace {

// One row of a linear or radial fill: the position (t x 8192) of column c is (t0 + c step) 8192, or
// sqrt(((x0 + c)^2 + y^2) inv) 8192. Every form takes the same float operations (no fused multiply-add),
// so its positions are the plain form's bit for bit.
struct Row {
    bool linear;
    float t0, step, x0, y, inv;
    const uint16_t* dither;  // the lifted table; none: undithered
    const uint32_t* table;
};

constexpr int32_t kNoiseBlock = 8;

float plainPosition(const Row& r, int32_t col) {
    if (r.linear)
        return (r.t0 + static_cast<float>(col) * r.step) * 8192.0f;
    const float x = r.x0 + static_cast<float>(col);
    return std::sqrt((x * x + r.y * r.y) * r.inv) * 8192.0f;
}

void renderRowPlain(uint32_t* out, int32_t width, const Row& r, Noise& noise) {
    if (r.dither == nullptr) {
        for (int32_t i = 0; i < width; ++i) {
            int32_t index;
            tableIndex(plainPosition(r, i), index);
            out[i] = r.table[index];
        }
        return;
    }
    constexpr int kLane[kNoiseBlock] = {0, 0, 2, 2, 1, 1, 3, 3};
    for (int32_t i = 0; i < width; i += kNoiseBlock) {
        uint64_t lanes[4];
        for (int lane = 0; lane < 4; ++lane)
            stepNoise(noise.a[lane], noise.b[lane], lanes[lane]);
        const int32_t count = std::min(kNoiseBlock, width - i);
        for (int32_t p = 0; p < count; ++p) {
            int32_t index;
            ditherIndex(plainPosition(r, i + p), index);
            const uint16_t* e = r.dither + static_cast<size_t>(index) * 4;
            const auto bits = static_cast<uint32_t>(lanes[kLane[p]] >> (32 * (p & 1)));
            out[i + p] = ditherChannel(e[0], bits & 0xFFu) | ditherChannel(e[1], (bits >> 8) & 0xFFu) << 8 |
                         ditherChannel(e[2], (bits >> 16) & 0xFFu) << 16 | uint32_t(e[3] >> 8) << 24;
        }
    }
}

// The vector forms write whole blocks of eight: a row's last, shorter block is written aside, and its
// pixels copied into the row.
struct LastBlock {
    alignas(32) uint32_t pixels[kNoiseBlock];
    void copyTo(uint32_t* out, int32_t width) const {
        const int32_t whole = width / kNoiseBlock * kNoiseBlock;
        std::memcpy(out + whole, pixels, static_cast<size_t>(width - whole) * sizeof(uint32_t));
    }
};

#if defined(__SSE2__)
template <bool linear>
void renderRowSse2(uint32_t* out, int32_t width, const Row& r, Noise& noise) {
    const __m128 scale = _mm_set1_ps(8192.0f);
    const __m128 vt0 = _mm_set1_ps(r.t0), vstep = _mm_set1_ps(r.step);
    const __m128 vx0 = _mm_set1_ps(r.x0), yy = _mm_set1_ps(r.y * r.y), vinv = _mm_set1_ps(r.inv);
    // Column numbers, exact in floats (below 2^24).
    const __m128 four = _mm_set1_ps(4.0f);
    __m128 c = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
    auto positions = [&] {
        const __m128 at = c;
        c = _mm_add_ps(c, four);
        if constexpr (linear)
            return _mm_mul_ps(_mm_add_ps(vt0, _mm_mul_ps(at, vstep)), scale);
        const __m128 x = _mm_add_ps(vx0, at);
        return _mm_mul_ps(_mm_sqrt_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(x, x), yy), vinv)), scale);
    };
    int32_t col = 0;
    LastBlock last;
    if (r.dither == nullptr) {
        const uint32_t* table = r.table;
        auto block = [&](uint32_t* to) {
            for (int32_t half = 0; half < 8; half += 4) {
                Ints4 at;
                tableIndex(positions(), at);
                for (int j = 0; j < 4; ++j)
                    to[half + j] = table[at[j]];
            }
        };
        for (; col + kNoiseBlock <= width; col += kNoiseBlock)
            block(out + col);
        if (col < width) {
            block(last.pixels);
            last.copyTo(out, width);
        }
        return;
    }
    // Lanes 0-1 and lanes 2-3.
    Lanes2 a0{noise.a[0], noise.a[1]}, b0{noise.b[0], noise.b[1]};
    Lanes2 a1{noise.a[2], noise.a[3]}, b1{noise.b[2], noise.b[3]};
    const __m128i zero = _mm_setzero_si128();
    const __m128i keepColour = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const uint16_t* table = r.dither;
    auto entries = [table](int32_t j, int32_t k) {
        const auto entry = [table](int32_t i) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + static_cast<size_t>(i) * 4));
        };
        return _mm_unpacklo_epi64(entry(j), entry(k));
    };
    auto dithered = [keepColour](__m128i e, __m128i n) {
        return _mm_srli_epi16(_mm_subs_epu16(e, _mm_and_si128(n, keepColour)), 8);
    };
    auto block = [&](uint32_t* to) {
        Ints4 at[2];
        ditherIndex(positions(), at[0]);
        ditherIndex(positions(), at[1]);
        Lanes2 lanes01, lanes23;
        stepNoise(a0, b0, lanes01);
        stepNoise(a1, b1, lanes23);
        const auto bytes01 = reinterpret_cast<__m128i>(lanes01), bytes23 = reinterpret_cast<__m128i>(lanes23);
        const __m128i p01 = dithered(entries(at[0][0], at[0][1]), _mm_unpacklo_epi8(bytes01, zero));
        const __m128i p23 = dithered(entries(at[0][2], at[0][3]), _mm_unpacklo_epi8(bytes23, zero));
        const __m128i p45 = dithered(entries(at[1][0], at[1][1]), _mm_unpackhi_epi8(bytes01, zero));
        const __m128i p67 = dithered(entries(at[1][2], at[1][3]), _mm_unpackhi_epi8(bytes23, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(p01, p23));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4), _mm_packus_epi16(p45, p67));
    };
    for (; col + kNoiseBlock <= width; col += kNoiseBlock)
        block(out + col);
    if (col < width) {
        block(last.pixels);
        last.copyTo(out, width);
    }
    noise.a[0] = a0[0], noise.a[1] = a0[1], noise.a[2] = a1[0], noise.a[3] = a1[1];
    noise.b[0] = b0[0], noise.b[1] = b0[1], noise.b[2] = b1[0], noise.b[3] = b1[1];
}
#endif

#if defined(__x86_64__)
bool hasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2") != 0;
    return yes;
}

// Lambdas here take no target of their own: each names it.
#define QS_AVX2_INLINE __attribute__((target("avx2"), always_inline))

template <bool linear>
__attribute__((target("avx2"))) void renderRowAvx2(uint32_t* out, int32_t width, const Row& r, Noise& noise) {
    const __m256 scale = _mm256_set1_ps(8192.0f);
    const __m256 vt0 = _mm256_set1_ps(r.t0), vstep = _mm256_set1_ps(r.step);
    const __m256 vx0 = _mm256_set1_ps(r.x0), yy = _mm256_set1_ps(r.y * r.y), vinv = _mm256_set1_ps(r.inv);
    const __m256 eight = _mm256_set1_ps(8.0f);
    __m256 c = _mm256_set_ps(7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.0f);
    auto positions = [&]() QS_AVX2_INLINE {
        const __m256 at = c;
        c = _mm256_add_ps(c, eight);
        if constexpr (linear)
            return _mm256_mul_ps(_mm256_add_ps(vt0, _mm256_mul_ps(at, vstep)), scale);
        const __m256 x = _mm256_add_ps(vx0, at);
        return _mm256_mul_ps(_mm256_sqrt_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(x, x), yy), vinv)), scale);
    };
    int32_t col = 0;
    LastBlock last;
    if (r.dither == nullptr) {
        const auto* table = reinterpret_cast<const int*>(r.table);
        auto block = [&](uint32_t* to) QS_AVX2_INLINE {
            Ints8 at;
            tableIndex(positions(), at);
            const __m256i px = _mm256_i32gather_epi32(table, reinterpret_cast<__m256i>(at), 4);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), px);
        };
        for (; col + kNoiseBlock <= width; col += kNoiseBlock)
            block(out + col);
        if (col < width) {
            block(last.pixels);
            last.copyTo(out, width);
        }
        return;
    }
    Lanes4 a, b;
    std::memcpy(&a, noise.a, sizeof a);
    std::memcpy(&b, noise.b, sizeof b);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i keepColour = _mm256_set1_epi64x(0x0000FFFFFFFFFFFFll);
    const auto* entries = reinterpret_cast<const long long*>(r.dither);
    // Loads one entry at a time: gathers are slower on some processors and no faster on others.
    auto pair = [entries](int32_t j, int32_t k) QS_AVX2_INLINE { return _mm_set_epi64x(entries[k], entries[j]); };
    auto block = [&](uint32_t* to) QS_AVX2_INLINE {
        Ints8 at;
        ditherIndex(positions(), at);
        // Pixels 0-3 and 4-7, four 16-bit channels each.
        const __m256i first = _mm256_set_m128i(pair(at[2], at[3]), pair(at[0], at[1]));
        const __m256i second = _mm256_set_m128i(pair(at[6], at[7]), pair(at[4], at[5]));
        Lanes4 lanes;
        stepNoise(a, b, lanes);
        const auto bytes = reinterpret_cast<__m256i>(lanes);
        const __m256i n0 = _mm256_and_si256(_mm256_unpacklo_epi8(bytes, zero), keepColour);
        const __m256i n1 = _mm256_and_si256(_mm256_unpackhi_epi8(bytes, zero), keepColour);
        const __m256i p0 = _mm256_srli_epi16(_mm256_subs_epu16(first, n0), 8);
        const __m256i p1 = _mm256_srli_epi16(_mm256_subs_epu16(second, n1), 8);
        // The packs keep 128-bit lanes: pixels 0 1 4 5 | 2 3 6 7, put back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(p0, p1), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), packed);
    };
    for (; col + kNoiseBlock <= width; col += kNoiseBlock)
        block(out + col);
    if (col < width) {
        block(last.pixels);
        last.copyTo(out, width);
    }
    std::memcpy(noise.a, &a, sizeof a);
    std::memcpy(noise.b, &b, sizeof b);
}

#undef QS_AVX2_INLINE
#endif

}  // namespace

FillAlgorithm::RowForm FillAlgorithm::rowForm() {
#if defined(__x86_64__)
    if (g_widestForm == RowForm::Avx2 && hasAvx2())
        return RowForm::Avx2;
#endif
#if defined(__SSE2__)
    if (g_widestForm != RowForm::Plain)
        return RowForm::Sse2;
#endif
    return RowForm::Plain;
}

void FillAlgorithm::render() {
    renderRows(0, true);
}

void FillAlgorithm::renderRows(int32_t firstRow, bool freshTables) {
    if (params == nullptr || !image)
        return;
    ilKVMemoryImg* target = dynamic_cast<ilKVMemoryImg*>(image.get());
    if (target == nullptr)
        return;
    target->validate();
    uint32_t* pixels = static_cast<uint32_t*>(target->pixelData);
    if (pixels == nullptr || target->size.c != 4)
        return;
    const int32_t width = target->size.x, height = target->size.y;
    const GradientFillParams& p = *params;
    if (p.mode == 0) {
        const int32_t w = std::min(width, p.maskBounds.nx), h = std::min(height, p.maskBounds.ny);
        for (int32_t y = 0; y < h; ++y)
            std::fill_n(pixels + static_cast<int64_t>(y) * width, std::max(0, w), p.solidColour);
        return;
    }
    if (p.mode != 1 && p.mode != 2)
        return;
    if (freshTables)
        buildTables();
    const float dx = p.endX - p.startX, dy = p.endY - p.startY;
    const float l2 = dx * dx + dy * dy;
    // A start equal to its end has no direction or radius: the whole fill takes the last colour.
    if (!(l2 > 0.0f) || !std::isfinite(l2)) {
        std::fill_n(pixels, static_cast<int64_t>(width) * height, colourAtEnd);
        return;
    }
    const float inv = 1.0f / l2;
    const RowForm form = rowForm();
    for (int32_t row = 0; row < height; ++row) {
        uint32_t* out = pixels + static_cast<int64_t>(row) * width;
        Row r;
        r.linear = p.mode == 1;
        r.y = static_cast<float>(p.clipY0 + firstRow + row) - p.startY;
        r.x0 = static_cast<float>(p.clipX0) - p.startX;
        // Linear: the position is affine along the row.
        r.t0 = (r.x0 * dx + r.y * dy) * inv;
        r.step = dx * inv;
        r.inv = inv;
        r.dither = p.dither ? ditherTable.data() : nullptr;
        r.table = colourTable.data();
        switch (form) {
#if defined(__x86_64__)
        case RowForm::Avx2:
            (r.linear ? renderRowAvx2<true> : renderRowAvx2<false>)(out, width, r, g_noise);
            break;
#endif
#if defined(__SSE2__)
        case RowForm::Sse2:
            (r.linear ? renderRowSse2<true> : renderRowSse2<false>)(out, width, r, g_noise);
            break;
#endif
        default:
            renderRowPlain(out, width, r, g_noise);
            break;
        }
    }
}
