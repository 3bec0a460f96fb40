#pragma once
// A vector of trivially copyable values that keeps its first N in the object itself and goes to the heap
// only beyond them. Image links hold one input, one output and one copy nearly always: making and dropping
// thousands of undo images must not cost three small heap blocks each.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

template <class T, std::size_t N>
class InlineVector {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    static_assert(N > 0);

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    InlineVector() = default;
    InlineVector(const InlineVector& other) { assign(other); }
    // A failed allocation leaves the vector as it was.
    InlineVector& operator=(const InlineVector& other) {
        if (this != &other) {
            assign(other);
        }
        return *this;
    }
    // The moved-from vector is left empty.
    InlineVector(InlineVector&& other) noexcept { take(other); }
    InlineVector& operator=(InlineVector&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~InlineVector() { release(); }

    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& front() { return data_[0]; }
    const T& front() const { return data_[0]; }

    void push_back(const T& value) {
        if (size_ == capacity_) {
            // value may live in this vector: copied before the buffer moves.
            const T copy = value;
            grow();
            data_[size_++] = copy;
            return;
        }
        data_[size_++] = value;
    }
    T* erase(T* at) {
        std::memmove(at, at + 1, static_cast<std::size_t>(end() - at - 1) * sizeof(T));
        --size_;
        return at;
    }
    // Keeps the capacity, as std::vector does.
    void clear() { size_ = 0; }

private:
    bool onHeap() const { return data_ != inline_; }
    // The new buffer holds the first count elements; nothing changes when the allocation throws.
    void reallocate(std::size_t capacity, std::size_t count, const T* from) {
        T* bigger = static_cast<T*>(::operator new(capacity * sizeof(T)));
        std::memcpy(static_cast<void*>(bigger), from, count * sizeof(T));
        release();
        data_ = bigger;
        capacity_ = capacity;
    }
    void grow() { reallocate(capacity_ * 2, size_, data_); }
    void assign(const InlineVector& other) {
        if (capacity_ < other.size_) {
            reallocate(other.size_, other.size_, other.data_);
        } else {
            std::memcpy(static_cast<void*>(data_), other.data_, other.size_ * sizeof(T));
        }
        size_ = other.size_;
    }
    void take(InlineVector& other) {
        if (other.onHeap()) {
            data_ = other.data_;
            capacity_ = other.capacity_;
        } else {
            data_ = inline_;
            capacity_ = N;
            std::memcpy(static_cast<void*>(inline_), other.inline_, other.size_ * sizeof(T));
        }
        size_ = other.size_;
        other.data_ = other.inline_;
        other.capacity_ = N;
        other.size_ = 0;
    }
    void release() {
        if (onHeap()) {
            ::operator delete(data_);
        }
        data_ = inline_;
        capacity_ = N;
    }

    T* data_ = inline_;
    std::size_t size_ = 0;
    std::size_t capacity_ = N;
    T inline_[N]{};
};
