/*
 * Carries the editor's requests to the brush library, the brush tool, the paint manager, the
 * window controller and the user, mostly by passing each call on to one shared object. Callers go
 * through current(), which answers an installed replacement or else a built-in instance. Since the
 * methods are virtual, a replacement can override some and inherit the program's behaviour for the
 * rest. The shared objects are looked up again on each call, so no pointer to them is kept here.
 */
#include "UI/Dialogs/BrushEditor/BrushEditorServices.h"

#include <memory>

#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Canvas/MarkingMenus/MM.h"
#include "Canvas/MarkingMenus/MarkingMenusInstall.h"
#include "Canvas/View/PindleViewController.h"
#include "Commands/CommandManager/Services/ApplicationServices.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/CommandManager/Services/WindowControllerServices.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Brush/Brush.h"
#include "UI/Dialogs/Files/FileBrowser.h"
#include "XML/MessageBox.h"

using omString::IString;

namespace {

// Borrowed and never deleted here. Whoever installs an object must keep it alive until install is
// called with another one or with null.
TpBrushEditorServices* g_installed = nullptr;

TpBrushLibraryManager& manager() { return TpBrushLibraryManager::instance(); }

}  // namespace

// The built-in instance is created on the first call and lives until the program ends. A reference
// kept across a call to install still means the earlier services, so it should be asked for anew.
TpBrushEditorServices& TpBrushEditorServices::current() {
    static TpBrushEditorServices program;
    return g_installed != nullptr ? *g_installed : program;
}

void TpBrushEditorServices::install(TpBrushEditorServices* services) { g_installed = services; }

om::RefPtr<BrushPreset> TpBrushEditorServices::brushForCommand(int32_t command) {
    // The library takes unsigned commands, so a negative one wraps around: -1 is looked up as
    // 4294967295.
    return manager().brushForCommand(uint32_t(command));
}

bool TpBrushEditorServices::saveBrush(BrushPreset* brush) { return manager().saveBrush(brush); }

IString TpBrushEditorServices::lastLibraryError() { return TpBrushLibraryManager::lastError(); }

IString TpBrushEditorServices::brushNameForCommand(int32_t command) {
    return manager().brushNameForCommand(uint32_t(command));
}

IString TpBrushEditorServices::displayName(BrushPreset& brush) { return TpBrushLibraryManager::brushDisplayName(brush); }

// Starts from a default item and lets the library fill it in. Whatever the library does not set
// keeps its default.
TpBrushCommandInfo TpBrushEditorServices::commandItemForBrush(BrushPreset& brush) {
    TpBrushCommandInfo item;
    manager().fillBrushCommandItem(brush, item);
    return item;
}

// Library images are stored with the program's row order: the first row is the bottom of the picture.
IString TpBrushEditorServices::addTextureImage(ilImage* image, const IString& name, int32_t colorKind,
                                               int32_t textureKind) {
    return manager().addTexture(image, name, colorKind, textureKind, true);
}

IString TpBrushEditorServices::addIconImage(ilImage* image, ilImage* hdImage) {
    // The icon is handed over with an empty name, unlike a texture, whose name the caller
    // supplies.
    return manager().addIcon(image, hdImage, IString(), true);
}

void TpBrushEditorServices::purgeUnusedTextures() { manager().purgeUnusedTextures(); }

om::RefPtr<ilImage> TpBrushEditorServices::textureImage(const IString& name) {
    return manager().textureImage(name, true);
}

int32_t TpBrushEditorServices::currentBrushCommand() { return TpBrush::currentCommand(); }

void TpBrushEditorServices::applyBrushCommand(int32_t command) {
    // The command the tool paints with takes its preset again as it is now; selecting it would make it
    // the selected brush too, which the pen's eraser end must not do.
    if (command == TpBrush::currentCommand()) {
        // A command without a preset leaves the tool as it is. The local reference keeps the
        // preset alive during the call that receives its raw pointer.
        if (om::RefPtr<BrushPreset> preset = brushForCommand(command)) {
            TpBrush::setCurrentPreset(preset.get(), false);
        }
    } else {
        TpBrush::selectBrushCommand(command);
    }
}

bool TpBrushEditorServices::isCaptureModeOn() { return TpBrush::isCaptureMode(); }

void TpBrushEditorServices::setCaptureMode(bool on) { TpBrush::setCaptureMode(on); }

void TpBrushEditorServices::applyPresetToPaintParameters(BrushPreset* preset, PaintParams& params,
                                                         StrokeSettings& settings) {
    TpBrush::applyPresetToPaintParameters(preset, false, params, settings);
}

PaintColor TpBrushEditorServices::currentColor() {
    TpPindleViewController* view = TpPindleViewController::current();
    // With no current view there is no colour to ask for, so opaque black is answered and callers
    // need no test of their own.
    return view != nullptr ? view->getCurrentColor() : PaintColor{0.0f, 0.0f, 0.0f, 1.0f};
}

void TpBrushEditorServices::suspendStrokeModifiers() { TpPindleToolManagerServices::current().suspendStrokeModifiers(); }

void TpBrushEditorServices::finishPendingOperations(bool commit) {
    TpPindleToolManagerServices::current().finishPendingOperations(commit);
}

void TpBrushEditorServices::clearStampTarget() { PaintManager::Instance().DetachStampTarget(); }

void TpBrushEditorServices::regeneratePaperTexture() {
    om::RefPtr<ilImage> none;
    // The paper texture is updated with a null image, so no picture is supplied from here.
    PaintManager::Instance().UpdatePaintTexture(none);
}

// The layer stacks have no such flags: the paint manager renders a blur or sharpen stroke the same way
// whether a slider is held or not.
void TpBrushEditorServices::setStackRenderFlags(bool on) { (void)on; }

void TpBrushEditorServices::brushChanged(const void* source, int32_t what) {
    TpPindleWindowControllerServices::current().brushChanged(source, what);
}

void TpBrushEditorServices::updateCommandItem(const TpBrushCommandInfo& item) {
    // The marking menus may not exist, in which case the change is dropped and not kept for later.
    if (TpMM* menus = markingMenuSet()) {
        menus->brushChanged(item);
    }
}

void TpBrushEditorServices::refreshPenPressure() { TpApplicationServices::current().refreshPenPressureForCurrentBrush(); }

// The colour editor follows the brush's texture colour once it exists; until then there is nothing to set.
void TpBrushEditorServices::setColorEditorMode(int32_t mode) { (void)mode; }

int32_t TpBrushEditorServices::messageBox(const IString& text, const IString& details, int32_t icon, int32_t buttons,
                                          int32_t defaultButton) {
    return omMessageBox(text, details, icon, buttons, defaultButton);
}

// The browser belongs to this call and is destroyed on return, so the path is copied out first.
// Any result other than 0 answers false and leaves the caller's path untouched. An empty choice
// also answers false, but by then path has been overwritten.
bool TpBrushEditorServices::chooseImageFile(IString& path) {
    std::unique_ptr<TpSystemFileBrowserControllerImpl> browser(TpSystemFileBrowserControllerImpl::create());
    if (!browser || browser->openWithExtensions(IString(u".png;.jpg;.tiff;.tif")) != 0) {
        return false;
    }
    path = browser->path();
    return !path.isEmpty();
}
