#include "native/Stream.h"

#include <algorithm>
#include <cstring>

#include "native/Constants.h"

namespace native {

IStream::~IStream() {
    if (m_deleteOnRelease) {
        GlobalFree(m_block);
    }
}

ULONG IStream::Release() {
    const ULONG left = --m_references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT IStream::Read(void* buffer, ULONG count, ULONG* read) {
    const std::uint64_t size = GlobalSize(m_block);
    const std::uint64_t available = m_position < size ? size - m_position : 0;
    const auto n = static_cast<ULONG>(std::min<std::uint64_t>(count, available));
    if (n > 0) {
        const auto* bytes = static_cast<const unsigned char*>(GlobalLock(m_block));
        std::memcpy(buffer, bytes + m_position, n);
        GlobalUnlock(m_block);
        m_position += n;
    }
    if (read != nullptr) {
        *read = n;
    }
    return n == count ? S_OK : S_FALSE;
}

HRESULT IStream::Write(const void* buffer, ULONG count, ULONG* written) {
    if (written != nullptr) {
        *written = 0;
    }
    if (count == 0) {
        return S_OK;
    }
    const std::uint64_t end = m_position + count;
    // The block is always exactly as long as the stream: its size is the data's size.
    if (end > GlobalSize(m_block) && GlobalReAlloc(m_block, end, GMEM_ZEROINIT) == nullptr) {
        return E_OUTOFMEMORY;
    }
    auto* bytes = static_cast<unsigned char*>(GlobalLock(m_block));
    std::memcpy(bytes + m_position, buffer, count);
    GlobalUnlock(m_block);
    m_position = end;
    if (written != nullptr) {
        *written = count;
    }
    return S_OK;
}

HRESULT IStream::Seek(std::int64_t move, DWORD origin, std::uint64_t* position) {
    const std::int64_t base = origin == STREAM_SEEK_SET   ? 0
                              : origin == STREAM_SEEK_CUR ? static_cast<std::int64_t>(m_position)
                                                          : static_cast<std::int64_t>(GlobalSize(m_block));
    if (origin > STREAM_SEEK_END || base + move < 0) {
        return E_INVALIDARG;
    }
    m_position = static_cast<std::uint64_t>(base + move);
    if (position != nullptr) {
        *position = m_position;
    }
    return S_OK;
}

HRESULT CreateStreamOnHGlobal(HGLOBAL block, bool deleteOnRelease, IStream** stream) {
    if (stream == nullptr) {
        return E_INVALIDARG;
    }
    *stream = nullptr;
    if (block == nullptr) {
        block = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (block == nullptr) {
            return E_OUTOFMEMORY;
        }
    }
    *stream = new IStream(block, deleteOnRelease);
    return S_OK;
}

HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* block) {
    if (stream == nullptr || block == nullptr) {
        return E_INVALIDARG;
    }
    *block = stream->block();
    return S_OK;
}

}  // namespace native
