// Exact quarter turns and mirrors of a layer's colour pixels, page by page: a solid page moves without
// touching pixels; any other page is turned straight from the working copy's page into its target page,
// or, where that cannot be done, in place in the working copy's page memory or through a separate one-page
// buffer (the slow path, reported once). The target's bounds only grow on the way; the layer's shrink-wrap
// at the end tightens them once.
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Image/Base/Page.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"

namespace {

constexpr int32_t kPage = 128;

int32_t floorToPage(int32_t v) {
    return v >= 0 ? v / kPage * kPage : -((-v + kPage - 1) / kPage) * kPage;
}

ilTile alignedToPages(const ilTile& d) {
    const int32_t x0 = floorToPage(d.x), y0 = floorToPage(d.y);
    const int32_t x1 = floorToPage(d.x + d.nx + kPage - 1), y1 = floorToPage(d.y + d.ny + kPage - 1);
    return {x0, y0, 0, x1 - x0, y1 - y0, 1};
}

enum class PageOp { TurnForward, TurnBackward, FlipRows, MirrorColumns };

// Pixel (x, y) of a page at byte offset (y * 128 + x) * size. A turn writes the page turned into out;
// a mirror works in place.
template <class Pixel>
void turnInto(const Pixel* p, Pixel* out, bool forward) {
    // (x, y) to (y, 127 - x) forward, to (127 - y, x) backward; in 16 x 16 blocks, so that the scattered
    // writes stay within a few cache lines.
    constexpr int32_t kBlock = 16;
    for (int32_t by = 0; by < kPage; by += kBlock) {
        for (int32_t bx = 0; bx < kPage; bx += kBlock) {
            for (int32_t y = by; y < by + kBlock; ++y) {
                const Pixel* row = p + y * kPage;
                if (forward) {
                    for (int32_t x = bx; x < bx + kBlock; ++x) out[(kPage - 1 - x) * kPage + y] = row[x];
                } else {
                    for (int32_t x = bx; x < bx + kBlock; ++x) out[x * kPage + (kPage - 1 - y)] = row[x];
                }
            }
        }
    }
}

#if defined(__SSE2__)
// One 4 x 4 block of four-byte pixels turned in registers: at is source pixel (x, y) of the block's corner.
// Forward, source row y + k lands in target column y + k, pixel x + i at target row 127 - x - i; backward,
// pixel x + i lands in target row x + i, the rows in reverse order, ending at column 127 - y.
template <bool Forward>
inline void turnBlock(const uint32_t* at, uint32_t* out, int32_t x, int32_t y) {
    __m128 r0 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    __m128 r1 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + kPage)));
    __m128 r2 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2 * kPage)));
    __m128 r3 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 3 * kPage)));
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);  // r_i: column x + i, rows y .. y + 3
    if constexpr (Forward) {
        uint32_t* to = out + (kPage - 1 - x) * kPage + y;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_castps_si128(r0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to - kPage), _mm_castps_si128(r1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to - 2 * kPage), _mm_castps_si128(r2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to - 3 * kPage), _mm_castps_si128(r3));
    } else {
        uint32_t* to = out + x * kPage + (kPage - 4 - y);
        const auto reversed = [](__m128 v) {
            return _mm_castps_si128(_mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)));
        };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), reversed(r0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + kPage), reversed(r1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * kPage), reversed(r2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 3 * kPage), reversed(r3));
    }
}

