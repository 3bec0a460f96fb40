#pragma once
// The header check of a Windows cursor file (".cur", little-endian): reserved 0, type 2 and one
// image, then the first directory entry's width, height and hot spot. The file is read as plain
// bytes; one that cannot be opened, or ends before the entry, fails.

#include "Base/Linear/Vector2.h"
#include "Base/String.h"

namespace omUI {

// True when the header is (0, 2, 1) and the entry has a width and height above 0 with the hot spot
// inside them (0 <= x < width, 0 <= y < height); then hotspot and size hold the entry's values.
bool checkCursorFile(const omString::IString& path, omLinear::Point2d& hotspot, omLinear::Vector2d& size);

}  // namespace omUI
