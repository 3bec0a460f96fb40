#pragma once
// Member names as paths below an extraction folder. Internal to the ZIP code.

#include <string>
#include <vector>

namespace native {

// The components of a member name split at '/' and '\', without empty and "." components.
std::vector<std::string> memberComponents(const std::string& name);
// Whether the name holds a byte below 0x20 or 0x7F (line ends and terminal escapes included).
bool hasControlCharacter(const std::string& name);

}  // namespace native