// Four-byte pixels in 16 x 16 tiles, a strip of 16 source rows (8 KB, contiguous) at a time. A tile writes
// its 16 target lines whole before the next tile starts: target rows lie 512 bytes apart, so a strip of
// only four rows would keep 128 target lines open, more than the first-level cache holds at that stride
// (it maps them to one set in eight), and the lines would go back to the second level half written.
// The source is asked for two strips ahead, the first two up front, since a page's rows rarely are
// cached and a strip is too short for the hardware prefetcher to get going.
template <bool Forward>
void turnPage(const uint32_t* p, uint32_t* out) {
    constexpr int32_t kTile = 16, kLinePixels = 16, kAhead = 2 * kTile;
    const char* bytes = reinterpret_cast<const char*>(p);
    for (int32_t line = 0; line < kAhead * kPage / kLinePixels; ++line) {
        _mm_prefetch(bytes + line * 64, _MM_HINT_T0);
    }
    for (int32_t ty = 0; ty < kPage; ty += kTile) {
        for (int32_t tx = 0; tx < kPage; tx += kTile) {
            if (ty + kAhead < kPage) {
                // One eighth of the strip ahead per tile.
                const char* ahead = bytes + ((ty + kAhead) * kPage + tx * kLinePixels) * 4;
                for (int32_t line = 0; line < kTile; ++line) _mm_prefetch(ahead + line * 64, _MM_HINT_T0);
            }
            for (int32_t y = ty; y < ty + kTile; y += 4) {
                for (int32_t x = tx; x < tx + kTile; x += 4) turnBlock<Forward>(p + y * kPage + x, out, x, y);
            }
        }
    }
}

template <>
void turnInto<uint32_t>(const uint32_t* p, uint32_t* out, bool forward) {
    if (forward) {
        turnPage<true>(p, out);
    } else {
        turnPage<false>(p, out);
    }
}
#endif

#if defined(__SSE2__)
// A four-byte page mirrored: rows in reverse order, or each row's pixels in reverse order. The target page
// is the one just given back, still cached; the source rarely is, and the hardware prefetcher, starting
// afresh on every 4 KB, leaves most of its lines to be waited for. So the rows are asked for 16 ahead, the
// first 16 up front.
template <bool Rows>
void mirrorPage(const uint32_t* p, uint32_t* out) {
    constexpr int32_t kAhead = 16, kRowLines = kPage * 4 / 64, kRowVectors = kPage / 4;
    const char* bytes = reinterpret_cast<const char*>(p);
    for (int32_t line = 0; line < kAhead * kRowLines; ++line) {
        _mm_prefetch(bytes + line * 64, _MM_HINT_T0);
    }
    for (int32_t y = 0; y < kPage; ++y) {
        if (y + kAhead < kPage) {
            const char* ahead = bytes + (y + kAhead) * kPage * 4;
            for (int32_t line = 0; line < kRowLines; ++line) _mm_prefetch(ahead + line * 64, _MM_HINT_T0);
        }
        const __m128i* from = reinterpret_cast<const __m128i*>(p + y * kPage);
        if constexpr (Rows) {
            __m128i* to = reinterpret_cast<__m128i*>(out + (kPage - 1 - y) * kPage);
            for (int32_t i = 0; i < kRowVectors; ++i) _mm_storeu_si128(to + i, _mm_loadu_si128(from + i));
        } else {
            __m128i* to = reinterpret_cast<__m128i*>(out + y * kPage) + kRowVectors - 1;
            for (int32_t i = 0; i < kRowVectors; ++i) {
                const __m128i v = _mm_loadu_si128(from + i);
                _mm_storeu_si128(to - i, _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)));
            }
        }
    }
}
#endif

// The page mirrored into out: rows in reverse order, or each row's pixels in reverse order.
template <class Pixel>
void mirrorInto(const Pixel* p, Pixel* out, bool rows) {
#if defined(__SSE2__)
    if constexpr (sizeof(Pixel) == 4) {
        if (rows) {
            mirrorPage<true>(p, out);
        } else {
            mirrorPage<false>(p, out);
        }
        return;
    }
#endif
    if (rows) {
        for (int32_t y = 0; y < kPage; ++y)
            std::memcpy(out + (kPage - 1 - y) * kPage, p + y * kPage, kPage * sizeof(Pixel));
        return;
    }
    for (int32_t y = 0; y < kPage; ++y) {
        const Pixel* from = p + y * kPage;
        Pixel* to = out + y * kPage;
        for (int32_t x = 0; x < kPage; ++x) to[kPage - 1 - x] = from[x];
    }
}

