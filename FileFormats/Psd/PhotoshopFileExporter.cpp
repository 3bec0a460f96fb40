/*
 * Writes a layered document as a PSD stream: header, an empty colour mode block, image resources,
 * layer records with their channel data, then the merged image. Preparation must come first, since
 * it checks the source, collects the layers, fills the document info and sizes the one pixel
 * buffer that the layers and the merged image use in turn. Several lengths are known only after
 * their data is out, so the writers leave placeholders, seek back to fill them and return to the
 * end. Export to a path goes through a sibling file that replaces the target only after a
 * complete, uncancelled write. Failed writes are asked of the output at the end, while lengths
 * beyond 32 bits are remembered in a flag.
 */
#include "FileFormats/Psd/PhotoshopFileExporter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "Base/Utility/AsyncTaskProgress.h"
#include "FileFormats/Framework/PaintManagerAccess.h"
#include "FileFormats/Psd/PsdFile.h"
#include "FileFormats/Psd/SiblingFile.h"
#include "Image/Smart/SmartImage.h"

using namespace hlvn::libPSD;

namespace {

// Progress shares: the header, the layer channels, the merged image.
constexpr float kHeaderShare = 0.01f;
// With the header's 0.01 and the merged image's 0.1 the shares add up to 1, so changing one means
// changing another.
constexpr float kLayerShare = 0.89f;
constexpr float kMergedShare = 0.1f;

// Layer blend modes 0 to 21 to PSD keys; every other mode (pass-through included: a pass-through
// group carries "pass" in its section divider) is "norm".
constexpr uint32_t kModeKeys[] = {
    fourCC("norm"), fourCC("mul "), fourCC("lddg"), fourCC("scrn"), fourCC("over"), fourCC("lite"),
    fourCC("dark"), fourCC("smud"), fourCC("colr"), fourCC("hue "), fourCC("sat "), fourCC("lum "),
    fourCC("diff"), fourCC("idiv"), fourCC("lbrn"), fourCC("hLit"), fourCC("sLit"), fourCC("vLit"),
    fourCC("norm"), fourCC("pLit"), fourCC("hMix"), fourCC("div "),
};

// Straight colour of a premultiplied one: c * 255 / a + 0.5, truncated, at most 255, for alpha 1 to
// 254 (table row a, column c).
const std::array<uint8_t, 256 * 256>& unpremultiplyTable() {
    // Built once, on first use. Rows 0 and 255 stay zero, so a caller must deal with those two
    // alphas before it looks anything up.
    static const std::array<uint8_t, 256 * 256> table = [] {
        std::array<uint8_t, 256 * 256> t{};
        for (int a = 1; a < 255; ++a) {
            for (int c = 0; c < 256; ++c) {
                // Doubling both sides gives the half for rounding in integers: c 64 at alpha 128
                // is (32640 + 128) / 256 = 128. A colour larger than its alpha would pass 255,
                // hence the limit: c 200 at alpha 128 gives 398, stored as 255.
                t[size_t(a) * 256 + size_t(c)] = uint8_t(std::min(255, (c * 255 * 2 + a) / (2 * a)));
            }
        }
        return t;
    }();
    return table;
}

// Wraps an optional reporter: with none, nothing counts as cancelled and the updates do nothing,
// so the writers need no null checks of their own.
struct Progress {
    omUtil::AsyncTaskProgress* reporter = nullptr;
    bool cancelled() const { return reporter != nullptr && reporter->isCancelled(); }
    float value() const { return reporter != nullptr ? reporter->fraction() : 0.0f; }
    void add(float step) const {
        if (reporter != nullptr && step > 0) {
            reporter->setFraction(reporter->fraction() + step);
        }
    }
    void set(float value) const {
        if (reporter != nullptr) {
            reporter->setFraction(value);
        }
    }
};

// Orientation codes for the bottom-up storage of images: 1 and 4, 2 and 3, 5 and 6, 7 and 8 exchange.
constexpr int32_t kBottomUp[9] = {4, 4, 3, 2, 1, 6, 5, 8, 7};

}  // namespace

omPhotoshopFileExporter::omPhotoshopFileExporter(PSDFile* output, int32_t layerStack)
    : m_output(output), m_layerStack(layerStack) {}

omPhotoshopFileExporter::~omPhotoshopFileExporter() {
    reset();
}

uint32_t omPhotoshopFileExporter::blendKeyForMode(int32_t mode) {
    // The mode is the index into the table, so the order of the keys there is part of the mapping.
    // Negative modes and modes past the end fall back to normal.
    return mode >= 0 && mode < int32_t(std::size(kModeKeys)) ? kModeKeys[mode] : fourCC("norm");
}

// Clears the pointer after closing, so a second call does nothing and returns true. The result of
// the close is passed on because an export counts as good only if the close succeeds too.
bool omPhotoshopFileExporter::closeOutput() {
    if (m_output == nullptr) {
        return true;
    }
    const bool ok = closeFile(m_output);
    m_output = nullptr;
    return ok;
}

// Swapping with an empty vector gives the pixel buffer's memory back, which clear() would not do;
// that buffer holds four bytes for each canvas pixel.
void omPhotoshopFileExporter::reset() {
    closeOutput();
    std::vector<uint8_t>().swap(m_work);
    m_channels.clear();
    m_layers.clear();
    m_descriptor = nullptr;
}

