#pragma once
// Scratch folders of brush imports in the temporary folder, named after the process that made them:
// "qs-brush-import-<process id>-..." (package extractions) and "qs-brush-library-<process id>-..."
// (private copies of imported library files). A process killed during an import leaves its folder
// behind; one whose process is gone is stale.

#include <string>

// A new folder "qs-brush-library-<process id>-XXXXXX" that only this account can enter; empty when it
// cannot be made.
std::string makeLibraryImportFolder();

// The prefix of the package extraction folders, followed by the process id and '-'.
inline constexpr char kPackageImportFolderPrefix[] = "qs-brush-import-";

// Whether name is a scratch folder of either kind whose process is known to be gone.
bool isStaleBrushScratchFolder(const std::string& name);

// Removes every stale scratch folder of either kind; the imports and every start call it.
void removeStaleBrushScratchFolders();
