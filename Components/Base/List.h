#pragma once
// Untyped circular doubly linked list driven by a run-time list type, and the typed wrapper omListOf<T>.
//
// The list header is the sentinel of the ring: an empty list's links point at its own header, which is
// also the end position. Each node is one malloc of the type's node size and begins with its links;
// the value lies at the type's value offset. Nodes never move, so values need not be relocatable.
// A node the heap refuses throws std::bad_alloc and leaves the list as it was.

#include <cstdint>
#include <new>
#include <type_traits>

#include "Base/TypedArray.h"

struct omListNode {
    omListNode* next;
    omListNode* previous;
};

struct omListType {
    uint64_t nodeSize;
    int64_t valueOffset;
    void* (*copy)(void* destination, const void* source);
    void (*destroy)(void* value);  // may be null
};

struct omList;
// Answers the first node in [from, end) whose value matches *value, or end.
using omListMatchFunction = omListNode* (*)(omListNode* from, omListNode* end, const void* value);
using omListSameFunction = bool (*)(const void* earlier, const void* later);
// Merges the sorted source into the sorted destination, emptying the source; among equal values the
// destination's come first.
using omListMergeFunction = void (*)(omList* destination, omList* source, void* data);

struct omList {
    omListNode head;  // head.next: first node, head.previous: last node
    int32_t count = 0;
    const omListType* type;

    explicit omList(const omListType* listType) noexcept : head{&head, &head}, type(listType) {}
    omList(const omList& other);
    omList& operator=(const omList& other);
    ~omList() { destroy(); }

    void init(const omListType* listType) noexcept;

    omListNode* first() const noexcept { return head.next; }
    omListNode* last() const noexcept { return head.previous; }
    omListNode* end() const noexcept { return const_cast<omListNode*>(&head); }
    bool isEmpty() const noexcept { return head.next == &head; }
    void* value(const omListNode* node) const noexcept {
        return reinterpret_cast<char*>(const_cast<omListNode*>(node)) + int32_t(type->valueOffset);
    }

    omListNode* append(const void* value) { return insertBeforeWith(end(), value, type->copy); }
    omListNode* appendWith(const void* value, omCopyFunction copy) {
        return insertBeforeWith(end(), value, copy);
    }
    omListNode* appendConstruct(omConstructFunction construct) {
        return insertBeforeConstruct(end(), construct);
    }
    omListNode* appendPointer(const void* pointer) { return insertBeforePointer(end(), pointer); }
    void* appendSlot() { return insertBeforeSlot(end()); }

    omListNode* prepend(const void* value) { return insertBeforeWith(first(), value, type->copy); }
    omListNode* prependWith(const void* value, omCopyFunction copy) {
        return insertBeforeWith(first(), value, copy);
    }
    omListNode* prependConstruct(omConstructFunction construct) {
        return insertBeforeConstruct(first(), construct);
    }
    omListNode* prependPointer(const void* pointer) { return insertBeforePointer(first(), pointer); }
    void* prependSlot() { return insertBeforeSlot(first()); }

    omListNode* insertBefore(omListNode* position, const void* value) {
        return insertBeforeWith(position, value, type->copy);
    }
    omListNode* insertBeforeWith(omListNode* position, const void* value, omCopyFunction copy);
    omListNode* insertBeforeConstruct(omListNode* position, omConstructFunction construct);
    omListNode* insertBeforePointer(omListNode* position, const void* pointer);
    void* insertBeforeSlot(omListNode* position);  // the value's address, unconstructed
    // Copies of the values of [first, last) of a list of the same type.
    void insertRangeBefore(omListNode* position, omListNode* first, omListNode* last);
    // Generated values: fill(value, source) for source = begin, begin + step, ... while before end.
    void insertGeneratedBefore(omListNode* position, const void* begin, const void* end, int64_t step,
                               omCopyFunction fill);

    omListNode* erase(omListNode* node);  // returns the following node
    void eraseRange(omListNode* first, omListNode* last);
    void removeFirst() { erase(first()); }
    void removeLast() { erase(last()); }
    void removeMatching(const void* value, omListMatchFunction match);
    void unique(omListSameFunction same);
    void clear();
    void destroy() {
        if (!isEmpty())
            clear();
    }

    // Assigns the values of [first, last) of another list, reusing this list's nodes.
    void assignRange(omListNode* first, omListNode* last);
    void assignGenerated(const void* begin, const void* end, int64_t step, omCopyFunction fill);

