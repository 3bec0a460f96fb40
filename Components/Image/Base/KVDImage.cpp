/*
 * Keeps a counted link from an image to the image it was made from, and can cut one link out of a
 * chain of them. An image owns one reference to its source, taken when the link is set and given
 * back when the link is replaced or the image dies. Shortening a chain checks both links for
 * liveness first.
 */
#include "Image/Base/KVDImage.h"

#include <atomic>

#include "Base/ReferenceCount.h"

namespace {

int32_t nextSerial() {
    static std::atomic<int32_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

ilKVDImage::ilKVDImage() : serial(nextSerial()) {}

ilKVDImage::ilKVDImage(const ilXYZCstruct<int32_t>& imageSize) : ilImage(imageSize), serial(nextSerial()) {}

ilKVDImage::~ilKVDImage() {
    signature = kDead;
    serial = 0;
    if (ilImage* source = sourceImage) {
        sourceImage = nullptr;
        source->release();
    }
}

bool ilKVDImage::isAlive(const ilImage* image) {
    const auto* family = dynamic_cast<const ilKVDImage*>(image);
    return family != nullptr && family->signature == kAlive;
}

void ilKVDImage::setSourceImage(ilImage* image) {
    if (image == nullptr || image == sourceImage || dynamic_cast<ilKVDImage*>(image) == nullptr) {
        return;
    }
    // The new source is retained before the old one is released, because the old one may hold the
    // last other reference to it.
    image->retain();
    if (ilImage* old = sourceImage)
        old->release();
    sourceImage = image;
}

bool ilKVDImage::bypassSource() {
    ilImage* s = getSourceImage();
    if (!isAlive(s)) {
        return false;
    }
    // This hold keeps the source valid after setSourceImage drops this image's reference to it.
    om::RefPtr<ilImage> holdS(s);
    auto* source = static_cast<ilKVDImage*>(s);
    ilImage* s2 = source->getSourceImage();
    if (!isAlive(s2)) {
        return false;
    }
    om::RefPtr<ilImage> holdS2(s2);
    source->commitToSource();
    setSourceImage(s2);
    return true;
}

ilTile ilKVDImage::getDataBounds(ilTile& out) {
    validate();
    out = {0, 0, 0, size.x, size.y, size.z};
    return out;
}
