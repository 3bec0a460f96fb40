/*
 * Sets up libtiff for the program, opens and closes TIFF files through a handle that remembers
 * errors, and offers the layered TIFF plug-in to the image-file manager. The libtiff set-up runs
 * once per process, from the plug-in's constructor or from the first TiffHandle::open, whichever
 * comes first, and must precede an open so that the private tags are known. Messages of a handle's
 * file arrive at its own callbacks, which share one printing function with the global handlers.
 * The size checks at the top compare a page's claims with the bytes the file really has, before
 * anything is decoded.
 */
#include "FileFormats/Tiff/LayeredTiffIO.h"

#include <tiffio.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "FileFormats/Framework/WinImageFileManager.h"
#include "FileFormats/Tiff/TiffHandle.h"

namespace layeredtiff {

// The sides are tested before the product, so width * height is only worked out for values already
// within kMaxSide.
bool sizeIsSane(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxArea;
}

namespace {

// The most decoded bytes one stored byte can give: an LZW code of at least 9 bits names a string of at
// most 4096 bytes (4096 x 8 / 9), Deflate gives at most 1032 bytes a byte, a PackBits pair 128 bytes;
// other codecs are allowed a generous 65536.
uint64_t maxExpansion(uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE:
            return 1;
        // A two-byte pair yields at most 128 bytes, hence 64 for each stored byte.
        case COMPRESSION_PACKBITS:
            return 64;
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:
            return 1032;
        // 4096 x 8 / 9 is 3640.9, rounded up so that the bound never falls below what the codec
        // can reach.
        case COMPRESSION_LZW:
            return 3641;
        default:
            return 65536;
    }
}

}  // namespace

// Tells whether the strips or tiles lie inside the file and could decode to a page of the stated
// size. It decodes nothing, so true means possible, not intact.
bool pageDataCanHold(TIFF* tiff) {
    uint32_t width = 0, height = 0;
    uint16_t samples = 1, bits = 1, compression = COMPRESSION_NONE;
    // A missing size tag leaves the 0 set above, which sizeIsSane then refuses; the other three
    // tags fall back to libtiff's defaults.
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    const TIFFSizeProc sizeOf = TIFFGetSizeProc(tiff);
    const uint64_t fileSize = sizeOf != nullptr ? uint64_t(sizeOf(TIFFClientdata(tiff))) : 0;
    const uint32_t pieces = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    if (!sizeIsSane(width, height) || pieces == 0 || fileSize == 0) {
        return false;
    }
    uint64_t stored = 0;
    for (uint32_t k = 0; k < pieces; ++k) {
        int failed = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, k, &failed);
        const uint64_t count = failed == 0 ? TIFFGetStrileByteCountWithErr(tiff, k, &failed) : 0;
        // The offset is tested first so that the subtraction cannot wrap. With a file of 1000
        // bytes, a piece of 200 at offset 900 fails because only 100 remain. An empty piece fails
        // the whole page.
        if (failed != 0 || count == 0 || offset > fileSize || count > fileSize - offset) {
            return false;
        }
        stored += count;
    }
    // Sizes are sane and samples and bits 16-bit, so the product stays far inside 64 bits.
    const uint64_t needed = (uint64_t(width) * samples * bits + 7) / 8 * height;
    // A 100 x 50 page of four 8-bit samples needs 400 x 50 = 20000 bytes. Under LZW, 6 stored
    // bytes could give 21846 and pass, while 5 give 18205 and fail.
    return stored * maxExpansion(compression) >= needed;
}

// The self pointer is the handle that open() gave to libtiff. Returning 1 marks the message as
// handled; otherwise libtiff would also call the global handler and print it twice.
int TiffHandle::onError(TIFF*, void* self, const char* module, const char* format, va_list arguments) {
    static_cast<TiffHandle*>(self)->m_failed = true;
    omLayeredTiffIO::tiffMessageHandler(module, format, arguments);
    return 1;
}

// Warnings are printed but leave m_failed alone, so they do not count as a failure.
int TiffHandle::onWarning(TIFF*, void*, const char* module, const char* format, va_list arguments) {
    omLayeredTiffIO::tiffMessageHandler(module, format, arguments);
    return 1;
}

// Opens by descriptor when it is 0 or more, else by path. libtiff keeps the this pointer for its
// callbacks, so the handle must stay at the same address while the file is open.
bool TiffHandle::open(const char* path, int descriptor, const char* mode) {
    omLayeredTiffIO::installTiffHandlers();
    close();
    // Reset after close(), because closing the previous file can itself report an error.
    m_failed = false;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        return false;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffHandle::onError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &TiffHandle::onWarning, this);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    m_tiff = descriptor >= 0 ? TIFFFdOpenExt(descriptor, path, mode, options) : TIFFOpenExt(path, mode, options);
    // libtiff has copied the settings by now, so the options are freed whether or not the open
    // succeeded.
    TIFFOpenOptionsFree(options);
    return m_tiff != nullptr;
}

bool TiffHandle::openForReading(const std::string& path) {
    // Read, not mapped: a mapped file's pages count in the process's memory as they are touched, so a
    // whole document's compressed bytes would stand beside its decoded layers at the end of the read.
    return open(path.c_str(), -1, "rm");
}

// The name serves libtiff's messages only; the data goes to the descriptor. Once the open
// succeeds, close() closes the descriptor too.
bool TiffHandle::openForWriting(int descriptor, const std::string& name) {
    return open(name.c_str(), descriptor, "w");
}

