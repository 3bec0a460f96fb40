/*
 * Runs a growable array of elements whose type is known only through a descriptor of copy,
 * destroy, count and relocate functions. Operations that add elements first secure room through
 * setCapacity, then build the new elements in raw slots, and mostly raise count only once that has
 * succeeded. Insertions instead open a gap that is already counted, fill it, and close it again if
 * the fill throws. Because storage may move on growth, positions are turned into indices and
 * sources inside the array into byte offsets beforehand, and both are resolved against data
 * afterwards.
 */
#include "Base/TypedArray.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

char* bytes(void* p) noexcept {
    return static_cast<char*>(p);
}

// A count the array can hold, or the same failure as an exhausted heap.
int32_t checkedCount(int64_t n) {
    if (n < 0 || n > INT32_MAX)
        throw std::bad_alloc();
    return int32_t(n);
}

// Both factors stay below 2^31, so the product cannot overflow 64 bits.
size_t byteSize(const omElementType* type, int64_t n) {
    uint64_t size = uint64_t(type->elementSize) * uint64_t(n);
    // With a 64-bit ptrdiff_t this test cannot fire, as the product stays below 2^62; it matters
    // where addresses are 32 bits wide.
    if (size > uint64_t(PTRDIFF_MAX))
        throw std::bad_alloc();
    return size_t(size);
}

// 8, 16, 24, 32, 64, 128, ...; the last doubling stops at the largest count.
int32_t grownCapacity(int32_t capacity) {
    if (capacity < 32)
        return capacity + 8;
    // INT32_MAX / 2 is 1073741823, whose double 2147483646 still fits; from 1073741824 on,
    // doubling would overflow, so the result is pinned to the maximum.
    if (capacity > INT32_MAX / 2)
        return INT32_MAX;
    return capacity * 2;
}

// The zero test keeps a null data pointer of an empty array away from memmove, and memmove is
// needed because shifted ranges overlap.
void moveBytes(void* to, const void* from, size_t n) noexcept {
    if (n > 0)
        std::memmove(to, from, n);
}

void* copyPointer(void* destination, const void* source) {
    std::memcpy(destination, source, sizeof(void*));
    return destination;
}

void copyPointers(void* destination, const void* source, int32_t n) {
    if (n > 0)
        std::memcpy(destination, source, size_t(n) * sizeof(void*));
}

int32_t countPointers(const void* end, const void* begin) {
    return int32_t((static_cast<const char*>(end) - static_cast<const char*>(begin)) / 8);
}

}  // namespace

const omElementType omPointerElementType = {
    &copyPointer, &copyPointers, nullptr, nullptr, &countPointers, int32_t(sizeof(void*)), nullptr,
};

omTypedArray::omTypedArray(const omTypedArray& other) : type(other.type) {
    appendArray(other);
}

// The descriptor is not taken over, so both arrays must hold the same element type. The old
// elements go first: if a copy throws, this array is left empty. Without the self test, clear
// would destroy the source.
omTypedArray& omTypedArray::operator=(const omTypedArray& other) {
    if (this == &other)
        return *this;
    clear();
    appendArray(other);
    return *this;
}

void omTypedArray::initWithCount(int32_t n, omConstructRangeFunction construct,
                                 const omElementType* elementType) {
    freeStorage();
    type = elementType;
    if (n < 1)
        return;
    setCapacity(n);
    if (construct)
        construct(data, n);
    count = n;
}

// The old storage is released first, so value must not point into this array. count stays 0 until
// all n copies exist, which is why the handler itself destroys the i copies made so far:
// freeStorage would not see them.
void omTypedArray::initFilled(int32_t n, const void* value, const omElementType* elementType) {
    freeStorage();
    type = elementType;
    if (n < 1)
        return;
    setCapacity(n);
    for (int32_t i = 0; i < n; ++i) {
        try {
            type->copyOne(element(i), value);
        } catch (...) {
            if (type->destroyRange)
                type->destroyRange(data, i);
            throw;
        }
    }
    count = n;
}

