/*
 * Exercises a ring-shaped doubly linked list both through the typed omListOf and through the
 * untyped omList that raw() exposes. checkedContents walks the ring in both directions and
 * compares the result with the stored count, so a broken link or a wrong count shows up along with
 * wrong values. The ListLifetime cases store Tracked values, whose static counters and armed copy
 * failure show when values are copied and destroyed. Where it matters that a node is reused rather
 * than replaced, its address is recorded and compared.
 */
#include "Base/List.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "ContainerTestSupport.h"

namespace {

// The ring must read the same forwards and backwards and hold as many nodes as it counts.
template <class T>
std::vector<T> checkedContents(const omListOf<T>& list) {
    const omList& raw = list.raw();
    std::vector<T> forward;
    for (const omListNode* n = raw.first(); n != raw.end(); n = n->next) {
        // For the last node, next is the end node, so this also checks the end node's link back to
        // the last value.
        EXPECT_EQ(n->next->previous, n);
        forward.push_back(*static_cast<const T*>(raw.value(n)));
    }
    std::vector<T> backward;
    for (const omListNode* n = raw.last(); n != raw.end(); n = n->previous) {
        backward.push_back(*static_cast<const T*>(raw.value(n)));
    }
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward);
    // The count is kept apart from the links, so an operation that relinks nodes without adjusting
    // it fails here even when both walks agree.
    EXPECT_EQ(int(forward.size()), list.size());
    return forward;
}

using Ints = std::vector<int>;

omListOf<int> listOf(std::initializer_list<int> values) {
    omListOf<int> list;
    for (int v : values)
        list.append(v);
    return list;
}

TEST(List, InsertsAndErasesAtEitherEndAndInTheMiddle) {
    omListOf<int> list;
    EXPECT_TRUE(list.empty());
    list.append(2);
    list.prepend(1);
    list.append(4);
    auto at = list.begin();
    ++at;
    ++at;
    // Two steps from the first node lead to 4 in 1, 2, 4, so inserting before it puts 3 in the
    // third place.
    list.insertBefore(at, 3);
    EXPECT_EQ(checkedContents(list), (Ints{1, 2, 3, 4}));

    at = list.begin();
    ++at;
    // The erased node is gone, so the iterator has to be replaced by the returned one, which
    // stands on the following value.
    at = list.erase(at);
    EXPECT_EQ(*at, 3);
    list.removeFirst();
    list.removeLast();
    EXPECT_EQ(checkedContents(list), (Ints{3}));
    list.removeLast();
    EXPECT_TRUE(list.empty());
    // With no values left the ring closes on the end node, so first() and end() must be the same
    // node.
    EXPECT_EQ(list.raw().first(), list.raw().end());
}

TEST(List, RawSlotsPointersAndGeneratedRanges) {
    // The untyped list learns its element type from this descriptor. The slot calls return the
    // address of the new element's storage, and the caller fills it in.
    omList list(&omListTypeFor<int>);
    *static_cast<int*>(list.appendSlot()) = 5;
    *static_cast<int*>(list.prependSlot()) = 4;
    // The step is given in bytes. Six ints at a step of two ints make three strides, the last of
    // which lands exactly on source + 6.
    const int source[] = {10, 11, 12, 13, 14, 15};
    // Every second value: 10, 12, 14.
    list.insertGeneratedBefore(list.end(), source, source + 6, 2 * sizeof(int),
                               &omContainerDetail::copyOne<int>);
    std::vector<int> seen;
    for (omListNode* n = list.first(); n != list.end(); n = n->next)
        seen.push_back(*static_cast<int*>(list.value(n)));
    EXPECT_EQ(seen, (Ints{4, 5, 10, 12, 14}));

    // Assignment replaces all five earlier values: three remain, and the count must drop with
    // them.
    list.assignGenerated(source, source + 3, sizeof(int), &omContainerDetail::copyOne<int>);
    seen.clear();
    for (omListNode* n = list.first(); n != list.end(); n = n->next)
        seen.push_back(*static_cast<int*>(list.value(n)));
    EXPECT_EQ(seen, (Ints{10, 11, 12}));
    EXPECT_EQ(list.count, 3);

    omList pointers(&omListTypeFor<void*>);
    int x = 0;
    // The pointer itself is the stored element, so value() yields the address of a void* and needs
    // one more dereference to reach &x.
    omListNode* node = pointers.appendPointer(&x);
    EXPECT_EQ(*static_cast<void**>(pointers.value(node)), &x);
}

