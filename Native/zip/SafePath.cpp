#include <cctype>
#include <string>

#include "SafePath.h"
#include "native/Zip.h"

namespace native {

std::vector<std::string> memberComponents(const std::string& name) {
    std::vector<std::string> components;
    std::string part;
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!part.empty() && part != ".") {
                components.push_back(part);
            }
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty() && part != ".") {
        components.push_back(part);
    }
    return components;
}

bool isSafeMemberName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos || name[0] == '/' || name[0] == '\\') {
        return false;
    }
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
        return false;
    }
    const std::vector<std::string> components = memberComponents(name);
    if (components.empty()) {
        return false;
    }
    for (const std::string& component : components) {
        if (component == "..") {
            return false;
        }
    }
    return true;
}

}  // namespace native
