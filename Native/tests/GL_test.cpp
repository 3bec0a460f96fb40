// The GL host's answers that need no display: the software-rasteriser names, and the calls that must
// fail quietly without a context or a surface.
#include <gtest/gtest.h>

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

}  // namespace
