#pragma once
// The program's own library of Photoshop documents (PSD version 1, big-endian): one PSDFile is one open
// file, parsed into memory on opening (header, colour mode data, image resources, layer and mask
// information) with the channel codecs that decode a layer's channels and the merged image.
//
// The primitive reads and writes are virtual: the PSD exporter writes every byte of a document through
// them, and the Photoshop TIFF filer (PhotoshopTiffFiler.h) overrides them so that the same parsing and
// writing runs on the Photoshop layer data that a TIFF keeps in its tags.
//
// The file is outside input. Every length, count and rectangle is checked against the bytes the file
// still holds (in 64 bits) before anything is read or allocated for it; a file that fails a check is
// refused with an error code and a short reason (failureText).

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/String.h"

namespace hlvn::libPSD {

// A four-character code as the 32-bit number it is stored as.
constexpr uint32_t fourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

// Error codes kept in the object.
enum : int32_t {
    kErrorNone = 0,
    kErrorCounterOverflow = 1,
    kErrorOutOfMemory = 2,
    kErrorCannotOpen = 3,
    kErrorNotPsd = 5,
    kErrorUnreadable = 6,
    kErrorNoObject = 8,
};

// The format's own limits, and the bound on layer positions (the image library's arithmetic is 32-bit).
constexpr int64_t kMaxSide = 30000;
constexpr int64_t kMaxArea = 100000000;
constexpr int64_t kMaxChannels = 56;
constexpr int64_t kMaxCoordinate = int64_t(1) << 24;
// The most a compressed byte can stand for (deflate; PackBits is 64 to 1): no buffer is made larger
// than this times the compressed bytes that are to fill it.
constexpr int64_t kMaxExpansion = 1032;

// Blend numbers of PSDLayerRecord::blendModeNumber beyond the table.
constexpr int32_t kBlendPassThrough = 0xFFFF;
constexpr int32_t kBlendUnknown = 0x10000;

struct PSDResolutionInfo {
    uint32_t horizontal = 0x10000;  // 16.16 fixed point, pixels per inch
    uint16_t horizontalUnit = 1;    // 1 pixels per inch, 2 pixels per centimetre
    uint16_t widthUnit = 1;
    uint32_t vertical = 0x10000;
    uint16_t verticalUnit = 1;
    uint16_t heightUnit = 1;

    // In pixels per unit of display: the fixed value / 65536, / 2.54 more for unit 2.
    float horizontalResolution() const;
    float verticalResolution() const;
};

struct PSDResource {
    uint32_t signature = 0;
    uint16_t id = 0;
    std::string name;
    uint32_t length = 0;  // rounded up to even when read
    std::vector<uint8_t> data;
};

struct PSDAdditionalInfo {
    uint32_t signature = 0;
    uint32_t key = 0;
    uint32_t length = 0;  // rounded up to even when read inside a layer record
    std::vector<uint8_t> data;
};

struct PSDChannelInfo {
    int16_t id = 0;       // -1 transparency, 0 1 2 colour, -2 user mask
    uint32_t length = 0;  // including the 2-byte compression field
};

struct PSDLayerMask {
    uint32_t length = 0;
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    uint8_t defaultColor = 0;
    uint8_t flags = 0;
    uint8_t realFlags = 0;
    uint8_t realUserMaskBackground = 0;
    int32_t realTop = 0, realLeft = 0, realBottom = 0, realRight = 0;
};

struct PSDBlendingRanges {
    uint32_t length = 0;
    uint32_t compositeSource = 0x0000FFFF;
    uint32_t compositeDestination = 0x0000FFFF;
    std::vector<uint32_t> channelRanges;  // source, destination, source, ...
};

struct PSDLayerRecord {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    int32_t width = 0, height = 0, pixelCount = 0;
    std::vector<PSDChannelInfo> channels;
    uint32_t blendSignature = fourCC("8BIM");
    uint32_t blendKey = fourCC("norm");
    uint8_t opacity = 255;
    uint8_t clipping = 0;
    uint8_t flags = 0x28;  // bit 0 transparency protected, bit 1 hidden
    uint8_t filler = 0;
    uint32_t extraDataLength = 0;
    PSDLayerMask mask;
    PSDBlendingRanges blendingRanges;
    omString::IString name;  // the Pascal name, replaced by the Unicode name when there is one
    std::vector<PSDAdditionalInfo> additionalInfo;
    uint32_t sectionType = 0;  // 0 other, 1 open folder, 2 closed folder, 3 bounding section divider
    uint32_t sectionSignature = fourCC("8BIM");
    uint32_t sectionKey = fourCC("norm");
    uint32_t layerId = 0;
    uint8_t colorLabel = 0;
    bool locked = false;
    bool transparencyLocked = false;

