#pragma once
// Untyped chained hash table driven by a run-time traits record, and the typed wrappers
// omHashMapOf<K, V, Hash> and omHashSetOf<K, Hash>.
//
// The table does not hash: every operation takes the key's hash from the caller, stores it in the node
// and picks bucket (hash mod bucket count). Bucket counts are primes that roughly double. Nodes come
// from the table's block pool, 10 per block. A node or bucket array the heap refuses throws
// std::bad_alloc.

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "Base/BlockPool.h"
#include "Base/TypedArray.h"

struct omHashNode {
    uint64_t hash;
    omHashNode* next;  // next node of the bucket's chain
};

struct omHashTraits {
    int32_t nodeSize;
    bool hasValues;
    int32_t keySize;
    int32_t keyOffset;
    int32_t valueOffset;
    bool (*equal)(const void* nodeKey, const void* key);
    void* (*copyKey)(void* destination, const void* source);
    void* (*copyValue)(void* destination, const void* source);  // may be null without values
    void (*constructValue)(void* destination);                  // may be null
    void (*destroyKey)(void* key);                              // may be null
    void (*destroyValue)(void* value);                          // may be null
};

struct omHashTable {
    omTypedArray buckets;  // node pointers; the count is the bucket count
    const omHashTraits* traits = nullptr;
    int32_t nodeCount = 0;
    float storedLoadFactor = 1.0f;
    omBlockPool pool;

    static constexpr int32_t kNodesPerBlock = 10;

    explicit omHashTable(const omHashTraits* hashTraits) noexcept;
    omHashTable(const omHashTable& other);
    omHashTable& operator=(const omHashTable& other) {
        assign(other);
        return *this;
    }
    ~omHashTable() { destroy(); }

    // No buckets, count 0, load factor 1.0.
    void init(const omHashTraits* hashTraits) noexcept;
    // Clears, frees the node pool and the bucket storage.
    void destroy() noexcept;

    int32_t size() const noexcept { return nodeCount; }
    void* key(const omHashNode* node) const noexcept { return at(node, traits->keyOffset); }
    void* value(const omHashNode* node) const noexcept { return at(node, traits->valueOffset); }

    omHashNode* find(uint64_t hash, const void* key) const;  // null when absent
    int32_t count(uint64_t hash, const void* key) const;
    // The address of the key's value, inserting the key with a constructed value when absent.
    void* findOrInsert(uint64_t hash, const void* key);
    // insertUnique and insert need a bucket: callers reserve(size() + 1) first. Without buckets
    // nothing is inserted and the answer is null.
    omHashNode* insertUnique(uint64_t hash, const void* key, const void* value = nullptr);
    // Duplicates allowed: after the first equal node of the bucket, or at its front.
    omHashNode* insert(uint64_t hash, const void* key, const void* value = nullptr);
    void eraseNode(omHashNode* node);
    int32_t erase(uint64_t hash, const void* key);  // every match; returns how many
    void clear() noexcept;                          // bucket count kept
    void assign(const omHashTable& other);

    omHashNode* first() const noexcept;
    omHashNode* next(const omHashNode* node) const noexcept;

    // Grows to the first listed prime not below n / load factor; chains reverse on a rehash.
    void reserve(int32_t n);
    // Ignores factors that are not above 0.
    void setLoadFactor(float factor);
    float loadFactor() const noexcept { return storedLoadFactor; }
    float load() const noexcept;
    int32_t bucketCount() const noexcept { return buckets.count; }
    static int32_t maxBucketCount() noexcept;
    int32_t bucketSize(int32_t index) const noexcept;
    int32_t longestChain() const noexcept;
    void swap(omHashTable& other) noexcept;

private:
    static void* at(const omHashNode* node, int32_t offset) noexcept {
        return reinterpret_cast<char*>(const_cast<omHashNode*>(node)) + offset;
    }
    omHashNode** bucketArray() const noexcept { return static_cast<omHashNode**>(buckets.data); }
    omHashNode* newNode(uint64_t hash, const void* key, const void* value);
};

namespace omContainerDetail {

template <class K, class V>
using HashLayout = NodeLayout<omHashNode, K, V>;

template <class K, class V, class Equal>
struct HashOps {
    using Layout = HashLayout<K, V>;
    static bool equal(const void* nodeKey, const void* key) {
        return Equal()(*static_cast<const K*>(nodeKey), *static_cast<const K*>(key));
    }
    static constexpr omHashTraits traits() {
        omHashTraits t{};
        t.nodeSize = int32_t(Layout::nodeSize);
        t.hasValues = !std::is_void_v<V>;
        t.keySize = int32_t(sizeof(K));
        t.keyOffset = int32_t(Layout::keyOffset);
        t.valueOffset = int32_t(Layout::valueOffset);
        t.equal = &equal;
        t.copyKey = &copyOne<K>;
        t.destroyKey = destroyOf<K>();
        if constexpr (!std::is_void_v<V>) {
            t.copyValue = &copyOne<V>;
            t.constructValue = &constructOne<V>;
            t.destroyValue = destroyOf<V>();
        }
        return t;
    }
};

}  // namespace omContainerDetail

// The traits of a table of K keys and V values (V void: a set) compared with Equal.
template <class K, class V, class Equal = omEqualTo>
inline constexpr omHashTraits omHashTraitsFor = omContainerDetail::HashOps<K, V, Equal>::traits();

