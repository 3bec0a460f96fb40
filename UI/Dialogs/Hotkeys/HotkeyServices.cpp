// The program's answers to the hotkey handler.
#include "Canvas/View/PindleViewController.h"
#include "Commands/CommandManager/CommandManager.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Session/Application/Application.h"
#include "Tools/Brush/BrushResize.h"
#include "Tools/Brush/SnapTool.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolStateKeys.h"
#include "UI/Dialogs/Hotkeys/HotkeyHandler.h"
#include "UI/Dialogs/Text/EditTextLayerController.h"

namespace {

// Passes each question and order of the hotkey handler on to the object that owns the matter,
// looked up at the moment of the call, so a view, tool or application that came or went between
// two key events is noticed at the next one. The single piece of state is the pointer to a
// substitute; while it is null, one stateless object answers for the program. Tool-state keys take
// one more step: presses and releases share the routine that chooses between snap guide and tool.
TpPindleToolManager& tools() { return TpPindleToolManager::instance(); }

// Null means nobody takes the key. A current snap guide that does not handle state keys also gives
// null instead of falling through to the tool, so the key is not acted on behind the guide.
ITpToolStateKeyHandler* stateKeyHandler(bool snapToolFirst) {
    if (snapToolFirst) {
        if (auto* snap = dynamic_cast<ITpToolStateKeyHandler*>(TpSnapTool::current())) {
            return snap;
        }
        if (TpSnapTool::current() != nullptr) {
            return nullptr;
        }
    }
    return dynamic_cast<ITpToolStateKeyHandler*>(tools().currentTool());
}

class ProgramServices final : public TpHotkeyServices {
public:
    bool hasViewController() override { return TpPindleViewController::current() != nullptr; }
    bool viewInputBlocked() override {
        TpPindleViewController* view = TpPindleViewController::current();
        // No view counts as not blocked here; hasViewController is the question that tells the two
        // cases apart.
        return view != nullptr && view->isInputSuspended();
    }
    bool hasDocument() override { return slotDocument(currentDocumentSlot()) != nullptr; }
    bool strokeInProgress() override {
        const PaintManager& paint = PaintManager::Instance();
        return paint.IsStrokeActive() || paint.IsBrushStrokeInProgress();
    }
    int32_t currentToolId() override {
        omTool* tool = tools().currentTool();
        return tool != nullptr ? tool->id() : -1;
    }
    // A tool's busy flag is set while the pen drags it.
    bool currentToolDragging() override {
        // The cast gives null both for no tool and for a tool that is not a TpTool; either way
        // nothing counts as being dragged.
        auto* tool = dynamic_cast<TpTool*>(tools().currentTool());
        return tool != nullptr && tool->isInUse();
    }
    // Keys typed over the frame while the text editor is open would change the tool, which closes the
    // editor and drops the text.
    bool textEditorOpen() override { return TpEditTextLayerController::editorOpen(); }
    bool toolStateKeyPressed(int32_t command, bool snapToolFirst) override {
        ITpToolStateKeyHandler* handler = stateKeyHandler(snapToolFirst);
        return handler != nullptr && handler->keyPressed(command);
    }
    bool toolStateKeyReleased(int32_t command) override {
        // A release has no choice of order: the snap guide comes first, and the tool is reached
        // only when there is no guide.
        ITpToolStateKeyHandler* handler = stateKeyHandler(true);
        return handler != nullptr && handler->keyReleased(command);
    }
    void executeCommand(int32_t command) override {
        if (TpApplication::exists()) {
            TpApplication::instance()->commandManager().executeCommand(command);
        }
    }
    bool beginHoldCommand(int32_t command) override {
        // False without an application, the same answer as a command manager that refuses the
        // hold.
        return TpApplication::exists() && TpApplication::instance()->commandManager().beginHoldCommand(command);
    }
    bool endHoldCommand(int32_t command) override {
        return TpApplication::exists() && TpApplication::instance()->commandManager().endHoldCommand(command);
    }
    void endTemporaryTool() override { tools().endTemporaryTool(); }
    void resumeStrokeModifier() override { tools().resumeStrokeModifier(); }
    void refreshHover() override { tools().refreshHover(); }
    void beginKeyAdjust(int32_t command) override {
        // Set before keyDown and reset to 0 only after keyUp, so the pad's whole key drag runs
        // with its command known.
        TpBrushResizeTool::setHeldCommand(command);
        TpBrushResizePad::instance().keyDown();
    }
    void endKeyAdjust() override {
        TpBrushResizePad::instance().keyUp();
        TpBrushResizeTool::setHeldCommand(0);
    }
};

TpHotkeyServices* g_installed = nullptr;

}  // namespace

TpHotkeyServices& TpHotkeyServices::current() {
    static ProgramServices program;
    return g_installed != nullptr ? *g_installed : program;
}

// Takes effect at the next current() call. The caller keeps ownership and must install null before
// its object dies.
void TpHotkeyServices::install(TpHotkeyServices* services) { g_installed = services; }
