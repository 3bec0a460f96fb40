/*
 * Routes a flipbook export to a video or GIF exporter and drives that exporter frame by frame. The
 * manager turns the descriptor's format tag into a dotted lower-case extension and offers it to
 * its plug-ins in registration order; the first to accept it selects an exporter and writes. The
 * plug-in's write asks a frame walk what each number shows, then either repeats the last picture
 * or scales, flattens and adds a new one. The exporter kind stays in the plug-in between calls, so
 * selectExporter comes before write. The exporter itself is called in the order setLoop, open,
 * begin, frames, finish.
 */
#include "FileFormats/Flipbook/AnimationFileManager.h"

#include <algorithm>
#include <cstdio>

#include "Base/Utility/AsyncTaskProgress.h"
#include "FileFormats/Flipbook/FrameWalk.h"
#include "FileFormats/Flipbook/WinAnimatedImageExporter.h"
#include "FileFormats/Flipbook/WinVideoExporter.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "PaintOps/ImageBlender.h"

namespace {

// Borrowed pointer to the function-local static in createInstance, so nothing may delete through
// it.
omAnimationFileManager* g_animationFileManager = nullptr;

omString::CString lowerCase(const omString::CString& text) {
    omString::CString lower = text;
    lower.toLower();
    return lower;
}

// Returns the extension without its dot and in its own letter case: "clip.MP4" gives "MP4".
// Callers lower it before comparing.
omString::CString extensionOf(const omString::IString& fileName) {
    const int slash = fileName.findLastOf(omString::IString(u"/\\"));
    const int dot = fileName.rfind(u'.');
    // A dot in front of the last separator belongs to a folder name: in "a.b/clip" the dot is at 1
    // and the slash at 3, so there is no extension.
    if (dot < 0 || dot < slash) {
        return omString::CString();
    }
    return omString::CString(fileName.substr(unsigned(dot + 1)).asUTF8());
}

// A descriptor without a progress object cannot be cancelled.
bool cancelled(const omImageFileDescriptor& descriptor) {
    return descriptor.progress != nullptr && descriptor.progress->isCancelled();
}

}  // namespace

// ---- the plug-ins ---------------------------------------------------------------------------------

omAnimationExporter* omAnimationFileIO::exporter() {
    // kNoExporter takes the default branch, and the null it gives makes write refuse the export
    // before anything is opened.
    switch (m_exporterKind) {
    case kVideoExporter:
        return omWinVideoExporter::instance();
    case kAnimatedImageExporter:
        return omWinAnimatedImageExporter::instance();
    default:
        return nullptr;
    }
}