class ListLifetime : public TrackedTest {};

// Assignment walks both lists: existing nodes take the new values, then the rest is trimmed or added.
TEST_F(ListLifetime, AssignmentReusesNodes) {
    omListOf<Tracked> target;
    for (int i = 0; i < 5; ++i)
        target.append(Tracked(i));
    std::vector<omListNode*> nodes;
    for (auto it = target.begin(); it != target.end(); ++it)
        nodes.push_back(it.node());

    omListOf<Tracked> shorter;
    for (int i = 10; i < 13; ++i)
        shorter.append(Tracked(i));
    // Taken after both lists are filled, so the temporaries passed to append do not count towards
    // the difference.
    const int destroyedBefore = Tracked::destructions;
    target = shorter;
    EXPECT_EQ(Tracked::destructions - destroyedBefore, 5);  // three overwritten, two trimmed
    ASSERT_EQ(target.size(), 3);
    int i = 0;
    for (auto it = target.begin(); it != target.end(); ++it, ++i) {
        EXPECT_EQ(it.node(), nodes[size_t(i)]);
        EXPECT_EQ(it->value, 10 + i);
    }

    omListOf<Tracked> longer;
    for (int j = 20; j < 26; ++j)
        longer.append(Tracked(j));
    // Growing from three to six values keeps the three present nodes and adds three behind them,
    // hence nodes[0] is still in front.
    target = longer;
    EXPECT_EQ(target.size(), 6);
    EXPECT_EQ(target.begin().node(), nodes[0]);
    EXPECT_EQ(target.last().value, 25);

    const int copiesBefore = Tracked::copies;
    // Self-assignment must be recognised: overwriting a node destroys its old value first, which
    // here would also be the source of the copy.
    target = target;
    EXPECT_EQ(Tracked::copies, copiesBefore);
    EXPECT_EQ(target.size(), 6);

    omListOf<Tracked> copy(target);
    EXPECT_EQ(copy.size(), 6);
    EXPECT_EQ(copy.first().value, 20);
}

TEST_F(ListLifetime, AFailedCopyLeavesNoNodeBehind) {
    omListOf<Tracked> list;
    list.append(Tracked(1));
    // Zero makes the very next copy throw and -1 turns the failure off again. The counter is
    // static, so it stays armed until it is reset.
    Tracked::copiesBeforeThrow = 0;
    EXPECT_THROW(list.append(Tracked(2)), std::runtime_error);
    EXPECT_THROW(list.prepend(Tracked(3)), std::runtime_error);
    Tracked::copiesBeforeThrow = -1;
    EXPECT_EQ(list.size(), 1);

    omListOf<Tracked> source;
    for (int i = 0; i < 4; ++i)
        source.append(Tracked(i));
    Tracked::copiesBeforeThrow = 0;
    EXPECT_THROW(list = source, std::runtime_error);  // the overwritten node is dropped, not leaked
    Tracked::copiesBeforeThrow = -1;
    // The only node lost its old value before the copy failed, and a node without a value cannot
    // stay in the list. That leaves 0 nodes, not 1.
    EXPECT_EQ(list.size(), 0);
}

TEST(List, UniqueKeepsTheLastNodeOfEachRun) {
    omListOf<int> list = listOf({1, 1, 2, 2, 2, 3});
    std::vector<omListNode*> nodes;
    for (auto it = list.begin(); it != list.end(); ++it)
        nodes.push_back(it.node());
    list.unique();
    ASSERT_EQ(checkedContents(list), (Ints{1, 2, 3}));
    auto it = list.begin();
    // The runs occupy nodes 0 to 1, 2 to 4 and 5, so the survivors are nodes 1, 4 and 5. Code that
    // holds on to the first node of a run would be left with an erased one.
    EXPECT_EQ(it.node(), nodes[1]);
    EXPECT_EQ((++it).node(), nodes[4]);
    EXPECT_EQ((++it).node(), nodes[5]);
}

TEST(List, RemoveMatchingErasesEveryEqualValue) {
    omListOf<int> list = listOf({3, 1, 3, 2, 3});
    list.removeMatching(3);
    EXPECT_EQ(checkedContents(list), (Ints{1, 2}));

    // The value to remove may live in one of the nodes being removed.
    list = listOf({5, 4, 5, 5});
    // The argument refers to the value inside the first node. If that node were freed at once, the
    // comparisons with the later 5s would read freed memory.
    list.removeMatching(*list.begin());
    EXPECT_EQ(checkedContents(list), (Ints{4}));
}

