/*
 * Scales and offsets each byte of the packed pixels in place, handling channels separately so that
 * none carries into its neighbour.
 */
#include "Base/PixelChannels.h"

void scalePixelChannels(uint32_t* pixels, int32_t count, uint32_t scale, uint32_t offset) {
    if (count <= 0 || (scale == 0xFFFFFFFFu && offset == 0))
        return;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t pixel = pixels[i];
        uint32_t result = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t c = (pixel >> shift) & 0xFF;
            const uint32_t m = (scale >> shift) & 0xFF;
            const uint32_t a = (offset >> shift) & 0xFF;
            // Adding 127 rounds to nearest: c 200, m 128, a 10 gives 10 + 25727 / 255 = 110.
            const uint32_t value = a + (m * c + 127) / 255;
            result |= (value < 255 ? value : 255) << shift;
        }
        pixels[i] = result;
    }
}
