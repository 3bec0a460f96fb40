#pragma once
// OpenGL hosting: the one shared rendering context of the process, the surfaces it draws on (a
// QWindow of surface type OpenGL each, embedded in a host widget by its owner), the pixel-format
// record, making the context current, presenting, entry points by name, the extension string and the
// software-rasteriser test. Always a desktop compatibility-profile context, never OpenGL ES: the canvas
// draws with the fixed-function pipeline and needs a real front buffer. Main thread only.

#include <cstdint>
#include <string>

class QWindow;

namespace native {

// The pixel format asked of every GL surface: RGBA 8 bits a channel, depth 24, stencil 8, double
// buffered, compatibility profile of at least version 2.0.
struct GLPixelFormat {
    int32_t redBits = 8;
    int32_t greenBits = 8;
    int32_t blueBits = 8;
    int32_t alphaBits = 8;
    int32_t depthBits = 24;
    int32_t stencilBits = 8;
    bool doubleBuffer = true;
    int32_t majorVersion = 2;
    int32_t minorVersion = 0;
    // Frames per vertical sync asked when the surface is created (1: one sync per swap).
    int32_t swapInterval = 1;
};

// A surface the shared context draws on. Owned by its creator; destroy it with destroyGLSurface.
struct GLSurface;

// Creates the process's shared context with the format (the first call decides; later calls answer
// whether it exists). False when no desktop OpenGL context can be made.
bool createSharedGLContext(const GLPixelFormat& format = GLPixelFormat());
bool hasSharedGLContext();
// The format the shared context actually got (sizes and version as reported by the driver).
GLPixelFormat sharedGLContextFormat();
// Destroys the shared context (surfaces stay; they need a new context before drawing again).
void destroySharedGLContext();

// A new surface of the shared context's format: a QWindow of the given client size, not shown, which its
// owner embeds (QWidget::createWindowContainer) or shows. Null without a shared context.
GLSurface* createGLSurface(int32_t width, int32_t height);
void destroyGLSurface(GLSurface* surface);
QWindow* glSurfaceWindow(GLSurface* surface);
// Client size in pixels.
void glSurfaceSize(GLSurface* surface, int32_t& width, int32_t& height);

// Makes the shared context current on the surface. A null surface (a window without a GL surface)
// answers false without touching the current context.
bool makeGLContextCurrent(GLSurface* surface);
// Releases the context from the calling thread.
void doneGLContextCurrent();
// The surface the context is current on, or null.
GLSurface* currentGLSurface();
// Presents the back buffer of the surface (SwapBuffers). False for null or when the context is not
// current on it.
bool swapGLBuffers(GLSurface* surface);

// The address of an entry point of the current context, or null.
void* getGLProcAddress(const char* name);
// The window-system extension string of the display (GLX on X11; empty when there is none).
std::string glWindowSystemExtensions();
// Whether the window system offers a swap-interval extension ("WGL_EXT_swap_control" in the
// program's vocabulary): from the extension string on X11, true elsewhere (the swap interval is then
// set through the surface format).
bool hasSwapControlExtension();
// The swap interval asked for surfaces created from now on.
void setGLSwapInterval(int32_t interval);
int32_t glSwapInterval();

// Whether a GL_RENDERER string names a software rasteriser (llvmpipe, softpipe, swrast, ...).
bool isSoftwareGLRenderer(const char* renderer);
// Makes a temporary context on an offscreen surface and answers its GL_RENDERER string (empty when
// none could be made). The context current before the call is current again after it. After
// startGLRendererProbe the answer is the probe process's (empty when it failed or crashed), and this
// process loads nothing of OpenGL for it.
std::string probeGLRenderer();
// Starts the probe in a process of its own, so that a process whose canvas will not use OpenGL (a
// software rasteriser) never maps the driver and its compiler, which stay loaded once a context was
// made. Called first thing in the program, while it is one thread and before any Qt object exists; the
// probe process makes its own GUI application from argc and argv.
void startGLRendererProbe(int argc, char** argv);
// Ends a probe process whose answer will not be asked for (the check is off), so none is left behind.
void abandonGLRendererProbe();

}  // namespace native
