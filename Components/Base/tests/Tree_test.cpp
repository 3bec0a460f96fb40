/*
 * Exercises omTree, a red-black tree whose operations come from a traits table, and the typed map
 * and set built on it. checkTree and checkSubtree verify the structure, while entries flattens a
 * tree into key and value pairs for comparison with a literal list or with a std::multimap that
 * received the same edits. The random test runs twice, once with the int traits and once with
 * kGenericIntMap, so both sets of search functions meet the same sequence. The header node inside
 * the tree object doubles as the end position, which is why copying, swapping and clearing are
 * followed by structure checks. The last tests use the Tracked element type to watch construction,
 * destruction and failing copies.
 */
#include "Base/Tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "ContainerTestSupport.h"

namespace {

// The tree hands out untyped pointers, so K must be the key type its traits were made for; nothing
// checks the cast.
template <class K = int>
const K& keyOf(const omTree& t, const omTreeNode* n) {
    return *static_cast<const K*>(t.key(n));
}
int valueOf(const omTree& t, const omTreeNode* n) {
    return *static_cast<const int*>(t.value(n));
}

// What one subtree reports to its parent node, so that a single recursive pass yields all three
// figures.
struct Shape {
    int blackHeight;
    int height;
    int nodes;
};

// Checks links, colours and order below n; answers the black height, the height and the node count.
template <class K>
Shape checkSubtree(const omTree& t, const omTreeNode* n, const omTreeNode* parent) {
    // A missing child counts as one black level. A black node without children therefore answers a
    // black height of 2, a red one 1.
    if (!n)
        return {1, 0, 0};
    // EXPECT rather than ASSERT, because ASSERT leaves by a plain return and so can't be used in a
    // function that answers a value. The walk goes on after a failure.
    EXPECT_EQ(n->parent, parent);
    EXPECT_TRUE(n->colour == omTreeRed || n->colour == omTreeBlack);
    if (n->colour == omTreeRed) {
        EXPECT_TRUE(!n->left || n->left->colour == omTreeBlack) << "red node with a red child";
        EXPECT_TRUE(!n->right || n->right->colour == omTreeBlack) << "red node with a red child";
    }
    // Asking that the parent is not less than its left child, instead of that the child is less,
    // lets equal keys through; insertEqual creates them.
    if (n->left) {
        EXPECT_FALSE(keyOf<K>(t, n) < keyOf<K>(t, n->left));
    }
    if (n->right) {
        EXPECT_FALSE(keyOf<K>(t, n->right) < keyOf<K>(t, n));
    }
    Shape left = checkSubtree<K>(t, n->left, n);
    Shape right = checkSubtree<K>(t, n->right, n);
    // Both sides must agree before either can stand for the whole, so the left one is passed
    // upwards, plus one if this node is black.
    EXPECT_EQ(left.blackHeight, right.blackHeight) << "black heights differ";
    return {left.blackHeight + (n->colour == omTreeBlack ? 1 : 0), 1 + std::max(left.height, right.height),
            1 + left.nodes + right.nodes};
}

// The red-black rules, the header's links and the count; answers the height.
template <class K = int>
int checkTree(const omTree& t) {
    const omTreeNode* header = &t.header;
    // The header is red and the root black, so the two can be told apart although the root's
    // parent link leads to the header.
    EXPECT_EQ(header->colour, omTreeRed);
    if (t.size() == 0) {
        // An empty tree has no root, and its header points at itself on both sides rather than at
        // null.
        EXPECT_EQ(t.root(), nullptr);
        EXPECT_EQ(header->left, header);
        EXPECT_EQ(header->right, header);
        return 0;
    }
    const omTreeNode* root = t.root();
    EXPECT_EQ(root->parent, header);
    EXPECT_EQ(root->colour, omTreeBlack);
    // The outermost nodes are found by walking from the root, independently of the header's links
    // that they are compared with.
    const omTreeNode* leftmost = root;
    while (leftmost->left)
        leftmost = leftmost->left;
    const omTreeNode* rightmost = root;
    while (rightmost->right)
        rightmost = rightmost->right;
    EXPECT_EQ(header->left, leftmost);
    EXPECT_EQ(header->right, rightmost);
    // The header is passed as the parent of the root, so the link upwards is checked there like at
    // every other node.
    Shape shape = checkSubtree<K>(t, root, header);
    EXPECT_EQ(shape.nodes, t.size());
    return shape.height;
}

// Equal keys appear in tree order, so comparing two results also compares the order of duplicates
// through their values.
std::vector<std::pair<int, int>> entries(const omTree& t) {
    std::vector<std::pair<int, int>> out;
    for (omTreeNode* n = t.begin(); n != t.end(); n = omTree::next(n))
        out.push_back({keyOf(t, n), valueOf(t, n)});
    return out;
}

bool lessInt(const void* a, const void* b) {
    return *static_cast<const int*>(a) < *static_cast<const int*>(b);
}

// Traits whose operations compare through the less pointer.
const omTreeTraits kGenericIntMap = [] {
    // Starts from the ready int traits, so sizes, offsets and the remaining entries stay the same
    // and just the comparing and destroying functions differ.
    omTreeTraits t = omTreeTraitsFor<int, int>;
    t.less = &lessInt;
    t.destroySubtree = &omTree::genericDestroySubtree;
    t.lowerBound = &omTree::genericLowerBound;
    t.upperBound = &omTree::genericUpperBound;
    t.findParent = &omTree::genericFindParent;
    return t;
}();

TEST(Tree, IntMapHasTheDocumentedNodeLayout) {
    const omTreeTraits& t = omTreeTraitsFor<int32_t, int32_t>;
    // The four-byte key at 32 is followed directly by the value at 36, which ends at 40, so the
    // node has no padding at its tail.
    EXPECT_EQ(t.nodeSize, 40);
    EXPECT_EQ(t.keyOffset, 32);
    EXPECT_EQ(t.valueOffset, 36);
    // Null stands for nothing to do: an int needs no destructor call.
    EXPECT_EQ(t.destroyKey, nullptr);
    EXPECT_EQ(t.destroyValue, nullptr);
}

TEST(Tree, EmptyTreeAndEndPositions) {
    omTree t(&omTreeTraitsFor<int, int>);
    const int k = 5;
    EXPECT_EQ(t.find(&k), t.end());
    // Stepping back from the end of an empty tree has no entry to reach and stays at the end.
    EXPECT_EQ(omTree::previous(t.end()), t.end());
    EXPECT_EQ(t.begin(), t.end());
    checkTree(t);

    for (int key : {5, 2, 8})
        t.insertKey(&key);
    omTreeNode* rightmost = t.header.right;
    EXPECT_EQ(keyOf(t, rightmost), 8);
    EXPECT_EQ(omTree::next(rightmost), t.end());
    // In a filled tree the same step leads from the end to the greatest key.
    EXPECT_EQ(omTree::previous(t.end()), rightmost);
    EXPECT_EQ(omTree::distance(t.begin(), t.end()), 3);
    const int absent = 3;
    EXPECT_EQ(t.find(&absent), t.end());
}

TEST(Tree, AscendingInsertionStaysBalanced) {
    omTree t(&omTreeTraitsFor<int, int>);
    for (int k = 1; k <= 1000; ++k)
        t.insertKey(&k);
    const int height = checkTree(t);
    // A red-black tree of n nodes is at most 2 * log2(n + 1) high. For 1000 nodes that is 19.93,
    // cut to 19, whereas ascending keys without rebalancing would form a chain 1000 high.
    EXPECT_LE(height, int(2 * std::log2(1001.0)));
    EXPECT_EQ(keyOf(t, t.begin()), 1);
    EXPECT_EQ(keyOf(t, t.header.right), 1000);
}

// Random edits against std::multimap with a fixed seed.
void matchMultimapUnderRandomEdits(const omTreeTraits* traits) {
    std::mt19937 random(1131);
    omTree t(traits);
    std::multimap<int, int> model;
    for (int step = 0; step < 30000; ++step) {
        // 500 possible keys over 30000 steps make repeated keys and successful erasures frequent.
        const int k = int(random() % 500);
        // The step number as value tells entries with the same key apart.
        const int v = step;
        switch (random() % 8) {
            case 0: {
                // A new duplicate has to go behind its equals, as std::multimap::emplace does, or
                // the later comparison of entries would differ in the order of values.
                omTreeNode* n = t.insertEqual(&k, &v);
                model.emplace(k, v);
                ASSERT_EQ(keyOf(t, n), k);
                break;
            }
            case 1:
            case 2: {
                // Taken before the insertion, because the model is changed afterwards on the
                // strength of it.
                const bool present = model.count(k) > 0;
                // Half of these insertions take a hint: about two thirds of the hints are the
                // right place from lowerBound, the rest are end(), which is mostly wrong and makes
                // the tree search for itself.
                omTreeNode* n = random() % 2
                                    ? t.insertUnique(&k, &v)
                                    : t.insertUniqueHint(random() % 3 ? t.lowerBound(&k) : t.end(), &k, &v);
                ASSERT_EQ(keyOf(t, n), k);
                if (!present)
                    model.emplace(k, v);
                // Stored values come from earlier steps or are the zero of findOrInsert, so none
                // equals v while the key is present. Finding v in the answered node thus proves
                // that the entry is new.
                ASSERT_EQ(valueOf(t, n) == v, !present);
                break;
            }
            case 3:
                ASSERT_EQ(t.erase(&k), int(model.erase(k)));
                break;
            case 4: {
                // Among equal keys lowerBound must answer the first. Comparing the value as well
                // shows that both sides are about to erase the same duplicate.
                omTreeNode* n = t.lowerBound(&k);
                auto m = model.lower_bound(k);
                ASSERT_EQ(n == t.end(), m == model.end());
                if (m != model.end()) {
                    ASSERT_EQ(keyOf(t, n), m->first);
                    ASSERT_EQ(valueOf(t, n), m->second);
                    t.eraseNode(n);
                    model.erase(m);
                }
                break;
            }
            case 5: {
                ASSERT_EQ(t.count(&k), int(model.count(k)));
                omTreeNode* n = t.find(&k);
                ASSERT_EQ(n != t.end(), model.count(k) > 0);
                if (n != t.end()) {
                    // The model is asked through lower_bound because std::multimap::find may
                    // answer any of several equal entries, while the tree is expected to find the
                    // first.
                    ASSERT_EQ(valueOf(t, n), model.lower_bound(k)->second);
                }
                break;
            }
            case 6: {
                // For an absent key both ends coincide and the distance is 0.
                auto [first, last] = t.equalRange(&k);
                ASSERT_EQ(omTree::distance(first, last), int(model.count(k)));
                ASSERT_EQ(last == t.end(), model.upper_bound(k) == model.end());
                break;
            }
            case 7: {
                // An absent key is inserted with a zero value, and the model follows. A present
                // key leaves both sides unchanged.
                int* value = static_cast<int*>(t.findOrInsert(&k));
                if (model.count(k) == 0) {
                    ASSERT_EQ(*value, 0);
                    model.emplace(k, 0);
                }
                break;
            }
        }
        ASSERT_EQ(t.size(), int(model.size()));
        // The full walk is costly, so it runs at every 500th step, 60 times in all; the size is
        // compared at each step.
        if (step % 500 == 0) {
            checkTree(t);
            ASSERT_EQ(entries(t), (std::vector<std::pair<int, int>>(model.begin(), model.end())));
        }
    }
    checkTree(t);
    EXPECT_EQ(entries(t), (std::vector<std::pair<int, int>>(model.begin(), model.end())));

    // Walking backwards from the end visits the same entries.
    std::vector<int> backwards;
    // The walk breaks at begin(), so previous is not called on the first entry. An empty tree
    // never enters the loop.
    for (omTreeNode* n = omTree::previous(t.end()); n != t.end(); n = omTree::previous(n)) {
        backwards.push_back(keyOf(t, n));
        if (n == t.begin())
            break;
    }
    EXPECT_EQ(int(backwards.size()), t.size());
    // Reading the backwards list in reverse must give ascending keys, where equal neighbours are
    // allowed.
    EXPECT_TRUE(std::is_sorted(backwards.rbegin(), backwards.rend()));
}

TEST(Tree, MatchesMultimapUnderRandomEdits) {
    matchMultimapUnderRandomEdits(&omTreeTraitsFor<int, int>);
}

TEST(Tree, GenericTraitsMatchMultimapUnderRandomEdits) {
    matchMultimapUnderRandomEdits(&kGenericIntMap);
}

TEST(Tree, EraseOfAKeyPresentThreeTimesAnswersThree) {
    omTree t(&omTreeTraitsFor<int, int>);
    for (int v : {1, 2, 3}) {
        const int k = 7;
        t.insertEqual(&k, &v);
    }
    const int other = 8;
    // insertKey takes no value; the entry is expected to hold 0.
    t.insertKey(&other);
    const int k = 7;
    EXPECT_EQ(entries(t), (std::vector<std::pair<int, int>>{{7, 1}, {7, 2}, {7, 3}, {8, 0}}));
    EXPECT_EQ(t.erase(&k), 3);
    EXPECT_EQ(t.size(), 1);
    checkTree(t);
}

// A fresh tree 1, 3, 3, 5 (values 10, 30, 31, 50) for every case; the new entry has value 99.
TEST(Tree, HintedInsertionLinksNextToAGoodHintAndFallsBackOtherwise) {
    // End is 0, and the others are one more than their index in nodes: ThreeA is 2 and picks
    // nodes[1], the 3 with value 30.
    enum Hint { End, One, ThreeA, ThreeB, Five };
    struct Case {
        bool equal;
        Hint hint;
        int key;
        std::vector<int> values;  // in order after the insertion
    };
    // An equal key lands as close to the hint as the order permits. Key 3 goes behind 31 when
    // hinted with End, before 31 with ThreeB and before 30 with One. A unique insertion of 3 adds
    // nothing, so 99 doesn't appear.
    const Case cases[] = {
        {true, End, 5, {10, 30, 31, 50, 99}},    {true, End, 3, {10, 30, 31, 99, 50}},
        {true, ThreeA, 3, {10, 99, 30, 31, 50}}, {true, ThreeB, 3, {10, 30, 99, 31, 50}},
        {true, One, 3, {10, 99, 30, 31, 50}},    {true, One, 0, {99, 10, 30, 31, 50}},
        {true, One, 4, {10, 30, 31, 99, 50}},    {true, Five, 9, {10, 30, 31, 50, 99}},
        {false, ThreeA, 3, {10, 30, 31, 50}},    {false, One, 2, {10, 99, 30, 31, 50}},
        {false, Five, 2, {10, 99, 30, 31, 50}},  {false, End, 7, {10, 30, 31, 50, 99}},
        {false, End, 4, {10, 30, 31, 99, 50}},   {false, Five, 6, {10, 30, 31, 50, 99}},
    };
    for (const Case& c : cases) {
        omTree t(&omTreeTraitsFor<int, int>);
        std::vector<omTreeNode*> nodes;
        for (auto [k, v] : {std::pair{1, 10}, {3, 30}, {3, 31}, {5, 50}})
            nodes.push_back(t.insertEqual(&k, &v));
        omTreeNode* hint = c.hint == End ? t.end() : nodes[size_t(c.hint) - 1];
        const int v = 99;
        omTreeNode* n = c.equal ? t.insertEqualHint(hint, &c.key, &v) : t.insertUniqueHint(hint, &c.key, &v);
        // This holds for a refused unique insertion too, because the answer is then an entry
        // already there with that key.
        EXPECT_EQ(keyOf(t, n), c.key);
        std::vector<int> values;
        for (auto [k, value] : entries(t))
            values.push_back(value);
        EXPECT_EQ(values, c.values) << (c.equal ? "equal" : "unique") << " hint " << c.hint << " key "
                                    << c.key;
        checkTree(t);
    }
}

TEST(Tree, CopyAssignAndSwapKeepEveryEntryAndRepairTheHeaders) {
    omTree a(&omTreeTraitsFor<int, int>);
    for (int i = 0; i < 50; ++i) {
        // Fifty entries share ten keys, five to each, so the copy must also keep the order among
        // equals.
        const int k = i % 10;
        a.insertEqual(&k, &i);
    }
    omTree copy(a);
    EXPECT_EQ(entries(copy), entries(a));
    checkTree(copy);

    omTree b(&omTreeTraitsFor<int, int>);
    const int k = 100;
    // b starts with an entry of its own, which the assignment has to replace rather than keep.
    b.insertKey(&k);
    b = a;
    EXPECT_EQ(entries(b), entries(a));
    // Assigning a tree to itself must not clear the source before it is read.
    b = b;
    EXPECT_EQ(b.size(), 50);

    omTree empty(&omTreeTraitsFor<int, int>);
    // Each header lies inside its tree object, so after exchanging nodes the root's parent link
    // must lead to the new owner's header, and the emptied tree's header must point at itself
    // again.
    empty.swap(b);
    checkTree(empty);
    checkTree(b);
    EXPECT_EQ(empty.size(), 50);
    EXPECT_EQ(b.size(), 0);
    // Inserting into both trees afterwards uses the exchanged links, so a stale one would show in
    // the checks below.
    b.insertKey(&k);
    empty.insertKey(&k);
    checkTree(b);
    checkTree(empty);
    EXPECT_EQ(keyOf(empty, empty.header.right), 100);
}

TEST(Tree, EraseRangeFromTheFirstEntryToTheEndClears) {
    omTree t(&omTreeTraitsFor<int, int>);
    for (int k = 0; k < 20; ++k)
        t.insertKey(&k);
    const int five = 5, fifteen = 15;
    // The end of the range is excluded: keys 5 to 14 go and ten of the twenty stay.
    t.eraseRange(t.lowerBound(&five), t.lowerBound(&fifteen));
    EXPECT_EQ(t.size(), 10);
    checkTree(t);
    t.eraseRange(t.begin(), t.end());
    EXPECT_EQ(t.size(), 0);
    checkTree(t);
    // A cleared tree must be ready for use again, not merely empty.
    t.insertKey(&five);
    EXPECT_EQ(t.size(), 1);
}

TEST(Tree, TypedMapAndSet) {
    omMapOf<int, int> map;
    map[3] = 30;
    map[1] = 10;
    EXPECT_TRUE(map.insert(2, 20).second);
    // A refused insertion leaves the old value, so find(2) still answers 20.
    EXPECT_FALSE(map.insert(2, 99).second);
    EXPECT_EQ(map.find(2).value(), 20);
    EXPECT_FALSE(map.contains(4));
    std::vector<std::pair<int, int>> seen;
    for (auto [k, v] : map)
        seen.push_back({k, v});
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 10}, {2, 20}, {3, 30}}));
    // Erasing answers the position after the removed entry, which lets a caller erase while
    // iterating.
    auto following = map.erase(map.find(2));
    EXPECT_EQ(following.key(), 3);
    EXPECT_EQ(map.size(), 2);

    omSetOf<int> set;
    for (int k : {5, 1, 5, 3})
        set.insert(k);
    std::vector<int> keys;
    for (int k : set)
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(set.erase(5), 1);
    EXPECT_FALSE(set.contains(5));
}

