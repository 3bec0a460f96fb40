#include "PaintOps/Fill/GradientFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "BrushRendering/Blender.h"
#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/GenericBlender.h"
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

// Positions (t x 8192) past the table's ends, and NaN, take an end entry.
inline int32_t tableIndex(float kf) {
    if (!(kf > 0.0f))
        return 0;
    if (kf >= 8191.0f)
        return 8191;
    return static_cast<int32_t>(kf);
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
    constexpr size_t kBandBytes = size_t(1) << 20;  // about a page of rows of a wide canvas
    const int32_t bandRows = static_cast<int32_t>(
        std::clamp<size_t>(kBandBytes / (static_cast<size_t>(w) * 4u), 1, static_cast<size_t>(h)));
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(bandRows);
    if (count != renderPixelCount) {
        renderPixels.reset();
        renderPixelCount = 0;
        renderPixels.reset(new (std::nothrow) uint32_t[count]);
        if (renderPixels == nullptr)
            return false;
        renderPixelCount = count;
    }
    for (int32_t first = 0; first < h; first += bandRows) {
        const int32_t rows = std::min(bandRows, h - first);
        om::RefPtr<ilKVMemoryImg> band(new ilKVMemoryImg(renderPixels.get(), w, rows, 1, 4, ilUChar, ilInterleaved));
        band->validate();
        renderer.setup(this, band.get());
        renderer.renderRows(first, first == 0);
        if (generic != nullptr) {
            generic->set_source(band.get(), maskBounds.x, maskBounds.y + first, false);
            generic->blend_rect(ilTile{maskBounds.x, maskBounds.y + first, 0, w, rows, 1});
        }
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

// The dither's noise: xorshift128+ on 64-bit lanes (two with SSE2, four with AVX2), four bytes a pixel.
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

#if defined(__SSE2__)
struct NoiseStream {
    __m128i a, b;
    explicit NoiseStream(const Noise& n)
        : a(_mm_loadu_si128(reinterpret_cast<const __m128i*>(n.a))),
          b(_mm_loadu_si128(reinterpret_cast<const __m128i*>(n.b))) {}
    void store(Noise& n) const {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(n.a), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(n.b), b);
    }
    __m128i next() {
        __m128i s1 = a;
        const __m128i s0 = b;
        a = s0;
        s1 = _mm_xor_si128(s1, _mm_slli_epi64(s1, 23));
        b = _mm_xor_si128(_mm_xor_si128(s1, s0), _mm_xor_si128(_mm_srli_epi64(s1, 17), _mm_srli_epi64(s0, 26)));
        return _mm_add_epi64(b, s0);
    }
};
#endif

// One step of one lane, for the pixels after the last block of four.
uint64_t nextNoiseLane(Noise& n, int lane) {
    uint64_t s1 = n.a[lane];
    const uint64_t s0 = n.b[lane];
    n.a[lane] = s0;
    s1 ^= s1 << 23;
    n.b[lane] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return n.b[lane] + s0;
}

// A dithered channel: the lifted 16-bit value less the noise byte, in whole units (zero below none).
inline uint32_t ditherChannel(uint32_t lifted, uint32_t noise) {
    return lifted > noise ? (lifted - noise) >> 8 : 0u;
}

}  // namespace

void FillAlgorithm::resetRandom() {
    seedNoise(g_noise);
}

void FillAlgorithm::buildTables() {
    const GradientStops& s = params->stops;
    colourAtStart = packGradientColour(s.renderColourAt(0.0f));
    colourAtEnd = packGradientColour(s.renderColourAt(1.0f));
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
        }
        for (int32_t k = 0; k < 2; ++k) {
            const uint32_t packed = k == 0 ? colourAtStart : colourAtEnd;
            uint16_t* e = &ditherTable[static_cast<size_t>(tableSize + k) * 4];
            for (int32_t c = 0; c < 4; ++c)
                e[c] = static_cast<uint16_t>(((packed >> (8 * c)) & 0xFFu) * 256u + 255u);
        }
    } else {
        colourTable.resize(tableSize);
        for (int32_t i = 0; i < tableSize; ++i)
            colourTable[static_cast<size_t>(i)] =
                packGradientColour(s.renderColourAt(static_cast<float>(i) / 8192.0f));
    }
}

