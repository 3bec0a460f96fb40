// The layered TIFF writer and the post-save check.

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Base/Utility/AsyncTaskProgress.h"
#include "BrushRendering/WorkerPool.h"
#include "FileFormats/Framework/PaintManagerAccess.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "FileFormats/Tiff/LayeredTiffSummary.h"
#include "FileFormats/Tiff/LzwStrip.h"
#include "FileFormats/Tiff/TiffHandle.h"
#include "Image/Memory/ImageScaling.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"

using layeredtiff::TiffHandle;

namespace {

// A page is cut into strips of at most 256 rows, so 600 rows become strips of 256, 256 and 88.
constexpr int32_t kStripRows = 256;
// Compared in pixels with a strict test: a 512 by 512 canvas has exactly 262144 and gets no
// thumbnail page, while 513 by 512 gets one. write() and makeThumbnail() must keep using the same
// limit, because write() takes a null thumbnail above it as a failure.
constexpr int64_t kThumbnailThreshold = 262144;
// Target length of the thumbnail's longer side; the shorter side follows the proportions of the
// composite.
constexpr int32_t kThumbnailSide = 192;

// Accepts four-channel, 8-bit images with at least one pixel, which is what the row sizes of width
// * 4 bytes rely on. validate() has to run before the size and type are read.
bool isUsableImage(ilImage* image) {
    if (image == nullptr) {
        return false;
    }
    image->validate();
    return image->size.c == 4 && image->dataType == ilUChar && image->getWidth() >= 1 && image->getHeight() >= 1;
}

// Sets the compression before the callers add their predictor tag: libtiff knows that tag only
// once the LZW codec has been chosen.
void setPixelTags(TIFF* tiff, int32_t width, int32_t height, uint16_t orientation) {
    omLayeredTiffIO::writePixelTags(tiff, width, height, COMPRESSION_LZW, orientation);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
}

// 1 forces the serial path in writeLayerPage; other values, the initial 0 included, allow the
// worker pool. Relaxed access is enough since no other data is published through it.
std::atomic<int32_t> stripThreads{0};

// A strip on its way through the workers: its pixels, then its compressed bytes. The slots of a page
// are reused strip after strip.
struct StripJob {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> encoded;
    // One encoder per slot, so strips compressed at the same time share no encoder state.
    layeredtiff::LzwStripEncoder encoder;
    size_t bytes = 0;
    // Empty when no task is outstanding for the slot; the final wait in writeLayerPage tests this.
    npc::TaskFuture done;
};

// Layer pages are LZW with the predictor; the image's red and blue are exchanged on the way into the file.
constexpr layeredtiff::LzwStripOptions kLayerStrip{true, true};

// Wraps the optional reporter so that the writing code needs no null checks: without one, nothing
// is cancelled, the fraction reads 0 and updates are dropped.
struct WriteProgress {
    omUtil::AsyncTaskProgress* reporter;
    bool cancelled() const { return reporter != nullptr && reporter->isCancelled(); }
    float value() const { return reporter != nullptr ? reporter->fraction() : 0.0f; }
    void set(float value) const {
        if (reporter != nullptr) {
            reporter->setFraction(value);
        }
    }
};

// The layer page of one entry.
struct LayerPage {
    // Kept per page because in frame mode the entries can come from more than one stack, and the
    // layer queries need the stack that owns the handle.
    int32_t stack = -1;
    omPaintManagerAccess::Handle handle = 0;
    om::RefPtr<ilSmartImage> image;
    // sourceX and sourceY are coordinates inside the layer image, while x and y place the page on
    // the canvas. Cropping has to move both together.
    int32_t sourceX = 0, sourceY = 0, width = 1, height = 1, x = 0, y = 0;
    // The negative part of the position of a page with flag 0x4, which is not cropped. It goes
    // into the packed text object, because the position tags cannot hold it.
    int32_t dx = 0, dy = 0;
    int32_t flags = 0;
    int32_t blend = 0;
    bool isGroup = false;
    // A one-channel mask, stored as an opaque grey page.
    bool isMask = false;
    // Nothing of the layer lies on the canvas: the page holds one pixel of the fill value.
    bool blank = false;
    // Decides both how many pages are counted for the SubIFD list and whether a label page follows
    // the layer, so it must not change between the two.
    bool hasLabel = false;
    om::RefPtr<ilImage> label;
    int32_t parentPosition = 0;  // the parent group's position among the stack's layers, 0 for none
};

// The fill value of the page's pixels: a mask's value as an opaque grey pixel.
uint32_t pageFill(const LayerPage& page) {
    // Stays 0, fully transparent, when the page has no image. A mask value of 0x80 gives
    // 0xFF808080.
    uint32_t fill = 0;
    if (page.image && page.isMask) {
        const uint32_t v = page.image->fill.data[0];
        fill = v | v << 8 | v << 16 | 0xFF000000u;
    } else if (page.image) {
        std::memcpy(&fill, page.image->fill.data, 4);
    }
    return fill;
}

// Rows of the layer image into the strip as RGBA: a mask's values become opaque grey pixels.
bool readPageRows(const LayerPage& page, int32_t y, int32_t count, std::vector<uint8_t>& strip,
                  std::vector<uint8_t>& values) {
    // Four-channel rows go straight into the strip, which the caller must already have sized to
    // width * count * 4 bytes.
    if (!page.isMask) {
        return page.image->getTile(page.sourceX, y, 0, page.width, count, 1, strip.data(), page.sourceX, y, 0,
                                   page.width, count, 1, nullptr) == 0;
    }
    const size_t n = size_t(page.width) * size_t(count);
    // Only grows, so the scratch buffer is reused from strip to strip and from page to page
    // without being reallocated for smaller ones.
    values.resize(std::max(values.size(), n));
    if (page.image->getTile(page.sourceX, y, 0, page.width, count, 1, values.data(), page.sourceX, y, 0, page.width,
                            count, 1, nullptr) != 0) {
        return false;
    }
    // Each mask byte spreads over four output bytes: a value of 50 becomes 50, 50, 50, 255.
    for (size_t k = 0; k < n; ++k) {
        strip[4 * k] = strip[4 * k + 1] = strip[4 * k + 2] = values[k];
        strip[4 * k + 3] = 0xFF;
    }
    return true;
}

// Writes the tags, then the strips, then closes the directory. A return of true with cancelled set
// means the page was abandoned without its directory, so the caller must test cancelled as well as
// the result. The strip and values buffers are lent by the caller for reuse across pages.
bool writeLayerPage(TIFF* tiff, omPaintManagerAccess& access, int32_t stack, const LayerPage& page,
                    int32_t originX, int32_t originY, std::vector<uint8_t>& strip,
                    std::vector<uint8_t>& values, const WriteProgress& progress, float base, float share,
                    bool& cancelled) {
    const int32_t rows = page.height > kStripRows ? kStripRows : page.height;
    // Bottom-left orientation matches the row order of the image, so the strips are stored as read
    // and the encoder is told not to turn them.
    setPixelTags(tiff, page.width, page.height, ORIENTATION_BOTLEFT);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // Clamped because TIFF rationals are unsigned. A page with flag 0x4 at x = -30 gets position 0
    // here and keeps the -30 in dx.
    TIFFSetField(tiff, TIFFTAG_XPOSITION, double(std::max(0, page.x)));
    TIFFSetField(tiff, TIFFTAG_YPOSITION, double(std::max(0, page.y)));
    const omString::IString name = access.GetLayerName(stack, page.handle);
    if (!omLayeredTiffIO::writeLayerUnicodeName(tiff, name)) {
        return false;
    }
    TIFFSetField(tiff, TIFFTAG_PAGENAME, name.asUTF8());
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(rows));

