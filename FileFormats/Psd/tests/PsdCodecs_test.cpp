// The channel codecs: PackBits runs as the format writes them, round trips of rows of every kind, decodes
// that would overflow, and zip data with and without prediction.

#include <zlib.h>

#include <random>

#include "PsdTestSupport.h"

using namespace hlvn::libPSD;

namespace {

// Checks the codecs on bytes in memory, with no PSD file involved. Rows pass through encode() and
// are compared with packed bytes worked out by hand or decoded again; zip channels are packed by
// deflated() with zlib's own compressor and opened by the library. Both helpers cut their buffer
// to the length really produced, so comparisons cover the size as well. Failure cases expect -1
// from the encoder, 0 bytes from the decoder and false from the zip functions.
std::vector<uint8_t> encode(const std::vector<uint8_t>& row) {
    // A byte coded alone takes two, its header and itself, so twice the row is enough for the
    // runs; the other two bytes leave room for the no-op that evens the length.
    std::vector<uint8_t> out(2 * row.size() + 2);
    const int64_t n = encodePackBits(row.data(), row.size(), out.data(), out.size());
    EXPECT_GE(n, 0);
    // A refusal of -1 becomes an empty result; cast to size_t unclamped it would ask for an
    // enormous vector.
    out.resize(size_t(std::max<int64_t>(n, 0)));
    return out;
}

std::vector<uint8_t> deflated(const std::vector<uint8_t>& data) {
    // size goes into compress() as the room available and comes back as the length used.
    uLongf size = compressBound(uLong(data.size()));
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress(out.data(), &size, data.data(), uLong(data.size())), Z_OK);
    out.resize(size);
    return out;
}

