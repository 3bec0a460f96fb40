/*
 * Links the image file framework to Photoshop documents: PSD, the TIFF that keeps Photoshop data
 * in its tags, and QSP. Reading opens a PSDFile, parsed on opening, and either sums up its layer
 * records or leaves the work to an omPhotoshopFileImporter; writing goes through an
 * omPhotoshopFileExporter. For TIFF, two free functions are registered as the Photoshop branch of
 * the layered TIFF reader, and the writer adds two tag blocks to an ordinary pixel image. Images,
 * layer stack, progress and the reason for a failure travel in the descriptor.
 */
#include "FileFormats/Psd/PsdFileIO.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "Base/Utility/AsyncTaskProgress.h"
#include "FileFormats/Framework/PaintManagerAccess.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "FileFormats/Psd/PhotoshopFileExporter.h"
#include "FileFormats/Psd/PhotoshopFileImporter.h"
#include "FileFormats/Psd/PhotoshopTiffFiler.h"
#include "FileFormats/Psd/PsdFile.h"
#include "FileFormats/Psd/SiblingFile.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "FileFormats/Tiff/TiffHandle.h"
#include "Image/Memory/KVMemoryImg.h"

using namespace hlvn::libPSD;

namespace {

const char16_t kPsdFilter[] = u"Adobe Photoshop PSD Files (*.psd)|*.psd|";
const char16_t kTiffFilter[] = u"Adobe Photoshop TIFF Files (*.tif,*.tiff)|*.tif;*.tiff|";
constexpr char kDocumentDataText[] = "Adobe Photoshop Document Data Block";

// A refusal's reason for the user, when the importer gave one.
void takeFailureReason(const omPhotoshopFileImporter& importer, omImageFileDescriptor& descriptor) {
    // With no text from the importer, a reason already in the descriptor stays as it is.
    if (!importer.damagedLayerText().empty()) {
        descriptor.failureReason =
            omString::IString(importer.damagedLayerText().c_str(), omString::kUTF8Encoding);
    }
}

// Shared by the PSD and QSP readers, which differ in how they set up the importer; any option has
// to be set before this call.
bool importFileReportingWhy(omPhotoshopFileImporter& importer, omImageFileDescriptor& descriptor) {
    const bool ok = importer.importFile(descriptor, descriptor.fileName.asUTF8());
    if (!ok) {
        takeFailureReason(importer, descriptor);
    }
    return ok;
}

bool isSingleFrame(const omExportRange& range) {
    return range.firstFrame == range.lastFrame;
}

// ---- the layered TIFF reader's Photoshop branch --------------------------------------------------------

bool readPhotoshopTiffDocument(TIFF* tiff, omImageFileDescriptor& descriptor) {
    // Layers need a stack to go into and the paint manager to hold them; without either, the
    // branch declines before a filer is made.
    if (descriptor.layerStack < 0 || paintManagerAccess() == nullptr) {
        return false;
    }
    std::unique_ptr<omPhotoshopTiffFiler> filer(omLayeredTiffIO::createPhotoshopFiler(tiff));
    if (!filer) {
        return false;
    }
    omPhotoshopFileImporter importer;
    const omPhotoshopFileImporter::Result result = importer.importDocument(filer.get(), descriptor);
    // Taken whatever the result, so a document that was imported despite a damaged layer still
    // tells the user about it.
    takeFailureReason(importer, descriptor);
    if (result.width > 0 && result.height > 0) {
        om::RefPtr<ilKVMemoryImg> image(
            new ilKVMemoryImg(result.width, result.height, 1, 4, ilUChar, ilInterleaved));
        descriptor.setImage(image.get());
        descriptor.extraDataOut = new omTiffFileExtraData(filer->documentInfo().isOwnFile() ? 1 : 0);
    }
    // Success is judged by the descriptor holding an image, not by the importer's result directly:
    // a result with a zero width or height sets none here.
    return descriptor.image != nullptr;
}

bool readPhotoshopTiffInfo(TIFF* tiff, omImageFileInfo& info) {
    std::unique_ptr<omPhotoshopTiffFiler> filer(omLayeredTiffIO::createPhotoshopFiler(tiff));
    if (!filer) {
        return false;
    }
    // Collected apart because readDocumentSummary also fills in width and height, which are not
    // carried over to the caller's info. The layer facts replace what info held, but the blend
    // counts are added: 2 there and 3 here for one mode give 5.
    omImageFileInfo summary;
    omPsdFileIO::readDocumentSummary(filer.get(), summary);
    info.layerCount = summary.layerCount;
    info.groupCount = summary.groupCount;
    info.anyLayerHidden = summary.anyLayerHidden;
    info.anyLayerLocked = summary.anyLayerLocked;
    info.anyLayerPreservesTransparency = summary.anyLayerPreservesTransparency;
    for (const auto& [mode, count] : summary.blendModeCounts) {
        info.blendModeCounts[mode] += count;
    }
    return true;
}

}  // namespace

