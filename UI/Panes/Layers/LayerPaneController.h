#pragma once
// The seam of the layer pane's controller as the undo library reaches it, which the pane installs, declared
// in the library below that reads it. No library includes this header.

#include "Commands/Undo/LayerPaneController.h"
