#pragma once
// What the command manager asks of the pane and window controllers other than the layer pane's: showing
// and hiding their windows, the timeline's frame operations and the flipbook export dialog, the colour
// palette pane's colour handling, the colour editor's mode and the tool pane's highlight. The controllers
// install this when the user interface exists; until then the built-in services stand for no panes:
// nothing is visible and every operation does nothing.

#include <cstdint>

#include "Base/PaintColor.h"

struct FlipBookExportSettings;

// The windows that commands show, hide and collect.
enum class TpCommandWindow : int32_t {
    ToolPane,          // TpToolPaneController
    ToolOptionsPanel,  // TpToolOptionsPanelController
    BrushPalette,      // TpBrushPaletteController
    BrushLibrary,      // TpBrushLibraryController
    Timeline,          // TpTimelinePanelController
    ColorEditor,       // TpQColorEditorWindowController: shown with the current colour and harmony mode
    CustomColors,      // TpQCustomColorsEditorWindowController
};

// The frame operations of the timeline panel controller.
enum class TpTimelineOperation : int32_t {
    PreviousFrame,           // within the current range, wrapping from the first to the last frame
    NextFrame,               // and back
    AddKeyframeOnNextFrame,  // goes to a keyframe there; adds none beyond frame 1000
    PreviousKeyframe,
    NextKeyframe,
    RemoveFrame,
    DuplicateKeyframe,  // "An animation cannot contain more than 1000 frames." when the list is full
    InsertEmptyFrame,   // the same limit and message
    GhostPrevious,      // switches ghosting of the previous frames
    GhostNext,          // of the next frames
    AutoKeyframe,       // switches the auto-keyframe setting
    PlayStop,           // stops the flipbook playback when it runs, otherwise starts it
};

class TpPaneControllerServices {
public:
    virtual ~TpPaneControllerServices() = default;

    virtual bool isPaneVisible(TpCommandWindow window) { return (void)window, false; }
    virtual void showPane(TpCommandWindow window) { (void)window; }
    virtual void hidePane(TpCommandWindow window) { (void)window; }
    // Moves the window inside the main window when it lies outside.
    virtual void collectWindow(TpCommandWindow window) { (void)window; }

    virtual void runTimelineOperation(TpTimelineOperation operation) { (void)operation; }
    // The flipbook export controller edits the request in its dialog, run with the window controller;
    // true when the user pressed Export.
    virtual bool runFlipbookExportDialog(FlipBookExportSettings& request) { return (void)request, false; }

    // The colour palette pane: in its opacity mode it takes the alpha as its opacity percentage and may
    // replace the colour.
    virtual void adaptCommandColor(PaintColor& color) { (void)color; }
    // Switches the transparent colour on or off for a brush that uses the paint colour.
    virtual void toggleTransparentColor() {}
    // The colour editor window's mode; 3 selects the transparent colour.
    virtual void setColorEditorMode(int32_t mode) { (void)mode; }
    // Highlights a tool in the tool pane.
    virtual void selectTool(int32_t toolId, bool flag) { (void)toolId, (void)flag; }

    // The installed services, or the built-in ones.
    static TpPaneControllerServices& current() { return s_installed != nullptr ? *s_installed : builtIn(); }
    // Borrowed; null returns to the built-in services.
    static void install(TpPaneControllerServices* services) { s_installed = services; }
    static bool isInstalled() { return s_installed != nullptr; }

private:
    static TpPaneControllerServices& builtIn() {
        static TpPaneControllerServices services;
        return services;
    }
    static inline TpPaneControllerServices* s_installed = nullptr;
};
