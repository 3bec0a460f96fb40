// The layered TIFF reader: file information, whole documents, the first page as one picture, and the
// post-save check. Every count, size and offset of the file is checked before it is used.

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "Base/Utility/AsyncTaskProgress.h"
#include "FileFormats/Framework/PaintManagerAccess.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "FileFormats/Tiff/TiffHandle.h"
#include "Image/Memory/ConstImg.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"

using layeredtiff::TiffHandle;
using Handle = omPaintManagerAccess::Handle;

namespace {

// Positions beyond this are clamped: pages stay well inside the paged image's plane.
constexpr double kMaxPosition = 60000.0;

const char* textTag(TIFF* tiff, uint32_t tag) {
    const char* text = nullptr;
    return TIFFGetField(tiff, tag, &text) == 1 ? text : nullptr;
}

// The summary or attribute text: the private tag, else the standard one when that is missing or empty.
const char* textWithFallback(TIFF* tiff, uint32_t tag, uint32_t fallback) {
    const char* text = textTag(tiff, tag);
    if (text == nullptr || *text == '\0') {
        text = textTag(tiff, fallback);
    }
    return text != nullptr && *text != '\0' ? text : nullptr;
}

uint32_t uintTag(TIFF* tiff, uint32_t tag, uint32_t absent) {
    uint32_t value = 0;
    return TIFFGetField(tiff, tag, &value) == 1 ? value : absent;
}

uint16_t shortTag(TIFF* tiff, uint32_t tag, uint16_t absent) {
    uint16_t value = 0;
    return TIFFGetField(tiff, tag, &value) == 1 ? value : absent;
}

struct Summary {
    int32_t layerCount = 0;
    int32_t current = 0;
    uint32_t background = 0xFFFFFFFFu;
    int32_t leadingPages = 0;
    bool backgroundVisible = true;
};

// The fields of the document summary; version 1.0 has no leading-page field.
Summary parseSummary(const char* text, int32_t version) {
    Summary summary;
    int32_t a = 0, b = 0, d = 0, e = 0;
    uint32_t c = 0xFFFFFFFFu;
    const int read = std::sscanf(text, "%d , %d , %x , %d , %d", &a, &b, &c, &d, &e);
    summary.layerCount = read >= 1 ? std::max(0, a) : 0;
    summary.current = read >= 2 ? b : 0;
    summary.background = read >= 3 ? c : 0xFFFFFFFFu;
    if (version >= 11) {
        summary.leadingPages = read >= 4 ? std::max(0, d) : 0;
        summary.backgroundVisible = read >= 5 ? e != 0 : true;
    } else {
        summary.backgroundVisible = read >= 4 ? d != 0 : true;
    }
    return summary;
}

bool stripRuleHolds(int32_t version, uint32_t height, uint32_t rowsPerStrip) {
    if (version == 10 || height < 256) {
        return rowsPerStrip == height;
    }
    return rowsPerStrip == 256;
}

// The SubIFD offsets of the current page, copied (they belong to the page's directory).
std::vector<uint64_t> subPages(TIFF* tiff) {
    uint16_t count = 0;
    const uint64_t* offsets = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_SUBIFD, &count, &offsets) != 1 || offsets == nullptr) {
        return {};
    }
    return std::vector<uint64_t>(offsets, offsets + count);
}

