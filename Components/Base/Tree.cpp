#include "Base/Tree.h"

#include <new>
#include <utility>

namespace {

bool isRed(const omTreeNode* n) noexcept {
    return n && n->colour == omTreeRed;
}
bool isBlack(const omTreeNode* n) noexcept {
    return !n || n->colour == omTreeBlack;
}

omTreeNode* minimum(omTreeNode* n) noexcept {
    while (n->left)
        n = n->left;
    return n;
}

omTreeNode* maximum(omTreeNode* n) noexcept {
    while (n->right)
        n = n->right;
    return n;
}

void treeRotateLeft(omTreeNode* x, omTreeNode*& root) noexcept {
    omTreeNode* y = x->right;
    x->right = y->left;
    if (y->left)
        y->left->parent = x;
    y->parent = x->parent;
    if (x == root) {
        root = y;
    } else if (x == x->parent->left) {
        x->parent->left = y;
    } else {
        x->parent->right = y;
    }
    y->left = x;
    x->parent = y;
}

void rotateRight(omTreeNode* x, omTreeNode*& root) noexcept {
    omTreeNode* y = x->left;
    x->left = y->right;
    if (y->right)
        y->right->parent = x;
    y->parent = x->parent;
    if (x == root) {
        root = y;
    } else if (x == x->parent->right) {
        x->parent->right = y;
    } else {
        x->parent->left = y;
    }
    y->right = x;
    x->parent = y;
}

// Restores the red-black rules after x was linked in red: recolour while the uncle is red, otherwise
// rotate once or twice. The header is red, so the loop stops at the root's children.
void rebalanceAfterInsert(omTreeNode* x, omTreeNode*& root) noexcept {
    while (x != root && x->parent->colour == omTreeRed) {
        omTreeNode* parent = x->parent;
        omTreeNode* grandparent = parent->parent;
        if (parent == grandparent->left) {
            omTreeNode* uncle = grandparent->right;
            if (isRed(uncle)) {
                parent->colour = omTreeBlack;
                uncle->colour = omTreeBlack;
                grandparent->colour = omTreeRed;
                x = grandparent;
            } else {
                if (x == parent->right) {
                    x = parent;
                    treeRotateLeft(x, root);
                    parent = x->parent;
                }
                parent->colour = omTreeBlack;
                grandparent->colour = omTreeRed;
                rotateRight(grandparent, root);
            }
        } else {
            omTreeNode* uncle = grandparent->left;
            if (isRed(uncle)) {
                parent->colour = omTreeBlack;
                uncle->colour = omTreeBlack;
                grandparent->colour = omTreeRed;
                x = grandparent;
            } else {
                if (x == parent->left) {
                    x = parent;
                    rotateRight(x, root);
                    parent = x->parent;
                }
                parent->colour = omTreeBlack;
                grandparent->colour = omTreeRed;
                treeRotateLeft(grandparent, root);
            }
        }
    }
    root->colour = omTreeBlack;
}

// Unlinks z, keeping the header's root, leftmost and rightmost links current, and restores the
// red-black rules. A node with two children trades places (and colours) with its successor first.
void unlinkForErase(omTreeNode* z, omTreeNode& header) noexcept {
    omTreeNode*& root = header.parent;
    omTreeNode* y = z;  // the node that leaves its place
    omTreeNode* x = nullptr;
    omTreeNode* xParent = nullptr;
    if (!y->left) {
        x = y->right;
    } else if (!y->right) {
        x = y->left;
    } else {
        y = minimum(y->right);
        x = y->right;
    }
    if (y != z) {
        z->left->parent = y;
        y->left = z->left;
        if (y != z->right) {
            xParent = y->parent;
            if (x)
                x->parent = y->parent;
            y->parent->left = x;
            y->right = z->right;
            z->right->parent = y;
        } else {
            xParent = y;
        }
        if (root == z) {
            root = y;
        } else if (z->parent->left == z) {
            z->parent->left = y;
        } else {
            z->parent->right = y;
        }
        y->parent = z->parent;
        std::swap(y->colour, z->colour);
        y = z;  // y is now the node actually removed, with the colour of the removed position
    } else {
        xParent = y->parent;
        if (x)
            x->parent = y->parent;
        if (root == z) {
            root = x;
        } else if (z->parent->left == z) {
            z->parent->left = x;
        } else {
            z->parent->right = x;
        }
        if (header.left == z)
            header.left = z->right ? minimum(x) : z->parent;
        if (header.right == z)
            header.right = z->left ? maximum(x) : z->parent;
    }
    if (y->colour == omTreeRed)
        return;
    // A black node left: x carries an extra black that moves up or is absorbed by rotations.
    while (x != root && isBlack(x)) {
        if (x == xParent->left) {
            omTreeNode* w = xParent->right;
            if (isRed(w)) {
                w->colour = omTreeBlack;
                xParent->colour = omTreeRed;
                treeRotateLeft(xParent, root);
                w = xParent->right;
            }
            if (isBlack(w->left) && isBlack(w->right)) {
                w->colour = omTreeRed;
                x = xParent;
                xParent = xParent->parent;
            } else {
                if (isBlack(w->right)) {
                    w->left->colour = omTreeBlack;
                    w->colour = omTreeRed;
                    rotateRight(w, root);
                    w = xParent->right;
                }
                w->colour = xParent->colour;
                xParent->colour = omTreeBlack;
                if (w->right)
                    w->right->colour = omTreeBlack;
                treeRotateLeft(xParent, root);
                break;
            }
        } else {
            omTreeNode* w = xParent->left;
            if (isRed(w)) {
                w->colour = omTreeBlack;
                xParent->colour = omTreeRed;
                rotateRight(xParent, root);
                w = xParent->left;
            }
            if (isBlack(w->right) && isBlack(w->left)) {
                w->colour = omTreeRed;
                x = xParent;
                xParent = xParent->parent;
            } else {
                if (isBlack(w->left)) {
                    w->right->colour = omTreeBlack;
                    w->colour = omTreeRed;
                    treeRotateLeft(w, root);
                    w = xParent->left;
                }
                w->colour = xParent->colour;
                xParent->colour = omTreeBlack;
                if (w->left)
                    w->left->colour = omTreeBlack;
                rotateRight(xParent, root);
                break;
            }
        }
    }
    if (x)
        x->colour = omTreeBlack;
}

}  // namespace

