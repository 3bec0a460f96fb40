#pragma once
// Untyped dynamic array driven by a run-time element descriptor, the descriptor records shared by the
// list, tree and hash table, and the typed wrapper omArrayOf<T>.
//
// One compiled copy of each operation serves every element type: typed code supplies the descriptor
// of its element type once (static constant data) and the operations call through it. Storage comes
// straight from malloc/realloc/free. Elements are moved with realloc and memmove, unless the
// descriptor has a relocate operation: types that hold a pointer into themselves (the standard
// strings under CString and IString keep short texts inline) are moved by it instead.
//
// Sizes are computed in 64 bits; a request that would exceed the 32-bit count or that the heap refuses
// throws std::bad_alloc and leaves the array as it was.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Function shapes used by every container of the family.
using omCopyFunction = void* (*)(void* destination, const void* source);  // returns destination
using omConstructFunction = void (*)(void* element);
using omConstructRangeFunction = void (*)(void* first, int32_t n);
using omDestroyFunction = void (*)(void* element);

// Element-type descriptor of omTypedArray.
struct omElementType {
    void* (*copyOne)(void* destination, const void* source);  // constructs a copy, returns destination
    void (*copyRange)(void* destination, const void* source, int32_t n);  // n consecutive copies
    void (*destroyOne)(void* element);                                    // may be null
    void (*destroyRange)(void* first, int32_t n);                         // may be null
    int32_t (*count)(const void* end, const void* begin);                 // elements between begin and end
    int32_t elementSize;
    // Moves n elements to another address (the ranges may overlap) and leaves the source slots
    // unconstructed; must not throw. Null: elements move bit for bit.
    void (*relocate)(void* destination, void* source, int32_t n);
};

// Pointer elements: 8-byte values copied as they are, nothing destroyed.
extern const omElementType omPointerElementType;

struct omTypedArray {
    void* data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    const omElementType* type;

    explicit omTypedArray(const omElementType* elementType) noexcept : type(elementType) {}
    omTypedArray(const omTypedArray& other);
    omTypedArray& operator=(const omTypedArray& other);
    ~omTypedArray() { freeStorage(); }

    // Replaces the contents by n elements, constructed by construct(data, n) when it is given.
    void initWithCount(int32_t n, omConstructRangeFunction construct, const omElementType* elementType);
    // Replaces the contents by n copies of *value.
    void initFilled(int32_t n, const void* value, const omElementType* elementType);

    void* element(int32_t index) const noexcept {
        return static_cast<char*>(data) + int64_t(index) * type->elementSize;
    }
    void* end() const noexcept { return element(count); }

    // Adding one element grows capacity by 8 below 32 elements and doubles it above.
    void* append(const void* value);
    void* appendWith(const void* value, omCopyFunction copy);
    void* appendConstruct(omConstructFunction construct);  // returns the new element
    void* appendSlot();                                    // new element left unconstructed
    int32_t appendPointer(const void* pointer);            // returns the new count
    // Sizes the storage to exactly count + other.count, then copies other's elements to the end.
    void appendArray(const omTypedArray& other);

    // The insert operations take a position inside [data, end()] and return the (possibly moved)
    // address of the first inserted element.
    void* insertSlot(void* position);
    void* insertAt(void* position, const void* value);
    void* insertWith(void* position, const void* value, omCopyFunction copy);
    void* insertConstruct(void* position, omConstructFunction construct);
    void* insertPointer(void* position, const void* pointer);
    void* insertFilled(void* position, int32_t n, const void* value);
    // [begin, end) must not lie inside this array.
    void* insertRange(void* position, const void* begin, const void* end);

    void* eraseAt(void* position);              // returns position
    void* eraseRange(void* first, void* last);  // returns first
    void removeLast();
    void clear();  // capacity unchanged
    // [begin, end) must not lie inside this array.
    void assignFrom(const void* begin, const void* end);

    void reserve(int32_t n);
    void setCapacity(int32_t n);  // exactly n elements; 0 frees the storage
    void growCapacity();
    // Growing: construct(first new element, number added) when given; shrinking destroys the tail.
    void resize(int32_t n, omConstructRangeFunction construct);
    void resizeFilled(int32_t n, const void* value);
    void swap(omTypedArray& other) noexcept;
    void freeStorage() noexcept;

private:
    void* openGap(int32_t index, int32_t n);
    void closeGap(int32_t index, int32_t n) noexcept;
    void shiftElements(void* to, void* from, int32_t n) noexcept;
    void growForOne();
};

