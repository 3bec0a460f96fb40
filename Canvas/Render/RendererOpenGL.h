#pragma once
// The OpenGL renderer: draws through the fixed-function pipeline into the window's GL context, keeping
// the canvas in the process-wide 512 x 512 tile textures. Expects the shared context current on the
// window's surface and an orthographic projection of the client area in pixels.

#include "Canvas/Render/Renderer.h"


class TpRendererOpenGL : public TpRenderer {
public:
    TpRendererOpenGL();
    ~TpRendererOpenGL() override;

    void attachDocument(ViewerParms* parms, TpRendererDocument* document) override;
    void attachLayerStack(ViewerParms* parms, int32_t stackIndex) override;
    void beginFrame(const ilTile& paintBox) override;
    void endFrame() override;
    void drawCanvas(bool refresh, bool direct, bool rotateOnly, TpDisplayPlacement* snapshot) override;
    void drawImage(ilImage* image, const int32_t position[2], float opacity) override;
    void drawPolyline(const float* xy, int32_t count, bool closed, const TpLineStyle& style, bool animate) override;
    void shadeOutside(const ilTile& rect, bool rotateOnly) override;
    void advanceDashes() override;
    void drawFrameRate(float fps) override;

    virtual void initContext();
    // The box of the whole drawing surface.
    virtual ilTile viewportBox() = 0;
    virtual ilTile placementBox();
    virtual uint32_t pixelFormat();
    virtual uint32_t pixelType();

    const ilTile& frameBox() const { return m_frameBox; }

protected:
    // Pixel rectangles may start left of or below the window: the raster position is moved there by a
    // zero-size bitmap draw.
    static void setRasterPosition(int32_t x, int32_t y);
    static void setViewMatrix(const Transform2D& transform, bool rotateOnly, float offsetX, float offsetY);
    void drawPixels(int32_t x, int32_t y, int32_t width, int32_t height, ilImage* image, int32_t skipX,
                    int32_t skipY);

    ilTile m_frameBox{0, 0, 0, 0, 0, 1};
};

class TpWinRendererOpenGL : public TpRendererOpenGL {
public:
    explicit TpWinRendererOpenGL(bool fastSwap);
    ~TpWinRendererOpenGL() override;

    // Presents: swaps the buffers with fast swap, else copies the frame box from the back to the front
    // buffer.
    void endFrame() override;
    // The client rectangle of the window (x left, y top, width, height); without a window, the surface the
    // context is current on.
    ilTile viewportBox() override;
    ilTile placementBox() override;

    bool fastSwap() const { return m_fastSwap; }

private:
    void copyBackToFront(const ilTile& box);

    bool m_fastSwap;
};
