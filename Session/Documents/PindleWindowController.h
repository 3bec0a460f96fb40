#pragma once
// The seam of the document window controller as the recordable file actions reach it, which the window
// controller implements, declared in the library below that reads it. No library includes this header.

#include "Commands/Actions/WindowController.h"
