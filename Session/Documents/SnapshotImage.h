#pragma once
// Pictures moving between the program and the desktop: a snapshot image (a packed bitmap another program
// handed over, which becomes a new document or, when the user keeps the current one, goes to the
// clipboard) and the clipboard object that copies an image out and pastes one in for the selection, layer
// and edit commands.
//
// Main thread only; the clipboard is opened and closed within each operation.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Image/Base/Image.h"
#include "native/GlobalMemory.h"

class TpPindleSnapshotImage {
public:
    virtual ~TpPindleSnapshotImage() = default;
    virtual bool putOnClipboard() = 0;
    virtual om::RefPtr<ilImage> image() = 0;
    virtual bool hasImage() = 0;
};

class TpWinPindleSnapshotImage final : public TpPindleSnapshotImage {
public:
    // Takes the block (freed by the destructor unless the clipboard took it).
    TpWinPindleSnapshotImage(int32_t format, native::HGLOBAL data) : m_format(format), m_data(data) {}
    ~TpWinPindleSnapshotImage() override;
    TpWinPindleSnapshotImage(const TpWinPindleSnapshotImage&) = delete;
    TpWinPindleSnapshotImage& operator=(const TpWinPindleSnapshotImage&) = delete;

    bool putOnClipboard() override;
    // A checked packed DIB becomes an image; any other format or a bitmap that fails the check gives none.
    om::RefPtr<ilImage> image() override;
    bool hasImage() override;
    bool ownsData() const { return m_data != nullptr; }

private:
    int32_t m_format;
    native::HGLOBAL m_data;
};

class TpClipboard {
public:
    virtual ~TpClipboard() = default;
    // The region (0, 0, width, height) of the image; true when at least one format was taken.
    virtual bool copyImage(ilImage* image, const int32_t size[2]) = 0;
    virtual om::RefPtr<ilImage> pasteImage() = 0;
    virtual bool hasImage() = 0;
};

class TpWinClipboard final : public TpClipboard {
public:
    static TpWinClipboard& instance();

    // TIFF (keeping transparency), then a bitmap over white; the desktop also gets PNG.
    bool copyImage(ilImage* image, const int32_t size[2]) override;
    // TIFF, then the bitmap (which also carries pictures other programs offer as PNG); the first
    // four-channel image.
    om::RefPtr<ilImage> pasteImage() override;
    bool hasImage() override;

    // The window the clipboard is opened for; the window controller sets its main frame.
    static void setOwnerWindow(native::HWND owner);
};
