#pragma once
// The brush editor's export: the file name proposed from the brush's name, and the filter text of the
// save question. The writing itself is the controller's (TpQBrushEditorDialogController::writeBrushFile).

#include "Base/String.h"

// The extension of brush packages, with its dot.
inline constexpr char16_t kBrushPackageExtension[] = u".qelbrushes";

// Makes name a file name: cut at a character boundary so that it and kBrushPackageExtension fit the 255
// bytes of UTF-8 a file name may have, then every run of the characters \ / : ? * " < > | replaced by one
// blank. True when a run was replaced (the cut alone does not count).
bool sanitizeBrushFileName(omString::IString& name);

// The filter list with the blanks around each "|" taken away.
omString::IString trimmedFilterList(const omString::IString& filter);
