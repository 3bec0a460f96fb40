#include "Image/ImageScaling.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int64_t kMaxSide = 30000;

// The contributions of the source pixels to one destination pixel along one axis.
struct Taps {
    std::vector<int32_t> first;    // first source index per destination index
    std::vector<int32_t> count;    // number of taps per destination index
    std::vector<int32_t> weights;  // count weights per destination index, in 1/65536, summing to 65536
    std::vector<int32_t> offset;   // start of each destination index's weights
};

// Triangle filter of radius max(1, 1 / scale) around the source position of each destination centre,
// src = (dst + 0.5) / scale - 0.5; taps outside the source are clamped to the edge pixel.
Taps makeTaps(int32_t destSize, double scale) {
    Taps taps;
    const double radius = std::max(1.0, 1.0 / scale);
    taps.first.resize(destSize);
    taps.count.resize(destSize);
    taps.offset.resize(destSize);
    std::vector<double> raw;
    for (int32_t d = 0; d < destSize; ++d) {
        const double centre = (d + 0.5) / scale - 0.5;
        const auto lo = static_cast<int32_t>(std::floor(centre - radius)) + 1;
        const auto hi = static_cast<int32_t>(std::ceil(centre + radius)) - 1;
        raw.clear();
        double sum = 0;
        for (int32_t s = lo; s <= hi; ++s) {
            const double w = std::max(0.0, 1.0 - std::fabs(s - centre) / radius);
            raw.push_back(w);
            sum += w;
        }
        taps.first[d] = lo;
        taps.count[d] = static_cast<int32_t>(raw.size());
        taps.offset[d] = static_cast<int32_t>(taps.weights.size());
        int32_t given = 0;
        for (size_t i = 0; i < raw.size(); ++i) {
            const auto w = static_cast<int32_t>(std::lround(raw[i] / sum * 65536.0));
            taps.weights.push_back(w);
            given += w;
        }
        // The rounding remainder goes to the largest weight, so that flat areas stay exactly flat.
        auto begin = taps.weights.begin() + taps.offset[d];
        *std::max_element(begin, taps.weights.end()) += 65536 - given;
    }
    return taps;
}

int32_t clampIndex(int32_t i, int32_t size) {
    return std::clamp(i, 0, size - 1);
}

om::RefPtr<ilKVMemoryImg> resample(ilImage* source, int64_t width, int64_t height, double sx, double sy) {
    if (source == nullptr || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        return nullptr;
    }
    // A working copy gives direct access to the pixels whatever the source's class.
    om::RefPtr<ilKVMemoryImg> copy(new ilKVMemoryImg(source));
    if (copy->validate() != 0 || copy->dataType != ilUChar || copy->size.z != 1) {
        return nullptr;
    }
    const int32_t w = copy->size.x, h = copy->size.y, c = copy->size.c;
    const auto dw = static_cast<int32_t>(width), dh = static_cast<int32_t>(height);
    om::RefPtr<ilKVMemoryImg> result(new ilKVMemoryImg(dw, dh, 1, c, ilUChar, ilInterleaved));
    if (result->validate() != 0) {
        return nullptr;
    }
    const Taps across = makeTaps(dw, sx);
    const Taps down = makeTaps(dh, sy);
    const auto* in = static_cast<const uint8_t*>(copy->pixelData);
    auto* out = static_cast<uint8_t*>(result->pixelData);

    // Horizontal pass into rows of 16.16 fixed-point sums, then the vertical pass over those rows.
    std::vector<int32_t> rows(static_cast<size_t>(h) * dw * c);
    for (int32_t j = 0; j < h; ++j) {
        const uint8_t* src = in + static_cast<int64_t>(j) * w * c;
        int32_t* dst = rows.data() + static_cast<int64_t>(j) * dw * c;
        for (int32_t i = 0; i < dw; ++i) {
            const int32_t* weight = across.weights.data() + across.offset[i];
            for (int32_t ch = 0; ch < c; ++ch) {
                int64_t sum = 0;
                for (int32_t t = 0; t < across.count[i]; ++t) {
                    sum += int64_t{weight[t]} * src[clampIndex(across.first[i] + t, w) * c + ch];
                }
                dst[i * c + ch] = static_cast<int32_t>(sum >> 8);  // 8.8 fixed point per channel
            }
        }
    }
    for (int32_t j = 0; j < dh; ++j) {
        const int32_t* weight = down.weights.data() + down.offset[j];
        uint8_t* dst = out + static_cast<int64_t>(j) * dw * c;
        for (int32_t i = 0; i < dw * c; ++i) {
            int64_t sum = 0;
            for (int32_t t = 0; t < down.count[j]; ++t) {
                sum += int64_t{weight[t]} *
                       rows[static_cast<size_t>(clampIndex(down.first[j] + t, h)) * dw * c + i];
            }
            // 8.8 × 0.16 gives 8.24; round to the nearest byte.
            dst[i] = static_cast<uint8_t>(std::clamp<int64_t>((sum + (int64_t{1} << 23)) >> 24, 0, 255));
        }
    }
    return result;
}

}  // namespace

om::RefPtr<ilKVMemoryImg> ilScaleImage(ilImage* source, float sx, float sy) {
    if (source == nullptr || !(sx > 0) || !(sy > 0) || source->validate() != 0) {
        return nullptr;
    }
    const double width = std::ceil(static_cast<double>(source->size.x) * sx);
    const double height = std::ceil(static_cast<double>(source->size.y) * sy);
    if (width > kMaxSide || height > kMaxSide) {
        return nullptr;
    }
    return resample(source, std::max<int64_t>(1, static_cast<int64_t>(width)),
                    std::max<int64_t>(1, static_cast<int64_t>(height)), sx, sy);
}

om::RefPtr<ilKVMemoryImg> ilScaleImageToSize(ilImage* source, int32_t width, int32_t height) {
    if (source == nullptr || source->validate() != 0 || source->size.x < 1 || source->size.y < 1) {
        return nullptr;
    }
    return resample(source, width, height, static_cast<double>(width) / source->size.x,
                    static_cast<double>(height) / source->size.y);
}
