// The window base's OpenGL set-up on Mesa's software rasteriser: the one shared context, a window's
// surface of the base's pixel format, the renderers' entry points and the swap interval.
#include <QGuiApplication>
#include <QWindow>

#include <GL/gl.h>

#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include <utility>

#include "App/Windows/Win32Window.h"
#include "Canvas/Render/GLEntryPoints.h"

namespace {

class GLApplication : public ::testing::Environment {
public:
    void SetUp() override { m_app = new QGuiApplication(m_argc, m_argv); }
    void TearDown() override {
        native::destroySharedGLContext();
        delete m_app;
    }

private:
    int m_argc = 1;
    char m_name[24] = "qs-appwindows-gl";
    char* m_argv[2] = {m_name, nullptr};
    QGuiApplication* m_app = nullptr;
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new GLApplication);

TEST(WindowGL, GLWindowsShareOneContextOfTheBasesFormat) {
    EXPECT_FALSE(TpWin32Window::createGLContext(nullptr));
    // The one context is made with the first window and kept for the process: a repeat finds it made.
    static bool firstRun = true;
    if (std::exchange(firstRun, false)) {
        EXPECT_FALSE(TpWin32Window::glContext());
    }
    native::GLSurface* first = TpWin32Window::setupPixelFormat(64, 48);
    ASSERT_NE(first, nullptr);
    const native::GLPixelFormat format = native::sharedGLContextFormat();
    EXPECT_GE(format.depthBits, 24);
    EXPECT_TRUE(format.doubleBuffer);
    EXPECT_GE(format.redBits, 8);

    ASSERT_TRUE(TpWin32Window::createGLContext(first));
    EXPECT_TRUE(TpWin32Window::glContext());
    EXPECT_TRUE(qsgl::entryPointsLoaded());
    const qsgl::EntryPoints& gl = qsgl::gl();
    if (gl.getSwapIntervalEXT != nullptr && gl.swapIntervalEXT != nullptr) {
        EXPECT_EQ(gl.getSwapIntervalEXT(), 1) << "an interval of 0 becomes one frame a sync";
        // A set interval is left alone by a second window.
        gl.swapIntervalEXT(2);
    }

    native::GLSurface* second = TpWin32Window::setupPixelFormat(32, 32);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(TpWin32Window::createGLContext(second));
    EXPECT_TRUE(TpWin32Window::makeGLContextCurrent(second));
    EXPECT_EQ(native::currentGLSurface(), second);
    if (gl.getSwapIntervalEXT != nullptr && gl.swapIntervalEXT != nullptr) {
        EXPECT_TRUE(TpWin32Window::makeGLContextCurrent(first));
        EXPECT_EQ(gl.getSwapIntervalEXT(), 2);
    }
    EXPECT_FALSE(TpWin32Window::makeGLContextCurrent(nullptr));
    native::doneGLContextCurrent();
    native::destroyGLSurface(second);
    native::destroyGLSurface(first);
}

// A surface made current at one size and resized before its next frame: that frame is drawn at the
// window's new size, not clipped to the old one.
TEST(WindowGL, AFrameAfterAResizeHasTheWindowsSize) {
    native::GLSurface* surface = TpWin32Window::setupPixelFormat(64, 48);
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(TpWin32Window::createGLContext(surface));
    QWindow* window = native::glSurfaceWindow(surface);
    window->show();
    ASSERT_TRUE(TpWin32Window::makeGLContextCurrent(surface));
    window->resize(300, 200);
    QGuiApplication::processEvents();
    ASSERT_TRUE(TpWin32Window::makeGLContextCurrent(surface));
    glViewport(0, 0, 300, 200);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    glReadBuffer(GL_BACK);
    // A pixel beyond the old size: outside the buffers it is never written.
    std::array<uint8_t, 4> pixel{7, 7, 7, 7};
    glReadPixels(280, 180, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    EXPECT_EQ(pixel, (std::array<uint8_t, 4>{255, 0, 0, 255}));
    native::doneGLContextCurrent();
    native::destroyGLSurface(surface);
}

}  // namespace