    const int32_t parentPosition = page.parentPosition;
    const uint32_t fill = pageFill(page);
    char attributes[omLayeredTiffIO::kAttributeTextSize];
    // Opacity, visibility, locks, blend mode, parent and the other settings are packed into one
    // text, which is then stored under two tags.
    omLayeredTiffIO::formatLayerAttributes(
        access.GetLayerOpacity(stack, page.handle), fill, access.IsLayerVisible(stack, page.handle) ? 1 : 0,
        access.IsLayerLocked(stack, page.handle) ? 1 : 0, page.hasLabel ? 1 : 0, page.flags, page.blend,
        page.isGroup ? 1 : 0, page.isGroup && access.IsLayerGroupCollapsed(stack, page.handle) ? 1 : 0,
        access.GetLayerPreserveTransparency(stack, page.handle) ? 1 : 0, parentPosition,
        access.IsLayerClippingMask(stack, page.handle) ? 1 : 0, attributes);
    if (!omLayeredTiffIO::writeLayerUuid(tiff, access.GetLayerUuid(stack, page.handle))) {
        return false;
    }
    TIFFSetField(tiff, TIFFTAG_MODEL, attributes);
    TIFFSetField(tiff, omLayeredTiffIO::kLayerMetadataTag, attributes);
    char additional[omLayeredTiffIO::kAttributeTextSize];
    // The kind passed here is what marks a mask page, since its pixels are stored as ordinary
    // opaque grey RGBA.
    omLayeredTiffIO::formatLayerAdditionalData(access.GetLayerColorLabel(stack, page.handle), additional,
                                               page.isMask ? omLayeredTiffIO::kMaskLayerKind : 0);
    TIFFSetField(tiff, omLayeredTiffIO::kLayerAdditionalDataTag, additional);
    omString::CString xml;
    // The tag is left out when the layer has no XML metadata.
    if (access.GetLayerXMLMetadata(stack, page.handle, xml)) {
        TIFFSetField(tiff, omLayeredTiffIO::kXMLMetadataTag, xml.c_str());
    }
    omTextLayerRecord text;
    // Both conditions are needed: flag 0x4 alone does not guarantee that a text object can be
    // fetched.
    if ((page.flags & 0x4) != 0 && access.GetLayerTextObj(stack, page.handle, text)) {
        std::vector<uint8_t> block;
        const size_t size = omLayeredTiffIO::packTextObject(&text, page.dx, page.dy, originX, originY, block);
        // A size of 0 means there is nothing to store and the page goes on without the block, but
        // a block that libtiff refuses fails the whole write.
        if (size > 0 && TIFFSetField(tiff, omLayeredTiffIO::kBinaryMetadataTag, uint32_t(size), block.data()) != 1) {
            return false;
        }
    }

