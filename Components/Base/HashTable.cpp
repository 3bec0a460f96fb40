/*
 * Keeps entries in singly linked chains and reaches keys and values only through the offsets and
 * functions of the traits record. Lookups and inserts start from the bucket given by hash modulo
 * bucket count, and compare stored hashes before calling equal. New entries pass through newNode,
 * which fills pool memory before the caller links it into a chain. Growth relinks the same nodes
 * into a larger array, so pointers to nodes, keys and values outlive it, though iteration order
 * changes.
 */
#include "Base/HashTable.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Bucket counts, smallest first; each roughly doubles the one before.
constexpr int32_t kBucketCounts[] = {
    7,       13,       29,       53,       97,        193,       389,       769,       1543,       3079,
    6151,    12289,    24593,    49157,    98317,     196613,    393241,    786433,    1572869,    3145739,
    6291469, 12582917, 25165843, 50331653, 100663319, 201326611, 402653189, 805306457, 1610612741,
};
constexpr int32_t kLargestBucketCount = kBucketCounts[sizeof(kBucketCounts) / sizeof(kBucketCounts[0]) - 1];

void zeroBuckets(void* first, int32_t n) {
    std::memset(first, 0, size_t(n) * sizeof(omHashNode*));
}

}  // namespace

omHashTable::omHashTable(const omHashTraits* hashTraits) noexcept : buckets(&omPointerElementType) {
    init(hashTraits);
}

// The delegated constructor has finished before assign runs, so if a copy throws, the destructor
// still releases the entries copied so far.
omHashTable::omHashTable(const omHashTable& other) : omHashTable(other.traits) {
    assign(other);
}

void omHashTable::init(const omHashTraits* hashTraits) noexcept {
    // Old entries must go while traits still holds the functions that destroy them.
    destroy();
    traits = hashTraits;
    storedLoadFactor = 1.0f;
    pool.init(traits ? uint64_t(traits->nodeSize) : 8, kNodesPerBlock);
}

// The order matters: clear walks the bucket array and the nodes, so both must still exist.
void omHashTable::destroy() noexcept {
    clear();
    pool.freeAll();
    buckets.freeStorage();
}

omHashNode* omHashTable::newNode(uint64_t hash, const void* k, const void* v) {
    omHashNode* node = static_cast<omHashNode*>(pool.allocate());
    if (!node)
        throw std::bad_alloc();
    node->hash = hash;
    node->next = nullptr;
    // The node is not linked yet, so if filling it throws, handing it back to the pool leaves
    // chains and nodeCount as they were.
    try {
        omContainerDetail::fillNode(traits, key(node), traits->hasValues ? value(node) : nullptr, k, v);
    } catch (...) {
        pool.free(node);
        throw;
    }
    return node;
}

omHashNode* omHashTable::find(uint64_t hash, const void* k) const {
    if (buckets.count == 0)
        return nullptr;
    for (omHashNode* n = bucketArray()[hash % uint64_t(buckets.count)]; n; n = n->next) {
        // With 7 buckets, hashes 13 and 20 both land in bucket 6; the stored hash tells them apart
        // without calling equal.
        if (n->hash == hash && traits->equal(key(n), k))
            return n;
    }
    return nullptr;
}

int32_t omHashTable::count(uint64_t hash, const void* k) const {
    if (buckets.count == 0)
        return 0;
    int32_t matches = 0;
    for (omHashNode* n = bucketArray()[hash % uint64_t(buckets.count)]; n; n = n->next) {
        if (n->hash == hash && traits->equal(key(n), k))
            ++matches;
    }
    return matches;
}

void* omHashTable::findOrInsert(uint64_t hash, const void* k) {
    if (omHashNode* found = find(hash, k))
        return value(found);
    // This must precede taking the head reference, because growing replaces the bucket array.
    reserve(nodeCount + 1);
    omHashNode* node = newNode(hash, k, nullptr);
    omHashNode*& head = bucketArray()[hash % uint64_t(buckets.count)];
    node->next = head;
    head = node;
    ++nodeCount;
    return value(node);
}

