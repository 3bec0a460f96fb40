#pragma once
// The seam of what touch input asks of the canvas view: the view controller implements
// TpTouchViewServices and installs it with setCurrentTouchViewServices while it exists. Declared in the
// pen input library below, which calls it. No library includes this header.

#include "Canvas/Input/Touch/TouchViewServices.h"
