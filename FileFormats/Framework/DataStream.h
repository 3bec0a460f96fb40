#pragma once
// omDataStream: a growable byte buffer with a cursor, for building and parsing blocks of bytes in memory
// (the Photoshop data blocks that a TIFF carries in its tags). It reads and writes 8-, 16- and 32-bit
// values, byte-reversed when the stream is swapped (on this little-endian program a swapped stream is
// big-endian, the byte order of Photoshop data).
//
// A read past the end of the data and a failed allocation throw an omUtil::Error whose message names
// the operation ("omDataStream::readInt32, Out of range!"); a failed read leaves the stream unchanged.
// Sizes are 64-bit and the lengths of a read are compared without overflow: the lengths come from
// outside files.

#include <cstddef>
#include <cstdint>

class omDataStream {
public:
    // Growth stops here: the blocks this stream holds live in 32-bit TIFF tags.
    static constexpr size_t kMaxCapacity = size_t(1) << 32;

    // Allocates capacity bytes (none for 0); position and size 0.
    omDataStream(size_t capacity, bool byteSwapped, bool ownsBuffer);
    ~omDataStream();
    omDataStream(const omDataStream&) = delete;
    omDataStream& operator=(const omDataStream&) = delete;

    size_t capacity() const { return m_capacity; }
    uint8_t* buffer() const { return m_buffer; }
    size_t size() const { return m_size; }
    size_t position() const { return m_position; }
    bool isByteSwapped() const { return m_byteSwapped; }

    // Sets the valid data and the cursor, as given (to start parsing a block copied into the buffer);
    // both are held to the capacity.
    omDataStream& setWindow(size_t size, size_t position);
    // Moves the cursor when the new position is at most the size; otherwise it stays.
    omDataStream& seek(size_t position);

    omDataStream& readBuffer(void* destination, size_t n);
    omDataStream& readByte(uint8_t& out);
    omDataStream& readChar(char& out);
    omDataStream& readShort(int16_t& out);
    omDataStream& readUShort(uint16_t& out);
    omDataStream& readInt32(int32_t& out);
    omDataStream& readUInt32(uint32_t& out);

    omDataStream& writeBuffer(const void* source, size_t n);
    omDataStream& writeByte(uint8_t value);
    omDataStream& writeChar(char value);
    omDataStream& writeShort(int16_t value);
    omDataStream& writeUShort(uint16_t value);
    omDataStream& writeInt32(int32_t value);
    omDataStream& writeUInt32(uint32_t value);

private:
    void read(void* destination, size_t n, bool swap, const char* message);
    void write(const void* source, size_t n, bool swap);
    void reserve(size_t n);

    size_t m_capacity = 0;
    size_t m_position = 0;
    size_t m_size = 0;
    bool m_byteSwapped = false;
    bool m_ownsBuffer = true;
    uint8_t* m_buffer = nullptr;
};