// Small helpers of the same family.
// The first element of the sorted range [begin, end) that is not less than value.
const int32_t* omLowerBound(const int32_t* begin, const int32_t* end, int32_t value) noexcept;
inline void omExchange(void*& a, void*& b) noexcept {
    std::swap(a, b);
}
inline void omExchange(int32_t& a, int32_t& b) noexcept {
    std::swap(a, b);
}
inline void omExchange(float& a, float& b) noexcept {
    std::swap(a, b);
}
inline void omExchange(uint8_t& a, uint8_t& b) noexcept {
    std::swap(a, b);
}
template <class T>
inline const T& omIdentity(const T& value) noexcept {
    return value;
}

// Default comparisons of the typed wrappers.
struct omLessThan {
    template <class T>
    bool operator()(const T& a, const T& b) const {
        return a < b;
    }
};
struct omEqualTo {
    template <class T>
    bool operator()(const T& a, const T& b) const {
        return a == b;
    }
};

// True for types whose objects may be moved bit for bit to another address (realloc, memmove).
// Specialise it as true for a class that holds no pointer into itself; other types are moved with
// their move constructor.
template <class T>
inline constexpr bool omIsRelocatable = std::is_trivially_copyable_v<T>;

// Descriptor operations generated for a C++ type.
namespace omContainerDetail {

constexpr int64_t roundUp(int64_t n, int64_t alignment) {
    return (n + alignment - 1) / alignment * alignment;
}

// Layout of a pooled node: a Header, a K key and a V value (V void: no value), each at its
// alignment; the node size is a multiple of 8.
template <class Header, class K, class V>
struct NodeLayout {
    static constexpr int64_t keyOffset = roundUp(sizeof(Header), alignof(K));
    static constexpr int64_t valueOffset = [] {
        if constexpr (std::is_void_v<V>) {
            return keyOffset + int64_t(sizeof(K));
        } else {
            return roundUp(keyOffset + int64_t(sizeof(K)), alignof(V));
        }
    }();
    static constexpr int64_t nodeSize = [] {
        if constexpr (std::is_void_v<V>) {
            return roundUp(valueOffset, 8);
        } else {
            return roundUp(valueOffset + int64_t(sizeof(V)), 8);
        }
    }();
};

template <class T>
void* copyOne(void* destination, const void* source) {
    return ::new (destination) T(*static_cast<const T*>(source));
}

// All or nothing: when a copy throws, the copies already made are destroyed.
template <class T>
void copyRange(void* destination, const void* source, int32_t n) {
    if constexpr (std::is_trivially_copyable_v<T>) {
        if (n > 0)
            std::memcpy(destination, source, size_t(n) * sizeof(T));
    } else {
        T* out = static_cast<T*>(destination);
        const T* in = static_cast<const T*>(source);
        int32_t i = 0;
        try {
            for (; i < n; ++i)
                ::new (out + i) T(in[i]);
        } catch (...) {
            while (i > 0)
                out[--i].~T();
            throw;
        }
    }
}

template <class T>
void destroyOne(void* element) {
    static_cast<T*>(element)->~T();
}

template <class T>
void destroyRange(void* first, int32_t n) {
    T* p = static_cast<T*>(first);
    for (int32_t i = 0; i < n; ++i)
        p[i].~T();
}

template <class T>
int32_t countBetween(const void* end, const void* begin) {
    return int32_t(static_cast<const T*>(end) - static_cast<const T*>(begin));
}

template <class T>
void constructOne(void* element) {
    ::new (element) T();
}

template <class T>
void constructRange(void* first, int32_t n) {
    T* p = static_cast<T*>(first);
    int32_t i = 0;
    try {
        for (; i < n; ++i)
            ::new (p + i) T();
    } catch (...) {
        while (i > 0)
            p[--i].~T();
        throw;
    }
}

// Move-constructs each element at its new place and destroys the old one, in the order that never
// overwrites an element not yet moved.
template <class T>
void relocateRange(void* destination, void* source, int32_t n) noexcept {
    T* to = static_cast<T*>(destination);
    T* from = static_cast<T*>(source);
    if (reinterpret_cast<uintptr_t>(to) < reinterpret_cast<uintptr_t>(from)) {
        for (int32_t i = 0; i < n; ++i) {
            ::new (to + i) T(std::move(from[i]));
            from[i].~T();
        }
    } else if (to != from) {
        for (int32_t i = n; i-- > 0;) {
            ::new (to + i) T(std::move(from[i]));
            from[i].~T();
        }
    }
}

template <class T>
constexpr void (*relocateOf())(void*, void*, int32_t) {
    if constexpr (omIsRelocatable<T>) {
        return nullptr;
    } else {
        static_assert(std::is_nothrow_move_constructible_v<T>,
                      "an element type must be relocatable or have a non-throwing move constructor");
        return &relocateRange<T>;
    }
}

template <class T>
constexpr omDestroyFunction destroyOf() {
    if constexpr (std::is_trivially_destructible_v<T>) {
        return nullptr;
    } else {
        return &destroyOne<T>;
    }
}

// Builds the entry of a fresh pool node: copies the key, then copies the value, or constructs it
// when valueSource is null (value null: the node has no value). When a copy throws, the key is
// destroyed again and the exception passes on; the caller still owns the node's storage.
template <class Traits>
void fillNode(const Traits* traits, void* key, void* value, const void* keySource, const void* valueSource) {
    traits->copyKey(key, keySource);
    if (!value)
        return;
    try {
        if (valueSource && traits->copyValue) {
            traits->copyValue(value, valueSource);
        } else if (traits->constructValue) {
            traits->constructValue(value);
        }
    } catch (...) {
        if (traits->destroyKey)
            traits->destroyKey(key);
        throw;
    }
}

}  // namespace omContainerDetail

