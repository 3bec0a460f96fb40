/*
 * Saves and loads a flipbook by way of loose files in the descriptor's working folder. A save
 * writes one layered TIFF per layer stack, then the manifest that names them, then the archive
 * that collects them, and each step uses the paths the step before left in the plug-in. A load
 * runs the other way: the manifest fills the records, the records say which members to unpack, and
 * the unpacked files are read into layer stacks. Every operation begins with reset() and clears
 * its work files before it returns. A cancelled operation is not a failure: it returns true, but a
 * save has then skipped its remaining steps and a load has emptied the frame list.
 */
#include "FileFormats/Flipbook/QSAnimFileIO.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "Base/PaintColor.h"
#include "Base/Utility/AsyncTaskProgress.h"
#include "FileFormats/Framework/FramePicture.h"
#include "FileFormats/Framework/PaintManagerAccess.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "Platform/ZIPFile.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "Image/Smart/SmartImage.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "PaintManager/Manager/PaintManager.h"
#include "XML/SAXReader.h"
#include "XML/XMLWriter.h"
#include "native/Zip.h"

namespace {

const char16_t* const kManifestName = u"manifest.xml";
// Only a save uses this name. A load takes the background's member name from the manifest.
const char16_t* const kBackgroundName = u"background.tiff";

omString::IString wide(const char* text) {
    return omString::IString(text, omString::kUTF8Encoding);
}

omString::IString number(int64_t value) {
    // 32 characters hold the longest 64-bit value, which takes 20 with its sign, and the
    // terminator.
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%lld", static_cast<long long>(value));
    return wide(buffer);
}

omString::IString fileNamePart(const omString::IString& path) {
    // With no slash the search gives a negative index and the path comes back whole;
    // "/tmp/w/frame001.tiff" gives "frame001.tiff".
    const int slash = path.rfind(u'/');
    return slash < 0 ? path : path.substr(unsigned(slash + 1));
}

// Leading blanks, a sign and the digits that follow, as the C library's conversions read them; false
// when no digit comes. Values beyond 64 bits saturate.
bool leadingInteger(const omString::IString& text, int64_t& out, bool& negative) {
    // Text after the digits is ignored, which is how the manifest's version "3.0" reads as 3.
    unsigned i = 0;
    const unsigned n = unsigned(text.length());
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r')) {
        ++i;
    }
    negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= n || text[i] < u'0' || text[i] > u'9') {
        return false;
    }
    int64_t value = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i] - u'0';
        // The test comes before the multiplication, so the product never overflows. Once the value
        // is INT64_MAX it stays there for all further digits, and its negation below still fits.
        value = value > (INT64_MAX - digit) / 10 ? INT64_MAX : value * 10 + digit;
    }
    out = negative ? -value : value;
    return true;
}

int64_t signedValue(const omString::IString& text, int64_t fallback) {
    // The fallback stands in only for a text without a leading number; "0" gives 0, not the
    // fallback.
    int64_t value = 0;
    bool negative = false;
    return leadingInteger(text, value, negative) ? value : fallback;
}

int32_t clampToInt32(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

uint32_t clampToUInt32(int64_t value) {
    // Negative values become 0 here, unlike in unsignedValue(): a length of "-5" turns into 0,
    // which summaryIsValid() refuses.
    return uint32_t(std::clamp<int64_t>(value, 0, UINT32_MAX));
}

// An unsigned reading: a negative text wraps, as the C library's unsigned conversion makes it, so it
// lands above every length.
uint32_t unsignedValue(const omString::IString& text) {
    int64_t value = 0;
    bool negative = false;
    if (!leadingInteger(text, value, negative)) {
        return 0;
    }
    // "-3" gives UINT32_MAX, so addFrameRecord() drops that frame for any length a valid archive
    // can have. "-0" stays 0.
    return negative && value != 0 ? UINT32_MAX : clampToUInt32(value);
}

bool exists(const omString::IString& path) {
    struct stat status;
    // lstat does not follow links, so a link itself counts as existing even when its target is
    // gone.
    return lstat(path.asUTF8(), &status) == 0;
}

int32_t frameLimit() {
    // The limit is a variable of the program; the floor of 1 keeps a one-frame flipbook loadable
    // when it is zero or negative.
    return std::max(maxAnimationFrames, 1);
}

}  // namespace

