// The shared OpenGL context over QOpenGLContext and its surfaces over QWindow. One context for the whole
// process, made current on whichever surface paints; the fixed-function canvas needs the compatibility
// profile and a window surface with a real front buffer (an FBO-backed widget has none).
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "native/GL.h"

namespace native {

struct GLSurface {
    std::unique_ptr<QWindow> window;
    // The window's pixel size when the driver last took its buffers' size from it; empty before the
    // first make-current.
    QSize driverSize;
};

namespace {

// Process-wide state shared by all the functions below. The surface pointer is not owned; it names
// the one last made current and is cleared when that surface is released or destroyed.
struct GLState {
    std::unique_ptr<QOpenGLContext> context;
    GLPixelFormat asked;
    int32_t swapInterval = 1;
    GLSurface* current = nullptr;
};

// The static is built on first use, so no order of start-up between files matters.
GLState& contextState() {
    static GLState s;
    return s;
}

QSurfaceFormat toSurfaceFormat(const GLPixelFormat& f, int32_t swapInterval) {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(f.majorVersion, f.minorVersion);
    format.setRedBufferSize(f.redBits);
    format.setGreenBufferSize(f.greenBits);
    format.setBlueBufferSize(f.blueBits);
    format.setAlphaBufferSize(f.alphaBits);
    format.setDepthBufferSize(f.depthBits);
    format.setStencilBufferSize(f.stencilBits);
    format.setSwapBehavior(f.doubleBuffer ? QSurfaceFormat::DoubleBuffer : QSurfaceFormat::SingleBuffer);
    format.setSwapInterval(swapInterval);
    return format;
}

}  // namespace

bool createSharedGLContext(const GLPixelFormat& format) {
    GLState& s = contextState();
    if (s.context) {
        return true;
    }
    // QOpenGLContext needs a running QGuiApplication; with no application, or a plain
    // QCoreApplication, creation is refused.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    auto context = std::make_unique<QOpenGLContext>();
    // Stored before creation is tried, so sharedGLContextFormat reports the request even if the
    // driver refuses it.
    s.asked = format;
    s.swapInterval = format.swapInterval;
    context->setFormat(toSurfaceFormat(format, format.swapInterval));
    // On failure the local pointer frees the context and the shared state keeps none, so a later
    // call can try again.
    if (!context->create() || context->isOpenGLES()) {
        return false;
    }
    s.context = std::move(context);
    return true;
}

bool hasSharedGLContext() {
    return contextState().context != nullptr;
}

// With a context, the requested values are overwritten by those the context reports, which may
// differ from what was asked. Without one, the request comes back unchanged.
GLPixelFormat sharedGLContextFormat() {
    GLState& s = contextState();
    GLPixelFormat out = s.asked;
    if (s.context) {
        const QSurfaceFormat f = s.context->format();
        out.redBits = f.redBufferSize();
        out.greenBits = f.greenBufferSize();
        out.blueBits = f.blueBufferSize();
        out.alphaBits = f.alphaBufferSize();
        out.depthBits = f.depthBufferSize();
        out.stencilBits = f.stencilBufferSize();
        // Anything not explicitly single-buffered counts as double-buffered, including Qt's
        // default behaviour.
        out.doubleBuffer = f.swapBehavior() != QSurfaceFormat::SingleBuffer;
        out.majorVersion = f.majorVersion();
        out.minorVersion = f.minorVersion();
        out.swapInterval = f.swapInterval();
    }
    return out;
}

// Surfaces are left alone here; they belong to their creators and still need destroyGLSurface,
// which also works without a context.
void destroySharedGLContext() {
    GLState& s = contextState();
    if (s.context) {
        s.context->doneCurrent();
    }
    s.current = nullptr;
    s.context.reset();
}

// Needs the shared context first and returns null without it. The caller owns the result and must
// end it with destroyGLSurface.
GLSurface* createGLSurface(int32_t width, int32_t height) {
    GLState& s = contextState();
    if (!s.context) {
        return nullptr;
    }
    auto surface = std::make_unique<GLSurface>();
    surface->window = std::make_unique<QWindow>();
    surface->window->setSurfaceType(QSurface::OpenGLSurface);
    // The window takes the context's actual format, not the requested one, so that the two are
    // compatible. The swap interval is the latest one set.
    QSurfaceFormat format = s.context->format();
    format.setSwapInterval(s.swapInterval);
    surface->window->setFormat(format);
    // Zero or negative sizes are raised to 1, so the window is never created empty.
    surface->window->resize(std::max(1, width), std::max(1, height));
    // Creates the native window without showing it, so it can be made current right away.
    surface->window->create();
    return surface.release();
}

void destroyGLSurface(GLSurface* surface) {
    if (surface == nullptr) {
        return;
    }
    GLState& s = contextState();
    // The context must let go of the window before it is deleted, or the state would keep a
    // dangling pointer.
    if (s.current == surface) {
        doneGLContextCurrent();
    }
    delete surface;
}

QWindow* glSurfaceWindow(GLSurface* surface) {
    return surface != nullptr ? surface->window.get() : nullptr;
}

// Gives device pixels, not Qt's logical units: a 400 by 300 window at a ratio of 2 reports 800 by
// 600. A null surface gives 0 by 0.
void glSurfaceSize(GLSurface* surface, int32_t& width, int32_t& height) {
    width = height = 0;
    if (surface != nullptr) {
        const QSize size = surface->window->size() * surface->window->devicePixelRatio();
        width = size.width();
        height = size.height();
    }
}

bool makeGLContextCurrent(GLSurface* surface) {
    GLState& s = contextState();
    if (surface == nullptr || !s.context) {
        return false;
    }
    if (!s.context->makeCurrent(surface->window.get())) {
        // After a failed switch no surface is recorded as current, so swapGLBuffers refuses until
        // a later call succeeds.
        s.current = nullptr;
        return false;
    }
    s.current = surface;
    // Mesa's software rasteriser sizes a window's buffers at the first make-current and re-reads the
    // window's size only when the buffers are swapped: a frame drawn after the window was resized would
    // keep the old size, clipped or short of the window. A swap before the frame brings the buffers to
    // the window's size; the frame that follows covers what it showed.
    const QSize size = surface->window->size() * surface->window->devicePixelRatio();
    // A fresh QSize is empty, so the first call only records the size; a swap is needed just for
    // later changes, such as 800 by 600 becoming 1000 by 700.
    if (surface->driverSize.isEmpty()) {
        surface->driverSize = size;
    } else if (surface->driverSize != size) {
        s.context->swapBuffers(surface->window.get());
        surface->driverSize = size;
    }
    return true;
}

void doneGLContextCurrent() {
    GLState& s = contextState();
    if (s.context) {
        s.context->doneCurrent();
    }
    s.current = nullptr;
}

// The stored pointer alone is not enough: other code may have made a different context current
// through Qt, and currentContext is per thread. In both cases the answer is null.
GLSurface* currentGLSurface() {
    GLState& s = contextState();
    return s.context && QOpenGLContext::currentContext() == s.context.get() ? s.current : nullptr;
}

// Only the surface last made current can be swapped; any other returns false.
bool swapGLBuffers(GLSurface* surface) {
    GLState& s = contextState();
    if (surface == nullptr || !s.context || s.current != surface) {
        return false;
    }
    s.context->swapBuffers(surface->window.get());
    // The swap itself makes the driver take the new size, so recording it here spares the next
    // make-current an extra swap.
    surface->driverSize = surface->window->size() * surface->window->devicePixelRatio();
    return true;
}

// Looks the name up in whichever context is current on this thread, and returns null when there is
// none.
void* getGLProcAddress(const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (context == nullptr || name == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<void*>(context->getProcAddress(name));
}

std::string glWindowSystemExtensions() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        return {};
    }
    // Null when Qt does not run on X11, which gives an empty list, as does having no current
    // context.
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (x11 == nullptr || x11->display() == nullptr || context == nullptr) {
        return {};
    }
    using QueryExtensions = const char* (*)(void* display, int screen);
    // The function is fetched at run time and cast to a matching signature, so this code needs no
    // GLX header; the display is passed as a plain pointer.
    auto query = reinterpret_cast<QueryExtensions>(context->getProcAddress("glXQueryExtensionsString"));
    if (query == nullptr) {
        return {};
    }
    const char* text = query(x11->display(), 0);
    return text != nullptr ? std::string(text) : std::string();
}

