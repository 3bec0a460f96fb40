#pragma once
// The program's own document format, the layered TIFF (".tif", ".tiff"): a baseline TIFF whose first
// page holds the composite, with a thumbnail page and one page per layer (and per label image) as
// SubIFDs of the first page, and everything a plain TIFF cannot say in private tags 50784 to 50793.
// omLayeredTiffIO is its file-format plug-in and the fallback reader of any TIFF; it also owns the
// one-time set-up of libtiff (message handler and private tags) and the field codecs that the writer,
// the reader and the auto-save files share.
//
// Layers are read from and created in the paint manager through omPaintManagerAccess. Readers check
// every size, count and offset of the file before use; writes go to a temporary file beside the
// target that replaces it only when everything was written.

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Base/UUID.h"
#include "FileFormats/Framework/FileIO.h"
#include "FileFormats/Framework/TextLayerRecord.h"

typedef struct tiff TIFF;
class ilImage;
class omPhotoshopTiffFiler;

// Extra data of a TIFF read through the Photoshop branch: 1 when the file names this product as its
// writer.
class omTiffFileExtraData : public omFileExtraData {
public:
    explicit omTiffFileExtraData(int32_t value) : m_value(value) {}
    int32_t value() override { return m_value; }

private:
    int32_t m_value;
};

class omLayeredTiffIO : public omImageFileIO {
public:
    static constexpr int32_t kVersion = 11;
    static constexpr int32_t kMaxGroupDepth = 10;
    static constexpr size_t kAttributeTextSize = 128;
    // Page positions and text-block offsets read from a file are held to +-kMaxPosition pixels, well
    // inside the paged images' plane and far from the integer limits of the code that moves layers.
    static constexpr int32_t kMaxPosition = 60000;

    // The private tags.
    enum : uint32_t {
        kLayerMetadataTag = 50784,
        kXMLMetadataTag = 50785,
        kBinaryMetadataTag = 50786,
        kLayerAdditionalDataTag = 50787,
        kLayerUnicodeNameTag = 50788,
        kPerspectivePointsTag = 50789,
        kAppInfoTag = 50790,
        kCanvasDataTag = 50791,
        kPerspectivePointsExtendedTag = 50792,
        kLayerUuidTag = 50793,
    };

    // The one plug-in, made on first call; the call adds a reference for the caller.
    static omLayeredTiffIO* instance();
    // Registers the plug-in with the image-file manager (before the manager's first use).
    static void registerPlugin();

    omLayeredTiffIO();

    bool canRead() override { return true; }
    bool canWrite() override { return true; }
    bool isInterchangeFormat() override { return false; }
    bool readInfo(omImageFileDescriptor& descriptor, omImageFileInfo& info) override {
        return readInfo(descriptor.fileName, info);
    }
    bool read(omImageFileDescriptor& descriptor) override { return readDocument(descriptor); }
    bool write(omImageFileDescriptor& descriptor) override;
    bool supportsFrameExport() override { return true; }
    int32_t exportFilterCount(const omExportRange& range) override;
    omString::IString exportFilter(const omExportRange& range, int32_t index) override;
    bool acceptsExportExtension(const omString::CString& extension, const omExportRange& range) override;
    bool isDocumentFormat() override { return true; }
    bool imageSize(const omString::IString&, int32_t, int32_t&, int32_t&) override { return false; }
    bool readFlattened(omImageFileDescriptor& descriptor) override;
    bool verify(omImageFileDescriptor& descriptor) override;
    virtual bool readDocument(omImageFileDescriptor& descriptor);

    // ---- reading (LayeredTiffReader.cpp) ---------------------------------------------------------
    bool readInfo(const omString::IString& path, omImageFileInfo& info);
    // The Photoshop branch: TIFFs that carry Photoshop layer data are read by the PSD library, which sits
    // above this one and installs the branch when its plug-in is registered; until then it finds none.
    struct PhotoshopBranch {
        bool (*readDocument)(TIFF* tiff, omImageFileDescriptor& descriptor) = nullptr;
        bool (*readInfo)(TIFF* tiff, omImageFileInfo& info) = nullptr;
    };
    static void setPhotoshopBranch(const PhotoshopBranch& branch);
    static bool readPhotoshopDocument(TIFF* tiff, omImageFileDescriptor& descriptor);
    // Layer count, groups, flags and blend-mode counts of the Photoshop layer data; false without any.
    static bool readPhotoshopInfo(TIFF* tiff, omImageFileInfo& info);
    // The filer positioned on the Photoshop layer data, or none (defined by the PSD library,
    // FileFormats/Psd/PhotoshopTiffFiler.cpp).
    static omPhotoshopTiffFiler* createPhotoshopFiler(TIFF* tiff);
    static bool readPhotoshopLayerBlock(omPhotoshopTiffFiler* filer);
    // Dissolves groups nested deeper than kMaxGroupDepth into their parents.
    static void limitGroupDepth(int32_t layerStack);

