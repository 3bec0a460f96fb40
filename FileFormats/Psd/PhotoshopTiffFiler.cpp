// The Photoshop TIFF filer, and the layered TIFF plug-in's recognition of a TIFF that carries Photoshop
// layer data (omLayeredTiffIO::createPhotoshopFiler, readPhotoshopLayerBlock), which the PSD library
// supplies to the layered TIFF reader through its Photoshop branch.

#include "FileFormats/Psd/PhotoshopTiffFiler.h"

#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "FileFormats/Framework/DataStream.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"

using hlvn::libPSD::fourCC;

namespace {

// A stream is byte-swapped when its data's byte order is not the machine's.
bool swappedFor(int byteOrder) {
    // The header defines byteOrder 1 as big-endian data. On a little-endian machine 1 therefore
    // gives true and 0 gives false; on a big-endian machine the two are reversed.
    return (byteOrder == 1) != (std::endian::native == std::endian::big);
}

// writtenBlock returns a reference, so a tag without written bytes needs an empty vector that
// outlives the call.
const std::vector<uint8_t> kNoBytes;

}  // namespace

omPhotoshopTiffFiler::omPhotoshopTiffFiler(TIFF* tiff, const omTiffTagEntry& entry,
                                           const hlvn::libPSD::PSDHeaderRecord& header, bool readOnly, int byteOrder)
    : m_tiff(tiff), m_entry(entry), m_byteOrder(byteOrder), m_readOnly(readOnly) {
    // readHeader is overridden to read nothing, because a TIFF carries no PSD header. The
    // document's size, depth and channel count must therefore be set here, before any parsing that
    // depends on them.
    m_info.channels = header.channels;
    m_info.rows = header.rows;
    m_info.columns = header.columns;
    m_info.depth = header.depth;
}

omPhotoshopTiffFiler::omPhotoshopTiffFiler(TIFF* tiff, const omTiffTagEntry& entry, bool readOnly, int byteOrder)
    : m_tiff(tiff), m_entry(entry), m_byteOrder(byteOrder), m_readOnly(readOnly) {}

// Without an entry, m_entry stays empty, and every method that tests it falls back to plain stream
// behaviour: nothing is fetched or flushed, and positions count from the start of the stream.
omPhotoshopTiffFiler::omPhotoshopTiffFiler(omDataStream* stream, const hlvn::libPSD::PSDHeaderRecord& header,
                                           bool readOnly, int byteOrder, bool ownsStream)
    : m_window(stream), m_byteOrder(byteOrder), m_readOnly(readOnly), m_ownsWindow(ownsStream) {
    m_info.channels = header.channels;
    m_info.rows = header.rows;
    m_info.columns = header.columns;
    m_info.depth = header.depth;
}

omPhotoshopTiffFiler::~omPhotoshopTiffFiler() {
    // Bytes still in the window are not written back here, so a writing filer needs finishWriting
    // before it is destroyed, and writtenBlock must be copied or used while the filer lives.
    dropWindow();
}

// A borrowed stream is let go without being deleted. Ownership then returns to true, because the
// next window is one that window() allocates itself.
void omPhotoshopTiffFiler::dropWindow() {
    if (m_ownsWindow) {
        delete m_window;
    }
    m_window = nullptr;
    m_ownsWindow = true;
}

// The window is made on first use. Its swapping is fixed at that moment from m_byteOrder, which is
// why a change of byte order has to drop the old window rather than reuse it.
omDataStream& omPhotoshopTiffFiler::window() {
    if (m_window == nullptr) {
        m_window = new omDataStream(kWindowSize, swappedFor(m_byteOrder), true);
        m_ownsWindow = true;
    }
    return *m_window;
}

size_t omPhotoshopTiffFiler::windowLength() const {
    return m_window != nullptr ? m_window->size() : 0;
}

// ---- entries --------------------------------------------------------------------------------------------

void omPhotoshopTiffFiler::attach(TIFF* tiff, const omTiffTagEntry& entry, int byteOrder) {
    m_tiff = tiff;
    m_entry = entry;
    m_byteOrder = byteOrder;
    dropWindow();
    m_windowStart = 0;
}

// The window is emptied before the seek, so the seek finds no usable bytes and loads from the new
// entry. As the entry has already changed, unwritten bytes of the former one cannot be flushed
// here; finishWriting has to come before.
void omPhotoshopTiffFiler::selectEntry(const omTiffTagEntry& entry) {
    m_entry = entry;
    m_windowStart = 0;
    window().setWindow(0, 0);
    seek(entry.offset, 0);
}

