#pragma once
// The record that the image-file formats, the platform's image loader and the out-of-process image
// bridge exchange: size, channels, encoder quality and resolution of a picture. Its 40 bytes are the
// first 40 bytes of the bridge's request and answer records, so the layout is fixed.

#include <cstddef>
#include <cstdint>

struct omImageBridgeHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 0;
    bool hasQuality = false;
    int32_t quality = 0;
    int32_t resolutionUnit = 0;  // 2 inch, 3 centimetre (the TIFF codes); 0 unset
    double xResolution = 0;      // pixels per unit
    double yResolution = 0;

    // Every field 0 or false.
    void reset() { *this = omImageBridgeHeader(); }
    void setSize(int32_t w, int32_t h) {
        width = w;
        height = h;
    }
    void setChannels(int32_t count) { channels = count; }
    void setQuality(bool has, int32_t value) {
        hasQuality = has;
        quality = value;
    }
    void setResolution(double x, double y) {
        xResolution = x;
        yResolution = y;
    }
    void setResolutionUnit(int32_t unit) { resolutionUnit = unit; }
};

static_assert(sizeof(omImageBridgeHeader) == 40);
static_assert(offsetof(omImageBridgeHeader, hasQuality) == 12 &&
              offsetof(omImageBridgeHeader, quality) == 16 &&
              offsetof(omImageBridgeHeader, resolutionUnit) == 20 &&
              offsetof(omImageBridgeHeader, xResolution) == 24 &&
              offsetof(omImageBridgeHeader, yResolution) == 32);