void readDescriptiveTags(TIFF* tiff, omImageFileInfo& info) {
    float value = 0;
    info.xResolution = TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &value) == 1 ? double(value) : 100.0;
    info.yResolution = TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &value) == 1 ? double(value) : 100.0;
    info.resolutionUnit = shortTag(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    const struct {
        uint32_t tag;
        char** field;
    } texts[] = {{TIFFTAG_ARTIST, &info.artist},          {TIFFTAG_IMAGEDESCRIPTION, &info.imageDescription},
                 {TIFFTAG_DATETIME, &info.dateTime},      {TIFFTAG_COPYRIGHT, &info.copyright},
                 {TIFFTAG_MAKE, &info.make},              {TIFFTAG_MODEL, &info.model},
                 {TIFFTAG_DOCUMENTNAME, &info.documentName}, {TIFFTAG_PAGENAME, &info.pageName}};
    for (const auto& text : texts) {
        if (const char* found = textTag(tiff, text.tag)) {
            omImageFileInfo::setText(*text.field, found);
        }
    }
    uint16_t page = 0, pages = 0;
    if (TIFFGetField(tiff, TIFFTAG_PAGENUMBER, &page, &pages) == 1) {
        info.pageNumber[0] = page;
        info.pageNumber[1] = pages;
    }
    if (TIFFGetField(tiff, TIFFTAG_XPOSITION, &value) == 1) {
        info.xPosition = double(value);
    }
    if (TIFFGetField(tiff, TIFFTAG_YPOSITION, &value) == 1) {
        info.yPosition = double(value);
    }
}

// A position in whole pixels: NaN gives 0, extremes are clamped.
int32_t positionTag(TIFF* tiff, uint32_t tag) {
    float value = 0;
    if (TIFFGetField(tiff, tag, &value) != 1 || std::isnan(value)) {
        return 0;
    }
    return int32_t(std::clamp(double(value), -kMaxPosition, kMaxPosition));
}

// The current page decoded through libtiff's RGBA interface into a new image, bottom row first.
om::RefPtr<ilKVMemoryImg> readRGBA(TIFF* tiff, bool stopOnError) {
    const uint32_t width = uintTag(tiff, TIFFTAG_IMAGEWIDTH, 0);
    const uint32_t height = uintTag(tiff, TIFFTAG_IMAGELENGTH, 0);
    if (!layeredtiff::sizeIsSane(width, height)) {
        return nullptr;
    }
    std::vector<uint32_t> raster;
    try {
        raster.resize(size_t(width) * height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_BOTLEFT, stopOnError ? 1 : 0) != 1) {
        return nullptr;
    }
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(int32_t(width), int32_t(height), 1, 4, ilUChar, ilInterleaved));
    if (image->setTile(0, 0, 0, int32_t(width), int32_t(height), 1, raster.data(), 0, 0, 0, int32_t(width),
                       int32_t(height), 1, nullptr) != 0) {
        return nullptr;
    }
    return image;
}

void swapRedBlue(uint8_t* pixels, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        std::swap(pixels[4 * k], pixels[4 * k + 2]);
    }
}