void omTypedArray::setCapacity(int32_t n) {
    if (n < 0)
        n = 0;
    // Shrinking below count destroys the surplus tail before the storage changes, so the move
    // below carries only live elements.
    if (n < count) {
        if (type->destroyRange)
            type->destroyRange(element(n), count - n);
        count = n;
    }
    if (n == capacity)
        return;
    if (n == 0) {
        std::free(data);
        data = nullptr;
        capacity = 0;
        return;
    }
    if (type->relocate) {
        void* storage = std::malloc(byteSize(type, n));
        if (!storage)
            throw std::bad_alloc();
        // relocate leaves the old slots unconstructed, so the old block is freed without running
        // destructors on it.
        if (count > 0)
            type->relocate(storage, data, count);
        std::free(data);
        data = storage;
        capacity = n;
        return;
    }
    // The result goes to a separate variable because a failed realloc leaves the old block valid;
    // data must keep pointing to it. With data null, realloc allocates afresh.
    void* grown = std::realloc(data, byteSize(type, n));
    if (!grown)
        throw std::bad_alloc();
    data = grown;
    capacity = n;
}

void omTypedArray::reserve(int32_t n) {
    if (capacity < n)
        setCapacity(n);
}

// Follows the growth steps, unlike reserve and appendArray, which size exactly: starting empty,
// capacity goes 0, 8, 16, 24, 32, 64.
void omTypedArray::growCapacity() {
    if (capacity == INT32_MAX)
        throw std::bad_alloc();
    setCapacity(grownCapacity(capacity));
}

void omTypedArray::growForOne() {
    if (count < capacity)
        return;
    growCapacity();
}

namespace {

// Byte offset of p inside [data, data + used) or -1: a value taken from the array itself must be
// found again after its storage moves.
int64_t offsetInside(const void* data, int64_t used, const void* p) noexcept {
    uintptr_t start = reinterpret_cast<uintptr_t>(data);
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    if (!data || at < start || at >= start + uint64_t(used))
        return -1;
    return int64_t(at - start);
}

}  // namespace

// The value may be an element of this array, whose address goes stale when the full storage grows.
// Its byte offset survives the move, so the source is found again in the new block. count rises
// only after copy returns, so a throwing copy adds nothing.
void* omTypedArray::appendWith(const void* value, omCopyFunction copy) {
    const void* source = value;
    if (count == capacity) {
        int64_t offset = offsetInside(data, int64_t(count) * type->elementSize, value);
        growForOne();
        if (offset >= 0)
            source = bytes(data) + offset;
    }
    void* result = copy(element(count), source);
    ++count;
    return result;
}

void* omTypedArray::append(const void* value) {
    return appendWith(value, type->copyOne);
}

void* omTypedArray::appendConstruct(omConstructFunction construct) {
    growForOne();
    void* slot = element(count);
    if (construct)
        construct(slot);
    ++count;
    return slot;
}

// The slot is counted at once, so the caller must construct it before anything destroys, copies or
// moves the elements.
void* omTypedArray::appendSlot() {
    growForOne();
    return element(count++);
}

// Stores the pointer value itself, not what it points to, so the elements must be pointer-sized.
int32_t omTypedArray::appendPointer(const void* pointer) {
    growForOne();
    std::memcpy(element(count), &pointer, sizeof(pointer));
    return ++count;
}

void omTypedArray::appendArray(const omTypedArray& other) {
    const int32_t added = other.count;
    const int32_t total = checkedCount(int64_t(count) + added);
    setCapacity(total);
    // When an array is appended to itself, the source is read from data after setCapacity, since
    // the block may have moved. added was saved earlier, so just the original elements are copied.
    if (added > 0)
        type->copyRange(element(count), &other == this ? data : other.data, added);
    count = total;
}

