#pragma once
// The seam of the flipbook document as the commands reach it, which the document implements, declared in
// the library below that reads it. No library includes this header.

#include "Commands/CommandManager/AnimDocument.h"
