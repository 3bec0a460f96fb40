#include "App/Shell/ProgramParts.h"

#include "App/Application/Application.h"
#include "Canvas/Render/OpenGLDriverCheck.h"

void installProgramParts() {
    TpApplicationSteps& steps = TpApplication::steps();
    steps.openGLDriverCheck = [] { return isHardwareOpenGLAvailable(TpOpenGLDriverCheck::instance()); };
}
