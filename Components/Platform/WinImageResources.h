#pragma once
// Images stored as resources: the resource manager builds its images and bitmaps with these. Names and
// types are found as native::FindResource finds them (without regard to letter case); a null module
// is the program's own, a null type "DATA". Everything returned belongs to the caller; failures give
// null. The imaging layer must have been acquired (acquireGdiPlus) by the application.

#include "Base/ReferenceCount.h"
#include "native/Resources.h"

class ilImage;
namespace native {
struct GdiObject;
using HBITMAP = GdiObject*;
struct GlobalBlock;
using HGLOBAL = GlobalBlock*;
namespace Gdiplus {
class Bitmap;
}
}  // namespace native

// A new movable block holding a copy of the resource's bytes, returned locked (the caller unlocks and
// frees it); null for a missing or empty resource.
native::HGLOBAL omWinGlobalFromResource(native::HMODULE module, native::LPCWSTR name, native::LPCWSTR type);
// A new 32-bit ARGB bitmap of the decoded resource, independent of the resource's bytes.
native::Gdiplus::Bitmap* omWinBitmapFromResource(native::LPCWSTR name, native::LPCWSTR type,
                                                 native::HMODULE module);
// A 32-bit DIB section of the decoded resource.
native::HBITMAP omWinHBitmapFromResource(native::LPCWSTR name, native::LPCWSTR type, native::HMODULE module);
// The decoded resource as an in-memory image: four channels, or one for a grey picture when allowGrey.
// Resources are never handed to the image bridge.
om::RefPtr<ilImage> omWinImageFromResource(native::LPCWSTR name, native::LPCWSTR type, native::HMODULE module,
                                           bool allowGrey);
