// The channel data of a PSD document: locating and decoding one layer channel and the merged image, and
// the PackBits and zip codecs. Every block begins with its compression method: 0 raw, 1 PackBits,
// 2 zip, 3 zip with prediction.

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "FileFormats/Psd/PsdFile.h"

namespace hlvn::libPSD {

namespace {

enum : int32_t { kRaw = 0, kPackBits = 1, kZip = 2, kZipPredicted = 3 };

// A buffer for data read from the file; false (error 2 set) when it cannot be had.
bool allocate(PSDFile* psd, std::vector<uint8_t>& buffer, size_t size) {
    // The error is recorded on the document here, so callers only have to return false.
    try {
        buffer.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        psd->fail(kErrorOutOfMemory, "out of memory");
        return false;
    }
}

// On a big-endian machine this does nothing. An odd last byte is left alone, as it has no partner.
void swapToHost16(uint8_t* bytes, size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
        for (size_t k = 0; k + 1 < count; k += 2) {
            std::swap(bytes[k], bytes[k + 1]);
        }
    }
}

// Rows of PackBits data after their table of 16-bit byte counts (already in host order): each row
// continues where the one before ended. A row that runs past the data or produces nothing fails.
bool decodeRows(const uint16_t* counts, size_t rows, const uint8_t* data, size_t dataSize, uint8_t* destination,
                size_t destinationLength, size_t* decoded = nullptr) {
    size_t in = 0;
    size_t out = 0;
    for (size_t r = 0; r < rows; ++r) {
        const size_t n = counts[r];
        // in never exceeds dataSize, so the subtraction cannot wrap. With counts 5 and 3, the
        // second row starts at data[5] and needs 8 bytes in all.
        if (n > dataSize - in) {
            return false;
        }
        // Output is packed without gaps: a row starts where the previous one's output ended, not
        // at a multiple of the row width. Progress is stored after each row, so after a failure
        // the caller still knows how much was decoded.
        const size_t produced = decodePackBits(data + in, n, destination + out, destinationLength - out);
        if (produced == 0) {
            return false;
        }
        in += n;
        out += produced;
        if (decoded != nullptr) {
            *decoded = out;
        }
    }
    return true;
}

void undoPrediction8(uint8_t* samples, size_t count, size_t perRow) {
    // A row length of 0 would never advance the loop.
    if (perRow == 0) {
        return;
    }
    for (size_t start = 0; start < count; start += perRow) {
        const size_t end = std::min(count, start + perRow);
        for (size_t k = start + 1; k < end; ++k) {
            // Each sample is stored as the difference from its left neighbour, modulo 256, and the
            // first of a row is stored whole. The row 10, 2, 255 becomes 10, 12, 11. Working left
            // to right matters, because the neighbour must already be restored.
            samples[k] = uint8_t(samples[k] + samples[k - 1]);
        }
    }
}

}  // namespace

// Returns the number of bytes written, or 0 for a run that lacks source bytes or room in the
// destination. An empty source also gives 0. The bytes FE AA 02 80 00 2A decode to AA AA AA 80 00
// 2A: 257 - 254 repeats, then 3 literals.
size_t decodePackBits(const uint8_t* source, size_t sourceCount, uint8_t* destination, size_t destinationLength) {
    size_t in = 0;
    size_t out = 0;
    while (in < sourceCount) {
        const uint8_t header = source[in];
        if (header < 128) {
            // A literal run of header + 1 bytes.
            const size_t count = size_t(header) + 1;
            // The loop condition keeps in below sourceCount, so subtracting 1 more for the header
            // cannot wrap.
            if (count > sourceCount - in - 1 || count > destinationLength - out) {
                return 0;
            }
            std::memcpy(destination + out, source + in + 1, count);
            in += 1 + count;
            out += count;
        } else if (header == 128) {
            in += 1;  // no operation
        } else {
            // The next byte 257 - header times.
            const size_t count = 257 - size_t(header);
            // A replicate run needs its header and one value byte. Its length ranges from 2
            // (header 255) to 128 (header 129).
            if (sourceCount - in < 2 || count > destinationLength - out) {
                return 0;
            }
            std::memset(destination + out, source[in + 1], count);
            in += 2;
            out += count;
        }
    }
    return out;
}

