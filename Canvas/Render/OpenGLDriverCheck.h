#pragma once
// Whether the display's OpenGL comes from a hardware driver rather than a software rasteriser. Asked
// before the first window opens; computed once per process. A probe that throws counts as unavailable,
// and so does every later query.

#include <cstdint>

struct TpOpenGLDriverCheck {
    uint8_t result = 0;
    uint8_t crashed = 0;
    uint8_t probed = 0;

    static TpOpenGLDriverCheck& instance();
};

// The cached answer; the first call runs the probe.
bool isHardwareOpenGLAvailable(TpOpenGLDriverCheck& record);
// The same with a probe of the caller's (tests).
bool isHardwareOpenGLAvailable(TpOpenGLDriverCheck& record, bool (*probe)());
// True with "QSP_DISABLE_ICD_CHECK" set (any value); otherwise whether a context can be made whose
// renderer is not a software rasteriser.
bool probeOpenGLDriver();

// Makes this check the application's OpenGL driver check (called by the shell at start-up).
void installOpenGLDriverCheck();
