#pragma once
// The record of one file operation and the image-file manager as every layer reaches it.
//
// The file formats install the factory of their manager at start-up; until one is installed (and in
// every program without the file formats) there is no manager. Header-only, here below the settings
// layer and the brushes that reach the manager without linking the file formats.

#include <cstdint>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Image/Base/Image.h"
#include "Platform/FileExtraData.h"

class omImageFileInfo;
class omImageFileIO;
class omAnimationFileIO;
class AnimFrameList;
namespace omUtil {
class AsyncTaskProgress;
}

// The frame range of a flipbook export: frame numbers and the export kind (0 PNG sequence, 1 PSD
// sequence, 2 to 5 videos and animated GIF, 6 like 0).
struct omExportRange {
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    int32_t kind = 0;
};

// Width, height, depth and channels of a document.
struct omImageSizeRecord {
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 1;
    int32_t channels = 4;
};

// One file operation, filled by the caller, handed to the manager or a plug-in and read back. It owns
// its image and extra-data references; info, progress, frames and the plug-ins are the caller's.
struct omImageFileDescriptor {
    omImageFileDescriptor() = default;
    omImageFileDescriptor(const omImageFileDescriptor&) = delete;
    omImageFileDescriptor& operator=(const omImageFileDescriptor&) = delete;
    ~omImageFileDescriptor() { setImage(nullptr); }

    // Holds a reference of image (or none) in place of the one held before.
    void setImage(ilImage* newImage) {
        if (newImage != nullptr) {
            newImage->retain();
        }
        if (image != nullptr) {
            image->release();
        }
        image = newImage;
    }

    const omString::CString& perspectiveText() const { return m_perspectiveText; }
    // Null stores the empty text.
    void setPerspectiveText(const char* text) { m_perspectiveText = omString::CString(text); }
    const omString::CString& perspectiveTextExtended() const { return m_perspectiveTextExtended; }
    void setPerspectiveTextExtended(const char* text) { m_perspectiveTextExtended = omString::CString(text); }

    ilImage* image = nullptr;
    int32_t orientation = 1;
    omImageSizeRecord canvasSize;
    omString::IString fileName;
    int32_t fileDescriptor = -1;
    omString::CString formatTag;
    int32_t layerStack = -1;
    omImageFileInfo* info = nullptr;
    bool layersLoaded = false;
    bool readOnly = true;
    bool readAsPhotoshopTiff = false;
    bool frameMode = false;
    bool createFolder = true;
    omUtil::AsyncTaskProgress* progress = nullptr;
    float progressShare = 0;
    omImageFileIO* plugin = nullptr;
    omAnimationFileIO* animationPlugin = nullptr;
    om::RefPtr<omFileExtraData> extraDataOut;
    om::RefPtr<omFileExtraData> extraDataIn;
    AnimFrameList* frames = nullptr;
    omString::IString workingFolder;
    omExportRange exportRange;
    std::vector<omString::IString> layerNames;
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    int32_t frameRate = 0;
    bool loopPlayback = true;
    bool includeBackgroundColor = true;
    // A document format's writer checks the written file (its verify) before the file takes the
    // target's place, so that a file failing the check leaves the old document as it was. Set from the
    // user's preference for checking saved files.
    bool verifyWrite = false;
    // Why a read or a write was refused, in words for the user; empty when the format gave no reason.
    omString::IString failureReason;

private:
    omString::CString m_perspectiveText;
    omString::CString m_perspectiveTextExtended;
};

// The process-wide registry of format plug-ins: format tags from file names, and reads, writes and
// queries routed to the plug-in of the format.
class omImageFileManager {
public:
    virtual ~omImageFileManager() = default;

    // The format tag of the file's extension ("TIFF", "JPEG", ...), empty for an unknown one.
    virtual omString::CString formatTag(const omString::IString& fileName) { return formatTagOf(fileName); }
    // The manager without plug-ins answers false to the queries below.
    virtual bool isSizeWithin(const omString::IString& fileName, int32_t fileDescriptor,
                              const omString::CString& tag, int32_t largest, int32_t smallest) {
        (void)fileName, (void)fileDescriptor, (void)tag, (void)largest, (void)smallest;
        return false;
    }
    virtual bool canReadFormat(const omString::CString& tag) { return (void)tag, false; }
    virtual bool canWriteFormat(const omString::CString& tag) { return (void)tag, false; }
    virtual bool canWriteDocumentFormat(const omString::CString& tag) { return (void)tag, false; }
    // Called by the document after a save; does nothing.
    virtual bool fileSaved(const omString::IString& fileName, const omString::CString& tag) {
        (void)fileName, (void)tag;
        return false;
    }
    virtual bool layerCount(omImageFileDescriptor& descriptor, int32_t& count) {
        (void)descriptor, (void)count;
        return false;
    }
    // Reads the file as one picture into the descriptor's image.
    virtual bool readFlattened(omImageFileDescriptor& descriptor) = 0;
    virtual bool imageSize(const omString::IString& fileName, int32_t fileDescriptor, int32_t& width,
                           int32_t& height) = 0;
    // Writes the descriptor's image as a flat picture in the format its tag names.
    virtual bool writeWithGdiPlus(omImageFileDescriptor& descriptor) = 0;

    // The tag table: the text after the last "." of the last path component, compared without regard
    // to letter case.
    static omString::CString formatTagOf(const omString::IString& fileName) {
        const int slash = fileName.findLastOf(omString::IString(u"/\\"));
        const int start = slash < 0 ? 0 : slash + 1;
        const int dot = fileName.rfind(u'.');
        if (dot < start) {
            return omString::CString();
        }
        omString::CString extension(fileName.substr(unsigned(dot + 1)).asUTF8());
        extension.toLower();
        static constexpr const char* kTable[][2] = {
            {"tif", "TIFF"}, {"tiff", "TIFF"}, {"jpg", "JPEG"}, {"jpeg", "JPEG"}, {"jfif", "JPEG"},
            {"jpe", "JPEG"}, {"psd", "PSD"},   {"qsp", "QSP"},  {"gif", "GIF"},   {"png", "PNG"},
            {"bmp", "BMP"},  {"wac", "WAC"},   {"wpi", "WPI"},  {"qsan", "QSAN"},
        };
        for (const auto& row : kTable) {
            if (extension == row[0]) {
                return omString::CString(row[1]);
            }
        }
        return omString::CString();
    }

    // The process-wide manager, made on first use by the installed factory; null while none is
    // installed.
    static omImageFileManager* createInstance() { return s_factory != nullptr ? s_factory() : nullptr; }
    // Installed by the file formats at start-up (null removes it). The factory returns the same
    // manager every time.
    static void installFactory(omImageFileManager* (*factory)()) { s_factory = factory; }

private:
    static inline omImageFileManager* (*s_factory)() = nullptr;
};
