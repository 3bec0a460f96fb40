#pragma once
// Brush packages: the files a package holds beside its brush XML, the messages of the import
// results and the file-dialog filters. The import and export themselves are members of
// TpBrushLibraryManager (BrushLibraryManager.h).
//
// A package (".qelbrushes", ".zip" read the same way) is a ZIP whose members lie at its top level:
// "<package base name>.xml", "<texture>.tif" (paper textures as four-channel copies), "<icon>.png"
// and "<icon>@2x.png". Each file name occurs once.

#include <set>
#include <vector>

#include "Base/String.h"

class BrushPreset;

// Whether a name is one plain file name: not empty, not "." or "..", no separator ('/' or '\'), no
// control character. Texture and icon names become file names only when they are.
bool isPlainBrushFileName(const omString::IString& name);

// The brush's texture (paper flag clear) or paper texture as "<name>.tif" in folder, falling back to
// the defaults brush's; each name is written once per call (written). False when the image cannot be
// written or its name is not a plain file name; nothing to write is success.
bool writeBrushTextureFile(const omString::IString& folder, BrushPreset& brush, BrushPreset& defaults,
                           std::vector<omString::IString>& files, std::set<omString::IString>& written, bool paper);
// The brush's icon as "<icon>.png" and "<icon>@2x.png", each when the image exists and the name was not
// written yet. False as for the textures.
bool writeBrushIconFiles(const omString::IString& folder, BrushPreset& brush, std::vector<omString::IString>& files,
                         std::set<omString::IString>& written);

// Removes the scratch folders that package and library imports of processes no longer running left
// in the temporary folder (a process killed during an import); the next import and every start call it.
void removeStaleImportFolders();

// The message shown for an import result (empty for 0 and unknown codes), localized.
omString::IString brushImportMessage(int code);
// The file-dialog filters of export and import.
omString::IString exportFileFilter();
omString::IString importFileFilter();
