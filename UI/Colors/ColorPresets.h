#pragma once
// The seam of the colour presets and their file as the preferences reach them, whose makers the colour code
// installs, declared in the library below that reads it. No library includes this header.

#include "XML/PreferenceOwners/ColorPresets.h"
