// Row matrix storage: every kind against the others and a plain map, the tree balance, the entry pool,
// and the list-row operations of elimination.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Fit/OgRowMatrix.h"

namespace {

using Entries = std::map<std::pair<int, int>, double>;

// Most tests loop over this list, so a kind that is missing here drops out of the value,
// conversion, refusal, clearing and row-adding checks without any failure to show it.
constexpr int ALL_KINDS[] = {OG_ROWS_LIST,  OG_ROWS_TREE,  OG_DENSE_FULL, OG_DENSE_LOWER,
                             OG_ROWS_FULL,  OG_ROWS_LOWER, OG_KKT_PACKED};

// Allocation hooks that check every release against the size it was allocated with.
std::unordered_map<void*, size_t> s_blocks;
// Counts allocations only, not releases. Tests copy it before an operation and compare afterwards,
// to show that the operation was served without asking the allocator for memory.
long s_alloc_calls = 0;
// A request for 0 bytes still gets a 1-byte block, so the pointer is a usable key of its own. The
// size recorded stays the requested 0, and the release has to name that same 0.
void* checked_alloc(size_t bytes) {
    void* p = std::malloc(bytes != 0 ? bytes : 1);
    s_blocks[p] = bytes;
    ++s_alloc_calls;
    return p;
}
// Takes the address of the caller's pointer and nulls it after freeing. A null pointer is accepted
// and ignored. A wrong size is reported but the block is still freed, so one mistake does not also
// show up as a leak.
void checked_release(void** p, size_t bytes) {
    if (*p == nullptr) {
        return;
    }
    // An address not in the map ends the function here through the fatal assertion, so neither the
    // end iterator is dereferenced nor an unknown pointer freed.
    auto it = s_blocks.find(*p);
    ASSERT_NE(it, s_blocks.end());
    EXPECT_EQ(it->second, bytes);
    // The record goes with the block: a second release of the same address is then reported as
    // unknown, and malloc may hand the address out again with another size.
    s_blocks.erase(it);
    std::free(*p);
    *p = nullptr;
}

// Every test runs under the checking hooks and must give back every block it took.
class RowMatrix : public ::testing::Test {
protected:
    // The map and the counter are globals shared by all tests, so leftovers of a failed test are
    // dropped here. The hooks go in before the test body allocates its first matrix.
    void SetUp() override {
        s_blocks.clear();
        s_alloc_calls = 0;
        og_set_alloc_hooks(checked_alloc, checked_release);
    }
    // Runs after the test body, so each matrix must be freed inside the body. A fatal assertion
    // that leaves a body early skips those frees, and the leak reported here is then only a
    // consequence of that first failure.
    void TearDown() override {
        EXPECT_TRUE(s_blocks.empty()) << s_blocks.size() << " blocks not released";
        og_set_alloc_hooks(nullptr, nullptr);
    }
};

// Elements every kind can hold: the lower triangle, and in the lower half only the columns left of it
// (the constraint rows of the KKT kind).
bool holdable(int n, int i, int j) {
    // With n = 5 the half is 2: rows 0 and 1 take columns up to the diagonal, rows 2 to 4 only
    // columns 0 and 1, so (3, 2) is refused. With n = 1 the half is 0 and no place qualifies, so
    // random_fill leaves such a matrix empty.
    return j <= i && (i < n / 2 || j < n / 2);
}

// The nonzero elements of m, read through og_row_matrix_find.
Entries stored(og_row_matrix* m) {
    Entries out;
    for (int i = 0; i < m->size; ++i) {
        for (int j = 0; j < m->size; ++j) {
            // An absent element may come back as null or as a stored zero, depending on the kind.
            // Skipping both gives one common form, so matrices of different kinds compare equal to
            // the same map.
            if (const double* p = og_row_matrix_find(m, i, j); p != nullptr && *p != 0.0) {
                out[{i, j}] = *p;
            }
        }
    }
    return out;
}

// Adds random values at random holdable places, through og_row_matrix_at, into m and the reference.
void random_fill(og_row_matrix* m, Entries& reference, std::mt19937& rng, int count) {
    // count is the number of attempts, not of elements: places that are not holdable are skipped
    // and repeated places add up on both sides. The values are small whole numbers, so the sums
    // are exact and can be compared with ==.
    int n = m->size;
    std::uniform_int_distribution<int> index(0, n - 1);
    std::uniform_int_distribution<int> value(1, 9);
    for (int c = 0; c < count; ++c) {
        int i = index(rng), j = index(rng);
        if (!holdable(n, i, j)) {
            continue;
        }
        // Drawn only for holdable places. That test depends on n, i and j but not on the kind, so
        // equal seeds give every kind the same sequence of operations.
        double v = value(rng);
        double* p = og_row_matrix_at(m, i, j);
        ASSERT_NE(p, nullptr);
        *p += v;
        reference[{i, j}] += v;
    }
}

// Columns of sparse row i in stored order (list rows) and the values with them.
std::vector<std::pair<int, double>> list_row(const og_row_matrix* m, int i) {
    // Valid for list rows only. In a tree row next is the right child, and this walk would miss
    // all left subtrees.
    std::vector<std::pair<int, double>> out;
    for (const og_row_entry* e = m->rows[i].first; e != nullptr; e = e->next) {
        out.emplace_back(e->column, e->value);
    }
    return out;
}

using Row = std::vector<std::pair<int, double>>;

// Writes through element access, which creates missing entries and overwrites present ones. Other
// columns already in the row stay, and a value of 0 still leaves an entry in the row.
void set_list_row(og_row_matrix* m, int i, const Row& row) {
    for (auto [j, v] : row) {
        *og_row_matrix_at(m, i, j) = v;
    }
}

// Checks order, stored heights and balance of a tree; returns its height.
int check_tree(const og_row_entry* e, int lo, int hi) {
    // lo and hi are exclusive bounds on the columns allowed in this subtree, narrowed at each step
    // down, so a column misplaced deep in the tree is caught too. next serves as the right child.
    // An empty tree has height 0 and a leaf height 1.
    if (e == nullptr) {
        return 0;
    }
    EXPECT_GT(e->column, lo);
    EXPECT_LT(e->column, hi);
    int l = check_tree(e->left, lo, e->column);
    int r = check_tree(e->next, e->column, hi);
    EXPECT_LE(std::abs(l - r), 1) << "unbalanced at column " << e->column;
    int h = 1 + std::max(l, r);
    EXPECT_EQ(e->height, h) << "stale height at column " << e->column;
    return h;
}

int tree_size(const og_row_entry* e) {
    return e == nullptr ? 0 : 1 + tree_size(e->left) + tree_size(e->next);
}

// Blocks are chained through the next field of their head entries, starting at pool, so the count
// is the number of blocks taken and not the number of entries in use.
int pool_blocks(const og_row_matrix* m) {
    int n = 0;
    for (const og_row_entry* h = m->pool; h != nullptr; h = h->next) {
        ++n;
    }
    return n;
}

TEST_F(RowMatrix, EveryKindStoresTheSameValues) {
    std::mt19937 rng(17);
    for (int n : {1, 2, 5, 12}) {
        for (int kind : ALL_KINDS) {
            og_row_matrix* m = og_row_matrix_new(n, kind);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->kind, kind);
            EXPECT_EQ(m->size, n);
            EXPECT_EQ(m->used, 0);
            Entries reference;
            std::mt19937 same_ops(n);  // one operation sequence for every kind
            random_fill(m, reference, same_ops, 4 * n * n);
            EXPECT_EQ(stored(m), reference) << "n " << n << " kind " << kind;
            og_row_matrix_free(&m);
            EXPECT_EQ(m, nullptr);
        }
    }
}

