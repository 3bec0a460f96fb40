#pragma once
// The paint manager and its layer stacks for tests that also include Qt, whose keyword macro "slots"
// would rewrite the paint manager's member of that name.

#pragma push_macro("slots")
#undef slots
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#pragma pop_macro("slots")
