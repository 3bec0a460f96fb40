#pragma once
// The seam of the document window controller as the dialogs reach it (its main frame window and
// modal dialog registration), which the window controller implements, declared in the library below
// that reads it. No library includes this header.

#include "UI/Dialogs/Framework/DialogHooks.h"
