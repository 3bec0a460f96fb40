#pragma once
// The flipbook archive ".qsan": a ZIP whose root holds "manifest.xml", "background.tiff" (the layered
// TIFF of the background frame's stack) and one layered TIFF "frame%03d.tiff" per drawn frame.
// omQSAnimFileIO packs and unpacks the archive, writes and reads the manifest and hands each stack to
// the layered TIFF plug-in; the flipbook itself is the descriptor's frame list. TpQSAContentHandler
// reads the manifest.
//
// The archive is outside input: the manifest's sizes are held to the canvas limits, its length and its
// frame elements to the paint manager's frame limit, its member names to plain file names, and members
// are extracted only through the ZIP wrapper's safe extraction (size caps, no links). A refused archive
// fails the read with the reason in errorText() and leaves the frame list empty.
//
// One plug-in object serves every operation, one at a time (reads and writes run on the asynchronous
// worker while the main thread waits).

#include <cstdint>
#include <map>
#include <vector>

#include "FileFormats/Framework/FileIO.h"
#include "XML/SAXContentHandler.h"

class omQSAnimFileIO : public omImageFileIO {
public:
    static constexpr int32_t kFormatVersion = 3;
    // Canvas limits of every document of the program.
    static constexpr int64_t kMaxSide = 30000;
    static constexpr int64_t kMaxArea = 100000000;

    struct FrameRecord {
        uint32_t frameNumber = 0;
        omString::IString file;  // the member name; after extraction the full path
        int32_t layerCount = 0;
        bool extracted = false;
    };

    // The one plug-in, made on first call; the call adds a reference for the caller.
    static omQSAnimFileIO* instance();
    // Registers the plug-in with the image-file manager, second after the layered TIFF (before the
    // manager's first use).
    static void registerPlugin();

    omQSAnimFileIO();

    bool canRead() override { return true; }
    bool canWrite() override { return true; }
    bool isInterchangeFormat() override { return false; }
    bool readInfo(omImageFileDescriptor& descriptor, omImageFileInfo& info) override;
    bool read(omImageFileDescriptor& descriptor) override;
    bool write(omImageFileDescriptor& descriptor) override;
    bool supportsFrameExport() override { return false; }
    int32_t exportFilterCount(const omExportRange&) override { return 0; }
    omString::IString exportFilter(const omExportRange&, int32_t) override { return omString::IString(); }
    bool acceptsExportExtension(const omString::CString&, const omExportRange&) override { return false; }
    bool isDocumentFormat() override { return true; }
    bool imageSize(const omString::IString&, int32_t, int32_t&, int32_t&) override { return true; }
    bool readFlattened(omImageFileDescriptor&) override { return false; }
    bool isAnimationFormat() override { return true; }
    bool verify(omImageFileDescriptor&) override { return true; }

    // ---- the steps of one operation ------------------------------------------------------------
    void reset();
    // The layers to write (save) or to read (load) and the progress share per layer.
    int32_t countLayers(omImageFileDescriptor& descriptor, bool forSave);
    bool writeLayerFiles(omImageFileDescriptor& descriptor);
    bool writeManifest(omImageFileDescriptor& descriptor);
    bool writeArchive(omImageFileDescriptor& descriptor);
    bool readManifest(omImageFileDescriptor& descriptor);
    bool extractMembers(omImageFileDescriptor& descriptor);
    bool readLayerStacks(omImageFileDescriptor& descriptor);
    void removeWorkFiles();
    void discardFrames(omImageFileDescriptor& descriptor);

    // ---- what the content handler passes in ----------------------------------------------------
    void setVersion(int32_t version) { m_version = version; }
    void setSummary(const omImageSizeRecord& size, uint32_t length, uint32_t current, int32_t fps);
    void setBackground(const omString::IString& file, int32_t layerCount);
    // Drops the record when its index exceeds the length known now.
    void addFrameRecord(uint32_t index, const omString::IString& file, int32_t layerCount);

    // ---- state, for the content handler and the tests ------------------------------------------
    int32_t version() const { return m_version; }
    const omImageSizeRecord& size() const { return m_size; }
    uint32_t length() const { return m_length; }
    uint32_t currentFrame() const { return m_current; }
    int32_t framesPerSecond() const { return m_fps; }
    const std::vector<FrameRecord>& frameRecords() const { return m_frames; }
    // Why the last operation failed; empty after a success.
    const omString::IString& errorText() const { return m_error; }
    // Records the first reason of a failure and answers false.
    bool fail(const omString::IString& reason);

    // Whether a manifest "file" value may name a member: a plain file name, with no folder separator,
    // no drive, no control character, and not "." or "..".
    static bool isPlainMemberName(const omString::IString& name);
    // "frame%03d.tiff" of a list position counted from 1.
    static omString::IString frameMemberName(int32_t number);

private:
    omString::IString workPath(const omImageFileDescriptor& descriptor, const omString::IString& name) const;
    bool writeStackFile(omImageFileDescriptor& descriptor, omImageFileIO* tiff, int32_t stack,
                        const omString::IString& path, float share);
    bool extractMember(omImageFileDescriptor& descriptor, omString::IString& file, bool& extracted);
    bool cancelled(const omImageFileDescriptor& descriptor) const;

    omString::IString m_manifestPath;
    omImageSizeRecord m_size;
    uint32_t m_length = 1;
    uint32_t m_current = 1;
    int32_t m_fps = 24;
    int32_t m_version = 1;
    std::map<int32_t, omString::IString> m_paths;  // layer stack -> TIFF written for it
    FrameRecord m_background;
    std::vector<FrameRecord> m_frames;
    float m_share = 0;
    omString::IString m_error;
};

// Reads the manifest into the plug-in. Element and attribute names are compared without regard to
// case; a frame element counts only inside frames. It refuses a manifest with more frame elements than
// the paint manager's frame limit; otherwise it never stops the parse on content.
class TpQSAContentHandler : public omXML::SAXContentHandler {
public:
    explicit TpQSAContentHandler(omQSAnimFileIO* plugin) : m_plugin(plugin) {}

    bool startElement(const omString::IString& uri, const omString::IString& localName,
                      const omString::IString& qName, const omXML::SAXAttributes& attributes) override;
    bool endElement(const omString::IString& uri, const omString::IString& localName,
                    const omString::IString& qName) override;

private:
    omQSAnimFileIO* m_plugin;
    bool m_inSummary = false;
    bool m_inBackground = false;
    bool m_inFrames = false;
    bool m_inFrame = false;
    int64_t m_frameElements = 0;
};
