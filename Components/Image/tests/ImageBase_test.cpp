// The image base: change marking and lazy validation through the graph, inputs, attribute setters,
// regions, single pixels, pages and page iteration.

#include <gtest/gtest.h>

#include <vector>

#include "Base/ReferenceCount.h"
#include "Image/Memory/ConstImg.h"
#include "Image/Base/Image.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Base/Page.h"

namespace {

// An image that counts its resets and change notifications.
class Probe : public ilImage {
public:
    // Up to one input, unsigned 8-bit interleaved. The mask is OR-ed in, so whatever the base
    // class already allows stays settable. It does not contain 0x20000, which the first test
    // relies on to get a refusal.
    Probe() {
        maxInputs = 1;
        settableMask |= 0x7ec;
        dataType = ilUChar;
        order = ilInterleaved;
    }
    // Reports success without writing to the buffer, so the pixel contents of a Probe's pages mean
    // nothing; the tests check only its bookkeeping.
    int32_t getTile(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void*, int32_t, int32_t, int32_t,
                    int32_t, int32_t, int32_t, const ilPixelLayout*) override {
        return 0;
    }
    int32_t setTile(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const void*, int32_t, int32_t, int32_t,
                    int32_t, int32_t, int32_t, const ilPixelLayout*) override {
        return 0;
    }
    // Counts calls only and does not forward to the base class.
    void changed(uint32_t) override { ++changes; }
    void reset() override {
        ++resets;
        insideStatus = validate();  // from inside reset: answers at once
        setPageGeometry(128, 128, 1, 0);
        ilImage::reset();
    }
    int resets = 0;
    int changes = 0;
    // Starts at -1 so that a later 0 proves reset() ran and the nested validate() returned
    // success.
    int32_t insideStatus = -1;
};

TEST(ImageBase, ValidationIsLazyAndRunsOncePerChange) {
    om::RefPtr<Probe> a(new Probe);
    om::RefPtr<Probe> b(new Probe);
    EXPECT_EQ(a->mark(0), 0);
    // Marking with no bits still leaves the image pending.
    EXPECT_EQ(a->getPendingMask(), 0x1u);
    EXPECT_EQ(a->mark(0x20000), ilStatusUnsupported);  // the border is not settable here
    EXPECT_EQ(a->getUserSetMask(), 0u);

    // The first getWidth() runs the pending validation, and the second finds nothing pending,
    // hence one reset for two calls.
    a->getWidth();
    a->getWidth();
    EXPECT_EQ(a->resets, 1);
    EXPECT_EQ(a->insideStatus, 0);
    // The in-progress flag lives in the settable mask and must be gone once validation has ended.
    EXPECT_EQ(a->getSettableMask() & ilValidating, 0u);

    ASSERT_EQ(b->setInput(a.get(), 0), 0);
    EXPECT_EQ(a->outputCount(), 1);
    EXPECT_EQ(b->setInput(a.get(), 0), 0);  // the same input again changes nothing
    // Probe sets maxInputs to 1, so index 0 is the only valid slot.
    EXPECT_EQ(b->setInput(a.get(), 1), ilStatusNoSuchInput);
    b->validate();
    EXPECT_EQ(b->getDepth(), 1);
    EXPECT_EQ(b->resets, 1);

    // Two changes of A before B validates: A's changed() once, B told once.
    const int bChanges = b->changes;
    // The first setter leaves A pending, so the second adds no further notification. The count of
    // 1 is A's total since construction: the earlier mark(0) on the not yet validated image did
    // not call changed() either.
    EXPECT_EQ(a->setSizeX(7), 0);
    EXPECT_EQ(a->setSizeY(9), 0);
    EXPECT_EQ(a->changes, 1);
    EXPECT_EQ(b->changes, bChanges + 1);
    EXPECT_NE(b->getPendingMask(), 0u);
    b->validate();  // validates A first
    EXPECT_EQ(a->resets, 2);
    EXPECT_EQ(b->resets, 2);

    // An equal value only becomes user-set; an equal fill does not even that.
    EXPECT_EQ(a->setSizeX(7), 0);
    EXPECT_EQ(a->getPendingMask(), 0u);
    EXPECT_NE(a->getUserSetMask() & ilSizeXBit, 0u);
    EXPECT_EQ(a->setFill(a->fill), 0);
    EXPECT_EQ(a->getUserSetMask() & ilFillBit, 0u);

    // B is not among its own inputs, so there is nothing to remove.
    EXPECT_EQ(b->removeInput(b.get()), ilStatusNoSuchInput);
    EXPECT_EQ(b->removeInput(a.get()), 0);
    EXPECT_EQ(a->outputCount(), 0);
    // Only the RefPtr still holds A once the link is gone.
    EXPECT_EQ(a->refCount, 1);
}

TEST(ImageBase, SizesRegionsAndFillDefaults) {
    om::RefPtr<Probe> image(new Probe);
    image->setSizeXY(100, 50);
    // This orientation swaps the axes: a stored size of 100 by 50 reads as width 50 and height
    // 100.
    image->setOrientation(ilLeftUpper);
    EXPECT_EQ(image->getWidth(), 50);
    EXPECT_EQ(image->getHeight(), 100);

    om::RefPtr<Probe> square(new Probe);
    square->setSizeXY(10, 10);
    int32_t x = -5, y = 0, z = 0, nx = 20, ny = 10, nz = 1;
    // The region is passed by reference and rewritten in place. Columns -5 to 14 cut to a 10-wide
    // image leave 0 to 9, so x becomes 0 and nx 10.
    EXPECT_EQ(square->clipRegion(x, y, z, nx, ny, nz, false), ilStatusClipped);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(nx, 10);
    // Only x and nx are set again; the other values carry over from the first call. Columns 2 to 4
    // lie inside, so nothing is cut and the status is 0.
    x = 2, nx = 3;
    EXPECT_EQ(square->clipRegion(x, y, z, nx, ny, nz, false), 0);
    EXPECT_EQ(nx, 3);

    // The fill of the image's type but fewer channels repeats its last channel; an unset fill becomes the
    // per-channel minimum.
    om::RefPtr<Probe> partial(new Probe);
    partial->setChannelCount(4);
    const uint8_t two[2] = {5, 6};
    partial->setFill(ilPixel(ilUChar, 2, two));
    partial->validate();
    EXPECT_EQ(partial->fill.count, 2);  // user-set: left alone
    om::RefPtr<Probe> derived(new Probe);
    derived->setChannelCount(4);
    // Writing the field directly bypasses setFill(), so the fill does not count as user-set and
    // validation may widen it: {5, 6} becomes {5, 6, 6, 6}.
    derived->fill.set(ilUChar, 2, two);
    derived->validate();
    EXPECT_EQ(derived->fill.count, 4);
    EXPECT_EQ(derived->fill.data[3], 6);
    om::RefPtr<Probe> unset(new Probe);
    unset->setChannelCount(3);
    unset->validate();
    EXPECT_EQ(unset->fill.type, ilUChar);
    EXPECT_EQ(unset->fill.count, 3);
}

TEST(ImageBase, PixelsReadInTheirOwnTermsAndPagesOutsideGiveNothing) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(4, 4, 1, 1, ilUShort, ilInterleaved));
    ASSERT_EQ(image->validate(), 0);
    ilPixel value(ilUShort, 1, nullptr);
    value.setChannel(0x1234, 0);
    ASSERT_EQ(image->setPixel(1, 2, 0, value), 0);
    ilPixel defaults;  // unsigned 8-bit, four channels, whatever the image's type
    ASSERT_EQ(image->getPixel(1, 2, 0, defaults), 0);
    EXPECT_EQ(defaults.type, ilUChar);
    // Conversion to 8 bits keeps the low byte: 0x1234 gives 0x34, neither scaled nor clamped.
    EXPECT_EQ(defaults.data[0], 0x34);
    // With no type and no channels given, the pixel takes both from the image.
    ilPixel own(ilNoDataType, 0, nullptr);
    ASSERT_EQ(image->getPixel(1, 2, 0, own), 0);
    EXPECT_EQ(own.type, ilUShort);
    EXPECT_EQ(own.count, 1);
    EXPECT_EQ(own.channelValue(0), 0x1234);
    ilPixel outside(ilNoDataType, 0, nullptr);
    ASSERT_EQ(image->getPixel(10, 10, 0, outside), 0);
    EXPECT_EQ(outside.channelValue(0), 0);  // the fill value

    int32_t status = -1;
    // A page outside the image is not an error: the status is 0 and the pointer null, so callers
    // must test the pointer as well.
    EXPECT_EQ(image->getPage(-1, 0, 0, 0, &status, 0), nullptr);
    EXPECT_EQ(status, 0);
    image->freePage(nullptr);

    ilPage page(0, 0, 0, 0, image->pixelData);
    EXPECT_NE(page.data(), nullptr);
    // data() checks the signature, so a page marked dead no longer hands out its memory.
    page.signature = ilPage::kDead;
    EXPECT_EQ(page.data(), nullptr);
}

