// Pixel access of the smart image: box reads, writes, copies and fills walk the pages under the box and
// work page by page through a page view; whole pages are shared instead of copied and made solid instead
// of filled wherever that is exact.

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Image/Memory/KVMemoryImg.h"
#include "Image/Base/Page.h"
#include "Image/Smart/SmartImage.h"
#include "Image/Smart/SmartImagePage.h"
#include "Image/Smart/SmartImagePageCache.h"

namespace {

// Pages hold their pixels lower-left, as the image does; a layout naming another orientation has its boxes
// mapped into the image's frame, and each page's share mapped back into the layout's frame of that page, so
// that the page's own copy reverses or transposes the buffer.
bool foreignOrientation(const ilPixelLayout* layout) {
    // A null layout and an orientation of 0 both count as the image's own frame, so neither causes
    // any mapping.
    return layout != nullptr && layout->orientation != 0 && layout->orientation != ilLowerLeft;
}

// A page-relative box of the image's frame as seen in orientation o of the 128 x 128 page.
ilTile toPageFrame(ilTile box, int32_t px, int32_t py, const ilPixelLayout* layout) {
    // The shift to the page's corner comes first, because the mapping below takes the box as lying
    // in a 128 x 128 frame. In the page at 128, a box starting at x = 150 starts at 22.
    box.x -= px;
    box.y -= py;
    if (foreignOrientation(layout))
        ilMapBox(ilLowerLeft, layout->orientation, box, 128, 128);
    return box;
}

ilTile pageBox(int32_t x, int32_t y) {
    return {x, y, 0, 128, 128, 1};
}

// Solid pages handed out for reading show one shared buffer of their value instead of a buffer of their
// own filled for each hand-out (and scanned and freed when it comes back). The buffers live for the
// process and are mapped read-only, so that a write through a page handed out for reading faults at once
// instead of changing every such page. A few values are kept; past that pages are filled as before.
class SolidReadBuffers {
public:
    // The limit bounds memory that is not given back: at four channels a buffer takes 128 x 128 x
    // 4 = 65,536 bytes, so 64 of them take 4 MiB.
    static constexpr size_t kMaxValues = 64;

