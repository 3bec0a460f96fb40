#pragma once
// The seam of the dash phase of selection outlines, which the canvas renderer advances, declared in the
// library below that reads it. No library includes this header.

#include "Platform/MarchingAntsPhase.h"
