/*
 * Writes flipbook frames as image files: one still, or a folder of numbered PNG or PSD files. The
 * write method checks the descriptor, creates the folder if asked and picks the path by the range:
 * equal ends make a still, otherwise kind 0 is PNG and kind 1 is PSD. PNG sequences follow a frame
 * walk and copy the previous file for held frames, while PSD sequences build each file anew.
 * Stills and PNG files are flattened into a memory image and encoded through the image-file
 * manager; PSD files go to its PSD plug-in together with the frame list.
 */
#include "FileFormats/Flipbook/ImageSequenceFileIO.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "Base/File.h"
#include "Base/PaintColor.h"
#include "Base/Utility/AsyncTaskProgress.h"
#include "FileFormats/Flipbook/FrameWalk.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "PaintManager/Manager/PaintManager.h"

namespace {

// exportFilterCount and exportFilter both use the literal 3 for this table, so a new entry means
// changing them too.
const char16_t* const kStillFilters[] = {
    u"PNG Files (*.png)|*.png|",
    u"JPEG Files (*.jpg,*.jpeg,*.jpe)|*.jpg;*.jpeg;*.jpe|",
    u"Bitmap Files (*.bmp)|*.bmp|",
};
const char16_t* const kPngSequenceFilter = u"PNG Sequence (*.png)|*.png|";
const char16_t* const kPsdSequenceFilter = u"PSD Sequence(*.psd)|*.psd|";

// Equal ends select the still path in the filters, the accepted extensions and write, whatever the
// export kind is.
bool isOneFrame(const omExportRange& range) {
    return range.firstFrame == range.lastFrame;
}

bool sequenceCancelled(const omImageFileDescriptor& descriptor) {
    return descriptor.progress != nullptr && descriptor.progress->isCancelled();
}

// Gives an image of four 8-bit channels, or null when its pixels could not be made. The contents
// are not set here, so callers fill it before copying a picture in.
om::RefPtr<ilKVMemoryImg> memoryImage(int32_t width, int32_t height) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    if (image->validate() != 0 || image->pixelData == nullptr) {
        return {};
    }
    return image;
}

// Copies the picture's data into the image, clipped to the image.
void copyOver(ilImage* image, ilImage* picture) {
    ilTile bounds{0, 0, 0, image->getWidth(), image->getHeight(), 1};
    // A smart image is copied only where it has data; outside those bounds the target keeps the
    // fill the caller gave it.
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(picture)) {
        ilTile data;
        smart->getDataBounds(data);
        bounds = ilTile::intersection(bounds, data);
    }
    // An empty picture leaves the target as filled, which is not an error.
    if (bounds.nx > 0 && bounds.ny > 0) {
        image->copyTile(bounds.x, bounds.y, 0, bounds.nx, bounds.ny, 1, picture, bounds.x, bounds.y, 0, nullptr, 1);
    }
}

// A fresh descriptor carries just the image, name and tag, so the export's range, frames and
// progress do not reach the encoder. The tag, not the file name, states the format.
bool writeFlat(ilImage* image, const omString::IString& fileName, const char* tag) {
    omImageFileDescriptor out;
    out.setImage(image);
    out.fileName = fileName;
    out.formatTag = omString::CString(tag);
    return winImageFileManager()->writeWithGdiPlus(out);
}

// Both limits are included: 1 and 30000 pass, 0 and 30001 do not.
bool sideIsValid(int32_t side) {
    return side >= 1 && side <= 30000;
}

}  // namespace

// One shared object serves all callers. Each call adds a reference, which the caller is expected
// to release.
omImageSequenceFileIO* omImageSequenceFileIO::instance() {
    static omImageSequenceFileIO* plugin = new omImageSequenceFileIO;
    plugin->retain();
    return plugin;
}

// Installs a maker and not an object: the plug-in is created when the maker is first called.
void omImageSequenceFileIO::registerPlugin() {
    omWinImageFileManager::setPluginMaker(omWinImageFileManager::kImageSequence,
                                          []() -> omImageFileIO* { return instance(); });
}

omImageSequenceFileIO::omImageSequenceFileIO() = default;

int32_t omImageSequenceFileIO::exportFilterCount(const omExportRange& range) {
    if (isOneFrame(range)) {
        return 3;
    }
    // A multi-frame range of another kind has no filter here; kinds 0 and 1 are the ones write can
    // handle.
    return range.kind == 0 || range.kind == 1 ? 1 : 0;
}

