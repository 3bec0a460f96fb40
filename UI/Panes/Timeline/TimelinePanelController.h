#pragma once
// The seam of the timeline controller as flipbook playback reaches it, which the timeline implements,
// declared in the library below that reads it. No library includes this header.

#include "Commands/Actions/TimelinePanelController.h"
