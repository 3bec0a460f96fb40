/*
 * Each loader here copies a resource into a locked memory block, decodes that copy, converts the
 * decoded picture into the kind of image its caller wants, and releases block and decoded picture
 * before returning. The loaders differ just in the conversion step. A null at any stage ends the
 * work with a null result, so callers have one failure value to test.
 */
#include "Platform/WinImageResources.h"

#include <cstring>

#include "Image/Base/Image.h"
#include "Platform/WinImage.h"
#include "native/Gdiplus.h"
#include "native/GlobalMemory.h"

using native::Gdiplus::Bitmap;

namespace {

// The decoded picture of a resource copy, null when it does not decode. The block is unlocked and
// freed by the caller.
Bitmap* decode(native::HGLOBAL block) {
    Bitmap* bitmap = omWinBitmapFromGlobal(block);
    // A bitmap object can exist although decoding failed, with the error held in its status.
    // Deleting it here lets the loaders test the pointer alone.
    if (bitmap && bitmap->GetLastStatus() != native::Gdiplus::Ok) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

// Undoes both steps of omWinGlobalFromResource, which hands the block over locked: the lock is
// dropped before the memory is freed.
void release(native::HGLOBAL block) {
    native::GlobalUnlock(block);
    native::GlobalFree(block);
}

}  // namespace

native::HGLOBAL omWinGlobalFromResource(native::HMODULE module, native::LPCWSTR name, native::LPCWSTR type) {
    const native::HRSRC resource = native::FindResource(module, name, type ? type : native::RT_DATA);
    const native::DWORD size = native::SizeofResource(module, resource);
    const void* bytes = native::LoadResource(module, resource);
    if (!resource || size == 0 || !bytes) {
        return nullptr;
    }
    native::HGLOBAL block = native::GlobalAlloc(native::GMEM_MOVEABLE, size);
    void* copy = native::GlobalLock(block);
    if (!copy) {
        native::GlobalFree(block);
        return nullptr;
    }
    std::memcpy(copy, bytes, size);
    return block;
}

Bitmap* omWinBitmapFromResource(native::LPCWSTR name, native::LPCWSTR type, native::HMODULE module) {
    native::HGLOBAL block = omWinGlobalFromResource(module, name, type);
    if (!block) {
        return nullptr;
    }
    Bitmap* result = nullptr;
    if (Bitmap* decoded = decode(block)) {
        const int width = static_cast<int>(decoded->GetWidth()),
                  height = static_cast<int>(decoded->GetHeight());
        result = new Bitmap(width, height, native::Gdiplus::PixelFormat32bppARGB);
        native::Gdiplus::Graphics graphics(result);
        // Width and height are passed in pixels because drawing without them would follow the
        // picture's stored resolution and could enlarge or shrink it.
        if (graphics.DrawImage(decoded, 0, 0, width, height) != native::Gdiplus::Ok) {
            delete result;
            result = nullptr;
        }
        delete decoded;
    }
    release(block);
    return result;
}

native::HBITMAP omWinHBitmapFromResource(native::LPCWSTR name, native::LPCWSTR type, native::HMODULE module) {
    native::HGLOBAL block = omWinGlobalFromResource(module, name, type);
    if (!block) {
        return nullptr;
    }
    native::HBITMAP result = nullptr;
    if (Bitmap* decoded = decode(block)) {
        // The section is a separate object, so the decoded bitmap is needed just for this
        // conversion.
        result = omWinHBitmapFromBitmap(decoded);
        delete decoded;
    }
    release(block);
    return result;
}

om::RefPtr<ilImage> omWinImageFromResource(native::LPCWSTR name, native::LPCWSTR type, native::HMODULE module,
                                           bool allowGrey) {
    native::HGLOBAL block = omWinGlobalFromResource(module, name, type);
    if (!block) {
        return nullptr;
    }
    om::RefPtr<ilImage> image;
    // The last false asks for pixels that are not premultiplied; PNG pictures come out
    // premultiplied all the same.
    if (Bitmap* decoded = decode(block)) {
        // No file name: nothing for the image bridge to open.
        image = omWinImageFromBitmap(decoded, omString::IString(), nullptr, nullptr, false, false, allowGrey);
        delete decoded;
    }
    release(block);
    return image;
}