// Guards the casts to 32-bit length fields. A refusal also sets a flag that stays set until the
// next document starts, and writeDocument reads it at the end, so an overflow deep in the layer
// section still fails the export.
bool omPhotoshopFileExporter::fits32(int64_t value) {
    if (value < 0 || value > int64_t(std::numeric_limits<uint32_t>::max())) {
        m_overflow = true;
        return false;
    }
    return true;
}

bool omPhotoshopFileExporter::openOutput(const omString::IString& path) {
    closeOutput();
    m_output = openFile(-1, path.asUTF8(), true);
    if (m_output == nullptr || m_output->errorCode() != kErrorNone) {
        std::printf("Error opening PSD filename: %s\n", path.asUTF8());
        closeOutput();
        return false;
    }
    return true;
}

bool omPhotoshopFileExporter::exportDocument(omImageFileDescriptor& descriptor) {
    return exportDocumentTo(descriptor, descriptor.fileName);
}

// Writes the document to a sibling of the target and commits it last, so the target keeps its old
// content until the new file is finished and closed.
bool omPhotoshopFileExporter::exportDocumentTo(omImageFileDescriptor& descriptor, const omString::IString& path) {
    const std::string target = path.asUTF8();
    psdfile::SiblingFile file(target);
    std::FILE* stream = file.isOpen() ? fdopen(file.takeDescriptor(), "w+b") : nullptr;
    if (stream == nullptr) {
        std::printf("Error opening PSD filename: %s\n", target.c_str());
        return false;
    }
    closeOutput();
    m_output = new (std::nothrow) PSDFile(stream, true);
    if (m_output == nullptr) {
        // No PSDFile exists to take over the stream at this point, so it is closed by hand.
        std::fclose(stream);
        return false;
    }
    const bool written = writeDocument(m_output, descriptor);
    // Closed before the commit, so that buffered data is written out and a late write error is
    // known before the target is replaced.
    const bool closed = closeOutput();
    const bool cancelled = descriptor.progress != nullptr && descriptor.progress->isCancelled();
    // A cancelled or failed file never takes the target's place.
    if (!written || !closed || cancelled) {
        // A cancelled export whose writes and close went well returns true although nothing was
        // committed, so true alone does not mean that the target was replaced.
        return written && closed;
    }
    return file.commit();
}

// Writes the sections in file order and leaves the output open for the caller. Cancellation is
// looked at between the stages; once it is seen the later ones are skipped, and the stream is then
// incomplete even if the result is true.
bool omPhotoshopFileExporter::writeDocument(PSDFile* output, omImageFileDescriptor& descriptor) {
    m_output = output;
    m_orientation = descriptor.orientation >= 1 && descriptor.orientation <= 8 ? descriptor.orientation : 1;
    m_overflow = false;
    if (m_output == nullptr || !prepare(descriptor)) {
        return false;
    }
    const Progress progress{descriptor.progress};
    writeHeader();
    progress.set(kHeaderShare);
    m_output->writeUInt(0);  // no colour mode data
    writeImageResources();
    if (!progress.cancelled()) {
        writeLayerSection(kLayerShare, descriptor.progress);
    }
    if (!progress.cancelled()) {
        // Sets the exact share instead of trusting the sum of many small float steps, and covers
        // layers that reported fewer steps than planned.
        progress.set(kHeaderShare + kLayerShare);
        writeMergedImage(descriptor.progress);
        progress.set(kHeaderShare + kLayerShare + kMergedShare);
    }
    if (!progress.cancelled()) {
        // Must come after the layer section, which is where the real channel lengths become known.
        // Until then the layer records hold provisional ones.
        patchChannelLengths();
    }
    if (progress.reporter != nullptr && !progress.cancelled()) {
        progress.set(1.0f);
        progress.reporter->setState(omUtil::AsyncTaskProgress::kSucceeded);
    }
    return !m_output->writeFailed() && !m_overflow;
}

