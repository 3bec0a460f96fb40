#pragma once
// The files a brush document names beside itself (icons, textures) come from outside: a name is
// taken only when it stays inside the document's folder.

#include "Base/String.h"

// The path of name inside folder. '\' counts as a separator as in files written on Windows. False
// (path untouched) for an empty name, an absolute name, a drive prefix, a ".." component, or a NUL
// or other control character.
bool brushFileInside(const omString::IString& folder, const omString::IString& name, omString::IString& path);
