#pragma once
// The colour palette pane in the program: its window in the pane manager's slot, its controller
// answering the pane commands' colour operations, and the gradient fill tool's palette seam.

// Registers the pane's maker and controller, installs the gradient tools' palette and the pane commands'
// colour services (chained to those installed before). popupPanes: the toolkit makes panes as popups.
// The controller's hooks are the caller's.
void installColorPalettePane(bool popupPanes);