// Checks the source and sets up the state the writers rely on: layers, stack, canvas origin,
// orientation, sizes, paper colour, document info and buffers. It writes nothing to the output, so
// a refusal here comes before the first byte.
bool omPhotoshopFileExporter::prepare(omImageFileDescriptor& descriptor) {
    m_descriptor = &descriptor;
    omPaintManagerAccess* access = paintManagerAccess();
    ilImage* image = descriptor.image;
    if (access == nullptr || image == nullptr || m_output == nullptr) {
        return false;
    }
    image->validate();
    // The merged image is copied byte by byte into a buffer of four channels, so other channel
    // counts or sample types are refused.
    if (image->size.c != 4 || image->dataType != ilUChar) {
        return false;
    }
    collectLayers(descriptor, m_layers);
    if (m_layers.empty()) {
        return false;
    }
    // A stack given to the constructor wins over the descriptor's, and in frame mode the
    // background frame's stack replaces both.
    m_stack = m_layerStack >= 0 ? m_layerStack : descriptor.layerStack;
    if (descriptor.frameMode && descriptor.frames != nullptr) {
        m_stack = access->backgroundFrameLayerStack(descriptor.frames);
    }
    if (m_stack < 0) {
        return false;
    }
    access->GetCanvasOrigin(m_stack, m_originX, m_originY);
    m_orientation = descriptor.orientation >= 1 && descriptor.orientation <= 8 ? descriptor.orientation : 1;
    // Orientations 5 to 8 turn the image by a quarter, so rows and columns change places, and the
    // two resolutions with them.
    const bool transposed = m_orientation >= 5;
    m_imageWidth = image->getWidth();
    m_imageHeight = image->getHeight();
    if (m_imageWidth < 1 || m_imageHeight < 1 || m_imageWidth > kMaxSide || m_imageHeight > kMaxSide) {
        return false;
    }

    // Resolution in pixels per inch (unit 1) or per centimetre (unit 2, stored per inch).
    double x = 100;
    double y = 100;
    uint16_t unit = 1;
    if (descriptor.info != nullptr) {
        if (descriptor.info->resolutionUnit == 2) {
            x = descriptor.info->xResolution;
            y = descriptor.info->yResolution;
        } else if (descriptor.info->resolutionUnit == 3) {
            x = descriptor.info->xResolution;
            y = descriptor.info->yResolution;
            unit = 2;
        }
    }
    // Makes a 16.16 fixed-point number, rounded: 100 per inch becomes 6553600. 40 per centimetre
    // is 101.6 per inch and becomes 6658458. The clamp keeps the whole part within 15 bits.
    auto fixed = [unit](double value) {
        const double perInch = unit == 2 ? value * 2.54 : value;
        return uint32_t(std::clamp(perInch, 0.0, 32767.0) * 65536.0 + 0.5);
    };
    PSDDocumentInfo info;
    PSDResolutionInfo& resolution = info.resolution.emplace();
    resolution.horizontal = fixed(transposed ? y : x);
    resolution.vertical = fixed(transposed ? x : y);
    resolution.horizontalUnit = resolution.widthUnit = resolution.verticalUnit = resolution.heightUnit = unit;
    info.signature = fourCC("8BPS");
    info.version = 1;
    // Where the document shows no paper the merged image carries its transparency as a fourth
    // channel; a Photoshop TIFF has no merged image of its own here.
    m_mergedAlpha = !m_output->isEmbedded() && !access->IsBackgroundVisible(m_stack);
    const PaintColor paper = access->GetBackgroundColor(m_stack);
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // White is forced when the merged image has an alpha channel; otherwise the real paper colour
    // is kept for blending. Components are rounded, so 0.5 becomes 128.
    m_paper[0] = m_mergedAlpha ? 255 : byte(paper.red);
    m_paper[1] = m_mergedAlpha ? 255 : byte(paper.green);
    m_paper[2] = m_mergedAlpha ? 255 : byte(paper.blue);
    info.channels = m_mergedAlpha ? 4 : 3;
    info.depth = 8;
    info.colorMode = 3;
    // Rows and columns describe the output after orientation, whereas the image width and height
    // keep describing the pixel buffer. Mixing the two breaks the orientations that turn the
    // image.
    m_rows = transposed ? m_imageWidth : m_imageHeight;
    m_columns = transposed ? m_imageHeight : m_imageWidth;
    info.rows = uint32_t(m_rows);
    info.columns = uint32_t(m_columns);
    info.layerCount = int32_t(m_layers.size());
    info.versionInfo.version = 1;
    info.versionInfo.hasRealMergedData = true;  // the merged image is the composite readers show
    // The length of 11 takes in the terminating zero after the ten letters, so the zero is part of
    // the name and is counted and written with it.
    info.versionInfo.writerName = std::u16string(u"Quillstead", 11);
    info.versionInfo.readerName = std::u16string(u"Quillstead", 11);
    info.versionInfo.fileVersion = 1;
    m_output->setDocumentInfo(info);
    if (m_layers.size() > 0x7FFF) {
        return false;  // the layer count is a signed 16-bit field
    }

    try {
        // Sized once for the whole canvas in its stored orientation. Each layer and later the
        // merged image overwrite it, so its content is valid only until the next render.
        m_work.assign(size_t(m_imageWidth) * size_t(m_imageHeight) * 4, 0);
        m_channels.assign(m_layers.size() + 1, ChannelEntry{});
    } catch (const std::bad_alloc&) {
        std::printf("Error allocating memory 1\n");
        return false;
    }
    return true;
}

bool omPhotoshopFileExporter::writeHeader() {
    const PSDDocumentInfo& info = m_output->documentInfo();
    static const uint8_t kReserved[6] = {};
    bool ok = m_output->writeUInt(fourCC("8BPS")) && m_output->writeUShort(1);
    // The write stands before "&& ok" so that it still runs after an earlier failure; the other
    // way round it would be skipped.
    ok = m_output->writeBytes(kReserved, 6) && ok;
    ok = m_output->writeUShort(info.channels) && m_output->writeUInt(info.rows) &&
         m_output->writeUInt(info.columns) && ok;
    return m_output->writeUShort(8) && m_output->writeUShort(3) && ok;
}

