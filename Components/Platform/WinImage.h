#pragma once
// Conversions between the engine's images and the platform's bitmaps and clipboard data.
//
// Engine images (il images) hold 8-bit channels R, G, B, A (or one grey channel) with the bottom row of
// the picture first; platform bitmaps and the clipboard hold B, G, R, A with the top row first. Bitmaps
// are decoded from files, streams and clipboard data; the clipboard carries CF_TIFF and CF_DIB. Every
// returned bitmap, block and image belongs to the caller (a block given to the clipboard then belongs to
// the clipboard). Nothing throws: failures give null. The imaging layer must have been acquired
// (acquireGdiPlus) by the application.
//
// Packed DIBs from outside (the clipboard, other programs) are checked before any field is used; a
// picture the in-process decoders cannot read is handed to the external image bridge when a file name
// says where it lives.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Image/Base/Image.h"
#include "Platform/ImageBridgeHeader.h"
#include "native/Clipboard.h"
#include "native/Gdiplus.h"
#include "native/GlobalMemory.h"

// A new 32-bit ARGB bitmap of the image (null for an image below 1 × 1, or with other than 1 or 4 8-bit
// channels). Written through a premultiplied lock when premultiplied; red and blue are swapped on a copy
// unless the pixels are already in B, G, R, A order. One channel v becomes the four bytes v, v, v, v.
native::Gdiplus::Bitmap* omWinBitmapFromImage(ilImage* image, bool premultiplied, bool alreadyBGRA);

// The bitmap's pixels as an in-memory image (4 channels, or 1 when allowGrey and the picture is grey),
// read premultiplied when asked and always for PNG pictures. formatName receives omWinImageFormatName,
// header the picture's resolution. When the bitmap cannot be read (InvalidParameter, OutOfMemory),
// noFallback is false and fileName is not empty, the image bridge decodes the file instead.
om::RefPtr<ilImage> omWinImageFromBitmap(native::Gdiplus::Bitmap* bitmap, const omString::IString& fileName,
                                         omString::CString* formatName, omImageBridgeHeader* header,
                                         bool noFallback, bool premultiplied, bool allowGrey);

// Decodes the file (premultiplied, never grey), with the bridge as fallback unless noFallback.
om::RefPtr<ilImage> omWinLoadImageFile(const omString::IString& path, omString::CString* formatName,
                                       omImageBridgeHeader* header, bool noFallback);

// A bitmap decoded from the block's bytes (its status tells whether decoding worked); the block stays the
// caller's and the bitmap does not depend on it. Null for a bad handle.
native::Gdiplus::Bitmap* omWinBitmapFromGlobal(native::HGLOBAL block);
// A 32-bit DIB section of the bitmap (premultiplied over transparent black), or null.
native::HBITMAP omWinHBitmapFromBitmap(native::Gdiplus::Bitmap* bitmap);
// A new bitmap of (int)(w × factor + 0.5) × (int)(h × factor + 0.5) pixels, each at least 1, drawn with
// high-quality smoothing; the same bitmap for factor 1. Null when the scaled size is beyond the limits.
native::Gdiplus::Bitmap* omWinScaleBitmap(native::Gdiplus::Bitmap* bitmap, float factor);

// Clipboard data (CF_TIFF or CF_DIB; other formats give null).
native::HGLOBAL omWinClipboardDataFromImage(native::UINT format, ilImage* image);
native::HGLOBAL omWinClipboardDataFromBitmap(native::UINT format, native::Gdiplus::Bitmap* bitmap);
// A packed 24-bit DIB, rows top-down (negative height), stride width × 3 rounded up to 4.
native::HGLOBAL omWinDIBFromBitmap(native::Gdiplus::Bitmap* bitmap);
// A packed 32-bit DIB, rows bottom-up (positive height), the image's pixels as one block in B, G, R, A
// order; one grey channel v becomes v, v, v, v as in omWinBitmapFromImage.
native::HGLOBAL omWinDIBFromImage(ilImage* image);
om::RefPtr<ilImage> omWinImageFromClipboardData(native::UINT format, native::HGLOBAL block);
// The image of a packed DIB; null unless the header passes native::checkPackedDib against the block.
om::RefPtr<ilImage> omWinImageFromDIB(native::HGLOBAL block);

// The index of the first installed encoder whose MIME type is exactly the text, with its class id; -1
// when there is none.
int omWinFindEncoder(const char16_t* mimeType, native::Gdiplus::CLSID* encoder);
// "BMP", "JPEG", "PNG", "GIF" or "TIFF" by the bitmap's decoded format; empty for any other.
omString::CString omWinImageFormatName(native::Gdiplus::Bitmap* bitmap);
