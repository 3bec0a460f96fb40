// The PSD file library: opening, the primitive reads and writes over C standard I/O, and the parsing of
// the header, the colour mode data, the image resources and the layer and mask information.

#include "FileFormats/Psd/PsdFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace hlvn::libPSD {

namespace {

// The tags are compared with numbers from readUInt, which puts the first byte read into the top
// bits, so a tag only matches when its characters are packed in that same order.
constexpr uint32_t k8BPS = fourCC("8BPS");
constexpr uint32_t k8BIM = fourCC("8BIM");
constexpr uint32_t kLr16 = fourCC("Lr16");
constexpr uint32_t kLr32 = fourCC("Lr32");
// The smallest layer record: rectangle, channel count, blend signature, four bytes, extra length.
constexpr int64_t kMinRecordBytes = 30;

struct BlendKey {
    uint32_t key;
    int32_t number;
};
// Keys of three letters are filled up with a space, and the space takes part in the comparison. A
// key that is missing here makes blendModeNumber return kBlendUnknown.
constexpr BlendKey kBlendKeys[] = {
    {fourCC("norm"), 0},  {fourCC("mul "), 1},  {fourCC("dark"), 2},  {fourCC("diff"), 3},  {fourCC("smud"), 4},
    {fourCC("hLit"), 5},  {fourCC("div "), 6},  {fourCC("lite"), 7},  {fourCC("scrn"), 8},  {fourCC("idiv"), 9},
    {fourCC("over"), 10}, {fourCC("hue "), 11}, {fourCC("sat "), 12}, {fourCC("lum "), 13}, {fourCC("colr"), 14},
    {fourCC("diss"), 15}, {fourCC("sLit"), 16}, {fourCC("lddg"), 17}, {fourCC("vLit"), 18}, {fourCC("lbrn"), 19},
    {fourCC("lLit"), 20}, {fourCC("pLit"), 21}, {fourCC("hMix"), 22}, {fourCC("pass"), kBlendPassThrough},
};

// An odd length gains one byte and an even one stays: 5 becomes 6, 6 stays 6.
uint32_t roundUpEven(uint32_t length) {
    return length + (length & 1u);
}

// 8-bit text as the locale takes it (UTF-8 here); bytes that are no UTF-8 are read as Latin-1.
omString::IString eightBitText(const std::string& bytes) {
    bool exact = true;
    omString::IString text(bytes.c_str(), omString::kUTF8Encoding, &exact);
    if (exact) {
        return text;
    }
    // Copying from char sign-extends where char is signed, so byte 0xE9 may arrive as 0xFFE9. The
    // cast through uint8_t in the loop brings it back to 0x00E9, which is its Latin-1 code.
    std::u16string units(bytes.begin(), bytes.end());
    for (char16_t& unit : units) {
        unit = char16_t(uint8_t(unit));
    }
    return omString::IString(units.c_str(), unsigned(units.size()));
}

}  // namespace

// ---- records -------------------------------------------------------------------------------------------

float PSDResolutionInfo::horizontalResolution() const {
    // The stored number is 16.16 fixed point: 0x00480000 / 65536 gives 72. With unit 2 the result
    // is divided by 2.54, so the same number gives about 28.35.
    const float value = float(horizontal) / 65536.0f;
    return horizontalUnit == 2 ? value / 2.54f : value;
}

float PSDResolutionInfo::verticalResolution() const {
    const float value = float(vertical) / 65536.0f;
    return verticalUnit == 2 ? value / 2.54f : value;
}

// Without a resolution resource of at least 16 bytes there is no record, and the answer is 0;
// callers that divide by it must check first.
float PSDDocumentInfo::horizontalResolution() const {
    return resolution ? resolution->horizontalResolution() : 0.0f;
}

float PSDDocumentInfo::verticalResolution() const {
    return resolution ? resolution->verticalResolution() : 0.0f;
}

// A missing layer state and a stored state of 0 both give 0 here; look at layerState itself to
// tell them apart.
int32_t PSDDocumentInfo::targetLayer() const {
    return layerState ? int32_t(*layerState) : 0;
}

bool PSDDocumentInfo::isOwnFile() const {
    const std::u16string& writer = versionInfo.writerName;
    // rfind with position 0 can only match at the very start, so this is a prefix test that does
    // not search the rest of the name. The comparison is case-sensitive, hence the two spellings.
    return !writer.empty() && (writer.rfind(u"QuillStead", 0) == 0 || writer.rfind(u"Quillstead", 0) == 0);
}

int32_t PSDLayerRecord::blendModeNumber() const {
    // For section types 1 and 2 the key of the section block counts. readLayerRecord first sets
    // sectionKey to the layer's own blend key, so a section block that carries no key still gives
    // a usable answer.
    const uint32_t key = sectionType == 1 || sectionType == 2 ? sectionKey : blendKey;
    for (const BlendKey& entry : kBlendKeys) {
        if (entry.key == key) {
            return entry.number;
        }
    }
    return kBlendUnknown;
}

// ---- the object ----------------------------------------------------------------------------------------

PSDFile::PSDFile() = default;

// With ownsFile false the stream stays the caller's: closeStream lets go of it without flushing or
// closing it.
PSDFile::PSDFile(std::FILE* file, bool ownsFile) : m_file(file), m_ownsFile(ownsFile) {}