// Writes three resource blocks: resolution, version and layer state. An embedded output gets the
// blocks alone, without the length field in front of them.
bool omPhotoshopFileExporter::writeImageResources() {
    PSDFile& out = *m_output;
    const bool embedded = out.isEmbedded();
    const int64_t lengthPosition = out.tell();
    if (!embedded) {
        out.writeUInt(0);
    }
    const int64_t start = out.tell();
    // The caller must follow with exactly the announced number of bytes, plus a padding byte when
    // that number is odd, because readers find the next block by this length.
    auto begin = [&](uint16_t id, uint32_t length) {
        out.writeUInt(fourCC("8BIM"));
        out.writeUShort(id);
        out.writeUShort(0);  // an empty name
        out.writeUInt(length);
    };
    const PSDDocumentInfo& info = out.documentInfo();
    const PSDResolutionInfo resolution = info.resolution.value_or(PSDResolutionInfo{});
    begin(1005, 16);
    out.writeUInt(resolution.horizontal);
    out.writeUShort(resolution.horizontalUnit);
    out.writeUShort(resolution.widthUnit);
    out.writeUInt(resolution.vertical);
    out.writeUShort(resolution.verticalUnit);
    out.writeUShort(resolution.heightUnit);

    const PSDVersionInfo& version = info.versionInfo;
    // Counts the version, the flag byte, both name counts with two bytes per unit, and the file
    // version. With two names of 11 units that is 4 + 1 + 4 + 22 + 4 + 22 + 4 = 61, which is odd,
    // so 62 is announced and a zero byte follows.
    const uint32_t versionLength = 4 + 1 + 4 + uint32_t(version.writerName.size()) * 2 + 4 +
                                   uint32_t(version.readerName.size()) * 2 + 4;
    const bool odd = (versionLength & 1) != 0;
    begin(1057, versionLength + (odd ? 1 : 0));
    out.writeUInt(version.version);
    out.writeByte(version.hasRealMergedData ? 1 : 0);
    for (const std::u16string* name : {&version.writerName, &version.readerName}) {
        out.writeUInt(uint32_t(name->size()));
        for (const char16_t unit : *name) {
            out.writeUShort(uint16_t(unit));
        }
    }
    out.writeUInt(version.fileVersion);
    if (odd) {
        out.writeByte(0);
    }

    // The layer state: the current layer's position in the layer list.
    int32_t state = -1;
    if (omPaintManagerAccess* access = paintManagerAccess()) {
        const int32_t current = access->GetCurrentLayerIndex(m_stack);
        int32_t ordinal = 0;
        for (size_t k = 0; k < m_layers.size(); ++k) {
            const omLayerEntry& entry = m_layers[k];
            if (entry.handle == 0 || (entry.stackIndex >= 0 && entry.stackIndex != m_stack)) {
                continue;
            }
            // The current index counts from 1 over real layers of this stack, while the file wants
            // a position from 0 in a list that also holds group markers. For marker, A, B, group
            // and current index 2, B is the second real layer and the state is 2.
            if (++ordinal == current) {
                state = int32_t(k);
                break;
            }
        }
        // With no match the index is used as if the list had no markers, and never goes below 0.
        if (state < 0) {
            state = std::max(0, current - 1);
        }
    }
    begin(1024, 2);
    out.writeUShort(uint16_t(std::clamp(state, 0, 0xFFFF)));
    if (!embedded) {
        const int64_t end = out.tell();
        out.seek(lengthPosition, 0);
        out.writeUInt(uint32_t(end - start));
        out.seek(end, 0);
    }
    return !out.writeFailed();
}

// Writes all layer records first and then all channel data in the same order, as the format
// requires. The two length fields start as zero and are filled in once the end is known.
bool omPhotoshopFileExporter::writeLayerSection(float progressWeight, omUtil::AsyncTaskProgress* reporter) {
    PSDFile& out = *m_output;
    const Progress progress{reporter};
    const bool embedded = out.isEmbedded();
    const int64_t sectionPosition = out.tell();
    if (!embedded) {
        out.writeUInt(0);
    }
    const int64_t infoPosition = out.tell();
    out.writeUInt(0);
    // A negative count says that the merged image's first extra channel is its transparency.
    out.writeShort(int16_t(m_mergedAlpha ? -int32_t(m_layers.size()) : int32_t(m_layers.size())));
    int32_t groups = 0;
    for (size_t k = 0; k < m_layers.size(); ++k) {
        if (!writeLayerRecord(k, groups)) {
            return false;
        }
    }
    // Only entries with a handle share the progress; group markers are written too but advance
    // nothing.
    size_t withHandle = 0;
    for (const omLayerEntry& entry : m_layers) {
        withHandle += entry.handle != 0 ? 1 : 0;
    }
    const float share = withHandle > 0 ? progressWeight / float(withHandle) : 0.0f;
    for (size_t k = 0; k < m_layers.size(); ++k) {
        if (!writeLayerChannels(k, m_layers[k].handle != 0 ? share : 0.0f, reporter)) {
            return false;
        }
        if (progress.cancelled()) {
            // Leaves the section's length fields at zero. It returns true because cancelling is
            // not an error; the caller checks for it separately.
            return true;
        }
    }
    // The length field itself is not counted, hence the 4. The data is padded to a multiple of
    // four and the padding does count: 1002 bytes get two zeros and are stored as 1004.
    int64_t length = out.tell() - (infoPosition + 4);
    static const uint8_t kZeros[4] = {};
    if (length % 4 != 0) {
        out.writeBytes(kZeros, size_t(4 - length % 4));
        length += 4 - length % 4;
    }
    // Tests the larger of the two stored values: the outer section also holds the inner length
    // field and the empty mask length, 4 bytes each.
    if (!fits32(length + 8)) {
        return false;
    }
    const int64_t end = out.tell();
    out.seek(infoPosition, 0);
    out.writeUInt(uint32_t(length));
    out.seek(end, 0);
    if (!embedded) {
        out.writeUInt(0);  // no global layer mask information
        const int64_t after = out.tell();
        out.seek(sectionPosition, 0);
        out.writeUInt(uint32_t(length + 8));
        out.seek(after, 0);
    }
    return !out.writeFailed();
}

