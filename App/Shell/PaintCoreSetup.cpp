// Kept apart from the Qt headers: the paint manager has a member named like one of Qt's keywords.
#include "App/Shell/PaintCoreSetup.h"

#include "BrushRendering/ImageTaskRunner.h"
#include "Commands/Undo/DovezUdodCommand.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"

void setUpPaintCore() {
    PaintManager& paintManager = PaintManager::Instance();
    paintManager.InitStrokeDefaults();
    paintManager.SetCanvasSizeLimits(30000, 100000000);
    PaintManager::SetMaxAnimationFrames(1000);
    InstallPntUndoList(&onPaintUndoRecordAdded, &onPaintUndoRecordResized);
    // The image library's filters and transformed drawing spread over the painting workers instead of
    // starting threads for every call.
    npc::lendWorkersToImageLibrary();
}