// The result of closing is lost here. Whoever must know whether the written bytes arrived goes
// through closeFile, which asks closeStream before deleting.
PSDFile::~PSDFile() {
    closeStream();
}

void PSDFile::fail(int32_t code, const char* reason) {
    // The first failure wins. Inner readers give the exact reason, and the general ones that
    // readLayerInfo and openFile add on the way out change nothing then; they only count when a
    // read failed without a reason.
    if (m_error == kErrorNone) {
        m_error = code;
        m_failure = reason != nullptr ? reason : "";
    }
}

bool PSDFile::closeStream() {
    bool ok = !m_writeFailed;
    if (m_file != nullptr && m_ownsFile) {
        // The call stands before "&& ok" so that it runs even after an earlier failure; the other
        // way round, a failed write would leave the stream unclosed.
        ok = std::fflush(m_file) == 0 && ok;
        ok = std::fclose(m_file) == 0 && ok;
    }
    // Clearing the pointer lets the destructor call this again after closeFile without closing the
    // stream twice.
    m_file = nullptr;
    return ok;
}

int64_t PSDFile::layerChannelDataOffset(size_t index) const {
    // The records do not change once read; a different count (records added for a write) sums anew.
    if (m_layerDataOffsets.size() != m_layers.size() + 1) {
        // Running sums with one entry more than there are layers: layers with 100 and 250 bytes of
        // channel data give 0, 100, 350. The offsets count from the start of the channel data, not
        // from the start of the file.
        m_layerDataOffsets.assign(1, 0);
        for (const std::unique_ptr<PSDLayerRecord>& record : m_layers) {
            int64_t length = 0;
            for (const PSDChannelInfo& channel : record->channels) {
                length += channel.length;
            }
            m_layerDataOffsets.push_back(m_layerDataOffsets.back() + length);
        }
    }
    // An index past the last layer gives the last entry, which is the total length of the channel
    // data.
    return m_layerDataOffsets[std::min(index, m_layers.size())];
}

int64_t PSDFile::bytesLeft() {
    const int64_t left = fileSize() - tell();
    // A seek may go past the end of the file, which would make the difference negative; callers
    // can compare lengths with the result without that case.
    return left > 0 ? left : 0;
}

// ---- primitive operations over C standard I/O ---------------------------------------------------------

bool PSDFile::seek(int64_t offset, int origin) {
    if (m_file == nullptr) {
        return false;
    }
    // Origin 1 is the current position and 2 the end; every other number means the start. Success
    // does not prove that there is data at the new position, since seeking past the end is
    // allowed.
    const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    return fseeko(m_file, off_t(offset), whence) == 0;
}

int64_t PSDFile::tell() {
    return m_file != nullptr ? int64_t(ftello(m_file)) : 0;
}

int64_t PSDFile::fileSize() {
    // A size of 0 or more was measured once by openFile for reading; a negative one means that the
    // size must be asked for on each call. If openFile could not measure the file it stores 0, and
    // the length checks then find no bytes left.
    if (m_cachedSize >= 0) {
        return m_cachedSize;
    }
    if (m_file == nullptr) {
        return 0;
    }
    // A file opened for writing grows: measure it afresh (the written bytes reach the size first).
    std::fflush(m_file);
    struct stat status {};
    return fstat(fileno(m_file), &status) == 0 ? int64_t(status.st_size) : 0;
}

bool PSDFile::atEnd() {
    return tell() >= fileSize();
}

bool PSDFile::isEmbedded() {
    // False means that the sections carry their own lengths: readImageResources reads its length
    // from the stream, and readLayerAndMaskInfo expects a second length, that of the layer
    // information, inside the section.
    return false;
}

bool PSDFile::readFixed(void* buffer, size_t count) {
    // All or nothing for the caller: a short read is a failure, although the stream has already
    // moved over the bytes that were there.
    return m_file != nullptr && std::fread(buffer, 1, count, m_file) == count;
}

bool PSDFile::readShort(int16_t& value) {
    uint16_t raw = 0;
    const bool ok = readUShort(raw);
    // Going through the unsigned value keeps the bit pattern, so 0xFFFE becomes -2.
    value = int16_t(raw);
    return ok;
}

bool PSDFile::readUShort(uint16_t& value) {
    uint8_t b[2];
    if (!readFixed(b, 2)) {
        value = 0;
        return false;
    }
    // Numbers are stored with the high byte first, whatever the machine uses: bytes 0x01 0x2C give
    // 300.
    value = uint16_t(b[0] << 8 | b[1]);
    return true;
}

bool PSDFile::readUInt(uint32_t& value) {
    uint8_t b[4];
    if (!readFixed(b, 4)) {
        value = 0;
        return false;
    }
    // Each byte is widened before the shift; as a plain int, a first byte of 0x80 or more would be
    // shifted into the sign bit.
    value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
    return true;
}

bool PSDFile::readInt(int32_t& value) {
    uint32_t raw = 0;
    const bool ok = readUInt(raw);
    value = int32_t(raw);
    return ok;
}

bool PSDFile::readBytes(void* buffer, size_t count) {
    // Zero bytes succeed without touching the stream or the buffer, so an empty vector, whose
    // data() may be null, can be passed.
    return count == 0 || readFixed(buffer, count);
}

