#pragma once
// The seam of the symmetry tool as the symmetry action reaches it, which the tool implements, declared in
// the library below that reads it. No library includes this header.

#include "Commands/Actions/SymmetryTool.h"
