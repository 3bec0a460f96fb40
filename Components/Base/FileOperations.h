#pragma once
// Path-level file operations that need no open file: copy, delete and move by name, unique temporary
// names, the removal of stale temporary files other programs leave behind, and small time helpers.
// Each operation that can fail answers an omUtil::Error with codes of its own, given below.
//
// Temporary names without a folder of their own are made inside a private folder of this process
// (0700, under tempDirectory()), so no other account can take or redirect a name.

#include <cstdint>

#include "Base/Filename.h"
#include "Base/Utility/Error.h"

namespace omOS {

// Copies source to target, failing when the target exists unless overwrite is true. The copy keeps
// the source's permission bits and modification time. Failure: "Error copying %S to %S: %S" with both
// paths and the system text; code 2 when the source is missing, 3 when the target exists, else 1.
// A source and target that are the same file fail with code 1 and leave it as it was.
omUtil::Error copyFile(const Filename& source, const Filename& target, bool overwrite);
omUtil::Error copyFile(const char* source, const char* target, bool overwrite);  // locale encoding
omUtil::Error copyFile(const char16_t* source, const char16_t* target, bool overwrite);

// Deletes a file (not a folder); failure: code 1 with the system text.
omUtil::Error deleteFile(const Filename& filename);
omUtil::Error deleteFile(const char* filename);
omUtil::Error deleteFile(const char16_t* filename);

// copyFile, then, when that succeeded, deleteFile of the source, whose failure is not reported.
omUtil::Error moveFileByCopy(const Filename& source, const Filename& target, bool overwrite);
omUtil::Error moveFileByCopy(const char* source, const char* target, bool overwrite);
omUtil::Error moveFileByCopy(const char16_t* source, const char16_t* target, bool overwrite);

// Within one folder a rename (which replaces an existing target); between folders moveFileByCopy
// with overwrite. A failed rename gives code 6 with a message chosen by the system error.
omUtil::Error moveFile(const Filename& source, const Filename& target);
omUtil::Error moveFile(const char* source, const char* target);
omUtil::Error moveFile(const char16_t* source, const char16_t* target);

// A name in the private temporary folder that no file has at the moment of the call: the first three
// code units of prefix ("OQTMP" when empty), a hexadecimal number, the process id in decimal, and
// "." and the extension when one is given. Empty when no name can be made.
Filename makeTempFilename(const omString::IString& extension = omString::IString(),
                          const omString::IString& prefix = omString::IString());
// The same in directory (the private temporary folder when empty); the prefix defaults to "recover".
// The name is free but not reserved: create it with O_EXCL.
Filename makeTempFilenameIn(const Filename& directory, const omString::IString& prefix = omString::IString(),
                            const omString::IString& extension = omString::IString());

// Deletes the stale temporary files of one folder (names of five known patterns, modified more than
// seven days ago) and answers how many went. Other files and folders are never touched, and the
// folder is not descended.
int cleanTempDirectory(const Filename& directory);
// cleanTempDirectory of the temporary folder, and of "/tmp" when that is another existing folder.
int cleanTempDirectories();

// Seconds since 1970-01-01 UTC.
std::int64_t currentTime();
// A 64-bit Windows file time (100-nanosecond units since 1601) in seconds since 1970, truncated.
std::int64_t fileTimeToUnixSeconds(std::int64_t fileTime);
// Gives up the processor for ms milliseconds (0 yields once).
void sleepMilliseconds(int ms);
// Spins until ms milliseconds have passed; answers the elapsed seconds.
double busyWaitMilliseconds(int ms);

}  // namespace omOS

// C forms of makeTempFilename: copies from the C heap (8-bit in the locale encoding) that the caller
// frees with free(), or null when no name can be made. Null arguments count as empty.
char* omMakeTempFilename(const char* extension, const char* prefix);
char16_t* omMakeTempFilenameW(const char16_t* extension, const char16_t* prefix);
