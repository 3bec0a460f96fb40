// Exact quarter turns and mirrors of a layer's colour pixels, page by page: a solid page moves without
// touching pixels; any other page is turned in place in the working copy's own page memory, or, when
// that memory cannot be reached, through a separate one-page buffer (the slow path, reported once).
#include <cstdio>
#include <cstring>
#include <vector>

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
    PageMover(ilSmartImage* temp, ilImage* target, int32_t channels)
        : temp_(temp), target_(target), channels_(channels),
          fastPages_(temp->pageSize.x == kPage && temp->pageSize.y == kPage),
          buffer_(new ilKVMemoryImg(kPage, kPage, 1, channels, ilUChar, ilInterleaved)) {
        buffer_->validate();
    }

    bool slowPathUsed() const { return slowPath_; }

    void move(int32_t sx, int32_t sy, int32_t dx, int32_t dy, PageOp op) {
        const ilTile tile{sx, sy, 0, kPage, kPage, 1};
        if (temp_->allPagesSolid(tile, false)) {
            // The page's one value fills its destination: the page stays solid, no pixel is written.
            uint8_t value[4] = {0, 0, 0, 0};
            temp_->getTile(sx, sy, 0, 1, 1, 1, value, sx, sy, 0, 1, 1, 1, nullptr);
            target_->fillTile(dx, dy, 0, kPage, kPage, 1, value, nullptr, nullptr);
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
                if ((op == PageOp::TurnForward || op == PageOp::TurnBackward) && turnOut(request, dx, dy, op)) {
                    temp_->freePages(&request, 1);
                    return;
                }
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
    void apply(uint8_t* p, PageOp op) {
        if (channels_ == 4) {
            applyTo(reinterpret_cast<uint32_t*>(p), op, scratch4_);
        } else if (channels_ == 1) {
            applyTo(p, op, scratch1_);
        }
    }

    // Turns the held page straight into the target: one pass over the pixels and one write, where the
    // turn in place and the copy out take four. The write is the copy's own (the working copy's layout);
    // false, nothing written, where the copy would convert colours or the channels are neither 4 nor 1.
    bool turnOut(const ilPageRequest& request, int32_t dx, int32_t dy, PageOp op) {
        const int32_t theirs = target_->colourModel;
        if ((temp_->colourModel != 0 && theirs != 0 && temp_->colourModel != theirs) ||
            (channels_ != 4 && channels_ != 1) || temp_->size.c != channels_) {
            return false;
        }
        const bool forward = op == PageOp::TurnForward;
        const void* turned;
        if (channels_ == 4) {
            scratch4_.resize(kPage * kPage);
            turnInto(static_cast<const uint32_t*>(request.page->data()), scratch4_.data(), forward);
            turned = scratch4_.data();
        } else {
            scratch1_.resize(kPage * kPage);
            turnInto(static_cast<const uint8_t*>(request.page->data()), scratch1_.data(), forward);
            turned = scratch1_.data();
        }
        ilPixelLayout layout;
        ilPixelLayout::init(layout, temp_->dataType, temp_->order, temp_->size.c, nullptr, 0, temp_->orientation, 0);
        target_->setTile(dx, dy, 0, kPage, kPage, 1, turned, dx, dy, 0, kPage, kPage, 1, &layout);
        return true;
    }

    void copyOut(ilImage* from, int32_t x, int32_t y, int32_t dx, int32_t dy) {
        from->copyTile(x, y, 0, kPage, kPage, 1, target_, dx, dy, 0, nullptr, 0);
    }

    ilSmartImage* temp_;
    ilImage* target_;
    int32_t channels_;
    bool fastPages_;
    om::RefPtr<ilKVMemoryImg> buffer_;
    bool slowPath_ = false;
    std::vector<uint32_t> scratch4_;
    std::vector<uint8_t> scratch1_;
};

ilTile dataBoundsOf(ilSmartImage* image) {
    ilTile box{0, 0, 0, 0, 0, 1};
    image->getDataBounds(box);
    return box;
}

// The pixels of box moved into a new working copy, the box left holding the fill value.
om::RefPtr<ilSmartImage> takeIntoCopy(ilSmartImage* color, const ilTile& box) {
    om::RefPtr<ilSmartImage> temp(new ilSmartImage(color->fill));
    color->copyTile(box.x, box.y, 0, box.nx, box.ny, 1, temp.get(), box.x, box.y, 0, nullptr, 0);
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
    ilTile d = dataBoundsOf(color);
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
    const ilTile o = dataBoundsOf(color);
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
    ilTile n = dataBoundsOf(color);
    if (n.x != o.x || n.y != o.y) {
        SetPositionFor(Transform2D{}, positionX - float(n.x - o.x), positionY - float(n.y - o.y));
        BakePosition();
        ShrinkWrap(false, false);
        n = dataBoundsOf(color);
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
