/*
 * Implements an image whose pixels live in 128 x 128 pages held by a page map, with the bounds,
 * fill colour and link to a source image kept beside it. A copy of another smart image reads pages
 * through its source until they are written; commitToSource puts the written pages back, sharing
 * them with a smart source and copying pixels into an ordinary one. Bounds change at once in
 * dataBounds and the map, while reset later settles committedBounds and the size. A fold scope
 * remembers what the last commit left in a source, so that a run of commits touches few pages. The
 * chain fold goes further: begin, then check and commit for each link, then apply, which writes
 * the base once.
 */
#include "Image/Smart/SmartImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "Base/DataType.h"
#include "Image/Smart/SmartImagePage.h"
#include "Image/Smart/SmartImagePageCache.h"

namespace {

int32_t smartSerialCounter = 0;  // under the smart-image lock

// No extent in x and y but one plane deep, the depth that boxes have throughout this code.
constexpr ilTile kEmpty{0, 0, 0, 0, 0, 1};

// The innermost scope open on this thread. A commit running on another thread finds no scope here
// and takes the general path.
thread_local SmartImageFoldScope* openFoldScope = nullptr;

}  // namespace

const ilTypeRecord ilSmartImage::smartRecord = {ilImage::imageRecord.identifier, &ilImage::imageRecord};

const ilTypeRecord* ilSmartImage::typeRecord() const {
    return &smartRecord;
}

ilSmartImage::ilSmartImage(const ilPixel& fillPixel) {
    init(nullptr, fillPixel);
}

// Both integers are expected to be 0. Any other value raises the fault flag, but the image is
// still built.
ilSmartImage::ilSmartImage(ilImage* image, int32_t a, int32_t b) {
    if (a != 0 || b != 0)
        SmartImageCache::setFault();
    ilPixel defaults;  // four unsigned 8-bit channels of 0
    init(image, image != nullptr ? image->fill : defaults);
}

// Depending on a cache setting, the test is an exact class name or the kind number that init
// stores. Null gives null, so callers can pass an absent input straight in.
ilSmartImage* ilSmartImage::isSmartImage(ilImage* image) {
    if (image == nullptr) {
        return nullptr;
    }
    if (SmartImagePageCache::get().oldImageId)
        return std::strcmp(image->className(), "ilSmartImage") == 0 ? static_cast<ilSmartImage*>(image) : nullptr;
    return image->kind == 100 ? static_cast<ilSmartImage*>(image) : nullptr;
}

int32_t ilSmartImage::liveCount() {
    return SmartImagePageCache::get().liveImages;
}

// The fill pixel in the form the pages are compared with: four bytes copied in memory order for
// four channels, so the word equals a page's 32-bit pixel, or the single byte in the low 8 bits.
uint32_t ilSmartImage::fillWord() const {
    uint32_t value = 0;
    if (size.c == 4)
        std::memcpy(&value, fill.data, 4);
    else
        value = fill.data[0];
    return value;
}

// The size is the far edge measured from 0, not the width of the bounds: x = -50 with nx = 200
// gives 150, x = 10 with nx = 20 gives 30. Bounds that end at or below 0 give 1. The sum is made
// in 64 bits so that it cannot wrap before the clamp.
void ilSmartImage::sizesFromBounds() {
    size.x = std::max<int32_t>(1, static_cast<int32_t>(std::clamp<int64_t>(int64_t{dataBounds.x} + dataBounds.nx, 1, INT32_MAX)));
    size.y = std::max<int32_t>(1, static_cast<int32_t>(std::clamp<int64_t>(int64_t{dataBounds.y} + dataBounds.ny, 1, INT32_MAX)));
    size.z = std::max<int32_t>(1, dataBounds.z + dataBounds.nz);
}

// Shared by both constructors. The steps depend on each other: the map is set up before it takes
// fill and bounds, the bounds are inherited, fixed and clamped before the map and the size are
// derived from them, and the fill is converted before its word goes to the map.
void ilSmartImage::init(ilImage* source, const ilPixel& fillPixel) {
    SmartImageLock hold;
    SmartImagePageCache& cache = SmartImagePageCache::get();
    smartSignature = kValid;
    smartSerial = ++smartSerialCounter;
    status = 0;
    cache.imageCreated();
    dataBounds = committedBounds = sourceRegion = fixedBounds = touchedBox = kEmpty;
    // Pages have either one or four channels, so a fill of two or three channels gives a
    // four-channel image; the source's channel count is mapped the same way below.
    const int32_t channels = fillPixel.count == 1 ? 1 : 4;
    if (source != nullptr) {
        maxInputs = 1;
        setInput(source, 0);
        if (source->validate() != 0 || source->dataType == ilBit)
            status = ilStatusBadInput;
    } else {
        maxInputs = 0;
    }
    size = {0, 0, 1, channels};
    order = ilInterleaved;
    orientation = ilLowerLeft;
    dataType = ilUChar;
    kind = 100;
    pageMap.init(channels, this);
    ilSmartImage* smartSource = isSmartImage(source);
    if (source != nullptr) {
        size = source->size;
        size.c = source->size.c == 1 ? 1 : 4;
        dataType = ilUChar;
        colourModel = source->colourModel;
        pageMap.setFillFromImage(source);
        ilImage::setFill(source->fill);
        // The copy takes a reference on its source and enters itself in the source's list. Both
        // are undone together, in the destructor or in setSourceImage.
        if (smartSource != nullptr) {
            smartSource->retain();
            smartSource->currentBounds(dataBounds);
            smartSource->addDerivedImage(this);
        } else {
            dataBounds = {0, 0, 0, source->size.x, source->size.y, 1};
        }
        dataBounds.z = 0;
        dataBounds.nz = 1;
        sourceRegion = dataBounds;
    } else {
        dataType = ilUChar;
        setDefaultColourModel();
        setDefaultRange(false);
        dataBounds = kEmpty;
    }
    order = ilInterleaved;
    orientation = ilLowerLeft;
    kind = 100;
    pageSize = {128, 128, 1, size.c};
    pageBytes = ilDataTypeSize(dataType, int64_t{size.c} * 16384);
    committedBounds = dataBounds;
    if (smartSource != nullptr) {
        // A copy of an image with fixed bounds is fixed to the same box, which then replaces the
        // data bounds taken over above.
        fixedBounds = smartSource->fixedBounds;
        fixedBoundsOn = smartSource->fixedBoundsOn;
        if (fixedBoundsOn != 0)
            dataBounds = committedBounds = fixedBounds;
    } else {
        fixedBounds = dataBounds;
        fixedBoundsOn = 0;
    }
    // Clamped before the map sees the box, then stored as committed too, so that reset finds no
    // difference between the two.
    clampToAddressable(dataBounds.x, dataBounds.y, dataBounds.nx, dataBounds.ny);
    committedBounds = dataBounds;
    pageMap.setBounds(dataBounds.x, dataBounds.y, dataBounds.nx, dataBounds.ny, true);
    sizesFromBounds();
    ilPixel ownFill = source != nullptr ? source->fill : fillPixel;
    // A source fill that already has 8-bit channels in the right number is used as it is.
    // Otherwise it is converted, because fillWord reads raw bytes and expects exactly size.c of
    // them.
    if (source == nullptr || ownFill.type != ilUChar || ownFill.count != size.c) {
        ilPixel converted;
        converted.convert(ownFill, ilUChar, size.c, nullptr);
        ownFill = converted;
    }
    ilImage::setFill(ownFill);
    pageMap.setFillValue(fillWord());
    boundsStale = false;
    validate();
    // An ordinary source has no page map to read through, so its pixels are copied in now, and
    // only when the source was accepted.
    if (source != nullptr && smartSource == nullptr && status == 0)
        copyTile(0, 0, 0, dataBounds.nx, dataBounds.ny, 1, source, 0, 0, 0, nullptr, 1);
    // A copy of a smart image reads its source's pages when it needs them; it still sees the source as
    // it is now, because the source hands a page to its unread copies before it changes it
    // (pageChanging), also a page it takes from its own source only then.
}

