#pragma once
// The paged image of the painting engine (kind 100): layer pixels, masks and stroke buffers. One or four
// unsigned-byte channels in 128 x 128 pages found through the embedded page map and kept in memory or in
// the swap file by the page cache. The image is an unbounded plane (±102,400) whose pixels are the fill
// value outside its data bounds, which grow with every write and can be shrunk back around the pixels
// that differ from the fill value. A copy of another smart image shares its pages (copy-on-write) or
// loads them on demand; the source lists the images derived from it. Every operation holds the
// smart-image lock. Tile calls take layouts of any orientation; the pages hold pixels lower-left.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Base/InlineVector.h"
#include "Base/ReferenceCount.h"
#include "Image/Base/KVDImage.h"
#include "Image/Smart/SmartImagePageMap.h"

struct SmartImageResampleState;
class ilKVMemoryImg;
namespace omLinear {
struct Point2f;
}

class ilSmartImage : public ilKVDImage, public SmartImagePageMap::Owner {
public:
    static constexpr uint32_t kValid = 0x534D4154u;  // "SMAT"
    static constexpr uint32_t kFreed = 0xDEAD534Du;

    // An empty image whose fill value and channel count (1 or 4) come from the fill pixel.
    explicit ilSmartImage(const ilPixel& fill);
    // A copy of image (null: an empty four-channel image of fill 0). The two options are not supported:
    // non-zero values set the fault flag.
    explicit ilSmartImage(ilImage* image, int32_t a = 0, int32_t b = 0);
    ~ilSmartImage() override;

    const ilTypeRecord* typeRecord() const override;
    static const ilTypeRecord smartRecord;
    const char* className() const override { return "ilSmartImage"; }

    // The image when it is a smart image (kind 100, or by class name when the old identification is on).
    static ilSmartImage* isSmartImage(ilImage* image);
    static int32_t liveCount();

    // ---- source and derived images -----------------------------------------------------------------------
    ilImage* getSourceImage() override;
    // Replaces the source; null detaches.
    void setSourceImage(ilImage* image) override;
    // Pushes the touched pages into the source: shared into a smart source, copied into another image.
    int32_t commitToSource() override;
    void addDerivedImage(ilSmartImage* image);
    void removeDerivedImage(ilSmartImage* image);
    void detachDerivedImage(ilSmartImage* image);
    void realizeAllPages();
    // Once this image's writer is done: each page the source shows where this image holds a changed copy
    // of its own keeps only the pixels that differ from that copy (SmartImagePage::patchOver), so that a
    // chain of undo steps holds about what each step changed. What every image shows stays as it is.
    // Answers the number of pages patched.
    int32_t patchSourcePages();

    // ---- data bounds -------------------------------------------------------------------------------------
    ilTile getDataBounds(ilTile& out) override;
    ilTile currentBounds(ilTile& out);
    void setBounds(const ilTile& box, bool keepPages);
    void growBounds(const ilTile& region);
    void clipToFixedBounds(const ilTile& region);
    void markBoundsStale();
    void tightenBounds();
    void shrinkWrap(bool force);
    void growToPages(int32_t margin);
    void extendToRegion(const ilTile* region, bool realizeFirst);
    bool columnHoldsFill(int32_t x);
    bool rowHoldsFill(int32_t y);
    // The automatic growth of the data bounds. Set (the default), writes and pages handed out beyond the
    // data bounds grow them. Cleared, the bounds are held where they are (pinned as fixedBounds): what
    // lands outside them is dropped, and shrinkWrap leaves them. Setting it again releases the pin.
    void setAutoGrow(bool on);
    bool autoGrows() const { return fixedBoundsOn == 0; }

