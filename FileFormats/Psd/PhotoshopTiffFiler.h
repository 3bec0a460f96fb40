#pragma once
// omPhotoshopTiffFiler: the PSD library's reads and writes over the Photoshop data that a TIFF carries in
// two tags, the image resources (34377) and the document data (37724: "Adobe Photoshop Document Data
// Block", a zero byte and '8BIM' blocks, one of which, 'Layr', holds the layer records and channel data
// in the PSD layout). The PSD parser, importer and exporter work on it as on a PSD byte stream.
//
// Bytes pass through a window of 1 MiB, so memory stays bounded however large the data is. libtiff loads
// the two tags' bytes with the directory and writes them from memory, so an entry's offset counts from
// the start of its tag's bytes: a reading filer fetches from the bytes libtiff loaded (never past them,
// whatever an entry says), and a writing filer builds each tag's bytes for the writer to hand to libtiff.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "FileFormats/Psd/PsdFile.h"

typedef struct tiff TIFF;
class omDataStream;

// A TIFF directory entry: tag, type, count in bytes and the data's offset (here within the tag's bytes).
struct omTiffTagEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t offset = 0;
};

class omPhotoshopTiffFiler : public hlvn::libPSD::PSDFile {
public:
    static constexpr size_t kWindowSize = 1048576;

    // Reading the entry of an open TIFF; the header gives the document's channels, size and depth.
    // byteOrder 1: numbers are big-endian in the data.
    omPhotoshopTiffFiler(TIFF* tiff, const omTiffTagEntry& entry, const hlvn::libPSD::PSDHeaderRecord& header,
                         bool readOnly, int byteOrder);
    // Writing: the entry's bytes are built by the filer (writtenBlock).
    omPhotoshopTiffFiler(TIFF* tiff, const omTiffTagEntry& entry, bool readOnly, int byteOrder);
    // Over a data stream, without TIFF or entry: reads and writes stay inside the stream.
    omPhotoshopTiffFiler(omDataStream* stream, const hlvn::libPSD::PSDHeaderRecord& header, bool readOnly,
                         int byteOrder, bool ownsStream);
    ~omPhotoshopTiffFiler() override;

    // ---- entries ----------------------------------------------------------------------------------------
    // New handle, entry and byte order; the window goes (the position is the entry's start, unseeked).
    void attach(TIFF* tiff, const omTiffTagEntry& entry, int byteOrder);
    // The entry, positioned at its start with an empty window.
    void selectEntry(const omTiffTagEntry& entry);
    // As selectEntry, with a new window in the byte order.
    void resetEntry(const omTiffTagEntry& entry, int byteOrder);
    // Zeros without an entry.
    omTiffTagEntry currentEntry() const;
    // Writes the window back (a writing filer); false when that failed.
    bool finishWriting();
    // The bytes written for a tag (empty when none).
    const std::vector<uint8_t>& writtenBlock(uint16_t tag) const;

    // ---- the window -------------------------------------------------------------------------------------
    // The bytes from p (counted from the entry's start) into the window, after writing it back.
    bool loadWindow(int64_t p);
    bool flushWindow();
    void ensureReadable(size_t n);
    bool ensureWritable(size_t n);
    int64_t windowStart() const { return m_windowStart; }
    size_t windowLength() const;

    // ---- the library's operations ---------------------------------------------------------------------------
    bool readHeader() override { return true; }
    bool readColorModeData() override { return true; }
    bool seek(int64_t offset, int origin) override;
    int64_t tell() override;
    int64_t fileSize() override;
    bool atEnd() override;
    bool isEmbedded() override { return true; }
    bool readShort(int16_t& value) override;
    bool readUShort(uint16_t& value) override;
    bool readUInt(uint32_t& value) override;
    bool readInt(int32_t& value) override;
    bool readBytes(void* buffer, size_t count) override;
    bool readByte(uint8_t& value) override;
    bool readChar(char& value) override;
    void swapUnits16(void* buffer, size_t bytes) override;
    bool writeShort(int16_t value) override;
    bool writeUShort(uint16_t value) override;
    bool writeUInt(uint32_t value) override;
    bool writeInt(int32_t value) override;
    bool writeByte(uint8_t value) override;
    bool writeChar(char value) override;
    bool writeBytes(const void* buffer, size_t count) override;
    // Writes nothing; 1.
    int32_t writePascalString(const char* text, int32_t alignment) override;

private:
    omDataStream& window();
    void dropWindow();
    // The end of the entry's data as far as it goes: a writing filer's window may reach past the count.
    int64_t extent();
    // The bytes of the entry's tag that the window fetches from.
    bool source(const uint8_t*& bytes, uint64_t& size);
    bool readValue(void* value, size_t n);
    bool writeValue(const void* value, size_t n, bool swap);

    TIFF* m_tiff = nullptr;
    std::optional<omTiffTagEntry> m_entry;
    int64_t m_windowStart = 0;
    omDataStream* m_window = nullptr;
    int m_byteOrder = 1;
    bool m_readOnly = true;
    bool m_ownsWindow = true;
    std::map<uint16_t, std::vector<uint8_t>> m_written;
};
