#pragma once
// The channel remap of the paint operations over a run of packed four-channel 8-bit pixels.

#include <cstdint>

// scale and offset hold one byte per channel, the first channel in the lowest byte. Each channel c becomes
// min(255, offset + scale × c / 255) with its own scale and offset byte, rounded to nearest, so a scale
// byte of 255 keeps the channel. The default pair (every scale byte 255, offset 0) returns at once and
// writes nothing, as does a count of 0 or less; only the count pixels of the run are touched.
void scalePixelChannels(uint32_t* pixels, int32_t count, uint32_t scale, uint32_t offset);
