#pragma once
// The per-axis resampling tables of an in-memory image's resampled reads, the shared cubic B-spline weight
// table, and the one outside question those reads ask (the current document's background colour).
//
// A read transform maps a source point (u, v) to D(u, v) = R((u − ox)·sx, (v − oy)·sy) + (ox·sx, oy·sy),
// R the rotation by the read angle; the setters are ilImage::setReadScale and ilImage::setReadTransform.

#include <cmath>
#include <cstdint>

// Whether a coordinate, size or scaled position can be worked with: finite and below 10^9 in magnitude, so
// that every fixed-point and integer form of it fits.
inline bool ilUsable(double v) {
    return std::isfinite(v) && std::fabs(v) < 1e9;
}

// Source positions of the output indices first..last of one axis, as 24.8 fixed point (pixel index in the
// upper 24 bits, an 8-bit fraction in the low byte). Rebuilt when the scale, the filters or the source range
// change.
struct ilResampleTable {
    ilResampleTable() = default;
    ilResampleTable(const ilResampleTable&) = delete;
    ilResampleTable& operator=(const ilResampleTable&) = delete;
    ~ilResampleTable() { drop(); }

    // The entries for the source range [start, end) of an axis of size high; low is 0. Interpolating tables
    // clamp positions so that the next pixel exists. False when no memory could be had (table empty).
    bool build(int32_t start, int32_t end, int32_t low, int32_t high);
    // The entries of the one-channel bilinear sampler: where the four-channel bilinear samples, i / scale,
    // up to the last pixel, which the sampler blends with itself.
    bool buildLinear(int32_t start, int32_t end, int32_t high);
    // The entries of a read that wraps around the axis: positions of the pixel centres within 0..high.
    bool buildWrapped(int32_t start, int32_t end, int32_t high);
    // Releases the entries; the table is empty.
    void drop();
    bool isEmpty() const { return entries == nullptr; }
    // The forms of a table: made by build, buildWrapped or buildLinear.
    enum Form : int32_t { Centred, Wrapped, Linear };
    // Whether the table was built for [start, end) in the given form.
    bool covers(int32_t start, int32_t end, Form asForm) const {
        return entries != nullptr && form == asForm && start >= sourceStart && end <= sourceEnd;
    }
    // The entry of output index i (clamped into the table).
    int32_t at(int64_t i) const {
        const int64_t k = i - first;
        return entries[k < 0 ? 0 : k > last - first ? last - first : k];
    }

    int32_t* entries = nullptr;
    int32_t first = 0, last = 0;
    int32_t sourceStart = 0, sourceEnd = 0;
    int32_t minifyFilterCopy = 1, magnifyFilterCopy = 1;
    float scale = 1.0f;

private:
    // Empties the table and, for a non-empty range, allocates and places its entries.
    bool begin(int32_t start, int32_t end);
    bool allocate(int64_t count);
    Form form = Centred;
};

// 256 entries of four 8-bit cubic B-spline weights (taps at −1, 0, +1, +2, summing to 256) for the
// fractions (2i + 1) / 512; entry i serves a sample whose 8-bit fraction is i. Built once per process.
const uint32_t* ilBSplineWeights();

// The current document's background colour (R, G, B, A from 0 to 1); false when there is no current
// document. Installed by the paint manager; until then reads over the background use transparent black.
using ilBackgroundColourQuery = bool (*)(float rgba[4]);
void ilSetBackgroundColourQuery(ilBackgroundColourQuery query);