omTree::omTree(const omTreeTraits* treeTraits) noexcept {
    init(treeTraits);
}

omTree::omTree(const omTree& other) : omTree(other.traits) {
    assign(other);
}

omTree::~omTree() {
    destroyNodes();
    pool.freeAll();
}

void omTree::init(const omTreeTraits* treeTraits) noexcept {
    destroyNodes();
    traits = treeTraits;
    pool.init(traits ? uint64_t(traits->nodeSize) : 8, kNodesPerBlock);
    resetHeader();
}

void omTree::resetHeader() noexcept {
    header.left = header.right = &header;
    header.parent = nullptr;
    header.colour = omTreeRed;
    nodeCount = 0;
}

void omTree::assign(const omTree& other) {
    if (this == &other)
        return;
    if (nodeCount > 0)
        clear();
    // In order, so each entry goes after the rightmost node in constant time.
    for (omTreeNode* n = other.begin(); n != other.end(); n = next(n)) {
        insertEqualHint(end(), other.key(n), other.value(n));
    }
}

omTreeNode* omTree::insertAt(omTreeNode* parent, Side side, const void* keySource, const void* valueSource) {
    omTreeNode* node = static_cast<omTreeNode*>(pool.allocate());
    if (!node)
        throw std::bad_alloc();
    try {
        omContainerDetail::fillNode(traits, key(node), value(node), keySource, valueSource);
    } catch (...) {
        pool.free(node);
        throw;
    }
    const bool toLeft = parent == &header ||
                        (side != Side::Right && (side == Side::Left || traits->less(key(node), key(parent))));
    if (toLeft) {
        parent->left = node;  // for the header: the leftmost link
        if (parent == &header) {
            header.parent = node;
            header.right = node;
        } else if (parent == header.left) {
            header.left = node;
        }
    } else {
        parent->right = node;
        if (parent == header.right)
            header.right = node;
    }
    node->parent = parent;
    node->left = node->right = nullptr;
    node->colour = omTreeRed;
    rebalanceAfterInsert(node, header.parent);
    ++nodeCount;
    return node;
}

