#pragma once
// Member names as paths below an extraction folder. Internal to the ZIP code.

#include <string>
#include <vector>

namespace native {

// The components of a member name split at '/' and '\', without empty and "." components.
std::vector<std::string> memberComponents(const std::string& name);
// Whether the name holds a control character: a byte below 0x20 or 0x7F (line ends and terminal escapes
// included), or a C1 control U+0080 to U+009F in UTF-8.
bool hasControlCharacter(const std::string& name);

}  // namespace native
