// One QApplication for the canvas-window OpenGL tests, on the platform ctest starts them under. The
// window base's shared context goes with it (left to the exit handlers it would outlive the platform).
#include <QApplication>

#include <gtest/gtest.h>

#include "native/GL.h"

namespace {

class GLWidgetApplication : public ::testing::Environment {
public:
    void SetUp() override { m_app = new QApplication(m_argc, m_argv); }
    void TearDown() override {
        delete m_app;
        EXPECT_FALSE(native::hasSharedGLContext()) << "the shared context outlives the application";
        native::destroySharedGLContext();
    }

private:
    int m_argc = 1;
    char m_name[24] = "qs-canvas-window-gl";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_app = nullptr;
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new GLWidgetApplication);

}  // namespace
