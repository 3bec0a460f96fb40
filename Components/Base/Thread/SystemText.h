#pragma once
// Placeholder until the system error texts land.
#include <cstring>
#include "Base/String.h"
namespace omThread {
inline omString::IString systemErrorText(int code) {
    return omString::IString(std::strerror(code), omString::kLocaleEncoding);
}
}  // namespace omThread
