#pragma once
// The PSD and qsp file-format plug-ins.
//
// omPsdFileIO reads .psd files and writes documents as .psd files or as Photoshop TIFF files (a flattened
// RGBA TIFF that carries the PSD image resources and layer information in its tags, tags 34377 and
// 37724); it also exports a single flipbook frame in either form. Registering it also gives the layered
// TIFF reader its Photoshop branch, so that Photoshop TIFFs open with their layers.
//
// omQspFileIO reads the program's qsp files: PSD files whose layer colours are stored premultiplied by
// alpha, read and written through the same importer and exporter without the conversions. The image-file
// manager does not register it.

#include <cstdint>
#include <vector>

#include "FileFormats/Framework/FileIO.h"

namespace hlvn::libPSD {
class PSDFile;
}

class omPsdFileIO : public omImageFileIO {
public:
    // The one plug-in, made on first call; the call adds a reference for the caller.
    static omPsdFileIO* instance();
    // Registers the plug-in with the image-file manager and installs the layered TIFF reader's Photoshop
    // branch (before the manager's first use).
    static void registerPlugin();
    // The file information of an open PSD document (also the layered TIFF reader's, for Photoshop TIFFs);
    // true when there is a document.
    static bool readDocumentSummary(hlvn::libPSD::PSDFile* psd, omImageFileInfo& info);

    omPsdFileIO();

    bool canRead() override { return true; }
    bool canWrite() override { return true; }
    bool isInterchangeFormat() override { return true; }
    bool readInfo(omImageFileDescriptor& descriptor, omImageFileInfo& info) override;
    bool read(omImageFileDescriptor& descriptor) override;
    bool write(omImageFileDescriptor& descriptor) override { return writeToPath(descriptor, nullptr); }
    bool supportsFrameExport() override { return true; }
    int32_t exportFilterCount(const omExportRange& range) override;
    omString::IString exportFilter(const omExportRange& range, int32_t index) override;
    bool acceptsExportExtension(const omString::CString& extension, const omExportRange& range) override;
    bool isDocumentFormat() override { return true; }
    bool imageSize(const omString::IString& fileName, int32_t fileDescriptor, int32_t& width,
                   int32_t& height) override;
    bool readFlattened(omImageFileDescriptor& descriptor) override;
    bool verify(omImageFileDescriptor&) override { return true; }

    // A .psd file, or a Photoshop TIFF when the format tag is "TIFF" or "TIF", at the path (the
    // descriptor's fileName without one).
    bool writeToPath(omImageFileDescriptor& descriptor, const omString::IString* path);

private:
    bool writePhotoshopTiff(omImageFileDescriptor& descriptor, const omString::IString& path);

    std::vector<omString::IString> m_exportFilters;
};

class omQspFileIO : public omImageFileIO {
public:
    omQspFileIO();

    bool canRead() override { return true; }
    bool canWrite() override { return false; }
    bool isInterchangeFormat() override { return true; }
    bool readInfo(omImageFileDescriptor& descriptor, omImageFileInfo& info) override;
    bool read(omImageFileDescriptor& descriptor) override;
    // Always a PSD file, colours as they are.
    bool write(omImageFileDescriptor& descriptor) override;
    bool isDocumentFormat() override { return true; }
    bool imageSize(const omString::IString& fileName, int32_t fileDescriptor, int32_t& width,
                   int32_t& height) override;
    bool readFlattened(omImageFileDescriptor& descriptor) override;
    bool verify(omImageFileDescriptor&) override { return true; }
};
