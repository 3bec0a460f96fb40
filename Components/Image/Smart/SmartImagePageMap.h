#pragma once
// The table that finds the page holding any pixel of a smart image's plane (-102,400 to 102,400 in x and
// y): 128 x 128 pages grouped in blocks of 16 x 16 pages, a block existing only where a page was asked for.
// Pixels no page holds read as the fill value through a shared solid fill page. The map keeps the data
// bounds, creates missing pages lazily from its owner's source image, crops pages when the bounds shrink
// and lists the pages of a rectangle for bulk access. Every operation holds the smart-image lock.

#include <cstdint>
#include <vector>

#include "Image/Base/ImageTypes.h"

class ilImage;
class SmartImagePage;
class SmartImagePageMap;

constexpr int32_t kAddressLimit = 102400;

// v rounded down to a multiple of 128 (of 2,048), toward minus infinity.
constexpr int32_t floorToPage(int32_t v) {
    return static_cast<int32_t>(v & ~int32_t{127});
}
constexpr int32_t floorToBlock(int32_t v) {
    return static_cast<int32_t>(v & ~int32_t{2047});
}
// Widens the box outwards to page boundaries.
ilTile alignToPages(const ilTile& box);
// Clips the box to the square ±102,400 (a box wholly outside becomes empty at its edge); true when changed.
bool clampToAddressable(int32_t& x, int32_t& y, int32_t& w, int32_t& h);
// Makes the span [start, start + length) also cover [s, s + l) for l > 0; an empty span becomes it.
void spanUnion(int32_t& start, int32_t& length, int32_t s, int32_t l);

class SmartImagePageMap {
public:
    static constexpr uint32_t kValid = 0x504D4150u;  // "PMAP"
    static constexpr uint32_t kFreed = 0xDEAD504Du;

    // What the map asks of the image that contains it.
    class Owner {
    public:
        virtual ~Owner() = default;
        // The image pages are taken from (the one input the owner was made from), or null.
        virtual ilImage* pageSource() = 0;
        // The rectangle of the source pages are taken from.
        virtual ilTile pageSourceRegion() = 0;
        // The page map of image when it is a smart image, else null.
        virtual SmartImagePageMap* smartMapOf(ilImage* image) = 0;
        // The page at (x, y) is about to change: images that would still take it from this one get it
        // as it is now.
        virtual void pageChanging(int32_t, int32_t, SmartImagePage*) {}
        // Whether some image may still take pages from this one.
        virtual bool hasCopies() { return false; }
    };

    struct Block {
        int32_t x = 0, y = 0;
        Block* next = nullptr;
        Block* prev = nullptr;
        // Slots fill only through slotFor, so those outside [usedFrom, usedTo) of the slots it handed out
        // are empty: dropping the block passes them over.
        uint16_t usedFrom = 256, usedTo = 0;
        SmartImagePage* pageSlots[256] = {};

        bool covers(int32_t px, int32_t py) const { return px >= x && px < x + 2048 && py >= y && py < y + 2048; }
        SmartImagePage** slotFor(int32_t px, int32_t py) {
            const auto i = static_cast<uint16_t>(((px - x) / 128) * 16 + (py - y) / 128);
            usedFrom = i < usedFrom ? i : usedFrom;
            usedTo = i >= usedTo ? static_cast<uint16_t>(i + 1) : usedTo;
            return &pageSlots[i];
        }
        // The slot without handing it out: for lookups, which must not widen the range a release walks.
        SmartImagePage** slotAt(int32_t px, int32_t py) { return &pageSlots[((px - x) / 128) * 16 + (py - y) / 128]; }
    };

    SmartImagePageMap() = default;
    ~SmartImagePageMap();
    SmartImagePageMap(const SmartImagePageMap&) = delete;
    SmartImagePageMap& operator=(const SmartImagePageMap&) = delete;

    void init(int32_t channels, Owner* owner);
    void destroy();

