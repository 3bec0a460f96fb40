#pragma once
// Element sizes of the image data types. The codes are fixed values stored in images and compared
// throughout the engine: 1 bit, 2 unsigned and 4 signed 8-bit, 8 unsigned and 16 signed 16-bit,
// 32 unsigned and 64 signed 32-bit, 128 float, 256 double.

#include <cstdint>

// Bytes occupied by n elements of the data type: bits are packed, (n + 7) / 8 bytes; any other code occupies
// nothing.
constexpr int64_t ilDataTypeSize(int32_t type, int64_t n) {
    switch (type) {
        case 1:
            return (n + 7) / 8;
        case 2:
        case 4:
            return n;
        case 8:
        case 16:
            return 2 * n;
        case 32:
        case 64:
        case 128:
            return 4 * n;
        case 256:
            return 8 * n;
        default:
            return 0;
    }
}
