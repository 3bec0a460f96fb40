#include "Base/HashTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ContainerTestSupport.h"

namespace {

// Few distinct hashes: chains are long and keys with equal hashes differ.
uint64_t weakHash(int key) {
    return uint64_t(key % 17);
}

int keyOf(const omHashTable& h, const omHashNode* n) {
    return *static_cast<const int*>(h.key(n));
}
int valueOf(const omHashTable& h, const omHashNode* n) {
    return *static_cast<const int*>(h.value(n));
}

// Every node sits in the bucket of its stored hash; the chains hold exactly the counted nodes.
void checkTable(const omHashTable& h, uint64_t (*hash)(int)) {
    const omHashNode* const* heads = static_cast<const omHashNode* const*>(h.buckets.data);
    int nodes = 0;
    for (int b = 0; b < h.bucketCount(); ++b) {
        for (const omHashNode* n = heads[b]; n; n = n->next) {
            EXPECT_EQ(n->hash % uint64_t(h.bucketCount()), uint64_t(b));
            EXPECT_EQ(n->hash, hash(keyOf(h, n)));
            ++nodes;
        }
    }
    EXPECT_EQ(nodes, h.size());
    int iterated = 0;
    for (omHashNode* n = h.first(); n; n = h.next(n))
        ++iterated;
    EXPECT_EQ(iterated, h.size());
}

std::vector<std::pair<int, int>> sortedEntries(const omHashTable& h) {
    std::vector<std::pair<int, int>> out;
    for (omHashNode* n = h.first(); n; n = h.next(n))
        out.push_back({keyOf(h, n), valueOf(h, n)});
    std::sort(out.begin(), out.end());
    return out;
}

TEST(HashTable, FirstInsertionCreatesSevenBucketsAndTheEighthEntryThirteen) {
    omHashMapOf<int, int, std::hash<int>> map;
    EXPECT_EQ(map.bucketCount(), 0);
    map[0] = 1;
    EXPECT_EQ(map.bucketCount(), 7);
    for (int k = 1; k < 7; ++k)
        map[k] = k;
    EXPECT_EQ(map.bucketCount(), 7);
    map[7] = 7;
    EXPECT_EQ(map.bucketCount(), 13);
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(map.contains(k)) << k;
    EXPECT_EQ(map.size(), 8);
}

TEST(HashTable, ReserveChoosesTheFirstListedPrimeNotBelowTheWantedCount) {
    struct Case {
        float loadFactor;
        int32_t reserved;
        int32_t buckets;
    };
    const Case cases[] = {
        {1.0f, 0, 0},     {1.0f, 1, 7},     {1.0f, 7, 7},    {1.0f, 8, 13},
        {1.0f, 100, 193}, {0.5f, 100, 389}, {2.0f, 100, 53}, {4.0f, 1, 7},
    };
    for (const Case& c : cases) {
        omHashTable h(&omHashTraitsFor<int, int>);
        h.setLoadFactor(c.loadFactor);
        h.reserve(c.reserved);
        EXPECT_EQ(h.bucketCount(), c.buckets) << c.reserved << " at load factor " << c.loadFactor;
    }
    EXPECT_EQ(omHashTable::maxBucketCount(), 1610612741);
}

TEST(HashTable, ALoadFactorAboveOneStillGivesTheFirstEntryABucket) {
    omHashMapOf<int, int, std::hash<int>> map;
    map.setLoadFactor(8.0f);
    EXPECT_TRUE(map.insert(1, 10).second);
    EXPECT_EQ(map.bucketCount(), 7);
    EXPECT_EQ(map.find(1).value(), 10);
    for (int k = 2; k <= 63; ++k)
        map.insert(k, k);
    EXPECT_EQ(map.bucketCount(), 7);  // 63 / 8 still truncates to 7
    map.insert(64, 64);
    EXPECT_EQ(map.bucketCount(), 13);
}

TEST(HashTable, LoadFactorsNotAboveZeroAreIgnored) {
    omHashTable h(&omHashTraitsFor<int, int>);
    for (float f : {0.0f, -1.0f, std::nanf("")}) {
        h.setLoadFactor(f);
        EXPECT_EQ(h.loadFactor(), 1.0f);
    }
    for (int k = 0; k < 10; ++k) {
        h.reserve(h.size() + 1);
        h.insertUnique(uint64_t(k), &k);
    }
    h.setLoadFactor(0.5f);  // 10 entries want 20 buckets
    EXPECT_EQ(h.bucketCount(), 29);
    EXPECT_FLOAT_EQ(h.load(), 10.0f / 29.0f);
}

TEST(HashTable, ATableWithoutBucketsTakesNoInsertion) {
    omHashTable h(&omHashTraitsFor<int, int>);
    const int k = 1;
    EXPECT_EQ(h.insertUnique(1, &k), nullptr);
    EXPECT_EQ(h.insert(1, &k), nullptr);
    EXPECT_EQ(h.find(1, &k), nullptr);
    EXPECT_EQ(h.erase(1, &k), 0);
    EXPECT_EQ(h.first(), nullptr);
    EXPECT_EQ(h.size(), 0);
}

// A rehash takes each chain from its head and pushes onto the new heads, so chains reverse.
TEST(HashTable, DuplicatesFollowTheFirstEqualNodeAndRehashReversesChains) {
    omHashTable h(&omHashTraitsFor<int, int>);
    h.reserve(7);
    const int five = 5;
    for (int v : {1, 2, 3})
        h.insert(5, &five, &v);
    std::vector<int> values;
    for (omHashNode* n = h.first(); n; n = h.next(n))
        values.push_back(valueOf(h, n));
    EXPECT_EQ(values, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(h.count(5, &five), 3);
    EXPECT_EQ(h.bucketSize(5), 3);
    EXPECT_EQ(h.longestChain(), 3);

    h.reserve(8);
    ASSERT_EQ(h.bucketCount(), 13);
    values.clear();
    for (omHashNode* n = h.first(); n; n = h.next(n))
        values.push_back(valueOf(h, n));
    EXPECT_EQ(values, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(h.erase(5, &five), 3);
    EXPECT_EQ(h.size(), 0);
}

// Random edits against std::unordered_multimap with a fixed seed.
TEST(HashTable, MatchesUnorderedMultimapUnderRandomEdits) {
    std::mt19937 random(1131);
    omHashTable h(&omHashTraitsFor<int, int>);
    std::unordered_multimap<int, int> model;
    int buckets = 0;
    for (int step = 0; step < 30000; ++step) {
        const int k = int(random() % 3000);
        const uint64_t hash = weakHash(k);
        switch (random() % 7) {
            case 0:
            case 1: {
                h.reserve(h.size() + 1);
                const bool present = model.count(k) > 0;
                omHashNode* n = h.insertUnique(hash, &k, &step);
                ASSERT_NE(n, nullptr);
                ASSERT_EQ(keyOf(h, n), k);
                if (!present)
                    model.emplace(k, step);
                ASSERT_EQ(valueOf(h, n) == step, !present);
                break;
            }
            case 2:
                h.reserve(h.size() + 1);
                h.insert(hash, &k, &step);
                model.emplace(k, step);
                break;
            case 3: {
                int* value = static_cast<int*>(h.findOrInsert(hash, &k));
                if (model.count(k) == 0) {
                    ASSERT_EQ(*value, 0);
                    model.emplace(k, 0);
                }
                break;
            }
            case 4:
                ASSERT_EQ(h.erase(hash, &k), int(model.erase(k)));
                break;
            case 5:
                if (omHashNode* n = h.find(hash, &k)) {
                    auto [first, last] = model.equal_range(k);
                    auto m =
                        std::find_if(first, last, [&](const auto& e) { return e.second == valueOf(h, n); });
                    ASSERT_NE(m, last);
                    h.eraseNode(n);
                    model.erase(m);
                } else {
                    ASSERT_EQ(model.count(k), 0u);
                }
                break;
            case 6:
                ASSERT_EQ(h.count(hash, &k), int(model.count(k)));
                break;
        }
        ASSERT_EQ(h.size(), int(model.size()));
        ASSERT_LE(h.size(), h.bucketCount());
        if (h.bucketCount() != buckets) {
            // After a rehash every entry is still found.
            buckets = h.bucketCount();
            checkTable(h, &weakHash);
            for (const auto& [key, value] : model)
                ASSERT_NE(h.find(weakHash(key), &key), nullptr) << key;
        }
    }
    checkTable(h, &weakHash);
    std::vector<std::pair<int, int>> expected(model.begin(), model.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sortedEntries(h), expected);
}

TEST(HashTable, AssignCopyAndSwap) {
    omHashTable a(&omHashTraitsFor<int, int>);
    a.setLoadFactor(0.5f);
    for (int k = 0; k < 40; ++k) {
        a.reserve(a.size() + 1);
        a.insert(weakHash(k), &k, &k);
    }
    omHashTable b(&omHashTraitsFor<int, int>);
    const int x = 1000;
    b.reserve(1);
    b.insert(weakHash(x), &x, &x);
    b = a;
    EXPECT_EQ(b.loadFactor(), 0.5f);
    EXPECT_EQ(sortedEntries(b), sortedEntries(a));
    checkTable(b, &weakHash);
    b = b;
    EXPECT_EQ(b.size(), 40);

    omHashTable copy(a);
    EXPECT_EQ(sortedEntries(copy), sortedEntries(a));

    omHashTable empty(&omHashTraitsFor<int, int>);
    empty.swap(copy);
    EXPECT_EQ(copy.size(), 0);
    EXPECT_EQ(copy.bucketCount(), 0);
    EXPECT_EQ(empty.size(), 40);
    checkTable(empty, &weakHash);
}

struct TrackedHash {
    uint64_t operator()(const Tracked& t) const { return uint64_t(t.value % 11); }
};

class HashTableLifetime : public TrackedTest {};

TEST_F(HashTableLifetime, KeysAndValuesAreBuiltAndDestroyedExactlyOnce) {
    {
        omHashMapOf<Tracked, Tracked, TrackedHash> map;
        for (int i = 0; i < 200; ++i)
            map.insert(Tracked(i % 70), Tracked(i));  // several rehashes
        EXPECT_EQ(map.size(), 70);
        map[Tracked(500)].value = 1;
        map.insertEqual(Tracked(3), Tracked(-3));
        EXPECT_EQ(map.erase(Tracked(3)), 2);
        const Tracked& ownKey = map.begin().key();
        EXPECT_EQ(map.erase(ownKey), 1);  // the key lives in the node being erased
        map.erase(map.begin());

        omHashMapOf<Tracked, Tracked, TrackedHash> copy(map);
        omHashMapOf<Tracked, Tracked, TrackedHash> other;
        other[Tracked(1)];
        other = copy;
        EXPECT_EQ(other.size(), map.size());
        copy.clear();
        other.raw().destroy();
    }
    EXPECT_EQ(Tracked::live.size(), 0u);
}

TEST_F(HashTableLifetime, AFailedCopyLeavesTheTableAsItWas) {
    omHashMapOf<Tracked, Tracked, TrackedHash> map;
    for (int i = 0; i < 5; ++i)
        map.insert(Tracked(i), Tracked(i));
    Tracked::copiesBeforeThrow = 0;
    EXPECT_THROW(map.insert(Tracked(50), Tracked(50)), std::runtime_error);
    Tracked::copiesBeforeThrow = 0;
    EXPECT_THROW(map[Tracked(51)], std::runtime_error);
    Tracked::copiesBeforeThrow = 1;
    EXPECT_THROW(map.insert(Tracked(52), Tracked(52)), std::runtime_error);
    Tracked::copiesBeforeThrow = -1;
    EXPECT_EQ(map.size(), 5);
    EXPECT_EQ(map.raw().pool.usedCount, 5);
}

TEST(HashTable, TypedSet) {
    omHashSetOf<int, std::hash<int>> set;
    for (int k : {4, 8, 4, 15})
        set.insert(k);
    EXPECT_EQ(set.size(), 3);
    EXPECT_TRUE(set.contains(8));
    EXPECT_EQ(set.erase(8), 1);
    EXPECT_FALSE(set.contains(8));
    int sum = 0;
    for (int k : set)
        sum += k;
    EXPECT_EQ(sum, 19);
}

}  // namespace