    void reverse() noexcept;
    void splice(omListNode* position, omList& other) noexcept;
    void splice(omListNode* position, omList& other, omListNode* first, omListNode* last) noexcept;
    void moveNode(omListNode* position, omList& other, omListNode* node) noexcept;
    void swap(omList& other) noexcept;
    void sort(omListMergeFunction merge, void* data);

private:
    omListNode* newNode();
    void link(omListNode* position, omListNode* node) noexcept;
    void unlinkAndFree(omListNode* node) noexcept;
};

namespace omContainerDetail {

template <class T>
constexpr int64_t listValueOffset() {
    return roundUp(sizeof(omListNode), alignof(T));
}

}  // namespace omContainerDetail

// The list type of a C++ value type.
template <class T>
inline constexpr omListType omListTypeFor = {
    uint64_t(
        omContainerDetail::roundUp(omContainerDetail::listValueOffset<T>() + sizeof(T), alignof(omListNode))),
    omContainerDetail::listValueOffset<T>(),
    &omContainerDetail::copyOne<T>,
    omContainerDetail::destroyOf<T>(),
};

// Typed list over omList.
template <class T>
class omListOf {
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned values are not supported");

public:
    template <bool Const>
    class Iterator {
    public:
        using Value = std::conditional_t<Const, const T, T>;
        Iterator() = default;
        explicit Iterator(omListNode* node) : node_(node) {}
        Value& operator*() const { return *valueOf(node_); }
        Value* operator->() const { return valueOf(node_); }
        Iterator& operator++() {
            node_ = node_->next;
            return *this;
        }
        Iterator& operator--() {
            node_ = node_->previous;
            return *this;
        }
        bool operator==(const Iterator& other) const = default;
        omListNode* node() const { return node_; }

    private:
        omListNode* node_ = nullptr;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    omListOf() noexcept : list_(&omListTypeFor<T>) {}

    int32_t size() const noexcept { return list_.count; }
    bool empty() const noexcept { return list_.isEmpty(); }
    iterator begin() noexcept { return iterator(list_.first()); }
    iterator end() noexcept { return iterator(list_.end()); }
    const_iterator begin() const noexcept { return const_iterator(list_.first()); }
    const_iterator end() const noexcept { return const_iterator(list_.end()); }
    T& first() noexcept { return *valueOf(list_.first()); }
    T& last() noexcept { return *valueOf(list_.last()); }

    T& append(const T& value) { return *valueOf(list_.append(&value)); }
    T& prepend(const T& value) { return *valueOf(list_.prepend(&value)); }
    iterator insertBefore(iterator position, const T& value) {
        return iterator(list_.insertBefore(position.node(), &value));
    }
    iterator erase(iterator position) { return iterator(list_.erase(position.node())); }
    void removeFirst() { list_.removeFirst(); }
    void removeLast() { list_.removeLast(); }
    void clear() { list_.clear(); }
    // Erases every node equal to value.
    void removeMatching(const T& value) { list_.removeMatching(&value, &matchEqual); }
    // Keeps the last node of each run of equal values.
    void unique() { list_.unique(&sameValue); }
    void reverse() noexcept { list_.reverse(); }
    void splice(iterator position, omListOf& other) noexcept { list_.splice(position.node(), other.list_); }
    void swap(omListOf& other) noexcept { list_.swap(other.list_); }
    // Stable sort by less.
    template <class Less = omLessThan>
    void sort(Less less = Less()) {
        list_.sort(&mergeWith<Less>, &less);
    }

    omList& raw() noexcept { return list_; }
    const omList& raw() const noexcept { return list_; }

private:
    static T* valueOf(omListNode* node) {
        return reinterpret_cast<T*>(reinterpret_cast<char*>(node) + omContainerDetail::listValueOffset<T>());
    }
    static omListNode* matchEqual(omListNode* from, omListNode* end, const void* value) {
        while (from != end && !(*valueOf(from) == *static_cast<const T*>(value)))
            from = from->next;
        return from;
    }
    static bool sameValue(const void* earlier, const void* later) {
        return *static_cast<const T*>(earlier) == *static_cast<const T*>(later);
    }
    template <class Less>
    static void mergeWith(omList* destination, omList* source, void* data) {
        Less& less = *static_cast<Less*>(data);
        omListNode* at = destination->first();
        while (!source->isEmpty()) {
            omListNode* next = source->first();
            while (at != destination->end() && !less(*valueOf(next), *valueOf(at)))
                at = at->next;
            destination->moveNode(at, *source, next);
        }
    }

    omList list_;
};
