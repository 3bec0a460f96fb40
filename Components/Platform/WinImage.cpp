/*
 * Converts pictures between the engine's images, GDI+ bitmaps, packed DIBs and clipboard blocks.
 * Two differences are bridged throughout: the engine keeps the bottom row first with R, G, B, A
 * bytes, while the bitmaps are locked as top-down B, G, R, A rows. Files, TIFF blocks and DIBs are
 * first turned into a bitmap and then share one conversion to an image, which can fall back to the
 * image bridge for named files. Bitmaps and memory blocks are returned as raw pointers and handles
 * that the caller must release, whereas images are reference counted.
 */
#include "Platform/WinImage.h"

#include <cstring>
#include <vector>

#include "Image/Memory/KVMemoryImg.h"
#include "Platform/ImageBridge.h"
#include "native/Constants.h"
#include "native/Gdi.h"
#include "native/Stream.h"

using namespace native;
using namespace native::Gdiplus;

namespace {

// The image as 8-bit pixels in memory, the copy's red and blue swapped when asked: the caller's image
// is never changed. Null unless the image has 1 or 4 8-bit channels in one plane.
om::RefPtr<ilKVMemoryImg> pixelsOf(ilImage* image, bool swap) {
    // Without a swap, an image already in memory is shared rather than copied, so callers may read
    // the result but must not write to it. A swap forces a copy, because it changes the pixels in
    // place.
    om::RefPtr<ilKVMemoryImg> pixels;
    auto* memory = dynamic_cast<ilKVMemoryImg*>(image);
    if (!swap && memory != nullptr) {
        pixels = memory;
    } else {
        pixels = new ilKVMemoryImg(image);
    }
    // The callers compute row offsets as width × channels bytes and know just the 1- and 4-channel
    // layouts, so other data types, depths and channel counts are refused here.
    if (pixels->validate() != 0 || pixels->pixelData == nullptr || pixels->dataType != ilUChar ||
        pixels->size.z != 1 || (pixels->size.c != 1 && pixels->size.c != 4)) {
        return nullptr;
    }
    if (swap) {
        ilKVMemoryImg::swapRedBlue(pixels.get());
    }
    return pixels;
}

// One row of il pixels as B, G, R, A words: grey v gives v, v, v, v.
void writeRow(uint8_t* out, const uint8_t* in, int32_t width, int32_t channels) {
    if (channels == 4) {
        std::memcpy(out, in, static_cast<size_t>(width) * 4);
        return;
    }
    for (int32_t x = 0; x < width; ++x) {
        std::memset(out + 4 * x, in[x], 4);
    }
}

}  // namespace

// Returns a new bitmap that the caller deletes, or null. The premultiplied flag does not change
// the bytes written; it only tells the bitmap which format they are in when they are handed over.
Bitmap* omWinBitmapFromImage(ilImage* image, bool premultiplied, bool alreadyBGRA) {
    if (image == nullptr || image->validate() != 0 || image->getWidth() < 1 || image->getHeight() < 1) {
        return nullptr;
    }
    om::RefPtr<ilKVMemoryImg> pixels = pixelsOf(image, !alreadyBGRA);
    if (!pixels) {
        return nullptr;
    }
    const int32_t width = pixels->size.x, height = pixels->size.y, channels = pixels->size.c;
    auto* bitmap = new Bitmap(width, height, PixelFormat32bppARGB);
    BitmapData data;
    const Rect all{0, 0, width, height};
    // A failed constructor still leaves an object behind, so its status is checked before locking
    // and the object is deleted on either failure.
    if (bitmap->GetLastStatus() != Ok ||
        bitmap->LockBits(&all, ImageLockModeWrite,
                         premultiplied ? PixelFormat32bppPARGB : PixelFormat32bppARGB, &data) != Ok) {
        delete bitmap;
        return nullptr;
    }
    // The image's first row (the bottom of the picture) becomes the bitmap's last.
    const auto* in = static_cast<const uint8_t*>(pixels->pixelData);
    // With a height of 3, image row 0 goes to bitmap row 2 and row 2 to row 0. The offsets are
    // widened to 64 bits before multiplying, so large pictures do not overflow an int.
    for (int32_t j = 0; j < height; ++j) {
        writeRow(static_cast<uint8_t*>(data.Scan0) + static_cast<int64_t>(height - 1 - j) * data.Stride,
                 in + static_cast<int64_t>(j) * width * channels, width, channels);
    }
    bitmap->UnlockBits(&data);
    return bitmap;
}

