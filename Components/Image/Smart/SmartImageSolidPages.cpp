// Uniform pages asked for and set whole: a blend of solid pages into a solid page gives a solid page, which
// a caller can store without expanding either into pixels.
#include "Image/Smart/SmartImage.h"
#include "Image/Smart/SmartImagePage.h"
#include "Image/Smart/SmartImagePageCache.h"

namespace {

// The upper limit is excluded: 102,400 is exactly 800 pages, so the last corner let through is
// 102,272, whose page ends at the limit.
bool smartImageSolidPagesAddressable(int32_t px, int32_t py) {
    return px >= -kAddressLimit && px < kAddressLimit && py >= -kAddressLimit && py < kAddressLimit;
}

}  // namespace

// Only the page's state is tested and no pixel is examined, so a page held as pixels answers false
// even when they are all equal. On false, value is left as it was.
bool ilSmartImage::solidPageValue(int32_t x, int32_t y, uint32_t& value) {
    SmartImageLock hold;
    if (!checkSignatures()) {
        return false;
    }
    const int32_t px = floorToPage(x), py = floorToPage(y);
    if (!smartImageSolidPagesAddressable(px, py)) {
        return false;
    }
    // Asked without create, so the query takes no slot for a write and the owner hears of no
    // change.
    SmartImagePage** slot = pageMap.pageAt(px, py, false);
    const SmartImagePage* page = slot != nullptr ? *slot : nullptr;
    if (page == nullptr || !SmartImagePage::valid(page) || page->state != Solid || page->channels != size.c) {
        return false;
    }
    value = size.c == 4 ? page->solidValue : page->solidValue & 0xff;
    return true;
}

bool ilSmartImage::setSolidPage(int32_t x, int32_t y, uint32_t value) {
    SmartImageLock hold;
    if (!checkSignatures() || validate() != 0) {
        return false;
    }
    const int32_t px = floorToPage(x), py = floorToPage(y);
    if (!smartImageSolidPagesAddressable(px, py)) {
        return false;
    }
    SmartImagePage** slot = pageMap.pageAt(px, py, true);
    if (slot == nullptr || *slot == nullptr || !SmartImagePage::valid(*slot) || (*slot)->channels != size.c) {
        return false;
    }
    const ilTile box{px, py, 0, 128, 128, 1};
    growBounds(box);
    touchedBox = ilTile::unionBox(touchedBox, box);
    // No old pixel is needed, as fillSolid sets the whole page. The page is read from the slot
    // again afterwards because realize works on the slot itself.
    SmartImagePage::realize(slot, SmartImagePage::Replace);
    SmartImagePage* page = *slot;
    if (page == nullptr) {
        return false;
    }
    page->alphaClass = 0;
    page->untouched = 0;
    page->copied = 0;
    SmartImagePage::fillSolid(slot, size.c == 4 ? value : value & 0xff);
    clipToFixedBounds(box);
    return true;
}