bool PSDFile::readByte(uint8_t& value) {
    if (!readFixed(&value, 1)) {
        value = 0;
        return false;
    }
    return true;
}

bool PSDFile::readChar(char& value) {
    if (!readFixed(&value, 1)) {
        value = 0;
        return false;
    }
    return true;
}

void PSDFile::swapUnits16(void* buffer, size_t bytes) {
    uint8_t* b = static_cast<uint8_t*>(buffer);
    // Turns two-byte units read raw from the file into the order of a little-endian machine. The
    // bound k + 1 < bytes leaves a single last byte of an odd length alone.
    for (size_t k = 0; k + 1 < bytes; k += 2) {
        std::swap(b[k], b[k + 1]);
    }
}

bool PSDFile::writeFixed(const void* buffer, size_t count) {
    if (m_file == nullptr || std::fwrite(buffer, 1, count, m_file) != count) {
        // The flag is never cleared in these functions, so a caller may ignore single results, as
        // writePascalString does, and closeStream still reports the failure.
        m_writeFailed = true;
        return false;
    }
    return true;
}

bool PSDFile::writeShort(int16_t value) {
    return writeUShort(uint16_t(value));
}

bool PSDFile::writeUShort(uint16_t value) {
    const uint8_t b[2] = {uint8_t(value >> 8), uint8_t(value)};
    return writeFixed(b, 2);
}

