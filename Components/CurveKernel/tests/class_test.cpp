// Class table, class tests, message lookup and the base classes' default slots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CurveKernel/Objects/OgBaseClasses.h"
#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Objects/OgHooks.h"

namespace {

// A fake concrete class with a check table of three texts and a compare table of two.
const char* const kFakeCheck[] = {"0: 3 (number of valid OG_FAKE og_check() messages)",
                                  "1: The OG_FAKE object class record is corrupt.", "2: NULL ->node pointer",
                                  "3: Last check text.\n"};
// Entry 0 states how many texts follow and text k sits at index k, so the count must change with
// the entries. og_message reaches this table with numbers above 500: 502 selects index 2.
const char* const kFakeCompare[] = {"0: 2 (number of valid OG_FAKE og_compare() messages)",
                                    "1: Different degrees.", "2: Different -bs bsplines."};
const og_message_tables kFakeMessages = {kFakeCheck, kFakeCompare};
// Static storage keeps the record alive through the whole test, up to the TearDown that resets the
// table.
og_class_record s_fake_record;

// Gives each test a freshly built class table with the base classes under ids 1 to 5 and OG_FAKE
// under id 11 as a child of OG_POB1.
class ClassTable : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come first, because building the table drops earlier registrations, including
        // that of id 11.
        og_init_class_table();
        s_fake_record = og_class_record{};
        s_fake_record.name = "OG_FAKE";
        s_fake_record.object_size = 8;
        s_fake_record.messages = &kFakeMessages;
        og_register_class(&s_fake_record, 11, OG_POB1);
    }
    // The table is shared by the whole program, so ids registered or parents altered by one test
    // must not reach the next.
    void TearDown() override { og_init_class_table(); }
};