    // Rounded up: 600 rows give (600 + 255) / 256 = 3 strips. A page shorter than 256 rows has
    // rows equal to its height and gives one strip.
    const int32_t strips = (page.height + kStripRows - 1) / kStripRows;
    // The strip's rows in file order (the channels are exchanged by the encoder); false when the image
    // refuses them.
    const auto fillStrip = [&](int32_t i, std::vector<uint8_t>& pixels) {
        // The last strip is short: with 600 rows, strip 2 holds 600 - 512 = 88.
        const int32_t count = std::min(rows, page.height - i * rows);
        const int32_t y = page.sourceY + i * rows;
        const size_t stripBytes = size_t(page.width) * size_t(rows) * 4;
        // The buffer may be larger than this strip needs after an earlier, wider page; the encoder
        // is given the real width and row count, so the surplus is not written.
        if (pixels.size() < stripBytes) {
            pixels.resize(stripBytes);
        }
        if (page.image && !page.blank) {
            if (!readPageRows(page, y, count, pixels, values)) {
                return false;
            }
        } else {
            // Blank pages do not touch the layer image: their source coordinates were reset and
            // point at no real data.
            for (size_t k = 0; k < size_t(page.width) * size_t(count); ++k) {
                std::memcpy(&pixels[4 * k], &fill, 4);
            }
        }
        return true;
    };
    // After strip i is in the file: false when the user cancelled.
    const auto stripWritten = [&](int32_t i) {
        // Skipped after the last strip, because write() checks for cancelling and sets the full
        // share itself once the page and its label are done.
        if (i + 1 < strips) {
            if (progress.cancelled()) {
                cancelled = true;
                return false;
            }
            // Share of the page finished so far: with base 0.5, share 0.25 and 1000 rows, the
            // first strip moves the fraction to 0.5 + 256 * 0.25 / 1000 = 0.564.
            progress.set(base + float(i + 1) * float(rows) * share / float(page.height));
        }
        return true;
    };

    // Null selects the serial loop below, which is taken for a single strip, for a thread setting
    // of 1 or when the pool has fewer than two workers.
    npc::WorkerPool* pool = nullptr;
    if (stripThreads.load(std::memory_order_relaxed) != 1 && strips > 1) {
        pool = &npc::WorkerPool::instance();
        if (pool->worker_count() < 2) {
            pool = nullptr;
        }
    }
    if (pool == nullptr) {
        layeredtiff::LzwStripEncoder encoder;
        std::vector<uint8_t> encoded;
        for (int32_t i = 0; i < strips; ++i) {
            const int32_t count = std::min(rows, page.height - i * rows);
            if (!fillStrip(i, strip)) {
                return false;
            }
            const size_t bytes =
                encoder.encode(strip.data(), size_t(page.width) * 4, page.width, count, false, kLayerStrip, encoded);
            // A raw write bypasses libtiff's codec, so the encoded bytes must agree with the
            // compression, predictor and fill order tags set on the page.
            if (TIFFWriteRawStrip(tiff, uint32_t(i), encoded.data(), tmsize_t(bytes)) < 0) {
                return false;
            }
            if (!stripWritten(i)) {
                // Cancelling is not a failure: true is returned and the cancelled flag set by
                // stripWritten carries the news.
                return true;
            }
        }
        return TIFFWriteDirectory(tiff) == 1;
    }

    // The image is read here, on the writing thread; the workers swap the channels and compress, a few
    // strips ahead of the file, which is written in strip order. Every queued strip is waited for before
    // its slot is reused or freed.
    std::vector<StripJob> queue(std::min<size_t>(pool->worker_count() + 2, size_t(strips)));
    bool ok = true;
    int32_t next = 0;
    for (int32_t i = 0; ok && !cancelled && i < strips; ++i) {
        // Fills the window ahead of strip i. With 6 slots, strips 0 to 5 are queued at first;
        // strip 6 reuses slot 0 only when i is 1, after strip 0 has been waited for and written.
        while (next < strips && size_t(next - i) < queue.size()) {
            StripJob& job = queue[size_t(next) % queue.size()];
            if (!fillStrip(next, job.pixels)) {
                ok = false;
                break;
            }
            // Copied into locals and captured by value, since next moves on while the task is
            // still waiting to run.
            const int32_t count = std::min(rows, page.height - next * rows);
            const int32_t width = page.width;
            // Cleared before submitting so that the size left by the slot's previous strip cannot
            // be taken for this one's.
            job.bytes = 0;
            job.done = pool->submit([&job, width, count] {
                try {
                    job.bytes = job.encoder.encode(job.pixels.data(), size_t(width) * 4, width, count, false,
                                                   kLayerStrip, job.encoded);
                } catch (...) {
                    job.bytes = 0;  // kept here: a failure thrown from the wait would leave strips queued
                }
            });
        ++next;
        }
        if (!ok) {
            break;
        }
        StripJob& job = queue[size_t(i) % queue.size()];
        // Waits for strip i even if later ones finish sooner, which keeps the file in strip order.
        job.done.wait();
        // Marks the slot as having nothing outstanding, so the last loop does not wait for it
        // again.
        job.done = npc::TaskFuture();
        // Zero bytes is how a task reports that its encoding threw.
        ok = job.bytes > 0 && TIFFWriteRawStrip(tiff, uint32_t(i), job.encoded.data(), tmsize_t(job.bytes)) >= 0;
        if (ok) {
            // The result can be ignored: on cancelling, the lambda sets cancelled, which ends the
            // loop through its condition.
            stripWritten(i);
        }
    }
    // After a failure or a cancel, strips may still be queued ahead. Their tasks use this queue,
    // so it must not go out of scope before they finish.
    for (StripJob& job : queue) {
        if (job.done) {
            job.done.wait();
        }
    }
    if (!ok) {
        return false;
    }
    if (cancelled) {
        return true;
    }
    return TIFFWriteDirectory(tiff) == 1;
}

