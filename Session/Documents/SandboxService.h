#pragma once
// The seam of the sandbox service, which the application may replace, declared in the library below that
// reads it. No library includes this header.

#include "Platform/SandboxService.h"