// Reports and raises the fault flag but leaves the decision to the caller: the destructor and
// shrinkWrap carry on regardless, commitToSource gives up.
bool ilSmartImage::checkSignatures() {
    if (smartSignature == kValid && pageMap.signature == SmartImagePageMap::kValid &&
        pageMap.signature2 == SmartImagePageMap::kValid)
        return true;
    std::printf("KVD: ERROR: Invalid ilSmartImage\n");
    SmartImageCache::setFault();
    return false;
}

ilSmartImage::~ilSmartImage() {
    checkSignatures();
    {
        SmartImageLock hold;
        SmartImagePageCache::get().imageDestroyed();
        // Copies may still have pages they would read through this image. Each one is detached
        // first, which reads those pages in and moves the copy to this image's own source.
        for (size_t i = derivedImages.size(); i-- > 0;) {
            if (ilSmartImage* derived = derivedImages[i]) {
                detachDerivedImage(derived);
                if (i < derivedImages.size())
                    derivedImages[i] = nullptr;
            }
        }
        derivedImages.clear();
        if (inputCount() == 1) {
            if (ilSmartImage* source = isSmartImage(getInput(0))) {
                source->removeDerivedImage(this);
                source->release();
            }
        }
        smartSignature = kFreed;
    }
    // Only after the copies are detached and the source is let go does the map give up its pages.
    pageMap.destroy();
}

ilImage* ilSmartImage::pageSource() {
    return inputCount() == 1 ? getInput(0) : nullptr;
}

SmartImagePageMap* ilSmartImage::smartMapOf(ilImage* image) {
    ilSmartImage* smart = isSmartImage(image);
    return smart != nullptr ? &smart->pageMap : nullptr;
}

// The list may consist of nothing but holes left by removeDerivedImage, so its length says nothing
// about copies.
bool ilSmartImage::hasCopies() {
    return std::any_of(derivedImages.begin(), derivedImages.end(), [](ilSmartImage* d) { return d != nullptr; });
}

// Has to be called before the page's pixels change, since afterwards a copy could no longer get
// the old ones. Copies whose source is another image by now are passed over.
void ilSmartImage::pageChanging(int32_t x, int32_t y, SmartImagePage* page) {
    for (ilSmartImage* derived : derivedImages) {
        if (derived != nullptr && derived->pageSource() == this)
            derived->pageMap.takeUnreadPage(x, y, page);
    }
}

namespace {

// Whether the page holding part (within one page, inside the map's bounds) was written and every pixel of
// part outside keep already holds the map's fill value. Refilling such a part would change no pixel and
// only copy a page shared with the folded image.
bool holdsFillOutside(SmartImagePageMap& map, const ilTile& part, const ilTile& keep) {
    const int32_t px = floorToPage(part.x), py = floorToPage(part.y);
    SmartImagePage** slot = map.pageAt(px, py, false);
    // A missing page, the shared fill slot and a page never written all answer no, so the caller
    // does the fill for them.
    if (slot == nullptr || slot == map.fillSlot || *slot == nullptr || (*slot)->untouched != 0) {
        return false;
    }
    return map.pageHoldsFill(*slot, px, py, part, keep);
}

}  // namespace

// ---- source and derived images ---------------------------------------------------------------------------

ilImage* ilSmartImage::getSourceImage() {
    return inputCount() == 1 ? getInput(0) : nullptr;
}

void ilSmartImage::setSourceImage(ilImage* image) {
    SmartImageLock hold;
    if (inputCount() == 1) {
        // Only a smart source was retained and listed, so only that kind is released here. An
        // ordinary input is just replaced or removed.
        if (ilSmartImage* old = isSmartImage(getInput(0))) {
            old->removeDerivedImage(this);
            old->release();
        }
    }
    if (image != nullptr) {
        maxInputs = 1;
        setInput(image, 0);
        if (ilSmartImage* smart = isSmartImage(image)) {
            smart->retain();
            smart->addDerivedImage(this);
        }
    } else if (ilImage* old = getInput(0)) {
        removeInput(old);
        maxInputs = 0;
    } else {
        maxInputs = 0;
    }
}

// Fills a hole before lengthening the list, so that images copied and freed many times do not make
// it grow without end.
void ilSmartImage::addDerivedImage(ilSmartImage* image) {
    auto hole = std::find(derivedImages.begin(), derivedImages.end(), nullptr);
    if (hole != derivedImages.end())
        *hole = image;
    else
        derivedImages.push_back(image);
}

// Leaves a null in place of the entry instead of closing the gap, so positions stay valid for a
// loop that walks the list while entries go, as the destructor's does. Readers have to skip nulls.
void ilSmartImage::removeDerivedImage(ilSmartImage* image) {
    std::replace(derivedImages.begin(), derivedImages.end(), image, static_cast<ilSmartImage*>(nullptr));
}

// Makes every page within the data bounds readable from this image itself, which
// detachDerivedImage needs before it changes the source.
void ilSmartImage::realizeAllPages() {
    SmartImageLock hold;
    SmartImagePageIterator pages(&pageMap, dataBounds.x, dataBounds.y, dataBounds.nx, dataBounds.ny, true, false);
    int32_t x, y;
    while (SmartImagePage** slot = pages.next(x, y)) {
        SmartImagePage::realize(slot, SmartImagePage::Read);
    }
}