omString::IString omImageSequenceFileIO::exportFilter(const omExportRange& range, int32_t index) {
    if (isOneFrame(range)) {
        return index >= 0 && index < 3 ? omString::IString(kStillFilters[index]) : omString::IString();
    }
    // The index is not looked at for a sequence, since the count is at most 1. Kinds other than 1
    // get the PNG filter, so ask exportFilterCount first.
    return omString::IString(range.kind == 1 ? kPsdSequenceFilter : kPngSequenceFilter);
}

// Expects the leading dot and takes any letter case. For a sequence both extensions pass whatever
// the kind, because write goes by the kind.
bool omImageSequenceFileIO::acceptsExportExtension(const omString::CString& extension, const omExportRange& range) {
    omString::CString lower = extension;
    lower.toLower();
    if (isOneFrame(range)) {
        return lower == ".png" || lower == ".jpg" || lower == ".jpeg" || lower == ".bmp";
    }
    return lower == ".png" || lower == ".psd";
}

// Names the folder after the chosen file: "/art/walk.png" gives "/art/walk", and a bare "walk.png"
// gives "./walk". The result contains a slash in every case, which sequenceFile relies on.
omString::IString omImageSequenceFileIO::sequenceFolder(const omString::IString& fileName) {
    const int slash = fileName.rfind(u'/');
    const omString::IString directory = slash < 0 ? omString::IString(u".") : fileName.substr(0, unsigned(slash));
    omString::IString name = slash < 0 ? fileName : fileName.substr(unsigned(slash + 1));
    const int dot = name.rfind(u'.');
    // A dot in first place is part of the name and not the start of an extension, so ".png" is
    // kept whole and the folder name cannot become empty that way.
    if (dot > 0) {
        name = name.substr(0, unsigned(dot));
    }
    return directory + u"/" + name;
}

// Repeats the folder's name in the file's: "/art/walk.png" with frame 7 and "png" gives
// "/art/walk/walk.007.png". Three digits are a minimum, so frame 1234 gives ".1234.png".
omString::IString omImageSequenceFileIO::sequenceFile(const omString::IString& fileName, uint32_t frameNumber,
                                                      const char* extension) {
    const omString::IString folder = sequenceFolder(fileName);
    const int slash = folder.rfind(u'/');
    // Ten digits are the most a 32-bit number needs, so with "png" or "psd" the suffix takes at
    // most 15 characters and the terminator.
    char suffix[48];
    std::snprintf(suffix, sizeof(suffix), ".%03u.%s", frameNumber, extension);
    return folder + u"/" + folder.substr(unsigned(slash + 1)) + omString::IString(suffix, omString::kUTF8Encoding);
}

bool omImageSequenceFileIO::write(omImageFileDescriptor& descriptor) {
    if (descriptor.frames == nullptr || !descriptor.frameMode) {
        return false;
    }
    const omExportRange& range = descriptor.exportRange;
    if (isOneFrame(range)) {
        return writeStill(descriptor);
    }
    if (range.firstFrame > range.lastFrame) {
        return false;
    }
    // Without createFolder the folder has to exist already, because the files are placed inside
    // it.
    if (descriptor.createFolder) {
        std::unique_ptr<omOS::File> folder = omOS::FileFactory::instance().createFile(sequenceFolder(descriptor.fileName));
        if (!folder) {
            return false;
        }
        const omUtil::Error made = folder->makeDirectory();
        // A folder that already exists is accepted, so exporting again to the same name writes
        // into it.
        if (made.details() != nullptr && made.code() != 0 && made.code() != omOS::kFileExists) {
            return false;
        }
    }
    // Widened before subtracting so that a very long range cannot overflow; frames 1 to 10 give n
    // = 10 and a step of 0.1.
    const int64_t n = int64_t(range.lastFrame) - int64_t(range.firstFrame) + 1;
    if (descriptor.progress != nullptr && !descriptor.progress->hasDetail()) {
        int32_t width = 0, height = 0;
        descriptor.frames->GetCanvasSize(width, height);
        descriptor.progress->setDetail(width, height, int32_t(std::min<int64_t>(n, INT32_MAX)));
    }
    const float step = 1.0f / float(n);
    switch (range.kind) {
    case 0:
        return writePngSequence(descriptor, step);
    case 1:
        return writePsdSequence(descriptor, step);
    default:
        return false;
    }
}

