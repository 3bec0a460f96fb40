#include "UI/Dialogs/BrushEditor/BrushEditorInstall.h"

#include "Session/Application/Application.h"
#include "Base/CallbackList.h"
#include "Tools/Brush/BrushResize.h"
#include "UI/Dialogs/BrushEditor/BrushEditorController.h"
#include "UI/Dialogs/BrushEditor/BrushTextures.h"
#include "UI/Dialogs/BrushEditor/TextureIconComposer.h"

void installBrushEditor() {
    TpBrushResizeEditor::install(&TpQBrushEditorDialogController::instance());
    installTextureIconComposer();
    TpApplication::steps().showCaptureModeMessage = &showCaptureModeMessage;
}

void connectBrushEditorShutdown(CallbackList& shutdownCallbacks) {
    TpQBrushEditorDialogController& controller = TpQBrushEditorDialogController::instance();
    omRTB::connect(shutdownCallbacks, &controller, &TpQBrushEditorDialogController::onApplicationShutdown);
}
