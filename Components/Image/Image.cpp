/*
 * Brings an image's state up to date on demand, so that sizes, layouts and tile copies are based
 * on settled values. Each accessor here calls validate before reading a field, and reset does its
 * work only while something is pending.
 */
#include "Image/Image.h"

int32_t ilLink::validate() {
    if ((pendingMask & 0x3fffffffu) == 0 || (pendingMask & kValidating) != 0) {
        return status;
    }
    // The flag makes a validate call from within reset return the current status and not recurse.
    // Clearing the whole mask afterwards also drops bits set during reset.
    pendingMask |= kValidating;
    reset();
    pendingMask = 0;
    return status;
}

ilImage::ilImage() : size{1, 1, 1, 1} {}

ilImage::ilImage(const ilXYZCstruct<int32_t>& imageSize) : size(imageSize) {}

int32_t ilImage::getWidth() {
    validate();
    return ilIsTransposed(orientation) ? size.y : size.x;
}

int32_t ilImage::getHeight() {
    validate();
    return ilIsTransposed(orientation) ? size.x : size.y;
}

int32_t ilImage::copyTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, ilImage* other,
                          int32_t ox, int32_t oy, int32_t oz, const int32_t* channelList, int32_t direction) {
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    if (channelList != nullptr) {
        return ilStatusUnsupported;
    }
    return copyTileCfg(x, y, z, nx, ny, nz, other, ox, oy, oz, nullptr, direction);
}

void ilPixelLayout::fromImage(ilPixelLayout& layout, ilImage& image) {
    image.validate();
    init(layout, image.dataType, image.order, image.size.c, nullptr, 0, image.orientation, image.colourModel);
}
