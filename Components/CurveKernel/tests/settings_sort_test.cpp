// Tolerance settings, heap sorts and result chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Objects/OgSettings.h"
#include "CurveKernel/Objects/OgSort.h"

namespace {

// The tolerance settings are shared by the whole process, so every test here must hand them back
// at their initial values. InitialValues relies on that whenever another test has run before it.
class Settings : public ::testing::Test {
protected:
    void TearDown() override {
        // The resolution goes back first, since the floor has to lie below it and an unforced
        // ceiling may not fall under it. CeilingAndFloor, for one, ends with the resolution at
        // 0.02 and the ceiling at 0.05.
        og_set_resolution(0.001, 1);
        og_set_tolerance_ceiling(0.01, 1);
        og_set_parameter_floor(1e-10);
    }
};

TEST_F(Settings, InitialValues) {
    double x;
    og_get_resolution(&x);
    EXPECT_EQ(x, 0.001);
    og_get_tolerance_ceiling(&x);
    EXPECT_EQ(x, 0.01);
    og_get_parameter_floor(&x);
    EXPECT_EQ(x, 1e-10);
    EXPECT_EQ(og_get_half_setting(&x), 0);
    EXPECT_EQ(x, 0.5);
    og_get_micro_setting(&x);
    EXPECT_EQ(x, 1e-6);
    // The point tolerance is a thousandth of the resolution: 0.001 gives 1e-6.
    EXPECT_EQ(og_point_tol, 1e-6);
}

// Forcing waives only the ceiling. The two limits on the derived point tolerance, below 0.1 and
// above 2^-26 (about 1.49e-8), hold even when force is 1.
TEST_F(Settings, ResolutionRangesAndRefusals) {
    struct Case {
        double x;
        int force, expected;
    } cases[] = {
        {100, 1, -1},    // point tolerance 0.1
        {99, 1, 0},      // just below it, forced past the ceiling
        {1e-5, 1, -2},   // 1e-8 is below 2^-26
        {1.5e-5, 1, 0},  // 1.5e-8 is above it
        {0.02, 0, -3},   // above the ceiling
        {0.01, 0, 0},    // at the ceiling
    };
    for (const Case& c : cases) {
        // Each case starts from 0.001, so an accepted value such as 99 can't carry over into the
        // next one.
        og_set_resolution(0.001, 1);
        EXPECT_EQ(og_set_resolution(c.x, c.force), c.expected) << c.x;
    }
    // A refusal changes nothing.
    og_set_resolution(0.001, 1);
    og_set_resolution(100, 1);
    double x;
    og_get_resolution(&x);
    EXPECT_EQ(x, 0.001);
    EXPECT_EQ(og_point_tol, 1e-6);

    // The square and the tenfold tolerance must follow each change of resolution: 0.002 gives
    // 2e-6, then 4e-12 and 2e-5.
    ASSERT_EQ(og_set_resolution(0.002, 0), 0);
    EXPECT_DOUBLE_EQ(og_point_tol, 2e-6);
    EXPECT_DOUBLE_EQ(og_point_tol2, 4e-12);
    EXPECT_DOUBLE_EQ(og_ten_point_tol, 2e-5);
}

TEST_F(Settings, CeilingAndFloor) {
    EXPECT_EQ(og_set_parameter_floor(0.001), -1);  // not below the resolution
    EXPECT_EQ(og_set_parameter_floor(0.0009), 0);
    // A ceiling under the current resolution of 0.001 is refused unless forced. Raising it to 0.05
    // then lets in 0.02, which the default ceiling of 0.01 turns away with -3.
    EXPECT_EQ(og_set_tolerance_ceiling(0.0005, 0), -1);
    EXPECT_EQ(og_set_tolerance_ceiling(0.0005, 1), 0);
    EXPECT_EQ(og_set_tolerance_ceiling(0.05, 0), 0);
    EXPECT_EQ(og_set_resolution(0.02, 0), 0);  // the raised ceiling admits it
}

// The checking switch only goes off, so this runs in a process of its own.
TEST(CheckingSwitch, GoesOffForGood) {
    // The threadsafe style runs the test binary again for the child, so the switch starts out on
    // there and stays on in the parent. Exit code 1 means it was already off, 2 that it failed to
    // go off.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (og_checking_enabled() != 1) {
                std::exit(1);
            }
            og_checking_off();
            og_checking_off();
            std::exit(og_checking_enabled() == 0 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Sorts, AgreeWithTheStandardSortOnDuplicates) {
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> small(-5, 5);
    for (int n : {0, 1, 2, 3, 7, 64, 513}) {
        std::vector<double> d(n);
        std::vector<int> i(n);
        for (int k = 0; k < n; ++k) {
            // Only eleven values are possible, so the larger arrays must hold duplicates. Halves
            // are exact in binary, which lets the results be compared with ==.
            d[k] = small(rng) * 0.5;
            i[k] = small(rng);
        }
        std::vector<double> ds = d;
        std::vector<int> is = i;
        std::sort(ds.begin(), ds.end());
        std::sort(is.begin(), is.end());
        og_sort_doubles(d.data(), n);
        og_sort_ints(i.data(), n);
        EXPECT_EQ(d, ds) << n;
        EXPECT_EQ(i, is) << n;
        // Sorting sorted data keeps it sorted.
        og_sort_doubles(d.data(), n);
        EXPECT_EQ(d, ds) << n;
    }
}

TEST(Sorts, IndexSortsPermuteByKey) {
    double keys[3] = {3, 1, 2};
    int idx[3];
    // idx goes in unset. Afterwards idx[k] is the position of the k-th smallest key, so keys 3, 1,
    // 2 give 1, 2, 0.
    og_sort_indices(keys, idx, 3);
    EXPECT_EQ(idx[0], 1);
    EXPECT_EQ(idx[1], 2);
    EXPECT_EQ(idx[2], 0);

    std::mt19937 rng(2);
    std::uniform_int_distribution<int> small(0, 9);
    const int n = 300;
    std::vector<int> int_keys(n), order(n);
    for (int& k : int_keys) {
        k = small(rng);
    }
    og_sort_indices_by_int(int_keys.data(), order.data(), n);
    std::vector<int> seen = order;
    std::sort(seen.begin(), seen.end());
    for (int k = 0; k < n; ++k) {
        ASSERT_EQ(seen[k], k);  // a permutation
        if (k > 0) {
            // Equal keys may come out in either order, so this checks only that keys never
            // decrease. It reads int_keys after the sort, which must therefore leave the keys in
            // place.
            ASSERT_LE(int_keys[order[k - 1]], int_keys[order[k]]);
        }
    }
    int one = 42;
    og_sort_indices_by_int(int_keys.data(), &one, 1);
    EXPECT_EQ(one, 0);  // idx is always set
}

// The callbacks without a user argument reach their data through this pointer, so it must be set
// before the sort starts.
std::vector<double>* s_values;
void swap_values(int i, int j) {
    std::swap((*s_values)[i], (*s_values)[j]);
}
int greater_values(int i, int j) {
    return (*s_values)[i] > (*s_values)[j];
}
void swap_user(int i, int j, void* user) {
    std::swap((*static_cast<std::vector<int>*>(user))[i], (*static_cast<std::vector<int>*>(user))[j]);
}
int greater_user(int i, int j, void* user) {
    // Descending: element i belongs above j when it is smaller.
    return (*static_cast<std::vector<int>*>(user))[i] < (*static_cast<std::vector<int>*>(user))[j];
}

TEST(Sorts, CallbackSorts) {
    std::vector<double> v = {5, -1, 3, 3, 0, 8, -1};
    s_values = &v;
    og_heap_sort_cb(swap_values, greater_values, static_cast<int>(v.size()));
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
    std::vector<int> w = {1, 4, 2, 4, 0};
    og_heap_sort_cb_user(swap_user, greater_user, static_cast<int>(w.size()), &w);
    EXPECT_EQ(w, (std::vector<int>{4, 4, 2, 1, 0}));

    // One sift-down restores a heap whose root was replaced.
    double heap[7] = {1, 9, 8, 4, 5, 7, 6};
    // The 1 at the root changes places with its larger child, 9, then with 5, the larger of 4 and
    // 5, and comes to rest at index 4.
    og_sift_doubles(7, 0, heap);
    EXPECT_EQ(heap[0], 9);
    EXPECT_EQ(heap[1], 5);
    EXPECT_EQ(heap[4], 1);
}

TEST(ResultChains, LinkNodesOverBuffers) {
    og_result_node nodes[8];
    double buffer[32];
    // The count argument is the last index, not the number of nodes: 2 links three nodes, each
    // with 3 doubles of the buffer.
    og_result_node* first = og_chain_array(nodes, buffer, 2, 3);
    EXPECT_EQ(first, nodes);
    EXPECT_EQ(nodes[0].data, buffer);
    EXPECT_EQ(nodes[1].data, buffer + 3);
    EXPECT_EQ(nodes[2].data, buffer + 6);
    EXPECT_EQ(nodes[0].prev, nullptr);
    EXPECT_EQ(nodes[0].next, &nodes[1]);
    EXPECT_EQ(nodes[2].prev, &nodes[1]);
    EXPECT_EQ(nodes[2].next, nullptr);

    og_result_node* cursor = nodes;
    double* base = buffer;
    // Each call moves both cursors past what it used. The first takes 2 nodes and 2 * 2 doubles,
    // the second 3 nodes and 3 * 4, which leaves them at 5 and 16.
    og_result_node* a = og_chain_array_next(&cursor, &base, 1, 2);
    og_result_node* b = og_chain_array_next(&cursor, &base, 2, 4);
    EXPECT_EQ(a, nodes);
    EXPECT_EQ(b, nodes + 2);
    EXPECT_EQ(cursor, nodes + 5);
    EXPECT_EQ(base, buffer + 4 + 12);
    EXPECT_EQ(b->data, buffer + 4);
    // The two chains sit side by side in one array but must not be linked to each other.
    EXPECT_EQ(a[1].next, nullptr);
    EXPECT_EQ(b->prev, nullptr);

    og_result_node x, y, z, w;
    double p[2], q[2], r[2], s[2];
    EXPECT_EQ(og_chain4(&x, &y, &z, &w, p, q, r, s), &x);
    EXPECT_EQ(x.next->next->next, &w);
    EXPECT_EQ(w.prev->prev->prev, &x);
    EXPECT_EQ(w.next, nullptr);
    EXPECT_EQ(z.data, r);
    // Linking x and y again has to cut y loose from z, which followed it in the chain of four.
    og_chain2(&x, &y, p, q);
    EXPECT_EQ(y.next, nullptr);
    EXPECT_EQ(y.data, q);
}

}  // namespace