// May be called repeatedly. TIFFClose can still flush pending data, and an error there sets
// m_failed, which stays readable until the next open().
void TiffHandle::close() {
    if (m_tiff != nullptr) {
        TIFFClose(m_tiff);
        m_tiff = nullptr;
    }
}

}  // namespace layeredtiff

namespace {

// The text-layer block and the layer name are counted in 32 bits both ways (TIFF_VARIABLE2): with a
// 16-bit read count libtiff drops a longer tag when reading the page.
const TIFFFieldInfo kPrivateTags[] = {
    {omLayeredTiffIO::kLayerMetadataTag, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("OrmelLayerMetadata")},
    {omLayeredTiffIO::kXMLMetadataTag, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("OrmelXMLMetadata")},
    {omLayeredTiffIO::kBinaryMetadataTag, -3, -3, TIFF_BYTE, FIELD_CUSTOM, 1, 1, const_cast<char*>("OrmelBINARYMetadata")},
    {omLayeredTiffIO::kLayerAdditionalDataTag, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0,
     const_cast<char*>("OrmelLayerAdditionaldata")},
    {omLayeredTiffIO::kLayerUnicodeNameTag, -3, -3, TIFF_SHORT, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("OrmelLayerUnicodeName")},
    {omLayeredTiffIO::kPerspectivePointsTag, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0,
     const_cast<char*>("OrmelPerspectivePoints")},
    {omLayeredTiffIO::kAppInfoTag, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("OrmelAppInfo")},
    {omLayeredTiffIO::kCanvasDataTag, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("OrmelCanvasData")},
    {omLayeredTiffIO::kPerspectivePointsExtendedTag, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0,
     const_cast<char*>("OrmelPerspectivePointsExtended")},
    {omLayeredTiffIO::kLayerUuidTag, -1, -1, TIFF_BYTE, FIELD_CUSTOM, 1, 1, const_cast<char*>("QsLayerUuid")},
};

std::once_flag g_handlersOnce;

}  // namespace

omLayeredTiffIO* omLayeredTiffIO::instance() {
    // Made once and kept to process exit; each caller's reference is never given back.
    static omLayeredTiffIO* plugin = new omLayeredTiffIO;
    // Taken on every call, the first included, so each caller holds a reference of its own.
    plugin->retain();
    return plugin;
}

// Hands over a maker instead of an object; each run of it returns the shared instance with one
// more reference.
void omLayeredTiffIO::registerPlugin() {
    omWinImageFileManager::setPluginMaker(omWinImageFileManager::kLayeredTiff,
                                          []() -> omImageFileIO* { return instance(); });
}

omLayeredTiffIO::omLayeredTiffIO() {
    installTiffHandlers();
    const omString::IString filter(u"TIFF Files (*.tif,*.tiff)|*.tif;*.tiff|");
    m_readFilters.push_back(filter);
    m_writeFilters.push_back(filter);
    m_exportFilters.push_back(filter);
    for (const char16_t* extension : {u".tif", u".tiff"}) {
        m_readExtensions.emplace_back(extension);
        m_writeExtensions.emplace_back(extension);
    }
}

// Export is offered for a single frame only: a range 3 to 3 gets the filter, 3 to 5 gets none. The
// two methods below apply the same test and must change with it.
int32_t omLayeredTiffIO::exportFilterCount(const omExportRange& range) {
    return range.firstFrame == range.lastFrame ? int32_t(m_exportFilters.size()) : 0;
}

omString::IString omLayeredTiffIO::exportFilter(const omExportRange& range, int32_t index) {
    return range.firstFrame == range.lastFrame ? at(m_exportFilters, index) : omString::IString();
}

// The extension is expected with its dot, and case does not matter.
bool omLayeredTiffIO::acceptsExportExtension(const omString::CString& extension, const omExportRange& range) {
    return range.firstFrame == range.lastFrame &&
           (extension.compareNoCase(omString::CString(".tif")) == 0 ||
            extension.compareNoCase(omString::CString(".tiff")) == 0);
}

// These handlers are global to libtiff. call_once makes threads that arrive together wait until
// all three are set, so none opens a file with the tags still unregistered.
void omLayeredTiffIO::installTiffHandlers() {
    std::call_once(g_handlersOnce, [] {
        TIFFSetWarningHandler(&omLayeredTiffIO::tiffMessageHandler);
        TIFFSetErrorHandler(&omLayeredTiffIO::tiffMessageHandler);
        TIFFSetTagExtender(&omLayeredTiffIO::registerPrivateTags);
    });
}

// libtiff calls this whenever it sets up a directory, so every page of a file knows the tags;
// without them TIFFSetField would refuse to write them.
void omLayeredTiffIO::registerPrivateTags(TIFF* tiff) {
    for (const TIFFFieldInfo& info : kPrivateTags) {
        TIFFMergeFieldInfo(tiff, &info, 1);
    }
}

// Uses up the argument list, so a caller must not read it again afterwards. A null module prints
// as an empty name.
void omLayeredTiffIO::tiffMessageHandler(const char* module, const char* format, va_list arguments) {
    std::fprintf(stderr, "Tiff Library Message - Module: %s\n", module != nullptr ? module : "");
    std::vfprintf(stderr, format, arguments);
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
}
