#pragma once
// omUtil::Ordering: a permutation of indices, sorted by integer keys through omUtil::smpSort.

#include <cstdint>
#include <span>

#include "Base/TypedArray.h"

namespace omUtil {

class Ordering {
public:
    // Compares two indices by the keys they select.
    template <class K>
    struct IndexedLessThan {
        const K* keys;
        bool operator()(std::int32_t a, std::int32_t b) const { return keys[a] < keys[b]; }
    };

    // Entry i becomes i for n entries.
    void setIdentity(std::int32_t n);
    // The identity of n entries shuffled by a Mersenne Twister (mt19937) seeded with the seed.
    void shuffle(std::int32_t n, std::uint32_t seed);
    // The indices of the keys in the order of ascending keys; equal keys keep their index order.
    void sortBy(std::span<const std::int32_t> keys);

    std::int32_t count() const { return m_indices.size(); }
    std::int32_t operator[](std::int32_t i) const { return m_indices[i]; }
    const std::int32_t* begin() const { return m_indices.begin(); }
    const std::int32_t* end() const { return m_indices.end(); }

private:
    omArrayOf<std::int32_t> m_indices;
};

}  // namespace omUtil
