#pragma once
// One 128 x 128 page of a smart image, 1 or 4 unsigned bytes a pixel: solid (one value stands for every
// pixel, no buffer), in memory, swapped out to a swap file or to a patch over a newer page, or waiting to
// load from a source image. Pages
// are shared by reference count between the slots that hold them and copied on the first write. The page
// cache (SmartImagePageCache) decides about memory; the operations here take the slot that holds a page,
// because copy-on-write puts a new page into it. Used under the smart-image lock.

#include <cstdint>

#include "Image/Base/Image.h"

struct SwapSlot;
struct PageRect;
struct SmartImagePagePatch;
class ilKVMemoryImg;
class ilConstImg;

enum SmartImagePageState : int32_t {
    Invalid = 0,
    InMemory = 1,
    SwappedOut = 2,
    Solid = 3,
    PendingLoad = 6,
    Freed = 7,
    Unrealized = 8,
    Released = 9,
};

struct SmartImagePendingLoad {
    uint32_t signature;
    ilImage* source;
    int32_t x, y;
};

class SmartImagePage {
public:
    static constexpr uint32_t kValid = 0x50414745u;  // "PAGE"
    static constexpr uint32_t kFreed = 0xDEAD5047u;
    static constexpr int32_t kSide = 128;
    static constexpr int32_t kPixels = kSide * kSide;

    // Realize modes: read, change, overwrite whole, replace whole by one value (then fillSolid).
    enum Mode : int32_t { Read = 0, Change = 1, Overwrite = 2, Replace = 3 };

    uint32_t signature = kValid;
    void* data = nullptr;
    SmartImagePendingLoad* pendingLoad = nullptr;
    uint32_t solidValue = 0;
    SwapSlot* swapSlot = nullptr;
    SmartImagePage* listNext = nullptr;
    SmartImagePage* listPrev = nullptr;
    SmartImagePage* scanNext = nullptr;
    SmartImagePage* scanPrev = nullptr;
    SmartImagePage* copySource = nullptr;
    // Set on a page swapped out to a patch: its pixels are those of a newer page but where the patch says.
    SmartImagePagePatch* patch = nullptr;
    uint32_t handOutCount = 0;
    int32_t refCount = 1;
    uint32_t stamp = 0;
    int16_t lockCount = 0;
    int32_t state = Invalid;
    uint8_t locked = 0;
    uint8_t channels = 1;
    uint8_t pixelShift = 0;
    uint8_t copied = 0;
    uint8_t untouched = 1;
    uint8_t scanFlag = 1;  // 0 on the scan list, 1 not, 255 expanded only to be read
    uint8_t list = 0;      // the cache list the page is on: 0 none, 1 big, 2 small, 3 locked, 4 swapped
    int32_t alphaClass = 0;
    int32_t busyCount = 0;
    // Readers the buffer is lent to (tiles over it): a scan leaves it in place even when uniform.
    int32_t lentCount = 0;

    int32_t bufferBytes() const { return kPixels << pixelShift; }
    // The bytes the page's pixels take where they are kept: the buffer (in memory or in the swap file) or
    // the patch; 0 for a solid page or one not yet loaded.
    int64_t heldBytes() const;
    // Checks the signature; a wrong one is printed and sets the fault flag.
    static bool valid(const SmartImagePage* page);