    // The buffer of the value for pages of 1 or 4 channels, null when none can be had.
    const void* find(uint32_t value, int32_t channels) {
        // The search, the limit test and the insertion happen under one lock, so two threads
        // asking for the same new value cannot both add a buffer for it.
        const std::lock_guard<std::mutex> hold(mutex_);
        for (const Entry& entry : entries_) {
            // The channel count is part of the key because the bytes differ: the value 5 is a run
            // of bytes 5 with one channel, but 5, 0, 0, 0 repeated with four on a little-endian
            // machine.
            if (entry.value == value && entry.channels == channels)
                return entry.buffer;
        }
        // Tested after the search, so values already kept are still found when the table is full.
        // For a new value the null makes getPages expand the page into pixels of its own.
        if (entries_.size() >= kMaxValues)
            return nullptr;
        const size_t bytes = size_t(SmartImagePage::kPixels) * size_t(channels);
        // Mapped rather than taken from the heap because mprotect works on whole memory pages: the
        // protection must start on a page boundary and must not cover anyone else's data.
        void* buffer = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (buffer == MAP_FAILED)
            return nullptr;
        if (channels == 4)
            std::fill_n(static_cast<uint32_t*>(buffer), SmartImagePage::kPixels, value);
        else
            std::memset(buffer, static_cast<int>(value & 0xff), bytes);
        // The protection can come only after the fill above, which writes through the same
        // mapping.
        mprotect(buffer, bytes, PROT_READ);
        // The vector may move its entries when it grows, but an entry only points at its buffer,
        // so addresses handed out earlier stay good.
        entries_.push_back(Entry{value, channels, buffer});
        return buffer;
    }

private:
    struct Entry {
        uint32_t value;
        int32_t channels;
        void* buffer;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

SolidReadBuffers& solidReadBuffers() {
    static SolidReadBuffers* const buffers = new SolidReadBuffers;  // never freed: pages may point at them
    return *buffers;
}

// Tests the size alone, not the position, so part must already be cut to a single page. An uncut
// box 128 wide starting at x = 64 would pass although it covers no page completely.
bool whole(const ilTile& part) {
    return part.nx >= 128 && part.ny >= 128 && part.nz >= 1;
}

// Whether the page at (px, py) lies inside the addressable square; no page beyond it is ever handed out.
bool addressablePage(int32_t px, int32_t py) {
    // The corner must be a multiple of 128. The limit is one too, so a page whose corner passes
    // lies inside with all its pixels.
    return px >= -kAddressLimit && px < kAddressLimit && py >= -kAddressLimit && py < kAddressLimit;
}

// Checks a page met in a walk: its signature and its channel count.
void checkPage(const SmartImagePage* page, int32_t channels) {
    // A mismatch is only recorded as a fault and the walk goes on, so callers still have to test
    // what they get from the page. An empty slot is no fault here.
    if (page != nullptr && (!SmartImagePage::valid(page) || page->channels != channels))
        SmartImageCache::setFault();
}

}  // namespace

// Describes this image's pixels for a call on the other image. The result is null or points into
// storage, which the caller must keep alive for as long as the layout is in use; a channel list is
// borrowed from the caller's layout, not copied.
const ilPixelLayout* ilSmartImage::otherLayout(ilImage* other, const ilPixelLayout* layout,
                                               ilPixelLayout& storage) const {
    ilPixelLayout::init(storage, dataType, order, size.c, nullptr, 0, orientation, 0);
    // Only the choice of channels is taken over from the caller. Type, order and orientation stay
    // those of this image, because the buffers passed along with this layout are its own pages.
    if (layout != nullptr) {
        storage.channelCount = layout->channelCount;
        storage.firstChannel = layout->firstChannel;
        storage.channelList = layout->channelList;
        return &storage;
    }
    // Validated before the comparison, which reads the other image's size, type, order and
    // orientation.
    other->validate();
    const bool matches = other->size.c == size.c && other->dataType == dataType && other->order == order &&
                         other->orientation == orientation;
    return matches ? nullptr : &storage;
}

// Copies box into the buffer page by page. When a page fails, the walk stops at once and the parts
// of the pages before it are already in the buffer.
int32_t ilSmartImage::getTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, void* buffer,
                              int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                              const ilPixelLayout* layout) {
    SmartImageLock hold;
    checkSignatures();
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    if (nx <= 0 || ny <= 0 || nz <= 0) {
        return 0;
    }
    // Mapping between frames is done only from a lower-left image, the frame that toPageFrame maps
    // from. Any other pairing is refused before a pixel moves.
    if (foreignOrientation(layout) && orientation != ilLowerLeft) {
        return ilStatusUnsupported;
    }
    ilTile box{x, y, z, nx, ny, nz}, bufferBox{bx, by, bz, bnx, bny, bnz};
    // Both boxes go through the same mapping, so each pixel keeps its place in the buffer relative
    // to the box.
    if (foreignOrientation(layout)) {
        mapRegion(layout->orientation, box, 0);
        mapRegion(layout->orientation, bufferBox, 0);
    }
    clipToFixedBounds(box);
    SmartImagePageView view;
    // Sorted, so pages come in no order of position. That is harmless because each page fills only
    // its own share of the buffer.
    SmartImagePageIterator pages(&pageMap, box.x, box.y, box.nx, box.ny, false, true);
    int32_t px, py;
    while (SmartImagePage** slot = pages.next(px, py)) {
        checkPage(*slot, size.c);
        ilImage* image = view.bind(slot, SmartImagePage::Read, false);
        if (image == nullptr) {
            SmartImageCache::setFault();
            return ilStatusUnsupported;
        }
        // A box from x = 100 with a width of 200 meets the pages at 0, 128 and 256. Their parts
        // start at page columns 100, 0 and 0 and are 28, 128 and 44 wide.
        const ilTile part = toPageFrame(ilTile::intersection(box, pageBox(px, py)), px, py, layout);
        // The whole buffer box is shifted, not cut, so it may start outside the page. With bx =
        // 100 it starts at -28 for the page at 128, and page column 0 falls on buffer column 28,
        // right after the 28 columns of the first page.
        const ilTile b = toPageFrame(bufferBox, px, py, layout);
        const int32_t result =
            image->getTile(part.x, part.y, z, part.nx, part.ny, nz, buffer, b.x, b.y, bz, b.nx, b.ny, bnz, layout);
        if (result != 0) {
            return result;
        }
    }
    return 0;
}

int32_t ilSmartImage::setTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                              const void* buffer, int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny,
                              int32_t bnz, const ilPixelLayout* layout) {
    SmartImageLock hold;
    checkSignatures();
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    if (foreignOrientation(layout) && orientation != ilLowerLeft) {
        return ilStatusUnsupported;
    }
    ilTile bufferBox{bx, by, bz, bnx, bny, bnz};
    // Skipped for an empty box, which the test after the clamp turns away in any case.
    if (foreignOrientation(layout) && nx > 0 && ny > 0 && nz > 0) {
        ilTile mapped{x, y, z, nx, ny, nz};
        mapRegion(layout->orientation, mapped, 0);
        mapRegion(layout->orientation, bufferBox, 0);
        x = mapped.x, y = mapped.y, nx = mapped.nx, ny = mapped.ny;
    }
    // Only the target box is clipped; the buffer box keeps its coordinates and so stays aligned.
    // From x = -102,500 with a width of 200, the box becomes -102,400 with a width of 100, and its
    // first pixel is still read from buffer column 100 when bx is -102,500.
    clampToAddressable(x, y, nx, ny);
    if (nx <= 0 || ny <= 0 || nz <= 0) {
        return 0;
    }
    const ilTile box{x, y, z, nx, ny, nz};
    // Recorded before any page is written, so the touched area also covers a write that fails
    // halfway.
    touchedBox = ilTile::unionBox(touchedBox, box);
    int32_t result = 0;
    {
        // The view and the iterator end with this block, so they hold no page in use when the
        // bounds are changed below.
        SmartImagePageView view;
        SmartImagePageIterator pages(&pageMap, x, y, nx, ny, true, true);
        int32_t px, py;
        while (SmartImagePage** slot = pages.next(px, py)) {
            checkPage(*slot, size.c);
            const ilTile part = ilTile::intersection(box, pageBox(px, py));
            // Overwrite is for pages of which no old pixel survives; a page covered in part needs
            // Change to keep the rest. For columns 100 to 299 over full page height, the page at
            // 128 is overwritten and those at 0 and 256 are changed.
            ilImage* image =
                view.bind(slot, whole(part) ? SmartImagePage::Overwrite : SmartImagePage::Change, true);
            // Read from the slot only after bind, which works on the slot and may leave another
            // page in it.
            SmartImagePage* page = *slot;
            if (image == nullptr || page == nullptr || page->state != InMemory) {
                SmartImageCache::setFault();
                result = ilStatusUnsupported;
                break;
            }
            // What was noted about the old pixels does not hold for the new ones, so it is reset
            // in every path here that writes to a page.
            page->alphaClass = 0;
            page->untouched = 0;
            page->copied = 0;
            const ilTile at = toPageFrame(part, px, py, layout);
            const ilTile b = toPageFrame(bufferBox, px, py, layout);
            result = image->setTile(at.x, at.y, z, at.nx, at.ny, nz, buffer, b.x, b.y, bz, b.nx, b.ny, bnz, layout);
            page->copySource = nullptr;
            if (result != 0)
                break;
        }
    }
    // After a failure the bounds are not grown, although the pages written before the failing one
    // keep their new pixels.
    if (result == 0)
        growBounds(box);
    clipToFixedBounds(box);
    return result;
}