// Typed hash map over omHashTable; Hash maps a key to an unsigned integer.
template <class K, class V, class Hash, class Equal = omEqualTo>
class omHashMapOf {
    static_assert(alignof(K) <= 8 && alignof(V) <= 8, "pool nodes are 8-byte aligned");
    using Layout = omContainerDetail::HashLayout<K, V>;

public:
    class iterator {
    public:
        iterator() = default;
        iterator(const omHashTable* table, omHashNode* node) : table_(table), node_(node) {}
        const K& key() const { return *reinterpret_cast<const K*>(bytes() + Layout::keyOffset); }
        V& value() const { return *reinterpret_cast<V*>(bytes() + Layout::valueOffset); }
        std::pair<const K&, V&> operator*() const { return {key(), value()}; }
        iterator& operator++() {
            node_ = table_->next(node_);
            return *this;
        }
        bool operator==(const iterator& other) const { return node_ == other.node_; }
        omHashNode* node() const { return node_; }

    private:
        char* bytes() const { return reinterpret_cast<char*>(node_); }
        const omHashTable* table_ = nullptr;
        omHashNode* node_ = nullptr;
    };

    omHashMapOf() noexcept : table_(&omHashTraitsFor<K, V, Equal>) {}

    int32_t size() const noexcept { return table_.size(); }
    bool empty() const noexcept { return table_.size() == 0; }
    iterator begin() const noexcept { return iterator(&table_, table_.first()); }
    iterator end() const noexcept { return iterator(&table_, nullptr); }

    iterator find(const K& key) const { return iterator(&table_, table_.find(hashOf(key), &key)); }
    bool contains(const K& key) const { return table_.find(hashOf(key), &key) != nullptr; }
    int32_t count(const K& key) const { return table_.count(hashOf(key), &key); }
    V& operator[](const K& key) { return *static_cast<V*>(table_.findOrInsert(hashOf(key), &key)); }
    // The entry of the key and whether it was inserted; an existing entry keeps its value.
    std::pair<iterator, bool> insert(const K& key, const V& value) {
        table_.reserve(table_.size() + 1);
        const int32_t before = table_.size();
        omHashNode* node = table_.insertUnique(hashOf(key), &key, &value);
        return {iterator(&table_, node), table_.size() != before};
    }
    iterator insertEqual(const K& key, const V& value) {
        table_.reserve(table_.size() + 1);
        return iterator(&table_, table_.insert(hashOf(key), &key, &value));
    }
    int32_t erase(const K& key) { return table_.erase(hashOf(key), &key); }
    iterator erase(iterator position) {
        iterator following(&table_, table_.next(position.node()));
        table_.eraseNode(position.node());
        return following;
    }
    void clear() noexcept { table_.clear(); }
    void reserve(int32_t n) { table_.reserve(n); }
    void setLoadFactor(float factor) { table_.setLoadFactor(factor); }
    int32_t bucketCount() const noexcept { return table_.bucketCount(); }
    void swap(omHashMapOf& other) noexcept { table_.swap(other.table_); }

    omHashTable& raw() noexcept { return table_; }
    const omHashTable& raw() const noexcept { return table_; }

private:
    static uint64_t hashOf(const K& key) { return uint64_t(Hash()(key)); }
    omHashTable table_;
};

// Typed hash set over omHashTable.
template <class K, class Hash, class Equal = omEqualTo>
class omHashSetOf {
    static_assert(alignof(K) <= 8, "pool nodes are 8-byte aligned");
    using Layout = omContainerDetail::HashLayout<K, void>;

public:
    class iterator {
    public:
        iterator() = default;
        iterator(const omHashTable* table, omHashNode* node) : table_(table), node_(node) {}
        const K& operator*() const {
            return *reinterpret_cast<const K*>(reinterpret_cast<char*>(node_) + Layout::keyOffset);
        }
        const K* operator->() const { return &**this; }
        iterator& operator++() {
            node_ = table_->next(node_);
            return *this;
        }
        bool operator==(const iterator& other) const { return node_ == other.node_; }
        omHashNode* node() const { return node_; }

    private:
        const omHashTable* table_ = nullptr;
        omHashNode* node_ = nullptr;
    };

    omHashSetOf() noexcept : table_(&omHashTraitsFor<K, void, Equal>) {}

    int32_t size() const noexcept { return table_.size(); }
    bool empty() const noexcept { return table_.size() == 0; }
    iterator begin() const noexcept { return iterator(&table_, table_.first()); }
    iterator end() const noexcept { return iterator(&table_, nullptr); }

    iterator find(const K& key) const { return iterator(&table_, table_.find(hashOf(key), &key)); }
    bool contains(const K& key) const { return table_.find(hashOf(key), &key) != nullptr; }
    std::pair<iterator, bool> insert(const K& key) {
        table_.reserve(table_.size() + 1);
        const int32_t before = table_.size();
        omHashNode* node = table_.insertUnique(hashOf(key), &key);
        return {iterator(&table_, node), table_.size() != before};
    }
    int32_t erase(const K& key) { return table_.erase(hashOf(key), &key); }
    void clear() noexcept { table_.clear(); }
    void reserve(int32_t n) { table_.reserve(n); }
    int32_t bucketCount() const noexcept { return table_.bucketCount(); }
    void swap(omHashSetOf& other) noexcept { table_.swap(other.table_); }

    omHashTable& raw() noexcept { return table_; }
    const omHashTable& raw() const noexcept { return table_; }

private:
    static uint64_t hashOf(const K& key) { return uint64_t(Hash()(key)); }
    omHashTable table_;
};