template <class Pixel>
void transformInto(const Pixel* p, Pixel* out, PageOp op) {
    switch (op) {
    case PageOp::TurnForward:
    case PageOp::TurnBackward:
        turnInto(p, out, op == PageOp::TurnForward);
        break;
    case PageOp::FlipRows:
    case PageOp::MirrorColumns:
        mirrorInto(p, out, op == PageOp::FlipRows);
        break;
    }
}

template <class Pixel>
void applyTo(Pixel* p, PageOp op, std::vector<Pixel>& scratch) {
    switch (op) {
    case PageOp::TurnForward:
    case PageOp::TurnBackward:
        scratch.assign(p, p + kPage * kPage);
        turnInto(scratch.data(), p, op == PageOp::TurnForward);
        break;
    case PageOp::FlipRows:
        for (int32_t i = 0, j = kPage - 1; i < j; ++i, --j) {
            Pixel line[kPage];
            std::memcpy(line, p + i * kPage, sizeof line);
            std::memcpy(p + i * kPage, p + j * kPage, sizeof line);
            std::memcpy(p + j * kPage, line, sizeof line);
        }
        break;
    case PageOp::MirrorColumns:
        for (int32_t y = 0; y < kPage; ++y) {
            Pixel* row = p + y * kPage;
            for (int32_t i = 0, j = kPage - 1; i < j; ++i, --j) {
                const Pixel t = row[i];
                row[i] = row[j];
                row[j] = t;
            }
        }
        break;
    }
}

// Moves the pages of one call from the working copy into the layer's image.
class PageMover {
public:
    PageMover(ilSmartImage* temp, ilSmartImage* target, int32_t channels)
        : temp_(temp), target_(target), channels_(channels),
          fastPages_(temp->pageSize.x == kPage && temp->pageSize.y == kPage),
          buffer_(new ilKVMemoryImg(kPage, kPage, 1, channels, ilUChar, ilInterleaved)) {
        buffer_->validate();
        std::memcpy(&fillWord_, temp_->fill.data, temp_->size.c == 4 ? 4 : 1);
        // A page goes straight across where the target's write would be a plain copy: same channels and
        // no colour conversion between the two.
        const int32_t theirs = target_->colourModel;
        direct_ = fastPages_ && (channels_ == 4 || channels_ == 1) && temp_->size.c == channels_ &&
                  target_->size.c == channels_ &&
                  !(temp_->colourModel != 0 && theirs != 0 && temp_->colourModel != theirs);
    }

    bool slowPathUsed() const { return slowPath_; }