namespace {

// The dither table's entry at a position (t x 8192): the two ends are past the table, and no number
// counts as the start.
inline int32_t ditherIndex(float kf) {
    if (!(kf > 0.0f))
        return FillAlgorithm::tableSize;
    if (kf >= 8191.0f)
        return FillAlgorithm::tableSize + 1;
    return static_cast<int32_t>(kf);
}

// Writes count pixels from their positions (t x 8192) in kf.
void writeUndithered(uint32_t* out, const float* kf, int32_t count, const uint32_t* table) {
    for (int32_t i = 0; i < count; ++i)
        out[i] = table[tableIndex(kf[i])];
}

void writeDithered(uint32_t* out, const float* kf, int32_t count, const uint16_t* table, Noise& noise) {
    int32_t i = 0;
#if defined(__SSE2__)
    NoiseStream stream(noise);
    const __m128i keepColour = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i zero = _mm_setzero_si128();
    const __m128 low = _mm_setzero_ps(), high = _mm_set1_ps(8191.0f);
    const __m128i startIndex = _mm_set1_epi32(FillAlgorithm::tableSize);
    const __m128i endIndex = _mm_set1_epi32(FillAlgorithm::tableSize + 1);
    for (; i + 4 <= count; i += 4) {
        const __m128 k = _mm_loadu_ps(kf + i);
        const __m128i inside = _mm_castps_si128(_mm_cmpgt_ps(k, low));  // false for no number
        const __m128i past = _mm_castps_si128(_mm_cmpge_ps(k, high));
        const __m128i whole = _mm_cvttps_epi32(_mm_min_ps(k, high));
        __m128i index = _mm_or_si128(_mm_and_si128(past, endIndex), _mm_andnot_si128(past, whole));
        index = _mm_or_si128(_mm_and_si128(inside, index), _mm_andnot_si128(inside, startIndex));
        alignas(16) int32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
        auto entry = [table](int32_t j) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + static_cast<size_t>(j) * 4));
        };
        const __m128i first = _mm_unpacklo_epi64(entry(at[0]), entry(at[1]));
        const __m128i second = _mm_unpacklo_epi64(entry(at[2]), entry(at[3]));
        const __m128i bytes = stream.next();
        const __m128i n0 = _mm_and_si128(_mm_unpacklo_epi8(bytes, zero), keepColour);
        const __m128i n1 = _mm_and_si128(_mm_unpackhi_epi8(bytes, zero), keepColour);
        const __m128i p0 = _mm_srli_epi16(_mm_subs_epu16(first, n0), 8);
        const __m128i p1 = _mm_srli_epi16(_mm_subs_epu16(second, n1), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(p0, p1));
    }
    stream.store(noise);
#endif
    for (; i < count; ++i) {
        const uint16_t* e = table + static_cast<size_t>(ditherIndex(kf[i])) * 4;
        const uint64_t r = nextNoiseLane(noise, i & 1);
        out[i] = ditherChannel(e[0], uint32_t(r & 0xFF)) | ditherChannel(e[1], uint32_t((r >> 8) & 0xFF)) << 8 |
                 ditherChannel(e[2], uint32_t((r >> 16) & 0xFF)) << 16 | uint32_t(e[3] >> 8) << 24;
    }
}

#if defined(__x86_64__)
bool hasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2") != 0;
    return yes;
}

