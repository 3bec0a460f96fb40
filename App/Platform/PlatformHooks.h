#pragma once
// The seam of the paint core's platform hook table, which the application shell fills, declared in the
// library below that reads it. No library includes this header.

#include "Base/PlatformHooks.h"