void omPhotoshopTiffFiler::resetEntry(const omTiffTagEntry& entry, int byteOrder) {
    // The window goes before the byte order changes, so that selectEntry creates one that swaps
    // according to the new order.
    dropWindow();
    m_byteOrder = byteOrder;
    selectEntry(entry);
}

omTiffTagEntry omPhotoshopTiffFiler::currentEntry() const {
    return m_entry ? *m_entry : omTiffTagEntry{};
}

// The window keeps its bytes after the flush, so a second call writes the same bytes to the same
// place and does no harm.
bool omPhotoshopTiffFiler::finishWriting() {
    if (m_readOnly || windowLength() == 0) {
        return true;
    }
    if (!flushWindow()) {
        m_writeFailed = true;
        return false;
    }
    return true;
}

const std::vector<uint8_t>& omPhotoshopTiffFiler::writtenBlock(uint16_t tag) const {
    const auto found = m_written.find(tag);
    return found != m_written.end() ? found->second : kNoBytes;
}

// ---- the window -----------------------------------------------------------------------------------------

bool omPhotoshopTiffFiler::source(const uint8_t*& bytes, uint64_t& size) {
    bytes = nullptr;
    size = 0;
    if (!m_entry) {
        return false;
    }
    if (!m_readOnly) {
        const std::vector<uint8_t>& block = writtenBlock(m_entry->tag);
        bytes = block.data();
        size = block.size();
        return true;
    }
    uint32_t count = 0;
    void* data = nullptr;
    if (m_tiff == nullptr || TIFFGetField(m_tiff, m_entry->tag, &count, &data) != 1 || data == nullptr) {
        return false;
    }
    bytes = static_cast<const uint8_t*>(data);
    size = count;
    return true;
}

bool omPhotoshopTiffFiler::loadWindow(int64_t p) {
    // The window is about to be overwritten, so a writing filer's bytes go to their block first.
    // If that fails the window is left as it was.
    if (!m_readOnly && !flushWindow()) {
        m_writeFailed = true;
        return false;
    }
    omDataStream& w = window();
    w.setWindow(0, 0);
    // The start is recorded even when no bytes follow, so tell reports the requested position
    // after a seek to or past the end.
    m_windowStart = std::max<int64_t>(p, 0);
    const uint8_t* bytes = nullptr;
    uint64_t size = 0;
    if (!m_entry || !source(bytes, size)) {
        return false;
    }
    // Never past the entry, and never past the bytes the tag really holds, whatever the entry says.
    const int64_t count = m_readOnly ? int64_t(m_entry->count) : int64_t(size) - int64_t(m_entry->offset);
    // Two limits apply: what the entry still has after the window's start, and what the tag's
    // bytes still have after the absolute start. With an entry of 1500000 bytes at offset 0 and p
    // at 1048576, 451424 bytes are loaded.
    const int64_t start = int64_t(m_entry->offset) + m_windowStart;
    int64_t n = std::min<int64_t>(count - m_windowStart, int64_t(kWindowSize));
    n = std::min<int64_t>(n, int64_t(size) - start);
    if (n <= 0) {
        // Being at or past the end is no failure of the load. The window stays empty, and the next
        // read fails because it finds too few bytes.
        return true;
    }
    std::memcpy(w.buffer(), bytes + start, size_t(n));
    w.setWindow(size_t(n), 0);
    return true;
}