TEST_F(ClassTable, IsAFollowsTheParentChain) {
    // From 11 the parents run 4, 3, 2, 1. Ids 4 and 5 are siblings under 3, so neither is the
    // other. The unregistered id 7 still matches itself but has no ancestors, 0 matches nothing,
    // not even itself, and 64 and -1 lie outside the table.
    struct Case {
        int32_t id, ancestor;
        int expected;
    } cases[] = {
        {11, 3, 1}, {11, 6, 0}, {11, 11, 1}, {5, 4, 0}, {5, 3, 1}, {4, 1, 1},
        {11, 0, 0}, {64, 1, 0}, {-1, 1, 0},  {0, 0, 0}, {7, 7, 1}, {7, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(og_class_is_a(c.id, c.ancestor), c.expected) << c.id << " is a " << c.ancestor;
    }
    // A list registered under id 6 with parent 2 is geometric but not parametric.
    og_class_record list{};
    list.name = "OG_LIST";
    og_register_class(&list, OG_LIST, OG_GOB);
    EXPECT_EQ(og_class_is_a(6, 2), 1);
    EXPECT_EQ(og_class_is_a(6, 3), 0);
}

TEST_F(ClassTable, CorruptParentLoopEndsTheWalk) {
    og_class_record_of(OG_POB)->parent_id = OG_POB1;  // 3 -> 4 -> 3 ...
    // OG_OB is not on the loop, so the walk never finds it and never runs out of parents; the test
    // can finish only if the walk is bounded.
    EXPECT_EQ(og_class_is_a(OG_POB1, OG_OB), 0);
}

TEST_F(ClassTable, LookupsByIdAndName) {
    // Usable ids run from 1 to 63. Id 0 and those outside the range give null, just like ids 7 and
    // 63, which are in range but unregistered.
    EXPECT_EQ(og_class_record_of(0), nullptr);
    EXPECT_EQ(og_class_record_of(64), nullptr);
    EXPECT_EQ(og_class_record_of(-5), nullptr);
    EXPECT_EQ(og_class_record_of(7), nullptr);
    EXPECT_STREQ(og_class_name(OG_POB2), "OG_POB2");
    EXPECT_EQ(og_class_name(0), nullptr);
    EXPECT_EQ(og_class_name(63), nullptr);

    EXPECT_EQ(og_class_id_by_name("OG_FAKE"), 11);
    // The whole name has to match: neither a shorter prefix nor a longer name finds the class.
    EXPECT_EQ(og_class_id_by_name("OG_FAK"), 0);
    EXPECT_EQ(og_class_id_by_name("OG_FAKEE"), 0);
    EXPECT_EQ(og_class_id_by_name("OG_OB"), 1);
    EXPECT_EQ(og_class_id_by_name(nullptr), 0);

    // An object begins with its class id as a 32-bit integer, so a bare int32_t can stand in for
    // one throughout these tests.
    int32_t seven = 7;
    EXPECT_EQ(og_object_class(&seven), 7);
    EXPECT_EQ(og_object_class(nullptr), 0);
}

TEST_F(ClassTable, MessageLookup) {
    int32_t fake = 11;
    // Numbers from 500 up are taken less 500 and looked up among the compare texts, so 500 means
    // no difference, like 0. The reduced number appears in the fallback text: 503 becomes 3, which
    // is past the two compare texts. A negative number is printed as given.
    struct Case {
        const void* obj;
        int number;
        const char* expected;
    } cases[] = {
        {&fake, 0, "No errors or differences detected in OG_FAKE object.\n"},
        {&fake, 500, "No errors or differences detected in OG_FAKE object.\n"},
        {&fake, 2, "2: NULL ->node pointer"},
        {&fake, 3, "3: Last check text.\n"},
        {&fake, 4, "No OG_FAKE message for number 4.\n"},
        {&fake, 502, "2: Different -bs bsplines."},
        {&fake, 503, "No OG_FAKE message for number 3.\n"},
        {&fake, -3, "No OG_FAKE message for number -3.\n"},
        {nullptr, 1, "Unknown object ID.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(og_message(c.obj, c.number), c.expected) << c.number;
    }
    // An id without a record and ids outside the table end in the same text as a null object.
    int32_t seven = 7, zero = 0, big = 64;
    EXPECT_STREQ(og_message(&seven, 1), "Unknown object ID.\n");
    EXPECT_STREQ(og_message(&zero, 1), "Unknown object ID.\n");
    EXPECT_STREQ(og_message(&big, 1), "Unknown object ID.\n");
    // Table texts are returned as they are, not copied into the shared buffer.
    EXPECT_EQ(og_message(&fake, 2), kFakeCheck[2]);
}

TEST_F(ClassTable, PrintMessageIndentsAndEndsTheLine) {
    int32_t fake = 11;
    ::testing::internal::CaptureStdout();
    // Each indent level prints two spaces, followed by a tab. A newline is added just where the
    // text lacks one: text 2 has none, while text 3 already ends its line and must not get a
    // second.
    og_print_message(&fake, 2, 2);
    og_print_message(&fake, 3, 0);
    og_print_message(&fake, 0, 1);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "    \t2: NULL ->node pointer\n"
              "\t3: Last check text.\n"
              "  \tNo errors or differences detected in OG_FAKE object.\n");
}

TEST_F(ClassTable, CheckClassRecordCodes) {
    EXPECT_EQ(og_check_class_record(11, OG_POB1, "OG_FAKE", 8), 0);
    // Each call after the first changes one argument, so each code has one cause: 4 for an
    // unregistered id, 1 for the parent, 3 for the object size and 2 for the name, where a null
    // name counts as a mismatch.
    EXPECT_EQ(og_check_class_record(7, 0, "OG_FAKE", 8), 4);
    EXPECT_EQ(og_check_class_record(11, OG_POB, "OG_FAKE", 8), 1);
    EXPECT_EQ(og_check_class_record(11, OG_POB1, "OG_FAKE", 4), 3);
    EXPECT_EQ(og_check_class_record(11, OG_POB1, "OG_FAK", 8), 2);
    EXPECT_EQ(og_check_class_record(11, OG_POB1, nullptr, 8), 2);
}

TEST_F(ClassTable, InitClearsEarlierRegistrations) {
    ASSERT_NE(og_class_record_of(11), nullptr);
    og_class_record** table = og_init_class_table();
    EXPECT_EQ(table[0], nullptr);
    EXPECT_EQ(og_class_record_of(11), nullptr);
    for (int32_t id = 1; id <= 5; ++id) {
        ASSERT_NE(table[id], nullptr) << id;
        // A base object is nothing but its class id, hence four bytes.
        EXPECT_EQ(table[id]->object_size, 4);
    }
    EXPECT_EQ(table[OG_POB2]->parent_id, OG_POB);
    // Ids 0 and 64 are the first ones outside the usable range on either side.
    EXPECT_EQ(og_register_class(&s_fake_record, 64, 1), -1);
    EXPECT_EQ(og_register_class(&s_fake_record, 0, 1), -1);
}

// The base classes: one bare object of each, created, checked, reported, copied and freed.
TEST_F(ClassTable, BaseClassObjects) {
    // Indexed by class id, with an unused slot for id 0. The last two texts are worded differently
    // from the first three, so they cannot be built from the class name.
    const char* corrupt_texts[] = {
        nullptr,
        "1: The OG_OB object class record is corrupt.",
        "1: The OG_GOB object class record is corrupt.",
        "1: The OG_POB object class record is corrupt.",
        "1: The OG_POB1 class record has been corrupted.",
        "1: The OG_POB2 class record has been corrupted.",
    };
    // Relies on the base class ids being consecutive, from OG_OB = 1 to OG_POB2 = 5.
    for (int32_t id = OG_OB; id <= OG_POB2; ++id) {
        og_class_record* record = og_class_record_of(id);
        void* obj = record->ob.create();
        EXPECT_EQ(og_object_class(obj), id);
        EXPECT_EQ(record->ob.check(obj), 0);
        EXPECT_EQ(record->ob.byte_size(obj), 4);
        EXPECT_EQ(record->ob.count(obj), 0);
        EXPECT_EQ(record->ob.next(obj), nullptr);
        EXPECT_EQ(record->ob.compare(obj, obj), 0);
        EXPECT_STREQ(og_message(obj, 1), corrupt_texts[id]);
        // Base objects have nothing beyond their id to compare, so their compare table holds only
        // the count line with a count of 0.
        std::string expected_zero =
            std::string("0: 0 (number of valid ") + record->name + " og_compare() messages)";
        EXPECT_EQ(record->messages->compare[0], expected_zero);

        void* copy = record->ob.copy(obj);
        EXPECT_EQ(og_object_class(copy), id);
        EXPECT_NE(copy, obj);

        // A corrupted record fails rule 1 and its report prints it.
        int32_t parent = record->parent_id;
        record->parent_id = 9;
        EXPECT_EQ(record->ob.check(obj), 1);
        ::testing::internal::CaptureStdout();
        // Report returns 100 for the failed check and 0 once the parent is restored.
        EXPECT_EQ(record->ob.report(obj, 0), 100);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string("\t") + corrupt_texts[id] + "\n");
        record->parent_id = parent;
        EXPECT_EQ(record->ob.report(obj, 0), 0);

        // Free takes the address of the pointer and clears it. The copy is a separate object and
        // needs its own free.
        EXPECT_EQ(record->ob.free(&obj), 0);
        EXPECT_EQ(obj, nullptr);
        record->ob.free(&copy);
    }
    // Level defaults.
    og_class_record* pob1 = og_class_record_of(OG_POB1);
    double t = 0.0, interval[2];
    // The default slots are called directly with a null object; they only report failure, by -1 or
    // a null result.
    EXPECT_EQ(pob1->pob.closest_parameter(nullptr, interval, &t), -1);
    EXPECT_EQ(pob1->pob.domain(nullptr, interval), -1);
    // The dimension tells og_evaluate_partial how many orders to read: 1 for curves, 2 for
    // surfaces, while 0 marks a class it refuses.
    EXPECT_EQ(pob1->pob.parametric_dimension, 1);
    EXPECT_EQ(og_class_record_of(OG_POB)->pob.parametric_dimension, 0);
    EXPECT_EQ(og_class_record_of(OG_POB2)->pob.parametric_dimension, 2);
    EXPECT_EQ(pob1->pob1.evaluate(0.0, nullptr, 1, 0, nullptr), -1);
    EXPECT_EQ(pob1->pob1.split(nullptr, 0.5), nullptr);
    EXPECT_EQ(og_class_record_of(OG_GOB)->gob.get_box(nullptr), nullptr);
    EXPECT_EQ(og_class_record_of(OG_OB)->gob.get_box, nullptr);  // no geometric level
}