TEST_F(RowMatrix, ConversionsBetweenAllKindsKeepEveryEntry) {
    std::mt19937 rng(3);
    for (int n : {1, 4, 9}) {
        for (int from : ALL_KINDS) {
            // The pairs include from equal to to, so converting to the present kind must succeed
            // and keep the contents as well.
            for (int to : ALL_KINDS) {
                og_row_matrix* m = og_row_matrix_new(n, from);
                m->used = n;
                Entries reference;
                random_fill(m, reference, rng, 3 * n * n);
                ASSERT_EQ(og_row_matrix_convert(m, to), 0);
                EXPECT_EQ(m->kind, to);
                EXPECT_EQ(m->used, n);
                EXPECT_EQ(stored(m), reference) << "n " << n << ": " << from << " -> " << to;
                og_row_matrix_free(&m);
            }
        }
    }
}

TEST_F(RowMatrix, ChainedConversionsOfALargeMatrixComeBack) {
    std::mt19937 rng(5);
    og_row_matrix* m = og_row_matrix_new(60, OG_ROWS_TREE);
    m->used = 60;
    Entries reference;
    random_fill(m, reference, rng, 2000);
    // Each conversion starts from the result of the one before. The packed and triangular stages
    // lose nothing because random_fill used only places that every kind holds. The tree kind must
    // stay last, since check_tree below reads the links as children.
    for (int kind : {OG_ROWS_LIST, OG_KKT_PACKED, OG_ROWS_LOWER, OG_ROWS_TREE, OG_DENSE_FULL, OG_ROWS_FULL,
                     OG_DENSE_LOWER, OG_ROWS_LIST, OG_ROWS_TREE}) {
        ASSERT_EQ(og_row_matrix_convert(m, kind), 0);
        ASSERT_EQ(stored(m), reference) << "after kind " << kind;
    }
    for (int i = 0; i < 60; ++i) {
        check_tree(m->rows[i].first, -1, 60);
    }
    og_row_matrix_free(&m);
}

TEST_F(RowMatrix, FullKindsKeepTheUpperTriangleBetweenThemselves) {
    og_row_matrix* m = og_row_matrix_new(3, OG_DENSE_FULL);
    m->used = 3;
    *og_row_matrix_at(m, 0, 2) = 7;
    *og_row_matrix_at(m, 2, 0) = 5;
    // Only kinds that hold both triangles appear here. A triangular kind in this chain would drop
    // the 7 at (0, 2), and the later steps could not bring it back.
    for (int kind : {OG_ROWS_LIST, OG_ROWS_FULL, OG_ROWS_TREE}) {
        ASSERT_EQ(og_row_matrix_convert(m, kind), 0);
        EXPECT_EQ(stored(m), (Entries{{{0, 2}, 7}, {{2, 0}, 5}})) << kind;
    }
    // A triangular kind keeps the lower triangle only.
    ASSERT_EQ(og_row_matrix_convert(m, OG_DENSE_LOWER), 0);
    EXPECT_EQ(stored(m), (Entries{{{2, 0}, 5}}));
    og_row_matrix_free(&m);
}

