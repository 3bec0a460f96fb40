#include "Base/TempDirectory.h"

#include <cstdlib>

namespace omOS {

namespace {

omString::IString& tempDirectoryOverride() {
    static omString::IString path;
    return path;
}

}  // namespace

Filename tempDirectory() {
    const omString::IString& overridePath = tempDirectoryOverride();
    if (!overridePath.isEmpty()) {
        return Filename(overridePath);
    }
    const char* system = std::getenv("TMPDIR");
    if (system && *system) {
        return Filename(omString::IString(system, omString::kUTF8Encoding));
    }
    return Filename(omString::IString(u"/tmp"));
}

void setTempDirectory(const omString::IString& path) {
    tempDirectoryOverride() = path;
}

}  // namespace omOS

char* omTempDirectory() {
    return omOS::tempDirectory().path().mallocNarrowCopy(omString::kLocaleEncoding);
}

char16_t* omTempDirectoryW() {
    return omOS::tempDirectory().path().mallocCopy();
}
