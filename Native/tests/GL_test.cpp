// The GL host's answers that need no display: the software-rasteriser names, and the calls that must
// fail quietly without a context or a surface.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "native/GL.h"

namespace {

TEST(NativeGL, SoftwareRasterisersByRendererString) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Software Rasterizer", true},
        {"GDI Generic", true},
        {nullptr, true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.renderer != nullptr ? c.renderer : "null");
        EXPECT_EQ(native::isSoftwareGLRenderer(c.renderer), c.software);
    }
}

TEST(NativeGL, WithoutAGuiApplicationNothingIsMadeAndNothingBreaks) {
    EXPECT_FALSE(native::createSharedGLContext());
    EXPECT_FALSE(native::hasSharedGLContext());
    EXPECT_EQ(native::createGLSurface(10, 10), nullptr);
    EXPECT_FALSE(native::makeGLContextCurrent(nullptr));
    EXPECT_EQ(native::currentGLSurface(), nullptr);
    EXPECT_FALSE(native::swapGLBuffers(nullptr));
    EXPECT_EQ(native::getGLProcAddress("glClear"), nullptr);
    EXPECT_TRUE(native::probeGLRenderer().empty());
    EXPECT_TRUE(native::glWindowSystemExtensions().empty());
}

// Whether this process maps any of the OpenGL driver's libraries.
bool mapsGLDriver() {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    const std::string all = text.str();
    return all.find("_dri.so") != std::string::npos || all.find("libLLVM") != std::string::npos;
}

// The probe in a process of its own: its answer is taken once (or the process abandoned), the process
// is reaped, and nothing of the driver is loaded here; a probe process that cannot start its GUI application answers none
// instead of hanging the program. Later probes are made here again (none without a GUI application).
TEST(NativeGL, TheProbeProcessAnswersOnceAndLeavesNoDriverHere) {
    const struct {
        const char* platform;
        bool answers;  // whether an answer can come at all
    } cases[] = {{"offscreen", true}, {"no-such-platform", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        char program[] = "qs_native_tests";
        char option[] = "-platform";
        std::string platform = c.platform;
        char* argv[] = {program, option, platform.data(), nullptr};
        // One abandoned, then one asked.
        native::startGLRendererProbe(3, argv);
        native::abandonGLRendererProbe();
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
        native::startGLRendererProbe(3, argv);
        const std::string answer = native::probeGLRenderer();
        if (!c.answers) {
            EXPECT_TRUE(answer.empty()) << answer;
        }
        EXPECT_EQ(answer.find('\n'), std::string::npos);
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
        EXPECT_FALSE(mapsGLDriver());
        EXPECT_TRUE(native::probeGLRenderer().empty());
    }
}

}  // namespace