TEST_F(RowMatrix, RefusesBadKindsAndPlacesOutsideItsStorage) {
    // An unknown kind or a negative size gives null. Size 0 is different: below, it yields a real
    // matrix that has no places but can be cleared and freed.
    EXPECT_EQ(og_row_matrix_new(3, 0), nullptr);
    EXPECT_EQ(og_row_matrix_new(3, 8), nullptr);
    EXPECT_EQ(og_row_matrix_new(-1, OG_ROWS_LIST), nullptr);
    for (int kind : ALL_KINDS) {
        og_row_matrix* empty = og_row_matrix_new(0, kind);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(og_row_matrix_at(empty, 0, 0), nullptr);
        og_row_matrix_clear(empty);
        og_row_matrix_free(&empty);

        og_row_matrix* m = og_row_matrix_new(4, kind);
        for (auto [i, j] : {std::pair{4, 0}, {-1, 0}, {0, -1}}) {
            EXPECT_EQ(og_row_matrix_at(m, i, j), nullptr) << kind << " (" << i << ", " << j << ")";
            EXPECT_EQ(og_row_matrix_find(m, i, j), nullptr) << kind;
        }
        // Dense rows end at the last column, triangular storage at the diagonal; sparse rows go on.
        bool lower = kind == OG_DENSE_LOWER || kind == OG_ROWS_LOWER || kind == OG_KKT_PACKED;
        bool sparse = kind == OG_ROWS_LIST || kind == OG_ROWS_TREE;
        // Three probes tell the storage shapes apart in a 4 x 4 matrix. (1, 3) lies above the
        // diagonal, so only triangular kinds refuse it. (3, 4) is one column too far, but row 3 is
        // a sparse constraint row in the KKT kind and accepts it. (1, 4) falls in the packed half
        // of that kind and is refused there.
        EXPECT_EQ(og_row_matrix_at(m, 1, 3) == nullptr, lower) << kind;
        EXPECT_EQ(og_row_matrix_at(m, 3, 4) == nullptr, !sparse && kind != OG_KKT_PACKED) << kind;
        EXPECT_EQ(og_row_matrix_at(m, 1, 4) == nullptr, !sparse) << kind;
        // A refused conversion must leave the matrix in its old kind, so that it can still be used
        // and freed.
        EXPECT_EQ(og_row_matrix_convert(m, 9), -1);
        EXPECT_EQ(m->kind, kind);
        og_row_matrix_free(&m);
    }
    og_row_matrix_free(nullptr);
}

TEST_F(RowMatrix, ASingleSparseRowCollectsAnyColumns) {
    og_row_matrix* row = og_row_matrix_new(1, OG_ROWS_TREE);
    row->block_size = 25;
    // Runs through 40, 37, ... down to 1, which is 14 entries, in a matrix of size 1: the size
    // limits the rows of a sparse kind and not its columns.
    for (int c = 40; c >= 0; c -= 3) {
        *og_row_matrix_at(row, 0, c) = c;
    }
    ASSERT_EQ(og_row_matrix_convert(row, OG_ROWS_LIST), 0);
    og_row_matrix* target = og_row_matrix_new(3, OG_ROWS_LIST);
    // The copy puts c into column c and the following addition with factor 1 doubles it, so column
    // 40 ends as 80. Both calls work on list rows, which is why the tree row was converted first.
    ASSERT_EQ(og_row_matrix_copy_row(row, 0, target, 2), 0);
    ASSERT_EQ(og_row_matrix_add_row_from(1.0, row, 0, target, 2), 0);
    Row expected;
    for (int c = 1; c <= 40; c += 3) {
        expected.emplace_back(c, 2.0 * c);
    }
    EXPECT_EQ(list_row(target, 2), expected);
    og_row_matrix_free(&row);
    og_row_matrix_free(&target);
}

TEST_F(RowMatrix, FindNeverCreates) {
    for (int kind : {OG_ROWS_LIST, OG_ROWS_TREE, OG_ROWS_FULL, OG_ROWS_LOWER}) {
        og_row_matrix* m = og_row_matrix_new(4, kind);
        *og_row_matrix_at(m, 3, 1) = 2;
        // Taken after the write above, so the memory needed for row 3 is already counted and any
        // later rise would come from a lookup.
        long calls = s_alloc_calls;
        EXPECT_EQ(og_row_matrix_find(m, 2, 1), nullptr) << kind;  // absent entry or unallocated row
        if (kind == OG_ROWS_LIST || kind == OG_ROWS_TREE) {
            EXPECT_EQ(og_row_matrix_find(m, 3, 0), nullptr);
            EXPECT_EQ(og_row_matrix_find(m, 3, 2), nullptr);
        }
        EXPECT_EQ(s_alloc_calls, calls);
        EXPECT_EQ(*og_row_matrix_find(m, 3, 1), 2);
        og_row_matrix_free(&m);
    }
}