// ---- omPsdFileIO ---------------------------------------------------------------------------------------

omPsdFileIO* omPsdFileIO::instance() {
    // Made once and kept to process exit; each caller's reference is never given back.
    static omPsdFileIO* plugin = new omPsdFileIO;
    plugin->retain();
    return plugin;
}

// Gives the PSD slot a maker that hands out the one shared object, and the layered TIFF reader its
// two entry points. Until this has run, neither host has been given a way into this code.
void omPsdFileIO::registerPlugin() {
    omWinImageFileManager::setPluginMaker(omWinImageFileManager::kPsd, []() -> omImageFileIO* { return instance(); });
    omLayeredTiffIO::PhotoshopBranch branch;
    branch.readDocument = &readPhotoshopTiffDocument;
    branch.readInfo = &readPhotoshopTiffInfo;
    omLayeredTiffIO::setPhotoshopBranch(branch);
}

omPsdFileIO::omPsdFileIO() {
    m_readFilters.emplace_back(kPsdFilter);
    m_writeFilters.emplace_back(kPsdFilter);
    // TIFF appears in the write and export lists but not in the read lists: Photoshop data inside
    // a TIFF is read through the branch set in registerPlugin.
    m_writeFilters.emplace_back(kTiffFilter);
    m_readExtensions.emplace_back(u".psd");
    for (const char16_t* extension : {u".psd", u".tiff", u".tif"}) {
        m_writeExtensions.emplace_back(extension);
    }
    m_exportFilters.emplace_back(kPsdFilter);
    m_exportFilters.emplace_back(kTiffFilter);
}

// Overwrites the size and counts in info, but adds to its blend mode counts and leaves flags that
// are already true set. Pass a fresh info to describe one document alone.
bool omPsdFileIO::readDocumentSummary(PSDFile* psd, omImageFileInfo& info) {
    if (psd == nullptr) {
        return false;
    }
    const PSDDocumentInfo& document = psd->documentInfo();
    info.width = document.columns;
    info.height = document.rows;
    info.layerCount = document.layerCount;
    // At other depths info gets just the size and the layer count; the group count, blend counts
    // and flags keep the values they came with.
    if (document.depth == 8) {
        int32_t groups = 0;
        for (size_t k = 0; k < psd->layerRecordCount(); ++k) {
            const PSDLayerRecord& record = *psd->layerRecord(k);
            // A folder is stored as a header record (type 1 open, 2 closed) and a bounding divider
            // (type 3), so counting headers counts it once. A folder around two layers makes four
            // records but one group. The blend count below takes in each of the four.
            groups += record.sectionType == 1 || record.sectionType == 2 ? 1 : 0;
            ++info.blendModeCounts[omPhotoshopFileImporter::blendModeFromPsd(record.blendModeNumber())];
            // The lock fields count only together with bit 0. Flags 0x28 mean visible and
            // unprotected; 0x29 with locked set reports a locked layer, and 0x2A a hidden one.
            const bool protectedBit = (record.flags & 0x01) != 0;
            info.anyLayerHidden = info.anyLayerHidden || (record.flags & 0x02) != 0;
            info.anyLayerLocked = info.anyLayerLocked || (protectedBit && record.locked);
            info.anyLayerPreservesTransparency =
                info.anyLayerPreservesTransparency || (protectedBit && record.transparencyLocked);
        }
        info.groupCount = groups;
    }
    return true;
}

bool omPsdFileIO::readInfo(omImageFileDescriptor& descriptor, omImageFileInfo& info) {
    PSDFile* psd = openFile(descriptor.fileDescriptor, descriptor.fileName.asUTF8(), false);
    // The summary runs only on a document parsed without error, so info is untouched after a
    // failed open.
    const bool ok = errorCode(psd) == kErrorNone && readDocumentSummary(psd, info);
    if (!ok) {
        // The reason is drawn from the open object, so it has to be fetched before closeFile
        // deletes it. The close runs on success and failure alike, since openFile can return an
        // object with an error set.
        const std::string why = omPhotoshopFileImporter::truncatedLayerText(psd);
        if (!why.empty()) {
            descriptor.failureReason = omString::IString(why.c_str(), omString::kUTF8Encoding);
        }
    }
    closeFile(psd);
    return ok;
}

bool omPsdFileIO::read(omImageFileDescriptor& descriptor) {
    omPhotoshopFileImporter importer;
    return importFileReportingWhy(importer, descriptor);
}

