// Service hooks, the exit list, stream primitives and the bounding box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgStream.h"

namespace {

// Allocation hooks that count what passes through them.
long s_allocated = 0, s_alloc_calls = 0;
// The byte total is a running balance that the release hook lowers again, whereas the call count
// only rises, so a test can tell "nothing was allocated" from "everything was given back".
void* counting_alloc(size_t bytes) {
    s_allocated += static_cast<long>(bytes);
    ++s_alloc_calls;
    return std::malloc(bytes);
}
// A block carries no record of its size, so the balance is right only if the caller passes the
// size it allocated. The hook gets the address of the pointer and has to null it itself, which the
// tests check after each free.
void counting_release(void** p, size_t bytes) {
    s_allocated -= static_cast<long>(bytes);
    std::free(*p);
    *p = nullptr;
}

// Runs a test with the counting pair installed and both counters at zero. What a test allocates it
// must also release before TearDown, because from then on the default pair is in place and the
// balance no longer follows.
class CountingHooks : public ::testing::Test {
protected:
    void SetUp() override {
        // Memory the kernel holds until exit (caches of earlier tests) was taken through the default hooks:
        // give it back through them before counting starts.
        og_exit();
        s_allocated = s_alloc_calls = 0;
        og_set_alloc_hooks(counting_alloc, counting_release);
    }
    void TearDown() override { og_set_alloc_hooks(nullptr, nullptr); }
};

TEST_F(CountingHooks, KernelMemoryGoesThroughTheHooksWithItsSize) {
    // Zero and negative counts give null without reaching the hook at all, as the call count
    // shows.
    EXPECT_EQ(og_alloc_doubles(0), nullptr);
    EXPECT_EQ(og_alloc_doubles(-3), nullptr);
    EXPECT_EQ(s_alloc_calls, 0);

    double* d = og_alloc_doubles(5);
    // Five doubles of 8 bytes each.
    EXPECT_EQ(s_allocated, 40);
    og_free_doubles(&d, 5);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(s_allocated, 0);

    og_box* box = og_box_create(3);
    // The box struct comes on top of its two corners of three doubles: 2 * 3 * 8 = 48 bytes.
    EXPECT_EQ(s_allocated, static_cast<long>(sizeof(og_box) + 48));
    // The box does not store its dimension, so the caller has to repeat the one used at creation;
    // the byte count handed to the release hook depends on it.
    og_box_free(&box, 3);
    EXPECT_EQ(box, nullptr);
    EXPECT_EQ(s_allocated, 0);
    og_box_free(&box, 3);  // a null box does nothing
    // Here the address itself is null, not just the box it leads to; both are accepted.
    og_box_free(nullptr, 3);
}

TEST_F(CountingHooks, HalfAPairRestoresBothDefaults) {
    // SetUp has installed the full pair, so a call count of zero shows that the allocating half
    // was dropped too. Mixing one custom half with one default half would let a block be released
    // by a function that does not match its allocator.
    og_set_alloc_hooks(counting_alloc, nullptr);
    double* d = og_alloc_doubles(2);
    EXPECT_EQ(s_alloc_calls, 0);
    og_free_doubles(&d, 2);
    EXPECT_EQ(d, nullptr);
}

TEST(ErrorHook, DefaultStoresTheNumber) {
    int status = 0;
    EXPECT_EQ(og_raise_error(9075, OG_MODULE_GEOMETRY, 2, &status), 9075);
    EXPECT_EQ(status, 9075);
    // Error number 0 would read as success, so it is raised as 1, both in the result and in the
    // status.
    EXPECT_EQ(og_raise_error(0, OG_MODULE_GEOMETRY, 2, &status), 1);
    EXPECT_EQ(status, 1);
    // The status pointer may be null; the number is then only returned.
    EXPECT_EQ(og_raise_error(5, OG_MODULE_GEOMETRY, 2, nullptr), 5);
}

// Shared by the lock, error and exit callbacks below. Each test that reads it clears it first, so
// the order in which the tests run does not matter.
std::vector<std::string> s_events;
void enter_hook() {
    s_events.push_back("enter");
}
void leave_hook() {
    s_events.push_back("leave");
}
// Answers with the negated number, so that a test can tell the hook's result from the default,
// which returns the number unchanged. It writes the status itself, since with a custom hook that
// becomes the hook's task.
int custom_error(int error, int one, int module, int severity, int* status) {
    s_events.push_back(std::to_string(error) + "," + std::to_string(one) + "," + std::to_string(module) +
                       "," + std::to_string(severity));
    *status = -error;
    return -error;
}

TEST(LockAndErrorHooks, InstallAndRemove) {
    s_events.clear();
    og_set_lock_hooks(enter_hook, leave_hook);
    og_enter();
    og_leave();
    // The second enter and leave must add nothing, although a leave function was supplied: the
    // list below holds just the events of the first pair.
    og_set_lock_hooks(nullptr, leave_hook);  // a null enter removes both
    og_enter();
    og_leave();
    EXPECT_EQ(s_events, (std::vector<std::string>{"enter", "leave"}));

    s_events.clear();
    og_set_error_hook(custom_error);
    int status = 0;
    EXPECT_EQ(og_raise_error(1141, OG_MODULE_GEOMETRY, 1, &status), -1141);
    EXPECT_EQ(status, -1141);
    // The fields are error, one, module and severity. The caller passes no value for the second;
    // the kernel fills in 1.
    EXPECT_EQ(s_events, std::vector<std::string>{"1141,1,904,1"});
    // Null brings the default back, which is why the same call now returns 1141 without the sign
    // change.
    og_set_error_hook(nullptr);
    EXPECT_EQ(og_raise_error(1141, OG_MODULE_GEOMETRY, 1, &status), 1141);
    og_set_lock_hooks([] {}, [] {});
    EXPECT_EQ(og_poll_interrupt(), 0);
}

void exit_one() {
    s_events.push_back("one");
}
void exit_two() {
    s_events.push_back("two");
}

// Uses the counting fixture because list entries are allocated through the hooks, so a balance of
// zero after og_exit proves that they were released.
TEST_F(CountingHooks, ExitCallbacksRunInOrderAndReleaseTheirEntries) {
    s_events.clear();
    EXPECT_EQ(og_at_exit(exit_one), 0);
    EXPECT_EQ(og_at_exit(exit_two), 0);
    // Registering a function twice is not filtered: it gets two entries and runs twice, each time
    // at its own place in the order.
    EXPECT_EQ(og_at_exit(exit_one), 0);
    EXPECT_GT(s_allocated, 0);
    og_exit();
    EXPECT_EQ(s_events, (std::vector<std::string>{"one", "two", "one"}));
    EXPECT_EQ(s_allocated, 0);
    og_exit();  // the list is empty now
    EXPECT_EQ(s_events.size(), 3u);
    og_at_exit(exit_two);  // appending after a run starts a new list
    og_exit();
    // The last event before this run was "one", so a "two" at the end can only come from the newly
    // started list.
    EXPECT_EQ(s_events.back(), "two");
}

TEST(DefaultAllocHook, EndsTheProcessWhenMemoryRunsOut) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator reports huge requests itself";
#else
    // The threadsafe style runs the child as a fresh start of the test program instead of
    // continuing after a bare fork, which matters if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Half of the largest size_t is more than any address space can supply, so the allocation
    // fails without using up real memory. The text is matched against what the dying process wrote
    // to its error stream.
    EXPECT_DEATH(og_alloc(static_cast<size_t>(-1) / 2), "curve kernel: out of memory");
#endif
}