// Makes n raw slots at index and counts them straight away; the caller must fill them or call
// closeGap. A single slot grows in steps so that repeated inserts stay cheap, while larger gaps
// get the exact size. The address is computed after growth, as the storage may have moved.
void* omTypedArray::openGap(int32_t index, int32_t n) {
    const int32_t total = checkedCount(int64_t(count) + n);
    if (total > capacity) {
        if (n == 1) {
            growForOne();
        } else {
            setCapacity(total);
        }
    }
    char* at = bytes(element(index));
    shiftElements(at + int64_t(n) * type->elementSize, at, count - index);
    count = total;
    return at;
}

// The n slots must already be destroyed or never constructed, because the following elements are
// moved over them without any destructor call.
void omTypedArray::closeGap(int32_t index, int32_t n) noexcept {
    char* at = bytes(element(index));
    shiftElements(at, at + int64_t(n) * type->elementSize, count - index - n);
    count -= n;
}

void omTypedArray::shiftElements(void* to, void* from, int32_t n) noexcept {
    if (n <= 0)
        return;
    if (type->relocate)
        type->relocate(to, from, n);
    else
        moveBytes(to, from, size_t(n) * size_t(type->elementSize));
}

namespace {

// An empty array without storage has null data, and its sole position is index 0.
int32_t indexOf(const omTypedArray& a, const void* position) noexcept {
    if (!a.data)
        return 0;
    return int32_t((static_cast<const char*>(position) - static_cast<const char*>(a.data)) /
                   a.type->elementSize);
}

}  // namespace

void* omTypedArray::insertSlot(void* position) {
    return openGap(indexOf(*this, position), 1);
}

void* omTypedArray::insertWith(void* position, const void* value, omCopyFunction copy) {
    const int32_t index = indexOf(*this, position);
    int64_t offset = offsetInside(data, int64_t(count) * type->elementSize, value);
    void* slot = openGap(index, 1);
    const void* source = value;
    if (offset >= 0) {
        // A source at or behind the gap was shifted by one element. With 8-byte elements,
        // inserting at index 1 a copy of element 2 turns offset 16 into 24; a source before the
        // gap keeps its offset.
        if (offset >= int64_t(index) * type->elementSize)
            offset += type->elementSize;
        source = bytes(data) + offset;
    }
    try {
        copy(slot, source);
    } catch (...) {
        closeGap(index, 1);
        throw;
    }
    return slot;
}

void* omTypedArray::insertAt(void* position, const void* value) {
    return insertWith(position, value, type->copyOne);
}

void* omTypedArray::insertConstruct(void* position, omConstructFunction construct) {
    const int32_t index = indexOf(*this, position);
    void* slot = openGap(index, 1);
    if (construct) {
        try {
            construct(slot);
        } catch (...) {
            closeGap(index, 1);
            throw;
        }
    }
    return slot;
}

void* omTypedArray::insertPointer(void* position, const void* pointer) {
    void* slot = insertSlot(position);
    std::memcpy(slot, &pointer, sizeof(pointer));
    return slot;
}

void* omTypedArray::insertFilled(void* position, int32_t n, const void* value) {
    const int32_t index = indexOf(*this, position);
    if (n <= 0)
        return element(index);
    int64_t offset = offsetInside(data, int64_t(count) * type->elementSize, value);
    char* slot = bytes(openGap(index, n));
    const void* source = value;
    if (offset >= 0) {
        // Here the shift is n elements: with 4-byte elements, n = 3 and index 1, a source at
        // offset 8 is found at 20 once the gap is open.
        if (offset >= int64_t(index) * type->elementSize)
            offset += int64_t(n) * type->elementSize;
        source = bytes(data) + offset;
    }
    for (int32_t i = 0; i < n; ++i) {
        try {
            type->copyOne(slot + int64_t(i) * type->elementSize, source);
        } catch (...) {
            // Only the first i slots hold copies; they are destroyed before closeGap moves the
            // tail over them.
            if (type->destroyRange)
                type->destroyRange(slot, i);
            closeGap(index, n);
            throw;
        }
    }
    return slot;
}