    // ---- attributes and pixels ---------------------------------------------------------------------------
    int32_t setFill(const ilPixel& pixel) override;
    int32_t reservedOperation(const ilTile& box) override;
    int32_t getTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, void* buffer,
                    int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                    const ilPixelLayout* layout) override;
    int32_t setTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, const void* buffer,
                    int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                    const ilPixelLayout* layout) override;
    int32_t copyTileCfg(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, ilImage* other,
                        int32_t ox, int32_t oy, int32_t oz, const ilPixelLayout* layout,
                        int32_t direction) override;
    int32_t fillTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, const void* value,
                     const ilPixelLayout* layout, const ilTile* exclude) override;
    // Whole pages handed out locked for direct access (bit 0x200 of flags: for writing) and taken back.
    int32_t getPages(ilPageRequest* requests, int32_t flags, int32_t count) override;
    void freePages(ilPageRequest* requests, int32_t count) override;
    bool allPagesSolid(const ilTile& region, bool skipExamine);
    // The page holding (x, y) handed to write, which must set every one of its 128 x 128 pixels (the old
    // ones are not kept): the image ends as after a setTile of the whole page, but for the bounds, which
    // only grow. False, write not called, where no page can be had.
    bool overwritePage(int32_t x, int32_t y, const std::function<void(void*)>& write);
    void normalizePremultiplication();
    static om::RefPtr<ilSmartImage> duplicateAsSmartImage(ilImage* image);

    // ---- uniform pages (SmartImageSolidPages.cpp) --------------------------------------------------------
    // Whether the page holding (x, y) is solid, with its value; false for a page in any other state. Outside
    // the data bounds the answer is the fill value.
    bool solidPageValue(int32_t x, int32_t y, uint32_t& value);
    // The page holding (x, y) becomes solid of value, exactly as a write of every pixel of it would leave it
    // (bounds grown and held as for a page handed out for writing); false where no page can be.
    bool setSolidPage(int32_t x, int32_t y, uint32_t value);

    // ---- transformed drawing (SmartImageTransform.cpp) ---------------------------------------------------
    // Scale, then rotation in degrees about an origin in source coordinates; filters for enlarging and
    // for reducing (1 bilinear, 2 bicubic, 3 the widened cubic, anything else nearest).
    void setResampleScale(float sx, float sy);
    void setTransform(float sx, float sy, float angle, float originX, float originY);
    void resampleScale(float& sx, float& sy);
    void setMagnifyFilter(int32_t kind);
    void setMinifyFilter(int32_t kind);
    // Where a source rectangle lands, in whole pixels.
    void transformedBounds(float x, float y, float w, float h, int32_t& outX, int32_t& outY, int32_t& outW,
                           int32_t& outH);
    // The inverse and the forward transform of one point, in place.
    void mapToSource(float& x, float& y);
    void mapFromSource(float& x, float& y);
    // The source rectangle drawn transformed into target (its pixels from proxy when given), relative to
    // the transformed box; 17 without a target.
    int32_t transformInto(int32_t x, int32_t y, int32_t w, int32_t h, ilImage* target, int32_t targetWidth,
                          int32_t targetHeight, ilSmartImage* proxy, const omLinear::Point2f* clipPoints,
                          int32_t clipCount, float reductionFactor, bool debugDraw);
    // The whole data bounds (moved by offset) transformed and moved by translation, clipped to destRect;
    // drawn relative to originX, originY, which receive the rounded minimum of the drawn points.
    int32_t transformWholeInto(ilImage* target, const ilTile& destRect, float offsetX, float offsetY,
                               float translationX, float translationY, int32_t& originX, int32_t& originY,
                               ilSmartImage* proxy, float reductionFactor, bool debugDraw);
    // Into a caller's buffer of bufferWidth x bufferHeight packed pixels of this image's channel count,
    // rows upward; 17 without a buffer.
    int32_t renderToBuffer(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer, int32_t bufferWidth,
                           int32_t bufferHeight);
    // A reduced copy of the whole image in the in-memory target's pixels.
    void renderThumbnail(ilKVMemoryImg* target);

    uint32_t smartSignature = kValid;
    int32_t smartSerial = 0;
    SmartImagePageMap pageMap;
    ilTile dataBounds{0, 0, 0, 0, 0, 1};
    ilTile committedBounds{0, 0, 0, 0, 0, 1};
    ilTile sourceRegion{0, 0, 0, 0, 0, 1};
    bool boundsStale = false;
    ilTile fixedBounds{0, 0, 0, 0, 0, 1};
    int32_t fixedBoundsOn = 0;
    InlineVector<ilSmartImage*, 1> derivedImages;
    ilTile touchedBox{0, 0, 0, 0, 0, 1};
    // Made by the first transformed drawing.
    std::unique_ptr<SmartImageResampleState, void (*)(SmartImageResampleState*)> resampleState{nullptr, nullptr};

protected:
    void reset() override;

    // The page map's owner.
    ilImage* pageSource() override;
    ilTile pageSourceRegion() override { return sourceRegion; }
    SmartImagePageMap* smartMapOf(ilImage* image) override;
    void pageChanging(int32_t x, int32_t y, SmartImagePage* page) override;
    bool hasCopies() override;

