/*
 * Manages page memory and works out which pages cover a region of an image. The iterator's
 * constructor only notes the ends of the region and the channel range; the first call of next or
 * pageCount runs setup, which fixes strides, starting point and total. Calling setBorder makes the
 * following call run setup again, so the walk starts over. A page set keeps its image referenced
 * until its pages have been handed back.
 */
#include "Image/Base/Page.h"

#include <algorithm>
#include <climits>

#include "Base/MemoryHooks.h"
#include "Image/Base/Image.h"

ilPage::ilPage(int32_t px, int32_t py, int32_t pz, int32_t pc, void* data) : pageData(data) {
    x = px;
    y = py;
    z = pz;
    c = pc;
}

ilPage::~ilPage() {
    x = y = z = c = static_cast<int32_t>(kDead);
    signature = kDead;
    pageData = nullptr;
}

ilImagePage::ilImagePage(int32_t px, int32_t py, int32_t pz, int32_t pc, int64_t bytes) : ilPage(px, py, pz, pc) {
    pageData = bytes > 0 ? omMalloc(static_cast<size_t>(bytes)) : nullptr;
}

ilImagePage::~ilImagePage() {
    // This runs before the base destructor sets pageData to null, so the pointer is still there to
    // free.
    if (pageData != nullptr) {
        omFree(pageData);
    }
}

namespace {

int32_t floorTo(int32_t v, int32_t step) {
    // Rounds down for negative values too: with step 4, 5 gives 4 and -5 gives -((5 + 3) / 4) * 4
    // = -8. The step must be positive, and a result below the 32-bit range is held at INT32_MIN.
    const int64_t q = v >= 0 ? v / step : -((-int64_t{v} + step - 1) / step);
    return static_cast<int32_t>(std::max<int64_t>(q * step, INT32_MIN));
}

int32_t endOf(int32_t origin, int32_t extent) {
    return static_cast<int32_t>(std::min<int64_t>(int64_t{origin} + extent, INT32_MAX));
}

}  // namespace

ilPageIterator::ilPageIterator(const ilTile& region, int32_t pageX, int32_t pageY, int32_t pageZ,
                               int32_t pageC, int32_t channelCount, const ilPixelLayout* selection,
                               bool isAligned)
    : px(pageX), py(pageY), pz(pageZ), pc(std::max(pageC, 1)), startX(region.x), startY(region.y),
      startZ(region.z), aligned(isAligned) {
    endX = endOf(region.x, region.nx);
    endY = endOf(region.y, region.ny);
    endZ = endOf(region.z, region.nz);
    if (selection == nullptr) {
        channelStart = 0;
        channelEnd = channelCount;
    } else if (selection->channelList == nullptr) {
        channelStart = selection->firstChannel;
        channelEnd = selection->firstChannel + (selection->channelCount > 0 ? selection->channelCount : channelCount);
    } else {
        // The list is not copied, so it must outlive the iterator. Negative entries are ignored:
        // channels 1 and 6 with pc 4 give the range 0 to 8, and a list with no other entries gives
        // an empty range.
        channelList = selection->channelList;
        listCount = selection->channelCount;
        int32_t low = INT32_MAX, high = -1;
        for (int32_t i = 0; i < listCount; ++i) {
            if (channelList[i] >= 0) {
                low = std::min(low, channelList[i]);
                high = std::max(high, channelList[i]);
            }
        }
        channelStart = high < 0 ? 0 : floorTo(low, pc);
        channelEnd = high < 0 ? 0 : floorTo(high, pc) + pc;
    }
}

void ilPageIterator::setBorder(int32_t bx, int32_t by, int32_t bz, bool keep) {
    borderX = bx;
    borderY = by;
    borderZ = bz;
    keepEnd = keep;
    setupPending = true;
}

bool ilPageIterator::groupHoldsChannel(int32_t group) const {
    if (channelList == nullptr)
        return true;
    for (int32_t i = 0; i < listCount; ++i) {
        if (channelList[i] >= group && channelList[i] < group + pc)
            return true;
    }
    return false;
}

bool ilPageIterator::moveToGroup(int32_t from) {
    for (int32_t group = from; group < channelEnd; group += pc) {
        if (groupHoldsChannel(group)) {
            channel = group;
            return true;
        }
    }
    return false;
}

void ilPageIterator::setup() {
    setupPending = false;
    pages = 0;
    // Neighbouring pages overlap by both borders: pages 64 wide with border 2 advance by 60.
    // Unless aligned is set, a region starting at 70 is then floored to 60 and its first page
    // starts at 58.
    strideX = px - 2 * borderX;
    strideY = py - 2 * borderY;
    strideZ = pz - 2 * borderZ;
    empty = startX >= endX || startY >= endY || startZ >= endZ || channelStart >= channelEnd || strideX <= 0 ||
            strideY <= 0 || strideZ <= 0;
    if (empty)
        return;
    int32_t sx = startX, sy = startY, sz = startZ, sc = channelStart;
    if (!aligned) {
        sx = floorTo(sx, strideX);
        sy = floorTo(sy, strideY);
        sz = floorTo(sz, strideZ);
        sc = floorTo(sc, pc);
    }
    firstX = sx - borderX;
    firstY = sy - borderY;
    firstZ = sz - borderZ;
    int32_t ex = endX, ey = endY, ez = endZ;
    // Without keepEnd the walk ends one border earlier. With the first page at 58, stride 60,
    // border 2 and end 120 it stops before 118 and has one page; keepEnd adds a second page at
    // 118.
    if (!keepEnd) {
        ex -= borderX;
        ey -= borderY;
        ez -= borderZ;
    }
    const auto perAxis = [](int32_t end, int32_t first, int32_t stride) {
        return end > first ? (int64_t{end} - first - 1) / stride + 1 : 0;
    };
    // Groups holding no selected channel are skipped by the walk, so they are not counted either.
    int64_t groups = 0;
    for (int32_t group = sc; group < channelEnd; group += pc)
        groups += groupHoldsChannel(group) ? 1 : 0;
    const int64_t total = perAxis(ex, firstX, strideX) * perAxis(ey, firstY, strideY) *
                          perAxis(ez, firstZ, strideZ) * groups;
    pages = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
    empty = pages == 0 || !moveToGroup(sc);
    walkEndX = ex;
    walkEndY = ey;
    walkEndZ = ez;
    // x starts one stride early because next adds the stride before it tests the position.
    x = firstX - strideX;
    y = firstY;
    z = firstZ;
}

bool ilPageIterator::next() {
    if (setupPending)
        setup();
    if (empty)
        return false;
    if ((x += strideX) < walkEndX)
        return true;
    x = firstX;
    if ((y += strideY) < walkEndY)
        return true;
    y = firstY;
    if ((z += strideZ) < walkEndZ)
        return true;
    z = firstZ;
    // All positions of this group are used up, so the walk repeats them for the next group that
    // holds a selected channel. Setting empty makes later calls return false as well.
    if (!moveToGroup(channel + pc)) {
        empty = true;
        return false;
    }
    return true;
}

int32_t ilPageIterator::pageCount() {
    if (setupPending)
        setup();
    return pages;
}

ilPageSet::ilPageSet(ilImage* owner, int32_t n) : image(owner), records(new ilPageRequest[n > 0 ? n : 0]), count(n) {
    image->retain();
}

ilPageSet::~ilPageSet() {
    // Pages go back only if status is 0, and before the release, which may destroy the image.
    if (status == 0)
        image->freePages(records, count);
    delete[] records;
    image->release();
}