void* omTypedArray::insertRange(void* position, const void* begin, const void* end) {
    const int32_t index = indexOf(*this, position);
    const int32_t n = type->count(end, begin);
    if (n <= 0)
        return element(index);
    void* slot = openGap(index, n);
    try {
        type->copyRange(slot, begin, n);
    } catch (...) {
        // Just the gap is closed here, since copyRange destroys its own partial copies before it
        // throws.
        closeGap(index, n);
        throw;
    }
    return slot;
}

// position must be an existing element, not end(). The storage stays where it is, so the result is
// the same address, now holding the following element or equal to end().
void* omTypedArray::eraseAt(void* position) {
    if (type->destroyOne)
        type->destroyOne(position);
    const int32_t index = indexOf(*this, position);
    closeGap(index, 1);
    return element(index);
}

void* omTypedArray::eraseRange(void* first, void* last) {
    const int32_t n = type->count(last, first);
    if (n <= 0)
        return first;
    if (type->destroyRange)
        type->destroyRange(first, n);
    const int32_t index = indexOf(*this, first);
    closeGap(index, n);
    return element(index);
}

void omTypedArray::removeLast() {
    if (count <= 0)
        return;
    --count;
    if (type->destroyOne)
        type->destroyOne(element(count));
}

void omTypedArray::clear() {
    if (count > 0 && type->destroyRange)
        type->destroyRange(data, count);
    count = 0;
}

void omTypedArray::assignFrom(const void* begin, const void* end) {
    clear();
    const int32_t n = type->count(end, begin);
    if (n <= 0)
        return;
    reserve(n);
    type->copyRange(data, begin, n);
    count = n;
}

// With a null construct the added slots are counted but left raw. If construct throws, count keeps
// its old value.
void omTypedArray::resize(int32_t n, omConstructRangeFunction construct) {
    if (n < 0)
        n = 0;
    if (n > count) {
        reserve(n);
        if (construct)
            construct(element(count), n - count);
    } else if (n < count && type->destroyRange) {
        type->destroyRange(element(n), count - n);
    }
    count = n;
}

void omTypedArray::resizeFilled(int32_t n, const void* value) {
    if (n < 0)
        n = 0;
    if (n <= count) {
        resize(n, nullptr);
        return;
    }
    // Nothing shifts within the array here, so an inside source keeps its offset and only the
    // block's address may change in reserve.
    int64_t offset = offsetInside(data, int64_t(count) * type->elementSize, value);
    reserve(n);
    const void* source = offset >= 0 ? bytes(data) + offset : value;
    for (int32_t i = count; i < n; ++i) {
        try {
            type->copyOne(element(i), source);
        } catch (...) {
            if (type->destroyRange)
                type->destroyRange(element(count), i - count);
            throw;
        }
    }
    count = n;
}

// The descriptors stay where they are, so both arrays must have the same element type.
void omTypedArray::swap(omTypedArray& other) noexcept {
    std::swap(data, other.data);
    std::swap(count, other.count);
    std::swap(capacity, other.capacity);
}

// The type is kept and the fields return to the empty state, so the array can be filled again, and
// a second call does nothing.
void omTypedArray::freeStorage() noexcept {
    if (count > 0 && type->destroyRange)
        type->destroyRange(data, count);
    std::free(data);
    data = nullptr;
    count = 0;
    capacity = 0;
}

// Halves the range until it is empty. For {1, 3, 3, 7} and value 3, index 2 is not less, so n
// becomes 2, then 1 by index 1; the 1 at index 0 is less, so begin moves to index 1, the first 3.
// If all elements are less, the result is end.
const int32_t* omLowerBound(const int32_t* begin, const int32_t* end, int32_t value) noexcept {
    ptrdiff_t n = end - begin;
    while (n > 0) {
        ptrdiff_t half = n / 2;
        if (begin[half] < value) {
            begin += half + 1;
            n -= half + 1;
        } else {
            n = half;
        }
    }
    return begin;
}
