#pragma once
// One swap file of the smart-image page cache: page images of one size (65,536 bytes for four-channel
// pages, 16,384 for one-channel pages) in slots of a scratch file, optionally packed with a byte-wise
// run-length code (four-channel pages split into byte planes first). A page that a short look finds
// nearly free of repeats, or whose packing would save less than an eighth, is stored raw. The file has no header or index: the
// slots exist only in memory. It is created exclusively, readable by its owner only, and its name is
// removed at once, so nothing is left behind when the process ends. Used under the cache's lock.

#include <cstdint>
#include <string>

struct SwapSlot {
    int32_t serial;
    uint32_t capacity;   // the file's page size when the slot was made
    uint32_t length;     // bytes stored by the last write, packed or raw
    int32_t sizeClass;   // -1 until first released
    SwapSlot* next;
    uint64_t offset;
};

class SwapFile {
public:
    static constexpr uint32_t kValid = 0x53574150u;  // "SWAP"
    static constexpr uint32_t kFreed = 0xDEAD5741u;
    static constexpr int32_t kWriteAttempts = 3;
    static constexpr int32_t kReadAttempts = 10;

    SwapFile();
    ~SwapFile();
    SwapFile(const SwapFile&) = delete;
    SwapFile& operator=(const SwapFile&) = delete;

    void setPageBytes(uint32_t bytes);
    // The descriptor, opening the file on first use (and again after a failed open); -1 when it cannot be.
    int Open();
    // Stores one page of pageBytes bytes in a new slot. Null when the page could not be written after a
    // few attempts: the failure is printed, the fault flag set, and nothing of the page is kept here.
    SwapSlot* write(const void* page);
    // Loads a page image into a buffer of pageBytes bytes; answers the bytes produced (pageBytes on
    // success). After the last failed attempt the buffer is zeroed, the fault flag set and the slot kept.
    int64_t read(const SwapSlot* slot, void* page);
    void releaseSlot(SwapSlot* slot);
    void closeAndDelete();
    void closeIfUnused();

    // The run-length code on its own: packs n bytes into out (room for n + 256 bytes); answers the packed
    // size, or n when packing was abandoned. Unpacking reads the whole stream and answers the bytes
    // produced (a stream that fills less than a page is the caller's to refuse), -1 for a stream that would
    // overflow out or ends inside a packet.
    static int64_t pack(const uint8_t* in, int64_t n, uint8_t* out);
    static int64_t unpack(const uint8_t* in, int64_t m, uint8_t* out, int64_t capacity);

    uint32_t signature = kValid;
    int32_t slotsInUse = 0;
    uint32_t pageBytes = 0;
    uint64_t fileEnd = 0;
    bool opened = false;
    bool bytePlanes = false;
    bool compress = false;
    std::string path;
    uint32_t granule = 0;

private:
    SwapSlot* allocateSlot(uint32_t n);
    void discard(SwapSlot* slot);
    void discardFreeSlots();

    int descriptor = -1;
    SwapSlot* freeLists[1025] = {};
};
