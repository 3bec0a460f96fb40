#include "PaintSource/ImagePaintObj.h"

#include <algorithm>

#include "Image/Memory/ImageScaling.h"

namespace {

// Sources whose shorter side is longer than this get no reduced copies: it bounds the memory of the set.
constexpr int kLargestReducedSide = 1024;
constexpr float kRootHalf = 0.7071f;

struct Size {
    int width = 0, height = 0;
};

Size sizeOf(ilImage* image) {
    image->validate();
    return {image->size.x, image->size.y};
}

}  // namespace

ImagePaintObj::ImagePaintObj(ilImage* image, bool buildLevels) {
    if (buildLevels) {
        ImagePaintObj::SetImageWithLevels(image);
    } else {
        ImagePaintObj::SetImage(image);
    }
}

ImagePaintObj::~ImagePaintObj() {
    // Emptied without a notification; the observable base then tells the observers the object goes.
    levels.clear();
}

void ImagePaintObj::SetImage(ilImage* image) {
    // The caller's image may be held only by this object: keep it alive across the clear.
    om::RefPtr<ilImage> keep(image);
    levels.clear();
    if (!keep) {
        return;
    }
    levels.push_back(keep);
    notifyObservers();
}

void ImagePaintObj::SetImageWithLevels(ilImage* image) {
    if (levels.empty() ? image == nullptr : image == levels.front().get()) {
        return;
    }
    om::RefPtr<ilImage> keep(image);
    levels.clear();
    if (!keep) {
        return;
    }
    const Size s = sizeOf(keep.get());
    const int small = std::min(s.width, s.height), large = std::max(s.width, s.height);
    if (small < 1 || small > kLargestReducedSide || large < 2) {
        levels.push_back(keep);
        notifyObservers();
        return;
    }
    // One octave for each halving of the shorter side while it stays at least 4 pixels.
    int octaves = 0;
    for (int v = small;;) {
        v >>= 1;
        ++octaves;
        if (v < 4) {
            break;
        }
    }
    // Each octave: the image, its vertical squashes, its 1/√2 reduction and that one's squashes; the
    // squashes repeat once per octave still to come. A failed reduction ends the set where it stands.
    const auto appendRepeated = [this](const om::RefPtr<ilKVMemoryImg>& a, const om::RefPtr<ilKVMemoryImg>& b,
                                       int times) {
        for (int i = 0; i < times; ++i) {
            levels.emplace_back(a.get());
            levels.emplace_back(b.get());
        }
    };
    om::RefPtr<ilImage> cur = keep;
    for (int r = octaves; r >= 1; --r) {
        levels.push_back(cur);
        if (r > 1) {
            om::RefPtr<ilKVMemoryImg> a = ilScaleImage(cur.get(), 1.0f, kRootHalf);
            om::RefPtr<ilKVMemoryImg> b = ilScaleImage(cur.get(), 1.0f, 0.5f);
            if (!a || !b) {
                break;
            }
            appendRepeated(a, b, r - 1);
        }
        om::RefPtr<ilKVMemoryImg> c = ilScaleImage(cur.get(), kRootHalf, kRootHalf);
        if (!c) {
            break;
        }
        levels.emplace_back(c.get());
        if (r == 1) {
            break;
        }
        om::RefPtr<ilKVMemoryImg> a = ilScaleImage(c.get(), 1.0f, kRootHalf);
        om::RefPtr<ilKVMemoryImg> b = ilScaleImage(c.get(), 1.0f, 0.5f);
        if (!a || !b) {
            break;
        }
        appendRepeated(a, b, r - 1);
        om::RefPtr<ilKVMemoryImg> half = ilScaleImage(cur.get(), 0.5f, 0.5f);
        if (!half) {
            break;
        }
        cur = half;
    }
    notifyObservers();
}

om::RefPtr<ilImage> ImagePaintObj::GetImage(int width, int height) {
    if (levels.empty()) {
        return nullptr;
    }
    if (width == 0 && height == 0) {
        return levels.front();
    }
    // The stored sizes fall roughly from the largest to the smallest: a binary search for a small image
    // that still covers the request, with a downward scan where the sizes straddle it.
    const int count = static_cast<int>(levels.size());
    int lo = 0, hi = count - 1, c = 0;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const Size s = sizeOf(levels[mid].get());
        if (s.width > width && s.height > height) {
            lo = mid + 1;
            c = mid + 1;
        } else if (s.width == width && s.height == height) {
            lo = mid + 1;
            c = mid;
        } else if (s.width < width && s.height < height) {
            hi = mid - 1;
            c = mid - 1;
        } else {
            for (c = hi; c >= 0; --c) {
                const Size t = sizeOf(levels[c].get());
                if (t.width >= width && t.height >= height) {
                    break;
                }
            }
            break;
        }
    }
    return levels[std::clamp(c, 0, count - 1)];
}