// A direction other than 0 copies from other into this image, 0 copies from this image into other.
// x and y are in this image's frame, ox and oy in the other's. The refusals before the copy leave
// status alone; the copy itself stores its result there.
int32_t ilSmartImage::copyTileCfg(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                                  ilImage* other, int32_t ox, int32_t oy, int32_t oz, const ilPixelLayout* layout,
                                  int32_t direction) {
    // When other is a smart image too, its own getTile, setTile or fillTile takes this lock again
    // on the same thread, so the lock has to allow nesting.
    SmartImageLock hold;
    checkSignatures();
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    if (nx <= 0 || ny <= 0 || nz <= 0) {
        return 0;
    }
    if (other == nullptr) {
        return ilStatusBadInput;
    }
    // Both boxes are in their own image's frame, as for memory images: the other image is given this
    // image's orientation, never the caller's.
    ilPixelLayout storage;
    const ilPixelLayout* theirs = otherLayout(other, layout, storage);
    // The other image's frame relative to this one, in 64 bits: every box this image can hold lies within
    // the addressable square (plus a page), so an offset that would carry such a box beyond 32-bit
    // coordinates is refused, as memory images refuse it.
    const int64_t reach = int64_t{kAddressLimit} + 128;
    // The difference itself can overflow 32 bits, hence the widening before the subtraction. With
    // a reach of 102,528, the largest offset let through is 2,147,483,647 - 102,528 =
    // 2,147,381,119.
    const int64_t farX = int64_t{ox} - x, farY = int64_t{oy} - y;
    if (farX - reach < INT32_MIN || farX + reach > INT32_MAX || farY - reach < INT32_MIN ||
        farY + reach > INT32_MAX) {
        return ilStatusBadInput;
    }
    const auto dx = static_cast<int32_t>(farX), dy = static_cast<int32_t>(farY);
    ilTile box{x, y, z, nx, ny, nz};
    int32_t result = 0;
    if (direction != 0) {
        ilSmartImage* smart = isSmartImage(other);
        // Sharing needs both page grids to coincide and the pixels to mean the same. An offset of
        // 256 or -128 qualifies and one of 200 does not; a caller's layout rules it out because it
        // may pick other channels.
        const bool sharing = smart != nullptr && dx % 128 == 0 && dy % 128 == 0 && layout == nullptr &&
                             other->size.c == size.c;
        touchedBox = ilTile::unionBox(touchedBox, box);
        {
            SmartImagePageView view;
            SmartImagePageIterator pages(&pageMap, x, y, nx, ny, true, true);
            int32_t px, py;
            while (SmartImagePage** slot = pages.next(px, py)) {
                checkPage(*slot, size.c);
                const ilTile part = ilTile::intersection(box, pageBox(px, py));
                // With an offset of 256, the page at 128 here corresponds to the other image's
                // page at 384. It is looked up without create because it is only read.
                SmartImagePage** theirSlot = sharing ? smart->pageMap.pageAt(px + dx, py + dy, false) : nullptr;
                if (theirSlot != nullptr && *theirSlot != nullptr && whole(part)) {
                    // The other image's page is shared, copy-on-write: no pixel moves.
                    SmartImagePage::endUse(slot);
                    SmartImagePage::assign(slot, *theirSlot);
                    SmartImagePage::beginUse(slot);
                    continue;
                }
                // Taken before bind and before the reset below, since both passes work on the same
                // page. An empty slot counts as class 1.
                const int32_t remembered = *slot != nullptr ? (*slot)->alphaClass : 1;
                view.bind(slot, SmartImagePage::Change, true);
                SmartImagePage* page = *slot;
                if (page == nullptr || page->state != InMemory || page->data == nullptr) {
                    SmartImageCache::setFault();
                    result = ilStatusUnsupported;
                    break;
                }
                page->alphaClass = 0;
                page->untouched = 0;
                page->copied = 0;
                // A page that mixes pixels of two pages of the same class keeps that class. With
                // different classes, or when sharing is ruled out and theirSlot is null, it stays
                // 0.
                if (theirSlot != nullptr && *theirSlot != nullptr && (*theirSlot)->alphaClass == remembered)
                    page->alphaClass = remembered;
                // The lock is taken only when the page has none, and the same flag decides the
                // unlock, so a lock held for a page handed out elsewhere survives the copy.
                const bool lockHere = page->locked == 0;
                if (lockHere)
                    SmartImagePage::lock(page);
                // The page's memory is described as a 128 x 128 buffer at its place in the other
                // image's frame. With px = 128 and dx = 10 it starts at 138, so pixel 150 here is
                // read from 160 there and lands in page column 22.
                result = other->getTile(part.x + dx, part.y + dy, oz, part.nx, part.ny, part.nz, page->data, px + dx,
                                        py + dy, oz, 128, 128, 1, theirs);
                if (lockHere)
                    SmartImagePage::unlock(page);
                page->copySource = nullptr;
                if (result != 0)
                    break;
            }
        }
        growBounds(box);
        clipToFixedBounds(box);
        status = result;
        return result;
    }
    // This image's pixels go into other; outside the data bounds they are the fill value.
    if (!ilTile::contains(dataBounds, box)) {
        // The data bounds moved into the other image's frame, where they serve as the area the
        // fill leaves out.
        const ilTile outside{dataBounds.x + dx, dataBounds.y + dy, dataBounds.z, dataBounds.nx, dataBounds.ny,
                             dataBounds.nz};
        // For a box over columns 0 to 199 and data bounds ending at column 127, this fills columns
        // 128 to 199 and the walk below copies the rest. An answer of ilStatusNoFill does not
        // count as a failure, and the copy goes on.
        result = other->fillTile(ox, oy, oz, nx, ny, nz, fill.data, theirs, &outside);
        if (result == ilStatusNoFill)
            result = 0;
        box = ilTile::intersection(box, dataBounds);
        if (result != 0 || box.isEmpty()) {
            status = result;
            return result;
        }
    }
    SmartImagePageView view;
    SmartImagePageIterator pages(&pageMap, box.x, box.y, box.nx, box.ny, false, true);
    int32_t px, py;
    while (SmartImagePage** slot = pages.next(px, py)) {
        checkPage(*slot, size.c);
        view.bind(slot, SmartImagePage::Read, false);
        SmartImagePage* page = *slot;
        const ilTile part = ilTile::intersection(box, pageBox(px, py));
        // Pages with pixels are passed on as a buffer. A solid page has a single value instead,
        // which goes over as a fill, so it need not be expanded just to be read.
        if (view.backedByPixels() && page != nullptr && page->data != nullptr) {
            const bool lockHere = page->locked == 0;
            if (lockHere)
                SmartImagePage::lock(page);
            result = other->setTile(part.x + dx, part.y + dy, oz, part.nx, part.ny, part.nz, page->data, px + dx,
                                    py + dy, oz, 128, 128, 1, theirs);
            if (lockHere)
                SmartImagePage::unlock(page);
        } else if (page != nullptr && page->state == Solid) {
            result = other->fillTile(part.x + dx, part.y + dy, oz, part.nx, part.ny, part.nz, &page->solidValue,
                                     theirs, nullptr);
        } else {
            SmartImageCache::setFault();
            result = ilStatusUnsupported;
        }
        if (result != 0)
            break;
    }
    status = result;
    return result;
}