private:
    void init(ilImage* source, const ilPixel& fill);
    bool checkSignatures();
    void sizesFromBounds();
    uint32_t fillWord() const;
    // The layout for calls on other: this image's own, with the caller's channel selection; null when
    // other matches this image and the caller gave none.
    const ilPixelLayout* otherLayout(ilImage* other, const ilPixelLayout* layout, ilPixelLayout& storage) const;
    // setFill's refill of the border pages outside the bounds, for the given pages only.
    void refillBorderPages(const std::vector<ilTile>& pages);
    // commitToSource's fill of bounds b outside target and crop to target, for the given pages only.
    void shrinkOver(const ilTile& b, const ilTile& target, const std::vector<ilTile>& pages);
};

// While one is open on a thread, a commitToSource into a smart image that an earlier commit of the same
// scope left with the same fill and bounds refills the border outside the bounds only in the pages that
// earlier commit put there: the other border pages still hold the fill from before. Folding a long chain
// of images into one (dropping an undo history) then costs the pages each image wrote, not every border
// page of the target each time. Only commits may write the targets while the scope is open.
class SmartImageFoldScope {
public:
    SmartImageFoldScope();
    ~SmartImageFoldScope();
    SmartImageFoldScope(const SmartImageFoldScope&) = delete;
    SmartImageFoldScope& operator=(const SmartImageFoldScope&) = delete;

private:
    friend class ilSmartImage;
    friend class SmartImageChainFold;
    struct Target {
        om::RefPtr<ilSmartImage> image;
        ilPixel fill;
        ilTile bounds;
        std::vector<ilTile> assigned;  // pages the last commit put into the image
        // Set once a commit of the scope has cropped the image to bounds croppedTo with fill cropFill: every
        // page holds that fill outside them, but the pages put into the image since (sinceCrop).
        bool cropped = false;
        ilTile croppedTo{0, 0, 0, 0, 0, 1};
        ilPixel cropFill;
        std::vector<ilTile> sinceCrop;
    };
    // The open scope's record of image, or null when no scope is open or the image has none.
    static Target* find(ilSmartImage* image);
    static Target* add(ilSmartImage* image);

    std::vector<Target> targets;
    SmartImageFoldScope* outer = nullptr;
};

// Commits a run of links into the base in one pass, inside an open fold scope whose last commit put the
// first link's predecessor into the base: the first link stands on the base, each link on the one before,
// and the image after the last on that last. The base ends exactly as after committing the links one by
// one, each with the image after it moved onto the base, but each of its pages is written once: a page
// takes the newest version the run holds, cropped once to the bounds of the link that followed it. The
// links' own state is left as it is (their sources still the chain); the caller moves the image after
// the last and the last link onto the base and drops the links. Taken only where that equivalence is
// plain: one fill, bounds that only grow along the run, no fixed bounds, no other copy of the base or of
// a link, and every page outside the predecessor's bounds holding the fill there.
class SmartImageChainFold {
public:
    // Starts the plan over the base; firstTarget: the data bounds of the predecessor just committed, first:
    // the first link. False, changing nothing, when the base is not of that shape.
    bool begin(ilSmartImage* base, const ilTile& firstTarget, ilSmartImage* first);
    // Plans the commit of the next link, next being the image that stands on it; false when the link does
    // not fit the run. commit takes the checked link into the plan; a link left unchecked or uncommitted
    // ends the run before it.
    bool check(ilSmartImage* link, ilSmartImage* next);
    void commit();
    size_t size() const { return links.size(); }
    // Writes the planned pages and bounds into the base.
    void apply();
    // Whether a link with bounds to may follow one with bounds from in such a run: the bounds only grow.
    static bool boundsGrow(const ilTile& from, const ilTile& to);

private:
    struct Planned {
        int32_t x, y;
        SmartImagePage* page;
        int32_t step;  // the link that put it last: -1 for the predecessor, else its index in links
    };
    struct Pending {
        ilSmartImage* link = nullptr;
        ilTile grown{0, 0, 0, 0, 0, 1};
        std::vector<ilTile> pages;     // what its commit puts into the base, in commit order
        std::vector<Planned> added;    // pages of its own
        std::vector<size_t> taken;     // planned pages it puts back before their crop
    };
    ilSmartImage* base = nullptr;
    ilSmartImage* baseSource = nullptr;
    ilImage* below = nullptr;
    ilTile previousBounds{0, 0, 0, 0, 0, 1};
    ilTile baseBounds{0, 0, 0, 0, 0, 1};
    std::vector<ilSmartImage*> links;
    std::vector<Planned> planned;
    std::unordered_map<int64_t, size_t> index;
    std::vector<ilTile> lastPages;  // the pages the last link puts into the base, in commit order
    ilTile touched{0, 0, 0, 0, 0, 1};
    Pending pending;

    void clearPending();
};
