/*
 * Splits and judges member names as plain text, without touching the file system. isSafeMemberName
 * tests the whole name first, then looks for ".." among the pieces that memberComponents yields.
 * Extraction builds its paths with the same splitter, so the pieces judged are the pieces created.
 */
#include <cctype>
#include <string>

#include "SafePath.h"
#include "native/Zip.h"

namespace native {

std::vector<std::string> memberComponents(const std::string& name) {
    std::vector<std::string> components;
    std::string part;
    for (char c : name) {
        // Backslash splits too, so "a\..\b" yields a ".." component and is refused.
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
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x20 || byte == 0x7f) {
            return true;
        }
        // The C1 controls U+0080 to U+009F, in UTF-8 C2 80 to C2 9F.
        if (byte == 0xc2 && i + 1 < name.size()) {
            const unsigned char next = static_cast<unsigned char>(name[i + 1]);
            if (next >= 0x80 && next <= 0x9f) {
                return true;
            }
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
    // Names such as "." or "./" leave no component, and extraction needs at least one as the file
    // name.
    if (components.empty()) {
        return false;
    }
    for (const std::string& component : components) {
        // Whole components are compared, so "a..b" passes.
        if (component == "..") {
            return false;
        }
    }
    return true;
}

}  // namespace native