// A page that may hold layer pixels: 8-bit, 4 samples, contiguous strips, within the canvas limits,
// with as many strips as its rows need.
bool isLayerPage(TIFF* tiff, uint32_t& width, uint32_t& height, uint32_t& rowsPerStrip) {
    width = uintTag(tiff, TIFFTAG_IMAGEWIDTH, 0);
    height = uintTag(tiff, TIFFTAG_IMAGELENGTH, 0);
    rowsPerStrip = uintTag(tiff, TIFFTAG_ROWSPERSTRIP, height);
    if (!layeredtiff::sizeIsSane(width, height) || rowsPerStrip == 0 || TIFFIsTiled(tiff)) {
        return false;
    }
    rowsPerStrip = std::min(rowsPerStrip, height);
    return shortTag(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) == 4 && shortTag(tiff, TIFFTAG_BITSPERSAMPLE, 1) == 8 &&
           shortTag(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == PLANARCONFIG_CONTIG &&
           TIFFNumberOfStrips(tiff) == (height + rowsPerStrip - 1) / rowsPerStrip;
}

struct Progress {
    omUtil::AsyncTaskProgress* reporter;
    bool cancelled() const { return reporter != nullptr && reporter->isCancelled(); }
    float value() const { return reporter != nullptr ? reporter->fraction() : 0.0f; }
    void set(float value) const {
        if (reporter != nullptr) {
            reporter->setFraction(value);
        }
    }
};

// The current page's strips into a new paged image at (x, y); false when a strip fails or the user
// cancels.
bool decodeLayerPixels(TIFF* tiff, uint32_t width, uint32_t height, uint32_t rowsPerStrip, int32_t x, int32_t y,
                       ilSmartImage* image, std::vector<uint8_t>& strip, const Progress& progress, float base,
                       float share) {
    const size_t stripBytes = size_t(width) * rowsPerStrip * 4;
    if (strip.size() < stripBytes) {
        strip.resize(stripBytes);
    }
    const uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    for (uint32_t i = 0; i < strips; ++i) {
        const uint32_t rows = std::min(rowsPerStrip, height - i * rowsPerStrip);
        const tmsize_t expected = tmsize_t(width) * rows * 4;
        if (TIFFReadEncodedStrip(tiff, i, strip.data(), tmsize_t(stripBytes)) < expected) {
            return false;
        }
        swapRedBlue(strip.data(), size_t(width) * rows);
        const int32_t row = y + int32_t(i * rowsPerStrip);
        if (image->setTile(x, row, 0, int32_t(width), int32_t(rows), 1, strip.data(), x, row, 0, int32_t(width),
                           int32_t(rows), 1, nullptr) != 0) {
            return false;
        }
        if (i + 1 < strips) {
            if (progress.cancelled()) {
                return false;
            }
            progress.set(base + float((i + 1) * rowsPerStrip) * share / float(height));
        }
    }
    return true;
}

// What one layer page says.
struct PageAttributes {
    float opacity = 1;
    uint32_t fill = 0;
    bool visible = true, locked = false, hasLabelPage = false, isGroup = false, collapsed = false, clipping = false;
    int32_t flags = 0, blendMode = 0, preserveTransparency = 0, parentPosition = 0;
};

PageAttributes pageAttributes(TIFF* tiff) {
    PageAttributes a;
    omLayeredTiffIO::parseLayerAttributes(
        textWithFallback(tiff, omLayeredTiffIO::kLayerMetadataTag, TIFFTAG_MODEL), a.opacity, a.fill, a.visible,
        a.locked, a.hasLabelPage, a.flags, a.blendMode, a.isGroup, a.collapsed, a.preserveTransparency,
        a.parentPosition, a.clipping);
    a.blendMode = omLayeredTiffIO::readBlendMode(a.blendMode);
    return a;
}

// Directory offsets seen in one read: a page named twice is refused, so one small page cannot stand
// for a million layers.
bool selectPage(TIFF* tiff, uint64_t offset, std::set<uint64_t>& seen) {
    return offset != 0 && seen.insert(offset).second && TIFFSetSubDirectory(tiff, offset) == 1;
}

}  // namespace