TEST_F(RowMatrix, ClearZeroesEverythingAndKeepsUsed) {
    std::mt19937 rng(11);
    for (int kind : ALL_KINDS) {
        og_row_matrix* m = og_row_matrix_new(8, kind);
        m->used = 5;
        Entries reference;
        random_fill(m, reference, rng, 60);
        og_row_matrix_clear(m);
        EXPECT_TRUE(stored(m).empty()) << kind;
        EXPECT_EQ(m->used, 5);
        Entries again;
        // Element access adds to what is there, so any value that survived the clearing would show
        // up in these sums.
        random_fill(m, again, rng, 60);
        EXPECT_EQ(stored(m), again) << kind;
        og_row_matrix_free(&m);
    }
}

TEST_F(RowMatrix, PackedKktToListsAsInTheExample) {
    og_row_matrix* m = og_row_matrix_new(4, OG_KKT_PACKED);
    m->used = 4;
    *og_row_matrix_at(m, 0, 0) = 2;
    *og_row_matrix_at(m, 1, 0) = 1;
    *og_row_matrix_at(m, 1, 1) = 3;
    *og_row_matrix_at(m, 2, 0) = 1;
    ASSERT_EQ(og_row_matrix_convert(m, OG_ROWS_LIST), 0);
    EXPECT_EQ(list_row(m, 0), (Row{{0, 2}}));
    EXPECT_EQ(list_row(m, 1), (Row{{0, 1}, {1, 3}}));
    EXPECT_EQ(list_row(m, 2), (Row{{0, 1}}));
    EXPECT_TRUE(list_row(m, 3).empty());
    // Leaving the packed kind must also give up its packed array, not just move the values into
    // lists.
    EXPECT_EQ(m->block, nullptr);
    og_row_matrix_free(&m);

    // Packed zeros produce no entries.
    m = og_row_matrix_new(6, OG_KKT_PACKED);
    m->used = 6;
    *og_row_matrix_at(m, 2, 1) = 4;
    // Size 6 puts rows 0 to 2 in the packed triangle, so row 2 has packed places for columns 0 to
    // 2. Only column 1 is nonzero and only it may become an entry.
    ASSERT_EQ(og_row_matrix_convert(m, OG_ROWS_LIST), 0);
    EXPECT_TRUE(list_row(m, 0).empty());
    EXPECT_TRUE(list_row(m, 1).empty());
    EXPECT_EQ(list_row(m, 2), (Row{{1, 4}}));
    og_row_matrix_free(&m);
}

TEST_F(RowMatrix, CopyIntoASmallerMatrixCopiesNothing) {
    og_row_matrix* a = og_row_matrix_new(4, OG_ROWS_LIST);
    og_row_matrix* b = og_row_matrix_new(3, OG_DENSE_FULL);
    a->used = 4;
    b->used = 3;
    *og_row_matrix_at(a, 0, 0) = 1;
    *og_row_matrix_at(b, 1, 1) = 5;
    // The rows in use decide, not the sizes: 4 used rows do not fit into size 3. The call returns
    // 1 and leaves the target emptied, with its earlier 5 gone. With used lowered to 3 the same
    // pair copies, although a still has size 4.
    EXPECT_EQ(og_row_matrix_copy(a, b), 1);
    EXPECT_EQ(b->used, 0);
    EXPECT_TRUE(stored(b).empty());

    a->used = 3;
    EXPECT_EQ(og_row_matrix_copy(a, b), 0);
    EXPECT_EQ(b->used, 3);
    EXPECT_EQ(stored(b), (Entries{{{0, 0}, 1}}));
    EXPECT_EQ(og_row_matrix_copy(a, a), 0);  // onto itself: unchanged
    EXPECT_EQ(stored(a), (Entries{{{0, 0}, 1}}));
    og_row_matrix_free(&a);
    og_row_matrix_free(&b);
}

TEST_F(RowMatrix, MirrorsTheLowerTriangle) {
    og_row_matrix* m = og_row_matrix_new(2, OG_ROWS_LIST);
    set_list_row(m, 0, {{0, 4}});
    set_list_row(m, 1, {{0, 2}, {1, 5}});
    ASSERT_EQ(og_row_matrix_mirror_lower(m), 0);
    EXPECT_EQ(list_row(m, 0), (Row{{0, 4}, {1, 2}}));
    EXPECT_EQ(list_row(m, 1), (Row{{0, 2}, {1, 5}}));
    og_row_matrix_free(&m);

    std::mt19937 rng(23);
    m = og_row_matrix_new(30, OG_ROWS_TREE);
    Entries lower;
    random_fill(m, lower, rng, 300);
    // Mirroring accepts list rows only, so the matrix filled as trees has to be converted first.
    og_row_matrix_convert(m, OG_ROWS_LIST);
    ASSERT_EQ(og_row_matrix_mirror_lower(m), 0);
    Entries full;
    for (auto [ij, v] : lower) {
        full[ij] = v;
        // For a diagonal element both assignments hit the same key, so the expected diagonal is
        // kept as it is and not doubled.
        full[{ij.second, ij.first}] = v;
    }
    EXPECT_EQ(stored(m), full);
    // Reading by position cannot show the stored order. Strictly rising columns also rule out a
    // column entered twice.
    for (int i = 0; i < 30; ++i) {
        Row row = list_row(m, i);
        for (size_t k = 1; k < row.size(); ++k) {
            EXPECT_LT(row[k - 1].first, row[k].first) << "row " << i;
        }
    }
    og_row_matrix_free(&m);
}

