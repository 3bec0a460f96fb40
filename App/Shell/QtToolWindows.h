#pragma once
// The Qt tool windows' place in the program: the window manager closes them at shutdown, collects them
// for "Collect Windows", is disabled around modal native dialogs, hears the main window minimised,
// answers the dialogs' point test and reopens the windows remembered as open; the HUD label answers the
// tools' and the canvas view's read-out. Part of installProgramParts.

#include "App/Windows/ModelessDialogManager.h"

void installQtToolWindows();

// The modeless-dialog manager's hooks: a toolkit point (y up) over a visible Qt tool window, and the
// reopening of a window whose visibility value is set (values of other windows are left alone).
bool isPointOverQtToolWindow(int x, int y);
void reopenQtToolWindow(TpAppModelessDialogManager::Value visibility);