// Locks the bitmap, copies its pixels into a new memory image and swaps red and blue at the end.
// The status of the first steps is kept rather than returned, because it decides whether the
// bridge is tried. The caller keeps ownership of the bitmap.
om::RefPtr<ilImage> omWinImageFromBitmap(Bitmap* bitmap, const omString::IString& fileName,
                                         omString::CString* formatName, omImageBridgeHeader* header,
                                         bool noFallback, bool premultiplied, bool allowGrey) {
    if (bitmap == nullptr) {
        return nullptr;
    }
    om::RefPtr<ilKVMemoryImg> result;
    const auto width = static_cast<int32_t>(bitmap->GetWidth());
    const auto height = static_cast<int32_t>(bitmap->GetHeight());
    Status outcome = Ok;
    // A bitmap that failed to load arrives here without a size, and its own status then tells
    // whether the fallback applies.
    if (width < 1 || height < 1) {
        outcome = bitmap->GetLastStatus();
    } else {
        GUID raw = ImageFormatUndefined;
        bitmap->GetRawFormat(&raw);
        // PNG sources are read with premultiplied alpha even when the caller did not ask for it.
        const PixelFormat format =
            premultiplied || raw == ImageFormatPNG ? PixelFormat32bppPARGB : PixelFormat32bppARGB;
        // Grey needs both the caller's permission and the bitmap's grey flag; the lock still
        // delivers 4 bytes per pixel, of which one is kept.
        const bool grey = allowGrey && (bitmap->GetFlags() & ImageFlagsColorSpaceGRAY) != 0;
        BitmapData data;
        const Rect all{0, 0, width, height};
        outcome = bitmap->LockBits(&all, ImageLockModeRead, format, &data);
        if (outcome == Ok) {
            const int32_t channels = grey ? 1 : 4;
            result = new ilKVMemoryImg(width, height, 1, channels, ilUChar, ilInterleaved);
            // A failed allocation is reported as OutOfMemory so that it too can reach the bridge.
            // The code goes on to the unlock below instead of returning, since the bitmap is still
            // locked.
            if (result->validate() != 0) {
                result = nullptr;
                outcome = OutOfMemory;
            } else {
                // The bitmap's last row (the bottom of the picture) becomes the image's first.
                auto* out = static_cast<uint8_t*>(result->pixelData);
                for (int32_t j = 0; j < height; ++j) {
                    const auto* in = static_cast<const uint8_t*>(data.Scan0) +
                                     static_cast<int64_t>(height - 1 - j) * data.Stride;
                    uint8_t* row = out + static_cast<int64_t>(j) * width * channels;
                    if (grey) {
                        for (int32_t x = 0; x < width; ++x) {
                            row[x] = in[4 * x];  // the three colour bytes are equal
                        }
                    } else {
                        std::memcpy(row, in, static_cast<size_t>(width) * 4);
                    }
                }
            }
            // Name and resolution are taken as soon as the lock succeeds, even if the image could
            // not be allocated.
            if (formatName != nullptr) {
                *formatName = omWinImageFormatName(bitmap);
            }
            if (header != nullptr) {
                header->reset();
                header->setResolution(bitmap->GetHorizontalResolution(), bitmap->GetVerticalResolution());
            }
            bitmap->UnlockBits(&data);
        }
    }
    // A picture the decoders cannot read goes to the bridge, but only for a real file: resources and
    // clipboard data have no file name, and the bridge is never started on an empty path.
    if (!noFallback && (outcome == InvalidParameter || outcome == OutOfMemory) && !fileName.isEmpty()) {
        if (om::RefPtr<ilSmartImage> bridged = bridgeOpenFromFile(fileName, header)) {
            om::RefPtr<ilKVMemoryImg> copy(
                new ilKVMemoryImg(bridged->getWidth(), bridged->getHeight(), 1, 4, ilUChar, ilInterleaved));
            // The bridged picture counts only when its tile was copied completely (result 0);
            // otherwise the result stays null and the function fails.
            if (copy->copyTile(0, 0, 0, copy->size.x, copy->size.y, 1, bridged.get(), 0, 0, 0, nullptr, 1) ==
                0) {
                result = copy;
            }
        }
    }
    if (!result) {
        return nullptr;
    }
    ilKVMemoryImg::swapRedBlue(result.get());  // B, G, R, A to the engine's R, G, B, A
    return result;
}

