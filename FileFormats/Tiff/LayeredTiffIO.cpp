#include "FileFormats/Tiff/LayeredTiffIO.h"

#include <tiffio.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "FileFormats/Framework/WinImageFileManager.h"
#include "FileFormats/Tiff/TiffHandle.h"

namespace layeredtiff {

bool sizeIsSane(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxArea;
}

int TiffHandle::onError(TIFF*, void* self, const char* module, const char* format, va_list arguments) {
    static_cast<TiffHandle*>(self)->m_failed = true;
    omLayeredTiffIO::tiffMessageHandler(module, format, arguments);
    return 1;
}

int TiffHandle::onWarning(TIFF*, void*, const char* module, const char* format, va_list arguments) {
    omLayeredTiffIO::tiffMessageHandler(module, format, arguments);
    return 1;
}

bool TiffHandle::open(const char* path, int descriptor, const char* mode) {
    omLayeredTiffIO::installTiffHandlers();
    close();
    m_failed = false;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        return false;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffHandle::onError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &TiffHandle::onWarning, this);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    m_tiff = descriptor >= 0 ? TIFFFdOpenExt(descriptor, path, mode, options) : TIFFOpenExt(path, mode, options);
    TIFFOpenOptionsFree(options);
    return m_tiff != nullptr;
}

bool TiffHandle::openForReading(const std::string& path) {
    return open(path.c_str(), -1, "r");
}

bool TiffHandle::openForWriting(int descriptor, const std::string& name) {
    return open(name.c_str(), descriptor, "w");
}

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
    plugin->retain();
    return plugin;
}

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

int32_t omLayeredTiffIO::exportFilterCount(const omExportRange& range) {
    return range.firstFrame == range.lastFrame ? int32_t(m_exportFilters.size()) : 0;
}

omString::IString omLayeredTiffIO::exportFilter(const omExportRange& range, int32_t index) {
    return range.firstFrame == range.lastFrame ? at(m_exportFilters, index) : omString::IString();
}

bool omLayeredTiffIO::acceptsExportExtension(const omString::CString& extension, const omExportRange& range) {
    return range.firstFrame == range.lastFrame &&
           (extension.compareNoCase(omString::CString(".tif")) == 0 ||
            extension.compareNoCase(omString::CString(".tiff")) == 0);
}

void omLayeredTiffIO::installTiffHandlers() {
    std::call_once(g_handlersOnce, [] {
        TIFFSetWarningHandler(&omLayeredTiffIO::tiffMessageHandler);
        TIFFSetErrorHandler(&omLayeredTiffIO::tiffMessageHandler);
        TIFFSetTagExtender(&omLayeredTiffIO::registerPrivateTags);
    });
}

void omLayeredTiffIO::registerPrivateTags(TIFF* tiff) {
    for (const TIFFFieldInfo& info : kPrivateTags) {
        TIFFMergeFieldInfo(tiff, &info, 1);
    }
}

void omLayeredTiffIO::tiffMessageHandler(const char* module, const char* format, va_list arguments) {
    std::fprintf(stderr, "Tiff Library Message - Module: %s\n", module != nullptr ? module : "");
    std::vfprintf(stderr, format, arguments);
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
}