bool omLayeredTiffIO::readInfo(const omString::IString& path, omImageFileInfo& info) {
    TiffHandle handle;
    if (!handle.openForReading(path.asUTF8())) {
        return false;
    }
    TIFF* tiff = handle.get();
    info.reset();
    info.width = uintTag(tiff, TIFFTAG_IMAGEWIDTH, 0);
    info.height = uintTag(tiff, TIFFTAG_IMAGELENGTH, 0);
    readDescriptiveTags(tiff, info);
    int32_t version = 1;
    const bool recognised = parseSoftwareTag(textTag(tiff, TIFFTAG_SOFTWARE), version);
    const uint32_t rowsPerStrip = uintTag(tiff, TIFFTAG_ROWSPERSTRIP, 0);
    if (!recognised || !stripRuleHolds(version, info.height, rowsPerStrip)) {
        if (!readPhotoshopInfo(tiff, info)) {
            info.layerCount = 1;
        }
        return true;
    }
    if (shortTag(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) == COMPRESSION_JPEG) {
        return false;
    }
    omString::CString platform, product, writerVersion;
    if (parseAppInfo(textTag(tiff, kAppInfoTag), platform, product, writerVersion)) {
        info.writerPlatform = platform;
        info.writerProduct = product;
        info.writerVersion = writerVersion;
    }
    info.isLayeredDocument = true;
    info.formatVersion = version;
    const char* summaryText = textWithFallback(tiff, kLayerMetadataTag, TIFFTAG_HOSTCOMPUTER);
    if (summaryText == nullptr) {
        return true;
    }
    const Summary summary = parseSummary(summaryText, version);
    info.layerCount = summary.layerCount;
    info.backgroundColor = summary.background;
    info.backgroundVisible = summary.backgroundVisible;
    const std::vector<uint64_t> offsets = subPages(tiff);
    if (summary.layerCount < 1 || offsets.empty()) {
        return true;
    }
    int32_t groups = 0;
    int32_t texts = 0;
    int32_t visited = 0;
    std::set<uint64_t> seen;
    size_t index = size_t(summary.leadingPages);
    for (int32_t layer = 0; layer < summary.layerCount && index < offsets.size(); ++layer, ++index) {
        if (!selectPage(tiff, offsets[index], seen)) {
            break;
        }
        ++visited;
        if (textWithFallback(tiff, kLayerMetadataTag, TIFFTAG_MODEL) != nullptr) {
            const PageAttributes a = pageAttributes(tiff);
            groups += a.isGroup ? 1 : 0;
            texts += (a.flags & 0x4) != 0 ? 1 : 0;
            ++info.blendModeCounts[a.blendMode];
            info.anyLayerLocked = info.anyLayerLocked || a.locked;
            info.anyLayerPreservesTransparency = info.anyLayerPreservesTransparency || a.preserveTransparency != 0;
            info.anyLayerHidden = info.anyLayerHidden || !a.visible;
            if (a.hasLabelPage) {
                ++index;
            }
        }
    }
    if (visited == 0) {
        return false;
    }
    info.groupCount = groups;
    info.textLayerCount = texts;
    return true;
}

namespace {

omLayeredTiffIO::PhotoshopBranch g_photoshopBranch;

}  // namespace

void omLayeredTiffIO::setPhotoshopBranch(const PhotoshopBranch& branch) {
    g_photoshopBranch = branch;
}

bool omLayeredTiffIO::readPhotoshopDocument(TIFF* tiff, omImageFileDescriptor& descriptor) {
    return g_photoshopBranch.readDocument != nullptr && g_photoshopBranch.readDocument(tiff, descriptor);
}

bool omLayeredTiffIO::readPhotoshopInfo(TIFF* tiff, omImageFileInfo& info) {
    return g_photoshopBranch.readInfo != nullptr && g_photoshopBranch.readInfo(tiff, info);
}

bool omLayeredTiffIO::readFlattened(omImageFileDescriptor& descriptor) {
    TiffHandle handle;
    if (!handle.openForReading(descriptor.fileName.asUTF8())) {
        return false;
    }
    om::RefPtr<ilKVMemoryImg> image = readRGBA(handle.get(), true);
    if (!image) {
        return false;
    }
    descriptor.setImage(image.get());
    return true;
}

