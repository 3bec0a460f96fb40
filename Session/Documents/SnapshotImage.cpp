/*
 * Carries pictures between the program and the desktop clipboard. A snapshot holds a block of
 * memory until the clipboard accepts it, and otherwise frees it on destruction. The clipboard
 * object writes an image out as TIFF and as a bitmap, and reads one back in the same order of
 * preference. Each operation that opens the clipboard closes it again before returning, and all of
 * them open it for the one shared owner window.
 */
#include "Session/Documents/SnapshotImage.h"

#include "Image/Memory/KVMemoryImg.h"
#include "PaintOps/ImageBlender.h"
#include "Platform/WinImage.h"
#include "native/Clipboard.h"

namespace {

native::HWND g_owner = nullptr;

}  // namespace

// ---- snapshot ----------------------------------------------------------------------------------------------

TpWinPindleSnapshotImage::~TpWinPindleSnapshotImage() {
    if (m_data != nullptr)
        native::GlobalFree(m_data);
}

// Clears the clipboard and offers the block in its own format. A second call after success returns
// false, because m_data is null by then.
bool TpWinPindleSnapshotImage::putOnClipboard() {
    if (m_data == nullptr || !native::OpenClipboard(g_owner))
        return false;
    native::EmptyClipboard();
    const bool accepted = native::SetClipboardData(native::UINT(m_format), m_data) != nullptr;
    native::CloseClipboard();
    // Ownership moves only on acceptance. After a refusal the pointer stays, so the destructor
    // still frees the block.
    if (accepted)
        m_data = nullptr;  // the clipboard's now
    return accepted;
}

om::RefPtr<ilImage> TpWinPindleSnapshotImage::image() {
    if (!hasImage())
        return om::RefPtr<ilImage>();
    return omWinImageFromDIB(m_data);
}

bool TpWinPindleSnapshotImage::hasImage() {
    return m_data != nullptr && m_format == int32_t(native::CF_DIB);
}

// ---- clipboard ------------------------------------------------------------------------------------------

TpWinClipboard& TpWinClipboard::instance() {
    static TpWinClipboard clipboard;
    return clipboard;
}

void TpWinClipboard::setOwnerWindow(native::HWND owner) {
    g_owner = owner;
}

bool TpWinClipboard::hasImage() {
    return native::IsClipboardFormatAvailable(native::CF_TIFF) || native::IsClipboardFormatAvailable(native::CF_DIB);
}

bool TpWinClipboard::copyImage(ilImage* image, const int32_t size[2]) {
    if (image == nullptr || size[0] <= 0 || size[1] <= 0 || !native::OpenClipboard(g_owner))
        return false;
    native::EmptyClipboard();
    const int32_t width = size[0], height = size[1];
    om::RefPtr<ilImage> copy(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    if (copy->validate() != 0) {
        native::CloseClipboard();
        return false;
    }
    // The copy keeps its alpha for the TIFF, which has to be made before the white fill below
    // reuses the same pixels.
    copy->copyTile(0, 0, 0, width, height, 1, image, 0, 0, 0, nullptr, 1);
    bool accepted = false;
    // An accepted block belongs to the clipboard, so only a refused one is freed here. One
    // accepted format is enough for success.
    if (native::HGLOBAL tiff = omWinClipboardDataFromImage(native::CF_TIFF, copy.get())) {
        if (native::SetClipboardData(native::CF_TIFF, tiff) != nullptr)
            accepted = true;
        else
            native::GlobalFree(tiff);
    }
    // The bitmap form has no transparency: the picture goes over opaque white.
    const uint8_t white[4] = {255, 255, 255, 255};
    copy->fillTile(0, 0, 0, width, height, 1, white, nullptr, nullptr);
    {
        om::RefPtr<ImageBlender> blender(new ImageBlender(copy.get()));
        blender->set_blend_op(1);
        blender->rect_copy(0, 0, width, height, image, 0, 0, nullptr);
    }
    if (native::HGLOBAL dib = omWinClipboardDataFromImage(native::CF_DIB, copy.get())) {
        if (native::SetClipboardData(native::CF_DIB, dib) != nullptr)
            accepted = true;
        else
            native::GlobalFree(dib);
    }
    native::CloseClipboard();
    return accepted;
}

om::RefPtr<ilImage> TpWinClipboard::pasteImage() {
    if (!native::OpenClipboard(g_owner))
        return om::RefPtr<ilImage>();
    om::RefPtr<ilImage> result;
    for (native::UINT format : {native::CF_TIFF, native::CF_DIB}) {
        if (!native::IsClipboardFormatAvailable(format))
            continue;
        native::HGLOBAL block = native::GetClipboardData(format);
        if (block == nullptr)
            continue;
        om::RefPtr<ilImage> image = omWinImageFromClipboardData(format, block);
        if (image != nullptr) {
            image->validate();
            // An image without four channels is passed over, so a three-channel TIFF still leaves
            // the bitmap to be tried.
            if (image->size.c == 4) {
                result = image;
                break;
            }
        }
    }
    native::CloseClipboard();
    return result;
}