// Off X11 there is no GLX list to consult, so the answer is true. On X11 a context must be
// current, since an empty list gives false.
bool hasSwapControlExtension() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr || app->nativeInterface<QNativeInterface::QX11Application>() == nullptr) {
        return true;
    }
    const std::string extensions = glWindowSystemExtensions();
    for (const char* name : {"GLX_EXT_swap_control", "GLX_MESA_swap_control", "GLX_SGI_swap_control"}) {
        const size_t length = std::strlen(name);
        // Names must match as whole words in the space-separated list: GLX_EXT_swap_control also
        // occurs inside GLX_EXT_swap_control_tear, where the next character is an underscore, so
        // the search goes on from the following position.
        for (size_t at = extensions.find(name); at != std::string::npos; at = extensions.find(name, at + 1)) {
            const bool endsWord = at + length == extensions.size() || extensions[at + length] == ' ';
            const bool startsWord = at == 0 || extensions[at - 1] == ' ';
            if (startsWord && endsWord) {
                return true;
            }
        }
    }
    return false;
}

// Only stores the value; createGLSurface applies it to windows made afterwards, and existing ones
// keep their interval.
void setGLSwapInterval(int32_t interval) {
    contextState().swapInterval = interval;
}

int32_t glSwapInterval() {
    return contextState().swapInterval;
}

}  // namespace native
