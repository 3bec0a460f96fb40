#pragma once
// BitSet: a fixed-length set of bits with a cached count of the set ones.
//
// Bit i is bit (i mod 32) of word i / 32. Bits of the last word beyond the length are spare: setAll
// sets them, and every count and comparison masks them out.

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "Base/TypedArray.h"

class BitSet {
public:
    // Visits the indices of the set bits in ascending order.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::int32_t;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::int32_t;

        Iterator() = default;
        std::int32_t operator*() const { return m_word * 32 + m_bit; }
        Iterator& operator++() {
            advance();
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            advance();
            return before;
        }
        bool operator==(const Iterator& other) const {
            return m_word == other.m_word && m_bit == other.m_bit;
        }

    private:
        friend class BitSet;
        Iterator(const BitSet* set, std::int32_t word);
        void advance();

        const BitSet* m_set = nullptr;
        std::int32_t m_word = 0;
        std::int32_t m_bit = 0;
        std::uint32_t m_remaining = 0;  // set bits of the current word not yet visited
    };

    explicit BitSet(std::int32_t bitCount = 0);
    BitSet(const BitSet& other) = default;
    BitSet& operator=(const BitSet& other) = default;
    void swap(BitSet& other) noexcept;

    // Ignored when negative; otherwise the new length, with every bit cleared.
    void resize(std::int32_t bitCount);
    void clearAll();
    void setAll();
    // Indices outside the set are ignored.
    void setBit(std::int32_t index, bool value);
    // Word by word OR, AND and XOR with another set of the same length.
    void unite(const BitSet& other);
    void intersect(const BitSet& other);
    void exclusiveUnite(const BitSet& other);
    // Same length and the same bits, spare bits ignored.
    bool equals(const BitSet& other) const;

    std::int32_t count() const { return m_setCount; }
    std::int32_t size() const { return m_bitCount; }

    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const;

private:
    std::uint32_t lastWordMask() const;
    void recount();

    omArrayOf<std::uint32_t> m_words;
    std::int32_t m_bitCount = 0;
    std::int32_t m_setCount = 0;
};