TEST_F(RowMatrix, MirrorRefusesAnUpperEntryAndChangesNothing) {
    og_row_matrix* m = og_row_matrix_new(3, OG_ROWS_LIST);
    set_list_row(m, 0, {{0, 1}, {2, 9}});
    set_list_row(m, 1, {{0, 2}});
    // The entry at (0, 2) is above the diagonal. The refusal must come before any change: row 0
    // must not have gained column 1 from the 2 at (1, 0).
    EXPECT_EQ(og_row_matrix_mirror_lower(m), -1);
    EXPECT_EQ(list_row(m, 0), (Row{{0, 1}, {2, 9}}));
    EXPECT_EQ(list_row(m, 1), (Row{{0, 2}}));
    og_row_matrix_convert(m, OG_ROWS_TREE);
    EXPECT_EQ(og_row_matrix_mirror_lower(m), -1);  // tree rows are not lists
    og_row_matrix_free(&m);
}

TEST_F(RowMatrix, TreeRowsComeOutSortedAsLists) {
    og_row_matrix* m = og_row_matrix_new(10, OG_ROWS_TREE);
    m->used = 1;
    for (int c : {5, 3, 9, 1}) {
        *og_row_matrix_at(m, 0, c) = c * 10;
    }
    ASSERT_EQ(og_row_matrix_convert(m, OG_ROWS_LIST), 0);
    EXPECT_EQ(list_row(m, 0), (Row{{1, 10}, {3, 30}, {5, 50}, {9, 90}}));
    og_row_matrix_free(&m);
}

TEST_F(RowMatrix, TreeInsertionStaysBalanced) {
    constexpr int N = 3000;
    std::mt19937 rng(29);
    std::vector<int> random(N);
    for (int i = 0; i < N; ++i) {
        random[i] = i;
    }
    std::shuffle(random.begin(), random.end(), rng);
    std::vector<int> rising(N), falling(N), zigzag(N);
    for (int i = 0; i < N; ++i) {
        rising[i] = i;
        falling[i] = N - 1 - i;
        // Gives 0, 2999, 1, 2998, ..., so each new column lands in the middle of the range,
        // between the two inserted before it.
        zigzag[i] = i % 2 == 0 ? i / 2 : N - 1 - i / 2;  // from both ends inwards
    }
    for (const auto* order : {&random, &rising, &falling, &zigzag}) {
        og_row_matrix* m = og_row_matrix_new(N, OG_ROWS_TREE);
        for (int k = 0; k < N; ++k) {
            *og_row_matrix_at(m, 0, (*order)[k]) = (*order)[k];
            // The check walks the whole tree, so it runs at three sizes only. Three entries is the
            // smallest tree that can need a rotation.
            if (k == 2 || k == 40 || k == N - 1) {
                const og_row_entry* root = m->rows[0].first;
                int h = check_tree(root, -1, N);
                EXPECT_EQ(tree_size(root), k + 1);
                // This is the known height bound of an AVL tree, 1.44 log2(entries + 2), with k +
                // 1 entries. At 41 entries it allows height 7, and at 3000 entries height 16.
                EXPECT_LE(h, 1.44 * std::log2(k + 3.0)) << "after " << k + 1 << " insertions";
            }
        }
        for (int c = 0; c < N; c += 97) {
            ASSERT_NE(og_row_matrix_find(m, 0, c), nullptr);
            EXPECT_EQ(*og_row_matrix_find(m, 0, c), c);
        }
        og_row_matrix_free(&m);
    }
}

TEST_F(RowMatrix, AnInnerGrandchildIsRotatedTwice) {
    // 3, 1, 2: a single rotation at 3 would leave 1 -> 3 -> 2, of height 3.
    og_row_matrix* m = og_row_matrix_new(4, OG_ROWS_TREE);
    for (int c : {3, 1, 2}) {
        // Access alone creates the entry; its value plays no part in the balancing.
        og_row_matrix_at(m, 0, c);
    }
    const og_row_entry* root = m->rows[0].first;
    EXPECT_EQ(root->column, 2);
    EXPECT_EQ(root->height, 2);
    EXPECT_EQ(root->left->column, 1);
    EXPECT_EQ(root->next->column, 3);
    og_row_matrix_free(&m);
}