// Writes at the canvas size; the descriptor's output size is not used for a still.
bool omImageSequenceFileIO::writeStill(omImageFileDescriptor& descriptor) {
    // A PSD sequence of one frame is that frame's PSD file at the chosen name, never PNG data in it.
    if (descriptor.exportRange.kind == 1 || omImageFileManager::formatTagOf(descriptor.fileName) == "PSD") {
        return writePsdFrame(descriptor, uint32_t(descriptor.exportRange.firstFrame), descriptor.fileName, 1.0f);
    }
    AnimFrameList& frames = *descriptor.frames;
    AnimFrame* frame = frames.FindFrame(uint32_t(descriptor.exportRange.firstFrame));
    // A number for which no drawn frame is found shows the background frame.
    if (frame == nullptr) {
        frame = frames.BackgroundFrame();
    }
    om::RefPtr<ilImage> composite = omFramePicture(frames, frame, true);
    int32_t width = 0, height = 0;
    frames.GetCanvasSize(width, height);
    if (!composite || !sideIsValid(width) || !sideIsValid(height)) {
        return false;
    }
    om::RefPtr<ilKVMemoryImg> image = memoryImage(width, height);
    if (!image) {
        return false;
    }
    // The canvas starts transparent so that areas without picture data are defined pixels.
    const uint8_t transparent[4] = {0, 0, 0, 0};
    image->fillTile(0, 0, 0, width, height, 1, transparent, nullptr, nullptr);
    copyOver(image.get(), composite.get());
    // The still is encoded as the chosen name says: a ".jpg" file holds JPEG data, a ".bmp" file a bitmap.
    const omString::CString tag = omImageFileManager::formatTagOf(descriptor.fileName);
    // Any tag other than JPEG and BMP, including an empty one, falls back to PNG.
    const char* format = tag == "JPEG" ? "JPEG" : tag == "BMP" ? "BMP" : "PNG";
    return writeFlat(image.get(), descriptor.fileName, format);
}

// Stops at the first failure and leaves the files already written in place.
bool omImageSequenceFileIO::writePngSequence(omImageFileDescriptor& descriptor, float step) {
    AnimFrameList& frames = *descriptor.frames;
    const omExportRange& range = descriptor.exportRange;
    int32_t canvasWidth = 0, canvasHeight = 0;
    frames.GetCanvasSize(canvasWidth, canvasHeight);
    if (!sideIsValid(descriptor.outputWidth) || !sideIsValid(descriptor.outputHeight)) {
        return false;
    }
    // The buffer is shared by all frames and cleared before each new picture, otherwise pixels of
    // the previous one would show through transparent areas.
    om::RefPtr<ilKVMemoryImg> output = memoryImage(descriptor.outputWidth, descriptor.outputHeight);
    if (!output) {
        return false;
    }
    const uint8_t transparent[4] = {0, 0, 0, 0};
    omFrameWalk walk(frames, uint32_t(range.firstFrame));
    omString::IString previous;
    bool result = false;
    for (uint32_t j = uint32_t(range.firstFrame); j <= uint32_t(range.lastFrame) && j != 0; ++j) {
        const omString::IString name = sequenceFile(descriptor.fileName, j, "png");
        const omFrameWalk::Step choice = walk.next(j);
        // A held frame becomes a copy of the file before it, which avoids compositing and encoding
        // the same picture again.
        if (choice.repeat) {
            // copyFileContents answers true when the copy failed.
            if (previous.isEmpty() || omOS::copyFileContents(previous, name)) {
                return false;
            }
            result = true;
        } else {
            // Nothing to show, not even a background, fails the export.
            if (choice.frame == nullptr) {
                return false;
            }
            // The background colour is optional here, unlike in a still, which asks for it in
            // every case.
            om::RefPtr<ilImage> picture = omFramePicture(frames, choice.frame, descriptor.includeBackgroundColor);
            om::RefPtr<ilSmartImage> scaled =
                picture ? omScaleFramePicture(picture.get(), canvasWidth, canvasHeight, descriptor.outputWidth,
                                              descriptor.outputHeight)
                        : om::RefPtr<ilSmartImage>();
            if (!scaled) {
                return false;
            }
            output->fillTile(0, 0, 0, descriptor.outputWidth, descriptor.outputHeight, 1, transparent, nullptr, nullptr);
            copyOver(output.get(), scaled.get());
            if (!writeFlat(output.get(), name, "PNG")) {
                return false;
            }
            // Recorded once the file is written, so a repeat finds a finished file to copy.
            walk.written(choice.frame);
            result = true;
        }
        // Set for copies too: if 5 is drawn and 6 and 7 are held, 6 is copied from 5 and 7 from 6.
        previous = name;
        // A cancel takes effect after the current file is complete; the files so far stay and
        // count as a success.
        if (sequenceCancelled(descriptor)) {
            return result;
        }
        if (descriptor.progress != nullptr) {
            descriptor.progress->setFraction(float(j - uint32_t(range.firstFrame) + 1) * step);
        }
        // Incrementing the largest number would wrap to 0, so the loop ends here.
        if (j == UINT32_MAX) {
            break;
        }
    }
    return result;
}

