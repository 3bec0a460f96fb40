#pragma once
// The process-wide image-file manager: it registers the format plug-ins, turns file names into format
// tags and routes information reads, document reads, flattened reads, size queries, writes and
// post-save checks to the plug-in of the format, with the flat-image plug-in as the fallback.
//
// The document formats live in libraries above this one; each registers the maker of its plug-in in
// its slot before the manager's first use (the layered TIFF through omLayeredTiffIO::registerPlugin).
// A slot without a maker registers nothing.

#include <vector>

#include "Base/ReferenceCount.h"
#include "FileFormats/Framework/FileIO.h"
#include "Platform/ImageFileManager.h"

class omGdiPlusFileIO;

class omWinImageFileManager : public omImageFileManager {
public:
    // The registration slots, in registration order around the flat-image plug-in.
    enum Slot { kLayeredTiff, kAnimation, kPsd, kImageSequence, kSlotCount };
    using PluginMaker = omImageFileIO* (*)();
    static void setPluginMaker(Slot slot, PluginMaker maker);

    omWinImageFileManager();
    ~omWinImageFileManager() override;

    omString::CString formatTag(const omString::IString& fileName) override;
    bool isSizeWithin(const omString::IString& fileName, int32_t fileDescriptor, const omString::CString& tag,
                      int32_t largest, int32_t smallest) override;
    bool canReadFormat(const omString::CString& tag) override;
    bool canWriteFormat(const omString::CString& tag) override;
    bool canWriteDocumentFormat(const omString::CString& tag) override;
    bool layerCount(omImageFileDescriptor& descriptor, int32_t& count) override;
    bool readFlattened(omImageFileDescriptor& descriptor) override;
    bool imageSize(const omString::IString& fileName, int32_t fileDescriptor, int32_t& width,
                   int32_t& height) override;
    bool writeWithGdiPlus(omImageFileDescriptor& descriptor) override;

    bool readImageInfo(omImageFileDescriptor& descriptor, omImageFileInfo& info);
    // Reads the document into the descriptor's layer stack (a flat picture becomes its one layer) and
    // answers an empty canvas-sized image; none on failure or cancellation.
    om::RefPtr<ilImage> read(omImageFileDescriptor& descriptor);
    bool write(omImageFileDescriptor& descriptor);
    bool verify(omImageFileDescriptor& descriptor);
    // The folder's readable image files in natural order, and those after or before a file.
    bool listImageFiles(const omString::IString& folder, std::vector<omString::IString>& list);
    bool listImageFilesAfter(const omString::IString& file, std::vector<omString::IString>& list);
    bool listImageFilesBefore(const omString::IString& file, std::vector<omString::IString>& list);
    omImageFileIO* findPsdPlugin() { return m_slots[kPsd]; }
    omImageFileIO* findLayeredTiffPlugin() { return m_slots[kLayeredTiff]; }
    int32_t pluginCount() const { return int32_t(m_plugins.size()); }
    omImageFileIO* plugin(int32_t index) const;
    omGdiPlusFileIO* gdiPlusPlugin() const { return m_gdiPlus; }

    // The one-shot quality of the next flat write, set by the save-options step.
    bool gdiPlusQualityPending = false;
    int32_t gdiPlusQuality = 0;

private:
    std::vector<om::RefPtr<omImageFileIO>> m_plugins;
    std::vector<om::RefPtr<omImageFileIO>> m_flatPlugins;
    omGdiPlusFileIO* m_gdiPlus = nullptr;
    omImageFileIO* m_slots[kSlotCount] = {};
};

// The manager made on first use (thread-safe), and its installation as omImageFileManager's factory.
omWinImageFileManager* winImageFileManager();
void installImageFileManager();