int32_t ilSmartImage::fillTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                               const void* value, const ilPixelLayout* layout, const ilTile* exclude) {
    SmartImageLock hold;
    checkSignatures();
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    if (foreignOrientation(layout) && orientation != ilLowerLeft) {
        return ilStatusUnsupported;
    }
    // The image's own fill is already in its own format, so a layout given for the caller's value
    // must not be applied to it.
    if (value == nullptr) {
        value = fill.data;
        layout = nullptr;
    }
    // The box and exclude move into the image's frame; a value has no orientation, so the pages get the
    // layout with the image's own.
    ilPixelLayout own;
    ilTile mappedExclude;
    if (layout != nullptr && (layout->orientation == 0 || foreignOrientation(layout))) {
        if (foreignOrientation(layout) && nx > 0 && ny > 0 && nz > 0) {
            ilTile mapped{x, y, z, nx, ny, nz};
            mapRegion(layout->orientation, mapped, 0);
            x = mapped.x, y = mapped.y, nx = mapped.nx, ny = mapped.ny;
            if (exclude != nullptr) {
                mappedExclude = *exclude;
                mapRegion(layout->orientation, mappedExclude, 0);
                exclude = &mappedExclude;
            }
        }
        // The caller's layout is const and stays as it is; the orientation is replaced in a local
        // copy that lives until the function ends.
        own = *layout;
        own.orientation = orientation;
        layout = &own;
    }
    clampToAddressable(x, y, nx, ny);
    if (nx <= 0 || ny <= 0 || nz <= 0) {
        return 0;
    }
    const ilTile box{x, y, z, nx, ny, nz};
    // An exclude without extent leaves nothing out. Dropping it here lets whole pages take the
    // solid path below.
    if (exclude != nullptr && (exclude->nx == 0 || exclude->ny == 0 || exclude->nz == 0))
        exclude = nullptr;
    if (exclude != nullptr && ilTile::contains(*exclude, box)) {
        return 0;
    }
    touchedBox = ilTile::unionBox(touchedBox, box);
    // The value as one of this image's pixels, for whole pages made solid.
    bool solidable = true;
    // Starts at zero so that with fewer than four channels the bytes not copied below are defined.
    uint32_t word = 0;
    if (layout != nullptr) {
        const int32_t count = layout->channelCount > 0 ? layout->channelCount : size.c;
        // A page can become solid only if the fill sets as many channels as the image has. Three
        // channels filled in a four-channel image leave the fourth with its old values, which may
        // differ from pixel to pixel.
        solidable = count == size.c;
        for (int32_t i = 0; i < count && solidable; ++i) {
            const int32_t c = layout->channelList != nullptr ? layout->channelList[i] : layout->firstChannel + i;
            solidable = c >= 0 && c < size.c;
        }
        if (solidable) {
            // A one-pixel memory image does the conversion: it is filled through the same layout
            // as the pages would be, and its bytes are then the pixel in this image's form.
            om::RefPtr<ilKVMemoryImg> one(new ilKVMemoryImg(1, 1, 1, size.c, ilUChar, ilInterleaved));
            if (one->fillTile(0, 0, 0, 1, 1, 1, value, layout, nullptr) == 0 && one->pixelData != nullptr)
                std::memcpy(&word, one->pixelData, static_cast<size_t>(size.c));
            else
                solidable = false;
        }
    } else {
        std::memcpy(&word, value, static_cast<size_t>(size.c));
    }
    int32_t result = 0;
    bool visited = false;
    {
        SmartImagePageView view;
        SmartImagePageIterator pages(&pageMap, x, y, nx, ny, true, false);
        int32_t px, py;
        while (SmartImagePage** slot = pages.next(px, py)) {
            checkPage(*slot, size.c);
            const ilTile part = ilTile::intersection(box, pageBox(px, py));
            ilTile pageExclude;
            bool hasExclude = false;
            if (exclude != nullptr) {
                // Three cases follow: a page wholly inside exclude is skipped, one that exclude
                // cuts gets its share in page coordinates, and one it misses is filled as if there
                // were none. An overlap starting at x = 130 starts at 2 in the page at 128.
                const ilTile e = ilTile::intersection(part, *exclude);
                if (sameBox(e, part))
                    continue;
                if (!e.isEmpty()) {
                    pageExclude = {e.x - px, e.y - py, e.z, e.nx, e.ny, e.nz};
                    hasExclude = true;
                }
            }
            visited = true;
            if (whole(part) && !hasExclude && solidable) {
                SmartImagePage::realize(slot, SmartImagePage::Replace);
                if (SmartImagePage* page = *slot) {
                    page->alphaClass = 0;
                    page->untouched = 0;
                    page->copied = 0;
                    SmartImagePage::fillSolid(slot, size.c == 4 ? word : word & 0xff);
                }
                continue;
            }
            // Change keeps the pixels that the fill does not reach: those outside part, those in
            // the excluded share and channels the layout does not name.
            ilImage* image = view.bind(slot, SmartImagePage::Change, true);
            if (image == nullptr || part.isEmpty())
                continue;
            if (SmartImagePage* page = *slot) {
                page->alphaClass = 0;
                page->untouched = 0;
                page->copied = 0;
            }
            result = image->fillTile(part.x - px, part.y - py, part.z, part.nx, part.ny, part.nz, value, layout,
                                     hasExclude ? &pageExclude : nullptr);
            if (result != 0)
                break;
        }
    }
    if (visited) {
        if (exclude != nullptr && ilTile::contains(box, dataBounds))
            setBounds(ilTile::intersection(*exclude, dataBounds), true);
        else
            markBoundsStale();
    }
    growBounds(box);
    clipToFixedBounds(box);
    status = result;
    return result;
}

