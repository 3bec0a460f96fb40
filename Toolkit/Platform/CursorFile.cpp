#include "Toolkit/Platform/CursorFile.h"

#include <cstdint>
#include <cstdio>

namespace omUI {

namespace {

std::uint16_t le16(const unsigned char* bytes) {
    return std::uint16_t(bytes[0] | bytes[1] << 8);
}

}  // namespace

bool checkCursorFile(const omString::IString& path, omLinear::Point2d& hotspot, omLinear::Vector2d& size) {
    // Header: reserved, type, count (three 16-bit values); entry: width, height, colour count and
    // reserved bytes, then hot spot x and y (16-bit).
    unsigned char bytes[14];
    std::FILE* file = std::fopen(path.asUTF8(), "rb");
    if (file == nullptr) {
        return false;
    }
    const std::size_t read = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    if (read < sizeof bytes) {
        return false;
    }
    if (le16(bytes) != 0 || le16(bytes + 2) != 2 || le16(bytes + 4) != 1) {
        return false;
    }
    const int width = bytes[6];
    const int height = bytes[7];
    const int x = le16(bytes + 10);
    const int y = le16(bytes + 12);
    if (width <= 0 || height <= 0 || x >= width || y >= height) {
        return false;
    }
    hotspot = omLinear::Point2d(x, y);
    size = omLinear::Vector2d(width, height);
    return true;
}

}  // namespace omUI