// An existing entry is returned with its value untouched and v ignored. Callers detect an
// insertion by comparing size() before and after.
omHashNode* omHashTable::insertUnique(uint64_t hash, const void* k, const void* v) {
    if (buckets.count == 0)
        return nullptr;
    omHashNode*& head = bucketArray()[hash % uint64_t(buckets.count)];
    for (omHashNode* n = head; n; n = n->next) {
        if (n->hash == hash && traits->equal(key(n), k))
            return n;
    }
    omHashNode* node = newNode(hash, k, v);
    node->next = head;
    head = node;
    ++nodeCount;
    return node;
}

omHashNode* omHashTable::insert(uint64_t hash, const void* k, const void* v) {
    if (buckets.count == 0)
        return nullptr;
    // link addresses the pointer to rewrite: the bucket head, or the next field of the first equal
    // node. Adding A3 to the chain A1, A2, B gives A1, A3, A2, B.
    omHashNode** link = &bucketArray()[hash % uint64_t(buckets.count)];
    for (omHashNode* n = *link; n; n = n->next) {
        if (n->hash == hash && traits->equal(key(n), k)) {
            link = &n->next;  // keeps equal keys together
            break;
        }
    }
    omHashNode* node = newNode(hash, k, v);
    node->next = *link;
    *link = node;
    ++nodeCount;
    return node;
}

// The node must belong to this table, as the walk stops only on reaching it.
void omHashTable::eraseNode(omHashNode* node) {
    omHashNode** link = &bucketArray()[node->hash % uint64_t(buckets.count)];
    while (*link != node)
        link = &(*link)->next;
    *link = node->next;
    if (traits->destroyKey)
        traits->destroyKey(key(node));
    if (traits->hasValues && traits->destroyValue)
        traits->destroyValue(value(node));
    pool.free(node);
    --nodeCount;
}

int32_t omHashTable::erase(uint64_t hash, const void* k) {
    if (buckets.count == 0)
        return 0;
    // The key may be one of the matches: that node goes last, once nothing compares with it.
    omHashNode* keyOwner = nullptr;
    int32_t erased = 0;
    omHashNode** link = &bucketArray()[hash % uint64_t(buckets.count)];
    while (omHashNode* n = *link) {
        if (n->hash == hash && traits->equal(key(n), k)) {
            // Counted here for the key's owner too, since eraseNode lowers nodeCount but not this
            // total.
            ++erased;
            if (key(n) == k) {
                keyOwner = n;
                link = &n->next;
                continue;
            }
            *link = n->next;
            if (traits->destroyKey)
                traits->destroyKey(key(n));
            if (traits->hasValues && traits->destroyValue)
                traits->destroyValue(value(n));
            pool.free(n);
            --nodeCount;
        } else {
            link = &n->next;
        }
    }
    if (keyOwner)
        eraseNode(keyOwner);
    return erased;
}

void omHashTable::clear() noexcept {
    omHashNode** heads = bucketArray();
    for (int32_t b = 0; b < buckets.count; ++b) {
        omHashNode* n = heads[b];
        while (n) {
            // Read before the node returns to the pool, after which its memory is no longer ours
            // to read.
            omHashNode* next = n->next;
            if (traits->destroyKey)
                traits->destroyKey(key(n));
            if (traits->hasValues && traits->destroyValue)
                traits->destroyValue(value(n));
            pool.free(n);
            n = next;
        }
        heads[b] = nullptr;
    }
    nodeCount = 0;
}

// Traits are not copied: this table's own functions copy the other's entries, so both must
// describe the same key and value types.
void omHashTable::assign(const omHashTable& other) {
    if (this == &other)
        return;
    clear();
    storedLoadFactor = other.storedLoadFactor;
    // insert needs a bucket, and the load factor set above decides how many are made.
    reserve(other.nodeCount);
    for (omHashNode* n = other.first(); n; n = other.next(n)) {
        insert(n->hash, other.key(n), traits->hasValues ? other.value(n) : nullptr);
    }
}