// The extent of a label image: a paged image's data bounds, else the whole image.
ilTile labelBounds(ilImage* label) {
    ilTile bounds;
    // Must come before the extent is taken; labelHasData also depends on it when it reads the
    // channel count and data type afterwards.
    label->validate();
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(label)) {
        smart->getDataBounds(bounds);
    } else {
        bounds.nx = label->getWidth();
        bounds.ny = label->getHeight();
        bounds.nz = 1;
    }
    return bounds;
}

// Expects a label that has passed labelHasData: the buffer size is computed from the bounds
// without further checks.
bool writeLabelPage(TIFF* tiff, ilImage* label) {
    const ilTile bounds = labelBounds(label);
    const int32_t width = bounds.nx;
    const int32_t height = bounds.ny;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    if (label->getTile(bounds.x, bounds.y, 0, width, height, 1, pixels.data(), bounds.x, bounds.y, 0, width, height,
                       1, nullptr) != 0) {
        return false;
    }
    // Marks the page as a reduced image, as is done for the thumbnail, which sets it apart from
    // the layer page it follows.
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_REDUCEDIMAGE));
    setPixelTags(tiff, width, height, ORIENTATION_BOTLEFT);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // One strip holding the whole page.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    layeredtiff::LzwStripEncoder encoder;
    std::vector<uint8_t> encoded;
    const size_t bytes = encoder.encode(pixels.data(), size_t(width) * 4, width, height, false, kLayerStrip, encoded);
    return TIFFWriteRawStrip(tiff, 0, encoded.data(), tmsize_t(bytes)) >= 0 && TIFFWriteDirectory(tiff) == 1;
}

bool labelHasData(ilImage* label) {
    if (label == nullptr) {
        return false;
    }
    const ilTile bounds = labelBounds(label);
    // Empty bounds, other pixel formats and unreasonable sizes count as no label, so the layer is
    // still written, just without a label page.
    return bounds.nx > 0 && bounds.ny > 0 && bounds.nz > 0 && label->size.c == 4 && label->dataType == ilUChar &&
           layeredtiff::sizeIsSane(bounds.nx, bounds.ny);
}

}  // namespace

layeredtiff::StackSummary layeredtiff::stackSummary(omPaintManagerAccess& access,
                                                    const omImageFileDescriptor& descriptor) {
    StackSummary summary;
    summary.stack = descriptor.layerStack;
    // In frame mode the stack comes from the background frame and replaces the descriptor's own
    // layerStack.
    if (descriptor.frameMode && descriptor.frames != nullptr) {
        summary.stack = access.backgroundFrameLayerStack(descriptor.frames);
        summary.shownStack = access.frameLayerStack(descriptor.frames, descriptor.exportRange.firstFrame);
    }
    // With no stack the other fields keep their defaults; write() refuses such a summary.
    if (summary.stack < 0) {
        return summary;
    }
    summary.layerCount = access.GetLayerCount(summary.stack);
    summary.current = access.GetCurrentLayerIndex(summary.stack);
    if (summary.shownStack >= 0) {
        if (summary.shownStack == access.GetCurrentLayerStackIndex()) {
            // The layers of the shown frame are numbered after those of the background. With 2
            // background layers and index 3 in a shown stack of 5, current becomes 5 and
            // layerCount 7. This has to happen before layerCount is raised below.
            summary.current = access.GetCurrentLayerIndex(summary.shownStack) + summary.layerCount;
        }
        summary.layerCount += access.GetLayerCount(summary.shownStack);
    }
    // Background colour and visibility are taken from the background frame's stack in frame mode,
    // not from the shown one.
    summary.background = access.GetBackgroundColor(summary.stack).toPixel32();
    summary.backgroundVisible = access.IsBackgroundVisible(summary.stack);
    return summary;
}

void omLayeredTiffIO::setStripThreads(int32_t threads) {
    stripThreads.store(threads, std::memory_order_relaxed);
}