    // The library's blend number of the key (that of the section divider for an open or closed folder).
    int32_t blendModeNumber() const;
};

struct PSDVersionInfo {
    uint32_t version = 0;
    bool hasRealMergedData = false;
    std::u16string writerName;  // the units as stored, with their count
    std::u16string readerName;
    uint32_t fileVersion = 0;
};

// The header fields of a document whose header is not read from the data (a Photoshop TIFF's).
struct PSDHeaderRecord {
    uint16_t channels = 0;
    uint32_t rows = 0;
    uint32_t columns = 0;
    uint16_t depth = 0;
};

struct PSDDocumentInfo {
    std::optional<PSDResolutionInfo> resolution;
    std::vector<uint8_t> colorModeData;
    std::optional<uint16_t> layerState;
    uint32_t signature = 0;
    uint16_t version = 0;
    uint8_t reserved[6] = {};
    uint16_t channels = 0;
    uint32_t rows = 0;
    uint32_t columns = 0;
    uint16_t depth = 0;
    uint16_t colorMode = 0;
    PSDVersionInfo versionInfo;
    int32_t layerCount = 0;
    std::vector<PSDResource> otherResources;

    // 0 without a resolution record.
    float horizontalResolution() const;
    float verticalResolution() const;
    // The layer state's target layer (0 the bottom-most), 0 when absent.
    int32_t targetLayer() const;
    // The writer named in the version info starts with this product's name.
    bool isOwnFile() const;
};

class PSDFile {
public:
    // An object without a file (a subclass supplies the bytes).
    PSDFile();
    PSDFile(std::FILE* file, bool ownsFile);
    PSDFile(const PSDFile&) = delete;
    PSDFile& operator=(const PSDFile&) = delete;

    // ---- virtual operations, in slot order -----------------------------------------------------------
    virtual ~PSDFile();
    virtual bool readHeader();
    virtual bool readColorModeData();
    virtual bool readImageResources();
    virtual bool readLayerAndMaskInfo();
    virtual bool readLayerInfo();
    // Origin 0 from the start, 1 from the current position, 2 from the end.
    virtual bool seek(int64_t offset, int origin);
    virtual int64_t tell();
    // The position just past the last byte (the file's size), in tell's terms.
    virtual int64_t fileSize();
    virtual bool atEnd();
    // True for layer data kept inside another container: no file header and no outer section lengths.
    virtual bool isEmbedded();
    virtual bool readShort(int16_t& value);
    virtual bool readUShort(uint16_t& value);
    virtual bool readUInt(uint32_t& value);
    virtual bool readInt(int32_t& value);
    virtual bool readBytes(void* buffer, size_t count);
    virtual bool readByte(uint8_t& value);
    virtual bool readChar(char& value);
    // The big-endian 16-bit units of the buffer (length in bytes) into host order, in place.
    virtual void swapUnits16(void* buffer, size_t bytes);
    virtual bool writeShort(int16_t value);
    virtual bool writeUShort(uint16_t value);
    virtual bool writeUInt(uint32_t value);
    virtual bool writeInt(int32_t value);
    virtual bool writeByte(uint8_t value);
    virtual bool writeChar(char value);
    virtual bool writeBytes(const void* buffer, size_t count);
    // The text cut to 255 bytes and padded with blanks until its length plus one is a multiple of
    // alignment, as a length byte and the bytes; the bytes written.
    virtual int32_t writePascalString(const char* text, int32_t alignment);
    // Two zero 32-bit placeholders (layer and mask length, layer info length), their positions kept,
    // and the layer count.
    virtual bool beginLayerSection(uint16_t layerCount);

    // ---- state ----------------------------------------------------------------------------------------
    int32_t errorCode() const { return m_error; }
    // Why the first failure happened ("" when nothing failed).
    const char* failureText() const { return m_failure; }
    // Keeps the first code and reason; later failures do not replace them.
    void fail(int32_t code, const char* reason);
    // A write of this object failed (sticky).
    bool writeFailed() const { return m_writeFailed; }
    std::FILE* file() const { return m_file; }
    bool ownsFile() const { return m_ownsFile; }
    // Closes the file when owned; false when it or an earlier write failed.
    bool closeStream();

