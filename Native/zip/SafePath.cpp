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

bool hasControlCharacter(const std::string& name) {
    for (char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return true;
        }
    }
    return false;
}

bool isSafeMemberName(const std::string& name) {
    if (name.empty() || hasControlCharacter(name) || name[0] == '/' || name[0] == '\\') {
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