// Describes 8-bit contiguous RGBA. Codec-specific tags such as the predictor have to be set after
// this call.
void omLayeredTiffIO::writePixelTags(TIFF* tiff, int32_t width, int32_t height, uint16_t compression,
                                     uint16_t orientation) {
    static const uint16_t kAssociatedAlpha[] = {EXTRASAMPLE_ASSOCALPHA};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    // RGB accounts for three of the four samples; this declares the fourth as alpha that the
    // colours are already multiplied by.
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), kAssociatedAlpha);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
}

void omLayeredTiffIO::writeInfoTags(TIFF* tiff, const omImageFileInfo* info) {
    // Without file information the page still gets a resolution, 100 per inch, and a position at
    // the origin.
    if (info == nullptr) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 100.0);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 100.0);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
        TIFFSetField(tiff, TIFFTAG_XPOSITION, 0.0);
        TIFFSetField(tiff, TIFFTAG_YPOSITION, 0.0);
        return;
    }
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, info->xResolution);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, info->yResolution);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(info->resolutionUnit));
    const struct {
        uint32_t tag;
        const char* text;
    } texts[] = {{TIFFTAG_ARTIST, info->artist},
                 {TIFFTAG_IMAGEDESCRIPTION, info->imageDescription},
                 {TIFFTAG_DATETIME, info->dateTime},
                 {TIFFTAG_COPYRIGHT, info->copyright},
                 {TIFFTAG_MAKE, info->make},
                 {TIFFTAG_MODEL, info->model},
                 {TIFFTAG_DOCUMENTNAME, info->documentName},
                 {TIFFTAG_PAGENAME, info->pageName}};
    for (const auto& text : texts) {
        // Null texts leave their tag out instead of writing an empty one.
        if (text.text != nullptr) {
            TIFFSetField(tiff, text.tag, text.text);
        }
    }
    TIFFSetField(tiff, TIFFTAG_PAGENUMBER, info->pageNumber[0], info->pageNumber[1]);
    // Rationals are unsigned in TIFF, and libtiff refuses a negative value when writing.
    TIFFSetField(tiff, TIFFTAG_XPOSITION, std::max(0.0, info->xPosition));
    TIFFSetField(tiff, TIFFTAG_YPOSITION, std::max(0.0, info->yPosition));
}

// The size, compression and other pixel tags must already be set on the directory, since the codec
// is chosen from them. With closePage false the directory stays open for the caller to finish.
bool omLayeredTiffIO::writeImageStrips(TIFF* tiff, ilImage* image, bool closePage) {
    if (tiff == nullptr || !isUsableImage(image)) {
        return false;
    }
    const int32_t width = image->getWidth();
    const int32_t height = image->getHeight();
    const int32_t rows = height > kStripRows ? kStripRows : height;
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(rows));
    const size_t rowBytes = size_t(width) * 4;
    std::vector<uint8_t> buffer(rowBytes * size_t(rows));
    // LZW strips (the plug-in's own pages) are made here, their rows turned on the way; any other
    // compression goes through libtiff's codec.
    uint16_t compression = COMPRESSION_NONE, predictor = PREDICTOR_NONE, fillOrder = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    // The predictor is a tag of the LZW codec only: asked of any other, libtiff reports an error.
    if (compression == COMPRESSION_LZW) {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_PREDICTOR, &predictor);
    }
    TIFFGetFieldDefaulted(tiff, TIFFTAG_FILLORDER, &fillOrder);
    // The encoder is told about the predictor but not about a bit order, so reversed fill order
    // and other predictors are left to libtiff.
    const bool ownCodec = compression == COMPRESSION_LZW && fillOrder == FILLORDER_MSB2LSB &&
                          (predictor == PREDICTOR_NONE || predictor == PREDICTOR_HORIZONTAL);
    layeredtiff::LzwStripEncoder encoder;
    const layeredtiff::LzwStripOptions options{predictor == PREDICTOR_HORIZONTAL, false};
    std::vector<uint8_t> flipped;
    const int32_t strips = (height + kStripRows - 1) / kStripRows;
    for (int32_t i = 0; i < strips; ++i) {
        // Strip i holds the rows from the top; the image keeps its bottom row first.
        const int32_t count = std::min(rows, height - i * rows);
        // For 600 rows, strip 0 reads image rows 344 to 599, strip 1 rows 88 to 343 and strip 2
        // rows 0 to 87. The turning inside the strip then puts the topmost row first.
        const int32_t y0 = height - i * rows - count;
        if (image->getTile(0, y0, 0, width, count, 1, buffer.data(), 0, y0, 0, width, count, 1, nullptr) != 0) {
            return false;
        }
        if (ownCodec) {
            // The fifth argument asks the encoder to turn the rows, unlike the layer pages; the
            // channels stay in their order here.
            const size_t bytes = encoder.encode(buffer.data(), rowBytes, width, count, true, options, flipped);
            if (TIFFWriteRawStrip(tiff, uint32_t(i), flipped.data(), tmsize_t(bytes)) < 0) {
                return false;
            }
            continue;
        }
        flipped.resize(buffer.size());
        for (int32_t r = 0; r < count; ++r) {
            // Row r comes from row count - 1 - r, counted from the actual rows of the strip, so a
            // short last strip turns correctly.
            std::memcpy(&flipped[size_t(r) * rowBytes], &buffer[size_t(count - 1 - r) * rowBytes], rowBytes);
        }
        // The size covers count rows, not the whole buffer, which still holds older rows behind a
        // short last strip.
        if (TIFFWriteEncodedStrip(tiff, uint32_t(i), flipped.data(), tmsize_t(rowBytes) * count) < 0) {
            return false;
        }
    }
    return !closePage || TIFFWriteDirectory(tiff) == 1;
}