// Offers each in-memory page held here, together with the page the source shows at the same place,
// to patchOver and returns how many it accepted. Without a smart source the answer is 0.
int32_t ilSmartImage::patchSourcePages() {
    SmartImageLock hold;
    ilSmartImage* source = isSmartImage(getSourceImage());
    if (source == nullptr) {
        return 0;
    }
    int32_t patched = 0;
    for (SmartImagePageMap::Block* block = &pageMap.firstBlock; block != nullptr; block = block->next) {
        for (int32_t i = block->usedFrom; i < block->usedTo; ++i) {
            SmartImagePage* page = block->pageSlots[i];
            if (page == nullptr || page->state != InMemory) {
                continue;
            }
            // A block holds 16 x 16 pages, column by column: slot 35 is column 2, row 3, so its
            // page starts at block->x + 256, block->y + 384. A page shared by both images is the
            // same pointer and is skipped.
            SmartImagePage* older = source->pageMap.pageSeenAt(block->x + (i / 16) * 128, block->y + (i % 16) * 128);
            if (older != nullptr && older != page && SmartImagePage::patchOver(older, page)) {
                ++patched;
            }
        }
    }
    return patched;
}

void ilSmartImage::detachDerivedImage(ilSmartImage* image) {
    SmartImageLock hold;
    // Must come before the source changes: a page still unread would otherwise be fetched from the
    // image below and miss whatever this image had changed.
    image->realizeAllPages();
    // The derived image stands on this image's own source from now on.
    image->setSourceImage(getSourceImage());
    // When this image was the copy's source, setSourceImage has already removed the entry and this
    // finds nothing to replace.
    removeDerivedImage(image);
}

// Puts this image's written pages into its source and gives the source this image's fill and
// bounds. Only a wrong number of inputs is returned as a status; a commit into itself and a
// damaged source both return 0.
int32_t ilSmartImage::commitToSource() {
    SmartImageLock hold;
    if (inputCount() != 1) {
        status = ilStatusInputCount;
        return status;
    }
    ilImage* s = getInput(0);
    if (s == this) {
        SmartImageCache::setFault();
        return 0;  // committing into itself would release the pages it shares
    }
    // Walks the touched box only, so the work follows what was written and not the size of the
    // image.
    SmartImagePageIterator pages(&pageMap, touchedBox.x, touchedBox.y, touchedBox.nx, touchedBox.ny, false, false);
    int32_t x, y;
    if (ilSmartImage* smart = isSmartImage(s)) {
        if (!smart->checkSignatures()) {
            return 0;
        }
        ilTile b;
        smart->currentBounds(b);
        SmartImageFoldScope::Target* memo = SmartImageFoldScope::find(smart);
        // The memo tells what the previous commit in this scope left behind. If fill and bounds
        // are still the same, border pixels can differ from the fill only in the pages that commit
        // assigned, so refilling those replaces a full setFill.
        if (memo != nullptr && !memo->fill.differs(fill) && !smart->fill.differs(fill) && sameBox(memo->bounds, b)) {
            smart->refillBorderPages(memo->assigned);
        } else {
            smart->setFill(fill);
            // Added after setFill, so the target records the new fill. With no scope open this
            // stays null and each memo step below is skipped.
            if (memo == nullptr)
                memo = SmartImageFoldScope::add(smart);
        }
        if (!sameBox(b, dataBounds)) {
            // If the source was last cropped to this very box with this fill, the pixels outside
            // it can differ from the fill only in pages put there since. shrinkOver then handles
            // just those. Fixed bounds or a source of its own rule this out.
            if (memo != nullptr && memo->cropped && sameBox(memo->croppedTo, dataBounds) &&
                !memo->cropFill.differs(fill) && !smart->fill.differs(fill) && ilTile::contains(b, dataBounds) &&
                smart->fixedBoundsOn == 0 && smart->pageSource() == nullptr) {
                smart->shrinkOver(b, dataBounds, memo->sinceCrop);
            } else {
                // As one fill of b outside the bounds, page by page so that a page holding the fill there
                // already is not copied; the crop that follows sets the bounds, the staleness stays.
                const bool stale = smart->boundsStale;
                const ilTile aligned = alignToPages(b);
                // With b 300 x 100 and dataBounds 200 x 100, both from the origin, the aligned box
                // is 384 x 128. The part at 0 lies inside the bounds and is skipped, the part at
                // 128 is filled from 200 to 255, and the part at 256 is filled from 256 to 299.
                for (int32_t py = aligned.y; py < aligned.y + aligned.ny; py += 128) {
                    for (int32_t px = aligned.x; px < aligned.x + aligned.nx; px += 128) {
                        const ilTile part = ilTile::intersection(b, {px, py, 0, 128, 128, 1});
                        if (part.isEmpty() || ilTile::contains(dataBounds, part))
                            continue;
                        if (holdsFillOutside(smart->pageMap, part, dataBounds))
                            continue;
                        smart->boundsStale = stale;  // no tightening between the parts
                        smart->fillTile(part.x, part.y, 0, part.nx, part.ny, 1, fill.data, nullptr, &dataBounds);
                    }
                }
                smart->boundsStale = stale;
                // The whole of b counts as touched, including parts skipped because they held the
                // fill already, just as one single fill of b would leave it.
                if (!b.isEmpty() && !ilTile::contains(dataBounds, b))
                    smart->touchedBox = ilTile::unionBox(smart->touchedBox, b);
                smart->setBounds(dataBounds, false);
                if (memo != nullptr) {
                    memo->cropped = true;
                    memo->croppedTo = dataBounds;
                    memo->cropFill = fill;
                }
            }
            // Everything outside the box now holds the fill, so the list starts again with the
            // pages assigned below.
            if (memo != nullptr)
                memo->sinceCrop.clear();
        }
        if (memo != nullptr)
            memo->assigned.clear();
        // Slots without a page, pages never written and the shared fill slot carry nothing to
        // commit.
        while (SmartImagePage** slot = pages.next(x, y)) {
            if (*slot == nullptr || (*slot)->untouched != 0 || slot == pageMap.fillSlot)
                continue;
            const ilTile page{x, y, 0, 128, 128, 1};
            // The bounds grow by the whole page before its slot is asked for. A source just
            // cropped to 100 x 50 that receives the page at (0, 0) ends at 128 x 128, which is why
            // the next commit has to crop again.
            smart->growBounds(page);
            SmartImagePage::assign(smart->pageMap.pageAt(x, y, true), *slot);
            smart->pageMap.growBounds(page);
            if (memo != nullptr) {
                memo->assigned.push_back(page);
                memo->sinceCrop.push_back(page);
            }
        }
        // Recorded after the last page is in place, because the next commit compares the source
        // with exactly this state.
        if (memo != nullptr) {
            memo->fill = fill;
            smart->currentBounds(memo->bounds);
        }
        smart->mark(ilInputsBit);
    } else {
        // An ordinary image cannot share pages, so the pixels of each written page are copied into
        // it; its fill and bounds are left alone.
        ilPixelLayout layout;
        ilPixelLayout::init(layout, dataType, order, size.c, nullptr, 0, orientation, 0);
        while (SmartImagePage** slot = pages.next(x, y)) {
            if (*slot == nullptr || (*slot)->untouched != 0 || slot == pageMap.fillSlot)
                continue;
            SmartImagePage::copyToImage(slot, s, x, y, &layout);
        }
    }
    return 0;
}

