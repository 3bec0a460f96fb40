#pragma once
// The interface every file format implements (omFileIO, with its image refinement omImageFileIO), the
// record of what a plug-in learns about a file before opening it (omImageFileInfo), and the document's
// layers in file order (omLayerEntry, filled by collectLayers). Plug-ins are shared by counted
// references and report failure by returning false; they never throw.

#include <cstdint>
#include <map>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Platform/ImageFileManager.h"

class Layer;

// What a plug-in learns about a file without loading its layers. The eight texts are C-heap copies.
class omImageFileInfo {
public:
    omImageFileInfo();
    ~omImageFileInfo();
    omImageFileInfo(const omImageFileInfo&) = delete;
    omImageFileInfo& operator=(const omImageFileInfo&) = delete;

    // Frees the texts and restores every default; the blend-mode counts keep their entries, so the
    // counts of two reads into one record add up.
    void reset();
    // Replaces one of the eight texts with a copy (null clears it).
    static void setText(char*& field, const char* text);

    char* artist = nullptr;
    char* imageDescription = nullptr;
    char* dateTime = nullptr;
    char* copyright = nullptr;
    char* make = nullptr;
    char* model = nullptr;
    char* documentName = nullptr;
    char* pageName = nullptr;
    double xPosition = 0;
    double yPosition = 0;
    double xResolution = 100;
    double yResolution = 100;
    uint16_t pageNumber[2] = {0, 0};
    int32_t resolutionUnit = 1;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t layerCount = 0;
    int32_t textLayerCount = 0;
    int32_t groupCount = 0;
    bool isAnimation = false;
    uint32_t backgroundColor = 0xFFFFFFFFu;
    bool backgroundVisible = true;
    bool isLayeredDocument = false;
    int32_t formatVersion = 0;
    std::map<int32_t, int32_t> blendModeCounts;
    bool anyLayerLocked = false;
    bool anyLayerPreservesTransparency = false;
    bool anyLayerHidden = false;
    omString::CString writerPlatform;
    omString::CString writerProduct;
    omString::CString writerVersion;
};

// One layer a layered writer stores; a group-begin marker has layer index -1 and no layer.
struct omLayerEntry {
    int32_t stackIndex = -1;
    int32_t layerIndex = -1;
    int32_t depth = 1;
    uint64_t handle = 0;
    Layer* layer = nullptr;
    omString::IString name;  // when not empty it replaces the layer's own name
};
using omLayerList = std::vector<omLayerEntry>;

// Fills the list with the descriptor's layers: in frame mode with frames those of the background
// frame's stack and then of the frame shown at the first export frame, named by position from
// layerNames; otherwise those of layerStack. Each walk is the paint manager's layer iterator with
// group markers. Without an installed paint-manager access the list stays empty.
void collectLayers(const omImageFileDescriptor& descriptor, omLayerList& list);

class omFileIO : public om::ReferenceCount {
public:
    ~omFileIO() override = default;

    virtual bool canRead() = 0;
    virtual bool canWrite() = 0;
    virtual bool isInterchangeFormat() = 0;
    // The base fills width 100, height 100 and one layer.
    virtual bool readInfo(omImageFileDescriptor& descriptor, omImageFileInfo& info);
    // Loads the file's layers into the descriptor's layer stack.
    virtual bool read(omImageFileDescriptor& descriptor) = 0;
    virtual bool write(omImageFileDescriptor& descriptor) = 0;
    virtual bool supportsFrameExport() { return false; }
    virtual int32_t exportFilterCount(const omExportRange& range) { return (void)range, 0; }
    virtual omString::IString exportFilter(const omExportRange& range, int32_t index) {
        (void)range, (void)index;
        return omString::IString();
    }
    virtual bool acceptsExportExtension(const omString::CString& extension, const omExportRange& range) {
        (void)extension, (void)range;
        return false;
    }

    int32_t readFilterCount() const { return int32_t(m_readFilters.size()); }
    omString::IString readFilter(int32_t index) const { return at(m_readFilters, index); }
    int32_t writeFilterCount() const { return int32_t(m_writeFilters.size()); }
    omString::IString writeFilter(int32_t index) const { return at(m_writeFilters, index); }
    int32_t readExtensionCount() const { return int32_t(m_readExtensions.size()); }
    omString::IString readExtension(int32_t index) const { return at(m_readExtensions, index); }
    int32_t writeExtensionCount() const { return int32_t(m_writeExtensions.size()); }
    omString::IString writeExtension(int32_t index) const { return at(m_writeExtensions, index); }
    // Exact comparison with the read extensions.
    bool hasReadExtension(const omString::CString& extension) const;
    // The same over the write extensions, where an entry "*" accepts every extension.
    bool hasWriteExtension(const omString::CString& extension) const;

protected:
    static omString::IString at(const std::vector<omString::IString>& list, int32_t index) {
        return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : omString::IString();
    }

    std::vector<omString::IString> m_readFilters;
    std::vector<omString::IString> m_writeFilters;
    std::vector<omString::IString> m_readExtensions;
    std::vector<omString::IString> m_writeExtensions;
};

class omImageFileIO : public omFileIO {
public:
    virtual bool isDocumentFormat() = 0;
    virtual bool imageSize(const omString::IString& fileName, int32_t fileDescriptor, int32_t& width,
                           int32_t& height) = 0;
    virtual bool readFlattened(omImageFileDescriptor& descriptor) = 0;
    virtual bool isAnimationFormat() { return false; }
    virtual bool verify(omImageFileDescriptor& descriptor) = 0;
};