    PSDDocumentInfo& documentInfo() { return m_info; }
    const PSDDocumentInfo& documentInfo() const { return m_info; }
    void setDocumentInfo(const PSDDocumentInfo& info) { m_info = info; }
    void setImageResourcesLength(int32_t length) { m_imageResourcesLength = length; }
    int32_t imageResourcesLength() const { return m_imageResourcesLength; }
    uint32_t layerAndMaskLength() const { return m_layerAndMaskLength; }
    uint32_t layerInfoLength() const { return m_layerInfoLength; }
    size_t layerRecordCount() const { return m_layers.size(); }
    PSDLayerRecord* layerRecord(size_t index) const {
        return index < m_layers.size() ? m_layers[index].get() : nullptr;
    }
    int64_t channelDataPosition() const { return m_channelDataPosition; }
    // Where the channel data of the layer at index starts, counted from channelDataPosition: the sum of
    // the channel lengths of the layers before it, summed once for all layers as they were read.
    int64_t layerChannelDataOffset(size_t index) const;
    int64_t channelDataEnd() const { return m_channelDataEnd; }
    int64_t mergedImagePosition() const { return m_mergedImagePosition; }
    const std::vector<uint8_t>& globalLayerMask() const { return m_globalLayerMask; }
    const std::vector<PSDAdditionalInfo>& globalAdditionalInfo() const { return m_globalAdditionalInfo; }
    // The placeholders of beginLayerSection.
    int64_t layerSectionPosition(int index) const { return m_sectionPositions[index & 1]; }
    // The bytes between the position and the end (0 when the position is past it).
    int64_t bytesLeft();

protected:
    friend PSDFile* openFile(int fileDescriptor, const char* path, bool forWriting);

    bool readLayerRecord(PSDLayerRecord& record);
    bool readAdditionalLayerInfo(PSDLayerRecord& record, int64_t end);
    bool readGlobalLayerMask();
    bool readGlobalAdditionalInfo(int64_t sectionEnd);
    bool readFixed(void* buffer, size_t count);
    bool writeFixed(const void* buffer, size_t count);

    int32_t m_error = kErrorNone;
    const char* m_failure = "";
    std::FILE* m_file = nullptr;
    bool m_ownsFile = true;
    bool m_writeFailed = false;
    int64_t m_cachedSize = -1;
    PSDDocumentInfo m_info;
    int32_t m_imageResourcesLength = 0;
    uint32_t m_layerAndMaskLength = 0;
    uint32_t m_layerInfoLength = 0;
    std::vector<std::unique_ptr<PSDLayerRecord>> m_layers;
    mutable std::vector<int64_t> m_layerDataOffsets;  // one more than there are layers; made on first use
    int64_t m_channelDataPosition = 0;
    int64_t m_channelDataEnd = 0;
    int64_t m_afterGlobalMaskPosition = 0;
    std::vector<uint8_t> m_globalLayerMask;
    std::vector<PSDAdditionalInfo> m_globalAdditionalInfo;
    int64_t m_mergedImagePosition = 0;
    int64_t m_sectionPositions[2] = {0, 0};
};

// ---- library functions (each tolerates a null object) -------------------------------------------------

// Opens a file for reading (parsed at once: header, colour mode data, image resources, layer and mask
// information, stopping at the first failure) or creates it for writing. With a descriptor other than
// -1 the file is read through a duplicate of that descriptor, from its start. The object comes back
// even when an error is set (callers close it in every case); none only when it cannot be allocated.
PSDFile* openFile(int fileDescriptor, const char* path, bool forWriting);
// Closes the file when owned and deletes the object; false when a write or the close failed.
bool closeFile(PSDFile* psd);
int32_t errorCode(const PSDFile* psd);
const PSDDocumentInfo* documentInfo(const PSDFile* psd);
const PSDLayerRecord* layerAt(const PSDFile* psd, int32_t index);

// ---- channel data (PsdChannels.cpp) ----------------------------------------------------------------------

// What one channel read gave: the bytes decoded into the destination (a damaged channel can decode fewer
// than its layer holds and still succeed), and whether its compression was one this library does not know.
struct LayerChannelRead {
    size_t produced = 0;
    bool unknownMethod = false;
};

// One layer channel's samples, row by row from the top, into the destination (zero-filled first).
bool readLayerChannel(PSDFile* psd, int32_t layerIndex, int32_t channelPosition, uint8_t* destination,
                      size_t destinationLength, LayerChannelRead* read = nullptr);
// The first `channels` planes of the merged image (planar, top row first) into the destination.
bool readMergedImage(PSDFile* psd, int32_t channels, int32_t width, int32_t rows, uint8_t* destination,
                     size_t destinationLength);
// PackBits: the bytes produced, 0 when the destination would overflow or the source ends inside a run.
size_t decodePackBits(const uint8_t* source, size_t sourceCount, uint8_t* destination, size_t destinationLength);
// One row as PackBits (always an even count); -1 when the capacity would be exceeded.
int64_t encodePackBits(const uint8_t* row, size_t rowLength, uint8_t* destination, size_t capacity);
// Zip channel data, exactly `count` bytes at most; 16-bit samples end in host order.
bool inflateChannel(const uint8_t* source, size_t sourceCount, uint8_t* destination, size_t count, bool sixteenBit,
                    size_t* decoded = nullptr);
// Zip with prediction: each sample of a row after the first gets the one before it added.
bool inflatePredictedChannel(const uint8_t* source, size_t sourceCount, uint8_t* destination, size_t count,
                             int32_t samplesPerRow, int32_t rows, bool sixteenBit, size_t* decoded = nullptr);

}  // namespace hlvn::libPSD
