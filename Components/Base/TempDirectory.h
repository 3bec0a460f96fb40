#pragma once
// The folder where temporary files are made: an override the application may set, else $TMPDIR,
// else "/tmp".

#include "Base/Filename.h"

namespace omOS {

// The override when it is set, otherwise $TMPDIR when it is not empty, otherwise "/tmp"; normalised,
// so without a trailing separator.
Filename tempDirectory();
// Sets the override; an empty path returns to the system's folder. Set it during start-up, before
// other threads make files: it is not locked.
void setTempDirectory(const omString::IString& path);

}  // namespace omOS

// Copies of tempDirectory's text from the C heap (the 8-bit one in the locale encoding); the caller
// frees them with free().
char* omTempDirectory();
char16_t* omTempDirectoryW();
