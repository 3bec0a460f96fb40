#pragma once
// Byte streams over movable memory blocks, the form in which encoders write and decoders read pictures
// held in memory. Reference-counted; the last Release frees the block only when the stream was made
// with deleteOnRelease.

#include <cstdint>

#include "native/GlobalMemory.h"
#include "native/Types.h"

namespace native {

inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

class IStream {
public:
    IStream(HGLOBAL block, bool deleteOnRelease) : m_block(block), m_deleteOnRelease(deleteOnRelease) {}
    IStream(const IStream&) = delete;
    IStream& operator=(const IStream&) = delete;

    ULONG AddRef() { return ++m_references; }
    ULONG Release();
    // Reads up to count bytes from the position; S_FALSE when fewer were available.
    HRESULT Read(void* buffer, ULONG count, ULONG* read);
    // Writes at the position, growing the block as needed.
    HRESULT Write(const void* buffer, ULONG count, ULONG* written);
    HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* position);
    // The stream's size (the block's size).
    std::uint64_t size() const { return GlobalSize(m_block); }
    HGLOBAL block() const { return m_block; }

private:
    ~IStream();

    HGLOBAL m_block;
    bool m_deleteOnRelease;
    std::uint64_t m_position = 0;
    ULONG m_references = 1;
};

// A stream over the block, or over a new empty block when block is null. The stream starts at
// position 0 with one reference.
HRESULT CreateStreamOnHGlobal(HGLOBAL block, bool deleteOnRelease, IStream** stream);
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* block);

}  // namespace native
