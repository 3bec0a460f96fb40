#pragma once
// What the program installs of the brush editor: the controller as the resize pad's editor and as the
// command manager's capture-mode message, the texture icon composer as the brush manager's renderer,
// the "Brush Properties" window in the Qt window manager's slot 4, the brush windows' editor services
// (opening the editor, the library's dab previews, the new do-it-yourself brush dialog), and the
// controller's shutdown step on the application's shutdown list.

class CallbackList;
class TpPanelControl;

void installBrushEditor();
// The panel control that hides and shows the brush editor's window (TpPanel::BrushEditor) while drawing,
// passing every other panel to others (may be null). Made once; later calls answer the same control.
TpPanelControl* brushEditorPanelControl(TpPanelControl* others);
// The controller writes a pending change when the list is emitted (before the brush library closes).
void connectBrushEditorShutdown(CallbackList& shutdownCallbacks);
