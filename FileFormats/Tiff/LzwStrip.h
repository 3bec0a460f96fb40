#pragma once
// Internal: one strip of 8-bit RGBA rows compressed as a TIFF LZW strip (codes of 9 to 12 bits, most
// significant bit first, a clear code first and an end code last), with the horizontal predictor when
// asked. Made here rather than through libtiff's codec: the writer's hot loop, with the channel swap and
// the predictor folded into one pass over the rows and no codec state to set up per strip.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace layeredtiff {

struct LzwStripOptions {
    bool predictor = true;     // horizontal differencing of each row's samples
    bool swapRedBlue = false;  // bytes 0 and 2 of every pixel exchanged on the way
};

// Compresses rows x width pixels (4 bytes each, rowBytes apart; rows taken from the bottom up when
// bottomUp) into the front of out, which grows when it could be too small; answers the strip's bytes.
// The table and the row are reused from call to call.
class LzwStripEncoder {
public:
    size_t encode(const uint8_t* pixels, size_t rowBytes, int32_t width, int32_t rows, bool bottomUp,
                const LzwStripOptions& options, std::vector<uint8_t>& out);

private:
    std::vector<uint32_t> table_;
    std::vector<uint8_t> row_;
};

}  // namespace layeredtiff
