/*
 * Stores pointers in one array whose free slots form a gap that moves to the place of each edit.
 * insertAt and removeAt call moveGap and then adjust only the count and gap start; grow supplies a
 * larger array when no slot is free. Elements behind the gap stay packed against the array's end,
 * because at() finds them from capacity and count.
 */
#include "Base/PointerList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Heap blocks of 2^k - 16 bytes, k = 6 .. 26: the 16 bytes are left for the allocator's own header.
constexpr int64_t kBlockSizes[] = {48,      112,     240,     496,     1008,     2032,     4080,
                                   8176,    16368,   32752,   65520,   131056,   262128,   524272,
                                   1048560, 2097136, 4194288, 8388592, 16777200, 33554416, 67108848};

}  // namespace

PointerList::PointerList(int32_t capacityRequest) {
    if (capacityRequest > 0) {
        capacity_ = roundCapacity(capacityRequest, int32_t(sizeof(void*)));
        data_ = new void*[capacity_];
    }
}

PointerList::~PointerList() {
    delete[] data_;
}

int32_t PointerList::roundCapacity(int32_t count, int32_t elementSize) {
    if (elementSize <= 0)
        return count;
    // 64-bit product: a 32-bit one wraps for very long lists and would answer a capacity below count.
    const int64_t bytes = int64_t(count) * elementSize;
    // The comparison is strict: 5 pointers of 8 bytes (40) fit the 48-byte block and give 6, but 6
    // pointers need the 112-byte block and give 14.
    for (int64_t block : kBlockSizes) {
        if (bytes < block)
            return int32_t(block / elementSize);
    }
    return count;
}

void PointerList::indexError(int32_t index) {
    std::fprintf(stderr, "internal error: list index %d out of range\n", index);
    std::fflush(stderr);
    std::abort();
}

void PointerList::grow() {
    // One more than the current capacity is enough to reach the next block size, which roughly
    // doubles the list until the largest block is passed.
    const int32_t newCapacity = roundCapacity(capacity_ + 1, int32_t(sizeof(void*)));
    void** newData = new void*[newCapacity];
    const int32_t back = count_ - gapStart_;
    if (gapStart_ > 0)
        std::memcpy(newData, data_, size_t(gapStart_) * sizeof(void*));
    if (back > 0)
        std::memcpy(newData + newCapacity - back, data_ + capacity_ - back, size_t(back) * sizeof(void*));
    delete[] data_;
    data_ = newData;
    capacity_ = newCapacity;
}

void PointerList::moveGap(int32_t index) {
    const int32_t backStart = capacity_ - count_;  // data index of element 0 of the back region's numbering
    // With capacity 6, count 4 and gap start 3, moving to index 1 shifts slots 1-2 to 3-4. Source
    // and target may overlap, hence memmove.
    if (index < gapStart_) {
        std::memmove(data_ + backStart + index, data_ + index, size_t(gapStart_ - index) * sizeof(void*));
    } else if (index > gapStart_) {
        std::memmove(data_ + gapStart_, data_ + backStart + gapStart_,
                     size_t(index - gapStart_) * sizeof(void*));
    }
    gapStart_ = index;
}

void PointerList::insertAt(int32_t index, void* value) {
    if (count_ == capacity_)
        grow();
    if (index < 0 || index > count_)
        return;
    moveGap(index);
    data_[index] = value;
    ++count_;
    gapStart_ = index + 1;
}

void PointerList::removeAt(int32_t index) {
    if (index < 0 || index >= count_)
        return;
    // With the gap directly behind the element, lowering the count and gap start absorbs its slot;
    // the object pointed to is not deleted.
    moveGap(index + 1);
    --count_;
    gapStart_ = index;
}

int32_t PointerList::indexOf(const void* value) const {
    for (int32_t i = 0; i < count_; ++i) {
        if (at(i) == value)
            return i;
    }
    return -1;
}
