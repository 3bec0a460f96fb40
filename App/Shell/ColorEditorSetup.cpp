/*
 * Connects the colour editor to the rest of the program by filling hook tables and callback slots.
 * Colours flow in through followCurrentColor, which updates the brush, the paint manager and an
 * existing editor, in that order. They flow out through the editor's signal to the text editor and
 * through a generator handed to the brush. The hooks look up the view, the brush and the tools at
 * each call and keep no pointers to them, so they cope with a view or brush that is absent. Window
 * commands for other windows pass to the services installed before.
 */
#include "App/Shell/ColorEditorSetup.h"

#include "App/Shell/TouchKeyboard.h"
#include "App/WindowController/PindleWindowController.h"
#include "App/Windows/WinEventFilter.h"
#include "Base/QtText.h"
#include "Canvas/View/CanvasWidgets.h"
#include "Canvas/View/PindleViewController.h"
#include "Commands/CommandManager/CommandRegistry.h"
#include "Commands/CommandManager/CommandIds.h"
#include "Commands/CommandManager/Services/PaneControllerServices.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Session/Application/Application.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Fill/EyeDropper.h"
#include "Tools/Framework/PindleToolManager.h"
#include "UI/Colors/Editors/ColorEditorWindowController.h"
#include "UI/Dialogs/Text/TextEditorSeams.h"
#include "UI/MarkingMenus/Puck/ColorPad.h"
#include "UI/Qt/QmlWindow.h"

namespace {

using Editor = TpQColorEditorWindowController;

// Null when the registered tool is not a TpBrush, so the hooks below test the result before using
// it.
TpBrush* brushTool() { return dynamic_cast<TpBrush*>(TpPindleToolManager::instance().getTool(TpToolId::kBrush)); }

// The commands' window services for the colour editor; every other window goes to the services that
// were installed before.
class ColorEditorPaneServices final : public TpPaneControllerServicesLink {
public:
    using TpPaneControllerServicesLink::TpPaneControllerServicesLink;
    bool isPaneVisible(TpCommandWindow window) override {
        return window == TpCommandWindow::ColorEditor ? Editor::instance()->isWindowVisible() : previous().isPaneVisible(window);
    }
    void showPane(TpCommandWindow window) override {
        window == TpCommandWindow::ColorEditor ? Editor::instance()->showWindow() : previous().showPane(window);
    }
    void hidePane(TpCommandWindow window) override {
        window == TpCommandWindow::ColorEditor ? Editor::instance()->closeWindow() : previous().hidePane(window);
    }
    // A mode carries no window to choose by, so it goes straight to the editor and never to the
    // previous services.
    void setColorEditorMode(int32_t mode) override { Editor::instance()->setEditorMode(mode); }
};

// The tools and the colour windows follow a new current colour.
void followCurrentColor(const void* source, const PaintColor& color, const void* extra) {
    if (TpBrush* brush = brushTool()) {
        brush->setBrushColor(color);
    }
    // SetPaintColor works on a local copy, so the broadcast colour stays unchanged for the editor
    // notified below.
    PaintColor paint = color;
    PaintManager::Instance().SetPaintColor(paint, false);
    if (Editor* editor = Editor::existing()) {
        // The untyped extra must be null or point to an omColor::HSL. The cast checks nothing, so
        // a broadcaster that passes another type breaks the editor here.
        editor->onCurrentColorChanged(source, color, static_cast<const omColor::HSL*>(extra));
    }
}

TpWin32::Keyboard& touchKeyboard() {
    // Built at the first keyboard question and then shared by the three QML hooks, so showing and
    // hiding act on the same object.
    static TpWin32::Keyboard keyboard;
    return keyboard;
}

}  // namespace