// Scans the row once, collecting single bytes into a pending literal run and writing longer
// repeats as replicate runs. Returns the encoded length, which is always even, or -1 when the
// capacity is too small; the destination may then be partly written.
int64_t encodePackBits(const uint8_t* row, size_t rowLength, uint8_t* destination, size_t capacity) {
    size_t out = 0;
    size_t literalStart = 0;
    size_t literalLength = 0;
    // A literal run: header n - 1 and the n bytes.
    auto flushLiteral = [&]() {
        if (literalLength == 0) {
            return true;
        }
        if (capacity - out < 1 + literalLength) {
            return false;
        }
        // The pending run never exceeds 128 bytes, so the header stays in 0 to 127, the range
        // decodePackBits takes as literal.
        destination[out++] = uint8_t(literalLength - 1);
        std::memcpy(destination + out, row + literalStart, literalLength);
        out += literalLength;
        literalLength = 0;
        return true;
    };
    // A replicate run of 2 to 128 bytes: header 1 - n as a signed byte, and the byte.
    auto replicate = [&](uint8_t value, size_t n) {
        if (capacity - out < 2) {
            return false;
        }
        // The inverse of the decoder's 257 - header: a run of 2 gives 255 and a run of 128 gives
        // 129. A run of 1 would give 0, which is a literal header, so n must be at least 2.
        destination[out++] = uint8_t(257 - n);
        destination[out++] = value;
        return true;
    };
    size_t i = 0;
    while (i < rowLength) {
        const uint8_t value = row[i];
        size_t n = 1;
        while (i + n < rowLength && row[i + n] == value) {
            ++n;
        }
        if (n == 1) {
            // A full run has to be written before the next byte joins it, as its header can
            // express no more than 128.
            if (literalLength == 128) {
                if (!flushLiteral()) {
                    return -1;
                }
            }
            if (literalLength == 0) {
                // The literal is remembered as a range of the row, not copied. This works because
                // its bytes are always consecutive.
                literalStart = i;
            }
            ++literalLength;
            ++i;
            continue;
        }
        // Two equal bytes between a short literal run and a single byte cost less inside the literal.
        if (n == 2 && literalLength >= 1 && literalLength <= 126 && i + 2 < rowLength &&
            (i + 3 == rowLength || row[i + 3] != row[i + 2])) {
            // For the row 1 5 5 9 the single literal run takes 5 bytes, where literal, replicate
            // and literal would take 6. The limit of 126 leaves room for both bytes within the 128
            // of one run.
            literalLength += 2;
            i += 2;
            continue;
        }
        // Pending literals come before this run in the row, so they must be written first.
        if (!flushLiteral()) {
            return -1;
        }
        size_t left = n;
        // A run longer than 128 is split: 300 equal bytes become runs of 128, 128 and 44. With 129
        // one byte remains, which a replicate run cannot express.
        while (left > 128) {
            if (!replicate(value, 128)) {
                return -1;
            }
            left -= 128;
        }
        if (left >= 2) {
            if (!replicate(value, left)) {
                return -1;
            }
            i += n;
        } else {
            i += n - 1;  // one byte is left over: it starts a literal run
        }
    }
    if (!flushLiteral()) {
        return -1;
    }
    // An odd length is filled up with header 128, which decodePackBits skips as no operation, so
    // the decoded row is unchanged.
    if ((out & 1) != 0) {
        if (capacity - out < 1) {
            return -1;
        }
        destination[out++] = 128;
    }
    return int64_t(out);
}

bool inflateChannel(const uint8_t* source, size_t sourceCount, uint8_t* destination, size_t count, bool sixteenBit,
                    size_t* decoded) {
    if (decoded != nullptr) {
        *decoded = 0;
    }
    // Nothing is expected, so the source is not even looked at; the decoded length is 0.
    if (count == 0) {
        return true;
    }
    // zlib counts its input and output in uInt, so larger sizes would be cut by the casts below.
    if (sourceCount > UINT_MAX || count > UINT_MAX) {
        return false;
    }
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(source);
    stream.avail_in = uInt(sourceCount);
    stream.next_out = destination;
    stream.avail_out = uInt(count);
    // inflateInit selects the zlib format with its header, not raw deflate data.
    if (inflateInit(&stream) != Z_OK) {
        return false;
    }
    // One call: a complete stream fills the destination; more output than expected is cut off there.
    const int result = inflate(&stream, Z_SYNC_FLUSH);
    const size_t produced = count - stream.avail_out;
    // The stream is ended before the result is judged, so zlib's memory is released on failure as
    // well.
    const bool ended = inflateEnd(&stream) == Z_OK;
    // Z_OK is accepted beside Z_STREAM_END: it means progress without reaching the end, either
    // because the destination is full or because the input ran out. The caller learns from decoded
    // how much arrived; the rest of the destination keeps its former content.
    if ((result != Z_OK && result != Z_STREAM_END) || !ended) {
        return false;
    }
    if (sixteenBit) {
        // Only bytes that were really produced are swapped.
        swapToHost16(destination, produced);
    }
    if (decoded != nullptr) {
        *decoded = produced;
    }
    return true;
}

