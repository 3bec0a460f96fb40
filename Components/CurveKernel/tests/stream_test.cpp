// Object streams: big-endian records to memory and files, and readers that refuse truncated, inflated
// or mutated input without crashing.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "KernelFixture.h"
#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgObjectOps.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Fixture whose helpers turn kernel objects into byte vectors and back, so a test can change
// single bytes or cut a stream short without handling og_memory_stream itself.
class StreamTest : public KernelTest {
protected:
    // Copies the written stream into a vector and frees the stream, so callers hold nothing to
    // release. An empty vector means that the write failed.
    static Bytes bytes_of(void* obj) {
        og_memory_stream* m = og_write_to_memory(obj);
        if (m == nullptr) {
            return {};
        }
        Bytes bytes(m->data, m->data + m->length);
        og_memory_stream_free(&m);
        return bytes;
    }

    // Wraps the vector's own storage in a stream on the stack, without a copy. The length may be
    // shorter than the vector, which is how truncation is simulated, but must not be longer. The
    // caller frees the returned object.
    static void* read_bytes(const Bytes& bytes, size_t length) {
        og_memory_stream m{static_cast<int32_t>(length), reinterpret_cast<char*>(const_cast<unsigned char*>(bytes.data()))};
        return og_read_from_memory(&m);
    }

    // A list owning a curve of two 3-D splines and a rational 2-D spline with a box.
    static og_list* sample() {
        og_spline* a = make(3, 2, 3);
        og_spline* b = make(2, 3, 3);
        for (og_snode* p = og_spline_first_node(b); p != nullptr; p = p->next) {
            // Nodes at the same knot share one t pointer, so the shift is applied only where the
            // pointer changes. Three nodes sharing a knot would otherwise move it by 6 instead of
            // 2.
            if (p->prev == nullptr || p->prev->t != p->t) {
                *p->t += 2.0;  // b continues a in parameter
            }
        }
        og_curve* c = og_curve_new(3);
        c->bs0 = a;
        // With two members the ring is closed by making each spline both the next and the previous
        // of the other; bs0 and nbs then describe the same ring to the curve.
        a->next = a->prev = b;
        b->next = b->prev = a;
        c->nbs = 2;
        og_spline* r = make(2, 2, 2, 1);
        const double lo[2] = {0, 1}, hi[2] = {4, 17};
        r->box = og_box_create(2);
        std::memcpy(r->box->min, lo, sizeof lo);
        std::memcpy(r->box->max, hi, sizeof hi);
        auto* list = static_cast<og_list*>(og_create(OG_LIST));
        // The curve ends up as item 0 and r as item 1, an order that later tests rely on when they
        // fetch items by index. Freeing the list frees both, so no test frees them separately.
        og_list_insert(list, c, 1);
        og_list_insert(list, r, 1);
        return list;
    }
};

TEST_F(StreamTest, MemoryRoundTripComparesEqual) {
    og_list* list = sample();
    og_memory_stream* m = og_write_to_memory(list);
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->length, 0);
    void* back = og_read_from_memory(m);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(og_check(back), 0);
    EXPECT_EQ(og_compare(list, back), 0);
    // Item 1 is the spline with the box. Its corner is looked at directly, so the survival of the
    // box does not depend on what og_compare covers.
    auto* r = static_cast<og_spline*>(og_list_item(static_cast<og_list*>(back), 1));
    ASSERT_NE(r->box, nullptr);
    EXPECT_EQ(r->box->max[1], 17);
    og_memory_stream_free(&m);
    EXPECT_EQ(m, nullptr);
    og_free(&back);
    og_free(&list);
}

