#pragma once
// A canvas renderer puts one frame of the canvas into its window: the composited stack, the checkerboard
// behind transparent pixels, the grey surround, the outlines and overlay images the layer-stack view hands
// it, and with "QSP_FPS" set the frame rate. Coordinates are window pixels from the bottom-left corner of
// the client area (y up). The layer-stack view calls, for one frame: beginFrame, drawCanvas, any number
// of shadeOutside, drawPolyline and drawImage, then endFrame; advanceDashes between frames. Main thread
// only; nothing reports errors (a missing source, DIB or image makes the step do nothing).

#include <cstdint>
#include <memory>

#include "Base/Stopwatch.h"
#include "Base/Tile.h"
#include "Canvas/Render/RendererSource.h"

class ilImage;
class ViewerParms;
struct TpDisplayPlacement;

// The style of a polyline: kind 0 solid, 1 dashed, 2 animated dashed; width in pixels (the GDI renderer
// draws 1 pixel wide); colour R, G, B, A (the OpenGL renderer ignores A).
struct TpLineStyle {
    int32_t kind = 0;
    float width = 1.0f;
    uint8_t color[4] = {0, 0, 0, 255};
};

class TpRenderer {
public:
    TpRenderer() = default;
    TpRenderer(const TpRenderer&) = delete;
    TpRenderer& operator=(const TpRenderer&) = delete;

    // Called once after construction: stores the parameters and makes the source.
    virtual void attachDocument(ViewerParms* parms, TpRendererDocument* document);
    virtual void attachLayerStack(ViewerParms* parms, int32_t stackIndex);
    // Replaces the source by one over the document.
    virtual void setDocument(TpRendererDocument* document);
    virtual void beginFrame(const ilTile& paintBox);
    virtual void endFrame();
    // -1 without a source.
    virtual int32_t sourceStackIndex();
    // refresh: bring the canvas up to date from the composite; direct: draw the composite as pixels
    // instead of tiles; rotateOnly: the composite is a view-scaled image that only needs rotating;
    // snapshot: the placement the canvas window holds while its view controller moves the view.
    virtual void drawCanvas(bool refresh, bool direct, bool rotateOnly, TpDisplayPlacement* snapshot) = 0;
    // Overlay pixels arrive with their opacity applied; opacity is not used.
    virtual void drawImage(ilImage* image, const int32_t position[2], float opacity) = 0;
    virtual void drawPolyline(const float* xy, int32_t count, bool closed, const TpLineStyle& style,
                              bool animate) = 0;
    // Darkens the canvas outside rect.
    virtual void shadeOutside(const ilTile& rect, bool rotateOnly) = 0;
    virtual void advanceDashes() = 0;
    virtual ~TpRenderer();
    virtual void drawFrameRate(float fps);

    TpRendererSource* source() const { return m_source.get(); }
    ViewerParms* viewerParms() const { return m_viewerParms; }
    float framesPerSecond() const { return m_framesPerSecond; }

protected:
    // Counts frames and once a second computes frames per second.
    void measureFrameRate();

    ViewerParms* m_viewerParms = nullptr;
    std::unique_ptr<TpRendererSource> m_source;
    omStopwatch m_frameRateStopwatch;
    double m_lastMeasurement = 0;
    int32_t m_frameCount = 0;
    float m_framesPerSecond = 0;
};

class TpRendererFactory {
public:
    virtual TpRenderer* createRenderer() = 0;
    virtual ~TpRendererFactory() = default;
};

class TpWinRendererFactory : public TpRendererFactory {
public:
    static TpWinRendererFactory& instance();
    // The OpenGL renderer when the application exists and its OpenGL test passes (with the boolean
    // preference "Enable Fast Swap Buffers", default on), otherwise the GDI renderer. The caller owns the
    // result.
    TpRenderer* createRenderer() override;
    virtual TpRenderer* createGDIRenderer();
};

// The four line-stipple patterns of the OpenGL renderer: the animated pair (rotated by advanceDashes)
// and the static pair.
struct TpStipplePatterns {
    uint16_t animated[2] = {0xF0F0, 0x0F0F};
    uint16_t fixed[2] = {0xF0F0, 0x0F0F};
};
TpStipplePatterns& rendererStipplePatterns();