// ---- identity -----------------------------------------------------------------------------------

omQSAnimFileIO* omQSAnimFileIO::instance() {
    // Made once and kept to process exit; each caller's reference is never given back.
    static omQSAnimFileIO* plugin = new omQSAnimFileIO;
    // The retain on each call balances the caller's release, so the shared object keeps the
    // reference it was made with.
    plugin->retain();
    return plugin;
}

void omQSAnimFileIO::registerPlugin() {
    // Only the maker is handed over; registering does not itself create the plug-in, which happens
    // when instance() first runs.
    omWinImageFileManager::setPluginMaker(omWinImageFileManager::kAnimation,
                                          []() -> omImageFileIO* { return instance(); });
}

omQSAnimFileIO::omQSAnimFileIO() {
    const omString::IString filter(u"Quillstead Animation Files (*.qsan)|*.qsan|");
    m_readFilters.push_back(filter);
    m_writeFilters.push_back(filter);
    m_readExtensions.emplace_back(u".qsan");
    m_writeExtensions.emplace_back(u".qsan");
    reset();
}

void omQSAnimFileIO::reset() {
    // These values also stand when the manifest leaves out an element, since the content handler
    // only overwrites what it meets. The work paths are forgotten here without deleting their
    // files, so removeWorkFiles() has to run before the next reset.
    m_size = omImageSizeRecord{1, 1, 1, 4};
    m_length = 1;
    m_current = 1;
    m_fps = 24;
    m_version = 1;
    m_background = FrameRecord{};
    m_manifestPath = omString::IString();
    m_paths.clear();
    m_frames.clear();
    m_share = 0;
    m_error = omString::IString();
}

bool omQSAnimFileIO::fail(const omString::IString& reason) {
    // The first reason wins because it lies closest to the cause: a caller further out may call
    // fail() again with a more general text, and that one is dropped. The constant false lets
    // callers write "return ok || fail(...)".
    if (m_error.isEmpty()) {
        m_error = reason;
    }
    return false;
}

bool omQSAnimFileIO::cancelled(const omImageFileDescriptor& descriptor) const {
    // Without a progress object an operation cannot be cancelled.
    return descriptor.progress != nullptr && descriptor.progress->isCancelled();
}

