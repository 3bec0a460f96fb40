#pragma once
// The layer pane in the program: its window made by the pane manager for its controller, its placement
// and open flag kept as the modeless-dialog manager's layers-editor values, and its reopening at start.

#include "App/Windows/ModelessDialogManager.h"

void installLayerPane();
// The modeless-dialog manager's hook: opens the window whose visibility value is given, when it is ours.
void openStoredLayerPane(TpAppModelessDialogManager::Value visibility);