// These formats hold one picture, so a range over several frames is offered no filter: frames 3 to
// 3 give 2, frames 3 to 5 give 0.
int32_t omPsdFileIO::exportFilterCount(const omExportRange& range) {
    return isSingleFrame(range) ? int32_t(m_exportFilters.size()) : 0;
}

omString::IString omPsdFileIO::exportFilter(const omExportRange& range, int32_t index) {
    return isSingleFrame(range) ? at(m_exportFilters, index) : omString::IString();
}

bool omPsdFileIO::acceptsExportExtension(const omString::CString& extension, const omExportRange& range) {
    if (!isSingleFrame(range)) {
        return false;
    }
    // The extension is compared with its dot and without regard to case: ".PSD" matches, "psd"
    // does not.
    for (const char* accepted : {".psd", ".tif", ".tiff"}) {
        if (extension.compareNoCase(omString::CString(accepted)) == 0) {
            return true;
        }
    }
    return false;
}

bool omPsdFileIO::imageSize(const omString::IString& fileName, int32_t fileDescriptor, int32_t& width,
                            int32_t& height) {
    omPhotoshopFileImporter::readImageSize(fileDescriptor, fileName.asUTF8(), width, height);
    return true;
}

bool omPsdFileIO::readFlattened(omImageFileDescriptor& descriptor) {
    omPhotoshopFileImporter importer;
    return importer.readComposite(descriptor, descriptor.fileName.asUTF8());
}

bool omPsdFileIO::writeToPath(omImageFileDescriptor& descriptor, const omString::IString* path) {
    if (descriptor.frameMode && descriptor.frames != nullptr) {
        // The frame shown at the first exported frame (the background frame where none is), flattened
        // over the background colour when that is visible.
        omPaintManagerAccess* access = paintManagerAccess();
        om::RefPtr<ilImage> frame =
            access != nullptr ? access->frameExportImage(descriptor.frames, descriptor.exportRange.firstFrame) : nullptr;
        if (!frame) {
            return false;
        }
        // Both writers below work from the descriptor, so the frame has to be in place before
        // either is chosen.
        descriptor.setImage(frame.get());
    }
    const omString::IString& target = path != nullptr ? *path : descriptor.fileName;
    const omString::CString& tag = descriptor.formatTag;
    // The tag has no dot, unlike an extension. Anything other than these two spellings, an empty
    // tag included, is written as PSD.
    if (tag.compareNoCase(omString::CString("TIFF")) == 0 || tag.compareNoCase(omString::CString("TIF")) == 0) {
        return writePhotoshopTiff(descriptor, target);
    }
    omPhotoshopFileExporter exporter(nullptr, descriptor.layerStack);
    return exporter.exportDocumentTo(descriptor, target);
}

