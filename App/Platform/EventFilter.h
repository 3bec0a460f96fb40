#pragma once
// The seam of the filters offered window messages before dispatch, which the application shell consults,
// declared in the library below that installs them. No library includes this header.

#include "Commands/Actions/EventFilter.h"
