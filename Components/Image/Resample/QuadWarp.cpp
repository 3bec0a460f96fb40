// The quadrilateral warp of the in-memory image: every destination pixel mapped back into the source by a
// quadrilateral solver and sampled there.

#include <cmath>
#include <cstring>
#include <memory>

#include "Image/Memory/KVMemoryImg.h"
#include "Image/Resample/SampleKernels.h"
#include "PaintKernels/QuadSolver.h"

namespace {

// A view of the source pixels, whose rows follow one another without padding. Each sampler returns
// false when the position gives nothing to draw, and then leaves out unset, so the caller must
// test the result before using the value.
struct Warp {
    const uint8_t* data;
    int32_t width, height, channels;

    // Reads one four-byte pixel without a bounds check, so callers pass only positions inside the
    // image. The memcpy avoids needing aligned data, and the 64-bit product keeps large images
    // from overflowing the offset.
    uint32_t word(int32_t x, int32_t y) const {
        uint32_t v;
        std::memcpy(&v, data + (int64_t{y} * width + x) * 4, 4);
        return v;
    }
    uint8_t byte(int32_t x, int32_t y) const { return data[int64_t{y} * width + x]; }

    // Nearest: the pixel at the rounded position.
    bool nearest(float sx, float sy, uint32_t& out) const {
        const float px = sx + 0.5f, py = sy + 0.5f;
        // Written as a negated test so that NaN is refused too. The cast below truncates toward
        // zero, so a px between -1 and 0 still lands on column 0. With width 4, sx = 3.4 gives px
        // 3.9 and column 3, while sx = 3.5 gives 4.0 and draws nothing.
        if (!(px > -1.0f && px < width && py > -1.0f && py < height))
            return false;
        const auto x = static_cast<int32_t>(px), y = static_cast<int32_t>(py);
        out = channels == 4 ? word(x, y) : byte(x, y);
        return true;
    }

    // Bilinear with 8-bit weights trunc(fraction × 255). Four channels fade out over the last column and
    // row (transparent neighbours beyond); one channel draws nothing there.
    bool bilinear(float sx, float sy, uint32_t& out) const {
        if (!(sx >= 0 && sy >= 0 && sx < width && sy < height))
            return false;
        const auto x = static_cast<int32_t>(sx), y = static_cast<int32_t>(sy);
        // A position of 2.5 gives x = 2 and fx = trunc(127.5) = 127.
        const auto fx = static_cast<uint32_t>((sx - x) * 255), fy = static_cast<uint32_t>((sy - y) * 255);
        const bool right = x < width - 1, below = y < height - 1;
        if (channels == 1) {
            if (!right || !below)
                return false;
            out = ilSample::bilinear1(byte(x, y), byte(x + 1, y), byte(x, y + 1), byte(x + 1, y + 1), fx, fy);
            return true;
        }
        if (right && below) {
            const uint8_t* top = data + (int64_t{y} * width + x) * 4;
            out = ilSample::lerp4Rows(top, top + int64_t{width} * 4, fx, fy);
            return true;
        }
        // The neighbour below comes before the one to the right here, unlike in the bilinear1
        // call. Neighbours outside the image are passed as 0 and never read.
        out = ilSample::lerp4Twice(word(x, y), below ? word(x, y + 1) : 0, right ? word(x + 1, y) : 0,
                                   right && below ? word(x + 1, y + 1) : 0, fx, fy);
        return true;
    }

    // The B-spline, drawn only where all 16 taps lie in the image.
    bool bicubic(float sx, float sy, uint32_t& out) const {
        // The taps run from x - 1 to x + 2. With width 4 only sx in [1, 2) passes, reading columns
        // 0 to 3; an image under 4 pixels in either direction draws nothing.
        if (!(sx >= 1 && sy >= 1 && sx < width - 2 && sy < height - 2))
            return false;
        const auto x = static_cast<int32_t>(sx), y = static_cast<int32_t>(sy);
        const uint32_t* weights = ilBSplineWeights();
        const uint32_t wx = weights[static_cast<uint32_t>((sx - x) * 255)];
        const uint32_t wy = weights[static_cast<uint32_t>((sy - y) * 255)];
        if (channels == 4) {
            out = ilSample::bspline4At(data, width, height, x, y, wx, wy);
            return true;
        }
        out = 0;
        for (int32_t ch = 0; ch < channels; ++ch)
            out |= uint32_t{ilSample::bspline(data, width, height, channels, ch, x, y, wx, wy)} << (8 * ch);
        return true;
    }
};

}  // namespace

// Pixels that the quadrilateral or the sampler does not cover keep what the buffer held, so the
// caller fills the background first. The buffer holds width × height pixels of c bytes, without
// row padding. An unsupported format, filter or size returns 0 with the buffer untouched.
int32_t ilKVMemoryImg::warpQuad(const float quad[8], void* buffer, int32_t width, int32_t height,
                                bool forcePerspective, double exponentU, double exponentV) {
    if (buffer == nullptr || quad == nullptr)
        return ilStatusBadInput;
    if (const int32_t result = validate(); result != 0)
        return result;
    const int32_t c = size.c;
    if (pixelData == nullptr || dataType != ilUChar || !(c == 1 || (c == 4 && order == ilInterleaved)) ||
        minifyFilter < 0 || minifyFilter > 2 || width <= 0 || height <= 0 || size.x <= 0 || size.y <= 0)
        return 0;
    const auto w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    std::unique_ptr<QuadSolver> solver;
    // The corner solver is used only for quadrilaterals that are not parallelograms, and only when
    // perspective is not forced.
    if (forcePerspective || QuadSolver::isParallelogram(quad))
        solver = std::make_unique<PerspectiveWarpSolver>(w, h, exponentU, exponentV, quad);
    else
        solver = std::make_unique<CornerWarpSolver>(w, h, exponentU, exponentV, quad);
    ilBSplineWeights();
    const Warp warp{static_cast<const uint8_t*>(pixelData), size.x, size.y, c};
    const auto eu = static_cast<float>(exponentU), ev = static_cast<float>(exponentV);
    auto* out = static_cast<uint8_t*>(buffer);
    for (int32_t i = 0; i < height; ++i) {
        for (int32_t j = 0; j < width; ++j) {
            float u = static_cast<float>(j), v = static_cast<float>(i);
            // The solver replaces the destination position in u and v with the source position as
            // a fraction of the image size.
            if (!solver->solve(u, v))
                continue;
            // The exponent bends the fraction before scaling: with exponent 2 and w = 200, u = 0.5
            // becomes 0.25 and sx = 50. An exponent of 1 skips the pow call for each pixel.
            const float sx = (exponentU == 1 ? u : std::pow(u, eu)) * w;
            const float sy = (exponentV == 1 ? v : std::pow(v, ev)) * h;
            uint32_t value;
            const bool drawn = minifyFilter == 0   ? warp.nearest(sx, sy, value)
                               : minifyFilter == 1 ? warp.bilinear(sx, sy, value)
                                                   : warp.bicubic(sx, sy, value);
            if (!drawn)
                continue;
            uint8_t* p = out + (int64_t{i} * width + j) * c;
            if (c == 4)
                std::memcpy(p, &value, 4);
            else
                *p = static_cast<uint8_t>(value);
        }
    }
    return 0;
}
