#pragma once
// The seam of the on-canvas read-out label as the tools reach it: the Qt window framework implements
// TpQHUDText and installs it. Declared in the tool framework below, which calls it. No library includes
// this header.

#include "Tools/Framework/HudText.h"
