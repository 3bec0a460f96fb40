#pragma once
// The seam of the text layers' RTF converters as the text-layer action reaches them, which the text
// editor installs, declared in the library below that reads it. No library includes this header.

#include "Commands/Actions/TextLayerRtf.h"