bool inflatePredictedChannel(const uint8_t* source, size_t sourceCount, uint8_t* destination, size_t count,
                             int32_t samplesPerRow, int32_t rows, bool sixteenBit, size_t* decoded) {
    if (!inflateChannel(source, sourceCount, destination, count, sixteenBit, decoded)) {
        return false;
    }
    // Without a row size there are no neighbours to add, so the inflated samples stay as they are.
    if (samplesPerRow <= 0 || rows <= 0) {
        return true;
    }
    if (!sixteenBit) {
        undoPrediction8(destination, std::min(count, size_t(samplesPerRow) * size_t(rows)), size_t(samplesPerRow));
        return true;
    }
    // Counted in samples, not bytes, and limited to whole samples that fit in count.
    const size_t samples = std::min(count / 2, size_t(samplesPerRow) * size_t(rows));
    for (size_t start = 0; start < samples; start += size_t(samplesPerRow)) {
        const size_t end = std::min(samples, start + size_t(samplesPerRow));
        uint16_t previous = 0;
        // The destination is a byte buffer that need not be aligned for 16-bit access, hence
        // memcpy for each load and store.
        std::memcpy(&previous, destination + start * 2, 2);
        for (size_t k = start + 1; k < end; ++k) {
            uint16_t sample = 0;
            std::memcpy(&sample, destination + k * 2, 2);
            // The sums carry from the low to the high byte: 0x00FF and a difference of 0x0001 give
            // 0x0100. This is right only in host order, so inflateChannel's swap has to come
            // first.
            previous = uint16_t(sample + previous);
            std::memcpy(destination + k * 2, &previous, 2);
        }
    }
    return true;
}

bool readLayerChannel(PSDFile* psd, int32_t layerIndex, int32_t channelPosition, uint8_t* destination,
                      size_t destinationLength, LayerChannelRead* read) {
    LayerChannelRead ignored;
    LayerChannelRead& outcome = read != nullptr ? *read : ignored;
    outcome = LayerChannelRead{};
    if (psd == nullptr || destination == nullptr || destinationLength == 0) {
        return false;
    }
    // Nothing undecoded reaches a layer: the destination holds zeros where no data was decoded.
    std::memset(destination, 0, destinationLength);
    const PSDLayerRecord* record = layerAt(psd, layerIndex);
    if (record == nullptr || channelPosition < 0 || size_t(channelPosition) >= record->channels.size() ||
        psd->channelDataPosition() == 0) {
        return false;
    }
    // Channels of a layer lie one after another, and each length includes the 2-byte method. With
    // lengths 102, 52 and 202, the channel at position 2 starts 154 bytes after the layer's first.
    int64_t offset = psd->layerChannelDataOffset(size_t(layerIndex));
    for (int32_t c = 0; c < channelPosition; ++c) {
        offset += record->channels[size_t(c)].length;
    }
    const uint32_t length = record->channels[size_t(channelPosition)].length;
    if (length == 0) {
        outcome.produced = destinationLength;  // an empty layer: zeros are its samples
        return true;
    }
    // A length of 1 cannot even hold the method field.
    if (length < 2 || !psd->seek(psd->channelDataPosition() + offset, 0)) {
        return false;
    }
    int16_t method = 0;
    if (!psd->readShort(method)) {
        return false;
    }
    const size_t size = length - 2;
    // Checked before allocating, so a wrong length in the record cannot ask for more memory than
    // the file has bytes left.
    if (int64_t(size) > psd->bytesLeft()) {
        return false;
    }
    if (size == 0) {
        // The compression field alone: no pixels, which only a layer without pixels may have.
        return record->pixelCount == 0;
    }
    std::vector<uint8_t> data;
    if (!allocate(psd, data, size) || !psd->readBytes(data.data(), size)) {
        return false;
    }
    const bool sixteenBit = psd->documentInfo().depth == 16;
    // The decoded size in bytes: 100 pixels take 100 bytes at 8 bits and 200 at 16.
    const size_t expected = size_t(record->pixelCount) * (sixteenBit ? 2 : 1);
    switch (method) {
        case kRaw:
            // Data longer than the destination is cut; shorter data leaves the zeros behind it,
            // and produced tells the difference.
            outcome.produced = std::min(destinationLength, size);
            std::memcpy(destination, data.data(), outcome.produced);
            return true;
        case kPackBits: {
            const size_t rows = size_t(record->height);
            // The table holds one 16-bit count per row and must lie wholly within the channel's
            // data, or the subtraction below would wrap.
            if (rows * 2 > size) {
                return false;
            }
            std::vector<uint16_t> counts(rows);
            std::memcpy(counts.data(), data.data(), rows * 2);
            // The table came through readBytes in file order, and the counts are usable only after
            // this swap.
            psd->swapUnits16(counts.data(), rows * 2);
            return decodeRows(counts.data(), rows, data.data() + rows * 2, size - rows * 2, destination,
                              destinationLength, &outcome.produced);
        }
        case kZip:
            // The size test comes first because inflateChannel is told to write up to expected
            // bytes, not destinationLength.
            return destinationLength >= expected &&
                   inflateChannel(data.data(), size, destination, expected, sixteenBit, &outcome.produced);
        case kZipPredicted:
            return destinationLength >= expected &&
                   inflatePredictedChannel(data.data(), size, destination, expected, record->width, record->height,
                                           sixteenBit, &outcome.produced);
        default:
            // The result is true although produced stays 0, so a caller must look at unknownMethod
            // to tell this from decoded data.
            outcome.unknownMethod = true;
            return true;  // a method this library does not know: no data
    }
}

