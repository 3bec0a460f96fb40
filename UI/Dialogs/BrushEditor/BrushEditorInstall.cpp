/*
 * Connects the brush editor's single controller to the parts of the program that use it through
 * interfaces. One adapter answers the brush windows' requests, and another stands in front of an
 * existing panel control and takes over the brush editor's entry. Both fetch the controller on
 * demand and hold no editor state of their own. The three free functions hook these up: one
 * installs the services and the window's maker, one returns the panel control, and one ties the
 * controller to the shutdown callbacks.
 */
#include "UI/Dialogs/BrushEditor/BrushEditorInstall.h"

#include <QImage>

#include "Session/Application/Application.h"
#include "Base/CallbackList.h"
#include "Base/QtText.h"
#include "Image/Base/Image.h"
#include "Tools/Brush/BrushResize.h"
#include "UI/Dialogs/BrushEditor/BrushEditorController.h"
#include "UI/Dialogs/BrushEditor/BrushEditorDialog.h"
#include "UI/Dialogs/BrushEditor/BrushTextures.h"
#include "UI/Dialogs/BrushEditor/NewCustomBrushDialog.h"
#include "UI/Dialogs/BrushEditor/TextureIconComposer.h"
#include "UI/Panes/Brushes/BrushWindowsSeams.h"
#include "UI/Qt/QtConversions.h"

namespace {

// What the brush palette and the brush library ask of the editor. A brush change reaches the editor
// from the window controller directly, so the seam's notice stays empty here.
class EditorForBrushWindows final : public TpBrushWindowEditorServices {
public:
    bool isEditorVisible() override { return controller().isWindowVisible(); }
    void openEditor() override { controller().openWindow(); }
    void closeEditor() override { controller().closeWindow(); }
    void openAndActivateEditor() override { controller().showAndActivate(); }
    // The library shows one dab of the brush.
    QImage strokePreviewImage(std::int32_t brushId, int width, int height) override {
        om::RefPtr<ilImage> dab = controller().libraryPreviewImage(brushId, width, height);
        // Flips the dab top to bottom: at height 40, row 0 becomes row 39. A missing dab gives a
        // null picture, which selects the fallback below.
        QImage picture = dab ? qImageFromImage(dab.get()).mirrored(false, true) : QImage();
        // The qualified call bypasses virtual dispatch; without the class name this override would
        // call itself endlessly.
        return picture.isNull() ? TpBrushWindowEditorServices::strokePreviewImage(brushId, width, height) : picture;
    }
    // Runs the dialog modally and copies its fields out before it is destroyed on return. On
    // cancel the result is false and choice keeps whatever the caller had in it.
    bool runNewBrushDialog(bool preselectCurrentBrush, TpNewBrushChoice& choice) override {
        TpQNewCustomBrushDialog dialog(nullptr);
        dialog.preferCurrentBrush(preselectCurrentBrush);
        dialog.setSelectedMediaType(0);
        dialog.setImportFilePath(QString());
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
        choice.importPath = qStringToIString(dialog.importFilePath());
        choice.currentBrush = dialog.isCurrentBrushChecked();
        choice.mediaType = dialog.selectedMediaType();
        return true;
    }

private:
    static TpQBrushEditorDialogController& controller() { return TpQBrushEditorDialogController::instance(); }
};

class BrushEditorPanel final : public TpPanelControl {
public:
    // The wrapped control is borrowed, not owned, so it must outlive this object. With null, other
    // panels read as hidden and changes to them are ignored.
    explicit BrushEditorPanel(TpPanelControl* others) : m_others(others) {}

    bool isVisible(TpPanel panel) override {
        if (panel == TpPanel::BrushEditor) {
            return TpQBrushEditorDialogController::instance().isWindowVisible();
        }
        return m_others != nullptr && m_others->isVisible(panel);
    }
    // Hidden as the program hides its tool windows: no capture-mode exit, no broadcast.
    void setVisible(TpPanel panel, bool visible) override {
        if (panel == TpPanel::BrushEditor) {
            TpQBrushEditorDialogController& editor = TpQBrushEditorDialogController::instance();
            visible ? editor.openWindow() : editor.hideWindow();
        } else if (m_others != nullptr) {
            m_others->setVisible(panel, visible);
        }
    }
    // The brush editor's shown flag is dropped here, not passed on, so the wrapped control never
    // receives it.
    void storeShown(TpPanel panel, bool shown) override {
        if (panel != TpPanel::BrushEditor && m_others != nullptr) {
            m_others->storeShown(panel, shown);
        }
    }

private:
    TpPanelControl* m_others;
};

}  // namespace

void installBrushEditor() {
    TpBrushResizeEditor::install(&TpQBrushEditorDialogController::instance());
    installTextureIconComposer();
    TpApplication::steps().showCaptureModeMessage = &showCaptureModeMessage;
    installBrushEditorWindow();
    // Static because its address is handed to the services and must stay valid after this function
    // returns.
    static EditorForBrushWindows brushWindows;
    TpBrushWindowEditorServices::install(&brushWindows);
}

TpPanelControl* brushEditorPanelControl(TpPanelControl* others) {
    // Built on the first call, so the first argument stays in use; later calls return the same
    // panel and ignore theirs.
    static BrushEditorPanel panel(others);
    return &panel;
}

void connectBrushEditorShutdown(CallbackList& shutdownCallbacks) {
    TpQBrushEditorDialogController& controller = TpQBrushEditorDialogController::instance();
    omRTB::connect(shutdownCallbacks, &controller, &TpQBrushEditorDialogController::onApplicationShutdown);
}