TEST(ObsoleteEntry, SetBoxInitOnlyPrints) {
    ::testing::internal::CaptureStdout();
    og_set_box_init(1, 2.0, "x");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Should NOT be calling og_set_box_init\n");
}

// A stream over a temporary file, read back from its start.
struct TempStream {
    FILE* file = std::tmpfile();
    ~TempStream() { std::fclose(file); }
    // Takes the current position as the length, so it has to be called while the file still stands
    // at the end of what was written. It rewinds before returning, so the next read starts at the
    // first byte.
    std::vector<unsigned char> bytes() {
        // A stream must be flushed or repositioned between writing and reading.
        std::fflush(file);
        long end = std::ftell(file);
        std::vector<unsigned char> out(static_cast<size_t>(end));
        std::rewind(file);
        size_t got = std::fread(out.data(), 1, out.size(), file);
        out.resize(got);
        std::rewind(file);
        return out;
    }
};

TEST(StreamPrimitives, BigEndianRoundTrip) {
    TempStream s;
    double d[2] = {1.0, -2.5};
    int32_t i[2] = {1, -2};
    EXPECT_EQ(og_write_doubles(d, 2, s.file), 2);
    EXPECT_EQ(og_write_ints(i, 2, s.file), 2);
    // Most significant byte first on every platform: 1.0 is 3F F0 and six zeros, -2.5 is C0 04 and
    // six zeros, and -2 is FF FF FF FE in two's complement. Together 2 * 8 + 2 * 4 = 24 bytes.
    std::vector<unsigned char> expected = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0xC0, 0x04, 0,    0,
                                           0,    0,    0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE};
    EXPECT_EQ(s.bytes(), expected);
    double rd[2] = {};
    int32_t ri[3] = {};
    EXPECT_EQ(og_read_doubles(rd, 2, s.file), 2);
    // Three integers are requested but the file holds two.
    EXPECT_EQ(og_read_ints(ri, 3, s.file), 2);  // a short read reports what it got
    EXPECT_EQ(rd[0], 1.0);
    EXPECT_EQ(rd[1], -2.5);
    EXPECT_EQ(ri[0], 1);
    EXPECT_EQ(ri[1], -2);
}