// The bitmap's status is not tested here: a file that cannot be decoded is passed on with its
// path, which lets the conversion try the bridge unless noFallback is set. Pixels are requested
// premultiplied and grey pictures still get 4 channels.
om::RefPtr<ilImage> omWinLoadImageFile(const omString::IString& path, omString::CString* formatName,
                                       omImageBridgeHeader* header, bool noFallback) {
    Bitmap bitmap(path.c_str());
    return omWinImageFromBitmap(&bitmap, path, formatName, header, noFallback, true, false);
}

// The caller deletes the bitmap and keeps the block. Decoding errors are not reported as null;
// they show in the bitmap's status, which the conversion to an image examines.
Bitmap* omWinBitmapFromGlobal(HGLOBAL block) {
    if (GlobalLock(block) == nullptr && GlobalSize(block) == 0) {
        return nullptr;
    }
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // Passing false keeps the stream from freeing the block when it is released, as the block
    // belongs to the caller.
    if (FAILED(CreateStreamOnHGlobal(block, false, &stream))) {
        return nullptr;
    }
    auto* bitmap = new Bitmap(stream);
    stream->Release();
    return bitmap;
}

HBITMAP omWinHBitmapFromBitmap(Bitmap* bitmap) {
    HBITMAP handle = nullptr;
    if (bitmap == nullptr || bitmap->GetHBITMAP(0, &handle) != Ok) {
        return nullptr;
    }
    return handle;
}

// Factor 1 returns the very same pointer, so a caller must compare the two before deleting both.
// Otherwise the result is a new bitmap and the source is left as it was; null means that scaling
// failed.
Bitmap* omWinScaleBitmap(Bitmap* bitmap, float factor) {
    if (bitmap == nullptr || factor == 1.0f) {
        return bitmap;
    }
    // Adding 0.5 makes the later truncation round to the nearest pixel: 101 × 0.5 + 0.5 = 51 stays
    // 51, and 5 × 0.25 + 0.5 = 1.75 becomes 1.
    const double w = static_cast<double>(bitmap->GetWidth()) * factor + 0.5;
    const double h = static_cast<double>(bitmap->GetHeight()) * factor + 0.5;
    // Written as negated comparisons so that a NaN factor is refused as well. It has to precede
    // the casts to int, which are undefined for values out of range.
    if (!(w < kMaxBitmapSide + 1) || !(h < kMaxBitmapSide + 1)) {
        return nullptr;
    }
    // Tiny, zero or negative factors still give a side of at least 1 pixel.
    auto* scaled =
        new Bitmap(std::max(1, static_cast<int>(w)), std::max(1, static_cast<int>(h)), PixelFormat32bppARGB);
    if (scaled->GetLastStatus() != Ok) {
        delete scaled;
        return nullptr;
    }
    Graphics graphics(scaled);
    graphics.SetSmoothingMode(SmoothingModeHighQuality);
    graphics.DrawImage(bitmap, 0, 0, static_cast<int>(scaled->GetWidth()),
                       static_cast<int>(scaled->GetHeight()));
    return scaled;
}

