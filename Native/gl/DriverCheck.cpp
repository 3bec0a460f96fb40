// The software-rasteriser test: a desktop driver's GL_RENDERER string against the names of Mesa's and
// other software implementations.
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <cctype>
#include <string>

#include "native/GL.h"

namespace native {

bool isSoftwareGLRenderer(const char* renderer) {
    if (renderer == nullptr) {
        return true;
    }
    std::string lower(renderer);
    for (char& c : lower) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "gdi generic", "lavapipe"}) {
        if (lower.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string probeGLRenderer() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return {};
    }
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create() || context.isOpenGLES()) {
        return {};
    }
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    QOpenGLContext* previous = QOpenGLContext::currentContext();
    QSurface* previousSurface = previous != nullptr ? previous->surface() : nullptr;
    if (!context.makeCurrent(&surface)) {
        return {};
    }
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(context.getProcAddress("glGetString"));
    constexpr unsigned int kRenderer = 0x1F01;  // GL_RENDERER
    const unsigned char* text = getString != nullptr ? getString(kRenderer) : nullptr;
    std::string renderer = text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    context.doneCurrent();
    if (previous != nullptr && previousSurface != nullptr) {
        previous->makeCurrent(previousSurface);
    }
    return renderer;
}

}  // namespace native
