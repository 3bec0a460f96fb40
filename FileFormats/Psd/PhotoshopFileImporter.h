#pragma once
// omPhotoshopFileImporter: a parsed PSD document (a .psd or .qsp file, or the Photoshop layer data of a
// TIFF) becomes the layers, groups and properties of the descriptor's layer stack, replacing what the
// stack held; and the two lighter reads, the image size and the flattened (merged) image.
//
// Only 8-bit documents are imported. Channels 0, 1 and 2 are red, green and blue, -1 transparency; other
// channels (user masks) are dropped, and so is everything the layer stack cannot hold. Colours are
// premultiplied by alpha as the layer images are built, unless switched off (qsp files keep them so).

#include <cstdint>
#include <string>
#include <vector>

#include "Base/String.h"
#include "Platform/ImageFileManager.h"

namespace hlvn::libPSD {
class PSDFile;
}

class omPhotoshopFileImporter {
public:
    // Width, height, bytes per sample and the channel count of the built layers (4; 0 without any).
    struct Result {
        int32_t width = 0;
        int32_t height = 0;
        int32_t bytesPerSample = 0;
        int32_t channels = 0;
    };

    omPhotoshopFileImporter();
    ~omPhotoshopFileImporter();
    omPhotoshopFileImporter(const omPhotoshopFileImporter&) = delete;
    omPhotoshopFileImporter& operator=(const omPhotoshopFileImporter&) = delete;

    // Opens the file (through the descriptor's file descriptor when it has one), imports it and stores
    // the result in the descriptor's canvasSize; true when width and height are above 0.
    bool importFile(omImageFileDescriptor& descriptor, const char* path);
    // The document into the descriptor's layerStack (with its info and progress when given).
    Result importDocument(hlvn::libPSD::PSDFile* psd, omImageFileDescriptor& descriptor);
    // Columns and rows; 0 and 0 when the file cannot be opened.
    static void readImageSize(int32_t fileDescriptor, const char* path, int32_t& width, int32_t& height);
    // The merged image as the descriptor's image (opaque, bottom row first).
    bool readComposite(omImageFileDescriptor& descriptor, const char* path);
    void setPremultiply(bool premultiply) { m_premultiply = premultiply; }
    // The layer blend mode of a library blend number.
    static int32_t blendModeFromPsd(int32_t number);
    // Why the last import or read failed ("" after a success).
    const char* failureText() const { return m_failure.c_str(); }
    // The user's explanation of a refusal that names a damaged layer ("" when the refusal had no such cause).
    const std::string& damagedLayerText() const { return m_damage; }
    // The same explanation for a file cut inside a layer's pixel data, from the records read before the
    // cut ("" when the file is not cut so).
    static std::string truncatedLayerText(hlvn::libPSD::PSDFile* psd);

private:
    // One layer record, or the merged image of a file without layer records.
    struct Item {
        int32_t channelCount = 0;
        omString::IString name;
        float opacity = 1;
        int32_t recordIndex = -1;  // -1: the merged image
        uint32_t sectionType = 0;  // 0 layer, 1 open group, 2 closed group, 3 bounding section divider
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        int32_t blend = 0;
        int32_t width = 0, height = 0;
    };

    Result fail(std::string reason) {
        m_failure = std::move(reason);
        return Result{};
    }
    // Refuses the file for a layer whose pixel data cannot be read whole.
    Result failDamaged(const omString::IString& layerName, const char* what);

    std::vector<Item> m_items;
    int32_t m_layerCount = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_premultiply = true;
    std::string m_failure;
    std::string m_damage;
};