// TIFF goes through a temporary bitmap, deleted here once encoded, while a DIB is built straight
// from the pixels. Other formats give null, and the returned block is the caller's.
HGLOBAL omWinClipboardDataFromImage(UINT format, ilImage* image) {
    if (format == CF_TIFF) {
        Bitmap* bitmap = omWinBitmapFromImage(image, false, false);
        if (bitmap == nullptr) {
            return nullptr;
        }
        HGLOBAL data = omWinClipboardDataFromBitmap(CF_TIFF, bitmap);
        delete bitmap;
        return data;
    }
    return format == CF_DIB ? omWinDIBFromImage(image) : nullptr;
}

HGLOBAL omWinClipboardDataFromBitmap(UINT format, Bitmap* bitmap) {
    if (bitmap == nullptr) {
        return nullptr;
    }
    if (format == CF_DIB) {
        return omWinDIBFromBitmap(bitmap);
    }
    if (format != CF_TIFF) {
        return nullptr;
    }
    CLSID encoder;
    if (omWinFindEncoder(u"image/tiff", &encoder) < 0) {
        return nullptr;
    }
    IStream* stream = nullptr;
    // With no block given, the stream allocates its own, and false makes that block outlive the
    // stream. Its handle must be fetched before the release, and from then on it has to be freed
    // here or handed to the caller.
    if (FAILED(CreateStreamOnHGlobal(nullptr, false, &stream))) {
        return nullptr;
    }
    HGLOBAL block = stream->block();
    const bool saved = bitmap->Save(stream, &encoder, nullptr) == Ok;
    stream->Release();
    if (!saved) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

HGLOBAL omWinDIBFromBitmap(Bitmap* bitmap) {
    if (bitmap == nullptr || bitmap->GetWidth() < 1 || bitmap->GetHeight() < 1) {
        return nullptr;
    }
    const auto width = static_cast<int32_t>(bitmap->GetWidth());
    const auto height = static_cast<int32_t>(bitmap->GetHeight());
    // DIB rows are padded to multiples of 4 bytes: a width of 5 needs 15 bytes and gets (15 + 3) /
    // 4 × 4 = 16.
    const int64_t stride = (int64_t{width} * 3 + 3) / 4 * 4;
    // GHND zero-fills the block, so row padding that the bitmap does not write holds no stray
    // memory.
    HGLOBAL block = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + static_cast<uint64_t>(stride) * height);
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    if (bytes == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    // The bitmap writes its rows, top-down, straight behind the header.
    BitmapData data;
    data.Stride = static_cast<int>(stride);
    data.Scan0 = bytes + sizeof(BITMAPINFOHEADER);
    const Rect all{0, 0, width, height};
    // The user-buffer flag makes the lock write into the Scan0 and Stride set above, which saves a
    // second copy of the pixels.
    if (bitmap->LockBits(&all, ImageLockModeRead | ImageLockModeUserInputBuf, PixelFormat24bppRGB, &data) !=
        Ok) {
        GlobalUnlock(block);
        GlobalFree(block);
        return nullptr;
    }
    bitmap->UnlockBits(&data);
    // The negative height marks the rows as top-down, matching the order in which the lock wrote
    // them.
    const BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(bytes, &header, sizeof header);
    GlobalUnlock(block);
    return block;
}

// Builds a 32-bit DIB from a swapped copy, so the caller's image keeps its channel order. Rows of
// 4-byte pixels need no padding, and since header and pixels fill the whole block it is allocated
// without zeroing.
HGLOBAL omWinDIBFromImage(ilImage* image) {
    om::RefPtr<ilKVMemoryImg> pixels = image != nullptr ? pixelsOf(image, true) : nullptr;
    if (!pixels) {
        return nullptr;
    }
    const int32_t width = pixels->size.x, height = pixels->size.y, channels = pixels->size.c;
    // Widening the first factor makes the whole product 64-bit: 40000 × 40000 × 4 is 6.4 billion
    // bytes, beyond 32 bits.
    const uint64_t pixelBytes = static_cast<uint64_t>(width) * height * 4;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + pixelBytes);
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    if (bytes == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    const BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(bytes, &header, sizeof header);
    // Positive height: bottom-up rows, the engine's own row order, so the pixels go as one block.
    const auto* in = static_cast<const uint8_t*>(pixels->pixelData);
    if (channels == 4) {
        std::memcpy(bytes + sizeof header, in, pixelBytes);
    } else {
        for (int32_t j = 0; j < height; ++j) {
            writeRow(bytes + sizeof header + static_cast<uint64_t>(j) * width * 4,
                     in + static_cast<int64_t>(j) * width, width, 1);
        }
    }
    GlobalUnlock(block);
    return block;
}

om::RefPtr<ilImage> omWinImageFromClipboardData(UINT format, HGLOBAL block) {
    if (format == CF_TIFF) {
        Bitmap* bitmap = omWinBitmapFromGlobal(block);
        if (bitmap == nullptr) {
            return nullptr;
        }
        // The empty file name keeps the bridge out of play although noFallback is false. The image
        // has its own pixels, so the bitmap can be deleted right after.
        om::RefPtr<ilImage> image =
            omWinImageFromBitmap(bitmap, omString::IString(), nullptr, nullptr, false, false, false);
        delete bitmap;
        return image;
    }
    return format == CF_DIB ? omWinImageFromDIB(block) : nullptr;
}

om::RefPtr<ilImage> omWinImageFromDIB(HGLOBAL block) {
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
    PackedDibLayout layout;
    // The layout check against the block's real size must come first, because the table size and
    // pixel offset used below are taken from it.
    if (bytes == nullptr || !checkPackedDib(bytes, GlobalSize(block), &layout)) {
        GlobalUnlock(block);
        return nullptr;
    }
    // The checked header (colours used filled in) with the block's colour table or masks.
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + layout.tableBytes + sizeof(RGBQUAD));
    std::memcpy(info.data(), &layout.header, sizeof(BITMAPINFOHEADER));
    std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), bytes + sizeof(BITMAPINFOHEADER), layout.tableBytes);
    Bitmap bitmap(reinterpret_cast<const BITMAPINFO*>(info.data()), bytes + layout.pixelOffset);
    // The conversion runs while the block is still locked, because the bitmap was given a pointer
    // to the pixels inside it.
    om::RefPtr<ilImage> image =
        omWinImageFromBitmap(&bitmap, omString::IString(), nullptr, nullptr, false, false, false);
    GlobalUnlock(block);
    return image;
}