// ---- data bounds ------------------------------------------------------------------------------------------

ilTile ilSmartImage::getDataBounds(ilTile& out) {
    // Not a plain getter: it takes x and y extents from the page map, stores them as both data and
    // committed bounds and, when bounds are fixed, applies them to the map again. Only z and nz
    // come from the old data bounds.
    validate();
    SmartImageLock hold;
    if (fixedBoundsOn != 0)
        setBounds(fixedBounds, false);
    // Built in a local and stored whole: the field-by-field stores read straight back as one box stalled
    // the load on every call.
    ilTile bounds = dataBounds;
    bounds.x = pageMap.boundsX;
    bounds.y = pageMap.boundsY;
    bounds.nx = pageMap.boundsW;
    bounds.ny = pageMap.boundsH;
    if (fixedBoundsOn != 0)
        bounds = fixedBounds;
    dataBounds = bounds;
    committedBounds = bounds;
    out = bounds;
    return out;
}

// The lighter counterpart of getDataBounds: it returns the data bounds as they stand, without
// asking the page map or taking the lock itself.
ilTile ilSmartImage::currentBounds(ilTile& out) {
    validate();
    if (fixedBoundsOn != 0)
        dataBounds = committedBounds = fixedBounds;
    out = dataBounds;
    return out;
}

// While bounds are fixed the box asked for is ignored and the fixed one applied. The map is told
// even when nothing changed, but the image is marked only for a new box. committedBounds is left
// alone, which is how reset recognises a pending change.
void ilSmartImage::setBounds(const ilTile& box, bool keepPages) {
    SmartImageLock hold;
    if (!sameBox(box, dataBounds)) {
        dataBounds = box;
        if (fixedBoundsOn != 0)
            dataBounds = fixedBounds;
        mark(ilInputsBit);
    }
    if (fixedBoundsOn != 0)
        dataBounds = fixedBounds;
    pageMap.setBounds(dataBounds.x, dataBounds.y, dataBounds.nx, dataBounds.ny, keepPages);
}

void ilSmartImage::growBounds(const ilTile& region) {
    // Nothing beyond the addressable square can hold a pixel of the image.
    ilTile part = region;
    clampToAddressable(part.x, part.y, part.nx, part.ny);
    if (part.nx <= 0 || part.ny <= 0)
        return;
    // The result is the box around both, gaps included: bounds of 100 x 50 at the origin and a 128
    // x 128 page at x = 128 give 256 x 128.
    ilTile grown = dataBounds;
    spanUnion(grown.x, grown.nx, part.x, part.nx);
    spanUnion(grown.y, grown.ny, part.y, part.ny);
    spanUnion(grown.z, grown.nz, part.z, part.nz);
    setBounds(grown, true);
}

// The region is only a test: if it reaches outside the fixed bounds, those are put back in force,
// otherwise nothing happens.
void ilSmartImage::clipToFixedBounds(const ilTile& region) {
    if (fixedBoundsOn == 0 || ilTile::contains(fixedBounds, region)) {
        return;
    }
    // Assigned beforehand so that setBounds sees no change and does not mark the image; only the
    // page map is brought back to the box.
    dataBounds = fixedBounds;
    setBounds(fixedBounds, false);
}

// Turning growth off freezes the bounds as they are now, and turning it off again keeps the box
// frozen first. Turning it on only lifts the restriction and leaves the bounds where they are.
void ilSmartImage::setAutoGrow(bool on) {
    SmartImageLock hold;
    if (on) {
        fixedBoundsOn = 0;
        return;
    }
    if (fixedBoundsOn != 0) {
        return;
    }
    ilTile bounds;
    getDataBounds(bounds);
    fixedBounds = bounds;
    fixedBoundsOn = 1;
}

// Only notes that the bounds may be too large; the search through the pages is put off until
// reset.
void ilSmartImage::markBoundsStale() {
    boundsStale = true;
    mark(ilInputsBit);
}

namespace {

// Whether a solid page's value is the fill pixel of an image of the channel count.
bool solidIsFill(const SmartImagePage* page, uint32_t fillWord, int32_t channels) {
    return channels == 4 ? page->solidValue == fillWord : (page->solidValue & 0xff) == (fillWord & 0xff);
}

}  // namespace

// Shrinks the bounds by whole pages: those that are solid fill do not count, and the box around
// the rest is cut with the old bounds. With bounds 300 wide and a solid fill page at 256, the
// width becomes 256. shrinkWrap does the finer work by pixel rows and columns.
void ilSmartImage::tightenBounds() {
    SmartImageLock hold;
    if (size.c == 1 && fill.data[0] != 0) {
        return;
    }
    if (dataBounds.isEmpty() || fixedBoundsOn != 0) {
        return;
    }
    // Spans of length 0 hold nothing yet, so the first page kept sets them. If no page is kept
    // they stay empty, and so do the new bounds.
    int32_t ax = 0, aw = 0, ay = 0, ah = 0, az = 0, ad = 0;
    const uint32_t value = fillWord();
    {
        SmartImagePageIterator pages(&pageMap, dataBounds.x, dataBounds.y, dataBounds.nx, dataBounds.ny, false, false);
        int32_t x, y;
        while (SmartImagePage** slot = pages.next(x, y)) {
            SmartImagePage::examineSlot(slot, nullptr);
            // A slot without a page is not known to hold the fill and therefore keeps its place in
            // the bounds.
            if (*slot != nullptr && (*slot)->state == Solid && solidIsFill(*slot, value, size.c))
                continue;
            spanUnion(ax, aw, x, 128);
            spanUnion(ay, ah, y, 128);
            spanUnion(az, ad, 0, 1);
        }
    }
    setBounds(ilTile::intersection(dataBounds, {ax, ay, az, aw, ah, ad}), true);
    if (dataBounds.isEmpty())
        setBounds(kEmpty, true);
}

