/*
 * Tests a reference-counted byte buffer that either owns its memory or borrows it from the caller.
 * Appending to a borrowed buffer or cloning it makes an owned copy, while replacing the buffer
 * must free the old one only if it was owned. The tests tell the cases apart by comparing data
 * pointers and the ownership flag.
 */
#include "Base/Data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(omData, AppendToABorrowedBufferMakesAnOwnedCopyAndLeavesTheBorrowedBytes) {
    // This array lives on the stack, so the object may neither resize nor free it.
    std::uint8_t borrowed[5] = {1, 2, 3, 4, 5};
    const std::uint8_t more[3] = {6, 7, 8};
    om::RefPtr<omData> data(new omData(borrowed, 5, false));
    ASSERT_TRUE(data->append(more, 3));
    EXPECT_NE(data->data(), borrowed);
    EXPECT_TRUE(data->owns());
    ASSERT_EQ(data->length(), 8u);
    const std::uint8_t expected[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(data->data(), expected, 8), 0);
    const std::uint8_t untouched[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(std::memcmp(borrowed, untouched, 5), 0);
}

TEST(omData, AppendOfNothingChangesNothing) {
    std::uint8_t borrowed[2] = {9, 9};
    omData data(borrowed, 2, false);
    // A null source with a length, like a length of 0, succeeds without turning the borrowed
    // buffer into an owned copy.
    EXPECT_TRUE(data.append(nullptr, 4));
    EXPECT_TRUE(data.append(borrowed, 0));
    EXPECT_EQ(data.data(), borrowed);
    EXPECT_FALSE(data.owns());
    EXPECT_EQ(data.length(), 2u);
}

TEST(omData, AllocateAndSetDataReplaceTheBuffer) {
    omData data;
    std::uint8_t* bytes = data.allocate(16);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(data.length(), 16u);
    EXPECT_TRUE(data.owns());
    std::memset(bytes, 0xAB, 16);
    // A handed-over buffer is freed by the object (the sanitizer build sees a leak or a double free).
    auto* handed = static_cast<std::uint8_t*>(std::malloc(4));
    // The 16 bytes from allocate are owned, so the object has to free them before it takes the new
    // buffer.
    data.setData(handed, 4, true);
    EXPECT_EQ(data.data(), handed);
    std::uint8_t borrowed[3] = {};
    // Switching to borrowed memory frees the handed-over buffer and clears the ownership flag.
    data.setData(borrowed, 3, false);
    EXPECT_EQ(data.length(), 3u);
    EXPECT_FALSE(data.owns());
}

TEST(omData, CloneCopiesTheBytesAndSharesNothing) {
    std::uint8_t borrowed[4] = {1, 2, 3, 4};
    om::RefPtr<omData> original(new omData(borrowed, 4, false));
    om::RefPtr<omData> copy = original->clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->referenceCount(), 1);
    EXPECT_NE(copy->data(), borrowed);
    EXPECT_TRUE(copy->owns());
    // Written behind the object's back: the original sees 42, the clone keeps 1.
    borrowed[0] = 42;
    EXPECT_EQ(copy->data()[0], 1);

    // Shared holders see one object; the copy is independent of it.
    om::RefPtr<omData> shared = original;
    EXPECT_EQ(original->referenceCount(), 2);
    EXPECT_EQ(shared->data(), borrowed);

    // The temporary original is gone after this statement, and the clone lives on. An empty clone
    // has no bytes but still counts as owning.
    om::RefPtr<omData> empty = om::RefPtr<omData>(new omData())->clone();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->data(), nullptr);
    EXPECT_EQ(empty->length(), 0u);
    EXPECT_TRUE(empty->owns());
}

TEST(omData, XorChecksumOfWholeWords) {
    struct Case {
        std::uint32_t words[3];
        std::uint64_t length;
        std::uint32_t expected;
    };
    // The checksum folds whole 32-bit words: 1 ^ 3 = 2, and F0F0F0F0 ^ 0F0F0F0F gives FFFFFFFF,
    // which the third word cancels to 0.
    const Case cases[] = {
        {{0x11223344, 0, 0}, 3, 0},                    // below one word
        {{0x11223344, 0xFFFF, 0}, 6, 0x11223344},      // trailing bytes ignored
        {{1, 3, 0}, 8, 2},                             // 01 00 00 00 03 00 00 00 on little-endian
        {{0xF0F0F0F0, 0x0F0F0F0F, 0xFFFFFFFF}, 12, 0}, // every word
    };
    for (const Case& c : cases) {
        omData data(const_cast<std::uint32_t*>(c.words), c.length, false);
        EXPECT_EQ(data.xorChecksum(), c.expected) << "length " << c.length;
    }
}

}  // namespace
