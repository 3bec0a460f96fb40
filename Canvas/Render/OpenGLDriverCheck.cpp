// The hardware OpenGL test, run once per process. Without structured exceptions the guard around the
// probe catches C++ exceptions: a probe that throws counts as a crashed driver.
#include "Canvas/Render/OpenGLDriverCheck.h"

#include <cstdlib>
#include <string>

#include "Session/Application/Application.h"
#include "native/GL.h"

TpOpenGLDriverCheck& TpOpenGLDriverCheck::instance() {
    static TpOpenGLDriverCheck record;
    return record;
}

bool isHardwareOpenGLAvailable(TpOpenGLDriverCheck& record, bool (*probe)()) {
    if (record.crashed != 0) {
        return false;
    }
    if (record.probed != 0) {
        return record.result != 0;
    }
    try {
        record.result = probe() ? 1 : 0;
    } catch (...) {
        record.crashed = 1;
        record.result = 0;
    }
    record.probed = 1;
    return record.result != 0 && record.crashed == 0;
}

bool isHardwareOpenGLAvailable(TpOpenGLDriverCheck& record) {
    return isHardwareOpenGLAvailable(record, probeOpenGLDriver);
}

bool probeOpenGLDriver() {
    if (std::getenv("QSP_DISABLE_ICD_CHECK") != nullptr) {
        return true;
    }
    const std::string renderer = native::probeGLRenderer();
    return !renderer.empty() && !native::isSoftwareGLRenderer(renderer.c_str());
}

void installOpenGLDriverCheck() {
    TpApplication::steps().openGLDriverCheck = [] {
        return isHardwareOpenGLAvailable(TpOpenGLDriverCheck::instance());
    };
}