// Eight positions (t x 8192) of a row from their column numbers, as the four-at-a-time form has them.
__attribute__((target("avx2"), always_inline)) inline __m256 rowPositions(bool linear, __m256 col, __m256 t0,
                                                                          __m256 step, __m256 x0, __m256 yy,
                                                                          __m256 inv, __m256 scale) {
    if (linear)
        return _mm256_mul_ps(_mm256_add_ps(t0, _mm256_mul_ps(col, step)), scale);
    const __m256 x = _mm256_add_ps(x0, col);
    return _mm256_mul_ps(_mm256_sqrt_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(x, x), yy), inv)), scale);
}

// One row's pixels eight at a time, as writeDithered / writeUndithered give them from the same positions
// (the same float operations, no fused multiply-add); answers the pixels written, a multiple of eight.
__attribute__((target("avx2"))) int32_t renderRowAvx2(uint32_t* out, int32_t width, bool linear, float t0,
                                                       float step, float x0, float y, float inv,
                                                       const uint16_t* dither, const uint32_t* table,
                                                       Noise& noise) {
    const __m256 scale = _mm256_set1_ps(8192.0f), low = _mm256_setzero_ps(), high = _mm256_set1_ps(8191.0f);
    const __m256 eight = _mm256_set1_ps(8.0f);
    const __m256 vt0 = _mm256_set1_ps(t0), vstep = _mm256_set1_ps(step);
    const __m256 vx0 = _mm256_set1_ps(x0), yy = _mm256_set1_ps(y * y), vinv = _mm256_set1_ps(inv);
    __m256 col = _mm256_set_ps(7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.0f);
    int32_t i = 0;
    if (dither == nullptr) {
        const __m256i last = _mm256_set1_epi32(8191);
        for (; i + 8 <= width; i += 8, col = _mm256_add_ps(col, eight)) {
            const __m256 k = rowPositions(linear, col, vt0, vstep, vx0, yy, vinv, scale);
            const __m256i inside = _mm256_castps_si256(_mm256_cmp_ps(k, low, _CMP_GT_OQ));
            const __m256i past = _mm256_castps_si256(_mm256_cmp_ps(k, high, _CMP_GE_OQ));
            __m256i index = _mm256_blendv_epi8(_mm256_cvttps_epi32(_mm256_min_ps(k, high)), last, past);
            index = _mm256_and_si256(index, inside);
            const __m256i px = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), index, 4);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), px);
        }
        return i;
    }
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(noise.a));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(noise.b));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i keepColour = _mm256_set1_epi64x(0x0000FFFFFFFFFFFFll);
    const __m256i startIndex = _mm256_set1_epi32(FillAlgorithm::tableSize);
    const __m256i endIndex = _mm256_set1_epi32(FillAlgorithm::tableSize + 1);
    const auto* entries = reinterpret_cast<const long long*>(dither);
    for (; i + 8 <= width; i += 8, col = _mm256_add_ps(col, eight)) {
        const __m256 k = rowPositions(linear, col, vt0, vstep, vx0, yy, vinv, scale);
        const __m256i inside = _mm256_castps_si256(_mm256_cmp_ps(k, low, _CMP_GT_OQ));
        const __m256i past = _mm256_castps_si256(_mm256_cmp_ps(k, high, _CMP_GE_OQ));
        __m256i index = _mm256_blendv_epi8(_mm256_cvttps_epi32(_mm256_min_ps(k, high)), endIndex, past);
        index = _mm256_blendv_epi8(startIndex, index, inside);
        // Pixels 0-3 and 4-7, four 16-bit channels each. Loads one entry at a time: gathers are slower on
        // some processors and no faster on others.
        alignas(32) int32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
        auto pair = [entries](int32_t j, int32_t k) __attribute__((always_inline)) {
            return _mm_set_epi64x(entries[k], entries[j]);
        };
        const __m256i first = _mm256_set_m128i(pair(at[2], at[3]), pair(at[0], at[1]));
        const __m256i second = _mm256_set_m128i(pair(at[6], at[7]), pair(at[4], at[5]));
        __m256i s1 = a;
        const __m256i s0 = b;
        a = s0;
        s1 = _mm256_xor_si256(s1, _mm256_slli_epi64(s1, 23));
        b = _mm256_xor_si256(_mm256_xor_si256(s1, s0), _mm256_xor_si256(_mm256_srli_epi64(s1, 17), _mm256_srli_epi64(s0, 26)));
        const __m256i bytes = _mm256_add_epi64(b, s0);
        const __m256i n0 = _mm256_and_si256(_mm256_unpacklo_epi8(bytes, zero), keepColour);
        const __m256i n1 = _mm256_and_si256(_mm256_unpackhi_epi8(bytes, zero), keepColour);
        const __m256i p0 = _mm256_srli_epi16(_mm256_subs_epu16(first, n0), 8);
        const __m256i p1 = _mm256_srli_epi16(_mm256_subs_epu16(second, n1), 8);
        // The packs keep 128-bit lanes: pixels 0 1 4 5 | 2 3 6 7, put back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(p0, p1), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(noise.a), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(noise.b), b);
    return i;
}
#endif

}  // namespace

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
    const bool dithered = p.dither;
    const float inv = 1.0f / l2;
    // The positions of a row, a block at a time, then its pixels from the table.
    constexpr int32_t kBlock = 256;
    alignas(16) float kf[kBlock];