void installColorEditor() {
    installColorEditorWindowMaker();

    TpQmlWindow::Hooks qml;
    qml.setInputCaptureMode = &TpWinEventFilter::setInputCaptureMode;
    qml.hasPhysicalKeyboard = [] { return touchKeyboard().hasPhysicalKeyboard(); };
    qml.showTouchKeyboard = [] { touchKeyboard().show(); };
    qml.hideTouchKeyboard = [] { touchKeyboard().hide(false); };
    TpQmlWindow::setHooks(qml);

    TpQColorEditorWindow::Hooks window;
    // The generator is given to the brush that exists at this moment. With no brush it is dropped,
    // not kept for a later one.
    window.installBrushColorGenerator = [](const TpQColorEditorWindow::ColorGenerator& generator) {
        if (TpBrush* brush = brushTool()) {
            brush->setColorProvider(generator);
        }
    };
    // True only while the brush is the current tool and the view says that it does not use the
    // paint colour. With the eyedropper current, for example, the answer is false whatever the
    // brush is.
    window.brushIgnoresPaintColor = [] {
        TpPindleViewController* view = TpPindleViewController::current();
        TpBrush* brush = brushTool();
        return view != nullptr && brush != nullptr && TpPindleToolManager::instance().currentToolId() == TpToolId::kBrush &&
               !view->brushUsesPaintColor(brush);
    };
    window.activateEyeDropper = [] {
        TpPindleToolManager& tools = TpPindleToolManager::instance();
        // Over a flood fill tool the eyedropper is only temporary, so the fill tool can be
        // returned to; otherwise it replaces the current tool.
        if (tools.isFloodFillCurrent()) {
            tools.beginTemporaryTool(TpToolId::kEyeDropper);
        } else {
            tools.setCurrentTool(TpToolId::kEyeDropper);
        }
        if (auto* eyedropper = dynamic_cast<TpEyeDropperTool*>(tools.getTool(TpToolId::kEyeDropper))) {
            eyedropper->beginScreenPick(true);
        }
    };
    window.setPuckRandomMode = [](bool random) { TpColorPad::instance()->setRandomMode(random); };
    window.commandLabel = [](int id) { return omStringToQString(commandRegistry().commandLabel(id)); };
    TpQColorEditorWindow::setHooks(window);

    Editor::Hooks controller;
    // False tells the editor that there is no canvas colour; the output argument is then left
    // untouched.
    controller.canvasColor = [](PaintColor& color) {
        TpPindleViewController* view = TpPindleViewController::current();
        if (view == nullptr) {
            return false;
        }
        color = view->getCurrentColor();
        return true;
    };
    Editor::setHooks(controller);

    // This overwrites the slot without keeping its former handler. Installers that chain onto the
    // slot must therefore run after this one, or their handlers are lost.
    TpWinPindleWindowController::followCurrentColor = &followCurrentColor;

    // The predecessor is read before install() puts this link in its place; in the other order the
    // link would forward to itself.
    static ColorEditorPaneServices panes(TpPaneControllerServices::isInstalled() ? &TpPaneControllerServices::current()
                                                                                 : nullptr);
    TpPaneControllerServices::install(&panes);
    // Asks for an existing editor only, so an editor that was never made counts as closed.
    TpApplication::steps().isColorEditorOpen = [] {
        Editor* editor = Editor::existing();
        return editor != nullptr && editor->isWindowVisible();
    };

    // Starts from the installed table and changes one entry, because install() takes a whole table
    // and a fresh one would lose the entries that others filled.
    TpCanvasWidgetHooks hooks = TpCanvasWidgetHooks::current();
    hooks.colorEditorTakeColor = [] {
        TpPindleViewController* view = TpPindleViewController::current();
        if (Editor* editor = Editor::existing(); editor != nullptr && view != nullptr) {
            // The null source marks no window as the sender, and the null HSL leaves the editor
            // with the paint colour alone.
            editor->onCurrentColorChanged(nullptr, view->getCurrentColor(), nullptr);
        }
    };
    TpCanvasWidgetHooks::install(hooks);

    textEditorHooks.activeColor = [] { return Editor::instance()->activeColor(); };
    textEditorHooks.setEditingButtonsVisible = [](bool visible) {
        if (TpQColorEditorWindow* w = TpQColorEditorWindow::instance()) {
            w->setEyeDropperButtonVisible(visible);
            w->setEraserButtonVisible(visible);
        }
    };
    textEditorHooks.openColorEditor = [] { Editor::instance()->showEditor(); };
    // The connection has no receiver object, so it lasts as long as the editor. A second run of
    // this function would add another one and pass each change on twice.
    QObject::connect(Editor::instance(), &Editor::activeColorChanged,
                     [](const QColor& color) { textEditorActiveColorChangedCallbacks.emitArgs<const QColor&>(color); });
}