omTreeNode* omTree::find(const void* k) const {
    omTreeNode* n = traits->lowerBound(this, k);
    if (n == &header || traits->less(k, key(n)))
        return end();
    return n;
}

void* omTree::findOrInsert(const void* k) {
    omTreeNode* n = traits->lowerBound(this, k);
    if (n != &header && !traits->less(k, key(n)))
        return value(n);
    return value(insertUniqueHint(n, k, nullptr));
}

omTreeNode* omTree::insertUnique(const void* k, const void* v) {
    omTreeNode* parent;
    const bool goLeft = traits->findParent(this, k, &parent);
    omTreeNode* before = parent;
    if (goLeft) {
        if (parent == header.left)
            return insertAt(parent, Side::Left, k, v);
        before = previous(parent);
    }
    if (traits->less(key(before), k))
        return insertAt(parent, goLeft ? Side::Left : Side::Right, k, v);
    return before;
}

omTreeNode* omTree::insertUniqueHint(omTreeNode* hint, const void* k, const void* v) {
    if (nodeCount == 0)
        return insertUnique(k, v);
    if (hint == &header) {
        if (traits->less(key(header.right), k))
            return insertAt(header.right, Side::Right, k, v);
        return insertUnique(k, v);
    }
    if (traits->less(k, key(hint))) {
        if (hint == header.left)
            return insertAt(hint, Side::Left, k, v);
        omTreeNode* before = previous(hint);
        if (!traits->less(key(before), k))
            return insertUnique(k, v);
        if (!before->right)
            return insertAt(before, Side::Right, k, v);
        return insertAt(hint, Side::Left, k, v);
    }
    if (!traits->less(key(hint), k))
        return hint;  // equal keys
    if (hint == header.right)
        return insertAt(hint, Side::Right, k, v);
    omTreeNode* after = next(hint);
    if (!traits->less(k, key(after)))
        return insertUnique(k, v);
    if (!hint->right)
        return insertAt(hint, Side::Right, k, v);
    return insertAt(after, Side::Left, k, v);
}

omTreeNode* omTree::insertEqual(const void* k, const void* v) {
    omTreeNode* parent;
    const bool goLeft = traits->findParent(this, k, &parent);
    return insertAt(parent, goLeft ? Side::Left : Side::Right, k, v);
}

omTreeNode* omTree::insertEqualHint(omTreeNode* hint, const void* k, const void* v) {
    if (nodeCount == 0)
        return insertEqual(k, v);
    if (hint == &header) {
        if (!traits->less(k, key(header.right)))
            return insertAt(header.right, Side::Right, k, v);
        return insertEqual(k, v);
    }
    if (!traits->less(key(hint), k)) {  // key not greater than the hint's
        if (hint == header.left)
            return insertAt(hint, Side::Left, k, v);
        omTreeNode* before = previous(hint);
        if (traits->less(k, key(before)))
            return insertEqual(k, v);
        if (!before->right)
            return insertAt(before, Side::Right, k, v);
        return insertAt(hint, Side::Left, k, v);
    }
    if (hint == header.right)
        return insertAt(hint, Side::Right, k, v);
    omTreeNode* after = next(hint);
    if (traits->less(key(after), k))
        return insertEqual(k, v);
    if (!hint->right)
        return insertAt(hint, Side::Right, k, v);
    return insertAt(after, Side::Left, k, v);
}

int32_t omTree::count(const void* k) const {
    auto [first, last] = equalRange(k);
    return distance(first, last);
}

// One descent, then a walk over the equal entries, which every caller visits anyway.
std::pair<omTreeNode*, omTreeNode*> omTree::equalRange(const void* k) const {
    omTreeNode* first = traits->lowerBound(this, k);
    omTreeNode* last = first;
    while (last != &header && !traits->less(k, key(last)))
        last = next(last);
    return {first, last};
}

