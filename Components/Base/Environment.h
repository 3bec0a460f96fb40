#pragma once
// Typed access to environment variables, and thin wrappers of a few C runtime calls. Names and
// values are UTF-16; the system's bytes are read as UTF-8. Each function reads the variable at the
// time of the call.

#include <cstdint>

#include "Base/String.h"
#include "Base/StringList.h"

namespace omOS {

// Whether the variable exists.
bool isEnvSet(const char16_t* name);
// Stores the value (empty when missing) and answers whether the variable exists.
bool getEnvString(const char16_t* name, omString::IString& value);
// Stores defaultValue, then, when the variable exists, its value read as a decimal integer: leading
// white space skipped, an optional sign, reading stops at the first non-digit, 0 without digits,
// saturated at the int range. Answers whether the variable exists.
bool getEnvInt(const char16_t* name, int& value, int defaultValue);
// Stores defaultValue, then, when the variable exists, true when its value, trimmed and lower-cased,
// is "1", "true", "t", "yes" or "on", and false for anything else. Answers whether the variable
// exists.
bool getEnvBool(const char16_t* name, bool& value, bool defaultValue);
// The 8-bit value of a variable as the system holds it, or null.
const char* getEnv8(const char16_t* name);
// Appends 8-bit text, decoded in the locale encoding, to list.
void appendCString(omString::IStringList& list, const char* text);

// The process id.
int processId();
// The working folder into buffer (size units with the NUL) and buffer; null when it does not fit
// (errno ERANGE) or cannot be asked. With a null buffer the text is returned in a new malloc block of
// at least size units, which the caller frees.
char16_t* workingDirectory(char16_t* buffer, int size);
// Starts start(argument) on a new thread with the given stack size (0: the default). security is
// ignored; flags must be 0 (a suspended start does not exist here). Answers the pthread_t as a
// number, which the caller joins or detaches, and stores the thread's system id in threadId when it
// is given; 0 with errno set on failure.
std::uintptr_t beginThread(void* security, unsigned stackSize, unsigned (*start)(void*), void* argument,
                           unsigned flags, unsigned* threadId);

}  // namespace omOS
