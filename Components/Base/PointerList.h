#pragma once
// A growable array of untyped pointers with a movable gap, the list of the paint-engine object bases
// (observer lists, pending releases). The free slots lie at the gap, which follows the last insertion or
// removal, so runs of edits near one place move few elements. Element i lies at data[i] below the gap and
// at data[capacity - count + i] above it. PointerListOf<T> is the typed face of one element pointer type.

#include <cstdint>

class PointerList {
public:
    // An empty list: capacity roundCapacity(request, pointer size) for a positive request, else 0 and no
    // array.
    explicit PointerList(int32_t capacityRequest = 0);
    ~PointerList();
    PointerList(const PointerList&) = delete;
    PointerList& operator=(const PointerList&) = delete;

    // The number of elements of elementSize bytes that fill the smallest heap block of 2^k - 16 bytes
    // (k = 6 .. 26) holding more than count elements; count itself beyond the largest block.
    static int32_t roundCapacity(int32_t count, int32_t elementSize);
    // Reports an index out of range on the standard error stream and aborts the process.
    [[noreturn]] static void indexError(int32_t index);

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    bool isEmpty() const { return count_ == 0; }

    void* at(int32_t index) const {
        if (index < 0 || index >= count_)
            indexError(index);
        return index < gapStart_ ? data_[index] : data_[capacity_ - count_ + index];
    }
    // Inserts before element index (index = count appends); an index outside 0 .. count is ignored.
    void insertAt(int32_t index, void* value);
    // Removes element index; an index outside 0 .. count - 1 is ignored.
    void removeAt(int32_t index);
    void append(void* value) { insertAt(count_, value); }
    // The index of the first element equal to value, -1 when there is none.
    int32_t indexOf(const void* value) const;
    // Count and gap back to 0; the array stays.
    void clear() {
        count_ = 0;
        gapStart_ = 0;
    }

private:
    void grow();
    void moveGap(int32_t index);

    void** data_ = nullptr;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
    int32_t gapStart_ = 0;
};

template <class T>
class PointerListOf {
public:
    class Iterator {
    public:
        Iterator(const PointerList* list, int32_t index) : list_(list), index_(index) {}
        T* operator*() const { return static_cast<T*>(list_->at(index_)); }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        const PointerList* list_;
        int32_t index_;
    };

    explicit PointerListOf(int32_t capacityRequest = 0) : list_(capacityRequest) {}

    int32_t count() const { return list_.count(); }
    int32_t capacity() const { return list_.capacity(); }
    bool isEmpty() const { return list_.isEmpty(); }
    T* at(int32_t index) const { return static_cast<T*>(list_.at(index)); }
    void insertAt(int32_t index, T* value) { list_.insertAt(index, value); }
    void removeAt(int32_t index) { list_.removeAt(index); }
    void append(T* value) { list_.append(value); }
    int32_t indexOf(const T* value) const { return list_.indexOf(value); }
    bool contains(const T* value) const { return list_.indexOf(value) >= 0; }
    void clear() { list_.clear(); }

    Iterator begin() const { return Iterator(&list_, 0); }
    Iterator end() const { return Iterator(&list_, list_.count()); }

private:
    PointerList list_;
};