// Returns true only when the last frame step succeeded and the exporter could finish the file.
bool omAnimationFileIO::write(omImageFileDescriptor& descriptor) {
    std::printf("Write Started\n");
    std::fflush(stdout);
    omAnimationExporter* out = exporter();
    AnimFrameList* frames = descriptor.frames;
    const omExportRange& range = descriptor.exportRange;
    // An export that writes no file reports no success: a range that ends before it starts is refused,
    // and a range of one frame number writes a one-frame file.
    if (out == nullptr || frames == nullptr || range.lastFrame < range.firstFrame || range.firstFrame < 1) {
        return false;
    }
    // Both ends are at least 1 here, so the casts keep their values and comparisons with the
    // walk's unsigned frame numbers hold.
    const uint32_t first = uint32_t(range.firstFrame);
    const uint32_t last = uint32_t(range.lastFrame);
    // Both ends are exported: frames 5 to 8 give n = 4 and a step of 0.25.
    const int64_t n = int64_t(last) - int64_t(first) + 1;
    const float step = 1.0f / float(n);
    int32_t canvasWidth = 0, canvasHeight = 0;
    frames->GetCanvasSize(canvasWidth, canvasHeight);
    // Details already set by the caller are left alone. The count is clamped because setDetail is
    // given a 32-bit number.
    if (descriptor.progress != nullptr && !descriptor.progress->hasDetail()) {
        descriptor.progress->setDetail(canvasWidth, canvasHeight, int32_t(std::min<int64_t>(n, INT32_MAX)));
    }
    const int32_t outputWidth = descriptor.outputWidth;
    const int32_t outputHeight = descriptor.outputHeight;
    // The sides and the area are limited separately: 10000 by 10000 is exactly 100000000 pixels
    // and passes, while 30000 by 4000 has valid sides but is refused for its 120000000 pixels.
    if (outputWidth < 1 || outputHeight < 1 || outputWidth > 30000 || outputHeight > 30000 ||
        int64_t(outputWidth) * outputHeight > 100000000) {
        return false;
    }
    // One buffer serves every new picture of the export, so each of them has to be painted over
    // the whole area again.
    om::RefPtr<ilKVMemoryImg> output(new ilKVMemoryImg(outputWidth, outputHeight, 1, 4, ilUChar, ilInterleaved));
    omFrameWalk walk(*frames, first);

    out->setLoop(descriptor.loopPlayback);
    if (!out->open(descriptor.fileName, omImageSizeRecord{outputWidth, outputHeight, 1, 4}, descriptor.frameRate,
                   frames->FrameCount()) ||
        !out->begin()) {
        return false;
    }
    const uint8_t white[4] = {255, 255, 255, 255};
    bool result = false;
    for (uint32_t j = first; j <= last; ++j) {
        const omFrameWalk::Step choice = walk.next(j);
        if (choice.repeat) {
            // A held picture needs no compositing or scaling, and the walk's last written frame
            // stays as it is.
            result = out->repeatFrame();
        } else {
            om::RefPtr<ilImage> picture =
                choice.frame != nullptr ? omFramePicture(*frames, choice.frame, true) : om::RefPtr<ilImage>();
            om::RefPtr<ilSmartImage> scaled =
                picture ? omScaleFramePicture(picture.get(), canvasWidth, canvasHeight, outputWidth, outputHeight)
                        : om::RefPtr<ilSmartImage>();
            // Reached with no picture as well: a null frame from the walk (an empty list without a
            // background) or a failed composite ends here. Breaking instead of returning lets
            // finish still run on the opened exporter.
            if (!scaled) {
                result = false;
                break;
            }
            // Transparent areas show white: video and GIF frames are opaque.
            output->fillTile(0, 0, 0, outputWidth, outputHeight, 1, white, nullptr, nullptr);
            // Only the part of the picture that holds data and lies inside the output is blended;
            // the rest keeps the white fill.
            ilTile bounds;
            scaled->getDataBounds(bounds);
            bounds = ilTile::intersection(bounds, ilTile{0, 0, 0, outputWidth, outputHeight, 1});
            // A picture without data gives an empty intersection, and the frame goes out plain
            // white.
            if (bounds.nx > 0 && bounds.ny > 0) {
                om::RefPtr<ImageBlender> blender(new ImageBlender(output.get()));
                blender->set_blend_op(1);
                blender->rect_copy(bounds.x, bounds.y, bounds.nx, bounds.ny, scaled.get(), bounds.x, bounds.y, nullptr);
            }
            // The exporter is handed the raw pixel buffer's image, so a buffer that could not be
            // made fails the export here.
            if (output->validate() != 0 || output->pixelData == nullptr) {
                result = false;
                break;
            }
            result = out->addFrame(output.get());
            if (!result) {
                break;
            }
            // Recorded only after addFrame succeeded, because a later repeat relies on this
            // picture being the exporter's latest.
            walk.written(choice.frame);
        }
        // Checked after the frame is handed over, so a cancelled export still goes through finish
        // with at least one frame step done.
        if (cancelled(descriptor)) {
            break;
        }
        if (descriptor.progress != nullptr) {
            // For frames 5 to 8, j = 6 reports 2 * 0.25 = 0.5.
            descriptor.progress->setFraction(float(j - first + 1) * step);
        }
        if (j == last) {
            break;
        }
    }
    // The frames added so far are kept; a file that could not be completed fails the export.
    const bool finished = out->finish();
    std::printf("Write Ended\n");
    std::fflush(stdout);
    return result && finished;
}

// Kinds 3 to 5 have one filter each, which is why exportFilter ignores its index.
int32_t omWinAnimationFileIO::exportFilterCount(const omExportRange& range) {
    return range.kind >= 3 && range.kind <= 5 ? 1 : 0;
}

omString::IString omWinAnimationFileIO::exportFilter(const omExportRange& range, int32_t) {
    switch (range.kind) {
    case 3:
        return omString::IString(u"Windows Video Files (*.wmv)|*.wmv|");
    case 4:
        return omString::IString(u"MP4 Video Files (*.mp4)|*.mp4|");
    case 5:
        return omString::IString(u"Animated GIF Files (*.gif)|*.gif|");
    default:
        return omString::IString();
    }
}

// The range is not consulted: the extension alone decides, so the kind that chose the dialog
// filter does not restrict what is written.
bool omWinAnimationFileIO::acceptsExportExtension(const omString::CString& extension, const omExportRange&) {
    const omString::CString lower = lowerCase(extension);
    return lower == ".wmv" || lower == ".mp4" || lower == ".gif";
}