std::string s_printed;
// Appends, so the comparisons do not depend on how many calls a dump is split into.
void capture_print(const char* text) {
    s_printed += text;
}

// Owns the boxes of its tests. All of them are freed with dimension 2, so a box of another
// dimension must not be put into the list and has to be freed by the test itself.
class Boxes : public ::testing::Test {
protected:
    // A 2-D box [x0, x1] x [y0, y1] held by the fixture.
    og_box* make(double x0, double x1, double y0, double y1) {
        og_box* b = og_box_create(2);
        b->min[0] = x0, b->max[0] = x1, b->min[1] = y0, b->max[1] = y1;
        boxes_.push_back(b);
        return b;
    }
    void TearDown() override {
        // Iterates by reference because og_box_free nulls the pointer it is given, here the entry
        // in the list.
        for (og_box*& b : boxes_) {
            og_box_free(&b, 2);
        }
    }
    std::vector<og_box*> boxes_;
};

TEST_F(Boxes, CreateGrowAndCombine) {
    EXPECT_EQ(og_box_create(0), nullptr);
    og_box* three = og_box_create(3);
    // A new box has its corners allocated but holds no usable extent until someone fills it.
    EXPECT_EQ(og_box_is_valid(three), 0);
    // Two pointers of 8 bytes plus two corners of three doubles.
    EXPECT_EQ(og_box_byte_size(three, 3), 16 + 24 + 24);
    og_box_free(&three, 3);
    EXPECT_EQ(og_box_is_valid(nullptr), 0);
    EXPECT_EQ(og_box_byte_size(nullptr, 3), 0);

    og_box* r = make(0, 0, 0, 0);
    double p1[2] = {1, 2}, p2[2] = {0, 5};
    // Without a source box the result is the point alone. The old content of r, the origin, is not
    // merged in, or the minimum would stay 0.
    og_box_add_point(nullptr, p1, r, 2);
    EXPECT_EQ(r->min[0], 1);
    EXPECT_EQ(r->max[0], 1);
    EXPECT_EQ(r->min[1], 2);
    EXPECT_EQ(r->max[1], 2);
    // Source and result may be the same box. Adding (0, 5) to the point (1, 2) gives [0, 1] x [2,
    // 5].
    og_box_add_point(r, p2, r, 2);
    EXPECT_EQ(r->min[0], 0);
    EXPECT_EQ(r->min[1], 2);
    EXPECT_EQ(r->max[0], 1);
    EXPECT_EQ(r->max[1], 5);

    og_box* a = make(0, 1, 0, 1);
    og_box* b = make(2, 3, -1, 0.5);
    og_box* u = make(0, 0, 0, 0);
    og_box_union(a, b, u, 2);
    EXPECT_EQ(u->min[0], 0);
    EXPECT_EQ(u->max[0], 3);
    EXPECT_EQ(u->min[1], -1);
    EXPECT_EQ(u->max[1], 1);
    // A null operand counts as empty, so the union is the other box.
    og_box_union(nullptr, b, u, 2);
    EXPECT_EQ(u->min[0], 2);
    // In the same way a null point adds nothing and u becomes a copy of a; its maximum in x falls
    // from 3 to 1.
    og_box_add_point(a, nullptr, u, 2);
    EXPECT_EQ(u->max[0], 1);
}

