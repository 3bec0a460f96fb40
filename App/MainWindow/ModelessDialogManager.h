#pragma once
// The seam of the modeless dialogs' keeper as the preferences reach it, whose maker the application installs,
// declared in the library below that reads it. No library includes this header.

#include "XML/PreferenceOwners/ModelessDialogManager.h"
