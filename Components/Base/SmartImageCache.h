#pragma once
// The process-wide page cache of smart images, as the paint memory manager sees it: the services it calls
// to take pages out of a memory block it wants back, to obtain a page buffer when its own pools are
// exhausted, and to report page counts in its usage dump.
//
// The cache is created on first use through the factory that the image library installs at start-up.
// The foundation links no image code: it reaches the cache only through this interface. Every call is made
// under the memory manager's process-wide recursive lock, and the cache calls back into the manager's page
// operations on the same thread.

#include <atomic>
#include <cstdint>

class SmartImageCache {
public:
    using Factory = SmartImageCache* (*)();

    // The cache, created by the installed factory on first use; null while no factory is installed.
    static SmartImageCache* instance() {
        if (!instance_ && factory_)
            instance_ = factory_();
        return instance_;
    }
    // Whether the cache has been created (asking does not create it).
    static bool exists() { return instance_ != nullptr; }
    // Installs the factory that creates the cache; the image library calls it once at start-up.
    static void setFactory(Factory factory) { factory_ = factory; }

    // The smart-image fault flag: set by any failed consistency check of the smart-image code and never
    // cleared. While it is set the cache evicts nothing and leaves its swap files alone at exit.
    static int32_t fault() { return fault_.load(std::memory_order_relaxed); }
    static void setFault() { fault_.store(1, std::memory_order_relaxed); }

    // A 64 KB buffer that the cache gives up (a page harvested as uniform, else its least recently used 64 KB
    // page written out to the swap file), or null.
    virtual void* relinquishBigBuffer() = 0;
    // A buffer usable as a 16 KB page: as relinquishBigBuffer for 16 KB pages, falling back to a 64 KB one.
    virtual void* relinquishSmallBuffer() = 0;
    // Whether `wanted` unlocked in-memory pages own buffers within [low, high). Sets *flags to 0, then
    // bit 2 when a 64 KB page and bit 1 when a 16 KB page was counted; true at once when wanted is below 1.
    virtual bool countBuffersInRange(const void* low, const void* high, int32_t wanted, int32_t* flags) = 0;
    // Moves up to `wanted` such pages of the lists that `flags` selects out of [low, high): each is copied
    // into a page obtained from the manager without eviction, or written to the swap file once none is
    // left; the old buffer goes back to the manager. Answers the bytes moved out of the range.
    virtual int64_t relocateBuffersInRange(const void* low, const void* high, int32_t wanted,
                                           int32_t flags) = 0;
    // Pages held in memory, and pages held in the swap file.
    virtual int32_t bigPageCount() = 0;
    virtual int32_t swappedPageCount() = 0;

protected:
    SmartImageCache() = default;
    virtual ~SmartImageCache() = default;

private:
    inline static Factory factory_ = nullptr;
    inline static SmartImageCache* instance_ = nullptr;
    inline static std::atomic<int32_t> fault_{0};
};