// Copies the whole window, not just the part before the cursor, into the tag's block at its own
// place. The window and cursor stay unchanged; moving on is the caller's task.
bool omPhotoshopTiffFiler::flushWindow() {
    if (windowLength() == 0 || m_readOnly || !m_entry) {
        return true;
    }
    const uint64_t start = uint64_t(m_entry->offset) + uint64_t(m_windowStart);
    const uint64_t end = start + m_window->size();
    // The tags hold 32-bit counts.
    if (end > std::numeric_limits<uint32_t>::max()) {
        // The block is left untouched when its end would not fit a 32-bit count.
        return false;
    }
    std::vector<uint8_t>& block = m_written[m_entry->tag];
    try {
        // The block only grows. Going back to patch an earlier field overwrites bytes in place and
        // keeps those behind it; a gap left by a seek past the end is filled with zeros by resize.
        if (block.size() < end) {
            block.resize(size_t(end));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::memcpy(block.data() + start, m_window->buffer(), m_window->size());
    // The count is measured from the entry's start, not the tag's, and is only raised. A window
    // starting at 1048576 with 100 bytes makes it at least 1048676.
    const uint64_t reach = uint64_t(m_windowStart) + m_window->size();
    if (reach > m_entry->count) {
        m_entry->count = uint32_t(reach);
    }
    return true;
}

// Reloads the window from the cursor, which then stands at 0. A 4-byte value with only 2 bytes
// left in the window is thus read in one piece from the new one. Success is not reported: the
// callers compare the window's size again.
void omPhotoshopTiffFiler::ensureReadable(size_t n) {
    omDataStream& w = window();
    if (w.size() >= w.position() + n || !m_entry) {
        return;
    }
    loadWindow(m_windowStart + int64_t(w.position()));
}

bool omPhotoshopTiffFiler::ensureWritable(size_t n) {
    omDataStream& w = window();
    // Only a window over an entry can move on. A plain stream is left to handle the write itself.
    if (m_entry && w.position() + n > w.capacity()) {
        if (!flushWindow()) {
            m_writeFailed = true;
            return false;
        }
        // The next bytes go where the cursor stood.
        m_windowStart += int64_t(w.position());
        // Bytes behind the cursor have been flushed and remain in the block. The emptied window
        // later overwrites only as many of them as are newly written.
        w.setWindow(0, 0);
    }
    return true;
}

// Counted from the entry's start. Bytes not yet flushed are included for a writing filer, so the
// end is right between flushes too.
int64_t omPhotoshopTiffFiler::extent() {
    if (!m_entry) {
        return int64_t(windowLength());
    }
    const int64_t count = m_entry->count;
    return m_readOnly ? count : std::max<int64_t>(count, m_windowStart + int64_t(windowLength()));
}

// ---- positions ------------------------------------------------------------------------------------------

bool omPhotoshopTiffFiler::seek(int64_t offset, int origin) {
    if (!m_entry) {
        omDataStream& w = window();
        const int64_t base = origin == 1 ? int64_t(w.position()) : origin == 2 ? int64_t(w.size()) : 0;
        const int64_t target = base + offset;
        // The end itself is a valid position in a plain stream, but nothing beyond it is.
        if (target < 0 || target > int64_t(w.size())) {
            return false;
        }
        w.seek(size_t(target));
        return true;
    }
    const int64_t entryOffset = m_entry->offset;
    const int64_t target = origin == 1 ? tell() + offset : origin == 2 ? entryOffset + extent() + offset : offset;
    if (target < entryOffset) {
        return false;
    }
    omDataStream& w = window();
    const int64_t first = entryOffset + m_windowStart;
    // A target just behind the last loaded byte also reloads, since no byte there is in the
    // window. A target inside it only moves the cursor, without flushing or copying.
    if (w.size() == 0 || target < first || target >= first + int64_t(w.size())) {
        return loadWindow(target - entryOffset);
    }
    w.seek(size_t(target - first));
    return true;
}

// Uses the same terms as seek with origin 0, so a value from here can be passed back to return to
// the same place.
int64_t omPhotoshopTiffFiler::tell() {
    if (!m_entry) {
        return m_window != nullptr ? int64_t(m_window->position()) : 0;
    }
    return int64_t(m_entry->offset) + m_windowStart + int64_t(window().position());
}

int64_t omPhotoshopTiffFiler::fileSize() {
    // In tell's terms: the end of the entry's data.
    return m_entry ? int64_t(m_entry->offset) + extent() : int64_t(windowLength());
}

bool omPhotoshopTiffFiler::atEnd() {
    if (!m_entry) {
        return m_window == nullptr || m_window->position() >= m_window->size();
    }
    return m_windowStart + int64_t(window().position()) >= extent();
}

// ---- reads ----------------------------------------------------------------------------------------------

bool omPhotoshopTiffFiler::readValue(void* value, size_t n) {
    ensureReadable(n);
    omDataStream& w = window();
    // A value that is not wholly there reads as zero and leaves the position where it was.
    if (w.position() + n > w.size()) {
        std::memset(value, 0, n);
        return false;
    }
    switch (n) {
        case 1:
            w.readByte(*static_cast<uint8_t*>(value));
            break;
        case 2:
            w.readUShort(*static_cast<uint16_t*>(value));
            break;
        default:
            w.readUInt32(*static_cast<uint32_t*>(value));
            break;
    }
    return true;
}

bool omPhotoshopTiffFiler::readShort(int16_t& value) {
    return readValue(&value, 2);
}

bool omPhotoshopTiffFiler::readUShort(uint16_t& value) {
    return readValue(&value, 2);
}

bool omPhotoshopTiffFiler::readUInt(uint32_t& value) {
    return readValue(&value, 4);
}

bool omPhotoshopTiffFiler::readInt(int32_t& value) {
    return readValue(&value, 4);
}

bool omPhotoshopTiffFiler::readByte(uint8_t& value) {
    return readValue(&value, 1);
}

bool omPhotoshopTiffFiler::readChar(char& value) {
    return readValue(&value, 1);
}

// The bytes arrive in file order, without swapping; 16-bit tables need swapUnits16 afterwards. On
// failure the pieces already copied stay in the buffer and the position stays behind them.
bool omPhotoshopTiffFiler::readBytes(void* buffer, size_t count) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        // ensureReadable cannot provide more than one window at a time, so longer reads are cut. A
        // read of 2500000 bytes takes pieces of 1048576, 1048576 and 402848.
        const size_t piece = std::min(count, kWindowSize);
        ensureReadable(piece);
        omDataStream& w = window();
        if (w.position() + piece > w.size()) {
            return false;
        }
        w.readBuffer(out, piece);
        out += piece;
        count -= piece;
    }
    return true;
}

