/*
 * Funnels the typed reads and writes through two private routines that own the cursor: a read is
 * checked against the size before it copies, while a write first makes room and then raises the
 * size if the cursor passed it. To parse a block, fill buffer() and then call setWindow, because
 * the size starts at 0 and until then there is nothing to read. A write may move the block, so a
 * pointer taken from buffer() should be fetched again afterwards.
 */
#include "FileFormats/Framework/DataStream.h"

#include <algorithm>
#include <cstring>

#include "Base/MemoryHooks.h"
#include "Base/Utility/Error.h"

omDataStream::omDataStream(size_t capacity, bool byteSwapped, bool ownsBuffer)
    : m_byteSwapped(byteSwapped), m_ownsBuffer(ownsBuffer) {
    // A capacity over the limit, or a failed allocation, does not throw: the stream starts with no
    // buffer and capacity 0, and the first write allocates through reserve.
    if (capacity > 0 && capacity <= kMaxCapacity) {
        m_buffer = static_cast<uint8_t*>(omMalloc(capacity));
        m_capacity = m_buffer != nullptr ? capacity : 0;
    }
}

omDataStream::~omDataStream() {
    // With ownsBuffer false the block outlives the stream, and whoever took buffer() must release
    // it.
    if (m_ownsBuffer && m_buffer != nullptr) {
        omFree(m_buffer);
    }
}

omDataStream& omDataStream::setWindow(size_t size, size_t position) {
    // The two values are clamped separately, so the position can end up beyond the size, as with
    // size 10 and position 50 in a capacity of 100. The first test in read catches that before its
    // subtraction could wrap.
    m_size = std::min(size, m_capacity);
    m_position = std::min(position, m_capacity);
    return *this;
}

omDataStream& omDataStream::seek(size_t position) {
    if (position <= m_size) {
        m_position = position;
    }
    return *this;
}

void omDataStream::read(void* destination, size_t n, bool swap, const char* message) {
    // Written so that a huge n cannot wrap around: position never exceeds size.
    if (m_position > m_size || n > m_size - m_position) {
        throw omUtil::Error(0, message);
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    // The buffer may be null when nothing was allocated, and memcpy must not be given a null
    // pointer even for 0 bytes.
    if (n > 0) {
        std::memcpy(out, m_buffer + m_position, n);
    }
    // The reversal is done in the destination, so the buffer keeps its bytes and can be read again
    // after a seek.
    if (swap && m_byteSwapped) {
        std::reverse(out, out + n);
    }
    m_position += n;
}

void omDataStream::reserve(size_t n) {
    // The first test also guards the second: with n at most kMaxCapacity the subtraction cannot
    // wrap.
    if (n > kMaxCapacity || m_position > kMaxCapacity - n) {
        throw omUtil::Error(0, "omDataStream::readInt32, Out of memory!");
    }
    const size_t need = m_position + n;
    if (need <= m_capacity && m_buffer != nullptr) {
        return;
    }
    size_t capacity = m_capacity;
    // Doubling keeps the number of reallocations low: an empty stream that needs 5000 bytes goes
    // to 4096 and then 8192.
    while (capacity < need) {
        capacity = capacity == 0 ? 4096 : capacity * 2;
    }
    // Doubling can overshoot the limit, for example from 3 GiB to 6 GiB, which is cut to 4 GiB.
    // That still suffices, because need was checked against the limit above.
    capacity = std::min(capacity, kMaxCapacity);
    void* grown = omRealloc(m_buffer, capacity);
    // After a failed growth the contents are given up and the stream returns to its empty state,
    // so no stale size or cursor refers to the freed block.
    if (grown == nullptr) {
        omFree(m_buffer);
        m_buffer = nullptr;
        m_capacity = 0;
        m_size = 0;
        m_position = 0;
        throw omUtil::Error(0, "omDataStream::readInt32, Out of memory!");
    }
    m_buffer = static_cast<uint8_t*>(grown);
    m_capacity = capacity;
}

void omDataStream::write(const void* source, size_t n, bool swap) {
    reserve(n);
    if (n > 0) {
        std::memcpy(m_buffer + m_position, source, n);
        if (swap && m_byteSwapped) {
            std::reverse(m_buffer + m_position, m_buffer + m_position + n);
        }
    }
    m_position += n;
    // Writing inside existing data overwrites it and keeps the size: with size 20 and the cursor
    // at 4, a 32-bit write moves the cursor to 8 and the size stays 20.
    m_size = std::max(m_size, m_position);
}

omDataStream& omDataStream::readBuffer(void* destination, size_t n) {
    read(destination, n, false, "omDataStream::readBuffer, Out of range!");
    return *this;
}

omDataStream& omDataStream::readByte(uint8_t& out) {
    read(&out, 1, false, "omDataStream::readByte, Out of range!");
    return *this;
}

omDataStream& omDataStream::readChar(char& out) {
    read(&out, 1, false, "omDataStream::readChar, Out of range!");
    return *this;
}

omDataStream& omDataStream::readShort(int16_t& out) {
    read(&out, 2, true, "omDataStream::readShort, Out of range!");
    return *this;
}

omDataStream& omDataStream::readUShort(uint16_t& out) {
    read(&out, 2, true, "omDataStream::readUShort, Out of range!");
    return *this;
}

omDataStream& omDataStream::readInt32(int32_t& out) {
    read(&out, 4, true, "omDataStream::readInt32, Out of range!");
    return *this;
}

omDataStream& omDataStream::readUInt32(uint32_t& out) {
    read(&out, 4, true, "omDataStream::readUInt32, Out of range!");
    return *this;
}

omDataStream& omDataStream::writeBuffer(const void* source, size_t n) {
    write(source, n, false);
    return *this;
}

omDataStream& omDataStream::writeByte(uint8_t value) {
    write(&value, 1, false);
    return *this;
}

omDataStream& omDataStream::writeChar(char value) {
    write(&value, 1, false);
    return *this;
}

omDataStream& omDataStream::writeShort(int16_t value) {
    write(&value, 2, true);
    return *this;
}

omDataStream& omDataStream::writeUShort(uint16_t value) {
    write(&value, 2, true);
    return *this;
}

omDataStream& omDataStream::writeInt32(int32_t value) {
    write(&value, 4, true);
    return *this;
}

omDataStream& omDataStream::writeUInt32(uint32_t value) {
    write(&value, 4, true);
    return *this;
}
