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
#include "FileFormats/Tiff/LayeredTiffSummary.h"
#include "FileFormats/Tiff/TiffHandle.h"
#include "Image/Memory/ConstImg.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"

using layeredtiff::TiffHandle;
using Handle = omPaintManagerAccess::Handle;

namespace {

// The string belongs to libtiff's copy of the current directory. Use or copy it before another
// page is selected or the handle is closed.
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
    // A text that is still empty after the fallback comes back as null, so callers test for one
    // case only.
    return text != nullptr && *text != '\0' ? text : nullptr;
}

// TIFFGetField writes through an untyped pointer, so the width must match the tag: this one suits
// tags that libtiff hands out as 32 bits, such as the image size and the rows per strip, and
// shortTag those of 16 bits. Mixing them up corrupts the result or the stack.
uint32_t uintTag(TIFF* tiff, uint32_t tag, uint32_t absent) {
    uint32_t value = 0;
    return TIFFGetField(tiff, tag, &value) == 1 ? value : absent;
}

uint16_t shortTag(TIFF* tiff, uint32_t tag, uint16_t absent) {
    uint16_t value = 0;
    return TIFFGetField(tiff, tag, &value) == 1 ? value : absent;
}

// The defaults also stand for a file without a summary: a layer count of 0 makes readDocument take
// the page as one flat picture.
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
    // sscanf stops at the first field that does not parse, and its result says how many leading
    // fields are valid. The text "2,1,ffffffff,0" gives 4: for version 11 the last 0 is the
    // leading-page count and the background stays visible, while for version 10 the same 0 hides
    // the background.
    const int read = std::sscanf(text, "%d , %d , %x , %d , %d", &a, &b, &c, &d, &e);
    // Negative counts become 0. The leading-page count is later cast to size_t as a start index,
    // where a negative value would turn into a huge one.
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

// Part of the test for a layered file: one strip for the whole page in version 10 or below 256
// rows, else strips of exactly 256 rows. In version 11 a page of 1000 rows must say 256, and one
// of 200 rows must say 200. Callers pass 0 for a missing tag, which fails for any page that has
// rows.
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
    // The loops over layer pages change the current directory on each step, which would leave
    // libtiff's own array dangling, so the offsets must be collected before the first selectPage.
    return std::vector<uint64_t>(offsets, offsets + count);
}

// Reads from whichever page is current, so it must run before a sub-page is selected. A missing
// resolution becomes 100 per inch. Since verifyFile reads the saved file through this same
// function, the same defaults apply there.
void readDescriptiveTags(TIFF* tiff, omImageFileInfo& info) {
    float value = 0;
    info.xResolution = TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &value) == 1 ? double(value) : 100.0;
    info.yResolution = TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &value) == 1 ? double(value) : 100.0;
    info.resolutionUnit = shortTag(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // Pairs each tag with the address of the field it fills. A tag that is absent leaves its field
    // as the caller had it, which is why callers pass a fresh or reset info.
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
    // The clamp is done in double before the cast, because converting a float outside the int32_t
    // range is undefined. Infinities end at the limits, and fractions are cut towards zero, so
    // 12.7 gives 12.
    const double limit = omLayeredTiffIO::kMaxPosition;
    return int32_t(std::clamp(double(value), -limit, limit));
}

// A grey page with one alpha sample that libtiff's RGBA interface would read wrongly (it neither
// multiplies a straight alpha into the grey nor keeps the alpha of 16-bit samples): 8 or 16 bits,
// contiguous samples, first row at the top or the bottom.
struct GreyAlpha {
    uint16_t bits = 0;
    bool straight = true;     // unassociated, or an extra sample of no stated kind
    bool whiteIsZero = false;
    bool bottomFirst = false;
};