void omPhotoshopTiffFiler::swapUnits16(void* buffer, size_t bytes) {
    // Data already in the machine's order must stay as it is, which is the case for a
    // little-endian TIFF on a little-endian machine.
    if (swappedFor(m_byteOrder)) {
        PSDFile::swapUnits16(buffer, bytes);
    }
}

// ---- writes ---------------------------------------------------------------------------------------------

bool omPhotoshopTiffFiler::writeValue(const void* value, size_t n, bool swap) {
    if (m_readOnly || !ensureWritable(n)) {
        m_writeFailed = true;
        return false;
    }
    try {
        omDataStream& w = window();
        if (!swap || n == 1) {
            w.writeBuffer(value, n);
        } else if (n == 2) {
            uint16_t v;
            std::memcpy(&v, value, 2);
            w.writeUShort(v);
        } else {
            uint32_t v;
            std::memcpy(&v, value, 4);
            w.writeUInt32(v);
        }
    } catch (...) {
        // Exceptions from the stream end here. The failure is kept in m_writeFailed as well as
        // returned, so a caller that ignores single results leaves a trace.
        m_writeFailed = true;
        return false;
    }
    return true;
}

bool omPhotoshopTiffFiler::writeShort(int16_t value) {
    return writeValue(&value, 2, true);
}

bool omPhotoshopTiffFiler::writeUShort(uint16_t value) {
    return writeValue(&value, 2, true);
}

bool omPhotoshopTiffFiler::writeUInt(uint32_t value) {
    return writeValue(&value, 4, true);
}

bool omPhotoshopTiffFiler::writeInt(int32_t value) {
    return writeValue(&value, 4, true);
}

bool omPhotoshopTiffFiler::writeByte(uint8_t value) {
    return writeValue(&value, 1, false);
}

bool omPhotoshopTiffFiler::writeChar(char value) {
    return writeValue(&value, 1, false);
}

bool omPhotoshopTiffFiler::writeBytes(const void* buffer, size_t count) {
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        // A piece never exceeds the window, so it fits once ensureWritable has emptied it.
        const size_t piece = std::min(count, kWindowSize);
        if (!writeValue(in, piece, false)) {
            return false;
        }
        in += piece;
        count -= piece;
    }
    return true;
}

int32_t omPhotoshopTiffFiler::writePascalString(const char*, int32_t) {
    return 1;
}

// ---- recognising a Photoshop TIFF ---------------------------------------------------------------------------

