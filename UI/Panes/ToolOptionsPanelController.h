#pragma once
// The seam of the tool options bar and the tool pane as the tools reach them: the panes implement
// TpToolOptionsPanelController, TpToolPaneController and their items, and install the controllers.
// Declared in the tool framework below, which calls them. No library includes this header.

#include "Tools/Framework/ToolOptionsPanel.h"
