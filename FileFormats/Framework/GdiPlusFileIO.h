#pragma once
// The plug-in of the common single-image formats BMP, JPEG, GIF and PNG, through the platform's image
// codecs. It never reads or writes layers: it answers size and information queries, reads a file as
// one picture, and its writer (writeImage) is the image-file manager's fallback for every flat image,
// TIFF included. What the codecs cannot handle goes to the external image bridge.

#include "FileFormats/Framework/FileIO.h"

namespace native::Gdiplus {
struct GUID;
}

class omGdiPlusFileIO : public omImageFileIO {
public:
    omGdiPlusFileIO();

    bool canRead() override { return true; }
    bool canWrite() override { return true; }
    bool isInterchangeFormat() override { return true; }
    bool readInfo(omImageFileDescriptor& descriptor, omImageFileInfo& info) override;
    bool read(omImageFileDescriptor& descriptor) override { return (void)descriptor, false; }
    bool write(omImageFileDescriptor& descriptor) override { return (void)descriptor, false; }
    bool isDocumentFormat() override { return false; }
    bool imageSize(const omString::IString& fileName, int32_t fileDescriptor, int32_t& width,
                   int32_t& height) override;
    bool readFlattened(omImageFileDescriptor& descriptor) override;
    bool verify(omImageFileDescriptor& descriptor) override { return (void)descriptor, true; }

    // Encodes the descriptor's image in the format of its tag ("BMP", "JPEG", "PNG", "GIF", "TIFF"),
    // with the quality when asked and the information record's resolution.
    bool writeImage(omImageFileDescriptor& descriptor, bool withQuality, int32_t quality);

    // The class id of the first installed encoder of the image format.
    static bool findEncoder(const native::Gdiplus::GUID& imageFormat, native::Gdiplus::GUID& classId);
};