// The return value is 0 whatever happens, so a caller has to test each r.page for null. Every
// request that gets a page must go back through freePages with the same coordinates, which are
// what finds the page again.
int32_t ilSmartImage::getPages(ilPageRequest* requests, int32_t flags, int32_t count) {
    SmartImageLock hold;
    if (!checkSignatures()) {
        return 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        ilPageRequest& r = requests[i];
        const int32_t px = floorToPage(r.x), py = floorToPage(r.y);
        if (!addressablePage(px, py)) {
            // Writes there have no effect and reads give the fill value: no page, and the bounds stay.
            r.status = 0;
            r.page = nullptr;
            continue;
        }
        SmartImagePage** slot = pageMap.pageAt(px, py, true);
        if (*slot == nullptr) {
            SmartImageCache::setFault();
            r.page = nullptr;
            continue;
        }
        // The bounds take in the whole page, for a read as well: a request at (130, 5) adds the
        // 128 x 128 box at (128, 0).
        growBounds(pageBox(px, py));
        checkPage(*slot, size.c);
        SmartImagePage::beginUse(slot);
        // With 0x200 the page is realized for change and counts as touched; without it the page is
        // only readable and may stay solid.
        if ((flags & 0x200) != 0) {
            touchedBox = ilTile::unionBox(touchedBox, pageBox(px, py));
            SmartImagePage::realize(slot, SmartImagePage::Change);
        } else {
            SmartImagePage::realize(slot, SmartImagePage::Read);
        }
        SmartImagePage::endUse(slot);
        // This use stays open when the function returns and is ended by freePages.
        SmartImagePage::beginUse(slot);
        SmartImagePage* page = *slot;
        // The same page can be out several times at once; the count tells freePages which return
        // is the last.
        ++page->handOutCount;
        if (page->state == Solid && (flags & 0x200) == 0) {
            // Read only: the page stays solid and locks nothing; freePages takes the hand-out back as usual.
            if (const void* shared = solidReadBuffers().find(page->solidValue, page->channels)) {
                r.status = 0;
                r.page = new ilPage(px, py, 0, page->channels, const_cast<void*>(shared));
                continue;
            }
        }
        if (page->state == Solid) {
            // Expanding changes how the page is stored but not its pixels, so the alpha class
            // known for the solid page still holds and is put back.
            const int32_t alpha = page->alphaClass;
            SmartImagePage::expandSolid(slot);
            page->alphaClass = alpha;
            page->scanFlag = 255;  // turns solid again when given back
        }
        // r.page carries a bare pointer to the page's pixels, so the page stays locked until the
        // last hand-out comes back.
        SmartImagePage::lock(page);
        r.status = 0;
        r.page = new ilPage(px, py, 0, page->channels, page->data);
    }
    return 0;
}