    // The slot of the page at page-grid coordinates (multiples of 128). With create the slot is taken for
    // a write: the owner hears of the change first.
    SmartImagePage** pageAt(int32_t x, int32_t y, bool create);
    // Puts page into the empty slot at (x, y) when this map would take that page from its source there
    // (inside the bounds and the source region); a slot that holds a page keeps it.
    void takeUnreadPage(int32_t x, int32_t y, SmartImagePage* page);
    // The page inside the bounds a copy of this map would read at (x, y) when some map down the source
    // chain holds it already; null where one would have to be made. Creates nothing.
    SmartImagePage* pageSeenAt(int32_t x, int32_t y);
    // Whether every pixel of part (within the page at px, py) outside keep holds the fill value; false for
    // a page neither solid nor in memory.
    bool pageHoldsFill(const SmartImagePage* page, int32_t px, int32_t py, const ilTile& part, const ilTile& keep) const;
    uint32_t getPixel(int32_t x, int32_t y);
    void setPixel(int32_t x, int32_t y, uint32_t value);
    void growBounds(const ilTile& rect);
    void setBounds(int32_t x, int32_t y, int32_t w, int32_t h, bool keepPages);
    // New bounds as setBounds without keeping pages, cropping only the listed pages (128 x 128 boxes): for
    // a caller that knows every other page already holds the fill outside the new bounds.
    void cropPages(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<ilTile>& pages);
    // The page at (x, y) cropped as by new bounds keep, whatever the map's bounds: pixels outside keep take
    // the fill value, a page wholly outside it goes when the owner has no source.
    void cropPageTo(int32_t px, int32_t py, const ilTile& keep);
    // The page the map itself holds at page-grid position (x, y), or null; reads nothing from the source.
    SmartImagePage* heldPage(int32_t x, int32_t y);
    void setFillValue(uint32_t value);
    void setFillFromImage(ilImage* image);
    void unlinkBlock(Block* block);

    uint32_t signature = 0, signature2 = 0;
    int32_t boundsX = 0, boundsY = 0, boundsW = 0, boundsH = 0;
    int32_t fillValue = -1;
    SmartImagePage** fillSlot = nullptr;  // ownFill while the map is valid
    SmartImagePage** outOfRangeSlot = nullptr;
    Block* lastBlock = nullptr;
    int32_t lastPageX = 0, lastPageY = 0;
    SmartImagePage** lastPageSlot = nullptr;
    // Held in the map, not on the heap: every copy an undo step makes has one, and dropping a long history
    // would free one more small block per step.
    SmartImagePage* ownFill = nullptr;
    Block firstBlock;
    uint8_t channels = 4;
    uint8_t pixelShift = 2;
    Owner* owner = nullptr;

private:
    bool valid() const;
    Block* blockFor(int32_t x, int32_t y);
    // The map whose pageAt answers a copy of this map at (x, y): this one, or down its source chain the
    // first that holds a page there, has it outside its bounds or has no smart source to take it from.
    SmartImagePageMap* answeringMap(int32_t x, int32_t y);
    // That map's slot, the page made there when it has none yet.
    SmartImagePage** sharedSlot(int32_t x, int32_t y);
    // The slot at (x, y) when a block covers it, else null; creates nothing. Only a slot that holds a page
    // may be written through it.
    SmartImagePage** existingSlot(int32_t x, int32_t y);
    void changing(int32_t x, int32_t y, SmartImagePage** slot);
    void createFromSource(SmartImagePage** slot, ilImage* source, int32_t x, int32_t y);
    void cropBlock(Block& block);
    void cropSlot(SmartImagePage** slot, int32_t x, int32_t y, bool hasSource);
    void cropSlotTo(SmartImagePage** slot, int32_t x, int32_t y, bool hasSource, const ilTile& keep);
    static void releaseBlock(Block& block, uint32_t tag);
};

// The pages of a rectangle, each held in use until the next call or the iterator's end; sorted on request
// so that pages in memory come first and swapped pages follow in swap-file order.
class SmartImagePageIterator {
public:
    SmartImagePageIterator(SmartImagePageMap* map, int32_t x, int32_t y, int32_t w, int32_t h, bool forWrite,
                           bool sort);
    ~SmartImagePageIterator();
    SmartImagePageIterator(const SmartImagePageIterator&) = delete;
    SmartImagePageIterator& operator=(const SmartImagePageIterator&) = delete;

    // The next page's slot with its page-grid position; null at the end.
    SmartImagePage** next(int32_t& x, int32_t& y);
    int32_t count() const { return count_; }

    struct Item {
        int32_t x, y;
        SmartImagePage** slot;
        bool inUse;
    };

private:
    Item* items_ = nullptr;
    int32_t count_ = 0;
    int32_t position_ = 0;
    int32_t previous_ = -1;
};
