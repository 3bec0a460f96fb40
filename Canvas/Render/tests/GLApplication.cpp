// One QGuiApplication for the OpenGL tests, on the X11 platform of the Xvfb server that ctest starts
// them under, with the shared context the canvas draws with.
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "native/GL.h"

namespace {

class GLApplication : public ::testing::Environment {
public:
    void SetUp() override {
        m_app = new QGuiApplication(m_argc, m_argv);
        ASSERT_TRUE(native::createSharedGLContext());
    }
    void TearDown() override {
        native::destroySharedGLContext();
        delete m_app;
    }

private:
    int m_argc = 1;
    char m_name[24] = "qs-canvasrender-gl";
    char* m_argv[2] = {m_name, nullptr};
    QGuiApplication* m_app = nullptr;
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new GLApplication);

}  // namespace