TEST_F(StreamTest, NumbersAreBigEndian) {
    og_spline* s = make(1, 1, 1);
    *s->node0->t = 1.0;
    *s->noden->t = 2.0;
    Bytes bytes = bytes_of(s);
    // The slices below reach up to byte 46, so a shorter record must stop the test here.
    ASSERT_GT(bytes.size(), 46u);
    // The string constructor stops at the first zero byte, so this also shows that the name is
    // stored with its terminator. Nine letters and the zero take bytes 0 to 9, which puts the
    // dimension at 10; six 4-byte fields then end at 34, where the multiplicity starts, and the
    // 8-byte knot follows at 38.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "OG_SPLINE");
    EXPECT_EQ(Bytes(bytes.begin() + 10, bytes.begin() + 14), (Bytes{0, 0, 0, 1}));  // dim
    EXPECT_EQ(Bytes(bytes.begin() + 34, bytes.begin() + 38), (Bytes{0, 0, 0, 1}));  // multiplicity
    EXPECT_EQ(Bytes(bytes.begin() + 38, bytes.begin() + 46), (Bytes{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));  // 1.0
    og_free(&s);
}

TEST_F(StreamTest, FileRoundTripAndTruncatedFile) {
    og_list* list = sample();
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(og_write(list, f), 0);
    // The position after the write is the length of the record; half of it is used below to cut
    // the same record short.
    long size = std::ftell(f);
    // The stream has just been written, so it must be repositioned before it may be read.
    std::rewind(f);
    void* back = og_read(f);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(og_compare(list, back), 0);
    og_free(&back);
    std::fclose(f);

    // The same record cut short, through the file hooks.
    Bytes bytes = bytes_of(list);
    f = std::tmpfile();
    std::fwrite(bytes.data(), 1, static_cast<size_t>(size / 2), f);
    std::rewind(f);
    EXPECT_EQ(og_read(f), nullptr);
    std::fclose(f);
    og_free(&list);
}

TEST_F(StreamTest, EveryTruncationIsRefused) {
    og_list* list = sample();
    Bytes bytes = bytes_of(list);
    // Every length from one byte up to one less than the full record is tried; the full length is
    // left out because it is the one that must succeed.
    for (size_t length = 1; length < bytes.size(); ++length) {
        void* obj = read_bytes(bytes, length);
        EXPECT_EQ(obj, nullptr) << length;
        // When the expectation holds, obj is null here. The call matters only after a failure,
        // when the unexpectedly read object would otherwise leak.
        og_free(&obj);
    }
    og_free(&list);
}

TEST_F(StreamTest, InflatedCountsAreRefusedBeforeAllocating) {
    og_spline* s = make(3, 2, 2, 1);
    Bytes good = bytes_of(s);
    og_free(&s);
    // Writes v with its most significant byte first, as the stream stores it: 1000000 is
    // 0x000F4240 and becomes 00 0F 42 40.
    auto put32 = [](Bytes& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
        }
    };
    // Each case overwrites one 32-bit field. The offsets count from the 10 bytes of the class
    // name, and the box count is the last four bytes of the record. A box count of 3 fits neither
    // the dimension 2 nor the data, since no bytes follow it.
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"dim", 10, 0x7fffffff},    {"dim", 10, 0},         {"form", 14, 7},          {"degree", 22, 0x7fffffff},
        {"degree", 22, 0},          {"spans", 26, 0x7fffffff}, {"spans", 26, 1000000}, {"rat", 30, 2},
        {"multiplicity", 34, 0},    {"multiplicity", 34, 4},   {"multiplicity", 34, 0xffffffff},
        {"box count", good.size() - 4, 3},
    };
    for (const Case& c : cases) {
        // Starting from a fresh copy keeps the damage of one case out of the next, so a refusal
        // belongs to the one field named.
        Bytes bytes = good;
        put32(bytes, c.offset, c.value);
        void* obj = read_bytes(bytes, bytes.size());
        EXPECT_EQ(obj, nullptr) << c.what << " " << c.value;
        og_free(&obj);
    }
    // A spline with no box at all reads back with none.
    Bytes bytes = good;
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0, 0, 0, 0}));
}

TEST_F(StreamTest, CurveMembersMustBeSplinesOfItsDimension) {
    og_list* list = sample();
    auto* curve = static_cast<og_curve*>(og_list_item(list, 0));
    Bytes bytes = bytes_of(curve);
    // The second member record, renamed to a list: no longer a spline.
    std::string text(bytes.begin(), bytes.end());
    // Searching from offset 10 skips the curve's own class name. The text may contain zero bytes,
    // because it was built from iterators and not from a C string.
    size_t second = text.find("OG_SPLINE", 10);
    ASSERT_NE(second, std::string::npos);
    Bytes renamed = bytes;
    // The new name is padded with zeros to the nine letters it replaces, so no later byte of the
    // stream moves.
    std::memcpy(&renamed[second], "OG_LIST\0\0", 9);
    EXPECT_EQ(read_bytes(renamed, renamed.size()), nullptr);
    // The curve's dimension changed to 2 while its splines have 3.
    Bytes narrowed = bytes;
    // The name OG_CURVE and its zero take 9 bytes, so the dimension fills bytes 9 to 12 and byte
    // 12 is its lowest: 00 00 00 03 becomes 00 00 00 02.
    narrowed[12] = 2;
    EXPECT_EQ(read_bytes(narrowed, narrowed.size()), nullptr);
    og_free(&list);
}