TEST_F(RowMatrix, ListsBecomeBalancedTrees) {
    og_row_matrix* m = og_row_matrix_new(70, OG_ROWS_LIST);
    // Row c gets c entries in columns 0 to c - 1, so the rows cover every list length from 1 to
    // 64.
    for (int c = 1; c <= 64; ++c) {
        for (int j = 0; j < c; ++j) {
            *og_row_matrix_at(m, c, j) = j + 1;
        }
    }
    m->used = 65;
    // Two entries: the second is the root with the first on its left.
    og_row_entry* first = m->rows[2].first;
    // Both addresses are kept from before the conversion because the test compares identity: the
    // tree must be built by relinking the same entries, not from new ones.
    og_row_entry* second = first->next;
    ASSERT_EQ(og_row_matrix_convert(m, OG_ROWS_TREE), 0);
    EXPECT_EQ(m->rows[2].first, second);
    EXPECT_EQ(second->height, 2);
    EXPECT_EQ(second->left, first);
    EXPECT_EQ(first->height, 1);
    for (int c = 1; c <= 64; ++c) {
        const og_row_entry* root = m->rows[c].first;
        EXPECT_EQ(tree_size(root), c);
        // Stricter than balance: a tree built from a sorted list must have the least possible
        // height. For 4 entries that is ceil(log2 5) = 3, for 7 entries still 3, and for 64
        // entries 7.
        EXPECT_EQ(check_tree(root, -1, c), static_cast<int>(std::ceil(std::log2(c + 1.0)))) << c;
    }
    og_row_matrix_free(&m);
}

TEST_F(RowMatrix, PoolReusesFreedEntriesAndReleasesBlocksOnlyWithTheMatrix) {
    og_row_matrix* m = og_row_matrix_new(10, OG_ROWS_LIST);
    // Set before the first entry is taken, so that four entries fill a block exactly and the fifth
    // has to open another.
    m->block_size = 4;
    og_row_entry* e[5];
    for (int i = 0; i < 4; ++i) {
        e[i] = og_row_entry_alloc(m);
    }
    EXPECT_EQ(pool_blocks(m), 1);
    // The head of a block keeps its length in height: 4 usable entries and the head itself.
    EXPECT_EQ(m->pool->height, 5);
    e[4] = og_row_entry_alloc(m);
    EXPECT_EQ(pool_blocks(m), 2);
    // Freed entries come back last in, first out, without touching the allocator.
    long calls = s_alloc_calls;
    og_row_entry_release(m, e[1]);
    og_row_entry_release(m, e[3]);
    EXPECT_EQ(og_row_entry_alloc(m), e[3]);
    og_row_entry* again = og_row_entry_alloc(m);
    EXPECT_EQ(again, e[1]);
    // A reused entry must look new, with the height of a leaf and value zero, because callers add
    // to the value they are given.
    EXPECT_EQ(again->height, 1);
    EXPECT_EQ(again->value, 0.0);
    EXPECT_EQ(s_alloc_calls, calls);

    // Clearing gives every entry of both blocks back; refilling them needs no new block.
    og_row_matrix_clear(m);
    for (int i = 0; i < 8; ++i) {
        *og_row_matrix_at(m, i, 0) = 1;
    }
    EXPECT_EQ(s_alloc_calls, calls);
    EXPECT_EQ(pool_blocks(m), 2);
    og_row_matrix_at(m, 9, 0);
    EXPECT_EQ(pool_blocks(m), 3);
    og_row_matrix_free(&m);
}

TEST_F(RowMatrix, ClearedRowsGoBackToThePool) {
    for (int kind : {OG_ROWS_LIST, OG_ROWS_TREE, OG_KKT_PACKED}) {
        og_row_matrix* m = og_row_matrix_new(40, kind);
        // One row of 20 entries fills a block exactly, so a single entry lost in clearing row 30
        // would force a second block when row 31 is filled. In the KKT kind of size 40, both rows
        // lie in the sparse half and columns 0 to 19 are allowed there.
        m->block_size = 20;
        for (int j = 0; j < 20; ++j) {
            *og_row_matrix_at(m, 30, j) = 1;
        }
        int blocks = pool_blocks(m);
        EXPECT_EQ(blocks, 1);
        ASSERT_EQ(og_row_matrix_clear_row(m, 30), 0);
        EXPECT_EQ(m->rows[30].first, nullptr);
        for (int j = 0; j < 20; ++j) {
            *og_row_matrix_at(m, 31, j) = 2;
        }
        EXPECT_EQ(pool_blocks(m), blocks) << kind;  // all 20, left subtrees included, were reused
        og_row_matrix_free(&m);
    }
    og_row_matrix* dense = og_row_matrix_new(4, OG_DENSE_FULL);
    EXPECT_EQ(og_row_matrix_clear_row(dense, 1), -1);
    og_row_matrix_free(&dense);
}

TEST_F(RowMatrix, AddRowMergesLikeDenseArithmetic) {
    std::mt19937 rng(31);
    std::uniform_int_distribution<int> coin(0, 2);
    og_row_matrix* a = og_row_matrix_new(12, OG_ROWS_LIST);
    og_row_matrix* b = og_row_matrix_new(12, OG_ROWS_LIST);
    for (int trial = 0; trial < 50; ++trial) {
        og_row_matrix_clear(a);
        og_row_matrix_clear(b);
        std::vector<double> src(12, 0.0), dst(12, 0.0);
        for (int j = 0; j < 12; ++j) {
            if (coin(rng) == 0) {
                src[j] = j + 1;
                *og_row_matrix_at(a, 0, j) = src[j];
            }
            if (coin(rng) == 0) {
                dst[j] = 100 + j;
                *og_row_matrix_at(a, 1, j) = dst[j];
                *og_row_matrix_at(b, 2, j) = dst[j];
            }
        }
        // The same sum is formed inside one matrix and across two. With source 4 and target 103 in
        // column 3 the result is 101; with the source alone a new entry of -2 appears, and with
        // the target alone 103 stays. The factor -0.5 is exact in binary, so the rows can be
        // compared exactly.
        ASSERT_EQ(og_row_matrix_add_row(a, -0.5, 0, 1), 0);
        ASSERT_EQ(og_row_matrix_add_row_from(-0.5, a, 0, b, 2), 0);
        Row expected;
        for (int j = 0; j < 12; ++j) {
            if (src[j] != 0.0 || dst[j] != 0.0) {
                expected.emplace_back(j, dst[j] - 0.5 * src[j]);
            }
        }
        EXPECT_EQ(list_row(a, 1), expected);
        EXPECT_EQ(list_row(b, 2), expected);
    }
    og_row_matrix_free(&a);
    og_row_matrix_free(&b);
}