    static void newSolid(SmartImagePage** slot, uint32_t value, int32_t channels);
    // A new record for a page that will load from source at (x, y).
    static void newPendingLoad(SmartImagePage** slot, ilImage* source, int32_t x, int32_t y, int32_t channels);
    // The slot takes page (one more reference); assigning the page the slot holds changes nothing.
    static void assign(SmartImagePage** slot, SmartImagePage* page);
    static void release(SmartImagePage** slot, uint32_t tag);
    static void realize(SmartImagePage** slot, int32_t mode);
    static void beginUse(SmartImagePage** slot);
    static void endUse(SmartImagePage** slot);
    static void touch(SmartImagePage* page);
    static void lock(SmartImagePage* page);
    static void unlock(SmartImagePage* page);
    static void unlockAndRelease(SmartImagePage** slot);
    static uint32_t pixelAt(SmartImagePage** slot, int32_t x, int32_t y);
    static void setPixelAt(SmartImagePage** slot, uint32_t value, int32_t x, int32_t y);
    static void fillSolid(SmartImagePage** slot, uint32_t value);
    static void replaceWithSolid(SmartImagePage** slot, uint32_t value, int32_t channels);
    static void expandSolid(SmartImagePage** slot);
    static void dropContent(SmartImagePage** slot);
    static void markChanged(SmartImagePage** slot);
    // Uniform test; a whole changed page whose pixels are all equal becomes solid, its buffer handed to
    // bufferOut when given (else back to the memory manager).
    static bool examine(SmartImagePage* page, const PageRect* region, void** bufferOut);
    static bool examinePage(SmartImagePage* page);
    static bool isUniformRegion(SmartImagePage** slot, const PageRect* region);
    static bool examineSlot(SmartImagePage** slot, const PageRect* region);
    // 0 unknown or mixed, 1 every pixel clear, 2 every pixel opaque.
    static int32_t alphaClassOf(SmartImagePage** slot, const PageRect* region, bool compute);
    static int32_t premultiplyCheck(SmartImagePage** slot);
    static void normalizeAlpha(SmartImagePage** slot, int32_t kind);
    static void normalizePixels(uint32_t* pixels, int64_t count);
    static int32_t copyToImage(SmartImagePage** slot, ilImage* image, int32_t x, int32_t y,
                               const ilPixelLayout* config);
    static void resolvePendingLoad(SmartImagePage** slot);

    // An older version of a page that differs little from newer (an undo record's page that a later stroke
    // copied and changed in a few places) keeps only the pixels that differ: its buffer goes, and reading
    // it takes newer's pixels with those put back. Nothing changes (false) when either page is not in
    // memory or in use, they differ in more than a quarter of the buffer, or the channels differ. The patch
    // holds a reference on newer, so that newer is copied before anything writes it.
    static bool patchOver(SmartImagePage* older, SmartImagePage* newer);
    // The page cache's page-in of a page swapped out to a patch: a buffer with the pixels back, the patch
    // dropped. Where no buffer can be had the page stays as it was.
    static void restoreFromPatch(SmartImagePage* page);
    // Drops the patch of a page whose pixels are no longer wanted, with the references down its chain.
    static void dropPatch(SmartImagePage* page);
    // The newer page a page swapped out to a patch reads through, which dropping it releases; else null.
    static const SmartImagePage* patchedOver(const SmartImagePage* page);

private:
    static SmartImagePage* create(int32_t channels);
    static SmartImagePage* copyOf(SmartImagePage* source);
    static void destroy(SmartImagePage** slot, uint32_t tag);
};

// One page presented as an il image of 128 x 128 pixels: an in-memory image over the page's buffer, or a
// constant image of a solid page's value (a private buffer filled with it when a writable view is asked).
class SmartImagePageView {
public:
    SmartImagePageView() = default;
    ~SmartImagePageView();
    SmartImagePageView(const SmartImagePageView&) = delete;
    SmartImagePageView& operator=(const SmartImagePageView&) = delete;

    // Realizes the page in the mode and makes it the current image.
    ilImage* bind(SmartImagePage** slot, int32_t mode, bool writable);
    ilImage* image() const { return current; }
    bool backedByPixels() const { return backed; }

private:
    SmartImagePage** slot = nullptr;
    ilKVMemoryImg* wrapper = nullptr;
    ilConstImg* constant = nullptr;
    void* privateBuffer = nullptr;
    bool backed = false;
    ilImage* current = nullptr;
};
