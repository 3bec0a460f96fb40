#pragma once
// The files of the auto-save folder: the document information ("index" of the folder), the frame
// information ("index" of each frame folder) and one TIFF file per layer, named by the layer's
// identifier. Each file is written whole by one call and read whole by one call; a failure throws
// omUtil::Error with the file's own code and text.
//
// Readers treat the folder as outside input: sizes, counts and positions are held to the canvas limits,
// a damaged file is refused with an error and never read past its end.

#include <cstdint>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Base/UUID.h"
#include "FileFormats/Framework/TextLayerRecord.h"

struct AnimationInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t framesPerSecond = 0;
    int32_t frameCount = 0;
};

struct DocumentInfo {
    int32_t type = 0;  // 1 flipbook, 0 still image
    omString::IString name;
    std::vector<int32_t> frameIds;
    omString::CString perspectiveGuides;
    bool hasAnimation = false;
    AnimationInfo animation;
};

struct LayerStackEntry {
    omUUID id;
    omUUID parentId;  // zero: in no group
    omString::IString name;
};

struct LayerStackInfo {
    int32_t x = 0, y = 0, z = 0, nx = 0, ny = 0, nz = 1;
    int32_t ox = 0, oy = 0;
    std::vector<LayerStackEntry> layers;
    omUUID activeLayer;
    uint32_t backgroundColor = 0;
    bool backgroundShown = true;
};

class FrameInfo : public om::ReferenceCount {
public:
    int32_t layerStack = -1;  // not stored
    LayerStackInfo stackInfo;
    int32_t frameNumber = 0;
};

// One layer as the main thread took it: everything the layer file holds, pixels included, copied so that
// the writing thread shares nothing with the live layer.
class LayerData : public om::ReferenceCount {
public:
    uint64_t handle = 0;  // not stored
    omUUID id;
    omString::IString name;
    uint32_t flags = 0;
    int32_t colorLabel = 0;
    float opacity = 1;
    int32_t blendMode = 0;
    bool locked = false;
    bool visible = true;
    uint32_t fillValue = 0;
    bool hasLabelImage = false;
    int32_t boundsX = 0, boundsY = 0, boundsNx = 0, boundsNy = 0;
    int32_t positionX = 0, positionY = 0;
    bool isGroup = false;
    bool isClippingMask = false;
    bool isMask = false;  // a one-channel layer, stored as a grey page
    int32_t preserveTransparency = 0;
    // boundsNx x boundsNy four-channel pixels, the image library's row order (bounds.y first).
    std::vector<uint8_t> pixels;
    int32_t labelWidth = 0, labelHeight = 0;
    std::vector<uint8_t> labelPixels;
    bool hasText = false;
    omTextLayerRecord text;
};

// The product identifier written into every layer file's Software tag and required by the reader.
extern const char* const autoSaveSoftwareId;

// The identifier as file name and XML value; the reader also takes the 36-character form, anything else
// is the zero identifier.
omString::CString autoSaveIdText(const omUUID& id);
omUUID parseAutoSaveId(const omString::IString& text);

class TpAutoSaveFileIO {
public:
    virtual void write(const omString::IString& path) = 0;
    virtual void read(const omString::IString& path) = 0;

protected:
    ~TpAutoSaveFileIO() = default;
};

class TpDocumentInfoFileIO final : public TpAutoSaveFileIO {
public:
    explicit TpDocumentInfoFileIO(DocumentInfo& info) : m_info(info) {}
    void write(const omString::IString& path) override;
    void read(const omString::IString& path) override;

private:
    DocumentInfo& m_info;
};

class TpFrameInfoFileIO final : public TpAutoSaveFileIO {
public:
    explicit TpFrameInfoFileIO(FrameInfo& info) : m_info(info) {}
    void write(const omString::IString& path) override;
    void read(const omString::IString& path) override;

private:
    FrameInfo& m_info;
};

class TpLayerDataFileIO final : public TpAutoSaveFileIO {
public:
    explicit TpLayerDataFileIO(LayerData& data) : m_data(data) {}
    void write(const omString::IString& path) override;
    void read(const omString::IString& path) override;

private:
    LayerData& m_data;
};

// Limits of what the readers accept.
namespace autosavelimits {
constexpr int64_t kMaxSide = 30000;
constexpr int64_t kMaxArea = 100000000;
constexpr int32_t kMaxPosition = 60000;
constexpr int32_t kMaxLayers = 512;
constexpr int32_t kMaxFrames = 1000;
constexpr int64_t kMaxIndexBytes = int64_t(8) << 20;
}  // namespace autosavelimits
