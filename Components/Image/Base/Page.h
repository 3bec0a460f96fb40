#pragma once
// Pages of images: blocks of an image's page size whose pixels lie contiguously in memory, handed out by
// getPages and taken back by freePages; the request record those two exchange; the iterator over the pages
// covering a region; and the page set of newPageSet.

#include <cstdint>

#include "Image/Base/ImageTypes.h"

class ilImage;

// One page handed out by an image: the origin of its first pixel and first channel, and its pixels (not
// owned). The data is handed out only while the page is alive.
class ilPage : public ilXYZCstruct<int32_t> {
public:
    static constexpr uint32_t kAlive = 0xFACE1234u;
    static constexpr uint32_t kDead = 0xDEADFACEu;

    ilPage(int32_t x, int32_t y, int32_t z, int32_t c, void* data = nullptr);
    ilPage(const ilPage&) = delete;
    ilPage& operator=(const ilPage&) = delete;
    virtual ~ilPage();

    // The pixels, null once the signature no longer holds the alive constant.
    void* data() const { return signature == kAlive ? pageData : nullptr; }

    uint32_t signature = kAlive;
    void* pageData = nullptr;
};

// A page that owns its pixel buffer (omMalloc); pageData is null when the buffer could not be had.
class ilImagePage : public ilPage {
public:
    ilImagePage(int32_t x, int32_t y, int32_t z, int32_t c, int64_t bytes);
    ~ilImagePage() override;
};

// What getPages and freePages exchange: the origin and first channel asked for, the status of the request
// and the page handed out.
struct ilPageRequest {
    int32_t x = 0, y = 0, z = 0, c = 0;
    int32_t status = 0;
    int32_t reserved = 0;
    ilPage* page = nullptr;
};

// Walks the pages of size (px, py, pz, pc) that cover a region, x fastest, then y, z and channel groups.
class ilPageIterator {
public:
    // selection (optional) picks channels by its first channel and count, or by its channel list.
    ilPageIterator(const ilTile& region, int32_t px, int32_t py, int32_t pz, int32_t pc, int32_t channelCount,
                   const ilPixelLayout* selection, bool aligned);

    void setBorder(int32_t bx, int32_t by, int32_t bz, bool keepEnd);
    // Advances to the next page; false when there is none.
    bool next();
    int32_t pageCount();

    // The current page: origin and extents (readable as an ilTile), and its first channel.
    int32_t x = 0, y = 0, z = 0;
    int32_t px, py, pz;
    int32_t channel = 0;

private:
    void setup();
    bool groupHoldsChannel(int32_t group) const;
    bool moveToGroup(int32_t from);

    int32_t firstX = 0, firstY = 0, firstZ = 0;
    int32_t channelStart = 0;
    int32_t endX = 0, endY = 0, endZ = 0;
    int32_t walkEndX = 0, walkEndY = 0, walkEndZ = 0;
    int32_t channelEnd = 0;
    int32_t pc;
    int32_t listCount = 0;
    const int32_t* channelList = nullptr;
    int32_t strideX = 0, strideY = 0, strideZ = 0;
    int32_t borderX = 0, borderY = 0, borderZ = 0;
    int32_t startX, startY, startZ;
    bool keepEnd = true;
    bool aligned;
    bool setupPending = true;
    bool empty = false;
    int32_t pages = 0;
};

// The pages of newPageSet: one record per page in walk order, filled by the image's getPages. Deleting the
// set frees its pages (when the call succeeded) and releases the image.
struct ilPageSet {
    ilPageSet(ilImage* image, int32_t count);
    ~ilPageSet();
    ilPageSet(const ilPageSet&) = delete;
    ilPageSet& operator=(const ilPageSet&) = delete;

    ilImage* image;
    ilPageRequest* records;
    int32_t count;
    int32_t status = 0;
};