// A clamped homogeneous cubic on knots 0 0 0 1 2 3 3 3 of stored form 0 with the given third weight:
// weights 0.5 0.75 w -1 -1 1.
og_spline* homogeneous_cubic(double third_weight) {
    og_spline* s = og_spline_new_knots(2, nullptr, nullptr, 0, 3, 3, -1, 0, 1);
    // There must be one weight for each node, as the loop below runs to the end of the chain. Node
    // i stands for the point (i, i % 2) multiplied by its weight: node 3 with weight -1 holds (-3,
    // -1, -1).
    const double weights[] = {0.5, 0.75, third_weight, -1, -1, 1};
    int i = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, ++i) {
        p->Pw[0] = weights[i] * i;
        p->Pw[1] = weights[i] * (i % 2);
        p->Pw[2] = weights[i];
    }
    // Only the form field changes; the coordinates stay as the loop wrote them, with the weight in
    // the third slot.
    s->form = 0;
    return s;
}

TEST_F(StreamTest, NonFiniteNumbersAreRefusedAndNeverCrashTheCheck) {
    og_spline* sound = homogeneous_cubic(0.6);
    const Bytes good = bytes_of(sound);
    // The same spline with a finite weight must be readable, or the refusals below would prove
    // nothing about the bad numbers.
    void* back = read_bytes(good, good.size());
    ASSERT_NE(back, nullptr);
    og_free(&back);
    og_free(&sound);
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        // The bad weight reaches more than one slot of node 2: for HUGE_VAL the products are
        // infinity, infinity times 0, which is NaN, and infinity.
        og_spline* s = homogeneous_cubic(bad);
        // Built in memory the check still answers, and no box comes out non-finite.
        og_check(s);
        og_invalidate_box(s);
        // No box at all is an acceptable answer; only a box that is returned has to be finite.
        if (og_box* box = og_get_box(s)) {
            for (int c = 0; c < 2; ++c) {
                EXPECT_TRUE(std::isfinite(box->min[c]) && std::isfinite(box->max[c])) << bad;
            }
        }
        const Bytes bytes = bytes_of(s);
        // Writing does not refuse the bad number, so the null result below comes from the reader.
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(read_bytes(bytes, bytes.size()), nullptr) << bad;
        og_free(&s);
    }
    // A knot, a coordinate and a stored box corner that are not finite.
    og_spline* s = homogeneous_cubic(0.6);
    *s->node0->next->t = std::nan("");
    Bytes bytes = bytes_of(s);
    EXPECT_EQ(read_bytes(bytes, bytes.size()), nullptr);
    *s->node0->next->t = 1;
    s->noden->Pw[0] = HUGE_VAL;
    bytes = bytes_of(s);
    EXPECT_EQ(read_bytes(bytes, bytes.size()), nullptr);
    s->noden->Pw[0] = 3;
    og_free(&s);
    s = make(2, 2, 2, 1);
    s->box = og_box_create(2);
    s->box->min[0] = s->box->min[1] = 0;
    s->box->max[0] = std::nan("");
    s->box->max[1] = 17;
    bytes = bytes_of(s);
    EXPECT_EQ(read_bytes(bytes, bytes.size()), nullptr);
    og_free(&s);
}

TEST_F(StreamTest, DeeplyNestedListsAreRefused) {
    Bytes bytes;
    for (int i = 0; i < 200; ++i) {
        const char record[] = "OG_LIST";
        // Eight bytes take in the terminating zero of the seven letters. With the count of 1 each
        // level is 12 bytes long and its single item is the next record, so 200 levels make 2400
        // bytes.
        bytes.insert(bytes.end(), record, record + 8);
        bytes.insert(bytes.end(), {0, 0, 0, 1});
    }
    EXPECT_EQ(read_bytes(bytes, bytes.size()), nullptr);
}