TEST(PackBits, RunsAreWrittenAsTheFormatExpects) {
    const std::vector<uint8_t> equal300(300, 9);
    std::vector<uint8_t> literal130(130);
    for (size_t k = 0; k < literal130.size(); ++k) {
        literal130[k] = uint8_t(k);
    }
    // A header h up to 127 precedes h + 1 literal bytes, one above 128 repeats the next byte 257 -
    // h times, and 128 does nothing. So 300 equal bytes are 128 + 128 + 44, with headers 129, 129
    // and 257 - 44 = 213. The row 1 2 2 3 packs into 5 bytes, and a 128 makes them 6.
    const struct {
        const char* name;
        std::vector<uint8_t> row;
        std::vector<uint8_t> packed;
    } cases[] = {
        {"an empty row", {}, {}},
        // The two equal bytes between single bytes join the literal run; the odd length gets a no-op.
        {"1 2 2 3", {1, 2, 2, 3}, {3, 1, 2, 2, 3, 128}},
        {"300 equal bytes", equal300, {129, 9, 129, 9, 213, 9}},
        {"a pair at the end stays a run", {1, 2, 2}, {0, 1, 255, 2}},
        {"a pair before another run stays a run", {1, 2, 2, 3, 3}, {0, 1, 255, 2, 255, 3}},
        {"129 equal bytes leave one literal byte", std::vector<uint8_t>(129, 4), {129, 4, 0, 4}},
        {"one byte", {5}, {0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encode(c.row), c.packed);
    }
    // Literal runs hold at most 128 bytes.
    const std::vector<uint8_t> packed = encode(literal130);
    // 130 bytes split into 128 and 2, each behind a header: 129 + 3 = 132, already even, so no
    // no-op follows. The headers are 127 and 1.
    ASSERT_EQ(packed.size(), 1u + 128 + 1 + 2);
    EXPECT_EQ(packed[0], 127);
    EXPECT_EQ(packed[129], 1);
}

TEST(PackBits, RowsOfEveryKindComeBackAndFitTheExportersBuffer) {
    // A fixed seed gives the same rows on each run, so a trial number in a failure can be
    // repeated.
    std::mt19937 random(7);
    for (int trial = 0; trial < 400; ++trial) {
        const size_t length = size_t(random() % 700);
        std::vector<uint8_t> row(length);
        const int kind = trial % 4;  // noise, few values (short runs), long runs, stripes
        for (size_t k = 0; k < length; ++k) {
            // Runs of 150 exceed the limit of 128 and must be split; the stripes are pairs
            // directly followed by pairs, which may not join a literal run.
            row[k] = kind == 0   ? uint8_t(random())
                     : kind == 1 ? uint8_t(random() % 3)
                     : kind == 2 ? uint8_t((k / 150) * 40)
                                 : uint8_t((k / 2) % 2 ? 200 : 10);
        }
        const std::vector<uint8_t> packed = encode(row);
        EXPECT_EQ(packed.size() % 2, 0u);
        // One byte more than the row, so a decoder that produces too much returns a length other
        // than the row's instead of being stopped by the buffer. It also gives an empty row a real
        // destination.
        std::vector<uint8_t> back(length + 1);
        ASSERT_EQ(decodePackBits(packed.data(), packed.size(), back.data(), back.size()), length);
        back.resize(length);
        EXPECT_EQ(back, row) << "trial " << trial;
    }
}

TEST(PackBits, EncodingRefusesATooSmallBufferAndDecodingNeverOverflows) {
    const std::vector<uint8_t> row = {1, 2, 3, 4, 5, 6};
    uint8_t small[4];
    // Six different bytes need a header and six literals, 7 bytes, where 4 are offered.
    EXPECT_EQ(encodePackBits(row.data(), row.size(), small, sizeof(small)), -1);

    uint8_t out[4] = {0, 0, 0, 0};
    // The decoder is told of 3 bytes, though out has 4. A run that does not fit counts as nothing
    // and is not cut to size: header 253 asks for 4 copies and yields 0, while 254 asks for 3 and
    // fits.
    const struct {
        const char* name;
        std::vector<uint8_t> source;
        size_t produced;
    } cases[] = {
        {"a run past the destination", {253, 1}, 0},   // 4 bytes of 1 fit exactly
        {"a literal past the destination", {4, 1, 2, 3, 4, 5}, 0},
        {"a literal past the source", {3, 1, 2}, 0},
        {"a repeat without its byte", {250}, 0},
        {"no-ops only", {128, 128}, 0},
        {"exactly full", {254, 7}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodePackBits(c.source.data(), c.source.size(), out, 3), c.produced);
    }
    const std::vector<uint8_t> fits = {253, 1};
    EXPECT_EQ(decodePackBits(fits.data(), fits.size(), out, 4), 4u);
}

TEST(Zip, ChannelsInflateExactlyAndPredictionIsUndonePerRow) {
    // Two rows of four 8-bit samples stored as differences.
    const std::vector<uint8_t> differences = {10, 1, 1, 1, 200, 100, 0, 255};
    std::vector<uint8_t> out(8);
    const std::vector<uint8_t> packed = deflated(differences);
    ASSERT_TRUE(inflatePredictedChannel(packed.data(), packed.size(), out.data(), out.size(), 4, 2, false));
    // Each sample adds the stored difference to its left neighbour modulo 256: 200 + 100 = 300
    // gives 44, and 44 + 255 = 299 gives 43. The second row starts afresh at 200 and does not go
    // on from 13.
    EXPECT_EQ(out, (std::vector<uint8_t>{10, 11, 12, 13, 200, 44, 44, 43}));

    // 16-bit samples: big-endian in the data, host order after, sums modulo 65536.
    const std::vector<uint8_t> wide = {0x01, 0x00, 0x00, 0x02, 0xFF, 0xFF};
    const std::vector<uint8_t> packedWide = deflated(wide);
    std::vector<uint16_t> samples(3);
    ASSERT_TRUE(inflatePredictedChannel(packedWide.data(), packedWide.size(), reinterpret_cast<uint8_t*>(samples.data()),
                                        6, 3, 1, true));
    // 0x0100 + 0x0002 = 0x0102; adding 0xFFFF wraps round to 0x0101, one less.
    EXPECT_EQ(samples, (std::vector<uint16_t>{0x0100, 0x0102, 0x0101}));

    // More data than expected is cut off; a damaged stream fails.
    std::vector<uint8_t> three(3);
    ASSERT_TRUE(inflateChannel(packed.data(), packed.size(), three.data(), three.size(), false));
    // Without prediction the stored differences come out as they are.
    EXPECT_EQ(three, (std::vector<uint8_t>{10, 1, 1}));
    std::vector<uint8_t> damaged = packed;
    // The first byte belongs to the zlib header; flipped, it no longer names the deflate method,
    // so inflating fails at the start.
    damaged[0] ^= 0xFF;
    EXPECT_FALSE(inflateChannel(damaged.data(), damaged.size(), out.data(), out.size(), false));
}

}  // namespace