TEST_F(RowMatrix, ListRowOperationsAtTheirEdges) {
    og_row_matrix* m = og_row_matrix_new(4, OG_ROWS_LIST);
    set_list_row(m, 0, {{1, 2}, {3, 4}});
    set_list_row(m, 1, {{0, 1}});

    // A negligible factor changes nothing, not even the pattern.
    EXPECT_EQ(og_row_matrix_add_row(m, 1e-17, 0, 1), 0);
    EXPECT_EQ(list_row(m, 1), (Row{{0, 1}}));
    // A row added to itself.
    EXPECT_EQ(og_row_matrix_add_row(m, 1.0, 0, 0), 0);
    EXPECT_EQ(list_row(m, 0), (Row{{1, 4}, {3, 8}}));

    // Copying replaces the whole target row, so its old entry in column 0 disappears.
    EXPECT_EQ(og_row_matrix_copy_row(m, 0, m, 1), 0);
    EXPECT_EQ(list_row(m, 1), (Row{{1, 4}, {3, 8}}));
    EXPECT_EQ(og_row_matrix_copy_row(m, 1, m, 1), 0);  // onto itself: kept
    EXPECT_EQ(list_row(m, 1), (Row{{1, 4}, {3, 8}}));

    EXPECT_EQ(og_row_matrix_pop_first(m, 1), 0);
    EXPECT_EQ(list_row(m, 1), (Row{{3, 8}}));
    EXPECT_EQ(og_row_matrix_pop_first(m, 2), -1);  // empty

    og_row_matrix* tree = og_row_matrix_new(4, OG_ROWS_TREE);
    EXPECT_EQ(og_row_matrix_add_row(tree, 1, 0, 1), -1);
    // It is not enough that the source is a list row; the target must be one too.
    EXPECT_EQ(og_row_matrix_copy_row(m, 0, tree, 1), -1);
    EXPECT_EQ(og_row_matrix_pop_first(tree, 0), -1);
    EXPECT_EQ(og_row_matrix_add_row(m, 1, 0, 4), -1);
    og_row_matrix_free(&tree);
    og_row_matrix_free(&m);
}

TEST_F(RowMatrix, PivotRatio) {
    og_row_matrix* m = og_row_matrix_new(4, OG_ROWS_LIST);
    set_list_row(m, 0, {{1, -2}, {2, 8}});
    set_list_row(m, 1, {{1, 0}, {3, 0}});
    set_list_row(m, 2, {{2, -5}, {3, 1}});
    // The ratio is the size of the row's first entry over the largest size in the row, and 0 if
    // the first entry is not in the asked column. Row 0 gives 2 / 8 = 0.25 for column 1 but 0 for
    // column 2, where the 8 is not first. A row of stored zeros and an empty row also give 0, so
    // nothing is divided by zero.
    struct Case {
        int row, column;
        double ratio;
    } cases[] = {{0, 1, 0.25}, {0, 0, 0}, {0, 2, 0}, {1, 1, 0}, {2, 2, 1}, {3, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(og_row_pivot_ratio(m->rows[c.row].first, c.column), c.ratio) << c.row << ", " << c.column;
    }
    og_row_matrix_free(&m);
}

}  // namespace

