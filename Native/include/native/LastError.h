#pragma once
// The calling thread's last error code, set by the layer's functions that fail.

#include "native/Types.h"

namespace native {

DWORD GetLastError();
void SetLastError(DWORD code);

}  // namespace native