class TreeLifetime : public TrackedTest {};

TEST_F(TreeLifetime, KeysAndValuesAreBuiltAndDestroyedExactlyOnce) {
    {
        // The inner block ends the life of the map and its copies before the count of live objects
        // is read.
        omMapOf<Tracked, Tracked> map;
        for (int i = 0; i < 100; ++i)
            map.insert(Tracked(i % 37), Tracked(i));
        // Keys run from 0 to 36, so 63 of the 100 insertions meet a present key and must leave no
        // object behind.
        EXPECT_EQ(map.size(), 37);
        map[Tracked(200)].value = 5;                                      // a constructed value
        map.raw().insertEqual(&map.begin().key(), &map.begin().value());  // a key taken from the tree
        // Key 0 exists twice, once from the loop and once from the raw insertion of the first
        // entry's own key.
        EXPECT_EQ(map.erase(Tracked(0)), 2);
        map.erase(map.begin());

        omMapOf<Tracked, Tracked> copy(map);
        EXPECT_EQ(copy.size(), map.size());
        omMapOf<Tracked, Tracked> other;
        // Gives the target an entry to lose, so the assignment has to destroy as well as copy.
        other[Tracked(1)];
        other = copy;
        EXPECT_EQ(other.size(), map.size());
        other.swap(map);
        copy.clear();

        // An owner that destroys the nodes itself before the tree dies: nothing is destroyed twice.
        other.raw().destroyNodes();
        other.raw().pool.freeAll();
    }
    EXPECT_EQ(Tracked::live.size(), 0u);
}

TEST_F(TreeLifetime, AFailedCopyLeavesTheTreeAsItWas) {
    omMapOf<Tracked, Tracked> map;
    for (int i = 0; i < 10; ++i)
        map.insert(Tracked(i), Tracked(i));
    Tracked::copiesBeforeThrow = 0;
    EXPECT_THROW(map.insert(Tracked(50), Tracked(50)), std::runtime_error);  // the key's copy
    // The key's copy succeeds and the value's fails, so a finished key has to be destroyed before
    // the node is given up.
    Tracked::copiesBeforeThrow = 1;
    EXPECT_THROW(map.insert(Tracked(51), Tracked(51)), std::runtime_error);  // the value's copy
    Tracked::copiesBeforeThrow = -1;
    EXPECT_EQ(map.size(), 10);
    // Nodes taken for the two failed insertions must be back in the pool, or the count would
    // exceed the ten entries.
    EXPECT_EQ(map.raw().pool.usedCount, 10);
    checkTree<Tracked>(map.raw());
}

}  // namespace
