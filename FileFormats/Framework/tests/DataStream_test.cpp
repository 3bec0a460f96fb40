// The data stream: its growth, the byte order of its values, reads that would pass the end, and the
// cursor's moves.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Base/Utility/Error.h"
#include "FileFormats/Framework/DataStream.h"

namespace {

// The message of the error that the call throws ("" when it throws none).
template <class Call>
std::string thrown(Call call) {
    // Only omUtil::Error is turned into text; an exception of another type escapes and fails the
    // test.
    try {
        call();
    } catch (const omUtil::Error& error) {
        return error.message();
    }
    return "";
}

// One byte takes the first 4096. The next 5000 need 5001 in all, which one doubling to 8192
// covers. In the second stream a single write of 10000 has to double twice in one call, from 4096
// through 8192 to 16384.
TEST(DataStream, GrowsFrom4096ByDoubling) {
    omDataStream stream(0, false, true);
    EXPECT_EQ(stream.capacity(), 0u);
    stream.writeByte(1);
    EXPECT_EQ(stream.capacity(), 4096u);
    std::string block(5000, 'x');
    stream.writeBuffer(block.data(), block.size());
    EXPECT_EQ(stream.capacity(), 8192u);
    EXPECT_EQ(stream.size(), 5001u);

    omDataStream empty(0, false, true);
    std::string large(10000, 'y');
    empty.writeBuffer(large.data(), large.size());
    EXPECT_EQ(empty.capacity(), 16384u);
    EXPECT_EQ(std::memcmp(empty.buffer(), large.data(), large.size()), 0);
}

// The five values take 4 + 2 + 2 + 4 + 1 = 13 bytes, so the stream of 64 has no need to grow. Both
// byte orders run the same round trip, and only the first value's raw bytes are compared.
TEST(DataStream, SwappedStreamsAreBigEndianAndReadBackTheirValues) {
    for (const bool swapped : {true, false}) {
        SCOPED_TRACE(swapped);
        omDataStream stream(64, swapped, true);
        stream.writeUInt32(0x11223344u).writeShort(-2).writeUShort(0xA1B2).writeInt32(-5).writeChar('z');
        const uint8_t bigEndian[] = {0x11, 0x22, 0x33, 0x44};
        const uint8_t littleEndian[] = {0x44, 0x33, 0x22, 0x11};
        EXPECT_EQ(std::memcmp(stream.buffer(), swapped ? bigEndian : littleEndian, 4), 0);
        stream.seek(0);
        uint32_t a = 0;
        int16_t b = 0;
        uint16_t c = 0;
        int32_t d = 0;
        char e = 0;
        // The reads must follow the order and widths of the writes, since the test puts nothing
        // between the values to tell them apart.
        stream.readUInt32(a).readShort(b).readUShort(c).readInt32(d).readChar(e);
        EXPECT_EQ(a, 0x11223344u);
        EXPECT_EQ(b, -2);
        EXPECT_EQ(c, 0xA1B2);
        EXPECT_EQ(d, -5);
        EXPECT_EQ(e, 'z');
        EXPECT_EQ(stream.position(), stream.size());
    }
}

// With seven bytes, a four-byte read fits from position 3 but not from 4, where three are left.
// The failed read must not move the cursor or change the size.
TEST(DataStream, AReadPastTheEndThrowsAndLeavesTheStreamAsItWas) {
    omDataStream stream(16, false, true);
    stream.writeBuffer("abcdefg", 7);
    stream.seek(3);
    int32_t value = 0;
    stream.readInt32(value);
    EXPECT_EQ(stream.position(), stream.size());  // exactly four were left
    stream.seek(4);
    // The whole message is compared, so rewording the stream's errors breaks these expectations.
    EXPECT_EQ(thrown([&] { stream.readInt32(value); }), "omDataStream::readInt32, Out of range!");
    EXPECT_EQ(stream.position(), 4u);
    EXPECT_EQ(stream.size(), 7u);
    uint8_t byte = 0;
    // A seek to the size itself is allowed and leaves nothing to read, so even one byte throws.
    stream.seek(7);
    EXPECT_EQ(thrown([&] { stream.readByte(byte); }), "omDataStream::readByte, Out of range!");
    char buffer[8];
    stream.seek(0);
    // A length that would wrap around a 64-bit sum.
    EXPECT_EQ(thrown([&] { stream.readBuffer(buffer, size_t(-2)); }), "omDataStream::readBuffer, Out of range!");
    EXPECT_EQ(thrown([&] { stream.writeBuffer(buffer, size_t(-2)); }), "omDataStream::readInt32, Out of memory!");
}

TEST(DataStream, SeeksStayInsideTheDataAndWritesOverwriteInPlace) {
    omDataStream stream(16, false, true);
    stream.writeBuffer("abcdef", 6);
    stream.seek(9);
    EXPECT_EQ(stream.position(), 6u);  // past the size: unchanged
    stream.seek(2);
    // Two bytes written at position 2 replace "cd" and stay inside the data, so the size remains
    // 6.
    stream.writeBuffer("XY", 2);
    EXPECT_EQ(stream.size(), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.buffer()), 6), "abXYef");
    // Writing three bytes at position 5 replaces the last one and appends two, giving 5 + 3 = 8.
    stream.seek(5);
    stream.writeBuffer("123", 3);
    EXPECT_EQ(stream.size(), 8u);
    // The first argument becomes the size and the second the position.
    stream.setWindow(3, 1);
    EXPECT_EQ(stream.size(), 3u);
    EXPECT_EQ(stream.position(), 1u);
}

}  // namespace