// A fake surface class (id 20 under OG_POB2) with breakpoints 0, 1, 2 in u and 0, 1 in v, whose
// iso-curves (id 21 under OG_POB1) record where they are drawn.
struct FakeIso {
    // Must stay the first member, because the class of an object is read from its leading integer.
    int32_t id;
    int direction;
    double t;
};
// Class slots are plain function pointers and cannot carry test state, so the fakes record their
// calls in these globals, which SetUp clears.
std::vector<std::pair<int, double>> s_drawn;
std::vector<int> s_sides, s_nders, s_positions;
og_class_record s_surface_record, s_iso_record;
// What iso_draw returns, so a test can make drawing fail.
int s_draw_result = 0;

int surface_domain(void*, double* d) {
    // Lower bounds come first, then upper ones: u runs over [0, 2] and v over [0, 1].
    d[0] = 0.0, d[1] = 0.0, d[2] = 2.0, d[3] = 1.0;
    return 0;
}
int surface_spans(void*, int* nu, int* nv) {
    *nu = 2, *nv = 1;
    return 0;
}
int surface_breaks(void*, double* u, double* v) {
    // Either array may be null when the caller wants one direction only. Each holds one value more
    // than its span count, so this function and surface_spans must change together.
    if (u != nullptr) {
        u[0] = 0.0, u[1] = 1.0, u[2] = 2.0;
    }
    if (v != nullptr) {
        v[0] = 0.0, v[1] = 1.0;
    }
    return 0;
}
void* surface_iso(void*, double t, int direction) {
    // Id 21 routes later draw and free calls to the fake curve record. The block comes from
    // og_alloc and goes back through iso_free with the same size.
    auto* iso = static_cast<FakeIso*>(og_alloc(sizeof(FakeIso)));
    *iso = {21, direction, t};
    return iso;
}
int surface_evaluate(double, double, void*, int side, int nder, double* const* out) {
    s_sides.push_back(side);
    s_nders.push_back(nder);
    // Partials up to order nder form a triangle of (nder + 1)(nder + 2) / 2 pointers, 6 for order
    // 2. Recording the non-null ones shows which partials were requested.
    for (int i = 0; i < (nder + 1) * (nder + 2) / 2; ++i) {
        if (out[i] != nullptr) {
            s_positions.push_back(i);
        }
    }
    return 0;
}
int iso_draw(void* obj) {
    auto* iso = static_cast<FakeIso*>(obj);
    s_drawn.emplace_back(iso->direction, iso->t);
    return s_draw_result;
}
int iso_free(void** obj) {
    og_release(obj, sizeof(FakeIso));
    return 0;
}
int curve_evaluate(double, void*, int side, int k, double* const* out) {
    s_sides.push_back(side);
    s_nders.push_back(k);
    for (int i = 0; i <= k; ++i) {
        if (out[i] != nullptr) {
            s_positions.push_back(i);
        }
    }
    return 0;
}

