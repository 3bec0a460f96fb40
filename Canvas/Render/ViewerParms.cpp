/*
 * Keeps the DIB's reference count right through copying, replacement and destruction, and converts
 * boxes between the y-up view and the y-down window. Each change of the DIB here goes through
 * setDib, which takes and drops the references. The two conversions undo each other only while
 * windowHeight stays the same.
 */
#include "Canvas/Render/ViewerParms.h"

#include "Platform/WinDIB.h"

TpDisplayPlacement::TpDisplayPlacement() {
    transform.updateCache();
}

ViewerParms::ViewerParms(const ViewerParms& other)
    : window(other.window),
      deviceContext(other.deviceContext),
      redrawPending(other.redrawPending),
      displayImage(other.displayImage),
      windowHeight(other.windowHeight),
      displayPlacement(other.displayPlacement),
      owner(other.owner) {
    // Not in the initialiser list: dib must still be null here, so that setDib takes a reference
    // and releases nothing.
    setDib(other.dib);
}

ViewerParms& ViewerParms::operator=(const ViewerParms& other) {
    if (this != &other) {
        window = other.window;
        deviceContext = other.deviceContext;
        setDib(other.dib);
        redrawPending = other.redrawPending;
        displayImage = other.displayImage;
        windowHeight = other.windowHeight;
        displayPlacement = other.displayPlacement;
        owner = other.owner;
    }
    return *this;
}

ViewerParms::~ViewerParms() {
    setDib(nullptr);
}

void ViewerParms::setDib(omWinDIB* newDib) {
    // Retained before the old one is released, so passing the DIB already held cannot drop its
    // last reference.
    if (newDib != nullptr) {
        newDib->retain();
    }
    omWinDIB* old = dib;
    dib = newDib;
    if (old != nullptr) {
        old->release();
    }
}

void ViewerParms::dibSize(int32_t& width, int32_t& height) const {
    width = dib != nullptr ? dib->width : 0;
    height = dib != nullptr ? dib->height : 0;
}

native::RECT ViewerParms::windowRect(const ilTile& box) const {
    native::RECT r;
    r.left = box.x;
    // With height 100, a box at y 20 that is 40 high gets top 40 and bottom 80.
    r.top = windowHeight - box.y - box.ny;
    r.right = box.x + box.nx;
    r.bottom = windowHeight - box.y;
    return r;
}

ilTile ViewerParms::tileFromRect(const native::RECT& rect) const {
    return ilTile{rect.left, windowHeight - rect.bottom, 0, rect.right - rect.left, rect.bottom - rect.top, 1};
}
