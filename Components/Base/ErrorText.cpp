#include "Base/ErrorText.h"

#include <cerrno>
#include <cstring>

namespace omOS {

namespace {

// strerror_r comes in two forms, chosen by the feature macros: XSI returns 0 or an error number and
// fills the buffer; GNU returns the text, which may lie outside the buffer.
[[maybe_unused]] const char* strerrorText(int result, const char* buffer) {
    return result == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* strerrorText(const char* result, const char*) {
    return result;
}

// The GNU form makes up "Unknown error N" for numbers it has no message for; only a known error
// name tells the two apart.
bool systemKnows(int code) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    return ::strerrorname_np(code) != nullptr;
#else
    (void)code;
    return true;
#endif
}

// Messages that do not fit this many units count as none.
constexpr int kMessageBufferUnits = 256;

}  // namespace

omString::IString win32ErrorText(int code) {
    if (systemKnows(code)) {
        char buffer[kMessageBufferUnits];
        const char* text = strerrorText(::strerror_r(code, buffer, sizeof buffer), buffer);
        if (text && *text) {
            omString::IString message(text, omString::kLocaleEncoding);
            if (message.length() < kMessageBufferUnits) {
                return message;
            }
        }
    }
    omString::IString fallback;
    fallback.sprintf(u"An unknown WIN32 error occurred: %d", code);
    return fallback;
}

omString::IString lastErrorText() {
    return win32ErrorText(errno);
}

}  // namespace omOS