// Returns the position in the encoder list, or -1 when the list cannot be had or has no such type;
// encoder is then left unset, so callers must test the result before using it. A null encoder asks
// for the position alone.
int omWinFindEncoder(const char16_t* mimeType, CLSID* encoder) {
    std::vector<ImageCodecInfo> encoders;
    if (mimeType == nullptr || GetImageEncoders(&encoders) != Ok) {
        return -1;
    }
    for (size_t i = 0; i < encoders.size(); ++i) {
        if (encoders[i].MimeType == mimeType) {
            if (encoder != nullptr) {
                *encoder = encoders[i].Clsid;
            }
            return static_cast<int>(i);
        }
    }
    return -1;
}

// An empty name stands for a null bitmap, a failed query and a format outside the table alike.
omString::CString omWinImageFormatName(Bitmap* bitmap) {
    GUID raw;
    if (bitmap == nullptr || bitmap->GetRawFormat(&raw) != Ok) {
        return {};
    }
    static const struct {
        GUID format;
        const char* name;
    } kNames[] = {{ImageFormatBMP, "BMP"},
                  {ImageFormatJPEG, "JPEG"},
                  {ImageFormatPNG, "PNG"},
                  {ImageFormatGIF, "GIF"},
                  {ImageFormatTIFF, "TIFF"}};
    for (const auto& entry : kNames) {
        if (raw == entry.format) {
            return entry.name;
        }
    }
    return {};
}