om::RefPtr<ilImage> omLayeredTiffIO::makeThumbnail(ilImage* composite) {
    if (!isUsableImage(composite)) {
        return nullptr;
    }
    int32_t width = composite->getWidth();
    int32_t height = composite->getHeight();
    // Widened to 64 bits before multiplying, so large canvases do not overflow. Null here means
    // that no thumbnail is needed, whereas further down it means that making one failed.
    if (int64_t(width) * height <= kThumbnailThreshold) {
        return nullptr;
    }
    if (std::max(width, height) == kThumbnailSide) {
        return om::RefPtr<ilImage>(composite);
    }
    om::RefPtr<ilKVMemoryImg> source = ilKVMemoryImg::createCopy(composite);
    if (!source) {
        return nullptr;
    }
    float s = float(kThumbnailSide) / float(std::max(width, height));
    // Strong reductions go in two steps: first a fixed fraction that is not below the target
    // scale, then the exact size. For 4000 by 3000, s is 0.048 and 1/16 is chosen; a reduced width
    // of 250 then leaves a scale of 0.768.
    if (s < 0.5f) {
        float f = 0.5f;
        for (const float candidate : {1.0f / 16, 1.0f / 8, 1.0f / 4, 1.0f / 2}) {
            if (candidate >= s) {
                f = candidate;
                break;
            }
        }
        om::RefPtr<ilKVMemoryImg> reduced = reduceImage(source.get(), f);
        if (!reduced) {
            return nullptr;
        }
        source = reduced;
        // The scale must be computed again from the size that the reduction really returned.
        width = source->getWidth();
        height = source->getHeight();
        s = float(kThumbnailSide) / float(std::max(width, height));
    }
    if (s == 1.0f) {
        return om::RefPtr<ilImage>(source.get());
    }
    // Truncation could turn the short side of a very long, thin picture into 0, so at least one
    // pixel is kept.
    const int32_t w = std::max(1, int32_t(float(width) * s));
    const int32_t h = std::max(1, int32_t(float(height) * s));
    om::RefPtr<ilKVMemoryImg> scaled = ilScaleImage(source.get(), w, h);
    return scaled ? om::RefPtr<ilImage>(scaled.get()) : nullptr;
}