int32_t omTree::erase(const void* k) {
    auto [first, last] = equalRange(k);
    const int32_t n = distance(first, last);
    eraseRange(first, last);
    return n;
}

void omTree::eraseNode(omTreeNode* node) {
    unlinkForErase(node, header);
    if (traits->destroyKey)
        traits->destroyKey(key(node));
    if (traits->destroyValue)
        traits->destroyValue(value(node));
    pool.free(node);
    --nodeCount;
}

void omTree::eraseRange(omTreeNode* first, omTreeNode* last) {
    if (first == header.left && last == &header) {
        clear();
        return;
    }
    while (first != last) {
        omTreeNode* following = next(first);
        eraseNode(first);
        first = following;
    }
}

void omTree::clear() noexcept {
    destroyNodes();
}

void omTree::destroyNodes() noexcept {
    if (nodeCount > 0)
        traits->destroySubtree(this, header.parent);
    resetHeader();
}

omTreeNode* omTree::next(omTreeNode* x) noexcept {
    if (x->right) {
        if (x->right == x)
            return x;  // the header of an empty tree
        return minimum(x->right);
    }
    omTreeNode* y = x->parent;
    while (x == y->right) {
        x = y;
        y = y->parent;
    }
    // From the rightmost node the climb ends at the root with y the header; otherwise y is the answer.
    return x->right != y ? y : x;
}

omTreeNode* omTree::previous(omTreeNode* x) noexcept {
    // The header is the only red node whose parent is null or whose parent's parent is itself.
    if (x->colour == omTreeRed && (!x->parent || x->parent->parent == x))
        return x->right;
    if (x->left)
        return maximum(x->left);
    omTreeNode* y = x->parent;
    while (x == y->left) {
        x = y;
        y = y->parent;
    }
    return y;
}

int32_t omTree::distance(omTreeNode* first, omTreeNode* last) noexcept {
    int32_t n = 0;
    for (; first != last; first = next(first))
        ++n;
    return n;
}

namespace {

void repairHeader(omTree& t) noexcept {
    if (t.nodeCount == 0) {
        t.header.left = t.header.right = &t.header;
        t.header.parent = nullptr;
    } else {
        t.header.parent->parent = &t.header;
    }
}

}  // namespace

void omTree::swap(omTree& other) noexcept {
    std::swap(header, other.header);
    std::swap(nodeCount, other.nodeCount);
    std::swap(traits, other.traits);
    pool.swap(other.pool);
    repairHeader(*this);
    repairHeader(other);
}

void omTree::genericDestroySubtree(omTree* tree, omTreeNode* node) {
    const omTreeTraits* t = tree->traits;
    while (node) {
        genericDestroySubtree(tree, node->right);
        omTreeNode* left = node->left;
        if (t->destroyKey)
            t->destroyKey(tree->key(node));
        if (t->destroyValue)
            t->destroyValue(tree->value(node));
        tree->freeNode(node);
        node = left;
    }
}

omTreeNode* omTree::genericLowerBound(const omTree* tree, const void* k) {
    omTreeNode* result = tree->end();
    for (omTreeNode* n = tree->root(); n;) {
        if (tree->traits->less(tree->key(n), k)) {
            n = n->right;
        } else {
            result = n;
            n = n->left;
        }
    }
    return result;
}

omTreeNode* omTree::genericUpperBound(const omTree* tree, const void* k) {
    omTreeNode* result = tree->end();
    for (omTreeNode* n = tree->root(); n;) {
        if (tree->traits->less(k, tree->key(n))) {
            result = n;
            n = n->left;
        } else {
            n = n->right;
        }
    }
    return result;
}

bool omTree::genericFindParent(const omTree* tree, const void* k, omTreeNode** parent) {
    omTreeNode* p = tree->end();
    bool goLeft = true;
    for (omTreeNode* n = tree->root(); n;) {
        p = n;
        goLeft = tree->traits->less(k, tree->key(n));
        n = goLeft ? n->left : n->right;
    }
    *parent = p;
    return goLeft;
}
