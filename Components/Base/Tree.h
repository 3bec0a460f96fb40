#pragma once
// Untyped ordered red-black tree driven by a run-time traits record, and the typed wrappers
// omMapOf<K, V> and omSetOf<K>.
//
// The header node is the end position: its left link is the leftmost node, its right link the
// rightmost, its parent the root; in an empty tree left and right point to the header itself. Nodes come
// from the tree's block pool, 10 per block. A node the heap refuses throws std::bad_alloc.

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "Base/BlockPool.h"
#include "Base/TypedArray.h"

struct omTreeNode {
    omTreeNode* left;
    omTreeNode* right;
    omTreeNode* parent;
    int32_t colour;
};

inline constexpr int32_t omTreeBlack = 0;
inline constexpr int32_t omTreeRed = 1;

struct omTree;

struct omTreeTraits {
    int32_t nodeSize;
    int32_t keyOffset;
    int32_t valueOffset;
    bool (*less)(const void* a, const void* b);
    void* (*copyKey)(void* destination, const void* source);
    void* (*copyValue)(void* destination, const void* source);  // may be null
    void (*constructValue)(void* destination);                  // may be null
    void (*destroyKey)(void* key);                              // may be null
    void (*destroyValue)(void* value);                          // may be null
    // Destroys every node below and including root.
    void (*destroySubtree)(omTree* tree, omTreeNode* root);
    // The first node whose key is not less than (lower) or greater than (upper) key; the header if none.
    omTreeNode* (*lowerBound)(const omTree* tree, const void* key);
    omTreeNode* (*upperBound)(const omTree* tree, const void* key);
    // Descends from the root as for an insertion; answers whether the new node goes to parent's left.
    bool (*findParent)(const omTree* tree, const void* key, omTreeNode** parent);
};

struct omTree {
    omTreeNode header;
    int32_t nodeCount = 0;
    const omTreeTraits* traits = nullptr;
    omBlockPool pool;

    static constexpr int32_t kNodesPerBlock = 10;

    explicit omTree(const omTreeTraits* treeTraits) noexcept;
    omTree(const omTree& other);
    omTree& operator=(const omTree& other) {
        assign(other);
        return *this;
    }
    ~omTree();

    // Empties the tree and sets its traits.
    void init(const omTreeTraits* treeTraits) noexcept;
    // Clears, then inserts every entry of other in order, duplicates included.
    void assign(const omTree& other);

    int32_t size() const noexcept { return nodeCount; }
    omTreeNode* root() const noexcept { return header.parent; }
    omTreeNode* begin() const noexcept { return header.left; }
    omTreeNode* end() const noexcept { return const_cast<omTreeNode*>(&header); }
    void* key(const omTreeNode* node) const noexcept { return at(node, traits->keyOffset); }
    void* value(const omTreeNode* node) const noexcept { return at(node, traits->valueOffset); }

    omTreeNode* find(const void* key) const;
    // The address of the key's value, inserting the key with a constructed value when absent.
    void* findOrInsert(const void* key);
    // The node holding the key; a new one (value copied, or constructed when value is null) if absent.
    omTreeNode* insertUnique(const void* key, const void* value = nullptr);
    omTreeNode* insertKey(const void* key) { return insertUnique(key, nullptr); }
    omTreeNode* insertUniqueHint(omTreeNode* hint, const void* key, const void* value = nullptr);
    // Always inserts, after the entries with an equal key.
    omTreeNode* insertEqual(const void* key, const void* value = nullptr);
    omTreeNode* insertEqualHint(omTreeNode* hint, const void* key, const void* value = nullptr);

    int32_t count(const void* key) const;
    std::pair<omTreeNode*, omTreeNode*> equalRange(const void* key) const;
    omTreeNode* lowerBound(const void* key) const { return traits->lowerBound(this, key); }
    omTreeNode* upperBound(const void* key) const { return traits->upperBound(this, key); }

    int32_t erase(const void* key);  // erases every equal entry, returns how many
    void eraseNode(omTreeNode* node);
    void eraseRange(omTreeNode* first, omTreeNode* last);
    void clear() noexcept;
    // Destroys every node through the traits; the tree is left empty so nothing is destroyed twice.
    void destroyNodes() noexcept;
    void freeNode(omTreeNode* node) noexcept { pool.free(node); }

    static omTreeNode* next(omTreeNode* node) noexcept;
    static omTreeNode* previous(omTreeNode* node) noexcept;
    static int32_t distance(omTreeNode* first, omTreeNode* last) noexcept;

    void swap(omTree& other) noexcept;

