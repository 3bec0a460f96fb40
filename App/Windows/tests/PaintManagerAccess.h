#pragma once
// The paint manager and its layer stacks, for the window tests.

#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