// Writes one layer's rectangle, channel list, blend settings, name and tagged blocks. An entry
// without a handle is a group's end marker, for which the paint manager must not be asked about
// layer properties.
bool omPhotoshopFileExporter::writeLayerRecord(size_t index, int32_t& groupCounter) {
    PSDFile& out = *m_output;
    omPaintManagerAccess* access = paintManagerAccess();
    const omLayerEntry& entry = m_layers[index];
    const int32_t stack = entry.stackIndex >= 0 ? entry.stackIndex : m_stack;
    const uint64_t handle = entry.handle;
    const bool isGroup = handle != 0 && access->IsLayerGroup(stack, handle);
    const bool isMarker = handle == 0;
    const bool isLayer = handle != 0 && !isGroup;
    if (isGroup) {
        ++groupCounter;
    }
    const bool deep = entry.depth >= 6 && (isGroup || isMarker);

    // Every layer covers the whole canvas; groups and markers hold no pixels.
    out.writeInt(0);
    out.writeInt(0);
    out.writeInt(isLayer ? m_rows : 0);
    out.writeInt(isLayer ? m_columns : 0);
    out.writeUShort(4);
    ChannelEntry& channels = m_channels[index];
    // Remembered so that patchChannelLengths can come back to these four id and length pairs;
    // nothing may be written between here and the loop.
    channels.position = out.tell();
    // Groups and markers have channels of no pixels: the compression field alone (readers refuse a
    // channel too short to hold it).
    const uint32_t provisional = isLayer ? uint32_t(int64_t(m_rows) * m_columns + 2) : 2;
    // Ids run from -1 for alpha to 2 for blue. The channel data must follow in this same order,
    // since nothing in the data itself names the channel.
    for (int k = 0; k < 4; ++k) {
        out.writeShort(int16_t(k - 1));
        out.writeUInt(provisional);
        channels.lengths[k] = provisional;
    }

    uint8_t opacity = 255;
    uint8_t clipping = 0;
    uint8_t flags = 0;
    uint32_t key = fourCC("norm");
    bool preserve = false;
    bool locked = false;
    if (!isMarker) {
        // The product is cut off, not rounded: an opacity of 0.5 is 127.5 and is stored as 127.
        opacity = uint8_t(std::clamp(access->GetLayerOpacity(stack, handle), 0.0f, 1.0f) * 255.0f);
        const uint8_t hidden = access->IsLayerVisible(stack, handle) ? 0 : 0x02;
        clipping = access->IsLayerClippingMask(stack, handle) ? 1 : 0;
        preserve = access->GetLayerPreserveTransparency(stack, handle);
        locked = access->IsLayerLocked(stack, handle);
        flags = !preserve && !locked ? hidden : uint8_t(hidden | 0x28 | 0x01);
        key = blendKeyForMode(access->GetLayerBlendMode(stack, handle));
    }
    out.writeUInt(fourCC("8BIM"));
    out.writeUInt(key);
    out.writeByte(opacity);
    out.writeByte(clipping);
    out.writeByte(flags);
    out.writeByte(0);
    // The length of everything from the mask field to the last tagged block is filled in at the
    // end of this method.
    const int64_t extraPosition = out.tell();
    out.writeUInt(0);
    out.writeUInt(0);  // no layer mask data
    out.writeUInt(40);
    for (int k = 0; k < 10; ++k) {
        out.writeUInt(0x0000FFFF);  // composite grey and four channels, source and destination
    }

    // The name: the entry's, else the layer's, else a numbered one; written by hand as a padded Pascal
    // string, since an embedded output writes no Pascal strings of its own.
    omString::IString name;
    if (isMarker) {
        name = omString::IString(u"</Layer group>");
    } else {
        name = !entry.name.isEmpty() ? entry.name : access->GetLayerName(stack, handle);
    }
    std::string bytes;
    if (!isMarker && name.isEmpty()) {
        char numbered[32];
        if (isGroup) {
            // Groups are numbered by a counter that runs over all groups, named or not, while
            // layers are numbered by their position in the list.
            std::snprintf(numbered, sizeof(numbered), "Group %03d   ", groupCounter);
        } else {
            std::snprintf(numbered, sizeof(numbered), "Layer %03d   ", int(index + 1));
        }
        bytes = numbered;
    } else {
        bytes = name.asUTF8();
    }
    // The length is stored in a single byte, so longer names are cut here; the Unicode block below
    // still carries the full name.
    if (bytes.size() > 255) {
        bytes.resize(255);
    }
    // The length byte and the text together must fill a multiple of four. The marker's name has 14
    // bytes, 15 with the length, so one space is added. A name of 255 bytes already makes 256.
    while ((bytes.size() + 1) % 4 != 0 && bytes.size() < 255) {
        bytes.push_back(' ');
    }
    out.writeByte(uint8_t(bytes.size()));
    out.writeBytes(bytes.data(), bytes.size());

    if (!isMarker && !name.isEmpty()) {
        // The count is the name's own units: readers take every counted unit as part of the name. A
        // zero unit pads an odd count.
        const uint32_t n = uint32_t(name.length());
        out.writeUInt(fourCC("8BIM"));
        out.writeUInt(fourCC("luni"));
        // Four bytes for the count plus two per unit, with the padding unit included: a name of 5
        // units announces 4 + 2 * 6 = 16.
        out.writeUInt(4 + 2 * (n + (n & 1)));
        out.writeUInt(n);
        for (int k = 0; k < name.length(); ++k) {
            out.writeUShort(uint16_t(name.c_str()[k]));
        }
        if ((n & 1) != 0) {
            out.writeUShort(0);
        }
    }
    out.writeUInt(fourCC("8BIM"));
    out.writeUInt(fourCC("lclr"));
    out.writeUInt(8);
    // The label is a big-endian 16-bit number at the start of the block, so its value sits in the
    // second byte.
    const uint8_t label[8] = {0, uint8_t(isMarker ? 0 : std::clamp(access->GetLayerColorLabel(stack, handle), 0, 7)),
                              0, 0, 0, 0, 0, 0};
    out.writeBytes(label, 8);
    if (preserve || locked) {
        out.writeUInt(fourCC("8BIM"));
        out.writeUInt(fourCC("lspf"));
        out.writeUInt(4);
        out.writeUInt((locked ? 0x80000000u : 0u) | (preserve ? 1u : 0u));
    }
    const uint32_t sectionKey = deep ? fourCC("lsdk") : fourCC("lsct");
    // The marker closes a group with type 3. The group's own record has type 1 when open and 2
    // when collapsed.
    if (isMarker) {
        out.writeUInt(fourCC("8BIM"));
        out.writeUInt(sectionKey);
        out.writeUInt(4);
        out.writeUInt(3);
    } else if (isGroup) {
        const bool passThrough = access->GetLayerBlendMode(stack, handle) == 0xFFFF;
        out.writeUInt(fourCC("8BIM"));
        out.writeUInt(sectionKey);
        // Pass-through needs the longer form: 4 bytes of type plus signature and blend key make
        // 12. The record's own blend key has already been written as normal for such a group.
        out.writeUInt(passThrough ? 12 : 4);
        out.writeUInt(access->IsLayerGroupCollapsed(stack, handle) ? 2 : 1);
        if (passThrough) {
            out.writeUInt(fourCC("8BIM"));
            out.writeUInt(fourCC("pass"));
        }
    }
    if (entry.depth >= 7 || deep) {
        out.writeUInt(fourCC("8BIM"));
        out.writeUInt(fourCC("lyvr"));
        out.writeUInt(4);
        out.writeUInt(120);
    }
    const int64_t end = out.tell();
    if (!fits32(end - (extraPosition + 4))) {
        return false;
    }
    out.seek(extraPosition, 0);
    out.writeUInt(uint32_t(end - (extraPosition + 4)));
    out.seek(end, 0);
    return !out.writeFailed();
}