// Decides whether readRGBA decodes the page itself. The defaults given for missing tags are those
// of the TIFF standard, so a page without a bits tag counts as 1 bit and is refused. On false,
// grey may be partly filled and must not be used.
bool isGreyAlpha(TIFF* tiff, GreyAlpha& grey) {
    const uint16_t photometric = shortTag(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    uint16_t extras = 0;
    const uint16_t* kinds = nullptr;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    grey.bits = shortTag(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    // Orientations other than top-left and bottom-left are refused here, so such pages go to
    // libtiff. The transposing code in readRGBA therefore never sees pixels from readGreyAlpha.
    if ((photometric != PHOTOMETRIC_MINISBLACK && photometric != PHOTOMETRIC_MINISWHITE) ||
        shortTag(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) != 2 || (grey.bits != 8 && grey.bits != 16) ||
        shortTag(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) != SAMPLEFORMAT_UINT ||
        shortTag(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) != PLANARCONFIG_CONTIG ||
        (orientation != ORIENTATION_TOPLEFT && orientation != ORIENTATION_BOTLEFT) ||
        TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extras, &kinds) != 1 || extras != 1 || kinds == nullptr) {
        return false;
    }
    grey.straight = kinds[0] != EXTRASAMPLE_ASSOCALPHA;
    grey.whiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
    grey.bottomFirst = orientation == ORIENTATION_BOTLEFT;
    return true;
}

// Grey and alpha samples of count pixels as premultiplied RGBA words (red in the low byte).
void greyAlphaToRGBA(const GreyAlpha& grey, const uint8_t* samples, size_t count, uint32_t* out) {
    const uint32_t top = grey.bits == 16 ? 65535 : 255;
    for (size_t k = 0; k < count; ++k) {
        uint32_t g, a;
        if (grey.bits == 16) {
            uint16_t pair[2];
            // The buffer is plain bytes, so the pair is copied out instead of being read through a
            // cast pointer. libtiff has already brought 16-bit samples into the machine's byte
            // order.
            std::memcpy(pair, samples + 4 * k, 4);
            g = pair[0];
            a = pair[1];
        } else {
            g = samples[2 * k];
            a = samples[2 * k + 1];
        }
        // Only the grey is inverted, and it must happen before the multiplication: inverting a
        // premultiplied value would turn transparent pixels white.
        if (grey.whiteIsZero) {
            g = top - g;
        }
        // Premultiplied at the samples' own depth, then rounded to 8 bits.
        const uint64_t p = grey.straight ? (uint64_t(g) * a + top / 2) / top : std::min(g, a);
        const uint32_t v = uint32_t((p * 255 + top / 2) / top);
        // Alpha is scaled the same way as the grey, so a 16-bit alpha of 32768 becomes 128 and a
        // full 65535 becomes 255.
        const uint32_t alpha = uint32_t((uint64_t(a) * 255 + top / 2) / top);
        out[k] = v | v << 8 | v << 16 | alpha << 24;
    }
}

// The page's strips or tiles decoded into the raster (bottom row first); a piece that fails is left
// transparent unless stopOnError.
bool readGreyAlpha(TIFF* tiff, const GreyAlpha& grey, uint32_t width, uint32_t height, bool stopOnError,
                   std::vector<uint32_t>& raster) {
    // Gives 2 bytes for 8-bit samples and 4 for 16-bit ones, the only depths isGreyAlpha lets
    // through.
    const size_t pixelBytes = grey.bits / 4;  // two samples
    uint32_t pieceWidth = width, pieceHeight = height;
    const bool tiled = TIFFIsTiled(tiff) != 0;
    if (tiled) {
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &pieceWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &pieceHeight);
    } else {
        // A missing tag means one strip for the whole page, and a writer may also store a huge
        // number for that. Capping it at the height keeps the buffer below to what the page can
        // use.
        pieceHeight = std::min(uintTag(tiff, TIFFTAG_ROWSPERSTRIP, height), height);
    }
    // A tile may hang over the page's edges, but not by more than a megapixel.
    if (pieceWidth == 0 || pieceHeight == 0 ||
        uint64_t(pieceWidth) * pieceHeight > uint64_t(width) * height + (uint64_t(1) << 20)) {
        return false;
    }
    std::vector<uint8_t> piece(size_t(pieceWidth) * pieceHeight * pixelBytes);
    for (uint32_t y0 = 0; y0 < height; y0 += pieceHeight) {
        for (uint32_t x0 = 0; x0 < width; x0 += pieceWidth) {
            const tmsize_t read =
                tiled ? TIFFReadEncodedTile(tiff, TIFFComputeTile(tiff, x0, y0, 0, 0), piece.data(), tmsize_t(piece.size()))
                      : TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, y0, 0), piece.data(), tmsize_t(piece.size()));
            const uint32_t rows = std::min(pieceHeight, height - y0);
            const uint32_t columns = std::min(pieceWidth, width - x0);
            // Asks only for the bytes up to the last pixel the page needs, because the last strip
            // is shorter and edge tiles carry padding. For a tile 256 wide with 256 rows and 44
            // used columns of 8-bit samples that is (255 * 256 + 44) * 2 = 130648 bytes. The
            // signed cast lets libtiff's -1 for an error compare as too few.
            if (read < tmsize_t((size_t(rows - 1) * pieceWidth + columns) * pixelBytes)) {
                if (stopOnError) {
                    return false;
                }
                // The raster was filled with zeros when it was sized, so skipping the piece leaves
                // its area transparent.
                continue;
            }
            for (uint32_t r = 0; r < rows; ++r) {
                const uint32_t y = y0 + r;  // in the file's row order
                // The raster keeps the bottom row first. In a page of 100 rows stored from the
                // top, file row 0 goes to raster row 99; a page stored from the bottom is already
                // in the right order.
                const uint32_t row = grey.bottomFirst ? y : height - 1 - y;
                // The source steps by the full piece width, padding included, while only the
                // columns inside the page are converted, so an edge tile does not spill into the
                // next raster row.
                greyAlphaToRGBA(grey, &piece[size_t(r) * pieceWidth * pixelBytes], columns,
                                &raster[size_t(row) * width + x0]);
            }
        }
    }
    return true;
}

