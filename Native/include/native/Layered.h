#pragma once
// Layered top-level windows (WS_EX_LAYERED at creation): their host is translucent, so what the
// window paints keeps its alpha. A window presents either by UpdateLayeredWindow (per-pixel alpha) or
// by ordinary painting under SetLayeredWindowAttributes (a colour key, whose exact matches become
// fully transparent, and a constant alpha). Without a compositor (a bare X server) the alpha is kept in
// the host's image but the screen shows it opaque. Main thread only.

#include "native/Gdi.h"
#include "native/Types.h"

namespace native {

struct SIZE {
    LONG cx = 0, cy = 0;
};

struct BLENDFUNCTION {
    BYTE BlendOp = 0;              // AC_SRC_OVER
    BYTE BlendFlags = 0;
    BYTE SourceConstantAlpha = 255;
    BYTE AlphaFormat = 0;          // AC_SRC_ALPHA: the source is premultiplied ARGB
};

// Repaints the window: RDW_INVALIDATE marks the rectangle (the whole client area when null) and the
// client areas of its children with RDW_ALLCHILDREN; RDW_UPDATENOW paints what is invalid before it
// returns. False for a handle that is no live window of the calling thread.
bool RedrawWindow(HWND window, const RECT* rect, void* region, UINT flags);

// The colour key (LWA_COLORKEY) and constant alpha (LWA_ALPHA) of a layered window's painting from now
// on; the window is repainted. False for a window without WS_EX_LAYERED.
bool SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags);
bool GetLayeredWindowAttributes(HWND window, COLORREF* key, BYTE* alpha, DWORD* flags);

// Presents the bitmap selected into source (from sourcePoint, of size) as the layered window's
// picture, at position (screen) when given, with the blend's constant alpha; called from the
// window's WM_PAINT it draws at once, otherwise the window is invalidated and presents at its next
// paint. Only ULW_ALPHA is understood. False for a window without WS_EX_LAYERED or without a source
// bitmap.
bool UpdateLayeredWindow(HWND window, HDC dest, const POINT* position, const SIZE* size, HDC source,
                         const POINT* sourcePoint, COLORREF key, const BLENDFUNCTION* blend, DWORD flags);

// A child window that only holds child controls over its parent: its host paints nothing of its own,
// so the parent shows through, and it is shaped to the union of its children's rectangles, so that
// elsewhere the parent gets the input. Call again whenever a child is made, moved or sized.
bool shapeToChildren(HWND window);

}  // namespace native