bool omLayeredTiffIO::readDocument(omImageFileDescriptor& descriptor) {
    omPaintManagerAccess* access = paintManagerAccess();
    const int32_t previousStack = access != nullptr ? access->GetCurrentLayerStackIndex() : -1;
    descriptor.readAsPhotoshopTiff = false;
    TiffHandle handle;
    if (!handle.openForReading(descriptor.fileName.asUTF8())) {
        return false;
    }
    TIFF* tiff = handle.get();
    const int32_t stack = descriptor.layerStack;
    const Progress progress{descriptor.progress};
    bool stackEmptied = false;
    auto fail = [&]() {
        handle.close();
        if (access != nullptr) {
            access->SetCurrentLayerStack(previousStack);
            if (stack >= 0 && stackEmptied) {
                // The document is never left without layers.
                access->RemoveAllLayers(stack);
                access->AddLayer(stack, nullptr);
            }
        }
        descriptor.layersLoaded = false;
        return progress.cancelled();
    };
    const uint32_t width = uintTag(tiff, TIFFTAG_IMAGEWIDTH, 0);
    const uint32_t height = uintTag(tiff, TIFFTAG_IMAGELENGTH, 0);
    if (!layeredtiff::sizeIsSane(width, height) ||
        shortTag(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) == COMPRESSION_JPEG) {
        return fail();
    }
    if (descriptor.info != nullptr) {
        descriptor.info->reset();
        readDescriptiveTags(tiff, *descriptor.info);
    }
    int32_t version = 1;
    const bool recognised = parseSoftwareTag(textTag(tiff, TIFFTAG_SOFTWARE), version);
    if (!recognised && readPhotoshopDocument(tiff, descriptor) && descriptor.image != nullptr) {
        descriptor.canvasSize = {descriptor.image->getWidth(), descriptor.image->getHeight(), 1, 4};
        descriptor.readAsPhotoshopTiff = true;
        return true;
    }
    const char* summaryText = textWithFallback(tiff, kLayerMetadataTag, TIFFTAG_HOSTCOMPUTER);
    Summary summary;
    if (summaryText != nullptr) {
        summary = parseSummary(summaryText, version);
    }
    std::vector<uint64_t> offsets;
    if (summary.layerCount >= 1) {
        offsets = subPages(tiff);
    }
    if (const char* text = textTag(tiff, kPerspectivePointsTag)) {
        descriptor.setPerspectiveText(text);
    }
    if (const char* text = textTag(tiff, kPerspectivePointsExtendedTag)) {
        descriptor.setPerspectiveTextExtended(text);
    }
    const bool layered = recognised && stripRuleHolds(version, height, uintTag(tiff, TIFFTAG_ROWSPERSTRIP, 0)) &&
                         summaryText != nullptr && summary.layerCount >= 1 && !offsets.empty() && stack >= 0 &&
                         access != nullptr;
    if (!layered) {
        om::RefPtr<ilKVMemoryImg> image = readRGBA(tiff, true);
        if (!image) {
            return fail();
        }
        handle.close();
        descriptor.setImage(image.get());
        if (access != nullptr) {
            access->SetCurrentLayerStack(previousStack);
        }
        if (progress.reporter != nullptr && !progress.cancelled()) {
            progress.reporter->setState(0);
        }
        descriptor.canvasSize = {int32_t(width), int32_t(height), 1, 4};
        return true;
    }

    access->RemoveAllLayers(stack);
    stackEmptied = true;
    access->SetStackXMLMetadata(stack, textTag(tiff, kXMLMetadataTag));
    const int32_t layerCount = int32_t(std::min<int64_t>(summary.layerCount, layeredtiff::kMaxPages));
    float share = 0.98f / float(layerCount);
    if (descriptor.progressShare > 0) {
        share = descriptor.progressShare;
    }
    if (progress.reporter != nullptr && !progress.reporter->hasDetail()) {
        progress.reporter->setDetail(int32_t(width), int32_t(height), layerCount);
    }
    std::vector<Handle> handles;
    std::vector<int32_t> parents;
    std::vector<bool> isGroup;
    std::vector<uint8_t> strip;
    std::set<uint64_t> seen;
    size_t index = size_t(summary.leadingPages);
    for (int32_t layer = 0; layer < layerCount && index < offsets.size(); ++layer, ++index) {
        const float base = progress.value();
        uint32_t pageWidth = 0, pageHeight = 0, rowsPerStrip = 0;
        if (!selectPage(tiff, offsets[index], seen) || !isLayerPage(tiff, pageWidth, pageHeight, rowsPerStrip)) {
            return fail();
        }
        omString::IString name = readLayerUnicodeName(tiff);
        if (name.isEmpty()) {
            if (const char* pageName = textTag(tiff, TIFFTAG_PAGENAME)) {
                name = omString::IString(pageName, omString::kUTF8Encoding);
            }
        }
        const PageAttributes a = pageAttributes(tiff);
        const omUUID uuid = readLayerUuid(tiff);
        int32_t colourLabel = 0;
        parseLayerAdditionalData(textTag(tiff, kLayerAdditionalDataTag), colourLabel);
        const int32_t x = positionTag(tiff, TIFFTAG_XPOSITION);
        const int32_t y = positionTag(tiff, TIFFTAG_YPOSITION);
        ilPixel fill(ilUChar, 4, &a.fill);
        om::RefPtr<ilSmartImage> image(new ilSmartImage(fill));
        if (!decodeLayerPixels(tiff, pageWidth, pageHeight, rowsPerStrip, x, y, image.get(), strip, progress, base,
                               share)) {
            return fail();
        }
        descriptor.layersLoaded = true;
        Handle added = 0;
        if (a.isGroup) {
            added = access->AddLayerGroup(stack, name);
            if (added != 0) {
                access->SetLayerGroupCollapsed(stack, added, a.collapsed);
            }
        } else {
            added = access->AddLayer(stack, image.get());
        }
        if (added == 0) {
            return fail();
        }
        handles.push_back(added);
        parents.push_back(a.parentPosition);
        isGroup.push_back(a.isGroup);
        if (!a.visible) {
            access->SetLayerVisible(stack, added, false);
        }
        if (a.locked) {
            access->SetLayerLocked(stack, added, true);
        }
        if (a.opacity < 1.0f) {
            access->SetLayerOpacity(stack, added, a.opacity);
        }
        access->SetLayerName(stack, added, name);
        access->SetLayerColorLabel(stack, added, colourLabel);
        access->SetLayerPreserveTransparency(stack, added, a.preserveTransparency != 0);
        access->SetLayerXMLMetadata(stack, added, textTag(tiff, kXMLMetadataTag));
        if (a.clipping) {
            access->SetLayerClippingMask(stack, added, true);
        }
        const int32_t flags = (a.flags == 0 ? 1 : a.flags) & ~0x200;
        access->SetLayerFlags(stack, added, flags);
        access->SetLayerBlendMode(stack, added, a.blendMode);
        access->SetLayerUuid(stack, added, uuid);
        uint16_t blockSize = 0;
        const uint8_t* block = nullptr;
        if ((flags & 0x4) != 0 && TIFFGetField(tiff, kBinaryMetadataTag, &blockSize, &block) == 1) {
            int32_t dx = 0, dy = 0, blockVersion = 0;
            omTextLayerRecord text;
            if (unpackTextObject(block, blockSize, dx, dy, blockVersion, text)) {
                if (blockVersion >= 2) {
                    access->SetLayerPosition(stack, added, dx, dy);
                }
                access->SetLayerTextObj(stack, added, text);
            } else {
                std::printf("ERROR loading text object from Tiff file!\n");
                std::fflush(stdout);
            }
        }
        if (a.hasLabelPage && index + 1 < offsets.size()) {
            ++index;
            if (!selectPage(tiff, offsets[index], seen)) {
                return fail();
            }
            om::RefPtr<ilKVMemoryImg> label = readRGBA(tiff, false);
            if (!label) {
                return fail();
            }
            // The writer stores label pixels with red and blue exchanged, as on layer pages.
            ilKVMemoryImg::swapRedBlue(label.get());
            access->SetLayerLabelImage(stack, added, label.get());
        }
        if (progress.cancelled()) {
            return fail();
        }
        progress.set(base + share);
    }
    handle.close();
    access->SetBackgroundColor(stack, [&] {
        PaintColor colour;
        colour.fromPixel32(summary.background);
        return colour;
    }(), summary.backgroundVisible);
    // Only a group that comes later in page order can hold a layer, as the writer makes them; any other
    // position puts the layer at the top level, so no hostile file can make a cycle.
    for (size_t k = 0; k < parents.size(); ++k) {
        const int64_t p = parents[k];
        if (p <= int64_t(k) + 1 || p > int64_t(handles.size()) || !isGroup[size_t(p - 1)]) {
            parents[k] = 0;
        }
    }
    access->AssignLayerParents(stack, handles, parents);
    limitGroupDepth(stack);
    access->SetCurrentLayer(stack, std::min(summary.current, access->GetLayerCount(stack)));
    if (share > 0) {
        progress.set(1.0f);
    }
    // The pixels are in the layers: the document's image only gives the size.
    ilPixel transparent;
    om::RefPtr<ilImage> sized(new ilConstImg(transparent));
    sized->setSizeXY(int32_t(width), int32_t(height));
    descriptor.setImage(sized.get());
    access->SetCurrentLayerStack(previousStack);
    if (progress.reporter != nullptr && !progress.cancelled()) {
        progress.reporter->setState(0);
    }
    descriptor.canvasSize = {int32_t(width), int32_t(height), 1, 4};
    return true;
}

