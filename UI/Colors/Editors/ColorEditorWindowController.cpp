#include "UI/Colors/Editors/ColorEditorWindowController.h"

namespace {

TpQColorEditorWindowController* g_installed = nullptr;

}  // namespace

TpQColorEditorWindowController::~TpQColorEditorWindowController() {
    if (g_installed == this) {
        g_installed = nullptr;
    }
}

TpQColorEditorWindowController* TpQColorEditorWindowController::instance() {
    static TpQColorEditorWindowController inert;
    return g_installed != nullptr ? g_installed : &inert;
}

void TpQColorEditorWindowController::install(TpQColorEditorWindowController* controller) {
    g_installed = controller;
}

void TpQColorEditorWindowController::setActiveColor(const QColor& color) {
    m_active = color;
}

void TpQColorEditorWindowController::showEditor() {}
