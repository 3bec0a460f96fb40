#include "Base/Utility/BitSet.h"

#include <algorithm>
#include <bit>

namespace {

std::int32_t wordsFor(std::int32_t bitCount) {
    return (bitCount + 31) / 32;
}

}  // namespace

BitSet::Iterator::Iterator(const BitSet* set, std::int32_t word) : m_set(set), m_word(word) {
    if (m_word < m_set->m_words.size()) {
        m_remaining = m_set->m_words[m_word];
        advance();
    }
}

void BitSet::Iterator::advance() {
    const std::int32_t words = m_set->m_words.size();
    while (m_remaining == 0) {
        if (++m_word >= words) {
            m_word = words;
            m_bit = 0;
            return;
        }
        m_remaining = m_set->m_words[m_word];
    }
    m_bit = std::countr_zero(m_remaining);
    m_remaining &= m_remaining - 1;
    if (m_word * 32 + m_bit >= m_set->m_bitCount) {
        // A spare bit: nothing set follows.
        m_word = words;
        m_bit = 0;
        m_remaining = 0;
    }
}

BitSet::BitSet(std::int32_t bitCount) {
    resize(bitCount);
}

void BitSet::swap(BitSet& other) noexcept {
    m_words.swap(other.m_words);
    std::swap(m_bitCount, other.m_bitCount);
    std::swap(m_setCount, other.m_setCount);
}

BitSet::Iterator BitSet::end() const {
    return Iterator(this, m_words.size());
}

void BitSet::resize(std::int32_t bitCount) {
    if (bitCount < 0) {
        return;
    }
    m_words.resize(wordsFor(bitCount));
    m_bitCount = bitCount;
    clearAll();
}

void BitSet::clearAll() {
    std::fill(m_words.begin(), m_words.end(), 0u);
    m_setCount = 0;
}

void BitSet::setAll() {
    std::fill(m_words.begin(), m_words.end(), ~0u);
    m_setCount = m_bitCount;
}

void BitSet::setBit(std::int32_t index, bool value) {
    if (index < 0 || index >= m_bitCount) {
        return;
    }
    std::uint32_t& word = m_words[index / 32];
    const std::uint32_t bit = 1u << (index % 32);
    if (((word & bit) != 0) == value) {
        return;
    }
    word ^= bit;
    m_setCount += value ? 1 : -1;
}

void BitSet::unite(const BitSet& other) {
    const std::int32_t n = std::min(m_words.size(), other.m_words.size());
    for (std::int32_t i = 0; i < n; ++i) {
        m_words[i] |= other.m_words[i];
    }
    recount();
}

void BitSet::intersect(const BitSet& other) {
    const std::int32_t n = std::min(m_words.size(), other.m_words.size());
    for (std::int32_t i = 0; i < n; ++i) {
        m_words[i] &= other.m_words[i];
    }
    recount();
}

void BitSet::exclusiveUnite(const BitSet& other) {
    const std::int32_t n = std::min(m_words.size(), other.m_words.size());
    for (std::int32_t i = 0; i < n; ++i) {
        m_words[i] ^= other.m_words[i];
    }
    recount();
}

bool BitSet::equals(const BitSet& other) const {
    if (m_bitCount != other.m_bitCount) {
        return false;
    }
    const std::int32_t full = m_bitCount / 32;
    if (!std::equal(m_words.begin(), m_words.begin() + full, other.m_words.begin())) {
        return false;
    }
    return full == m_words.size() || ((m_words[full] ^ other.m_words[full]) & lastWordMask()) == 0;
}

std::uint32_t BitSet::lastWordMask() const {
    const std::int32_t used = m_bitCount % 32;
    return used == 0 ? ~0u : (1u << used) - 1;
}

void BitSet::recount() {
    const std::int32_t full = m_bitCount / 32;
    std::int32_t total = 0;
    for (std::int32_t i = 0; i < full; ++i) {
        total += std::popcount(m_words[i]);
    }
    if (full < m_words.size()) {
        total += std::popcount(m_words[full] & lastWordMask());
    }
    m_setCount = total;
}