// The current page decoded into a new image, bottom row first: through libtiff's RGBA interface, or
// for grey pages with alpha by this reader, premultiplied as the document keeps its pixels.
om::RefPtr<ilKVMemoryImg> readRGBA(TIFF* tiff, bool stopOnError) {
    const uint32_t width = uintTag(tiff, TIFFTAG_IMAGEWIDTH, 0);
    const uint32_t height = uintTag(tiff, TIFFTAG_IMAGELENGTH, 0);
    // Both checks come before the allocation, so a small file that claims an enormous page is
    // turned away before any memory is taken for it.
    if (!layeredtiff::sizeIsSane(width, height) || !layeredtiff::pageDataCanHold(tiff)) {
        return nullptr;
    }
    std::vector<uint32_t> raster;
    try {
        raster.resize(size_t(width) * height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    GreyAlpha grey;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    // libtiff's RGBA interface flips but never transposes: orientations 5 to 8 (rows stored as the
    // picture's columns) are read in stored order and turned here.
    const bool transposed = orientation >= ORIENTATION_LEFTTOP && orientation <= ORIENTATION_LEFTBOT;
    if (isGreyAlpha(tiff, grey)) {
        if (!readGreyAlpha(tiff, grey, width, height, stopOnError, raster)) {
            return nullptr;
        }
    } else if (TIFFReadRGBAImageOriented(tiff, width, height, raster.data(),
                                         transposed ? orientation - 4 : ORIENTATION_BOTLEFT,
                                         stopOnError ? 1 : 0) != 1) {
        return nullptr;
    }
    uint32_t columns = width;
    uint32_t rows = height;
    if (transposed) {
        // Stored row r, column c is the picture's column r (from the right for 6 and 7) and row c (from
        // the bottom for 7 and 8); the image keeps its bottom row first.
        std::vector<uint32_t> turned;
        try {
            turned.resize(raster.size());
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        columns = height;
        rows = width;
        const bool fromRight = orientation == ORIENTATION_RIGHTTOP || orientation == ORIENTATION_RIGHTBOT;
        const bool fromBottom = orientation == ORIENTATION_RIGHTBOT || orientation == ORIENTATION_LEFTBOT;
        // Example for orientation 6 with 3 stored columns and 2 stored rows: the picture is 2 wide
        // and 3 high. Stored pixel (0, 0) gets x = 2 - 1 - 0 = 1 and y = 0, the top right corner,
        // which lies at index 2 * 2 + 1 = 5 with the bottom row first.
        for (uint32_t r = 0; r < height; ++r) {
            const uint32_t x = fromRight ? columns - 1 - r : r;
            for (uint32_t c = 0; c < width; ++c) {
                const uint32_t y = fromBottom ? rows - 1 - c : c;
                turned[size_t(rows - 1 - y) * columns + x] = raster[size_t(r) * width + c];
            }
        }
        raster.swap(turned);
    }
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(int32_t(columns), int32_t(rows), 1, 4, ilUChar, ilInterleaved));
    if (image->setTile(0, 0, 0, int32_t(columns), int32_t(rows), 1, raster.data(), 0, 0, 0, int32_t(columns),
                       int32_t(rows), 1, nullptr) != 0) {
        return nullptr;
    }
    return image;
}

// Works in place on 4-byte pixels, and count is in pixels, not bytes. Layer pages hold red and
// blue in the opposite order from the layer images.
void swapRedBlue(uint8_t* pixels, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        std::swap(pixels[4 * k], pixels[4 * k + 2]);
    }
}

// A page that may hold layer pixels: 8-bit, 4 samples, contiguous strips, no larger than the canvas
// (text layers keep their whole box and are held only to the canvas limits), with as many strips as
// its rows need, all of them inside the file and able to hold the page's pixels.
bool isLayerPage(TIFF* tiff, bool textLayer, uint32_t canvasWidth, uint32_t canvasHeight, uint32_t& width,
                 uint32_t& height, uint32_t& rowsPerStrip) {
    width = uintTag(tiff, TIFFTAG_IMAGEWIDTH, 0);
    height = uintTag(tiff, TIFFTAG_IMAGELENGTH, 0);
    rowsPerStrip = uintTag(tiff, TIFFTAG_ROWSPERSTRIP, height);
    if (!layeredtiff::sizeIsSane(width, height) || rowsPerStrip == 0 || TIFFIsTiled(tiff) ||
        (!textLayer && (width > canvasWidth || height > canvasHeight))) {
        return false;
    }
    // After the cap a strip never claims more rows than the page has, which bounds the strip
    // buffer and keeps the rounding sum below from wrapping. A page of 600 rows with 256 per strip
    // must then have (600 + 255) / 256 = 3 strips.
    rowsPerStrip = std::min(rowsPerStrip, height);
    return shortTag(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) == 4 && shortTag(tiff, TIFFTAG_BITSPERSAMPLE, 1) == 8 &&
           shortTag(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == PLANARCONFIG_CONTIG &&
           TIFFNumberOfStrips(tiff) == (height + rowsPerStrip - 1) / rowsPerStrip && layeredtiff::pageDataCanHold(tiff);
}

// Lets the reading code run without a reporter: nothing is reported then, the value stays 0 and
// the read can't be cancelled.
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

// The current page's strips into a new paged image at (x, y); a mask's one-channel image takes the
// grey page's first channel. False when a strip fails or the user cancels.
bool decodeLayerPixels(TIFF* tiff, uint32_t width, uint32_t height, uint32_t rowsPerStrip, int32_t x, int32_t y,
                       ilSmartImage* image, bool mask, std::vector<uint8_t>& strip, const Progress& progress,
                       float base, float share) {
    const size_t stripBytes = size_t(width) * rowsPerStrip * 4;
    // The buffer belongs to the caller and only grows, so one allocation serves many layers. Bytes
    // past the current strip may be left over from an earlier page, which is one reason a short
    // read must count as a failure.
    if (strip.size() < stripBytes) {
        strip.resize(stripBytes);
    }
    const uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    for (uint32_t i = 0; i < strips; ++i) {
        // The last strip holds what is left: with 600 rows and 256 per strip the third one has 88.
        const uint32_t rows = std::min(rowsPerStrip, height - i * rowsPerStrip);
        const tmsize_t expected = tmsize_t(width) * rows * 4;
        if (TIFFReadEncodedStrip(tiff, i, strip.data(), tmsize_t(stripBytes)) < expected) {
            return false;
        }
        if (mask) {
            // Packs the first of each four bytes to the front of the same buffer. This works only
            // in ascending order, because the write position k never passes the read position 4 *
            // k.
            for (size_t k = 0; k < size_t(width) * rows; ++k) {
                strip[k] = strip[4 * k];
            }
        } else {
            swapRedBlue(strip.data(), size_t(width) * rows);
        }
        const int32_t row = y + int32_t(i * rowsPerStrip);
        if (image->setTile(x, row, 0, int32_t(width), int32_t(rows), 1, strip.data(), x, row, 0, int32_t(width),
                           int32_t(rows), 1, nullptr) != 0) {
            return false;
        }
        // Nothing is polled or reported after the last strip. The caller tests for cancelling once
        // the layer is complete and then sets the progress to the layer's full share.
        if (i + 1 < strips) {
            if (progress.cancelled()) {
                return false;
            }
            // Measured from the layer's start and not added up: with base 0.1, share 0.2 and 256
            // of 600 rows done it reports about 0.185.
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

// Reads the page that is current, so selectPage must come first. The private tag that holds the
// document summary on the first page holds the layer's attributes here, with the model tag as its
// fallback.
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
    // The tests run left to right, so a zero or repeated offset is refused without changing the
    // current page. Layer and label pages share the same set, so a label can't reuse a layer's
    // page either. Success ends the life of every string and block read from the previous page.
    return offset != 0 && seen.insert(offset).second && TIFFSetSubDirectory(tiff, offset) == 1;
}

}  // namespace

// Returns true for any file that opens, layered or not, with two exceptions: a layered file
// compressed with JPEG, and one whose summary and offsets promise layers but where no layer page
// can be reached. Other gaps leave the remaining fields at their reset values.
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
    // A file with a known software tag but the wrong strip layout is handled like a foreign one.
    // Unless the Photoshop branch can describe it, it counts as a single layer.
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
    // Leading pages are not layers and are skipped. With one leading page and a label after the
    // first layer, the layers are at index 1 and 3 and the label at 2.
    size_t index = size_t(summary.leadingPages);
    for (int32_t layer = 0; layer < summary.layerCount && index < offsets.size(); ++layer, ++index) {
        if (!selectPage(tiff, offsets[index], seen)) {
            // A page that can't be selected only ends the counting here, so the information
            // gathered up to that point is still returned. readDocument fails on the same page.
            break;
        }
        ++visited;
        // A page without attribute text still counts as visited but adds nothing to the totals.
        if (textWithFallback(tiff, kLayerMetadataTag, TIFFTAG_MODEL) != nullptr) {
            const PageAttributes a = pageAttributes(tiff);
            groups += a.isGroup ? 1 : 0;
            texts += (a.flags & 0x4) != 0 ? 1 : 0;
            ++info.blendModeCounts[a.blendMode];
            info.anyLayerLocked = info.anyLayerLocked || a.locked;
            info.anyLayerPreservesTransparency = info.anyLayerPreservesTransparency || a.preserveTransparency != 0;
            info.anyLayerHidden = info.anyLayerHidden || !a.visible;
            if (a.hasLabelPage) {
                // The label page directly follows its layer. Without this extra step it would be
                // counted as a layer of its own.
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

// One setting for the whole process, used by both Photoshop calls below. A null function there
// simply yields false, and the callers go on with their ordinary handling of the file.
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

// Always decodes the first page, even of a layered file, and touches no layer stack. The
// descriptor gets an image only when the whole page could be read.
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

// Loads either a flat image into the descriptor or a whole document into the layer stack the
// descriptor names. All tags of the first page must be read before the loop over the layers, since
// selecting a layer page replaces the current directory.
bool omLayeredTiffIO::readDocument(omImageFileDescriptor& descriptor) {
    omPaintManagerAccess* access = paintManagerAccess();
    const int32_t previousStack = access != nullptr ? access->GetCurrentLayerStackIndex() : -1;
    descriptor.readAsPhotoshopTiff = false;
    TiffHandle handle;
    if (!handle.openForReading(descriptor.fileName.asUTF8())) {
        return false;
    }
    // Saves write beside the file a link names, and leave their temporaries there.
    const std::string linked = layeredtiff::linkedFile(descriptor.fileName.asUTF8());
    if (!linked.empty()) {
        layeredtiff::removeStaleTemporaries(linked);
    }
    TIFF* tiff = handle.get();
    const int32_t stack = descriptor.layerStack;
    const Progress progress{descriptor.progress};
    // Tells fail whether the stack's old layers are already gone. A failure before that point must
    // leave the user's layers alone.
    bool stackEmptied = false;
    // The common way out for failures once the file is open. A cancelled read returns true with
    // layersLoaded false, while a real error returns false. Layers added so far are thrown away
    // and replaced by a single new one.
    auto fail = [&]() {
        handle.close();
        if (access != nullptr) {
            access->SetCurrentLayerStack(previousStack);
            if (stack >= 0 && stackEmptied) {
                // The document is never left without layers.
                access->RemoveAllLayers(stack);
                access->AddLayer(stack, nullptr);
                access->FinishLayers(stack);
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
    // The Photoshop branch is tried only when the software tag is not recognised, and it must
    // deliver an image. If it doesn't, reading goes on and ends in the flat path below, since
    // layered requires a recognised tag.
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
    // Every condition is needed to fill the stack. If one is missing, for example when the caller
    // names no stack, the first page is loaded as a flat picture instead of failing the read.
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
        descriptor.canvasSize = {image->getWidth(), image->getHeight(), 1, 4};
        return true;
    }

    // From here on the old layers are lost, so the checks on the first page all come before it,
    // and the flag is set at once for fail.
    access->RemoveAllLayers(stack);
    stackEmptied = true;
    // The file holds canvas positions, the writer's origin added; the stack's own origin is taken off.
    int32_t originX = 0, originY = 0;
    access->GetCanvasOrigin(stack, originX, originY);
    access->SetStackXMLMetadata(stack, textTag(tiff, kXMLMetadataTag));
    // The count is whatever the file claims, so it is capped. The loop also ends when the offsets
    // run out, whichever comes first.
    const int32_t layerCount = int32_t(std::min<int64_t>(summary.layerCount, layeredtiff::kMaxPages));
    // Leaves 2 percent for the steps after the last layer: four layers get 0.245 each. A positive
    // share from the descriptor replaces this when the caller divides the progress itself.
    float share = 0.98f / float(layerCount);
    if (descriptor.progressShare > 0) {
        share = descriptor.progressShare;
    }
    // The layer count replaces the manager's estimate from the header.
    if (progress.reporter != nullptr) {
        progress.reporter->setDetail(int32_t(width), int32_t(height), layerCount);
    }
    // These three lists grow together, one entry for each layer added. Entry k belongs to position
    // k + 1 in the file, which is what the parent positions refer to.
    std::vector<Handle> handles;
    std::vector<int32_t> parents;
    std::vector<bool> isGroup;
    std::vector<uint8_t> strip;
    std::set<uint64_t> seen;
    size_t index = size_t(summary.leadingPages);
    for (int32_t layer = 0; layer < layerCount && index < offsets.size(); ++layer, ++index) {
        const float base = progress.value();
        if (!selectPage(tiff, offsets[index], seen)) {
            return fail();
        }
        // The attributes must be known before the page is tested, because a text layer may be
        // larger than the canvas.
        const PageAttributes a = pageAttributes(tiff);
        uint32_t pageWidth = 0, pageHeight = 0, rowsPerStrip = 0;
        if (!isLayerPage(tiff, (a.flags & 0x4) != 0, width, height, pageWidth, pageHeight, rowsPerStrip)) {
            return fail();
        }
        omString::IString name = readLayerUnicodeName(tiff);
        // The page name, read as UTF-8, serves only when the layer's own Unicode name is missing
        // or empty.
        if (name.isEmpty()) {
            if (const char* pageName = textTag(tiff, TIFFTAG_PAGENAME)) {
                name = omString::IString(pageName, omString::kUTF8Encoding);
            }
        }
        const omUUID uuid = readLayerUuid(tiff);
        int32_t colourLabel = 0;
        const char* additional = textTag(tiff, kLayerAdditionalDataTag);
        parseLayerAdditionalData(additional, colourLabel);
        const bool mask = !a.isGroup && parseLayerKind(additional) == kMaskLayerKind;
        // With a stack origin of 100, a stored position of 300 places the layer at 200. A missing
        // position tag counts as 0 before the origin is taken off.
        const int32_t x = positionTag(tiff, TIFFTAG_XPOSITION) - originX;
        const int32_t y = positionTag(tiff, TIFFTAG_YPOSITION) - originY;
        // The fill's bytes in pixel order: a mask takes the grey's first channel.
        uint8_t fillBytes[4];
        std::memcpy(fillBytes, &a.fill, 4);
        ilPixel fill(ilUChar, mask ? 1 : 4, fillBytes);
        om::RefPtr<ilSmartImage> image(new ilSmartImage(fill));
        // A group's page is decoded as well, although the group is created from its name alone. A
        // damaged group page therefore fails the read like any other.
        if (!decodeLayerPixels(tiff, pageWidth, pageHeight, rowsPerStrip, x, y, image.get(), mask, strip, progress,
                               base, share)) {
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
        // Visibility, lock, opacity and clipping are passed on only when they differ from the
        // defaults in PageAttributes; the other settings are passed for every layer.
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
        // Flags of 0 become 1, and bit 0x200 is never taken over from the file: 0x205 gives 0x5.
        // The text bit 0x4 survives, so the test below still works on the result.
        const int32_t flags = (a.flags == 0 ? 1 : a.flags) & ~0x200;
        access->SetLayerFlags(stack, added, flags);
        access->SetLayerBlendMode(stack, added, a.blendMode);
        access->SetLayerUuid(stack, added, uuid);
        uint32_t blockSize = 0;
        const uint8_t* block = nullptr;
        // The block is owned by libtiff's directory and has to be unpacked before the label page
        // is selected further down.
        if ((flags & 0x4) != 0 && TIFFGetField(tiff, kBinaryMetadataTag, &blockSize, &block) == 1) {
            int32_t dx = 0, dy = 0, blockVersion = 0;
            omTextLayerRecord text;
            if (unpackTextObject(block, blockSize, dx, dy, blockVersion, text)) {
                if (blockVersion >= 3) {  // the layout's position has the writer's origin in it
                    text.positionX -= float(originX);
                    text.positionY -= float(originY);
                }
                if (blockVersion >= 2) {
                    access->SetLayerPosition(stack, added, dx, dy);
                }
                access->SetLayerTextObj(stack, added, text);
            } else {
                // A text object that can't be unpacked does not stop the read: the layer stays
                // with the pixels already decoded, but without editable text.
                std::printf("ERROR loading text object from Tiff file!\n");
                std::fflush(stdout);
            }
        }
        // This comes last for the layer because selecting the label page makes the layer page's
        // tags unreachable. If the offsets end before the label, the layer is kept without one.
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
        // Catches a cancel during the last strip, which decodeLayerPixels does not poll for, or
        // while the label was read.
        if (progress.cancelled()) {
            return fail();
        }
        progress.set(base + share);
    }
    // Everything needed is now in the stack or in local copies, so the file can be released before
    // the stack is finished.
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
    // Parents can be assigned only now, because a group follows its members in page order and its
    // handle doesn't exist while they are being added. Limiting the depth needs the finished tree
    // and so comes after it.
    access->AssignLayerParents(stack, handles, parents);
    limitGroupDepth(stack);
    // The file's number is capped at the real layer count, which is asked for after
    // limitGroupDepth because that step may dissolve groups.
    access->SetCurrentLayer(stack, std::min(summary.current, access->GetLayerCount(stack)));
    // The stack was built without a refresh per layer: one now, for the whole document.
    access->FinishLayers(stack);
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

// depth is the level of group itself, and top-level groups have 1. A child group that would stand
// deeper than the limit is dissolved into its parent, so the recursion never goes past
// kMaxGroupDepth.
void limitDepth(omPaintManagerAccess& access, int32_t stack, Handle group, int32_t depth) {
    // The child count is asked for on each pass because ungrouping changes it.
    for (int32_t k = 0; k < access.GetGroupChildCount(stack, group); ++k) {
        const Handle child = access.GetGroupChildHandle(stack, group, k);
        if (!access.IsLayerGroup(stack, child)) {
            continue;
        }
        if (depth + 1 > omLayeredTiffIO::kMaxGroupDepth) {
            access.UngroupLayers(stack, child);
            // Staying at the same position means a group that was inside the dissolved one is
            // examined next and dissolved too, however deep the file nested them.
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
    // Group handle 0 stands for the top level of the stack.
    for (int32_t k = 0; k < access->GetGroupChildCount(layerStack, 0); ++k) {
        const Handle top = access->GetGroupChildHandle(layerStack, 0, k);
        if (access->IsLayerGroup(layerStack, top)) {
            limitDepth(*access, layerStack, top, 1);
        }
    }
}

bool omLayeredTiffIO::verify(omImageFileDescriptor& descriptor) {
    return verifyFile(descriptor, descriptor.fileName.asUTF8(), descriptor.image, true);
}

// Checks a written file against the descriptor, the composite and the layer stack. It proves that
// the pages can be selected and decoded and that the compared tags agree; decoded pixels are not
// compared with the layers. A cancel during the layer loop gives false here, unlike in
// readDocument.
bool omLayeredTiffIO::verifyFile(omImageFileDescriptor& descriptor, const std::string& path, ilImage* composite,
                                 bool reportProgress) {
    omPaintManagerAccess* access = paintManagerAccess();
    if (composite == nullptr) {
        return false;
    }
    TiffHandle handle;
    if (!handle.openForReading(path)) {
        return false;
    }
    TIFF* tiff = handle.get();
    if (int64_t(uintTag(tiff, TIFFTAG_IMAGEWIDTH, 0)) != composite->getWidth() ||
        int64_t(uintTag(tiff, TIFFTAG_IMAGELENGTH, 0)) != composite->getHeight() ||
        shortTag(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) != COMPRESSION_LZW) {
        return false;
    }
    if (const omImageFileInfo* info = descriptor.info) {
        omImageFileInfo read;
        readDescriptiveTags(tiff, read);
        // The file's values went through float, so both sides are rounded to float first. A
        // resolution of 72.1 kept as double would otherwise never equal the one read back.
        if (float(read.xResolution) != float(info->xResolution) || float(read.yResolution) != float(info->yResolution) ||
            read.resolutionUnit != info->resolutionUnit) {
            return false;
        }
        // The two arrays are compared by index, so their fields must stay in the same order, and
        // the loop's 8 must match their length.
        const char* const mine[] = {info->artist, info->imageDescription, info->dateTime, info->copyright,
                                    info->make,   info->model,            info->documentName, info->pageName};
        const char* const theirs[] = {read.artist, read.imageDescription, read.dateTime, read.copyright,
                                      read.make,   read.model,            read.documentName, read.pageName};
        for (int k = 0; k < 8; ++k) {
            // The test goes one way: a text in the file must match the descriptor's, but a text
            // missing from the file is accepted.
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
        // A negative position is expected as 0 in the file, where the tag is an unsigned value. A
        // missing tag passes.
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
    // The file is compared with the stack the descriptor names, which need not be the current one.
    const layeredtiff::StackSummary expected = layeredtiff::stackSummary(*access, descriptor);
    const int32_t stack = expected.stack;
    // Without a stack there is nothing to compare the summary with, and the layer pages are
    // skipped further down as well.
    if (stack >= 0 && (summary.layerCount != expected.layerCount || summary.current != expected.current ||
                       summary.background != expected.background)) {
        return false;
    }
    const char* perspective = textTag(tiff, kPerspectivePointsTag);
    const char* perspectiveExtended = textTag(tiff, kPerspectivePointsExtendedTag);
    if ((perspective != nullptr && descriptor.perspectiveText() != perspective) ||
        (perspectiveExtended != nullptr && descriptor.perspectiveTextExtended() != perspectiveExtended)) {
        return false;
    }
    const std::vector<uint64_t> offsets = subPages(tiff);
    // The result is true already when there are no layer pages to check. It also guarantees a
    // layer count of at least 1 for the division that sets the share.
    if (summary.layerCount == 0 || offsets.empty() || stack < 0) {
        return true;
    }
    omString::CString stackXml;
    const char* xml = textTag(tiff, kXMLMetadataTag);
    if (xml != nullptr && (!access->GetStackXMLMetadata(stack, stackXml) || stackXml != xml)) {
        return false;
    }
    // When progress is not to be reported the reporter is left out altogether, so such a check
    // can't be cancelled through it either.
    const Progress progress{reportProgress ? descriptor.progress : nullptr};
    float share = 0.98f / float(summary.layerCount);
    if (descriptor.progressShare > 0) {
        share = descriptor.progressShare;
    }
    if (progress.reporter != nullptr && !progress.reporter->hasDetail()) {
        progress.reporter->setDetail(composite->getWidth(), composite->getHeight(), summary.layerCount);
    }
    std::vector<uint8_t> strip;
    std::set<uint64_t> seen;
    // Layer pages start after the leading pages, so every layer page is checked.
    size_t index = size_t(summary.leadingPages);
    for (int32_t layer = 0; layer < summary.layerCount && index < offsets.size(); ++layer, ++index) {
        if (!selectPage(tiff, offsets[index], seen)) {
            return false;
        }
        const PageAttributes a = pageAttributes(tiff);
        uint32_t width = 0, height = 0, rowsPerStrip = 0;
        if (!isLayerPage(tiff, (a.flags & 0x4) != 0, uint32_t(composite->getWidth()),
                         uint32_t(composite->getHeight()), width, height, rowsPerStrip)) {
            return false;
        }
        const size_t stripBytes = size_t(width) * rowsPerStrip * 4;
        strip.resize(std::max(strip.size(), stripBytes));
        const uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
        for (uint32_t i = 0; i < strips; ++i) {
            // Any strip that yields data passes; only an error or an empty result fails. The
            // buffer is sized for a full strip, so the shorter last strip fits too.
            if (TIFFReadEncodedStrip(tiff, i, strip.data(), tmsize_t(stripBytes)) <= 0 || progress.cancelled()) {
                return false;
            }
            // Each strip adds its part of the layer's share: 256 of 600 rows with a share of 0.245
            // add about 0.105.
            progress.set(progress.value() + float(std::min(rowsPerStrip, height - i * rowsPerStrip)) * share / float(height));
        }
        if (a.hasLabelPage) {
            // Stricter than readDocument: a layer that announces a label must have that page
            // within the offsets. The label is decoded only to show that it can be, and the image
            // is dropped at once.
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
