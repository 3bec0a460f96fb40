#pragma once
// What a layer stack's view shares with the window that shows it: the window, its device context and
// software frame buffer (a DIB), the display image the stack composites into, the window height that
// converts between view boxes (y up from the bottom of the client area) and window rectangles (y down
// from the top), and a display placement (a view-scaled image and where it sits in the window).

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Base/Tile.h"
#include "Image/Base/Image.h"
#include "LayerGeometry/Transform2D.h"
#include "native/Gdi.h"
#include "native/Types.h"

class omWinDIB;
class TpWinLayerStackView;

// A display image placed in a window: its position, the region it covers and the view transform it was
// made with.
struct TpDisplayPlacement {
    TpDisplayPlacement();

    om::RefPtr<ilImage> image;
    int32_t x = 0;
    int32_t y = 0;
    ilTile region{0, 0, 0, 0, 0, 1};
    Transform2D transform;
    int32_t valid = 1;
};

class ViewerParms {
public:
    ViewerParms() = default;
    ViewerParms(const ViewerParms& other);
    ViewerParms& operator=(const ViewerParms& other);
    virtual ~ViewerParms();

    virtual void reserved0() {}
    virtual void reserved1() {}
    // The DIB's width and height, 0 and 0 without one.
    virtual void dibSize(int32_t& width, int32_t& height) const;

    // Window rectangle of a view box: left x, top H - y - height, right x + width, bottom H - y.
    native::RECT windowRect(const ilTile& box) const;
    // The view box of a window rectangle (z 0, depth 1).
    ilTile tileFromRect(const native::RECT& rect) const;

    // Replaces the DIB (a reference is taken on the new one).
    void setDib(omWinDIB* dib);

    native::HWND window = nullptr;
    native::HDC deviceContext = nullptr;
    omWinDIB* dib = nullptr;  // one reference held
    uint8_t redrawPending = 0;
    om::RefPtr<ilImage> displayImage;
    int32_t windowHeight = 1;
    TpDisplayPlacement displayPlacement;
    TpWinLayerStackView* owner = nullptr;
};