    void move(int32_t sx, int32_t sy, int32_t dx, int32_t dy, PageOp op) {
        const ilTile tile{sx, sy, 0, kPage, kPage, 1};
        if (temp_->allPagesSolid(tile, false)) {
            // The page's one value fills its destination: the page stays solid, no pixel is written.
            uint8_t value[4] = {0, 0, 0, 0};
            temp_->getTile(sx, sy, 0, 1, 1, 1, value, sx, sy, 0, 1, 1, 1, nullptr);
            uint32_t word = 0;
            std::memcpy(&word, value, sizeof word);
            if (!target_->setSolidPage(dx, dy, word)) {
                target_->fillTile(dx, dy, 0, kPage, kPage, 1, value, nullptr, nullptr);
            }
            return;
        }
        if (direct_ && moveDirect(sx, sy, dx, dy, op)) {
            return;
        }
        ilPageRequest request;
        bool held = false;
        if (fastPages_) {
            request.x = sx;
            request.y = sy;
            temp_->getPages(&request, 0x200, 1);
            held = request.page != nullptr;
            if (held && request.page->x == sx && request.page->y == sy && request.page->data() != nullptr) {
                apply(static_cast<uint8_t*>(request.page->data()), op);
                temp_->freePages(&request, 1);
                copyOut(temp_, sx, sy, dx, dy);
                return;
            }
        }
        temp_->copyTile(sx, sy, 0, kPage, kPage, 1, buffer_.get(), 0, 0, 0, nullptr, 0);
        if (void* pixels = buffer_->pixelData) {
            apply(static_cast<uint8_t*>(pixels), op);
        }
        copyOut(buffer_.get(), 0, 0, dx, dy);
        if (held) {
            temp_->freePages(&request, 1);
        }
        slowPath_ = true;
    }

private:
    // The working copy's page, held for reading, turned or mirrored straight into the target's page: one
    // read and one write of the pixels. False, nothing written, where either page cannot be had.
    bool moveDirect(int32_t sx, int32_t sy, int32_t dx, int32_t dy, PageOp op) {
        ilPageRequest request;
        request.x = sx;
        request.y = sy;
        temp_->getPages(&request, 0, 1);
        if (request.page == nullptr) {
            return false;
        }
        bool done = false;
        const void* from = request.page->data();
        if (request.page->x == sx && request.page->y == sy && from != nullptr) {
            done = target_->overwritePage(dx, dy, [&](void* out) {
                if (channels_ == 4) {
                    transformInto(static_cast<const uint32_t*>(from), static_cast<uint32_t*>(out), op);
                } else {
                    transformInto(static_cast<const uint8_t*>(from), static_cast<uint8_t*>(out), op);
                }
            });
        }
        temp_->freePages(&request, 1);
        if (done) {
            // The moved page's memory goes back at once, for the next target page to take, instead of a
            // whole layer's worth of fresh memory being touched and the copy's given back at the end.
            temp_->setSolidPage(sx, sy, fillWord_);
        }
        return done;
    }

    void apply(uint8_t* p, PageOp op) {
        if (channels_ == 4) {
            applyTo(reinterpret_cast<uint32_t*>(p), op, scratch4_);
        } else if (channels_ == 1) {
            applyTo(p, op, scratch1_);
        }
    }

    void copyOut(ilImage* from, int32_t x, int32_t y, int32_t dx, int32_t dy) {
        from->copyTile(x, y, 0, kPage, kPage, 1, target_, dx, dy, 0, nullptr, 0);
    }

    ilSmartImage* temp_;
    ilSmartImage* target_;
    int32_t channels_;
    bool fastPages_;
    bool direct_ = false;
    uint32_t fillWord_ = 0;
    om::RefPtr<ilKVMemoryImg> buffer_;
    bool slowPath_ = false;
    std::vector<uint32_t> scratch4_;
    std::vector<uint8_t> scratch1_;
};

ilTile layerQuarterTurnsDataBoundsOf(ilSmartImage* image) {
    ilTile box{0, 0, 0, 0, 0, 1};
    image->getDataBounds(box);
    return box;
}

// The pixels of box moved into a new working copy, the box left holding the fill value. The copy takes
// the layer's whole pages shared (no pixel moves) and copies only the parts of border pages; beyond the
// layer's data bounds it holds the fill value, as a read of the layer gives there.
om::RefPtr<ilSmartImage> takeIntoCopy(ilSmartImage* color, const ilTile& box) {
    om::RefPtr<ilSmartImage> temp(new ilSmartImage(color->fill));
    temp->copyTile(box.x, box.y, 0, box.nx, box.ny, 1, color, box.x, box.y, 0, nullptr, 1);
    const ilTile inside = layerQuarterTurnsDataBoundsOf(color);
    if (!ilTile::contains(inside, box)) {
        temp->fillTile(box.x, box.y, 0, box.nx, box.ny, 1, color->fill.data, nullptr, &inside);
    }
    color->fillTile(box.x, box.y, 0, box.nx, box.ny, 1, color->fill.data, nullptr, nullptr);
    return temp;
}

}  // namespace

