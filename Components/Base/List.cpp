#include "Base/List.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

omList::omList(const omList& other) : head{&head, &head}, type(other.type) {
    assignRange(other.first(), other.end());
}

omList& omList::operator=(const omList& other) {
    if (this != &other)
        assignRange(other.first(), other.end());
    return *this;
}

void omList::init(const omListType* listType) noexcept {
    destroy();
    type = listType;
    head.next = head.previous = &head;
    count = 0;
}

omListNode* omList::newNode() {
    void* node = std::malloc(size_t(type->nodeSize));
    if (!node)
        throw std::bad_alloc();
    return static_cast<omListNode*>(node);
}

void omList::link(omListNode* position, omListNode* node) noexcept {
    node->next = position;
    node->previous = position->previous;
    position->previous->next = node;
    position->previous = node;
    ++count;
}

// Unlinks and frees a node whose value is already destroyed (or was never built).
void omList::unlinkAndFree(omListNode* node) noexcept {
    node->previous->next = node->next;
    node->next->previous = node->previous;
    --count;
    std::free(node);
}

omListNode* omList::insertBeforeWith(omListNode* position, const void* source, omCopyFunction copy) {
    omListNode* node = newNode();
    try {
        copy(value(node), source);
    } catch (...) {
        std::free(node);
        throw;
    }
    link(position, node);
    return node;
}

omListNode* omList::insertBeforeConstruct(omListNode* position, omConstructFunction construct) {
    omListNode* node = newNode();
    if (construct) {
        try {
            construct(value(node));
        } catch (...) {
            std::free(node);
            throw;
        }
    }
    link(position, node);
    return node;
}

omListNode* omList::insertBeforePointer(omListNode* position, const void* pointer) {
    omListNode* node = newNode();
    std::memcpy(value(node), &pointer, sizeof(pointer));
    link(position, node);
    return node;
}

void* omList::insertBeforeSlot(omListNode* position) {
    omListNode* node = newNode();
    link(position, node);
    return value(node);
}

void omList::insertRangeBefore(omListNode* position, omListNode* first, omListNode* last) {
    for (; first != last; first = first->next)
        insertBeforeWith(position, value(first), type->copy);
}

namespace {

// Walks begin, begin + step, ... while before end.
struct Generated {
    const char* at;
    const char* end;
    int64_t step;
    bool more() const { return step > 0 && at < end; }
    const void* take() {
        const void* p = at;
        at += step;
        return p;
    }
};

}  // namespace

void omList::insertGeneratedBefore(omListNode* position, const void* begin, const void* end, int64_t step,
                                   omCopyFunction fill) {
    Generated source{static_cast<const char*>(begin), static_cast<const char*>(end), step};
    while (source.more())
        insertBeforeWith(position, source.take(), fill);
}

omListNode* omList::erase(omListNode* node) {
    if (node == &head)
        return node;
    omListNode* next = node->next;
    if (type->destroy)
        type->destroy(value(node));
    unlinkAndFree(node);
    return next;
}

void omList::eraseRange(omListNode* first, omListNode* last) {
    if (first == head.next && last == &head) {
        clear();
        return;
    }
    while (first != last)
        first = erase(first);
}

void omList::removeMatching(const void* target, omListMatchFunction match) {
    // The target may be a value of this list: its own node goes last, once nothing reads it any more.
    omListNode* targetNode = nullptr;
    omListNode* node = head.next;
    while ((node = match(node, &head, target)) != &head) {
        if (value(node) == target) {
            targetNode = node;
            node = node->next;
        } else {
            node = erase(node);
        }
    }
    if (targetNode)
        erase(targetNode);
}

void omList::unique(omListSameFunction same) {
    if (count < 2)
        return;
    omListNode* node = head.next;
    while (node->next != &head) {
        omListNode* later = node->next;
        if (same(value(node), value(later)))
            erase(node);
        node = later;
    }
}

void omList::clear() {
    omListNode* node = head.next;
    while (node != &head) {
        omListNode* next = node->next;
        if (type->destroy)
            type->destroy(value(node));
        std::free(node);
        node = next;
    }
    head.next = head.previous = &head;
    count = 0;
}