TEST(List, ReverseSpliceMoveAndSwapKeepTheRingsIntact) {
    omListOf<int> a = listOf({1, 2, 3});
    a.reverse();
    EXPECT_EQ(checkedContents(a), (Ints{3, 2, 1}));

    omListOf<int> b = listOf({7, 8});
    auto at = a.begin();
    ++at;
    // All of b goes in front of the 2 that at stands on, and b must end up empty with a count of
    // zero.
    a.splice(at, b);
    EXPECT_EQ(checkedContents(a), (Ints{3, 7, 8, 2, 1}));
    EXPECT_EQ(checkedContents(b), Ints{});

    // Part of a list: [8, 2) moves to the front of b.
    auto first = a.begin();
    ++first;
    ++first;
    auto last = first;
    ++last;
    // Ranges are half open: first stands on 8 and last on 2, so one node moves. Both counts have
    // to change, which checkedContents verifies for each list.
    b.raw().splice(b.raw().end(), a.raw(), first.node(), last.node());
    EXPECT_EQ(checkedContents(a), (Ints{3, 7, 2, 1}));
    EXPECT_EQ(checkedContents(b), (Ints{8}));

    // The node holding 1 is unlinked from a and placed before the 8, the first node of b.
    b.raw().moveNode(b.raw().first(), a.raw(), a.raw().last());
    EXPECT_EQ(checkedContents(a), (Ints{3, 7, 2}));
    EXPECT_EQ(checkedContents(b), (Ints{1, 8}));

    omListOf<int> empty;
    a.swap(empty);
    EXPECT_EQ(checkedContents(a), Ints{});
    EXPECT_EQ(checkedContents(empty), (Ints{3, 7, 2}));
    // Appending after the swap shows that each list still links new nodes to its own end,
    // including the one that received the empty ring.
    a.append(9);
    empty.append(4);
    EXPECT_EQ(checkedContents(a), (Ints{9}));
    EXPECT_EQ(checkedContents(empty), (Ints{3, 7, 2, 4}));

    a.raw().eraseRange(a.raw().first(), a.raw().end());
    EXPECT_TRUE(a.empty());
}

// Sorting by key alone shows stability: equal keys keep their order of insertion.
TEST(List, SortIsStableAndMatchesStableSort) {
    using Entry = std::pair<int, int>;  // key, order of insertion
    // The comparison ignores the insertion number, but the equality of pairs used below includes
    // it, so swapped equal keys are noticed.
    const auto byKey = [](const Entry& x, const Entry& y) { return x.first < y.first; };
    // The fixed seed gives the same keys on each run, so a failure can be repeated.
    std::mt19937 random(131);
    for (int n : {0, 1, 2, 3, 7, 64, 1000, 4099}) {
        omListOf<Entry> list;
        std::vector<Entry> model;
        for (int i = 0; i < n; ++i) {
            Entry e{int(random() % (n < 10 ? 1 : 50)), i};  // small lists: all keys equal
            list.append(e);
            model.push_back(e);
        }
        list.sort(byKey);
        std::stable_sort(model.begin(), model.end(), byKey);
        EXPECT_EQ(checkedContents(list), model) << n << " entries";
    }
}

TEST_F(ListLifetime, AThrowingComparisonDuringSortLosesNoNode) {
    omListOf<Tracked> list;
    // The values cycle through 0, 7, 1, 8, 2 and so on, giving 13 distinct values out of order
    // with many repeats.
    for (int i = 0; i < 100; ++i)
        list.append(Tracked(i * 7 % 13));
    int comparisons = 0;
    auto failing = [&](const Tracked& a, const Tracked& b) {
        // The throw comes in the middle of the sort, when nodes may be spread over partly merged
        // pieces that must all be joined to the list again.
        if (++comparisons == 150)
            throw std::runtime_error("comparison failed");
        return a < b;
    };
    EXPECT_THROW(list.sort(failing), std::runtime_error);
    // The order after a failed sort is left open. The size shows that the count is right, and the
    // live values show that none was destroyed or duplicated.
    EXPECT_EQ(list.size(), 100);
    EXPECT_EQ(Tracked::live.size(), 100u);
}

}  // namespace
