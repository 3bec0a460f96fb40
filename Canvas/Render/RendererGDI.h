#pragma once
// The software renderer: composes each frame into the window's DIB (32-bit BGRA, bottom-up, so its rows
// count y up as view boxes do) and blits the frame box to the window.

#include "Base/ReferenceCount.h"
#include "Canvas/Render/Renderer.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintOps/ImageBlender.h"


class TpRendererGDI : public TpRenderer {
public:
    TpRendererGDI() = default;
    ~TpRendererGDI() override;

    void beginFrame(const ilTile& paintBox) override;
    void endFrame() override;
    void drawCanvas(bool refresh, bool direct, bool rotateOnly, TpDisplayPlacement* snapshot) override;
    void drawImage(ilImage* image, const int32_t position[2], float opacity) override;
    void drawPolyline(const float* xy, int32_t count, bool closed, const TpLineStyle& style, bool animate) override;
    void shadeOutside(const ilTile& rect, bool rotateOnly) override;
    void advanceDashes() override;

    bool isFrameOpen() const { return m_frameOpen != 0; }
    const ilTile& frameBox() const { return m_frameBox; }

private:
    void releaseFrame();

    ilTile m_frameBox{0, 0, 0, 0, 0, 1};
    om::RefPtr<ilKVMemoryImg> m_frameImage;
    om::RefPtr<ImageBlender> m_frameBlender;
    int32_t m_frameOpen = 0;
};

// The 20 x 20 checker tile: light grey (204) squares of 10 at the origin and diagonally opposite, white
// in the other two. Made on first use.
ilImage* gdiCheckerTile();
// The GDI dash phase shared with outline drawing into DIBs: 0 .. 11.
float gdiDashPhase();