omPhotoshopTiffFiler* omLayeredTiffIO::createPhotoshopFiler(TIFF* tiff) {
    if (tiff == nullptr) {
        return nullptr;
    }
    const char* software = nullptr;
    // The checks go from cheap to costly, and each refusal returns null before a filer exists.
    if (TIFFGetField(tiff, TIFFTAG_SOFTWARE, &software) != 1 || software == nullptr ||
        std::strstr(software, "Adobe Photoshop") == nullptr) {
        return nullptr;
    }
    uint16_t bits = 1;
    // The defaulted form supplies the TIFF default of 1 when the tag is absent.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    if (bits != 1 && bits != 8) {
        return nullptr;
    }
    uint32_t resourceCount = 0;
    uint32_t dataCount = 0;
    void* data = nullptr;
    // Only presence and counts matter here, so both calls may share one pointer; the filer asks
    // libtiff for the bytes again. The resources may be empty, but the document data may not.
    if (TIFFGetField(tiff, TIFFTAG_PHOTOSHOP, &resourceCount, &data) != 1 ||
        TIFFGetField(tiff, TIFFTAG_IMAGESOURCEDATA, &dataCount, &data) != 1 || dataCount == 0) {
        return nullptr;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samples = 1;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    hlvn::libPSD::PSDHeaderRecord header;
    header.columns = width;
    header.rows = height;
    header.depth = bits;
    header.channels = samples;
    // The first entry is opened with byte order 1 because the image resources are read as
    // big-endian numbers whatever the TIFF's own order is.
    std::unique_ptr<omPhotoshopTiffFiler> filer(new (std::nothrow) omPhotoshopTiffFiler(
        tiff, omTiffTagEntry{TIFFTAG_PHOTOSHOP, TIFF_BYTE, resourceCount, 0}, header, true, 1));
    if (!filer) {
        return nullptr;
    }
    // The resources must be read before attach, which replaces their entry and drops their window.
    if (resourceCount != 0) {
        filer->setImageResourcesLength(int32_t(std::min<uint32_t>(resourceCount, INT32_MAX)));
        filer->readImageResources();
    }
    // The document data follows the TIFF's own byte order, so the filer switches here. attach does
    // not seek; readPhotoshopLayerBlock does that first.
    filer->attach(tiff, omTiffTagEntry{TIFFTAG_IMAGESOURCEDATA, TIFF_UNDEFINED, dataCount, 0},
                  TIFFIsBigEndian(tiff) ? 1 : 0);
    // Damaged Photoshop data is no layer data: the file is then read as its flattened picture.
    if (!readPhotoshopLayerBlock(filer.get()) || filer->errorCode() != hlvn::libPSD::kErrorNone) {
        return nullptr;
    }
    // The caller takes ownership. On the earlier returns the unique_ptr deletes the filer.
    return filer.release();
}

bool omLayeredTiffIO::readPhotoshopLayerBlock(omPhotoshopTiffFiler* filer) {
    if (filer == nullptr) {
        return false;
    }
    // A copy is needed, because selecting the layer section below replaces the filer's entry.
    const omTiffTagEntry block = filer->currentEntry();
    filer->seek(block.offset, 0);
    // "Adobe Photoshop Document Data Block" and its zero byte.
    char c = 1;
    // The text is skipped up to its zero byte without being compared. Data with no zero byte ends
    // in a failed read.
    while (c != 0) {
        if (!filer->readChar(c)) {
            return false;
        }
    }
    // Expressed in tell's terms, so it can be compared directly with dataStart and next.
    const int64_t blockEnd = filer->fileSize();
    uint32_t signature = 0;
    if (!filer->readUInt(signature)) {
        return false;
    }
    // Signature and key are compared as numbers, so they match only if attach was given the data's
    // real byte order.
    while (signature == fourCC("8BIM")) {
        uint32_t key = 0;
        int32_t length = 0;
        if (!filer->readUInt(key) || !filer->readInt(length) || length < 0) {
            return false;
        }
        const int64_t dataStart = filer->tell();
        // The length is compared with the space left before any seek relies on it.
        if (int64_t(length) > blockEnd - dataStart) {
            return false;  // a block past the tag's data
        }
        if (key == fourCC("Layr") || key == fourCC("Lr16")) {
            // The layer and mask section starts at the length; one layer block is read, then the scan
            // ends (a second one would add its layers to the first).
            omTiffTagEntry section = block;
            // Starting 4 bytes early puts the length field inside the section. If the layer block
            // comes first, the text and its zero take 36 bytes and signature, key and length 12,
            // so dataStart is 48 and the section starts at 44. A length of 1000 gives a count of
            // 1004.
            section.offset = uint32_t(dataStart - 4);
            section.count = uint32_t(length) + 4;
            filer->selectEntry(section);
            filer->readLayerAndMaskInfo();
            filer->selectEntry(block);
            // True means that a layer block was found, not that it parsed well. Parsing errors
            // stay in the filer's error code, which createPhotoshopFiler checks.
            return true;
        }
        const int64_t next = dataStart + int64_t(length);
        if (next >= blockEnd || !filer->seek(next, 0) || !filer->readUInt(signature)) {
            return false;
        }
    }
    return false;
}