TEST_F(RowMatrix, AddToRowAddsLikeElementAccessInEveryKind) {
    std::mt19937 rng(29);
    std::uniform_int_distribution<int> value(1, 9);
    const int n = 12;
    for (int kind : ALL_KINDS) {
        og_row_matrix* m = og_row_matrix_new(n, kind);
        Entries reference;
        for (int round = 0; round < 40; ++round) {
            // Forty rounds over 12 rows visit each row at least three times, so later rounds meet
            // entries made by earlier ones.
            const int i = round % n;
            // Rising columns the row can hold, some of them new, some there already.
            std::vector<int> columns;
            std::vector<double> values;
            for (int j = 0; j < n; ++j) {
                if (holdable(n, i, j) && value(rng) > 5) {
                    columns.push_back(j);
                    values.push_back(value(rng));
                }
            }
            const double x = 0.5 * value(rng);
            // A round may have drawn no column at all; the call must accept a count of 0 as well.
            // The factors are multiples of 0.5, which keeps the sums exact.
            ASSERT_EQ(og_row_matrix_add_to_row(m, i, x, columns.data(), values.data(), int(columns.size())), 0);
            for (size_t k = 0; k < columns.size(); ++k) {
                reference[{i, columns[k]}] += x * values[k];
            }
        }
        EXPECT_EQ(stored(m), reference) << "kind " << kind;
        // The block read holds the same elements, zero elsewhere; a block beyond the rows is refused.
        std::vector<double> block(n * n, -1.0);
        // The block was filled with -1, so a place the call does not write is noticed even where
        // the element is zero.
        ASSERT_EQ(og_row_matrix_read_block(m, n, block.data()), 0);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                const auto found = reference.find({i, j});
                EXPECT_EQ(block[i * n + j], found != reference.end() ? found->second : 0.0)
                    << "kind " << kind << " (" << i << ", " << j << ")";
            }
        }
        EXPECT_EQ(og_row_matrix_read_block(m, n + 1, block.data()), -1);
        if (kind == OG_ROWS_TREE) {
            for (int i = 0; i < n; ++i) {
                check_tree(m->rows[i].first, -1, n);
            }
        }
        // Columns out of order, negative or outside a triangular row's storage change nothing.
        const int falling[2] = {3, 2}, negative[1] = {-1}, above[2] = {1, 5};
        // Each refused call but the one on row n starts from a valid row, and some from a valid
        // first column: 3 in the falling pair, 1 in the pair that ends at 5. The comparison after
        // them therefore shows that the columns are checked before anything is added.
        const double ones[2] = {1.0, 1.0};
        EXPECT_EQ(og_row_matrix_add_to_row(m, 4, 1.0, falling, ones, 2), -1);
        EXPECT_EQ(og_row_matrix_add_to_row(m, 4, 1.0, negative, ones, 1), -1);
        EXPECT_EQ(og_row_matrix_add_to_row(m, n, 1.0, above, ones, 1), -1);
        if (kind == OG_DENSE_LOWER || kind == OG_ROWS_LOWER || kind == OG_KKT_PACKED) {
            EXPECT_EQ(og_row_matrix_add_to_row(m, 2, 1.0, above, ones, 2), -1);
        }
        EXPECT_EQ(stored(m), reference) << "kind " << kind;
        og_row_matrix_free(&m);
    }
}

TEST_F(RowMatrix, PermutationMovesRowsAndColumnsAndKeepsRowsSorted) {
    // The full 4 x 4 matrix a(i, j) = 10 i + j + 1 (row 2 without column 1).
    auto make = [](int kind) {
        og_row_matrix* m = og_row_matrix_new(4, kind);
        m->used = 4;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                if (!(i == 2 && j == 1)) {
                    *og_row_matrix_at(m, i, j) = 10 * i + j + 1;
                }
            }
        }
        return m;
    };
    // order[i] is the new place of old row and column i: 0 goes to 2, 1 to 0, 2 to 3 and 3 to 1.
    const int order[4] = {2, 0, 3, 1};
    og_row_matrix* m = make(OG_ROWS_LIST);
    ASSERT_EQ(og_row_matrix_permute(m, order), 0);
    for (int i = 0; i < 4; ++i) {
        Row expected;
        for (int new_j = 0; new_j < 4; ++new_j) {
            // Looks up the old column that moves to new_j. Old row 0, holding 1, 2, 3, 4, becomes
            // row 2 and reads 2, 4, 1, 3. Building the row by rising new_j also demands that the
            // permuted list is sorted again.
            const int j = int(std::find(order, order + 4, new_j) - order);
            if (!(i == 2 && j == 1)) {
                expected.emplace_back(new_j, 10 * i + j + 1);
            }
        }
        EXPECT_EQ(list_row(m, order[i]), expected) << i;
    }
    // Rows alone: entries unchanged, in tree rows too.
    og_row_matrix* t = make(OG_ROWS_TREE);
    ASSERT_EQ(og_row_matrix_permute_rows(t, order, 4), 0);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Only the row index is mapped here, since the columns keep their numbers when rows
            // alone are permuted.
            const double* p = og_row_matrix_find(t, order[i], j);
            EXPECT_EQ(p != nullptr ? *p : 0.0, i == 2 && j == 1 ? 0.0 : 10 * i + j + 1);
        }
    }
    // Not a permutation, a dense kind, or a column beyond the rows in use: nothing changes.
    const int repeated[4] = {0, 1, 1, 3}, outside[4] = {0, 1, 2, 4};
    const Entries before = stored(m);
    EXPECT_EQ(og_row_matrix_permute(m, repeated), -1);
    EXPECT_EQ(og_row_matrix_permute(m, outside), -1);
    // A count of 5 exceeds both the matrix and the array order, so it has to be refused before a
    // fifth element is read.
    EXPECT_EQ(og_row_matrix_permute_rows(m, order, 5), -1);
    m->used = 3;
    EXPECT_EQ(og_row_matrix_permute(m, order), -1);
    // stored reads by size and not by used, so the comparison still covers all four rows after
    // used was lowered to 3.
    EXPECT_EQ(stored(m), before);
    og_row_matrix* d = make(OG_DENSE_FULL);
    EXPECT_EQ(og_row_matrix_permute_rows(d, order, 4), -1);
    EXPECT_EQ(og_row_matrix_permute(d, order), -1);
    og_row_matrix_free(&d);
    og_row_matrix_free(&t);
    og_row_matrix_free(&m);
}