bool readMergedImage(PSDFile* psd, int32_t channels, int32_t width, int32_t rows, uint8_t* destination,
                     size_t destinationLength) {
    if (psd == nullptr || destination == nullptr || psd->mergedImagePosition() == 0 || channels < 1 || width < 0 ||
        rows < 0) {
        return false;
    }
    // Cleared before the first read, so rows that are never decoded are zero rather than leftover
    // memory.
    std::memset(destination, 0, destinationLength);
    uint16_t method = 0;
    if (!psd->seek(psd->mergedImagePosition(), 0) || !psd->readUShort(method)) {
        return false;
    }
    switch (method) {
        case kRaw:
            // Channels are stored one whole plane after another, so reading destinationLength
            // bytes from the start yields the first channels and ignores later ones.
            if (int64_t(destinationLength) > psd->bytesLeft() || !psd->readBytes(destination, destinationLength)) {
                psd->fail(kErrorUnreadable, "merged image data past the end");
                return false;
            }
            return true;
        case kPackBits: {
            // The row table covers all the document's channels, even those not wanted. For 4
            // channels of 100 rows with 3 wanted, the 400 counts take 800 bytes and must all be
            // read to reach the pixel data, but only 300 rows are decoded.
            const size_t allRows = size_t(psd->documentInfo().channels) * size_t(rows);
            const size_t wantedRows = size_t(channels) * size_t(rows);
            if (wantedRows > allRows || int64_t(allRows) * 2 > psd->bytesLeft()) {
                psd->fail(kErrorUnreadable, "merged image row table past the end");
                return false;
            }
            std::vector<uint16_t> counts;
            try {
                counts.resize(allRows);
            } catch (const std::bad_alloc&) {
                psd->fail(kErrorOutOfMemory, "out of memory");
                return false;
            }
            if (!psd->readBytes(counts.data(), allRows * 2)) {
                psd->fail(kErrorUnreadable, "merged image row table past the end");
                return false;
            }
            psd->swapUnits16(counts.data(), allRows * 2);
            int64_t total = 0;
            // Only the wanted rows are added up. They come first in the data, so the rest need not
            // be read.
            for (size_t r = 0; r < wantedRows; ++r) {
                total += counts[r];
            }
            if (total > psd->bytesLeft()) {
                psd->fail(kErrorUnreadable, "merged image rows past the end");
                return false;
            }
            std::vector<uint8_t> data;
            if (!allocate(psd, data, size_t(total))) {
                return false;
            }
            if (!psd->readBytes(data.data(), size_t(total))) {
                psd->fail(kErrorUnreadable, "merged image rows past the end");
                return false;
            }
            return decodeRows(counts.data(), wantedRows, data.data(), data.size(), destination, destinationLength);
        }
        case kZip:
        case kZipPredicted: {
            // Compressed data may be a little longer than what it holds; no more than that is read.
            const int64_t limit = int64_t(destinationLength) + int64_t(destinationLength / 8) + 1024;
            // For a destination of 3000000 bytes the limit is 3376024. Reading beyond the end of
            // the compressed stream is harmless, since inflate stops there by itself.
            const size_t size = size_t(std::min(limit, psd->bytesLeft()));
            std::vector<uint8_t> data;
            if (!allocate(psd, data, size)) {
                return false;
            }
            if (!psd->readBytes(data.data(), size)) {
                psd->fail(kErrorUnreadable, "merged image data past the end");
                return false;
            }
            if (!inflateChannel(data.data(), size, destination, destinationLength, false)) {
                return false;
            }
            if (method == kZipPredicted) {
                // The planes follow each other without gaps, so rows of width samples can be
                // restored across all channels in one pass.
                undoPrediction8(destination, destinationLength, size_t(width));
            }
            return true;
        }
        default:
            // Unlike in readLayerChannel, an unknown method is an error here and is recorded on
            // the document.
            psd->fail(kErrorUnreadable, "merged image compression unknown");
            return false;
    }
}

}  // namespace hlvn::libPSD
