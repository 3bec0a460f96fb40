#include "Base/Utility/Ordering.h"

#include <algorithm>
#include <random>

#include "Base/Utility/ThreadedAlg.h"

namespace omUtil {

void Ordering::setIdentity(std::int32_t n) {
    if (n != m_indices.size()) {
        m_indices.resize(std::max(n, 0));
    }
    for (std::int32_t i = 0; i < m_indices.size(); ++i) {
        m_indices[i] = i;
    }
}

void Ordering::shuffle(std::int32_t n, std::uint32_t seed) {
    setIdentity(n);
    std::mt19937 generator(seed);
    std::shuffle(m_indices.begin(), m_indices.end(), generator);
}

void Ordering::sortBy(std::span<const std::int32_t> keys) {
    setIdentity(std::int32_t(keys.size()));
    smpSort(m_indices.begin(), m_indices.end(), keys.data());
}

}  // namespace omUtil
