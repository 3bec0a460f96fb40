#pragma once
// What the brush windows need of the brush editor and of the brush-set marking menu, which come later
// above or beside this library: opening the editor, its stroke preview, the new-brush dialog and the set
// menu. Their owners install the services; until then the editor is never visible, the preview is blank,
// the dialog is cancelled and the menu chooses nothing. Main thread.

#include <QImage>

#include <cstdint>

#include "Base/String.h"

// The answers of the "Create do-it-yourself brush" dialog.
struct TpNewBrushChoice {
    // The file the user chose to import; empty when none.
    omString::IString importPath;
    bool currentBrush = false;
    std::int32_t mediaType = 0;
};

// The brush library's marking menu, installed by its owner above this library: pops up at the screen
// point and runs the chosen command through the brush library controller; the chosen id, or -1. Unset,
// the menu button chooses nothing.
struct TpBrushLibraryMenuHook {
    static inline int (*show)(int x, int y) = nullptr;
};

class TpBrushWindowEditorServices {
public:
    virtual ~TpBrushWindowEditorServices() = default;

    virtual bool isEditorVisible() { return false; }
    virtual void openEditor() {}
    virtual void closeEditor() {}
    // Opens the editor and activates its window.
    virtual void openAndActivateEditor() {}
    // Tells the editor that the brush changed.
    virtual void brushChanged(const void* sender, std::int32_t flags) { (void)sender, (void)flags; }
    // A stroke painted with the brush at that pixel size; a blank (transparent) picture by default.
    virtual QImage strokePreviewImage(std::int32_t brushId, int width, int height) {
        (void)brushId;
        QImage blank(width > 0 ? width : 1, height > 0 ? height : 1, QImage::Format_RGBA8888_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    }
    // Runs the new-brush dialog with "Current Brush" pre-selected when asked; false when not accepted.
    virtual bool runNewBrushDialog(bool preselectCurrentBrush, TpNewBrushChoice& choice) {
        (void)preselectCurrentBrush, (void)choice;
        return false;
    }

    static TpBrushWindowEditorServices& current() { return s_installed != nullptr ? *s_installed : builtIn(); }
    // Borrowed; null returns to the built-in services.
    static void install(TpBrushWindowEditorServices* services) { s_installed = services; }

private:
    static TpBrushWindowEditorServices& builtIn() {
        static TpBrushWindowEditorServices services;
        return services;
    }
    static inline TpBrushWindowEditorServices* s_installed = nullptr;
};
