#pragma once
// Message texts of system error numbers, shared by locks, threads, file transports and file
// operations. On this host the codes are errno values (and the numbers that pthread calls return).

#include "Base/String.h"

namespace omOS {

// The system's message for code in the calling thread's message language, without a line end.
// When the system has no message for code, "An unknown WIN32 error occurred: %d" filled with it.
omString::IString win32ErrorText(int code);
// win32ErrorText of the calling thread's errno.
omString::IString lastErrorText();

}  // namespace omOS