    // Traits operations for trees whose traits give only less: they call it through its pointer.
    static void genericDestroySubtree(omTree* tree, omTreeNode* root);
    static omTreeNode* genericLowerBound(const omTree* tree, const void* key);
    static omTreeNode* genericUpperBound(const omTree* tree, const void* key);
    static bool genericFindParent(const omTree* tree, const void* key, omTreeNode** parent);

    enum class Side { Auto, Left, Right };
    // Links a new node under parent (see Side) and rebalances.
    omTreeNode* insertAt(omTreeNode* parent, Side side, const void* key, const void* value);

private:
    static void* at(const omTreeNode* node, int32_t offset) noexcept {
        return reinterpret_cast<char*>(const_cast<omTreeNode*>(node)) + offset;
    }
    void resetHeader() noexcept;
};

namespace omContainerDetail {

// Node layout of a tree of K keys and V values (V void: no values).
template <class K, class V>
using TreeLayout = NodeLayout<omTreeNode, K, V>;

// Traits operations with the comparison compiled in.
template <class K, class V, class Less>
struct TreeOps {
    using Layout = TreeLayout<K, V>;
    static const K& keyOf(const omTreeNode* n) {
        return *reinterpret_cast<const K*>(reinterpret_cast<const char*>(n) + Layout::keyOffset);
    }
    static const K& asKey(const void* k) { return *static_cast<const K*>(k); }
    static bool less(const void* a, const void* b) { return Less()(asKey(a), asKey(b)); }

    static void destroySubtree(omTree* tree, omTreeNode* node) {
        // Recursion follows the right links only; the left spine is walked in the loop.
        while (node) {
            destroySubtree(tree, node->right);
            omTreeNode* left = node->left;
            if constexpr (!std::is_trivially_destructible_v<K>) {
                const_cast<K&>(keyOf(node)).~K();
            }
            if constexpr (!std::is_void_v<V>) {
                if constexpr (!std::is_trivially_destructible_v<V>) {
                    reinterpret_cast<V*>(reinterpret_cast<char*>(node) + Layout::valueOffset)->~V();
                }
            }
            tree->freeNode(node);
            node = left;
        }
    }
    static omTreeNode* lowerBound(const omTree* tree, const void* key) {
        const K& k = asKey(key);
        omTreeNode* result = tree->end();
        for (omTreeNode* n = tree->root(); n;) {
            if (Less()(keyOf(n), k)) {
                n = n->right;
            } else {
                result = n;
                n = n->left;
            }
        }
        return result;
    }
    static omTreeNode* upperBound(const omTree* tree, const void* key) {
        const K& k = asKey(key);
        omTreeNode* result = tree->end();
        for (omTreeNode* n = tree->root(); n;) {
            if (Less()(k, keyOf(n))) {
                result = n;
                n = n->left;
            } else {
                n = n->right;
            }
        }
        return result;
    }
    static bool findParent(const omTree* tree, const void* key, omTreeNode** parent) {
        const K& k = asKey(key);
        omTreeNode* p = tree->end();
        bool goLeft = true;
        for (omTreeNode* n = tree->root(); n;) {
            p = n;
            goLeft = Less()(k, keyOf(n));
            n = goLeft ? n->left : n->right;
        }
        *parent = p;
        return goLeft;
    }

    static constexpr omTreeTraits traits() {
        omTreeTraits t{};
        t.nodeSize = int32_t(Layout::nodeSize);
        t.keyOffset = int32_t(Layout::keyOffset);
        t.valueOffset = int32_t(Layout::valueOffset);
        t.less = &less;
        t.copyKey = &copyOne<K>;
        if constexpr (!std::is_void_v<V>) {
            t.copyValue = &copyOne<V>;
            t.constructValue = &constructOne<V>;
            t.destroyValue = destroyOf<V>();
        }
        t.destroyKey = destroyOf<K>();
        t.destroySubtree = &destroySubtree;
        t.lowerBound = &lowerBound;
        t.upperBound = &upperBound;
        t.findParent = &findParent;
        return t;
    }
};

}  // namespace omContainerDetail

// The traits of a tree of K keys and V values (V void: a set) ordered by Less.
template <class K, class V, class Less = omLessThan>
inline constexpr omTreeTraits omTreeTraitsFor = omContainerDetail::TreeOps<K, V, Less>::traits();