TEST_F(Boxes, Intersection) {
    og_box* r = make(9, 9, 9, 9);
    EXPECT_EQ(og_box_intersection(make(0, 1, 0, 1), make(2, 3, 0, 1), r, 2), 0);
    EXPECT_EQ(og_box_intersection(make(0, 2, 0, 2), make(1, 3, 1, 3), r, 2), 1);
    EXPECT_EQ(r->min[0], 1);
    EXPECT_EQ(r->max[0], 2);
    EXPECT_EQ(r->min[1], 1);
    EXPECT_EQ(r->max[1], 2);
    // Touching boxes share a face: that counts as an intersection.
    EXPECT_EQ(og_box_intersection(make(0, 1, 0, 1), make(1, 2, 0, 1), nullptr, 2), 1);
    EXPECT_EQ(og_box_intersection(nullptr, r, nullptr, 2), 0);
    // With dimension 0 there is no axis that could separate the boxes, so the answer is yes. The
    // near-point and contains-point calls below treat it alike.
    EXPECT_EQ(og_box_intersection(r, r, nullptr, 0), 1);
}

TEST_F(Boxes, PointAndBoxDistances) {
    og_box* unit = make(0, 1, 0, 1);
    double p[2] = {2, 0}, inside[2] = {0.5, 1.0}, far[2] = {3, 5};
    // The point lies exactly 1 from the box, and the limit itself still counts as near.
    EXPECT_EQ(og_box_near_point(unit, p, 1.0, 2), 1);
    EXPECT_EQ(og_box_near_point(unit, p, 0.99, 2), 0);
    EXPECT_EQ(og_box_near_point(unit, p, 0.0, 0), 1);
    // Beyond the box by 3 - 1 = 2 in x and 5 - 1 = 4 in y; the result stays squared.
    EXPECT_DOUBLE_EQ(og_box_distance_sq(unit, far, 2), 4 + 16);
    // The point lies on the top edge, y = 1, and the boundary belongs to the box.
    EXPECT_EQ(og_box_contains_point(inside, unit, 2), 1);
    EXPECT_EQ(og_box_contains_point(p, unit, 2), 0);
    EXPECT_EQ(og_box_contains_point(p, unit, 0), 1);

    og_box* other = make(3, 4, 3, 5);
    EXPECT_DOUBLE_EQ(og_box_box_distance_sq(unit, other, 2), 4 + 4);
    // The largest separation per axis runs from 0 to 4 in x and from 0 to 5 in y, whereas the gaps
    // used above are 3 - 1 = 2 on both axes.
    EXPECT_DOUBLE_EQ(og_box_box_max_distance_sq(unit, other, 2), 16 + 25);
    EXPECT_EQ(og_axis_distance(-1, 0, 1), 1);
    EXPECT_EQ(og_interval_gap(3, 4, 0, 1), 2);
    EXPECT_EQ(og_interval_gap(0, 2, 1, 3), 0);
    EXPECT_EQ(og_interval_span(0, 1, 3, 4), 4);
}

TEST_F(Boxes, ContainmentOverlapEqualityAndChecks) {
    og_box* unit = make(0, 1, 0, 1);
    og_box* big = make(-1, 2, -1, 2);
    og_box* near = make(1.05, 2, 0, 1);
    EXPECT_EQ(og_box_inside(unit, big, 2), 1);
    EXPECT_EQ(og_box_inside(big, unit, 2), 0);
    EXPECT_EQ(og_boxes_overlap(unit, near, 0.0, 2), 0);
    // 1.05 - 1 comes out slightly above 0.05 in floating point, so the tolerance needs a little
    // extra to reach the neighbour.
    EXPECT_EQ(og_boxes_overlap(unit, near, 0.05 + 1e-12, 2), 1);
    // Both corners are off by 0.25, which still passes because each corner is held against the
    // tolerance on its own.
    EXPECT_EQ(og_box_equal(unit, make(0.25, 1, 0, 1.25), 0.25, 2), 1);
    EXPECT_EQ(og_box_equal(unit, make(0.25, 1, 0.25, 1), 0.25, 2), 0);  // min corners 0.5 apart

    // Code 4 stands for a difference in the min corner, 5 for one in the max corner and 3 for a
    // negative dimension. One percent of the diagonal of the unit box is about 0.014, which lets
    // 0.005 pass but not 0.02.
    struct Case {
        og_box* b;
        int dim, expected;
    } compares[] = {
        {make(0.005, 1, 0, 1), 2, 0},  // within 1 % of the diagonal
        {make(0.02, 1, 0, 1), 2, 4},
        {make(0, 1.02, 0, 1), 2, 5},
        {nullptr, 2, 0},
        {unit, -1, 3},
        {unit, 0, 0},
    };
    for (const Case& c : compares) {
        EXPECT_EQ(og_box_compare(unit, c.b, c.dim), c.expected);
    }

    // These boxes live on the stack and borrow their corner array, so they must not go to
    // og_box_free.
    og_box holes{nullptr, nullptr};
    double values[2] = {0, 1};
    og_box only_max{nullptr, values};
    og_box only_min{values, nullptr};
    og_box* inverted = make(1, 0, 0, 1);
    EXPECT_EQ(og_box_check(nullptr, 2), 0);
    EXPECT_EQ(og_box_check(unit, -1), 1);
    // The codes depend on the dimension. At 0 a box may lack both corners but not just one (2
    // without max, 3 without min); at 2 a missing min gives 4, a missing max 5 and swapped limits
    // 6.
    EXPECT_EQ(og_box_check(&only_min, 0), 2);
    EXPECT_EQ(og_box_check(&only_max, 0), 3);
    EXPECT_EQ(og_box_check(&holes, 0), 0);
    EXPECT_EQ(og_box_check(&holes, 2), 4);
    EXPECT_EQ(og_box_check(&only_min, 2), 5);
    EXPECT_EQ(og_box_check(inverted, 2), 6);
    EXPECT_EQ(og_box_check(unit, 2), 0);
    // A missing corner is not counted: 16 for the struct and 16 for the two doubles of min.
    EXPECT_EQ(og_box_byte_size(&only_min, 2), 16 + 16);
}