class SurfaceLevel : public ClassTable {
protected:
    void SetUp() override {
        // Runs first because the records below are copied from the table it builds.
        ClassTable::SetUp();
        // Copying the base record brings in its default slots, such as draw, so only the replaced
        // slots need naming.
        s_surface_record = *og_class_record_of(OG_POB2);
        s_surface_record.name = "OG_FAKE_SURFACE";
        s_surface_record.pob.domain = surface_domain;
        s_surface_record.pob2.span_counts = surface_spans;
        s_surface_record.pob2.breakpoints = surface_breaks;
        s_surface_record.pob2.iso_curve = surface_iso;
        s_surface_record.pob2.evaluate = surface_evaluate;
        og_register_class(&s_surface_record, 20, OG_POB2);
        s_iso_record = *og_class_record_of(OG_POB1);
        s_iso_record.name = "OG_FAKE_ISO";
        s_iso_record.ob.draw = iso_draw;
        s_iso_record.ob.free = iso_free;
        s_iso_record.pob1.evaluate = curve_evaluate;
        og_register_class(&s_iso_record, 21, OG_POB1);
        s_drawn.clear();
        s_sides.clear();
        s_nders.clear();
        s_positions.clear();
        s_draw_result = 0;
    }
    void TearDown() override {
        // Grid density is a global setting and would otherwise carry over into later tests.
        og_set_grid_density(0);
        ClassTable::TearDown();
    }
    int32_t surface_ = 20;
};

