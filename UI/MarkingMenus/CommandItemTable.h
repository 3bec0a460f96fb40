#pragma once
// The seam of the command item table as the brushes reach it, which the marking menus install, declared in
// the library below that reads it. No library includes this header.

#include "Brushes/Management/CommandItemTable.h"
