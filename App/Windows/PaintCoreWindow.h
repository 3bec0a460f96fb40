#pragma once
// Small native windows that show pictures without the main canvas. TpWin32DovezUdodWindow owns a layer
// stack of its own in the paint manager, backed by a 32-bit DIB of its client size, and draws it with
// the GDI renderer through the layer-stack view the paint core made for that stack (the image colour
// preview and the simple canvas window are such windows). TpWin32DibWindow only shows a DIB of its
// client size. Main thread only.

#include <cstdint>

#include "App/Windows/Win32Window.h"
#include "native/Gdi.h"
#include "native/Types.h"

class ilImage;
class omWinDIB;
class ViewerParms;

class TpWin32DovezUdodWindow : public TpWin32Window {
public:
    TpWin32DovezUdodWindow(int width, int height);
    ~TpWin32DovezUdodWindow() override;

    // Registers the class once and creates a bordered visible child window of the rectangle. The object
    // is answered even when the window could not be made: the caller checks handle().
    static TpWin32DovezUdodWindow* createDovezUdodWindow(int x, int y, int width, int height, native::HWND parent);

    void onAttached() override;
    int onClose() override;
    void onCreated() override;
    void onPaint() override;

    // A new stack of one empty layer over a new DIB of the client size. Building twice leaves the first
    // stack in the paint manager: build once per window.
    void buildCanvas();
    // Follows the client size (a zero extent counts as 1); the same size keeps the DIB.
    void resizeCanvas();
    void clearCanvas();
    // The current layer at scale 1, copied into the image from the origin over its full size.
    void copyCanvasTo(ilImage* image);
    // The image becomes the current layer, the view scaled so that it fills the window.
    void showImageScaled(ilImage* image);

    int width() const { return m_width; }
    int height() const { return m_height; }
    omWinDIB* dib() const { return m_dib; }
    int32_t layerStack() const { return m_layerStack; }
    int32_t previousLayerStack() const { return m_previousLayerStack; }

protected:
    // The viewer parameters the paint core keeps for the window's stack, or null.
    ViewerParms* stackViewerParms() const;
    void replaceDib(int w, int h);

    int m_width;
    int m_height;
    omWinDIB* m_dib = nullptr;  // one reference held
    int32_t m_layerStack = 0;
    int32_t m_previousLayerStack = 0;
    native::HDC m_deviceContext = nullptr;  // set only by subclasses that draw with OpenGL
    // A window that never built its canvas leaves the paint manager's stacks alone.
    bool m_hasStack = false;
};

class TpWin32DibWindow : public TpWin32Window {
public:
    TpWin32DibWindow() = default;
    ~TpWin32DibWindow() override;

    // As createDovezUdodWindow, with the class "TpWin32DibWindow" and no title.
    static TpWin32DibWindow* createDibWindow(int x, int y, int width, int height, native::HWND parent);

    void onCreated() override;
    void onPaint() override;

    omWinDIB* dib() const { return m_dib; }

private:
    omWinDIB* m_dib = nullptr;  // one reference held
};
