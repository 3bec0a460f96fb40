#pragma once
// What the program installs of the brush editor: the controller as the resize pad's editor and as the
// command manager's capture-mode message, the texture icon composer as the brush manager's renderer,
// and the controller's shutdown step on the application's shutdown list.

class CallbackList;

void installBrushEditor();
// The controller writes a pending change when the list is emitted (before the brush library closes).
void connectBrushEditorShutdown(CallbackList& shutdownCallbacks);