// Uses no frame walk: a held number is composed again and gets a full PSD file of its own. As with
// PNG, a cancel between files returns true.
bool omImageSequenceFileIO::writePsdSequence(omImageFileDescriptor& descriptor, float step) {
    const omExportRange& range = descriptor.exportRange;
    for (uint32_t j = uint32_t(range.firstFrame); j <= uint32_t(range.lastFrame) && j != 0; ++j) {
        if (!writePsdFrame(descriptor, j, sequenceFile(descriptor.fileName, j, "psd"), step)) {
            return false;
        }
        if (sequenceCancelled(descriptor)) {
            return true;
        }
        if (descriptor.progress != nullptr) {
            descriptor.progress->setFraction(float(j - uint32_t(range.firstFrame) + 1) * step);
        }
        if (j == UINT32_MAX) {
            break;
        }
    }
    return true;
}

// Hands the PSD plug-in both a flattened composite and the frame list with a one-frame range. Also
// called by writeStill with a step of 1, where this single file is the whole progress.
bool omImageSequenceFileIO::writePsdFrame(omImageFileDescriptor& descriptor, uint32_t j,
                                          const omString::IString& fileName, float step) {
    AnimFrameList& frames = *descriptor.frames;
    omImageFileIO* psd = winImageFileManager()->findPsdPlugin();
    AnimFrame* background = frames.BackgroundFrame();
    int32_t width = 0, height = 0;
    frames.GetCanvasSize(width, height);
    // The background is required even when a drawn frame exists, since its stack gives the fill
    // colour and its layers are counted.
    if (psd == nullptr || background == nullptr || !sideIsValid(width) || !sideIsValid(height)) {
        return false;
    }
    PaintManager& manager = PaintManager::Instance();
    const int32_t backgroundStack = background->GetLayerStackIndex();
    AnimFrame* frame = frames.FindFrame(j);
    // A number without a frame is written as the background alone.
    om::RefPtr<ilImage> composite = omFramePicture(frames, frame != nullptr ? frame : background, true);
    if (!composite) {
        return false;
    }
    om::RefPtr<ilKVMemoryImg> image = memoryImage(width, height);
    if (!image) {
        return false;
    }
    // Stays 0 in all four channels unless the background is visible and has a colour, so a hidden
    // background leaves empty areas transparent.
    uint32_t fill = 0;
    if (manager.IsBackgroundVisible(backgroundStack)) {
        if (const PaintColor* colour = manager.GetBackgroundColor(backgroundStack)) {
            fill = colour->toRGBA8();
        }
    }
    image->fillTile(0, 0, 0, width, height, 1, &fill, nullptr, nullptr);
    copyOver(image.get(), composite.get());
    const int32_t layers = background->GetLayerCount() + (frame != nullptr ? frame->GetLayerCount() : 0);
    // The share below divides by this count, so zero layers must not get past here.
    if (layers < 1) {
        return false;
    }
    omImageFileDescriptor out;
    out.setImage(image.get());
    out.fileName = fileName;
    out.formatTag = omString::CString("PSD");
    out.frameMode = true;
    out.frames = descriptor.frames;
    // The range is narrowed to this frame so that the plug-in does not see the whole export's
    // range.
    out.exportRange = omExportRange{int32_t(j), int32_t(j), 1};
    out.progress = descriptor.progress;
    // Splits this file's part of the progress evenly over its layers: a step of 0.1 with one
    // background layer and four frame layers gives 0.02 for each.
    out.progressShare = step / float(layers);
    return psd->write(out);
}
