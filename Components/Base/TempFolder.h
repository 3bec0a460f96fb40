#pragma once
// The private folder that this process makes its temporary names in, and the random parts of those
// names. Internal to the file layer.

#include <cstddef>
#include <cstdint>

#include "Base/Filename.h"

namespace omOS::detail {

// A folder only this account can enter (0700), made atomically under tempDirectory() on first use
// and again whenever the temporary folder changes or the folder has gone; removed with its contents
// when the process that made it exits. Empty when it cannot be made.
Filename processTempDirectory();

// Bytes from the system's random source.
void randomBytes(void* buffer, std::size_t count);
// count letters from 'a' to 'y'.
omString::IString randomLetters(int count);
// A random 32-bit number in upper-case hexadecimal, without leading zeros.
omString::IString randomHexNumber();

}  // namespace omOS::detail