// Writes the flattened image as ordinary strips, so that readers without Photoshop support still
// see a picture, then adds the image resources and the layers as two private tags. The work goes
// to a sibling file; the target changes only at commit, so each earlier return leaves it alone.
bool omPsdFileIO::writePhotoshopTiff(omImageFileDescriptor& descriptor, const omString::IString& path) {
    ilImage* image = descriptor.image;
    omPaintManagerAccess* access = paintManagerAccess();
    if (image == nullptr || access == nullptr) {
        return false;
    }
    const std::string targetPath = path.asUTF8();
    psdfile::SiblingFile file(targetPath);
    layeredtiff::TiffHandle handle;
    if (!file.isOpen() || !handle.openForWriting(file.takeDescriptor(), file.path())) {
        return false;
    }
    TIFF* tiff = handle.get();
    const int32_t width = image->getWidth();
    const int32_t height = image->getHeight();
    TIFFSetField(tiff, TIFFTAG_SOFTWARE, "Adobe Photoshop CS3 Windows");
    omLayeredTiffIO::writePixelTags(tiff, width, height, COMPRESSION_NONE, ORIENTATION_TOPLEFT);
    omLayeredTiffIO::writeInfoTags(tiff, descriptor.info);
    if (!omLayeredTiffIO::writeImageStrips(tiff, image, false)) {
        return false;
    }
    if (descriptor.progress != nullptr && !descriptor.progress->hasDetail()) {
        descriptor.progress->setDetail(width, height, access->GetLayerCount(descriptor.layerStack));
    }

    // The Photoshop data: the image resources, then the document data with its layer block, each built
    // through the filer and handed to libtiff with the directory.
    omPhotoshopTiffFiler* filer = new omPhotoshopTiffFiler(tiff, omTiffTagEntry{TIFFTAG_PHOTOSHOP, TIFF_UNDEFINED, 0, 0},
                                                           false, 1);
    // The exporter takes over the filer and closes it, hence no delete here; the filer must not be
    // used once the exporter is reset.
    omPhotoshopFileExporter exporter(filer, descriptor.layerStack);
    if (!exporter.prepare(descriptor)) {
        return false;  // the exporter closes the filer; the file is removed
    }
    exporter.writeImageResources();
    // The resource block has to be finished before resetEntry turns the same filer to the second
    // tag. Each block is fetched later by its tag.
    filer->finishWriting();
    // The layer data follows the byte order of the TIFF around it, 1 for big-endian. The two codes
    // below are therefore written as numbers, not as text.
    const int byteOrder = TIFFIsBigEndian(tiff) ? 1 : 0;
    filer->resetEntry(omTiffTagEntry{TIFFTAG_IMAGESOURCEDATA, TIFF_UNDEFINED, 0, 0}, byteOrder);
    filer->writeBytes(kDocumentDataText, sizeof(kDocumentDataText));  // with its zero byte
    filer->writeUInt(fourCC("8BIM"));
    filer->writeUInt(fourCC("Layr"));
    const float count = float(filer->documentInfo().layerCount);
    // The progress share grows with the number of layers and stays under 0.9: no layers give 0,
    // one gives 0.45, nine give 0.81. Adding one also keeps the divisor from being zero.
    exporter.writeLayerSection(0.9f * count / (count + 1.0f), descriptor.progress);
    // The channel lengths are filled in once the layer section has been written, and before
    // finishWriting ends the block.
    exporter.patchChannelLengths();
    filer->finishWriting();
    const bool cancelled = descriptor.progress != nullptr && descriptor.progress->isCancelled();
    const bool written = !filer->writeFailed();
    // Both blocks are held in local vectors, and the write state is noted above, because reset
    // closes the filer they come from.
    const std::vector<uint8_t> resources = filer->writtenBlock(TIFFTAG_PHOTOSHOP);
    const std::vector<uint8_t> document = filer->writtenBlock(TIFFTAG_IMAGESOURCEDATA);
    exporter.reset();
    // Tested before the cancellation, so a failed write is reported as a failure even when the
    // user also cancelled.
    if (!written) {
        return false;
    }
    if (cancelled) {
        return true;  // the target stays as it was; the caller sees the cancellation
    }
    bool ok = TIFFSetField(tiff, TIFFTAG_PHOTOSHOP, uint32_t(resources.size()), resources.data()) == 1;
    // The call stands before "&& ok" so that it runs even after an earlier failure, while ok, once
    // false, stays false.
    ok = TIFFSetField(tiff, TIFFTAG_IMAGESOURCEDATA, uint32_t(document.size()), document.data()) == 1 && ok;
    ok = TIFFWriteDirectory(tiff) == 1 && ok;
    // Closed before the commit, so that errors from the last writes show in failed(). The commit
    // comes last in the chain and is reached only when everything before it succeeded.
    handle.close();
    return ok && !handle.failed() && file.commit();
}

// ---- omQspFileIO ---------------------------------------------------------------------------------------

omQspFileIO::omQspFileIO() {
    m_readFilters.emplace_back(u"Quillstead QSP Files (*.qsp)|*.qsp|");
    m_readExtensions.emplace_back(u".qsp");
}

bool omQspFileIO::readInfo(omImageFileDescriptor& descriptor, omImageFileInfo& info) {
    // The -1 makes openFile go by the path; a file descriptor in the image descriptor is not used
    // for this format.
    PSDFile* psd = openFile(-1, descriptor.fileName.asUTF8(), false);
    const bool ok = errorCode(psd) == kErrorNone && omPsdFileIO::readDocumentSummary(psd, info);
    closeFile(psd);
    return ok;
}

bool omQspFileIO::read(omImageFileDescriptor& descriptor) {
    omPhotoshopFileImporter importer;
    // Colours are kept as stored, not multiplied by alpha. This has to agree with
    // setUnpremultiply(false) in write: if just one side converted, colours in translucent pixels
    // would change on a save and reload. Multiplied, a 200 at alpha 128 would become about 100.
    importer.setPremultiply(false);
    return importFileReportingWhy(importer, descriptor);
}

bool omQspFileIO::write(omImageFileDescriptor& descriptor) {
    omPhotoshopFileExporter exporter(nullptr, descriptor.layerStack);
    exporter.setUnpremultiply(false);
    return exporter.exportDocument(descriptor);
}

bool omQspFileIO::imageSize(const omString::IString& fileName, int32_t, int32_t& width, int32_t& height) {
    omPhotoshopFileImporter::readImageSize(-1, fileName.asUTF8(), width, height);
    return true;
}

bool omQspFileIO::readFlattened(omImageFileDescriptor& descriptor) {
    omPhotoshopFileImporter importer;
    // The merged image follows the same rule as the layers, so both readings give matching
    // colours.
    importer.setPremultiply(false);
    return importer.readComposite(descriptor, descriptor.fileName.asUTF8());
}