TEST_F(SurfaceLevel, GridDrawVisitsInteriorAndSpanCurves) {
    og_set_grid_density(1);
    EXPECT_EQ(og_surface_draw_grid(&surface_), 0);
    // Density 1 adds one curve in the middle of each span, and inner breakpoints are drawn as
    // well: u gives 0.5, 1.0 and 1.5, v gives 0.5. The domain's edges are not drawn.
    std::vector<std::pair<int, double>> expected = {{1, 0.5}, {1, 1.0}, {1, 1.5}, {2, 0.5}};
    EXPECT_EQ(s_drawn, expected);

    s_drawn.clear();
    // Without interior curves just the breakpoint u = 1 remains, v having no inner breakpoint, and
    // the curve's -1 must come back through the draw slot.
    og_set_grid_density(0);
    s_draw_result = -1;
    EXPECT_EQ(og_class_record_of(20)->ob.draw(&surface_), -1);  // the POB2 draw slot is the grid draw
    expected = {{1, 1.0}};
    EXPECT_EQ(s_drawn, expected);
}

TEST_F(SurfaceLevel, IsoCurveChecksDirectionAndDomain) {
    EXPECT_EQ(og_surface_iso_curve(&surface_, 0.5, 3), nullptr);
    // A parameter slightly outside the domain is tolerated: 1e-9 beyond the end is refused, 1e-11
    // is accepted.
    EXPECT_EQ(og_surface_iso_curve(&surface_, 2.0 + 1e-9, 1), nullptr);
    EXPECT_EQ(og_surface_iso_curve(&surface_, 1.5, 2), nullptr);  // v runs to 1
    void* iso = og_surface_iso_curve(&surface_, 2.0 + 1e-11, 1);
    ASSERT_NE(iso, nullptr);
    // The caller owns the returned curve and has to free it.
    iso_free(&iso);
    int32_t pob2 = OG_POB2;
    EXPECT_EQ(og_surface_iso_curve(&pob2, 0.5, 1), nullptr);  // the base domain fails
    int32_t curve = 21;
    EXPECT_EQ(og_surface_iso_curve(&curve, 0.5, 1), nullptr);  // not a surface
}