TEST_F(Boxes, SegmentHitsTheGrownBox) {
    og_box* unit = make(0, 1, 0, 1);
    // The margin widens the box on every side: 0.1 turns [0, 1] into [-0.1, 1.1], which puts the
    // line y = 1 strictly inside.
    struct Case {
        double p0[2], p1[2], margin;
        int expected;
    } cases[] = {
        {{-1, 0.5}, {2, 0.5}, 0.0, 1},     // straight through
        {{-1, 1}, {2, 1}, 0.0, 0},         // along the top face: touching from outside is a miss
        {{-1, 1}, {2, 1}, 0.1, 1},         // the grown box takes it
        {{2, 0.5}, {-1, 0.5}, 0.0, 1},     // reversed direction
        {{-1, -1}, {2, 2}, 0.0, 1},        // diagonal through the corners
        {{-1, 0.5}, {-0.5, 3}, 0.0, 0},    // stops short
        {{0.5, 0.5}, {0.6, 0.6}, 0.0, 1},  // wholly inside
        {{-2, 0}, {0.5, 2.5}, 0.0, 0},     // passes the corner (0, 1) outside
        {{0.5, -1}, {0.5, -1}, 0.0, 0},    // a point below
    };
    for (const Case& c : cases) {
        EXPECT_EQ(og_box_hits_segment(unit, c.p0, c.p1, 2, c.margin), c.expected)
            << c.p0[0] << "," << c.p0[1] << " -> " << c.p1[0] << "," << c.p1[1];
    }
}

