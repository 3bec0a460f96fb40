#pragma once
// omData: a reference-counted byte buffer for raw byte values (brush images and other blob columns).
//
// The object either borrows its bytes (owns false: the caller keeps the buffer alive and frees it) or
// owns them. Owned buffers come from the C heap (std::malloc) and are freed with std::free, so a buffer
// handed over through setData(..., true) must have been allocated with std::malloc.

#include <cstdint>

#include "Base/ReferenceCount.h"

class omData : public om::ReferenceCount {
public:
    // Takes the pointer without copying the bytes.
    omData(void* data = nullptr, std::uint64_t length = 0, bool owns = true);
    ~omData() override;
    omData(const omData&) = delete;
    omData& operator=(const omData&) = delete;

    std::uint8_t* data() const { return m_data; }
    std::uint64_t length() const { return m_length; }
    bool owns() const { return m_owns; }

    // Appends a copy of count bytes; the result is always an owned buffer (a borrowed one is copied,
    // never written). Nothing for null bytes or a count of 0. False, with the object unchanged, when
    // the memory for the new buffer cannot be had.
    bool append(const void* bytes, std::uint64_t count);
    // Frees an owned buffer and allocates count uninitialised bytes for the caller to fill; null (and
    // length 0) when the memory cannot be had.
    std::uint8_t* allocate(std::uint64_t count);
    // Frees an owned buffer, then takes the three values.
    void setData(void* data, std::uint64_t length, bool owns);
    // A new object holding its own copy of the bytes; null only when the copy cannot be allocated.
    om::RefPtr<omData> clone() const;
    // XOR of the whole 32-bit words of the data in the machine's byte order; trailing bytes ignored,
    // 0 below 4 bytes.
    std::uint32_t xorChecksum() const;

private:
    void freeOwned();

    std::uint8_t* m_data = nullptr;
    std::uint64_t m_length = 0;
    bool m_owns = true;
};
