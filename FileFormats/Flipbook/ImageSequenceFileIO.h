#pragma once
// Export of a flipbook's frame range as image files: a range of one frame number gives one still at the
// chosen path (a PSD file for a PSD sequence), a longer range a numbered PNG sequence (kind 0) or PSD sequence (kind 1) in a folder
// named after the chosen file ("walk.png" gives the folder "walk" with walk.001.png, walk.002.png, ...).
// The PNG sequence follows the frame walk (FileFormats/Flipbook/FrameWalk.h) and copies the previous
// file for a repeat; the PSD sequence writes a complete file for every frame number through the PSD
// plug-in of the image-file manager.
//
// The image-file manager registers it last and reaches it only through the frame-export operations.

#include "FileFormats/Framework/FileIO.h"

class omImageSequenceFileIO : public omImageFileIO {
public:
    static omImageSequenceFileIO* instance();
    // Registers the plug-in with the image-file manager, last (before the manager's first use).
    static void registerPlugin();

    omImageSequenceFileIO();

    bool canRead() override { return false; }
    bool canWrite() override { return false; }
    bool isInterchangeFormat() override { return false; }
    bool read(omImageFileDescriptor&) override { return false; }
    bool write(omImageFileDescriptor& descriptor) override;
    bool supportsFrameExport() override { return true; }
    int32_t exportFilterCount(const omExportRange& range) override;
    omString::IString exportFilter(const omExportRange& range, int32_t index) override;
    bool acceptsExportExtension(const omString::CString& extension, const omExportRange& range) override;
    bool isDocumentFormat() override { return true; }
    bool imageSize(const omString::IString&, int32_t, int32_t&, int32_t&) override { return false; }
    bool readFlattened(omImageFileDescriptor&) override { return false; }
    bool isAnimationFormat() override { return true; }
    bool verify(omImageFileDescriptor&) override { return true; }

    // The folder of a sequence: the chosen file's directory joined with its name without extension.
    static omString::IString sequenceFolder(const omString::IString& fileName);
    // "<base>.%03d.<extension>" in the sequence folder.
    static omString::IString sequenceFile(const omString::IString& fileName, uint32_t frameNumber,
                                          const char* extension);

private:
    bool writeStill(omImageFileDescriptor& descriptor);
    bool writePngSequence(omImageFileDescriptor& descriptor, float step);
    bool writePsdSequence(omImageFileDescriptor& descriptor, float step);
    // Frame number j as a complete PSD file at fileName.
    bool writePsdFrame(omImageFileDescriptor& descriptor, uint32_t j, const omString::IString& fileName, float step);
};
