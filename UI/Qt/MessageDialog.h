#pragma once
// The seam of the message dialog as the settings layer reaches it, which the Qt window framework installs,
// declared in the library below that reads it. No library includes this header.

#include "XML/MessageDialog.h"