// Typed ordered map over omTree; insert keeps keys unique, insertEqual allows duplicates.
template <class K, class V, class Less = omLessThan>
class omMapOf {
    static_assert(alignof(K) <= 8 && alignof(V) <= 8, "pool nodes are 8-byte aligned");
    using Layout = omContainerDetail::TreeLayout<K, V>;

public:
    class iterator {
    public:
        iterator() = default;
        explicit iterator(omTreeNode* node) : node_(node) {}
        const K& key() const { return *reinterpret_cast<const K*>(bytes() + Layout::keyOffset); }
        V& value() const { return *reinterpret_cast<V*>(bytes() + Layout::valueOffset); }
        std::pair<const K&, V&> operator*() const { return {key(), value()}; }
        iterator& operator++() {
            node_ = omTree::next(node_);
            return *this;
        }
        iterator& operator--() {
            node_ = omTree::previous(node_);
            return *this;
        }
        bool operator==(const iterator& other) const = default;
        omTreeNode* node() const { return node_; }

    private:
        char* bytes() const { return reinterpret_cast<char*>(node_); }
        omTreeNode* node_ = nullptr;
    };

    omMapOf() noexcept : tree_(&omTreeTraitsFor<K, V, Less>) {}

    int32_t size() const noexcept { return tree_.size(); }
    bool empty() const noexcept { return tree_.size() == 0; }
    iterator begin() const noexcept { return iterator(tree_.begin()); }
    iterator end() const noexcept { return iterator(tree_.end()); }

    iterator find(const K& key) const { return iterator(tree_.find(&key)); }
    bool contains(const K& key) const { return tree_.find(&key) != tree_.end(); }
    V& operator[](const K& key) { return *static_cast<V*>(tree_.findOrInsert(&key)); }
    // The entry of the key and whether it was inserted; an existing entry keeps its value.
    std::pair<iterator, bool> insert(const K& key, const V& value) {
        const int32_t before = tree_.size();
        omTreeNode* node = tree_.insertUnique(&key, &value);
        return {iterator(node), tree_.size() != before};
    }
    iterator insertEqual(const K& key, const V& value) { return iterator(tree_.insertEqual(&key, &value)); }
    iterator insertHint(iterator hint, const K& key, const V& value) {
        return iterator(tree_.insertUniqueHint(hint.node(), &key, &value));
    }
    int32_t count(const K& key) const { return tree_.count(&key); }
    iterator lowerBound(const K& key) const { return iterator(tree_.lowerBound(&key)); }
    iterator upperBound(const K& key) const { return iterator(tree_.upperBound(&key)); }
    int32_t erase(const K& key) { return tree_.erase(&key); }
    iterator erase(iterator position) {
        iterator following(omTree::next(position.node()));
        tree_.eraseNode(position.node());
        return following;
    }
    void clear() noexcept { tree_.clear(); }
    void swap(omMapOf& other) noexcept { tree_.swap(other.tree_); }

    omTree& raw() noexcept { return tree_; }
    const omTree& raw() const noexcept { return tree_; }

private:
    omTree tree_;
};

// Typed ordered set over omTree.
template <class K, class Less = omLessThan>
class omSetOf {
    static_assert(alignof(K) <= 8, "pool nodes are 8-byte aligned");
    using Layout = omContainerDetail::TreeLayout<K, void>;

public:
    class iterator {
    public:
        iterator() = default;
        explicit iterator(omTreeNode* node) : node_(node) {}
        const K& operator*() const {
            return *reinterpret_cast<const K*>(reinterpret_cast<char*>(node_) + Layout::keyOffset);
        }
        const K* operator->() const { return &**this; }
        iterator& operator++() {
            node_ = omTree::next(node_);
            return *this;
        }
        iterator& operator--() {
            node_ = omTree::previous(node_);
            return *this;
        }
        bool operator==(const iterator& other) const = default;
        omTreeNode* node() const { return node_; }

    private:
        omTreeNode* node_ = nullptr;
    };

    omSetOf() noexcept : tree_(&omTreeTraitsFor<K, void, Less>) {}

    int32_t size() const noexcept { return tree_.size(); }
    bool empty() const noexcept { return tree_.size() == 0; }
    iterator begin() const noexcept { return iterator(tree_.begin()); }
    iterator end() const noexcept { return iterator(tree_.end()); }

    iterator find(const K& key) const { return iterator(tree_.find(&key)); }
    bool contains(const K& key) const { return tree_.find(&key) != tree_.end(); }
    std::pair<iterator, bool> insert(const K& key) {
        const int32_t before = tree_.size();
        omTreeNode* node = tree_.insertKey(&key);
        return {iterator(node), tree_.size() != before};
    }
    int32_t erase(const K& key) { return tree_.erase(&key); }
    iterator erase(iterator position) {
        iterator following(omTree::next(position.node()));
        tree_.eraseNode(position.node());
        return following;
    }
    void clear() noexcept { tree_.clear(); }
    void swap(omSetOf& other) noexcept { tree_.swap(other.tree_); }

    omTree& raw() noexcept { return tree_; }
    const omTree& raw() const noexcept { return tree_; }

private:
    omTree tree_;
};