    // ---- writing (LayeredTiffWriter.cpp) ---------------------------------------------------------
    // The image (4 channels, 8 bits) as the current page's strips, top row first; closes the page when
    // asked. False when the handle or image is missing or unusable, or libtiff fails.
    static bool writeImageStrips(TIFF* tiff, ilImage* image, bool closePage);
    // The information record's resolution, descriptive texts, page number and position onto the
    // current page (100, 100 per inch at 0, 0 without a record). The Photoshop TIFF writes them too.
    static void writeInfoTags(TIFF* tiff, const omImageFileInfo* info);
    // The current page's size and its layout: RGBA, 8 bits, associated alpha, interleaved. The Photoshop
    // TIFF's composite page has this layout too.
    static void writePixelTags(TIFF* tiff, int32_t width, int32_t height, uint16_t compression,
                               uint16_t orientation);
    // Threads that compress a layer page's strips: 0 (the default) the painting workers, 1 the writing
    // thread alone. The file is the same either way.
    static void setStripThreads(int32_t threads);
    // The thumbnail (longer side 192) of a composite of more than 262144 pixels, else none.
    static om::RefPtr<ilImage> makeThumbnail(ilImage* composite);

    // ---- libtiff set-up --------------------------------------------------------------------------
    static void installTiffHandlers();
    static void registerPrivateTags(TIFF* tiff);
    static void tiffMessageHandler(const char* module, const char* format, va_list arguments);

    // ---- field codecs (LayeredTiffCodecs.cpp) ----------------------------------------------------
    // The layer attribute text into buffer (kAttributeTextSize bytes; nothing without a buffer).
    static void formatLayerAttributes(float opacity, uint32_t fill, int32_t visible, int32_t locked,
                                      int32_t hasLabelPage, int32_t flags, int32_t blendMode, uint8_t isGroup,
                                      uint8_t collapsed, int32_t preserveTransparency, int32_t parentPosition,
                                      uint8_t clipping, char* buffer);
    static void parseLayerAttributes(const char* text, float& opacity, uint32_t& fill, bool& visible,
                                     bool& locked, bool& hasLabelPage, int32_t& flags, int32_t& blendMode,
                                     bool& isGroup, bool& collapsed, int32_t& preserveTransparency,
                                     int32_t& parentPosition, bool& clipping);
    // The second field of the additional-data text says what kind of layer a page holds: 0 a paint layer
    // or group, kMaskLayerKind a one-channel mask stored as an opaque grey page (R = G = B = the mask
    // value). Readers that take only the leading number read such a page as a grey paint layer.
    static constexpr int32_t kMaskLayerKind = 1;
    static void formatLayerAdditionalData(int32_t colourLabel, char* buffer, int32_t layerKind = 0);
    static void parseLayerAdditionalData(const char* text, int32_t& colourLabel);
    // The layer kind of the text (0 without one).
    static int32_t parseLayerKind(const char* text);
    static void formatCanvasData(int32_t a, int32_t b, char* buffer);
    static void parseCanvasData(const char* text, int32_t& a, int32_t& b);
    static bool writeLayerUnicodeName(TIFF* tiff, const omString::IString& name);
    static omString::IString readLayerUnicodeName(TIFF* tiff);
    static bool writeLayerUuid(TIFF* tiff, const omUUID& uuid);
    static omUUID readLayerUuid(TIFF* tiff);
    // The text-layer block (version 3), sized to its runs; 0 without runs to store.
    static size_t packTextObject(const omTextLayerRecord* text, int32_t dx, int32_t dy, int32_t canvasOriginX,
                                 int32_t canvasOriginY, std::vector<uint8_t>& block);
    // False (no text object) for a block that is empty, inconsistent with its count or damaged.
    static bool unpackTextObject(const uint8_t* block, size_t byteCount, int32_t& dx, int32_t& dy,
                                 int32_t& version, omTextLayerRecord& text);
    static omString::CString appInfoString();
    static bool parseAppInfo(const char* text, omString::CString& platform, omString::CString& product,
                             omString::CString& version);
    static void setApplicationIdentity(const char* platform, const char* product, const char* version);
    static bool parseSoftwareTag(const char* text, int32_t& version);
    static omString::CString versionString(int32_t version);
    // The blend modes the writer keeps (others are written as 0) and those the reader keeps.
    static int32_t writtenBlendMode(int32_t mode);
    static int32_t readBlendMode(int32_t mode);

private:
    // The post-save check of the file at path against the descriptor and the composite written; the
    // descriptor's progress reporter follows it only when reportProgress is set.
    bool verifyFile(omImageFileDescriptor& descriptor, const std::string& path, ilImage* composite,
                    bool reportProgress);

    std::vector<omString::IString> m_exportFilters;
};
