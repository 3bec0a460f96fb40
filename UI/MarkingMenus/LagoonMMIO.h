#pragma once
// The seam of the marking-menu file as the preferences reach it, whose maker the marking menus install,
// declared in the library below that reads it. No library includes this header.

#include "XML/PreferenceOwners/LagoonMMIO.h"