TEST_F(SurfaceLevel, EvaluatePartialPlacesTheOutput) {
    double uv[2] = {0.5, 0.5}, out[3];
    // Magnitudes give the derivative orders and signs the side of the limit, with zero counting as
    // positive: sides 1 to 4 stand for (+,+), (-,+), (+,-) and (-,-). For total order d the output
    // goes to position d(d + 1)/2 plus the v order, so {-2, -1} has d = 3 and lands at 6 + 1 = 7.
    struct Case {
        int orders[2];
        int side, nder, position;
    } cases[] = {
        {{1, 1}, 1, 2, 4}, {{-1, 0}, 2, 1, 1}, {{0, -2}, 3, 2, 5}, {{-2, -1}, 4, 3, 7}, {{0, 0}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // The recorders append, so they are emptied before each case to hold a single call.
        s_sides.clear(), s_nders.clear(), s_positions.clear();
        ASSERT_EQ(og_evaluate_partial(uv, &surface_, c.orders, out), 0);
        EXPECT_EQ(s_sides, std::vector<int>{c.side});
        EXPECT_EQ(s_nders, std::vector<int>{c.nder});
        EXPECT_EQ(s_positions, std::vector<int>{c.position});
    }
    // A total order of 15 needs 136 pointers, more than the 120 the evaluator holds; 14 needs 120.
    int too_many[2] = {15, 0}, most[2] = {7, -7};
    EXPECT_EQ(og_evaluate_partial(uv, &surface_, too_many, out), -1);
    EXPECT_EQ(og_evaluate_partial(uv, &surface_, most, out), 0);
    // The magnitude of INT32_MIN does not fit in an int, so such orders must be rejected and not
    // wrapped into a small total.
    int huge[2] = {INT32_MIN, INT32_MIN};
    EXPECT_EQ(og_evaluate_partial(uv, &surface_, huge, out), -1);

    // One-parameter objects: right-hand limits, the output in position k.
    int32_t curve = 21;
    int orders[1] = {2};
    s_sides.clear(), s_nders.clear(), s_positions.clear();
    EXPECT_EQ(og_evaluate_partial(uv, &curve, orders, out), 0);
    EXPECT_EQ(s_nders, std::vector<int>{2});
    EXPECT_EQ(s_positions, std::vector<int>{2});
    EXPECT_EQ(s_sides, std::vector<int>{1});
    // For one parameter a negative order is an error and not a choice of side, and OG_MAX_PARTIALS
    // itself is already too high.
    int negative[1] = {-1}, beyond[1] = {OG_MAX_PARTIALS};
    EXPECT_EQ(og_evaluate_partial(uv, &curve, negative, out), -1);
    EXPECT_EQ(og_evaluate_partial(uv, &curve, beyond, out), -1);
    int32_t pob = OG_POB;  // parametric dimension 0
    EXPECT_EQ(og_evaluate_partial(uv, &pob, orders, out), -1);
}

TEST_F(SurfaceLevel, SurfacePointsAndBaseStubs) {
    double p[3], d[9][3];
    EXPECT_EQ(og_surface_point_d3(0, 0, &surface_, p, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8]),
              0);
    EXPECT_EQ(s_nders, std::vector<int>{3});
    // The point and its nine partials up to order 3 fill all 4 * 5 / 2 = 10 positions.
    EXPECT_EQ(s_positions.size(), 10u);
    int32_t curve = 21;
    EXPECT_EQ(og_surface_point(0, 0, &curve, p), -1);
    EXPECT_EQ(og_surface_evaluate(0, 0, &surface_, 1, -1, nullptr), -1);

    int32_t pob2 = OG_POB2;
    // Starting at 7 shows that the base class writes zero counts and does not leave the arguments
    // untouched.
    int nu = 7, nv = 7;
    EXPECT_EQ(og_surface_span_counts(&pob2, &nu, &nv), 0);
    EXPECT_EQ(nu, 0);
    EXPECT_EQ(nv, 0);
    EXPECT_EQ(og_surface_breakpoints(&pob2, p, nullptr), -1);
    EXPECT_EQ(og_surface_draw_grid(&pob2), 0);  // no spans: nothing to draw
    EXPECT_EQ(og_surface_point(0, 0, &pob2, p), 0);
}

TEST(ScratchChain, AllocatesAndFreesEveryBlock) {
    og_scratch_record* chain = nullptr;
    for (int i = 1; i <= 5; ++i) {
        auto* block = static_cast<char*>(og_scratch_alloc(&chain, 100 * i));
        // Filling each block to its full requested size would damage the chain's links if they
        // overlapped the usable bytes; the count below then has to find all five.
        std::memset(block, i, 100 * i);
    }
    int depth = 0;
    // The chain pointer refers to the newest block, and previous leads back to the first, whose
    // link is null.
    for (og_scratch_record* r = chain; r != nullptr; r = r->previous) {
        ++depth;
    }
    EXPECT_EQ(depth, 5);
    og_scratch_free_all(&chain);
    EXPECT_EQ(chain, nullptr);
}

}  // namespace