// The descriptor of a C++ element type; trivially destructible types get no destroy operations and
// relocatable ones no relocate operation.
template <class T>
inline constexpr omElementType omElementTypeFor = {
    &omContainerDetail::copyOne<T>,
    &omContainerDetail::copyRange<T>,
    omContainerDetail::destroyOf<T>(),
    std::is_trivially_destructible_v<T> ? nullptr : &omContainerDetail::destroyRange<T>,
    &omContainerDetail::countBetween<T>,
    int32_t(sizeof(T)),
    omContainerDetail::relocateOf<T>(),
};

// Typed array over omTypedArray. Positions are indices.
template <class T>
class omArrayOf {
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned elements are not supported");

public:
    omArrayOf() noexcept : array_(&omElementTypeFor<T>) {}

    int32_t size() const noexcept { return array_.count; }
    int32_t capacity() const noexcept { return array_.capacity; }
    bool empty() const noexcept { return array_.count == 0; }
    T* data() noexcept { return static_cast<T*>(array_.data); }
    const T* data() const noexcept { return static_cast<const T*>(array_.data); }
    T& operator[](int32_t i) noexcept { return data()[i]; }
    const T& operator[](int32_t i) const noexcept { return data()[i]; }
    T* begin() noexcept { return data(); }
    T* end() noexcept { return data() + size(); }
    const T* begin() const noexcept { return data(); }
    const T* end() const noexcept { return data() + size(); }
    T& last() noexcept { return data()[size() - 1]; }

    T& append(const T& value) { return *static_cast<T*>(array_.append(&value)); }
    T& insert(int32_t index, const T& value) {
        return *static_cast<T*>(array_.insertAt(data() + index, &value));
    }
    void insertRange(int32_t index, const T* first, const T* last) {
        array_.insertRange(data() + index, first, last);
    }
    void eraseAt(int32_t index) { array_.eraseAt(data() + index); }
    void eraseRange(int32_t first, int32_t last) { array_.eraseRange(data() + first, data() + last); }
    void removeLast() { array_.removeLast(); }
    void clear() { array_.clear(); }
    void assign(const T* first, const T* last) { array_.assignFrom(first, last); }
    void reserve(int32_t n) { array_.reserve(n); }
    void resize(int32_t n) { array_.resize(n, &omContainerDetail::constructRange<T>); }
    void resize(int32_t n, const T& value) { array_.resizeFilled(n, &value); }
    void swap(omArrayOf& other) noexcept { array_.swap(other.array_); }

    omTypedArray& raw() noexcept { return array_; }
    const omTypedArray& raw() const noexcept { return array_; }

private:
    omTypedArray array_;
};
