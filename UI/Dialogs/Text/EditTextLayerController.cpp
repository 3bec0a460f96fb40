// The edit-text-layer controller.
#include "UI/Dialogs/Text/EditTextLayerController.h"

#include <algorithm>

#include "Canvas/Drawing/TextLayerImage.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/LayerActions.h"
#include "Commands/Document/ToolSeams.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Engine/Layers/Text/LayerTextObj.h"
#include "Engine/PaintManager/Manager/PaintManager.h"
#include "Tools/Framework/PindleToolManager.h"
#include "UI/Dialogs/Text/TextEditorDialog.h"
#include "UI/Dialogs/Text/TextEditorSeams.h"
#include "UI/Dialogs/Text/TextLayerRtfConverter.h"

namespace {

// Opens the text editor dialog on a text object and turns the accepted text into a recorded
// action. Opening passes either nothing, for a new layer, or a copy of the current layer's text.
// Committing takes over the caller's reference, submits the action, brings the pane or the layer
// image up to date and selects the transform tool. The layer is looked up again through the paint
// manager at commit time, so no layer handle is kept here between opening and committing.
constexpr int32_t kCurrent = PaintManager::kCurrent;
// The layer transform tool; the tool manager makes it the quick transform layer tool.
constexpr int32_t kTransformLayerTool = 4;

// Assigned at the end of the constructor, so editorOpen can test it without calling instance(),
// which would build the dialog.
TpEditTextLayerController* g_made = nullptr;

}  // namespace

TpEditTextLayerController& TpEditTextLayerController::instance() {
    // A heap object behind a static pointer: no destructor runs at exit, so the dialog is not torn
    // down after the Qt application object has gone.
    static TpEditTextLayerController* controller = new TpEditTextLayerController();
    return *controller;
}

TpEditTextLayerController::TpEditTextLayerController()
    : family(&omUserPreference::registerString(u"Text Layer Font Family New", u"Arial", 0)),
      size(&omUserPreference::registerFloat(u"Text Layer Font Size", 36.0f)),
      bold(&omUserPreference::registerBool(u"Text Layer Font Is Bold", false, 0)),
      underlined(&omUserPreference::registerBool(u"Text Layer Font Is Underlined", false, 0)),
      italic(&omUserPreference::registerBool(u"Text Layer Font Is Italic", false, 0)),
      struckOut(&omUserPreference::registerBool(u"Text Layer Font Is Struck Out", false, 0)) {
    // The dialog receives this while sizes is still empty and g_made still null, so its
    // constructor can rely on neither. The preference pointers are already set.
    dialog = std::make_unique<TpQTextEditorDialog>(this);
    sizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 96, 144, 288};
    addHandler(this);
    g_made = this;
}

TpEditTextLayerController::~TpEditTextLayerController() {
    removeHandler(this);
}

void TpEditTextLayerController::resetPreferences(int flags) {
    // A bit test, not a comparison: flags of 12 reset the text settings, flags of 4 leave them
    // alone.
    if ((flags & 8) == 0) {
        return;
    }
    // These names have to match the ones registered in the constructor letter for letter, because
    // the reset finds a preference by its name.
    for (const char16_t* key : {u"Text Layer Font Family New", u"Text Layer Font Size", u"Text Layer Font Is Bold",
                                u"Text Layer Font Is Italic", u"Text Layer Font Is Underlined",
                                u"Text Layer Font Is Struck Out"}) {
        omUserPreference::resetByName(key);
    }
}

void TpEditTextLayerController::openEditorForNewLayer() {
    dialog->open(nullptr, true);
}

void TpEditTextLayerController::openEditorForCurrentLayer() {
    PaintManager& pm = PaintManager::Instance();
    if (!pm.IsTextLayer(kCurrent, kCurrent)) {
        return;
    }
    const int64_t handle = pm.GetLayerHandle(kCurrent, kCurrent, true);
    LayerTextObj* current = pm.GetLayerTextObj(handle, kCurrent);
    // A default text object takes the place of a missing one, so the dialog does not get null
    // here, which is what the new-layer path passes.
    const om::RefPtr<LayerTextObj> copy(current != nullptr ? new LayerTextObj(*current) : new LayerTextObj());
    dialog->open(copy.get(), false);
}