void Layer::Rotate90(bool direction) {
    ApplyStencil();
    ShrinkWrap(false, false);
    ilSmartImage* color = ilSmartImage::isSmartImage(colorImage.get());
    if (color == nullptr) {
        return;
    }
    ilTile d = layerQuarterTurnsDataBoundsOf(color);
    if (d.isEmpty()) {
        return;
    }
    d = alignedToPages(d);
    const int32_t w = d.nx / kPage, h = d.ny / kPage;
    om::RefPtr<ilSmartImage> temp = takeIntoCopy(color, d);
    color->validate();
    PageMover mover(temp.get(), color, color->size.c);
    if (direction) {
        for (int32_t c = w - 1; c >= 0; --c) {
            for (int32_t r = 0; r < h; ++r) {
                mover.move(d.x + c * kPage, d.y + r * kPage, d.x + r * kPage, d.y + (w - 1 - c) * kPage,
                           PageOp::TurnForward);
            }
        }
    } else {
        for (int32_t c = 0; c < w; ++c) {
            for (int32_t r = h - 1; r >= 0; --r) {
                mover.move(d.x + c * kPage, d.y + r * kPage, d.x + (h - 1 - r) * kPage, d.y + c * kPage,
                           PageOp::TurnBackward);
            }
        }
    }
    ShrinkWrap(false, false);
    MarkChanged();
    if (mover.slowPathUsed()) {
        std::printf("DovezUdod: Rotate Layer fell into the slow path!\n");
    }
}

void Layer::Flip(bool mirrorColumns, bool reverseRows) {
    if (!mirrorColumns && !reverseRows) {
        MarkChanged();
        return;
    }
    ApplyStencil();
    BakePosition();
    ShrinkWrap(false, false);
    ilSmartImage* color = ilSmartImage::isSmartImage(colorImage.get());
    if (color == nullptr) {
        return;
    }
    const ilTile o = layerQuarterTurnsDataBoundsOf(color);
    if (o.isEmpty()) {
        return;
    }
    om::RefPtr<ilSmartImage> temp = takeIntoCopy(color, o);
    const ilTile a = alignedToPages(o);
    const int32_t w = a.nx / kPage, h = a.ny / kPage;
    color->validate();
    PageMover mover(temp.get(), color, color->size.c);
    // Callers set one flag; with both, the rows are reversed.
    if (reverseRows) {
        for (int32_t k = 0; k < h; ++k) {
            for (int32_t c = 0; c < w; ++c) {
                mover.move(a.x + c * kPage, a.y + (h - 1 - k) * kPage, a.x + c * kPage, a.y + k * kPage,
                           PageOp::FlipRows);
            }
        }
    } else {
        for (int32_t r = 0; r < h; ++r) {
            for (int32_t k = 0; k < w; ++k) {
                mover.move(a.x + (w - 1 - k) * kPage, a.y + r * kPage, a.x + k * kPage, a.y + r * kPage,
                           PageOp::MirrorColumns);
            }
        }
    }
    ShrinkWrap(false, false);
    ilTile n = layerQuarterTurnsDataBoundsOf(color);
    if (n.x != o.x || n.y != o.y) {
        SetPositionFor(Transform2D{}, positionX - float(n.x - o.x), positionY - float(n.y - o.y));
        BakePosition();
        ShrinkWrap(false, false);
        n = layerQuarterTurnsDataBoundsOf(color);
    }
    if (!sameBox(n, o)) {
        std::printf("\nError!\n");
        std::printf("LayerFlip -- Original bounds are %d, %d, %d, %d\n", o.x, o.y, o.nx, o.ny);
        std::printf("LayerFlip -- New bounds are %d, %d, %d, %d\n", n.x, n.y, n.nx, n.ny);
    }
    if (mover.slowPathUsed()) {
        std::printf("DovezUdod: Flip Layer fell into the slow path!\n");
    }
    MarkChanged();
}