omHashNode* omHashTable::first() const noexcept {
    omHashNode** heads = bucketArray();
    for (int32_t b = 0; b < buckets.count; ++b) {
        if (heads[b])
            return heads[b];
    }
    return nullptr;
}

// The stored hash gives the bucket to continue from, so the node must still be linked; fetch the
// successor before erasing it.
omHashNode* omHashTable::next(const omHashNode* node) const noexcept {
    if (node->next)
        return node->next;
    omHashNode** heads = bucketArray();
    for (int32_t b = int32_t(node->hash % uint64_t(buckets.count)) + 1; b < buckets.count; ++b) {
        if (heads[b])
            return heads[b];
    }
    return nullptr;
}

void omHashTable::reserve(int32_t n) {
    const float wanted = float(n) / storedLoadFactor;
    // Compared as floats first, because a tiny load factor can give a quotient too large to
    // convert to an integer.
    int64_t needed = wanted < float(kLargestBucketCount) ? int64_t(wanted) : kLargestBucketCount;
    // A load factor above n would leave an empty table without a bucket for its first entry.
    if (n > 0 && needed < 1)
        needed = 1;
    if (buckets.count >= needed)
        return;
    // At load factor 1, seven entries fit in 7 buckets and the eighth asks for 13. The table never
    // shrinks.
    int32_t grown = kLargestBucketCount;
    for (int32_t prime : kBucketCounts) {
        if (prime >= needed) {
            grown = prime;
            break;
        }
    }
    if (grown <= buckets.count)
        return;

    // Allocated before any node moves, so a refusal by the heap leaves the table intact.
    omTypedArray fresh(&omPointerElementType);
    fresh.initWithCount(grown, &zeroBuckets, &omPointerElementType);
    omHashNode** from = bucketArray();
    omHashNode** to = static_cast<omHashNode**>(fresh.data);
    for (int32_t b = 0; b < buckets.count; ++b) {
        while (omHashNode* node = from[b]) {
            // The old head advances first, because node->next is about to be overwritten. Equal
            // keys share a hash and so stay adjacent.
            from[b] = node->next;
            omHashNode*& head = to[node->hash % uint64_t(grown)];
            node->next = head;
            head = node;
        }
    }
    buckets.swap(fresh);
}

void omHashTable::setLoadFactor(float factor) {
    // Written as a negation so that NaN is rejected too.
    if (!(factor > 0.0f))
        return;
    storedLoadFactor = factor;
    // Lowering the factor may rehash at once: 10 entries at 0.5 need 20 buckets and get 29.
    reserve(nodeCount);
}

float omHashTable::load() const noexcept {
    return buckets.count == 0 ? 0.0f : float(nodeCount) / float(buckets.count);
}

int32_t omHashTable::maxBucketCount() noexcept {
    return kLargestBucketCount;
}

int32_t omHashTable::bucketSize(int32_t index) const noexcept {
    if (index < 0 || index >= buckets.count)
        return 0;
    int32_t length = 0;
    for (omHashNode* n = bucketArray()[index]; n; n = n->next)
        ++length;
    return length;
}

// Visits every node; 0 means the table has no entries.
int32_t omHashTable::longestChain() const noexcept {
    int32_t longest = 0;
    for (int32_t b = 0; b < buckets.count; ++b) {
        const int32_t length = bucketSize(b);
        if (length > longest)
            longest = length;
    }
    return longest;
}

void omHashTable::swap(omHashTable& other) noexcept {
    buckets.swap(other.buckets);
    std::swap(traits, other.traits);
    std::swap(nodeCount, other.nodeCount);
    std::swap(storedLoadFactor, other.storedLoadFactor);
    // The pool must travel with the buckets, whose chains point into its blocks.
    pool.swap(other.pool);
}