void TpEditTextLayerController::commitNewTextLayer(LayerTextObj* text) {
    if (text == nullptr) {
        return;
    }
    // Taken before the release below: in the other order the caller's reference could be the last
    // one, and the object would be gone before it is converted.
    const om::RefPtr<LayerTextObj> held(text);
    text->release();  // the caller's reference, now held here
    if (textEditorHooks.prepareLayerEdit != nullptr) {
        textEditorHooks.prepareLayerEdit();
    }
    const omString::IString rtf = TextLayerRtfConverter::instance().toRtf(*text);
    // An empty string is no text the layer pane could build a layer from: nothing is added.
    if (rtf.length() == 0) {
        return;
    }
    // The recorded operation names layers by their index in the stack: the topmost selected layer, or the
    // current layer while none is selected (an operation without a layer is refused).
    PaintManager& pm = PaintManager::Instance();
    TpLayerPaneController* pane = TpLayerPaneController::instance();
    int32_t top = -1;
    if (pane != nullptr) {
        // Selected layers at indexes 2 and 5 give 5. With no pane or an empty selection top stays
        // -1, and the test below then takes the current layer, as it also does for index 0.
        for (const int64_t handle : pane->getSelectedLayers()) {
            top = std::max(top, pm.GetLayerIndex(handle, kCurrent, 0, true));
        }
    }
    if (top < 1) {
        top = pm.GetCurrentLayerIndex(kCurrent);
    }
    auto* action = new TpLayersEditorOperationAction(602, {top}, pm.GetCurrentLayerStackIndex(), rtf);
    omActionRecorder::instance().submit(action, true);
    if (pane != nullptr) {
        pane->refresh(false, true);
    }
    TpPindleToolManager::instance().setCurrentTool(kTransformLayerTool);
}

void TpEditTextLayerController::commitTextLayerEdit(LayerTextObj* text) {
    if (text == nullptr) {
        return;
    }
    const om::RefPtr<LayerTextObj> held(text);
    text->release();
    // The block is measured unrotated and unscaled.
    const float rotation = text->GetRotation();
    float scaleX = 1, scaleY = 1;
    text->GetScale(scaleX, scaleY);
    // Scale and rotation are put back after measuring. If a block scaled by 2 were measured as it
    // stands, its stored size would already contain the scale that is stored beside it.
    text->SetScale(1, 1);
    text->SetRotation(0);
    int32_t width = 0, height = 0;
    renderLayerTextImage(*text, width, height, nullptr, nullptr);
    text->SetSize(static_cast<float>(width), static_cast<float>(height));
    text->SetScale(scaleX, scaleY);
    text->SetRotation(rotation);

    // Comes before the layer is read, so that the "before" copy holds the state left by the
    // finished tool operation and undo returns to that state.
    TpPindleToolManager::instance().finishPendingOperations(true);
    PaintManager& pm = PaintManager::Instance();
    const int64_t handle = pm.GetLayerHandle(kCurrent, kCurrent, true);
    LayerTextObj* current = pm.GetLayerTextObj(handle, kCurrent);
    // Copied before the action is submitted, because the layer's own object may change with the
    // edit. It stays null when the layer has no text object.
    const om::RefPtr<LayerTextObj> before(current != nullptr ? new LayerTextObj(*current) : nullptr);
    omActionRecorder::instance().submit(new TpEditTextLayerAction(before.get(), text), true);
    // Asked for again instead of reusing the earlier handle, so the transform and image updates
    // act on whatever layer is current after the action.
    const int64_t after = pm.GetLayerHandle(kCurrent, kCurrent, true);
    updateTextLayerTransform(after);
    refreshTextLayerImage(after);
    TpPindleToolManager::instance().setCurrentTool(kTransformLayerTool);
}

// Writes straight to the current layer and submits nothing to the action recorder, unlike the two
// commit methods.
void TpEditTextLayerController::setCurrentLayerTextObj(LayerTextObj* text) {
    PaintManager& pm = PaintManager::Instance();
    pm.SetLayerTextObj(text, pm.GetLayerHandle(kCurrent, kCurrent, true), kCurrent);
}

bool TpEditTextLayerController::isEditorOpen() const {
    return dialog->isOpen();
}

bool TpEditTextLayerController::editorOpen() {
    return g_made != nullptr && g_made->isEditorOpen();
}

void TpEditTextLayerController::showEditorIfOpen() {
    dialog->showIfOpen();
}

void TpEditTextLayerController::hideEditorIfOpen() {
    dialog->hideIfOpen();
}

void TpEditTextLayerController::defaultTextBlockSize(int& width, int& height) {
    width = defaultWidth;
    height = defaultHeight;
}