void ilSmartImage::freePages(ilPageRequest* requests, int32_t count) {
    SmartImageLock hold;
    for (int32_t i = 0; i < count; ++i) {
        ilPageRequest& r = requests[i];
        const int32_t px = floorToPage(r.x), py = floorToPage(r.y);
        if (!addressablePage(px, py)) {
            delete r.page;
            r.page = nullptr;
            continue;
        }
        SmartImagePage** slot = pageMap.pageAt(px, py, false);
        SmartImagePage* page = *slot;
        bool last = false;
        if (page != nullptr) {
            // The test keeps the count from going below zero when more requests are returned than
            // were handed out. With two hand-outs, the first return leaves 1 and keeps the lock,
            // and the second reaches 0 and releases it.
            if (page->handOutCount > 0)
                --page->handOutCount;
            last = page->handOutCount == 0;
            if (last)
                SmartImagePage::unlockAndRelease(slot);
            SmartImagePage::endUse(slot);
        }
        delete r.page;
        r.page = nullptr;
        clipToFixedBounds(pageBox(px, py));
        // The slot is read again instead of using page, because the calls above work on the slot
        // and may have emptied it.
        if (last && *slot != nullptr)
            (*slot)->copySource = nullptr;
    }
}

// write gets the page's pixels and must set them all, as the old ones are not kept for it. It runs
// with the smart-image lock held, and the pointer is good only during the call.
bool ilSmartImage::overwritePage(int32_t x, int32_t y, const std::function<void(void*)>& write) {
    SmartImageLock hold;
    if (!checkSignatures() || validate() != 0) {
        return false;
    }
    const int32_t px = floorToPage(x), py = floorToPage(y);
    if (!addressablePage(px, py)) {
        return false;
    }
    const ilTile box = pageBox(px, py);
    {
        // An aligned box of 128 x 128 covers exactly one page, so a single call of next is enough.
        // The iterator keeps that page in use until the block ends.
        SmartImagePageIterator pages(&pageMap, px, py, 128, 128, true, false);
        int32_t ix, iy;
        SmartImagePage** slot = pages.next(ix, iy);
        if (slot == nullptr) {
            return false;
        }
        checkPage(*slot, size.c);
        SmartImagePage::realize(slot, SmartImagePage::Overwrite);
        SmartImagePage* page = *slot;
        if (page == nullptr || page->state != InMemory || page->data == nullptr || page->channels != size.c) {
            SmartImageCache::setFault();
            return false;
        }
        touchedBox = ilTile::unionBox(touchedBox, box);
        page->alphaClass = 0;
        page->untouched = 0;
        page->copied = 0;
        const bool lockHere = page->locked == 0;
        if (lockHere)
            SmartImagePage::lock(page);
        write(page->data);
        if (lockHere)
            SmartImagePage::unlock(page);
        page->copySource = nullptr;
    }
    growBounds(box);
    clipToFixedBounds(box);
    return true;
}