TEST(Box3D, FarthestCornerAndPlane) {
    // Three-dimensional, so it stays out of the Boxes fixture and is freed by hand at the end.
    og_box* b = og_box_create(3);
    for (int i = 0; i < 3; ++i) {
        b->min[i] = 0, b->max[i] = 1;
    }
    double centre[3] = {0.5, 0.5, 0.5}, corner[3] = {9, 9, 9};
    og_box_farthest_corner(b, centre, corner, 3);  // every corner ties: the first visited (all max) wins
    EXPECT_EQ(corner[0], 1);
    EXPECT_EQ(corner[1], 1);
    EXPECT_EQ(corner[2], 1);
    // Each axis picks the limit farther from the point on its own: 0.9 is farther from 0, 0.1
    // farther from 1, which gives (0, 0, 1).
    double near_max[3] = {0.9, 0.9, 0.1};
    og_box_farthest_corner(b, near_max, corner, 3);
    EXPECT_EQ(corner[0], 0);
    EXPECT_EQ(corner[1], 0);
    EXPECT_EQ(corner[2], 1);

    double z_normal[3] = {0, 0, 1},
           diag_normal[3] = {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};
    double above[3] = {0, 0, 1.5}, origin_far[3] = {-1, -1, -1};
    EXPECT_EQ(og_box_near_plane(above, z_normal, b, 0.4), 0);
    // The plane z = 1.5 is 0.5 above the top face, and a distance equal to the tolerance counts as
    // near.
    EXPECT_EQ(og_box_near_plane(above, z_normal, b, 0.5), 1);
    EXPECT_EQ(og_box_near_plane(origin_far, diag_normal, b, 0.0), 0);  // plane through (-1,-1,-1)
    EXPECT_EQ(og_box_near_plane(centre, diag_normal, b, 0.0), 1);

    double two[3] = {2, 2, 2}, move[3] = {1, 0, -1};
    // Scales about the given centre: 0 goes to 2 + 2 * (0 - 2) = -2 and 1 goes to 2 + 2 * (1 - 2)
    // = 0. The move afterwards starts from these values.
    EXPECT_EQ(og_box_scale(b, two, 2.0, 3), 0);
    EXPECT_EQ(b->min[0], -2);
    EXPECT_EQ(b->max[0], 0);
    EXPECT_EQ(og_box_translate(b, move, 3), 0);
    EXPECT_EQ(b->min[0], -1);
    EXPECT_EQ(b->max[2], -1);
    EXPECT_EQ(og_box_scale(b, two, -1.0, 3), 0);
    EXPECT_EQ(og_box_is_valid(b), 0);  // a negative factor leaves it for recomputation
    EXPECT_EQ(og_box_scale(b, nullptr, 2.0, 3), -1);
    EXPECT_EQ(og_box_translate(nullptr, move, 3), -1);
    EXPECT_EQ(og_box_translate(b, move, 0), -1);
    og_box_free(&b, 3);
}

TEST_F(Boxes, DumpThroughThePrintHook) {
    og_set_print_hook(capture_print);
    s_printed.clear();
    og_box* b = make(0, 1, 0, 2);
    EXPECT_EQ(og_box_dump(b, 2), 0);
    EXPECT_EQ(s_printed, "bounding box min          0          0\n             max          1          2\n");
    s_printed.clear();
    // The pointer is kept aside and put back after the dump, so the fixture can still release the
    // corner.
    double* max = b->max;
    b->max = nullptr;
    og_box_dump(b, 2);
    b->max = max;
    EXPECT_EQ(s_printed, "bounding box min          0          0\n             max is NULL\n");
    s_printed.clear();
    og_box_dump(nullptr, 2);
    EXPECT_EQ(s_printed, "bounding box is NULL\n");
}

TEST_F(Boxes, StreamRecordRoundTrip) {
    TempStream s;
    og_box* b = make(0.5, 1, -2, 3);
    EXPECT_EQ(og_box_write(b, 2, s.file), 0);
    std::vector<unsigned char> bytes = s.bytes();
    // A record is a 4-byte dimension followed by two corners of two doubles, 4 + 4 * 8 = 36 bytes.
    // The dimension is stored high byte first, so its value shows in the fourth byte.
    ASSERT_EQ(bytes.size(), 4u + 32u);
    EXPECT_EQ(bytes[3], 2);
    og_box* back = og_box_read(s.file);
    ASSERT_NE(back, nullptr);
    // The caller owns a box that was read; the fixture takes over its release.
    boxes_.push_back(back);
    EXPECT_EQ(og_box_compare(b, back, 2), 0);
    EXPECT_EQ(back->min[1], -2);
    EXPECT_EQ(back->max[1], 3);

    TempStream empty;
    // A missing box is written as dimension 0 with nothing after it, and that record reads back as
    // null.
    EXPECT_EQ(og_box_write(nullptr, 2, empty.file), 0);
    EXPECT_EQ(empty.bytes(), (std::vector<unsigned char>{0, 0, 0, 0}));
    EXPECT_EQ(og_box_read(empty.file), nullptr);
    EXPECT_EQ(og_box_write(b, 2, nullptr), -1);
    EXPECT_EQ(og_box_read(nullptr), nullptr);

    // A record cut short inside its max corner gives no box.
    TempStream cut;
    og_box_write(b, 2, cut.file);
    std::vector<unsigned char> whole = cut.bytes();
    TempStream shorter;
    // Keeps 33 of the 36 bytes, so the last double of the max corner is incomplete.
    std::fwrite(whole.data(), 1, whole.size() - 3, shorter.file);
    // The write left the position at the end; without this the read would fail for lack of any
    // data rather than because of the cut.
    std::rewind(shorter.file);
    EXPECT_EQ(og_box_read(shorter.file), nullptr);
}

}  // namespace