bool omQSAnimFileIO::isPlainMemberName(const omString::IString& name) {
    // The name gets joined to the working folder, so anything that could lead out of that folder
    // or mean the folder itself is refused.
    if (name.isEmpty() || name == omString::IString(u".") || name == omString::IString(u"..")) {
        return false;
    }
    for (int i = 0; i < name.length(); ++i) {
        const char16_t c = name[unsigned(i)];
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    const char16_t first = name[0];
    const bool letter = (first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z');
    // Only a single letter before the colon counts as a drive: "c:frame.tiff" is refused,
    // "ab:c.tiff" passes.
    return !(letter && name.length() >= 2 && name[1] == u':');
}

omString::IString omQSAnimFileIO::frameMemberName(int32_t number) {
    char buffer[32];
    // Three digits are a minimum, not a limit: 7 gives "frame007.tiff" and 1000 gives
    // "frame1000.tiff".
    std::snprintf(buffer, sizeof(buffer), "frame%03d.tiff", number);
    return wide(buffer);
}

omString::IString omQSAnimFileIO::workPath(const omImageFileDescriptor& descriptor,
                                           const omString::IString& name) const {
    omString::IString path = descriptor.workingFolder;
    // The folder may come with or without its closing slash; an empty folder yields the bare name.
    if (!path.isEmpty() && path[unsigned(path.length() - 1)] != u'/') {
        path += u'/';
    }
    path += name;
    return path;
}

// ---- the content handler's entries --------------------------------------------------------------

void omQSAnimFileIO::setSummary(const omImageSizeRecord& size, uint32_t length, uint32_t current, int32_t fps) {
    m_size = size;
    // The length takes effect at once for addFrameRecord(), so the summary element has to come
    // before the frame elements. Until then the length is 1 and a frame with a higher index is
    // dropped.
    m_length = length;
    m_current = current;
    m_fps = fps;
}

void omQSAnimFileIO::setBackground(const omString::IString& file, int32_t layerCount) {
    m_background.file = file;
    m_background.layerCount = layerCount;
}

void omQSAnimFileIO::addFrameRecord(uint32_t index, const omString::IString& file, int32_t layerCount) {
    // Only the upper end is tested here. Index 0 is kept and makes extractMembers() refuse the
    // whole archive, whereas an index beyond the length merely loses that one frame.
    if (index > m_length) {
        return;
    }
    FrameRecord record;
    record.frameNumber = index;
    record.file = file;
    record.layerCount = layerCount;
    m_frames.push_back(record);
}

// ---- counting -----------------------------------------------------------------------------------

int32_t omQSAnimFileIO::countLayers(omImageFileDescriptor& descriptor, bool forSave) {
    // The sum is 64 bits wide because a manifest may claim huge counts for many frames; it is
    // clamped only at the end.
    int64_t total = 0;
    if (forSave) {
        AnimFrameList* frames = descriptor.frames;
        if (AnimFrame* background = frames->BackgroundFrame()) {
            total += background->GetLayerCount();
        }
        for (int32_t i = 0; i < frames->FrameCount(); ++i) {
            total += frames->FrameAt(i)->GetLayerCount();
        }
    } else {
        // Counts from a manifest may be negative. They count as zero so that they cannot cancel
        // out the layers of other stacks.
        total += std::max(m_background.layerCount, 0);
        for (const FrameRecord& record : m_frames) {
            total += std::max(record.layerCount, 0);
        }
    }
    const int32_t count = clampToInt32(total);
    // The layers together take 98 percent of the progress. A background of 1 layer and three
    // frames of 3 layers make 10, so each layer moves the bar by 0.098. With no layers the share
    // is 0, which avoids the division by zero.
    m_share = count < 1 ? 0.0f : 0.98f / float(count);
    return count;
}

// ---- writing ------------------------------------------------------------------------------------

bool omQSAnimFileIO::write(omImageFileDescriptor& descriptor) {
    reset();
    bool result = true;
    // Both are needed further on: the frame list supplies the stacks, and the image is lent to the
    // TIFF writer as the carrier of each composite.
    if (descriptor.frames == nullptr || descriptor.image == nullptr) {
        result = fail(u"There is no flipbook to save.");
    } else if (descriptor.workingFolder.isEmpty()) {
        result = fail(u"There is no working folder to save the flipbook through.");
    }
    if (!result) {
        descriptor.failureReason = m_error;
        return false;
    }
    result = writeLayerFiles(descriptor);
    // Cancellation is asked for between the steps, and result stays true when it stops them. The
    // target archive is then not touched.
    if (result && !cancelled(descriptor)) {
        result = writeManifest(descriptor);
        if (result && !cancelled(descriptor)) {
            result = writeArchive(descriptor);
        }
    }
    // Runs after success, failure and cancellation alike, because the archive already holds its
    // own copy of the files.
    removeWorkFiles();
    if (result) {
        m_error = omString::IString();
    } else {
        // The reason goes with the descriptor, so that the user learns why the save failed.
        descriptor.failureReason = m_error;
    }
    return result;
}

bool omQSAnimFileIO::writeStackFile(omImageFileDescriptor& descriptor, omImageFileIO* tiff, int32_t stack,
                                    const omString::IString& path, float share) {
    // The path is noted before the write, so that removeWorkFiles() also deletes a file that was
    // only partly written. The manifest and the archive later look the file up by its stack.
    m_paths[stack] = path;
    omImageFileDescriptor out;
    out.setImage(descriptor.image);
    out.fileName = path;
    out.layerStack = stack;
    out.progress = descriptor.progress;
    out.progressShare = share;
    out.frameMode = false;
    if (!tiff->write(out)) {
        return fail(omString::IString(u"The layered TIFF \"") + fileNamePart(path) + u"\" could not be written.");
    }
    return true;
}

bool omQSAnimFileIO::writeLayerFiles(omImageFileDescriptor& descriptor) {
    omImageFileIO* tiff = winImageFileManager()->findLayeredTiffPlugin();
    if (tiff == nullptr) {
        return fail(u"The layered TIFF format is not available.");
    }
    AnimFrameList* frames = descriptor.frames;
    AnimFrame* background = frames->BackgroundFrame();
    // writeArchive() uses the background frame without a test of its own and relies on this
    // refusal.
    if (background == nullptr) {
        return fail(u"The flipbook has no background frame.");
    }
    int32_t canvasWidth = 0, canvasHeight = 0;
    frames->GetCanvasSize(canvasWidth, canvasHeight);
    // Besides the total for the progress display, this call sets m_share, which the writes below
    // pass on.
    const int32_t total = countLayers(descriptor, true);
    if (descriptor.progress != nullptr) {
        descriptor.progress->setDetail(canvasWidth, canvasHeight, total);
    }
    ilImage* image = descriptor.image;
    const int32_t width = image->getWidth();
    const int32_t height = image->getHeight();
    // The document image carries each stack's composite while its file is written; its own pixels come
    // back afterwards, whatever happens.
    om::RefPtr<ilSmartImage> kept(new ilSmartImage(ilPixel()));
    kept->copyTile(0, 0, 0, width, height, 1, image, 0, 0, 0, nullptr, 1);
    // Each from its own stack's layers: the frames' cached composites come from the shared display image.
    auto showComposite = [&](AnimFrame* frame) {
        // Composed at the document image's size, since the copy below covers exactly that area.
        om::RefPtr<ilImage> composite = omComposeStackPicture(frame->GetLayerStackIndex(), false, width, height);
        if (composite) {
            image->copyTile(0, 0, 0, width, height, 1, composite.get(), 0, 0, 0, nullptr, 1);
        } else {
            image->fillTile(0, 0, 0, width, height, 1, nullptr, nullptr, nullptr);
        }
    };

    bool result = true;
    bool stopped = false;
    showComposite(background);
    // The TIFF writer gets the document image through its descriptor, so the composite must be in
    // place before each call.
    result = writeStackFile(descriptor, tiff, background->GetLayerStackIndex(), workPath(descriptor, kBackgroundName),
                            m_share);
    stopped = !result || cancelled(descriptor);
    for (int32_t i = 0; !stopped && i < frames->FrameCount(); ++i) {
        AnimFrame* frame = frames->FrameAt(i);
        // A layered TIFF needs a layer: a frame without one cannot be written, and says so.
        if (PaintManager::Instance().GetLayerCount(frame->GetLayerStackIndex(), true) < 1) {
            char text[96];
            std::snprintf(text, sizeof(text), "The frame at %u holds no layer.", frame->GetFrameNumber());
            result = fail(wide(text));
            // Leaves the loop instead of returning, because the document image still has to get
            // its own pixels back below.
            break;
        }
        showComposite(frame);
        // Files are numbered by list position, not by frame number. Frames at 1, 5 and 9 become
        // frame001, frame002 and frame003, and the manifest's index attribute keeps the real
        // numbers.
        result = writeStackFile(descriptor, tiff, frame->GetLayerStackIndex(),
                                workPath(descriptor, frameMemberName(i + 1)), m_share);
        stopped = !result || cancelled(descriptor);
    }
    image->copyTile(0, 0, 0, width, height, 1, kept.get(), 0, 0, 0, nullptr, 1);
    return result;
}

bool omQSAnimFileIO::writeManifest(omImageFileDescriptor& descriptor) {
    AnimFrameList* frames = descriptor.frames;
    omXML::XMLWriter writer;
    const omString::IString path = workPath(descriptor, kManifestName);
    if (!writer.open(path)) {
        return fail(u"The manifest could not be created.");
    }
    // Set only once the file is open, so that the cleanup never deletes a manifest this save did
    // not create.
    m_manifestPath = path;
    int32_t width = 0, height = 0;
    frames->GetCanvasSize(width, height);
    AnimFrame* background = frames->BackgroundFrame();
    uint32_t colour = 0;
    if (background != nullptr) {
        if (const PaintColor* c = PaintManager::Instance().GetBackgroundColor(background->GetLayerStackIndex())) {
            colour = c->toRGBA8();
        }
    }
    char hex[16];
    // The value is written without leading zeros: 0x00FF00FF appears as "0xFF00FF".
    std::snprintf(hex, sizeof(hex), "0x%X", colour);
    char version[16];
    std::snprintf(version, sizeof(version), "%d.0", kFormatVersion);

    // Each call runs only if the ones before it succeeded, so the first failed write stops all
    // further output.
    bool ok = writer.writeDeclaration() && writer.startElement(u"content") &&
              writer.writeAttribute(u"version", wide(version));
    // The summary goes before the frames because the reader checks each frame's index against the
    // length it has read so far. The frameNumber attribute holds the animation's length, not the
    // number of drawn frames.
    ok = ok && writer.startElement(u"summary") && writer.writeAttribute(u"width", number(width)) &&
         writer.writeAttribute(u"height", number(height)) &&
         writer.writeAttribute(u"fps", number(frames->GetFrameRate())) &&
         writer.writeAttribute(u"frameNumber", number(frames->GetAnimationLength())) &&
         writer.writeAttribute(u"current", number(frames->GetCurrentFrameNumber())) && writer.endElement();
    const int32_t backgroundStack = background != nullptr ? background->GetLayerStackIndex() : -1;
    ok = ok && writer.startElement(u"background") && writer.writeAttribute(u"color", wide(hex)) &&
         writer.writeAttribute(u"file", fileNamePart(m_paths[backgroundStack])) &&
         writer.writeAttribute(u"numLayers", number(background != nullptr ? background->GetLayerCount() : 0)) &&
         writer.endElement();
    ok = ok && writer.startElement(u"frames");
    for (int32_t i = 0; ok && i < frames->FrameCount(); ++i) {
        AnimFrame* frame = frames->FrameAt(i);
        // The paths come from writeLayerFiles(), which has to have finished for every frame; the
        // lookup would otherwise insert an empty path and the manifest would name no file.
        ok = writer.startElement(u"frame") && writer.writeAttribute(u"index", number(frame->GetFrameNumber())) &&
             writer.writeAttribute(u"file", fileNamePart(m_paths[frame->GetLayerStackIndex()])) &&
             writer.writeAttribute(u"numLayers", number(frame->GetLayerCount())) && writer.endElement();
    }
    ok = ok && writer.endElement();  // frames
    ok = ok && writer.endAllElements();
    // close() stands first so that the file is closed even when an earlier write failed.
    ok = writer.close() && ok;
    return ok || fail(u"The manifest could not be written.");
}

bool omQSAnimFileIO::writeArchive(omImageFileDescriptor& descriptor) {
    std::unique_ptr<omZIPFile> zip(createZIPFile(descriptor.fileName));
    if (!zip || !zip->create()) {
        return fail(u"The archive could not be created.");
    }
    AnimFrameList* frames = descriptor.frames;
    // The files are added under their work names, which are the same names the manifest carries in
    // its file attributes.
    bool ok = zip->addFileByName(m_manifestPath);
    const AnimFrame* background = frames->BackgroundFrame();
    ok = ok && zip->addFileByName(m_paths[background->GetLayerStackIndex()]);
    for (int32_t i = 0; ok && i < frames->FrameCount(); ++i) {
        ok = zip->addFileByName(m_paths[frames->FrameAt(i)->GetLayerStackIndex()]);
    }
    // Closing writes the central directory: an archive is complete only when that worked too, and until
    // then the target keeps its old contents.
    ok = zip->close() && ok;
    return ok || fail(u"The archive could not be written.");
}

void omQSAnimFileIO::removeWorkFiles() {
    auto remove = [](const omString::IString& path) {
        if (!path.isEmpty()) {
            unlink(path.asUTF8());
        }
    };
    remove(m_manifestPath);
    for (const auto& [stack, path] : m_paths) {
        (void)stack;
        remove(path);
    }
    // Until it is extracted, a record holds only the name the manifest gave, which unlink would
    // look up in the current directory. The flag marks the records whose text is now a full path
    // in the working folder.
    if (m_background.extracted) {
        remove(m_background.file);
    }
    for (const FrameRecord& record : m_frames) {
        if (record.extracted) {
            remove(record.file);
        }
    }
}

// ---- reading ------------------------------------------------------------------------------------

bool omQSAnimFileIO::readManifest(omImageFileDescriptor& descriptor) {
    if (descriptor.workingFolder.isEmpty()) {
        return fail(u"There is no working folder to open the flipbook through.");
    }
    std::unique_ptr<omZIPFile> zip(createZIPFile(descriptor.fileName));
    const omString::IString path = workPath(descriptor, kManifestName);
    if (!zip || !zip->extractFile(kManifestName, descriptor.workingFolder)) {
        return fail(u"The archive holds no readable \"manifest.xml\".");
    }
    m_manifestPath = path;
    std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    if (!reader) {
        return fail(u"No XML reader could be made.");
    }
    TpQSAContentHandler handler(this);
    omXML::SAXErrorHandler errors(&handler);
    reader->setErrorHandler(&errors);
    reader->setContentHandler(&handler);
    const bool parsed = reader->parseFile(path);
    reader->setContentHandler(nullptr);
    if (!parsed) {
        // The handler has its own reason when it stopped the parse itself, as for too many frames;
        // the general text covers plain syntax errors.
        return fail(handler.errorText().isEmpty() ? omString::IString(u"The manifest is not well-formed XML.")
                                                  : handler.errorText());
    }
    return true;
}

namespace {

// The archive's size and length within what a document of the program can hold.
bool summaryIsValid(omQSAnimFileIO& plugin) {
    const omImageSizeRecord& size = plugin.size();
    if (size.width < 1 || size.height < 1) {
        return plugin.fail(u"The manifest gives no canvas size.");
    }
    // Both limits are needed: 20000 by 6000 keeps each side within 30000 but covers 120000000
    // pixels and is refused, while 10000 by 10000 lies exactly on the area limit and passes.
    if (size.width > omQSAnimFileIO::kMaxSide || size.height > omQSAnimFileIO::kMaxSide ||
        int64_t(size.width) * size.height > omQSAnimFileIO::kMaxArea) {
        return plugin.fail(u"The manifest's canvas is larger than a document can be.");
    }
    if (plugin.length() == 0) {
        return plugin.fail(u"The manifest gives the flipbook no length.");
    }
    // The length is known to be at least 1 here, and frameLimit() is never below 1, so a length of
    // 1 always passes.
    if (plugin.length() > uint32_t(frameLimit())) {
        return plugin.fail(u"The flipbook is longer than the frame limit.");
    }
    return true;
}

}  // namespace

bool omQSAnimFileIO::extractMember(omImageFileDescriptor& descriptor, omString::IString& file, bool& extracted) {
    // A copy, because file is replaced by the full path at the end while the messages still need
    // the manifest's name.
    const omString::IString name = file;
    if (!isPlainMemberName(name)) {
        return fail(omString::IString(u"The manifest names the member \"") + name + u"\", which is not a plain file name.");
    }
    // Extraction finds the member without regard to letter case and keeps its stored name.
    omString::IString stored = name;
    {
        native::ZipReader zip;
        if (zip.open(descriptor.fileName.asUTF8())) {
            native::ZipEntry entry;
            const int64_t index = zip.find(name.asUTF8(), true);
            if (index >= 0 && zip.entry(index, entry)) {
                // If the manifest says "Frame001.tiff" and the archive stores "frame001.tiff", the
                // file appears under the stored spelling, and the path has to follow it on a
                // case-sensitive volume. When nothing is found the manifest's name stays and the
                // extraction below reports the failure.
                stored = wide(entry.name.c_str());
            }
        }
    }
    std::unique_ptr<omZIPFile> archive(createZIPFile(descriptor.fileName));
    const omString::IString path = workPath(descriptor, stored);
    // The stored name is tested as well, since it comes from the archive and not from the
    // manifest, and it is what forms the path.
    if (!isPlainMemberName(stored) || !archive || !archive->extractFile(name, descriptor.workingFolder) ||
        !exists(path)) {
        // A member refused while it was inflated leaves what was written of it.
        if (isPlainMemberName(stored)) {
            unlink(path.asUTF8());
        }
        return fail(omString::IString(u"The archive member \"") + name + u"\" is missing or was refused.");
    }
    // The record changes only after everything succeeded. The path and the flag belong together,
    // because removeWorkFiles() takes the flag as proof that the path is complete.
    file = path;
    extracted = true;
    return true;
}

bool omQSAnimFileIO::extractMembers(omImageFileDescriptor& descriptor) {
    // All members are unpacked before any layer is read, so a missing member is found before the
    // frame list is configured. Those already unpacked are removed by read().
    if (!extractMember(descriptor, m_background.file, m_background.extracted)) {
        return false;
    }
    for (FrameRecord& record : m_frames) {
        if (record.frameNumber == 0) {
            return fail(u"The manifest places a frame at number 0.");
        }
        if (!extractMember(descriptor, record.file, record.extracted)) {
            return false;
        }
    }
    return true;
}

bool omQSAnimFileIO::readLayerStacks(omImageFileDescriptor& descriptor) {
    omImageFileIO* tiff = winImageFileManager()->findLayeredTiffPlugin();
    if (tiff == nullptr) {
        return fail(u"The layered TIFF format is not available.");
    }
    AnimFrameList* frames = descriptor.frames;
    PaintManager& manager = PaintManager::Instance();
    // Sets m_share from the manifest's counts, which the reads below use. Wrong counts only
    // distort the progress display, since the layers themselves come from the TIFF files.
    const int32_t total = countLayers(descriptor, false);
    if (descriptor.progress != nullptr) {
        int32_t width = 0, height = 0;
        frames->GetCanvasSize(width, height);
        descriptor.progress->setDetail(width, height, total);
    }
    if (!frames->AttachBackgroundStack(descriptor.layerStack, nullptr)) {
        return fail(u"The document has no layer stack for the background.");
    }
    // Reads one TIFF into an existing stack. The result goes back to the caller unchanged, so
    // every failed read ends the load.
    auto readInto = [&](int32_t stack, const omString::IString& path) {
        omImageFileDescriptor in;
        in.layerStack = stack;
        in.fileName = path;
        in.canvasSize = descriptor.canvasSize;
        in.progress = descriptor.progress;
        in.progressShare = m_share;
        return tiff->read(in) ||
               fail(omString::IString(u"The layered TIFF \"") + fileNamePart(path) + u"\" could not be read.");
    };
    if (!readInto(descriptor.layerStack, m_background.file)) {
        return false;
    }
    if (cancelled(descriptor)) {
        // Returns true although the flipbook is incomplete; read() asks for cancellation again and
        // discards the frames.
        return true;
    }
    for (const FrameRecord& record : m_frames) {
        const int32_t stack = frames->CreateFrameLayerStack(descriptor.layerStack);
        if (stack == -1) {
            return fail(u"No layer stack could be made for a frame.");
        }
        if (!frames->AddFrame(record.frameNumber, stack, nullptr, false, true)) {
            // No frame took the stack over, so it has to be deleted here.
            manager.DeleteLayerStack(stack);
            return fail(u"A frame of the archive could not be added.");
        }
        if (!readInto(stack, record.file)) {
            return false;
        }
        if (cancelled(descriptor)) {
            return true;
        }
        // Only a frame's stack with exactly one layer is changed; the background stack was read
        // before this loop and is left as it is.
        if (m_version == 1 && manager.GetLayerCount(stack, true) == 1) {
            // Version 1 stacks had no empty bottom layer; the loaded layer stays current above it.
            const int64_t loaded = manager.GetLayerHandle(manager.GetCurrentLayerIndex(stack), stack, true);
            // The layers are remembered by handle because adding and moving shift their indices.
            // Each index is looked up again just before it is used.
            const int64_t added =
                manager.AddLayer(nullptr, nullptr, false, 0, false, stack, 0, 0, false, false, -2, false, -1, true);
            const int32_t index = manager.GetLayerIndex(added, stack, -1, true);
            // Position 0 is below the bottom layer.
            manager.MoveLayers({index}, 0, stack, -1, false, false, false, false);
            manager.SetCurrentLayer(manager.GetLayerIndex(loaded, stack, -1, true), stack, false, false, true);
        }
    }
    return true;
}

void omQSAnimFileIO::discardFrames(omImageFileDescriptor& descriptor) {
    // The document's own stack becomes current first, so that no frame's stack is the current one
    // while the frames are deleted.
    PaintManager::Instance().SetCurrentLayerStack(descriptor.layerStack);
    descriptor.frames->DeleteAllFrames();
}

bool omQSAnimFileIO::read(omImageFileDescriptor& descriptor) {
    reset();
    // Returns directly, because discardFrames() needs the frame list that is absent here.
    if (descriptor.frames == nullptr) {
        return fail(u"There is no frame list to open the flipbook into.");
    }
    // The summary is checked before anything is unpacked besides the manifest, so an oversized
    // canvas or length costs no further work.
    bool result = readManifest(descriptor) && summaryIsValid(*this);
    if (!result) {
        removeWorkFiles();
        discardFrames(descriptor);
        return false;
    }
    PaintManager& manager = PaintManager::Instance();
    // The earlier state is kept and put back below instead of simply switching undo on, since a
    // caller may have suspended it already.
    const bool undoWasSuspended = manager.SetUndoSuspended(true);
    result = extractMembers(descriptor);
    if (result) {
        // The canvas size and length have to be set before the stacks are read, because frames are
        // added against them.
        descriptor.frames->Configure(m_size.width, m_size.height, m_length, m_fps);
        result = readLayerStacks(descriptor);
    }
    manager.SetUndoSuspended(undoWasSuspended);
    // The layers are in memory by now or the load has failed; either way the unpacked files have
    // served their purpose.
    removeWorkFiles();
    // A cancelled load goes past this block, so the descriptor is not marked as loaded, and it
    // returns true with an empty frame list.
    if (result && !cancelled(descriptor)) {
        descriptor.canvasSize = omImageSizeRecord{m_size.width, m_size.height, 1, 4};
        descriptor.layersLoaded = true;
        m_error = omString::IString();
        return true;
    }
    discardFrames(descriptor);
    return result;
}

bool omQSAnimFileIO::readInfo(omImageFileDescriptor& descriptor, omImageFileInfo& info) {
    reset();
    // Only the manifest is unpacked, and the frame list is neither needed nor changed. A good
    // answer therefore says nothing about the TIFF members.
    bool result = readManifest(descriptor) && summaryIsValid(*this);
    if (result) {
        info.width = uint32_t(m_size.width);
        info.height = uint32_t(m_size.height);
        info.layerCount = 1;
        info.isAnimation = true;
        info.formatVersion = m_version;
        m_error = omString::IString();
    }
    removeWorkFiles();
    return result;
}

// ---- the manifest's content handler -------------------------------------------------------------

namespace {

bool named(const omString::IString& name, const char16_t* expected) {
    return name.compareNoCase(omString::IString(expected)) == 0;
}

}  // namespace

bool TpQSAContentHandler::startElement(const omString::IString&, const omString::IString& localName,
                                       const omString::IString&, const omXML::SAXAttributes& a) {
    if (named(localName, u"content")) {
        m_plugin->setVersion(clampToInt32(signedValue(a.value(u"version"), 0)));
    } else if (named(localName, u"summary")) {
        m_inSummary = true;
        // Negative sizes are kept as they are and huge ones clamped; summaryIsValid() refuses both
        // after the parse.
        const omImageSizeRecord size{clampToInt32(signedValue(a.value(u"width"), 0)),
                                     clampToInt32(signedValue(a.value(u"height"), 0)), 1, 4};
        m_plugin->setSummary(size, clampToUInt32(signedValue(a.value(u"frameNumber"), 0)),
                             clampToUInt32(signedValue(a.value(u"current"), 0)),
                             clampToInt32(signedValue(a.value(u"fps"), 24)));
    } else if (named(localName, u"background")) {
        m_inBackground = true;
        // The colour is read but not used: the background stack's file holds its colour.
        (void)a.value(u"color");
        m_plugin->setBackground(a.value(u"file"), clampToInt32(signedValue(a.value(u"numLayers"), 0)));
    } else if (named(localName, u"frames")) {
        m_inFrames = true;
    } else if (named(localName, u"frame")) {
        // More frame elements than the flipbook can have frame numbers is no archive of the program.
        if (++m_frameElements > frameLimit()) {
            setErrorText(u"The manifest holds more frames than the frame limit.");
            return false;
        }
        m_inFrame = true;
        // A frame element elsewhere in the manifest is counted above but leaves no record.
        if (m_inFrames) {
            m_plugin->addFrameRecord(unsignedValue(a.value(u"index")), a.value(u"file"),
                                     clampToInt32(signedValue(a.value(u"numLayers"), 0)));
        }
    }
    return true;
}

bool TpQSAContentHandler::endElement(const omString::IString&, const omString::IString& localName,
                                     const omString::IString&) {
    if (named(localName, u"summary")) {
        m_inSummary = false;
    } else if (named(localName, u"background")) {
        m_inBackground = false;
    } else if (named(localName, u"frames")) {
        // From here on further frame elements are ignored unless another frames element opens.
        m_inFrames = false;
    } else if (named(localName, u"frame")) {
        m_inFrame = false;
    }
    return true;
}