// There is no early exit: unless skipExamine is set, the remaining pages are still examined after
// one has turned out not to be solid. A region without pages gives true.
bool ilSmartImage::allPagesSolid(const ilTile& region, bool skipExamine) {
    SmartImageLock hold;
    bool solid = true;
    SmartImagePageIterator pages(&pageMap, region.x, region.y, region.nx, region.ny, false, false);
    int32_t px, py;
    while (SmartImagePage** slot = pages.next(px, py)) {
        if (!skipExamine)
            SmartImagePage::examineSlot(slot, nullptr);
        solid = solid && *slot != nullptr && (*slot)->state == Solid;
    }
    return solid;
}

void ilSmartImage::normalizePremultiplication() {
    SmartImageLock hold;
    if (size.c != 4) {
        return;
    }
    tightenBounds();
    if (dataBounds.isEmpty()) {
        return;
    }
    // One way of normalizing is chosen for the whole image, so a first pass counts the classes of
    // all its pages before a second one changes any. The mask at the count keeps the index inside
    // these four entries.
    int32_t classes[4] = {};
    {
        SmartImagePageView view;
        SmartImagePageIterator pages(&pageMap, dataBounds.x, dataBounds.y, dataBounds.nx, dataBounds.ny, false, false);
        int32_t px, py;
        while (SmartImagePage** slot = pages.next(px, py)) {
            view.bind(slot, SmartImagePage::Read, false);
            SmartImagePage::examineSlot(slot, nullptr);
            ++classes[SmartImagePage::premultiplyCheck(slot) & 3];
        }
    }
    const int32_t c1 = classes[1], c2 = classes[2], c3 = classes[3];
    // When every page falls in class 0 there is nothing to decide, and no page is opened for
    // writing.
    if (c1 + c2 + c3 == 0) {
        return;
    }
    // Class 2 alone gives kind 3, and classes 2 and 3 without class 1 give kind 1; everything else
    // gives 2. Counts of 0, 5, 0 for classes 1 to 3 give 3, counts of 0, 2, 1 give 1, and counts
    // of 1, 2, 0 give 2.
    const int32_t kind = c1 == 0 && c3 == 0 ? 3 : c2 > 0 && c1 == 0 ? 1 : 2;
    SmartImagePageView view;
    SmartImagePageIterator pages(&pageMap, dataBounds.x, dataBounds.y, dataBounds.nx, dataBounds.ny, true, false);
    int32_t px, py;
    while (SmartImagePage** slot = pages.next(px, py)) {
        view.bind(slot, SmartImagePage::Change, true);
        SmartImagePage::normalizeAlpha(slot, kind);
    }
}

om::RefPtr<ilSmartImage> ilSmartImage::duplicateAsSmartImage(ilImage* image) {
    if (image == nullptr) {
        return nullptr;
    }
    // The default is the whole image from the origin; an ilKVDImage puts its data bounds in place
    // of it, and these may start elsewhere, even at negative coordinates.
    ilTile b{0, 0, 0, image->size.x, image->size.y, 1};
    if (auto* family = dynamic_cast<ilKVDImage*>(image))
        family->getDataBounds(b);
    image->validate();
    // The copy gets the same fill, so the area outside the copied box reads with the source's fill
    // value.
    om::RefPtr<ilSmartImage> copy(new ilSmartImage(image->fill));
    // Both sides use the same coordinates. The offset is therefore 0, which meets the page
    // alignment that copyTileCfg asks for before it shares whole pages of another smart image.
    copy->copyTile(b.x, b.y, 0, b.nx, b.ny, 1, image, b.x, b.y, 0, nullptr, 1);
    return copy;
}