#if defined(__x86_64__)
    const bool avx2 = hasAvx2();
#endif
    for (int32_t row = 0; row < height; ++row) {
        uint32_t* out = pixels + static_cast<int64_t>(row) * width;
        const float y = static_cast<float>(p.clipY0 + firstRow + row) - p.startY;
        const float x0 = static_cast<float>(p.clipX0) - p.startX;
        // Linear: the position is affine along the row.
        const float t0 = (x0 * dx + y * dy) * inv, step = dx * inv;
        int32_t done = 0;
#if defined(__x86_64__)
        if (avx2)
            done = renderRowAvx2(out, width, p.mode == 1, t0, step, x0, y, inv,
                                 dithered ? ditherTable.data() : nullptr, colourTable.data(), g_noise);
#endif
        for (int32_t col0 = done; col0 < width; col0 += kBlock) {
            const int32_t count = std::min(kBlock, width - col0);
            int32_t i = 0;
#if defined(__SSE2__)
            // Column numbers are exact in floats (below 2^24), so four at a time give the scalar values.
            __m128 col = _mm_add_ps(_mm_set1_ps(static_cast<float>(col0)), _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f));
            const __m128 four = _mm_set1_ps(4.0f), scale = _mm_set1_ps(8192.0f);
            if (p.mode == 1) {
                const __m128 vt0 = _mm_set1_ps(t0), vstep = _mm_set1_ps(step);
                for (; i + 4 <= count; i += 4, col = _mm_add_ps(col, four))
                    _mm_store_ps(kf + i, _mm_mul_ps(_mm_add_ps(vt0, _mm_mul_ps(col, vstep)), scale));
            } else {
                const __m128 vx0 = _mm_set1_ps(x0), yy = _mm_set1_ps(y * y), vinv = _mm_set1_ps(inv);
                for (; i + 4 <= count; i += 4, col = _mm_add_ps(col, four)) {
                    const __m128 x = _mm_add_ps(vx0, col);
                    const __m128 r = _mm_sqrt_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(x, x), yy), vinv));
                    _mm_store_ps(kf + i, _mm_mul_ps(r, scale));
                }
            }
#endif
            for (; i < count; ++i) {
                if (p.mode == 1) {
                    kf[i] = (t0 + static_cast<float>(col0 + i) * step) * 8192.0f;
                } else {
                    const float x = x0 + static_cast<float>(col0 + i);
                    kf[i] = std::sqrt((x * x + y * y) * inv) * 8192.0f;
                }
            }
            if (dithered)
                writeDithered(out + col0, kf, count, ditherTable.data(), g_noise);
            else
                writeUndithered(out + col0, kf, count, colourTable.data());
        }
    }
}