namespace {

void limitDepth(omPaintManagerAccess& access, int32_t stack, Handle group, int32_t depth) {
    for (int32_t k = 0; k < access.GetGroupChildCount(stack, group); ++k) {
        const Handle child = access.GetGroupChildHandle(stack, group, k);
        if (!access.IsLayerGroup(stack, child)) {
            continue;
        }
        if (depth + 1 > omLayeredTiffIO::kMaxGroupDepth) {
            access.UngroupLayers(stack, child);
            --k;  // the child's members now stand at its position
            continue;
        }
        limitDepth(access, stack, child, depth + 1);
    }
}

}  // namespace

void omLayeredTiffIO::limitGroupDepth(int32_t layerStack) {
    omPaintManagerAccess* access = paintManagerAccess();
    if (access == nullptr || layerStack < 0) {
        return;
    }
    for (int32_t k = 0; k < access->GetGroupChildCount(layerStack, 0); ++k) {
        const Handle top = access->GetGroupChildHandle(layerStack, 0, k);
        if (access->IsLayerGroup(layerStack, top)) {
            limitDepth(*access, layerStack, top, 1);
        }
    }
}

bool omLayeredTiffIO::verify(omImageFileDescriptor& descriptor) {
    omPaintManagerAccess* access = paintManagerAccess();
    if (descriptor.image == nullptr) {
        return false;
    }
    TiffHandle handle;
    if (!handle.openForReading(descriptor.fileName.asUTF8())) {
        return false;
    }
    TIFF* tiff = handle.get();
    if (int64_t(uintTag(tiff, TIFFTAG_IMAGEWIDTH, 0)) != descriptor.image->getWidth() ||
        int64_t(uintTag(tiff, TIFFTAG_IMAGELENGTH, 0)) != descriptor.image->getHeight() ||
        shortTag(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) != COMPRESSION_LZW) {
        return false;
    }
    if (const omImageFileInfo* info = descriptor.info) {
        omImageFileInfo read;
        readDescriptiveTags(tiff, read);
        if (float(read.xResolution) != float(info->xResolution) || float(read.yResolution) != float(info->yResolution) ||
            read.resolutionUnit != info->resolutionUnit) {
            return false;
        }
        const char* const mine[] = {info->artist, info->imageDescription, info->dateTime, info->copyright,
                                    info->make,   info->model,            info->documentName, info->pageName};
        const char* const theirs[] = {read.artist, read.imageDescription, read.dateTime, read.copyright,
                                      read.make,   read.model,            read.documentName, read.pageName};
        for (int k = 0; k < 8; ++k) {
            if (theirs[k] != nullptr && (mine[k] == nullptr || std::strcmp(mine[k], theirs[k]) != 0)) {
                return false;
            }
        }
        uint16_t page = 0, pages = 0;
        if (TIFFGetField(tiff, TIFFTAG_PAGENUMBER, &page, &pages) == 1 &&
            (page != info->pageNumber[0] || pages != info->pageNumber[1])) {
            return false;
        }
        float position = 0;
        if (TIFFGetField(tiff, TIFFTAG_XPOSITION, &position) == 1 && position != float(std::max(0.0, info->xPosition))) {
            return false;
        }
        if (TIFFGetField(tiff, TIFFTAG_YPOSITION, &position) == 1 && position != float(std::max(0.0, info->yPosition))) {
            return false;
        }
    }
    int32_t version = 1;
    if (textTag(tiff, TIFFTAG_SOFTWARE) == nullptr || access == nullptr) {
        return false;
    }
    parseSoftwareTag(textTag(tiff, TIFFTAG_SOFTWARE), version);
    const char* summaryText = textWithFallback(tiff, kLayerMetadataTag, TIFFTAG_HOSTCOMPUTER);
    Summary summary;
    summary.layerCount = 0;
    summary.current = 0;
    summary.background = 0xFFFFFFFFu;
    if (summaryText != nullptr) {
        summary = parseSummary(summaryText, version);
    }
    const int32_t stack = access->GetCurrentLayerStackIndex();
    if (summary.layerCount != access->GetLayerCount(stack) || summary.current != access->GetCurrentLayerIndex(stack) ||
        summary.background != access->GetBackgroundColor(stack).toPixel32()) {
        return false;
    }
    const char* perspective = textTag(tiff, kPerspectivePointsTag);
    const char* perspectiveExtended = textTag(tiff, kPerspectivePointsExtendedTag);
    if ((perspective != nullptr && descriptor.perspectiveText() != perspective) ||
        (perspectiveExtended != nullptr && descriptor.perspectiveTextExtended() != perspectiveExtended)) {
        return false;
    }
    const std::vector<uint64_t> offsets = subPages(tiff);
    if (summary.layerCount == 0 || offsets.empty() || descriptor.layerStack == -1) {
        return true;
    }
    omString::CString stackXml;
    const char* xml = textTag(tiff, kXMLMetadataTag);
    if (xml != nullptr && (!access->GetStackXMLMetadata(stack, stackXml) || stackXml != xml)) {
        return false;
    }
    const Progress progress{descriptor.progress};
    float share = 0.98f / float(summary.layerCount);
    if (descriptor.progressShare > 0) {
        share = descriptor.progressShare;
    }
    if (progress.reporter != nullptr && !progress.reporter->hasDetail()) {
        progress.reporter->setDetail(descriptor.image->getWidth(), descriptor.image->getHeight(), summary.layerCount);
    }
    std::vector<uint8_t> strip;
    std::set<uint64_t> seen;
    // Layer pages start after the leading pages, so every layer page is checked.
    size_t index = size_t(summary.leadingPages);
    for (int32_t layer = 0; layer < summary.layerCount && index < offsets.size(); ++layer, ++index) {
        uint32_t width = 0, height = 0, rowsPerStrip = 0;
        if (!selectPage(tiff, offsets[index], seen) || !isLayerPage(tiff, width, height, rowsPerStrip)) {
            return false;
        }
        const PageAttributes a = pageAttributes(tiff);
        const size_t stripBytes = size_t(width) * rowsPerStrip * 4;
        strip.resize(std::max(strip.size(), stripBytes));
        const uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
        for (uint32_t i = 0; i < strips; ++i) {
            if (TIFFReadEncodedStrip(tiff, i, strip.data(), tmsize_t(stripBytes)) <= 0 || progress.cancelled()) {
                return false;
            }
            progress.set(progress.value() + float(std::min(rowsPerStrip, height - i * rowsPerStrip)) * share / float(height));
        }
        if (a.hasLabelPage) {
            if (++index >= offsets.size() || !selectPage(tiff, offsets[index], seen) || !readRGBA(tiff, false)) {
                return false;
            }
        }
    }
    handle.close();
    if (share > 0) {
        progress.set(1.0f);
    }
    if (progress.reporter != nullptr && !progress.cancelled()) {
        progress.reporter->setState(0);
    }
    return true;
}
