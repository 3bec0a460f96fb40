/*
 * Turns a PSD file into layers of an existing layer stack, or reads just its size or its flattened
 * composite. The layer import validates the opened file before it clears the stack, lists the
 * records as items in file order, bottom layer first, and builds one paged image per plain layer
 * from decoded channel planes. Group membership is worked out while walking the items and handed
 * over in one call at the end, because a group's record comes after its members. The stack that
 * was current on entry is made current again on exit, and a failure after the clearing leaves the
 * target stack empty. The composite reader works without a layer stack and hands a flat opaque
 * image to the descriptor.
 */
#include "FileFormats/Psd/PhotoshopFileImporter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "Base/Utility/AsyncTaskProgress.h"
#include "FileFormats/Framework/FileIO.h"
#include "FileFormats/Framework/PaintManagerAccess.h"
#include "FileFormats/Psd/PsdFile.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"

using namespace hlvn::libPSD;
using Handle = omPaintManagerAccess::Handle;

namespace {

// Bounds the scratch memory of buildImage: a layer 4000 pixels wide needs 4000 x 128 x 4 =
// 2,048,000 bytes, whatever its height.
constexpr int32_t kBandRows = 128;
constexpr int32_t kMaxGroupDepth = omLayeredTiffIO::kMaxGroupDepth;

// Library blend numbers 0 to 22 to layer blend modes; the modes without a counterpart are Normal. The
// keys that the export writes for modes without a blender of their own (Exclusion, Difference, Vivid
// Light, Pin Light, Hard Mix) give those modes back, so that opening and writing a PSD keeps them.
constexpr int32_t kBlendModes[] = {
    0,   // norm
    1,   // mul
    6,   // dark
    12,  // diff
    7,   // smud (exclusion)
    15,  // hLit
    21,  // div (colour dodge)
    5,   // lite
    3,   // scrn
    13,  // idiv (colour burn)
    4,   // over
    9,   // hue
    10,  // sat
    11,  // lum
    8,   // colr
    0,   // diss
    16,  // sLit
    2,   // lddg (add)
    17,  // vLit
    14,  // lbrn
    0,   // lLit
    19,  // pLit
    20,  // hMix
};

// Lets the import run without a reporter: with a null pointer nothing counts as cancelled, the
// fraction reads as 0 and set does nothing, so callers need no checks of their own.
struct ImportProgress {
    omUtil::AsyncTaskProgress* reporter = nullptr;
    bool cancelled() const { return reporter != nullptr && reporter->isCancelled(); }
    float value() const { return reporter != nullptr ? reporter->fraction() : 0.0f; }
    void set(float value) const {
        if (reporter != nullptr) {
            reporter->setFraction(value);
        }
    }
};

// The pixel planes of one item (width x height bytes, top row first). A colour plane without data reads
// as 0; without an alpha channel alpha is 255, and an alpha channel without data leaves the layer empty.
struct Planes {
    const uint8_t* colour[3] = {nullptr, nullptr, nullptr};
    const uint8_t* alpha = nullptr;
    bool hasAlpha = false;
};

// Reused plane buffers, one per channel id -1, 0, 1, 2.
struct PlaneBuffers {
    std::vector<uint8_t> plane[4];
};

// Builds the layer image of an item from its planes: bands of 128 rows packed into red, green, blue and
// alpha and copied into a paged image, which counts rows from the bottom. Transparent pixels at the ends
// of a band, and bands without any other, are left to the image's fill.
bool buildImage(const Planes& planes, int32_t left, int32_t width, int32_t height, int32_t bottom,
                int32_t documentHeight, bool premultiply, ilSmartImage& image, const ImportProgress& progress,
                float base, float step) {
    // True here means "nothing to draw", not an error: the caller still gets its image, untouched
    // and showing only the fill.
    if (width <= 0 || height <= 0 || (planes.hasAlpha && planes.alpha == nullptr)) {
        return true;
    }
    // One buffer serves all bands. The last band may fill only part of it, so later steps must
    // stay within the current row count and not read the rest, which still holds the previous
    // band.
    std::vector<uint32_t> strip;
    try {
        strip.resize(size_t(width) * kBandRows);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Rounds up so that a partial band counts: a height of 300 gives (300 + 127) / 128 = 3 bands
    // of 128, 128 and 44 rows. Band 0 is the bottom of the layer, and its row 0 reads plane row
    // 299.
    const int32_t bands = (height + kBandRows - 1) / kBandRows;
    for (int32_t band = 0; band < bands; ++band) {
        const int32_t rows = std::min(kBandRows, height - band * kBandRows);
        uint8_t* out = reinterpret_cast<uint8_t*>(strip.data());
        for (int32_t j = 0; j < rows; ++j) {
            // Strip row j is the j-th row from the bottom of the band.
            const size_t source = size_t(height - 1 - (band * kBandRows + j)) * size_t(width);
            const uint8_t* r = planes.colour[0] != nullptr ? planes.colour[0] + source : nullptr;
            const uint8_t* g = planes.colour[1] != nullptr ? planes.colour[1] + source : nullptr;
            const uint8_t* b = planes.colour[2] != nullptr ? planes.colour[2] + source : nullptr;
            const uint8_t* a = planes.alpha != nullptr ? planes.alpha + source : nullptr;
            for (int32_t x = 0; x < width; ++x, out += 4) {
                const uint32_t alpha = a != nullptr ? a[x] : 255;
                uint32_t red = r != nullptr ? r[x] : 0;
                uint32_t green = g != nullptr ? g[x] : 0;
                uint32_t blue = b != nullptr ? b[x] : 0;
                // Rounded integer scaling: 200 at alpha 128 gives (25600 + 128) / 255 = 100. A
                // full 255 gives exactly the alpha value, so no colour exceeds its alpha. At alpha
                // 0 the colours become 0, which makes the whole pixel a zero word that the column
                // scan below can drop; without premultiplying, a transparent pixel that has colour
                // is kept.
                if (premultiply && alpha != 255) {
                    red = (red * alpha + 128) / 255;
                    green = (green * alpha + 128) / 255;
                    blue = (blue * alpha + 128) / 255;
                }
                out[0] = uint8_t(red);
                out[1] = uint8_t(green);
                out[2] = uint8_t(blue);
                out[3] = uint8_t(alpha);
            }
        }
        // The columns that hold anything but transparent black.
        int32_t first = width;
        int32_t last = -1;
        for (int32_t j = 0; j < rows; ++j) {
            const uint32_t* row = strip.data() + size_t(j) * size_t(width);
            int32_t x = 0;
            // Each scan stops at the bound found so far, since a row can only widen the range.
            // With pixels in columns 3 to 6 of one row and 5 to 8 of another, first ends at 3 and
            // last at 8.
            while (x < first && row[x] == 0) {
                ++x;
            }
            first = std::min(first, x);
            if (x < width) {
                int32_t y = width - 1;
                while (y > last && row[y] == 0) {
                    --y;
                }
                last = std::max(last, y);
            }
        }
        // An entirely empty band leaves first at width and last at -1, so it fails this test and
        // nothing is copied.
        if (first <= last) {
            // Converts from rows counted downwards to rows counted upwards. In a document 1000
            // rows high, a layer whose bottom is 900 starts at y = 100, and its second band at
            // 228.
            const int32_t y = documentHeight - bottom + band * kBandRows;
            // The first six numbers are the trimmed area to write; those after the data pointer
            // describe the whole strip, with the position and size it has in the image. The
            // strip's origin therefore stays at left although the area begins at left + first.
            if (image.setTile(left + first, y, 0, last - first + 1, rows, 1, strip.data(), left, y, 0, width, rows, 1,
                              nullptr) != 0) {
                return false;
            }
        }
        progress.set(base + step * float(band + 1) / float(bands));
        // Cancelling is not a failure. The partly filled image is still returned and becomes a
        // layer, and the item loop of importDocument stops before its next item.
        if (progress.cancelled()) {
            return true;
        }
    }
    return true;
}

// The first layer of a truncated file whose channel data ends past the file's end, or none.
const PSDLayerRecord* layerPastTheEnd(PSDFile* psd) {
    // A position of 0 is taken as no known channel data, so nothing can be said about a cut.
    if (psd->layerRecordCount() == 0 || psd->channelDataPosition() == 0) {
        return nullptr;
    }
    const int64_t size = psd->fileSize();
    // Channel data lies back to back in record order, so a running sum of the lengths gives the
    // end of each layer. With data starting at 1000, layers of 500 and 700 bytes and a file of
    // 1800 bytes, the first ends at 1500 and fits, the second ends at 2200 and is returned. The
    // 64-bit sum keeps large 32-bit lengths from wrapping.
    int64_t end = int64_t(psd->channelDataPosition());
    for (size_t k = 0; k < psd->layerRecordCount(); ++k) {
        const PSDLayerRecord& record = *psd->layerRecord(k);
        for (const PSDChannelInfo& channel : record.channels) {
            end += channel.length;
        }
        if (end > size) {
            return &record;
        }
    }
    return nullptr;
}

}  // namespace

omPhotoshopFileImporter::omPhotoshopFileImporter() = default;
omPhotoshopFileImporter::~omPhotoshopFileImporter() = default;

// Pass-through has no entry in the table and maps to 0xFFFF. Other numbers index the table, so 3
// gives 12, and a number outside it falls back to 0, Normal.
int32_t omPhotoshopFileImporter::blendModeFromPsd(int32_t number) {
    if (number == kBlendPassThrough) {
        return 0xFFFF;
    }
    return number >= 0 && number < int32_t(std::size(kBlendModes)) ? kBlendModes[number] : 0;
}

namespace {

std::string damageText(const omString::IString& layerName, const char* what) {
    // A null name has to be replaced before the concatenation, because building a std::string from
    // a null pointer is undefined.
    const char* name = layerName.asUTF8();
    return std::string("The layer \"") + (name != nullptr ? name : "") + "\" is damaged: " + what + ".";
}

constexpr char kPastTheEnd[] = "its pixel data runs past the end of the file";

}  // namespace

// Keeps the message in m_damage, a member, so the text lasts beyond this call; both import entry
// points clear it before they start.
omPhotoshopFileImporter::Result omPhotoshopFileImporter::failDamaged(const omString::IString& layerName,
                                                                    const char* what) {
    m_damage = damageText(layerName, what);
    return fail(m_damage);
}

// Lets a caller ask about truncation without importing. An empty string means that no file was
// given or that no layer runs past the end.
std::string omPhotoshopFileImporter::truncatedLayerText(PSDFile* psd) {
    const PSDLayerRecord* cut = psd != nullptr ? layerPastTheEnd(psd) : nullptr;
    return cut != nullptr ? damageText(cut->name, kPastTheEnd) : std::string();
}

// Success is judged by the size in the result alone, so a failing importDocument must return one
// without a positive width and height. A cancelled import returns the document's size and
// therefore counts as success here.
bool omPhotoshopFileImporter::importFile(omImageFileDescriptor& descriptor, const char* path) {
    m_items.clear();
    m_failure = "";
    m_damage.clear();
    // An unreadable file still comes back as an object carrying an error code, which
    // importDocument evaluates; null is treated as lack of memory.
    PSDFile* psd = openFile(descriptor.fileDescriptor, path, false);
    if (psd == nullptr) {
        m_failure = "out of memory";
        return false;
    }
    const Result result = importDocument(psd, descriptor);
    descriptor.canvasSize = {result.width, result.height, result.bytesPerSample, result.channels};
    closeFile(psd);
    return result.width > 0 && result.height > 0;
}

// Runs in two phases. Up to RemoveAllLayers a refusal leaves the layers of the stack in place;
// after it, an error empties the stack. The file stays open, since closing it is the caller's job.
omPhotoshopFileImporter::Result omPhotoshopFileImporter::importDocument(PSDFile* psd, omImageFileDescriptor& descriptor) {
    m_items.clear();
    m_failure = "";
    m_damage.clear();
    omPaintManagerAccess* access = paintManagerAccess();
    const int32_t stack = descriptor.layerStack;
    descriptor.layersLoaded = false;
    // Returns before the current stack is switched, so there is nothing to restore yet. Every exit
    // below the switch has to put previousStack back.
    if (access == nullptr || stack < 0) {
        return fail("no layer stack to import into");
    }
    const ImportProgress progress{descriptor.progress};
    const int32_t previousStack = access->GetCurrentLayerStackIndex();
    access->SetCurrentLayerStack(stack);
    // Leaves the state alone once the user has cancelled, so that a cancelled task is not shown as
    // failed.
    auto failProgress = [&]() {
        if (progress.reporter != nullptr && !progress.cancelled()) {
            progress.reporter->setState(omUtil::AsyncTaskProgress::kFailed);
        }
    };
    auto refuse = [&](const char* reason) {
        access->SetCurrentLayerStack(previousStack);
        failProgress();
        return fail(reason);
    };
    if (psd == nullptr || psd->errorCode() != kErrorNone) {
        // The records read before the failure can still tell which layer a truncation cut.
        if (const PSDLayerRecord* cut = psd != nullptr ? layerPastTheEnd(psd) : nullptr) {
            access->SetCurrentLayerStack(previousStack);
            failProgress();
            return failDamaged(cut->name, kPastTheEnd);
        }
        return refuse(psd != nullptr && psd->failureText()[0] != 0 ? psd->failureText() : "not a readable PSD file");
    }
    const PSDDocumentInfo& info = psd->documentInfo();
    if (info.depth != 8) {
        access->SetCurrentLayer(stack, 1);
        return refuse("only 8-bit documents are imported");
    }
    // The product is taken in 64 bits because two large 32-bit sides could wrap and slip under the
    // limit.
    if (int64_t(info.columns) * int64_t(info.rows) > kMaxArea) {
        return refuse("image over 100,000,000 pixels");
    }
    // Groups must nest: a bounding divider opens each one below its members, the group's record closes it.
    int64_t open = 0;
    // Records run from bottom to top, so the types 3, 0, 1 count 1, 1, 0 and pass. The loop stops
    // at the first close without an opening: 1, 3 would add up to 0 again, but stops at -1 and is
    // refused. The grouping code below relies on this balance.
    for (size_t k = 0; k < psd->layerRecordCount(); ++k) {
        const uint32_t type = psd->layerRecord(k)->sectionType;
        if (type == 3) {
            ++open;
        } else if ((type == 1 || type == 2) && --open < 0) {
            break;
        }
    }
    if (open != 0) {
        return refuse("unbalanced section dividers");
    }
    // Checked again for a file that opened without an error, since its records can be intact while
    // the pixel data behind them is cut short.
    if (const PSDLayerRecord* cut = layerPastTheEnd(psd)) {
        access->SetCurrentLayerStack(previousStack);
        failProgress();
        return failDamaged(cut->name, kPastTheEnd);
    }

    m_width = int32_t(info.columns);
    m_height = int32_t(info.rows);
    m_layerCount = info.layerCount;
    std::vector<uint8_t> merged;
    if (psd->layerRecordCount() == 0) {
        // No layer records: the merged image becomes the one layer, when it holds grey or RGB. A file
        // with neither is refused before the stack changes.
        const int32_t channels = info.channels;
        const size_t planeSize = size_t(m_width) * size_t(m_height);
        const int64_t available = psd->mergedImagePosition() > 0 ? psd->fileSize() - psd->mergedImagePosition() : 0;
        if (channels != 1 && channels != 3 && channels != 4) {
            return refuse("merged image with other than 1, 3 or 4 channels");
        }
        // Compares the claimed size with what the remaining bytes could expand to, before
        // allocating. A short file that claims huge dimensions is refused here instead of
        // reserving memory for planes it cannot fill.
        if (int64_t(planeSize) * channels > kMaxExpansion * std::max<int64_t>(available, 0) + 1024) {
            return refuse("merged image larger than its data");
        }
        try {
            merged.resize(planeSize * size_t(channels));
        } catch (const std::bad_alloc&) {
            return refuse("out of memory");
        }
        if (!readMergedImage(psd, channels, m_width, m_height, merged.data(), merged.size())) {
            return refuse(psd->failureText()[0] != 0 ? psd->failureText() : "unreadable merged image");
        }
    }

    if (descriptor.info != nullptr) {
        descriptor.info->reset();
        if (info.resolution) {
            // PSD numbers pixels per inch as 1 and per centimetre as 2; adding one gives 2 and 3,
            // TIFF's numbers for inch and centimetre.
            descriptor.info->resolutionUnit = int32_t(info.resolution->horizontalUnit) + 1;
            descriptor.info->xResolution = info.horizontalResolution();
            descriptor.info->yResolution = info.verticalResolution();
        }
    }
    // From here on the old layers are gone, so any check that can refuse a file by its structure
    // belongs above this line.
    access->RemoveAllLayers(stack);
    if (progress.reporter != nullptr && !progress.reporter->hasDetail()) {
        progress.reporter->setDetail(m_width, m_height, m_layerCount);
    }

    // Each record gets an item, dividers included, so an item's position equals its record index.
    // The comparison with targetLayer further down depends on that.
    for (size_t k = 0; k < psd->layerRecordCount(); ++k) {
        const PSDLayerRecord& record = *psd->layerRecord(k);
        Item item;
        item.channelCount = int32_t(record.channels.size());
        item.name = record.name;
        item.opacity = float(record.opacity) / 255.0f;
        item.recordIndex = int32_t(k);
        item.sectionType = record.sectionType;
        item.left = record.left;
        item.top = record.top;
        item.right = record.right;
        item.bottom = record.bottom;
        item.blend = record.blendModeNumber();
        item.width = record.width;
        item.height = record.height;
        m_items.push_back(std::move(item));
    }
    // This item sets no recordIndex, and makeImage takes a negative index to mean the merged
    // planes. No alpha plane is passed on for it, so the layer comes out opaque.
    if (!merged.empty()) {
        Item item;
        item.channelCount = info.channels == 4 ? 4 : 3;
        item.name = omString::IString(u"CompositeImage");
        item.right = m_width;
        item.bottom = m_height;
        item.width = m_width;
        item.height = m_height;
        m_items.push_back(std::move(item));
    }
    // Shared by all layers and only ever enlarged, so a plane may be longer than the current
    // layer; just its first width x height bytes belong to it.
    PlaneBuffers buffers;

    // Three parallel lists with one entry per created layer or group. A parent is a position in
    // handles counted from 1, with 0 for the top level; groupValues records how deep the entry was
    // made, as 0 or a negative number.
    std::vector<Handle> handles;
    std::vector<int32_t> parents;
    std::vector<int32_t> groupValues;
    Handle target = 0;
    // Both counters go down at a divider and up at a group's record. depth follows every divider,
    // while group counts just those within the depth limit, which become real groups.
    int32_t depth = 0;
    int32_t group = 0;
    bool failed = false;
    const char* damage = nullptr;  // why the item being built could not be read whole
    omString::IString damagedName;
    const float itemStep = m_items.empty() ? 0.0f : 1.0f / float(m_items.size());
    for (size_t position = 0; position < m_items.size() && !failed; ++position) {
        if (progress.cancelled()) {
            break;
        }
        const Item& item = m_items[position];
        // Read once per item, so that the bands of this item add to a fixed starting point and not
        // to their own progress.
        const float base = progress.value();

        // The layer image of a layer, or of a record that becomes a plain layer.
        auto makeImage = [&]() -> om::RefPtr<ilSmartImage> {
            // Supplies the fill for the areas that buildImage skips, so it has to be transparent.
            ilPixel transparent;
            om::RefPtr<ilSmartImage> image(new ilSmartImage(transparent));
            Planes planes;
            if (item.recordIndex < 0) {
                const size_t planeSize = size_t(m_width) * size_t(m_height);
                for (int c = 0; c < 3; ++c) {
                    // A grey image has one plane, which serves as red, green and blue; otherwise
                    // the planes follow one another.
                    planes.colour[c] = merged.data() + (info.channels == 1 ? 0 : size_t(c) * planeSize);
                }
            } else if (item.width > 0 && item.height > 0) {
                const PSDLayerRecord& record = *psd->layerRecord(size_t(item.recordIndex));
                const size_t planeSize = size_t(item.width) * size_t(item.height);
                // Both arrays are indexed by channel id + 1: alpha, red, green, blue.
                bool present[4] = {false, false, false, false};
                const uint8_t* data[4] = {nullptr, nullptr, nullptr, nullptr};
                for (size_t c = 0; c < record.channels.size(); ++c) {
                    const int32_t id = record.channels[c].id;
                    // Other ids, such as the layer mask's -2, are passed over, and when an id is
                    // repeated the first channel counts.
                    if (id < -1 || id > 2 || present[id + 1]) {
                        continue;
                    }
                    present[id + 1] = true;
                    const uint32_t length = record.channels[c].length;
                    // A channel too short to fill its plane, even compressed, cannot hold the layer's pixels.
                    if (length != 0 && (length < 2 || int64_t(planeSize) > kMaxExpansion * int64_t(length) + 1024)) {
                        damage = "its pixel data is shorter than the layer";
                        damagedName = item.name;
                        failed = true;
                        return nullptr;
                    }
                    std::vector<uint8_t>& plane = buffers.plane[id + 1];
                    try {
                        if (plane.size() < planeSize) {
                            plane.resize(planeSize);
                        }
                    } catch (const std::bad_alloc&) {
                        // damage stays null here, which is how the end of the function tells lack
                        // of memory from a damaged layer.
                        failed = true;
                        return nullptr;
                    }
                    // A layer that cannot be read whole refuses the file: opened blank or in part, the next
                    // save would replace the user's file with what was lost. A compression this library
                    // does not know leaves the channel empty, as the format allows.
                    LayerChannelRead read;
                    if (!readLayerChannel(psd, item.recordIndex, int32_t(c), plane.data(), planeSize, &read) ||
                        (!read.unknownMethod && read.produced < planeSize)) {
                        damage = "its pixel data could not be read";
                        damagedName = item.name;
                        failed = true;
                        return nullptr;
                    }
                    data[id + 1] = plane.data();
                }
                planes.hasAlpha = present[0];
                planes.alpha = data[0];
                const uint8_t* red = data[1];
                const uint8_t* green = data[2];
                const uint8_t* blue = data[3];
                // Without a blue channel the layer is treated as grey, taken from green if
                // present, else from red. With blue but without red or green, blue serves for all
                // three. So a layer with only channel 0 shows that plane in each colour, and one
                // with no colour channel at all reads as black.
                if (!present[3]) {
                    red = green = blue = present[2] ? data[2] : data[1];
                } else if (!present[2] || !present[1]) {
                    red = green = blue = data[3];
                }
                planes.colour[0] = red;
                planes.colour[1] = green;
                planes.colour[2] = blue;
            }
            if (!buildImage(planes, item.left, item.width, item.height, item.bottom, m_height, m_premultiply, *image,
                            progress, base, itemStep)) {
                failed = true;
                return nullptr;
            }
            return image;
        };

        Handle created = 0;
        bool isGroup = false;
        auto addPlainLayer = [&]() {
            om::RefPtr<ilSmartImage> image = makeImage();
            if (image) {
                created = access->AddLayer(stack, image.get());
            }
        };
        if (item.sectionType == 3) {
            // Within the limit a divider makes no layer and merely opens a level. Beyond it, the
            // divider becomes a plain layer and group stays put, so the contents of the group join
            // the deepest real one.
            if (-depth < kMaxGroupDepth) {
                --group;
                --depth;
            } else {
                --depth;
                addPlainLayer();
            }
        } else if (item.sectionType == 1 || item.sectionType == 2) {
            ++depth;
            // depth is raised before the test, so a close is judged by the same depth as its
            // divider. With a limit of 2, the third divider sees 2 and becomes a plain layer, and
            // its close, back at 2, does too; the next close sees 1 and makes a group.
            if (-depth < kMaxGroupDepth) {
                created = access->AddLayerGroup(stack, item.name);
                if (created != 0) {
                    access->SetLayerGroupCollapsed(stack, created, item.sectionType == 2);
                }
                // Counts even when no group could be created, which keeps the levels in step. Its
                // members then go to the next enclosing group, or stay at the top level.
                ++group;
                isGroup = true;
            } else {
                addPlainLayer();
            }
        } else {
            addPlainLayer();
        }
        if (failed) {
            break;
        }
        // A divider within the limit, or a layer that the stack did not create, has no handle and
        // gets no entry in the lists.
        if (created != 0) {
            handles.push_back(created);
            parents.push_back(0);
            groupValues.push_back(group);
            const int32_t index = int32_t(handles.size());
            if (isGroup) {
                // The layers made since the group's divider (inside it, and not yet in an inner group).
                for (size_t k = 0; k + 1 < handles.size(); ++k) {
                    if (parents[k] == 0 && groupValues[k] < group) {
                        parents[k] = index;
                    }
                }
            }
            access->SetLayerOpacity(stack, created, item.opacity);
            if (item.recordIndex >= 0) {
                const PSDLayerRecord& record = *psd->layerRecord(size_t(item.recordIndex));
                // Bit 0 of the flags is the transparency protection. The finer lock settings count
                // only while it is set, so a lock entry without the bit leaves the layer unlocked.
                const bool protectedBit = (record.flags & 0x01) != 0;
                // Bit 1 is set for a hidden layer, hence the test for zero.
                access->SetLayerVisible(stack, created, (record.flags & 0x02) == 0);
                access->SetLayerLocked(stack, created, protectedBit && record.locked);
                if (protectedBit && record.transparencyLocked) {
                    access->SetLayerPreserveTransparency(stack, created, true);
                }
                access->SetLayerColorLabel(stack, created, record.colorLabel);
                access->SetLayerBlendMode(stack, created, blendModeFromPsd(item.blend));
                if ((record.clipping & 0x01) != 0) {
                    access->SetLayerClippingMask(stack, created, true);
                }
            }
            access->SetLayerName(stack, created, item.name);
            descriptor.layersLoaded = true;
            if (int32_t(position) == info.targetLayer()) {
                target = created;
            }
        }
        // Sets the full share of the item, so that dividers and empty layers, which report no
        // bands, move the progress on as well.
        progress.set(base + itemStep);
    }

    // One unreadable layer discards all those already made, so the stack never keeps part of a
    // failed document. Without a damage text the cause is reported as lack of memory.
    if (failed) {
        access->RemoveAllLayers(stack);
        access->SetCurrentLayerStack(previousStack);
        descriptor.layersLoaded = false;
        failProgress();
        return damage != nullptr ? failDamaged(damagedName, damage) : fail("out of memory");
    }
    // A cancelled import keeps the layers made so far, ungrouped.
    if (!progress.cancelled()) {
        // Runs after the loop because parents refers to positions in handles, and a group gets its
        // position only after its members.
        access->AssignLayerParents(stack, handles, parents);
        // The file's target may have produced no layer, for example when it is a divider; layer 1
        // becomes current then.
        const int32_t current = target != 0 ? access->GetLayerIndex(stack, target) : 0;
        access->SetCurrentLayer(stack, current > 0 ? current : 1);
    }
    access->SetCurrentLayerStack(previousStack);
    Result result;
    result.width = m_width;
    result.height = m_height;
    result.bytesPerSample = 1;
    result.channels = handles.empty() ? 0 : 4;
    return result;
}

void omPhotoshopFileImporter::readImageSize(int32_t fileDescriptor, const char* path, int32_t& width,
                                            int32_t& height) {
    width = 0;
    height = 0;
    PSDFile* psd = openFile(fileDescriptor, path, false);
    // Any error other than failing to open is tolerated, because the header's size may have been
    // read before it occurred. If nothing was read, both results stay 0.
    if (psd != nullptr && psd->errorCode() != kErrorCannotOpen) {
        width = int32_t(psd->documentInfo().columns);
        height = int32_t(psd->documentInfo().rows);
    }
    closeFile(psd);
}

// Reads the flattened image alone and ignores the layer records, so a file with damaged layers can
// still give a picture as long as it opens without an error.
bool omPhotoshopFileImporter::readComposite(omImageFileDescriptor& descriptor, const char* path) {
    m_failure = "";
    PSDFile* psd = openFile(descriptor.fileDescriptor, path, false);
    // Closes the file on every return below; unique_ptr does not call its deleter for a null
    // pointer.
    std::unique_ptr<PSDFile, bool (*)(PSDFile*)> hold(psd, closeFile);
    if (psd == nullptr || psd->errorCode() != kErrorNone) {
        m_failure = psd != nullptr ? psd->failureText() : "out of memory";
        return false;
    }
    const PSDDocumentInfo& info = psd->documentInfo();
    const int32_t channels = info.channels;
    const int32_t width = int32_t(info.columns);
    const int32_t height = int32_t(info.rows);
    if (channels != 1 && channels != 3 && channels != 4) {
        m_failure = "merged image with other than 1, 3 or 4 channels";
        return false;
    }
    if (info.depth != 8) {
        m_failure = "only 8-bit documents are read";
        return false;
    }
    const size_t planeSize = size_t(width) * size_t(height);
    const int64_t available = psd->mergedImagePosition() > 0 ? psd->fileSize() - psd->mergedImagePosition() : 0;
    if (int64_t(width) * height > kMaxArea ||
        int64_t(planeSize) * std::min(channels, 3) > kMaxExpansion * std::max<int64_t>(available, 0) + 1024) {
        m_failure = "merged image larger than its data";
        return false;
    }
    // The planes are stored one after another, so asking for the first three leaves out a fourth
    // channel without decoding it.
    const int32_t wanted = std::min(channels, 3);
    std::vector<uint8_t> planes;
    try {
        // Room for three planes even when one is read, because a grey plane is copied into the
        // other two below.
        planes.resize(planeSize * 3);
    } catch (const std::bad_alloc&) {
        m_failure = "out of memory";
        return false;
    }
    if (!readMergedImage(psd, wanted, width, height, planes.data(), planeSize * size_t(wanted))) {
        m_failure = psd->failureText()[0] != 0 ? psd->failureText() : "unreadable merged image";
        return false;
    }
    if (wanted == 1) {
        std::memcpy(planes.data() + planeSize, planes.data(), planeSize);
        std::memcpy(planes.data() + 2 * planeSize, planes.data(), planeSize);
    }
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    // The pixel memory is looked at only after this call; a null pointer then is reported as lack
    // of memory.
    image->validate();
    uint8_t* pixels = static_cast<uint8_t*>(image->pixelData);
    if (pixels == nullptr) {
        m_failure = "out of memory";
        return false;
    }
    // The image keeps its bottom row first.
    for (int32_t y = 0; y < height; ++y) {
        // With a height of 3, output row 0 takes plane row 2 and output row 2 takes plane row 0.
        const size_t source = size_t(height - 1 - y) * size_t(width);
        uint8_t* out = pixels + size_t(y) * size_t(width) * 4;
        for (int32_t x = 0; x < width; ++x, out += 4) {
            out[0] = planes[source + size_t(x)];
            out[1] = planes[planeSize + source + size_t(x)];
            out[2] = planes[2 * planeSize + source + size_t(x)];
            out[3] = 255;
        }
    }
    descriptor.setImage(image.get());
    return true;
}
