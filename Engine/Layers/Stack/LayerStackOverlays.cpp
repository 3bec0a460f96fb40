// The temporary layer queries, the tools' samples of the current layer and the text object of a layer.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Image/Memory/ImageScaling.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Layers/Layer/LayerGroup.h"
#include "PaintSource/ImagePaintObj.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Text/LayerTextObj.h"

namespace {

// The sides a sample may have: a square below one pixel is nothing, and above the canvas limit it is
// a request no tool makes.
constexpr float kLargestSample = 30000.0f;

// Truncation toward zero of a view or layer coordinate; NaN is 0 and the rest is held to the int range.
int32_t layerStackOverlaysTruncated(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
}

Layer* firstTemporary(Layer* first) {
    for (Layer* layer = first; layer != nullptr; layer = layer->next.get()) {
        if (layer->isMask) {
            continue;
        }
        if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
            if (Layer* hit = firstTemporary(group->firstChild.get())) {
                return hit;
            }
            continue;
        }
        if ((layer->flags & LayerFlags::kTemporary) != 0) {
            return layer;
        }
    }
    return nullptr;
}

om::RefPtr<ilKVMemoryImg> newImage(int32_t width, int32_t height, int32_t channels) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, channels, ilUChar, ilInterleaved));
    return image->validate() == 0 && image->pixelData != nullptr ? image : nullptr;
}

// The width × height pixels of source from (x, y), turned by the angle snapped to a multiple of 3 degrees
// (sign reversed) about the centre, then read at 1 / scale about the centre.
om::RefPtr<ilKVMemoryImg> sampleRotatedScaled(ilImage* source, int32_t x, int32_t y, int32_t width,
                                              int32_t height, int32_t channels, float angle, float scale) {
    om::RefPtr<ilKVMemoryImg> image = newImage(width, height, channels);
    if (!image) {
        return nullptr;
    }
    image->copyTile(0, 0, 0, width, height, 1, source, x, y, 0, nullptr, 1);

    const double a = std::isfinite(angle) ? double{angle} : 0.0;
    const double steps = std::trunc(a / 3.0 + (a > 0 ? 0.5 : a < 0 ? -0.5 : 0.0));
    const auto snapped = static_cast<float>(-3.0 * steps);
    if (snapped != 0.0f) {
        ilImage::setReadTransform(image.get(), 1.0f, 1.0f, snapped, float(width) * 0.5f, float(height) * 0.5f);
        int32_t boxWidth = 0, boxHeight = 0, boxX = 0, boxY = 0;
        image->transformedBounds(0, 0, float(width), float(height), boxWidth, boxHeight, boxX, boxY);
        om::RefPtr<ilKVMemoryImg> turned = newImage(boxWidth, boxHeight, channels);
        if (turned) {
            image->destOrigin[0] = image->destOrigin[1] = 0.0f;
            image->readResampledToOrigin(0, 0, float(width), float(height), turned->pixelData, boxWidth, boxHeight);
            turned->mark(ilPixelsChanged);
        }
        ilImage::setReadTransform(image.get(), 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        if (turned) {
            image->copyTile(0, 0, 0, width, height, 1, turned.get(), (boxWidth - width) / 2, (boxHeight - height) / 2,
                            0, nullptr, 1);
        }
    }
    if (scale != 1.0f && scale > 0.0f && std::isfinite(scale)) {
        // Read at 1 / scale about the centre: the centre part that fills the sample (all of it when the
        // sample shrinks, a margin kept for the filter), scaled, and copied back centred.
        const auto cropSide = [scale](int32_t side) {
            const double wanted = std::ceil(static_cast<double>(side) * double{scale}) + 2.0;
            return static_cast<int32_t>(std::max(1.0, std::min(static_cast<double>(side), wanted)));
        };
        const int32_t cw = cropSide(width), ch = cropSide(height);
        om::RefPtr<ilKVMemoryImg> crop = newImage(cw, ch, channels);
        om::RefPtr<ilKVMemoryImg> scaled;
        if (crop) {
            crop->copyTile(0, 0, 0, cw, ch, 1, image.get(), (width - cw) / 2, (height - ch) / 2, 0, nullptr, 1);
            const float inverse = 1.0f / scale;
            scaled = ilScaleImage(crop.get(), inverse, inverse);
        }
        image->fillTile(0, 0, 0, width, height, 1, "\0\0\0\0", nullptr, nullptr);
        if (scaled) {
            const int32_t sw = scaled->size.x, sh = scaled->size.y;
            const int32_t nx = std::min(width, sw), ny = std::min(height, sh);
            image->copyTile((width - nx) / 2, (height - ny) / 2, 0, nx, ny, 1, scaled.get(), (sw - nx) / 2,
                            (sh - ny) / 2, 0, nullptr, 1);
        }
    }
    return image;
}

}  // namespace

bool LayerStack::IsTemporaryLayer(int32_t index) const {
    const Layer* layer = LayerAt(index, true, 0);
    return layer != nullptr && (layer->flags & LayerFlags::kTemporary) != 0;
}

int32_t LayerStack::FindTemporaryLayerIndex() const {
    const Layer* hit = firstTemporary(firstLayer.get());
    return hit != nullptr ? IndexOfHandleInGroup(hit->handle, 0, true) : -1;
}

om::RefPtr<ilImage> LayerStack::SampleCurrentLayer(float viewX, float viewY, float size) {
    if (!currentLayer || !(size >= 1.0f) || size > kLargestSample) {
        return nullptr;
    }
    ilImage* source = currentLayer->GetImage();
    if (source == nullptr || source->validate() != 0 || source->size.c == 1) {
        return nullptr;
    }
    float x = viewX, y = viewY;
    ViewToLayer(x, y, -2);
    const auto side = static_cast<int32_t>(size);
    const double half = double{size} * 0.5;
    return sampleRotatedScaled(source, layerStackOverlaysTruncated(x - half + 0.5), layerStackOverlaysTruncated(y - half + 0.5), side, side, 4, 0.0f,
                               1.0f);
}

om::RefPtr<ImagePaintObj> LayerStack::SampleCurrentLayerAsPaintObj(float viewX, float viewY, float radius,
                                                                   float angle, float scale) {
    if (!currentLayer || !(radius > 0.0f) || radius * 2.0f > kLargestSample) {
        return nullptr;
    }
    const auto side = static_cast<int32_t>(radius * 2.0f + 0.5f);
    ilImage* source = currentLayer->GetImage();
    if (side < 1 || source == nullptr || source->validate() != 0 || source->size.c == 1) {
        return nullptr;
    }
    float x = viewX, y = viewY;
    ViewToLayer(x, y, -2);
    om::RefPtr<ilKVMemoryImg> image = sampleRotatedScaled(source, layerStackOverlaysTruncated(double{x} - radius + 0.5),
                                                          layerStackOverlaysTruncated(double{y} - radius + 0.5), side, side, 4,
                                                          angle, scale);
    if (!image) {
        return nullptr;
    }
    return om::RefPtr<ImagePaintObj>(new ImagePaintObj(image.get(), true));
}
