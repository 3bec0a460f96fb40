#pragma once
// What the command manager asks of the pane and window controllers other than the layer pane's: showing
// and hiding their windows, the timeline's frame operations and the flipbook export dialog, the colour
// palette pane's colour handling, the colour editor's mode and the tool pane's highlight. The controllers
// install this when the user interface exists; until then the built-in services stand for no panes:
// nothing is visible and every operation does nothing.

#include <cstdint>

#include "Base/PaintColor.h"
#include "Commands/CommandManager/Services/BuiltInServices.h"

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

class TpPaneControllerServices : public TpInstallableServices<TpPaneControllerServices> {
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
};

// A pane library's services in the chain the shell composes: every operation goes on to the services
// installed before (the built-in ones when none were), and each library overrides only what it answers.
class TpPaneControllerServicesLink : public TpPaneControllerServices {
public:
    explicit TpPaneControllerServicesLink(TpPaneControllerServices* previous = nullptr) : m_previous(previous) {}
    void setPrevious(TpPaneControllerServices* previous) { m_previous = previous; }

    bool isPaneVisible(TpCommandWindow window) override { return previous().isPaneVisible(window); }
    void showPane(TpCommandWindow window) override { previous().showPane(window); }
    void hidePane(TpCommandWindow window) override { previous().hidePane(window); }
    void collectWindow(TpCommandWindow window) override { previous().collectWindow(window); }
    void runTimelineOperation(TpTimelineOperation operation) override { previous().runTimelineOperation(operation); }
    bool runFlipbookExportDialog(FlipBookExportSettings& request) override {
        return previous().runFlipbookExportDialog(request);
    }
    void adaptCommandColor(PaintColor& color) override { previous().adaptCommandColor(color); }
    void toggleTransparentColor() override { previous().toggleTransparentColor(); }
    void setColorEditorMode(int32_t mode) override { previous().setColorEditorMode(mode); }
    void selectTool(int32_t toolId, bool flag) override { previous().selectTool(toolId, flag); }

protected:
    TpPaneControllerServices& previous() {
        return m_previous != nullptr && m_previous != this ? *m_previous : builtIn();
    }

private:
    TpPaneControllerServices* m_previous;
};