// Expects the leading dot, as exportExtension supplies it. An unknown extension resets the kind,
// so a choice from an earlier export cannot linger.
void omWinAnimationFileIO::selectExporter(const omString::CString& extension) {
    const omString::CString lower = lowerCase(extension);
    if (lower == ".wmv" || lower == ".mp4") {
        m_exporterKind = kVideoExporter;
    } else if (lower == ".gif") {
        m_exporterKind = kAnimatedImageExporter;
    } else {
        m_exporterKind = kNoExporter;
    }
}

// ---- the manager ----------------------------------------------------------------------------------

omString::CString omAnimationFileManager::formatTag(const omString::IString& fileName) {
    const omString::CString extension = lowerCase(extensionOf(fileName));
    if (extension == "mov") {
        return omString::CString("MOV");
    }
    if (extension == "wmv") {
        return omString::CString("WMV");
    }
    if (extension == "mp4") {
        return omString::CString("MP4");
    }
    return omString::CString();
}

// The key gets its dot here, so callers pass "mp4" and not ".mp4". omAnimationFileIO answers false
// to canRead and canWrite and omWinAnimationFileIO overrides neither, so that plug-in does not
// count in either query; exports go through supportsFrameExport instead.
bool omAnimationFileManager::canReadExtension(const omString::CString& extension) {
    const omString::CString key = lowerCase(omString::CString(".") + extension);
    return std::any_of(m_plugins.begin(), m_plugins.end(), [&](const om::RefPtr<omAnimationFileIO>& plugin) {
        return plugin->canRead() && plugin->hasReadExtension(key);
    });
}

bool omAnimationFileManager::canWriteExtension(const omString::CString& extension) {
    const omString::CString key = lowerCase(omString::CString(".") + extension);
    return std::any_of(m_plugins.begin(), m_plugins.end(), [&](const om::RefPtr<omAnimationFileIO>& plugin) {
        return plugin->canWrite() && plugin->hasWriteExtension(key);
    });
}

// Only frame-mode descriptors are exported. A plug-in already set in the descriptor is used
// directly, with the exporter kind it holds; otherwise the registered ones are searched.
bool omAnimationFileManager::write(omImageFileDescriptor& descriptor) {
    const omString::CString extension = exportExtension(descriptor);
    if (!descriptor.frameMode) {
        return false;
    }
    bool result = false;
    omAnimationFileIO* preset = descriptor.animationPlugin;
    if (preset != nullptr && preset->supportsFrameExport()) {
        result = preset->write(descriptor);
    } else {
        bool accepted = false;
        for (const om::RefPtr<omAnimationFileIO>& plugin : m_plugins) {
            if (plugin->supportsFrameExport() && plugin->acceptsExportExtension(extension, descriptor.exportRange)) {
                plugin->selectExporter(extension);
                result = plugin->write(descriptor);
                // The plug-in is remembered only after a success, so a failed attempt leaves the
                // descriptor free for a new search.
                if (result) {
                    descriptor.animationPlugin = plugin.get();
                }
                // The first plug-in to accept the extension is final: if its write fails, no other
                // one is tried.
                accepted = true;
                break;
            }
        }
        if (!accepted) {
            return false;
        }
    }
    // The state is left untouched after a failure or a cancel.
    if (result && descriptor.progress != nullptr && !descriptor.progress->isCancelled()) {
        descriptor.progress->setState(0);
    }
    return result;
}

// The sign is tested before the cast, since a negative index would turn into a huge size_t.
omAnimationFileIO* omAnimationFileManager::pluginAt(int32_t index) const {
    return index >= 0 && size_t(index) < m_plugins.size() ? m_plugins[size_t(index)].get() : nullptr;
}

// Registration order is search order in write, so an earlier plug-in wins when two accept the same
// extension.
void omAnimationFileManager::registerPlugin(omAnimationFileIO* plugin) {
    m_plugins.emplace_back(plugin);
}

omAnimationFileManager* omAnimationFileManager::createInstance() {
    // Constructed once, on the first call; later calls return the same object.
    static omWinAnimationFileManager manager;
    g_animationFileManager = &manager;
    return &manager;
}

omAnimationFileManager* animationFileManager() {
    return g_animationFileManager;
}

omWinAnimationFileManager::omWinAnimationFileManager() {
    registerPlugin(new omWinAnimationFileIO);
}

// The tag "MP4" becomes ".mp4", the dotted form that the plug-ins compare against.
omString::CString omWinAnimationFileManager::exportExtension(const omImageFileDescriptor& descriptor) {
    if (descriptor.formatTag.isEmpty()) {
        return omString::CString(".wmv");
    }
    return lowerCase(omString::CString(".") + descriptor.formatTag);
}