bool PSDFile::writeUInt(uint32_t value) {
    const uint8_t b[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return writeFixed(b, 4);
}

bool PSDFile::writeInt(int32_t value) {
    return writeUInt(uint32_t(value));
}

bool PSDFile::writeByte(uint8_t value) {
    return writeFixed(&value, 1);
}

bool PSDFile::writeChar(char value) {
    return writeFixed(&value, 1);
}

bool PSDFile::writeBytes(const void* buffer, size_t count) {
    return count == 0 || writeFixed(buffer, count);
}

int32_t PSDFile::writePascalString(const char* text, int32_t alignment) {
    std::string bytes(text != nullptr ? text : "");
    // The length has to fit into one byte, so longer text is cut to 255 bytes.
    if (bytes.size() > 255) {
        bytes.resize(255);
    }
    // Zero would make the remainder below a division by zero, and a negative number would turn
    // into a huge size_t.
    if (alignment < 1) {
        alignment = 1;
    }
    // The padding is made of spaces and counts as part of the text. With alignment 4, "abc" takes
    // 1 + 3 = 4 bytes and needs none, while "abcd" is filled up to 7 characters and takes 8 bytes.
    while ((bytes.size() + 1) % size_t(alignment) != 0 && bytes.size() < 255) {
        bytes.push_back(' ');
    }
    writeByte(uint8_t(bytes.size()));
    writeBytes(bytes.data(), bytes.size());
    // The size includes the length byte. It is the same when a write failed; only m_writeFailed
    // shows that.
    return int32_t(bytes.size() + 1);
}

bool PSDFile::beginLayerSection(uint16_t layerCount) {
    // The two lengths are not known yet, so zeros are written and their positions kept, first that
    // of the whole section, then that of the layer information. It is the order in which
    // readLayerAndMaskInfo reads them.
    m_sectionPositions[0] = tell();
    bool ok = writeUInt(0);
    m_sectionPositions[1] = tell();
    ok = writeUInt(0) && ok;
    return writeUShort(layerCount) && ok;
}

// ---- parsing -------------------------------------------------------------------------------------------

bool PSDFile::readHeader() {
    uint32_t signature = 0;
    uint16_t version = 0;
    // Too few bytes for signature and version count as "not a PSD"; once both have matched, a
    // header that breaks off is reported as unreadable instead.
    if (!readUInt(signature) || !readUShort(version)) {
        fail(kErrorNotPsd, "too short for a PSD header");
        return false;
    }
    if (signature != k8BPS || version != 1) {
        fail(kErrorNotPsd, version == 2 && signature == k8BPS ? "large document format (version 2)"
                                                              : "not a PSD file (signature or version)");
        return false;
    }
    m_info.signature = signature;
    m_info.version = version;
    // The fields are read in file order, and each read starts where the last one stopped, so the
    // order of this chain must not change. With signature and version the header takes 26 bytes.
    if (!readBytes(m_info.reserved, 6) || !readUShort(m_info.channels) || !readUInt(m_info.rows) ||
        !readUInt(m_info.columns) || !readUShort(m_info.depth) || !readUShort(m_info.colorMode)) {
        fail(kErrorUnreadable, "truncated PSD header");
        return false;
    }
    // The format's own ranges: anything else is no PSD this library can read.
    if (m_info.channels < 1 || m_info.channels > kMaxChannels) {
        fail(kErrorUnreadable, "channel count outside 1 to 56");
        return false;
    }
    if (m_info.rows < 1 || m_info.columns < 1 || m_info.rows > kMaxSide || m_info.columns > kMaxSide) {
        fail(kErrorUnreadable, "image size outside 1 to 30000");
        return false;
    }
    const uint16_t depth = m_info.depth;
    if (depth != 1 && depth != 8 && depth != 16 && depth != 32) {
        fail(kErrorUnreadable, "bit depth other than 1, 8, 16 or 32");
        return false;
    }
    return true;
}

bool PSDFile::readColorModeData() {
    uint32_t length = 0;
    if (!readUInt(length)) {
        return false;
    }
    // The length is checked before the buffer is sized; otherwise a damaged length could ask for
    // up to 4 GB for a tiny file.
    if (int64_t(length) > bytesLeft()) {
        fail(kErrorUnreadable, "colour mode data past the end");
        return false;
    }
    m_info.colorModeData.resize(length);
    return readBytes(m_info.colorModeData.data(), length);
}

bool PSDFile::readImageResources() {
    if (!isEmbedded()) {
        if (!readInt(m_imageResourcesLength)) {
            return false;
        }
    }
    // The length only decides whether there is a list at all. The loop below is ended by the first
    // signature other than 8BIM, or by the end of the file.
    if (m_imageResourcesLength < 1) {
        return true;
    }
    uint32_t signature = 0;
    if (!readUInt(signature)) {
        return false;
    }
    while (signature == k8BIM) {
        PSDResource resource;
        resource.signature = signature;
        uint8_t nameLength = 0;
        if (!readUShort(resource.id) || !readByte(nameLength)) {
            return false;
        }
        resource.name.resize(nameLength);
        if (!readBytes(resource.name.data(), nameLength)) {
            return false;
        }
        // Length byte and name together take an even number of bytes: an empty name (1 byte) is
        // followed by one pad byte, a name of 3 characters (4 bytes) by none.
        if ((nameLength & 1) == 0) {
            uint8_t pad = 0;
            if (!readByte(pad)) {
                return false;
            }
        }
        uint32_t length = 0;
        if (!readUInt(length)) {
            return false;
        }
        // Computed in 64 bits, so that a length of 0xFFFFFFFF rounds up to 0x100000000 and not to
        // 0.
        const int64_t rounded = int64_t(length) + (length & 1);
        if (rounded > bytesLeft()) {
            fail(kErrorUnreadable, "image resource length past the end");
            return false;
        }
        resource.length = uint32_t(std::min<int64_t>(rounded, std::numeric_limits<uint32_t>::max()));
        const int64_t dataStart = tell();
        const int64_t dataEnd = dataStart + rounded;
        // Only the default case keeps the raw bytes. The numbers handled here go into m_info, and
        // their entry in otherResources has a length but empty data.
        switch (resource.id) {
            case 1005:
                if (length >= 16) {
                    // When the resource occurs twice, the later one overwrites the fields of the
                    // first.
                    PSDResolutionInfo& r = m_info.resolution ? *m_info.resolution : m_info.resolution.emplace();
                    if (!readUInt(r.horizontal) || !readUShort(r.horizontalUnit) || !readUShort(r.widthUnit) ||
                        !readUInt(r.vertical) || !readUShort(r.verticalUnit) || !readUShort(r.heightUnit)) {
                        return false;
                    }
                }
                break;
            case 1024:
                if (length >= 2) {
                    uint16_t state = 0;
                    if (!readUShort(state)) {
                        return false;
                    }
                    m_info.layerState = state;
                }
                break;
            case 1044:
                if (length >= 4) {
                    uint32_t seed = 0;
                    if (!readUInt(seed)) {
                        return false;
                    }
                }
                break;
            case 1057: {
                PSDVersionInfo& v = m_info.versionInfo;
                uint8_t merged = 0;
                // Too short a version resource is passed over and not treated as an error; the
                // seek after the switch moves on to the next resource.
                if (length < 9 || !readUInt(v.version) || !readByte(merged)) {
                    break;
                }
                v.hasRealMergedData = merged == 1;
                for (std::u16string* name : {&v.writerName, &v.readerName}) {
                    int32_t count = 0;
                    if (!readInt(count)) {
                        return false;
                    }
                    // The count is checked against the bytes left in this resource before memory
                    // is taken: with 20 bytes left, at most 10 two-byte units are accepted.
                    if (count < 0 || count == std::numeric_limits<int32_t>::max() ||
                        int64_t(count) * 2 > dataEnd - tell()) {
                        fail(kErrorUnreadable, "version info name count larger than its resource");
                        return false;
                    }
                    name->assign(size_t(count), u'\0');
                    if (!readBytes(name->data(), size_t(count) * 2)) {
                        return false;
                    }
                    swapUnits16(name->data(), size_t(count) * 2);
                }
                // The file version may be missing; it is read only when four bytes remain, and
                // otherwise keeps its earlier value.
                if (dataEnd - tell() >= 4 && !readUInt(v.fileVersion)) {
                    return false;
                }
                break;
            }
            default:
                resource.data.resize(size_t(rounded));
                if (!readBytes(resource.data.data(), size_t(rounded))) {
                    return false;
                }
                break;
        }
        m_info.otherResources.push_back(std::move(resource));
        // Whatever a parsed resource held beyond its fields, the next one starts after its data.
        if (!seek(dataEnd, 0) || atEnd() || !readUInt(signature)) {
            return true;
        }
    }
    // Not a resource: the list ends here, and the next section starts at this signature.
    return seek(-4, 1);
}

bool PSDFile::readLayerAndMaskInfo() {
    uint32_t length = 0;
    if (!readUInt(length)) {
        return false;
    }
    m_layerAndMaskLength = length;
    const int64_t p = tell();
    // An empty section: the merged image follows directly after the length field.
    if (length == 0) {
        m_mergedImagePosition = p;
        return true;
    }
    if (int64_t(length) > bytesLeft()) {
        // A truncated file. Its layer records are still read, each read checked, so that the reader can
        // tell which layer the cut went through; the section fails all the same.
        if (!isEmbedded()) {
            uint32_t infoLength = 0;
            if (readUInt(infoLength) && infoLength != 0 && int64_t(infoLength) <= int64_t(length) - 4) {
                m_layerInfoLength = infoLength;
                // The result is ignored because the section fails in any case. If this call has
                // already recorded a reason, that one stays and the one below is dropped.
                readLayerInfo();
            }
        }
        fail(kErrorUnreadable, "layer and mask section past the end");
        return false;
    }
    if (isEmbedded()) {
        m_layerInfoLength = length;
        if (!readLayerInfo()) {
            return false;
        }
    } else {
        uint32_t infoLength = 0;
        if (!readUInt(infoLength)) {
            return false;
        }
        // In 64 bits a section length of 3 gives -1, so even a layer information length of 0 is
        // turned down; unsigned arithmetic would wrap to a huge limit.
        if (int64_t(infoLength) > int64_t(length) - 4) {
            fail(kErrorUnreadable, "layer info longer than its section");
            return false;
        }
        m_layerInfoLength = infoLength;
        const int64_t infoStart = tell();
        if (infoLength != 0) {
            if (!readLayerInfo()) {
                return false;
            }
            // The global information follows the (padded) layer information.
            m_channelDataEnd = std::max(m_channelDataEnd, infoStart + int64_t(infoLength));
        } else {
            // With an empty layer information the layers may stand in an Lr16 block behind the
            // global layer mask, so the mask has to be read first to reach that block.
            if (!readGlobalLayerMask()) {
                return false;
            }
            uint32_t signature = 0;
            uint32_t key = 0;
            // When the eight bytes are something else they have been used up all the same. The
            // next readGlobalLayerMask call goes back to the position after the mask, so
            // readGlobalAdditionalInfo still sees the block from its start.
            if (readUInt(signature) && readUInt(key) && signature == k8BIM && key == kLr16) {
                uint32_t blockLength = 0;
                if (!readUInt(blockLength)) {
                    return false;
                }
                m_layerInfoLength = blockLength;
                if (blockLength != 0 && !readLayerInfo()) {
                    return false;
                }
            }
        }
        if (!readGlobalLayerMask() || !readGlobalAdditionalInfo(p + int64_t(length))) {
            return false;
        }
    }
    // Set only now, because readGlobalAdditionalInfo takes a position other than 0 as a sign that
    // its blocks have already been read.
    m_mergedImagePosition = p + int64_t(length);
    return true;
}

bool PSDFile::readGlobalLayerMask() {
    // The mask is read once; a later call only moves the stream to the position behind it.
    if (m_afterGlobalMaskPosition != 0) {
        return seek(m_afterGlobalMaskPosition, 0);
    }
    if (atEnd()) {
        return true;
    }
    if (m_info.depth == 8 && m_channelDataEnd > 0 && !seek(m_channelDataEnd, 0)) {
        return false;
    }
    uint32_t length = 0;
    if (!readUInt(length)) {
        return false;
    }
    if (length != 0) {
        // A mask that runs past the end of the file is kept as far as it goes and is no error.
        const int64_t kept = std::min<int64_t>(length, bytesLeft());
        m_globalLayerMask.resize(size_t(kept));
        if (!readBytes(m_globalLayerMask.data(), size_t(kept))) {
            return false;
        }
    }
    m_afterGlobalMaskPosition = tell();
    return true;
}

bool PSDFile::readGlobalAdditionalInfo(int64_t sectionEnd) {
    if (m_mergedImagePosition != 0) {
        return seek(m_channelDataPosition, 0);
    }
    // The blocks after the global layer mask, up to the end of the layer and mask section; each step
    // moves forward, so the walk ends.
    while (!atEnd() && sectionEnd - tell() >= 12) {
        uint32_t signature = 0;
        uint32_t key = 0;
        if (!readUInt(signature)) {
            break;
        }
        if (signature != k8BIM) {
            seek(-4, 1);
            break;
        }
        uint32_t length = 0;
        if (!readUInt(key) || !readUInt(length)) {
            break;
        }
        const int64_t dataStart = tell();
        if (int64_t(length) > sectionEnd - dataStart) {
            break;  // a block past its section: nothing more is kept
        }
        // Of these blocks only the layer count is taken, without its sign, and it replaces
        // m_info.layerCount. They are not added to m_globalAdditionalInfo.
        if (key == kLr16 || key == kLr32) {
            int16_t count = 0;
            if (length >= 2 && readShort(count)) {
                m_info.layerCount = std::abs(int32_t(count));
            }
        } else {
            if (m_globalAdditionalInfo.size() >= size_t(std::numeric_limits<int32_t>::max())) {
                fail(kErrorCounterOverflow, "too many additional information blocks");
                return false;
            }
            PSDAdditionalInfo block;
            block.signature = signature;
            block.key = key;
            block.length = length;
            block.data.resize(length);
            if (!readBytes(block.data.data(), length)) {
                break;
            }
            m_globalAdditionalInfo.push_back(std::move(block));
        }
        if (!seek(dataStart + int64_t(length), 0)) {
            break;
        }
    }
    // Leaves the stream at the start of the channel data, or where it stands when no layer
    // information was read.
    return m_channelDataPosition == 0 || seek(m_channelDataPosition, 0);
}

bool PSDFile::readLayerInfo() {
    int16_t count = 0;
    if (!readShort(count)) {
        return false;
    }
    // The sign of the count is dropped: -3 means three records. The wider type also holds the
    // positive value of -32768.
    const int64_t n = std::abs(int64_t(count));
    m_info.layerCount = int32_t(n);
    // Checked before the reservation below: 1000 layers need at least 30000 more bytes in the
    // file.
    if (n * kMinRecordBytes > bytesLeft()) {
        fail(kErrorUnreadable, "more layer records than the file holds");
        return false;
    }
    m_layers.reserve(size_t(n));
    for (int64_t k = 0; k < n; ++k) {
        std::unique_ptr<PSDLayerRecord> record(new (std::nothrow) PSDLayerRecord);
        if (!record) {
            fail(kErrorOutOfMemory, "out of memory");
            return false;
        }
        if (!readLayerRecord(*record)) {
            fail(kErrorUnreadable, "unreadable layer record");
            return false;
        }
        m_layers.push_back(std::move(record));
    }
    // The channel data of all layers follows the last record, in record order;
    // layerChannelDataOffset counts from here.
    m_channelDataPosition = tell();
    // At most 32768 layers with 56 channels of less than 2^32 bytes each stay below 2^53, so the
    // sum cannot overflow.
    int64_t total = 0;
    for (const std::unique_ptr<PSDLayerRecord>& record : m_layers) {
        for (const PSDChannelInfo& channel : record->channels) {
            total += channel.length;
        }
    }
    if (m_info.depth == 16) {
        total += 4 - int64_t(m_layerInfoLength % 4);
    }
    if (total > bytesLeft()) {
        fail(kErrorUnreadable, "channel data lengths past the end");
        return false;
    }
    m_channelDataEnd = m_channelDataPosition + total;
    return seek(m_channelDataEnd, 0);
}

bool PSDFile::readLayerRecord(PSDLayerRecord& record) {
    if (!readInt(record.top) || !readInt(record.left) || !readInt(record.bottom) || !readInt(record.right)) {
        return false;
    }
    // Subtracted in 64 bits, because edges such as 2147483647 and -1 would overflow an int32_t. A
    // width or height of 0 is allowed.
    const int64_t width = int64_t(record.right) - record.left;
    const int64_t height = int64_t(record.bottom) - record.top;
    if (width < 0 || height < 0) {
        fail(kErrorUnreadable, "layer rectangle with right < left or bottom < top");
        return false;
    }
    if (width > kMaxSide || height > kMaxSide) {
        fail(kErrorUnreadable, "layer rectangle over 30000 pixels");
        return false;
    }
    // Both sides may pass alone and still be too much together: 30000 by 30000 is 900,000,000. The
    // limit also makes sure that pixelCount fits into its 32 bits.
    if (width * height > kMaxArea) {
        fail(kErrorUnreadable, "layer rectangle over 100,000,000 pixels");
        return false;
    }
    // A small rectangle can still lie very far away, which the size checks do not notice, so every
    // edge is limited too.
    for (const int32_t edge : {record.top, record.left, record.bottom, record.right}) {
        if (std::abs(int64_t(edge)) > kMaxCoordinate) {
            fail(kErrorUnreadable, "layer rectangle far outside any canvas");
            return false;
        }
    }
    record.width = int32_t(width);
    record.height = int32_t(height);
    record.pixelCount = int32_t(width * height);

    uint16_t channelCount = 0;
    if (!readUShort(channelCount)) {
        return false;
    }
    if (channelCount > kMaxChannels) {
        fail(kErrorUnreadable, "layer with more than 56 channels");
        return false;
    }
    // Each channel entry takes six bytes, a two-byte id and a four-byte length.
    if (int64_t(channelCount) * 6 > bytesLeft()) {
        return false;
    }
    record.channels.resize(channelCount);
    for (PSDChannelInfo& channel : record.channels) {
        if (!readShort(channel.id) || !readUInt(channel.length)) {
            return false;
        }
    }
    if (!readUInt(record.blendSignature)) {
        return false;
    }
    if (record.blendSignature == k8BIM && !readUInt(record.blendKey)) {
        return false;
    }
    // The default for layers whose section block has no key of its own; readAdditionalLayerInfo
    // may replace it.
    record.sectionKey = record.blendKey;
    if (!readByte(record.opacity) || !readByte(record.clipping) || !readByte(record.flags) ||
        !readByte(record.filler) || !readUInt(record.extraDataLength)) {
        return false;
    }
    const int64_t q = tell();
    // The end of the record is fixed by its stated length. Every successful way out seeks to it,
    // so the next record starts in the right place whatever was skipped in this one.
    const int64_t end = q + int64_t(record.extraDataLength);
    if (int64_t(record.extraDataLength) > bytesLeft()) {
        fail(kErrorUnreadable, "layer extra data past the end");
        return false;
    }

    // Layer mask data.
    PSDLayerMask& mask = record.mask;
    if (end - tell() < 4 || !readUInt(mask.length)) {
        return seek(end, 0);
    }
    const int64_t maskStart = tell();
    if (int64_t(mask.length) > end - maskStart) {
        fail(kErrorUnreadable, "layer mask data past its record");
        return false;
    }
    // The first 18 bytes are the rectangle (16), the default colour and the flags. A length of 36
    // adds a second set of 18. Any other length, such as 20, is skipped over by the seek below.
    if (mask.length >= 18) {
        if (!readInt(mask.top) || !readInt(mask.left) || !readInt(mask.bottom) || !readInt(mask.right) ||
            !readByte(mask.defaultColor) || !readByte(mask.flags)) {
            return false;
        }
        if (mask.length == 36 &&
            (!readByte(mask.realFlags) || !readByte(mask.realUserMaskBackground) || !readInt(mask.realTop) ||
             !readInt(mask.realLeft) || !readInt(mask.realBottom) || !readInt(mask.realRight))) {
            return false;
        }
    }
    if (!seek(maskStart + int64_t(mask.length), 0)) {
        return false;
    }

    // Blending ranges.
    PSDBlendingRanges& ranges = record.blendingRanges;
    if (end - tell() < 4 || !readUInt(ranges.length)) {
        return seek(end, 0);
    }
    const int64_t rangesStart = tell();
    if (int64_t(ranges.length) > end - rangesStart) {
        fail(kErrorUnreadable, "blending ranges past their record");
        return false;
    }
    if (ranges.length >= 8) {
        if (!readUInt(ranges.compositeSource) || !readUInt(ranges.compositeDestination)) {
            return false;
        }
        if (ranges.length > 15) {
            // The first 8 bytes are the composite pair, the rest are pairs for each channel:
            // length 40 gives 40 / 8 - 1 = 4 pairs, so 8 values. From 16 bytes on there is at
            // least one pair.
            ranges.channelRanges.resize(size_t(ranges.length / 8 - 1) * 2);
            for (uint32_t& value : ranges.channelRanges) {
                if (!readUInt(value)) {
                    return false;
                }
            }
        }
    }
    if (!seek(rangesStart + int64_t(ranges.length), 0)) {
        return false;
    }

    // The Pascal name, padded to a multiple of 4 with its length byte.
    uint8_t nameLength = 0;
    const int64_t nameStart = tell();
    if (end - nameStart >= 1 && readByte(nameLength)) {
        // The name is cut at the end of the record when its length byte promises more.
        std::string bytes(std::min<int64_t>(nameLength, end - tell()), '\0');
        if (!readBytes(bytes.data(), bytes.size())) {
            return false;
        }
        record.name = eightBitText(bytes);
        // The length byte counts in the padding: a name of 3 characters takes 4 bytes, one of 4
        // characters takes 8, an empty one 4.
        const int64_t padded = (int64_t(nameLength) + 1 + 3) / 4 * 4;
        if (!seek(std::min(end, nameStart + padded), 0)) {
            return false;
        }
    }
    // Runs after the Pascal name has been stored, so that a Unicode name in a luni block replaces
    // it.
    if (!readAdditionalLayerInfo(record, end)) {
        return false;
    }
    return seek(end, 0);
}

bool PSDFile::readAdditionalLayerInfo(PSDLayerRecord& record, int64_t end) {
    while (end - tell() >= 12) {
        uint32_t signature = 0;
        uint32_t key = 0;
        uint32_t length = 0;
        // A foreign signature ends the walk without an error, since the caller seeks to the end of
        // the record anyway.
        if (!readUInt(signature) || signature != k8BIM || !readUInt(key) || !readUInt(length)) {
            break;
        }
        const uint32_t rounded = roundUpEven(length);
        const int64_t dataStart = tell();
        if (int64_t(rounded) > end - dataStart) {
            break;  // a block past its record: the record still ends where its length says
        }
        if (record.additionalInfo.size() >= size_t(std::numeric_limits<int32_t>::max())) {
            fail(kErrorCounterOverflow, "too many additional information blocks");
            return false;
        }
        PSDAdditionalInfo block;
        block.signature = signature;
        block.key = key;
        block.length = rounded;
        // Keeps what lies between the current position and the end of the block. Fields must
        // therefore be read before it is called, and they are then not part of block.data: for
        // lspf the data starts after the four protection bytes.
        auto keepRest = [&]() {
            const int64_t rest = dataStart + int64_t(rounded) - tell();
            if (rest > 0) {
                block.data.resize(size_t(rest));
                return readBytes(block.data.data(), size_t(rest));
            }
            return true;
        };
        bool ok = true;
        if (key == fourCC("lclr")) {
            ok = keepRest();
            if (block.data.size() >= 2) {
                // The second byte is the low half of a big-endian number: data starting 00 03
                // gives label 3.
                record.colorLabel = block.data[1];
            }
        } else if ((key == fourCC("lsct") || key == fourCC("lsdk")) && rounded >= 4) {
            ok = readUInt(record.sectionType);
            // The exact, unrounded length decides which fields follow: 12 adds signature and blend
            // key, 16 also a sub-type, which is read but not stored. Other lengths above 4 keep
            // their remaining bytes raw.
            if (ok && (length == 12 || (length == 16 && key == fourCC("lsct")))) {
                ok = readUInt(record.sectionSignature) && readUInt(record.sectionKey);
                uint32_t subType = 0;
                ok = ok && (length != 16 || readUInt(subType));
            } else if (ok && length != 4) {
                ok = keepRest();
            }
        } else if (key == fourCC("luni") && rounded >= 5) {
            uint32_t count = 0;
            ok = readUInt(count);
            // The count may not go past the block: a rounded length of 12 leaves room for (12 - 4)
            // / 2 = 4 units. A count of 0 leaves the Pascal name in place.
            count = std::min<uint32_t>(count, (rounded - 4) / 2);
            if (ok && count != 0) {
                std::u16string units(count, u'\0');
                ok = readBytes(units.data(), size_t(count) * 2);
                swapUnits16(units.data(), size_t(count) * 2);
                // The name ends at the first zero unit, so a terminator or padding inside the
                // count does not become part of it.
                const size_t zero = units.find(u'\0');
                if (zero != std::u16string::npos) {
                    units.resize(zero);
                }
                record.name = omString::IString(units.c_str(), unsigned(units.size()));
            }
        } else if (key == fourCC("lyid") && rounded >= 4) {
            ok = readUInt(record.layerId);
        } else if (key == fourCC("lspf") && rounded >= 4) {
            uint32_t protection = 0;
            ok = readUInt(protection);
            record.locked = (protection & 0x80000000u) != 0;
            record.transparencyLocked = (protection & 1u) != 0;
            ok = ok && keepRest();
        } else {
            ok = keepRest();
        }
        if (!ok) {
            return false;
        }
        // Every block gets an entry, also when its values went into the record and its data stayed
        // empty.
        record.additionalInfo.push_back(std::move(block));
        if (!seek(dataStart + int64_t(rounded), 0)) {
            return false;
        }
    }
    return true;
}

// ---- library functions ---------------------------------------------------------------------------------

PSDFile* openFile(int fileDescriptor, const char* path, bool forWriting) {
    std::FILE* file = nullptr;
    if (forWriting) {
        // "w" empties an existing file, "+" lets the written parts be read back, and "e" keeps the
        // descriptor from being inherited across exec. The descriptor argument is not used for
        // writing.
        file = path != nullptr ? std::fopen(path, "w+be") : nullptr;
    } else if (fileDescriptor >= 0) {
        // The copy leaves the caller's descriptor open and in the caller's hands. Both share one
        // file position, though, so the seek to the start moves the caller's as well.
        const int copy = fcntl(fileDescriptor, F_DUPFD_CLOEXEC, 0);
        if (copy >= 0 && lseek(copy, 0, SEEK_SET) == 0) {
            file = fdopen(copy, "rb");
        }
        // fdopen takes over the copy only when it succeeds; after a failure it has to be closed
        // here or it would leak.
        if (file == nullptr && copy >= 0) {
            ::close(copy);
        }
    } else if (path != nullptr) {
        file = std::fopen(path, "rbe");
    }
    // Without a stream an empty object is still made, so that the caller can ask it for the error.
    // Null is returned only when there is no memory for the object.
    PSDFile* psd = file != nullptr ? new (std::nothrow) PSDFile(file, true) : new (std::nothrow) PSDFile;
    if (psd == nullptr) {
        if (file != nullptr) {
            std::fclose(file);
        }
        return nullptr;
    }
    if (file == nullptr) {
        psd->fail(kErrorCannotOpen, forWriting ? "the file could not be created" : "the file could not be opened");
        return psd;
    }
    if (forWriting) {
        return psd;
    }
    // A file being read does not change size: measure it once.
    struct stat status {};
    psd->m_cachedSize = fstat(fileno(file), &status) == 0 ? int64_t(status.st_size) : 0;
    // Each section starts where the one before it left the stream, so the order is fixed, and the
    // first failure stops the chain.
    const bool read = psd->readHeader() && psd->readColorModeData() && psd->readImageResources() &&
                      psd->readLayerAndMaskInfo();
    if (!read) {
        psd->fail(kErrorUnreadable, "the file could not be read as a PSD file");
    }
    // After a failed read the object is returned too, with whatever was read so far. Callers must
    // check errorCode and still release it with closeFile.
    return psd;
}

bool closeFile(PSDFile* psd) {
    if (psd == nullptr) {
        return false;
    }
    // Closed before the delete, because the destructor would throw the result away. The result is
    // false when any write, the flush or the close failed.
    const bool ok = psd->closeStream();
    delete psd;
    return ok;
}

int32_t errorCode(const PSDFile* psd) {
    return psd != nullptr ? psd->errorCode() : kErrorNoObject;
}

const PSDDocumentInfo* documentInfo(const PSDFile* psd) {
    // The pointer leads into the object and ends with closeFile.
    return psd != nullptr ? &psd->documentInfo() : nullptr;
}

const PSDLayerRecord* layerAt(const PSDFile* psd, int32_t index) {
    // The sign is checked before the cast, since -1 would become the largest size_t.
    return psd != nullptr && index >= 0 ? psd->layerRecord(size_t(index)) : nullptr;
}

}  // namespace hlvn::libPSD