TEST(ImageBase, BasePagesAreFilledByGetTile) {
    const uint8_t value = 42;
    om::RefPtr<ilConstImg> constant(new ilConstImg(ilPixel(ilUChar, 1, &value)));
    int32_t status = -1;
    ilPage* page = constant->getPage(0, 0, 0, 0, &status, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(status, 0);
    ilXYZCstruct<int32_t> pageSize;
    // The return value is the page size in bytes: 128 * 128 pixels of one 8-bit channel.
    EXPECT_EQ(constant->getPageSize(pageSize, 0), 128 * 128);
    const auto* bytes = static_cast<const uint8_t*>(page->data());
    EXPECT_EQ(bytes[0], 42);
    EXPECT_EQ(bytes[128 * 128 - 1], 42);
    constant->freePage(page);
}

TEST(PageIterator, WalksEveryPageOnceInOrder) {
    struct Case {
        ilTile region;
        bool aligned;
        std::vector<std::vector<int32_t>> origins;  // x, y
    };
    // Unaligned walks start on the page grid, rounding down: x -10 belongs to the page at -128.
    // Aligned walks start at the region's own corner, so 20 by 10 at (-10, 5) fits in one page. An
    // empty region gives no pages.
    const Case cases[] = {
        {{0, 0, 0, 300, 200, 1}, false, {{0, 0}, {128, 0}, {256, 0}, {0, 128}, {128, 128}, {256, 128}}},
        {{-10, 0, 0, 20, 10, 1}, false, {{-128, 0}, {0, 0}}},
        {{-10, 5, 0, 20, 10, 1}, true, {{-10, 5}}},
        {{0, 0, 0, 0, 10, 1}, false, {}},
    };
    for (const Case& c : cases) {
        ilPageIterator walk(c.region, 128, 128, 1, 1, 1, nullptr, c.aligned);
        std::vector<std::vector<int32_t>> seen;
        // next() must succeed before the position is read, including for the first page.
        while (walk.next())
            seen.push_back({walk.x, walk.y});
        EXPECT_EQ(seen, c.origins);
        EXPECT_EQ(walk.pageCount(), static_cast<int32_t>(c.origins.size()));
    }
    // Channel groups: {5, 1} with four channels a page walks groups 0 and 4; {-1, 2} only group 0;
    // {1, 9} skips the empty group 4 and counts only what it walks.
    struct Groups {
        std::vector<int32_t> list;
        std::vector<int32_t> groups;
    };
    for (const Groups& g : {Groups{{5, 1}, {0, 4}}, Groups{{-1, 2}, {0}}, Groups{{1, 9}, {0, 8}}}) {
        ilPixelLayout selection;
        ilPixelLayout::init(selection, ilUChar, ilInterleaved, static_cast<int32_t>(g.list.size()), g.list.data(), 0,
                            0, 0);
        // Twelve channels at four a page give groups starting at 0, 4 and 8. Channel 9 falls in
        // group 8, and the order of the list does not affect the order of the walk.
        ilPageIterator walk({0, 0, 0, 10, 10, 1}, 128, 128, 1, 4, 12, &selection, false);
        std::vector<int32_t> groups;
        while (walk.next())
            groups.push_back(walk.channel);
        EXPECT_EQ(groups, g.groups);
        EXPECT_EQ(walk.pageCount(), static_cast<int32_t>(g.groups.size()));
    }
}

TEST(PageIterator, OddSizesAreCoveredExactlyOnce) {
    // The first region spans x -37 to 263 and y 5 to 133, so it needs four page columns (-128, 0,
    // 128, 256) and two rows.
    for (const ilTile region : {ilTile{-37, 5, 0, 301, 129, 1}, ilTile{1, -1, 0, 127, 257, 1}, ilTile{0, 0, 0, 1, 1, 1}}) {
        ilPageIterator walk(region, 128, 128, 1, 1, 1, nullptr, false);
        std::vector<int> covered(static_cast<size_t>(region.nx) * region.ny, 0);
        while (walk.next()) {
            for (int32_t y = walk.y; y < walk.y + walk.py; ++y) {
                for (int32_t x = walk.x; x < walk.x + walk.px; ++x) {
                    // Pages on the grid can stick out of the region, and those pixels have no
                    // counter.
                    if (x >= region.x && x < region.x + region.nx && y >= region.y && y < region.y + region.ny)
                        ++covered[static_cast<size_t>((y - region.y) * region.nx + (x - region.x))];
                }
            }
        }
        // A 0 would be a gap between pages, a 2 an overlap.
        for (int n : covered)
            ASSERT_EQ(n, 1);
    }
}

TEST(PageIterator, PageSetsHoldOneRecordPerPage) {
    om::RefPtr<Probe> image(new Probe);
    image->setSizeXY(300, 200);
    image->setChannelCount(4);
    // Columns -50 to 449 are clipped to 0 to 299, and ten rows fit in one row of pages. The caller
    // deletes the set.
    ilPageSet* set = image->newPageSet(-50, 0, 0, 500, 10, 1, nullptr, 0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->count, 3);  // clipped to the image: pages at x 0, 128, 256
    EXPECT_EQ(set->status, 0);
    EXPECT_EQ(set->records[2].x, 256);
    EXPECT_NE(set->records[0].page, nullptr);
    delete set;
}

}  // namespace