// Collects and checks the pages first, then writes a temporary file beside the target and renames
// it into place. Refusals before the temporary is created leave the target alone. True is also
// returned for a cancelled write, so the result alone does not prove that a new file exists.
bool omLayeredTiffIO::write(omImageFileDescriptor& descriptor) {
    omPaintManagerAccess* access = paintManagerAccess();
    if (access == nullptr) {
        return false;
    }
    const layeredtiff::StackSummary summary = layeredtiff::stackSummary(*access, descriptor);
    const int32_t stack = summary.stack;
    ilImage* composite = descriptor.image;
    // Holds the rendered frame for the rest of the function, since composite is a plain pointer.
    om::RefPtr<ilImage> frameComposite;
    if (composite == nullptr && descriptor.frameMode && descriptor.frames != nullptr) {
        frameComposite = access->frameExportImage(descriptor.frames, descriptor.exportRange.firstFrame);
        composite = frameComposite.get();
    }
    if (stack < 0 || !isUsableImage(composite)) {
        return false;
    }
    omLayerList entries;
    collectLayers(descriptor, entries);
    std::vector<LayerPage> pages;
    int32_t originX = 0;
    int32_t originY = 0;
    access->GetCanvasOrigin(stack, originX, originY);
    const int32_t canvasWidth = composite->getWidth();
    const int32_t canvasHeight = composite->getHeight();
    // Each layer's position in its stack's listing, for the parent positions: asking the stack for
    // every parent walks it again per layer.
    std::map<std::pair<int32_t, omPaintManagerAccess::Handle>, int32_t> positions;
    {
        std::map<int32_t, int32_t> counted;
        for (const omLayerEntry& entry : entries) {
            if (entry.handle != 0) {
                const int32_t entryStack = entry.stackIndex >= 0 ? entry.stackIndex : stack;
                // Positions start at 1 and run separately per stack, leaving 0 free to mean no
                // parent. Group-begin markers do not count: a layer, a marker and another layer
                // get 1, none and 2.
                positions[{entryStack, entry.handle}] = ++counted[entryStack];
            }
        }
    }
    for (const omLayerEntry& entry : entries) {
        if (entry.handle == 0) {
            continue;  // a group-begin marker
        }
        const int32_t entryStack = entry.stackIndex >= 0 ? entry.stackIndex : stack;
        LayerPage page;
        if (const omPaintManagerAccess::Handle parent = access->GetLayerParentGroup(entryStack, entry.handle)) {
            const auto found = positions.find({entryStack, parent});
            // The stack is asked only for a parent that did not appear in the collected entries.
            page.parentPosition = found != positions.end() ? found->second : access->GetLayerIndex(entryStack, parent);
        }
        page.stack = entryStack;
        page.handle = entry.handle;
        page.isGroup = access->IsLayerGroup(entryStack, entry.handle);
        int32_t x = 0;
        int32_t y = 0;
        om::RefPtr<ilSmartImage> image = access->GetLayerImage(entryStack, entry.handle, x, y);
        // Groups have no pixels of their own, so they and layers without an image get a new one,
        // which spares the code below a null case.
        if (page.isGroup || !image) {
            ilPixel transparent;
            image = new ilSmartImage(transparent);
        }
        image->validate();
        page.isMask = !page.isGroup && image->size.c == 1 && image->dataType == ilUChar &&
                      access->IsLayerMask(entryStack, entry.handle);
        page.flags = access->GetLayerFlags(entryStack, entry.handle);
        page.blend = writtenBlendMode(access->GetLayerBlendMode(entryStack, entry.handle));
        // Runs before the bounds are read, so that the page covers the extent it leaves.
        image->shrinkWrap(false);
        ilTile bounds;
        image->getDataBounds(bounds);
        page.sourceX = bounds.x;
        page.sourceY = bounds.y;
        page.width = bounds.nx;
        page.height = bounds.ny;
        page.x = x + bounds.x + originX;
        page.y = y + bounds.y + originY;
        // Pages without flag 0x4 are cropped to the canvas. At x = -30 with width 100, the width
        // becomes 70, sourceX moves 30 to the right and x becomes 0.
        if ((page.flags & 0x4) == 0) {
            if (page.x < 0) {
                page.width += page.x;
                page.sourceX -= page.x;
                page.x = 0;
            }
            if (page.y < 0) {
                page.height += page.y;
                page.sourceY -= page.y;
                page.y = 0;
            }
            // On a canvas 500 wide, x = 450 and width 100 leave 50, and x = 600 leaves -100, which
            // the test below turns into a blank page.
            page.width = std::min(page.width, canvasWidth - page.x);
            page.height = std::min(page.height, canvasHeight - page.y);
        } else {
            page.dx = std::min(page.x, 0);
            page.dy = std::min(page.y, 0);
        }
        // TIFF has no empty pages, so an empty or fully outside layer still gets one pixel, and
        // its attributes are kept in the file.
        if (page.width < 1 || page.height < 1 || bounds.nz < 1) {
            page.width = page.height = 1;
            page.x = page.y = page.sourceX = page.sourceY = 0;
            page.blank = true;
        }
        // One layer that fails here fails the whole write; readPageRows depends on one channel for
        // masks and four for the rest.
        if (!layeredtiff::sizeIsSane(page.width, page.height) || image->size.c != (page.isMask ? 1 : 4)) {
            return false;
        }
        page.image = image;
        page.label = access->GetLayerLabelImage(entryStack, entry.handle);
        page.hasLabel = labelHasData(page.label.get());
        pages.push_back(std::move(page));
    }
    if (pages.empty()) {
        return false;
    }
    om::RefPtr<ilImage> thumbnail;
    if (int64_t(canvasWidth) * canvasHeight > kThumbnailThreshold) {
        thumbnail = makeThumbnail(composite);
        if (!thumbnail) {
            return false;
        }
    }
    int64_t pageCount = thumbnail ? 1 : 0;
    for (const LayerPage& page : pages) {
        // Must match the directories written below exactly: one per layer, one more per label,
        // plus the thumbnail.
        pageCount += page.hasLabel ? 2 : 1;
    }
    if (pageCount > layeredtiff::kMaxPages) {
        return false;
    }

    // Through a symbolic link the linked file is written and the link stays.
    const std::string target = layeredtiff::linkedFile(descriptor.fileName.asUTF8());
    if (target.empty()) {
        return false;
    }
    layeredtiff::removeStaleTemporaries(target);
    int fd = -1;
    const std::string temporary = layeredtiff::createTemporaryBeside(target, fd);
    if (temporary.empty()) {
        return false;
    }
    // A second descriptor of the file, to make it durable after libtiff has closed its own; it keeps
    // the temporary's lock until the file has taken the target's place or is gone.
    const int syncFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    TiffHandle tiff;
    // From here on a successful open makes tiff the owner of fd, which is why the later paths
    // close syncFd alone. The failure path closes fd itself.
    if (syncFd < 0 || !tiff.openForWriting(fd, temporary)) {
        if (syncFd >= 0) {
            ::close(syncFd);
        }
        ::close(fd);
        unlink(temporary.c_str());
        return false;
    }
    TIFF* t = tiff.get();
    std::vector<uint64_t> offsets(size_t(pageCount), 0);
    // libtiff links the next pageCount directories into this list and fills in the zero offsets as
    // they are written. A wrong count would leave pages outside the list or entries unset.
    TIFFSetField(t, TIFFTAG_SUBIFD, uint16_t(pageCount), offsets.data());
    const omString::CString software = omString::CString("Ormel MultiLayer TIFF ") + versionString(kVersion);
    TIFFSetField(t, TIFFTAG_SOFTWARE, software.c_str());
    setPixelTags(t, canvasWidth, canvasHeight, ORIENTATION_TOPLEFT);
    if (descriptor.perspectiveText().length() > 1) {
        TIFFSetField(t, kPerspectivePointsTag, descriptor.perspectiveText().c_str());
    }
    if (descriptor.perspectiveTextExtended().length() > 1) {
        TIFFSetField(t, kPerspectivePointsExtendedTag, descriptor.perspectiveTextExtended().c_str());
    }
    writeInfoTags(t, descriptor.info);

    char summaryText[160];
    // Seven layers with current 5, an opaque white background that is visible and a thumbnail give
    // "007, 005, ffffffff, 001, 1, 000" and further zero fields.
    std::snprintf(summaryText, sizeof(summaryText),
                  "%03d, %03d, %08x, %03d, %1d, 000, 000, 000, 000, 000, 000, 000, 000, 000, 000", summary.layerCount,
                  summary.current, summary.background, thumbnail ? 1 : 0, summary.backgroundVisible ? 1 : 0);
    TIFFSetField(t, TIFFTAG_HOSTCOMPUTER, summaryText);
    TIFFSetField(t, kLayerMetadataTag, summaryText);
    omString::CString stackXml;
    if (access->GetStackXMLMetadata(stack, stackXml)) {
        TIFFSetField(t, kXMLMetadataTag, stackXml.c_str());
    }
    const omString::CString appInfo = appInfoString();
    if (appInfo.length() > 2) {
        TIFFSetField(t, kAppInfoTag, appInfo.c_str());
    }
    // Closes the main directory, so the tags set after it belong to the thumbnail or the first
    // layer page. No predictor was set for the composite, so its strips are encoded without one.
    bool ok = writeImageStrips(t, composite, true);
    if (ok && thumbnail) {
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_REDUCEDIMAGE));
        setPixelTags(t, thumbnail->getWidth(), thumbnail->getHeight(), ORIENTATION_TOPLEFT);
        TIFFSetField(t, TIFFTAG_PAGENAME, "Thumbnail");
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        ok = writeImageStrips(t, thumbnail.get(), true);
    }

    const WriteProgress progress{descriptor.progress};
    float share = pages.empty() ? 0.0f : 1.0f / float(pages.size());
    // A positive share from the caller replaces the even split, which for 4 layers is 0.25 each.
    if (descriptor.progressShare > 0) {
        share = descriptor.progressShare;
    }
    if (descriptor.progress != nullptr && !descriptor.progress->hasDetail()) {
        descriptor.progress->setDetail(canvasWidth, canvasHeight, int32_t(pages.size()));
    }
    std::vector<uint8_t> strip;
    std::vector<uint8_t> values;
    bool cancelled = false;
    for (size_t k = 0; ok && !cancelled && k < pages.size(); ++k) {
        const LayerPage& page = pages[k];
        // Read again for each page, so progress continues from wherever the reporter stands,
        // including a starting value above 0.
        const float base = progress.value();
        ok = writeLayerPage(t, *access, page.stack, page, originX, originY, strip, values, progress, base, share,
                            cancelled);
        if (ok && !cancelled && page.hasLabel) {
            ok = writeLabelPage(t, page.label.get());
        }
        if (ok && !cancelled) {
            // The disk starts on what is written while the next page is compressed, so the closing
            // fsync waits only for the last of it.
            sync_file_range(syncFd, 0, 0, SYNC_FILE_RANGE_WRITE);
            if (progress.cancelled()) {
                cancelled = true;
            } else {
                progress.set(base + share);
            }
        }
    }
    // Every page and the close must have worked before the file takes the target's place; a cancelled
    // write leaves the target as it was.
    tiff.close();
    // The order matters: libtiff may still write while closing, so the failure state and the fsync
    // mean something only afterwards. The fsync is skipped once the write has failed or been
    // cancelled.
    ok = ok && !cancelled && !tiff.failed() && fsync(syncFd) == 0;
    // The check, when asked for, reads the temporary: a file that fails it never replaces the document.
    ok = ok && (!descriptor.verifyWrite || verifyFile(descriptor, temporary, composite, false));
    // The temporary lies beside the target, so the rename replaces it in one step and readers see
    // either the old or the new file.
    if (!ok || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        ::close(syncFd);
        // Distinguishes the two ways of getting here: true when the user cancelled, false for a
        // real failure.
        return cancelled;
    }
    ::close(syncFd);
    // The fsync above covers the file's contents; the new name is an entry in the folder and has
    // to be made durable separately.
    layeredtiff::syncFolderOf(target);
    return true;
}
