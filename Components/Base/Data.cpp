/*
 * Holds one byte buffer that is either owned, and then released with std::free, or merely pointed
 * at. append moves the contents into a new owned block whenever there are bytes to add, allocate
 * starts an owned block afresh, and setData takes the caller's pointer and ownership flag as
 * given.
 */
#include "Base/Data.h"

#include <cstdlib>
#include <cstring>
#include <limits>

omData::omData(void* data, std::uint64_t length, bool owns)
    : m_data(static_cast<std::uint8_t*>(data)), m_length(length), m_owns(owns) {}

omData::~omData() { freeOwned(); }

// Leaves m_length and m_owns as they were, so callers that go on using the object set them
// afterwards.
void omData::freeOwned() {
    if (m_owns && m_data != nullptr) {
        std::free(m_data);
    }
    m_data = nullptr;
}

bool omData::append(const void* bytes, std::uint64_t count) {
    if (bytes == nullptr || count == 0) {
        return true;
    }
    const std::uint64_t old = m_data != nullptr ? m_length : 0;
    if (count > std::numeric_limits<std::size_t>::max() - old) {
        return false;
    }
    auto* grown = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(old + count)));
    if (grown == nullptr) {
        return false;
    }
    if (old != 0) {
        std::memcpy(grown, m_data, static_cast<std::size_t>(old));
    }
    // Copied before the old buffer is freed, so the bytes may lie inside this very buffer; a
    // failed allocation above leaves the contents as they were.
    std::memcpy(grown + old, bytes, static_cast<std::size_t>(count));
    freeOwned();
    m_data = grown;
    m_length = old + count;
    m_owns = true;
    return true;
}

std::uint8_t* omData::allocate(std::uint64_t count) {
    // The old contents are gone even if the new allocation fails, which leaves a null buffer of
    // length 0.
    freeOwned();
    m_owns = true;
    m_length = 0;
    if (count <= std::numeric_limits<std::size_t>::max()) {
        // At least one byte, so that a successful allocation of 0 bytes is told from a failure.
        m_data = static_cast<std::uint8_t*>(std::malloc(count != 0 ? static_cast<std::size_t>(count) : 1));
    }
    if (m_data != nullptr) {
        m_length = count;
    }
    return m_data;
}

// Data handed over as owned must come from malloc or its relatives, since std::free releases it.
void omData::setData(void* data, std::uint64_t length, bool owns) {
    freeOwned();
    m_data = static_cast<std::uint8_t*>(data);
    m_length = length;
    m_owns = owns;
}

om::RefPtr<omData> omData::clone() const {
    om::RefPtr<omData> copy(new omData(nullptr, 0, true));
    if (m_data != nullptr && !copy->append(m_data, m_length)) {
        return nullptr;
    }
    return copy;
}

std::uint32_t omData::xorChecksum() const {
    if (m_data == nullptr || m_length < 4) {
        return 0;
    }
    std::uint32_t sum = 0;
    // A tail of 1 to 3 bytes is left out: 10 bytes give 2 words.
    const std::uint64_t words = m_length / 4;
    for (std::uint64_t i = 0; i < words; ++i) {
        std::uint32_t word;
        std::memcpy(&word, m_data + i * 4, sizeof word);
        sum ^= word;
    }
    return sum;
}