namespace {

// Whether every pixel of the pages' rows (or columns) through one data row (or column), given as the
// line box, holds the fill value; a page that cannot be read counts as not holding it.
bool lineHoldsFill(SmartImagePageMap& map, const ilTile& line, bool column, uint32_t value, int32_t channels) {
    if (line.isEmpty()) {
        return true;
    }
    SmartImagePageIterator pages(&map, line.x, line.y, line.nx, line.ny, false, true);
    int32_t px, py;
    while (SmartImagePage** slot = pages.next(px, py)) {
        // The state and data are looked at only after the page has been realized for reading,
        // since one not in memory yet has no pixels to compare.
        SmartImagePage::realize(slot, SmartImagePage::Read);
        const SmartImagePage* page = *slot;
        if (page == nullptr) {
            return false;
        }
        if (page->state == Solid) {
            if (!solidIsFill(page, value, channels))
                return false;
        } else if (page->state == InMemory && page->data != nullptr) {
            // All 128 pixels of the page's line are compared, also those outside the bounds. A
            // leftover there that is not fill makes the line fail, so trimming relies on border
            // pixels being refilled, as setFill does.
            for (int32_t i = 0; i < 128; ++i) {
                // For the column x = 130 in the page at 128 the index is i * 128 + 2; for the row
                // y = 5 in the page at 0 it is 640 + i.
                const int32_t at = column ? i * 128 + (line.x - px) : (line.y - py) * 128 + i;
                const bool same = channels == 4 ? static_cast<const uint32_t*>(page->data)[at] == value
                                                : static_cast<const uint8_t*>(page->data)[at] == (value & 0xff);
                if (!same)
                    return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

// A column outside the data bounds leaves an empty line, which counts as holding the fill;
// rowHoldsFill treats rows the same way.
bool ilSmartImage::columnHoldsFill(int32_t x) {
    SmartImageLock hold;
    return lineHoldsFill(pageMap, ilTile::intersection({x, -32768, 0, 1, 65536, 1}, dataBounds), true,
                         fillWord(), size.c);
}

bool ilSmartImage::rowHoldsFill(int32_t y) {
    SmartImageLock hold;
    return lineHoldsFill(pageMap, ilTile::intersection({-32768, y, 0, 65536, 1, 1}, dataBounds), false,
                         fillWord(), size.c);
}

// Trims the bounds to the pixels that differ from the fill, first by pages and then line by line
// from each side. Fixed bounds are never trimmed, and a one-channel image with a non-zero fill
// only when force is set.
void ilSmartImage::shrinkWrap(bool force) {
    SmartImageLock hold;
    checkSignatures();
    validate();
    if (fixedBoundsOn != 0 || (size.c == 1 && fill.data[0] != 0 && !force)) {
        return;
    }
    // An image of nothing but fill ends with empty bounds, yet its size is 1 x 1 x 1, because a
    // size is never below 1 here.
    const auto emptyCase = [&] {
        dataBounds = kEmpty;
        pageMap.setBounds(0, 0, 0, 0, true);
        committedBounds = dataBounds;
        size = {1, 1, 1, size.c};
        mark(ilInputsBit);
    };
    ilTile previous;
    // One pass may not be enough: trimming columns can take a whole page out of the bounds whose
    // pixels had kept a row from passing. The loop ends when a pass leaves the box as it was.
    do {
        previous = dataBounds;
        if (dataBounds.isEmpty())
            return emptyCase();
        if (size.c != 1 || fill.data[0] == 0)
            tightenBounds();
        if (dataBounds.isEmpty())
            return emptyCase();
        // A reference and not a copy, because rowHoldsFill and columnHoldsFill cut their line with
        // dataBounds and must see each edge as soon as it moves.
        ilTile& b = dataBounds;
        while (b.ny > 0 && rowHoldsFill(b.y + b.ny - 1))
            --b.ny;
        if (b.ny <= 0)
            return emptyCase();
        while (b.nx > 0 && columnHoldsFill(b.x + b.nx - 1))
            --b.nx;
        if (b.nx <= 0)
            return emptyCase();
        while (b.ny > 0 && rowHoldsFill(b.y))
            ++b.y, --b.ny;
        if (b.ny <= 0)
            return emptyCase();
        while (b.nx > 0 && columnHoldsFill(b.x))
            ++b.x, --b.nx;
        if (b.nx <= 0)
            return emptyCase();
        // Map, committed bounds and size follow within the pass, so the next one, which may call
        // tightenBounds, starts from a consistent state.
        pageMap.setBounds(b.x, b.y, b.nx, b.ny, true);
        committedBounds = dataBounds;
        sizesFromBounds();
        mark(ilInputsBit);
    } while (!sameBox(previous, dataBounds));
}

void ilSmartImage::growToPages(int32_t margin) {
    validate();
    const int32_t x0 = floorToPage(dataBounds.x - margin), y0 = floorToPage(dataBounds.y - margin);
    // Adding 127 before rounding down rounds the far edge up. With x = 150, nx = 100 and margin
    // 30, the near edge 120 becomes 0 and the far edge 280 becomes 384.
    const int32_t x1 = floorToPage(dataBounds.x + dataBounds.nx + margin + 127);
    const int32_t y1 = floorToPage(dataBounds.y + dataBounds.ny + margin + 127);
    setBounds({x0, y0, 0, x1 - x0, y1 - y0, 1}, true);
    committedBounds = dataBounds;
}

// Fills the part of region outside the present bounds with the fill colour and keeps the pixels
// within them. Without a region nothing is filled, and the call at most reads in the pages.
void ilSmartImage::extendToRegion(const ilTile* region, bool realizeFirst) {
    ilTile d;
    getDataBounds(d);
    const ilTile b = region != nullptr ? ilTile::intersection(*region, d) : d;
    const ilTile r = region != nullptr ? *region : b;
    {
        SmartImageLock hold;
        // Done before the fill, while the pages to be kept are still seen under the old bounds.
        if (realizeFirst && !b.isEmpty()) {
            SmartImagePageIterator pages(&pageMap, b.x, b.y, b.nx, b.ny, false, false);
            int32_t x, y;
            while (SmartImagePage** slot = pages.next(x, y))
                SmartImagePage::realize(slot, SmartImagePage::Read);
        }
    }
    if (region != nullptr)
        fillTile(r.x, r.y, 0, r.nx, r.ny, 1, fill.data, nullptr, &b);
}

// ---- attributes ---------------------------------------------------------------------------------------------

void ilSmartImage::reset() {
    // Settles what other methods left pending. Tightening comes before the comparison with
    // committedBounds, so the tightened box is the one committed; fixed bounds override both, and
    // only then do the map and the size take the result.
    SmartImageLock hold;
    ilImage::reset();
    pageMap.setFillValue(fillWord());
    if (boundsStale) {
        tightenBounds();
        boundsStale = false;
    }
    if (!sameBox(dataBounds, committedBounds)) {
        dataBounds.nz = 1;
        committedBounds = dataBounds;
    }
    if (fixedBoundsOn != 0)
        dataBounds = committedBounds = fixedBounds;
    pageMap.setBounds(dataBounds.x, dataBounds.y, dataBounds.nx, dataBounds.ny, true);
    sizesFromBounds();
    status = 0;
}

// Changing the fill also has to change the pixels beyond the bounds in the edge pages. The word
// for the map is taken from the argument, because the image's own fill still has the old value at
// that point.
int32_t ilSmartImage::setFill(const ilPixel& pixel) {
    SmartImageLock hold;
    uint32_t value = 0;
    if (size.c == 4)
        std::memcpy(&value, pixel.data, 4);
    else
        value = pixel.data[0];
    pageMap.setFillValue(value);
    const int32_t result = ilImage::setFill(pixel);
    ilTile b;
    getDataBounds(b);
    if (b.isEmpty()) {
        return result;
    }
    // Bounds of 100 x 50 at the origin share their page with pixels 100 to 127 across and 50 to
    // 127 down. These still hold the old fill, so the aligned 128 x 128 box is filled with b left
    // out. Bounds on page edges have no such border.
    if (b.x % 128 != 0 || b.y % 128 != 0 || b.nx % 128 != 0 || b.ny % 128 != 0) {
        ilTile a = alignToPages(b);
        fillTile(a.x, a.y, 0, a.nx, a.ny, 1, pixel.data, nullptr, &b);
    }
    setBounds(b, true);
    return result;
}

// Does setFill's border work for the listed pages alone. It is enough only if every other border
// page already holds the current fill, which commitToSource checks through its memo.
void ilSmartImage::refillBorderPages(const std::vector<ilTile>& pages) {
    SmartImageLock hold;
    ilTile b;
    getDataBounds(b);
    if (b.isEmpty() || (b.x % 128 == 0 && b.y % 128 == 0 && b.nx % 128 == 0 && b.ny % 128 == 0)) {
        return;
    }
    // As setFill's one fill of the aligned box, which leaves the bounds as they were and not stale.
    const bool stale = boundsStale;
    const ilTile a = alignToPages(b);
    for (const ilTile& page : pages) {
        const ilTile part = ilTile::intersection(a, page);
        // A part wholly inside the bounds has no border pixels.
        if (part.isEmpty() || ilTile::contains(b, part))
            continue;
        if (holdsFillOutside(pageMap, part, b)) {
            ilTile box = part;  // touched as by the fill
            clampToAddressable(box.x, box.y, box.nx, box.ny);
            touchedBox = ilTile::unionBox(touchedBox, box);
        } else {
            boundsStale = stale;  // no tightening between the pages
            fillTile(part.x, part.y, 0, part.nx, part.ny, 1, fill.data, nullptr, &b);
        }
    }
    boundsStale = stale;
    setBounds(b, true);
}

// Crops the image from b to target looking only at the given pages. The caller must know that all
// others hold the fill outside target already, as they do after an earlier crop to the same box.
void ilSmartImage::shrinkOver(const ilTile& b, const ilTile& target, const std::vector<ilTile>& pages) {
    SmartImageLock hold;
    // As the fill of b outside target, which leaves the bounds not stale, followed by the crop.
    const bool stale = boundsStale;
    for (const ilTile& page : pages) {
        const ilTile part = ilTile::intersection(b, page);
        if (part.isEmpty() || ilTile::contains(target, part) || holdsFillOutside(pageMap, part, target))
            continue;
        boundsStale = stale;  // no tightening between the pages
        fillTile(part.x, part.y, 0, part.nx, part.ny, 1, fill.data, nullptr, &target);
    }
    boundsStale = stale;
    ilTile box = b;
    clampToAddressable(box.x, box.y, box.nx, box.ny);
    touchedBox = ilTile::unionBox(touchedBox, box);
    // Set directly and not through setBounds, which would pass the box to the whole map; cropPages
    // below is given the list of pages to look at.
    if (!sameBox(target, dataBounds)) {
        dataBounds = target;
        mark(ilInputsBit);
    }
    pageMap.cropPages(dataBounds.x, dataBounds.y, dataBounds.nx, dataBounds.ny, pages);
}

// Scopes nest by remembering the one open before. They must therefore end on the thread that
// opened them and in reverse order, as local variables do.
SmartImageFoldScope::SmartImageFoldScope() : outer(openFoldScope) {
    openFoldScope = this;
}

SmartImageFoldScope::~SmartImageFoldScope() {
    openFoldScope = outer;
}

// Searches the innermost scope only; a target remembered by an outer one is not found while this
// one is open.
SmartImageFoldScope::Target* SmartImageFoldScope::find(ilSmartImage* image) {
    if (openFoldScope == nullptr)
        return nullptr;
    for (Target& target : openFoldScope->targets) {
        if (target.image.get() == image)
            return &target;
    }
    return nullptr;
}

SmartImageFoldScope::Target* SmartImageFoldScope::add(ilSmartImage* image) {
    if (openFoldScope == nullptr)
        return nullptr;
    // The target holds the image through a RefPtr, so find's comparison of addresses cannot match
    // another image created later at the same place. The bounds start empty and are filled in at
    // the end of the commit.
    openFoldScope->targets.push_back(Target{om::RefPtr<ilSmartImage>(image), image->fill, {}, {}, false, {}, {}, {}});
    return &openFoldScope->targets.back();
}

// ---- one-pass fold of a chain -----------------------------------------------------------------------------

namespace {

// Whether a lies inside b in x and y; an empty box lies inside any, nothing non-empty inside an empty one.
bool chainBoxWithin(const ilTile& a, const ilTile& b) {
    if (a.nx <= 0 || a.ny <= 0)
        return true;
    if (b.nx <= 0 || b.ny <= 0)
        return false;
    // The edges are added in 64 bits, so a box near the end of the 32-bit range does not wrap
    // round.
    return a.x >= b.x && a.y >= b.y && int64_t{a.x} + a.nx <= int64_t{b.x} + b.nx &&
           int64_t{a.y} + a.ny <= int64_t{b.y} + b.ny;
}

// Whether the page at (px, py) and the box overlap, as the page map tests it.
bool chainPageMeets(int32_t px, int32_t py, const ilTile& box) {
    return box.nx > 0 && box.ny > 0 && int64_t{px} < int64_t{box.x} + box.nx && box.x < int64_t{px} + 128 &&
           int64_t{py} < int64_t{box.y} + box.ny && box.y < int64_t{py} + 128;
}

bool chainPageWithin(int32_t px, int32_t py, const ilTile& box) {
    return px >= box.x && py >= box.y && int64_t{px} + 128 <= int64_t{box.x} + box.nx &&
           int64_t{py} + 128 <= int64_t{box.y} + box.ny;
}

// Whether the image's only copy is the one given.
bool chainOnlyCopy(const ilSmartImage* image, const ilSmartImage* copy) {
    // Holes in the list are ignored. No copy at all, a different copy or the same one listed twice
    // all answer no.
    bool seen = false;
    for (const ilSmartImage* derived : image->derivedImages) {
        if (derived == nullptr)
            continue;
        if (derived != copy || seen)
            return false;
        seen = true;
    }
    return seen;
}

ilTile chainMapBounds(const SmartImagePageMap& map) {
    return {map.boundsX, map.boundsY, 0, map.boundsW, map.boundsH, 1};
}

// The data bounds agree with the map's, which clamping to the addressable square leaves as they are.
bool chainPlainBounds(ilSmartImage* image) {
    const ilTile& b = image->dataBounds;
    ilTile clamped = b;
    if (clampToAddressable(clamped.x, clamped.y, clamped.nx, clamped.ny) || b.z != 0 || b.nz != 1)
        return false;
    const SmartImagePageMap& map = image->pageMap;
    return b.x == map.boundsX && b.y == map.boundsY && b.nx == map.boundsW && b.ny == map.boundsH;
}

int64_t chainPageKey(int32_t x, int32_t y) {
    // Both halves pass through unsigned 32 bits, so a negative y does not spread its sign over x:
    // x = 128, y = -128 gives 0x00000080 above 0xFFFFFF80.
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y));
}

}  // namespace

// Starts a plan that gives the base the state a commit of each link in turn would give it. It
// changes nothing in the base, and on refusal leaves base null, so that check refuses too and
// apply does nothing.
bool SmartImageChainFold::begin(ilSmartImage* baseImage, const ilTile& target, ilSmartImage* first) {
    SmartImageLock hold;
    base = nullptr;
    planned.clear();
    index.clear();
    lastPages.clear();
    links.clear();
    touched = {0, 0, 0, 0, 0, 1};
    if (baseImage == nullptr || first == nullptr || baseImage->smartSignature != ilSmartImage::kValid)
        return false;
    SmartImageFoldScope::Target* memo = SmartImageFoldScope::find(baseImage);
    // The memo has to describe the base as it is now, since the plan builds on knowing which pages
    // the preceding commit put there.
    if (memo == nullptr || baseImage->fixedBoundsOn != 0 || baseImage->boundsStale || memo->fill.differs(baseImage->fill))
        return false;
    ilTile b;
    baseImage->currentBounds(b);
    SmartImagePageMap& map = baseImage->pageMap;
    if (!sameBox(memo->bounds, b) || !chainPlainBounds(baseImage) || !chainOnlyCopy(baseImage, first) ||
        map.fillSlot == nullptr || *map.fillSlot == nullptr || (*map.fillSlot)->untouched == 0)
        return false;
    baseSource = ilSmartImage::isSmartImage(baseImage->getSourceImage());
    if (baseImage->getSourceImage() != nullptr && baseSource == nullptr)
        return false;
    // Outside the bounds the predecessor was cropped to, every page the base holds but those that
    // predecessor put there must already hold the fill: the crops the one-by-one commits make of such
    // pages change no pixel, and none of them may be dropped by one (a base with a source keeps them).
    for (const ilTile& page : memo->assigned) {
        if (index.count(chainPageKey(page.x, page.y)) != 0)
            continue;
        index.emplace(chainPageKey(page.x, page.y), planned.size());
        // Step -1 stands for the commit before the first link. Such a page is still waiting for
        // its crop, which falls to link 0.
        planned.push_back({page.x, page.y, map.heldPage(page.x, page.y), -1});
    }
    for (SmartImagePageMap::Block* block = &map.firstBlock; block != nullptr; block = block->next) {
        for (int32_t i = block->usedFrom; i < block->usedTo; ++i) {
            const SmartImagePage* page = block->pageSlots[i];
            const int32_t px = block->x + (i / 16) * 128, py = block->y + (i % 16) * 128;
            // Pages that lie wholly inside the target are not altered by the crop and need no
            // test.
            if (page == nullptr || page == *map.fillSlot || index.count(chainPageKey(px, py)) != 0 ||
                chainPageWithin(px, py, target))
                continue;
            // An unwritten page would be made the base's own by such a crop, and read as written after.
            if (page->untouched != 0 || (baseSource == nullptr && !chainPageMeets(px, py, target)) ||
                !map.pageHoldsFill(page, px, py, {px, py, 0, 128, 128, 1}, target)) {
                planned.clear();
                index.clear();
                return false;
            }
        }
    }
    base = baseImage;
    below = baseImage;
    // From here on previousBounds follows the bounds of the last accepted link and baseBounds
    // those the base's map would have after each commit, while the real base stays as it is.
    previousBounds = target;
    baseBounds = chainMapBounds(map);
    return true;
}

// The commits one by one, page by page, without their crops: each commit takes the pages of its link's
// touched box that the link holds, or reads through to the base where it holds none. A page keeps the
// crop of the commit after the one that put it last; one read through while that crop is still due
// moves it to the next commit, as the one-by-one commit puts the uncropped page back.
void SmartImageChainFold::clearPending() {
    // The buffers stay: a run checks thousands of links, each putting a page or two.
    pending.link = nullptr;
    pending.grown = {0, 0, 0, 0, 0, 1};
    pending.pages.clear();
    pending.added.clear();
    pending.taken.clear();
}

// Works out what committing link would do and stores it in pending, without touching base or plan.
// The link must sit directly on the last one accepted, have next as its only copy, share the
// base's fill and channel count, and have bounds no smaller than its predecessor's.
bool SmartImageChainFold::check(ilSmartImage* link, ilSmartImage* next) {
    clearPending();
    if (base == nullptr || link == nullptr || next == nullptr || link->smartSignature != ilSmartImage::kValid ||
        link->getSourceImage() != below || next->getSourceImage() != link || link->fill.differs(base->fill) ||
        link->size.c != base->size.c || link->fixedBoundsOn != 0 || !chainPlainBounds(link) ||
        !chainBoxWithin(previousBounds, link->dataBounds) || !chainOnlyCopy(link, next))
        return false;
    SmartImageLock hold;
    SmartImagePageMap& map = base->pageMap;
    const int32_t step = static_cast<int32_t>(links.size());
    const ilTile linkBounds = chainMapBounds(link->pageMap);
    const ilTile& box = link->touchedBox;
    // A commit first crops the base to the link's bounds and then grows it by each page it puts,
    // so the running bounds start from the link's box.
    pending.grown = link->dataBounds;
    if (box.nx > 0 && box.ny > 0) {
        const int32_t left = std::max(box.x, -kAddressLimit), bottom = std::max(box.y, -kAddressLimit);
        const int64_t right = std::min<int64_t>(int64_t{box.x} + box.nx, kAddressLimit);
        const int64_t top = std::min<int64_t>(int64_t{box.y} + box.ny, kAddressLimit);
        // The counters are 64-bit so that the step past the last page cannot overflow.
        for (int64_t row = floorToPage(bottom); row < top; row += 128) {
            for (int64_t column = floorToPage(left); column < right; column += 128) {
                const auto x = static_cast<int32_t>(column), y = static_cast<int32_t>(row);
                if (!chainPageMeets(x, y, linkBounds))
                    continue;
                SmartImagePage* own = link->pageMap.heldPage(x, y);
                const auto found = index.find(chainPageKey(x, y));
                SmartImagePage* seen = own;
                if (own == nullptr) {
                    if (!chainPageMeets(x, y, link->sourceRegion) || !chainPageMeets(x, y, baseBounds))
                        continue;
                    // The link reads what the base would hold by then: a page already planned for
                    // this place if there is one, otherwise the page the base really holds.
                    seen = found != index.end() ? planned[found->second].page : map.heldPage(x, y);
                    if (seen == nullptr && baseSource != nullptr && chainPageMeets(x, y, base->sourceRegion)) {
                        // Read from the base's own source: the one-by-one commit would crop that page in the
                        // base later, which changes nothing only where it holds the fill outside.
                        seen = baseSource->pageMap.pageSeenAt(x, y);
                        if (seen != nullptr && seen->untouched == 0 && !chainPageWithin(x, y, link->dataBounds) &&
                            !map.pageHoldsFill(seen, x, y, {x, y, 0, 128, 128, 1}, link->dataBounds)) {
                            clearPending();
                            return false;
                        }
                    }
                }
                // The same pages are left out as in commitToSource: none there, or never written.
                if (seen == nullptr || seen->untouched != 0)
                    continue;
                const ilTile page{x, y, 0, 128, 128, 1};
                pending.pages.push_back(page);
                spanUnion(pending.grown.x, pending.grown.nx, page.x, page.nx);
                spanUnion(pending.grown.y, pending.grown.ny, page.y, page.ny);
                // The link's own page replaces the planned one and is due for the crop after this
                // step. A page read through moves to this step only if the preceding step put it;
                // one put earlier has had its crop and keeps its step.
                if (own != nullptr)
                    pending.added.push_back({page.x, page.y, own, step});
                else if (found != index.end() && planned[found->second].step == step - 1)
                    pending.taken.push_back(found->second);
            }
        }
    }
    // Set last, so after a refused check commit finds no link and does nothing.
    pending.link = link;
    return true;
}

void SmartImageChainFold::commit() {
    if (pending.link == nullptr) {
        return;
    }
    // The same number check gave the pending pages, because links grows only at the end of this
    // method.
    const int32_t step = static_cast<int32_t>(links.size());
    for (const size_t at : pending.taken)
        planned[at].step = step;
    for (const Planned& page : pending.added) {
        const auto found = index.find(chainPageKey(page.x, page.y));
        if (found != index.end()) {
            planned[found->second].page = page.page;
            planned[found->second].step = step;
        } else {
            index.emplace(chainPageKey(page.x, page.y), planned.size());
            planned.push_back(page);
        }
    }
    // The base's touched box takes in its bounds wherever a commit crops them.
    ilSmartImage* link = pending.link;
    // A one-by-one commit would fill the base outside the link's bounds and count its whole box as
    // touched; that is collected here for apply.
    if (!sameBox(baseBounds, link->dataBounds) && !ilTile::contains(link->dataBounds, baseBounds))
        touched = ilTile::unionBox(touched, baseBounds);
    baseBounds = pending.grown;
    // Only the latest link's pages are kept, because the final bounds and the memo depend on the
    // last commit alone.
    lastPages.swap(pending.pages);
    previousBounds = link->dataBounds;
    below = link;
    links.push_back(link);
    clearPending();
}

// Lets a caller test the growth rule of check beforehand. Equal boxes pass, and so does an empty
// from.
bool SmartImageChainFold::boundsGrow(const ilTile& from, const ilTile& to) {
    return chainBoxWithin(from, to);
}

// Writes the plan into the base: each place gets its final page once and at most one crop, however
// many links wrote there. The links must keep their bounds until then, since the crops read them.
void SmartImageChainFold::apply() {
    if (base == nullptr || links.empty()) {
        return;
    }
    SmartImageLock hold;
    SmartImagePageMap& map = base->pageMap;
    const int32_t last = static_cast<int32_t>(links.size()) - 1;
    for (const Planned& p : planned) {
        SmartImagePage** slot = map.pageAt(p.x, p.y, true);
        // The fill slot and the out-of-range slot do not belong to one page position, so no page
        // may be assigned to them.
        if (slot != map.fillSlot && slot != map.outOfRangeSlot && p.page != nullptr)
            SmartImagePage::assign(slot, p.page);
        // With three links, a page of step -1 is cropped to the bounds of link 0 and one of step 0
        // to those of link 1. A page of step 2 stays whole, as the last commit leaves it.
        if (p.step < last)
            map.cropPageTo(p.x, p.y, links[static_cast<size_t>(p.step + 1)]->dataBounds);
    }
    if (!touched.isEmpty())
        base->touchedBox = ilTile::unionBox(base->touchedBox, touched);
    // The last link's bounds first, then growth by its whole pages, in the order commitToSource
    // uses.
    base->setBounds(links.back()->dataBounds, true);
    for (const ilTile& page : lastPages) {
        base->growBounds(page);
        map.growBounds(page);
    }
    base->mark(ilInputsBit);
    if (SmartImageFoldScope::Target* memo = SmartImageFoldScope::find(base)) {
        // As after the last link's commit; a crop still to come takes the general path, which crops every page.
        memo->fill = base->fill;
        memo->assigned = lastPages;
        memo->cropped = false;
        memo->sinceCrop.clear();
        base->currentBounds(memo->bounds);
    }
    // The plan is used up: a second apply does nothing, and check refuses until begin succeeds
    // again.
    base = nullptr;
    planned.clear();
    index.clear();
}

int32_t ilSmartImage::reservedOperation(const ilTile& box) {
    SmartImageLock hold;
    validate();
    return ilImage::reservedOperation(box);
}
