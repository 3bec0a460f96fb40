#pragma once
// omPhotoshopFileExporter: the document of a file descriptor as a PSD document, an 8-bit RGB file with one
// layer record per layer, group and group marker of the layer stack (every layer at full canvas size,
// PackBits-compressed), three image resources and the flattened composite as the merged image: over
// the paper colour, or over white with a fourth channel of transparency where the paper is hidden.
//
// Every byte goes through the primitive writes of a hlvn::libPSD::PSDFile: a plain PSD file gives a .psd
// file; the Photoshop TIFF filer (embedded) gives the image resources and the layer information that a
// Photoshop TIFF carries in its tags. Layer colours are converted from premultiplied to straight alpha
// unless switched off (qsp files keep them premultiplied).
//
// A file is written beside its target and takes the target's place only when every byte was written;
// lengths that would not fit the format's 32-bit fields fail the export.

#include <cstdint>
#include <vector>

#include "Base/String.h"
#include "FileFormats/Framework/FileIO.h"
#include "Platform/ImageFileManager.h"

namespace hlvn::libPSD {
class PSDFile;
}
namespace omUtil {
class AsyncTaskProgress;
}

class omPhotoshopFileExporter {
public:
    // The output (or none: the exporter opens one) and the layer stack (-1: the descriptor's).
    explicit omPhotoshopFileExporter(hlvn::libPSD::PSDFile* output = nullptr, int32_t layerStack = -1);
    ~omPhotoshopFileExporter();
    omPhotoshopFileExporter(const omPhotoshopFileExporter&) = delete;
    omPhotoshopFileExporter& operator=(const omPhotoshopFileExporter&) = delete;

    // The descriptor's document to its fileName, or to the path given.
    bool exportDocument(omImageFileDescriptor& descriptor);
    bool exportDocumentTo(omImageFileDescriptor& descriptor, const omString::IString& path);
    // Creates or truncates the file at path as the output.
    bool openOutput(const omString::IString& path);
    // Header, colour mode data, image resources, layer section, merged image, patched channel lengths.
    bool writeDocument(hlvn::libPSD::PSDFile* output, omImageFileDescriptor& descriptor);

    // The steps that the Photoshop TIFF writer also calls one by one.
    bool prepare(omImageFileDescriptor& descriptor);
    bool writeImageResources();
    bool writeLayerSection(float progressWeight, omUtil::AsyncTaskProgress* progress);
    bool patchChannelLengths();

    void setUnpremultiply(bool unpremultiply) { m_unpremultiply = unpremultiply; }
    // Closes the output; false when a write or the close failed.
    bool closeOutput();
    // closeOutput and the release of every buffer.
    void reset();

    // The PSD key of a layer blend mode.
    static uint32_t blendKeyForMode(int32_t mode);

private:
    struct ChannelEntry {
        int64_t position = 0;
        uint32_t lengths[4] = {0, 0, 0, 0};
    };

    bool writeHeader();
    bool writeLayerRecord(size_t index, int32_t& groupCounter);
    bool writeLayerChannels(size_t index, float progressStep, omUtil::AsyncTaskProgress* progress);
    bool writeMergedImage(omUtil::AsyncTaskProgress* progress);
    // The entry's layer onto the canvas-sized work image, colours straight unless told otherwise.
    bool renderLayer(int32_t stack, uint64_t handle);
    // Channels of the work image (red, green, blue, alpha bytes) in the order given, as PackBits rows of
    // the output orientation. A shared table writes one compression field and one table for all.
    bool writeChannels(const int* channelOrder, int32_t channelCount, int32_t outputColumns, int32_t outputRows,
                       bool sharedTable, uint32_t* lengths, float progressStep, omUtil::AsyncTaskProgress* progress,
                       bool& cancelled);
    bool fits32(int64_t value);

    hlvn::libPSD::PSDFile* m_output = nullptr;
    int32_t m_layerStack = -1;
    int32_t m_stack = -1;
    bool m_haveInfo = false;
    double m_xResolution = 100;
    double m_yResolution = 100;
    int32_t m_resolutionUnit = 2;
    std::vector<uint8_t> m_work;  // the work image: imageWidth x imageHeight RGBA, bottom row first
    int32_t m_imageWidth = 0;
    int32_t m_imageHeight = 0;
    int32_t m_rows = 0;
    int32_t m_columns = 0;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    std::vector<ChannelEntry> m_channels;
    bool m_unpremultiply = true;
    int32_t m_orientation = 1;
    omLayerList m_layers;
    omImageFileDescriptor* m_descriptor = nullptr;
    bool m_overflow = false;
    // The merged image: a fourth channel of transparency, and the colour its clear parts go over.
    bool m_mergedAlpha = false;
    unsigned m_paper[3] = {255, 255, 255};
};
