#pragma once
// Text helpers shared by the test programs. The test files of a program compile together, so a
// helper that several files need lives here once instead of in each file.

#include <cstddef>
#include <string>

#include "Base/String.h"

inline std::string utf8(const omString::IString& text) {
    return text.asUTF8();
}

inline std::u16string units(const omString::IString& text) {
    return std::u16string(text.c_str(), static_cast<std::size_t>(text.length()));
}