// A few thousand mutated streams in the normal run; QS_KERNEL_FUZZ_ROUNDS asks for more by hand.
TEST_F(StreamTest, RandomMutationsNeverCrash) {
    og_list* list = sample();
    const Bytes good = bytes_of(list);
    og_free(&list);
    const char* asked = std::getenv("QS_KERNEL_FUZZ_ROUNDS");
    // Text that is not a number makes atol return 0, so no round runs and the closing expectation
    // fails.
    const long rounds = asked != nullptr ? std::atol(asked) : 3000;
    // The fixed seed makes each run repeat the same mutations, so a crash can be reproduced. An
    // added or removed call of random() changes all the rounds after it.
    std::mt19937 random(20261215);
    int accepted = 0;
    for (long round = 0; round < rounds; ++round) {
        Bytes bytes = good;
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            size_t at = random() % bytes.size();
            switch (random() % 3) {
                case 0:
                    bytes[at] = static_cast<unsigned char>(random());
                    break;
                case 1:
                    bytes[at] ^= static_cast<unsigned char>(1u << (random() % 8));
                    break;
                default:
                    bytes[at] = (random() % 2) != 0 ? 0xff : 0x00;
                    break;
            }
        }
        // About one round in eight also cuts the stream, to a length from 1 to the full size.
        size_t length = (random() % 8) == 0 ? random() % bytes.size() + 1 : bytes.size();
        void* obj = read_bytes(bytes, length);
        if (obj != nullptr) {
            ++accepted;
            // The report goes to stdout, once for each accepted object, so it is captured and
            // dropped. The results of the check and the comparison are ignored as well: finishing
            // without a crash is what counts.
            testing::internal::CaptureStdout();
            og_check_report(obj, 0);
            testing::internal::GetCapturedStdout();
            og_compare(obj, obj);
            og_free(&obj);
        }
    }
    // Without this a reader that refused every stream would pass the test.
    EXPECT_GT(accepted, 0);  // mutated numbers that still make sense are read
}

// A class of a long name whose records carry no data.
const char* const kNoMessages[] = {"0: 0 (number of valid OG_LONG og_check() messages)"};
const og_message_tables kLongMessages = {kNoMessages, kNoMessages};

TEST_F(StreamTest, ClassNamesUpTo98Characters) {
    // The record and the name are static because the class table keeps the pointer: the names set
    // after og_register_class still take effect. They must outlive this test body.
    static og_class_record record;
    static std::string name;
    record = og_class_record{};
    record.messages = &kLongMessages;
    record.ob.create = [] { return og_create(OG_OB); };
    // Writing no data leaves just the class name and its terminator in the record, so 98 letters
    // give the length 99.
    record.ob.write = [](void*, FILE*) { return 0; };
    og_register_class(&record, 20, OG_OB);
    void* obj = og_create(OG_OB);
    // The class id is the first four bytes of an object, patched here in little-endian order.
    std::memcpy(obj, "\x14\0\0\0", 4);  // class 20
    name.assign(98, 'N');
    record.name = name.c_str();
    og_memory_stream* m = og_write_to_memory(obj);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->length, 99);
    og_memory_stream_free(&m);
    name.assign(99, 'N');
    record.name = name.c_str();
    EXPECT_EQ(og_write_to_memory(obj), nullptr);
    // The id is changed back before og_free, so that the object is no longer freed as class 20,
    // whose record sets only create and write.
    std::memcpy(obj, "\x01\0\0\0", 4);
    og_free(&obj);
}

TEST_F(StreamTest, FailedMemoryWriteRestoresTheWriteHook) {
    // This hook accepts every write and stores nothing. It serves as a recognisable value that
    // must be in place again after the failed memory write.
    og_write_hook mine = [](const void*, size_t, size_t count, FILE*) { return count; };
    og_write_hook before = og_set_write_hook(mine);
    og_write_slot failing = [](void*, FILE*) { return -1; };
    og_write_slot previous = og_set_class_write(OG_SPLINE, failing);
    og_spline* s = make(1, 1);
    EXPECT_EQ(og_write_to_memory(s), nullptr);
    // The setter returns the hook it replaces, so one call both checks that mine was restored and
    // puts the earlier hook back. The next line does the same for the class writer.
    EXPECT_EQ(og_set_write_hook(before), mine);
    EXPECT_EQ(og_set_class_write(OG_SPLINE, previous), failing);
    EXPECT_EQ(og_set_class_write(63, failing), nullptr);
    og_free(&s);
}

TEST_F(StreamTest, RoundingAndDump) {
    EXPECT_EQ(og_round_up_1024(5000), 5120);
    EXPECT_EQ(og_round_up_1024(1024), 1024);
    EXPECT_EQ(og_round_up_1024(1), 1024);
    og_spline* s = make(1, 1);
    EXPECT_EQ(og_dump(s, 0), 0);
    EXPECT_EQ(printed(), "CLASS: OG_SPLINE\n");
    // An int stands in for an object: its four bytes are read as the class id 7, and nothing
    // beyond them may be touched.
    int unknown = 7;
    EXPECT_EQ(og_dump(&unknown, 1), -1);
    og_free(&s);
}

}  // namespace
