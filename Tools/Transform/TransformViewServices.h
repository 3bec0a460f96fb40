#pragma once
// What the pucks, the pan/zoom tool, the layer transform tool and the crop tool ask of the canvas view, in
// one narrow interface: the program's answers go to the current canvas view controller and its layer-stack
// view; tests install a recording fake. Without a view controller every operation does nothing, the view
// is 0 x 0 at UI scale 1 and the view transform is the identity.
//
// Positions are view pixels with y counted from the bottom.
//
// Main thread only.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Base/Tile.h"
#include "LayerGeometry/Transform2D.h"

class ilImage;

class TpTransformViewServices {
public:
    virtual ~TpTransformViewServices() = default;

    // ---- the view ----
    virtual float uiScaleFactor();
    virtual void viewSize(int32_t& width, int32_t& height);
    virtual Transform2D viewTransform();
    virtual void setViewTransform(const Transform2D& transform);
    // The view controller's listeners hear that the view transform changed.
    virtual void viewTransformChanged();
    virtual void redrawCanvas();
    virtual void invalidateBox(const ilTile& box);
    virtual void updateScrollBars();
    virtual void setCursorId(int32_t id);
    // Whether the mouse cursor shows, and where it is.
    virtual bool isCursorShowing();
    virtual void cursorPosition(int32_t& x, int32_t& y);
    // The application lets the view rotate.
    virtual bool canRotateCanvas();
    // The window title's zoom.
    virtual void setWindowZoom(float zoom);
    // Pending pen input of the view is delivered now.
    virtual void flushPenInput();
    // The document's current layer stack index, -1 without one.
    virtual int32_t currentStackIndex();

    // ---- images and overlays ----
    // A resource image made for the scale, or null.
    virtual om::RefPtr<ilImage> loadImage(const omString::IString& name, float scale);
    virtual void addOverlay(ilImage* image, int32_t x, int32_t y, float opacity);
    virtual void moveOverlay(ilImage* image, int32_t x, int32_t y);
    virtual void setOverlayOpacity(ilImage* image, float opacity);
    virtual void removeOverlay(ilImage* image);

    // ---- the puck on show (one part image, one outline image, one position: the box's lower-left) ----
    virtual void setPuckImage(ilImage* image);
    virtual void setPuckOutlineImage(ilImage* image);
    virtual void setPuckPosition(int32_t x, int32_t y);

    // ---- the read-out label ----
    virtual void showHud(const omString::IString& text);
    virtual void hideHud();

    static TpTransformViewServices& current();
    // Borrowed; null returns to the view controller's answers.
    static void install(TpTransformViewServices* services);
};