// Fills the shared buffer with one layer placed on the canvas. Parts the layer does not cover stay
// transparent, and a layer without an image succeeds as an empty one.
bool omPhotoshopFileExporter::renderLayer(int32_t stack, uint64_t handle) {
    // The buffer still holds the previous layer, which would show through wherever this one has no
    // data.
    std::fill(m_work.begin(), m_work.end(), uint8_t(0));
    omPaintManagerAccess* access = paintManagerAccess();
    int32_t x = 0;
    int32_t y = 0;
    om::RefPtr<ilSmartImage> image = access->GetLayerImage(stack, handle, x, y);
    if (!image) {
        return true;
    }
    image->validate();
    if (image->size.c != 4) {
        return false;
    }
    // Layer image coordinates of the canvas's first pixel.
    const int64_t left = -(int64_t(m_originX) + x);
    const int64_t bottom = -(int64_t(m_originY) + y);
    ilTile bounds;
    image->getDataBounds(bounds);
    const int64_t x0 = std::max<int64_t>(bounds.x, left);
    const int64_t y0 = std::max<int64_t>(bounds.y, bottom);
    const int64_t x1 = std::min<int64_t>(int64_t(bounds.x) + bounds.nx, left + m_imageWidth);
    const int64_t y1 = std::min<int64_t>(int64_t(bounds.y) + bounds.ny, bottom + m_imageHeight);
    // Only the overlap of the layer's data with the canvas is fetched. A layer wholly outside is
    // skipped and exported as transparent.
    if (x0 < x1 && y0 < y1 && bounds.nz > 0) {
        if (image->getTile(int32_t(x0), int32_t(y0), 0, int32_t(x1 - x0), int32_t(y1 - y0), 1, m_work.data(),
                           int32_t(left), int32_t(bottom), 0, m_imageWidth, m_imageHeight, 1, nullptr) != 0) {
            return false;
        }
    }
    if (m_unpremultiply) {
        const std::array<uint8_t, 256 * 256>& table = unpremultiplyTable();
        uint8_t* p = m_work.data();
        const uint8_t* end = p + m_work.size();
        for (; p < end; p += 4) {
            const uint8_t alpha = p[3];
            if (alpha == 255) {
                continue;
            }
            if (alpha == 0) {
                // No straight colour can be computed at alpha 0, so leftover colour is cleared as
                // well.
                std::memset(p, 0, 4);
                continue;
            }
            const uint8_t* row = table.data() + size_t(alpha) * 256;
            p[0] = row[p[0]];
            p[1] = row[p[1]];
            p[2] = row[p[2]];
        }
    }
    return true;
}