void omList::assignRange(omListNode* first, omListNode* last) {
    omListNode* mine = head.next;
    for (; mine != &head && first != last; first = first->next) {
        if (type->destroy)
            type->destroy(value(mine));
        try {
            type->copy(value(mine), value(first));
        } catch (...) {
            unlinkAndFree(mine);
            throw;
        }
        mine = mine->next;
    }
    if (first == last) {
        eraseRange(mine, &head);
    } else {
        insertRangeBefore(&head, first, last);
    }
}

void omList::assignGenerated(const void* begin, const void* end, int64_t step, omCopyFunction fill) {
    Generated source{static_cast<const char*>(begin), static_cast<const char*>(end), step};
    omListNode* mine = head.next;
    for (; mine != &head && source.more(); mine = mine->next) {
        if (type->destroy)
            type->destroy(value(mine));
        try {
            fill(value(mine), source.take());
        } catch (...) {
            unlinkAndFree(mine);
            throw;
        }
    }
    if (!source.more()) {
        eraseRange(mine, &head);
    } else {
        while (source.more())
            insertBeforeWith(&head, source.take(), fill);
    }
}

void omList::reverse() noexcept {
    omListNode* node = &head;
    do {
        std::swap(node->next, node->previous);
        node = node->previous;  // the former next
    } while (node != &head);
}

void omList::splice(omListNode* position, omList& other) noexcept {
    if (&other == this || other.isEmpty())
        return;
    omListNode* first = other.head.next;
    omListNode* final = other.head.previous;
    final->next = position;
    first->previous = position->previous;
    position->previous->next = first;
    position->previous = final;
    count += other.count;
    other.head.next = other.head.previous = &other.head;
    other.count = 0;
}

void omList::splice(omListNode* position, omList& other, omListNode* first, omListNode* last) noexcept {
    if (first == last)
        return;
    if (&other != this) {
        int32_t moved = 0;
        for (omListNode* n = first; n != last; n = n->next)
            ++moved;
        other.count -= moved;
        count += moved;
    }
    omListNode* final = last->previous;
    first->previous->next = last;
    last->previous = first->previous;
    final->next = position;
    first->previous = position->previous;
    position->previous->next = first;
    position->previous = final;
}

void omList::moveNode(omListNode* position, omList& other, omListNode* node) noexcept {
    if (node == position || node->next == position)
        return;
    node->previous->next = node->next;
    node->next->previous = node->previous;
    --other.count;
    link(position, node);
}

namespace {

void repairSentinel(omList& list) noexcept {
    if (list.count == 0) {
        list.head.next = list.head.previous = &list.head;
    } else {
        list.head.next->previous = &list.head;
        list.head.previous->next = &list.head;
    }
}

}  // namespace

void omList::swap(omList& other) noexcept {
    std::swap(head, other.head);
    std::swap(count, other.count);
    repairSentinel(*this);
    repairSentinel(other);
}

// Bottom-up merge sort: bin i holds 2^i nodes once filled, like the digits of a binary counter.
void omList::sort(omListMergeFunction merge, void* data) {
    if (count < 2)
        return;
    constexpr int kBins = 32;
    alignas(omList) unsigned char storage[kBins][sizeof(omList)];
    omList* bins[kBins];
    for (int i = 0; i < kBins; ++i)
        bins[i] = ::new (storage[i]) omList(type);
    omList carry(type);
    int filled = 0;
    try {
        while (!isEmpty()) {
            carry.moveNode(carry.end(), *this, head.next);
            int i = 0;
            for (; i < filled && !bins[i]->isEmpty(); ++i) {
                merge(bins[i], &carry, data);
                carry.swap(*bins[i]);
            }
            if (i == kBins) {
                merge(bins[kBins - 1], &carry, data);
            } else {
                carry.swap(*bins[i]);
                if (i == filled)
                    ++filled;
            }
        }
        for (int n = 1; n < filled; ++n)
            merge(bins[n], bins[n - 1], data);
        swap(*bins[filled - 1]);
    } catch (...) {
        // A throwing merge loses the order but no node.
        splice(&head, carry);
        for (omList* bin : bins)
            splice(&head, *bin);
        for (omList* bin : bins)
            bin->~omList();
        throw;
    }
    for (omList* bin : bins)
        bin->~omList();
}
