#pragma once
// The clipboard's picture formats over the desktop clipboard: CF_DIB travels as "image/bmp" (the packed
// DIB with the 14-byte BMP file header added on the way out and removed on the way in), CF_TIFF as
// "image/tiff". A picture another program offers only in another image format is handed out as CF_DIB
// too, as the platform's clipboard synthesises DIBs; what this program puts there is also offered as
// "image/png", the one picture format most desktop programs read. Needs the GUI application; main
// thread only.

#include "native/GlobalMemory.h"
#include "native/Types.h"

namespace native {

inline constexpr UINT CF_TIFF = 6;
inline constexpr UINT CF_DIB = 8;

bool OpenClipboard(HWND owner);
bool CloseClipboard();
// Clears the clipboard and makes this program its owner.
bool EmptyClipboard();
// Puts the block on the clipboard under the format; the clipboard then owns the block (freed here).
// Null when the format is not handled or the block is not a valid packed DIB: the caller keeps it.
HGLOBAL SetClipboardData(UINT format, HGLOBAL block);
// The data of the format, or null; the block belongs to the clipboard and lives until it is closed.
// Packed DIBs from outside are checked (checkPackedDib) before they are handed out.
HGLOBAL GetClipboardData(UINT format);
bool IsClipboardFormatAvailable(UINT format);

}  // namespace native
