// The renderer base: sources, the frame bracket and the frame-rate measurement; the factory.
#include "Canvas/Render/Renderer.h"

#include <cstdlib>

#include "Session/Application/Application.h"

#include "Canvas/Render/RendererGDI.h"
#include "Canvas/Render/RendererOpenGL.h"
#include "XML/UserPreferences.h"

// Keeps what every renderer shares: the viewer parameters, which are borrowed, and the one source,
// which is owned and replaced whole when something is attached. A frame's begin and end are passed
// to the source as an update bracket, and the end may also count and show the frame rate. The
// factory picks the concrete renderer, which must be attached before it has anything to draw.
void TpRenderer::attachDocument(ViewerParms* parms, TpRendererDocument* document) {
    m_viewerParms = parms;
    m_source = std::make_unique<TpRendererSourceDoc>(document);
}

void TpRenderer::attachLayerStack(ViewerParms* parms, int32_t stackIndex) {
    m_viewerParms = parms;
    m_source = std::make_unique<TpRendererSourceLayerStack>(stackIndex);
}

void TpRenderer::setDocument(TpRendererDocument* document) {
    m_source = std::make_unique<TpRendererSourceDoc>(document);
}

void TpRenderer::beginFrame(const ilTile& paintBox) {
    (void)paintBox;
    if (m_source) {
        m_source->beginUpdate();
    }
}

// "QSP_FPS" is looked up every frame so that it can be switched on in a running session.
void TpRenderer::endFrame() {
    if (m_source) {
        m_source->endUpdate();
    }
    if (std::getenv("QSP_FPS") != nullptr) {
        measureFrameRate();
        drawFrameRate(m_framesPerSecond);
    }
}

int32_t TpRenderer::sourceStackIndex() {
    return m_source ? m_source->stackIndex() : -1;
}

TpRenderer::~TpRenderer() = default;

// Does nothing here, so a renderer that doesn't override it measures the rate without showing it.
void TpRenderer::drawFrameRate(float fps) {
    (void)fps;
}

// The first call only starts the clock and isn't counted. Later calls count until at least a
// second has passed: 30 frames in 1.2 s give 25.
void TpRenderer::measureFrameRate() {
    if (!m_frameRateStopwatch.isRunning()) {
        m_frameRateStopwatch.start();
        m_lastMeasurement = m_frameRateStopwatch.elapsed();
        m_framesPerSecond = 0;
        return;
    }
    ++m_frameCount;
    const double now = m_frameRateStopwatch.elapsed();
    const double elapsed = now - m_lastMeasurement;
    if (elapsed >= 1.0) {
        m_framesPerSecond = float(double(m_frameCount) / elapsed);
        m_frameCount = 0;
        m_lastMeasurement = now;
    }
}

// ---- the factory ------------------------------------------------------------------------------------------

TpWinRendererFactory& TpWinRendererFactory::instance() {
    static TpWinRendererFactory factory;
    return factory;
}

TpRenderer* TpWinRendererFactory::createRenderer() {
    if (TpApplication::exists() && TpApplication::instance()->isOpenGLCanvasUsable()) {
        // Registered once, on the first OpenGL renderer; each later one reads the value through
        // this reference.
        static bool& fastSwap = omUserPreference::registerBool(u"Enable Fast Swap Buffers", true, 0);
        return new TpWinRendererOpenGL(fastSwap);
    }
    return new TpRendererGDI();
}

TpRenderer* TpWinRendererFactory::createGDIRenderer() {
    return new TpRendererGDI();
}

TpStipplePatterns& rendererStipplePatterns() {
    static TpStipplePatterns patterns;
    return patterns;
}
