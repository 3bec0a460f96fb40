#pragma once
// Video and animated-GIF export of a flipbook: the animation-file manager, a registry of its own beside
// the image-file manager, routes an export by the target's extension to an animation plug-in, which
// walks the frame range (Flipbook/FrameWalk.h), scales each picture to the output size, composes it over
// white and hands it to an exporter (Flipbook/AnimationExporter.h): one addFrame for a new picture, one
// repeatFrame for a held one.
//
// The manager, its plug-in and both exporters are process-wide objects with the state of one export:
// exports run one at a time on the asynchronous worker.

#include <cstdint>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "FileFormats/Framework/FileIO.h"

class omAnimationExporter;

class omAnimationFileIO : public omFileIO {
public:
    enum ExporterKind : int32_t { kVideoExporter = 0, kAnimatedImageExporter = 1, kNoExporter = 2 };

    bool canRead() override { return false; }
    bool canWrite() override { return false; }
    bool isInterchangeFormat() override { return false; }
    bool read(omImageFileDescriptor&) override { return false; }
    bool write(omImageFileDescriptor& descriptor) override;
    bool supportsFrameExport() override { return true; }

    // The exporter of an extension (".wmv", ".mp4", ".gif").
    virtual void selectExporter(const omString::CString& extension) = 0;
    int32_t exporterKind() const { return m_exporterKind; }

protected:
    // The exporter of the selected kind; null for none.
    virtual omAnimationExporter* exporter();

    int32_t m_exporterKind = kVideoExporter;
};

// The platform's plug-in: WMV video (export kind 3), MP4 video (4) and animated GIF (5).
class omWinAnimationFileIO : public omAnimationFileIO {
public:
    int32_t exportFilterCount(const omExportRange& range) override;
    omString::IString exportFilter(const omExportRange& range, int32_t index) override;
    bool acceptsExportExtension(const omString::CString& extension, const omExportRange& range) override;
    void selectExporter(const omString::CString& extension) override;
};

class omAnimationFileManager {
public:
    virtual ~omAnimationFileManager() = default;

    // "MOV", "WMV" or "MP4" for those extensions in any letter case; empty for any other.
    virtual omString::CString formatTag(const omString::IString& fileName);
    // Whether a plug-in that can read (write) lists "." and the extension in lower case ("*" matches
    // every extension for writing).
    virtual bool canReadExtension(const omString::CString& extension);
    virtual bool canWriteExtension(const omString::CString& extension);
    // Exports the descriptor's frame range through the plug-in that takes its extension.
    virtual bool write(omImageFileDescriptor& descriptor);
    // "." and the descriptor's format tag in lower case; ".wmv" for no tag.
    virtual omString::CString exportExtension(const omImageFileDescriptor& descriptor) = 0;
    omString::CString formatTagForPath(const omString::IString& path) { return formatTag(path); }

    int32_t pluginCount() const { return int32_t(m_plugins.size()); }
    omAnimationFileIO* pluginAt(int32_t index) const;

    // The process-wide manager (the platform's), made on first use and kept until exit.
    static omAnimationFileManager* createInstance();

protected:
    void registerPlugin(omAnimationFileIO* plugin);

    std::vector<om::RefPtr<omAnimationFileIO>> m_plugins;
};

class omWinAnimationFileManager : public omAnimationFileManager {
public:
    omWinAnimationFileManager();
    omString::CString exportExtension(const omImageFileDescriptor& descriptor) override;
};

// The manager that createInstance made; null before.
omAnimationFileManager* animationFileManager();
