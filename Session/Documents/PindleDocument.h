#pragma once
// The seam of the open document as the commands reach it, which the document implements, declared in the
// library below that reads it. No library includes this header.

#include "Commands/CommandManager/PindleDocument.h"