bool omPhotoshopFileExporter::writeLayerChannels(size_t index, float progressStep,
                                                 omUtil::AsyncTaskProgress* reporter) {
    omPaintManagerAccess* access = paintManagerAccess();
    const omLayerEntry& entry = m_layers[index];
    const int32_t stack = entry.stackIndex >= 0 ? entry.stackIndex : m_stack;
    const bool isGroup = entry.handle == 0 || access->IsLayerGroup(stack, entry.handle);
    // Alpha, red, green, blue.
    static const int kOrder[4] = {3, 0, 1, 2};
    bool cancelled = false;
    if (isGroup) {
        // With no rows the result is the compression field alone, 2 bytes, which matches the
        // provisional length in the record.
        return writeChannels(kOrder, 4, 0, 0, false, m_channels[index].lengths, progressStep, reporter, cancelled);
    }
    if (!renderLayer(stack, entry.handle)) {
        return false;
    }
    return writeChannels(kOrder, 4, m_columns, m_rows, false, m_channels[index].lengths, progressStep, reporter,
                         cancelled);
}

// Compresses the buffer's channels row by row, in output orientation, and writes them. In the
// shared form one table of row lengths precedes all the planes and the caller has already written
// the compression field; otherwise each channel gets its own field and table, and its length is
// returned in lengths.
bool omPhotoshopFileExporter::writeChannels(const int* channelOrder, int32_t channelCount, int32_t outputColumns,
                                            int32_t outputRows, bool sharedTable, uint32_t* lengths,
                                            float progressStep, omUtil::AsyncTaskProgress* reporter,
                                            bool& cancelled) {
    PSDFile& out = *m_output;
    const Progress progress{reporter};
    const int64_t a = m_imageWidth;
    const int64_t b = m_imageHeight;
    // The first pixel, the step between output rows and between pixels of a row (in pixels).
    int64_t first = 0;
    int64_t rowStep = a;
    int64_t pixelStep = 1;
    // The buffer holds the bottom row first, so the orientation is exchanged before use. With a 4
    // by 3 image, orientation 1 takes case 4: first is 8 and rowStep is -4, so output rows start
    // at pixels 8, 4 and 0. Orientation 6 takes case 5, where each output row is a stored column.
    switch (kBottomUp[m_orientation]) {
        case 1: first = 0, rowStep = a, pixelStep = 1; break;
        case 2: first = a - 1, rowStep = a, pixelStep = -1; break;
        case 3: first = a * b - 1, rowStep = -a, pixelStep = -1; break;
        case 4: first = (b - 1) * a, rowStep = -a, pixelStep = 1; break;
        case 5: first = 0, rowStep = 1, pixelStep = a; break;
        case 6: first = (b - 1) * a, rowStep = 1, pixelStep = -a; break;
        case 7: first = a * b - 1, rowStep = -1, pixelStep = -a; break;
        default: first = a - 1, rowStep = -1, pixelStep = a; break;
    }
    const size_t columns = size_t(std::max(outputColumns, 0));
    const size_t rows = size_t(std::max(outputRows, 0));
    const float rowStepProgress = rows > 0 ? progressStep / float(rows * size_t(channelCount)) : progressStep;
    const size_t planes = size_t(std::max(channelCount, 0));
    // Compressed planes are kept in memory because the row lengths have to be written before the
    // data they describe.
    std::vector<std::vector<uint8_t>> data(planes);
    std::vector<std::vector<uint16_t>> counts(planes, std::vector<uint16_t>(rows));
    // Holds one output row of every channel, plane after plane, so the pixels are walked once per
    // row and each plane is contiguous for the encoder.
    std::vector<uint8_t> row(columns * planes);
    std::vector<uint8_t> encoded(2 * columns + 2);
    std::vector<bool> packed(planes, true);
    try {
        for (auto& channel : data) {
            channel.reserve(rows * columns / 4 + 16);
        }
        for (size_t r = 0; r < rows; ++r) {
            const uint8_t* pixels = m_work.data();
            int64_t at = first + int64_t(r) * rowStep;
            for (size_t c = 0; c < columns; ++c, at += pixelStep) {
                const uint8_t* pixel = pixels + size_t(at) * 4;
                for (int32_t k = 0; k < channelCount; ++k) {
                    row[size_t(k) * columns + c] = pixel[channelOrder[k]];
                }
            }
            for (int32_t k = 0; k < channelCount; ++k) {
                const uint8_t* source = row.data() + size_t(k) * columns;
                std::vector<uint8_t>& channel = data[size_t(k)];
                const int64_t n = packed[size_t(k)] ? encodePackBits(source, columns, encoded.data(), encoded.size()) : -1;
                if (n < 0) {
                    // One row that cannot be encoded turns the whole channel raw, since the
                    // compression field applies to all its rows. Its later rows are then not
                    // encoded at all.
                    packed[size_t(k)] = false;  // written raw below
                    continue;
                }
                counts[size_t(k)][r] = uint16_t(n);
                channel.insert(channel.end(), encoded.begin(), encoded.begin() + n);
                progress.add(rowStepProgress);
            }
            if (progress.cancelled()) {
                cancelled = true;
                return true;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (rows == 0) {
        progress.add(progressStep);
    }
    // Row tables leave in the output's byte order: the conversion from file order is its own inverse.
    auto writeTable = [&](std::vector<uint16_t>& table) {
        // The swap happens in place, so the counts are no longer usable as numbers afterwards; the
        // lengths below are computed from rows and data sizes instead.
        out.swapUnits16(table.data(), table.size() * 2);
        return out.writeBytes(table.data(), table.size() * 2);
    };
    if (sharedTable) {
        std::vector<uint16_t> table;
        for (int32_t k = 0; k < channelCount; ++k) {
            table.insert(table.end(), counts[size_t(k)].begin(), counts[size_t(k)].end());
        }
        writeTable(table);
        for (const auto& channel : data) {
            out.writeBytes(channel.data(), channel.size());
        }
        return !out.writeFailed();
    }
    for (int32_t k = 0; k < channelCount; ++k) {
        int64_t length = 0;
        if (packed[size_t(k)]) {
            out.writeShort(1);
            writeTable(counts[size_t(k)]);
            out.writeBytes(data[size_t(k)].data(), data[size_t(k)].size());
            // Compression field, two bytes per row and the packed data: 100 rows with 3000 packed
            // bytes give 2 + 200 + 3000 = 3202.
            length = 2 + int64_t(rows) * 2 + int64_t(data[size_t(k)].size());
        } else {
            out.writeShort(0);
            // The raw path reads the pixels again from the shared buffer, which must therefore
            // stay untouched until this method returns.
            for (size_t r = 0; r < rows; ++r) {
                int64_t at = first + int64_t(r) * rowStep;
                for (size_t c = 0; c < columns; ++c, at += pixelStep) {
                    row[c] = m_work[size_t(at) * 4 + size_t(channelOrder[k])];
                }
                out.writeBytes(row.data(), columns);
            }
            length = 2 + int64_t(rows) * int64_t(columns);
        }
        if (!fits32(length)) {
            return false;
        }
        lengths[k] = uint32_t(length);
    }
    return !out.writeFailed();
}

// Loads the composite into the shared buffer, so it has to run after the last layer's channels are
// out, then lays it over the paper and writes it with one common row table.
bool omPhotoshopFileExporter::writeMergedImage(omUtil::AsyncTaskProgress* reporter) {
    ilImage* image = m_descriptor != nullptr ? m_descriptor->image : nullptr;
    if (image == nullptr) {
        return false;
    }
    std::fill(m_work.begin(), m_work.end(), uint8_t(0));
    if (image->getTile(0, 0, 0, m_imageWidth, m_imageHeight, 1, m_work.data(), 0, 0, 0, m_imageWidth, m_imageHeight,
                       1, nullptr) != 0) {
        return false;
    }
    // The composite is premultiplied and mostly transparent where only the paper shows: readers take
    // the merged colours as they stand, so they go over the paper (over white, the format's matte,
    // when the paper is hidden and the alpha channel carries the transparency).
    uint8_t* p = m_work.data();
    const uint8_t* end = p + m_work.size();
    for (; p < end; p += 4) {
        const unsigned clear = 255u - p[3];
        if (clear == 0) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            // The colour is already multiplied by its alpha, so only the paper's part is added.
            // Colour 64 at alpha 128 over white gives 64 + (255 * 127 + 127) / 255 = 64 + 127 =
            // 191. The limit catches colours larger than their alpha.
            p[k] = uint8_t(std::min(255u, p[k] + (m_paper[k] * clear + 127u) / 255u));
        }
        if (!m_mergedAlpha) {
            p[3] = 255;
        }
    }
    // The merged image has a single compression field for all its channels, so it is written here
    // and not in writeChannels.
    m_output->writeUShort(1);
    static const int kOrder[4] = {0, 1, 2, 3};
    bool cancelled = false;
    return writeChannels(kOrder, m_mergedAlpha ? 4 : 3, m_columns, m_rows, true, nullptr, kMergedShare, reporter,
                         cancelled);
}

// Replaces the provisional channel lengths with the real ones. Ids and lengths are written again
// in the same layout, 6 bytes per channel, so nothing after them moves.
bool omPhotoshopFileExporter::patchChannelLengths() {
    PSDFile& out = *m_output;
    const int64_t end = out.tell();
    for (size_t k = 0; k < m_layers.size(); ++k) {
        const ChannelEntry& channels = m_channels[k];
        out.seek(channels.position, 0);
        for (int c = 0; c < 4; ++c) {
            out.writeShort(int16_t(c - 1));
            out.writeUInt(channels.lengths[c]);
        }
    }
    // Back to the end of the stream, so that anything written later does not overwrite layer data.
    out.seek(end, 0);
    return !out.writeFailed();
}
